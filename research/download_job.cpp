#include "research/download_job.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <climits>

#include "base/native_path.h"
#include "research/file_category.h"

#include "research/crawl_control.h"
#include "research/page_analyser.h"
#include "research/page_content.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "research/rule_table.h"
#include "web/net/download_queue.h"
#include "web/text_encoding.h"

DDownloadJob::DDownloadJob(DCrawl& crawl, JobKind kind, DCrawlNode& node, int32_t page, bool startNow,
                           std::unique_ptr<CrawlTransfer> transfer)
    : crawl_(crawl), kind_(kind), nodeId_(node.id), transfer_(std::move(transfer)), startNow_(startNow) {
  if (DResearchBase* r = node.Research()) {
    researchId_ = r->id;
    storePages_ = r->store.storePages;
    writePlaceholders_ = r->store.writePlaceholders;
  }
  runStamp_ = node.runStamp;
  startPage_ = currentPage_ = page;
  bannerNodeId_ = nodeId_;
  if (const DPage* p = crawl_.doc.pages.Page(page)) transfer_->SetAddress(p->url.view());
  if (!crawl_.userAgent.IsEmpty()) transfer_->AddHeader(("User-Agent: " + crawl_.userAgent).view());
}

DDownloadJob::~DDownloadJob() = default;

DLinkNode* DDownloadJob::Node() const {
  if (nodeId_ < 0) return nullptr;
  DProjectNode* n = crawl_.doc.NodeById(nodeId_);
  return n ? n->AsLink() : nullptr;
}

DResearchBase* DDownloadJob::Research() const {
  DProjectNode* n = researchId_ < 0 ? nullptr : crawl_.doc.NodeById(researchId_);
  return n ? n->AsResearchBase() : nullptr;
}

CrawlJobFacts DDownloadJob::Facts() const {
  return CrawlJobFacts{storePages_, writePlaceholders_, int32_t(transfer_->Status()), stopped_,
                       transfer_->ContentType()};
}

bool DDownloadJob::Cancelled() const { return Runner && Runner->Cancelled.load(); }

int32_t DDownloadJob::Step() {
  switch (Phase) {
    case 0:
      return StepStart();
    case 1:
      return StepProgress();
    case 2:
      if (!completed_) {
        completed_ = true;
        StepComplete();
      }
      // A page stored in pieces comes back to this phase until it is done.
      if (store_ && !ContinueStore()) NextPhase = 2;
      return kStepAgain;
    default:
      StepAfter();
      Finish();
      return kStepDone;
  }
}

void DDownloadJob::Work() {
  if (Phase == 0) {
    if (transfer_->Kind() == UrlKind::Http) {
      transfer_->StartRequest();
    } else if (transfer_->Kind() == UrlKind::File) {
      transfer_->ReadLocalFile();
    } else {
      transfer_->SetStatus(TransferStatus::Failed);
    }
  } else if (Phase == 1) {
    if (transfer_->Status() == TransferStatus::Ok) {
      transfer_->ReadBody();
    }
  }
}

void DDownloadJob::Stop() { transfer_->Abort(); }

// Phase 0 ---------------------------------------------------------------

int32_t DDownloadJob::StepStart() {
  DResearchBase* r = Research();
  DProjectNode* node = nodeId_ < 0 ? nullptr : crawl_.doc.NodeById(nodeId_);
  DPage* page = crawl_.doc.pages.Page(currentPage_);
  if (!r || !node || !page || stopped_ || Cancelled()) {
    NoTransfer();
    return kStepDone;
  }
  if (page->runStamp >= runStamp_) {  // fetched in this run already
    NoTransfer();
    return kStepDone;
  }
  if (kind_ == JobKind::Embedded && crawl_.InFlight(startPage_)) {
    // Another job fetches the same file now and writes it.
    NoTransfer();
    return kStepDone;
  }
  if (kind_ == JobKind::Page) {
    DCrawlNode* cn = node->AsCrawl();
    if (cn && !cn->Has(kNodeNew) && !cn->Has(kNodeUpdate)) {
      NoTransfer();
      return kStepDone;
    }
  }
  if (DRuleTable* rules = r->Rules()) {
    RuleMatch m = rules->MatchRule(page->url.view());
    if (m.extension && !m.extension->load) {
      transfer_->SetStatus(TransferStatus::TooLarge);  // filtered
      NoTransfer();
      return kStepDone;
    }
    if (m.extension && m.category) {
      sizeLimitOn_ = m.category->sizeLimitOn;
      sizeLimit_ = m.category->sizeLimit;
      if (sizeLimitOn_) transfer_->SetMaxSize(sizeLimit_);
    }
  }

  listRow_ = crawl_.progress.TakeRow(transfer_.get(), page->url.view(), page->category, crawl_.nowMs());
  if (transfer_->Kind() == UrlKind::Http) {
    crawl_.progress.SetColumnText(listRow_, 1, kMsgListOpening);
    if (kind_ == JobKind::Page)
      if (DCrawlNode* cn = node->AsCrawl()) {
        cn->viewState = int32_t(NodeViewState::Running);
        crawl_.Announce(*cn);
      }
  }
  AskIfModified(*page, *node);
  startMs_ = crawl_.nowMs();
  transfer_->SetBounds(crawl_.fileCap, crawl_.transferDeadlineMs);
  transferOpened_ = true;
  crawl_.AddInFlight(startPage_, 1);
  return kStepWork;
}

