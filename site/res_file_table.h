// ResFileTable: the images, the style sheet and the information page that
// map and placeholder pages use. They are copied from the program's "WebRes"
// folder into the project's "res" folder: once per program run when a page
// first needs one (EnsureResFile), all of them when the map pages are written
// (CopyAllResFiles).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/dstring.h"

// Row numbers; callers name the file they need by its row.
enum ResFileRow : int32_t {
  kResMissing = 0,      // "MisSite.gif"
  kResPage = 1,         // "page.gif"
  kResUnknown = 2,      // "unknown.gif"
  kResBanner = 3,       // "proorx.gif"
  kResArchive = 4,
  kResBlank = 5,
  kResExecutable = 6,
  kResExtProject = 7,
  kResImage = 8,
  kResNavInfo = 9,
  kResNavNext = 10,
  kResNavPrev = 11,
  kResNavUp = 12,
  kResProject = 13,
  kResResearch = 14,
  kResSound = 15,
  kResText = 16,
  kResVideo = 17,
  kResSideImage = 18,   // "orvalisg.gif"
  kResUserDef = 19,
  kResStyleSheet = 20,  // "orvalis.css"
  kResInfoPage = 21,    // "info_" + language code + ".htm"
  kResLogo = 22,        // "orvalis.gif"
  kResRowCount = 23,
};

class ResFileTable {
 public:
  // All copied flags clear. The language code names the information page.
  explicit ResFileTable(std::string_view languageCode = "de");

  size_t Size() const { return rows_.size(); }
  // "" for a row out of range.
  const DString& FileName(int32_t row) const;
  bool Copied(int32_t row) const;
  // Row of a file name (exact), -1 when none.
  int32_t RowOf(std::string_view fileName) const;
  const DString& LanguageCode() const { return language_; }

  // Clears every copied flag (when the project folder is prepared).
  void ClearFlags();

  // Folder the files are copied from; the program folder + "WebRes/" unless
  // set.
  void SetSourceFolder(std::string_view folder) { source_ = DString(folder); }
  DString SourceFolder() const;

  // When the row's flag is clear: sets it and copies the file into the
  // project folder's "res" folder. True when the flag was clear.
  bool EnsureResFile(int32_t row, std::string_view projectFolder);
  // Copies every row's file, whatever the flags say.
  void CopyAllResFiles(std::string_view projectFolder);

  // Copies one file: source folder + name to project folder + "res\" +
  // name, creating the res folder. A source that cannot be read is skipped;
  // false then, or when the copy cannot be written.
  bool CopyFile(int32_t row, std::string_view projectFolder) const;

  // The table of the running program.
  static ResFileTable& Global();

 private:
  struct Row {
    DString name;
    bool copied = false;
  };
  std::vector<Row> rows_;
  DString language_;
  DString source_;
};
