/*
 * Checks the compiled info file of message texts and member descriptions against its two
 * tab-separated source texts and against the code that uses it. One group scans the program's
 * source folders with regular expressions for message numbers and requires a non-empty text for
 * each number found. Another rebuilds the file in memory with BuildInfoFile and compares it with
 * the compiled file and with a save-and-load round trip. Further tests pin the file's leading
 * bytes, show that a missing or truncated file leaves existing tables unchanged, show that
 * FillInfoTables merges rather than replaces, and run the external compiler tool to check its exit
 * codes 0, 1 and 2.
 */
#include "ui/info_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "base/byte_stream.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/info_messages.h"

namespace fs = std::filesystem;

namespace {

// A failed load is only a non-fatal expectation carrying the reader's error text, and the object
// is still returned, so callers check its contents themselves.
DInfoFile LoadCompiled() {
  DInfoFile info;
  DReader reader;
  EXPECT_TRUE(reader.LoadFromFile(info, ORVALIS_INFO_FILE)) << reader.ErrorText().str();
  return info;
}

std::string ReadText(const fs::path& p) {
  std::string s;
  // A read failure is non-fatal; the string may then be empty and yields no numbers.
  EXPECT_TRUE(ReadWholeFile(p.string(), s)) << p;
  return s;
}

// Integer literals inside the parentheses that start at open.
void LiteralsInCall(const std::string& text, size_t open, std::set<int32_t>& out) {
  // Depth counts parentheses from open, so nested calls such as Format(1076, {name,
  // MessageParam(count)}) stay inside the arguments. The loop stops on the ')' that brings depth
  // back to zero, or at the end of the text if none does.
  int depth = 0;
  size_t i = open;
  for (; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0) break;
  }
  // The arguments keep the opening parenthesis but not the closing one.
  std::string args = text.substr(open, i - open);
  // Digits must not follow a letter, digit, underscore, dot or x, and must end at a word boundary
  // with an optional u suffix. So 0x100 yields nothing, and for "(1076, {name,
  // MessageParam(count)}" only 1076 is taken.
  static const std::regex number(R"((^|[^A-Za-z0-9_.x])(\d+)u?\b)");
  for (auto it = std::sregex_iterator(args.begin(), args.end(), number); it != std::sregex_iterator();
       ++it)
    out.insert(std::stoi((*it)[2].str()));
}

// Message numbers one source text uses: literals in Text()/Format() calls
// of a file that uses the message table, and in such calls on a table named
// messages in any file; kMsg constants of type int32_t and kMsg enumerators.
std::set<int32_t> MessageNumbersIn(const std::string& text) {
  // Only constexpr int32_t constants with a decimal value match, so a constexpr uint32_t kMsg
  // constant is ignored.
  static const std::regex constant(R"(constexpr\s+int32_t\s+kMsg\w*\s*=\s*(\d+)\s*;)");
  // The value must be followed by a comma, closing brace, comment or line end. For example, "kMsgB
  // = 1077\n" gives 1077.
  static const std::regex enumerator(R"(\bkMsg\w*\s*=\s*(\d+)\s*(,|\}|//|\n))");
  static const std::regex call(R"(\.(Text|Format)\()");
  static const std::regex tableCall(R"(\bmessages\s*\.\s*(Text|Format)\()");
  std::set<int32_t> found;
  for (const std::regex* r : {&constant, &enumerator})
    for (auto it = std::sregex_iterator(text.begin(), text.end(), *r); it != std::sregex_iterator();
         ++it)
      found.insert(std::stoi((*it)[1].str()));
  // A text that mentions DMessageTable anywhere counts every .Text( and .Format( call. Other texts
  // count only calls on something named messages, so row.Text(5) is not taken as a message number.
  const std::regex& calls = text.find("DMessageTable") != std::string::npos ? call : tableCall;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), calls); it != std::sregex_iterator();
       ++it)
    LiteralsInCall(text, size_t(it->position(0) + it->length(0) - 1), found);
  return found;
}

// Message numbers the program's sources use, each also noted with its file.
std::set<int32_t> UsedMessageNumbers(std::vector<std::string>& where) {
  std::set<int32_t> used;
  // Only these top-level folders under the source root are scanned; folders that do not exist are
  // skipped.
  for (const char* folder : {"base", "storage", "web", "research", "site", "ui", "app", "platform"}) {
    fs::path root = fs::path(ORVALIS_SOURCE_ROOT) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      fs::path p = e.path();
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      // Sources under a tests folder are left out, so literals in test cases do not count as uses.
      if (p.string().find("/tests/") != std::string::npos) continue;
      std::set<int32_t> found = MessageNumbersIn(ReadText(p));
      // There is one entry per number and file, in the form "number in path". The test parses the
      // number back with stoi, which stops at the space.
      for (int32_t n : found) where.push_back(std::to_string(n) + " in " + p.string());
      used.insert(found.begin(), found.end());
    }
  }
  return used;
}

}  // namespace

