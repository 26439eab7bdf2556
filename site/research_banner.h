// The "browsed by" banner: a small image at the bottom right of a stored or
// placeholder page that leads to the page's entry in its research page.
#pragma once

#include <string_view>

#include "base/dstring.h"

class DProjectNode;
class SiteContext;

// Appends the banner for node (written from the local file fromLocal, a path
// relative to the project folder) when the project's banner option is on and
// the node belongs to a research; marks the banner image as needed. True when
// something was appended.
bool AppendResearchBanner(const SiteContext& site, DString& out, std::string_view fromLocal,
                          const DProjectNode* node);
