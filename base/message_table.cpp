/*
 * Stores numbered texts in a hash map, expands placeholders in one left-to-right scan, and keeps
 * one program-wide table.
 */
#include "base/message_table.h"

const DString& DMessageTable::Text(int32_t number) const {
  static const DString empty;
  auto it = texts_.find(number);
  // Missing numbers get a static empty text, so the returned reference stays valid.
  return it == texts_.end() ? empty : it->second;
}

void DMessageTable::Set(int32_t number, std::string_view text) { texts_[number] = DString(text); }

DString DMessageTable::Expand(std::string_view templ, const std::vector<DString>& params) {
  DString out;
  for (size_t i = 0; i < templ.size(); ++i) {
    char c = templ[i];
    if (c != '%') {
      out.AppendBulk(c);
      continue;
    }
    // Only one digit is read after "%": "%12" gives parameter 1 followed by "2".
    if (i + 1 >= templ.size()) break;  // a trailing "%" is dropped
    char next = templ[++i];
    if (next == '%') {
      out.AppendBulk('%');
    } else if (next >= '0' && next <= '9') {
      size_t d = static_cast<size_t>(next - '0');
      if (d < params.size()) {
        out.AppendBulk(params[d].view());
      } else {
        out.AppendBulk("<%");
        out.AppendBulk(next);
        out.AppendBulk(" not found>");
      }
    } else {
      out.AppendBulk('%');
      out.AppendBulk(next);
    }
  }
  return out;
}

DMessageTable& DMessageTable::Global() {
  // Created on first use; C++ makes that initialization thread-safe.
  static DMessageTable table;
  return table;
}

DString MessageParam(long long n) {
  DString s;
  s.AppendNumber(n);
  return s;
}
