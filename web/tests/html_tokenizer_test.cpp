/*
 * Tests HtmlTokenizer and the shared HtmlTables. Recorder drives the tokenizer with a
 * NextToken/AfterToken loop. Between the two calls it records the state, kind and text of each
 * token, tag ids at tag-name states, and attribute values once AttrState reports kAttrValueRead.
 * Overrides of OnText, OnTextRun and OnEndTagWithoutName record deliveries, and two of them
 * forward to the base. The tests cover table ids and sizes, character classes, attribute value
 * forms, state sequences, character references, grouping of text runs, end-of-input handling,
 * reuse after Reset, and a token count that never exceeds the byte count on pathological input.
 */
#include "web/html_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/tests/html_test_support.h"

namespace {

// An id of 0 stands for a name not in the tables, such as title or onclick for attributes and p
// for tags.
struct Attr {
  int32_t tagId;
  int32_t attrId;
  std::string value;
  bool operator==(const Attr&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Attr& a) {
  return os << "{" << a.tagId << "," << a.attrId << ",\"" << Printable(a.value) << "\"}";
}

// One token as seen between NextToken and AfterToken.
struct Step {
  int32_t state;
  int32_t kind;
  std::string text;
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "{" << s.state << "," << s.kind << ",\"" << Printable(s.text) << "\"}";
}

// Runs the text extractor's loop and records what the tokenizer reports.
class Recorder : public HtmlTokenizer {
 public:
  using HtmlTokenizer::HtmlTokenizer;

  std::vector<std::string> pieces;  // OnText deliveries (not the end token)
  std::vector<int32_t> pieceKinds;
  // Each entry is a TextRun() snapshot taken when OnTextRun fires.
  std::vector<std::string> runs;
  std::vector<Attr> attrs;      // each value as the tokenizer reports it
  std::vector<int32_t> tags;    // tag ids at start-tag names
  std::vector<int32_t> endTags;  // tag ids at end-tag names
  std::vector<Step> steps;
  int endTagsWithoutName = 0;
  size_t tokens = 0;

  // The state, TokenText, TagId and AttrId are read before AfterToken, so they all describe the
  // token just returned. The limit of input size plus 3 both bounds the loop and backs the claim
  // that there are never more tokens than bytes.
  void Run(std::string_view input) {
    SetInput(input);
    Reset();
    // Linear: never more tokens than bytes, plus the end.
    const size_t limit = input.size() + 3;
    for (tokens = 0; tokens < limit; ++tokens) {
      int32_t kind = NextToken();
      steps.push_back({State(), kind, TokenText().str()});
      if (State() == kTagName) tags.push_back(TagId());
      if (State() == kEndTagName) endTags.push_back(TagId());
      // Values are recorded in end tags too: "</a href=x>" yields {5, 1, "x"}.
      if ((State() == kInTag || State() == kInEndTag) && AttrState() == kAttrValueRead)
        attrs.push_back({TagId(), AttrId(), TokenText().str()});
      // Called after the end token as well, just as after any other token.
      AfterToken();
      if (kind == Scanner::kEnd) break;
    }
  }

