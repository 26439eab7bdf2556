// File-system functions: directory tests and creation, deletion, path depth,
// whole-file writing, file times and file status.
//
// Paths are the program's byte strings with "\" or "/" as separator; drive
// forms such as "C:\data\" are accepted. Every "\" is turned into "/" before
// the path reaches the operating system. Failure is reported only through the
// result; nothing here shows a message.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"

// Makes path the process's current directory.
bool ChangeDirectory(std::string_view path);

// True when path names a directory. One trailing separator is ignored. A
// drive alone ("C:", "C:\", "C:/") counts as a directory without looking at
// the disk; the empty path does not.
bool IsDirectory(std::string_view path);

// Creates every missing directory of path. The last component is created only
// when path ends with a separator: "x\a\b\c" creates x, a and b, "x\a\b\c\"
// also c. True when all of them exist as directories afterwards.
bool MakePath(std::string_view path);

// Number of "/" and "\" characters in path.
int32_t PathDepth(std::string_view path);

// Removes a file; true on success.
bool DeleteFile(std::string_view path);

// Creates or truncates path and writes all bytes. False when path is empty,
// cannot be opened, or the bytes could not all be written.
bool WriteWholeFile(std::string_view path, std::string_view bytes);

// Sets the access and modification times of path to time (seconds since 1970,
// UTC). The creation time of a file cannot be set on this platform; the
// status change time follows on its own. True when the times were set.
bool SetFileTimes(std::string_view path, int64_t time);

// Status of a file, times in seconds since 1970 (UTC). The size is kept at
// 64 bits; callers that store 32 bits clamp it themselves.
struct FileStatus {
  int64_t creationTime = 0;      // birth time where the file system keeps it, else status change time
  int64_t modificationTime = 0;
  int64_t size = 0;
};

// False when path does not exist.
bool ReadFileStatus(std::string_view path, FileStatus& out);
