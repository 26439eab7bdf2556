// Text search over a stored copy: the four areas, whole words, letter case,
// frames, source files, and the run's steps.
#include "research/text_search.h"

#include "research/tests/search_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "research/project_doc.h"
#include "storage/dexchange.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "web/entity_resolver.h"

namespace {

using namespace search_fixture;

// Runs the search to its end; every step handles one node.
std::vector<SearchResultRow> RunToEnd(DTextSearch& search, C_ProjectDoc& doc, const DProjectNode& node,
                                      const DSearchSettings& settings) {
  // StartSearch queues the node's whole subtree. Every SearchStep handles one queued node, and the
  // step that handles the last one returns Finished, so a subtree of N nodes gives N-1 GoOn
  // results.
  EXPECT_EQ(search.StartSearch(doc, node, settings), DTextSearch::Start::Started);
  const size_t nodes = node.SubtreeSize();
  size_t steps = 0;
  while (search.SearchStep() == DTextSearch::Step::GoOn) ++steps;
  EXPECT_EQ(steps + 1, nodes) << "one node per step";
  EXPECT_FALSE(search.Running());
  // Rows hold only nodes with at least one match.
  return search.Rows();
}

// Counts of the row of a node; -1 -1 when the node has no row.
std::pair<int32_t, int32_t> CountsOf(const std::vector<SearchResultRow>& rows, const DProjectNode* node) {
  // Rows carry node ids, so a node is found by comparing ids.
  for (const auto& r : rows)
    if (r.node == node->id) return {r.counts.title, r.counts.text};
  return {-1, -1};
}

// The start page is searched alone; -1 -1 means its node produced no row, that is no match in
// title or text.
TEST(TextSearch, AreasWholeWordsAndCaseOnTheStartPage) {
  SearchProject p;
  const struct {
    const char* what;
    DSearchSettings settings;
    int32_t title;
    int32_t text;
  } cases[] = {
      // Visible text: not in style, script, noscript, select or comments.
      {"visible text", Settings("haus"), 1, 7},
      {"whole words: punctuation makes the token differ", Settings("haus", 0, true), 1, 3},
      {"case sensitive", Settings("Haus", 0, false, true), 1, 4},
      {"case sensitive whole words", Settings("HAUS", 0, true, true), -1, -1},
      {"upper case umlaut folds", Settings("gärtner"), 0, 1},
      {"a phrase across a line end", Settings("FERIENHAUS AM SEE"), 0, 1},
      {"only inside a script", Settings("var"), -1, -1},
      {"only inside a style", Settings("color"), -1, -1},
      {"only inside noscript", Settings("Skript"), -1, -1},
      {"only inside a comment", Settings("Kommentar"), -1, -1},
      // Attributes: one match per value.
      {"link attributes", Settings("haus", 1), 0, 3},
      {"all attributes", Settings("haus", 2), 0, 5},
      {"all attributes, whole words", Settings("haus", 2, true), 0, 1},
      {"named attribute", Settings("haus", 3, false, false, "ALT"), 0, 1},
      {"named attribute without a name", Settings("haus", 3), -1, -1},
      {"link attributes never see text", Settings("Hausboot", 1), -1, -1},
  };
  // Areas 1 to 3 read only attribute values, so the title stays 0 whenever a row exists; area 3
  // without a name takes no attribute at all.
  for (const auto& c : cases) {
    DTextSearch search;
    const auto rows = RunToEnd(search, p.doc, *p.index, c.settings);
    const auto counts = CountsOf(rows, p.index);
    EXPECT_EQ(counts.first, c.title) << c.what;
    EXPECT_EQ(counts.second, c.text) << c.what;
  }
}

TEST(TextSearch, UmlautsFoldAndEntitiesDecode) {
  SearchProject p;
  DTextSearch search;
  // The same search object is reused; each StartSearch clears the rows of the run before.
  EXPECT_EQ(CountsOf(RunToEnd(search, p.doc, *p.index, Settings("gärtner heißt")), p.index).second, 1);
  // A resolver that knows only uuml; every other entity name gets -1.
  struct Entities : EntityResolver {
    int32_t EntityCode(std::string_view name) const override { return name == "uuml" ? 0xFC : -1; }
  } entities;
  EXPECT_EQ(CountsOf(RunToEnd(search, p.doc, *p.index, Settings("Müller", 0, true)), p.index).second, -1)
      << "no entity table: the reference stays text";
  // The resolver is handed through SearchHtml to each page's tokenizer.
  search.entities = &entities;
  EXPECT_EQ(CountsOf(RunToEnd(search, p.doc, *p.index, Settings("MÜLLER;", 0, true)), p.index).second, 1);
}

TEST(TextSearch, FramesetCountsItsFramesOnItsNode) {
  SearchProject p;
  DMessageTable messages;
  RegisterSearchMessages(messages);
  DTextSearch search(messages);
  // The research node has five nodes below and including it. The image node has no stored content
  // and the research node is no link node, so neither gets a row.
  const auto rows = RunToEnd(search, p.doc, *p.research, Settings("haus"));
  // Depth first: the start page, its frameset child, the redirecting page.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].node, p.index->id);
  EXPECT_EQ(rows[1].node, p.frames->id);
  EXPECT_EQ(rows[2].node, p.redirect->id);
  // left: text 1; right: title 1, text 2; the frameset's noframes is not read.
  EXPECT_EQ(CountsOf(rows, p.frames), std::make_pair(1, 3));
  EXPECT_EQ(CountsOf(rows, p.redirect), std::make_pair(1, 7)) << "the final page is searched";
  EXPECT_EQ(rows[1].caption, "Rahmen");
  // Column 1 is the total of title and text, here 1 plus 3.
  EXPECT_EQ(rows[1].Column(1), "4");
  EXPECT_EQ(rows[1].Column(2), "1");
  EXPECT_EQ(rows[1].Column(3), "3");
  // The status is formatted with the number of rows once the last node is handled.
  EXPECT_EQ(search.StatusText(), "3 Seiten mit Treffern gefunden");
}

TEST(TextSearch, FramesetsInsideFramesAndLoopsOfFrames) {
  SearchProject p;
  // The frameset names itself and a second frameset, which names the first
  // one again and the right frame page.
  DPage* outer = p.doc.pages.Page(p.frames->page);
  const int32_t inner = p.Page("http://example.org/inner.htm", "Innen");
  p.doc.pages.Page(inner)->content->frameSet = std::make_unique<DFrameSet>();
  p.doc.pages.Page(inner)->content->frameSet->Add(p.frames->page, "zurück");
  p.doc.pages.Page(inner)->content->frameSet->Add(p.doc.Find("http://example.org/right.htm"), "rechts");
  outer->content->frameSet->Add(p.frames->page, "selbst");
  outer->content->frameSet->Add(inner, "innen");
  DTextSearch search;
  // The seen list starts with the searched page, so both the self reference and the inner set's
  // way back are skipped. Right was added to seen when the outer set read it first.
  const auto rows = RunToEnd(search, p.doc, *p.frames, Settings("haus"));
  // left and right once each: right is not searched a second time.
  EXPECT_EQ(CountsOf(rows, p.frames), std::make_pair(1, 3));
}

TEST(TextSearch, StopStartAndRefuse) {
  SearchProject p;
  DMessageTable messages;
  RegisterSearchMessages(messages);
  DTextSearch search(messages);
  // A text of blanks only folds to nothing, so the start is refused and no run begins.
  EXPECT_EQ(search.StartSearch(p.doc, *p.research, Settings("  \t ")), DTextSearch::Start::Refused);
  EXPECT_FALSE(search.Running());
  ASSERT_EQ(search.StartSearch(p.doc, *p.research, Settings("haus")), DTextSearch::Start::Started);
  // Five queued ids: the research node, the start page, its frameset child, the redirect and the
  // image.
  EXPECT_EQ(search.NodesLeft(), 5u);
  EXPECT_EQ(search.SearchStep(), DTextSearch::Step::GoOn);
  // Starting while a search runs stops it.
  EXPECT_EQ(search.StartSearch(p.doc, *p.research, Settings("haus")), DTextSearch::Start::Stopped);
  EXPECT_FALSE(search.Running());
  EXPECT_EQ(search.StatusText(), "Suche abgebrochen");
  // Once stopped, a step does no work and reports Finished.
  EXPECT_EQ(search.SearchStep(), DTextSearch::Step::Finished);
  // A node removed while the search runs is passed over.
  ASSERT_EQ(search.StartSearch(p.doc, *p.research, Settings("haus")), DTextSearch::Start::Started);
  EXPECT_EQ(search.Rows().size(), 0u) << "results cleared";
  // The queue holds ids, so the deleted node fails the lookup in SearchStep and is skipped,
  // leaving the start page and the redirect.
  ASSERT_TRUE(p.doc.DeleteNode(p.frames));
  while (search.SearchStep() == DTextSearch::Step::GoOn) {
  }
  EXPECT_EQ(search.Rows().size(), 2u);
}

TEST(TextSearch, ResultAddressAndCaption) {
  SearchProject p;
  DTextSearch search;
  auto rows = RunToEnd(search, p.doc, *p.research, Settings("haus"));
  ASSERT_EQ(rows.size(), 3u);
  // Row 2 is the redirecting node; its address follows the redirect to the start page's URL, and
  // with the local view to that page's stored file name.
  EXPECT_EQ(DTextSearch::ResultAddress(p.doc, rows[2], false), "http://example.org/index.htm");
  EXPECT_EQ(DTextSearch::ResultAddress(p.doc, rows[2], true), p.doc.LocalFileName(p.index->page));
  // An own title flagged on the node wins over the page title.
  p.index->flags |= kNodeOwnTitle;
  p.index->ownTitle = DString("Eigener Titel");
  EXPECT_EQ(NodeCaption(p.doc, *p.index), "Eigener Titel");
  // The image page has no stored content, so its URL is the caption.
  EXPECT_EQ(NodeCaption(p.doc, *p.image), "http://example.org/bilder/haus.gif");
  ASSERT_TRUE(p.doc.DeleteNode(p.redirect));
  EXPECT_EQ(DTextSearch::ResultAddress(p.doc, rows[2], false), "") << "the node is gone";
  // The row now points at the research node, which is no link node.
  rows[0].node = p.research->id;
  EXPECT_EQ(DTextSearch::ResultAddress(p.doc, rows[0], false), "") << "not a page node";
}

// A unique folder made by mkdtemp from the pattern, removed with its contents when the object goes
// out of scope.
class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/orvalis-search-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(TextSearch, SourceFilesReadFileUrlsAndSkipHttpPages) {
  TempFolder tmp;
  SearchProject p;
  // With the project file in the empty temp folder, local copies are looked for there, so only
  // pages written below have one.
  p.doc.SetPath(tmp.path() + "/proj.orx");
  const std::string sourceUrl = "file://" + kFixture + "/source/quelle.htm";
  ASSERT_EQ(sourceUrl.substr(0, 8), "file:///");
  const int32_t source = p.Page(sourceUrl, "Quelle");
  DLinkNode* fileNode = p.doc.AddChild(*p.research, source);
  // Its local copy says something else than the source file.
  const DString copy = p.doc.LocalFileName(source);
  // The copy's content differs from the source file, so the counts tell which of the two was read.
  ASSERT_TRUE(MakePath(copy.view()));
  ASSERT_TRUE(WriteWholeFile(copy.view(), "<title>Kopie</title><body>Haus</body>"));
  // An http frameset that names the local file as a frame.
  const int32_t webFrames = p.Page("http://example.org/webframes.htm", "Rahmen");
  p.doc.pages.Page(webFrames)->content->frameSet = std::make_unique<DFrameSet>();
  p.doc.pages.Page(webFrames)->content->frameSet->Add(source, "f");
  DLinkNode* webFramesNode = p.doc.AddChild(*p.research, webFrames);

