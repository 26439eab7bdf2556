// What a local file says about itself: generated pages carry a filetype
// attribute on their head tag; a file without one is a stored page.
#pragma once

#include <string_view>

#include "research/page.h"

// None when the file cannot be opened; Substitute, Missing, Filtered,
// Redirect or Available when the head tag's filetype attribute is
// "substitude", "missing", "filtered", "redirect" or "available"; Page
// otherwise. The scan ends at the end of the head start tag, at the body
// start tag, or after 100 tags.
PageState ReadPageState(std::string_view fileName);
