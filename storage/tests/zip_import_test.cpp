/*
 * Tests the archive writer, reader, scanner and unpacker together. Archives are built with
 * ZipWriter or directly through minizip, then read back, scanned or unpacked into a per-test
 * temporary folder and checked byte by byte. Some tests patch header bytes of a written archive to
 * fake sizes. Others steer UnpackArchive with a fake free-space function or a ZipProgress
 * subclass. The fixture makes a fresh folder for each test and removes it afterwards, so tests
 * share no files.
 */
#include "storage/zip_import.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/message_table.h"
#include "storage/zip_paths.h"
#include "storage/zip_progress.h"
#include "storage/zip_reader.h"
#include "storage/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, with the archive path at its top and the unpack target
// two levels down, so the target and its parent do not exist until a test or the unpacker creates
// them.
class ZipImportTest : public ::testing::Test {
 protected:
  ZipImportTest() {
    char tmpl[] = "/tmp/orvalis_zip_XXXXXX";
    // mkdtemp fills in the XXXXXX of tmpl in place and returns tmpl; dir copies it before tmpl
    // goes out of scope.
    dir = mkdtemp(tmpl);
    archive = dir + "/a.zip";
    target = dir + "/out/target";
  }
  // remove_all deletes symbolic links themselves, not what they point to, so links made by the
  // hostile-archive test are cleaned up without following them.
  ~ZipImportTest() override { fs::remove_all(dir); }

  static std::string Read(const std::string& p) {
    std::string out;
    // A marker instead of an empty string, so a missing file never equals an expected empty body
    // and shows its path in the failure message.
    if (!ReadWholeFile(p, out)) return "<missing " + p + ">";
    return out;
  }
  static void Write(const std::string& p, const std::string& bytes) {
    fs::create_directories(fs::path(p).parent_path());
    // Creates missing parent folders and truncates, so rewriting a patched archive replaces the
    // old bytes entirely.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  static int64_t MTime(const std::string& p) {
    struct stat st;
    // -1 for a missing file, which differs from every time the tests expect.
    return ::stat(p.c_str(), &st) == 0 ? int64_t(st.st_mtime) : -1;
  }
  // Every path below root, relative, sorted.
  static std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    if (!fs::exists(root)) return out;
    // The iterator does not descend into linked directories. Only real folders get a trailing "/",
    // so a real folder "link/" can be told apart from a link "pre".
    for (auto& e : fs::recursive_directory_iterator(root))
      out.push_back(e.path().lexically_relative(root).string() +
                    (e.is_directory() && !e.is_symlink() ? "/" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string dir, archive, target;
};

constexpr int64_t kTime = 1700000000;  // 2023-11-14, a whole second

// Backslashes in written names come back as slashes, an unknown time comes back as INT64_MIN, and
// comments stay per entry.
TEST_F(ZipImportTest, WriterAndReaderAgreeOnNamesBytesAndDates) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  std::string big(300000, 'x');
  // Every seventh byte varies, so the body is not one repeated byte and deflate has real work to
  // do.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = char(i);
  ASSERT_TRUE(w.AddEntry("proj.orx", "HDM", kTime));
  ASSERT_TRUE(w.AddEntry("http\\host\\a.htm", big, kTime + 2, "Kommentar"));
  ASSERT_TRUE(w.AddEntry("empty.txt", "", ZipWriter::kUnknownTime));
  ASSERT_TRUE(w.Close());
  EXPECT_EQ(w.EntryCount(), 3);

  ZipReader r;
  ASSERT_TRUE(r.Open(archive));
  std::vector<ZipEntryInfo> infos;
  std::vector<std::string> bodies;
  for (bool more = r.First(); more; more = r.Next()) {
    ZipEntryInfo e;
    ASSERT_TRUE(r.Current(e));
    std::string body;
    EXPECT_TRUE(r.ReadCurrentWhole(body, 1 << 20)) << e.name;
    infos.push_back(e);
    bodies.push_back(body);
  }
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].name, "proj.orx");
  EXPECT_EQ(infos[1].name, "http/host/a.htm");
  EXPECT_EQ(infos[1].comment, "Kommentar");
  EXPECT_EQ(infos[0].comment, "");
  EXPECT_EQ(infos[0].time, kTime);
  EXPECT_EQ(infos[1].time, kTime + 2);
  EXPECT_EQ(infos[2].time, INT64_MIN);
  EXPECT_EQ(bodies[0], "HDM");
  EXPECT_EQ(bodies[1], big);
  EXPECT_EQ(bodies[2], "");
  EXPECT_EQ(infos[1].size, big.size());
  EXPECT_FALSE(infos[1].isSymlink);
  // An entry larger than the limit is refused, not cut.
  ASSERT_TRUE(r.First() && r.Next());
  std::string out = "keep";
  EXPECT_FALSE(r.ReadCurrentWhole(out, 1000));
  EXPECT_EQ(out, "keep");
}