 protected:
  // The end token is left out of pieces, then the base version is called, so the tokenizer's own
  // handling still runs.
  void OnText(int32_t kind, std::string_view text) override {
    if (kind != Scanner::kEnd) {
      pieces.emplace_back(text);
      pieceKinds.push_back(kind);
    }
    HtmlTokenizer::OnText(kind, text);
  }
  void OnTextRun() override { runs.push_back(TextRun().str()); }
  // Counts, then forwards to the base handling.
  void OnEndTagWithoutName() override {
    ++endTagsWithoutName;
    HtmlTokenizer::OnEndTagWithoutName();
  }
};

const TinyEntityResolver kEntities;

// Tag ids run from 1 to 48 in this order, and attribute ids from 1 to 18. HtmlTagName maps ids
// back to names and gives "" outside that range. Lookups match exact lower-case names only.
TEST(HtmlTablesTest, TagAndAttributeIds) {
  const HtmlTables& t = HtmlTables::Shared();
  const char* tags[] = {"html",   "head",     "meta",     "title",    "a",      "img",    "input",
                        "frameset", "frame",  "iframe",   "table",    "th",     "tr",     "td",
                        "body",   "link",     "area",     "base",     "applet", "script", "embed",
                        "object", "bgsound",  "map",      "font",     "noembed", "noframes",
                        "noscript", "select", "style",    "b",        "big",    "cite",   "code",
                        "dfn",    "em",       "i",        "kbd",      "s",      "samp",   "small",
                        "strike", "strong",   "sub",      "sup",      "tt",     "u",      "var"};
  // Guards the tags[id - 1] indexing in the loop below.
  ASSERT_EQ(std::size(tags), 48u);
  for (int32_t id = 1; id <= 48; ++id) {
    EXPECT_EQ(t.tagNames.FindOr(tags[id - 1], -1), id) << tags[id - 1];
    EXPECT_STREQ(HtmlTagName(id), tags[id - 1]);
  }
  const char* attrs[] = {"href",    "src",     "name",    "background", "filetype", "target",
                         "code",    "codebase", "archive", "data",      "classid",  "usemap",
                         "dynsrc",  "height",  "width",   "timer",      "content",  "http-equiv"};
  ASSERT_EQ(std::size(attrs), 18u);
  for (int32_t id = 1; id <= 18; ++id) EXPECT_EQ(t.attrNames.FindOr(attrs[id - 1], -1), id) << attrs[id - 1];
  // Pins the number of index slots in both tables.
  EXPECT_EQ(t.tagNames.SlotCount(), 213u);
  EXPECT_EQ(t.attrNames.SlotCount(), 73u);
  EXPECT_FALSE(t.tagNames.Find("HTML"));  // the tables hold lower-case names
  EXPECT_FALSE(t.tagNames.Find("p"));
  EXPECT_STREQ(HtmlTagName(0), "");
  EXPECT_STREQ(HtmlTagName(49), "");
}

// The text and tag class tables differ on a few bytes: '-' is a word character (4) only in tags,
// and '\'' is punctuation (3) only in tags. '\r', '.', ':', '?' and '%' fall in class 0. Every
// byte from 0x80 up is class 5, and 256 lies outside both tables, giving -1.
TEST(HtmlTablesTest, ClassesAndTokens) {
  const HtmlTables& t = HtmlTables::Shared();
  struct Case {
    int c;
    int32_t text;
    int32_t tag;
  } cases[] = {
      {'\t', 1, 1}, {' ', 1, 1},  {'\n', 2, 2}, {'!', 3, 3},  {'"', 3, 3},  {'#', 3, 3},
      {'&', 3, 3},  {'-', 3, 4},  {'/', 3, 3},  {';', 3, 3},  {'<', 3, 3},  {'=', 3, 3},
      {'>', 3, 3},  {'0', 4, 4},  {'Z', 4, 4},  {'z', 4, 4},  {'_', 4, 4},  {'\r', 0, 0},
      {'\'', 0, 3}, {'.', 0, 0},  {':', 0, 0},  {'?', 0, 0},  {'%', 0, 0},  {0x80, 5, 5},
      {0xA0, 5, 5}, {0xC3, 5, 5}, {0xFF, 5, 5}, {256, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.textClasses.Of(c.c), c.text) << "char " << c.c;
    EXPECT_EQ(t.tagClasses.Of(c.c), c.tag) << "char " << c.c;
  }
  struct Tok {
    const char* text;
    int32_t id;
  } toks[] = {{"=", 2},  {";", 9},  {"\"", 12}, {"!--", 15}, {"<", 18}, {">", 19},
              {"/", 20}, {"&", 21}, {"#", 29},  {"'", 17}};
  // Token ids from the shared token table; "!--" is matched as one token.
  for (const Tok& k : toks) EXPECT_EQ(t.tokens.IdOf(k.text), k.id) << k.text;
}

// An unquoted value ends at white space or '>', and keeps '/', '\'', '=' and '&' as written,
// without decoding. A quoted value may hold '>' or the other quote mark. No space is needed after
// a closing quote. An attribute without a value (nohref) is not recorded, duplicates are both
// recorded, and "x=" followed by '>' records nothing. A quoted value cut off by the end of input
// is recorded as far as it went, while "<a href=" records nothing. Comments record nothing.
TEST(HtmlTokenizerTest, AttributeValues) {
  struct Case {
    const char* input;
    std::vector<Attr> want;
  } cases[] = {
      {"<A HREF=\"x.htm\">", {{5, 1, "x.htm"}}},
      {"<a href = \"x\">", {{5, 1, "x"}}},
      {"<a href\n=\n\"x\">", {{5, 1, "x"}}},
      {"<a href=\"\">", {{5, 1, ""}}},
      {"<a title=\"a>b\" href=x>", {{5, 0, "a>b"}, {5, 1, "x"}}},
      {"<img src=a.gif>", {{6, 2, "a.gif"}}},
      {"<img src=a.gif/>", {{6, 2, "a.gif/"}}},
      {"<a href=/a/b.htm>", {{5, 1, "/a/b.htm"}}},
      {"<a href=#top>", {{5, 1, "#top"}}},
      {"<a href=x\ntarget=_top>", {{5, 1, "x"}, {5, 6, "_top"}}},
      {"<a href=\"x\"target=y>", {{5, 1, "x"}, {5, 6, "y"}}},
      {"<img alt='x y' src=a>", {{6, 0, "x y"}, {6, 2, "a"}}},
      {"<img alt='a\"b' src=\"c'd\">", {{6, 0, "a\"b"}, {6, 2, "c'd"}}},
      {"<a href=it's>", {{5, 1, "it's"}}},
      {"<a href=a=b&amp;c>", {{5, 1, "a=b&amp;c"}}},
      {"<meta http-equiv=refresh content=\"5; URL=x\">", {{3, 18, "refresh"}, {3, 17, "5; URL=x"}}},
      {"<a nohref href=x>", {{5, 1, "x"}}},
      {"<a href=\xC3\xA4.htm>", {{5, 1, "\xC3\xA4.htm"}}},
      {"<a href=\"x\" href=\"y\">", {{5, 1, "x"}, {5, 1, "y"}}},
      {"<a onclick=\"f()\">", {{5, 0, "f()"}}},
      {"</a href=x>", {{5, 1, "x"}}},
      {"<p x=>", {}},
      {"<a href=\"abc", {{5, 1, "abc"}}},
      {"<a href=", {}},
      {"<!-- <a href=x> -->", {}},
  };
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    EXPECT_EQ(r.attrs, c.want) << "input: " << Printable(c.input);
  }
}

// Tag names match regardless of case, even though the tables hold lower case. Unknown names,
// including DOCTYPE, give 0. "</ p>" still reports an end-tag name, with id 0, while "a < b"
// reports no tag.
TEST(HtmlTokenizerTest, TagIds) {
  struct Case {
    const char* input;
    std::vector<int32_t> tags;
    std::vector<int32_t> endTags;
  } cases[] = {
      {"<HTML><Head><TITLE>x</TITLE></head>", {1, 2, 4}, {4, 2}},
      {"<p>a</p>", {0}, {0}},
      {"<!DOCTYPE html>", {0}, {}},
      {"<meta http-equiv=x>", {3}, {}},
      {"<a\nhref=x>", {5}, {}},
      {"<bgsound src=x><var>", {23, 48}, {}},
      {"a < b", {}, {}},
      {"</ p>", {}, {0}},
      {"<b><i>", {31, 37}, {}},
  };
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    EXPECT_EQ(r.tags, c.tags) << "input: " << Printable(c.input);
    EXPECT_EQ(r.endTags, c.endTags) << "input: " << Printable(c.input);
  }
}

