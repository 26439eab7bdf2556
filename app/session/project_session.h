// ProjectSession: the one object a front end holds while the program runs.
// The command-line tool and the window are thin programs over it; it holds
// no user-interface toolkit.
//
// It does the core's part of the start-up (program folder, info file, the
// two settings files from the configuration folder, the start counter, the
// character and scanner tables) and of the shutdown (both settings files
// written, each through a temporary file); applies the options where they
// act (user agent, proxy, synchronous mode; the projects folder and the ZIP
// options for export and import);
// keeps the current project through ProjectDocuments (new, open, save, save
// as, close; the recent-file list in the GUI state); runs the crawl on the
// project's nodes with the run options of the settings, writes the map pages
// and keeps the progress figures; exports and imports archives.
//
// Threads. Every call is made on one thread, the host's (user-interface)
// thread, and every object the session hands out is touched there only. The
// download workers call SessionHost::WakeUp() from their own threads; the
// host answers by calling TickRun() on its thread (a Qt window posts a
// queued call; a terminal host sleeps in WaitForRun()). Nothing polls.
//
// Typical host loop without a toolkit:
//
//   ProjectSession s(host);
//   s.Startup();
//   s.OpenProject(path);
//   const std::vector<DResearch*> rs = s.Researches();
//   s.StartRun(std::vector<DProjectNode*>(rs.begin(), rs.end()), s.RunOptions());
//   while (s.TickRun()) s.WaitForRun(std::chrono::milliseconds(500));
//   s.SaveProject();
//   s.Shutdown();
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "research/progress.h"
#include "research/run_options.h"
#include "site/page_state.h"
#include "site/project_io.h"
#include "site/project_zip.h"
#include "storage/app_info.h"
#include "storage/zip_import.h"

class C_ProjectDoc;
class DProjectEvents;
class DProjectNode;
class DResearch;
class GuiState;
class RecentFileList;
class SiteContext;
class ZipProgress;

// What the front end does for the session. Every call comes on the host's
// thread except WakeUp(). The defaults suit a program without dialogs: no
// open dialog, a save keeps the document's path, questions are answered
// yes, messages are dropped.
class SessionHost {
 public:
  virtual ~SessionHost() = default;

  // The open dialog (empty: cancelled) and the save dialog on the given path.
  virtual DString AskOpenPath(const DString& /*folder*/) { return DString(); }
  virtual DString AskSavePath(const DString& path) { return path; }
  // A yes/no question with the message-table entry's text.
  virtual bool AskYesNo(int32_t /*message*/) { return true; }
  // A message box: the message-table entry and the full text.
  virtual void ShowMessage(int32_t /*entry*/, const DString& /*text*/) {}

  // The current project changed (new, open, import, close; null when none):
  // the views show it.
  virtual void DocumentChanged(C_ProjectDoc* /*doc*/) {}
  virtual void SetWindowTitle(const DString& /*title*/) {}
  // The recent-file list or the menus changed.
  virtual void RefreshMenus() {}
  // Listener for changes of the project tree (views); may be null. Asked
  // whenever a project becomes current.
  virtual DProjectEvents* ProjectEvents() { return nullptr; }

  // Any thread: a run has something for TickRun(). Must not block; a window
  // posts an event to its loop. Not needed by hosts that wait in WaitForRun().
  virtual void WakeUp() {}
  // About every 500 ms of a run and once at its end, on the host's thread.
  virtual void RunProgress(const CrawlProgress& /*progress*/) {}
  // The run has ended: complete (the queue ran empty) or stopped.
  virtual void RunEnded(bool /*complete*/) {}
};

// Where the session finds its files. Empty fields take the defaults.
// The support files (info file, "Unicodes.txt", "WebRes") are read from the
// folder of the running program.
struct SessionSetup {
  // The folder of the settings files; default: ConfigFolder()
  // ($ORVALIS_CONFIG_DIR, else $XDG_CONFIG_HOME/orvalis, else
  // ~/.config/orvalis).
  DString configFolder;
  // The GUI state of the window (its own subclass); null: the session keeps
  // a plain one (program without a window). Not owned.
  GuiState* guiState = nullptr;
};

