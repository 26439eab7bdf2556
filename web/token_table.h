// TokenTable: ids of punctuation tokens. One-character tokens are found by
// direct indexing; longer ones sit in a short list in insertion order.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TokenTable {
 public:
  struct Entry {
    std::string text;
    int32_t id;
  };

  // A one-character text sets (or overwrites) the single-character map; a
  // longer text is appended to the list.
  void AddToken(std::string_view text, int32_t id);

  int32_t SingleId(unsigned char c) const { return single_[c]; }
  // True when some multi-character token starts with (or equals) text.
  bool IsPrefix(std::string_view text) const;
  // Id of the first list entry equal to text, 0 when none.
  int32_t MultiId(std::string_view text) const;
  int32_t IdOf(std::string_view text) const {
    return text.size() == 1 ? SingleId(static_cast<unsigned char>(text[0])) : MultiId(text);
  }
  const std::vector<Entry>& List() const { return list_; }

 private:
  std::array<int32_t, 256> single_{};
  std::vector<Entry> list_;
};
