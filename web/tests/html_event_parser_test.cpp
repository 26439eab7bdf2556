/*
 * Tests HtmlEventParser by subclassing it. EventLog records every event number passed to OnEvent
 * and every attribute that reaches OnAttribute as "id=value", and tests compare these against
 * expected strings for each input. An optional hook runs inside each event, so tests can read the
 * parser's state at that moment: its title and anchor text collectors, the attribute slots of the
 * current tag, and the tag record. CopyDocument rebuilds a page from tokens and tag records. It
 * shows that untouched pages come back byte for byte, and that values changed by a handler appear
 * in the output. TextCollector's white-space folding is tested on its own.
 */
#include "web/html_event_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "web/tests/html_test_support.h"

namespace {

// Shared by every parser in this file. It knows only a few entity names, so a reference such as
// &eacute; stays literal text (see TitleAndAnchorText).
const TinyEntityResolver kEntities;

// Records the events and the attributes that reached OnAttribute().
class EventLog : public HtmlEventParser {
 public:
  EventLog() : HtmlEventParser(&kEntities) {}

  std::vector<int32_t> events;
  // Filled only for attributes that no event marked as handled.
  std::vector<std::string> unhandled;  // "attrId=value" of OnAttribute()
  // Runs after the event is recorded and after Handled is set, while the parser still holds the
  // state for that event.
  std::function<void(int32_t)> hook;
  // When a listed event fires, OnEvent sets Handled. HandledAttributesSkipOnAttribute shows that
  // such an attribute then never reaches OnAttribute.
  std::vector<int32_t> handle;  // attribute events to mark as handled

  // Reset follows SetInput, as in every caller here. The loop ends at kEnd or after input.size() +
  // 3 advances, so a parser that never reports the end cannot hang a test. A second Run on the
  // same object starts from a reset state.
  void Run(std::string_view input) {
    SetInput(input);
    Reset();
    for (size_t guard = 0; guard < input.size() + 3; ++guard)
      if (Advance() == Scanner::kEnd) break;
  }

