/*
 * Checks the table of resource files: its fixed rows and names, the per-run copied flags that make
 * EnsureResFile copy a row once until ClearFlags or PrepareProjectFolder resets them, and
 * CopyAllResFiles, which copies every row whatever the flags and skips rows whose source is
 * missing. The fixture's source files hold their own names as bytes, so each copy is checked by
 * reading its name back; the last test uses the program's WebRes folder instead.
 */
#include "site/res_file_table.h"

#include <string>

#include "platform/program_folder.h"
#include "site/tests/site_fixture.h"

namespace {

using ResFileTableTest = SiteFixture;

// Row numbers are positions in this list; rows out of range give an empty name, unknown names give
// -1, and the info page name follows the language given.
TEST(ResFileTable, Rows) {
  ResFileTable table;
  ASSERT_EQ(table.Size(), 23u);
  const char* names[] = {"MisSite.gif",  "page.gif",     "unknown.gif",  "proorx.gif",   "archive.gif",
                         "blank.gif",    "executable.gif", "extproject.gif", "image.gif", "nav_info.gif",
                         "nav_next.gif", "nav_prev.gif", "nav_up.gif",   "project.gif",  "research.gif",
                         "sound.gif",    "text.gif",     "video.gif",    "orvalisg.gif", "userdef.gif",
                         "orvalis.css",  "info_de.htm",  "orvalis.gif"};
  for (int32_t i = 0; i < 23; ++i) {
    EXPECT_EQ(table.FileName(i).str(), names[i]) << i;
    EXPECT_EQ(table.RowOf(names[i]), i);
    EXPECT_FALSE(table.Copied(i));
  }
  EXPECT_EQ(table.FileName(23).str(), "");
  EXPECT_EQ(table.FileName(-1).str(), "");
  EXPECT_EQ(table.RowOf("nothing.gif"), -1);
  EXPECT_EQ(ResFileTable("en").FileName(kResInfoPage).str(), "info_en.htm");
}

TEST_F(ResFileTableTest, EnsureCopiesOncePerRun) {
  const std::string folder = dir;
  EXPECT_TRUE(res.EnsureResFile(kResPage, folder));
  EXPECT_EQ(Read("res/page.gif"), "page.gif");
  EXPECT_TRUE(res.Copied(kResPage));
  // A deleted copy is not copied again until the flags are cleared.
  std::filesystem::remove(dir + "res/page.gif");
  // The flag still says copied, so false comes back and the removed file is not restored.
  EXPECT_FALSE(res.EnsureResFile(kResPage, folder));
  EXPECT_FALSE(Exists("res/page.gif"));
  res.ClearFlags();
  EXPECT_FALSE(res.Copied(kResPage));
  EXPECT_TRUE(res.EnsureResFile(kResPage, folder));
  EXPECT_EQ(Read("res/page.gif"), "page.gif");
  // A row beyond the table returns false.
  EXPECT_FALSE(res.EnsureResFile(99, folder));
}

TEST_F(ResFileTableTest, CopyAllCopiesEveryRowWhateverTheFlags) {
  // Flag blank as copied, then delete it, so only a copy that ignores flags brings it back.
  res.EnsureResFile(kResBlank, dir);
  std::filesystem::remove(dir + "res/blank.gif");
  // Backslash form of the project folder, as the project gives it.
  std::string folder = dir;
  for (char& c : folder)
    if (c == '/') c = '\\';
  res.CopyAllResFiles(folder);
  for (size_t i = 0; i < res.Size(); ++i) {
    const std::string name = res.FileName(int32_t(i)).str();
    EXPECT_EQ(Read("res/" + name), name);
  }
}

TEST_F(ResFileTableTest, PreparingTheProjectFolderClearsTheFlags) {
  res.EnsureResFile(kResPage, dir);
  doc.SetPath(dir + "new/sub/proj.orx");
  // Creates the project folder with its parents and resets the flags, so the next EnsureResFile
  // copies into the new folder.
  EXPECT_TRUE(PrepareProjectFolder(site));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "new/sub"));
  EXPECT_FALSE(res.Copied(kResPage));
  EXPECT_TRUE(res.EnsureResFile(kResPage, site.ProjectFolder()));
  EXPECT_EQ(Read("new/sub/res/page.gif"), "page.gif");

  C_ProjectDoc untitled;
  SiteContext none(untitled, res, messages);
  // An untitled document has no folder to prepare.
  EXPECT_FALSE(PrepareProjectFolder(none));
}

TEST_F(ResFileTableTest, MissingSourceIsSkipped) {
  std::filesystem::remove(dir + "webres/video.gif");
  res.CopyAllResFiles(dir);
  EXPECT_FALSE(Exists("res/video.gif"));
  EXPECT_TRUE(Exists("res/sound.gif"));
  // No file appears even though EnsureResFile returns true.
  EXPECT_TRUE(res.EnsureResFile(kResVideo, dir));
  EXPECT_FALSE(Exists("res/video.gif"));
}

TEST_F(ResFileTableTest, ProgramWebResFolderHoldsEveryFile) {
  // The build copies the program's WebRes folder next to the executables.
  ResFileTable table;
  EXPECT_EQ(table.SourceFolder().str(), ProgramFolder().str() + "WebRes/");
  table.CopyAllResFiles(dir);
  for (size_t i = 0; i < table.Size(); ++i) {
    const std::string name = table.FileName(int32_t(i)).str();
    std::string bytes = Read("res/" + name);
    ASSERT_TRUE(Exists("res/" + name)) << name;
    // Each .gif must begin with the GIF89a signature and end with the ';' trailer byte.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gif") == 0) {
      EXPECT_EQ(bytes.compare(0, 6, "GIF89a"), 0) << name;
      EXPECT_EQ(bytes.back(), ';') << name;
    }
  }
}

}  // namespace
