/*
 * Maps each byte to the character it takes in a local file name through a 256-entry table built
 * once. The function-local static is initialised once even when several threads make the first
 * call together.
 */
#include "research/file_name_chars.h"

#include <array>
#include <cstddef>

namespace {

const std::array<char, 256>& Table() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
      bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '!' || c == '-' || c == '.' || c == '~';
      t[size_t(c)] = keep ? char(c) : '_';
    }
    return t;
  }();
  return table;
}

}  // namespace

void BuildFileNameTable() { (void)Table(); }

char FileNameChar(unsigned char c) { return Table()[c]; }
