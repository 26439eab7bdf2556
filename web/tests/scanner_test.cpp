/*
 * Tests Scanner, using the standard character class table and a small table of punctuation tokens
 * found in URLs, and tests KeywordTable lookup. ScanAll records each token's kind, text and id, up
 * to and including kEnd. The cases cover longest-match tokens, line-end handling, the ScanUntil
 * mode, NextOffset and SeekTo, LoadFile failures, and lookups in a keyword table with few slots.
 */
#include "web/scanner.h"

#include <gtest/gtest.h>

#include <sstream>

#include "web/keyword_table.h"

namespace {

struct Tok {
  int32_t kind;
  std::string text;
  int32_t id;
  bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << "{" << t.kind << ",\"" << t.text << "\"," << t.id << "}";
}

// The tokens overlap (":", ":/", "://", ":///") so the tests can show that the longest registered
// match wins; "://" and ":///" share id 24.
TokenTable UrlLikeTokens() {
  TokenTable t;
  t.AddToken("/", 20);
  t.AddToken(":", 22);
  t.AddToken(":/", 23);
  t.AddToken("://", 24);
  t.AddToken(":///", 24);
  t.AddToken(".", 25);
  t.AddToken("./", 26);
  t.AddToken("../", 28);
  t.AddToken("-->", 16);
  return t;
}

std::vector<Tok> ScanAll(std::string_view input, const TokenTable& tokens) {
  static const CharClassTable classes = CharClassTable::Standard();
  Scanner s(&tokens, &classes);
  s.SetInput(input);
  s.Reset(&classes);
  std::vector<Tok> out;
  // Bounds the scan at 1000 tokens in case kEnd never comes.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t k = s.NextToken();
    out.push_back({k, s.TokenText().str(), s.TokenId()});
    if (k == Scanner::kEnd) break;
  }
  return out;
}

}  // namespace