  DTextSearch search;
  DSearchSettings s = Settings("haus");
  auto rows = RunToEnd(search, p.doc, *p.research, s);
  // Without source files every page is read from its local copy; the start page has none in this
  // folder and gets no row.
  EXPECT_EQ(CountsOf(rows, fileNode), std::make_pair(0, 1)) << "the local copy";
  EXPECT_EQ(CountsOf(rows, webFramesNode), std::make_pair(0, 1)) << "the frame's local copy";
  EXPECT_EQ(CountsOf(rows, p.index), std::make_pair(-1, -1)) << "no copy in this project folder";

  // With source files, http pages yield no file name, and an http frameset passes sourceAllowed
  // false to its frames, so its local frame is skipped too.
  s.sourceFiles = true;
  rows = RunToEnd(search, p.doc, *p.research, s);
  ASSERT_EQ(rows.size(), 1u) << "http pages and frames of http framesets are skipped";
  EXPECT_EQ(CountsOf(rows, fileNode), std::make_pair(0, 2)) << "the source file";
  // The source file is the URL without "file://".
  s.text = DString("Quelle:");
  s.wholeWords = true;
  EXPECT_EQ(CountsOf(RunToEnd(search, p.doc, *fileNode, s), fileNode), std::make_pair(0, 1));
}

TEST(TextSearch, SourceFilesNeverReadDevicesOrFolders) {
  SearchProject p;
  // A device, a folder and a missing path are each refused by ReadRegularFile, so no row appears
  // even though the page title contains x.
  for (const char* url : {"file:///dev/zero", "file:///tmp/", "file:///nonexistent/x.htm"}) {
    DLinkNode* node = p.doc.AddChild(*p.research, p.Page(url, "x"));
    DTextSearch search;
    DSearchSettings s = Settings("x");
    s.sourceFiles = true;
    EXPECT_TRUE(RunToEnd(search, p.doc, *node, s).empty()) << url;
  }
}

TEST(TextSearch, MatcherCountsInBlocks) {
  const struct {
    const char* block;
    const char* text;
    bool wholeWords;
    bool caseSensitive;
    int32_t count;
  } cases[] = {
      {"aaaa", "aa", false, false, 2},  // occurrences do not overlap
      {"Haus Haus. Haus", "haus", true, false, 2},
      {"Haus Haus. Haus", "Haus.", true, true, 1},
      {"das Haus am See", "haus am", true, false, 1},
      {"das Hausam See", "haus am", true, false, 0},
      {"ÄÖÜ äöü", "äöü", true, false, 2},
      {"ŸÀÞ", "ÿàþ", false, false, 1},
      {"ΑΒΓ АБВ Ѐ", "αβγ абв ѐ", false, false, 1},
      {"ÄÖÜ", "äöü", false, true, 0},
      {"ab", "abc", false, false, 0},
  };
  // CountInBlock checks word edges only against blanks and the block ends, so a period after a
  // word breaks a whole-word match. With case sensitivity nothing folds, so ÄÖÜ does not match
  // äöü.
  for (const auto& c : cases) {
    DSearchSettings s = Settings(c.text, 0, c.wholeWords, c.caseSensitive);
    EXPECT_EQ(SearchMatcher(s).CountInBlock(c.block), c.count) << c.block << " / " << c.text;
  }
}

TEST(TextSearch, SearchTextIsCutAfterHundredCharacters) {
  std::string text;
  // 120 two-byte characters make 240 bytes, and the matcher keeps only the first kMaxTextChars
  // characters.
  for (int i = 0; i < 120; ++i) text += "ä";
  DSearchSettings s = Settings(text);
  EXPECT_EQ(SearchMatcher(s).Text().size(), 200u) << "100 two-byte characters";
  // FirstChars counts characters, not bytes, and returns the whole text when it is shorter than n.
  EXPECT_EQ(FirstChars("abc", 5), "abc");
  EXPECT_EQ(FirstChars("äbc", 1), "ä");
}

// Collects the member ids a UI walk sees.
class MemberWalk : public DExchange {
 public:
  // Records each member id the walk visits, in order.
  explicit MemberWalk(int32_t mode) : DExchange(mode) {}
  std::vector<int32_t> ids;

 protected:
  void OnAtom(int32_t id, TypeCode, void*) override { ids.push_back(id); }
};

// The enumerate walk sees the attribute name only with area 3, because exchange marks it file-only
// otherwise.
TEST(TextSearch, SettingsShowTheAttributeNameOnlyWithAreaThree) {
  DSearchSettings s = Settings("x", 0, false, false, "alt");
  MemberWalk walk0(kModeEnumerate);
  s.exchange(walk0);
  EXPECT_EQ(walk0.ids, (std::vector<int32_t>{71, 77, 222, 1221, 1218}));
  s.area = 3;
  MemberWalk walk3(kModeEnumerate);
  s.exchange(walk3);
  EXPECT_EQ(walk3.ids, (std::vector<int32_t>{71, 77, 222, 1221, 1218, 1219}));
  // A written image keeps every member, whatever the area.
  s.area = 1;
  // Area 1 hides the name from a UI walk, yet the reader still gets it back from the written
  // image.
  DWriter writer;
  const std::string image = writer.SaveToMemory(s);
  DSearchSettings back;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(back, image));
  EXPECT_EQ(back.text, "x");
  EXPECT_EQ(back.area, 1);
  EXPECT_EQ(back.attributeName, "alt");
}

}  // namespace