// Every number found must be present in the loaded table with non-empty text; a failure names the
// file that uses the number.
TEST(InfoFile, EveryMessageNumberUsedInTheCodeHasAText) {
  DMessageTable table;
  MemberInfoTable members;
  ASSERT_TRUE(LoadInfoFile(ORVALIS_INFO_FILE, table, members));
  std::vector<std::string> where;
  std::set<int32_t> used = UsedMessageNumbers(where);
  // The registry of ui/info_messages.h is part of the scan.
  ASSERT_TRUE(used.count(kMsgCloseWhileDownloading));
  // The loop walks where rather than used, so each file using a missing number is reported
  // separately.
  for (const std::string& w : where) {
    int32_t n = std::stoi(w);
    EXPECT_TRUE(table.Has(n) && !table.Text(n).IsEmpty()) << "no text for message " << w;
  }
}

// The cases pin each form the scanner must recognise, and two it must ignore: a hexadecimal
// constant and calls in a file without the message table.
TEST(InfoFile, MessageNumbersAreFoundInEveryFormTheSourcesUse) {
  struct Case {
    const char* what;
    const char* text;
    std::set<int32_t> numbers;
  };
  const Case cases[] = {
      {"constant", "constexpr int32_t kMsgSaveFailed = 12;\n", {12}},
      {"enumerators", "enum M : int32_t {\n  kMsgA = 1026,  // a\n  kMsgB = 1077\n};\n", {1026, 1077}},
      {"hex window message", "constexpr uint32_t kMsgKeyDown = 0x100;\n", {}},
      {"call on a table named messages", "out.Append(site.messages.Text(1079).view());", {1079}},
      {"format over two lines",
       "out.AppendBulk(site.messages\n    .Format(1076, {name, MessageParam(count)}));", {1076}},
      {"call in a file of the message table",
       "// DMessageTable\nerror_ = DMessageTable::Global().Text(19);", {19}},
      {"other Text() in a file without the table", "row.Text(5); scanner.Format(7);", {}},
  };
  // Comparing whole sets also catches any extra numbers that are picked up.
  for (const Case& c : cases) EXPECT_EQ(MessageNumbersIn(c.text), c.numbers) << c.what;
}

// Pins a few texts of the compiled file, including a placeholder replaced by the first Format
// parameter and an escaped line feed.
TEST(InfoFile, BoolTextsAreTheGermanWords) {
  DMessageTable table;
  MemberInfoTable members;
  ASSERT_TRUE(LoadInfoFile(ORVALIS_INFO_FILE, table, members));
  EXPECT_EQ(table.Text(0).str(), "Nein");
  EXPECT_EQ(table.Text(1).str(), "Ja");
  EXPECT_EQ(table.Text(2).str(), "falsch");
  EXPECT_EQ(table.Text(3).str(), "wahr");
  EXPECT_EQ(table.Text(517).str(), "&Datei");
  // Placeholders survive the compiler and expand.
  EXPECT_EQ(table.Format(1084, {DString("7")}).str(), "Das Archiv enthält 7 Dateien.");
  // Line feeds written as \n in the source.
  EXPECT_EQ(table.Text(19).str(), "Die Datei konnte nicht geöffnet werden.\n");
}

// The compiled file must equal what BuildInfoFile makes from the source texts in the tree, so a
// compiled file that has fallen behind its sources fails here. The size checks show one entry per
// parsed line.
TEST(InfoFile, CompiledFileReadsBackIntoAnEqualObject) {
  std::string messages, membersText, error;
  ASSERT_TRUE(ReadWholeFile(std::string(ORVALIS_SOURCE_ROOT) + "/tools/info/messages_de.txt", messages));
  ASSERT_TRUE(ReadWholeFile(std::string(ORVALIS_SOURCE_ROOT) + "/tools/info/members_de.txt", membersText));
  std::vector<MessageSourceLine> m;
  std::vector<MemberSourceLine> r;
  ASSERT_TRUE(ParseMessageSource(messages, m, error)) << error;
  ASSERT_TRUE(ParseMemberSource(membersText, r, error)) << error;
  DInfoFile built;
  BuildInfoFile(m, r, built);

  DInfoFile compiled = LoadCompiled();
  EXPECT_TRUE(compiled == built);
  EXPECT_EQ(compiled.messages.Size(), m.size());
  EXPECT_EQ(compiled.members.Size(), r.size());

  // And once more through memory.
  DWriter writer;
  // The second round trip uses memory only. The change to the first message afterwards shows that
  // equality compares texts, not just counts.
  std::string bytes = writer.SaveToMemory(built);
  DInfoFile again;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(again, bytes));
  EXPECT_TRUE(again == built);
  // A changed text makes them differ.
  again.messages[0]->text = "anders";
  EXPECT_FALSE(again == built);
}

TEST(InfoFile, FileHasNoVersionHeaderAndMessageEntriesAreClass220) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(ORVALIS_INFO_FILE, bytes));
  // Checking the size first guards the substr call and the reads of bytes[19] and bytes[20].
  ASSERT_GT(bytes.size(), 19u);
  // The first 19 bytes are a fixed text including its terminating zero byte.
  EXPECT_EQ(bytes.substr(0, 19), std::string("Object 1.0 HDM 1.0\0", 19));
  // Root: class 224; then a container whose first element is an object of
  // class 220 holding the number (223) and the text (221).
  EXPECT_EQ(uint8_t(bytes[19]), 0x00);
  EXPECT_EQ(uint8_t(bytes[20]), 224);
  DInfoFile info = LoadCompiled();
  ASSERT_GT(info.messages.Size(), 0u);
  EXPECT_EQ(info.messages[0]->classId(), 220);
}

