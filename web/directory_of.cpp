/*
 * Parses the path with the Url path rules and writes its local directory.
 */
#include "web/directory_of.h"
#include "web/url.h"

void DirectoryOf(DString& out, std::string_view path) {
  Url url;
  url.ParsePath(path);
  url.LocalDirectory(out);
}