namespace {

// "Sun, 06 Nov 1994 08:49:37 GMT" (the HTTP date, independent of the locale).
std::string HttpDate(int64_t seconds) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = time_t(seconds);
  struct tm tm {};
  if (!gmtime_r(&t, &tm)) return std::string();
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday], tm.tm_mday,
                kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

void DDownloadJob::AskIfModified(const DPage& page, DProjectNode& node) {
  // Update runs only, and only for a copy that is there to keep.
  DCrawlNode* cn = node.AsCrawl();
  if (transfer_->Kind() != UrlKind::Http || !cn || !cn->Has(kNodeUpdate)) return;
  if (page.modified == INT32_MIN || page.size < 0 || crawl_.doc.FinalPage(currentPage_) != currentPage_) return;
  if (storePages_) {
    const DString file = crawl_.doc.LocalFileName(currentPage_);
    std::error_code ec;
      if (file.IsEmpty() || !std::filesystem::is_regular_file(NativePath(file.view()), ec)) return;
  }
  const std::string date = HttpDate(page.modified);
  if (date.empty()) return;
  // The headers are one text; each line after the first starts a new one.
  transfer_->AddHeader("\r\nIf-Modified-Since: " + date);
  askedIfModified_ = true;
}

bool DDownloadJob::NotModified() const { return askedIfModified_ && transfer_->HttpCode() == 304; }

void DDownloadJob::NoTransfer() {
  if (!stopped_ && !Cancelled()) StepAfter();
  ReleaseStop();
  Finish();
}

// Phase 1 ---------------------------------------------------------------

void DDownloadJob::MarkCurrentPage() {
  if (DPage* p = crawl_.doc.pages.Page(currentPage_)) {
    p->flags |= kPageContent | kPageFetched;
    p->flags &= ~uint32_t(kPageRunning);
  }
}

static void ClearContentFlag(C_ProjectDoc& doc, int32_t page) {
  if (DPage* p = doc.pages.Page(page)) p->flags &= ~uint32_t(kPageContent);
}

int32_t DDownloadJob::StepProgress() {
  if (stopped_ || Cancelled()) {
    ClearContentFlag(crawl_.doc, currentPage_);
    transfer_->Abort();
    // The transfer ended early: a failure, whatever step it was in.
    if (transfer_->Status() != TransferStatus::Complete) transfer_->SetStatus(TransferStatus::Failed);
    return kStepAgain;
  }
  const TransferStatus status = transfer_->Status();
  try {
    if (transfer_->Kind() == UrlKind::Http) {
      if (status == TransferStatus::Ok) {
        MarkCurrentPage();
        if (!transfer_->NewLocation().IsEmpty()) {
          FollowRedirect(transfer_->NewLocation().view());
          if (DPage* p = crawl_.doc.pages.Page(currentPage_)) p->flags |= kPageContent;
        }
        crawl_.progress.MarkRow(listRow_, transfer_->ContentLength());
        EndChecks();
        SpoolIfRaw();
        return kStepWork;
      }
      if (status == TransferStatus::Moved) {
        MarkCurrentPage();
        const int32_t before = currentPage_;
        const DString target = transfer_->NewLocation();
        if (++redirects_ > kMaxRedirects) {
          transfer_->SetStatus(TransferStatus::Failed);
          transfer_->Close();
          return kStepAgain;
        }
        FollowRedirect(target.view());
        // A redirect to the same page under another spelling (the page
        // table ignores letter case) asks for the address as given.
        const DPage* p = crawl_.doc.pages.Page(currentPage_);
        transfer_->SetAddress(currentPage_ == before || !p ? target.view() : p->url.view());
        crawl_.progress.SetColumnText(listRow_, 1, kMsgListRedirect);
        Phase = 0;
        NextPhase = 1;
        return kStepWork;
      }
      if (NotModified()) {
        MarkCurrentPage();
        return kStepAgain;
      }
      ClearContentFlag(crawl_.doc, currentPage_);
      return kStepAgain;
    }
    if (status == TransferStatus::Complete) {
      MarkCurrentPage();
      crawl_.progress.MarkRow(listRow_, transfer_->ContentLength());
      EndChecks();
      return kStepAgain;
    }
    ClearContentFlag(crawl_.doc, currentPage_);
    return kStepAgain;
  } catch (const SmStopDownload&) {
    transfer_->Close();
    return kStepAgain;
  }
}

