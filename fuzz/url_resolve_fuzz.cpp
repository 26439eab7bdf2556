// Resolves an arbitrary link against an arbitrary page address and checks
// that the local path of every result stays inside the project folder, that
// no component of it is "..", empty or longer than a file system allows, and
// that Full is stable: parsing and building it again changes nothing.
// Input: link, a zero byte, base (without a zero byte: the whole input is the
// link and the base is a fixed http page).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/url.h"

namespace {

void CheckLocalPath(const DString& out) {
  std::string_view p = out.view();
  if (!p.empty() && p[0] == '/') __builtin_trap();
  size_t start = 0;
  while (start < p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string_view::npos) end = p.size();
    std::string_view seg = p.substr(start, end - start);
    if (seg.empty() && end < p.size()) __builtin_trap();
    if (seg == "." || seg == "..") __builtin_trap();
    if (seg.size() > Url::kMaxComponent) __builtin_trap();
    start = end + 1;
  }
  if (p.size() > Url::kMaxLocalPath + Url::kMaxComponent) __builtin_trap();
  for (unsigned char c : p) {
    if (c < 32 || c == 127) __builtin_trap();
    if (std::string_view("\"*:<>?\\|%#").find(static_cast<char>(c)) != std::string_view::npos)
      __builtin_trap();
  }
}

void LocalPaths(const Url& u) {
  DString out;
  u.LocalPath(out, 0);
  CheckLocalPath(out);
  u.LocalPath(out, 3);
  CheckLocalPath(out);
  u.LocalPath(out, 2147483646);
  CheckLocalPath(out);
}

// Parsing Full again and building it gives the same text.
void CheckStable(const DString& full) {
  if (full.IsEmpty()) return;
  Url again;
  again.Parse(full.view());
  if (!again.BuildFull() || again.Full != full) __builtin_trap();
  LocalPaths(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view link = in;
  std::string_view baseText = "http://h/a/b/c.htm";
  size_t zero = in.find('\0');
  if (zero != std::string_view::npos) {
    link = in.substr(0, zero);
    baseText = in.substr(zero + 1);
  }

  Url base;
  base.Parse(baseText);
  LocalPaths(base);
  DString dir;
  base.LocalDirectory(dir);

  Url u;
  u.Resolve(link, base);
  if (!u.Full.IsEmpty() && u.ResolvedKind == UrlKind::None) __builtin_trap();
  if (u.Full.view().find('#') != std::string_view::npos && u.Anchor.IsEmpty() &&
      base.Anchor.IsEmpty() && link.find('#') == std::string_view::npos)
    __builtin_trap();
  LocalPaths(u);
  CheckStable(u.Full);
  if (u.BuildFull()) CheckStable(u.Full);
  LocalPaths(u);
  if (base.BuildFull()) CheckStable(base.Full);

  u.ParsePath(link);
  LocalPaths(u);
  u.LocalDirectory(dir);
  return 0;
}
