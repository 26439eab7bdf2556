// The map of a project: the overview page (project name + ".htm") listing the
// researches, and a page per research (project name + "\p" + id + ".htm")
// with the research's tree of pages as nested definition lists. Both are
// rewritten in full each time.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class DProjectNode;
class DResearch;
class SiteContext;

// Page nodes of the subtree (the node itself included when it is one), not
// descending into the project's node for pages outside any research.
int32_t CountPageNodes(const DProjectNode& node);

// Each gives true when the file was written.
bool WriteOverviewPage(const SiteContext& site);
bool WriteResearchPage(const SiteContext& site, const DResearch& research);

// After a research was added to the project, when the project's update map
// pages option is on: the overview page, the new research's page and the
// page of the research before it (its next button changes). Gives the full
// file name of the new research's page, empty when the option is off or the
// page could not be written (the view then shows text 1027).
DString WriteMapPagesForNewResearch(const SiteContext& site, const DResearch& research);

// Copies every res file, writes the overview page and the page of every
// research directly under the project root, in tree order.
void WriteAllMapPages(const SiteContext& site);
