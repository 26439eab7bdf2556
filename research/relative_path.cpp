/*
 * Gives the link between two project-relative local files, as it is written into a page.
 */
#include "research/relative_path.h"

#include "base/native_path.h"

DString RelativePath(std::string_view from, std::string_view to) {
  size_t k = 0;
  for (size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i)
    if (IsPathSeparator(from[i])) k = i + 1;
  DString out;
  // Example: from a\b\x.htm to a\c\y.htm, k ends at 2 and the result is ../c/y.htm.
  for (size_t i = k; i < from.size(); ++i)
    if (IsPathSeparator(from[i])) out.AppendBulk("../");
  for (char c : to.substr(k)) out.AppendBulk(c == '\\' ? '/' : c);
  return out;
}
