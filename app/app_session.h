// AppSession: everything the main window holds of the program besides its
// widgets: the application object and its settings, the GUI state with the
// split-pane manager, the current project, runs of the crawl over the
// download queue, and the start-up, command line and shutdown around them.
// No toolkit: the window plugs in through SessionUi and the start-up hooks.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/site_crawl.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "site/project_io.h"
#include "site/project_zip.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "storage/app_info.h"
#include "ui/accelerator_table.h"
#include "ui/gui_description.h"
#include "ui/gui_state.h"
#include "ui/menu_element.h"
#include "ui/pane_manager.h"
#include "web/download_queue.h"

// What the session asks of the window: the document questions, the import
// dialog, and the steps of the start-up that need windows.
class SessionUi : public DocumentUi, public ZipImportUi {
 public:
  void ShowMessage(int32_t entry, const DString& text) override = 0;
  // The "InfoFile not found" box.
  virtual void InfoFileMissing(const char* text) = 0;
  // Creates the pane windows and builds the default pane tree in panes.
  virtual void CreateWindows(SplitPaneManager& panes) = 0;
  // Window placement: the saved one when the GUI state was read.
  virtual void RestorePlacement(bool saved) = 0;
  // Called on a worker thread whenever the download queue has work: the
  // window schedules Pump() on its own thread.
  virtual void Wake() = 0;
  // A run has ended (the queue ran empty).
  virtual void RunEnded() {}
  // Shows an address in the browser pane (the start page).
  virtual void ShowAddress(const DString& /*address*/) {}
};

// The application object: root of absolute command paths.
class DApplication : public DObject {
 public:
  int32_t classId() const override { return 121; }
  void exchange(DExchange& ex) override;

  DAppInfo* info = nullptr;
  C_ProjectDoc* project = nullptr;
};

class AppGuiState : public GuiState {
 public:
  void BuildImages() override {}
  void ApplyGuiDefaults() override {}
  void BuildKeyBindings() override;
  void BuildMenuBar(MenuPopup& bar) override;
  void AddViewSelectors(MenuPopup& popup) override;
};

// What the command line asked for and what came of it.
enum class CommandLineAction {
  kNothing,       // no argument and no recent project to open
  kEmpty,         // "/empty"
  kOpenedRecent,  // no argument: the most recent project was opened
  kOpened,        // a project path
  kOpenFailed,
  kImported,      // path "/e"
  kImportFailed,  // the application closes
};

class EventRelay;

class AppSession {
 public:
  explicit AppSession(SessionUi& ui);
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // The start-up sequence; the hooks of ui create the windows. True when the
  // info file was read.
  bool Startup(std::vector<std::string> args);
  // After the window is shown: acts on the command line.
  CommandLineAction ActOnCommandLine();
  bool ExitRequested() const { return exitRequested_; }

  // The end: runs stopped (their nodes marked for a continue run), a
  // modified project saved without asking, both settings files written.
  void Shutdown();

  // Project operations.
  bool OpenProject(std::string_view path);
  // A new project saved at path (a ".orx" file; its folder is made).
  bool CreateProject(std::string_view path);
  bool SaveProject();
  C_ProjectDoc* Project() const { return documents_.Current(); }
  // Routes the project's node events to the views.
  void SetProjectListener(DProjectEvents* listener);

  // Runs: a research for url is added to the project (unless it has one)
  // and run with options.
  bool StartRun(std::string_view url, const CrawlRunOptions& options);
  // Ticks the queue on the calling (interface) thread for at most budgetMs;
  // true while the run goes on. Called from the window's event loop after
  // Wake().
  bool Pump(int budgetMs = 8);
  bool Running() const { return running_; }
  // Stops every job (nodes marked for a continue run); with wait, ticks the
  // queue until it has drained.
  void StopRuns(bool wait);
  // The progress figures; null without a run so far.
  CrawlProgress* Progress() const { return crawl_ ? &crawl_->progress : nullptr; }
  // Ticks the progress (rate ring, elapsed times): the 500 ms display timer.
  void TickProgress();

  // The node of the page an address shows, or null.
  DProjectNode* NodeForAddress(std::string_view address) const;

  DApplication app;
  DAppInfo appInfo;
  AppGuiState gui;
  GuiDescription description;
  SplitPaneManager panes;
  MenuPopup menuBar;
  AcceleratorTable keys;

 private:
  void ForgetCrawl();
  void EnsureCrawl();

  SessionUi& ui_;
  std::vector<std::string> args_;
  bool exitRequested_ = false;
  ProjectDocuments documents_;
  std::unique_ptr<EventRelay> relay_;
  SiteProjectEvents events_;
  DownloadQueue queue_;
  std::unique_ptr<SiteContext> site_;
  std::unique_ptr<SiteCrawl> writer_;
  std::unique_ptr<DCrawl> crawl_;
  bool running_ = false;
};
