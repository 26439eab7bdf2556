/*
 * Tests ProjectDocuments, which creates, opens, saves and closes project documents and reaches the
 * user only through the DocumentUi interface. FakeUi answers each question from fields the test
 * sets and logs the calls, so tests check both results and the sequence of questions, messages and
 * recent-file updates. The fixture makes a temporary folder, fills a message table with the texts
 * a failure shows, and can fill a project with nodes, tables and page content. Tests cover
 * byte-identical round trips, older and foreign files, damaged input, saves that fail, break off
 * or are killed, and the download check before closing.
 */
#include "site/project_io.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "research/project_doc.h"
#include "storage/dexchange.h"
#include "storage/dwriter.h"

namespace fs = std::filesystem;

namespace {

// Records what the document operations ask and show.
class FakeUi : public DocumentUi {
 public:
  // Logs the folder and returns openPath; an empty openPath acts as a cancel.
  DString AskOpenPath(const DString& folder) override {
    log.push_back("ask open in " + folder.str());
    return openPath;
  }
  // Logs the suggested path and returns savePath; an empty value cancels the save.
  DString AskSavePath(const DString& path) override {
    log.push_back("ask save " + path.str());
    return savePath;
  }
  // Logs the message id and answers with yes.
  bool AskYesNo(int32_t message) override {
    log.push_back("ask " + std::to_string(message));
    return yes;
  }
  // Keeps entry and text apart so tests can check each of them.
  void ShowMessage(int32_t entry, const DString& text) override {
    messages.push_back(entry);
    texts.push_back(text.str());
  }
  bool DownloadsRunning() override { return downloads; }
  // waitOk decides whether stopping the downloads succeeded.
  bool StopDownloadsAndWait() override {
    log.push_back("stop downloads");
    return waitOk;
  }
  void DownloadsClosed() override { log.push_back("downloads closed"); }
  void SetWindowTitle(const DString& t) override { title = t.str(); }
  void AddRecentFile(const DString& p) override { log.push_back("recent + " + p.str()); }
  void RemoveRecentFile(const DString& p) override { log.push_back("recent - " + p.str()); }
  void DocumentShown(C_ProjectDoc&) override { ++shown; }

  DString openPath, savePath;
  bool yes = true, downloads = false, waitOk = true;
  std::vector<std::string> log;
  std::vector<int32_t> messages;
  std::vector<std::string> texts;
  std::string title;
  int shown = 0;
};

class ProjectIoTest : public ::testing::Test {
 protected:
  // docs takes references to ui and messages, which are declared before it and so are constructed
  // first.
  ProjectIoTest() : docs(ui, messages) {
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array.
    char tmpl[] = "/tmp/orvalis_pio_XXXXXX";
    dir = mkdtemp(tmpl);
    // Entry 12 is shown as it is after a failed save, 13 heads an open error, and 18 names an
    // untitled document.
    messages.Set(12, "Speichern fehlgeschlagen");
    messages.Set(13, "Fehler beim \xD6" "ffnen");
    messages.Set(18, "Unbenannt");
    messages.Set(19, "Datei kann nicht ge\xF6" "ffnet werden\n");
  }
  // Removes the temporary folder with everything the test wrote.
  ~ProjectIoTest() override { fs::remove_all(dir); }

