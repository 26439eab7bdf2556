/*
 * Runs one project session without depending on a window. It loads and saves the two settings
 * files, applies the proxy and other options, and opens, creates, saves and closes projects
 * through ProjectDocuments, whose questions go to the host via DocumentBridge. Crawls live in a
 * RunState made at the first run. The host calls TickRun() repeatedly; each call steps the
 * download queue within a time and pass budget and reports progress. Each project change drops the
 * run and rebuilds the SiteContext that export, map pages and runs rely on.
 */
#include "app/session/project_session.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "platform/http/http_session.h"
#include "platform/program_folder.h"
#include "research/crawl_control.h"
#include "research/download_job.h"
#include "research/file_name_chars.h"
#include "research/page.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "site/local_site_writer.h"
#include "site/map_pages.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/site_messages.h"
#include "storage/config_folder.h"
#include "storage/settings_file.h"
#include "ui/entity_table.h"
#include "ui/gui_state.h"
#include "ui/info_file.h"
#include "ui/recent_files.h"
#include "web/net/download_queue.h"

namespace {

// The GUI state of a program without a window: the settings of the second
// file are kept and written back unchanged; it builds nothing.
class CoreGuiState : public GuiState {
 public:
  void BuildImages() override {}
  void ApplyGuiDefaults() override {}
};

// Least gap between two progress reports during a run.
constexpr int64_t kProgressIntervalMs = 500;
// Passes and milliseconds of one TickRun() before it hands control back to
// the host loop (a window stays responsive while many results wait).
constexpr int kPassesPerTick = 256;
constexpr int64_t kTickBudgetMs = 20;

// Uses the steady clock, so the budgets and intervals are not affected by changes to the wall
// clock.
int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ApplyProxy(bool useProxy, const DString& host, int32_t port, const DString& bypass) {
  InternetSession& internet = InternetSession::Program();
  if (useProxy)
    internet.SetProxy(host.view(), port, bypass.view());
  else
    internet.ClearProxy();
}

// Puts a slash after a non-empty folder unless it already ends in one, then adds the fixed base
// name and the extension. For example, "/cfg" and "/cfg/" give the same path, while an empty
// folder gives a bare relative file name.
DString SettingsPathIn(const DString& folder, std::string_view extension) {
  DString path = folder;
  if (!path.IsEmpty() && !path.EndsWith("/")) path.Append('/');
  path.Append("Orvalis");
  path.Append(extension);
  return path;
}

}  // namespace

// The document operations' questions and notices, passed to the host; the
// recent-file list is the GUI state's.
class ProjectSession::DocumentBridge : public DocumentUi {
 public:
  explicit DocumentBridge(ProjectSession& s) : s_(s) {}

  DString AskOpenPath(const DString& folder) override { return s_.host_.AskOpenPath(folder); }
  DString AskSavePath(const DString& path) override { return s_.host_.AskSavePath(path); }
  bool AskYesNo(int32_t message) override { return s_.host_.AskYesNo(message); }
  void ShowMessage(int32_t entry, const DString& text) override { s_.host_.ShowMessage(entry, text); }
  bool DownloadsRunning() override { return s_.RunActive(); }
  // Stops the run, then keeps stepping it, waiting up to 100 ms between steps, until TickRun()
  // reports the run has ended. Closing can therefore only go ahead once no job is left.
  bool StopDownloadsAndWait() override {
    s_.StopRun();
    while (s_.TickRun()) s_.WaitForRun(std::chrono::milliseconds(100));
    return true;
  }
  void SetWindowTitle(const DString& title) override { s_.host_.SetWindowTitle(title); }
  void AddRecentFile(const DString& path) override { s_.gui_->AddRecentFile(path.view()); }
  void RemoveRecentFile(const DString& path) override { s_.gui_->RemoveRecentFile(path.view()); }
  void RefreshMenus() override { s_.host_.RefreshMenus(); }
  void DocumentShown(C_ProjectDoc& /*doc*/) override { s_.ProjectChanged(); }

 private:
  ProjectSession& s_;
};

// The crawl of the current project: its queue, the site writer and the
// crawl itself, made at the first run and dropped with the project.
class ProjectSession::RunState {
 public:
  RunState(C_ProjectDoc& doc, SiteContext& site)
      : writer(site, &GlobalEntityTable()), crawl(doc, queue, writer) {}

  DownloadQueue queue;
  LocalSiteWriter writer;
  DCrawl crawl;
  bool active = false;
  bool stopping = false;
  int64_t lastProgressMs = 0;
};