// A comment body and a quoted value each come as one token with a kind of their own. The end token
// (-1) keeps the state the input ended in: the comment body for "<!-- open", in the tag for an
// open quote. "</>" falls back to text for ">".
TEST(HtmlTokenizerTest, StateSequences) {
  using T = HtmlTokenizer;
  struct Case {
    const char* input;
    std::vector<Step> want;
  } cases[] = {
      {"<!---->",
       {{T::kTagOpen, 3, "<"},
        {T::kCommentOpen, 3, "!--"},
        {T::kCommentBody, 8, ""},
        {T::kCommentClosed, 3, "-->"},
        {T::kText, -1, ""}}},
      {"<!-- a <b> -->x",
       {{T::kTagOpen, 3, "<"},
        {T::kCommentOpen, 3, "!--"},
        {T::kCommentBody, 8, " a <b> "},
        {T::kCommentClosed, 3, "-->"},
        {T::kText, 4, "x"},
        {T::kText, -1, ""}}},
      {"<!-- open",
       {{T::kTagOpen, 3, "<"}, {T::kCommentOpen, 3, "!--"}, {T::kCommentBody, 8, " open"}, {T::kCommentBody, -1, ""}}},
      {"<a x=\"1\">",
       {{T::kTagOpen, 3, "<"},
        {T::kTagName, 4, "a"},
        {T::kInTag, 1, " "},
        {T::kInTag, 4, "x"},
        {T::kInTag, 3, "="},
        {T::kInTag, 3, "\""},
        {T::kInTag, 9, "1"},
        {T::kInTag, 3, "\""},
        {T::kTagClosed, 3, ">"},
        {T::kText, -1, ""}}},
      {"</b >",
       {{T::kTagOpen, 3, "<"},
        {T::kEndTagOpen, 3, "/"},
        {T::kEndTagName, 4, "b"},
        {T::kInEndTag, 1, " "},
        {T::kEndTagClosed, 3, ">"},
        {T::kText, -1, ""}}},
      {"</>", {{T::kTagOpen, 3, "<"}, {T::kEndTagOpen, 3, "/"}, {T::kText, 3, ">"}, {T::kText, -1, ""}}},
      {"<a title=\"x", {{T::kTagOpen, 3, "<"}, {T::kTagName, 4, "a"}, {T::kInTag, 1, " "},
                        {T::kInTag, 4, "title"}, {T::kInTag, 3, "="}, {T::kInTag, 3, "\""},
                        {T::kInTag, 9, "x"}, {T::kInTag, -1, ""}}},
  };
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    EXPECT_EQ(r.steps, c.want) << "input: " << Printable(c.input);
  }
}

