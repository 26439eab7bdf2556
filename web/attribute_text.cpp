/*
 * Turns raw attribute text into the value a browser sees, and back again. DecodeAttributeValue
 * scans once, copying bytes and replacing each reference it recognises with UTF-8 through
 * HtmlTokenizer::AppendUtf8. Numeric references go through ReadNumeric; named ones go through
 * NamedCodeWithSemicolon or LegacyCode, depending on whether a ";" follows. AddressOfAttribute
 * chains the decoder with AddressOfDecoded. EncodeAttributeValue, together with QuoteOfBetween, is
 * the inverse step for writing a value back between the quotes it was recorded with.
 */
#include "web/attribute_text.h"

#include <cstdint>
#include <string>

#include "web/html_tokenizer.h"

namespace {

// The names of U+00A0 to U+00FF, in order. With "amp", "lt", "gt", "quot"
// and the upper-case "AMP", "LT", "GT", "QUOT", "COPY", "REG" they are the
// names that browsers also read without a closing ";".
const char* const kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedCode {
  const char* name;
  int32_t code;
};

// LegacyCode checks these after the Latin-1 names; the upper-case spellings map to the same codes
// as their lower-case forms.
const NamedCode kOtherLegacy[] = {{"amp", 38},  {"lt", 60},  {"gt", 62},     {"quot", 34}, {"AMP", 38},
                                  {"LT", 60},   {"GT", 62},  {"QUOT", 34},   {"COPY", 169}, {"REG", 174}};

// What numeric references 128..159 name: the Windows-1252 characters (0 for
// the five numbers that it leaves unassigned: they stay themselves).
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ASCII only, so any byte of a multi-byte UTF-8 sequence ends a reference name, and the result
// does not depend on the locale.
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The code of a name that browsers read without ";", -1 when it is none.
int32_t LegacyCode(std::string_view name) {
  // The position in kLatin1Names gives the code: "copy" at index 9 yields 160 + 9 = 169. Matching
  // is exact and case-sensitive, so "Copy" gives -1.
  for (int i = 0; i < 96; ++i)
    if (name == kLatin1Names[i]) return 160 + i;
  for (const NamedCode& n : kOtherLegacy)
    if (name == n.name) return n.code;
  return -1;
}

// The code of a name followed by ";".
int32_t NamedCodeWithSemicolon(std::string_view name, const EntityResolver* entities) {
  // The resolver is asked first, so its table can override the built-ins. Without a resolver, only
  // "apos" and the legacy names resolve.
  if (entities) {
    const int32_t code = entities->EntityCode(name);
    if (code >= 0) return code;
  }
  if (name == "apos") return 39;
  return LegacyCode(name);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A numeric reference at raw[i] ("&#..."): its code and the length read, or
// 0 when the digits are missing.
size_t ReadNumeric(std::string_view raw, size_t i, int32_t& code) {
  // Skips "&#" and an optional "x" or "X"; digits marks where the digits must start. Example:
  // "&#x41;" at i = 0 reads 4, then 1, giving value 65, eats the ";" and returns 6.
  size_t k = i + 2;
  const bool hex = k < raw.size() && (raw[k] == 'x' || raw[k] == 'X');
  if (hex) ++k;
  const size_t digits = k;
  int64_t value = 0;
  while (k < raw.size()) {
    const int d = hex ? HexValue(raw[k]) : ((raw[k] >= '0' && raw[k] <= '9') ? raw[k] - '0' : -1);
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + d;
    // Clamping keeps a long run of digits from overflowing int64, while the value still lands in
    // the U+FFFD branch below.
    if (value > 0x110000) value = 0x110000;  // too large either way
    ++k;
  }
  // For "&#;" or a bare "&#x", the 0 tells the caller to keep the "&" as literal text.
  if (k == digits) return 0;
  if (k < raw.size() && raw[k] == ';') ++k;
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    code = 0xFFFD;
  } else if (value >= 128 && value < 160 && kCp1252High[value - 128] != 0) {
    code = kCp1252High[value - 128];
  } else {
    code = int32_t(value);
  }
  return k - i;
}

}  // namespace

