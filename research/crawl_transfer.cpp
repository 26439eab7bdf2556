#include "research/crawl_transfer.h"

#include <zlib.h>

#include "platform/http/http_headers.h"

// Only HTTP answers have headers; other kinds and a missing header give an empty string.
std::string HttpCrawlTransfer::ContentType() const {
  std::string value;
  if (t_.Kind != UrlKind::Http || !FindHeaderValue(t_.RawHeaders.view(), "Content-Type", value)) value.clear();
  return value;
}

// zlib's crc32 takes a uInt length, so the bytes are fed in pieces of at most 2^30.
int32_t ContentChecksum(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    const uInt piece = left > (1u << 30) ? (1u << 30) : uInt(left);
    crc = crc32(crc, data, piece);
    data += piece;
    left -= piece;
  }
  const uint32_t value = uint32_t(crc);
  return value == 0 ? 1 : int32_t(value);
}
