/*
 * Wires the application object, settings, GUI state, panes and key table together, then lets the
 * window drive everything through SessionUi. Project operations drop the crawl objects, which
 * EnsureCrawl rebuilds for the current project when a run starts. Runs are worked off on the
 * window's thread: the queue's wake hook calls SessionUi::Wake, and the window answers with Pump
 * until the queue reports the run is over. Shutdown stops runs, saves a modified titled project
 * and writes both settings files.
 */
#include "app/app_session.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/http_session.h"
#include "platform/program_folder.h"
#include "research/download_job.h"
#include "site/map_pages.h"
#include "site/open_node.h"
#include "storage/config_folder.h"
#include "storage/dexchange.h"
#include "storage/settings_file.h"
#include "ui/accelerator_bindings.h"
#include "ui/gui_startup.h"
#include "ui/info_file.h"
#include "ui/menu_app_additions.h"
#include "ui/pane_default_tree.h"

namespace {

// Set on every crawl that EnsureCrawl builds.
constexpr const char* kUserAgent = "Orvalis/1.1";
// The most a run is given to stop at the end of the program.
constexpr auto kStopWait = std::chrono::seconds(10);

}  // namespace

// Passes the project's node events on to the views, which change with the
// window's life.
class EventRelay : public DProjectEvents {
 public:
  // Events that arrive while this is null are dropped.
  DProjectEvents* target = nullptr;
  void NodeInserted(DProjectNode& n) override {
    if (target) target->NodeInserted(n);
  }
  void NodeChanged(DProjectNode& n) override {
    if (target) target->NodeChanged(n);
  }
  void NodeRemoving(DProjectNode& n) override {
    if (target) target->NodeRemoving(n);
  }
};


void DApplication::exchange(DExchange& ex) {
  if (info) ex.Object(*info, kMaskPersist);
  if (project) ex.Object(*project, kMaskPersist);
}

void AppGuiState::BuildKeyBindings() {
  if (!keyTable) return;
  AddFrameworkKeyBindings(*keyTable);
  AddApplicationKeyBindings(*keyTable);
}

void AppGuiState::BuildMenuBar(MenuPopup& bar) {
  GuiState::BuildMenuBar(bar);
  AddApplicationMenuItems(bar);
  recentAnchor = ApplicationRecentAnchor();
}

void AppGuiState::AddViewSelectors(MenuPopup& popup) {
  GuiState::AddViewSelectors(popup);
  AddApplicationViewSelector(popup);
}

// relay_ is declared before events_, so it already exists when events_ is built from relay_.get().
AppSession::AppSession(SessionUi& ui)
    : appInfo(DefaultProjectsFolder()), ui_(ui), documents_(ui), relay_(std::make_unique<EventRelay>()), events_(relay_.get()) {
  app.info = &appInfo;
  appInfo.guiState = &gui;
  gui.paneManager = &panes;
  gui.keyTable = &keys;
  documents_.version = ApplicationVersion();
  // Every new document gets events_, so node events of any project pass through the relay; the
  // factory's argument is ignored.
  documents_.factory = [this](int32_t) {
    auto doc = std::make_unique<C_ProjectDoc>();
    doc->events = &events_;
    return doc;
  };
  queue_.SetWakeHook([this] { ui_.Wake(); });
  // Yields 1 when the project opened and 0 otherwise; the destructor clears this static hook
  // again.
  RecentFileEntry::openFile = [this](const DString& path) { return OpenProject(path.view()) ? 1 : 0; };
}

// Both hooks are cleared first so no recent-file entry or worker wake-up reaches a session that is
// being torn down.
AppSession::~AppSession() {
  RecentFileEntry::openFile = nullptr;
  queue_.SetWakeHook({});
  crawl_.reset();
  app.project = nullptr;
}

void AppSession::SetProjectListener(DProjectEvents* listener) {
  relay_->target = listener;
}

