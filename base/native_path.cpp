/*
 * Turns every backslash into a slash and leaves other bytes alone.
 */
#include "base/native_path.h"

std::string NativePath(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}
