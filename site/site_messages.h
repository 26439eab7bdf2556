// The message texts of the local site writer: numbers, and their German
// texts for tables that have not loaded them from the info file.
#pragma once

#include <cstdint>

#include "base/message_table.h"

enum SiteMessage : int32_t {
  kMsgLocalCopyUnreadable = 1026,    // shown instead of a local file that cannot be opened
  kMsgResearchPageUnreadable = 1027, // shown instead of a new research page that cannot be opened
  kMsgCredit = 1063,                 // before the product link
  kMsgOverviewSummary = 1076,        // project name, researches, page nodes
  kMsgPages = 1077,                  // the word after a page count
  kMsgNavUp = 1079,
  kMsgNavPrev = 1080,
  kMsgNavNext = 1081,
  kMsgNavInfo = 1082,
};

// Sets the German texts of the numbers above that the table does not hold yet
// (texts loaded from the info file are left as they are).
void RegisterSiteMessages(DMessageTable& table = DMessageTable::Global());
