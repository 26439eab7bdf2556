// export and import of orvalis-cli on a small site mirrored from a server on
// 127.0.0.1.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/cli.h"
#include "base/byte_stream.h"
#include "platform/http/http_session.h"
#include "storage/zip_writer.h"
#include "web/net/tests/test_http_server.h"

namespace {

namespace fs = std::filesystem;

// Serves a four-file site under /s/ from a local test server: three linked pages and one image.
class SmallSite {
 public:
  SmallSite() {
    Page("/s/index.htm",
         "<html><head><title>Start</title></head><body>\n"
         "<a href=\"a.htm\">a</a> <a href=\"sub/b.htm\">b</a> <img src=\"pic.gif\">\n"
         "</body></html>");
    Page("/s/a.htm", "<html><body>A <a href=\"sub/b.htm\">b</a></body></html>");
    Page("/s/sub/b.htm", "<html><body>B <a href=\"../index.htm\">home</a></body></html>");
    // The length 10 is given explicitly so the zero bytes inside the literal stay in the body;
    // without it the string would end at the first NUL.
    Page("/s/pic.gif", std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif");
    // A failed start is reported as a test failure, but construction still finishes.
    EXPECT_TRUE(server_.Start());
  }
  ~SmallSite() {
    // Open client connections are closed before the server stops, so the shutdown does not wait on
    // kept-alive sockets.
    InternetSession::Program().CloseAllConnections();
    server_.Stop();
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }

 private:
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html") {
    // body and type are captured by value because the handler runs long after Page returns.
    server_.Server().Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, type);
    });
  }
  TestHttpServer server_;
};

struct CliRun {
  // -1 marks a run whose result was never set.
  int rc = -1;
  std::string out;
  std::string err;
};

// Runs the CLI in-process and captures both streams. live is passed through as RunCli's last
// argument; ProgressLineCountsTheFiles sets it to get the terminal progress line.
CliRun Cli(const std::vector<std::string>& args, bool live = false) {
  CliRun r;
  char *outBuf = nullptr, *errBuf = nullptr;
  size_t outLen = 0, errLen = 0;
  FILE* out = open_memstream(&outBuf, &outLen);
  FILE* err = open_memstream(&errBuf, &errLen);
  r.rc = RunCli(args, out, err, live);
  // open_memstream updates outBuf and outLen only on flush or close, so both streams are closed
  // before the buffers are read.
  std::fclose(out);
  std::fclose(err);
  r.out.assign(outBuf, outLen);
  r.err.assign(errBuf, errLen);
  // The memstream buffers were allocated by the C library and must be released with free.
  free(outBuf);
  free(errBuf);
  return r;
}

// Builds the failure message: the command line, the exit code and both outputs.
std::string Show(const std::vector<std::string>& args, const CliRun& r) {
  std::string s = "orvalis-cli";
  for (const auto& a : args) s += " " + a;
  return s + "\n-> " + std::to_string(r.rc) + "\nout: " + r.out + "\nerr: " + r.err;
}

// Every regular file below folder by its relative path, with its content;
// the project files (*.orx) only by name.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::string bytes;
    if (e.path().extension() != ".orx") ReadWholeFile(e.path().string(), bytes);
    // Keys are relative paths, so two folders can be compared entry by entry.
    files[fs::relative(e.path(), folder).string()] = bytes;
  }
  return files;
}

// Changes the current folder for the length of a scope.
class InFolder {
 public:
  // The folder is created first because changing into a missing folder throws.
  explicit InFolder(const std::string& folder) : previous_(fs::current_path()) {
    fs::create_directories(folder);
    fs::current_path(folder);
  }
  ~InFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

class CliExportImportTest : public ::testing::Test {
 protected:
  // Each test gets its own temp folder holding a fresh mirror of SmallSite as project_, and SetUp
  // checks that site.orx was written.
  void SetUp() override {
    char pattern[] = "/tmp/orvalis_zipcli_XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    project_ = dir_ + "/site";
    const std::vector<std::string> mirror{"mirror", web_.Url("/s/index.htm"), project_};
    const CliRun r = Cli(mirror);
    ASSERT_EQ(r.rc, kCliOk) << Show(mirror, r);
    ASSERT_TRUE(fs::exists(project_ + "/site.orx"));
  }
  void TearDown() override {
    // dir_ stays empty when mkdtemp failed, so the length check keeps TearDown from deleting
    // anything in that case.
    if (dir_.size() > 10) fs::remove_all(dir_);
  }