  static std::string Read(const std::string& p) {
    std::string out;
    // A missing file reads as a marker text, so comparisons fail with a readable value.
    if (!ReadWholeFile(p, out)) return "<missing " + p + ">";
    return out;
  }
  static void Write(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Serialises the document to memory with the application's version record, which lets a test
  // compare a document's state before and after an operation.
  std::string SaveBytes(C_ProjectDoc& doc) {
    DVersionRecord v = ApplicationVersion();
    return DWriter().SaveToMemory(doc, &v);
  }
  // Sets the path the fake returns, then saves with the ask flag on.
  bool SaveAs(const std::string& path) {
    ui.savePath = DString(path);
    return docs.Save(true);
  }

  // A project with every node class, rule and server tables and pages with
  // content.
  void Fill(C_ProjectDoc& doc) {
    doc.description = DString("Beschreibung");
    doc.runNumber = 4;
    doc.title = DString("Titel");
    doc.updateMapPages = false;
    doc.linkMode = 1;
    auto* folder = doc.MakeNode<DFolderNode>(doc.Root());
    auto* note = doc.MakeNode<DNoteNode>(*folder);
    note->text = DString("Notiz");
    DResearch* r = doc.AddResearch("http://host/dir/");
    r->name = DString("Forschung");
    r->description = DString("\xFC" "ber alles");
    r->servers.Add("host/dir/", 0);
    r->servers.Add("other/", 2);
    r->rules.rows[1]->sizeLimitOn = true;
    r->rules.rows[1]->sizeLimit = 4096;
    DResearch* r2 = doc.AddResearch("http://second/");
    int32_t a = doc.FindOrAdd("http://host/dir/", 0);
    int32_t b = doc.FindOrAdd("http://host/dir/b.htm?x=1", 0);
    int32_t c = doc.FindOrAdd("http://host/dir/c.htm", 0);
    int32_t mail = doc.FindOrAdd("mailto:a@host", 12);
    int32_t img = doc.FindOrAdd("http://host/i.gif", 0);
    doc.SetRedirect(a, c);
    doc.SetPageIdentity(c, 2048, 77);
    DPage* pc = doc.pages.Page(c);
    pc->modified = 1700000000;
    pc->flags = 0x05;
    pc->content = std::make_unique<DPageContent>();
    pc->content->title = DString("Seite C");
    pc->content->links.Add(std::make_unique<DLinkEntry>(b, LinkType::Hyperlink, "_blank"));
    pc->content->links.Add(std::make_unique<DLinkEntry>(mail, LinkType::Mail));
    pc->content->links.Add(std::make_unique<DLinkEntry>(img, LinkType::Embedded));
    // n1 gets a comment, an own title and flags, n2 nests a third level, and gone is deleted at
    // the end.
    DLinkNode* n1 = r->AddChild(a);
    n1->comment = DString("Kommentar");
    n1->ownTitle = DString("Eigener Titel");
    n1->flags |= kNodeOwnTitle | kNodeFollow;
    DLinkNode* n2 = n1->AddChild(b);
    n2->AddChild(img);
    DLinkNode* gone = r->AddChild(mail);
    r2->AddChild(img);
    // A second node for c sits under the pages node.
    doc.PagesNode()->AddChild(c);
    // A gap in the node numbers.
    doc.DeleteNode(gone);
  }

  std::string dir;
  DMessageTable messages;
  FakeUi ui;
  ProjectDocuments docs;
};

TEST_F(ProjectIoTest, NewDocument) {
  ASSERT_TRUE(docs.NewDocument());
  C_ProjectDoc* doc = docs.Current();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->untitled);
  EXPECT_FALSE(doc->modified);
  EXPECT_EQ(doc->Path().str(), "Unbenannt");
  ASSERT_NE(doc->PagesNode(), nullptr);
  EXPECT_EQ(doc->Root().children.size(), 1u);
  EXPECT_EQ(ui.title, "Orvalis - Unbenannt");
  EXPECT_EQ(ui.shown, 1);
  // A failing factory leaves the current document.
  docs.factory = [](int32_t) { return std::unique_ptr<C_ProjectDoc>(); };
  EXPECT_FALSE(docs.NewDocument());
  EXPECT_EQ(docs.Current(), doc);
}

TEST_F(ProjectIoTest, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_TRUE(docs.NewDocument());
  Fill(*docs.Current());
  docs.Current()->modified = true;
  std::string path = dir + "/sub/folder/proj.orx";  // missing folders are made
  ASSERT_TRUE(SaveAs(path));
  EXPECT_EQ(ui.log.back(), "recent + " + path);
  EXPECT_FALSE(docs.Current()->untitled);
  EXPECT_FALSE(docs.Current()->modified);
  EXPECT_EQ(ui.title, "Orvalis - proj.orx");
  std::string first = Read(path);
  // The file begins with a 20-byte header ending in a zero byte.
  ASSERT_EQ(first.substr(0, 20), std::string("Orvalis 1.0 HDM 1.0\0", 20));
  EXPECT_EQ(uint8_t(first[20]), 0x04);  // root entry: class 1024
  EXPECT_EQ(uint8_t(first[21]), 0x00);
  EXPECT_EQ(first.find(path), std::string::npos);  // the path is never stored

  // Records the node ids in depth-first order and each page's local path, so the reopened document
  // can be compared field by field.
  std::vector<int32_t> ids;
  std::vector<std::string> locals;
  {
    C_ProjectDoc& d = *docs.Current();
    std::vector<DProjectNode*> stack{&d.Root()};
    while (!stack.empty()) {
      DProjectNode* n = stack.back();
      stack.pop_back();
      ids.push_back(n->id);
      for (auto& c : n->children) stack.push_back(c.get());
    }
    for (size_t i = 0; i < d.pages.Size(); ++i) locals.push_back(d.pages.Page(int32_t(i))->localPath.str());
  }

  ASSERT_TRUE(docs.Open(path));
  C_ProjectDoc& back = *docs.Current();
  EXPECT_EQ(back.Path().str(), path);
  EXPECT_FALSE(back.untitled);
  EXPECT_FALSE(back.modified);
  EXPECT_EQ(back.ShortName().str(), "proj");
  EXPECT_EQ(back.description.str(), "Beschreibung");
  EXPECT_EQ(back.runNumber, 4);
  EXPECT_FALSE(back.updateMapPages);
  EXPECT_EQ(back.linkMode, 1);
  ASSERT_NE(back.PagesNode(), nullptr);
  std::vector<int32_t> idsBack;
  std::vector<DProjectNode*> stack{&back.Root()};
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    idsBack.push_back(n->id);
    // NodeById must find every loaded node by its stored id.
    EXPECT_EQ(back.NodeById(n->id), n);
    for (auto& c : n->children) stack.push_back(c.get());
  }
  EXPECT_EQ(idsBack, ids);
  ASSERT_EQ(back.pages.Size(), locals.size());
  for (size_t i = 0; i < locals.size(); ++i) EXPECT_EQ(back.pages.Page(int32_t(i))->localPath.str(), locals[i]);
  ASSERT_EQ(back.Researches().size(), 2u);
  EXPECT_EQ(back.Researches()[0]->servers.rows.Size(), 2u);
  EXPECT_EQ(back.Researches()[0]->rules.rows[1]->sizeLimit, 4096);

