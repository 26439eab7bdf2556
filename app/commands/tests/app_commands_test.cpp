#include "app/commands/app_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "research/project_doc.h"
#include "site/project_zip.h"
#include "storage/dexchange.h"
#include "ui/base_handler.h"
#include "ui/command_call.h"
#include "ui/focus_manager.h"
#include "ui/object_path.h"
#include "ui/select_walk.h"
#include "web/net/tests/test_http_server.h"

namespace {

namespace fs = std::filesystem;

// Records what the commands asked of the window; answers from its fields.
class FakeDialogs : public CommandDialogs, public ZipImportUi {
 public:
  DString AskText(const DString& prompt, const DString&) override {
    asked.push_back("text " + prompt.str());
    return text;
  }
  DString AskOpenFile(int32_t title, std::string_view extension) override {
    asked.push_back("file " + std::to_string(title) + " " + std::string(extension));
    return file;
  }
  bool Confirm(int32_t dialog) override {
    asked.push_back("confirm " + std::to_string(dialog));
    return confirm;
  }
  void ShowEntry(int32_t entry) override { entries.push_back(entry); }
  void OpenExternal(const std::string& target) override { opened.push_back(target); }
  void ShowAddress(const DString& address) override { shown.push_back(address.str()); }
  void RequestExit() override { exit = true; }
  void ProjectFileUsed(const std::string& path) override { used.push_back(path); }
  ZipImportUi& ImportUi() override { return *this; }
  // Goes through the base version, so the search text still comes from the text field via AskText.
  // Only when that is not cancelled does the whole-words flag set by the test get applied.
  bool EditSearchSettings(DSearchSettings& settings) override {
    if (!CommandDialogs::EditSearchSettings(settings)) return false;
    settings.wholeWords = settingsWholeWords;
    return true;
  }
  void SearchStarted() override { searchStarted = true; }
  void ShowStatus(const DString& text) override { status.push_back(text.str()); }
  bool settingsWholeWords = false;
  bool searchStarted = false;
  std::vector<std::string> status;

  DString text;
  DString file;
  bool confirm = true;
  bool exit = false;
  std::vector<std::string> asked, opened, shown, used;
  std::vector<int32_t> entries;
};

// The root of absolute paths, as the window's application object.
class TestApplication : public DObject {
 public:
  TestApplication(DObject& info, DObject& project) : info_(info), project_(project) {}
  int32_t classId() const override { return 121; }
  void exchange(DExchange& ex) override {
    ex.Object(info_, kMaskPersist);
    ex.Object(project_, kMaskPersist);
  }

 private:
  DObject& info_;
  DObject& project_;
};

class CommandsTest : public ::testing::Test {
 protected:
  // mkdtemp gives each test its own folder, and the config folder sits inside it, so settings read
  // and written by Startup() stay within this folder.
  void SetUp() override {
    char pattern[] = "/tmp/orvalis_commands_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    SessionSetup setup;
    setup.configFolder = DString(dir_ + "/config");
    session_ = std::make_unique<ProjectSession>(host_, setup);
    session_->Startup();
    context_ = std::make_unique<AppCommandContext>(*session_, dialogs_);
    info_ = std::make_unique<AppInfoCommands>(*context_);
    project_ = std::make_unique<ProjectCommands>(*context_);
    app_ = std::make_unique<TestApplication>(*info_, *project_);
    // The base handler and the registered application must be in place before any CommandCall.
    // Without them, paths starting at the application have nothing to resolve against.
    InstallBaseHandler();
    FocusManager::Instance().SetApplication(app_.get());
  }
  // The application is unregistered before the session goes, so no later path reaches command
  // objects whose context refers to a destroyed session.
  void TearDown() override {
    FocusManager::Instance().SetApplication(nullptr);
    session_.reset();
    fs::remove_all(dir_);
  }

  // The path is taken by value, so Add() extends a copy and the caller's base path can be reused.
  // Invoke and IsAvailable return 0 for refused or unavailable commands.
  static int32_t Run(ObjectPath path, int32_t id) { return CommandCall::Invoke(path.Add(id), nullptr); }
  static int32_t Available(ObjectPath path, int32_t id) { return CommandCall::IsAvailable(path.Add(id)); }

  // The project file goes to <dir>/<name>/<name>.orx. True only when both creating and saving
  // succeed, so later commands work on a project that has a file on disk.
  bool NewSavedProject(const std::string& name) {
    return session_->NewProject(dir_ + "/" + name + "/" + name + ".orx") && session_->SaveProject();
  }

