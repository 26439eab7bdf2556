/*
 * Tests the settings files. LoadSettingsFile and SaveSettingsFile handle the DAppInfo tree.
 * LoadSettings and SaveSettings handle that file and the GUI state file together, in the folder
 * named by ORVALIS_CONFIG_DIR. A failed load must leave every default in place, a save must
 * round-trip byte for byte, and a failed save must leave the earlier file readable. Each test
 * works in its own temporary folder from the fixture, and ExpectDefaults checks a sample of
 * defaults after every failed load.
 */
#include "storage/settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/byte_stream.h"
#include "storage/app_info.h"
#include "storage/dexchange.h"
#include "storage/dwriter.h"

namespace {

class SettingsFileTest : public ::testing::Test {
 protected:
  // mkdtemp creates a unique folder. The cfg subfolder is not created, so the first save must
  // create it.
  SettingsFileTest() {
    char tmpl[] = "/tmp/orvalis_set_XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/cfg/Orvalis.set";
  }
  // Removes the whole folder, whatever a test left in it.
  ~SettingsFileTest() override { std::filesystem::remove_all(dir); }
  // The result of ReadWholeFile is ignored, so callers compare whatever out holds.
  std::string Read(const std::string& p) {
    std::string out;
    ReadWholeFile(p, out);
    return out;
  }
  std::string dir;
  std::string path;
};

// A sample of the values a DAppInfo built with /docs/Orvalis starts with. why names the case in
// each failure message.
void ExpectDefaults(const DAppInfo& a, const char* why) {
  EXPECT_TRUE(a.threadedDownloads) << why;
  EXPECT_EQ(a.text1129.str(), "") << why;
  EXPECT_EQ(a.options.projectsFolder.str(), "/docs/Orvalis") << why;
  EXPECT_EQ(a.options.proxyPort, 80) << why;
  EXPECT_EQ(a.options.userAgent.str(), "Orvalis/1.1") << why;
  EXPECT_TRUE(a.options.openRecentAtStart) << why;
  EXPECT_EQ(a.options.run.mode, 0) << why;
  EXPECT_TRUE(a.zip.includeProject) << why;
  EXPECT_TRUE(a.zip.includeMapPages) << why;
  EXPECT_TRUE(a.zip.includeLocalCopies) << why;
  EXPECT_TRUE(a.zip.openAfterImport) << why;
  EXPECT_FALSE(a.zip.keepNewerFiles) << why;
  EXPECT_FALSE(a.localFiles.switch1071) << why;
}

TEST_F(SettingsFileTest, FirstStartWithoutFileKeepsDefaults) {
  DAppInfo a(DString("/docs/Orvalis"));
  // The cfg folder does not exist yet, so the load reports false.
  EXPECT_FALSE(LoadSettingsFile(a, path));
  ExpectDefaults(a, "missing file");
}

TEST_F(SettingsFileTest, DamagedFilesKeepDefaults) {
  DAppInfo written(DString("/docs/Orvalis"));
  // These differ from the defaults, so a damaged load that took any of them would show up in
  // ExpectDefaults.
  written.options.proxyPort = 3128;
  written.options.userAgent = DString("X");
  ASSERT_TRUE(SaveSettingsFile(written, path));
  std::string good = Read(path);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", good.substr(0, 19)},
      {"truncated", good.substr(0, good.size() - 3)},
      {"bad entry head", good.substr(0, 19) + "\x40\x7A\x01"},
      {"text file", "[settings]\nport=1\n"},
  };
  for (const Case& c : cases) {
    // Overwrites the good file with each variant: empty, the 19-byte header alone, the good file
    // minus its last 3 bytes, the header followed by a head of kind 1 (0x40), and a text file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    // A fresh DAppInfo per case, so a partial load in an earlier case can't hide a failure.
    DAppInfo a(DString("/docs/Orvalis"));
    EXPECT_FALSE(LoadSettingsFile(a, path)) << c.what;
    ExpectDefaults(a, c.what);
  }
}