// References are delivered as single decoded pieces, and the ';' may be missing (&amp, &lt&gt;,
// &#65&#66;). Hex uses x or X. Unknown or wrongly cased names and bad digits come back as literal
// pieces: "&", the name, ";". Code 0, &nul;, a surrogate, values past the Unicode range and
// overflowing numbers all give the same three bytes. Tags and comments deliver no text.
TEST(HtmlTokenizerTest, TextDelivery) {
  struct Case {
    const char* input;
    std::vector<std::string> want;
  } cases[] = {
      {"x &lt; y", {"x", " ", "<", " ", "y"}},
      {"&#x41;", {"A"}},
      {"&#X41;", {"A"}},
      {"&#65;", {"A"}},
      {"&#zz;", {"&#", "zz", ";"}},
      {"&amp;", {"&"}},
      {"&#38;", {"&"}},
      {"&amp", {"&"}},
      {"&amp x", {"&", " ", "x"}},
      {"&foo;", {"&", "foo", ";"}},
      {"&Amp;", {"&", "Amp", ";"}},
      {"&auml;", {"\xC3\xA4"}},
      {"&#228;", {"\xC3\xA4"}},
      {"&#xE4;", {"\xC3\xA4"}},
      {"&euro;", {"\xE2\x82\xAC"}},
      {"&#8364;", {"\xE2\x82\xAC"}},
      {"&#x1F600;", {"\xF0\x9F\x98\x80"}},
      {"&#x10FFFF;", {"\xF4\x8F\xBF\xBF"}},
      {"&#150;", {"\xE2\x80\x93"}},       // Windows-1252 en dash
      {"&#129;", {"\xC2\x81"}},           // no character there in that code page
      {"&#0;", {"\xEF\xBF\xBD"}},
      {"&nul;", {"\xEF\xBF\xBD"}},
      {"&#xD800;", {"\xEF\xBF\xBD"}},
      {"&#x110000;", {"\xEF\xBF\xBD"}},
      {"&#99999999999999999999;", {"\xEF\xBF\xBD"}},
      {"&#12a;", {"&#", "12a", ";"}},
      {"&#x;", {"&#", "x", ";"}},
      {"&#;", {"&#", ";"}},
      {"&# 1", {"&#", " ", "1"}},
      {"&&amp;", {"&", "&"}},
      {"&lt;&gt;", {"<", ">"}},
      {"&lt&gt;", {"<", ">"}},
      {"&#65&#66;", {"A", "B"}},
      {"AT&amp;T", {"AT", "&", "T"}},
      {"a &", {"a", " ", "&"}},
      {"a &#", {"a", " ", "&#"}},
      {"a &<b>c", {"a", " ", "&", "c"}},
      {"a &#<b>c", {"a", " ", "&#", "c"}},
      {"a < b", {"a", " ", "<", " ", "b"}},
      {"a<", {"a", "<"}},
      {"a</", {"a", "</"}},
      {"</>", {"</", ">"}},
      {"<>", {"<", ">"}},
      {"</;x", {"</", ";", "x"}},
      {"<b>x</b>y", {"x", "y"}},
      {"a<!-- c -->b", {"a", "b"}},
      {"x\r\ny", {"x", "\n", "y"}},
  };
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    EXPECT_EQ(Join(r.pieces), Join(c.want)) << "input: " << Printable(c.input);
  }
}

