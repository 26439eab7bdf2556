/*
 * Tests the zip export and import of a project site. The fixture builds a document with two
 * researches, linked pages and their local copies on disk. Export tests check which entries
 * ExportProject writes and in what order, and that CountExportFiles and the progress calls agree
 * with that. They also cover stopping, missing files and paths that cannot be written. Import
 * tests feed those archives back through ImportArchive, with ImportUi recording what the confirm
 * step offered, then compare unpacked bytes and modification times with the entries and check
 * whether the project was opened.
 */
#include "site/project_zip.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "research/project_doc.h"
#include "site/project_io.h"
#include "site/tests/site_fixture.h"
#include "storage/zip_options.h"
#include "storage/zip_progress.h"
#include "storage/zip_reader.h"

namespace fs = std::filesystem;

namespace {

// Answers every path prompt with an empty string and every yes/no question with yes, and keeps the
// ids of shown messages so a test can compare them.
class QuietUi : public DocumentUi {
 public:
  DString AskOpenPath(const DString&) override { return DString(); }
  DString AskSavePath(const DString&) override { return DString(); }
  bool AskYesNo(int32_t) override { return true; }
  void ShowMessage(int32_t entry, const DString&) override { shown.push_back(entry); }
  std::vector<int32_t> shown;
};

// Records the summary text and target folder offered for confirmation, then accepts or cancels as
// confirm says; progress stays null unless a test sets it.
class ImportUi : public ZipImportUi {
 public:
  bool ConfirmImport(DZipOptions& o) override {
    summary = o.summary.str();
    target = o.targetFolder.str();
    return confirm;
  }
  void ShowMessage(int32_t entry, const DString&) override { shown.push_back(entry); }
  ZipProgress* Progress() override { return progress; }
  bool confirm = true;
  std::string summary, target;
  std::vector<int32_t> shown;
  ZipProgress* progress = nullptr;
};

// Asks to stop once the last position set reaches n_; with a huge n_ it never stops but still
// records the range and the final position for checking.
class StopAt : public ZipProgress {
 public:
  explicit StopAt(int32_t n) : n_(n) {}
  void SetRange(int32_t steps) override { range = steps; }
  void SetPosition(int32_t step) override { position = step; }
  bool StopRequested() override { return position >= n_; }
  int32_t range = 0, position = 0;

 private:
  int32_t n_;
};

struct Entry {
  std::string body, comment;
  int64_t time;
};

// Reads each entry whole, at most 1 << 24 bytes, into a map keyed by entry name; a repeated name
// would overwrite the earlier one, so order, when given, is what shows the real sequence and count
// of entries.
std::map<std::string, Entry> ReadArchive(const std::string& path, std::vector<std::string>* order = nullptr) {
  std::map<std::string, Entry> out;
  ZipReader r;
  EXPECT_TRUE(r.Open(path)) << path;
  for (bool more = r.First(); more; more = r.Next()) {
    ZipEntryInfo e;
    EXPECT_TRUE(r.Current(e));
    std::string body;
    EXPECT_TRUE(r.ReadCurrentWhole(body, 1 << 24)) << e.name;
    out[e.name] = {body, e.comment, e.time};
    if (order) order->push_back(e.name);
  }
  return out;
}

class ProjectZipTest : public SiteFixture {
 protected:
  // These message ids get fixed text because entry comments and the import summary are compared
  // with these strings below.
  ProjectZipTest() : docs(ui, messages) {
    messages.Set(1013, "Projektseite");
    messages.Set(1014, "Recherche");
    messages.Set(1084, "%0 Dateien");
    messages.Set(1085, "Projekt %0");
    messages.Set(1086, "Kein Projekt");
    options.archivePath = DString(dir + "export/proj.zip");
    fs::create_directories(dir + "export");
    projects = dir + "projects";
    fs::create_directories(projects);

    // a, b and o get nodes, img is only embedded by a, map is linked from a only as a map use,
    // mail is a mailto link, and lonely has a file but no link or node.
    r1 = doc.AddResearch("http://host/dir/");
    r2 = doc.AddResearch("http://other/");
    a = doc.FindOrAdd("http://host/dir/a.htm", 0);
    b = doc.FindOrAdd("http://host/dir/b.htm", 0);
    img = doc.FindOrAdd("http://host/i.gif", 0);
    mail = doc.FindOrAdd("mailto:x@host", 12);
    map = doc.FindOrAdd("http://host/map.htm", 0);
    lonely = doc.FindOrAdd("http://host/lonely.htm", 0);
    o = doc.FindOrAdd("http://other/", 0);
    DPage* pa = doc.pages.Page(a);
    pa->content = std::make_unique<DPageContent>();
    pa->content->links.Add(std::make_unique<DLinkEntry>(b, LinkType::Hyperlink));
    pa->content->links.Add(std::make_unique<DLinkEntry>(img, LinkType::Embedded));
    pa->content->links.Add(std::make_unique<DLinkEntry>(mail, LinkType::Mail));
    pa->content->links.Add(std::make_unique<DLinkEntry>(map, LinkType::MapUse, "m"));
    DLinkNode* na = r1->AddChild(a);
    na->AddChild(b);
    r1->AddChild(b);  // b reached twice: packed once
    r2->AddChild(o);
    // Each page with a file gets a local copy whose body names its id, so entries can be told
    // apart; mail gets no file.
    for (int32_t p : {a, b, img, map, lonely, o}) WriteFile(Local(p), "page " + std::to_string(p));
    // Backdates img's access and modification time to kOld so its archive entry can be told apart
    // from files written during the test.
    struct timespec ts[2] = {{time_t(kOld), 0}, {time_t(kOld), 0}};
    utimensat(AT_FDCWD, (dir + Local(img)).c_str(), ts, 0);
    // Puts a file for every resource row under dir/res so each row has something to pack.
    res.CopyAllResFiles(dir);
  }

