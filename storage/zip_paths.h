// Names around a project archive: the default archive path of an export,
// the target folder of an import and the names of archive entries.
//
// Entry names always use "/" (the ZIP format's separator); on input "/" and
// "\" are accepted alike.
#pragma once

#include <string>
#include <string_view>

#include "base/dstring.h"

// Projects folder, a separator when it ends in none, the project's short
// name and ".zip".
DString ExportArchivePath(std::string_view projectsFolder, std::string_view shortName);

// Projects folder, a separator, and the archive's file name up to its first
// "."; when the name has no "." or begins with one, the whole name + "-e".
DString ImportTargetFolder(std::string_view projectsFolder, std::string_view archivePath);

// The entry name of a path relative to the project folder: "\" becomes "/".
std::string ZipEntryName(std::string_view relativePath);

// The path inside the target folder that an entry may be written to, with
// "/" separators, "." and empty segments dropped. False (out untouched) for
// names that could leave the target folder or name no file: absolute names,
// drive letters, ".." segments, NUL bytes, nothing left after dropping.
// Other control characters (below 0x20, and 0x7F) become "_".
bool SafeEntryPath(std::string_view entryName, std::string& out);

// The file name part of an archive entry name.
std::string_view EntryFileName(std::string_view entryName);
