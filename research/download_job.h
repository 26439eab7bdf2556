// DDownloadJob: the transfer of one page for the crawl, as a job of the
// download queue. Page jobs work for a research node (fetch, store, follow
// the page's links), frame jobs fetch the frames, inline frames and refresh
// targets of a page for the same node, embedded jobs fetch images, style
// sheets and other files and store them unchanged.
//
// Phases (the queue steps them on the user-interface thread; Work() runs on
// a worker): 0 start (run stamp, rules, size limit; opens the transfer),
// 1 transfer progress (redirects, end checks; reads the body), 2 completion
// (size, checksum, storing, placeholders), 3 after (following links).
#pragma once

#include <cstdint>
#include <memory>

#include "research/crawl_site.h"
#include "research/crawl_transfer.h"
#include "storage/dobject.h"
#include "web/net/job_runner.h"

class DCrawl;
class DCrawlNode;
class DLinkNode;
class DResearchBase;
class DPage;
class DProjectNode;

constexpr int32_t kClassDownloadJob = 1151;

// The reason noted when the analysis of a page was cut short.
inline constexpr const char* kAnalysisCutText = "Analyse der Seite nach der Zeitgrenze abgebrochen";

// A job gives up after this many redirects ("Download Error").
constexpr int32_t kMaxRedirects = 20;

enum class JobKind : int32_t { Page = 0, Frame = 1, Embedded = 2 };

class DDownloadJob : public QueuedJob {
 public:
  DDownloadJob(DCrawl& crawl, JobKind kind, DCrawlNode& node, int32_t page, bool startNow,
               std::unique_ptr<CrawlTransfer> transfer);
  ~DDownloadJob() override;

  int32_t Step() override;
  void Work() override;
  void Stop() override;

  JobKind Kind() const { return kind_; }
  // -1 after the node was merged away.
  int32_t NodeId() const { return nodeId_; }
  int32_t ResearchId() const { return researchId_; }
  int32_t StartPage() const { return startPage_; }
  int32_t CurrentPage() const { return currentPage_; }
  int32_t PreviousPage() const { return previousPage_; }
  bool StartNow() const { return startNow_; }
  bool Stopped() const { return stopped_; }
  bool Finished() const { return finished_; }
  bool Changed() const { return changed_; }
  int32_t ListRow() const { return listRow_; }
  int32_t RunStamp() const { return runStamp_; }
  bool SizeLimitOn() const { return sizeLimitOn_; }
  int64_t SizeLimit() const { return sizeLimit_; }
  int32_t Redirects() const { return redirects_; }
  CrawlTransfer& Transfer() { return *transfer_; }
  TransferStatus Status() const { return transfer_->Status(); }

  // StopSubtree: the job's links are not followed when it completes.
  void MarkStopSubtree() { stopSubtree_ = true; }
  bool MarkedStopSubtree() const { return stopSubtree_; }

  // StopJob: aborts the transfer; a job in phase 0 or 1 is finished now and
  // counted as stopped until its last step.
  void StopJob();
  // Finish bookkeeping (once): counters, page flags, list row, node state.
  void Finish();

  // The job's node and research as they are now (null when deleted).
  DLinkNode* Node() const;
  DResearchBase* Research() const;
  // The job's own text for placeholders.
  CrawlJobFacts Facts() const;

 private:
  int32_t StepStart();
  int32_t StepProgress();
  void StepComplete();
  void StepAfter();
  void NoTransfer();

  void MarkCurrentPage();
  // Follows a redirect to the address; raises SmStopDownload when the job's
  // node was merged into another node of its research.
  void FollowRedirect(std::string_view address);
  void EndChecks();
  // A file that is stored unchanged may go on into a temporary file beside
  // its local copy.
  void SpoolIfRaw();
  // Counts a transfer that failed (not stopped, not filtered) with its reason.
  void NoteFailure();
  // Update runs ask the server for a page only when it changed since the
  // stored copy; a 304 answer leaves the copy as it is.
  void AskIfModified(const DPage& page, DProjectNode& node);
  bool NotModified() const;
  void PageCompletion();
  void FrameCompletion();
  void EmbeddedCompletion();
  // A style sheet is analysed and stored with its references rewritten;
  // false when the file is none. In download_job_styles.cpp.
  bool StoreStyleSheet();
  // After an embedded job: the files a style sheet loads are fetched too;
  // a file that could not be fetched is noted.
  void AfterEmbedded();
  // The redirect page from the start page to the page the job ended on.
  void WriteStartRedirect();
  // The redirect page from a page whose node was merged into the job's.
  void WriteRedirectAway(int32_t page);
  // Stores the fetched page (in pieces when the site writer offers it).
  void StorePage();
  // The next piece of a page being stored; true once it is done. A stop or
  // the analysis time limit cuts the analysis short.
  bool ContinueStore();
  // The last page the transfer got an answer for (the current page, unless
  // a redirect merged the job into another node before its target was
  // fetched).
  int32_t AnsweredPage() const { return answeredPage_ >= 0 ? answeredPage_ : currentPage_; }
  void UpdateIdentity();
  void ReleaseStop();
  bool Cancelled() const;

  DCrawl& crawl_;
  JobKind kind_;
  int32_t nodeId_ = -1;
  int32_t researchId_ = -1;
  bool storePages_ = true;
  bool writePlaceholders_ = true;
  int32_t runStamp_ = 0;
  int32_t startPage_ = -1;
  int32_t currentPage_ = -1;
  int32_t previousPage_ = -1;
  std::unique_ptr<CrawlTransfer> transfer_;
  int32_t listRow_ = -1;  // -1 none, -2 removed
  bool sizeLimitOn_ = false;
  int64_t sizeLimit_ = 0;
  int64_t startMs_ = 0;
  bool startNow_ = false;
  bool stopped_ = false;
  bool stopCounted_ = false;  // counted in the stopped figure
  bool finished_ = false;
  bool changed_ = false;
  bool stopSubtree_ = false;
  bool merged_ = false;
  bool transferOpened_ = false;
  int32_t redirects_ = 0;
  bool askedIfModified_ = false;
  int32_t bannerNodeId_ = -1;  // the node whose banner a stored copy carries
  DString spoolFile_;          // where the body may be spooled to
  int32_t answeredPage_ = -1;  // set when a redirect merged the job away
  std::unique_ptr<PageStoreWork> store_;  // a page being stored in pieces
  int64_t storeStartMs_ = 0;
  bool redirectAfterStore_ = false;
  bool completed_ = false;  // phase 2 ran its completion
  bool analysedHtml_ = false;  // an embedded file of this job was stored as a page
  bool storedStyleSheet_ = false;
};
