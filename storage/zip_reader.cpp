#include "storage/zip_reader.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <vector>

#include "base/byte_stream.h"
#include "base/native_path.h"
#include "storage/value_text.h"
#include "storage/dexchange.h"

ZipReader::~ZipReader() { Close(); }

bool ZipReader::Open(std::string_view path) {
  Close();
  unz_ = unzOpen(NativePath(path).c_str());
  if (!unz_) empty_ = IsEmptyArchive(path);
  return unz_ != nullptr || empty_;
}

bool ZipReader::IsEmptyArchive(std::string_view path) {
  // minizip refuses an archive without entries; it is only the end record
  // (22 bytes, no comment) with every count and offset zero.
  std::string bytes;
  if (!ReadWholeFile(path, bytes) || bytes.size() != 22) return false;
  if (bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
  for (size_t i = 4; i < 22; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

void ZipReader::Close() {
  if (unz_) unzClose(unz_);
  unz_ = nullptr;
  empty_ = false;
}

bool ZipReader::First() { return unz_ && unzGoToFirstFile(unz_) == UNZ_OK; }

bool ZipReader::Next() { return unz_ && unzGoToNextFile(unz_) == UNZ_OK; }

bool ZipReader::Current(ZipEntryInfo& out) {
  if (!unz_) return false;
  unz_file_info64 info{};
  // Once for the sizes, once more with a buffer for the name.
  if (unzGetCurrentFileInfo64(unz_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  std::vector<char> name(info.size_filename + 1, '\0');
  std::vector<char> comment(info.size_file_comment + 1, '\0');
  if (unzGetCurrentFileInfo64(unz_, &info, name.data(), uLong(name.size()), nullptr, 0, comment.data(),
                            uLong(comment.size())) != UNZ_OK)
    return false;
  out.name.assign(name.data(), info.size_filename);
  out.comment.assign(comment.data(), info.size_file_comment);
  out.size = info.uncompressed_size;
  out.compressedSize = info.compressed_size;
  const tm_unz& d = info.tmu_date;
  // A date of zero fields (day 0) stands for an unknown time.
  if (info.dosDate == 0 || d.tm_mday == 0) {
    out.time = INT64_MIN;
  } else {
    int32_t t = MakeDateTime(int(d.tm_mday), int(d.tm_mon) + 1, int(d.tm_year), int(d.tm_hour),
                             int(d.tm_min), int(d.tm_sec));
    out.time = t == kTimeUnknown ? INT64_MIN : int64_t(t);
  }
  char last = out.name.empty() ? 0 : out.name.back();
  out.isDirectory = last == '/' || last == '\\';
  const unsigned madeOn = unsigned(info.version >> 8);
  const unsigned mode = unsigned(info.external_fa >> 16);
  out.isSymlink = madeOn == 3 && (mode & S_IFMT) == S_IFLNK;
  return true;
}

bool ZipReader::ReadCurrent(const std::function<bool(std::string_view)>& sink) {
  if (!unz_) return false;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(unz_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (unzOpenCurrentFile(unz_) != UNZ_OK) return false;
  std::vector<char> piece(kPieceSize);
  bool ok = true;
  uint64_t total = 0;
  for (;;) {
    int n = unzReadCurrentFile(unz_, piece.data(), unsigned(piece.size()));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += uint64_t(n);
    if (!sink(std::string_view(piece.data(), size_t(n)))) {
      ok = false;
      break;
    }
  }
  // Reports a checksum mismatch once the entry was read to its end.
  if (unzCloseCurrentFile(unz_) != UNZ_OK) ok = false;
  // An entry whose data end before the size it claims is damaged.
  return ok && total == uint64_t(info.uncompressed_size);
}

bool ZipReader::ReadCurrentWhole(std::string& out, size_t maxBytes) {
  std::string bytes;
  bool ok = ReadCurrent([&](std::string_view piece) {
    if (bytes.size() + piece.size() > maxBytes) return false;
    bytes.append(piece);
    return true;
  });
  if (ok) out = std::move(bytes);
  return ok;
}
