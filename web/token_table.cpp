/*
 * Maps punctuation text to ids. AddToken fills a 256-entry array for one-character text and a list
 * for longer text, and IsPrefix and MultiId scan that list in order.
 */
#include "web/token_table.h"

void TokenTable::AddToken(std::string_view text, int32_t id) {
  if (text.empty()) return;
  if (text.size() == 1) {
    single_[static_cast<unsigned char>(text[0])] = id;
    return;
  }
  // Duplicates are kept, and MultiId returns the first one.
  list_.push_back({std::string(text), id});
}

bool TokenTable::IsPrefix(std::string_view text) const {
  for (const Entry& e : list_)
    if (e.text.size() >= text.size() && (text.empty() || e.text[0] == text[0]) &&
        std::string_view(e.text).substr(0, text.size()) == text)
      return true;
  return false;
}

int32_t TokenTable::MultiId(std::string_view text) const {
  for (const Entry& e : list_)
    if (e.text == text) return e.id;
  return 0;
}
