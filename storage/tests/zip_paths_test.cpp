/*
 * Tests the path helpers for archives: the export archive path, the folder an archive unpacks
 * into, slash-normalized entry names, and the check that turns an entry name into a relative path
 * or refuses it. Cases are tables of input and expected output covering both slash and
 * drive-letter paths.
 */
#include "storage/zip_paths.h"

#include <gtest/gtest.h>

namespace {

// A separator is added only when the folder lacks one, a backslash folder keeps backslashes, and
// an empty folder gives the bare file name.
TEST(ZipPaths, ExportArchivePath) {
  EXPECT_EQ(ExportArchivePath("/home/u/Orvalis", "proj").str(), "/home/u/Orvalis/proj.zip");
  EXPECT_EQ(ExportArchivePath("/home/u/Orvalis/", "proj").str(), "/home/u/Orvalis/proj.zip");
  EXPECT_EQ(ExportArchivePath("C:\\Projekte\\", "my.site").str(), "C:\\Projekte\\my.site.zip");
  EXPECT_EQ(ExportArchivePath("", "report_").str(), "report_.zip");
}

// The folder is named after the archive without a trailing ".zip"; an archive without that ending,
// or starting with a dot, gets "-e" appended instead.
TEST(ZipPaths, ImportTargetFolder) {
  struct Case {
    const char* folder;
    const char* archive;
    const char* expected;
  } cases[] = {
      {"/p", "/downloads/site.backup.zip", "/p/site"},
      {"/p/", "/downloads/site.zip", "/p/site"},
      {"/p", "/downloads/site", "/p/site-e"},
      {"/p", "/downloads/.hidden.zip", "/p/.hidden.zip-e"},
      {"/p", "C:\\downloads\\Projekt.zip", "/p/Projekt"},
      {"C:\\p\\", "site.zip", "C:\\p\\site"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ImportTargetFolder(c.folder, c.archive).str(), c.expected)
        << "folder " << c.folder << " archive " << c.archive;
}

TEST(ZipPaths, EntryNamesUseSlashes) {
  EXPECT_EQ(ZipEntryName("http\\host\\dir\\_index.htm"), "http/host/dir/_index.htm");
  EXPECT_EQ(ZipEntryName("res/page.gif"), "res/page.gif");
}

// Empty and "." segments and a trailing slash are dropped. A ".." segment anywhere, rooted, UNC,
// drive-letter and empty names are refused, and a refusal leaves out untouched.
TEST(ZipPaths, SafeEntryPath) {
  struct Case {
    const char* name;
    bool safe;
    const char* path;
  } cases[] = {
      {"proj.orx", true, "proj.orx"},
      {"http\\host\\a.htm", true, "http/host/a.htm"},
      {"http/host//./a.htm", true, "http/host/a.htm"},
      {"res/", true, "res"},
      {"a..b/c..", true, "a..b/c.."},
      {"../evil", false, ""},
      {"a/../../evil", false, ""},
      {"a\\..\\evil", false, ""},
      {"a/..", false, ""},
      {"/etc/passwd", false, ""},
      {"\\evil", false, ""},
      {"\\\\server\\share\\x", false, ""},
      {"C:\\evil", false, ""},
      {"c:evil", false, ""},
      {"", false, ""},
      {"./", false, ""},
      {"//", false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(SafeEntryPath(c.name, out), c.safe) << "name '" << c.name << "'";
    if (c.safe) EXPECT_EQ(out, c.path) << "name '" << c.name << "'";
    else EXPECT_EQ(out, "unchanged") << "name '" << c.name << "'";
  }
  std::string out;
  // A name with an embedded NUL byte is refused.
  EXPECT_FALSE(SafeEntryPath(std::string_view("a\0b", 3), out));
}

}  // namespace
