/*
 * Turns the tab-separated text source of the info file into message and member entries. Each
 * parser splits the content into lines, skips blank and comment lines, parses and range-checks the
 * leading number, rejects a number seen before, and unescapes the text fields. The first bad line
 * stops parsing with a 1-based line number in error; entries read before it stay appended to out.
 */
#include "ui/info_source.h"

#include <charconv>
#include <set>

namespace {

// Splits content into lines, dropping a carriage return before each line feed.
std::vector<std::string_view> SplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The <= keeps one empty line for empty content, and a final empty line after a trailing line
  // feed: "a" CR LF "b" LF gives "a", "b", "".
  while (start <= content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == content.size()) break;
    start = end + 1;
  }
  return lines;
}

bool IsSkipped(std::string_view line) {
  // A line is skipped when it holds only spaces and tabs, or when its first non-blank character is
  // '#'.
  size_t i = line.find_first_not_of(" \t");
  return i == std::string_view::npos || line[i] == '#';
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  // Empty fields are kept: "a", TAB, TAB, "b" gives "a", "", "b". There is always at least one
  // field.
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// A number in 0..16383 (member ids) or any non-negative message number.
bool ParseNumber(std::string_view s, int32_t& out) {
  if (s.empty()) return false;
  int32_t v = 0;
  // from_chars takes no sign or space. Trailing characters leave p short of the end, and overflow
  // sets ec, so "12x", "+5" and "-1" all fail.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 0) return false;
  out = v;
  return true;
}

std::string LineError(size_t index, std::string_view what) {
  return "line " + std::to_string(index + 1) + ": " + std::string(what);
}

}  // namespace

DString UnescapeInfoText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only n, t and a second backslash are escapes; a backslash before anything else, or at the
    // very end, is copied unchanged.
    if (c == '\\' && i + 1 < text.size()) {
      char n = text[i + 1];
      if (n == 'n' || n == 't' || n == '\\') {
        out += n == 'n' ? '\n' : n == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return DString(std::move(out));
}

bool ParseMessageSource(std::string_view content, std::vector<MessageSourceLine>& out,
                        std::string& error) {
  std::set<int32_t> seen;
  std::vector<std::string_view> lines = SplitLines(content);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkipped(lines[i])) continue;
    // Only the first tab splits the line, so the text may itself contain tabs.
    size_t tab = lines[i].find('\t');
    if (tab == std::string_view::npos) {
      error = LineError(i, "expected number, tab, text");
      return false;
    }
    MessageSourceLine line;
    if (!ParseNumber(lines[i].substr(0, tab), line.number)) {
      error = LineError(i, "bad message number");
      return false;
    }
    // Catches a repeat of any earlier number in the file.
    if (!seen.insert(line.number).second) {
      error = LineError(i, "message number given twice");
      return false;
    }
    line.text = UnescapeInfoText(lines[i].substr(tab + 1));
    out.push_back(std::move(line));
  }
  return true;
}

bool ParseMemberSource(std::string_view content, std::vector<MemberSourceLine>& out,
                       std::string& error) {
  std::set<int32_t> seen;
  std::vector<std::string_view> lines = SplitLines(content);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (IsSkipped(lines[i])) continue;
    std::vector<std::string_view> f = SplitTabs(lines[i]);
    // A line needs exactly four fields; one tab too many or too few fails it.
    if (f.size() != 4) {
      error = LineError(i, "expected id, name, help text and third text split by tabs");
      return false;
    }
    MemberSourceLine line;
    // The upper bound 16383 is checked here, because ParseNumber rejects only negatives.
    if (!ParseNumber(f[0], line.id) || line.id > 16383) {
      error = LineError(i, "bad member id");
      return false;
    }
    if (!seen.insert(line.id).second) {
      error = LineError(i, "member id given twice");
      return false;
    }
    line.name = UnescapeInfoText(f[1]);
    line.help = UnescapeInfoText(f[2]);
    line.third = UnescapeInfoText(f[3]);
    out.push_back(std::move(line));
  }
  return true;
}
