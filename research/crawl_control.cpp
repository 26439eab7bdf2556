/*
 * Drives a project's crawl. StartRun walks the chosen nodes with Visit, which sets each crawl
 * node's follow and update flags, run stamp and depth, then restarts link nodes through
 * RestartNode and QueuePageJob or starts research nodes through StartResearch. Every job goes
 * through AddJob, which counts it in progress.running and in the per-node active_ table, flags its
 * page as running and hands it to the download queue. RunUntilIdle then ticks the queue until it
 * empties or the deadline passes, and closes with EndRun.
 */
#include "research/crawl_control.h"

#include <thread>

#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "web/net/download_queue.h"
#include "web/url.h"

DString ServerKeyOfUrl(std::string_view url) {
  Url u;
  u.Parse(url);
  if (u.Kind != UrlKind::Http && u.Kind != UrlKind::File) return DString();
  return ServerKeyOf(u);
}

// The defaults give each job an HTTP transfer and read the steady clock in milliseconds; both are
// public members, so a test can replace them after construction and before the first job is made.
DCrawl::DCrawl(C_ProjectDoc& doc, DownloadQueue& queue, CrawlSite& site) : doc(doc), queue(queue), site(site) {
  makeTransfer = [] { return std::make_unique<HttpCrawlTransfer>(); };
  nowMs = [] {
    return int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
  };
}

DCrawl::~DCrawl() = default;

int32_t DCrawl::ActiveJobs(int32_t nodeId) const {
  auto it = active_.find(nodeId);
  return it == active_.end() ? 0 : it->second;
}

// Only positive counts are kept: adding -1 to a count of 1 erases the entry, so ActiveJobs reports
// 0 and the map holds only nodes with live jobs.
void DCrawl::AddActive(int32_t nodeId, int32_t delta) {
  int32_t& n = active_[nodeId];
  n += delta;
  if (n <= 0) active_.erase(nodeId);
}

// Same rule as AddActive, keyed by start page, so InFlight is a plain membership test.
void DCrawl::AddInFlight(int32_t page, int32_t delta) {
  int32_t& n = inFlight_[page];
  n += delta;
  if (n <= 0) inFlight_.erase(page);
}

void DCrawl::Announce(DProjectNode& node) { doc.events->NodeChanged(node); }

// Raising the limit by the stopped jobs keeps the base number of workers free while stopped work
// drains, e.g. 4 base threads and 2 stopped jobs give 6.
void DCrawl::UpdateThreadLimit() { queue.SetMaxThreads(baseThreads + int32_t(progress.stopped)); }

// A page unknown to the table makes no job and changes no counter; the counters are raised before
// the queue takes the job, so the job's Finish can lower them again.
DDownloadJob* DCrawl::AddJob(JobKind kind, DCrawlNode& node, int32_t page, bool startNow) {
  if (!doc.pages.Page(page)) return nullptr;
  ++progress.running;
  AddActive(node.id, 1);
  auto job = std::make_unique<DDownloadJob>(*this, kind, node, page, startNow, makeTransfer());
  doc.pages.Page(page)->flags |= kPageRunning;
  return static_cast<DDownloadJob*>(queue.Add(std::move(job), startNow));
}

// Only link nodes get page jobs. An update node shows as idle rather than queued; a job not
// started at once marks the node queued, which Finish clears and OpenNodeNow looks for.
DDownloadJob* DCrawl::QueuePageJob(DCrawlNode& node, bool startNow) {
  if (node.Has(kNodeExcluded)) return nullptr;
  DLinkNode* link = node.AsLink();
  if (!link) return nullptr;
  DDownloadJob* job = AddJob(JobKind::Page, node, link->page, startNow);
  if (!job) return nullptr;
  node.viewState = int32_t(node.Has(kNodeUpdate) ? NodeViewState::Idle : NodeViewState::Queued);
  if (!startNow) node.Set(kNodeQueued, true);
  Announce(node);
  return job;
}

