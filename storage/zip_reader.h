// ZipReader: walks the entries of a ZIP archive and extracts them.
//
// Entries are read in pieces: neither the size an entry claims nor a
// compressed stream that expands far beyond it makes the reader allocate
// more than one piece at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct ZipEntryInfo {
  std::string name;          // as stored
  std::string comment;
  uint64_t size = 0;         // uncompressed size the archive claims
  uint64_t compressedSize = 0;
  int64_t time = INT64_MIN;  // local date of the entry as seconds since 1970; INT64_MIN unknown
  bool isDirectory = false;  // name ends in "/" or "\"
  bool isSymlink = false;    // made on a Unix system with the link file type
};

class ZipReader {
 public:
  ZipReader() = default;
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  bool Open(std::string_view path);
  void Close();
  bool IsOpen() const { return unz_ != nullptr || empty_; }

  // Entry walk in archive order; false at the end (or on a damaged directory).
  bool First();
  bool Next();
  // Information on the current entry; false when it cannot be read.
  bool Current(ZipEntryInfo& out);

  // Reads the current entry and hands its bytes to sink piece by piece;
  // the sink returns false to give up. True when the whole entry was read
  // and its checksum agreed.
  bool ReadCurrent(const std::function<bool(std::string_view piece)>& sink);
  // The current entry whole, when it is not larger than maxBytes.
  bool ReadCurrentWhole(std::string& out, size_t maxBytes);

  static constexpr size_t kPieceSize = 64 * 1024;

 private:
  static bool IsEmptyArchive(std::string_view path);

  void* unz_ = nullptr;
  bool empty_ = false;  // an archive without entries
};
