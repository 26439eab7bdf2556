/*
 * Decides whether a host goes around the proxy and renders a proxy as "host:port". The bypass list
 * is split on separators and each entry is tested in turn: "<local>" matches when the host has no
 * dot, and any other entry is a glob where only "*" is special and case is ignored.
 */
#include "platform/http/http_proxy.h"

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// Glob match with "*" only, without regard to case.
bool WildMatch(std::string_view pat, std::string_view text) {
  // This is a backtracking match. star and mark remember the last "*" and the text position it was
  // tried from, and on a mismatch the star takes one more character. For "*.org" against "a.org",
  // the "." fails at "a", then mark moves to 1 and the rest matches.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pat.size() && Lower(pat[p]) == Lower(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

bool ProxyBypassed(std::string_view list, std::string_view host) {
  if (host.empty()) return false;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find_first_of("; ,\t\r\n", pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(pos, end - pos);
    // pos steps past the separator. Two separators in a row give an empty entry, which the next
    // line skips.
    pos = end + 1;
    if (entry.empty()) continue;
    if (SameNoCase(entry, "<local>")) {
      if (host.find('.') == std::string_view::npos) return true;
      continue;
    }
    if (WildMatch(entry, host)) return true;
  }
  return false;
}

std::string ProxyText(const ProxySettings& proxy) {
  return proxy.host + ":" + std::to_string(proxy.port);
}
