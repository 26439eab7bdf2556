/*
 * Builds and parses the clipboard record described in the header: an 8-byte little-endian header
 * followed by the object image. Encoding truncates the class id to 16 bits. Decoding checks the
 * marker, the class id range and the length against the data it was given before it copies any of
 * the image.
 */
#include "ui/clipboard_record.h"

namespace {
void Put(DByteBlock& out, uint32_t v, int bytes) {
  // The low byte is written first, so Put(out, 0x1234, 2) writes 0x34 and then 0x12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t Get(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}
}  // namespace

DByteBlock EncodeClipboardRecord(int32_t classId, std::string_view image) {
  DByteBlock out;
  out.reserve(kClipboardHeaderSize + image.size());
  Put(out, 0xFFFFu, 2);
  // Only the low 16 bits of the class id are stored.
  Put(out, static_cast<uint32_t>(classId) & 0xFFFFu, 2);
  Put(out, static_cast<uint32_t>(image.size()), 4);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

std::optional<ClipboardContent> DecodeClipboardRecord(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kClipboardHeaderSize) return std::nullopt;
  if (static_cast<int16_t>(Get(data, 2)) != -1) return std::nullopt;
  // The class id is sign-extended, so a stored value of 0x8000 or more becomes negative and is
  // rejected.
  int32_t classId = static_cast<int16_t>(Get(data + 2, 2));
  int32_t length = static_cast<int32_t>(Get(data + 4, 4));
  if (classId < 0 || classId > 16383 || length < 0) return std::nullopt;
  // size is at least 8 here, so the subtraction cannot wrap. For example, 20 bytes of data allow a
  // length of at most 12.
  if (static_cast<size_t>(length) > size - kClipboardHeaderSize) return std::nullopt;
  ClipboardContent c;
  c.classId = classId;
  c.image.assign(data + kClipboardHeaderSize, data + kClipboardHeaderSize + length);
  return c;
}
