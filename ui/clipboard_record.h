// The program's own clipboard record: an object written as a container image.
//
//   offset 0  2 bytes signed   -1
//   offset 2  2 bytes signed   class id of the object
//   offset 4  4 bytes signed   length L of the image
//   offset 8  L bytes          the container image
//
// Numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "storage/dexchange.h"

struct ClipboardContent {
  int32_t classId = 0;
  DByteBlock image;
};

constexpr size_t kClipboardHeaderSize = 8;

DByteBlock EncodeClipboardRecord(int32_t classId, std::string_view image);
// Nothing when the bytes are not a whole record: too short, another marker,
// a class id outside 0..16383, or a length that is negative or runs past
// the end of the data.
std::optional<ClipboardContent> DecodeClipboardRecord(const uint8_t* data, size_t size);
inline std::optional<ClipboardContent> DecodeClipboardRecord(const DByteBlock& record) {
  return DecodeClipboardRecord(record.data(), record.size());
}
