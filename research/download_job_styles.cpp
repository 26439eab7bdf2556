// Embedded jobs that fetch style sheets: the sheet is analysed and stored
// with its references rewritten, and the files it loads (images, fonts,
// imported sheets) become embedded jobs of the same node in turn. A sheet
// fetched once in a run is not fetched again, so imports that form a cycle
// end.
#include "research/crawl_control.h"
#include "research/download_job.h"
#include "research/page_analyser.h"
#include "research/page_content.h"
#include "research/project_doc.h"
#include "research/project_node.h"

bool DDownloadJob::StoreStyleSheet() {
  C_ProjectDoc& doc = crawl_.doc;
  const DPage* p = doc.pages.Page(currentPage_);
  if (!p || !IsStyleSheet(p->url.view(), transfer_->ContentType())) return false;
  const std::string& data = transfer_->Data();
  crawl_.site.StoreStyleSheet(doc, currentPage_, currentPage_, data);
  crawl_.NoteStyleSheet(currentPage_);
  if (startPage_ != currentPage_) {
    if (DPage* s = doc.pages.Page(startPage_)) {
      s->flags |= kPageFetched;
      s->flags &= ~uint32_t(kPageRunning);
    }
    crawl_.site.StoreStyleSheet(doc, currentPage_, startPage_, data);
  }
  storedStyleSheet_ = true;
  return true;
}

void DDownloadJob::AfterEmbedded() {
  const TransferStatus status = transfer_->Status();
  if (status != TransferStatus::Complete) {
    // Filtered by the rules, or the transfer failed.
    if (transferOpened_ || status == TransferStatus::TooLarge) crawl_.NoteUnfetched(startPage_);
    return;
  }
  // Only a style sheet or an HTML file that this job fetched: a file reached
  // again in the same run is not followed again (imports or embeddings that
  // form a cycle end).
  if (!(storedStyleSheet_ || analysedHtml_) || stopSubtree_) return;
  DProjectNode* n = nodeId_ < 0 ? nullptr : crawl_.doc.NodeById(nodeId_);
  DCrawlNode* cn = n ? n->AsCrawl() : nullptr;
  const DPage* f = crawl_.doc.pages.Page(currentPage_);
  if (cn && f && f->content) crawl_.FollowLinks(*cn, f->content->links, startNow_);
}