void DDownloadJob::FollowRedirect(std::string_view address) {
  C_ProjectDoc& doc = crawl_.doc;
  const int32_t target = doc.FindOrAdd(address, 0);
  if (target < 0 || target == currentPage_) return;
  // Another node of the research that stands for the target (looked up
  // before this page's redirect makes the job's own node one of them).
  DResearchBase* r = Research();
  DLinkNode* other = (kind_ == JobKind::Page && r) ? doc.NodeFor(*r, target) : nullptr;
  if (!doc.pages.LeadsTo(target, currentPage_)) doc.SetRedirect(currentPage_, target);
  previousPage_ = currentPage_;
  currentPage_ = target;
  if (kind_ != JobKind::Page) return;

  // Redirect check of a page job.
  const DPage* prev = doc.pages.Page(previousPage_);
  if (prev && (prev->url.EndsWith("/") || prev->url.EndsWith("\\")) && storePages_ && writePlaceholders_)
    crawl_.site.WriteRedirectPage(Facts(), previousPage_, doc.FinalPage(currentPage_));
  DLinkNode* node = Node();
  if (other && node && other != node) {
    // Never merge a node into a node of its own subtree (that would delete
    // the node merged into).
    for (DProjectNode* up = other->parent; up; up = up->parent)
      if (up == node) return;
    currentPage_ = doc.MergeNode(node, other);
    bannerNodeId_ = other->id;
    nodeId_ = -1;
    merged_ = true;
    // Nothing of the target was fetched: the other node's own job fetches
    // it, and must not find it stamped as fetched in this run.
    answeredPage_ = previousPage_;
    throw SmStopDownload{};
  }
}


void DDownloadJob::SpoolIfRaw() {
  // Only a file that is stored as it came may leave memory: an analysed
  // page is read whole.
  // A frame is stored as a page whatever it holds.
  if (kind_ == JobKind::Frame) return;
  const DPage* p = crawl_.doc.pages.Page(currentPage_);
  if (!p || !storePages_ || IsHtmlCategory(p->category) || IsHtmlMediaType(transfer_->ContentType())) return;
  if (IsStyleSheet(p->url.view(), transfer_->ContentType())) return;  // analysed too
  spoolFile_ = SpoolFileName(crawl_.doc, currentPage_);
  if (!spoolFile_.IsEmpty()) transfer_->SpoolBeyond(spoolFile_.view(), crawl_.spoolAbove);
}

void DDownloadJob::EndChecks() {
  if (kind_ == JobKind::Page) {
    DLinkNode* node = Node();
    DCrawlNode* parent = node && node->parent ? node->parent->AsCrawl() : nullptr;
    if (node && node->Has(kNodeOtherServer) && parent && parent->Has(kNodeAvailableOther)) {
      crawl_.site.WriteAvailablePage(Facts(), currentPage_, node);
      throw SmStopDownload{};
    }
  }
  if (sizeLimitOn_ && transfer_->ContentLength() > sizeLimit_) {
    transfer_->SetStatus(TransferStatus::TooLarge);
    throw SmStopDownload{};
  }
}

// Phase 2 ---------------------------------------------------------------