  std::string path2 = dir + "/again.orx";
  ASSERT_TRUE(SaveAs(path2));
  // Save, load and save again write the same bytes, so nothing is lost or reordered on the way.
  EXPECT_EQ(Read(path2), first);
  // New nodes after the load do not reuse stored numbers.
  int32_t maxId = *std::max_element(ids.begin(), ids.end());
  DResearch* r3 = docs.Current()->AddResearch("http://third/");
  EXPECT_GT(r3->id, maxId);
}

// A project document as an older build wrote it: fewer members.
struct OldProject : DObject {
  int32_t classId() const override { return kClassProjectDoc; }
  int32_t modeMask() const override { return 48347; }
  void exchange(DExchange& ex) override {
    ex.String(description, 1074, kMaskPersist);
    ex.Int32(run, 1153, 46019);
  }
  DString description = DString("alt");
  int32_t run = 9;
};

TEST_F(ProjectIoTest, FileWithFewerMembersLoadsWithDefaults) {
  OldProject old;
  std::string path = dir + "/old.orx";
  DVersionRecord v{DString("Orvalis"), 42};  // another version opens as well
  ASSERT_TRUE(DWriter().SaveToFile(old, path, &v));
  ASSERT_TRUE(docs.Open(path));
  C_ProjectDoc& d = *docs.Current();
  EXPECT_EQ(d.description.str(), "alt");
  EXPECT_EQ(d.runNumber, 9);
  EXPECT_EQ(d.title.str(), "");
  EXPECT_TRUE(d.updateMapPages);
  EXPECT_TRUE(d.browsedByBanner);
  EXPECT_EQ(d.linkMode, 0);
  EXPECT_EQ(d.folderMode, 0);
  EXPECT_EQ(d.pages.Size(), 0u);
  // Missing members are filled silently, without a message.
  EXPECT_TRUE(ui.messages.empty());
}

// A root object of another class still opens, as an empty document that keeps the file's path.
TEST_F(ProjectIoTest, OtherRootClassOpensEmpty) {
  struct Other : DObject {
    int32_t classId() const override { return 7; }
    void exchange(DExchange& ex) override { ex.String(s, 1074, kMaskPersist); }
    DString s = DString("x");
  } other;
  std::string path = dir + "/other.orx";
  ASSERT_TRUE(DWriter().SaveToFile(other, path));
  ASSERT_TRUE(docs.Open(path));
  EXPECT_EQ(docs.Current()->description.str(), "");
  EXPECT_EQ(docs.Current()->Path().str(), path);
}

