/*
 * Writes the substitute page using this listener's res table and messages, then forwards the event
 * onward.
 */
#include "site/site_events.h"

#include "site/placeholder_pages.h"
#include "site/site_context.h"

void SiteProjectEvents::WriteSubstitute(C_ProjectDoc& doc, int32_t page, DLinkNode* node) {
  WriteSubstitutePage(SiteContext(doc, res_, messages_), page, node);
  if (next_) next_->WriteSubstitute(doc, page, node);
}
