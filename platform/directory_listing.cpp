/*
 * Lists the entries of one folder whose names match a wildcard. Start splits the pattern into
 * folder and mask and resets the counters, and the first Next opens the folder. Each Next then
 * offers "." and ".." before the entries readdir returns, keeping only those Take accepts. After
 * the end, Next returns false until Start is called again.
 */
#include "platform/directory_listing.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cstring>

#include "base/native_path.h"

DirectoryListing::~DirectoryListing() { Close(); }

void DirectoryListing::Start(std::string_view pattern) {
  Close();
  std::string native = NativePath(pattern);
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) {
    folder_ = ".";
    mask_ = native;
  } else {
    folder_ = slash == 0 ? "/" : native.substr(0, slash);
    mask_ = native.substr(slash + 1);
  }
  if (mask_ == "*.*") mask_ = "*";
  counter_ = 0;
  dots_ = 0;
}

void DirectoryListing::Close() {
  if (dir_ != nullptr) {
    ::closedir(dir_);
    dir_ = nullptr;
  }
}

bool DirectoryListing::Open() {
  if (mask_.empty()) return false;
  dir_ = ::opendir(folder_.c_str());
  return dir_ != nullptr;
}

// Fills the entry fields for name when it matches the mask.
bool DirectoryListing::Take(const char* name) {
  if (::fnmatch(mask_.c_str(), name, FNM_CASEFOLD) != 0) return false;
  struct stat st;
  int fd = ::dirfd(dir_);
  // The second try does not follow links, so an entry whose link points nowhere is still listed.
  if (::fstatat(fd, name, &st, 0) != 0 && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return false;  // vanished since it was read
  name_.Assign(name);
  isDirectory_ = S_ISDIR(st.st_mode);
  isReadOnly_ = (st.st_mode & S_IWUSR) == 0;
  return true;
}

bool DirectoryListing::Next() {
  if (counter_ < 0) return false;
  if (counter_ == 0 && dir_ == nullptr && !Open()) {
    counter_ = -1;
    return false;
  }
  // "." and ".." first, then the folder's other entries in the order read.
  while (dots_ < 2) {
    const char* dot = dots_ == 0 ? "." : "..";
    ++dots_;
    if (Take(dot)) {
      ++counter_;
      return true;
    }
  }
  while (struct dirent* e = ::readdir(dir_)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (Take(e->d_name)) {
      ++counter_;
      return true;
    }
  }
  Close();
  counter_ = -1;
  return false;
}
