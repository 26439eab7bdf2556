/*
 * Turns a style sheet into tokens by moving pos_ forward through s_. Next picks the token kind
 * from the first byte and hands strings, names and unquoted url() to the Read helpers, which
 * advance pos_ and fill value with escapes resolved through ReadEscape and AppendCssCodePoint.
 * Every branch of Next advances pos_ by at least one byte, so a loop of Next calls always reaches
 * the end of input.
 */
#include "web/css_tokenizer.h"

namespace {

bool IsNewline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || IsNewline(c); }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}
bool IsNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         u >= 0x80;
}
bool IsNonPrintable(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= 0x08 || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
}
void LowerAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
}

}  // namespace

void AppendCssCodePoint(std::string& out, unsigned long code) {
  // Zero, surrogates and values past U+10FFFF become U+FFFD, so the output stays valid UTF-8.
  // Example: 0xE9 takes the two-byte branch and gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  if (code < 0x80) {
    out.push_back(char(code));
  } else if (code < 0x800) {
    out.push_back(char(0xC0 | (code >> 6)));
    out.push_back(char(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(char(0xE0 | (code >> 12)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(char(0x80 | (code & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (code >> 18)));
    out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(char(0x80 | (code & 0x3F)));
  }
}

// A backslash before a line end is no escape (in strings it is a line continuation), and neither
// is a backslash that is the last byte.
bool CssTokenizer::ValidEscape(size_t i) const { return At(i, '\\') && i + 1 < s_.size() && !IsNewline(s_[i + 1]); }

bool CssTokenizer::NameStartsAt(size_t i) const { return (i < s_.size() && IsNameChar(s_[i])) || ValidEscape(i); }

void CssTokenizer::ReadEscape(std::string& out) {
  ++pos_;  // the backslash
  if (pos_ >= s_.size()) {
    AppendCssCodePoint(out, 0xFFFD);
    return;
  }
  // A backslash before a byte that is not a hex digit stands for that byte: "\)" gives ")".
  if (!IsHex(s_[pos_])) {
    out.push_back(s_[pos_++]);
    return;
  }
  unsigned long code = 0;
  // At most six hex digits are read. Example: "\26 B" reads 0x26, takes the blank as part of the
  // escape, appends "&", and the caller goes on with "B".
  for (int n = 0; n < 6 && pos_ < s_.size() && IsHex(s_[pos_]); ++n) code = code * 16 + HexValue(s_[pos_++]);
  // One blank after the digits belongs to the escape.
  if (pos_ < s_.size() && IsSpace(s_[pos_])) {
    // CR LF counts as one blank here.
    if (s_[pos_] == '\r' && At(pos_ + 1, '\n')) ++pos_;
    ++pos_;
  }
  AppendCssCodePoint(out, code);
}

void CssTokenizer::ReadName(std::string& out) {
  while (pos_ < s_.size()) {
    if (IsNameChar(s_[pos_])) {
      out.push_back(s_[pos_++]);
    } else if (ValidEscape(pos_)) {
      ReadEscape(out);
    } else {
      break;
    }
  }
}

void CssTokenizer::ReadString(CssToken& t) {
  // Precondition: pos_ is at the opening quote.
  const char quote = s_[pos_++];
  t.type = CssTokenType::String;
  t.quote = quote;
  t.valueBegin = pos_;
  while (pos_ < s_.size()) {
    const char c = s_[pos_];
    if (c == quote) {
      t.valueEnd = pos_++;
      return;
    }
    // A raw line end breaks the string: BadString, with pos_ left on the line end so that it
    // becomes the next Whitespace token. value keeps what was read so far.
    if (IsNewline(c)) {
      t.type = CssTokenType::BadString;
      t.valueEnd = pos_;
      return;
    }
    if (c == '\\') {
      // A backslash that is the last byte is dropped.
      if (pos_ + 1 >= s_.size()) {
        ++pos_;
      } else if (IsNewline(s_[pos_ + 1])) {
        // A line continuation.
        pos_ += (s_[pos_ + 1] == '\r' && At(pos_ + 2, '\n')) ? 3 : 2;
      } else {
        ReadEscape(t.value);
      }
      continue;
    }
    t.value.push_back(c);
    ++pos_;
  }
  // A string that is cut off by the end of input stays a String, not a BadString.
  t.valueEnd = pos_;  // a string ends with the input
}

void CssTokenizer::SkipBadUrl() {
  while (pos_ < s_.size()) {
    if (s_[pos_] == ')') {
      ++pos_;
      return;
    }
    // Escapes are read whole so that an escaped ")" does not end the bad url().
    if (ValidEscape(pos_)) {
      std::string ignored;
      ReadEscape(ignored);
    } else {
      ++pos_;
    }
  }
}

void CssTokenizer::ReadUrl(CssToken& t) {
  t.type = CssTokenType::Url;
  t.value.clear();
  while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
  t.valueBegin = pos_;
  while (pos_ < s_.size()) {
    const char c = s_[pos_];
    if (c == ')') {
      t.valueEnd = pos_++;
      return;
    }
    // Blanks are allowed only just before ")": "url( a.png )" gives value "a.png", with valueEnd
    // just after the "g". Blanks that run to the end of input still give a Url.
    if (IsSpace(c)) {
      t.valueEnd = pos_;
      while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return;
      if (s_[pos_] == ')') {
        ++pos_;
        return;
      }
      break;  // more after the blanks
    }
    // A quote, "(" or a non-printable byte inside an unquoted url() makes it a BadUrl.
    if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) break;
    if (c == '\\') {
      if (!ValidEscape(pos_)) break;
      ReadEscape(t.value);
      continue;
    }
    t.value.push_back(c);
    ++pos_;
  }
  // Only the loop running out of input reaches this point with pos_ at the end; every break leaves
  // pos_ inside the input and leads to BadUrl.
  if (pos_ >= s_.size()) {  // an address that ends with the input
    t.valueEnd = pos_;
    return;
  }
  // A BadUrl has an empty value, an empty span (valueBegin == valueEnd), and runs up to and
  // including the next ")".
  t.type = CssTokenType::BadUrl;
  t.value.clear();
  SkipBadUrl();
  t.valueEnd = t.valueBegin;
}

bool CssTokenizer::Next(CssToken& t) {
  // Every field is reset so nothing from the previous token carries over into this one.
  t.type = CssTokenType::End;
  t.value.clear();
  t.quote = 0;
  t.begin = t.valueBegin = t.valueEnd = pos_;
  if (pos_ >= s_.size()) {
    t.end = pos_;
    return false;
  }
  const char c = s_[pos_];
  if (IsSpace(c)) {
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    t.type = CssTokenType::Whitespace;
  } else if (c == '/' && At(pos_ + 1, '*')) {
    const size_t close = s_.find("*/", pos_ + 2);
    pos_ = close == std::string_view::npos ? s_.size() : close + 2;
    t.type = CssTokenType::Comment;
  } else if (c == '"' || c == '\'') {
    ReadString(t);
  } else if ((c == '#' || c == '@') && NameStartsAt(pos_ + 1)) {
    ++pos_;
    t.valueBegin = pos_;
    ReadName(t.value);
    t.valueEnd = pos_;
    LowerAscii(t.value);
    t.type = c == '#' ? CssTokenType::Hash : CssTokenType::AtKeyword;
  } else if (NameStartsAt(pos_)) {
    t.valueBegin = pos_;
    ReadName(t.value);
    t.valueEnd = pos_;
    LowerAscii(t.value);
    t.type = CssTokenType::Ident;
    // For a Function, valueEnd stays before the "(" while end moves past it.
    if (At(pos_, '(')) {
      ++pos_;
      t.type = CssTokenType::Function;
      // The comparison also matches "URL(" because the name was lower-cased. An unquoted url()
      // becomes a single Url or BadUrl token ending after ")", and a quoted one stays a Function
      // whose string is the next token.
      if (t.value == "url") {
        size_t next = pos_;
        while (next < s_.size() && IsSpace(s_[next])) ++next;
        // url( followed by a quote is a function with a string argument.
        if (!At(next, '"') && !At(next, '\'')) ReadUrl(t);
      }
    }
  } else {
    // Every other byte is a token of one character.
    ++pos_;
    switch (c) {
      case '(':
        t.type = CssTokenType::OpenParen;
        break;
      case ')':
        t.type = CssTokenType::CloseParen;
        break;
      case ';':
        t.type = CssTokenType::Semicolon;
        break;
      case ',':
        t.type = CssTokenType::Comma;
        break;
      case '{':
        t.type = CssTokenType::OpenBrace;
        break;
      case '}':
        t.type = CssTokenType::CloseBrace;
        break;
      default:
        t.type = CssTokenType::Other;
        break;
    }
  }
  t.end = pos_;
  return true;
}
