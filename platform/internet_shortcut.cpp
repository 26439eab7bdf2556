/*
 * Finds the address in ".url" and link-entry ".desktop" text, reading line by line with one
 * Section at a time. A section header first asks the previous section for its address and returns
 * it when there is one, so the first section that gives an address wins. ReadInternetShortcut
 * checks the file's type and size before and after reading, then passes the bytes to the parser.
 */
#include "platform/internet_shortcut.h"

#include <sys/stat.h>

#include "base/byte_stream.h"
#include "base/dstring.h"
#include "base/native_path.h"

namespace {

constexpr size_t kMaxShortcutBytes = 64 * 1024;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Unquote(std::string_view v) {
  // Quotes are removed only when both ends carry the same quote character.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return std::string(v);
}

std::string Unescape(std::string_view v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    // A backslash at the very end is kept as it is. An unknown escape keeps its backslash and its
    // character, so "\x" stays "\x".
    if (v[i] != '\\' || i + 1 == v.size()) {
      out.push_back(v[i]);
      continue;
    }
    switch (v[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      default:
        out.push_back('\\');
        out.push_back(v[i]);
    }
  }
  return out;
}

bool HasControl(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

enum class Kind { None, Shortcut, DesktopEntry };

// One section being read.
struct Section {
  Kind kind = Kind::None;
  bool haveUrl = false;
  std::string url;
  bool haveType = false;
  std::string type;

  // The address this section gives, or empty.
  std::string Address() const {
    // A link entry gives its URL only when its Type is exactly "Link". A URL with a control
    // character gives nothing.
    const bool gives = kind == Kind::Shortcut || (kind == Kind::DesktopEntry && type == "Link");
    return gives && !HasControl(url) ? url : std::string();
  }
};

}  // namespace

std::string InternetShortcutAddress(std::string_view bytes) {
  // A leading UTF-8 byte order mark is dropped, so a section header on the first line is still
  // recognized.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  Section section;
  size_t pos = 0;
  // The <= also reads a last line that has no line end. Text that ends in a line end gives one
  // extra empty line, which is skipped.
  while (pos <= bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view raw = bytes.substr(pos, end - pos);
    pos = end + 1;
    // A CR LF pair counts as one line end. A lone CR or LF also ends a line.
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++pos;

    const std::string_view line = Trim(raw);
    // ";" starts a comment only outside a link entry, where it may appear in values.
    if (line.empty() || line[0] == '#' || (line[0] == ';' && section.kind != Kind::DesktopEntry)) continue;
    if (line[0] == '[') {
      const std::string address = section.Address();
      if (!address.empty()) return address;
      section = Section();
      const size_t close = line.find(']');
      // A header without "]" still ends the previous section, but leaves kind None, so its keys
      // are ignored.
      if (close == std::string_view::npos) continue;
      const std::string_view name = line.substr(1, close - 1);
      if (EqualsNoCase(Trim(name), "InternetShortcut"))
        section.kind = Kind::Shortcut;
      else if (name == "Desktop Entry")
        section.kind = Kind::DesktopEntry;
      continue;
    }
    const size_t eq = line.find('=');
    if (section.kind == Kind::None || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (section.kind == Kind::Shortcut) {
      // The first URL line of the section wins, and later ones are ignored.
      if (!section.haveUrl && EqualsNoCase(key, "URL")) {
        section.haveUrl = true;
        section.url = Unquote(value);
      }
    } else if (key == "URL" && !section.haveUrl) {
      section.haveUrl = true;
      section.url = Unescape(value);
    } else if (key == "Type" && !section.haveType) {
      section.haveType = true;
      section.type = Unescape(value);
    }
  }
  return section.Address();
}

std::string ReadInternetShortcut(std::string_view path) {
  struct stat st;
  // Non-regular or oversized files are refused before any byte is read.
  if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) > kMaxShortcutBytes)
    return std::string();
  std::string bytes;
  // The size is checked again, since the file may have grown after stat.
  if (!ReadWholeFile(path, bytes) || bytes.size() > kMaxShortcutBytes) return std::string();
  return InternetShortcutAddress(bytes);
}
