/*
 * Writes a right-aligned link whose image is the banner res file and whose target is the node's
 * entry in its research page. It needs a node, the project's banner option and a research
 * ancestor. The banner file is copied before the markup that refers to it is written.
 */
#include "site/research_banner.h"

#include "research/project_doc.h"
#include "research/project_node.h"
#include "research/relative_path.h"
#include "site/html_text.h"
#include "site/site_context.h"

bool AppendResearchBanner(const SiteContext& site, DString& out, std::string_view fromLocal,
                          const DProjectNode* node) {
  if (!node || !site.doc.browsedByBanner) return false;
  const DResearch* research = ResearchOfNode(node);
  if (!research) return false;
  site.NeedResFile(kResBanner);
  out.AppendBulk("\n<div align=\"right\"><a target=\"_top\" href=\"");
  // Both paths are made relative to fromLocal. For example, research 3 and node 42 give a link to
  // "…p3.htm#42".
  AppendEscaped(out, RelativePath(fromLocal, site.ResearchPageName(research->id).view()).view());
  out.AppendBulk("#");
  DString id;
  id.AppendNumber(node->id);
  out.AppendBulk(id.view());
  out.AppendBulk("\"><img alt=\"browsed by Orvalis\" border=0 src=\"");
  AppendEscaped(out, RelativePath(fromLocal, "res/proorx.gif").view());
  out.AppendBulk("\"></a></div>\n");
  return true;
}