  // Local file path of a page with backslashes turned into slashes, the form entry names take in
  // the archive, and usable under dir.
  std::string Local(int32_t page) const {
    std::string l = site.LocalFileOf(page).str();
    std::replace(l.begin(), l.end(), '\\', '/');
    return l;
  }

  // A fixed past time in seconds since the epoch, long before any test run.
  static constexpr int64_t kOld = 1600000000;
  QuietUi ui;
  ProjectDocuments docs;
  DZipOptions options;
  std::string projects;
  DResearch *r1 = nullptr, *r2 = nullptr;
  int32_t a = 0, b = 0, img = 0, mail = 0, map = 0, lonely = 0, o = 0;
};

TEST_F(ProjectZipTest, ExportPacksWhatTheSwitchesAsk) {
  int64_t before = int64_t(std::time(nullptr));
  StopAt never(1 << 30);
  // never does not stop, so the whole export runs while the progress calls are still recorded.
  ZipExportResult result = ExportProject(site, options, ApplicationVersion(), &never);
  int64_t after = int64_t(std::time(nullptr));
  ASSERT_TRUE(result.opened);
  EXPECT_FALSE(result.stopped);
  std::vector<std::string> order;
  auto entries = ReadArchive(options.archivePath.str(), &order);
  // Expected order: project file, project page, one page per research, resource rows from 4 on,
  // then local copies as nodes and their embedded files reach them, with b once and the mailto
  // link skipped.
  std::vector<std::string> expected = {"proj.orx", "proj.htm", "proj/p" + std::to_string(r1->id) + ".htm",
                                       "proj/p" + std::to_string(r2->id) + ".htm"};
  for (int32_t row = 4; row < int32_t(res.Size()); ++row) expected.push_back("res/" + res.FileName(row).str());
  for (int32_t p : {a, b, img, o}) expected.push_back(Local(p));
  // Then the files that pages own without a node (redirect and other
  // placeholders the copy links to), in page order.
  for (int32_t p : {map, lonely}) expected.push_back(Local(p));
  // Resource rows 0 to 3 come last, after all local copies.
  for (int32_t row = 0; row < 4; ++row) expected.push_back("res/" + res.FileName(row).str());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(result.entries, int32_t(expected.size()));
  EXPECT_EQ(CountExportFiles(site, options), int32_t(expected.size()));
  // For N entries the range is N + 1 while the last position set is N.
  EXPECT_EQ(never.range, int32_t(expected.size()) + 1);
  EXPECT_EQ(never.position, int32_t(expected.size()));

  EXPECT_EQ(entries["proj.htm"].comment, "Projektseite");
  EXPECT_EQ(entries["proj/p" + std::to_string(r1->id) + ".htm"].comment, "Recherche");
  EXPECT_EQ(entries["proj.orx"].comment, "");
  EXPECT_EQ(entries[Local(a)].body, "page " + std::to_string(a));
  EXPECT_EQ(entries[Local(img)].time, kOld);  // local copies keep their own date
  for (const char* generated : {"proj.orx", "proj.htm"}) {
    // Generated entries are dated at export time; the lower bound leaves two seconds of slack
    // below the time read before the export.
    EXPECT_GE(entries[generated].time, before - 2) << generated;
    EXPECT_LE(entries[generated].time, after) << generated;
  }
  // The header compared is 20 bytes whose last byte is a NUL, so the expected string is built with
  // an explicit length.
  EXPECT_EQ(entries["proj.orx"].body.substr(0, 20), std::string("Orvalis 1.0 HDM 1.0\0", 20));
  // The packed project page must match, byte for byte, the one the export left in the project
  // folder.
  EXPECT_EQ(entries["proj.htm"].body, Read("proj.htm"));
  // No temporary project file is left behind.
  EXPECT_FALSE(fs::exists(dir + "proj.orx"));
}

TEST_F(ProjectZipTest, ExportPacksTheFilesOfStyleSheets) {
  // a uses a style sheet that imports another (which imports the first
  // again) and both load images: all go with a.
  const int32_t sheet = doc.FindOrAdd("http://host/css/s.css", 0);
  const int32_t imported = doc.FindOrAdd("http://host/css/t.css", 0);
  const int32_t bg = doc.FindOrAdd("http://host/img/bg.png", 0);
  const int32_t font = doc.FindOrAdd("http://host/f.woff", 0);
  doc.pages.Page(a)->content->links.Add(std::make_unique<DLinkEntry>(sheet, LinkType::Embedded));
  // Replaces a page's content with embedded links to the given pages; sheet and imported link to
  // each other, so collecting them must end on the cycle and still reach bg and font.
  auto links = [&](int32_t page, std::vector<int32_t> to) {
    DPage* p = doc.pages.Page(page);
    p->content = std::make_unique<DPageContent>();
    for (int32_t t : to) p->content->links.Add(std::make_unique<DLinkEntry>(t, LinkType::Embedded));
  };
  links(sheet, {imported, bg});
  links(imported, {sheet, font});
  for (int32_t p : {sheet, imported, bg, font}) WriteFile(Local(p), "file " + std::to_string(p));
  StopAt never(1 << 30);
  ASSERT_TRUE(ExportProject(site, options, ApplicationVersion(), &never).opened);
  auto entries = ReadArchive(options.archivePath.str());
  for (int32_t p : {sheet, imported, bg, font}) {
    ASSERT_TRUE(entries.count(Local(p))) << Local(p);
    EXPECT_EQ(entries[Local(p)].body, "file " + std::to_string(p));
  }
}

TEST_F(ProjectZipTest, ContentSwitches) {
  // The project switch adds only proj.orx; local copies bring the six page files plus resource
  // rows 0 to 3; map pages bring proj.htm, the two research pages, rows 4 onward and rows 0 to 3
  // as well.
  struct Case {
    bool project, pages, copies;
    size_t entries;
  } cases[] = {
      {false, false, false, 0},
      {true, false, false, 1},
      {false, false, true, 6 + 4},                     // copies and res 0..3
      {false, true, false, 3 + (res.Size() - 4) + 4},  // 3 pages, res 4.., res 0..3
  };
  for (const Case& c : cases) {
    options.includeProject = c.project;
    options.includeMapPages = c.pages;
    options.includeLocalCopies = c.copies;
    // Removing the old archive first means the entries read back come only from this run.
    fs::remove(options.archivePath.str());
    ZipExportResult r = ExportProject(site, options, ApplicationVersion());
    ASSERT_TRUE(r.opened);
    auto entries = ReadArchive(options.archivePath.str());
    EXPECT_EQ(entries.size(), c.entries) << c.project << c.pages << c.copies;
    EXPECT_EQ(CountExportFiles(site, options), int32_t(c.entries)) << c.project << c.pages << c.copies;
    ZipArchiveScan scan;
    EXPECT_TRUE(ScanArchive(options.archivePath.str(), scan));  // an empty archive reads as well
    EXPECT_EQ(scan.entries, int32_t(c.entries));
  }
}

TEST_F(ProjectZipTest, StoppedExportIsAValidArchive) {
  StopAt stop(2);  // asked while the project file was added
  ZipExportResult r = ExportProject(site, options, ApplicationVersion(), &stop);
  // Stopping once position 2 is reached leaves only the project file in the archive.
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.entries, 1);
  std::vector<std::string> order;
  ReadArchive(options.archivePath.str(), &order);
  EXPECT_EQ(order, std::vector<std::string>{"proj.orx"});
  // When the unzip tool is installed, its test mode checks that the cut-short archive is still
  // complete and readable.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    std::string cmd = "unzip -tq '" + options.archivePath.str() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // A stop at position 8 leaves seven entries, again one fewer than the stop position.
  StopAt later(8);
  r = ExportProject(site, options, ApplicationVersion(), &later);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(ReadArchive(options.archivePath.str()).size(), 7u);
}