void DDownloadJob::UpdateIdentity() {
  DPage* p = crawl_.doc.pages.Page(currentPage_);
  if (!p || transfer_->Status() != TransferStatus::Complete || !(p->flags & kPageContent)) return;
  const int64_t size = transfer_->BodySize();
  const int32_t checksum = transfer_->BodyChecksum();
  // A transfer that reports no time leaves the time unknown.
  const int64_t modified = transfer_->LastModified() != 0 ? transfer_->LastModified() : INT32_MIN;
  changed_ = p->size != size || p->checksum != checksum || p->modified != modified;
  if (changed_)
    p->flags |= kPageChanged;
  else
    p->flags &= ~uint32_t(kPageChanged);
  crawl_.doc.SetPageIdentity(currentPage_, size, checksum);
  crawl_.progress.fetchedBytes += size;
  p->modified = modified;
}

void DDownloadJob::ReleaseStop() {
  if (stopCounted_) {
    stopCounted_ = false;
    --crawl_.progress.stopped;
    crawl_.UpdateThreadLimit();
  }
}

void DDownloadJob::StepComplete() {
  // A body that broke off after the headers delivered nothing.
  if (transfer_->Status() == TransferStatus::Failed) ClearContentFlag(crawl_.doc, currentPage_);
  UpdateIdentity();
  if (stopped_) {
    ReleaseStop();
  } else if (DPage* p = crawl_.doc.pages.Page(AnsweredPage())) {
    p->runStamp = crawl_.doc.runNumber;
  }
  switch (kind_) {
    case JobKind::Page:
      PageCompletion();
      break;
    case JobKind::Frame:
      FrameCompletion();
      break;
    case JobKind::Embedded:
      EmbeddedCompletion();
      break;
  }
}

void DDownloadJob::PageCompletion() {
  C_ProjectDoc& doc = crawl_.doc;
  if (merged_) {  // the node it was merged into has its own job
    WriteStartRedirect();
    return;
  }
  const TransferStatus status = transfer_->Status();
  DLinkNode* node = Node();
  if (status == TransferStatus::Ok) {
    DCrawlNode* parent = node && node->parent ? node->parent->AsCrawl() : nullptr;
    if (node && node->Has(kNodeOtherServer) && parent && parent->Has(kNodeAvailableOther)) {
      WriteStartRedirect();
      return;
    }
  }
  if (status == TransferStatus::Ok || status == TransferStatus::Complete || status == TransferStatus::TooLarge) {
    DPage* p = doc.pages.Page(currentPage_);
    if (node && p) {
      if (changed_) node->Set(kNodeVisited, false);
      if (!(p->flags & kPageContent)) node->Set(kNodeVisited, p->size == -1);
    }
    // Duplicate: the first node of the research with the same content.
    DResearchBase* r = Research();
    if (node && p && r && status == TransferStatus::Complete && (p->flags & kPageContent)) {
      DLinkNode* twin = doc.NodeWithIdentity(*r, p->size, p->checksum);
      if (twin == node) {
        // This node is the first with the content. A later node that got
        // the same content before this one completed (the transfers ran at
        // the same time) is merged into this one.
        r->index.Remove(node, doc.pages);
        DLinkNode* later = doc.NodeWithIdentity(*r, p->size, p->checksum);
        r->index.Add(node, doc.pages);
        bool above = false;
        for (DProjectNode* up = node->parent; up && later; up = up->parent)
          if (up == later) above = true;
        if (later && !above) {
          // The later node stored a full copy with its own banner; the
          // copy gives way to a redirect page once the node is gone.
          const int32_t laterPage = doc.FinalPage(later->page);
          doc.MergeNode(later, node);
          WriteRedirectAway(laterPage);
        }
        twin = nullptr;
      }
      bool inSubtree = false;
      for (DProjectNode* up = twin ? twin->parent : nullptr; up; up = up->parent)
        if (up == node) inSubtree = true;
      if (twin && twin != node && !inSubtree) {
        currentPage_ = doc.MergeNode(node, twin);
        bannerNodeId_ = twin->id;
        nodeId_ = -1;
        merged_ = true;
        node = nullptr;
      }
    }
    if (status == TransferStatus::Complete && !merged_) {
      if (transfer_->Spooled()) {
        if (DPage* stored = doc.pages.Page(currentPage_)) stored->content.reset();
        crawl_.site.StoreSpooledFile(currentPage_, spoolFile_.view(), true);
        spoolFile_.Clear();
      } else {
        StorePage();
      }
    }
    WriteStartRedirect();
    return;
  }
  if (NotModified()) {  // the stored copy stays as it is
    if (DPage* p = doc.pages.Page(currentPage_)) p->runStamp = runStamp_;
    return;
  }
  WriteStartRedirect();
  crawl_.site.WriteMissingPage(Facts(), currentPage_, node);
  NoteFailure();
}