// What the start-up found.
struct SessionStartup {
  bool infoFileRead = false;  // false: the host may show InfoFileNotFoundText()
  bool settingsRead = false;  // ".set" was read (else the defaults)
  bool guiStateRead = false;  // ".set2" was read (else the GUI defaults)
};

class ProjectSession {
 public:
  explicit ProjectSession(SessionHost& host, SessionSetup setup = {});
  // Stops a run still going; does not write the settings (call Shutdown()).
  ~ProjectSession();
  ProjectSession(const ProjectSession&) = delete;
  ProjectSession& operator=(const ProjectSession&) = delete;

  // ---- start-up and shutdown ----

  // The start-up sequence: URL and HTML tables, program folder, internet
  // session, info file, ".set" into AppInfo(), ".set2" into Gui(), start
  // counter, character table for local file names, entity table; then the
  // options are applied. Once per session. A window runs it as the settings
  // step of its own GUI start-up and applies the GUI defaults itself when
  // guiStateRead is false; the session calls no GUI-state hook. From here
  // on the recent-file entries of the GUI state (command 159) open their
  // project through this session.
  SessionStartup Startup();
  // Closes the project and writes both settings files. False when the
  // project did not agree to close (nothing is written then; the host may
  // ask again) or when either file could not be written (nothing is shown).
  // After a successful shutdown the session holds no project and runs
  // nothing.
  bool Shutdown();
  // Number of starts of this session (1 after Startup()).
  int32_t StartCount() const { return startCount_; }
  const DString& ProgramFolder() const { return programFolder_; }
  // Full paths of the two settings files.
  DString SettingsPath() const;
  DString GuiStatePath() const;

  // ---- options ----

  DAppInfo& AppInfo() { return appInfo_; }
  DOptions& Options() { return appInfo_.options; }
  GuiState& Gui() { return *gui_; }
  const RecentFileList& RecentFiles() const;
  // Hands the options to where they act: the user agent to the next
  // request, the proxy to the internet session, the download mode to the
  // queue. The projects folder is not made the current directory here (a
  // command-line host resolves its arguments against its own); the window
  // does that after acting on its command line. Called by Startup() and by the setters below; call it after changing
  // Options() directly.
  void ApplyOptions();
  void SetUserAgent(std::string_view text);
  // Proxy switch, host, port and bypass list; 0 when taken, else the
  // message-table entry of the refused port (the old values stay).
  int32_t SetProxy(bool useProxy, std::string_view host, int32_t port, std::string_view bypass);
  // True: transfers on worker threads; false: synchronous.
  void SetThreadedDownloads(bool threaded);
  // 0 when taken, else the message-table entry (folder does not exist).
  int32_t SetProjectsFolder(std::string_view folder);
  // The run options of the settings (class 1140) as the crawl takes them,
  // and back.
  CrawlRunOptions RunOptions() const;
  void SetRunOptions(const CrawlRunOptions& options);

  // ---- the project ----

  ProjectDocuments& Documents() { return *documents_; }
  // The current project, or null.
  C_ProjectDoc* Project() const;
  // The site writer's view of the current project, or null.
  SiteContext* Site() { return site_.get(); }
  // A new project made current. With a path it is the project's file (not
  // written until saved), so the run can write its local copy beside it.
  bool NewProject(std::string_view path = {});
  // Empty path: the host's open dialog. On success the path goes to the
  // top of the recent-file list; on failure the previous project stays and
  // the path leaves the list.
  bool OpenProject(std::string_view path = {});
  // Saves to the project's path (asks when untitled, or with saveAs).
  bool SaveProject(bool saveAs = false);
  // Saves under a new path without asking.
  bool SaveProjectAs(std::string_view path);
  // Stops a run of the project (it may close) and closes it.
  bool CloseProject();
  // The project's researches, in tree order.
  std::vector<DResearch*> Researches() const;
  // Adds a research for url to the current project (its name is the url).
  DResearch* AddResearch(std::string_view url);
  // Writes the overview and research pages of the current project.
  void WriteMapPages();