  std::string dir_;
  SessionHost host_;
  FakeDialogs dialogs_;
  std::unique_ptr<ProjectSession> session_;
  std::unique_ptr<AppCommandContext> context_;
  std::unique_ptr<AppInfoCommands> info_;
  std::unique_ptr<ProjectCommands> project_;
  std::unique_ptr<TestApplication> app_;
};

TEST_F(CommandsTest, AvailabilityFollowsTheProject) {
  struct Case {
    bool project;
    bool info;  // path through the application info object
    int32_t id;
    int32_t want;
  } cases[] = {
      {false, true, 158, 1},  {false, true, 1027, 1},  {false, true, 1099, 1}, {false, false, 160, 0},
      {false, false, 1055, 0}, {true, false, 160, 1},  {true, false, 245, 1},  {true, false, 1055, 1},
      {true, false, 1149, 0}, {true, false, 1223, 1}, {true, true, 162, 1},
  };
  // A project is created the first time a case needs one and is never closed. All cases without a
  // project therefore have to come before the first case with one.
  for (const Case& c : cases) {
    if (c.project && !session_->Project()) {
      ASSERT_TRUE(NewSavedProject("a"));
    }
    const ObjectPath base = c.info ? ObjectPath::AppInfo() : ObjectPath::Project();
    EXPECT_EQ(Available(base, c.id) != 0, c.want != 0)
        << "project " << c.project << " id " << c.id;
  }
}

TEST_F(CommandsTest, MembersOfTheRealObjectsAreStillReachedThroughTheStandIns) {
  // 121 > 122 > 1131 > 1029: a check item of the options, behind the stand-in.
  ObjectPath path = ObjectPath::AppInfo();
  path.Add(1131).Add(1029);
  EXPECT_EQ(ResolvePath(path), kSelectMember);
}

// Id 158 makes a project even through the info path. Id 1027 makes a research only from a
// non-empty answer. Id 160 saves and reports the file used, and 245 closes the project, leaving
// about:blank in the browser pane.
TEST_F(CommandsTest, NewProjectNewResearchSaveAndClose) {
  ASSERT_NE(Run(ObjectPath::AppInfo(), 158), 0);
  ASSERT_NE(session_->Project(), nullptr);

  // Cancelled address: no research.
  dialogs_.text = DString();
  Run(ObjectPath::AppInfo(), 1027);
  EXPECT_TRUE(session_->Researches().empty());
  dialogs_.text = DString("http://127.0.0.1:9/start.htm");
  Run(ObjectPath::Project(), 1027);
  ASSERT_EQ(session_->Researches().size(), 1u);
  EXPECT_EQ(session_->Researches()[0]->startUrl.str(), "http://127.0.0.1:9/start.htm");

  ASSERT_TRUE(session_->SaveProjectAs(dir_ + "/p/p.orx"));
  Run(ObjectPath::Project(), 160);
  ASSERT_EQ(dialogs_.used.size(), 1u);
  EXPECT_EQ(dialogs_.used[0], dir_ + "/p/p.orx");
  EXPECT_TRUE(fs::exists(dir_ + "/p/p.orx"));

  Run(ObjectPath::Project(), 245);
  EXPECT_EQ(session_->Project(), nullptr);
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back(), "about:blank");
}

