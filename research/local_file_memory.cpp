/*
 * Keeps the run's memory of folders and page files on the local disk. Begin seeds the folder map
 * with the project folder and each folder above it. MakeFoldersOf extends the map by creating only
 * what lies below the deepest remembered folder, and IsFolder and InFolderOfRun answer from that
 * map. What is known of each row's file lives in a byte vector, written through the private Set
 * and read through Of and KindOf. Until Begin, and again after End, every answer is Unsure, false
 * or Nothing.
 */
#include "research/local_file_memory.h"

#include <errno.h>
#include <sys/stat.h>

#include "base/native_path.h"

namespace {

bool StatFolder(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void LocalFileMemory::Begin(std::string_view folder) {
  End();
  active_ = true;
  // Trailing separators are dropped so the keys match folders_. For "/a/b" the loop enters "/a"
  // and "/a/b", never "/", since i starts at 1.
  std::string native = NativePath(folder);
  while (!native.empty() && native.back() == '/') native.pop_back();
  // The folder and every folder above it.
  for (size_t i = 1; i <= native.size(); ++i)
    if (i == native.size() || native[i] == '/') folders_.emplace(native.substr(0, i), false);
}

void LocalFileMemory::End() {
  active_ = false;
  folders_.clear();
  rows_.clear();
  rows_.shrink_to_fit();
}

bool LocalFileMemory::MakeFoldersOf(std::string_view file) {
  std::string native = NativePath(file);
  size_t end = native.rfind('/');
  // A file with no separator, or one directly under the root, needs no folder.
  if (end == std::string::npos || end == 0) return true;
  native.resize(end);
  while (!native.empty() && native.back() == '/') native.pop_back();
  if (native.empty() || folders_.count(native)) return true;
  // The deepest known folder above, then every folder below it is made.
  size_t known = native.size();
  for (;;) {
    size_t cut = native.rfind('/', known - 1);
    if (cut == std::string::npos || cut == 0) {
      known = 0;
      break;
    }
    known = cut;
    while (known > 0 && native[known - 1] == '/') --known;
    if (known == 0 || folders_.count(native.substr(0, known))) break;
  }
  for (size_t i = known + 1; i <= native.size(); ++i) {
    if (i != native.size() && native[i] != '/') continue;
    // Skips empty components from doubled separators, so "a//b" makes "a" once and never "a/".
    if (native[i - 1] == '/') continue;
    std::string dir = native.substr(0, i);
    bool made = ::mkdir(dir.c_str(), 0777) == 0;
    // A folder that already exists counts as found and is remembered with false. IsFolder then
    // cannot rule out files inside it.
    if (!made && !(errno == EEXIST && StatFolder(dir))) return false;
    folders_.emplace(std::move(dir), made);
  }
  return true;
}

LocalFileMemory::Folder LocalFileMemory::IsFolder(std::string_view path) const {
  if (!active_) return Folder::Unsure;
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  if (folders_.count(native)) return Folder::Yes;
  const size_t cut = native.rfind('/');
  if (cut == std::string::npos || cut == 0) return Folder::Unsure;
  const auto parent = folders_.find(native.substr(0, cut));
  // Only a parent this run made proves there is no such folder, since every folder created in it
  // was remembered on the way.
  return parent != folders_.end() && parent->second ? Folder::No : Folder::Unsure;
}

bool LocalFileMemory::InFolderOfRun(std::string_view file) const {
  if (!active_) return false;
  std::string native = NativePath(file);
  const size_t cut = native.rfind('/');
  if (cut == std::string::npos || cut == 0) return false;
  native.resize(cut);
  const auto folder = folders_.find(native);
  return folder != folders_.end() && folder->second;
}

LocalFileMemory::Known LocalFileMemory::Of(int32_t page) const {
  if (!active_ || page < 0 || size_t(page) >= rows_.size()) return Known::Nothing;
  const uint8_t c = rows_[size_t(page)];
  // Codes 0 to 2 map directly onto Nothing, Absent and Exists; 3 and above all mean Kind.
  return c >= 3 ? Known::Kind : Known(c);
}

PageState LocalFileMemory::KindOf(int32_t page) const {
  if (Of(page) != Known::Kind) return PageState::None;
  // The code minus 3 gives back the PageState, e.g. code 5 is Substitute.
  return PageState(rows_[size_t(page)] - 3);
}

void LocalFileMemory::Set(int32_t page, uint8_t code) {
  if (!active_ || page < 0) return;
  if (size_t(page) >= rows_.size()) {
    if (code == 0) return;
    // Grows by half again past the row, e.g. row 10 makes 16 slots, so rising rows don't resize
    // every time. A code 0 for a row beyond the vector needs no storage, because missing rows
    // already read as Nothing.
    rows_.resize(size_t(page) + 1 + size_t(page) / 2, 0);
  }
  rows_[size_t(page)] = code;
}

void LocalFileMemory::SetKind(int32_t page, PageState kind) {
  Set(page, kind == PageState::None ? 1 : uint8_t(3 + int(kind)));
}

void LocalFileMemory::SetExists(int32_t page) { Set(page, 2); }

void LocalFileMemory::Forget(int32_t page) { Set(page, 0); }
