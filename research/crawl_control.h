// DCrawl: the crawl of a project. It makes the download jobs for research
// nodes, frames and embedded files, turns the links of fetched pages into new
// nodes and jobs, starts and stops runs and keeps the progress figures.
//
// Everything here runs on the thread that ticks the download queue.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/arrays.h"
#include "base/dstring.h"
#include "research/crawl_site.h"
#include "research/crawl_transfer.h"
#include "research/download_job.h"
#include "research/progress.h"
#include "research/run_options.h"

class C_ProjectDoc;
class DCrawlNode;
class DLinkEntry;
class DLinkNode;
class DProjectNode;
class DResearch;
class DownloadQueue;

class DCrawl {
 public:
  DCrawl(C_ProjectDoc& doc, DownloadQueue& queue, CrawlSite& site);
  ~DCrawl();
  DCrawl(const DCrawl&) = delete;
  DCrawl& operator=(const DCrawl&) = delete;

  C_ProjectDoc& doc;
  DownloadQueue& queue;
  CrawlSite& site;
  CrawlProgress progress;

  // Makes the transfer of a new job (an HTTP transfer unless replaced).
  std::function<std::unique_ptr<CrawlTransfer>()> makeTransfer;
  // Milliseconds of a steady clock (replaceable for tests).
  std::function<int64_t()> nowMs;
  // The user agent of the settings; empty: no header.
  DString userAgent;
  // The view shows local copies (OpenNodeNow queues a job at once).
  bool localView = false;
  // The worker limit without stopped jobs.
  int32_t baseThreads = 4;
  // Bounds of every transfer: the largest file (-1 none), the time one
  // request may take to its last byte (-1 none), and the size from which a
  // file that is not analysed goes on into a temporary file beside its
  // local copy instead of memory.
  int64_t fileCap = kDefaultFileCap;
  int64_t transferDeadlineMs = kDefaultDeadlineMs;
  int64_t spoolAbove = kDefaultSpoolAbove;
  // A fetched page is analysed and stored in pieces of about this many
  // milliseconds between which the queue serves other jobs; its analysis
  // is cut short after the limit (-1 none): the rest is stored unchanged.
  int64_t analysisPieceMs = 50;
  int64_t analysisLimitMs = 120 * 1000;

  // Jobs. Each returns the job made, or null.
  DDownloadJob* QueuePageJob(DCrawlNode& node, bool startNow);
  DDownloadJob* QueueFrameJob(int32_t page, DCrawlNode& node, bool startNow);
  DDownloadJob* QueueEmbeddedJob(int32_t page, DCrawlNode& node, bool startNow);
  // True when the page reaches itself again through frame, inline-frame or
  // refresh links of the contents known.
  bool FrameLoop(int32_t page) const;

  // Clears flag 0x01 of the node's page and its redirect chain and queues a
  // page job.
  void RestartNode(DLinkNode& node);
  // The user opened a queued node: it goes first.
  void OpenNodeNow(DLinkNode& node);
  int32_t PreferredNode() const { return preferredNode_; }
  // Adds the start page and its node (when the research may follow links);
  // enters the start server in the server table. The start node, or null.
  DLinkNode* StartResearch(DResearch& research);
  // Makes nodes and jobs for the links of a page of node.
  void FollowLinks(DCrawlNode& node, const DPtrArray<DLinkEntry>& links, bool startNow);
  // Server flag and category of every page node of the research afresh.
  void RemarkResearch(DResearch& research);

  void StopJob(DDownloadJob& job);
  // A run that ends before its queue ran empty: the node of a job still
  // queued or running keeps flag 0x100, so that a continue run (mode 3)
  // restarts it. Set runStopped first: jobs that end from then on keep
  // their mark (a page job that ends normally clears it).
  void MarkUnfinished(DDownloadJob& job);
  bool runStopped = false;
  // Every job of the subtree: running ones are marked to stop (and aborted
  // with abortNow), waiting ones leave the queue.
  void StopSubtree(DProjectNode& node, bool abortNow);

  // Starts (modes 0, 1, 2, 4: a new run) or updates a run from node x.
  void StartRun(DProjectNode& x, const CrawlRunOptions& options);
  // The same from several nodes under one run number.
  void StartRun(const std::vector<DProjectNode*>& xs, const CrawlRunOptions& options);

  // Ends a run however it was driven: references to files that could not be
  // fetched point online again, then the site writer forgets the run's state.
  void EndRun();

  // Ticks the queue until no job waits or runs, or the deadline passes
  // (then every job is stopped and the queue drained). onTick is called
  // about every 500 ms with the progress. True when the queue ran empty.
  bool RunUntilIdle(std::chrono::steady_clock::time_point deadline,
                    const std::function<void(CrawlProgress&)>& onTick = {});

  // The worker limit: base + jobs stopped while their work had not returned.
  void UpdateThreadLimit();

  // Pages whose transfer runs now (by their start page).
  bool InFlight(int32_t page) const { return inFlight_.count(page) != 0; }
  void AddInFlight(int32_t page, int32_t delta);

  // Jobs of a node (made minus finished).
  int32_t ActiveJobs(int32_t nodeId) const;
  void AddActive(int32_t nodeId, int32_t delta);
  void Announce(DProjectNode& node);

  // Embedded files that could not be fetched in this run, and the style
  // sheets stored; at the end of a run (RunUntilIdle) the stored copies
  // that refer to unfetched files without a local file point online again.
  void NoteUnfetched(int32_t page) { unfetched_.insert(page); }
  void NoteStyleSheet(int32_t page) { styleSheets_.insert(page); }
  void RestoreUnfetched();

 private:
  void Visit(DProjectNode& node, int32_t depth, const CrawlRunOptions& options);
  DDownloadJob* AddJob(JobKind kind, DCrawlNode& node, int32_t page, bool startNow);

  std::unordered_map<int32_t, int32_t> active_;
  std::unordered_map<int32_t, int32_t> inFlight_;
  std::unordered_set<int32_t> unfetched_;
  std::unordered_set<int32_t> styleSheets_;
  int32_t preferredNode_ = -1;
};

// The server key of a page's URL ("" when the URL is neither http nor a
// local file).
DString ServerKeyOfUrl(std::string_view url);