// Each damaged file must fail with message 13, whose text starts with the path and ends with the
// format error. The path must be removed from the recent list, and the open document must stay
// unchanged, as its serialised bytes show.
TEST_F(ProjectIoTest, DamagedFilesFailAndKeepTheOpenDocument) {
  ASSERT_TRUE(docs.NewDocument());
  Fill(*docs.Current());
  std::string path = dir + "/good.orx";
  ASSERT_TRUE(SaveAs(path));
  std::string good = Read(path);
  C_ProjectDoc* current = docs.Current();
  std::string before = SaveBytes(*current);

  struct Case {
    std::string what;
    std::string bytes;
  };
  std::vector<Case> cases;
  // Cuts the file at 0 bytes, inside the header, at its end and at each of the next three bytes,
  // then half way and one byte short.
  for (size_t n : {size_t(0), size_t(5), size_t(20), size_t(21), size_t(22), size_t(23), good.size() / 2,
                   good.size() - 1})
    cases.push_back({"truncated to " + std::to_string(n), good.substr(0, n)});
  auto flipped = [&](size_t at, uint8_t value) {
    std::string b = good;
    b[at] = char(value);
    return b;
  };
  cases.push_back({"root count far too large", flipped(22, 0xBF)});
  cases.push_back({"first member head of kind 1", flipped(23, 0x40)});
  cases.push_back({"container head broken", [&] {
                     std::string b = good;
                     // Changes the second byte of the first FF FF pair in the file.
                     size_t p = b.find("\xFF\xFF");
                     b[p + 1] = char(0x01);
                     return b;
                   }()});
  for (const Case& c : cases) {
    Write(dir + "/bad.orx", c.bytes);
    ui.texts.clear();
    ui.messages.clear();
    ui.log.clear();
    EXPECT_FALSE(docs.Open(dir + "/bad.orx")) << c.what;
    EXPECT_EQ(docs.Current(), current) << c.what;
    EXPECT_EQ(SaveBytes(*current), before) << c.what;
    ASSERT_EQ(ui.messages, std::vector<int32_t>{13}) << c.what;
    std::string text = ui.texts[0];
    std::string head = "Fehler beim \xD6" "ffnen\n'" + dir + "/bad.orx'\n\n";
    EXPECT_EQ(text.substr(0, head.size()), head) << c.what;
    std::string tail = "Fehlerhaftes Dateiformat\n";
    ASSERT_GE(text.size(), tail.size()) << c.what;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.what;
    EXPECT_EQ(ui.log.back(), "recent - " + dir + "/bad.orx") << c.what;
  }
}

TEST_F(ProjectIoTest, EveryByteFlipEitherLoadsOrFailsCleanly) {
  ASSERT_TRUE(docs.NewDocument());
  Fill(*docs.Current());
  std::string path = dir + "/good.orx";
  ASSERT_TRUE(SaveAs(path));
  std::string good = Read(path);
  C_ProjectDoc* current = docs.Current();
  // Flips every 13th byte from offset 19 on, which covers the header's zero byte and all the data
  // after it. A flipped file may load, and then it becomes the reference, or it must fail with
  // exactly one message and keep the current document.
  for (size_t i = 19; i < good.size(); i += 13) {
    std::string b = good;
    b[i] = char(b[i] ^ 0xA5);
    Write(dir + "/flip.orx", b);
    ui.texts.clear();
    if (docs.Open(dir + "/flip.orx")) {
      current = docs.Current();
      continue;
    }
    EXPECT_EQ(docs.Current(), current) << "flip at " << i;
    ASSERT_EQ(ui.texts.size(), 1u) << "flip at " << i;
  }
}

TEST_F(ProjectIoTest, MissingFileShowsTheReadersText) {
  ASSERT_TRUE(docs.NewDocument());
  EXPECT_FALSE(docs.Open(dir + "/none.orx"));
  ASSERT_EQ(ui.texts.size(), 1u);
  // The reader's text is entry 19 of the program's table.
  EXPECT_EQ(ui.texts[0], "Fehler beim \xD6" "ffnen\n'" + dir + "/none.orx'\n\n" +
                             DMessageTable::Global().Text(19).str());
}

TEST_F(ProjectIoTest, OpenAsksForAPathAndRemembersTheFolder) {
  ASSERT_TRUE(docs.NewDocument());
  std::string path = dir + "/p.orx";
  ASSERT_TRUE(SaveAs(path));
  ui.log.clear();
  ui.openPath = DString();
  EXPECT_FALSE(docs.Open());  // cancelled
  // Open without a path asks in the folder of the last save, and a cancel adds nothing else to the
  // log.
  EXPECT_EQ(ui.log, std::vector<std::string>{"ask open in " + dir + "/"});
  ui.openPath = DString(path);
  EXPECT_TRUE(docs.Open());
  // A successful open remembers its folder with a trailing slash.
  EXPECT_EQ(docs.LastFolder().str(), dir + "/");
}

