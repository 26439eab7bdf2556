/*
 * Checks how the configuration, documents and default projects folders are chosen.
 * ConfigFolderFrom and DocumentsFolderFrom take the environment values as arguments, so most cases
 * never touch the process environment. One test sets the override variable itself to see it reach
 * the settings file paths, then restores it.
 */
#include "storage/config_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace {

// The cases give this order of choice: a non-empty override wins even over XDG_CONFIG_HOME, then
// an absolute XDG value plus the program's subfolder, then HOME plus ".config" and that subfolder.
// A relative XDG value is skipped, trailing slashes are dropped, and all three empty give an empty
// result.
TEST(ConfigFolder, ChoiceOfFolder) {
  struct Case {
    const char* orvalis;
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/tmp/cfg", "/x/config", "/home/u", "/tmp/cfg"},
      {"/tmp/cfg/", "", "/home/u", "/tmp/cfg"},
      {"", "/x/config", "/home/u", "/x/config/orvalis"},
      {"", "/x/config/", "/home/u", "/x/config/orvalis"},
      {"", "relative/config", "/home/u", "/home/u/.config/orvalis"},
      {"", "", "/home/u", "/home/u/.config/orvalis"},
      {"", "", "/home/u/", "/home/u/.config/orvalis"},
      {"", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConfigFolderFrom(c.orvalis, c.xdg, c.home).str(), c.expected)
        << "ORVALIS_CONFIG_DIR=" << c.orvalis << " XDG_CONFIG_HOME=" << c.xdg << " HOME=" << c.home;
}

TEST(ConfigFolder, DocumentsFolder) {
  EXPECT_EQ(DocumentsFolderFrom("/home/u/Dokumente", "/home/u").str(), "/home/u/Dokumente");
  EXPECT_EQ(DocumentsFolderFrom("/home/u/Dokumente/", "/home/u").str(), "/home/u/Dokumente");
  EXPECT_EQ(DocumentsFolderFrom("", "/home/u").str(), "/home/u/Documents");
  // A value that is not an absolute path falls back to HOME/Documents just as an empty one does.
  EXPECT_EQ(DocumentsFolderFrom("garbage", "/home/u").str(), "/home/u/Documents");
  EXPECT_EQ(DocumentsFolderFrom("", "").str(), "");
}

TEST(ConfigFolder, EnvironmentOverrideNamesTheSettingsFiles) {
  // setenv changes the whole process, so the old value is kept and put back, or the variable
  // removed, for the tests that follow.
  const char* old = getenv("ORVALIS_CONFIG_DIR");
  std::string saved = old ? old : "";
  setenv("ORVALIS_CONFIG_DIR", "/tmp/orvalis-test-cfg", 1);
  EXPECT_EQ(ConfigFolder().str(), "/tmp/orvalis-test-cfg");
  EXPECT_EQ(SettingsFilePath(".set").str(), "/tmp/orvalis-test-cfg/Orvalis.set");
  EXPECT_EQ(SettingsFilePath(".set2").str(), "/tmp/orvalis-test-cfg/Orvalis.set2");
  if (old)
    setenv("ORVALIS_CONFIG_DIR", saved.c_str(), 1);
  else
    unsetenv("ORVALIS_CONFIG_DIR");
}

TEST(ConfigFolder, ProjectsFolderDefaultLiesInTheDocumentsFolder) {
  DString docs = DocumentsFolder();
  // The live DocumentsFolder is empty without a home folder, and then there is nothing to compare.
  if (docs.IsEmpty()) GTEST_SKIP() << "no home folder";
  EXPECT_EQ(DefaultProjectsFolder().str(), docs.str() + "/Orvalis");
}

}  // namespace