TEST_F(SettingsFileTest, RoundTripAndHeader) {
  DAppInfo a(DString("/docs/Orvalis"));
  a.text1129 = DString("t");
  a.threadedDownloads = false;
  a.localFiles.switch1071 = true;
  a.localFiles.text1257 = DString("*.htm");
  a.zip.archivePath = DString("/x/p.zip");
  a.zip.keepNewerFiles = true;
  a.zip.includeLocalCopies = false;
  a.options.viewerShows = 0;
  a.options.proxyHost = DString("proxy");
  a.options.proxyPort = 8080;
  a.options.run.mode = 2;
  a.options.run.depthMode = 0;
  a.options.run.depth = 7;
  a.options.run.followOtherServers = true;
  a.options.run.showDownloadList = false;
  a.options.option1236 = true;
  ASSERT_TRUE(SaveSettingsFile(a, path));  // creates the missing folder
  std::string bytes = Read(path);
  ASSERT_GE(bytes.size(), 19u);
  // Settings files carry the plain header, not a version record.
  EXPECT_EQ(bytes.substr(0, 19), std::string("Object 1.0 HDM 1.0\0", 19));
  EXPECT_EQ(uint8_t(bytes[19]), 0x00);  // root entry: class 122
  EXPECT_EQ(uint8_t(bytes[20]), 122);

  // Built with another folder, so the loaded projectsFolder shows that the folder is stored in the
  // file.
  DAppInfo b(DString("/elsewhere"));
  ASSERT_TRUE(LoadSettingsFile(b, path));
  EXPECT_EQ(b.text1129.str(), "t");
  EXPECT_FALSE(b.threadedDownloads);
  EXPECT_TRUE(b.localFiles.switch1071);
  EXPECT_EQ(b.localFiles.text1257.str(), "*.htm");
  EXPECT_EQ(b.zip.archivePath.str(), "/x/p.zip");
  EXPECT_TRUE(b.zip.keepNewerFiles);
  EXPECT_FALSE(b.zip.includeLocalCopies);
  EXPECT_EQ(b.options.projectsFolder.str(), "/docs/Orvalis");
  EXPECT_EQ(b.options.viewerShows, 0);
  EXPECT_EQ(b.options.proxyHost.str(), "proxy");
  EXPECT_EQ(b.options.proxyPort, 8080);
  EXPECT_EQ(b.options.run.mode, 2);
  EXPECT_EQ(b.options.run.depthMode, 0);
  EXPECT_EQ(b.options.run.depth, 7);
  EXPECT_TRUE(b.options.run.followOtherServers);
  EXPECT_FALSE(b.options.run.showDownloadList);
  EXPECT_TRUE(b.options.option1236);
  // Saving again gives the same bytes.
  ASSERT_TRUE(SaveSettingsFile(b, path));
  EXPECT_EQ(Read(path), bytes);
}

// A ".set" written by a build that knew only the user agent and the port.
struct OldOptions : DObject {
  // Written under the real class ids, so LoadSettingsFile reads it as a DAppInfo holding options.
  int32_t classId() const override { return kClassOptions; }
  void exchange(DExchange& ex) override {
    ex.String(ua, 1175, kMaskPersist);
    ex.Int32(port, 1179, kMaskPersist);
    // Member 4000 has no counterpart in DOptions, yet the load below still succeeds.
    ex.Int32(unknown, 4000, kMaskPersist);
  }
  DString ua = DString("Old/1");
  int32_t port = 81;
  int32_t unknown = 9;
};
struct OldAppInfo : DObject {
  int32_t classId() const override { return kClassAppInfo; }
  void exchange(DExchange& ex) override {
    ex.Bool(threaded, 1030, kMaskPersist);
    ex.Object(options, kMaskPersist);
  }
  bool threaded = false;
  OldOptions options;
};

TEST_F(SettingsFileTest, PartialFileSetsOnlyWhatItHolds) {
  OldAppInfo old;
  // Written with DWriter directly into the existing fixture folder, not through SaveSettingsFile.
  ASSERT_TRUE(DWriter().SaveToFile(old, dir + "/old.set"));
  DAppInfo a(DString("/docs/Orvalis"));
  ASSERT_TRUE(LoadSettingsFile(a, dir + "/old.set"));
  EXPECT_FALSE(a.threadedDownloads);
  EXPECT_EQ(a.options.userAgent.str(), "Old/1");
  EXPECT_EQ(a.options.proxyPort, 81);
  // Everything else keeps its default.
  EXPECT_EQ(a.options.projectsFolder.str(), "/docs/Orvalis");
  EXPECT_EQ(a.options.viewerShows, 2);
  EXPECT_EQ(a.options.showDelay, 1);
  EXPECT_TRUE(a.options.openRecentAtStart);
  EXPECT_TRUE(a.zip.includeProject);
  // The nested run options are absent from the old file and keep depthMode 1.
  EXPECT_EQ(a.options.run.depthMode, 1);
}

TEST_F(SettingsFileTest, FailedSaveKeepsThePreviousFile) {
  DAppInfo a(DString("/docs/Orvalis"));
  a.options.proxyPort = 1234;
  ASSERT_TRUE(SaveSettingsFile(a, path));
  std::string before = Read(path);
  // A write that cannot complete: the target is replaced by a folder-less
  // path, and a leftover temporary file from a killed save lies beside it.
  std::ofstream(path + ".orvalis-tmp.99999999.0", std::ios::binary) << "half written";
  a.options.proxyPort = 4321;
  // path is a file, so nothing can be created below it and the save returns false.
  EXPECT_FALSE(SaveSettingsFile(a, path + "/inside"));  // its folder is a file
  // Both the bytes and the loaded port show that the first save is intact.
  EXPECT_EQ(Read(path), before);
  DAppInfo b(DString("/docs/Orvalis"));
  ASSERT_TRUE(LoadSettingsFile(b, path));
  EXPECT_EQ(b.options.proxyPort, 1234);
}

