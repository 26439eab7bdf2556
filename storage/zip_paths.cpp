/*
 * Builds the paths around a project archive and checks entry names before unpacking.
 * ExportArchivePath and ImportTargetFolder join a projects folder with a name through
 * AppendSeparated. SafeEntryPath reduces an entry name to a relative path that UnpackArchive may
 * join below its target.
 */
#include "storage/zip_paths.h"

#include <vector>

#include "base/native_path.h"

namespace {

std::string_view FileNamePart(std::string_view path) {
  size_t s = path.find_last_of("/\\");
  return s == std::string_view::npos ? path : path.substr(s + 1);
}

// An empty folder gets no separator, so the result is just the name.
void AppendSeparated(DString& out, std::string_view folder) {
  out.Append(folder);
  if (!folder.empty() && !IsPathSeparator(folder.back())) out.Append('/');
}

}  // namespace

DString ExportArchivePath(std::string_view projectsFolder, std::string_view shortName) {
  DString path;
  AppendSeparated(path, projectsFolder);
  path.Append(shortName);
  path.Append(".zip");
  return path;
}

DString ImportTargetFolder(std::string_view projectsFolder, std::string_view archivePath) {
  DString target;
  AppendSeparated(target, projectsFolder);
  std::string_view name = FileNamePart(archivePath);
  // The first dot counts: "proj.v2.zip" gives "proj", while ".zip" and "notes" give ".zip-e" and
  // "notes-e", so the folder name is never empty.
  size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) {
    target.Append(name);
    target.Append("-e");
  } else {
    target.Append(name.substr(0, dot));
  }
  return target;
}

std::string ZipEntryName(std::string_view relativePath) {
  std::string name(relativePath);
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

bool SafeEntryPath(std::string_view entryName, std::string& out) {
  if (entryName.empty() || entryName.find('\0') != std::string_view::npos) return false;
  if (IsPathSeparator(entryName.front())) return false;  // absolute, or a UNC name
  if (entryName.size() >= 2 && entryName[1] == ':') return false;  // drive letter
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Running up to size inclusive treats a trailing separator as a last empty segment: "a//./b/"
  // yields the parts "a" and "b" and the path "a/b".
  while (start <= entryName.size()) {
    size_t end = start;
    while (end < entryName.size() && !IsPathSeparator(entryName[end])) ++end;
    std::string_view seg = entryName.substr(start, end - start);
    if (seg == "..") return false;
    if (!seg.empty() && seg != ".") parts.push_back(seg);
    start = end + 1;
  }
  // A name made only of separators and dots, like "./", names no file.
  if (parts.empty()) return false;
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += '/';
    // Control characters do not reach a file name: each becomes "_".
    for (char c : parts[i]) result += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '_' : c;
  }
  out = std::move(result);
  return true;
}

std::string_view EntryFileName(std::string_view entryName) { return FileNamePart(entryName); }