// The GUI state comes from the setup when one is given; otherwise the session owns one that builds
// nothing. Changes to the proxy options are applied to the program's internet session through
// ApplyProxy.
ProjectSession::ProjectSession(SessionHost& host, SessionSetup setup)
    : host_(host), setup_(std::move(setup)) {
  if (setup_.guiState) {
    gui_ = setup_.guiState;
  } else {
    ownGui_ = std::make_unique<CoreGuiState>();
    gui_ = ownGui_.get();
  }
  appInfo_.guiState = gui_;
  appInfo_.options.proxyChanged = ApplyProxy;
  bridge_ = std::make_unique<DocumentBridge>(*this);
  documents_ = std::make_unique<ProjectDocuments>(*bridge_);
  documents_->version = ApplicationVersion();
  // Every project gets the site writer's event handler before it is
  // loaded, so substitute pages are written for the nodes it makes.
  events_ = std::make_unique<SiteProjectEvents>(host_.ProjectEvents());
  documents_->factory = [this](int32_t) {
    auto doc = std::make_unique<C_ProjectDoc>();
    doc->events = events_.get();
    return doc;
  };
}

ProjectSession::~ProjectSession() {
  // The recent-file handler captures this session, so it is cleared here. The run is then stopped
  // and drained before any member goes.
  if (started_) RecentFileEntry::openFile = nullptr;
  if (run_) {
    StopRun();
    while (TickRun()) WaitForRun(std::chrono::milliseconds(100));
  }
  run_.reset();
  // The site context refers to the project, so it is released before the documents are.
  site_.reset();
  // The project before the event handler it calls.
  documents_.reset();
}

// ---- start-up and shutdown ----

SessionStartup ProjectSession::Startup() {
  SessionStartup r;
  // Only the first call does anything; later calls return a result with default values.
  if (started_) return r;
  started_ = true;
  programFolder_ = ::ProgramFolder();
  InternetSession::Program().Open();
  r.infoFileRead = LoadInfoFileAtStartup();
  RegisterSiteMessages(DMessageTable::Global());
  // The config folder has to be fixed before SettingsPath() and GuiStatePath() are used. An empty
  // setup value means the platform's config folder.
  configFolder_ = setup_.configFolder.IsEmpty() ? ConfigFolder() : setup_.configFolder;
  r.settingsRead = LoadSettingsFile(appInfo_, SettingsPath().view());
  r.guiStateRead = LoadSettingsFile(*gui_, GuiStatePath().view());
  ++startCount_;
  BuildFileNameTable();
  BuildEntityTable();
  // Runs after the settings are read, so the proxy follows the loaded options.
  ApplyOptions();
  // The recent-file items of the file menu open through this session.
  RecentFileEntry::openFile = [this](const DString& path) { return OpenProject(path.view()) ? 1 : 0; };
  return r;
}

// Fails without saving anything when the open project refuses to close. Once successful, later
// calls return true at once. The result is true only if both settings files were written.
bool ProjectSession::Shutdown() {
  if (shutDown_) return true;
  if (documents_->Current() && !CloseProject()) return false;
  shutDown_ = true;
  const bool a = SaveSettingsFile(appInfo_, SettingsPath().view());
  const bool g = SaveSettingsFile(*gui_, GuiStatePath().view());
  return a && g;
}

DString ProjectSession::SettingsPath() const {
  // Before Startup() the config folder is empty, and the platform folder is used instead.
  return SettingsPathIn(configFolder_.IsEmpty() ? ConfigFolder() : configFolder_, ".set");
}

DString ProjectSession::GuiStatePath() const {
  return SettingsPathIn(configFolder_.IsEmpty() ? ConfigFolder() : configFolder_, ".set2");
}

// ---- options ----

const RecentFileList& ProjectSession::RecentFiles() const { return gui_->recentFiles; }

void ProjectSession::ApplyOptions() {
  const DOptions& o = appInfo_.options;
  ApplyProxy(o.useProxy, o.proxyHost, o.proxyPort, o.proxyBypass);
  if (run_) {
    // A non-empty runUserAgent overrides the options' agent. The crawl and queue settings only
    // apply while a run exists, and StartRun() calls this after making one.
    run_->crawl.userAgent = runUserAgent.IsEmpty() ? o.userAgent : runUserAgent;
    run_->queue.SetThreaded(appInfo_.threadedDownloads);
  }
}