TEST_F(ZipImportTest, UnzipAcceptsTheArchive) {
  // Skipped rather than failed when the unzip tool is not on the path.
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip not installed";
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("res\\page.gif", "GIF89a", kTime, "c"));
  ASSERT_TRUE(w.AddEntry("p.orx", std::string(5000, 'a'), kTime));
  ASSERT_TRUE(w.Close());
  // -t decompresses and checks every entry; exit status 0 means it found no error.
  std::string cmd = "unzip -tq '" + archive + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  // -Z1 lists only the entry names, one per line, in archive order; the backslash name must appear
  // with slashes.
  std::string list = "unzip -Z1 '" + archive + "' > '" + dir + "/list.txt'";
  ASSERT_EQ(std::system(list.c_str()), 0);
  EXPECT_EQ(Read(dir + "/list.txt"), "res/page.gif\np.orx\n");
}

TEST_F(ZipImportTest, EntriesAreMarkedAsUtf8) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("Karte\\\xC3\x9C" "bersicht.htm", "<html>", kTime,
                         "Projekt\xC3\xBC" "bersicht"));
  ASSERT_TRUE(w.AddEntry("plain.txt", "x", kTime));
  ASSERT_TRUE(w.Close());
  const std::string bytes = Read(archive);
  // Reads a little-endian 16-bit field at the given offset.
  auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
  // General purpose bit 11 in every local header (PK\3\4, flags at +6) and
  // every central directory header (PK\1\2, flags at +8).
  int local = 0, central = 0;
  // The bound keeps the flag read at i+8 and i+9 inside the buffer.
  for (size_t i = 0; i + 10 < bytes.size(); ++i) {
    if (bytes.compare(i, 4, "PK\x03\x04") == 0) {
      ++local;
      EXPECT_NE(u16(i + 6) & 0x0800u, 0u) << "local header at " << i;
    } else if (bytes.compare(i, 4, "PK\x01\x02") == 0) {
      ++central;
      EXPECT_NE(u16(i + 8) & 0x0800u, 0u) << "central header at " << i;
    }
  }
  // Both entries carry the flag, including the plain ASCII one.
  EXPECT_EQ(local, 2);
  EXPECT_EQ(central, 2);
  ZipReader r;
  ASSERT_TRUE(r.Open(archive));
  ASSERT_TRUE(r.First());
  ZipEntryInfo info;
  ASSERT_TRUE(r.Current(info));
  EXPECT_EQ(info.name, "Karte/\xC3\x9C" "bersicht.htm");
  EXPECT_EQ(info.comment, "Projekt\xC3\xBC" "bersicht");
}

