/*
 * Tests the header helpers against fixed inputs. kRaw holds a lower-case name, blanks around a
 * value, two lines of one name and an empty value. Content-Length cases cover 32-bit and 64-bit
 * boundaries and non-digit text. One instant is given in all three date forms, and status lines
 * have too few digits or none.
 */
#include "platform/http/http_headers.h"

#include <gtest/gtest.h>

namespace {

const char kRaw[] =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html\r\n"
    "content-length:   1234  \r\n"
    "Location: /first\r\n"
    "Location: /second\r\n"
    "X-Empty:\r\n"
    "\r\n";

TEST(HttpHeadersTest, FindHeaderValueTakesTheFirstLineOfThatName) {
  struct Case {
    const char* name;
    bool found;
    const char* value;
  };
  // "Content" is only a prefix of a name, and the status line text is not a header name, so
  // neither is found.
  const Case cases[] = {
      {"Content-Type", true, "text/html"}, {"CONTENT-LENGTH", true, "1234"}, {"Location", true, "/first"},
      {"X-Empty", true, ""},               {"Content", false, ""},           {"HTTP/1.1 200 OK", false, ""},
      {"Last-Modified", false, ""},
  };
  for (const Case& c : cases) {
    // The sentinel value is compared only when the header is found.
    std::string value = "unchanged";
    EXPECT_EQ(FindHeaderValue(kRaw, c.name, value), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.name;
    }
  }
}

TEST(HttpHeadersTest, ContentLengthIsSixtyFourBitOrMinusOne) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // 2147483648 and 3000000000 do not fit in 32 bits. The largest 64-bit value is accepted, and one
  // more than it gives -1.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {" 42 ", 42},
      {"2147483648", 2147483648ll},
      {"3000000000", 3000000000ll},
      {"9223372036854775807", 9223372036854775807ll},
      {"9223372036854775808", -1},
      {"99999999999999999999999", -1},
      {"", -1},
      {"-5", -1},
      {"+5", -1},
      {"12a", -1},
      {"1 2", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseContentLength(c.text), c.value) << "'" << c.text << "'";
}

TEST(HttpHeadersTest, DatesInTheThreeHttpForms) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", true, 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", true, 784111777},
      {"Sun Nov  6 08:49:37 1994", true, 784111777},
      {"Tue, 01 Jan 2999 00:00:00 GMT", true, 32472144000ll},
      {"", false, 0},
      {"yesterday", false, 0},
  };
  for (const Case& c : cases) {
    int64_t t = -7;
    EXPECT_EQ(ParseHttpDate(c.text, t), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(t, c.value) << c.text;
    }
  }
}

TEST(HttpHeadersTest, StatusCodeOfLine) {
  struct Case {
    const char* line;
    int32_t code;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404 Not Found", 404}, {"HTTP/2 308", 308},
      {"HTTP/1.1 20", 0},       {"HTTP/1.1 abc", 0},             {"Location: /x", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusCodeOfLine(c.line), c.code) << c.line;
}

}  // namespace
