// Finds the references of an arbitrary style sheet and checks what callers
// rely on: each reference lies inside the input, in order, without overlap;
// rewriting nothing gives the input back; rewriting every address with an
// address needing escapes reads back as the same references.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/css_references.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view css(reinterpret_cast<const char*>(data), size);
  const auto refs = FindCssReferences(css);
  size_t last = 0;
  for (const CssReference& r : refs) {
    if (r.begin < last || r.end < r.begin || r.end > css.size()) __builtin_trap();
    last = r.end;
  }

  std::string out;
  if (RewriteCssReferences(css, [](const CssReference&, std::string&) { return false; }, out) != 0) __builtin_trap();
  if (out != css) __builtin_trap();

  // Every address replaced by one with blanks, quotes and brackets.
  size_t n = RewriteCssReferences(
      css,
      [](const CssReference& r, std::string& address) {
        address = "x (\"'\\) " + std::to_string(r.begin);
        return true;
      },
      out);
  if (n != refs.size()) __builtin_trap();
  const auto again = FindCssReferences(out);
  if (again.size() < refs.size()) __builtin_trap();
  // The replaced ones come back in order with the addresses written.
  size_t k = 0;
  for (const CssReference& r : again) {
    if (k < refs.size() && r.address == "x (\"'\\) " + std::to_string(refs[k].begin)) ++k;
  }
  if (k != refs.size()) __builtin_trap();
  return 0;
}