void DDownloadJob::NoteFailure() {
  if (stopped_ || !transferOpened_) return;
  const DPage* p = crawl_.doc.pages.Page(currentPage_);
  const TransferFailure failure =
      redirects_ > kMaxRedirects ? TransferFailure::TooManyRedirects : transfer_->Failure();
  std::string reason = TransferFailureText(failure);
  if (failure == TransferFailure::HttpStatus) reason += " " + std::to_string(transfer_->HttpCode());
  crawl_.progress.NoteFailure(p ? p->url.view() : transfer_->Address().view(),
                              !reason.empty() ? reason : std::string("Download Error"), kind_ != JobKind::Page);
}

void DDownloadJob::WriteRedirectAway(int32_t page) {
  if (!storePages_ || !writePlaceholders_ || page == currentPage_ || page < 0) return;
  C_ProjectDoc& doc = crawl_.doc;
  if (!doc.pages.ProjectFolder().IsEmpty() && doc.LocalFileName(page) == doc.LocalFileName(currentPage_)) return;
  crawl_.site.WriteRedirectPage(Facts(), page, currentPage_);
}

void DDownloadJob::WriteStartRedirect() {
  if (!storePages_ || !writePlaceholders_ || currentPage_ == startPage_) return;
  if (store_) {  // after the page is stored
    redirectAfterStore_ = true;
    return;
  }
  // Written after the page was stored: a directory address without its
  // "/" ("dir" redirected to "dir/") has the same local file as its target
  // once the folder exists, and must not replace the stored page.
  C_ProjectDoc& doc = crawl_.doc;
  if (!doc.pages.ProjectFolder().IsEmpty() && doc.LocalFileName(startPage_) == doc.LocalFileName(currentPage_))
    return;
  crawl_.site.WriteRedirectPage(Facts(), startPage_, currentPage_);
}

void DDownloadJob::FrameCompletion() {
  const TransferStatus status = transfer_->Status();
  if (NotModified()) return;
  if (status != TransferStatus::Complete && status != TransferStatus::TooLarge) NoteFailure();
  if (status == TransferStatus::Complete) StorePage();
  WriteStartRedirect();
}

void DDownloadJob::StorePage() {
  C_ProjectDoc& doc = crawl_.doc;
  DProjectNode* banner = doc.NodeById(bannerNodeId_);
  const DLinkNode* node = banner ? banner->AsLink() : nullptr;
  store_ = crawl_.site.BeginStoreFetchedPage(doc, currentPage_, transfer_->Data(), node, Facts());
  if (!store_) {
    crawl_.site.StoreFetchedPage(doc, currentPage_, transfer_->Data(), node, Facts());
    return;
  }
  storeStartMs_ = crawl_.nowMs();
  // The first piece at once: most pages are done with it.
  if (ContinueStore()) return;
}

bool DDownloadJob::ContinueStore() {
  const bool overTime = crawl_.analysisLimitMs >= 0 && crawl_.nowMs() - storeStartMs_ > crawl_.analysisLimitMs;
  if (!store_->WasCut() && (stopped_ || Cancelled() || stopSubtree_ || overTime)) {
    store_->Cut();
    if (!stopped_ && !Cancelled() && !stopSubtree_) {
      const DPage* p = crawl_.doc.pages.Page(currentPage_);
      crawl_.progress.NoteFailure(p ? p->url.view() : transfer_->Address().view(), kAnalysisCutText, false);
    }
  }
  if (!store_->Continue(crawl_.analysisPieceMs)) return false;
  store_.reset();
  if (redirectAfterStore_) {
    redirectAfterStore_ = false;
    WriteStartRedirect();
  }
  return true;
}

