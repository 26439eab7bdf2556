/*
 * Tests the file system helpers against the real disk inside TempFolder folders. Windows-style
 * backslash paths are used beside '/' paths, and the helpers must accept both alike. Exists and
 * IsDir call stat directly, so results are checked without the code under test. Tests that change
 * the current folder read it first and restore it at the end.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_stream.h"
#include "platform/tests/temp_folder.h"

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Windows(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// Each separator counts, of either kind and even when doubled: 'a//b' is 2, 'C:\\' is 1, and a
// bare name is 0.
TEST(PathDepth, CountsBothSeparators) {
  struct Case {
    const char* path;
    int32_t depth;
  } cases[] = {
      {"", 0},
      {"a.htm", 0},
      {"http/host/a/b.htm", 3},
      {"http\\host\\a\\b.htm", 3},
      {"http/host\\a/b.htm", 3},
      {"C:\\", 1},
      {"/", 1},
      {"a//b", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(PathDepth(c.path), c.depth) << "path: \"" << c.path << "\"";
}

// A drive letter with a colon, with or without a separator, counts as a folder; 'C:x', 'C' and an
// empty path do not.
TEST(IsDirectory, DrivesAndEmptyPathWithoutDisk) {
  struct Case {
    const char* path;
    bool dir;
  } cases[] = {
      {"C:", true},   {"C:\\", true}, {"C:/", true}, {"z:", true},  {"", false},
      {"/", true},    {"\\", true},   {"C", false},  {"C:x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDirectory(c.path), c.dir) << "path: \"" << c.path << "\"";
}

TEST(IsDirectory, RealFolders) {
  TempFolder t;
  ASSERT_FALSE(t.Path().empty());
  ASSERT_EQ(::mkdir((t / "sub").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((t / "ro").c_str(), 0555), 0);
  ASSERT_EQ(::mkdir((t / ".hidden").c_str(), 0777), 0);
  ASSERT_TRUE(WriteWholeFile(t / "file.txt", "x"));

  // A trailing separator is accepted after a folder but not after a file; read-only and dot-named
  // folders count as folders.
  struct Case {
    std::string path;
    bool dir;
  } cases[] = {
      {t.Path(), true},
      {t / "sub", true},
      {t / "sub/", true},
      {Windows(t / "sub"), true},
      {Windows(t / "sub") + "\\", true},
      {t / "ro", true},
      {t / ".hidden", true},
      {t / "file.txt", false},
      {t / "file.txt/", false},
      {t / "missing", false},
      {t / "sub/missing", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDirectory(c.path), c.dir) << "path: \"" << c.path << "\"";
}

// Without a trailing separator the last component is taken as a file name and not made; with one,
// it is made too. Mixed and doubled separators make the same folders, e.g. 'u//a\\\\b/' gives
// u/a/b, and a bare 'file.txt' succeeds while making nothing.
TEST(MakePath, LastComponentOnlyWithTrailingSeparator) {
  struct Case {
    std::string rel;
    std::vector<std::string> made;
    std::vector<std::string> notMade;
  } cases[] = {
      {"x\\a\\b\\c", {"x", "x/a", "x/a/b"}, {"x/a/b/c"}},
      {"y\\a\\b\\c\\", {"y", "y/a", "y/a/b", "y/a/b/c"}, {}},
      {"z/a/b/c", {"z", "z/a", "z/a/b"}, {"z/a/b/c"}},
      {"w/a/b/c/", {"w/a/b/c"}, {}},
      {"v\\a/b\\c/", {"v/a/b/c"}, {}},
      {"u//a\\\\b/", {"u/a/b"}, {}},
      {"file.txt", {}, {"file.txt"}},
  };
  for (const Case& c : cases) {
    // A fresh folder per case, so one case's folders cannot satisfy another case's checks.
    TempFolder t;
    ASSERT_FALSE(t.Path().empty());
    std::string path = Windows(t.Path()) + "\\" + c.rel;
    EXPECT_TRUE(MakePath(path)) << "path: " << c.rel;
    for (const std::string& d : c.made) EXPECT_TRUE(IsDir(t / d)) << "path: " << c.rel << " missing: " << d;
    for (const std::string& d : c.notMade) EXPECT_FALSE(Exists(t / d)) << "path: " << c.rel << " made: " << d;
  }
}

TEST(MakePath, ExistingFoldersAreFine) {
  TempFolder t;
  ASSERT_TRUE(MakePath(t / "a/b/"));
  EXPECT_TRUE(MakePath(t / "a/b/"));
  EXPECT_TRUE(MakePath(t / "a/b/c/"));
  EXPECT_TRUE(IsDir(t / "a/b/c"));
}

// A file where a folder is needed makes the call fail, whether at the last component or before it;
// an empty path fails too.
TEST(MakePath, FailsWhereAFileBlocksTheWay) {
  TempFolder t;
  ASSERT_TRUE(WriteWholeFile(t / "f", "x"));
  EXPECT_FALSE(MakePath(t / "f/sub/"));
  EXPECT_FALSE(MakePath(t / "f/"));
  EXPECT_FALSE(MakePath(""));
}

TEST(WriteWholeFile, WritesCreatesAndTruncates) {
  TempFolder t;
  std::string p = t / "out.bin";
  // Six bytes holding a NUL and CR LF must come back unchanged, so writing is binary and does not
  // stop at the NUL.
  std::string bytes("a\0b\r\nc", 6);
  ASSERT_TRUE(WriteWholeFile(p, bytes));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(p, back));
  EXPECT_EQ(back, bytes);

  // A shorter second write must truncate the file, leaving none of the earlier bytes.
  ASSERT_TRUE(WriteWholeFile(Windows(p), "xy"));
  ASSERT_TRUE(ReadWholeFile(p, back));
  EXPECT_EQ(back, "xy");

  ASSERT_TRUE(WriteWholeFile(p, ""));
  ASSERT_TRUE(ReadWholeFile(p, back));
  EXPECT_EQ(back, "");
}

TEST(WriteWholeFile, Failures) {
  TempFolder t;
  EXPECT_FALSE(WriteWholeFile("", "x"));
  // A missing parent folder is not created by WriteWholeFile.
  EXPECT_FALSE(WriteWholeFile(t / "missing/out.txt", "x"));
  EXPECT_FALSE(WriteWholeFile(t.Path(), "x"));  // a folder
}

TEST(WriteWholeFile, ReportsAFullDevice) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Every write to /dev/full fails for lack of room, so a true result would mean a write error was
  // lost.
  EXPECT_FALSE(WriteWholeFile("/dev/full", std::string(100000, 'x')));
}

TEST(DeleteFile, RemovesFilesOnly) {
  TempFolder t;
  ASSERT_TRUE(WriteWholeFile(t / "f.txt", "x"));
  ASSERT_EQ(::mkdir((t / "d").c_str(), 0777), 0);
  EXPECT_TRUE(DeleteFile(Windows(t / "f.txt")));
  EXPECT_FALSE(Exists(t / "f.txt"));
  // Deleting again fails; a folder is refused and stays in place.
  EXPECT_FALSE(DeleteFile(t / "f.txt"));
  EXPECT_FALSE(DeleteFile(t / "d"));
  EXPECT_TRUE(IsDir(t / "d"));
  EXPECT_FALSE(DeleteFile(""));
}

TEST(ChangeDirectory, ChangesAndRestores) {
  TempFolder t;
  ASSERT_TRUE(MakePath(t / "inner/"));
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_TRUE(ChangeDirectory(Windows(t / "inner")));
  // A relative path resolves against the new current folder.
  EXPECT_TRUE(WriteWholeFile("here.txt", "x"));
  EXPECT_TRUE(Exists(t / "inner/here.txt"));
  EXPECT_FALSE(ChangeDirectory(t / "missing"));
  EXPECT_FALSE(ChangeDirectory(""));
  ASSERT_TRUE(ChangeDirectory(old));
}

TEST(SetFileTimes, SetsModificationAndAccessTime) {
  TempFolder t;
  std::string p = t / "stamp.htm";
  ASSERT_TRUE(WriteWholeFile(p, "<p>"));
  // The times include 0 and a value past 2^31 seconds, so stamps must not be cut to 32 bits.
  const int64_t times[] = {0, 1000000000, 1700000000, 4102444800 /* 2100-01-01 */};
  for (int64_t when : times) {
    ASSERT_TRUE(SetFileTimes(Windows(p), when)) << "time " << when;
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, when) << "time " << when;
    EXPECT_EQ(st.st_atime, when) << "time " << when;
    FileStatus fs;
    ASSERT_TRUE(ReadFileStatus(p, fs));
    EXPECT_EQ(fs.modificationTime, when) << "time " << when;
  }
}