// Follows only frame, inline-frame and refresh links, through the final pages of redirect chains;
// seen stops revisits, so a cycle that avoids page ends the search. Example: A frames B and B
// refreshes to A: popping B finds a link to A and returns true.
bool DCrawl::FrameLoop(int32_t page) const {
  // Depth-first over the frame-type links of the known contents.
  std::vector<int32_t> stack{page};
  std::unordered_map<int32_t, bool> seen;
  while (!stack.empty()) {
    const int32_t p = doc.FinalPage(stack.back());
    stack.pop_back();
    const DPage* row = doc.pages.Page(p);
    if (!row || !row->content || seen[p]) continue;
    seen[p] = true;
    for (const auto& e : row->content->links) {
      const LinkType t = e->Type();
      if (t != LinkType::Frame && t != LinkType::InlineFrame && t != LinkType::Refresh) continue;
      if (e->page < 0) continue;
      if (e->page == page || doc.FinalPage(e->page) == doc.FinalPage(page)) return true;
      stack.push_back(e->page);
    }
  }
  return false;
}

// A frame page that leads back to itself gets no job, so mutually framing pages do not queue each
// other without end.
DDownloadJob* DCrawl::QueueFrameJob(int32_t page, DCrawlNode& node, bool startNow) {
  if (FrameLoop(page)) return nullptr;
  return AddJob(JobKind::Frame, node, page, startNow);
}

DDownloadJob* DCrawl::QueueEmbeddedJob(int32_t page, DCrawlNode& node, bool startNow) {
  return AddJob(JobKind::Embedded, node, page, startNow);
}

// The step bound stops a cyclic redirect chain after at most Size()+1 pages; clearing the fetched
// flag on each lets the new job fetch them again.
void DCrawl::RestartNode(DLinkNode& node) {
  size_t steps = 0;
  for (int32_t p = node.page; doc.pages.Page(p) && steps <= doc.pages.Size(); p = doc.pages.Page(p)->redirect, ++steps)
    doc.pages.Page(p)->flags &= ~uint32_t(kPageFetched);
  QueuePageJob(node, false);
}

// A node without a queued job, the node already preferred, or one whose page carries a run stamp
// not older than the node's is left alone; otherwise it becomes preferred and, with a local view,
// gets a job that starts now.
void DCrawl::OpenNodeNow(DLinkNode& node) {
  if (!node.Has(kNodeQueued) || preferredNode_ == node.id) return;
  const DPage* p = doc.pages.Page(node.page);
  if (p && p->runStamp >= node.runStamp) return;  // complete for this run
  preferredNode_ = node.id;
  if (localView) QueuePageJob(node, true);
}

DLinkNode* DCrawl::StartResearch(DResearch& research) {
  if (!research.MayFollowLinks()) return nullptr;
  DString text = research.startUrl;
  Url u;
  u.Parse(text.view());
  if (u.Kind == UrlKind::Relative || u.Kind == UrlKind::None) {
    // A typed address without scheme is an http address; a path from the
    // root of the file system is a local file.
    const bool posixPath = text.StartsWith("/") && !text.StartsWith("//");
    text = DString(posixPath ? "file://" : "http://") + text.view();
    u.Parse(text.view());
  }
  if (IsFollowable(u.Kind)) u.BuildFull();
  const int32_t page = doc.FindOrAdd(u, 0);
  if (page < 0) return nullptr;
  DLinkNode* start = doc.NodeFor(research, page);
  if (!start) start = doc.AddChild(research, page);
  if (u.Kind == UrlKind::Http || u.Kind == UrlKind::File) {
    const DString key = ServerKeyOf(u);
    if (research.servers.FindRow(key.view()) < 0) {
      research.servers.Add(key.view(), 0);
      RemarkResearch(research);
    }
  }
  return start;
}