TEST_F(ProjectIoTest, MovedProjectOpensFromItsNewPlace) {
  ASSERT_TRUE(docs.NewDocument());
  Fill(*docs.Current());
  std::string path = dir + "/a/p.orx";
  ASSERT_TRUE(SaveAs(path));
  fs::create_directories(dir + "/b");
  fs::rename(path, dir + "/b/moved.orx");
  ASSERT_TRUE(docs.Open(dir + "/b/moved.orx"));
  EXPECT_EQ(docs.Current()->Path().str(), dir + "/b/moved.orx");
  std::string folder = dir + "/b/";
  // The project folder follows the file to its new place and is given with backslashes.
  for (char& ch : folder)
    if (ch == '/') ch = '\\';
  EXPECT_EQ(docs.Current()->ProjectFolder().str(), folder);
}

TEST_F(ProjectIoTest, FailedSaveReportsAndStaysModified) {
  ASSERT_TRUE(docs.NewDocument());
  std::string path = dir + "/p.orx";
  ASSERT_TRUE(SaveAs(path));
  std::string good = Read(path);
  Write(dir + "/afile", "x");
  docs.Current()->modified = true;
  docs.Current()->description = DString("changed");
  EXPECT_FALSE(SaveAs(dir + "/afile/p.orx"));  // its folder is a file
  EXPECT_EQ(ui.messages, std::vector<int32_t>{12});
  EXPECT_EQ(ui.texts, std::vector<std::string>{"Speichern fehlgeschlagen"});
  EXPECT_TRUE(docs.Current()->modified);
  // The earlier file is untouched, also with a leftover of a killed save
  // beside it.
  const std::string leftover = path + ".orvalis-tmp.99999999.0";  // no process has that id
  Write(leftover, "half");
  EXPECT_EQ(Read(path), good);
  ui.savePath = DString();
  EXPECT_FALSE(docs.Save(true));  // cancelled
  EXPECT_TRUE(docs.Current()->modified);
  // Points the document back at the good file before a plain save.
  docs.Current()->SetPath(path);
  EXPECT_TRUE(docs.Save(false));
  EXPECT_FALSE(docs.Current()->modified);
  // The next save of the project removed the leftover.
  EXPECT_FALSE(fs::exists(leftover));
  ASSERT_TRUE(docs.Open(path));
  EXPECT_EQ(docs.Current()->description.str(), "changed");
}

// A write that breaks off in the middle (file size limit, as a full disk
// would): the file on disk stays the previous, loadable one.
TEST_F(ProjectIoTest, SaveThatBreaksOffKeepsThePreviousFile) {
  ASSERT_TRUE(docs.NewDocument());
  std::string path = dir + "/p.orx";
  ASSERT_TRUE(SaveAs(path));
  std::string small = Read(path);
  Fill(*docs.Current());
  docs.Current()->modified = true;
  ASSERT_GT(SaveBytes(*docs.Current()).size(), small.size() + 200);

  // Lowers the file size limit to 100 bytes above the small file, so the larger save is cut off.
  // SIGXFSZ is ignored so the write fails instead of ending the test, and both settings are
  // restored before any check.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit low = old;
  low.rlim_cur = rlim_t(small.size() + 100);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  bool saved = docs.Save(false);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(ui.messages, std::vector<int32_t>{12});
  EXPECT_TRUE(docs.Current()->modified);
  EXPECT_EQ(Read(path), small);
  for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "p.orx");  // no temporary left
  // With the limit lifted, the same document saves in full.
  EXPECT_TRUE(docs.Save(false));
  EXPECT_GT(Read(path).size(), small.size() + 200);
}