DString DecodeAttributeValue(std::string_view raw, const EntityResolver* entities) {
  // A value with no "&" has nothing to resolve, so it is copied unchanged without the scan.
  if (raw.find('&') == std::string_view::npos) return DString(raw);
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c != '&') {
      out.push_back(c);
      ++i;
      continue;
    }
    // "&#" with no digits writes just the "&" and moves one byte on, so the "#" and what follows
    // are copied as ordinary text.
    if (i + 1 < raw.size() && raw[i + 1] == '#') {
      int32_t code = 0;
      if (const size_t n = ReadNumeric(raw, i, code)) {
        HtmlTokenizer::AppendUtf8(out, code);
        i += n;
        continue;
      }
      out.push_back('&');
      ++i;
      continue;
    }
    // The name is the longest run of ASCII letters and digits after "&"; end then points at the
    // first byte after it, or at the end of raw.
    size_t end = i + 1;
    while (end < raw.size() && IsAlnum(raw[end])) ++end;
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    if (!name.empty()) {
      // A name with ";" that resolves nowhere is not retried without the ";": "&foo;" stays
      // literally "&foo;".
      if (end < raw.size() && raw[end] == ';') {
        const int32_t code = NamedCodeWithSemicolon(name, entities);
        if (code >= 0) {
          HtmlTokenizer::AppendUtf8(out, code);
          i = end + 1;
          continue;
        }
      } else if (end >= raw.size() || raw[end] != '=') {
        // Without ";" only an old name that is not followed by a letter, a
        // digit (the name would be longer) or "=".
        const int32_t code = LegacyCode(name);
        // i moves to end, not past it, so the byte after the name (for example the space in "&copy
        // 2") is copied on the next pass.
        if (code >= 0) {
          HtmlTokenizer::AppendUtf8(out, code);
          i = end;
          continue;
        }
      }
    }
    // Every unrecognised case writes only the "&" and advances one byte; the name bytes are then
    // copied one by one on later passes.
    out.push_back('&');
    ++i;
  }
  return DString(std::move(out));
}

DString AddressOfAttribute(std::string_view raw, const EntityResolver* entities) {
  return AddressOfDecoded(DecodeAttributeValue(raw, entities).view());
}

// Trimming uses IsBlank, which includes form feed, but the inner pass drops only tab, LF and CR,
// so inner spaces and form feeds survive: "  a\tb c \n" becomes "ab c".
DString AddressOfDecoded(std::string_view v) {
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  std::string out;
  out.reserve(v.size());
  for (char c : v)
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return DString(std::move(out));
}

// Each byte is handled alone and no existing reference is recognised, so an "&amp;" already in
// value is written as "&amp;amp;".
DString EncodeAttributeValue(std::string_view value, char quote) {
  std::string out;
  out.reserve(value.size() + 8);
  for (char c : value) {
    switch (c) {
      case '&':
        out.append("&amp;");
        continue;
      case '"':
        // With quote '\'' a double quote cannot end the value and is written as is; with '"' or 0
        // it becomes "&quot;".
        if (quote != '\'') {
          out.append("&quot;");
          continue;
        }
        break;
      case '\'':
        if (quote != '"') {
          out.append("&#39;");
          continue;
        }
        break;
      default:
        break;
    }
    // Only unquoted values need this step, because a blank or ">" would end them. Each such byte
    // is written as a decimal reference, a space as "&#32;".
    if (quote == 0) {
      switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\f':
        case '\r':
        case '>': {
          out.append("&#");
          out.append(std::to_string(int(uint8_t(c))));
          out.push_back(';');
          continue;
        }
        default:
          break;
      }
    }
    out.push_back(c);
  }
  return DString(std::move(out));
}

char QuoteOfBetween(std::string_view between) {
  // Example: between "=\"" gives '"', while between " = " gives 0, meaning an unquoted value.
  if (!between.empty() && (between.back() == '"' || between.back() == '\'')) return between.back();
  return 0;
}