void ProjectSession::SetUserAgent(std::string_view text) {
  appInfo_.options.userAgent = DString(text);
  ApplyOptions();
}

int32_t ProjectSession::SetProxy(bool useProxy, std::string_view host, int32_t port, std::string_view bypass) {
  // An out-of-range port returns kMsgBadPort and leaves every proxy option unchanged; ports from 0
  // to 65535 are accepted.
  if (port < 0 || port > 65535) return kMsgBadPort;
  DOptions& o = appInfo_.options;
  o.proxyHost = DString(host);
  o.proxyPort = port;
  o.proxyBypass = DString(bypass);
  o.SetUseProxy(useProxy);  // hands the proxy to the internet session
  return 0;
}

void ProjectSession::SetThreadedDownloads(bool threaded) {
  appInfo_.threadedDownloads = threaded;
  ApplyOptions();
}

int32_t ProjectSession::SetProjectsFolder(std::string_view folder) {
  return appInfo_.options.SetProjectsFolder(folder);
}

CrawlRunOptions ProjectSession::RunOptions() const {
  const DRunOptions& s = appInfo_.options.run;
  CrawlRunOptions r;
  // Stored values outside the enum ranges fall back: a mode of 7 gives Explore, and a depth mode
  // of 3 gives Limit.
  r.mode = s.mode >= 0 && s.mode <= 4 ? RunMode(s.mode) : RunMode::Explore;
  r.depthMode = s.depthMode >= 0 && s.depthMode <= 2 ? DepthMode(s.depthMode) : DepthMode::Limit;
  r.depth = s.depth;
  r.followOtherServers = s.followOtherServers;
  r.availableForOtherServers = s.availableForOtherServers;
  r.showDownloadList = s.showDownloadList;
  return r;
}

void ProjectSession::SetRunOptions(const CrawlRunOptions& r) {
  DRunOptions& s = appInfo_.options.run;
  s.mode = int32_t(r.mode);
  s.depthMode = int32_t(r.depthMode);
  s.depth = r.depth;
  s.followOtherServers = r.followOtherServers;
  s.availableForOtherServers = r.availableForOtherServers;
  s.showDownloadList = r.showDownloadList;
}

// ---- the project ----

C_ProjectDoc* ProjectSession::Project() const { return documents_->Current(); }

// Called after the documents show a project; the run is always dropped, and the site context is
// remade only when a project is current.
void ProjectSession::ProjectChanged() {
  // Another project (the previous one, if any, still exists here): its
  // crawl and site view go.
  C_ProjectDoc* doc = documents_->Current();
  run_.reset();
  site_ = doc ? std::make_unique<SiteContext>(*doc) : nullptr;
  host_.DocumentChanged(doc);
}

bool ProjectSession::NewProject(std::string_view path) {
  // When a current project may not be closed, nothing changes and false is returned.
  if (documents_->Current() && !documents_->MayClose()) return false;
  // The crawl of the old project goes before the project does.
  run_.reset();
  if (!documents_->NewDocument()) return false;
  // With an empty path the new project stays untitled; otherwise it takes the path and the window
  // title is updated.
  if (!path.empty()) {
    C_ProjectDoc& doc = *documents_->Current();
    doc.SetPath(path);
    doc.untitled = false;
    host_.SetWindowTitle(documents_->Title());
  }
  return true;
}

bool ProjectSession::OpenProject(std::string_view path) { return documents_->Open(path); }

bool ProjectSession::SaveProject(bool saveAs) { return documents_->Save(saveAs); }

bool ProjectSession::SaveProjectAs(std::string_view path) {
  C_ProjectDoc* doc = documents_->Current();
  if (!doc || path.empty()) return false;
  const DString before = doc->Path();
  const bool wasUntitled = doc->untitled;
  doc->SetPath(path);
  doc->untitled = false;
  // When saving fails, the previous path and untitled state are put back, so the project is as it
  // was before the call.
  if (documents_->Save(false)) return true;
  doc->SetPath(before.view());
  doc->untitled = wasUntitled;
  return false;
}

bool ProjectSession::CloseProject() {
  // The may-close query stops and drains a run first; the crawl goes
  // before its project.
  if (!documents_->MayClose()) return false;
  run_.reset();
  site_.reset();
  if (!documents_->Close()) return false;
  host_.DocumentChanged(nullptr);
  return true;
}