TEST_F(ProjectZipTest, UnreadableFilesAreSkippedSilently) {
  // Only local copies are packed: six page files and rows 0 to 3 make ten planned files, and
  // removing b's copy and row 0 leaves eight to write.
  options.includeProject = false;
  options.includeMapPages = false;
  fs::remove(dir + Local(b));
  fs::remove(dir + "res/" + res.FileName(0).str());
  ZipExportResult r = ExportProject(site, options, ApplicationVersion());
  auto entries = ReadArchive(options.archivePath.str());
  EXPECT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.count(Local(b)), 0u);
  EXPECT_EQ(r.steps, 10);  // every planned file takes its progress step
  EXPECT_EQ(CountExportFiles(site, options), 10);
}

TEST_F(ProjectZipTest, ExportCommandNamesTheArchiveAndCounts) {
  // Records the archive path and file count offered for confirmation and refuses at first, so no
  // archive may be written.
  struct Ui : ZipExportUi {
    bool ConfirmExport(DZipOptions& o, int32_t n) override {
      path = o.archivePath.str();
      count = n;
      return confirm;
    }
    bool confirm = false;
    std::string path;
    int32_t count = -1;
  } eui;
  // The folder is passed without a trailing slash here and with one below; both must give
  // export/proj.zip.
  ZipExportCommandResult r = ExportCommand(site, dir + "export", options, eui, ApplicationVersion());
  EXPECT_FALSE(r.done);
  EXPECT_EQ(eui.path, dir + "export/proj.zip");
  EXPECT_EQ(eui.count, CountExportFiles(site, options));
  EXPECT_FALSE(fs::exists(dir + "export/proj.zip"));
  eui.confirm = true;
  r = ExportCommand(site, dir + "export/", options, eui, ApplicationVersion());
  EXPECT_TRUE(r.done);
  // A confirmed run writes exactly as many entries as the count shown.
  EXPECT_EQ(r.run.entries, eui.count);
  EXPECT_TRUE(fs::exists(dir + "export/proj.zip"));
}

