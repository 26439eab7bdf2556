/*
 * Connects the crawl's site interface to free functions that write into one shared SiteContext.
 * Each override turns the job facts into the narrower struct its function takes: PlaceholderJob
 * for placeholder pages, StoreSwitches for stored copies. It then forwards the call. Placeholder
 * writes are counted by kind, but only when the function reports success. BeginStoreFetchedPage
 * returns a piecewise store that raises largestCopyHeld when it is destroyed. Every method that
 * takes the project document ignores it.
 */
#include "app/site_crawl.h"

#include <algorithm>

#include "site/local_copy.h"
#include "site/placeholder_pages.h"
#include "site/restore_online.h"
#include "ui/entity_table.h"

namespace {

// Only these four facts reach the placeholder writers; contentType is left out here.
PlaceholderJob ToPlaceholderJob(const CrawlJobFacts& f) {
  PlaceholderJob j;
  j.storePages = f.storePages;
  j.writePlaceholders = f.writePlaceholders;
  j.status = f.status;
  j.stopped = f.stopped;
  return j;
}

// Stored copies see contentType but not status or stopped.
StoreSwitches ToStoreSwitches(const CrawlJobFacts& f) {
  StoreSwitches s;
  s.storePages = f.storePages;
  s.writePlaceholders = f.writePlaceholders;
  s.contentType = f.contentType;
  return s;
}

}  // namespace

void SiteCrawl::PrepareRun(C_ProjectDoc& /*doc*/) { PrepareProjectFolder(site_); }

void SiteCrawl::WriteRedirectPage(const CrawlJobFacts& job, int32_t source, int32_t target) {
  // The counter rises only when the writer returns true, so the summary reports pages actually
  // written rather than pages attempted.
  if (::WriteRedirectPage(site_, ToPlaceholderJob(job), source, target)) ++redirects;
}

// Substitutes need no job facts, so the count here depends on the page and node alone.
void SiteCrawl::WriteSubstitutePage(int32_t page, const DLinkNode* node) {
  if (::WriteSubstitutePage(site_, page, node)) ++substitutes;
}

void SiteCrawl::WriteMissingPage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) {
  if (::WriteMissingPage(site_, ToPlaceholderJob(job), page, node)) ++missing;
}

// The node comes by reference, so a filtered page must always have a link node; the other
// placeholder kinds accept null.
void SiteCrawl::WriteFilteredPage(const CrawlJobFacts& job, int32_t page, const DLinkNode& node) {
  if (::WriteFilteredPage(site_, ToPlaceholderJob(job), page, node)) ++filtered;
}

void SiteCrawl::WriteAvailablePage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) {
  if (::WriteAvailablePage(site_, ToPlaceholderJob(job), page, node)) ++available;
}

void SiteCrawl::StoreFetchedPage(C_ProjectDoc& /*doc*/, int32_t page, std::string_view bytes,
                                 const DLinkNode* node, const CrawlJobFacts& job) {
  // Titles of stored pages are shown decoded ("f&uuml;r" as "für").
  ::StoreFetchedPage(site_, page, bytes, node, ToStoreSwitches(job), &GlobalEntityTable());
}

// Embedded files get the same switches and entity table as fetched pages.
void SiteCrawl::StoreEmbeddedFile(C_ProjectDoc& /*doc*/, int32_t page, std::string_view bytes,
                                  const DLinkNode* node, const CrawlJobFacts& job) {
  ::StoreEmbeddedFile(site_, page, bytes, node, ToStoreSwitches(job), &GlobalEntityTable());
}

// Style sheets are stored without switches or entity decoding; filePage is passed through along
// with page.
void SiteCrawl::StoreStyleSheet(C_ProjectDoc& /*doc*/, int32_t page, int32_t filePage, std::string_view bytes) {
  ::StoreStyleSheet(site_, page, filePage, bytes);
}

void SiteCrawl::RestoreOnlineReferences(C_ProjectDoc& /*doc*/, const std::unordered_set<int32_t>& unfetched,
                                        const std::unordered_set<int32_t>& styleSheets) {
  ::RestoreOnlineReferences(site_, unfetched, styleSheets);
}

// move is forwarded unchanged, so the store function decides whether the temp file is moved or
// copied.
void SiteCrawl::StoreSpooledFile(int32_t page, std::string_view tempPath, bool move) {
  ::StoreSpooledFile(site_, page, tempPath, move);
}

namespace {

// Tells the writer how much of a copy it held.
class CountedStore : public PageStoreInPieces {
 public:
  CountedStore(SiteCrawl& writer, const SiteContext& site, int32_t page, std::string_view bytes,
               const DLinkNode* node, const StoreSwitches& s)
      : PageStoreInPieces(site, page, bytes, node, s, &GlobalEntityTable()), writer_(writer) {}
  // Taking the maximum keeps the peak: after a store that held 4096 bytes, a later one holding
  // 1024 leaves largestCopyHeld at 4096.
  ~CountedStore() override { writer_.largestCopyHeld = std::max(writer_.largestCopyHeld, LargestHeld()); }

 private:
  // Held by reference, so the SiteCrawl must outlive every store returned by
  // BeginStoreFetchedPage.
  SiteCrawl& writer_;
};

}  // namespace

std::unique_ptr<PageStoreWork> SiteCrawl::BeginStoreFetchedPage(C_ProjectDoc& /*doc*/, int32_t page,
                                                               std::string_view bytes, const DLinkNode* node,
                                                               const CrawlJobFacts& job) {
  // Ownership passes to the caller; the count reaches the writer only when the caller destroys the
  // object.
  return std::make_unique<CountedStore>(*this, site_, page, bytes, node, ToStoreSwitches(job));
}