// The directory entry "res/" becomes a folder but is not counted in written, so three entries give
// written 2.
TEST_F(ZipImportTest, UnpackWritesFilesWithTheirDates) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("proj.orx", "project", kTime));
  ASSERT_TRUE(w.AddEntry("http\\host\\dir\\_index.htm", "<html>", kTime + 60));
  ASSERT_TRUE(w.AddEntry("res/", "", kTime));
  ASSERT_TRUE(w.Close());
  // The target is passed with a trailing slash to show that form is accepted.
  ZipUnpackResult r = UnpackArchive(archive, target + "/", false);
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(r.skippedUnsafe, 0);
  EXPECT_EQ(r.failed, 0);
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"http/", "http/host/", "http/host/dir/",
                                                    "http/host/dir/_index.htm", "proj.orx", "res/"}));
  EXPECT_EQ(Read(target + "/proj.orx"), "project");
  EXPECT_EQ(MTime(target + "/proj.orx"), kTime);
  EXPECT_EQ(MTime(target + "/http/host/dir/_index.htm"), kTime + 60);
}

// The archive's copy replaces a local file unless keepNewer is on and the local file is strictly
// newer; an equal time still takes the archive's copy.
TEST_F(ZipImportTest, KeepNewerFiles) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("a.htm", "from archive", kTime));
  ASSERT_TRUE(w.Close());
  struct Case {
    const char* what;
    bool keepNewer;
    int64_t localTime;  // 0: no local file
    bool expectArchive;
  } cases[] = {
      {"option off, newer local file", false, kTime + 100, true},
      {"option on, newer local file", true, kTime + 100, false},
      {"option on, older local file", true, kTime - 100, true},
      {"option on, same time", true, kTime, true},
      {"option on, no local file", true, 0, true},
  };
  for (const Case& c : cases) {
    // Each case starts with no target folder.
    fs::remove_all(target);
    if (c.localTime) {
      Write(target + "/a.htm", "changed locally");
      // The two equal timespecs set both access and modification time of the local file.
      struct timespec ts[2] = {{time_t(c.localTime), 0}, {time_t(c.localTime), 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, (target + "/a.htm").c_str(), ts, 0), 0);
    }
    ZipUnpackResult r = UnpackArchive(archive, target, c.keepNewer);
    EXPECT_EQ(Read(target + "/a.htm"), c.expectArchive ? "from archive" : "changed locally") << c.what;
    // keptNewer counts the files left untouched because they were newer.
    EXPECT_EQ(r.keptNewer, c.expectArchive ? 0 : 1) << c.what;
  }
}

// Adds an entry with raw control over the "made by" system and attributes.
void AddRaw(zipFile z, const char* name, const std::string& bytes, uLong madeBy, uLong externalFa) {
  zip_fileinfo info{};
  info.tmz_date = {0, 0, 12, 1, 0, 2020};
  info.external_fa = externalFa;
  ASSERT_EQ(zipOpenNewFileInZip4(z, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 nullptr, 0, madeBy, 0),
            ZIP_OK)
      << name;
  ASSERT_EQ(zipWriteInFileInZip(z, bytes.data(), unsigned(bytes.size())), ZIP_OK);
  ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
}

// Names are stored raw with backslashes and "made by" 20, whose high byte 0 marks an MS-DOS host;
// the unpacker must still split them into folders.
TEST_F(ZipImportTest, BackslashNamesUnpackIntoFolders) {
  zipFile z = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(z, nullptr);
  AddRaw(z, "http\\host\\a.htm", "a", 20, 0);
  AddRaw(z, "site.orx", "p", 20, 0);
  ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
  ZipUnpackResult r = UnpackArchive(archive, target, false);
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(Read(target + "/http/host/a.htm"), "a");
}

