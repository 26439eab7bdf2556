/*
 * Builds the three scanner configurations. Each starts from a fresh CharClassTable::Standard() and
 * adds its own tokens; the console and declaration vocabularies also add keywords. The builders
 * return by value and share no state, so every call gives an independent copy.
 */
#include "ui/vocabulary.h"

// Scans linearly in insertion order. With a duplicate name the first entry wins, and an unknown
// name gives nullopt.
std::optional<int32_t> KeywordList::Find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.name == name) return e.id;
  return std::nullopt;
}

PathVocabulary BuildPathVocabulary() {
  PathVocabulary v;
  v.classes = CharClassTable::Standard();
  // Only "/" and ".." are tokens here; every other byte is left to the character classes.
  v.tokens.AddToken("/", kTokSlash);
  v.tokens.AddToken("..", kTokDotDot);
  return v;
}

ConsoleVocabulary BuildConsoleVocabulary() {
  ConsoleVocabulary v;
  v.classes = CharClassTable::Standard();
  v.tokens.AddToken("#", kTokHash);
  v.tokens.AddToken("=", kTokEquals);
  // The console keywords go into a hashed KeywordTable, whereas the declaration keywords below use
  // the plain KeywordList.
  v.keywords.Add("cd", kConsoleCd);
  v.keywords.Add("do", kConsoleDo);
  v.keywords.Add("set", kConsoleSet);
  v.keywords.Add("lf", kConsoleLf);
  v.keywords.Add("lp", kConsoleLp);
  v.keywords.Add("li", kConsoleLi);
  v.keywords.Add("cancel", kConsoleCancel);
  v.keywords.Add("exit", kConsoleExit);
  return v;
}

DeclarationVocabulary BuildDeclarationVocabulary() {
  DeclarationVocabulary v;
  v.classes = CharClassTable::Standard();
  v.tokens.AddToken(",", kTokComma);
  // "=" and "#" get the same token ids here as in the console vocabulary.
  v.tokens.AddToken("=", kTokEquals);
  v.tokens.AddToken("(", kTokOpenParen);
  v.tokens.AddToken(")", kTokCloseParen);
  v.tokens.AddToken("{", kTokOpenBrace);
  v.tokens.AddToken("}", kTokCloseBrace);
  v.tokens.AddToken("[", kTokOpenBracket);
  v.tokens.AddToken("]", kTokCloseBracket);
  v.tokens.AddToken(";", kTokSemicolon);
  v.tokens.AddToken("//", kTokLineComment);
  v.tokens.AddToken("\"", kTokQuote);
  v.tokens.AddToken("/*", kTokBlockComment);
  v.tokens.AddToken("'", kTokApostrophe);
  v.tokens.AddToken("#", kTokHash);
  v.keywords.Add("enum", kDeclEnum);
  v.keywords.Add("class", kDeclClass);
  v.keywords.Add("define", kDeclDefine);
  return v;
}