  CliRun Expect(const std::vector<std::string>& args, int rc) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.rc, rc) << Show(args, r);
    return r;
  }

  // Built with the fixture, so the server is already serving when SetUp mirrors from it.
  SmallSite web_;
  std::string dir_;
  std::string project_;
};

TEST_F(CliExportImportTest, ExportedProjectImportsWithTheSameFilesAndTree) {
  const std::string archive = dir_ + "/out/site.zip";
  fs::create_directories(dir_ + "/out");
  CliRun r = Expect({"export", project_, archive}, kCliOk);
  EXPECT_NE(r.out.find("Fertig: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("gepackt"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::is_regular_file(archive));

  const std::string copy = dir_ + "/copy";
  r = Expect({"import", archive, copy}, kCliOk);
  EXPECT_NE(r.out.find("Das Archiv enthält"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Projektdatei: site.orx"), std::string::npos) << r.out;
  // The import is expected to report the full path of the opened project file.
  EXPECT_NE(r.out.find("Projekt: " + copy + "/site.orx"), std::string::npos) << r.out;

  // The same files with the same contents, the project file included.
  const auto original = FilesBelow(project_);
  const auto imported = FilesBelow(copy);
  // A lower bound on the file count keeps an almost empty mirror from passing the comparisons
  // below.
  EXPECT_GT(original.size(), 5u);
  for (const auto& [name, bytes] : original) {
    auto it = imported.find(name);
    if (it == imported.end())
      ADD_FAILURE() << "not imported: " << name;
    else
      EXPECT_EQ(it->second, bytes) << name;
  }
  // The reverse check catches files that the import made up.
  for (const auto& [name, bytes] : imported)
    EXPECT_TRUE(original.count(name)) << "imported but not in the project: " << name;

  // The imported project opens: its tree equals the original's.
  const CliRun treeOriginal = Expect({"tree", project_}, kCliOk);
  const CliRun treeImported = Expect({"tree", copy}, kCliOk);
  // The tree is printed from each project file, so equal output shows that the imported project
  // opens to the same state.
  EXPECT_EQ(treeImported.out, treeOriginal.out);
  EXPECT_NE(treeImported.out.find("/s/sub/b.htm (gespeichert)"), std::string::npos) << treeImported.out;

  // A .orx path names the project as well as its folder does.
  Expect({"export", copy + "/site.orx", dir_ + "/out/again.zip"}, kCliOk);
}

// On a terminal both commands rewrite one progress line in place, count up
// to the number of files packed or unpacked and clear the line at the end.
TEST_F(CliExportImportTest, ProgressLineCountsTheFiles) {
  const std::string archive = dir_ + "/live.zip";
  struct Case {
    std::vector<std::string> args;
    std::string label;
    std::regex summary;
  };
  const std::vector<Case> cases = {
      {{"export", project_, archive}, "Export", std::regex("Fertig: (\\d+) Dateien in ")},
      {{"import", archive, dir_ + "/unpacked"}, "Import", std::regex("Fertig: (\\d+) Dateien nach ")},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli(c.args, true);
    ASSERT_EQ(r.rc, kCliOk) << Show(c.args, r);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, c.summary)) << Show(c.args, r);
    // The file total is taken from the closing summary; every progress step must name the same
    // total.
    const int files = std::stoi(m[1]);
    ASSERT_GT(files, 3) << Show(c.args, r);
    // Each step starts with a carriage return, which is how the line is rewritten in place.
    const std::regex step("\r" + c.label + ": (\\d+) von (\\d+) Dateien");
    int last = -1, steps = 0;
    for (auto it = std::sregex_iterator(r.err.begin(), r.err.end(), step); it != std::sregex_iterator(); ++it) {
      const int at = std::stoi((*it)[1]);
      EXPECT_EQ(std::stoi((*it)[2]), files) << Show(c.args, r);
      // Counts may repeat but must never go down.
      EXPECT_GE(at, last) << Show(c.args, r);
      last = at;
      ++steps;
    }
    EXPECT_GT(steps, 1) << Show(c.args, r);
    EXPECT_EQ(last, files) << Show(c.args, r);
    ASSERT_FALSE(r.err.empty());
    // The last byte on err being a carriage return shows the line was cleared at the end.
    EXPECT_EQ(r.err.back(), '\r') << "line not cleared: " << Show(c.args, r);
    // Without a terminal there is no progress line.
    if (c.label == "Export") {
      const std::vector<std::string> again{"export", project_, dir_ + "/quiet.zip"};
      // A non-live run (live false) must write no carriage return at all.
      EXPECT_EQ(Expect(again, kCliOk).err.find('\r'), std::string::npos);
    }
  }
}

TEST_F(CliExportImportTest, DefaultArchiveAndTargetFolderFollowTheCurrentFolder) {
  {
    InFolder here(dir_ + "/exports");
    // Without a target, export writes site.zip into the current folder.
    Expect({"export", project_}, kCliOk);
  }
  ASSERT_TRUE(fs::is_regular_file(dir_ + "/exports/site.zip"));
  fs::rename(dir_ + "/exports/site.zip", dir_ + "/exports/site.backup.zip");
  // A copy with no extension checks that import accepts an archive whatever its file name.
  fs::copy_file(dir_ + "/exports/site.backup.zip", dir_ + "/exports/site");
  {
    InFolder here(dir_ + "/imports");
    Expect({"import", dir_ + "/exports/site.backup.zip"}, kCliOk);
    // The test expects the first import in imports/site and the second in imports/site-e.
    Expect({"import", dir_ + "/exports/site"}, kCliOk);
  }
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/imports/site/site.orx"));
  EXPECT_TRUE(fs::is_regular_file(dir_ + "/imports/site-e/site.orx"));
  Expect({"tree", dir_ + "/imports/site"}, kCliOk);
}

TEST_F(CliExportImportTest, ExistingFilesAreKeptUnlessAsked) {
  const std::string archive = dir_ + "/site.zip";
  Expect({"export", project_, archive}, kCliOk);
  const auto before = fs::file_size(archive);
  // An existing archive is replaced only with --force.
  CliRun r = Expect({"export", project_, archive}, kCliBadArguments);
  EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
  Expect({"export", project_, archive, "--force", "--no-local", "--no-pages"}, kCliOk);
  // --no-local and --no-pages leave parts out, so the forced archive must be smaller than the
  // first.
  EXPECT_LT(fs::file_size(archive), before);
  // The full archive is written again because the import below needs the pages.
  Expect({"export", project_, archive, "--force"}, kCliOk);

  // A file changed after the export survives a second import; --overwrite
  // brings the archive's version back.
  const std::string copy = dir_ + "/copy";
  Expect({"import", archive, copy}, kCliOk);
  std::string page;
  // The page is found by its name suffix, since its folder in the project is not fixed by the
  // test.
  for (const auto& [name, bytes] : FilesBelow(copy))
    if (name.size() > 6 && name.substr(name.size() - 5) == "a.htm") page = copy + "/" + name;
  ASSERT_FALSE(page.empty());
  std::string original;
  ASSERT_TRUE(ReadWholeFile(page, original));
  // The write below resets the time stamp, so it is set an hour ahead again afterwards; the page
  // then counts as newer than its archive entry.
  fs::last_write_time(page, fs::file_time_type::clock::now() + std::chrono::hours(1));
  { std::ofstream(page, std::ios::trunc) << "changed"; }
  fs::last_write_time(page, fs::file_time_type::clock::now() + std::chrono::hours(1));
  r = Expect({"import", archive, copy}, kCliOk);
  EXPECT_NE(r.out.find("neuere Dateien behalten"), std::string::npos) << r.out;
  std::string now;
  ASSERT_TRUE(ReadWholeFile(page, now));
  EXPECT_EQ(now, "changed");
  // --overwrite replaces even the newer file, so the archive's content comes back.
  Expect({"import", archive, copy, "--overwrite"}, kCliOk);
  ASSERT_TRUE(ReadWholeFile(page, now));
  EXPECT_EQ(now, original);
}

TEST_F(CliExportImportTest, BadArchivesAndArgumentsGiveExitTwoWithAMessage) {
  const std::string bad = dir_ + "/bad.zip";
  { std::ofstream(bad) << "this is no zip archive"; }
  // A failed open must not leave the target folder behind.
  CliRun r = Expect({"import", bad, dir_ + "/t"}, kCliBadArguments);
  EXPECT_NE(r.err.find("Das Archiv konnte nicht geöffnet werden."), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ + "/t"));

  { std::ofstream(dir_ + "/plain") << "x"; }
  fs::create_directories(dir_ + "/noproject");
  fs::create_directories(dir_ + "/two");
  { std::ofstream(dir_ + "/two/a.orx") << "x"; }
  { std::ofstream(dir_ + "/two/b.orx") << "x"; }
  { std::ofstream(dir_ + "/broken.orx") << "not a project"; }
  // A valid archive is needed so the import cases fail on their arguments and not on the archive.
  Expect({"export", project_, dir_ + "/ok.zip"}, kCliOk);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"export"}, "export erwartet"},
      {{"export", project_, dir_ + "/x.zip", "extra"}, "export erwartet"},
      {{"export", project_, "--bogus"}, "Unbekannte Option"},
      {{"export", dir_ + "/none"}, "gibt es nicht"},
      {{"export", dir_ + "/plain"}, "weder eine Projektdatei"},
      {{"export", dir_ + "/noproject"}, "keine Projektdatei"},
      {{"export", dir_ + "/two"}, "mehrere Projektdateien"},
      {{"export", dir_ + "/broken.orx", dir_ + "/y.zip"}, "Das Projekt konnte nicht geöffnet werden"},
      {{"export", project_, dir_}, "ist ein Ordner"},
      {{"export", project_, dir_ + "/missing/dir/z.zip"}, "nicht angelegt werden"},
      {{"import"}, "import erwartet"},
      {{"import", dir_ + "/ok.zip", dir_ + "/a", "extra"}, "import erwartet"},
      {{"import", dir_ + "/ok.zip", "--bogus"}, "Unbekannte Option"},
      {{"import", dir_ + "/nothing.zip"}, "Das Archiv konnte nicht geöffnet werden."},
      {{"import", dir_ + "/ok.zip", dir_ + "/plain"}, "ist eine Datei"},
  };
  for (const Case& c : cases) {
    r = Expect(c.args, kCliBadArguments);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << Show(c.args, r);
  }
  // The broken project is refused before any archive is created.
  EXPECT_FALSE(fs::exists(dir_ + "/y.zip"));
}

