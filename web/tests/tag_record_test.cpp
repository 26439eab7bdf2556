/*
 * Tests TagRecord, the record HtmlEventParser fills while reading a tag. It holds the text before
 * the attributes, each attribute split into name, between, value and after parts, and whether the
 * tag closed. Most cases run the parser through WriteTags and compare the written text with the
 * input. They show that an unchanged record gives its tag back byte for byte, that a new value
 * keeps the quoting and spacing around it, and that clearing Valid drops an attribute. The last
 * two tests check that attribute records are reused from tag to tag and that the parser's
 * attribute slots point into the record.
 */
#include "web/tag_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "web/html_event_parser.h"
#include "web/tests/html_test_support.h"

namespace {

// Reads the input and writes back every tag once it closes (and an unclosed
// last tag at the end), after `change` had its say.
std::vector<std::string> WriteTags(std::string_view input,
                                   const std::function<void(TagRecord&)>& change = nullptr) {
  // The input is set first and the parser reset afterwards, the order every test here uses.
  HtmlEventParser p;
  p.SetInput(input);
  p.Reset();
  std::vector<std::string> out;
  // The guard allows input size plus three steps, so a parser that never reports kEnd ends the
  // loop instead of hanging the test.
  for (size_t guard = 0; guard < input.size() + 3; ++guard) {
    int32_t kind = p.Advance();
    int32_t s = p.State();
    // A tag is taken when its closing '>' is seen, or when the input ends while still inside a
    // start or end tag. The second case is how an unclosed last tag such as "<a href=\"x.htm"
    // still gets written.
    if (s == HtmlTokenizer::kTagClosed || s == HtmlTokenizer::kEndTagClosed ||
        (kind == Scanner::kEnd && (s == HtmlTokenizer::kInTag || s == HtmlTokenizer::kInEndTag))) {
      if (change) change(p.Tag());
      out.push_back(p.Tag().Written().str());
    }
    // Stopping comes after the collecting step, so a tag cut off by the end of input is recorded
    // before the loop ends.
    if (kind == Scanner::kEnd) break;
  }
  return out;
}

TEST(TagRecordTest, RecordsTheExampleTag) {
  HtmlEventParser p;
  p.SetInput("<A HREF = \"x.htm\" target=_top>");
  p.Reset();
  while (p.Advance() != Scanner::kEnd && p.State() != HtmlTokenizer::kTagClosed) {
  }
  // Traced: Text stops just before the first name. HREF's Between holds the blanks, the '=' and
  // the opening quote, and its After holds the closing quote and a blank. target's After is empty
  // because '>' follows its value directly.
  TagRecord& t = p.Tag();
  EXPECT_EQ(t.Text, "<A ");
  ASSERT_EQ(t.AttributeCount(), 2u);
  const AttributeRecord& a = t.Attribute(0);
  EXPECT_TRUE(a.Valid);
  EXPECT_EQ(a.AttrId, kAttrHref);
  EXPECT_EQ(a.Name, "HREF");
  EXPECT_EQ(a.Between, " = \"");
  EXPECT_EQ(a.Value, "x.htm");
  EXPECT_EQ(a.After, "\" ");
  const AttributeRecord& b = t.Attribute(1);
  EXPECT_EQ(b.AttrId, kAttrTarget);
  EXPECT_EQ(b.Name, "target");
  EXPECT_EQ(b.Between, "=");
  EXPECT_EQ(b.Value, "_top");
  EXPECT_EQ(b.After, "");
  EXPECT_TRUE(t.Closed);

  // Only Value changes; the stored Between and After parts, quotes included, are written unchanged
  // around the new text.
  t.Attribute(0).Value.Assign("y.htm");
  DByteStream s;
  s.OpenMemoryWrite();
  t.WriteTo(s);
  EXPECT_EQ(s.Bytes(), "<A HREF = \"y.htm\" target=_top>");
}

TEST(TagRecordTest, UnchangedTagsAreWrittenAsRead) {
  // Also covers odd spellings that must come back unchanged as one tag each: '>' inside quotes,
  // valueless attributes, a doubled '=', a stray quoted word and a doubled '<'.
  const char* tags[] = {
      "<a href=\"x.htm\">",
      "<A  HREF = 'x.htm'  TARGET=_top  >",
      "<img\nsrc=a.gif\nalt=\"a > b\"\n>",
      "<img src=a.gif/>",
      "<br/>",
      "<p class=x />",
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
      "<input checked name=x>",
      "<a href=x name>",
      "<a title=\"a>b\" href=x>",
      "<img alt=it's src=a>",
      "<meta http-equiv=\"refresh\" content=\"5; URL=x.htm\">",
      "</a>",
      "</a >",
      "</ p>",
      "</td x=1>",
      "<a href=\"\">",
      "<a =x>",
      "<a href==x>",
      "<a \"x\" href=y>",
      "<<a>",
      "<a\xC3\xA4 b\xC3\xA4=\xC3\xA4>",
  };
  for (const char* tag : tags) {
    std::vector<std::string> out = WriteTags(tag);
    ASSERT_EQ(out.size(), 1u) << "tag: " << Printable(tag);
    EXPECT_EQ(out[0], tag) << "tag: " << Printable(tag);
  }
}

TEST(TagRecordTest, ChangedValueKeepsQuoting) {
  struct Case {
    const char* tag;
    int32_t attrId;
    const char* value;
    const char* want;
  } cases[] = {
      {"<a href=\"x.htm\">", kAttrHref, "y.htm", "<a href=\"y.htm\">"},
      {"<a href='x.htm'>", kAttrHref, "y.htm", "<a href='y.htm'>"},
      {"<a href=x.htm>", kAttrHref, "y.htm", "<a href=y.htm>"},
      {"<a href = \"x.htm\" >", kAttrHref, "y.htm", "<a href = \"y.htm\" >"},
      {"<a\n  href\n=\nx.htm\n>", kAttrHref, "../y.htm#a", "<a\n  href\n=\n../y.htm#a\n>"},
      {"<a target=_top href=x.htm>", kAttrHref, "y", "<a target=_top href=y>"},
      {"<img src=\"\">", kAttrSrc, "a.gif", "<img src=\"a.gif\">"},
      {"<img SRC=a.gif/>", kAttrSrc, "b.gif", "<img SRC=b.gif>"},
      {"<a href=\"x.htm", kAttrHref, "y.htm", "<a href=\"y.htm"},  // unclosed at the end
      {"<meta http-equiv=refresh content=\"5;URL=a\">", kAttrContent, "5; URL=b",
       "<meta http-equiv=refresh content=\"5; URL=b\">"},
  };
  for (const Case& c : cases) {
    // Every attribute with the matching id is changed, so the rows do not depend on where the
    // attribute sits in the tag.
    std::vector<std::string> out = WriteTags(c.tag, [&](TagRecord& t) {
      for (size_t i = 0; i < t.AttributeCount(); ++i)
        if (t.Attribute(i).AttrId == c.attrId) t.Attribute(i).Value.Assign(c.value);
    });
    ASSERT_EQ(out.size(), 1u) << "tag: " << Printable(c.tag);
    EXPECT_EQ(out[0], c.want) << "tag: " << Printable(c.tag);
  }
}

TEST(TagRecordTest, DroppedAttributes) {
  struct Case {
    const char* tag;
    std::vector<size_t> drop;
    const char* want;
  } cases[] = {
      {"<base href=\"http://h/\" target=_top>", {0}, "<base target=_top>"},
      {"<base target=_top href=\"http://h/\">", {1}, "<base target=_top >"},
      {"<a href=x name=y title='z'>", {0, 2}, "<a name=y >"},
      {"<a href=x>", {0}, "<a >"},
      {"<a href=x name>", {1}, "<a href=x >"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> out = WriteTags(c.tag, [&](TagRecord& t) {
      // Valid is cleared on the record only; the attribute count stays the same, but the written
      // tag leaves the attribute out.
      for (size_t i : c.drop) t.Attribute(i).Valid = false;
    });
    ASSERT_EQ(out.size(), 1u) << "tag: " << c.tag;
    EXPECT_EQ(out[0], c.want) << "tag: " << c.tag;
  }
}

// The tags have 3, 0 and 1 attributes. Attribute 0's address after the first tag equals its
// address after the third, so records are overwritten rather than made anew per tag. The reused
// record then shows only the new name and value with Valid set again.
TEST(TagRecordTest, RecordsArePooledAndRestartedPerTag) {
  HtmlEventParser p;
  p.SetInput("<a href=1 target=2 name=3><b><img src=4>");
  p.Reset();
  std::vector<size_t> counts;
  std::vector<const AttributeRecord*> first;
  while (p.Advance() != Scanner::kEnd)
    if (p.State() == HtmlTokenizer::kTagClosed) {
      counts.push_back(p.Tag().AttributeCount());
      if (p.Tag().AttributeCount()) first.push_back(&p.Tag().Attribute(0));
    }
  EXPECT_EQ(counts, (std::vector<size_t>{3, 0, 1}));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], first[1]);  // the same record, reused
  EXPECT_EQ(p.Tag().Attribute(0).Name, "src");
  EXPECT_EQ(p.Tag().Attribute(0).Value, "4");
  EXPECT_TRUE(p.Tag().Attribute(0).Valid);
}

TEST(TagRecordTest, SlotsPointAtTheRecords) {
  HtmlEventParser p;
  p.SetInput("<frame src=a name=b>");
  p.Reset();
  while (p.Advance() != Scanner::kEnd && p.State() != HtmlTokenizer::kTagClosed) {
  }
  // AttributeSlotRecord returns the record itself, so writing through the pointer changes both
  // AttributeValue and the written tag. An id that is absent, negative or equal to kAttrCount
  // gives nullptr.
  AttributeRecord* src = p.AttributeSlotRecord(kAttrSrc);
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src, &p.Tag().Attribute(0));
  src->Value.Assign("c");
  EXPECT_EQ(p.AttributeValue(kAttrSrc), "c");
  EXPECT_EQ(p.Tag().Written(), "<frame src=c name=b>");
  EXPECT_EQ(p.AttributeSlotRecord(kAttrHref), nullptr);
  EXPECT_EQ(p.AttributeSlotRecord(-1), nullptr);
  EXPECT_EQ(p.AttributeSlotRecord(kAttrCount), nullptr);
}

}  // namespace
