// The relative-path rule: the link from the local file of one page to the
// local file of another, both relative to the project folder, as it is
// written into a page.
#pragma once

#include <string_view>

#include "base/dstring.h"

// Compares from and to while they agree (letter case matters, "/" and "\"
// differ); from the position after the last separator passed, every "/" or
// "\" left in from gives "../", then the rest of to follows. The link is
// written with "/" between its segments, as addresses are: the local paths
// keep "\" in the project, a link in a page never does.
DString RelativePath(std::string_view from, std::string_view to);
