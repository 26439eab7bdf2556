// DirectoryListing: the entries of one folder that match a wildcard pattern.
//
//   DirectoryListing list;
//   list.Start("C:\\data\\*.*");
//   while (list.Next()) use(list.Name(), list.IsDirectory(), list.IsReadOnly());
//
// The last component of the pattern is the wildcard ("*", "?", "[...]"),
// matched without regard to ASCII case; "*.*" matches every name, with or
// without a dot. "." and ".." come first when they match, like any other
// entry. A folder that cannot be opened gives no entries.
#pragma once

#include <dirent.h>

#include <string>
#include <string_view>

#include "base/dstring.h"

class DirectoryListing {
 public:
  DirectoryListing() = default;
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Stores the pattern and starts over; the folder is opened by the first Next().
  void Start(std::string_view pattern);
  // Moves to the next matching entry; false at the end (and on every call after it).
  bool Next();

  const DString& Name() const { return name_; }
  bool IsDirectory() const { return isDirectory_; }
  bool IsReadOnly() const { return isReadOnly_; }

 private:
  bool Open();
  void Close();
  bool Take(const char* name);

  std::string folder_;  // native path of the folder
  std::string mask_;    // wildcard for the names
  int counter_ = -1;    // entries delivered so far; -1 after the end
  DIR* dir_ = nullptr;
  int dots_ = 0;        // how many of "." and ".." have been considered
  DString name_;
  bool isDirectory_ = false;
  bool isReadOnly_ = false;
};
