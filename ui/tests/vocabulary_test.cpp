/*
 * Tests the character-class and token tables of the path, declaration and console vocabularies by
 * running the web Scanner over short inputs. Scan turns each token into its kind, its punctuation
 * id and its text and drops blanks, so a whole scan compares as one vector. Keyword lookups are
 * checked for ids, case and size.
 */
#include "ui/vocabulary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/scanner.h"

namespace {

// Tokens as "kind:id:text" (id only for punctuation), blanks left out.
std::vector<std::string> Scan(const TokenTable& tokens, const CharClassTable& classes,
                              std::string_view text) {
  Scanner s(&tokens, &classes);
  s.SetInput(text);
  std::vector<std::string> out;
  for (int32_t k = s.NextToken(); k != Scanner::kEnd; k = s.NextToken()) {
    if (k == kClassBlank) continue;
    std::string t = std::to_string(k) + ":";
    if (k == kClassPunct) t += std::to_string(s.TokenId()) + ":";
    out.push_back(t + s.TokenText().str());
  }
  return out;
}

using Tokens = std::vector<std::string>;

// Blanks are class 1, newline is 2, and letters, digits and underscore are 4. The other codes in
// these cases, 0 through 255, are 3, and 256 lies outside the table and gives -1. The console and
// declaration vocabularies share the same class table.
TEST(VocabularyTest, StandardClasses) {
  CharClassTable c = BuildPathVocabulary().classes;
  struct Case {
    int ch;
    int32_t cls;
  };
  const Case cases[] = {{'\t', 1}, {' ', 1},  {'\n', 2}, {'0', 4},  {'9', 4}, {'A', 4},
                        {'Z', 4},  {'_', 4},  {'a', 4},  {'z', 4},  {256, -1}, {0, 3},
                        {13, 3},   {'.', 3},  {'/', 3},  {128, 3},  {255, 3}, {'-', 3}};
  for (const Case& k : cases) EXPECT_EQ(c.Of(k.ch), k.cls) << k.ch;
  EXPECT_EQ(BuildConsoleVocabulary().classes.cls, c.cls);
  EXPECT_EQ(BuildDeclarationVocabulary().classes.cls, c.cls);
}

// A dot pair scans as one punctuation token with id 27, and the slash has id 20.
TEST(VocabularyTest, PathTokens) {
  PathVocabulary v = BuildPathVocabulary();
  struct Case {
    const char* in;
    Tokens out;
  };
  const Case cases[] = {
      {"../x", {"3:27:..", "3:20:/", "4:x"}},
      {"a/b", {"4:a", "3:20:/", "4:b"}},
      {"../..", {"3:27:..", "3:20:/", "3:27:.."}},
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(v.tokens, v.classes, c.in), c.out) << c.in;
}

TEST(VocabularyTest, DeclarationTokensAndKeywords) {
  DeclarationVocabulary v = BuildDeclarationVocabulary();
  struct Case {
    const char* text;
    int32_t id;
  };
  const Case cases[] = {{",", 1},  {"=", 2},  {"(", 3},  {")", 4},   {"{", 5},
                        {"}", 6},  {"[", 7},  {"]", 8},  {";", 9},   {"//", 10},
                        {"\"", 12}, {"/*", 15}, {"'", 17}, {"#", 29}};
  for (const Case& c : cases) EXPECT_EQ(v.tokens.IdOf(c.text), c.id) << c.text;
  // // comes out as a single token with id 10, straight after the semicolon.
  EXPECT_EQ(Scan(v.tokens, v.classes, "enum{a,b};//c"),
            (Tokens{"4:enum", "3:5:{", "4:a", "3:1:,", "4:b", "3:6:}", "3:9:;", "3:10://",
                    "4:c"}));
  // Keyword lookup is case-sensitive, and the table holds exactly these three words.
  EXPECT_EQ(v.keywords.Find("enum"), 1);
  EXPECT_EQ(v.keywords.Find("class"), 2);
  EXPECT_EQ(v.keywords.Find("define"), 3);
  EXPECT_FALSE(v.keywords.Find("Enum").has_value());
  EXPECT_EQ(v.keywords.Size(), 3u);
}

// The console table has no slash (IdOf gives 0). Its keyword table has 17 slots for eight words,
// numbered 1 to 8 in the order listed. Lookup matches only whole words in the same case and finds
// nothing for an empty word.
TEST(VocabularyTest, ConsoleTokensAndKeywords) {
  ConsoleVocabulary v = BuildConsoleVocabulary();
  EXPECT_EQ(v.tokens.IdOf("#"), 29);
  EXPECT_EQ(v.tokens.IdOf("="), 2);
  EXPECT_EQ(v.tokens.IdOf("/"), 0);
  EXPECT_EQ(v.keywords.SlotCount(), 17u);
  const char* words[] = {"cd", "do", "set", "lf", "lp", "li", "cancel", "exit"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.keywords.Find(words[i]), i + 1) << words[i];
  for (const char* w : {"CD", "Exit", "ex", "exits", ""})
    EXPECT_FALSE(v.keywords.Find(w).has_value()) << w;
}

}  // namespace
