// The relative-path rule: the link from the local file of one page to the
// local file of another, both relative to the project folder.
#pragma once

#include <string_view>

#include "base/dstring.h"

// Compares from and to while they agree (letter case matters, "/" and "\"
// differ); from the position after the last separator passed, every "/" or
// "\" left in from gives "../", then the rest of to follows unchanged.
DString RelativePath(std::string_view from, std::string_view to);
