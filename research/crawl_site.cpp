#include "research/crawl_site.h"

#include "research/file_category.h"
#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "web/text_encoding.h"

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
