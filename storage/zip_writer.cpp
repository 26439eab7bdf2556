#include "storage/zip_writer.h"

#include <minizip/zip.h>

#include <ctime>
#include <string>

#include "base/native_path.h"
#include "storage/zip_paths.h"

ZipWriter::~ZipWriter() { Close(); }

bool ZipWriter::Open(std::string_view path) {
  Close();
  entries_ = 0;
  zip_ = zipOpen(NativePath(path).c_str(), APPEND_STATUS_CREATE);
  return zip_ != nullptr;
}

bool ZipWriter::AddEntry(std::string_view name, std::string_view bytes, int64_t time,
                         std::string_view comment) {
  if (!zip_) return false;
  zip_fileinfo info{};
  if (time != kUnknownTime) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (localtime_r(&t, &tm)) {
      info.tmz_date.tm_sec = uInt(tm.tm_sec);
      info.tmz_date.tm_min = uInt(tm.tm_min);
      info.tmz_date.tm_hour = uInt(tm.tm_hour);
      info.tmz_date.tm_mday = uInt(tm.tm_mday);
      info.tmz_date.tm_mon = uInt(tm.tm_mon);
      info.tmz_date.tm_year = uInt(tm.tm_year + 1900);
    }
  }
  std::string entryName = ZipEntryName(name);
  std::string commentText(comment);
  // Entries of 4 GB and more need the ZIP64 fields; smaller ones are written
  // in the plain form every reader knows.
  const int zip64 = bytes.size() >= 0xFFFFFFFFu ? 1 : 0;
  // Names and comments are UTF-8; general purpose bit 11 says so, so that
  // other tools show umlauts instead of reading the bytes as code page 437.
  constexpr uLong kUtf8Flag = 1u << 11;
  if (zipOpenNewFileInZip4_64(zip_, entryName.c_str(), &info, nullptr, 0, nullptr, 0,
                              commentText.empty() ? nullptr : commentText.c_str(), Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8Flag, zip64) != ZIP_OK)
    return false;
  bool ok = true;
  // Written whole; pieces only because the length parameter is 32 bits.
  size_t pos = 0;
  constexpr size_t kMaxPiece = size_t(1) << 30;
  while (ok && pos < bytes.size()) {
    size_t n = std::min(kMaxPiece, bytes.size() - pos);
    ok = zipWriteInFileInZip(zip_, bytes.data() + pos, unsigned(n)) == ZIP_OK;
    pos += n;
  }
  if (zipCloseFileInZip(zip_) != ZIP_OK) ok = false;
  if (ok) ++entries_;
  return ok;
}

bool ZipWriter::Close() {
  if (!zip_) return true;
  bool ok = zipClose(zip_, nullptr) == ZIP_OK;
  zip_ = nullptr;
  return ok;
}