bool AppSession::Startup(std::vector<std::string> args) {
  args_ = std::move(args);
  GuiStartupSteps steps;
  steps.loadInfoFile = [this] {
    const bool ok = LoadInfoFileAtStartup();
    if (!ok) ui_.InfoFileMissing(InfoFileNotFoundText());
    return ok;
  };
  steps.createWindows = [this] { ui_.CreateWindows(panes); };
  steps.readSettings = [this] { LoadSettingsFile(appInfo, SettingsFilePath(".set").view()); };
  steps.readGuiState = [this] { return LoadSettingsFile(gui, SettingsFilePath(".set2").view()); };
  steps.nameMainPanes = [this] {
    const int32_t project = panes.FindPane(kPaneIdProject);
    const int32_t bottom = panes.FindPane(kPaneIdBottom);
    gui.paneProject = project >= 0 ? &panes.Pane(project) : nullptr;
    gui.paneBottom = bottom >= 0 ? &panes.Pane(bottom) : nullptr;
  };
  steps.restorePlacement = [this](bool saved) { ui_.RestorePlacement(saved); };
  // The internet handle lives for the whole run.
  InternetSession::Program().Open();
  const DString program = ProgramFolder();
  const GuiStartupResult r =
      RunGuiStartup(gui, description, GuiDescription::PathFor(program.view(), "").view(), menuBar, steps);
  ui_.SetWindowTitle(WindowTitle("Orvalis", ""));
  return r.infoFileRead;
}

// After a failed import every later call returns kNothing. With {"site.zip", "/e"} the archive is
// imported; "/empty" counts only as the sole argument; with no arguments the newest recent file
// opens when the options allow; otherwise the first argument is opened and the rest are ignored.
CommandLineAction AppSession::ActOnCommandLine() {
  if (exitRequested_) return CommandLineAction::kNothing;
  CommandLineAction action = CommandLineAction::kNothing;
  if (args_.size() >= 2 && args_[1] == "/e") {
    const ZipImportResult r =
        ImportArchive(args_[0], appInfo.options.projectsFolder.view(), appInfo.zip, ui_, &documents_);
    if (!r.done) {
      exitRequested_ = true;
      return CommandLineAction::kImportFailed;
    }
    return CommandLineAction::kImported;
  }
  if (args_.size() == 1 && args_[0] == "/empty") return CommandLineAction::kEmpty;
  if (args_.empty()) {
    const DOptions& o = appInfo.options;
    if (o.openRecentAtStart && !o.dontOpenRecent && gui.recentFiles.Size() > 0)
      action = OpenProject(gui.recentFiles.PathAt(0).view()) ? CommandLineAction::kOpenedRecent
                                                               : CommandLineAction::kOpenFailed;
  } else {
    action = OpenProject(args_[0]) ? CommandLineAction::kOpened : CommandLineAction::kOpenFailed;
  }
  // The folder changes only after the open, so a relative path argument resolves against the
  // starting folder; errors are ignored.
  std::error_code ec;
  const std::string projects = appInfo.options.projectsFolder.str();
  if (!projects.empty() && std::filesystem::is_directory(projects, ec)) std::filesystem::current_path(projects, ec);
  if (!Project() && !appInfo.options.startPage.IsEmpty()) ui_.ShowAddress(appInfo.options.startPage);
  return action;
}

// Stops runs and waits for them, then frees crawl, writer and site in the reverse of their build
// order, since each was built on the one before.
void AppSession::ForgetCrawl() {
  StopRuns(true);
  crawl_.reset();
  writer_.reset();
  site_.reset();
  app.project = documents_.Current();
}

void AppSession::EnsureCrawl() {
  if (crawl_ || !Project()) return;
  site_ = std::make_unique<SiteContext>(*Project());
  writer_ = std::make_unique<SiteCrawl>(*site_);
  crawl_ = std::make_unique<DCrawl>(*Project(), queue_, *writer_);
  crawl_->userAgent = DString(kUserAgent);
}

// ForgetCrawl runs even when opening fails, so app.project is resynced and the next run builds its
// crawl for whichever document is then current.
bool AppSession::OpenProject(std::string_view path) {
  if (running_) StopRuns(true);
  const bool ok = documents_.Open(path);
  ForgetCrawl();
  if (ok && Project()) ui_.DocumentShown(*Project());
  return ok;
}

