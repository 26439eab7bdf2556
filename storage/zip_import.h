// Unpacking a project archive into a target folder.
//
// Nothing is ever written outside the target folder: entries with absolute
// names, drive letters or ".." segments, symbolic-link entries, and entries
// whose path runs through a symbolic link already in the target are skipped
// and counted. Entries are streamed to a temporary file beside their output
// and renamed into place only when they were read completely and intact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/dstring.h"

class DMessageTable;
class ZipProgress;

// Message-table entries of the import.
constexpr int32_t kMsgImportCannotOpen = 1017;
constexpr int32_t kMsgImportCount = 1084;
constexpr int32_t kMsgImportProject = 1085;
constexpr int32_t kMsgImportNoProject = 1086;

struct ZipArchiveScan {
  int32_t entries = 0;
  // Name of the first entry whose file name has the extension "orx"; empty
  // when there is none.
  std::string projectFile;
  // Entries the unpacking will skip for their name or type.
  int32_t unsafe = 0;
};

// Walks the archive's directory; false when it cannot be opened.
bool ScanArchive(std::string_view archivePath, ZipArchiveScan& out);

// Entry 1084 with the count, "\n", entry 1085 with the project file's name
// or entry 1086, "\n"; then, when entries will be skipped, a line saying how
// many.
DString ImportSummary(const ZipArchiveScan& scan, const DMessageTable& messages);

struct ZipUnpackResult {
  bool opened = false;
  int32_t written = 0;
  int32_t keptNewer = 0;     // left alone: the file on disk is newer
  int32_t skippedUnsafe = 0;
  int32_t failed = 0;        // could not be read or written
  int32_t noSpace = 0;       // refused: the declared size does not fit the free space
  int32_t overSize = 0;      // refused: the data inflated beyond the declared size
  bool stopped = false;
};

// The German lines that tell about refused entries ("" when none was).
std::string UnpackRefusals(const ZipUnpackResult& result);

// Unpacks every entry in archive order into targetFolder. An entry whose
// declared size does not fit the free space of the target's file system is
// not written, nor one whose data inflate beyond its declared size. With keepNewer, a
// file whose modification time is later than its entry's date stays.
// Written files get the entry's date as access and modification time. The
// progress moves one step per entry; a stop ends the unpacking.
// freeBytes tells the free space of the file system of a folder (statvfs
// unless given).
using ZipFreeSpace = uint64_t (*)(const std::string& folder);
ZipUnpackResult UnpackArchive(std::string_view archivePath, std::string_view targetFolder,
                              bool keepNewer, ZipProgress* progress = nullptr, ZipFreeSpace freeBytes = nullptr);

// The extension of a file name after its last ".", or empty.
std::string_view FileExtension(std::string_view fileName);