TEST(SetFileTimes, MissingFileOrPath) {
  TempFolder t;
  EXPECT_FALSE(SetFileTimes(t / "missing", 1000));
  EXPECT_FALSE(SetFileTimes("", 1000));
}

TEST(ReadFileStatus, SizeAndTimes) {
  TempFolder t;
  std::string p = t / "s.bin";
  ASSERT_TRUE(WriteWholeFile(p, std::string(12345, 'x')));
  ASSERT_TRUE(SetFileTimes(p, 1234567890));
  FileStatus fs;
  ASSERT_TRUE(ReadFileStatus(Windows(p), fs));
  EXPECT_EQ(fs.size, 12345);
  EXPECT_EQ(fs.modificationTime, 1234567890);
  // creationTime is when the file was made and is untouched by SetFileTimes, so it lies after the
  // stamped time.
  EXPECT_GT(fs.creationTime, 1234567890);  // made now, not stamped
}

TEST(ReadFileStatus, SizeBeyond32Bits) {
  TempFolder t;
  std::string p = t / "big.bin";
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // 2^32 + 7 bytes, set by ftruncate as a sparse file; a file system that refuses this skips the
  // test.
  const off_t big = (off_t(1) << 32) + 7;
  int rc = ::ftruncate(fd, big);  // sparse: takes no room
  ::close(fd);
  if (rc != 0) GTEST_SKIP() << "file system takes no sparse files this large";
  FileStatus fs;
  ASSERT_TRUE(ReadFileStatus(p, fs));
  EXPECT_EQ(fs.size, int64_t(big));
}

TEST(ReadFileStatus, MissingFileIsFalse) {
  TempFolder t;
  FileStatus fs;
  // size is preset before the call; only the false result is checked.
  fs.size = 99;
  EXPECT_FALSE(ReadFileStatus(t / "missing.txt", fs));
  EXPECT_FALSE(ReadFileStatus("", fs));
}

}  // namespace
