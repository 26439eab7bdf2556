/*
 * Checks the clipboard record format: two 0xFF marker bytes, the class id as a little-endian
 * 16-bit value, the image length as a little-endian 32-bit value, then the image bytes. Decoding
 * refuses malformed records and ignores any bytes after the image.
 */
#include "ui/clipboard_record.h"

#include <gtest/gtest.h>

namespace {

TEST(ClipboardRecordTest, Layout) {
  // 1203 is 0x04B3, stored low byte first as 0xB3, 0x04; the length 3 takes four bytes.
  DByteBlock r = EncodeClipboardRecord(1203, std::string_view("\x00\x01\x02", 3));
  EXPECT_EQ(r, (DByteBlock{0xFF, 0xFF, 0xB3, 0x04, 3, 0, 0, 0, 0x00, 0x01, 0x02}));
  auto c = DecodeClipboardRecord(r);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->classId, 1203);
  EXPECT_EQ(c->image, (DByteBlock{0, 1, 2}));
}

TEST(ClipboardRecordTest, EmptyImage) {
  DByteBlock r = EncodeClipboardRecord(5, "");
  // Only the header remains: 2 marker, 2 class and 4 length bytes.
  EXPECT_EQ(r.size(), 8u);
  auto c = DecodeClipboardRecord(r);
  ASSERT_TRUE(c.has_value());
  EXPECT_TRUE(c->image.empty());
}

TEST(ClipboardRecordTest, MalformedRecordsAreRejected) {
  struct Case {
    const char* what;
    DByteBlock bytes;
  };
  // Class ids are read as signed and must fit in 14 bits, so 0xFFFF and 0x4000 are refused; the
  // length must be non-negative and covered by the bytes present.
  const Case cases[] = {
      {"empty", {}},
      {"short head", {0xFF, 0xFF, 1, 0, 0, 0, 0}},
      {"other marker", {0xFE, 0xFF, 1, 0, 0, 0, 0, 0}},
      {"negative class", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {"class above 14 bits", {0xFF, 0xFF, 0x00, 0x40, 0, 0, 0, 0}},
      {"negative length", {0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"length past the end", {0xFF, 0xFF, 1, 0, 2, 0, 0, 0, 7}},
      {"huge length", {0xFF, 0xFF, 1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(DecodeClipboardRecord(c.bytes).has_value()) << c.what;
  // A null pointer with a nonzero size is refused as well.
  EXPECT_FALSE(DecodeClipboardRecord(nullptr, 8).has_value());
}

TEST(ClipboardRecordTest, TrailingBytesAfterTheImageAreIgnored) {
  DByteBlock r = EncodeClipboardRecord(7, "ab");
  r.push_back(0);  // clipboards may round the size up
  auto c = DecodeClipboardRecord(r);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->image, (DByteBlock{'a', 'b'}));
}

}  // namespace