TEST_F(SettingsFileTest, ReadOnlyFolderKeepsThePreviousFile) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  DAppInfo a(DString("/docs/Orvalis"));
  a.options.proxyPort = 1234;
  ASSERT_TRUE(SaveSettingsFile(a, path));
  std::string before = Read(path);
  // 0555 removes write permission on cfg, so no file can be created or replaced there.
  chmod((dir + "/cfg").c_str(), 0555);
  a.options.proxyPort = 4321;
  EXPECT_FALSE(SaveSettingsFile(a, path));
  // Restored before the check so the fixture can delete the folder.
  chmod((dir + "/cfg").c_str(), 0755);
  EXPECT_EQ(Read(path), before);
}

// The GUI state is seen by the UI walks, never written into ".set".
struct FakeGuiState : DObject {
  int32_t classId() const override { return 236; }
  // With this mask the object is left out of the writer's output but visited by a kModeUi4 walk.
  int32_t modeMask() const override { return 47067; }
  void exchange(DExchange& ex) override { ex.Int32(x, 36, kMaskPersist); }
  int32_t x = 5;
};
// An exchange that records the class id of each object it enters, then lets the base class walk
// it.
struct CountingWalk : DExchange {
  explicit CountingWalk(int32_t mode) : DExchange(mode) {}
  void OnObject(DObject& o) override {
    classes.push_back(o.classId());
    DExchange::OnObject(o);
  }
  std::vector<int32_t> classes;
};

TEST_F(SettingsFileTest, GuiStateOnlyInUiWalks) {
  DAppInfo a(DString("/docs/Orvalis"));
  FakeGuiState gs;
  a.guiState = &gs;
  std::string bytes = DWriter().SaveToMemory(a);
  DAppInfo none(DString("/docs/Orvalis"));
  // A save with guiState set must equal a save without it, byte for byte.
  EXPECT_EQ(bytes, DWriter().SaveToMemory(none));
  CountingWalk walk(kModeUi4);
  walk.Object(a, -1);
  ASSERT_GE(walk.classes.size(), 2u);
  // The root class 122 comes first and the GUI state right after it.
  EXPECT_EQ(walk.classes[0], 122);
  EXPECT_EQ(walk.classes[1], 236);
  CountingWalk afterLoad(kModeAfterLoad);
  afterLoad.Object(a, -1);
  // The after-load walk never enters the GUI state.
  for (int32_t c : afterLoad.classes) EXPECT_NE(c, 236);
}

TEST_F(SettingsFileTest, BothFilesInTheConfigurationFolder) {
  const char* old = getenv("ORVALIS_CONFIG_DIR");
  // Keeps the caller's value so it can be restored at the end.
  std::string saved = old ? old : "";
  setenv("ORVALIS_CONFIG_DIR", (dir + "/both").c_str(), 1);
  DAppInfo a(DString("/docs/Orvalis"));
  FakeGuiState gs;
  // Neither file exists yet, so both flags are false and gs keeps x = 5.
  SettingsLoadResult r = LoadSettings(a, gs);
  EXPECT_FALSE(r.appInfo);
  EXPECT_FALSE(r.guiState);
  EXPECT_EQ(gs.x, 5);
  a.options.proxyPort = 99;
  gs.x = 17;
  // Writes Orvalis.set and Orvalis.set2 into the folder, creating it.
  EXPECT_TRUE(SaveSettings(a, gs));
  EXPECT_TRUE(std::filesystem::exists(dir + "/both/Orvalis.set"));
  EXPECT_TRUE(std::filesystem::exists(dir + "/both/Orvalis.set2"));
  // The GUI state file starts with the same plain header.
  EXPECT_EQ(Read(dir + "/both/Orvalis.set2").substr(0, 19), std::string("Object 1.0 HDM 1.0\0", 19));
  DAppInfo a2(DString("/docs/Orvalis"));
  FakeGuiState gs2;
  r = LoadSettings(a2, gs2);
  EXPECT_TRUE(r.appInfo);
  EXPECT_TRUE(r.guiState);
  EXPECT_EQ(a2.options.proxyPort, 99);
  EXPECT_EQ(gs2.x, 17);
  // A damaged ".set2" alone: the GUI state keeps its defaults.
  std::ofstream(dir + "/both/Orvalis.set2", std::ios::binary | std::ios::trunc) << "Object";
  FakeGuiState gs3;
  DAppInfo a3(DString("/docs/Orvalis"));
  r = LoadSettings(a3, gs3);
  EXPECT_TRUE(r.appInfo);
  EXPECT_FALSE(r.guiState);
  EXPECT_EQ(gs3.x, 5);
  // Restores or removes the variable so later tests see the environment as before.
  if (old)
    setenv("ORVALIS_CONFIG_DIR", saved.c_str(), 1);
  else
    unsetenv("ORVALIS_CONFIG_DIR");
}

}  // namespace
