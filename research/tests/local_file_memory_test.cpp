/*
 * Tests the per-run memory of local files: the folders below the project folder and what is known
 * about each page row. Begin starts a run with the project folder, and End or another Begin ends
 * it. MakeFoldersOf creates the folders of a file path and remembers them. IsFolder and
 * InFolderOfRun answer from that memory. The row calls SetKind, SetExists, Of, KindOf and Forget
 * only keep their values while a run is open.
 */
#include "research/local_file_memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class LocalFileMemoryTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's of the writable buffer in place and creates that folder; on failure
  // it returns null, the assertion ends the test and dir stays empty.
  void SetUp() override {
    char pattern[] = "/tmp/orvalis_lfm_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    // The length check keeps TearDown from removing anything when SetUp failed and left dir empty.
    if (dir.size() > 10) fs::remove_all(dir);
  }
  std::string dir;
};

TEST_F(LocalFileMemoryTest, MakesTheFoldersOfAFileBelowTheProjectFolder) {
  LocalFileMemory m;
  // Begin gets a trailing slash here and none at the later call; both name the same project
  // folder.
  m.Begin(dir + "/");
  struct Case {
    const char* file;     // below dir
    const char* folder;   // that must exist afterwards
  } cases[] = {
      {"/a.htm", ""},
      {"/http/host/x/y.htm", "/http/host/x"},
      {"/http/host/x/z.htm", "/http/host/x"},  // already made
      {"/http/host/x/deep/er/w.htm", "/http/host/x/deep/er"},
      {"\\http\\other\\v.htm", "/http/other"},  // Windows separators
  };
  // For the first case the file lies directly in the project folder, so folder is empty and the
  // check falls on dir itself.
  for (const Case& c : cases) {
    EXPECT_TRUE(m.MakeFoldersOf(dir + c.file)) << c.file;
    EXPECT_TRUE(fs::is_directory(dir + c.folder)) << c.file;
  }
  // A folder removed behind its back is not asked again during the run;
  // the next run asks the disk.
  fs::remove_all(dir + "/http/other");
  // The second Begin drops what the first run remembered, so MakeFoldersOf looks at the disk again
  // and makes /http/other anew.
  m.Begin(dir);
  EXPECT_TRUE(m.MakeFoldersOf(dir + "/http/other/v.htm"));
  EXPECT_TRUE(fs::is_directory(dir + "/http/other"));
}

TEST_F(LocalFileMemoryTest, KnowsFoldersItMadeAndWhatIsNotInThem) {
  fs::create_directories(dir + "/old/sub");
  LocalFileMemory m;
  // Before Begin no project folder is known, so even the temporary folder itself is Unsure.
  EXPECT_EQ(m.IsFolder(dir), LocalFileMemory::Folder::Unsure) << "before Begin";
  m.Begin(dir);
  ASSERT_TRUE(m.MakeFoldersOf(dir + "/http/host/a/p.htm"));
  // /old/sub exists before the run; making the folders of /old/q.htm finds /old but does not look
  // into it, so /old/sub stays Unsure.
  ASSERT_TRUE(m.MakeFoldersOf(dir + "/old/q.htm"));
  using F = LocalFileMemory::Folder;
  struct Case {
    const char* path;
    F want;
  } cases[] = {
      {"", F::Yes},                  // the project folder
      {"/http/host/a", F::Yes},      // made
      {"/http/host/a/", F::Yes},
      {"\\http\\host", F::Yes},
      {"/http/host/b", F::No},       // in a folder this run made
      {"/http/host/a/p.htm", F::No},
      {"/old", F::Yes},              // found
      {"/old/sub", F::Unsure},       // in a folder made before the run
      {"/other", F::Unsure},
  };
  // Trailing slashes and backslashes are accepted, so "/http/host/a/" and "\\http\\host" match
  // folders made from slash paths.
  for (const Case& c : cases) EXPECT_EQ(m.IsFolder(dir + c.path), c.want) << c.path;
  struct FileCase {
    const char* file;
    bool inRunFolder;
  } files[] = {
      {"/http/host/a/p.htm", true},
      {"/http/host/p.htm", true},
      {"/old/q.htm", false},
      {"/old/sub/q.htm", false},
      {"/top.htm", false},
  };
  // Only a file in a folder this run made counts; /old was only found and the project folder was
  // not made, so files there give false.
  for (const FileCase& c : files) EXPECT_EQ(m.InFolderOfRun(dir + c.file), c.inRunFolder) << c.file;
}

TEST_F(LocalFileMemoryTest, AFileInTheWayFails) {
  LocalFileMemory m;
  m.Begin(dir);
  std::ofstream(dir + "/f") << "x";
  // Both calls fail because the regular file f stands where a folder is needed, as the direct
  // parent or higher up the path.
  EXPECT_FALSE(m.MakeFoldersOf(dir + "/f/sub/p.htm"));
  EXPECT_FALSE(m.MakeFoldersOf(dir + "/f/p.htm"));
}

// A plain test without the fixture: the row memory never touches the disk.
TEST(LocalFileMemory, KnowsRowsOnlyDuringARun) {
  LocalFileMemory m;
  // SetKind before Begin is not kept, as the next check shows.
  m.SetKind(3, PageState::Page);
  EXPECT_EQ(m.Of(3), LocalFileMemory::Known::Nothing) << "before Begin";
  m.Begin("/tmp");
  EXPECT_EQ(m.Of(3), LocalFileMemory::Known::Nothing);
  // PageState::None is recorded as Absent; each other kind in the loop reads back as Kind, with
  // KindOf returning it.
  m.SetKind(3, PageState::None);
  EXPECT_EQ(m.Of(3), LocalFileMemory::Known::Absent);
  for (PageState k : {PageState::Page, PageState::Substitute, PageState::Missing, PageState::Filtered,
                      PageState::Redirect, PageState::Available}) {
    m.SetKind(3, k);
    EXPECT_EQ(m.Of(3), LocalFileMemory::Known::Kind) << int(k);
    EXPECT_EQ(m.KindOf(3), k) << int(k);
  }
  // A high row number is held as Exists while its neighbour 69999 stays Nothing.
  m.SetExists(70000);
  EXPECT_EQ(m.Of(70000), LocalFileMemory::Known::Exists);
  EXPECT_EQ(m.Of(69999), LocalFileMemory::Known::Nothing);
  m.Forget(3);
  EXPECT_EQ(m.Of(3), LocalFileMemory::Known::Nothing);
  m.SetKind(4, PageState::Missing);
  // ForgetRows empties every row but leaves the run open; End at the next step also empties them.
  m.ForgetRows();
  EXPECT_EQ(m.Of(4), LocalFileMemory::Known::Nothing);
  m.SetKind(5, PageState::Missing);
  m.End();
  EXPECT_EQ(m.Of(5), LocalFileMemory::Known::Nothing) << "after End";
}

}  // namespace
