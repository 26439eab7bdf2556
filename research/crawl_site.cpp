/*
 * Default site-writer behaviour: nothing is written, a moved spool file is removed, and fetched
 * HTML is only analysed so that its content and links exist for the crawl.
 */
#include "research/crawl_site.h"

#include <unistd.h>

#include "base/native_path.h"

#include "research/file_category.h"
#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "web/text_encoding.h"

// Anything not HTML by category, Content-Type or bytes loses its content, so no links of it are
// followed.
void CrawlSite::StoreFetchedPage(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                                 const CrawlJobFacts& job) {
  DPage* p = doc.pages.Page(page);
  if (!p) return;
  if (!IsHtmlCategory(p->category) && !IsHtmlDocument(job.contentType, bytes)) {
    p->content.reset();  // a file kept raw has no content
    return;
  }
  PageAnalyser analyser(doc);
  analyser.SetContentType(job.contentType);
  analyser.AnalysePage(page, bytes, nullptr, node);
}

// Unlike a page, only the Content-Type and bytes decide, not the category.
void CrawlSite::StoreEmbeddedFile(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                                  const CrawlJobFacts& job) {
  DPage* p = doc.pages.Page(page);
  if (!p) return;
  if (!IsHtmlDocument(job.contentType, bytes)) {
    p->content.reset();
    return;
  }
  PageAnalyser analyser(doc);
  analyser.SetContentType(job.contentType);
  analyser.AnalysePage(page, bytes, nullptr, node);
}

void CrawlSite::StoreSpooledFile(int32_t /*page*/, std::string_view tempPath, bool move) {
  if (move) ::unlink(NativePath(tempPath).c_str());
}

// Empty when the project has no folder or the page is unknown or has no local file name.
DString SpoolFileName(const C_ProjectDoc& doc, int32_t page) {
  if (doc.pages.ProjectFolder().IsEmpty() || !doc.pages.Page(page)) return DString();
  DString file = doc.LocalFileName(page);
  if (file.IsEmpty()) return file;
  file.Append(kSpoolSuffix);
  return file;
}
