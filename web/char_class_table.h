// CharClassTable: the class of every byte 0..255 and of the end of input (256).
#pragma once

#include <array>
#include <cstdint>

enum CharClass : int32_t {
  kClassEnd = -1,
  kClassOther = 0,
  kClassBlank = 1,
  kClassNewline = 2,
  kClassPunct = 3,
  kClassWord = 4,
  kClassLetter = 5,
};

struct CharClassTable {
  static constexpr int kEndOfInput = 256;
  std::array<int32_t, 257> cls{};

  int32_t Of(int c) const { return (c >= 0 && c <= 256) ? cls[c] : kClassPunct; }
  void Set(int c, int32_t k) { cls[c] = k; }
  void SetRange(int from, int to, int32_t k) {
    for (int c = from; c <= to; ++c) cls[c] = k;
  }

  // Blank for tab and space, Newline for line feed, Word for digits, ASCII
  // letters and "_", End for 256, Punct for every other byte (0, 13 and
  // 128..255 included). The URL parser and the vocabularies use this rule.
  static CharClassTable Standard();
};

inline CharClassTable CharClassTable::Standard() {
  CharClassTable t;
  t.SetRange(0, 255, kClassPunct);
  t.Set('\t', kClassBlank);
  t.Set(' ', kClassBlank);
  t.Set('\n', kClassNewline);
  t.SetRange('0', '9', kClassWord);
  t.SetRange('A', 'Z', kClassWord);
  t.SetRange('a', 'z', kClassWord);
  t.Set('_', kClassWord);
  t.Set(kEndOfInput, kClassEnd);
  return t;
}
