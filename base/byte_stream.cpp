/*
 * Reads a file whole into memory, or collects written bytes in memory and at Close() writes them
 * to a temporary file beside the target, optionally syncs it, copies the old file's mode onto it
 * and renames it over the target. The destructor unlinks a temporary that Close() never finished,
 * so a dropped stream keeps the old file. A failed Flush() sets failed_, which makes Close()
 * discard the temporary instead of renaming it.
 */
#include "base/byte_stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/native_path.h"

bool ReadWholeFile(std::string_view path, std::string& out) {
  out.clear();
  if (path.empty()) return false;
  std::string native = NativePath(path);
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Opening a folder read-only can succeed, so fstat rejects folders here instead of failing later
  // at read().
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  // The size only sets a reserve; reading goes on until read() returns 0, so a file that grows or
  // reports size 0 is still read whole.
  if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

DByteStream::~DByteStream() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

bool DByteStream::OpenRead(std::string_view path) {
  pos_ = 0;
  return ReadWholeFile(path, buf_);
}

void DByteStream::OpenMemory(std::string_view bytes) {
  buf_.assign(bytes);
  pos_ = 0;
}

size_t DByteStream::Read(void* out, size_t n) {
  // Clamped to the bytes left: at position 5 of 7, asking for 4 copies 2.
  if (n > Remaining()) n = Remaining();
  std::memcpy(out, buf_.data() + pos_, n);
  pos_ += n;
  return n;
}

bool DByteStream::OpenWrite(std::string_view path, bool flushToDisk) {
  OpenMemoryWrite();
  flushToDisk_ = flushToDisk;
  if (path.empty()) return false;
  target_ = NativePath(path);
  // Shared by every stream in the process, so two streams writing the same target get different
  // temporaries ending in <pid>.0 and <pid>.1.
  static std::atomic<unsigned> counter{0};
  temp_ = target_ + std::string(kTempMark) + std::to_string(::getpid()) + "." + std::to_string(counter++);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    target_.clear();
    return false;
  }
  return true;
}

void DByteStream::OpenMemoryWrite() {
  buf_.clear();
  buf_.reserve(10000);
  pos_ = 0;
}

void DByteStream::Write(const void* bytes, size_t n) {
  size_t need = buf_.size() + n;
  if (need > buf_.capacity()) {
    // Grows from at least 10000 by doubling: with capacity 10000 and 25000 bytes needed, it
    // reserves 40000.
    size_t cap = buf_.capacity() < 10000 ? 10000 : buf_.capacity();
    while (cap < need) cap *= 2;
    buf_.reserve(cap);
  }
  buf_.append(static_cast<const char*>(bytes), n);
}

bool DByteStream::Flush() {
  if (fd_ < 0 || failed_) return false;
  const char* p = buf_.data();
  size_t left = buf_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      failed_ = true;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  buf_.clear();
  return true;
}

bool DByteStream::Close() {
  if (fd_ < 0) return target_.empty();
  bool ok = !failed_;
  failed_ = false;
  const char* p = buf_.data();
  size_t left = buf_.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && flushToDisk_ && ::fsync(fd_) != 0) ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  // Keep the permissions of a file that is being replaced.
  struct stat st;
  // When no target exists yet, the new file keeps the mode the temporary was created with (0644
  // less the umask).
  if (ok && ::stat(target_.c_str(), &st) == 0) ::chmod(temp_.c_str(), st.st_mode & 07777);
  // rename() replaces the target in one step, so a reader sees the old file or the new one, never
  // a part of it.
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp_.c_str());
  // Files that must survive a crash are the ones a killed writer may have
  // left a temporary beside; files written without the wait are too many
  // to look around every time.
  if (ok && flushToDisk_) RemoveStaleTemps(target_);
  target_.clear();
  return ok;
}

void RemoveStaleTemps(std::string_view path) {
  const std::string target = NativePath(path);
  const size_t slash = target.rfind('/');
  // For "dir/a.txt" the folder is "dir", for "/a.txt" it is "/", and for "a.txt" it is "."; the
  // prefix is the file name followed by kTempMark.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTempMark);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name(e->d_name);
    if (name.substr(0, prefix.size()) != prefix) continue;
    // The rest is "<pid>.<counter>": only a writer that is gone left it.
    std::string_view rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos) continue;
    long pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dot)) {
      // An id past 100000000 stops the parse before it can overflow long, and the name is skipped.
      if (c < '0' || c > '9' || pid > 100000000) {
        digits = false;
        break;
      }
      pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dot + 1))
      if (c < '0' || c > '9') digits = false;
    if (!digits || pid <= 0) continue;
    if (pid == long(::getpid())) continue;  // a write of this process may be running
    // Signal 0 only checks existence: success, or an error other than ESRCH such as EPERM for
    // another user's process, means the writer still exists, so only ESRCH lets the file go.
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

std::string DByteStream::TakeBytes() {
  std::string out;
  out.swap(buf_);
  pos_ = 0;
  return out;
}