// The text answer is a file path here, not an address. A start address is taken from an
// [InternetShortcut] or [Desktop Entry] section; a URL line under any other section gives no
// research and shows a message entry.
TEST_F(CommandsTest, InternetShortcutFilesGiveTheStartAddress) {
  ASSERT_TRUE(NewSavedProject("u"));
  struct Case {
    const char* name;
    const char* content;
    const char* research;  // expected start address, "" = none made
  } cases[] = {
      {"a.url", "[InternetShortcut]\r\nURL=http://127.0.0.1:9/a.htm\r\n", "http://127.0.0.1:9/a.htm"},
      {"b.desktop", "[Desktop Entry]\nType=Link\nName=B\nURL=http://127.0.0.1:9/b.htm\n", "http://127.0.0.1:9/b.htm"},
      {"c.url", "[Other]\nURL=http://127.0.0.1:9/c.htm\n", ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    // The temporary stream is flushed and closed at the end of this statement, before the command
    // reads the file.
    std::ofstream(path, std::ios::binary) << c.content;
    const size_t before = session_->Researches().size();
    dialogs_.text = DString(path);
    Run(ObjectPath::Project(), 1027);
    if (*c.research) {
      ASSERT_EQ(session_->Researches().size(), before + 1) << c.name;
      EXPECT_EQ(session_->Researches().back()->startUrl.str(), c.research) << c.name;
    } else {
      EXPECT_EQ(session_->Researches().size(), before) << c.name;
      EXPECT_FALSE(dialogs_.entries.empty()) << c.name;
    }
  }
}

// Without a research, run (1055) shows entry 1040 and starts nothing. Stop (1149) without a run
// shows entry 1029 and asks no confirmation.
TEST_F(CommandsTest, RunWithoutResearchShowsTheRefusalAndStopWithoutRunShowsItsEntry) {
  ASSERT_TRUE(NewSavedProject("r"));
  Run(ObjectPath::Project(), 1055);
  EXPECT_EQ(dialogs_.entries, std::vector<int32_t>{1040});
  EXPECT_FALSE(session_->RunActive());
  Run(ObjectPath::Project(), 1149);
  EXPECT_EQ(dialogs_.entries, (std::vector<int32_t>{1040, 1029}));
  EXPECT_TRUE(dialogs_.asked.empty()) << "no confirmation without a run";
}

// The start page links to b.htm, so an unlimited explore run has to fetch at least both pages,
// giving two or more tree lines.
TEST_F(CommandsTest, RunFromTheMenuPathFetchesFromALocalServer) {
  TestHttpServer server;
  server.Server().Get("/start.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body><a href=\"b.htm\">b</a></body></html>", "text/html");
  });
  server.Server().Get("/b.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>b</body></html>", "text/html");
  });
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(NewSavedProject("run"));
  CrawlRunOptions whole;
  whole.mode = RunMode::Explore;
  whole.depthMode = DepthMode::NoLimit;
  session_->SetRunOptions(whole);
  dialogs_.text = DString(server.Url("/start.htm"));
  Run(ObjectPath::AppInfo(), 1027);
  ASSERT_EQ(session_->Researches().size(), 1u);
  ASSERT_NE(Run(ObjectPath::Project(), 1055), 0);
  EXPECT_TRUE(dialogs_.entries.empty());
  // Steps the run from the test thread with a twenty-second deadline; a true result means the run
  // ended without being stopped.
  EXPECT_TRUE(session_->RunUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
  std::vector<std::string> addresses;
  for (const ProjectSession::TreeLine& l : session_->TreeLines()) addresses.push_back(l.address.str());
  EXPECT_GE(addresses.size(), 2u);
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), server.Url("/start.htm")), addresses.end());

  // The text search over the stored pages, stepped as the window does.
  dialogs_.text = DString("b");
  dialogs_.settingsWholeWords = true;
  // With the answer "b" and whole words on, two rows are expected: the text of b.htm and the link
  // text "b" on the start page.
  ASSERT_NE(Run(ObjectPath::Project(), 1095), 0);
  EXPECT_TRUE(dialogs_.searchStarted);
  int steps = 0;
  while (context_->SearchStep()) ++steps;
  EXPECT_GE(steps, 2);
  ASSERT_EQ(context_->search.Rows().size(), 2u) << "b.htm's text and start.htm's link text";
  EXPECT_FALSE(dialogs_.status.empty());
  // A cancelled search dialog starts nothing.
  dialogs_.text = DString();
  dialogs_.searchStarted = false;
  Run(ObjectPath::Project(), 1095);
  EXPECT_FALSE(dialogs_.searchStarted);
}

// An empty file answer from the zip dialog (title 1016, extension zip) leaves the current project
// in place, shows nothing and records no file use.
TEST_F(CommandsTest, ImportWithACancelledFileDialogDoesNothing) {
  ASSERT_TRUE(NewSavedProject("i"));
  C_ProjectDoc* before = session_->Project();
  dialogs_.file = DString();
  Run(ObjectPath::AppInfo(), 1099);
  EXPECT_EQ(session_->Project(), before);
  EXPECT_EQ(dialogs_.asked, std::vector<std::string>{"file 1016 zip"});
  EXPECT_TRUE(dialogs_.entries.empty());
  EXPECT_TRUE(dialogs_.used.empty());
}

TEST_F(CommandsTest, ExportWritesTheArchiveIntoTheProjectsFolder) {
  // The projects folder is set to the test folder, so the archive, which export places under the
  // projects folder, is found by a recursive search there.
  session_->Options().projectsFolder = DString(dir_);
  ASSERT_TRUE(NewSavedProject("e"));
  session_->AddResearch("http://127.0.0.1:9/x.htm");
  ASSERT_TRUE(session_->SaveProject());
  Run(ObjectPath::Project(), 1098);
  std::string archive;
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    if (e.path().extension() == ".zip") archive = e.path().string();
  ASSERT_FALSE(archive.empty()) << "export wrote no archive";
}