TEST_F(ProjectZipTest, ArchiveCannotBeCreated) {
  // Folders that do not exist are not created, so the archive cannot be opened.
  options.archivePath = DString(dir + "no/such/folder/p.zip");
  EXPECT_FALSE(ExportProject(site, options, ApplicationVersion()).opened);
  EXPECT_FALSE(TestArchivePath(options.archivePath.view()));
  // TestArchivePath succeeds for a writable folder and leaves no file behind.
  EXPECT_TRUE(TestArchivePath(dir + "export/test.zip"));
  EXPECT_FALSE(fs::exists(dir + "export/test.zip"));
  // The archive path joins the given folder with the project name and .zip.
  EXPECT_EQ(ExportArchivePathFor(doc, "/home/u/Orvalis").str(), "/home/u/Orvalis/proj.zip");
}

TEST_F(ProjectZipTest, ExportThenImportGivesTheSameFilesAndAnOpenProject) {
  ASSERT_TRUE(ExportProject(site, options, ApplicationVersion()).opened);
  // The exported archive must also pass unzip's own test when that tool is present.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    std::string cmd = "unzip -tq '" + options.archivePath.str() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  auto entries = ReadArchive(options.archivePath.str());
  ImportUi iui;
  DZipOptions in;
  // Default import options, which here open the imported project in docs afterwards.
  ZipImportResult r = ImportArchive(options.archivePath.str(), projects, in, iui, &docs, messages);
  ASSERT_TRUE(r.done);
  // The target folder is named after the archive: proj.zip gives projects/proj.
  EXPECT_EQ(iui.target, projects + "/proj");
  // The summary joins the fixture's message texts, with %0 replaced by the entry count and then by
  // the project file name, one line each.
  EXPECT_EQ(iui.summary, std::to_string(entries.size()) + " Dateien\nProjekt proj.orx\n");
  EXPECT_EQ(r.unpack.written, int32_t(entries.size()));
  for (const auto& [name, e] : entries) {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(projects + "/proj/" + name, out)) << name;
    EXPECT_EQ(out, e.body) << name;
    struct stat st;
    ASSERT_EQ(::stat((projects + "/proj/" + name).c_str(), &st), 0);
    // Unpacked files take the date stored in their entry, so img keeps kOld.
    EXPECT_EQ(int64_t(st.st_mtime), e.time) << name;
  }
  EXPECT_TRUE(r.projectOpened);
  ASSERT_NE(docs.Current(), nullptr);
  EXPECT_EQ(docs.Current()->Path().str(), projects + "/proj/proj.orx");
  // The opened project matches the exported one in page count and has both researches.
  EXPECT_EQ(docs.Current()->pages.Size(), doc.pages.Size());
  EXPECT_EQ(docs.Current()->Researches().size(), 2u);
  // The local copy is where the imported project looks for it.
  SiteContext back(*docs.Current(), res, messages);
  std::string local = back.LocalFileOf(a).str();
  std::replace(local.begin(), local.end(), '\\', '/');
  std::string folder = back.ProjectFolder().str();
  std::replace(folder.begin(), folder.end(), '\\', '/');
  EXPECT_TRUE(fs::exists(folder + local)) << folder + local;
}

