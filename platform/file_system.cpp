/*
 * Wraps POSIX calls on the program's paths: the functions that touch a file reject an empty path,
 * convert it with NativePath and report the outcome only as a bool. IsDirectory and MakePath share
 * StatIsDirectory, which follows symbolic links.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "base/native_path.h"

namespace {


bool StatIsDirectory(const std::string& native) {
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool ChangeDirectory(std::string_view path) {
  if (path.empty()) return false;
  return ::chdir(NativePath(path).c_str()) == 0;
}

bool IsDirectory(std::string_view path) {
  std::string_view p = path;
  if (!p.empty() && IsPathSeparator(p.back())) p.remove_suffix(1);
  // Once the trailing separator is trimmed, "C:\" and "C:/" become "C:", and any two-character
  // text ending in ':' counts as a directory.
  if (p.size() == 2 && p[1] == ':') return true;  // a drive such as "C:"
  if (p.empty()) {
    // "" is nothing; a lone separator is the root folder.
    return !path.empty() && StatIsDirectory("/");
  }
  return StatIsDirectory(NativePath(p));
}

bool MakePath(std::string_view path) {
  if (path.empty()) return false;
  std::string native = NativePath(path);
  // Every prefix that ends before a separator is a folder to make; the part
  // after the last separator is a file name and is left alone.
  for (size_t i = 1; i < native.size(); ++i) {
    if (native[i] != '/' || native[i - 1] == '/') continue;
    std::string dir = native.substr(0, i);
    if (StatIsDirectory(dir)) continue;
    // EEXIST with a directory in place means another process made it in between; EEXIST with a
    // file there fails.
    if (::mkdir(dir.c_str(), 0777) != 0 && !(errno == EEXIST && StatIsDirectory(dir))) return false;
  }
  return true;
}

int32_t PathDepth(std::string_view path) {
  int32_t n = 0;
  for (char c : path)
    if (IsPathSeparator(c)) ++n;
  return n;
}

bool DeleteFile(std::string_view path) {
  if (path.empty()) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
  if (path.empty()) return false;
  int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  const char* p = bytes.data();
  size_t left = bytes.size();
  // write may take fewer bytes than asked, or be interrupted before writing, so the loop goes on
  // until all bytes are out. On failure the file stays with whatever was written.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // An error reported by close also makes the result false.
  if (::close(fd) != 0) ok = false;
  return ok;
}

bool SetFileTimes(std::string_view path, int64_t time) {
  if (path.empty()) return false;
  // The time must be one that breaks down into a calendar date.
  time_t t = static_cast<time_t>(time);
  // The round trip through time_t rejects values it cannot hold, and gmtime_r rejects those whose
  // year does not fit.
  if (static_cast<int64_t>(t) != time) return false;
  struct tm parts;
  if (::gmtime_r(&t, &parts) == nullptr) return false;
  struct timespec times[2];
  times[0].tv_sec = t;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  // Flags 0 follow a symbolic link and set the times of its target.
  return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, 0) == 0;
}

bool ReadFileStatus(std::string_view path, FileStatus& out) {
  if (path.empty()) return false;
  std::string native = NativePath(path);
  struct statx sx;
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
    // stx_mask tells whether the file system reported a birth time.
    out.creationTime = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec;
    out.modificationTime = sx.stx_mtime.tv_sec;
    out.size = static_cast<int64_t>(sx.stx_size);
    return true;
  }
  // Only a kernel without statx falls back to stat; any other error, such as a missing file, ends
  // here.
  if (errno != ENOSYS) return false;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return false;
  out.creationTime = st.st_ctime;
  out.modificationTime = st.st_mtime;
  out.size = static_cast<int64_t>(st.st_size);
  return true;
}
