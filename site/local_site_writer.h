// LocalSiteWriter: what the crawl writes into the project folder, done by the
// local-site writer: placeholder pages for pages it does not store, and the
// local copy of the pages and files it fetched.
#pragma once

#include "research/crawl_site.h"
#include "site/site_context.h"

class EntityResolver;

class LocalSiteWriter : public CrawlSite {
 public:
  // entities decodes character references in the titles of stored pages
  // ("f&uuml;r" shown as "für"); null decodes none.
  explicit LocalSiteWriter(SiteContext& site, const EntityResolver* entities = nullptr)
      : site_(site), entities_(entities) {}

  ~LocalSiteWriter() override;

  void PrepareRun(C_ProjectDoc& doc) override;
  void EndRun(C_ProjectDoc& doc) override;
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

  // Placeholders written, by kind (for summaries).
  int32_t redirects = 0;
  int32_t substitutes = 0;
  int32_t missing = 0;
  int32_t filtered = 0;
  int32_t available = 0;
  // The most bytes of a page's copy held in memory at one time.
  size_t largestCopyHeld = 0;

 private:
  SiteContext& site_;
  const EntityResolver* entities_;
};