// A decoded character takes the class of its value. &amp; and &lt; count as punctuation (3),
// &nbsp; and &#32; as blanks (1), &#10; as a line feed (2), &#39; as class 0 like '\'', and values
// from 128 up as 5.
TEST(HtmlTokenizerTest, DecodedCharacterKinds) {
  struct Case {
    const char* input;
    int32_t kind;
  } cases[] = {{"&amp;", 3}, {"&lt;", 3}, {"&#65;", 4}, {"&nbsp;", 1},  {"&#32;", 1},
               {"&#10;", 2}, {"&#39;", 0}, {"&auml;", 5}, {"&euro;", 5}, {"&#256;", 5}};
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    ASSERT_EQ(r.pieceKinds.size(), 1u) << "input: " << c.input;
    EXPECT_EQ(r.pieceKinds[0], c.kind) << "input: " << c.input;
  }
}

// Without a resolver, a named reference is split into literal pieces, while a numeric one is still
// decoded.
TEST(HtmlTokenizerTest, WithoutResolverNamedReferencesStayText) {
  Recorder r(nullptr);
  r.Run("&amp; &#65;");
  EXPECT_EQ(Join(r.pieces), Join({"&", "amp", ";", " ", "A"}));
}

// Word text joins across some tags (b, font, a) and breaks at others (p, /p, table, and an end tag
// with no name). Blanks and punctuation end a run, and "--" forms its own run. A decoded &auml;
// joins the word, &nbsp; splits it, &amp; stands alone, and an unknown reference splits into
// pieces. Comment text is not collected.
TEST(HtmlTokenizerTest, TextRuns) {
  struct Case {
    const char* input;
    std::vector<std::string> want;
  } cases[] = {
      {"<b>H</b>ello", {"Hello"}},
      {"a<p>b", {"a", "b"}},
      {"a</p>b", {"a", "b"}},
      {"a<font size=2>b</font>c", {"abc"}},
      {"a<a href=x>b</a>c", {"abc"}},
      {"a<table>b", {"a", "b"}},
      {"a</ p>b", {"a", "b"}},
      {"Hello, world", {"Hello", "world"}},
      {"x--y", {"x", "--", "y"}},
      {"M\xC3\xBCller", {"M\xC3\xBCller"}},
      {"K&auml;se", {"K\xC3\xA4se"}},
      {"a&nbsp;b", {"a", "b"}},
      {"a&amp;b", {"a", "&", "b"}},
      {"R&eacute;sum&eacute;", {"R", "&", "eacute", ";", "sum", "&", "eacute", ";"}},
      {"<!-- x -->y", {"y"}},
      {"one\ntwo", {"one", "two"}},
      {"x <i", {"x"}},  // ends inside a tag: the last run stays open
  };
  for (const Case& c : cases) {
    Recorder r(&kEntities);
    r.Run(c.input);
    EXPECT_EQ(Join(r.runs), Join(c.want)) << "input: " << Printable(c.input);
  }
}