  // The tree of the current project as lines, in tree order: researches and
  // page nodes with the state of their page's local copy.
  struct TreeLine {
    int32_t depth = 0;
    bool research = false;  // else a page node
    int32_t id = 0;         // node number
    DString address;        // start address, or the page's final address
    PageState state = PageState::None;
  };
  std::vector<TreeLine> TreeLines() const;
  // The state of every local file a page of the project stands for, each
  // file counted once: counts by state.
  struct FileTally {
    int32_t byState[7] = {};
    int32_t Count(PageState s) const { return byState[int(s)]; }
  };
  FileTally CountLocalFiles() const;

  // ---- runs ----

  // Starts (modes 0, 1, 2, 4) or updates (mode 3) a run from the nodes,
  // under one run number. False when there is no project or no node.
  bool StartRun(const std::vector<DProjectNode*>& nodes, const CrawlRunOptions& options);
  // The same with the run options of the settings.
  bool StartRun(DProjectNode& node);
  // Stops every job of the run; they end on the next ticks.
  void StopRun();
  // Stops the jobs of a node's subtree.
  void StopNode(DProjectNode& node);
  bool RunActive() const;
  // One pass of the host loop: steps the jobs that have results (for at
  // most about 20 ms; when more is left it calls WakeUp() again), reports
  // the progress every 500 ms, and when the run has ended writes the map
  // pages (unless switched off) and calls RunEnded(). True while the run
  // goes on.
  bool TickRun();
  // Sleeps until the run has something for TickRun(), at most timeout.
  void WaitForRun(std::chrono::milliseconds timeout);
  // Any thread, while a run exists: WaitForRun() returns at once (a
  // terminal host's signal thread wakes its loop this way).
  void WakeRunWaiter();
  // Terminal hosts: ticks and waits until the run ends or the deadline
  // passes (then the run is stopped and drained). True when it ran empty.
  bool RunUntilIdle(std::chrono::steady_clock::time_point deadline =
                        std::chrono::steady_clock::time_point::max());
  // Nodes of the subtree marked for a continue run (flag 0x100): what a
  // run stopped before its end left to do.
  int32_t CountUnfinished(DProjectNode& node) const;
  // The progress figures of the current (or last) run; null before one.
  const CrawlProgress* Progress() const;
  // A user agent for the runs of this session only (a command line's);
  // empty: the one of the settings, which stays as it is.
  DString runUserAgent;
  // Write the map pages when a run ends (default true).
  bool writeMapPagesAfterRun = true;

  // ---- export and import ----

  // Packs the current project into options.archivePath (when empty: the
  // projects folder + short name + ".zip"). Stored ZIP options by default.
  ZipExportResult ExportProject(const DZipOptions& options, ZipProgress* progress = nullptr);
  // The number of files an export with these options will try to pack.
  int32_t CountExportFiles(const DZipOptions& options) const;
  // Unpacks an archive into a folder below baseFolder (empty: the projects
  // folder), or the target the UI confirms, and opens its project as the
  // current one (when options.openAfterImport is set).
  ZipImportResult ImportArchive(std::string_view archivePath, DZipOptions& options, ZipImportUi& ui,
                                std::string_view baseFolder = {});

 private:
  class DocumentBridge;
  class RunState;

  void ProjectChanged();
  void EndRun(bool complete);

  SessionHost& host_;
  SessionSetup setup_;
  DString programFolder_;
  DString configFolder_;
  int32_t startCount_ = 0;
  bool started_ = false;
  bool shutDown_ = false;

  DAppInfo appInfo_;
  std::unique_ptr<GuiState> ownGui_;
  GuiState* gui_ = nullptr;
  std::unique_ptr<DocumentBridge> bridge_;
  std::unique_ptr<ProjectDocuments> documents_;
  std::unique_ptr<DProjectEvents> events_;
  std::unique_ptr<SiteContext> site_;
  std::unique_ptr<RunState> run_;
};