 protected:
  void OnEvent(int32_t event) override {
    events.push_back(event);
    for (int32_t h : handle)
      if (h == event) Handled = true;
    if (hook) hook(event);
  }
  // AttrId and TokenText are read during the call, so they describe the attribute whose value was
  // just read.
  void OnAttribute() override {
    unhandled.push_back(std::to_string(AttrId()) + "=" + TokenText().str());
  }
};

// Joins the numbers with single spaces; an empty vector gives "", which is how cases with no
// events are written.
std::string Events(const std::vector<int32_t>& v) {
  std::string s;
  for (int32_t e : v) s += (s.empty() ? "" : " ") + std::to_string(e);
  return s;
}

// The piece kinds follow the text classes checked in the tokenizer tests: 1 for blanks, 2 for a
// line feed, 3 for punctuation, 4 for word characters, and -1 for the end. Leading and trailing
// white space is dropped, and each inner run becomes one space. For example, "  ", "My", "   ",
// "Page", " " gives "My Page", and a line feed followed by a space gives a single space in "a ,".
TEST(TextCollectorTest, FoldsWhiteSpace) {
  struct Piece {
    int32_t kind;
    const char* text;
  };
  struct Case {
    std::vector<Piece> pieces;
    const char* want;
  } cases[] = {
      {{{1, "  "}, {4, "My"}, {1, "   "}, {4, "Page"}, {1, " "}}, "My Page"},
      {{{2, "\n"}, {4, "a"}, {2, "\n"}, {1, " "}, {3, ","}}, "a ,"},
      {{{4, "a"}, {3, "&"}, {4, "b"}}, "a&b"},
      {{{4, "a"}, {1, " "}, {-1, ""}}, "a"},
      {{{1, " "}}, ""},
  };
  for (const Case& c : cases) {
    TextCollector t;
    std::string in;
    for (const Piece& p : c.pieces) {
      t.Append(p.kind, p.text);
      in += std::to_string(p.kind) + ":'" + p.text + "' ";
    }
    EXPECT_EQ(t.Text(), c.want) << "pieces: " << in;
  }
  // Clear also drops the pending space: "x", " ", Clear, "y" gives "y", not " y".
  TextCollector t;
  t.Append(4, "x");
  t.Append(1, " ");
  t.Clear();
  t.Append(4, "y");
  EXPECT_EQ(t.Text(), "y");
}

// Each case lists the events in firing order and the attributes that reached OnAttribute. Tags
// such as font, b and p fire no events, but their attributes still reach OnAttribute, with id 0
// for a name that is not in the table. So do img attributes that have no event of their own.
// Attributes of an end tag are not reported. Input that ends inside a tag stops after the last
// event reached, with no closing event. Markup inside a comment fires nothing.
TEST(HtmlEventParserTest, EventSequences) {
  struct Case {
    const char* input;
    const char* events;
    const char* unhandled;  // attributes that reached OnAttribute()
  } cases[] = {
      {"<html><head filetype=x></head><body></body></html>", "1 2 4 3 50 51 54", "5=x"},
      {"<meta http-equiv=refresh content=5>", "5 6", "18=refresh 17=5"},
      {"<title>t</title>", "7 8 9 10", ""},
      {"<a href=x target=_top>y</a>", "11 13 14 12 15", "1=x 6=_top"},
      {"<a name=n>y</a>", "11 12 15", "3=n"},
      {"<A HREF=x></A>", "11 13 12 15", "1=x"},
      {"<a onclick=\"f()\">", "11 12", "0=f()"},
      {"<img src=a usemap=#m>", "16 18 19 17", "2=a 12=#m"},
      {"<input src=a>", "20 22 21", "2=a"},
      {"<frameset><frame src=a name=b></frameset>", "23 24 25 27 28 26", "2=a 3=b"},
      {"<iframe src=a name=b width=1 height=2 timer=3>", "29 31 32 33 34 35 30", "2=a 3=b 15=1 14=2 16=3"},
      {"<table background=a><tr background=b><th background=c></th><td background=d></td></tr></table>",
       "36 38 37 42 44 43 39 41 40 46 48 47 49 45", "4=a 4=b 4=c 4=d"},
      {"<body background=a timer=1>", "50 52 53 51", "4=a 16=1"},
      {"<link href=a>", "55 57 56", "1=a"},
      {"<area href=a target=b>", "58 60 61 59", "1=a 6=b"},
      {"<base href=a>", "62 64 63", "1=a"},
      {"<applet code=a codebase=b archive=c>", "65 67 68 69 66", "7=a 8=b 9=c"},
      {"<script src=a></script>", "70 72 71", "2=a"},
      {"<embed src=a>", "73 75 74", "2=a"},
      {"<object data=a codebase=b classid=c usemap=d>", "76 78 79 80 81 77", "10=a 8=b 11=c 12=d"},
      {"<bgsound src=a>", "82 84 83", "2=a"},
      {"<map name=m></map>", "85 86 87", "3=m"},
      {"<font face=x><b>y</b></font><p>z</p>", "", "0=x"},
      {"<img dynsrc=a background=b>", "16 17", "13=a 4=b"},
      {"<head>x</head>", "2 3", ""},
      {"</title x=1>", "9 10", ""},
      {"</ title>", "", ""},
      {"<a href=x", "11 13", "1=x"},
      {"<title", "7", ""},
      {"<!-- <a href=x> -->", "", ""},
  };
  for (const Case& c : cases) {
    EventLog p;
    p.Run(c.input);
    std::string unhandled;
    for (const std::string& u : p.unhandled) unhandled += (unhandled.empty() ? "" : " ") + u;
    EXPECT_EQ(Events(p.events), c.events) << "input: " << c.input;
    EXPECT_EQ(unhandled, c.unhandled) << "input: " << c.input;
  }
}

// Marking the href event as handled keeps href out of OnAttribute. Target and name, which are not
// handled, still arrive in source order.
TEST(HtmlEventParserTest, HandledAttributesSkipOnAttribute) {
  EventLog p;
  p.handle = {kEvAHref};
  p.Run("<a href=x target=y name=z>");
  EXPECT_EQ(Events(p.events), "11 13 14 12");
  EXPECT_EQ(p.unhandled, (std::vector<std::string>{"6=y", "3=z"}));
}

// Only some tags set LooksLikeHtml: html, head, title, script, an a with href, and an img with src
// or usemap. An a with only a name, an img with only alt, link, end tags, tags inside comments and
// a stray '<' in text do not set it.
TEST(HtmlEventParserTest, LooksLikeHtml) {
  struct Case {
    const char* input;
    bool want;
  } cases[] = {
      {"<html>", true},          {"<HEAD>", true},           {"<title>x</title>", true},
      {"<script>", true},        {"<a href=x>", true},       {"<img src=x>", true},
      {"<img usemap=#m>", true}, {"plain text", false},      {"<p>x</p><b>y</b>", false},
      {"<a name=x>", false},     {"<img alt=x>", false},     {"<link href=x>", false},
      {"</html>", false},        {"<!-- <html> -->", false}, {"a < html", false},
  };
  for (const Case& c : cases) {
    EventLog p;
    p.Run(c.input);
    EXPECT_EQ(p.LooksLikeHtml, c.want) << "input: " << c.input;
  }
  // Running plain text after "<html>" must clear the flag, because Run calls Reset.
  EventLog p;
  p.Run("<html>");
  p.Run("text");
  EXPECT_FALSE(p.LooksLikeHtml) << "Reset() clears it";
}

// Text is read inside the hook at the end event, because the collector is cleared afterwards (see
// CollectorsSwitchAndClear). Known entities are decoded, and &nbsp; folds as a space. Unknown ones
// stay literal, so "Caf&eacute;" is unchanged. Tags inside the title add nothing: "a<b>b</b> c"
// gives "ab c". An anchor holding only white space and an img collects "".
TEST(HtmlEventParserTest, TitleAndAnchorText) {
  struct Case {
    const char* input;
    int32_t event;
    bool title;
    const char* want;
  } cases[] = {
      {"<title>  My   Page </title>", kEvTitleEnd, true, "My Page"},
      {"<title>\n  Caf&eacute; &amp; Bar\n</title>", kEvTitleEnd, true, "Caf&eacute; & Bar"},
      {"<title>K&auml;se&nbsp;&euro;</title>", kEvTitleEnd, true, "K\xC3\xA4se \xE2\x82\xAC"},
      {"<title>a &lt;b&gt;</title>", kEvTitleEnd, true, "a <b>"},
      {"<title>a<b>b</b> c</title>", kEvTitleEnd, true, "ab c"},
      {"<title></title>", kEvTitleEnd, true, ""},
      {"<a href=x>one <b>two</b></a>", kEvAEnd, false, "one two"},
      {"<a href=x>\n <img src=y> </a>", kEvAEnd, false, ""},
      {"<a href=x>a < b</a>", kEvAEnd, false, "a < b"},
      {"<a href=x>AT&T</a>", kEvAEnd, false, "AT&T"},
      {"<a href=x>AT&</a>", kEvAEnd, false, "AT&"},
  };
  for (const Case& c : cases) {
    EventLog p;
    // Stays in place when the expected end event never fires, so a missing event shows up as a
    // mismatch.
    std::string seen = "(no event)";
    p.hook = [&](int32_t ev) {
      if (ev == c.event) seen = (c.title ? p.TitleText : p.AnchorText).Text().str();
    };
    p.Run(c.input);
    EXPECT_EQ(Printable(seen), Printable(c.want)) << "input: " << c.input;
  }
}

// Anchor text is collected only between <a> and </a>, and each anchor starts empty. "between" and
// "after" go to no collector. After the run, no collector is active and AnchorText is empty, while
// TitleText still holds "T".
TEST(HtmlEventParserTest, CollectorsSwitchAndClear) {
  EventLog p;
  std::vector<std::string> anchors;
  p.hook = [&](int32_t ev) {
    if (ev == kEvAEnd) anchors.push_back(p.AnchorText.Text().str());
  };
  p.Run("<a href=1>first</a> between <a href=2>second</a><title>T</title> after");
  EXPECT_EQ(anchors, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(p.TitleText.Text(), "T");
  EXPECT_EQ(p.ActiveCollector(), HtmlEventParser::kCollectNone);
  EXPECT_EQ(p.AnchorText.Text(), "");
}

// Each tag starts with empty slots, so a later <a name=n> does not see the earlier href. An empty
// quoted value reads as "" and HasAttribute reports it absent. Upper-case names, spaces around '='
// and single quotes still fill the slot.
TEST(HtmlEventParserTest, AttributeValuesBelongToTheCurrentTag) {
  EventLog p;
  std::vector<std::string> seen;
  p.hook = [&](int32_t ev) {
    if (ev == kEvAClosed)
      seen.push_back(p.AttributeValue(kAttrHref).str() + "/" + p.AttributeValue(kAttrTarget).str() + "/" +
                     (p.HasAttribute(kAttrHref) ? "has" : "none"));
  };
  p.Run("<a href=x.htm target=_top></a><a name=n></a><a href=\"\"></a><a HREF = 'q'>");
  EXPECT_EQ(seen, (std::vector<std::string>{"x.htm/_top/has", "//none", "//none", "q//has"}));
}

// When the frame event fires, src is still empty. Each attribute event sees its own value already
// stored, and earlier values stay in place until the tag closes. The second frame starts empty
// again, so name is "" when it closes.
TEST(HtmlEventParserTest, AttributeSlotsDuringEvents) {
  EventLog p;
  std::vector<std::string> seen;
  p.hook = [&](int32_t ev) {
    if (ev == kEvFrame) seen.push_back("start:" + p.AttributeValue(kAttrSrc).str());
    if (ev == kEvFrameSrc) seen.push_back("src:" + p.AttributeValue(kAttrSrc).str());
    if (ev == kEvFrameName)
      seen.push_back("name:" + p.AttributeValue(kAttrSrc).str() + "," + p.AttributeValue(kAttrName).str());
    if (ev == kEvFrameClosed)
      seen.push_back("closed:" + p.AttributeValue(kAttrSrc).str() + "," + p.AttributeValue(kAttrName).str());
  };
  p.Run("<frame src=a.htm name=\"main\"><frame src=b.htm>");
  EXPECT_EQ(seen, (std::vector<std::string>{"start:", "src:a.htm", "name:a.htm,main", "closed:a.htm,main",
                                            "start:", "src:b.htm", "closed:b.htm,"}));
}

// "name" has no value, so it gets no slot, yet the tag record still counts it: AttributeCount is
// 2.
TEST(HtmlEventParserTest, AttributeWithoutValueBeforeCloseHasNoSlot) {
  EventLog p;
  bool hasSlot = true;
  size_t records = 0;
  p.hook = [&](int32_t ev) {
    if (ev == kEvAClosed) {
      hasSlot = p.AttributeSlotRecord(kAttrName) != nullptr;
      records = p.Tag().AttributeCount();
    }
  };
  p.Run("<a href=x name>");
  EXPECT_FALSE(hasSlot);
  EXPECT_EQ(records, 2u);
}

// The copy loop of page analysis: tokens outside tags are written as read,
// tags through their records once they close; "<" and "</" are held back
// until it is known whether a tag follows (the record writes them) or they
// were text. An unclosed tag at the end is written as far as it went.
std::string CopyDocument(HtmlEventParser& p, std::string_view input) {
  p.SetInput(input);
  p.Reset();
  std::string out;
  // Holds "<" or "</" after an opener token, until a later state shows whether it began a tag or
  // was text.
  std::string_view pending;
  // Same bound as EventLog::Run.
  for (size_t guard = 0; guard < input.size() + 3; ++guard) {
    int32_t kind = p.Advance();
    // The state after Advance tells where the token belongs: in text, in a tag, or at a tag's
    // close.
    int32_t s = p.State();
    if (s == HtmlTokenizer::kTagOpen) {
      pending = "<";
    } else if (s == HtmlTokenizer::kEndTagOpen) {
      pending = "</";
    } else if (s == HtmlTokenizer::kTagName || s == HtmlTokenizer::kEndTagName) {
      // Once a tag name appears, the opener is dropped, because the tag's record writes it when
      // the tag closes.
      pending = {};
    } else if (s == HtmlTokenizer::kTagClosed || s == HtmlTokenizer::kEndTagClosed) {
      // The record writes the whole tag, including any attribute values a handler changed and any
      // attributes marked invalid.
      out += p.Tag().Written().str();
    } else if (s == HtmlTokenizer::kInTag || s == HtmlTokenizer::kInEndTag) {
      // A tag still open at the end is written as far as it went, as in "<a href" or "<a
      // href=\"open".
      if (kind == Scanner::kEnd) out += p.Tag().Written().str();
    } else {
      // Any other state means the held opener was text. For "</>", the states go kTagOpen,
      // kEndTagOpen, then kText for ">", so "</" is written before ">".
      out += pending;
      pending = {};
      out += p.TokenText().str();
    }
    if (kind == Scanner::kEnd) break;
  }
  return out;
}

// Every input, including malformed tags, unterminated comments and quotes, bad references and
// script text containing '<' and '>', must come back unchanged when no handler edits anything.
TEST(HtmlEventParserTest, UnchangedDocumentsAreCopiedByteForByte) {
  const char* docs[] = {
      "",
      "plain text only",
      "<html><head><title>T &amp; x</title></head><body>\n<p>a &lt; b</p></body></html>\n",
      "a < b > c",
      "a<",
      "a</",
      "</>",
      "<>",
      "<<a>",
      "</ p>",
      "<!---->",
      "<!-- a <b> -->",
      "<!-- open",
      "<!--",
      "<a href=\"open",
      "<a href='x' title=\"a>b\" name=c>",
      "<img src=a.gif/>",
      "<a href",
      "<a href=",
      "<a",
      "&#65;&amp;&foo;&&#x;&#",
      "x\ty\n\nz \xC3\xA4\xE2\x82\xAC",
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
      "<script>if (a<b && c>d) x = \"</p>\";</script>",
      "<a =x \"q\" 'r' href==y/>",
  };
  for (const char* doc : docs) {
    HtmlEventParser p;
    EXPECT_EQ(CopyDocument(p, doc), doc) << "input: " << Printable(doc);
  }
  HtmlEventParser p;
  // "\r\n" is read as a single "\n", a lone "\r" inside the text stays, and a final "\r" is
  // dropped, as in the scanner tests.
  EXPECT_EQ(CopyDocument(p, "a\r\nb\rc\r"), "a\nb\rc") << "line ends as the scanner reads them";
}

TEST(HtmlEventParserTest, HandlerChangesValueBeforeItIsWritten) {
  class Rewriter : public HtmlEventParser {
   public:
    Rewriter() : HtmlEventParser(&kEntities) {}

   protected:
    // Assigning to CurrentAttribute()->Value during the href event changes what the record writes.
    // The original name case, spacing and quote style are kept, as in HREF = "local/x.htm".
    // Setting Valid to false on the base href drops that attribute and its leading space.
    void OnEvent(int32_t event) override {
      if (event == kEvAHref) {
        CurrentAttribute()->Value.Assign("local/" + TokenText().str());
        Handled = true;
      }
      if (event == kEvBaseHref) CurrentAttribute()->Valid = false;
    }
  };
  Rewriter r;
  const char* page =
      "<HTML><base href=\"http://h/\" target=_top>a < b &amp; c<!-- <a href=no> -->\n"
      "<A HREF = \"x.htm\" target=_top>x</A><a href='y.htm'>y</a><a href=z.htm\n>z</a></>";
  // Text, the entity and the href inside the comment are copied as read. Only live a href values
  // change, including the unquoted one followed by a line feed.
  EXPECT_EQ(CopyDocument(r, page),
            "<HTML><base target=_top>a < b &amp; c<!-- <a href=no> -->\n"
            "<A HREF = \"local/x.htm\" target=_top>x</A><a href='local/y.htm'>y</a>"
            "<a href=local/z.htm\n>z</a></>");
}

}  // namespace