TEST_F(ZipImportTest, HostileArchiveWritesNothingOutsideTheTarget) {
  // Something outside that a link in the target would lead to.
  fs::create_directories(dir + "/outside");
  fs::create_directories(target);
  // A link already in the target pointing outside; entries must not be written through it.
  fs::create_directory_symlink(dir + "/outside", target + "/pre");
  // High byte 3 marks a Unix host, so the upper 16 bits of the external attributes hold a Unix
  // mode.
  const uLong kUnix = (3u << 8) | 20;
  // Symbolic-link file type with mode 0777; the entry body is the link's target path.
  const uLong kLink = uLong(0120777) << 16;
  // Regular-file type with mode 0644.
  const uLong kFile = uLong(0100644) << 16;
  zipFile z = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(z, nullptr);
  AddRaw(z, "../evil1", "x", 20, 0);
  AddRaw(z, "a/../../evil2", "x", 20, 0);
  AddRaw(z, "..\\evil3", "x", 20, 0);
  AddRaw(z, (dir + "/outside/evil4").c_str(), "x", 20, 0);
  AddRaw(z, "C:\\evil5", "x", 20, 0);
  AddRaw(z, "link", dir + "/outside", kUnix, kLink);
  AddRaw(z, "link/evil6", "x", kUnix, kFile);
  AddRaw(z, "pre/evil7", "x", kUnix, kFile);
  AddRaw(z, "good.txt", "fine", kUnix, kFile);
  ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);

  ZipArchiveScan scan;
  ASSERT_TRUE(ScanArchive(archive, scan));
  EXPECT_EQ(scan.entries, 9);
  // The six are evil1 to evil5 by name and "link" as a symbolic link.
  EXPECT_EQ(scan.unsafe, 6);  // the two below pass the name test

  ZipUnpackResult r = UnpackArchive(archive, target, false);
  // "link" is not made, so "link/evil6" lands in a real folder inside the
  // target; "pre/evil7" would pass through the link already there.
  EXPECT_EQ(r.written, 2);
  // The seven are the six found by the scan plus "pre/evil7", refused at unpack time because its
  // path passes through a link.
  EXPECT_EQ(r.skippedUnsafe, 7);
  EXPECT_EQ(Read(target + "/good.txt"), "fine");
  EXPECT_TRUE(Tree(dir + "/outside").empty());
  // "pre" has no trailing slash, so it is still the original link, and nothing reached "outside".
  EXPECT_EQ(Tree(dir), (std::vector<std::string>{"a.zip", "out/", "out/target/", "out/target/good.txt",
                                                 "out/target/link/", "out/target/link/evil6",
                                                 "out/target/pre", "outside/"}));
}

// Patches every size field that claims the uncompressed size.
void ClaimHugeSize(std::string& zip, uint32_t size) {
  auto put = [&](size_t at) {
    for (int i = 0; i < 4; ++i) zip[at + size_t(i)] = char((size >> (8 * i)) & 0xFF);
  };
  for (size_t p = 0; p + 4 <= zip.size(); ++p) {
    if (zip.compare(p, 4, "PK\x03\x04") == 0) put(p + 22);
    if (zip.compare(p, 4, "PK\x01\x02") == 0) put(p + 24);
  }
}

TEST_F(ZipImportTest, HugeDeclaredSizeIsNeverAllocated) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("huge.bin", std::string(1000, 'z'), kTime));
  ASSERT_TRUE(w.AddEntry("ok.txt", "ok", kTime));
  ASSERT_TRUE(w.Close());
  std::string bytes = Read(archive);
  // Only the first entry's headers: patch up to the second local header.
  size_t second = bytes.find("PK\x03\x04", 4);
  // Only the first entry's local header and data lie in head, so the second local header is not
  // patched.
  std::string head = bytes.substr(0, second);
  ClaimHugeSize(head, 0xFFFFFF00u);
  // The patch keeps every length, so the central directory offset found in the original bytes is
  // still right in the patched archive.
  size_t central = bytes.find("PK\x01\x02");
  std::string rest = bytes.substr(second);
  // 46 is the fixed part of a central header before the name.
  std::string centralFirst = bytes.substr(central, 46);
  ClaimHugeSize(centralFirst, 0xFFFFFF00u);
  std::string patched = head + rest;
  patched.replace(central, 46, centralFirst);
  Write(archive, patched);

  ZipReader r;
  ASSERT_TRUE(r.Open(archive));
  ASSERT_TRUE(r.First());
  ZipEntryInfo e;
  ASSERT_TRUE(r.Current(e));
  EXPECT_EQ(e.size, 0xFFFFFF00u);
  size_t largestPiece = 0;
  // Reading fails because the data end long before the claimed size. The largest piece handed to
  // the callback shows reads are bounded by kPieceSize and never sized by the claim.
  EXPECT_FALSE(r.ReadCurrent([&](std::string_view p) {
    largestPiece = std::max(largestPiece, p.size());
    return true;
  }));
  EXPECT_LE(largestPiece, ZipReader::kPieceSize);

  // The entry is skipped (its data end long before the claimed size) and
  // the rest unpacked.
  ZipUnpackResult u = UnpackArchive(archive, target, false);
  // Which counter takes the entry depends on how much free space the test machine's disk has.
  EXPECT_EQ(u.failed + u.noSpace, 1);  // refused before reading when the disk is smaller
  EXPECT_EQ(u.written, 1);
  EXPECT_FALSE(fs::exists(target + "/huge.bin"));
  EXPECT_EQ(Read(target + "/ok.txt"), "ok");
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"ok.txt"}));  // no temporary file left
}

