/*
 * Tests the parsers for the tab-separated message and member source texts and the unescaping of
 * their texts. Message lines are number, tab, text; member lines need exactly four fields. Errors
 * report the failing line counted from 1.
 */
#include "ui/info_source.h"

#include <gtest/gtest.h>

TEST(InfoSource, UnescapesLineFeedTabAndBackslashOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\\nb", "a\nb"},       {"a\\tb", "a\tb"},   {"C:\\\\dir", "C:\\dir"},
      {"50 %% von %0", "50 %% von %0"}, {"\\x", "\\x"}, {"ende\\", "ende\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeInfoText(c.in).str(), c.out) << "input: " << c.in;
}

TEST(InfoSource, MessagesSkipCommentsAndBlankLinesAndKeepTextAfterFirstTab) {
  std::vector<MessageSourceLine> out;
  std::string error;
  // The input holds a comment line, an empty line, a line of spaces, a CRLF ending and no final
  // line feed. Only two lines come out, the CR is dropped, and tabs after the first tab belong to
  // the text.
  ASSERT_TRUE(ParseMessageSource("# Kopf\n\n12\tNicht\tgespeichert\r\n  \n0\tNein", out, error)) << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].number, 12);
  EXPECT_EQ(out[0].text.str(), "Nicht\tgespeichert");
  EXPECT_EQ(out[1].number, 0);
  EXPECT_EQ(out[1].text.str(), "Nein");
}

TEST(InfoSource, EmptyTextIsAllowed) {
  std::vector<MessageSourceLine> out;
  std::string error;
  ASSERT_TRUE(ParseMessageSource("7\t\n", out, error));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].text.IsEmpty());
}

TEST(InfoSource, MalformedMessageLinesAreReportedWithTheirLine) {
  struct Case {
    const char* in;
    const char* error;
  } cases[] = {
      {"1\tJa\nzwei\tNein\n", "line 2: bad message number"},
      {"1\tJa\n1\tNochmal\n", "line 2: message number given twice"},
      {"ohne Tab\n", "line 1: expected number, tab, text"},
      {"-3\tnegativ\n", "line 1: bad message number"},
      {"12x\tText\n", "line 1: bad message number"},
  };
  // The error must match exactly, in the form "line N: reason", with N counting every earlier line
  // including good ones.
  for (const Case& c : cases) {
    std::vector<MessageSourceLine> out;
    std::string error;
    EXPECT_FALSE(ParseMessageSource(c.in, out, error)) << "input: " << c.in;
    EXPECT_EQ(error, c.error) << "input: " << c.in;
  }
}

TEST(InfoSource, MemberLinesNeedFourFieldsAndAFourteenBitId) {
  std::vector<MemberSourceLine> out;
  std::string error;
  ASSERT_TRUE(ParseMemberSource("158\t&Neu\tLegt an.\tDatei.Neu\n", out, error)) << error;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, 158);
  EXPECT_EQ(out[0].name.str(), "&Neu");
  EXPECT_EQ(out[0].help.str(), "Legt an.");
  EXPECT_EQ(out[0].third.str(), "Datei.Neu");

  // The rejected inputs are: three fields; id 16384, one past the largest 14-bit value 16383; five
  // fields; and the same id given twice.
  const char* bad[] = {"158\t&Neu\tLegt an.\n", "16384\ta\tb\tc\n", "1\ta\tb\tc\td\n",
                       "1\ta\tb\tc\n1\ta\tb\tc\n"};
  for (const char* in : bad) {
    std::vector<MemberSourceLine> lines;
    EXPECT_FALSE(ParseMemberSource(in, lines, error)) << "input: " << in;
  }
}