// Errors in making the parent folder are ignored; the document is marked titled and modified, and
// the result is that of the closing save. For "/data/news/news.orx" the folder "/data/news" is
// made.
bool AppSession::CreateProject(std::string_view path) {
  if (running_) StopRuns(true);
  if (!documents_.NewDocument()) return false;
  ForgetCrawl();
  C_ProjectDoc& doc = *Project();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path(), ec);
  doc.SetPath(path);
  doc.untitled = false;
  doc.modified = true;
  ui_.SetWindowTitle(documents_.Title());
  ui_.DocumentShown(doc);
  return SaveProject();
}

bool AppSession::SaveProject() {
  if (!Project()) return false;
  Project()->RebuildTree();
  return documents_.Save(false);
}

// The research is matched by exact start URL, with the last match winning. One Pump right away
// gives the run its first work before the window's next event.
bool AppSession::StartRun(std::string_view url, const CrawlRunOptions& options) {
  if (!Project()) return false;
  EnsureCrawl();
  C_ProjectDoc& doc = *Project();
  DResearch* research = nullptr;
  for (DResearch* r : doc.Researches())
    if (r->startUrl.view() == url) research = r;
  if (!research) {
    research = doc.AddResearch(url);
    research->name = DString(url);
  }
  doc.modified = true;
  crawl_->StartRun(*research, options);
  running_ = true;
  Pump();
  return true;
}

// Returns false once Tick reports the run is over, after the final progress tick, the map pages
// and RunEnded. Returns true when the queue waits on a worker or when the budget, 8 ms by default,
// is spent.
bool AppSession::Pump(int budgetMs) {
  if (!running_) return false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  for (;;) {
    if (!queue_.Tick()) {
      running_ = false;
      crawl_->progress.Tick(crawl_->nowMs());
      if (site_) WriteAllMapPages(*site_);
      ui_.RunEnded();
      return false;
    }
    // Nothing to do until a worker hands a result back: its wake-up brings
    // the next call.
    if (!queue_.HasWork()) return true;
    if (std::chrono::steady_clock::now() >= end) {
      ui_.Wake();  // more to do: come back after the window's own events
      return true;
    }
  }
}

// The queue is walked from the end so Remove leaves the indices still to visit unchanged. Jobs
// with a Runner stop through the crawl; the others are finished and removed at once.
void AppSession::StopRuns(bool wait) {
  if (!running_) return;
  for (int32_t i = queue_.Count() - 1; i >= 0; --i) {
    auto* job = dynamic_cast<DDownloadJob*>(queue_.JobAt(i));
    if (!job) continue;
    job->MarkStopSubtree();
    if (job->Runner) {
      crawl_->StopJob(*job);
    } else {
      job->Finish();
      queue_.Remove(i, false);
    }
  }
  // Without wait running_ stays true, so a later Pump sees the queue drain and ends the run.
  if (!wait) return;
  // Ticks for at most ten seconds, blocking up to 100 ms at a time for work; running_ is cleared
  // even if time runs out first.
  const auto end = std::chrono::steady_clock::now() + kStopWait;
  while (queue_.Tick() && std::chrono::steady_clock::now() < end)
    if (!queue_.HasWork()) queue_.WaitForWork(std::chrono::milliseconds(100));
  running_ = false;
}

void AppSession::TickProgress() {
  if (crawl_) crawl_->progress.Tick(crawl_->nowMs());
}

DProjectNode* AppSession::NodeForAddress(std::string_view address) const {
  return Project() ? ::NodeForAddress(*Project(), address) : nullptr;
}

void AppSession::Shutdown() {
  StopRuns(true);
  // Only a modified, titled project is saved; the settings are written in every case.
  if (C_ProjectDoc* doc = Project(); doc && doc->modified && !doc->untitled) SaveProject();
  SaveSettings(appInfo, gui);
}