std::vector<DResearch*> ProjectSession::Researches() const {
  std::vector<DResearch*> out;
  if (C_ProjectDoc* doc = documents_->Current()) out = doc->Researches();
  return out;
}

DResearch* ProjectSession::AddResearch(std::string_view url) {
  C_ProjectDoc* doc = documents_->Current();
  if (!doc) return nullptr;
  DResearch* r = doc->AddResearch(url);
  // The research's name is the given address.
  if (r) r->name = DString(url);
  return r;
}

void ProjectSession::WriteMapPages() {
  if (site_) WriteAllMapPages(*site_);
}

namespace {

// Walks the tree depth first, giving each node's line before its children's lines, one level
// deeper. Links show the address of their final page, or "?" when that page is missing. Nodes that
// are neither links nor researches are skipped together with their entire subtree.
void CollectTreeLines(const C_ProjectDoc& doc, const DProjectNode& node, int32_t depth,
                      std::vector<ProjectSession::TreeLine>& out) {
  for (const auto& c : node.children) {
    ProjectSession::TreeLine line;
    line.depth = depth;
    if (const DLinkNode* l = c->AsLink()) {
      const int32_t final = doc.FinalPage(l->page);
      const DPage* p = doc.pages.Page(final);
      line.id = l->id;
      line.address = p ? p->url : DString("?");
      line.state = ReadPageState(doc.LocalFileName(final).view());
    } else if (c->classId() == kClassResearch) {
      const auto* r = static_cast<const DResearch*>(c.get());
      line.research = true;
      line.id = r->id;
      line.address = r->startUrl;
    } else {
      continue;
    }
    out.push_back(std::move(line));
    CollectTreeLines(doc, *c, depth + 1, out);
  }
}

}  // namespace

std::vector<ProjectSession::TreeLine> ProjectSession::TreeLines() const {
  std::vector<TreeLine> out;
  if (C_ProjectDoc* doc = documents_->Current()) CollectTreeLines(*doc, doc->Root(), 0, out);
  return out;
}

// Counts each local file once by state; pages without a local path, and further pages sharing a
// file name, are skipped.
ProjectSession::FileTally ProjectSession::CountLocalFiles() const {
  FileTally t;
  C_ProjectDoc* doc = documents_->Current();
  if (!doc) return t;
  std::set<std::string> files;
  for (size_t i = 0; i < doc->pages.Size(); ++i) {
    const DPage* p = doc->pages.Page(int32_t(i));
    if (!p || p->localPath.IsEmpty()) continue;
    const DString file = doc->LocalFileName(int32_t(i));
    if (!files.insert(file.str()).second) continue;
    t.byState[int(ReadPageState(file.view()))]++;
  }
  return t;
}

// ---- runs ----

bool ProjectSession::StartRun(const std::vector<DProjectNode*>& nodes, const CrawlRunOptions& options) {
  C_ProjectDoc* doc = documents_->Current();
  // Needs a current project, its site context and at least one node.
  if (!doc || !site_ || nodes.empty()) return false;
  if (!run_) {
    run_ = std::make_unique<RunState>(*doc, *site_);
    // Each queue wake-up wakes the host, so results coming in from download threads lead to a new
    // TickRun().
    run_->queue.SetWakeHook([this] { host_.WakeUp(); });
  }
  ApplyOptions();
  run_->stopping = false;
  run_->active = true;
  run_->lastProgressMs = SteadyMs();
  run_->crawl.StartRun(nodes, options);
  host_.WakeUp();
  return true;
}

bool ProjectSession::StartRun(DProjectNode& node) { return StartRun({&node}, RunOptions()); }

// Goes through the queue from the back because Remove() shifts the later indices. Jobs with a
// runner are stopped through the crawl; waiting jobs are finished and removed at once. Each job is
// first marked as unfinished.
void ProjectSession::StopRun() {
  if (!run_ || !run_->active) return;
  run_->stopping = true;
  run_->crawl.runStopped = true;
  DownloadQueue& queue = run_->queue;
  for (int32_t i = queue.Count() - 1; i >= 0; --i) {
    auto* job = dynamic_cast<DDownloadJob*>(queue.JobAt(i));
    if (!job) continue;
    run_->crawl.MarkUnfinished(*job);
    job->MarkStopSubtree();
    if (job->Runner) {
      run_->crawl.StopJob(*job);
    } else {
      job->Finish();
      queue.Remove(i, false);
    }
  }
  host_.WakeUp();
}

