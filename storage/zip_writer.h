// ZipWriter: writes a new ZIP archive entry by entry (deflate, default
// level). Each entry is given whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"

class ZipWriter {
 public:
  // The entry time that writes a date of all zero fields.
  static constexpr int64_t kUnknownTime = INT64_MIN;

  ZipWriter() = default;
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Creates the archive (an existing file is replaced); false when it
  // cannot be created.
  bool Open(std::string_view path);
  bool IsOpen() const { return zip_ != nullptr; }
  // Adds one entry. The name's "\" become "/"; the time (seconds since
  // 1970) is stored as local time; an empty comment stores none.
  bool AddEntry(std::string_view name, std::string_view bytes, int64_t time,
                std::string_view comment = {});
  // Writes the central directory; false when that failed.
  bool Close();
  int32_t EntryCount() const { return entries_; }

 private:
  void* zip_ = nullptr;
  int32_t entries_ = 0;
};