// "</" followed by white space notifies once, whether the white space is a space or a line feed.
// "</>" does not notify.
TEST(HtmlTokenizerTest, EndTagWithoutName) {
  Recorder r(&kEntities);
  r.Run("</ p>");
  EXPECT_EQ(r.endTagsWithoutName, 1);
  Recorder s(&kEntities);
  s.Run("</\np>");
  EXPECT_EQ(s.endTagsWithoutName, 1);
  Recorder t(&kEntities);
  t.Run("</>");
  EXPECT_EQ(t.endTagsWithoutName, 0);
}

// The first loop must reach kEnd within 100 tokens. After that, every further NextToken returns
// kEnd again, even with AfterToken called in between.
TEST(HtmlTokenizerTest, EndOfInputIsReportedAgain) {
  for (const char* input : {"", "<a href=\"x", "<!-- x", "<a", "&", "<"}) {
    HtmlTokenizer t(&kEntities);
    t.SetInput(input);
    t.Reset();
    int guard = 0;
    while (t.NextToken() != Scanner::kEnd && ++guard < 100) t.AfterToken();
    EXPECT_LT(guard, 100) << input;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(t.NextToken(), Scanner::kEnd) << input;
      t.AfterToken();
    }
  }
}

// Reset after input that ended inside a quoted value leaves nothing behind: the next run reports
// only the img tag and its src.
TEST(HtmlTokenizerTest, ReusedAfterReset) {
  Recorder r(&kEntities);
  r.Run("<a href=\"x");  // ends inside a quoted value
  r.attrs.clear();
  r.tags.clear();
  r.Run("<img src=y>");
  EXPECT_EQ(r.tags, std::vector<int32_t>{6});
  EXPECT_EQ(r.attrs, (std::vector<Attr>{{6, 2, "y"}}));
}

TEST(HtmlTokenizerTest, LongInputIsLinear) {
  // Pathological inputs: the token count stays within the byte count, and the
  // scan ends.
  for (std::string unit : {"<", "&", "&#", "<a ", "=\"", "<!--", "'", "<a x=", "</", "<a x='"}) {
    std::string input;
    while (input.size() < 100000) input += unit;
    HtmlTokenizer t(&kEntities);
    t.SetInput(input);
    t.Reset();
    size_t tokens = 0;
    // The loop also stops once the count passes the byte count, so a runaway scan fails the check
    // instead of hanging.
    while (t.NextToken() != Scanner::kEnd && tokens <= input.size()) {
      t.AfterToken();
      ++tokens;
    }
    EXPECT_LE(tokens, input.size()) << unit;
  }
}

}  // namespace