// Each link node is judged by the server key and URL of its final page, so a redirected node takes
// the server it ended on; a nonzero server mode marks it as on another server. Only nodes whose
// flags or category changed are announced.
void DCrawl::RemarkResearch(DResearch& research) {
  std::vector<DProjectNode*> stack;
  for (auto& c : research.children) stack.push_back(c.get());
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    for (auto& c : n->children) stack.push_back(c.get());
    DLinkNode* l = n->AsLink();
    if (!l) continue;
    const DPage* p = doc.pages.Page(doc.FinalPage(l->page));
    if (!p) continue;
    const DString key = ServerKeyOfUrl(p->url.view());
    const int32_t mode = research.servers.ModeOf(key.view());
    const uint32_t before = l->flags;
    const int32_t beforeCategory = l->category;
    l->Set(kNodeOtherServer, mode != 0);
    l->category = research.rules.CategoryOfUrl(p->url.view());
    if (l->flags != before || l->category != beforeCategory) Announce(*l);
  }
}

void DCrawl::StopJob(DDownloadJob& job) { job.StopJob(); }

// A finished job, or one whose node is gone or not a crawl node, changes nothing; the document is
// marked modified only when the flag is newly set.
void DCrawl::MarkUnfinished(DDownloadJob& job) {
  if (job.Finished()) return;
  DProjectNode* n = job.NodeId() < 0 ? nullptr : doc.NodeById(job.NodeId());
  DCrawlNode* cn = n ? n->AsCrawl() : nullptr;
  if (!cn || cn->Has(kNodeContinue)) return;
  cn->Set(kNodeContinue, true);
  doc.modified = true;
}

// Walks the queue from the back so Remove(i) does not shift jobs still to visit. A job belongs to
// the subtree when node is among its node's ancestors, itself included. Running jobs are only
// marked (and aborted with abortNow); waiting ones are finished and removed; either way the node
// shows finished at once.
void DCrawl::StopSubtree(DProjectNode& node, bool abortNow) {
  auto inSubtree = [&](int32_t id) {
    for (DProjectNode* n = id < 0 ? nullptr : doc.NodeById(id); n; n = n->parent)
      if (n == &node) return true;
    return false;
  };
  for (int32_t i = queue.Count() - 1; i >= 0; --i) {
    auto* job = dynamic_cast<DDownloadJob*>(queue.JobAt(i));
    if (!job || job->Finished() || !inSubtree(job->NodeId())) continue;
    DProjectNode* n = doc.NodeById(job->NodeId());
    if (job->Runner) {
      job->MarkStopSubtree();
      if (abortNow) job->Transfer().Abort();
    } else {
      job->Finish();
      queue.Remove(i, false);
    }
    if (DCrawlNode* cn = n ? n->AsCrawl() : nullptr) {
      cn->viewState = int32_t(NodeViewState::Finished);
      Announce(*cn);
    }
  }
}

void DCrawl::StartRun(DProjectNode& x, const CrawlRunOptions& options) { StartRun(std::vector<DProjectNode*>{&x}, options); }

// Continue keeps the run number, so pages already stamped in this run are not fetched again; any
// other mode opens a new run. Depth stays 0 unless limited.
void DCrawl::StartRun(const std::vector<DProjectNode*>& xs, const CrawlRunOptions& options) {
  if (options.mode != RunMode::Continue) ++doc.runNumber;
  runStopped = false;
  site.PrepareRun(doc);
  int32_t depth = 0;
  if (options.depthMode == DepthMode::Limit) depth = options.depth;
  for (DProjectNode* x : xs) Visit(*x, depth, options);
}

