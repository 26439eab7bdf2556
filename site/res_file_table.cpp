/*
 * Keeps one row per resource file, holding its file name and a copied flag, and copies files from
 * a source folder into the project's res folder. The constructor fixes all names once.
 * EnsureResFile copies a row at most once until ClearFlags resets the flags, while CopyAllResFiles
 * copies every row without reading or setting them. Rows out of range give an empty name, false or
 * no copy.
 */
#include "site/res_file_table.h"

#include <string>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"

ResFileTable::ResFileTable(std::string_view languageCode) : language_(languageCode) {
  // Names in ResFileRow order. The null entry marks the information page, whose name depends on
  // the language code.
  static constexpr const char* kNames[kResRowCount] = {
      "MisSite.gif",  "page.gif",     "unknown.gif",  "proorx.gif",    "archive.gif",  "blank.gif",
      "executable.gif", "extproject.gif", "image.gif", "nav_info.gif", "nav_next.gif", "nav_prev.gif",
      "nav_up.gif",   "project.gif",  "research.gif", "sound.gif",     "text.gif",     "video.gif",
      "orvalisg.gif", "userdef.gif",  "orvalis.css",  nullptr,         "orvalis.gif",
  };
  rows_.resize(kResRowCount);
  for (int32_t i = 0; i < kResRowCount; ++i) {
    if (kNames[i]) {
      rows_[size_t(i)].name = DString(kNames[i]);
    } else {
      // With the language code "de" this row is named "info_de.htm".
      DString info("info_");
      info.Append(language_.view());
      info.Append(".htm");
      rows_[size_t(i)].name = info;
    }
  }
}

const DString& ResFileTable::FileName(int32_t row) const {
  // Static, so the reference returned for a bad row stays valid.
  static const DString empty;
  return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)].name : empty;
}

bool ResFileTable::Copied(int32_t row) const {
  return row >= 0 && size_t(row) < rows_.size() && rows_[size_t(row)].copied;
}

int32_t ResFileTable::RowOf(std::string_view fileName) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].name == fileName) return int32_t(i);
  return -1;
}

void ResFileTable::ClearFlags() {
  for (Row& r : rows_) r.copied = false;
}

DString ResFileTable::SourceFolder() const {
  if (!source_.IsEmpty()) return source_;
  DString folder = ProgramFolder();
  folder.Append("WebRes/");
  return folder;
}

bool ResFileTable::CopyFile(int32_t row, std::string_view projectFolder) const {
  if (row < 0 || size_t(row) >= rows_.size() || projectFolder.empty()) return false;
  const DString& name = rows_[size_t(row)].name;
  DString source = SourceFolder();
  char last = source.IsEmpty() ? 0 : source[source.Size() - 1];
  // Only the source side gets "/"; the target below is joined with "\".
  if (!source.IsEmpty() && last != '/' && last != '\\') source.Append('/');
  source.Append(name.view());
  std::string bytes;
  if (!ReadWholeFile(source.view(), bytes)) return false;
  DString target(projectFolder);
  // projectFolder was checked non-empty above, so the last character exists.
  last = target[target.Size() - 1];
  if (last != '/' && last != '\\') target.Append('\\');
  target.Append("res\\");
  target.Append(name.view());
  if (!MakePath(target.view())) return false;
  return WriteWholeFile(target.view(), bytes);
}

bool ResFileTable::EnsureResFile(int32_t row, std::string_view projectFolder) {
  if (row < 0 || size_t(row) >= rows_.size() || rows_[size_t(row)].copied) return false;
  // The flag is set before copying and the copy's result is ignored, so a failed copy is not tried
  // again until ClearFlags.
  rows_[size_t(row)].copied = true;
  CopyFile(row, projectFolder);
  return true;
}

void ResFileTable::CopyAllResFiles(std::string_view projectFolder) {
  for (size_t i = 0; i < rows_.size(); ++i) CopyFile(int32_t(i), projectFolder);
}

ResFileTable& ResFileTable::Global() {
  // Built on first call with the default language code.
  static ResFileTable table;
  return table;
}
