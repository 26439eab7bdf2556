/*
 * Fills in default German texts for the site writer's message numbers. Numbers the table already
 * holds are skipped, so texts loaded earlier take precedence, whenever this call is made.
 */
#include "site/site_messages.h"

#include <string_view>
#include <utility>

void RegisterSiteMessages(DMessageTable& table) {
  static constexpr std::pair<int32_t, std::string_view> kTexts[] = {
      {kMsgLocalCopyUnreadable, "<b>Die lokale Kopie dieser Seite konnte nicht geöffnet werden.</b>"},
      {kMsgResearchPageUnreadable, "<b>Die Recherche-Seite konnte nicht geöffnet werden.</b>"},
      {kMsgCredit, "Erstellt mit"},
      {kMsgOverviewSummary, "Projekt %0: %1 Recherchen mit %2 Seiten"},
      {kMsgPages, "Seiten"},
      {kMsgNavUp, "Zur Übersicht"},
      {kMsgNavPrev, "Vorherige Recherche"},
      {kMsgNavNext, "Nächste Recherche"},
      {kMsgNavInfo, "Informationen"},
  };
  for (const auto& [number, text] : kTexts)
    if (!table.Has(number)) table.Set(number, text);
}
