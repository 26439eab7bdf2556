// LocalFileMemory: what this process knows of the local copy while a run
// writes it, so that the disk is asked once and not again for every page and
// link: the folders that exist, and per page row whether its local file
// exists and which kind of file it is. Outside a run it knows nothing and
// every question goes to the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "research/page.h"

class LocalFileMemory {
 public:
  // Starts remembering; folder (the project folder, made by the caller) and
  // the folders above it count as existing. Forgets what an earlier run
  // knew.
  void Begin(std::string_view folder);
  // Stops remembering and forgets everything.
  void End();
  bool Active() const { return active_; }

  // Makes the folders of file (everything before its last separator), like
  // MakePath, but only below the deepest folder known to exist; folders are
  // remembered once made or found. False when one cannot be made.
  bool MakeFoldersOf(std::string_view file);
  // Whether path names a folder, when the run knows: it does for the
  // folders it made or found, and knows there is none below a folder it
  // made itself (everything in there was made by this run). Otherwise the
  // disk must tell (Unsure).
  enum class Folder : uint8_t { Unsure, Yes, No };
  Folder IsFolder(std::string_view path) const;
  // Whether file lies in a folder this run made: then it exists only when
  // the run wrote it.
  bool InFolderOfRun(std::string_view file) const;

  // What is known of a page row's local file.
  enum class Known : uint8_t {
    Nothing = 0,  // ask the disk
    Absent,       // no file
    Exists,       // a file of a kind not known
    Kind,         // a file of the kind KindOf gives
  };
  Known Of(int32_t page) const;
  PageState KindOf(int32_t page) const;
  // The file was written (or read) and is of this kind; None: it is absent.
  void SetKind(int32_t page, PageState kind);
  // A file exists, of a kind not known (a stored copy).
  void SetExists(int32_t page);
  // Nothing is known any more (a write that may have failed half way).
  void Forget(int32_t page);
  // Row numbers changed: forgets every row.
  void ForgetRows() { rows_.clear(); }

 private:
  void Set(int32_t page, uint8_t code);

  bool active_ = false;
  // Native paths without a final "/"; true for those this run made.
  std::unordered_map<std::string, bool> folders_;
  // Per row: 0 nothing known, 1 absent, 2 exists, 3 + PageState.
  std::vector<uint8_t> rows_;
};