void ProjectSession::StopNode(DProjectNode& node) {
  if (run_) run_->crawl.StopSubtree(node, true);
}

bool ProjectSession::RunActive() const { return run_ && run_->active; }

// Ticks the queue until it reports nothing more or has no work left, but for at most 256 passes or
// 20 ms. When stopped by the budget, it wakes the host so the next call follows the host's own
// events. The result is false once the run has ended; a run counts as complete unless it was
// stopped.
bool ProjectSession::TickRun() {
  if (!run_ || !run_->active) return false;
  RunState& r = *run_;
  bool more = true;
  bool pending = false;
  const int64_t begin = SteadyMs();
  for (int pass = 0;; ++pass) {
    more = r.queue.Tick();
    if (!more || !r.queue.HasWork()) break;
    if (pass + 1 >= kPassesPerTick || SteadyMs() - begin >= kTickBudgetMs) {
      pending = true;  // more to do at once: the host comes back after its own events
      break;
    }
  }
  const int64_t now = SteadyMs();
  if (more && now - r.lastProgressMs >= kProgressIntervalMs) {
    r.crawl.progress.Tick(r.crawl.nowMs());
    host_.RunProgress(r.crawl.progress);
    r.lastProgressMs = now;
  }
  if (!more) EndRun(!r.stopping);
  if (more && pending) host_.WakeUp();
  return more;
}

void ProjectSession::EndRun(bool complete) {
  // Marked inactive first, so that calls made from RunEnded() see that no run is going.
  run_->active = false;
  run_->crawl.EndRun();
  run_->crawl.progress.Tick(run_->crawl.nowMs());
  host_.RunProgress(run_->crawl.progress);
  if (writeMapPagesAfterRun) WriteMapPages();
  host_.RunEnded(complete);
}

void ProjectSession::WaitForRun(std::chrono::milliseconds timeout) {
  // Only waits while the queue has no work, so stepping is never delayed when a result is already
  // ready.
  if (run_ && run_->active && !run_->queue.HasWork()) run_->queue.WaitForWork(timeout);
}

// Counts this node and its descendants that are crawl nodes with kNodeContinue set.
int32_t ProjectSession::CountUnfinished(DProjectNode& node) const {
  int32_t n = 0;
  if (DCrawlNode* cn = node.AsCrawl(); cn && cn->Has(kNodeContinue)) ++n;
  for (const auto& c : node.children) n += CountUnfinished(*c);
  return n;
}

void ProjectSession::WakeRunWaiter() {
  if (run_) run_->queue.WakeWaiter();
}

// Stops the run once the deadline has passed and then drains it. Each wait is 500 ms, or the time
// left plus 1 ms when less, so the loop wakes up at the deadline; with 120 ms left it waits 121
// ms. True only when the run ended without being stopped.
bool ProjectSession::RunUntilIdle(std::chrono::steady_clock::time_point deadline) {
  while (TickRun()) {
    if (!run_->stopping && std::chrono::steady_clock::now() >= deadline) StopRun();
    const auto left = deadline - std::chrono::steady_clock::now();
    auto wait = std::chrono::milliseconds(kProgressIntervalMs);
    if (!run_->stopping && left < wait) wait = std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                                                std::chrono::milliseconds(1);
    WaitForRun(wait);
  }
  return run_ && !run_->stopping;
}

const CrawlProgress* ProjectSession::Progress() const { return run_ ? &run_->crawl.progress : nullptr; }

// ---- export and import ----

ZipExportResult ProjectSession::ExportProject(const DZipOptions& options, ZipProgress* progress) {
  if (!site_) return {};
  DZipOptions o = options;
  // Without an archive path, the path is derived from the project and the projects folder.
  if (o.archivePath.IsEmpty())
    o.archivePath = ExportArchivePathFor(site_->doc, appInfo_.options.projectsFolder.view());
  return ::ExportProject(*site_, o, ApplicationVersion(), progress);
}

int32_t ProjectSession::CountExportFiles(const DZipOptions& options) const {
  return site_ ? ::CountExportFiles(*site_, options) : 0;
}

ZipImportResult ProjectSession::ImportArchive(std::string_view archivePath, DZipOptions& options,
                                              ZipImportUi& ui, std::string_view baseFolder) {
  // An empty base folder means the projects folder from the options.
  if (baseFolder.empty()) baseFolder = appInfo_.options.projectsFolder.view();
  return ::ImportArchive(archivePath, baseFolder, options, ui, documents_.get());
}
