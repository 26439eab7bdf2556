// The folder part of a local file path, read with the URL model's path rules.
#pragma once

#include <string_view>

#include "base/dstring.h"

// out = the directory part of a local file path, with "/" separators and a
// trailing "/": "C:\data\p.orx" gives "C:/data/", "/home/u/p.orx" "/home/u/".
void DirectoryOf(DString& out, std::string_view path);
