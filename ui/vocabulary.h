// The scanner configurations built at start-up besides the entity table: the
// path vocabulary, the console command vocabulary and the declaration
// vocabulary. All use the standard character classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "web/char_class_table.h"
#include "web/keyword_table.h"
#include "web/token_table.h"

// Token ids (shared with the other token tables of the program).
enum VocabularyToken : int32_t {
  kTokComma = 1,
  kTokEquals = 2,
  kTokOpenParen = 3,
  kTokCloseParen = 4,
  kTokOpenBrace = 5,
  kTokCloseBrace = 6,
  kTokOpenBracket = 7,
  kTokCloseBracket = 8,
  kTokSemicolon = 9,
  kTokLineComment = 10,
  kTokQuote = 12,
  kTokBlockComment = 15,
  kTokApostrophe = 17,
  kTokSlash = 20,
  kTokDotDot = 27,
  kTokHash = 29,
};

// Console command keywords.
enum ConsoleKeyword : int32_t {
  kConsoleCd = 1,
  kConsoleDo = 2,
  kConsoleSet = 3,
  kConsoleLf = 4,
  kConsoleLp = 5,
  kConsoleLi = 6,
  kConsoleCancel = 7,
  kConsoleExit = 8,
};

enum DeclarationKeyword : int32_t { kDeclEnum = 1, kDeclClass = 2, kDeclDefine = 3 };

constexpr size_t kConsoleKeywordBuckets = 17;

// A keyword table without a hash index: exact words in insertion order.
class KeywordList {
 public:
  void Add(std::string_view name, int32_t id) { entries_.push_back({DString(name), id}); }
  std::optional<int32_t> Find(std::string_view name) const;
  size_t Size() const { return entries_.size(); }
  struct Entry {
    DString name;
    int32_t id;
  };
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

struct PathVocabulary {
  CharClassTable classes;
  TokenTable tokens;
};

struct ConsoleVocabulary {
  CharClassTable classes;
  TokenTable tokens;
  KeywordTable keywords{kConsoleKeywordBuckets};
};

struct DeclarationVocabulary {
  CharClassTable classes;
  TokenTable tokens;
  KeywordList keywords;
};

PathVocabulary BuildPathVocabulary();
ConsoleVocabulary BuildConsoleVocabulary();
DeclarationVocabulary BuildDeclarationVocabulary();