void DDownloadJob::EmbeddedCompletion() {
  const TransferStatus status = transfer_->Status();
  if (NotModified()) return;
  if (status != TransferStatus::Complete) {
    // A file that could not be fetched fails the run like a page; one left
    // out by a rule or its size limit does not.
    if (status != TransferStatus::TooLarge) NoteFailure();
    return;
  }
  if (!transfer_->Spooled() && StoreStyleSheet()) return;
  C_ProjectDoc& doc = crawl_.doc;
  auto markStart = [&] {
    if (DPage* s = doc.pages.Page(startPage_)) {
      s->flags |= kPageFetched;
      s->flags &= ~uint32_t(kPageRunning);
    }
  };
  if (transfer_->Spooled()) {
    // Only a file that is no page goes to a spool file: stored as it came.
    if (startPage_ != currentPage_) {
      markStart();
      crawl_.site.StoreSpooledFile(startPage_, spoolFile_.view(), false);
    }
    crawl_.site.StoreSpooledFile(currentPage_, spoolFile_.view(), true);
    spoolFile_.Clear();
    return;
  }
  DProjectNode* banner = doc.NodeById(bannerNodeId_);
  const DLinkNode* bannerNode = banner ? banner->AsLink() : nullptr;
  const CrawlJobFacts facts = Facts();
  crawl_.site.StoreEmbeddedFile(doc, currentPage_, transfer_->Data(), bannerNode, facts);
  // An HTML file is a page however it was reached: its links are followed
  // afterwards like those of a frame.
  if (const DPage* p = doc.pages.Page(currentPage_)) analysedHtml_ = p->content != nullptr;
  if (startPage_ != currentPage_) {
    markStart();
    crawl_.site.StoreEmbeddedFile(doc, startPage_, transfer_->Data(), bannerNode, facts);
  }
}

// Phase 3 ---------------------------------------------------------------

void DDownloadJob::StepAfter() {
  C_ProjectDoc& doc = crawl_.doc;
  if (kind_ == JobKind::Embedded) {
    AfterEmbedded();
    return;
  }
  DLinkNode* node = Node();
  if (kind_ == JobKind::Page) {
    if (transfer_->Status() == TransferStatus::TooLarge && node)
      crawl_.site.WriteFilteredPage(Facts(), currentPage_, *node);
    if (stopSubtree_ || !node) return;
    const DPage* f = doc.pages.Page(doc.FinalPage(node->page));
    if (f && (f->flags & kPageContent) && f->content) crawl_.FollowLinks(*node, f->content->links, startNow_);
    return;
  }
  // Frame job: the frame page's links, for the job's node.
  DProjectNode* n = nodeId_ < 0 ? nullptr : doc.NodeById(nodeId_);
  DCrawlNode* cn = n ? n->AsCrawl() : nullptr;
  const DPage* f = doc.pages.Page(doc.FinalPage(startPage_));
  if (cn && !stopSubtree_ && f && (f->flags & kPageContent) && f->content)
    crawl_.FollowLinks(*cn, f->content->links, startNow_);
}

// Finish and stop -------------------------------------------------------

void DDownloadJob::Finish() {
  if (finished_) return;
  finished_ = true;
  // A spooled body that no completion took (the job was merged or stopped).
  if (!spoolFile_.IsEmpty() && transfer_->Spooled()) ::unlink(NativePath(spoolFile_.view()).c_str());
  ++crawl_.progress.done;
  --crawl_.progress.running;
  C_ProjectDoc& doc = crawl_.doc;
  DProjectNode* n = nodeId_ < 0 ? nullptr : doc.NodeById(nodeId_);
  if (n) crawl_.AddActive(nodeId_, -1);
  if (transferOpened_) crawl_.AddInFlight(startPage_, -1);
  if (DPage* p = doc.pages.Page(AnsweredPage())) {
    p->flags |= kPageFetched;
    p->flags &= ~uint32_t(kPageRunning);
  }
  doc.modified = true;
  if (listRow_ >= 0) crawl_.progress.ReleaseRow(listRow_);
  listRow_ = -2;
  if (kind_ == JobKind::Page && n) {
    if (DCrawlNode* cn = n->AsCrawl()) {
      cn->viewState = int32_t(NodeViewState::Finished);
      if (!startNow_) cn->Set(kNodeQueued, false);
      // The job ended within its run: a continue run has nothing left here.
      if (!crawl_.runStopped && cn->Has(kNodeContinue)) cn->Set(kNodeContinue, false);
      crawl_.Announce(*cn);
    }
  }
}

void DDownloadJob::StopJob() {
  transfer_->Abort();
  if (store_) store_->Cut();
  if (!stopped_ && (Phase == 0 || Phase == 1)) {
    stopped_ = true;
    Finish();
    stopCounted_ = true;
    ++crawl_.progress.stopped;
    crawl_.UpdateThreadLimit();
  }
}
