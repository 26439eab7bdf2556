/*
 * Tests the content-type helpers and the conversion to UTF-8. The helpers take the charset and the
 * media type out of a Content-Type header and judge whether a document is HTML from its header or
 * its first bytes. ToUtf8 is tried with named, empty, unknown and malformed charsets and with
 * broken input.
 */
#include "web/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEncoding, CharsetOfContentType) {
  struct Case {
    const char* contentType;
    const char* charset;
  };
  // The parameter name matches without regard to case, and blanks around '=' are allowed. Values
  // come back lower-cased and without quotes. A name that only starts with "charset", a bare name
  // or an unclosed quote gives the empty string.
  const Case cases[] = {
      {"text/html; charset=ISO-8859-1", "iso-8859-1"},
      {"text/html;charset=\"UTF-8\"", "utf-8"},
      {"text/html; Charset = 'koi8-r' ; x=y", "koi8-r"},
      {"text/html; charset=utf-8;", "utf-8"},
      {"text/html", ""},
      {"text/html; charset", ""},
      {"text/html; charsetx=1; charset=latin1", "latin1"},
      {"text/html; charset=\"unclosed", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CharsetOfContentType(c.contentType), c.charset) << c.contentType;
  EXPECT_EQ(MediaTypeOf(" Text/HTML ; charset=x"), "text/html");
  EXPECT_TRUE(IsHtmlMediaType("application/xhtml+xml"));
  EXPECT_FALSE(IsHtmlMediaType("text/plain"));
}

TEST(TextEncoding, HtmlSignature) {
  struct Case {
    const char* bytes;
    bool html;
  };
  // Leading blanks are skipped, and a tag name must end where the table's name ends, so "<htmlx>"
  // and the cut-off "<html" fail. An XML declaration or other text in front gives false.
  const Case cases[] = {
      {"<!DOCTYPE html>\n<p>", true},
      {"\xEF\xBB\xBF  \n<HTML lang=de>", true},
      {"<head>", true},
      {"<body>", true},
      {"<title>x</title>", true},
      {"<!-- c -->", true},
      {"<p>x", true},
      {"<a href=x>", true},
      {"<?xml version=\"1.0\"?><html>", false},
      {"<htmlx>", false},
      {"<html", false},
      {"GIF89a<html>", false},
      {"plain text <html>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasHtmlSignature(c.bytes), c.html) << c.bytes;
  // A header that names HTML decides even for bytes that are not HTML; with an empty header the
  // bytes decide.
  EXPECT_TRUE(IsHtmlDocument("text/html; charset=utf-8", "anything"));
  EXPECT_TRUE(IsHtmlDocument("", "<html>"));
  EXPECT_FALSE(IsHtmlDocument("image/gif", "GIF89a"));
}

TEST(TextEncoding, ConvertsToUtf8) {
  struct Case {
    std::string bytes;
    const char* charset;
    const char* utf8;
  };
  // With an empty charset, input that is valid UTF-8 is kept and other input is read as the
  // single-byte fallback. An unknown charset, or one with a suffix, gives the same result here.
  // Bad or cut-off sequences each turn into the same three-byte sequence.
  const Case cases[] = {
      {"T\xE9st & caf\xE9", "iso-8859-1", "Tést & café"},
      {"T\xE9st", "", "Tést"},            // not UTF-8: Windows-1252
      {"T\xC3\xA9st", "", "Tést"},        // UTF-8
      {"\x80\x81\x9F", "latin1", "\xE2\x82\xAC\xC2\x81\xC5\xB8"},
      {"T\xC3\xA9st", "UTF8", "Tést"},
      {"a\xFF" "b\xC3", "utf-8", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
      {"\xF0\xD2\xC9\xD7\xC5\xD4", "koi8-r", "Привет"},
      {"\x82\xA0", "shift_jis", "あ"},
      {"\x82", "shift_jis", "\xEF\xBF\xBD"},  // cut off
      {"T\xE9st", "no-such-charset", "Tést"},
      {"T\xE9st", "utf-8//ignore", "Tést"},
      {"", "iso-8859-1", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.bytes, c.charset), c.utf8) << c.bytes << " " << c.charset;
}

}  // namespace
