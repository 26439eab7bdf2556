// Compact numbers: the counts and lengths of the container format.
//
// A value below 128 is one byte; a larger one is four bytes, most significant
// first, with bit 7 of the first byte set. The range is 0..0x3FFFFFFF; a
// reader ignores bit 6 of the first byte of the long form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t kCompactMax = 0x3FFFFFFF;

// Number of bytes the value takes (1 or 4).
inline size_t CompactSize(uint32_t v) { return v < 128 ? 1 : 4; }

// Writes the value into out (room for 4 bytes); returns the number written.
// Values above kCompactMax lose their top bits.
inline size_t EncodeCompact(uint32_t v, uint8_t* out) {
  if (v < 128) {
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  out[0] = static_cast<uint8_t>(0x80 | ((v >> 24) & 0x3F));
  out[1] = static_cast<uint8_t>((v >> 16) & 0xFF);
  out[2] = static_cast<uint8_t>((v >> 8) & 0xFF);
  out[3] = static_cast<uint8_t>(v & 0xFF);
  return 4;
}

inline std::string CompactBytes(uint32_t v) {
  uint8_t b[4];
  size_t n = EncodeCompact(v, b);
  return std::string(reinterpret_cast<const char*>(b), n);
}
