// The shipped WebRes folder: every file of the res table is there, and every
// image decodes as a GIF with a generic LZW decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "site/res_file_table.h"

namespace {

// Result of Decode: error is empty on success, else it names the first check that failed; pixels
// holds colour indexes in decoded order.
struct Gif {
  int width = 0, height = 0, colours = 0;
  std::vector<int> pixels;
  std::string error;
};

// Little-endian 16-bit value at offset at, the byte order GIF uses for its sizes.
int U16(const std::string& b, size_t at) { return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8); }

Gif Decode(const std::string& b) {
  Gif g;
  // 13 bytes cover the signature, the version and the logical screen descriptor.
  if (b.size() < 13 || b.compare(0, 6, "GIF89a") != 0) return g.error = "signature", g;
  g.width = U16(b, 6);
  g.height = U16(b, 8);
  const int flags = uint8_t(b[10]);
  size_t pos = 13;
  if (flags & 0x80) {
    // Bit 7 marks a global colour table of 2^(n+1) entries of 3 bytes each; flags & 7 == 7 gives
    // 256 colours and 768 bytes.
    g.colours = 2 << (flags & 7);
    pos += size_t(3 * g.colours);
  }
  std::string data;
  int minCode = 0;
  for (;;) {
    if (pos >= b.size()) return g.error = "truncated", g;
    const uint8_t block = uint8_t(b[pos]);
    if (block == 0x21) {  // extension: label, then sub-blocks
      // Steps over the introducer and the label, then over each length-prefixed sub-block until a
      // zero length.
      pos += 2;
      while (pos < b.size() && b[pos]) pos += size_t(uint8_t(b[pos])) + 1;
      ++pos;
    } else if (block == 0x2c) {
      // The image descriptor's width and height, at offsets 5 and 7, must match the screen. Only
      // this first image is read, because the loop ends after it.
      if (U16(b, pos + 5) != g.width || U16(b, pos + 7) != g.height) return g.error = "frame size", g;
      pos += 10;
      minCode = uint8_t(b[pos++]);
      while (pos < b.size() && b[pos]) {
        data.append(b, pos + 1, size_t(uint8_t(b[pos])));
        pos += size_t(uint8_t(b[pos])) + 1;
      }
      ++pos;
      break;
    } else {
      return g.error = "block", g;
    }
  }
  // The byte after the image data must be the trailer 0x3b.
  if (pos >= b.size() || b[pos] != 0x3b) return g.error = "trailer", g;

  // For minCode 2 the clear code is 4 and the end code 5, and codes start 3 bits wide.
  const int clear = 1 << minCode, end = clear + 1;
  int width = minCode + 1;
  std::vector<std::vector<int>> table;
  auto reset = [&] {
    // The two empty slots stand for clear and end, so new entries start at clear + 2.
    table.assign(size_t(clear + 2), {});
    for (int i = 0; i < clear; ++i) table[size_t(i)] = {i};
    width = minCode + 1;
  };
  reset();
  std::vector<int> prev;
  size_t bit = 0;
  for (;;) {
    if (bit + size_t(width) > data.size() * 8) return g.error = "no end code", g;
    int code = 0;
    // Codes are packed least significant bit first, across byte boundaries.
    for (int i = 0; i < width; ++i, ++bit) code |= ((uint8_t(data[bit / 8]) >> (bit % 8)) & 1) << i;
    if (code == clear) {
      reset();
      prev.clear();
      continue;
    }
    if (code == end) break;
    std::vector<int> entry;
    if (size_t(code) < table.size() && !table[size_t(code)].empty()) {
      entry = table[size_t(code)];
    } else if (size_t(code) == table.size() && !prev.empty()) {
      entry = prev;
      entry.push_back(prev[0]);
    } else {
      return g.error = "bad code", g;
    }
    g.pixels.insert(g.pixels.end(), entry.begin(), entry.end());
    if (!prev.empty()) {
      prev.push_back(entry[0]);
      table.push_back(prev);
      // The width grows once the table holds 2^width entries, capped at 12 bits; at width 3, the
      // eighth entry moves it to 4.
      if (table.size() == (size_t(1) << width) && width < 12) ++width;
    }
    prev = entry;
  }
  return g;
}

TEST(WebRes, EveryFileIsThereAndEveryImageDecodes) {
  ResFileTable table;
  const std::string folder = std::string(ORVALIS_TEST_DATA) + "/../../webres/";
  for (size_t i = 0; i < table.Size(); ++i) {
    const std::string name = table.FileName(int32_t(i)).str();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder + name, bytes)) << name;
    EXPECT_FALSE(bytes.empty()) << name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".gif") != 0) continue;
    Gif g = Decode(bytes);
    EXPECT_EQ(g.error, "") << name;
    EXPECT_GT(g.width, 0) << name;
    EXPECT_EQ(g.pixels.size(), size_t(g.width) * size_t(g.height)) << name;
    for (int p : g.pixels) {
      // Without a global table, colours stays 0, so any pixel fails this check.
      if (p >= g.colours) {
        ADD_FAILURE() << name << ": colour " << p << " beyond the table of " << g.colours;
        break;
      }
    }
  }
}

TEST(WebRes, ButtonsAndTheBlankImageAgreeInSize) {
  // The blank image stands in for a missing button; the row keeps its width.
  const std::string folder = std::string(ORVALIS_TEST_DATA) + "/../../webres/";
  std::string blank;
  ASSERT_TRUE(ReadWholeFile(folder + "blank.gif", blank));
  for (const char* name : {"nav_prev.gif", "nav_next.gif", "nav_up.gif", "nav_info.gif"}) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(folder + name, bytes)) << name;
    // Offsets 6 and 8 hold the screen width and height.
    EXPECT_EQ(U16(bytes, 6), U16(blank, 6)) << name;
    EXPECT_EQ(U16(bytes, 8), U16(blank, 8)) << name;
  }
}

}  // namespace
