// CrawlSite: what the crawl asks of the site writer: placeholder pages for
// pages it does not store, and the local copy of the pages and files it
// fetched. The defaults write nothing; a fetched HTML page is then only
// analysed (its content and links are built, nothing is written).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class C_ProjectDoc;
class DLinkNode;

// The facts of a download job that decide what a placeholder says and
// whether it is written.
struct CrawlJobFacts {
  bool storePages = true;
  bool writePlaceholders = true;
  int32_t status = 0;  // the transfer's status
  bool stopped = false;
  std::string contentType;  // the Content-Type the server sent, empty for none
};

class CrawlSite {
 public:
  virtual ~CrawlSite() = default;

  // A run begins: the project folder is made and the res files are copied
  // again when needed.
  virtual void PrepareRun(C_ProjectDoc& /*doc*/) {}

  virtual void WriteRedirectPage(const CrawlJobFacts& /*job*/, int32_t /*source*/, int32_t /*target*/) {}
  virtual void WriteSubstitutePage(int32_t /*page*/, const DLinkNode* /*node*/) {}
  virtual void WriteMissingPage(const CrawlJobFacts& /*job*/, int32_t /*page*/, const DLinkNode* /*node*/) {}
  virtual void WriteFilteredPage(const CrawlJobFacts& /*job*/, int32_t /*page*/, const DLinkNode& /*node*/) {}
  virtual void WriteAvailablePage(const CrawlJobFacts& /*job*/, int32_t /*page*/, const DLinkNode* /*node*/) {}

  // A complete page of a page or frame job: stored (HTML analysed while it
  // is written) or, when the research does not store pages, only analysed.
  // The default analyses pages of category 0 and 1 without writing.
  virtual void StoreFetchedPage(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                                const CrawlJobFacts& job);
  // A complete embedded file, written unchanged; one whose content is HTML
  // (by its Content-Type or its first bytes) is stored like a page. The
  // default analyses such a file without writing.
  virtual void StoreEmbeddedFile(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                                 const CrawlJobFacts& job);
};