// A failed load must neither clear nor partly fill the tables passed in.
TEST(InfoFile, MissingOrDamagedFileLeavesTablesAlone) {
  DMessageTable table;
  table.Set(5, "bleibt");
  MemberInfoTable members;
  EXPECT_FALSE(LoadInfoFile("/nonexistent/Orvalis.ime", table, members));
  EXPECT_EQ(table.Text(5).str(), "bleibt");
  EXPECT_EQ(table.Count(), 1u);

  fs::path damaged = fs::temp_directory_path() / "g1_damaged_info.ime";
  std::string good;
  ASSERT_TRUE(ReadWholeFile(ORVALIS_INFO_FILE, good));
  {
    std::ofstream f(damaged, std::ios::binary);
    // Writing the first half of the good file gives a truncated file, which must fail to load.
    f << good.substr(0, good.size() / 2);
  }
  EXPECT_FALSE(LoadInfoFile(damaged.string(), table, members));
  // The count stays at 1, so nothing from the part that could be read was added.
  EXPECT_EQ(table.Count(), 1u);
  EXPECT_EQ(members.Count(), 0u);
  fs::remove(damaged);
}

// FillInfoTables adds the file's entries and keeps numbers the file lacks, so 99 stays "alt".
// Unknown numbers and ids give empty text.
TEST(InfoFile, FillKeepsOtherNumbersAndMemberRowsAreRememberedForTheRun) {
  DInfoFile info;
  info.AddMessage(12, "Nicht gespeichert");
  info.AddMember(158, "&Neu", "Legt an.", "Datei.Neu");
  DMessageTable table;
  table.Set(99, "alt");
  MemberInfoTable members;
  FillInfoTables(info, table, members);
  EXPECT_EQ(table.Text(12).str(), "Nicht gespeichert");
  EXPECT_EQ(table.Text(99).str(), "alt");
  EXPECT_EQ(table.Text(13).str(), "");
  EXPECT_EQ(members.Name(158).str(), "&Neu");
  EXPECT_EQ(members.Help(158).str(), "Legt an.");
  EXPECT_EQ(members.Third(158).str(), "Datei.Neu");
  EXPECT_EQ(members.Name(159).str(), "");
  // Row is -1 until SetRow is called. SetRow also accepts an id with no member entry (777) and
  // leaves the member's name as it was.
  EXPECT_EQ(members.Row(158), -1);
  members.SetRow(158, 4);
  members.SetRow(777, 2);
  EXPECT_EQ(members.Row(158), 4);
  EXPECT_EQ(members.Row(777), 2);
  EXPECT_EQ(members.Name(158).str(), "&Neu");
}

TEST(InfoFile, PathIsProgramFolderAndBaseName) {
  // The path is taken only by its ending; the folder part depends on where the program runs.
  DString path = InfoFilePath();
  EXPECT_TRUE(path.EndsWith("/Orvalis.ime")) << path.str();
  EXPECT_STREQ(InfoFileNotFoundText(), "InfoFile not found");
}

// Runs the compiler tool through the shell three times. A duplicate number in the message source
// must give exit 1 and no output file. A valid source must give exit 0 and a loadable file. No
// arguments must give exit 2.
TEST(InfoCompiler, RefusesABadSourceAndLeavesNoFile) {
  fs::path dir = fs::temp_directory_path() / "g1_compiler";
  fs::create_directories(dir);
  {
    std::ofstream(dir / "m.txt") << "1\tJa\n1\tdoppelt\n";
    std::ofstream(dir / "r.txt") << "158\t&Neu\tLegt an.\tDatei.Neu\n";
  }
  fs::path out = dir / "out.ime";
  // Removing the output first means the existence check sees only this run's result.
  fs::remove(out);
  std::string call = std::string(ORVALIS_COMPILE_INFO) + " info " + (dir / "m.txt").string() + " " +
                     (dir / "r.txt").string() + " " + out.string() + " 2>/dev/null";
  int rc = std::system(call.c_str());
  // WIFEXITED is checked first because WEXITSTATUS is only meaningful for a normal exit, not for a
  // signal.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
  EXPECT_FALSE(fs::exists(out));

  { std::ofstream(dir / "m.txt") << "1\tJa\n"; }
  // The same command is reused after m.txt has been rewritten without the duplicate line.
  rc = std::system(call.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
  DMessageTable table;
  MemberInfoTable members;
  ASSERT_TRUE(LoadInfoFile(out.string(), table, members));
  EXPECT_EQ(table.Text(1).str(), "Ja");
  EXPECT_EQ(members.Name(158).str(), "&Neu");

  rc = std::system((std::string(ORVALIS_COMPILE_INFO) + " 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << rc;
  fs::remove_all(dir);
}
