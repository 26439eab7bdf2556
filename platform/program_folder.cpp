/*
 * Reads the target of /proc/self/exe, doubling the buffer until it fits, and returns its folder
 * with a trailing slash. It returns empty on failure.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <string>

DString ProgramFolder() {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return DString();
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);  // possibly cut off: try again with more room
  }
  size_t slash = buf.rfind('/');
  if (slash == std::string::npos) return DString();
  buf.resize(slash + 1);
  return DString(std::move(buf));
}