TEST_F(CliExportImportTest, ArchiveWithoutProjectUnpacksWithoutOpening) {
  const std::string archive = dir_ + "/pages.zip";
  // --no-project leaves out the project file but keeps the pages.
  Expect({"export", project_, archive, "--no-project"}, kCliOk);
  const CliRun r = Expect({"import", archive, dir_ + "/pages"}, kCliOk);
  EXPECT_NE(r.out.find("Das Archiv enthält keine Projektdatei."), std::string::npos) << r.out;
  // With no project file in the archive, import prints no project path.
  EXPECT_EQ(r.out.find("Projekt: "), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ + "/pages/site.orx"));
  EXPECT_TRUE(fs::exists(dir_ + "/pages/site.htm"));
}

TEST_F(CliExportImportTest, EntriesLeavingTheTargetAreSkippedWithExitOne) {
  const std::string archive = dir_ + "/evil.zip";
  {
    ZipWriter zip;
    ASSERT_TRUE(zip.Open(archive));
    ASSERT_TRUE(zip.AddEntry("ok.txt", "fine", ZipWriter::kUnknownTime));
    // The second entry's name climbs out of the target folder.
    ASSERT_TRUE(zip.AddEntry("../escaped.txt", "bad", ZipWriter::kUnknownTime));
    ASSERT_TRUE(zip.Close());
  }
  // The skipped entry turns the result into kCliPagesFailed, while valid entries are still
  // extracted.
  const CliRun r = Expect({"import", archive, dir_ + "/target"}, kCliPagesFailed);
  EXPECT_NE(r.out.find("1 Einträge mit unzulässigem Namen"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(dir_ + "/target/ok.txt"));
  // The escaping name must not produce a file next to the target.
  EXPECT_FALSE(fs::exists(dir_ + "/escaped.txt"));
}

TEST_F(CliExportImportTest, UnzipAcceptsTheArchive) {
  // The test is skipped when the unzip tool cannot be found.
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  const std::string archive = dir_ + "/site.zip";
  Expect({"export", project_, archive}, kCliOk);
  // unzip -tq tests every entry quietly; exit status 0 means it found no errors.
  const std::string command = "unzip -tq '" + archive + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
