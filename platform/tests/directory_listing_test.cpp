/*
 * Tests DirectoryListing through its Start/Next cycle. Start takes a folder path with a wildcard
 * mask in either separator style. Each true Next makes Name, IsDirectory and IsReadOnly describe
 * one entry, and false marks the end. Names keeps delivery order, while Entries collects into a
 * map by name, so those tests do not depend on order.
 */
#include "platform/directory_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/tests/temp_folder.h"

namespace {

struct Entry {
  bool dir;
  bool readOnly;
  bool operator==(const Entry&) const = default;
};

// Swaps '/' for '\\' so the same pattern is tried with backslash separators.
std::string Windows(std::string p) {
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The names in the order delivered.
std::vector<std::string> Names(const std::string& pattern) {
  DirectoryListing list;
  list.Start(pattern);
  std::vector<std::string> out;
  while (list.Next()) out.push_back(list.Name().str());
  // A further Next after the end must keep returning false.
  EXPECT_FALSE(list.Next()) << "pattern: " << pattern;  // stays at the end
  return out;
}

std::map<std::string, Entry> Entries(const std::string& pattern) {
  DirectoryListing list;
  list.Start(pattern);
  std::map<std::string, Entry> out;
  while (list.Next()) out[list.Name().str()] = Entry{list.IsDirectory(), list.IsReadOnly()};
  return out;
}

TEST(DirectoryListing, EmptyFolderGivesDotAndDotDotThenEnds) {
  TempFolder t;
  // Both '*.*' and '*' list the folder's own '.' and '..' even when it is empty.
  for (const std::string& pattern : {t / "*.*", Windows(t / "*.*"), t / "*"}) {
    std::vector<std::string> names = Names(pattern);
    EXPECT_EQ(names, (std::vector<std::string>{".", ".."})) << "pattern: " << pattern;
  }
}

TEST(DirectoryListing, EntryFlags) {
  TempFolder t;
  ASSERT_TRUE(MakePath(t / "sub/"));
  // A 0555 folder and a 0444 file must both report read-only, while the symlink link.htm must show
  // as a plain writable file.
  ASSERT_EQ(::mkdir((t / "ro").c_str(), 0555), 0);
  ASSERT_TRUE(WriteWholeFile(t / "a.htm", "x"));
  ASSERT_TRUE(WriteWholeFile(t / "locked.txt", "x"));
  ASSERT_EQ(::chmod((t / "locked.txt").c_str(), 0444), 0);
  ASSERT_EQ(::symlink("a.htm", (t / "link.htm").c_str()), 0);

  std::map<std::string, Entry> got = Entries(Windows(t / "*.*"));
  std::map<std::string, Entry> want = {
      {".", {true, false}},          {"..", {true, false}},     {"sub", {true, false}},
      {"ro", {true, true}},          {"a.htm", {false, false}}, {"locked.txt", {false, true}},
      {"link.htm", {false, false}},
  };
  // Sizes are compared first so an extra entry is caught, since the loop below only looks up the
  // wanted names.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, e] : want) {
    auto it = got.find(name);
    ASSERT_NE(it, got.end()) << "missing: " << name;
    EXPECT_EQ(it->second.dir, e.dir) << "entry: " << name;
    EXPECT_EQ(it->second.readOnly, e.readOnly) << "entry: " << name;
  }
}

TEST(DirectoryListing, Patterns) {
  TempFolder t;
  for (const char* f : {"a.htm", "b.HTM", "c.html", "noext", ".hidden", "d.gif"})
    ASSERT_TRUE(WriteWholeFile(t / f, "x"));
  ASSERT_TRUE(MakePath(t / "dir.htm/"));

  struct Case {
    const char* mask;
    std::vector<std::string> names;  // sorted
  } cases[] = {
      {"*.*", {".", "..", ".hidden", "a.htm", "b.HTM", "c.html", "d.gif", "dir.htm", "noext"}},
      {"*", {".", "..", ".hidden", "a.htm", "b.HTM", "c.html", "d.gif", "dir.htm", "noext"}},
      {"*.htm", {"a.htm", "b.HTM", "dir.htm"}},
      {"?.gif", {"d.gif"}},
      {"noext", {"noext"}},
      {"NOEXT", {"noext"}},
      {"missing", {}},
      {"", {}},
  };
  // '*.htm' matches b.HTM without regard to case and also the folder dir.htm, but not c.html. '*'
  // matches names without a dot and '.hidden', and an empty mask matches nothing.
  for (const Case& c : cases) {
    // The mask is joined with a backslash, so every case also checks that separator.
    std::string pattern = t.Path() + "\\" + c.mask;
    std::map<std::string, Entry> got = Entries(pattern);
    std::vector<std::string> names;
    for (const auto& [name, e] : got) names.push_back(name);
    EXPECT_EQ(names, c.names) << "pattern: " << c.mask;
  }
}

TEST(DirectoryListing, MissingFolderEndsAtOnce) {
  TempFolder t;
  // A missing folder ends the listing at once, with a mask or with only a trailing separator.
  EXPECT_TRUE(Names(t / "missing/*.*").empty());
  EXPECT_TRUE(Names(t / "missing/").empty());
}

TEST(DirectoryListing, StartAgainRestarts) {
  TempFolder t;
  ASSERT_TRUE(WriteWholeFile(t / "one.txt", "x"));
  DirectoryListing list;
  list.Start(t / "*.txt");
  ASSERT_TRUE(list.Next());
  EXPECT_EQ(list.Name(), "one.txt");
  // Start in the middle of a listing begins again from the first entry.
  list.Start(t / "*.txt");  // in the middle of a listing
  ASSERT_TRUE(list.Next());
  EXPECT_EQ(list.Name(), "one.txt");
  EXPECT_FALSE(list.Next());
  EXPECT_FALSE(list.Next());
}

TEST(DirectoryListing, NextBeforeStartGivesNothing) {
  DirectoryListing list;
  EXPECT_FALSE(list.Next());
}

TEST(DirectoryListing, RelativePattern) {
  TempFolder t;
  ASSERT_TRUE(WriteWholeFile(t / "r.txt", "x"));
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  // The current folder is changed only for the listing and restored before the check, so later
  // tests run in the original folder.
  ASSERT_TRUE(ChangeDirectory(t.Path()));
  std::vector<std::string> names = Names("*.txt");
  ASSERT_TRUE(ChangeDirectory(old));
  EXPECT_EQ(names, (std::vector<std::string>{"r.txt"}));
}

}  // namespace
