// Placeholder pages: small generated pages written to the local file of a
// page that is not stored, saying why (redirect, substitute, missing,
// filtered, available). Each marks itself with a filetype attribute on its
// head tag, so a later placeholder never replaces a stored page.
#pragma once

#include <cstdint>

class DLinkNode;
class SiteContext;

// What a placeholder writer needs to know of the download job it writes for.
struct PlaceholderJob {
  bool storePages = true;         // the research's two store switches, as the
  bool writePlaceholders = true;  // job took them at its creation
  int32_t status = 0;             // the transfer's status
  bool stopped = false;           // the user stopped the job
};

// The transfer status of a failed read.
constexpr int32_t kTransferStatusFailed = 8;

// Each writer gives true when it wrote the file. A file that cannot be
// written is skipped silently.

// The source page's local file redirects to the target's; written when the
// job stores pages and writes placeholders and the pages differ, over any
// existing file.
bool WriteRedirectPage(const SiteContext& site, const PlaceholderJob& job, int32_t source, int32_t target);
// Written only when the page has no local file yet.
bool WriteSubstitutePage(const SiteContext& site, int32_t page, const DLinkNode* node);
// "Download Aborted", "Download Error" or "Missing Page" by the job's
// transfer result. This and the two below are written only when the job
// stores pages and the existing file is no stored, filtered or redirect page.
bool WriteMissingPage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode* node);
// Shows the image of the node's category.
bool WriteFilteredPage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode& node);
bool WriteAvailablePage(const SiteContext& site, const PlaceholderJob& job, int32_t page, const DLinkNode* node);
