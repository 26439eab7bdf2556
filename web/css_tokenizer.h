// CssTokenizer: reads a style sheet as a stream of tokens, as far as the
// program needs it to find the addresses a style sheet loads: comments,
// strings (with escapes and line continuations), url() with and without
// quotes, functions, at-keywords and names. Every other character is a
// one-character token of its own. Nothing is ever rejected: a string broken
// by a line end is a BadString, an unquoted url() with a quote, a bracket or
// a blank inside is a BadUrl, and every input ends.
//
// Each token keeps its place in the input (begin..end), and for strings,
// url() and names also the place of its content (valueBegin..valueEnd: a
// string without its quotes, an unquoted url() without the blanks around its
// address, a function without its "(") and the content with its escapes
// resolved (value).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class CssTokenType {
  End,
  Whitespace,
  Comment,
  String,     // "..." or '...'
  BadString,  // a string broken by a line end
  Url,        // url( address ) without quotes
  BadUrl,     // url( ... ) that is not a valid address
  Function,   // name(
  AtKeyword,  // @name
  Hash,       // #name
  Ident,      // a name (also numbers and dimensions: 10px)
  OpenParen,
  CloseParen,
  Semicolon,
  Comma,
  OpenBrace,
  CloseBrace,
  Other,      // any other single character
};

struct CssToken {
  CssTokenType type = CssTokenType::End;
  size_t begin = 0;
  size_t end = 0;
  size_t valueBegin = 0;
  size_t valueEnd = 0;
  std::string value;  // escapes resolved; for names and functions lower-cased
  char quote = 0;     // the quote of a string
};

class CssTokenizer {
 public:
  explicit CssTokenizer(std::string_view css) : s_(css) {}

  // Reads the next token; false (and type End) at the end of input.
  bool Next(CssToken& t);

 private:
  bool At(size_t i, char c) const { return i < s_.size() && s_[i] == c; }
  bool ValidEscape(size_t i) const;
  bool NameStartsAt(size_t i) const;
  // Reads an escape whose backslash is at pos_; appends its character.
  void ReadEscape(std::string& out);
  void ReadName(std::string& out);
  void ReadString(CssToken& t);
  void ReadUrl(CssToken& t);
  void SkipBadUrl();

  std::string_view s_;
  size_t pos_ = 0;
};

// Appends the UTF-8 bytes of a code point (U+FFFD for 0, surrogates and
// values above 10FFFF).
void AppendCssCodePoint(std::string& out, unsigned long code);
