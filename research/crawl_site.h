// CrawlSite: what the crawl asks of the site writer: placeholder pages for
// pages it does not store, and the local copy of the pages and files it
// fetched. The defaults write nothing; a fetched HTML page is then only
// analysed (its content and links are built, nothing is written).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/dstring.h"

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

// A page being stored in pieces (see CrawlSite::BeginStoreFetchedPage).
class PageStoreWork {
 public:
  virtual ~PageStoreWork() = default;
  // Goes on for about ms milliseconds; true once the page is stored.
  virtual bool Continue(int64_t ms) = 0;
  // Ends the analysis early: the rest of the page is stored as it stands and
  // its links are not entered. Continue() then finishes at once.
  virtual void Cut() = 0;
  virtual bool WasCut() const = 0;
};

class CrawlSite {
 public:
  virtual ~CrawlSite() = default;

  // A run begins: the project folder is made and the res files are copied
  // again when needed.
  virtual void PrepareRun(C_ProjectDoc& /*doc*/) {}
  // After the last job of a run (also a stopped one).
  virtual void EndRun(C_ProjectDoc& /*doc*/) {}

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
  // The same in pieces, so that one huge page does not hold the crawl's
  // thread: the job continues the work in later steps. Null (the default):
  // StoreFetchedPage() does it at once.
  virtual std::unique_ptr<PageStoreWork> BeginStoreFetchedPage(C_ProjectDoc& /*doc*/, int32_t /*page*/,
                                                              std::string_view /*bytes*/,
                                                              const DLinkNode* /*node*/,
                                                              const CrawlJobFacts& /*job*/) {
    return nullptr;
  }
  // A complete embedded file, written unchanged; one whose content is HTML
  // (by its Content-Type or its first bytes) is stored like a page. The
  // default analyses such a file without writing.
  virtual void StoreEmbeddedFile(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                                 const CrawlJobFacts& job);
  // A complete file whose bytes went to the temporary file at tempPath
  // while they arrived: it becomes the page's local copy (moved when move,
  // else copied). The default removes a moved file.
  virtual void StoreSpooledFile(int32_t page, std::string_view tempPath, bool move);
  // A complete style sheet: analysed against the address of page (which
  // gets the content with the files it loads) and stored at the local file
  // of filePage with its references rewritten. The default analyses it
  // without writing.
  virtual void StoreStyleSheet(C_ProjectDoc& doc, int32_t page, int32_t filePage, std::string_view bytes);
  // The run ended: stored copies that refer to one of the embedded files
  // that could not be fetched (and have no local file) point to their
  // online addresses again. styleSheets: the stored copies that are style
  // sheets.
  virtual void RestoreOnlineReferences(C_ProjectDoc& /*doc*/, const std::unordered_set<int32_t>& /*unfetched*/,
                                       const std::unordered_set<int32_t>& /*styleSheets*/) {}
};

// The temporary file that the body of a page's local file is spooled to:
// beside the file, with a name that no page ever gets.
DString SpoolFileName(const C_ProjectDoc& doc, int32_t page);
constexpr std::string_view kSpoolSuffix = ".orvalis-part";