// Id 1235 opens the project's folder, 1145 opens the links page address and 162 asks the window to
// exit.
TEST_F(CommandsTest, ShellCommandsOpenTheFolderTheHelpAndTheLinks) {
  ASSERT_TRUE(NewSavedProject("s"));
  Run(ObjectPath::Project(), 1235);
  ASSERT_EQ(dialogs_.opened.size(), 1u);
  EXPECT_EQ(fs::path(dialogs_.opened[0]), fs::path(dir_ + "/s"));
  Run(ObjectPath::AppInfo(), 1145);
  EXPECT_EQ(dialogs_.opened.back(), kLinksPageAddress);
  Run(ObjectPath::AppInfo(), 162);
  EXPECT_TRUE(dialogs_.exit);
}

// With the project page deleted, 1172 shows entry 1039. After WriteMapPages() rewrites it, the
// same command opens a file that exists.
TEST_F(CommandsTest, ProjectPageThatCannotBeReadShowsItsEntry) {
  ASSERT_TRUE(NewSavedProject("pp"));
  fs::remove(dir_ + "/pp/pp.htm");
  Run(ObjectPath::Project(), 1172);
  EXPECT_EQ(dialogs_.entries, std::vector<int32_t>{1039});
  session_->WriteMapPages();
  Run(ObjectPath::Project(), 1172);
  ASSERT_EQ(dialogs_.opened.size(), 1u);
  EXPECT_TRUE(fs::exists(dialogs_.opened[0])) << dialogs_.opened[0];
}

// A local NodeCommands object is made the current selection, and each case swaps its node. Paths
// through CurrentSelection() thus reach the root, the research or a note without changing the
// selection itself.
TEST_F(CommandsTest, NodeCommandsThroughTheSelection) {
  ASSERT_TRUE(NewSavedProject("n"));
  DResearch* research = session_->AddResearch("http://127.0.0.1:9/a.htm");
  ASSERT_NE(research, nullptr);
  C_ProjectDoc& doc = *session_->Project();
  NodeCommands face(*context_);
  face.node = &doc.Root();
  FocusManager::Instance().SetSelection(ObjectPath::ForObject(face));
  struct Case {
    DProjectNode* node;
    int32_t id;
    bool available;
  } cases[] = {
      {&doc.Root(), 1055, true}, {&doc.Root(), 1073, true},  {&doc.Root(), 1223, true},
      {&doc.Root(), 1052, false}, {research, 1052, true},    {research, 1053, true},
      {research, 1149, false},   {&doc.Root(), 1174, false},
  };
  for (const Case& c : cases) {
    face.node = c.node;
    EXPECT_EQ(Available(ObjectPath::CurrentSelection(), c.id) != 0, c.available)
        << "node class " << c.node->classId() << " id " << c.id;
  }

  // Members of a crawl node by its flags: depth (1077) with 0x40, other
  // servers (1161) with 0x10, their available pages (1214) with 0x10 and 0x400.
  struct FlagCase {
    uint32_t flags;
    int32_t member;
    bool available;
  } flagCases[] = {
      {0x00, 1077, false}, {0x40, 1077, true},  {0x00, 1161, false}, {0x10, 1161, true},
      {0x10, 1214, false}, {0x400, 1214, false}, {0x410, 1214, true},
  };
  // Flags are written straight into the research node and reset afterwards, so the commands below
  // see a research with no flags set.
  face.node = research;
  for (const FlagCase& c : flagCases) {
    research->flags = c.flags;
    EXPECT_EQ(Available(ObjectPath::CurrentSelection(), c.member) != 0, c.available)
        << "flags " << c.flags << " member " << c.member;
  }
  research->flags = 0;

  // Marking (1052) puts the research first in the context's marked nodes. Then 1073 appends a note
  // node as its last child, and 1174 on that note shows an about: address.
  ASSERT_NE(Run(ObjectPath::CurrentSelection(), 1052), 0);
  EXPECT_EQ(context_->marked.First(doc), research);
  const size_t before = research->children.size();
  Run(ObjectPath::CurrentSelection(), 1073);
  ASSERT_EQ(research->children.size(), before + 1);
  DProjectNode* note = research->children.back().get();
  EXPECT_EQ(note->classId(), kClassNoteNode);
  face.node = note;
  EXPECT_NE(Available(ObjectPath::CurrentSelection(), 1174), 0);
  Run(ObjectPath::CurrentSelection(), 1174);
  ASSERT_FALSE(dialogs_.shown.empty());
  EXPECT_EQ(dialogs_.shown.back().rfind("about:", 0), 0u) << dialogs_.shown.back();

  // A research without pages: a run from it has nothing to refuse.
  face.node = nullptr;
  EXPECT_EQ(Run(ObjectPath::CurrentSelection(), 1055), 0);
  // The selection is cleared before face goes out of scope, so it cannot be reached through the
  // focus manager afterwards.
  FocusManager::Instance().SetSelection(ObjectPath());
}

}  // namespace
