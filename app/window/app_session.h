// AppSession: the window's side of the program without a toolkit: the
// project session, the application object at the root of command paths, the
// GUI state with the split-pane manager, menu bar and key bindings, the
// framework's start-up around the session's, and the command line.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/session/project_session.h"
#include "ui/accelerator_table.h"
#include "ui/gui_description.h"
#include "ui/gui_state.h"
#include "ui/menu_element.h"
#include "ui/pane_manager.h"

// What the session asks of the window besides the project session's host
// calls: the import dialog and the start-up steps that need windows.
class SessionUi : public SessionHost, public ZipImportUi {
 public:
  void ShowMessage(int32_t entry, const DString& text) override = 0;
  // The "InfoFile not found" box.
  virtual void InfoFileMissing(const char* text) = 0;
  // Creates the pane windows and builds the default pane tree in panes.
  virtual void CreateWindows(SplitPaneManager& panes) = 0;
  // The message table is read: captions and headings.
  virtual void TextsLoaded() {}
  // Window placement: the saved one when the GUI state was read.
  virtual void RestorePlacement(bool saved) = 0;
  // Shows an address in the browser pane (the start page).
  virtual void ShowAddress(const DString& /*address*/) {}
};

// The application object: root of absolute command paths.
class DApplication : public DObject {
 public:
  int32_t classId() const override { return 121; }
  void exchange(DExchange& ex) override;

  // The current project is asked for on every walk: it changes (and goes)
  // inside the session's own calls.
  ProjectSession* session = nullptr;
  // Stand-ins in the command paths for the application info object and the
  // project (they answer the application's commands); null = the objects
  // themselves.
  DObject* appInfoCommands = nullptr;
  DObject* projectCommands = nullptr;
};

class AppGuiState : public GuiState {
 public:
  void BuildImages() override {}
  // The pane tree is built before the settings are read (reading fills its
  // nodes); nothing is left to do here.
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

class AppSession {
 public:
  explicit AppSession(SessionUi& ui);
  ~AppSession();
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // The start-up sequence; true when the info file was read.
  bool Startup(std::vector<std::string> args);
  // After the window is shown: acts on the command line.
  CommandLineAction ActOnCommandLine();
  bool ExitRequested() const { return exitRequested_; }
  // The end: runs stopped (their nodes marked for a continue run), a
  // modified project saved without asking, both settings files written.
  void Shutdown();

  ProjectSession& project() { return *session_; }
  C_ProjectDoc* Project() const { return session_->Project(); }
  bool OpenProject(std::string_view path);
  // A new project saved at path (a ".orx" file; its folder is made).
  bool CreateProject(std::string_view path);
  // A research for url (unless the project has one) run with options.
  bool StartRun(std::string_view url, const CrawlRunOptions& options);
  bool Running() const { return session_->RunActive(); }
  // The node of the page an address shows, or null.
  DProjectNode* NodeForAddress(std::string_view address) const;

  DApplication app;
  AppGuiState gui;
  GuiDescription description;
  SplitPaneManager panes;
  MenuPopup menuBar;
  AcceleratorTable keys;

 private:
  SessionUi& ui_;
  std::unique_ptr<ProjectSession> session_;
  std::vector<std::string> args_;
  bool exitRequested_ = false;
};