// Ignores the path. With 10000 bytes free, big.bin (20000) does not fit, but lies.bin (5000 real,
// 100 claimed) and ok.txt do.
uint64_t TenKilobytesFree(const std::string&) { return 10000; }

// Entries that do not fit the free space, or whose data do not agree with
// their declared size, are refused and named; the others are written.
TEST_F(ZipImportTest, EntriesBeyondFreeSpaceOrDeclaredSizeAreRefused) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  ASSERT_TRUE(w.AddEntry("big.bin", std::string(20000, 'b'), kTime));
  ASSERT_TRUE(w.AddEntry("lies.bin", std::string(5000, 'l'), kTime));
  ASSERT_TRUE(w.AddEntry("ok.txt", "ok", kTime));
  ASSERT_TRUE(w.Close());
  // lies.bin claims 100 bytes: its data inflate beyond that.
  std::string bytes = Read(archive);
  // Second and third local headers bound lies.bin's local header and data, so only that slice is
  // patched.
  const size_t second = bytes.find("PK\x03\x04", 4);
  const size_t third = bytes.find("PK\x03\x04", second + 4);
  std::string local = bytes.substr(second, third - second);
  ClaimHugeSize(local, 100);
  bytes.replace(second, local.size(), local);
  const size_t central = bytes.find("PK\x01\x02");
  // The second central header belongs to lies.bin.
  const size_t central2 = bytes.find("PK\x01\x02", central + 4);
  std::string entry = bytes.substr(central2, 46);
  ClaimHugeSize(entry, 100);
  bytes.replace(central2, 46, entry);
  Write(archive, bytes);

  ZipUnpackResult u = UnpackArchive(archive, target, false, nullptr, TenKilobytesFree);
  EXPECT_EQ(u.noSpace, 1);
  EXPECT_EQ(u.written, 1);
  // A mismatch between data and declared size may be counted as overSize or as failed.
  EXPECT_EQ(u.failed + u.overSize, 1);
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"ok.txt"}));
  const std::string message = UnpackRefusals(u);
  // The refusal text must name the free-space reason.
  EXPECT_NE(message.find("freien Platz"), std::string::npos) << message;
}

// Control characters, newline, tab and DEL each become "_" while "/" stays a separator. This is
// checked through SafeEntryPath directly and again through a real unpack.
TEST_F(ZipImportTest, ControlCharactersLeaveFileNames) {
  struct Case {
    const char* name;
    const char* written;
  } cases[] = {
      {"a\x01" "b.txt", "a_b.txt"},
      {"dir\n/x\ty.htm", "dir_/x_y.htm"},
      {"del\x7F.txt", "del_.txt"},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(SafeEntryPath(c.name, out)) << c.written;
    EXPECT_EQ(out, c.written);
  }
  zipFile z = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(z, nullptr);
  for (const Case& c : cases) AddRaw(z, c.name, "x", 20, 0);
  ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
  ZipUnpackResult u = UnpackArchive(archive, target, false);
  EXPECT_EQ(u.written, 3);
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"a_b.txt", "del_.txt", "dir_/", "dir_/x_y.htm"}));
}

