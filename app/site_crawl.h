// SiteCrawl: the crawl's site writer over the local-site writer: placeholder
// pages and the local copy of fetched pages, written into the project folder.
#pragma once

#include "research/crawl_site.h"
#include "site/site_context.h"

class SiteCrawl : public CrawlSite {
 public:
  explicit SiteCrawl(SiteContext& site) : site_(site) {}

  void PrepareRun(C_ProjectDoc& doc) override;
  void WriteRedirectPage(const CrawlJobFacts& job, int32_t source, int32_t target) override;
  void WriteSubstitutePage(int32_t page, const DLinkNode* node) override;
  void WriteMissingPage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) override;
  void WriteFilteredPage(const CrawlJobFacts& job, int32_t page, const DLinkNode& node) override;
  void WriteAvailablePage(const CrawlJobFacts& job, int32_t page, const DLinkNode* node) override;
  void StoreFetchedPage(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                        const CrawlJobFacts& job) override;
  void StoreEmbeddedFile(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                         const CrawlJobFacts& job) override;
  void StoreSpooledFile(int32_t page, std::string_view tempPath, bool move) override;
  std::unique_ptr<PageStoreWork> BeginStoreFetchedPage(C_ProjectDoc& doc, int32_t page, std::string_view bytes,
                                                      const DLinkNode* node, const CrawlJobFacts& job) override;
  void StoreStyleSheet(C_ProjectDoc& doc, int32_t page, int32_t filePage, std::string_view bytes) override;
  void RestoreOnlineReferences(C_ProjectDoc& doc, const std::unordered_set<int32_t>& unfetched,
                               const std::unordered_set<int32_t>& styleSheets) override;

  // Placeholders written, by kind (for the summary of the tool).
  int32_t redirects = 0;
  int32_t substitutes = 0;
  int32_t missing = 0;
  int32_t filtered = 0;
  int32_t available = 0;
  // The most bytes of a page's copy held in memory at one time.
  size_t largestCopyHeld = 0;

 private:
  SiteContext& site_;
};
