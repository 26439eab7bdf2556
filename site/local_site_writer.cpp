/*
 * Forwards the crawl's write and store calls for the local site to the functions of the site
 * files, turning each job's facts into the switches those functions take. Placeholder writes count
 * the pages actually written, and piecewise stores report the largest copy held. PrepareRun opens
 * the record of local files for the project folder, or ends it when the folder can't be prepared;
 * EndRun and the destructor end it. The doc arguments are ignored: all work goes to site_'s
 * document.
 */
#include "site/local_site_writer.h"

#include <algorithm>

#include "research/project_doc.h"
#include "site/local_copy.h"
#include "site/placeholder_pages.h"
#include "site/restore_online.h"

namespace {

// Copies only storePages, writePlaceholders, status and stopped; the job's other facts don't reach
// the placeholder functions.
PlaceholderJob ToPlaceholderJob(const CrawlJobFacts& f) {
  PlaceholderJob j;
  j.storePages = f.storePages;
  j.writePlaceholders = f.writePlaceholders;
  j.status = f.status;
  j.stopped = f.stopped;
  return j;
}

// contentType is a view and not a copy, so the switches are only valid while job lives; every
// caller here passes them straight on.
StoreSwitches ToStoreSwitches(const CrawlJobFacts& f) {
  StoreSwitches s;
  s.storePages = f.storePages;
  s.writePlaceholders = f.writePlaceholders;
  s.contentType = f.contentType;
  return s;
}

}  // namespace

// Ending the record here too covers a writer destroyed without EndRun.
LocalSiteWriter::~LocalSiteWriter() { site_.doc.pages.localFiles.End(); }

void LocalSiteWriter::PrepareRun(C_ProjectDoc& /*doc*/) {
  // Without a prepared folder the record is ended, so no record from a previous run stays open.
  if (PrepareProjectFolder(site_)) {
    site_.doc.pages.localFiles.Begin(site_.ProjectFolder().view());
  } else {
    site_.doc.pages.localFiles.End();
  }
}

void LocalSiteWriter::EndRun(C_ProjectDoc& /*doc*/) { site_.doc.pages.localFiles.End(); }

void LocalSiteWriter::WriteRedirectPage(const CrawlJobFacts& job, int32_t source, int32_t target) {
  // Each counter grows only when the site function reports that it wrote the page.
  if (::WriteRedirectPage(site_, ToPlaceholderJob(job), source, target)) ++redirects;
}

void LocalSiteWriter::WriteSubstitutePage(int32_t page, const DLinkNode* node) {
  if (::WriteSubstitutePage(site_, page, node)) ++substitutes;
}

void LocalSiteWriter::WriteMissingPage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) {
  if (::WriteMissingPage(site_, ToPlaceholderJob(job), page, node)) ++missing;
}

void LocalSiteWriter::WriteFilteredPage(const CrawlJobFacts& job, int32_t page, const DLinkNode& node) {
  if (::WriteFilteredPage(site_, ToPlaceholderJob(job), page, node)) ++filtered;
}

void LocalSiteWriter::WriteAvailablePage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) {
  if (::WriteAvailablePage(site_, ToPlaceholderJob(job), page, node)) ++available;
}

// Stores the whole page in one call; BeginStoreFetchedPage does the same in pieces and also counts
// the copy held.
void LocalSiteWriter::StoreFetchedPage(C_ProjectDoc& /*doc*/, int32_t page, std::string_view bytes,
                                       const DLinkNode* node, const CrawlJobFacts& job) {
  ::StoreFetchedPage(site_, page, bytes, node, ToStoreSwitches(job), entities_);
}

void LocalSiteWriter::StoreEmbeddedFile(C_ProjectDoc& /*doc*/, int32_t page, std::string_view bytes,
                                        const DLinkNode* node, const CrawlJobFacts& job) {
  ::StoreEmbeddedFile(site_, page, bytes, node, ToStoreSwitches(job), entities_);
}

void LocalSiteWriter::StoreStyleSheet(C_ProjectDoc& /*doc*/, int32_t page, int32_t filePage,
                                      std::string_view bytes) {
  ::StoreStyleSheet(site_, page, filePage, bytes);
}

void LocalSiteWriter::RestoreOnlineReferences(C_ProjectDoc& /*doc*/, const std::unordered_set<int32_t>& unfetched,
                                              const std::unordered_set<int32_t>& styleSheets) {
  ::RestoreOnlineReferences(site_, unfetched, styleSheets);
}

// The result is not passed on; a failed move has already removed the temporary file.
void LocalSiteWriter::StoreSpooledFile(int32_t page, std::string_view tempPath, bool move) {
  ::StoreSpooledFile(site_, page, tempPath, move);
}

namespace {

// Tells the writer how much of a copy it held.
class CountedStore : public PageStoreInPieces {
 public:
  CountedStore(LocalSiteWriter& writer, const SiteContext& site, int32_t page, std::string_view bytes,
               const DLinkNode* node, const StoreSwitches& s, const EntityResolver* entities)
      : PageStoreInPieces(site, page, bytes, node, s, entities), writer_(writer) {}
  // Recorded when the store is destroyed, whether it finished, was cut or was dropped midway.
  ~CountedStore() override { writer_.largestCopyHeld = std::max(writer_.largestCopyHeld, LargestHeld()); }

 private:
  // The writer must outlive every store it hands out, since the destructor writes to it.
  LocalSiteWriter& writer_;
};

}  // namespace

// The caller drives the returned work with Continue and may Cut it; its copy size is counted when
// the work is released.
std::unique_ptr<PageStoreWork> LocalSiteWriter::BeginStoreFetchedPage(C_ProjectDoc& /*doc*/, int32_t page,
                                                                     std::string_view bytes, const DLinkNode* node,
                                                                     const CrawlJobFacts& job) {
  return std::make_unique<CountedStore>(*this, site_, page, bytes, node, ToStoreSwitches(job), entities_);
}
