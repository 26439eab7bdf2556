// The search command: its arguments and its printed rows.
#include "research/search_command.h"

#include <gtest/gtest.h>

#include "research/tests/search_fixture.h"

namespace {

using namespace search_fixture;

// Each case lists the arguments and, when parsing succeeds, the expected settings; failing cases
// leave the other fields at their defaults, which are not checked.
TEST(SearchCommand, Arguments) {
  const struct {
    std::vector<std::string> args;
    bool ok;
    int32_t area = 0;
    bool caseSensitive = false;
    bool wholeWords = false;
    bool sourceFiles = false;
    const char* attribute = "";
  } cases[] = {
      {{"proj", "Haus"}, true, 0, false, false, false, ""},
      {{"--case", "proj", "--words", "Haus", "--source-files"}, true, 0, true, true, true, ""},
      {{"proj", "Haus", "--area", "2"}, true, 2, false, false, false, ""},
      {{"proj", "Haus", "--attribute", "alt"}, true, 3, false, false, false, "alt"},
      {{"proj", "Haus", "--area", "3", "--attribute", "ALT"}, true, 3, false, false, false, "ALT"},
      {{"proj", "Haus", "--area", "1", "--attribute", "alt"}, false},
      {{"proj", "Haus", "--area", "3"}, false},
      {{"proj", "Haus", "--area", "4"}, false},
      {{"proj", "Haus", "--area"}, false},
      {{"proj", "Haus", "--attribute"}, false},
      {{"proj", "Haus", "--attribute", ""}, false},
      {{"proj", "Haus", "--fast"}, false},
      {{"proj"}, false},
      {{"proj", "Haus", "mehr"}, false},
      {{"proj", "   "}, false},
      {{"proj", "-x"}, true, 0, false, false, false, ""},  // a text may begin with "-"
  };
  // Flags may come before, between or after the folder and the text. --attribute alone selects
  // area 3, --area 3 needs a name, and any other area refuses one.
  for (const auto& c : cases) {
    std::string joined;
    // The arguments are bracketed in failure messages so empty and blank arguments stay visible.
    for (const auto& a : c.args) joined += "[" + a + "]";
    SearchCommandArgs out;
    std::string error;
    ASSERT_EQ(ParseSearchArguments(c.args, out, error), c.ok) << joined << " " << error;
    if (!c.ok) {
      // Every refusal must come with an error text.
      EXPECT_FALSE(error.empty()) << joined;
      continue;
    }
    EXPECT_EQ(out.folder, "proj") << joined;
    EXPECT_EQ(out.settings.area, c.area) << joined;
    EXPECT_EQ(out.settings.caseSensitive, c.caseSensitive) << joined;
    EXPECT_EQ(out.settings.wholeWords, c.wholeWords) << joined;
    EXPECT_EQ(out.settings.sourceFiles, c.sourceFiles) << joined;
    EXPECT_EQ(out.settings.attributeName, c.attribute) << joined;
  }
}

// The whole project yields three rows: the start page, its frameset child and the redirecting
// node. The redirecting node shows the start page's title because it is searched through its final
// page.
TEST(SearchCommand, RunsOverTheWholeProjectAndPrintsRows) {
  SearchProject p;
  // The frameset page gets a title with a newline and an escape sequence; the expected row shows
  // both control characters printed as blanks.
  p.doc.pages.Page(p.doc.FinalPage(p.frames->page))->content->title = DString("Rah\nmen\x1b[2J");
  DMessageTable messages;
  RegisterSearchMessages(messages);
  SearchCommandArgs args;
  std::string error;
  ASSERT_TRUE(ParseSearchArguments({"proj", "haus"}, args, error)) << error;
  const SearchRunResult result = RunSearchToEnd(p.doc, args.settings, nullptr, nullptr, messages);
  // Matching ignores case by default, so lower-case haus counts Haus.
  ASSERT_EQ(result.rows.size(), 3u);
  const std::vector<std::string> expected = {
      " Treffer   Titel    Text  Seite",
      "       8       1       7  Haus am See",
      "       4       1       3  Rah men [2J",
      "       8       1       7  Haus am See",
      "3 Seiten mit Treffern gefunden",
  };
  EXPECT_EQ(SearchResultLines(result, messages), expected);
  // Below one node only; no rows print the status line alone.
  const SearchRunResult one = RunSearchToEnd(p.doc, args.settings, p.frames, nullptr, messages);
  EXPECT_EQ(one.rows.size(), 1u);
  args.settings.text = DString("Nirgendwo");
  EXPECT_EQ(SearchResultLines(RunSearchToEnd(p.doc, args.settings, nullptr, nullptr, messages), messages),
            std::vector<std::string>{"0 Seiten mit Treffern gefunden"});
}

}  // namespace