// Records the last step UnpackArchive reports and asks to stop once that step reaches n_.
class StopAfter : public ZipProgress {
 public:
  explicit StopAfter(int32_t n) : n_(n) {}
  void SetPosition(int32_t step) override { position = step; }
  bool StopRequested() override { return position >= n_; }
  int32_t position = 0;

 private:
  int32_t n_;
};

TEST_F(ZipImportTest, StopEndsTheUnpacking) {
  ZipWriter w;
  ASSERT_TRUE(w.Open(archive));
  for (const char* n : {"1.txt", "2.txt", "3.txt"}) ASSERT_TRUE(w.AddEntry(n, n, kTime));
  ASSERT_TRUE(w.Close());
  StopAfter stop(2);
  // With n 2 the test expects exactly two of the three files before the stop.
  ZipUnpackResult r = UnpackArchive(archive, target, false, &stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.written, 2);
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"1.txt", "2.txt"}));
}

// Only a name ending in lower-case ".orx" counts, and the first such name wins. Upper case,
// ".orx.bak", a bare "orx" and a folder named "dir.orx" do not count, and backslashes come back as
// slashes.
TEST_F(ZipImportTest, ScanFindsTheFirstProjectFile) {
  struct Case {
    std::vector<const char*> names;
    const char* project;
  } cases[] = {
      {{"res/a.gif", "one.orx", "two.orx"}, "one.orx"},
      {{"sub\\p.orx"}, "sub/p.orx"},
      {{"P.ORX", "x.orx.bak", "orx", "a.htm"}, ""},
      {{"dir.orx/", "dir.orx/inner.htm"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    ZipWriter w;
    ASSERT_TRUE(w.Open(archive));
    for (const char* n : c.names) ASSERT_TRUE(w.AddEntry(n, "x", kTime));
    ASSERT_TRUE(w.Close());
    ZipArchiveScan scan;
    ASSERT_TRUE(ScanArchive(archive, scan));
    EXPECT_EQ(scan.entries, int32_t(c.names.size()));
    EXPECT_EQ(scan.projectFile, c.project) << "first name " << (c.names.empty() ? "-" : c.names[0]);
  }
  ZipArchiveScan scan;
  // Both a missing file and a file that is not an archive make the scan fail.
  EXPECT_FALSE(ScanArchive(dir + "/missing.zip", scan));
  Write(dir + "/not.zip", "this is not an archive");
  EXPECT_FALSE(ScanArchive(dir + "/not.zip", scan));
}

// Only the first two lines come from messages 1084 to 1086 in m; the unsafe-entry line is not
// taken from m.
TEST_F(ZipImportTest, SummaryText) {
  DMessageTable m;
  m.Set(1084, "%0 Dateien im Archiv.");
  m.Set(1085, "Projekt: %0");
  m.Set(1086, "Kein Projekt.");
  ZipArchiveScan scan;
  scan.entries = 12;
  scan.projectFile = "site.orx";
  EXPECT_EQ(ImportSummary(scan, m).str(), "12 Dateien im Archiv.\nProjekt: site.orx\n");
  scan.projectFile.clear();
  EXPECT_EQ(ImportSummary(scan, m).str(), "12 Dateien im Archiv.\nKein Projekt.\n");
  scan.unsafe = 3;
  EXPECT_EQ(ImportSummary(scan, m).str(),
            "12 Dateien im Archiv.\nKein Projekt.\n3 Eintr\xC3\xA4ge mit unzul\xC3\xA4ssigem Namen oder als "
            "Verkn\xC3\xBCpfung werden \xC3\xBC" "bersprungen.\n");
}

}  // namespace