// Continue leaves flags and run stamp as they are and restarts only nodes that kept kNodeContinue.
// Recursion stops below a pages node and at a depth-limited node with no depth left. Example: an
// explore run limited to depth 2 from x gives x 2, its children 1, grandchildren 0, and visits
// nothing below those.
void DCrawl::Visit(DProjectNode& node, int32_t depth, const CrawlRunOptions& o) {
  DCrawlNode* cn = node.AsCrawl();
  if (!cn || cn->Has(kNodeExcluded)) return;
  switch (o.mode) {
    case RunMode::Explore:
      cn->Set(kNodeFollow, true);
      cn->Set(kNodeUpdate, false);
      cn->Set(kNodeFollowOther, o.followOtherServers);
      cn->Set(kNodeAvailableOther, o.availableForOtherServers);
      break;
    case RunMode::Refetch:
      cn->Set(kNodeUpdate, true);
      cn->Set(kNodeFollow, false);
      break;
    case RunMode::Both:
      cn->Set(kNodeFollow, true);
      cn->Set(kNodeUpdate, true);
      cn->Set(kNodeFollowOther, o.followOtherServers);
      cn->Set(kNodeAvailableOther, o.availableForOtherServers);
      break;
    default:
      break;
  }
  if (o.mode != RunMode::Continue) cn->runStamp = doc.runNumber;
  if (o.mode == RunMode::Explore || o.mode == RunMode::Refetch || o.mode == RunMode::Both) {
    if (o.depthMode == DepthMode::NoLimit) {
      cn->Set(kNodeDepthLimit, false);
    } else {
      cn->remainingDepth = depth;
      cn->Set(kNodeDepthLimit, true);
    }
  }
  if (o.mode != RunMode::Continue || cn->Has(kNodeContinue)) {
    if (DLinkNode* l = cn->AsLink()) {
      RestartNode(*l);
    } else if (cn->classId() == kClassResearch) {
      StartResearch(static_cast<DResearch&>(*cn));
    }
  }
  if (cn->classId() == kClassPagesNode) return;
  if (cn->Has(kNodeDepthLimit) && cn->remainingDepth <= 0) return;
  for (size_t i = 0; i < node.children.size(); ++i) Visit(*node.children[i], depth - 1, o);
}

// Both sets are emptied even when nothing was unfetched, so the next run starts fresh.
void DCrawl::RestoreUnfetched() {
  if (!unfetched_.empty()) site.RestoreOnlineReferences(doc, unfetched_, styleSheets_);
  unfetched_.clear();
  styleSheets_.clear();
}

void DCrawl::EndRun() {
  RestoreUnfetched();
  site.EndRun(doc);
}

// At the deadline, once only, runStopped is set before every job is marked unfinished, so jobs
// ending later keep their continue mark; running jobs are stopped, waiting ones finished and
// removed. Returns false when the deadline cut the run.
bool DCrawl::RunUntilIdle(std::chrono::steady_clock::time_point deadline,
                          const std::function<void(CrawlProgress&)>& onTick) {
  int64_t lastTick = nowMs();
  bool stopping = false;
  for (;;) {
    if (!stopping && std::chrono::steady_clock::now() >= deadline) {
      stopping = true;
      runStopped = true;
      for (int32_t i = queue.Count() - 1; i >= 0; --i) {
        auto* job = dynamic_cast<DDownloadJob*>(queue.JobAt(i));
        if (!job) continue;
        MarkUnfinished(*job);
        job->MarkStopSubtree();
        if (job->Runner) {
          StopJob(*job);
        } else {
          job->Finish();
          queue.Remove(i, false);
        }
      }
    }
    if (!queue.Tick()) break;
    const int64_t now = nowMs();
    // onTick is called at most once per 500 ms of the replaceable clock.
    if (now - lastTick >= 500) {
      progress.Tick(now);
      if (onTick) onTick(progress);
      lastTick = now;
    }
    // Waits up to 100 ms when no job has work, instead of spinning.
    if (!queue.HasWork()) queue.WaitForWork(std::chrono::milliseconds(100));
  }
  EndRun();
  progress.Tick(nowMs());
  if (onTick) onTick(progress);
  return !stopping;
}
