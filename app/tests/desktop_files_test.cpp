// The desktop entry, the MIME type of project files, their installation and
// the help pages in the program folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/byte_stream.h"
#include "platform/help_pages.h"
#include "platform/program_folder.h"

namespace {

// The folder holding the desktop entry and the MIME XML file; it comes from a macro set at build
// time.
const std::string kDesktopDir = ORVALIS_DESKTOP_DIR;

// Asks the shell whether the tool can be found; system returns 0 only when `command -v` succeeds.
bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its exit code, output in out.
int RunShell(const std::string& command, std::string& out) {
  // Standard error is merged into the captured output. The result is -1 when popen fails or when
  // the command did not exit normally.
  out.clear();
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
  // If mkdtemp fails the path stays empty; the tests check for that before using it, and the
  // destructor then removes nothing.
  TempDir() {
    std::string t = (std::filesystem::temp_directory_path() / "orvalis-desktop-XXXXXX").string();
    path = ::mkdtemp(t.data()) ? t : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

TEST(DesktopFiles, EntryIsValid) {
  if (!HaveTool("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
  std::string out;
  EXPECT_EQ(RunShell("desktop-file-validate '" + kDesktopDir + "/orvalis.desktop'", out), 0) << out;
  // Any output at all, even a hint, fails the test.
  EXPECT_EQ(out, "") << "no warnings or hints";
}

TEST(DesktopFiles, EntryOpensProjectsAndImportsArchives) {
  std::string entry;
  ASSERT_TRUE(ReadWholeFile(kDesktopDir + "/orvalis.desktop", entry));
  // Each expected line is wrapped in newlines so that only a whole line matches; the import action
  // passes "/e" after the file.
  for (const char* line : {"\nExec=orvalis %f\n", "\nMimeType=application/x-orvalis-project;application/zip;\n",
                           "\nActions=import;\n", "\n[Desktop Action import]\n", "\nExec=orvalis %f /e\n",
                           "\nIcon=orvalis\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST(DesktopFiles, ProjectFilesGetTheirMimeType) {
  if (!HaveTool("update-mime-database")) GTEST_SKIP() << "update-mime-database is not installed";
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  std::filesystem::create_directories(tmp.path + "/mime/packages");
  // update-mime-database reads definitions from the packages subfolder and writes globs2 beside
  // it, so the file is copied into that layout.
  std::filesystem::copy_file(kDesktopDir + "/orvalis.xml", tmp.path + "/mime/packages/orvalis.xml");
  std::string out;
  ASSERT_EQ(RunShell("update-mime-database '" + tmp.path + "/mime'", out), 0) << out;
  std::string globs;
  ASSERT_TRUE(ReadWholeFile(tmp.path + "/mime/globs2", globs));
  EXPECT_NE(globs.find("application/x-orvalis-project:*.orx"), std::string::npos) << globs;
}

TEST(DesktopFiles, InstalledWithTheHelpPages) {
  TempDir tmp;
  ASSERT_FALSE(tmp.path.empty());
  std::string out;
  // Both install components go into the temporary prefix, using the CMake command and build folder
  // given by build-time macros.
  for (const char* component : {"desktop", "help"})
    ASSERT_EQ(RunShell(std::string("'") + ORVALIS_CMAKE_COMMAND + "' --install '" + ORVALIS_BUILD_DIR + "' --prefix '" +
                      tmp.path + "' --component " + component,
                  out),
              0)
        << out;
  for (const char* file : {"share/applications/orvalis.desktop", "share/mime/packages/orvalis.xml",
                           "share/icons/hicolor/scalable/apps/orvalis.svg"})
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp.path + "/" + file)) << file;
  size_t pages = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path))
    if (e.path().parent_path().filename() == "help" && e.path().extension() == ".htm") ++pages;
  EXPECT_GE(pages, 2u);
}

TEST(DesktopFiles, HelpCommandsFindTheirPagesInTheProgramFolder) {
  const std::string folder = ProgramFolder().str();
  // Each help command must resolve to a readable file in the program folder, and that file must be
  // an HTML page declaring German and UTF-8.
  for (int32_t command : {kCmdHelpIntroduction, kCmdHelpCredits}) {
    const std::string file = HelpCommandFile(command, folder);
    ASSERT_FALSE(file.empty()) << command;
    std::string page;
    ASSERT_TRUE(ReadWholeFile(file, page));
    EXPECT_NE(page.find("<html lang=\"de\">"), std::string::npos) << file;
    EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos) << file;
  }
  EXPECT_FALSE(HelpAddressFile("help:search", folder).empty());
}

}  // namespace