// A process killed while it saves, at several moments: the file on disk is
// always a whole project that opens.
TEST_F(ProjectIoTest, ProcessKilledWhileSavingLeavesALoadableFile) {
  ASSERT_TRUE(docs.NewDocument());
  Fill(*docs.Current());
  // 3000 extra pages make each save long enough for the kill to land during it.
  for (int i = 0; i < 3000; ++i)
    docs.Current()->FindOrAdd("http://host/dir/page" + std::to_string(i) + ".htm", 0);
  std::string path = dir + "/p.orx";
  ASSERT_TRUE(SaveAs(path));
  // For each delay a child process saves in a loop with a new description each time, signals the
  // pipe after its first save, and is killed after the delay. The file must then open with one of
  // the child's descriptions.
  for (int delayMs : {0, 1, 3, 7, 15}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the document and never returns; it ends by the kill, or
    // by _exit if a save or the pipe write fails.
    if (child == 0) {
      close(ready[0]);
      for (int n = 0;; ++n) {
        docs.Current()->description = DString("Fassung " + std::to_string(n));
        docs.Current()->modified = true;
        if (!docs.Save(false)) _exit(3);
        if (n == 0 && write(ready[1], "x", 1) != 1) _exit(4);
      }
    }
    close(ready[1]);
    char c;
    // Waiting for the first save means the file already holds a child's version before the kill.
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "delay " << delayMs;
    close(ready[0]);
    usleep(useconds_t(delayMs) * 1000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "delay " << delayMs;

    ui.messages.clear();
    EXPECT_TRUE(docs.Open(path)) << "delay " << delayMs;
    EXPECT_TRUE(ui.messages.empty()) << "delay " << delayMs;
    EXPECT_EQ(docs.Current()->description.str().rfind("Fassung ", 0), 0u) << "delay " << delayMs;
  }
}

TEST_F(ProjectIoTest, UntitledSaveAsksForAPath) {
  ASSERT_TRUE(docs.NewDocument());
  ui.log.clear();
  ui.savePath = DString(dir + "/n.orx");
  EXPECT_TRUE(docs.Save(false));
  // An untitled save asks first, with the untitled name as the suggested path.
  EXPECT_EQ(ui.log.front(), "ask save Unbenannt");
  ui.log.clear();
  EXPECT_TRUE(docs.Save(false));  // titled now: no question
  EXPECT_EQ(ui.log, std::vector<std::string>{"recent + " + dir + "/n.orx"});
}

// With downloads running, MayClose asks message 1041. A no keeps the document, a yes stops the
// downloads, and only a successful wait closes them and lets the document go.
TEST_F(ProjectIoTest, RunningDownloadsMayKeepTheDocumentOpen) {
  ASSERT_TRUE(docs.NewDocument());
  std::string path = dir + "/p.orx";
  ASSERT_TRUE(SaveAs(path));
  C_ProjectDoc* current = docs.Current();
  ui.downloads = true;
  struct Case {
    bool yes, waitOk, closes;
    std::vector<std::string> log;
  } cases[] = {
      {false, true, false, {"ask 1041"}},
      {true, false, false, {"ask 1041", "stop downloads"}},
      {true, true, true, {"ask 1041", "stop downloads", "downloads closed"}},
  };
  for (const Case& c : cases) {
    ui.yes = c.yes;
    ui.waitOk = c.waitOk;
    ui.log.clear();
    EXPECT_EQ(docs.MayClose(), c.closes) << "yes " << c.yes << " wait " << c.waitOk;
    EXPECT_EQ(ui.log, c.log);
    EXPECT_EQ(docs.Current(), current);
  }
  ui.yes = false;
  // Open goes through the same check, so a no keeps the current document.
  EXPECT_FALSE(docs.Open(path));
  EXPECT_EQ(docs.Current(), current);
  ui.yes = true;
  // Close with a yes leaves no current document and resets the title to the bare program name.
  EXPECT_TRUE(docs.Close());
  EXPECT_EQ(docs.Current(), nullptr);
  EXPECT_EQ(ui.title, "Orvalis");
}

TEST(ProjectIo, ShortNameAndTitle) {
  // ShortName drops the .orx extension, and a name without an extension gets a trailing
  // underscore. The title shows the file name with its extension, and an empty path gives the bare
  // name.
  struct Case {
    const char* path;
    const char* shortName;
    const char* title;
  } cases[] = {
      {"/home/u/report", "report_", "Orvalis - report"},
      {"/home/u/my.site.orx", "my.site", "Orvalis - my.site.orx"},
      {"C:\\Projekte\\p.orx", "p", "Orvalis - p.orx"},
      {"p.orx", "p", "Orvalis - p.orx"},
  };
  for (const Case& c : cases) {
    C_ProjectDoc d;
    d.SetPath(c.path);
    EXPECT_EQ(d.ShortName().str(), c.shortName) << c.path;
    EXPECT_EQ(WindowTitle("Orvalis", c.path).str(), c.title) << c.path;
  }
  EXPECT_EQ(WindowTitle("Orvalis", "").str(), "Orvalis");
}

}  // namespace
