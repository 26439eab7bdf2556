// The map of a project: the overview page (project name + ".htm") listing the
// researches, and a page per research (project name + "\p" + id + ".htm")
// with the research's tree of pages as nested definition lists. Both are
// rewritten in full each time.
#pragma once

#include <cstdint>

class DProjectNode;
class DResearch;
class SiteContext;

// Page nodes of the subtree (the node itself included when it is one), not
// descending into the project's node for pages outside any research.
int32_t CountPageNodes(const DProjectNode& node);

// Each gives true when the file was written.
bool WriteOverviewPage(const SiteContext& site);
bool WriteResearchPage(const SiteContext& site, const DResearch& research);

// Copies every res file, writes the overview page and the page of every
// research directly under the project root, in tree order.
void WriteAllMapPages(const SiteContext& site);
