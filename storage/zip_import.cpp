/*
 * Unpacks a ZIP archive below a target folder and reports on it. ScanArchive walks the entry
 * directory once to count entries, find the project file and count entries that will be skipped,
 * and UnpackArchive then makes the real pass. For each file entry, UnpackArchive checks the name
 * with SafeEntryPath, builds its folders through MakeFoldersBelow without following links, and
 * weighs keepNewer and the free space. ExtractTo then streams the data into a temporary file that
 * is renamed over the output. Every outcome lands in one counter of ZipUnpackResult, which
 * UnpackRefusals turns into text.
 */
#include "storage/zip_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <string>

#include "base/message_table.h"
#include "base/native_path.h"
#include "storage/zip_paths.h"
#include "storage/zip_progress.h"
#include "storage/zip_reader.h"

namespace {

// The same link and name test that UnpackArchive applies; the cleaned path is not needed here and
// is thrown away.
bool IsUnsafe(const ZipEntryInfo& e) {
  std::string rel;
  return e.isSymlink || !SafeEntryPath(e.name, rel);
}

// Trailing slashes are stripped so that root + "/" + rel has one separator; a lone "/" is kept,
// and "/data/x//" becomes "/data/x".
std::string TargetRoot(std::string_view targetFolder) {
  std::string root = NativePath(targetFolder);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

// Creates the folders of rel (all of them when withLast) below root, never
// following a symbolic link; false when a component is a link or no folder.
bool MakeFoldersBelow(const std::string& root, const std::string& rel, bool withLast) {
  std::string path = root;
  size_t start = 0;
  while (start < rel.size()) {
    size_t end = rel.find('/', start);
    bool last = end == std::string::npos;
    // For a file entry the last component is the file itself, so the walk stops before it: rel
    // "a/b/c.txt" creates only root/a and root/a/b.
    if (last && !withLast) return true;
    path += '/';
    path.append(rel, start, last ? std::string::npos : end - start);
    struct stat st;
    // lstat rather than stat, so an existing link to a folder counts as not a folder and the walk
    // ends with false.
    if (::lstat(path.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;  // a link or a file in the way
    } else if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      return false;
    }
    if (last) break;
    start = end + 1;
  }
  return true;
}

void SetTimes(const std::string& path, int64_t time) {
  // INT64_MIN marks an unknown entry date; the file then keeps the times that the write gave it.
  if (time == INT64_MIN) return;
  struct timespec ts[2];
  ts[0].tv_sec = time_t(time);
  ts[0].tv_nsec = 0;
  // Access and modification time both get the entry date; AT_SYMLINK_NOFOLLOW sets them on a link
  // itself rather than on its target, and a failure is ignored.
  ts[1] = ts[0];
  ::utimensat(AT_FDCWD, path.c_str(), ts, AT_SYMLINK_NOFOLLOW);
}

// Bytes free for an unprivileged writer on the file system of path; the
// largest value when it cannot be told.
uint64_t FreeBytes(const std::string& path) {
  struct statvfs st;
  if (::statvfs(path.c_str(), &st) != 0) return UINT64_MAX;
  // f_bavail leaves out the blocks kept for the superuser and counts units of f_frsize bytes.
  return uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
}

enum class Extracted { Ok, Failed, OverSize };

// Streams the current entry into a temporary file beside out and renames it
// into place. Data beyond the declared size end the entry.
Extracted ExtractTo(ZipReader& reader, const std::string& out, uint64_t declared) {
  static unsigned counter = 0;
  // The process id and a counter give each call its own temporary name; O_EXCL makes open fail
  // rather than reuse a file already there, and O_NOFOLLOW refuses a link at that name.
  std::string temp = out + ".unz" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Extracted::Failed;
  bool writeOk = true;
  bool overSize = false;
  uint64_t total = 0;
  bool ok = reader.ReadCurrent([&](std::string_view piece) {
    total += piece.size();
    // Checked before writing, so a piece that crosses the declared size is not written at all:
    // with declared 100 and pieces of 64, 64 bytes are written and the second piece stops the
    // read.
    if (total > declared) {
      overSize = true;
      return false;
    }
    while (!piece.empty()) {
      ssize_t n = ::write(fd, piece.data(), piece.size());
      // An interrupted write is retried, and a short write loops until the piece is out.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeOk = false;
        return false;
      }
      piece.remove_prefix(size_t(n));
    }
    return true;
  });
  // close can report a deferred write error, so its result counts as well.
  if (::close(fd) != 0) writeOk = false;
  // The rename happens only after ReadCurrent confirmed the full length and checksum; otherwise
  // the temporary file is removed and out stays as it was.
  ok = ok && writeOk && ::rename(temp.c_str(), out.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  // OverSize takes precedence over Failed, because the sink's refusal also makes ReadCurrent
  // return false.
  if (overSize) return Extracted::OverSize;
  return ok ? Extracted::Ok : Extracted::Failed;
}

}  // namespace

// Adds one line per kind of refusal, starting with its count; a zero count adds no line.
std::string UnpackRefusals(const ZipUnpackResult& result) {
  std::string text;
  if (result.noSpace > 0)
    text += std::to_string(result.noSpace) +
            " Eintr\xC3\xA4ge passen nicht in den freien Platz des Zielordners und wurden nicht entpackt.\n";
  if (result.overSize > 0)
    text += std::to_string(result.overSize) +
            " Eintr\xC3\xA4ge enthalten mehr Daten als angegeben und wurden nicht entpackt.\n";
  return text;
}

// Only the last dot counts: "a.tar.gz" gives "gz", while "x." and "name" give an empty view.
std::string_view FileExtension(std::string_view fileName) {
  size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
}

bool ScanArchive(std::string_view archivePath, ZipArchiveScan& out) {
  ZipReader reader;
  if (!reader.Open(archivePath)) return false;
  ZipArchiveScan scan;
  for (bool more = reader.First(); more; more = reader.Next()) {
    ZipEntryInfo e;
    // An unreadable entry ends the scan early; the counts so far are still stored and true is
    // returned.
    if (!reader.Current(e)) break;
    ++scan.entries;
    // Directory entries count in entries but are never tested for safety or taken as the project
    // file.
    if (e.isDirectory) continue;
    if (IsUnsafe(e)) {
      ++scan.unsafe;
      continue;
    }
    // The first safe file whose name part ends exactly in ".orx" wins; the comparison is
    // case-sensitive, so "X.ORX" is not taken.
    if (scan.projectFile.empty() && FileExtension(EntryFileName(e.name)) == "orx")
      scan.projectFile = e.name;
  }
  // out changes only after a successful open.
  out = std::move(scan);
  return true;
}

DString ImportSummary(const ZipArchiveScan& scan, const DMessageTable& messages) {
  DString text = messages.Format(kMsgImportCount, {MessageParam(scan.entries)});
  text.Append('\n');
  if (scan.projectFile.empty())
    text.Append(messages.Text(kMsgImportNoProject).view());
  else
    text.Append(messages.Format(kMsgImportProject, {DString(scan.projectFile)}).view());
  text.Append('\n');
  if (scan.unsafe > 0) {
    // The skipped count is formatted through MessageParam like the entry count, but the sentence
    // after it is fixed text, not a table entry.
    text.Append(MessageParam(scan.unsafe).view());
    text.Append(" Eintr\xC3\xA4ge mit unzul\xC3\xA4ssigem Namen oder als Verkn\xC3\xBCpfung werden "
                "\xC3\xBC" "bersprungen.\n");
  }
  return text;
}

ZipUnpackResult UnpackArchive(std::string_view archivePath, std::string_view targetFolder,
                              bool keepNewer, ZipProgress* progress, ZipFreeSpace freeBytes) {
  // A null freeBytes falls back to statvfs; callers can pass their own function.
  if (freeBytes == nullptr) freeBytes = FreeBytes;
  ZipUnpackResult result;
  ZipReader reader;
  // Without an open archive, the result has opened false and every count at zero.
  if (!reader.Open(archivePath)) return result;
  result.opened = true;
  const std::string root = TargetRoot(targetFolder);
  // A root that resolves to empty returns with opened true and nothing written.
  if (root.empty()) return result;
  std::error_code ec;
  // The error is kept in ec and not looked at; a missing root makes the later folder steps fail
  // and count instead.
  std::filesystem::create_directories(root, ec);
  int32_t step = 0;
  for (bool more = reader.First(); more; more = reader.Next()) {
    ZipEntryInfo e;
    // An unreadable entry counts as failed and ends the loop.
    if (!reader.Current(e)) {
      ++result.failed;
      break;
    }
    std::string rel;
    if (e.isSymlink || !SafeEntryPath(e.name, rel)) {
      ++result.skippedUnsafe;
    } else if (e.isDirectory) {
      // A directory entry creates all its folders; a link or file in the way counts as skipped
      // unsafe, like a bad name.
      if (!MakeFoldersBelow(root, rel, true)) ++result.skippedUnsafe;
    } else if (!MakeFoldersBelow(root, rel, false)) {
      ++result.skippedUnsafe;
    } else {
      std::string out = root + "/" + rel;
      struct stat st;
      bool exists = ::lstat(out.c_str(), &st) == 0;
      if (exists && S_ISLNK(st.st_mode)) {
        // Replacing the link itself is safe (rename does not follow it),
        // but keepNewer must not judge by the link's target.
        exists = false;
      }
      // Only a strictly later modification time keeps the file, and only when the entry's date is
      // known; equal times or an unknown date lead to an overwrite.
      if (keepNewer && exists && e.time != INT64_MIN && int64_t(st.st_mtime) > e.time) {
        ++result.keptNewer;
      } else if (e.size > freeBytes(root)) {
        ++result.noSpace;
      } else {
        switch (ExtractTo(reader, out, e.size)) {
          case Extracted::Ok:
            // Times are set after the rename, on the final name.
            SetTimes(out, e.time);
            ++result.written;
            break;
          case Extracted::OverSize:
            ++result.overSize;
            break;
          case Extracted::Failed:
            ++result.failed;
            break;
        }
      }
    }
    // The step counts every entry, skipped and refused ones included.
    ++step;
    if (progress) {
      progress->SetPosition(step);
      // A stop is looked at only after an entry is finished, so a stop never cuts off a file
      // halfway.
      if (progress->StopRequested()) {
        result.stopped = true;
        break;
      }
    }
  }
  return result;
}
