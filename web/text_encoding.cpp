/*
 * Decides whether fetched bytes are HTML, reads a charset out of a Content-Type value, and
 * converts text to UTF-8. ToUtf8 asks EncodingFor for an encoding name. UTF-8 input goes through
 * RepairUtf8, and any other name goes to ConvertWithIconv. RepairUtf8 is also the fallback when
 * iconv cannot open the name. Utf8SequenceAt is the one UTF-8 check shared by RepairUtf8 and
 * IsValidUtf8.
 */
#include "web/text_encoding.h"

#include <errno.h>
#include <iconv.h>

#include <cstdint>

namespace {

bool IsAsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only the blanks of IsAsciiBlank are trimmed and only A to Z are lowered; every other byte is
// kept as it is.
std::string LowerTrimmed(std::string_view s) {
  while (!s.empty() && IsAsciiBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiBlank(s.back())) s.remove_suffix(1);
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (Lower(s[i]) != Lower(head[i])) return false;
  return true;
}

// Length of the UTF-8 sequence at s[i], 0 when it is not a valid one
// (overlong forms, surrogates and code points above 10FFFF are invalid).
size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return uint8_t(s[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  // lo and hi bound only the second byte. E0 and F0 raise lo to reject overlong forms, and ED and
  // F4 lower hi to reject surrogates and values above 10FFFF. Later bytes use the plain
  // continuation range 80 to BF.
  uint8_t lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before any continuation byte is read, so a sequence cut off at the end
  // yields 0.
  if (i + n > s.size()) return 0;
  if (b(i + 1) < lo || b(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

const char kReplacement[] = "\xEF\xBF\xBD";

std::string RepairUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // An invalid byte costs one replacement and advances a single byte, so decoding resumes right
  // after it. A trailing E2 82 gives two replacements, because 82 then fails as a lead byte.
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8SequenceAt(s, i);
    if (n == 0) {
      out.append(kReplacement);
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Callers here pass single byte values, so only the one- or two-byte form is written: 0x81 becomes
// C2 81.
void AppendCodePoint(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  }
}

// Labels that browsers decode as Windows-1252.
const char* const kWindows1252Labels[] = {
    "ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
    "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
    "x-cp1252"};

const char* const kUtf8Labels[] = {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
                                   "x-unicode20utf8"};

// Converts with iconv; false when the encoding is unknown to it. A byte
// that does not convert becomes U+FFFD (in Windows-1252 the code point of
// the same number, as browsers read the five unassigned bytes).
bool ConvertWithIconv(std::string_view bytes, const std::string& encoding, std::string& out) {
  iconv_t cd = iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // This matches only the exact upper-case name that EncodingFor returns.
  const bool windows1252 = encoding == "WINDOWS-1252";
  out.clear();
  out.reserve(bytes.size() * 2);
  char buffer[1024];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* to = buffer;
    size_t toLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
    // Output written before an error is kept. On E2BIG the buffer was only full, so the loop
    // appends it and calls iconv again.
    out.append(buffer, size_t(to - buffer));
    if (r != size_t(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut off at the end): one byte is skipped.
    if (windows1252)
      AppendCodePoint(out, uint8_t(*in));
    else
      out.append(kReplacement);
    ++in;
    --inLeft;
    // Resetting the state keeps a partial sequence from joining the bytes after the skipped one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // Flush a shift state.
  char* to = buffer;
  size_t toLeft = sizeof buffer;
  // A null input asks iconv to write any closing shift sequence into the buffer.
  iconv(cd, nullptr, nullptr, &to, &toLeft);
  out.append(buffer, size_t(to - buffer));
  iconv_close(cd);
  return true;
}

}  // namespace

std::string MediaTypeOf(std::string_view contentType) {
  // Without ';' find gives npos and the whole value is kept: " Text/HTML ; x" gives "text/html".
  return LowerTrimmed(contentType.substr(0, contentType.find(';')));
}

bool IsHtmlMediaType(std::string_view contentType) {
  const std::string type = MediaTypeOf(contentType);
  return type == "text/html" || type == "application/xhtml+xml";
}

std::string CharsetOfContentType(std::string_view contentType) {
  // The first "charset" followed (after blanks) by "=", as browsers read a
  // meta tag's content.
  size_t from = 0;
  for (;;) {
    size_t at = std::string_view::npos;
    // The match ignores case and needs no word boundary, so "charset" inside a longer word is also
    // taken.
    for (size_t i = from; i + 7 <= contentType.size(); ++i)
      if (StartsWithNoCase(contentType.substr(i), "charset")) {
        at = i;
        break;
      }
    if (at == std::string_view::npos) return std::string();
    size_t i = at + 7;
    while (i < contentType.size() && IsAsciiBlank(contentType[i])) ++i;
    // A "charset" with no "=" after it is skipped, and the search resumes just after it.
    if (i >= contentType.size() || contentType[i] != '=') {
      from = at + 7;
      continue;
    }
    ++i;
    while (i < contentType.size() && IsAsciiBlank(contentType[i])) ++i;
    if (i >= contentType.size()) return std::string();
    std::string_view rest = contentType.substr(i);
    // A quoted value runs to the next matching quote, and with no closing quote the result is
    // empty: charset = 'UTF-8' gives "utf-8". An unquoted value ends at a blank or ';'.
    if (rest[0] == '"' || rest[0] == '\'') {
      const size_t close = rest.find(rest[0], 1);
      if (close == std::string_view::npos) return std::string();
      return LowerTrimmed(rest.substr(1, close - 1));
    }
    size_t end = 0;
    while (end < rest.size() && !IsAsciiBlank(rest[end]) && rest[end] != ';') ++end;
    return LowerTrimmed(rest.substr(0, end));
  }
}

bool HasHtmlSignature(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t i = 0;
  while (i < bytes.size() && IsAsciiBlank(bytes[i])) ++i;
  std::string_view s = bytes.substr(i);
  static const char* const kTags[] = {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",
                                      "<DIV",           "<FONT", "<TABLE", "<A",     "<STYLE",  "<TITLE",
                                      "<B",             "<BODY", "<BR",    "<P",     "<!--"};
  for (const char* tag : kTags) {
    const std::string_view t(tag);
    // A character must follow the tag and be a blank or '>'. So "<A>" matches, while "<ABBR" and a
    // bare "<html" at the very end do not.
    if (s.size() > t.size() && StartsWithNoCase(s, t) && (IsAsciiBlank(s[t.size()]) || s[t.size()] == '>'))
      return true;
  }
  return false;
}

bool IsHtmlDocument(std::string_view contentType, std::string_view bytes) {
  return IsHtmlMediaType(contentType) || HasHtmlSignature(bytes);
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t n = Utf8SequenceAt(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string EncodingFor(std::string_view charset, std::string_view bytes) {
  const std::string label = LowerTrimmed(charset);
  // The fixed label lists are checked first, so their labels never reach iconv.
  for (const char* l : kUtf8Labels)
    if (label == l) return "UTF-8";
  for (const char* l : kWindows1252Labels)
    if (label == l) return "WINDOWS-1252";
  // UTF-16 pages are not read as text by the tokenizer; their title bytes
  // are whatever was read.
  if (!label.empty() && label.rfind("utf-16", 0) != 0 && label.find('/') == std::string::npos) {
    std::string upper = label;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    iconv_t cd = iconv_open("UTF-8", upper.c_str());
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      iconv_close(cd);
      return upper;
    }
  }
  // With no usable label the bytes decide, so empty input counts as UTF-8.
  return IsValidUtf8(bytes) ? "UTF-8" : "WINDOWS-1252";
}

std::string ToUtf8(std::string_view bytes, std::string_view charset) {
  const std::string encoding = EncodingFor(charset, bytes);
  if (encoding == "UTF-8") return RepairUtf8(bytes);
  std::string out;
  // ConvertWithIconv fails only when iconv_open does, and then the bytes are read as UTF-8.
  if (ConvertWithIconv(bytes, encoding, out)) return out;
  return RepairUtf8(bytes);
}