TEST_F(ProjectZipTest, SecondImportKeepsNewerLocalChanges) {
  ASSERT_TRUE(ExportProject(site, options, ApplicationVersion()).opened);
  ImportUi iui;
  DZipOptions in;
  // The project is not opened here, so docs may be null in these imports.
  in.openAfterImport = false;
  ASSERT_TRUE(ImportArchive(options.archivePath.str(), projects, in, iui, nullptr, messages).done);
  // img's entry is dated kOld, so writing it now makes the unpacked file newer than its entry.
  std::string changed = projects + "/proj/" + Local(img);
  {
    std::ofstream(changed, std::ios::binary | std::ios::trunc) << "edited";
  }  // modification time now, after the entry's date
  in.keepNewerFiles = true;
  ZipImportResult r = ImportArchive(options.archivePath.str(), projects, in, iui, nullptr, messages);
  // Only the edited file counts, since every other unpacked file carries exactly its entry's date.
  EXPECT_EQ(r.unpack.keptNewer, 1);
  std::string out;
  ReadWholeFile(changed, out);
  EXPECT_EQ(out, "edited");
  // Without keepNewerFiles the archive's copy replaces the edit.
  in.keepNewerFiles = false;
  ImportArchive(options.archivePath.str(), projects, in, iui, nullptr, messages);
  ReadWholeFile(changed, out);
  EXPECT_EQ(out, "page " + std::to_string(img));
}

TEST_F(ProjectZipTest, ImportWithoutProjectCancelAndFailure) {
  options.includeProject = false;
  ASSERT_TRUE(ExportProject(site, options, ApplicationVersion()).opened);
  // A name with several dots: site.backup.zip must give the target folder projects/site.
  std::string archive = dir + "export/site.backup.zip";
  fs::rename(options.archivePath.str(), archive);
  ImportUi iui;
  DZipOptions in;
  ZipImportResult r = ImportArchive(archive, projects, in, iui, &docs, messages);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(iui.target, projects + "/site");
  // An archive without a project file says so in the summary and opens nothing.
  EXPECT_NE(iui.summary.find("\nKein Projekt\n"), std::string::npos);
  EXPECT_FALSE(r.projectOpened);
  EXPECT_EQ(docs.Current(), nullptr);

  iui.confirm = false;
  // The folder is removed first so its absence after the cancelled import shows nothing was
  // unpacked.
  fs::remove_all(projects + "/site");
  r = ImportArchive(archive, projects, in, iui, &docs, messages);
  EXPECT_FALSE(r.done);
  EXPECT_FALSE(fs::exists(projects + "/site"));

  // A file that is not a zip fails with message 1017; shown holds only that id, so the earlier
  // imports showed no messages.
  WriteFile("export/broken.zip", "not a zip");
  r = ImportArchive(dir + "export/broken.zip", projects, in, iui, &docs, messages);
  EXPECT_FALSE(r.done);
  EXPECT_EQ(iui.shown, std::vector<int32_t>{1017});
}

TEST_F(ProjectZipTest, StoppedImportDoesNotOpenTheProject) {
  ASSERT_TRUE(ExportProject(site, options, ApplicationVersion()).opened);
  ImportUi iui;
  // Stopping at position 2 leaves two files written and the project not opened.
  StopAt stop(2);
  iui.progress = &stop;
  DZipOptions in;
  ZipImportResult r = ImportArchive(options.archivePath.str(), projects, in, iui, &docs, messages);
  EXPECT_TRUE(r.unpack.stopped);
  EXPECT_EQ(r.unpack.written, 2);
  EXPECT_FALSE(r.projectOpened);
  EXPECT_EQ(docs.Current(), nullptr);
  // The progress range equals the entry count from the archive scan.
  EXPECT_EQ(stop.range, r.scan.entries);
}

}  // namespace
