/*
 * Small parsers for HTTP response headers: one finds a header's value in the raw header text, and
 * the others read a Content-Length, a date and the status code of a status line. Each reports
 * failure through its result (false, -1 or 0).
 */
#include "platform/http/http_headers.h"

#include <curl/curl.h>

#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Lines are split at '\n' and '\r' is trimmed off the value, so CRLF and LF lines both work. The
// name before the colon is compared untrimmed and without regard to case, and the first match
// wins: "Content-Length: 12\r" for "content-length" gives "12".
bool FindHeaderValue(std::string_view raw, std::string_view name, std::string& value) {
  size_t pos = 0;
  while (pos < raw.size()) {
    size_t end = raw.find('\n', pos);
    if (end == std::string_view::npos) end = raw.size();
    std::string_view line = raw.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon);
    if (!SameNoCase(key, name)) continue;
    value.assign(Trim(line.substr(colon + 1)));
    return true;
  }
  return false;
}

int64_t ParseContentLength(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return -1;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    int d = c - '0';
    // v*10+d stays within int64_t exactly when v <= (max-d)/10. A larger value, a sign or any
    // other non-digit gives -1.
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return -1;
    v = v * 10 + d;
  }
  return v;
}

bool ParseHttpDate(std::string_view text, int64_t& out) {
  std::string s(Trim(text));
  if (s.empty()) return false;
  // curl_getdate returns -1 for text it cannot read.
  time_t t = curl_getdate(s.c_str(), nullptr);
  if (t == static_cast<time_t>(-1)) return false;
  out = static_cast<int64_t>(t);
  return true;
}

int32_t StatusCodeOfLine(std::string_view line) {
  if (line.size() < 5 || line.substr(0, 5) != "HTTP/") return 0;
  size_t sp = line.find(' ');
  if (sp == std::string_view::npos) return 0;
  int32_t code = 0;
  int digits = 0;
  // Only the three characters after the first space are read: "HTTP/1.1 404 Not Found" gives 404,
  // and "HTTP/1.1 20" gives 0.
  for (size_t i = sp + 1; i < line.size() && digits < 3; ++i, ++digits) {
    char c = line[i];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return digits == 3 ? code : 0;
}