// "\r\n" becomes one line-feed token (kind 2), a lone "\r" is punctuation (3), and a final "\r" is
// dropped. "//" gives two "/" tokens, "..x" gives ".." with id 0, and unregistered '%' and '~'
// come one per token.
TEST(ScannerTest, TokenTable) {
  const TokenTable tokens = UrlLikeTokens();
  struct Case {
    const char* input;
    std::vector<Tok> want;
  } cases[] = {
      {"", {{-1, "", 0}}},
      {"a\r\nb", {{4, "a", 0}, {2, "\n", 0}, {4, "b", 0}, {-1, "", 0}}},
      {"a\rb", {{4, "a", 0}, {3, "\r", 0}, {4, "b", 0}, {-1, "", 0}}},
      {"ab\r", {{4, "ab", 0}, {-1, "", 0}}},
      {":///", {{3, ":///", 24}, {-1, "", 0}}},
      {"//", {{3, "/", 20}, {3, "/", 20}, {-1, "", 0}}},
      {"../.", {{3, "../", 28}, {3, ".", 25}, {-1, "", 0}}},
      {"..x", {{3, "..", 0}, {4, "x", 0}, {-1, "", 0}}},
      {"a  b", {{4, "a", 0}, {1, "  ", 0}, {4, "b", 0}, {-1, "", 0}}},
      {"http://h", {{4, "http", 0}, {3, "://", 24}, {4, "h", 0}, {-1, "", 0}}},
      {"%~", {{3, "%", 0}, {3, "~", 0}, {-1, "", 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScanAll(c.input, tokens), c.want) << "input: " << c.input;
}

// After the only word, each further NextToken returns kEnd, and MoreInput reports nothing left.
TEST(ScannerTest, EndIsReportedAgainAndAgain) {
  const TokenTable tokens = UrlLikeTokens();
  const CharClassTable classes = CharClassTable::Standard();
  Scanner s(&tokens, &classes);
  s.SetInput("x");
  s.Reset(&classes);
  EXPECT_EQ(s.NextToken(), kClassWord);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.NextToken(), Scanner::kEnd);
  EXPECT_FALSE(s.MoreInput());
}

// After ScanUntil("-->", 8, 16), the next token is everything up to the delimiter, as kind 8 and
// possibly empty. The delimiter follows as a normal token with id 16, and scanning then goes on
// normally. Without a delimiter, the rest of the input comes as kind 8. Stray dashes, as in
// "a--b", stay in the body.
TEST(ScannerTest, ScanUntil) {
  const TokenTable tokens = UrlLikeTokens();
  const CharClassTable classes = CharClassTable::Standard();
  Scanner s(&tokens, &classes);
  struct Case {
    const char* input;
    std::vector<Tok> want;
  } cases[] = {
      {"abc-->x", {{8, "abc", 0}, {3, "-->", 16}, {4, "x", 0}, {-1, "", 0}}},
      {"abc", {{8, "abc", 0}, {-1, "", 0}}},
      {"-->", {{8, "", 0}, {3, "-->", 16}, {-1, "", 0}}},
      {"", {{-1, "", 0}}},
      {"a--b-->", {{8, "a--b", 0}, {3, "-->", 16}, {-1, "", 0}}},
  };
  for (const auto& c : cases) {
    s.SetInput(c.input);
    s.Reset(&classes);
    s.ScanUntil("-->", 8, 16);
    std::vector<Tok> got;
    for (int guard = 0; guard < 100; ++guard) {
      int32_t k = s.NextToken();
      got.push_back({k, s.TokenText().str(), s.TokenId()});
      if (k == Scanner::kEnd) break;
    }
    EXPECT_EQ(got, c.want) << "input: " << c.input;
  }
}

TEST(ScannerTest, NextOffsetAndSeekTo) {
  // After each token, where the next one begins in the input bytes (a
  // carriage return and line feed are one token character).
  static const CharClassTable classes = CharClassTable::Standard();
  const TokenTable tokens = UrlLikeTokens();
  struct Case {
    const char* input;
    std::vector<size_t> offsets;
  };
  const Case cases[] = {
      {"ab cd", {2, 3, 5}},
      {"ab\r\ncd", {2, 4, 6}},
      {"a/b", {1, 2, 3}},
      {"ab\r", {3}},  // a carriage return as the last byte ends the input
      {"", {}},
  };
  for (const Case& c : cases) {
    Scanner s(&tokens, &classes);
    s.SetInput(c.input);
    s.Reset(&classes);
    std::vector<size_t> offsets;
    while (s.NextToken() != Scanner::kEnd) offsets.push_back(s.NextOffset());
    EXPECT_EQ(offsets, c.offsets) << "input: " << c.input;
  }
  // Seeking goes on at the byte given, in the normal mode.
  Scanner s(&tokens, &classes);
  s.SetInput("one two three");
  s.Reset(&classes);
  s.NextToken();
  // Offset 8 is the start of "three", so the next token is that word. An offset past the end gives
  // kEnd.
  s.SeekTo(8);
  ASSERT_EQ(s.NextToken(), kClassWord);
  EXPECT_EQ(s.TokenText(), "three");
  s.SeekTo(100);
  EXPECT_EQ(s.NextToken(), Scanner::kEnd);
}

// Both an empty path and a missing file make LoadFile return false.
TEST(ScannerTest, LoadFileFailsOnMissingOrEmptyPath) {
  Scanner s;
  EXPECT_FALSE(s.LoadFile(""));
  EXPECT_FALSE(s.LoadFile("/nonexistent/file.txt"));
}

// A table of size 3 holds three keywords whose lookups may collide. Lookup is exact and
// case-sensitive, and FindOr returns the default for an absent name.
TEST(KeywordTableTest, ExactLookupWithCollisions) {
  KeywordTable t(3);
  t.Add("file", 1);
  t.Add("http", 2);
  t.Add("mailto", 3);
  EXPECT_EQ(t.Find("file"), 1);
  EXPECT_EQ(t.Find("http"), 2);
  EXPECT_EQ(t.Find("mailto"), 3);
  EXPECT_FALSE(t.Find("HTTP"));
  EXPECT_FALSE(t.Find("ftp"));
  EXPECT_EQ(t.FindOr("ftp", 0), 0);
  t.Add("more", 4);  // the index is full: kept but not found, and no endless probe
  EXPECT_FALSE(t.Find("ftp"));
}
