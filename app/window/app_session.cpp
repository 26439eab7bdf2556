/*
 * Ties the window program to its project session. The application object persists the app info and
 * the open project through exchange, and the GUI state adds the program's key bindings, menu items
 * and view selector to the framework defaults. AppSession owns the session, runs GUI startup with
 * callbacks that create the panes before the settings are read, and then acts once on the command
 * line: it imports an archive, opens a project or the most recent file, or shows the start page.
 * At shutdown it stops any run, waiting a bounded time, and saves a modified project that has a
 * name.
 */
#include "app/window/app_session.h"

#include <chrono>
#include <filesystem>

#include "research/project_doc.h"
#include "site/open_node.h"
#include "storage/dexchange.h"
#include "ui/accelerator_bindings.h"
#include "ui/gui_startup.h"
#include "ui/info_file.h"
#include "ui/menu_app_additions.h"

namespace {
// The most a run is given to stop at the end of the program.
constexpr auto kStopWait = std::chrono::seconds(10);
}  // namespace

void DApplication::exchange(DExchange& ex) {
  // With no session attached, for example once AppSession's destructor has cleared it, nothing is
  // exchanged.
  if (!session) return;
  // Override objects, when set, are exchanged in place of the session's own app info and project;
  // the project part is skipped when no project is open.
  ex.Object(appInfoCommands ? *appInfoCommands : session->AppInfo(), kMaskPersist);
  if (C_ProjectDoc* project = session->Project())
    ex.Object(projectCommands ? *projectCommands : *project, kMaskPersist);
}

void AppGuiState::BuildKeyBindings() {
  if (!keyTable) return;
  AddFrameworkKeyBindings(*keyTable);
  AddApplicationKeyBindings(*keyTable);
}

void AppGuiState::BuildMenuBar(MenuPopup& bar) {
  GuiState::BuildMenuBar(bar);
  AddApplicationMenuItems(bar);
  // The recent-files anchor is taken only after the application menu items have been added.
  recentAnchor = ApplicationRecentAnchor();
}

void AppGuiState::AddViewSelectors(MenuPopup& popup) {
  GuiState::AddViewSelectors(popup);
  AddApplicationViewSelector(popup);
}

// The session gets the GUI state through the setup, and the application object keeps a non-owning
// pointer to the session, which the destructor clears before freeing it.
AppSession::AppSession(SessionUi& ui) : ui_(ui) {
  SessionSetup setup;
  setup.guiState = &gui;
  session_ = std::make_unique<ProjectSession>(ui, setup);
  app.session = session_.get();
  gui.paneManager = &panes;
  gui.keyTable = &keys;
}

AppSession::~AppSession() {
  app.session = nullptr;
  session_.reset();
}

bool AppSession::Startup(std::vector<std::string> args) {
  args_ = std::move(args);
  SessionStartup started;
  GuiStartupSteps steps;
  // The pane tree exists before the settings are read, so that reading the
  // GUI state fills its nodes; the session reads the info file and both
  // settings files in one go.
  steps.loadInfoFile = [&] {
    ui_.CreateWindows(panes);
    started = session_->Startup();
    if (!started.infoFileRead) ui_.InfoFileMissing(InfoFileNotFoundText());
    return started.infoFileRead;
  };
  steps.createWindows = [&] { ui_.TextsLoaded(); };
  // Reports the flag that loadInfoFile stored, so it depends on that step having run first.
  steps.readGuiState = [&] { return started.guiStateRead; };
  steps.nameMainPanes = [this] {
    const int32_t project = panes.FindPane(181);
    const int32_t bottom = panes.FindPane(182);
    // A pane that is not found leaves its pointer null rather than pointing at a wrong pane.
    gui.paneProject = project >= 0 ? &panes.Pane(project) : nullptr;
    gui.paneBottom = bottom >= 0 ? &panes.Pane(bottom) : nullptr;
  };
  steps.restorePlacement = [this](bool saved) { ui_.RestorePlacement(saved); };
  const DString path = GuiDescription::PathFor(session_->ProgramFolder().view(), "");
  const GuiStartupResult r = RunGuiStartup(gui, description, path.view(), menuBar, steps);
  // A GUI state written by a program without a window (orvalis-cli shares
  // the settings files) holds no tool bars: the window takes the default
  // ones then.
  if (gui.barLayout.bars.IsEmpty()) gui.ApplyDefaultBarLayout(description);
  ui_.SetWindowTitle(DString("Orvalis"));
  return r.infoFileRead;
}

CommandLineAction AppSession::ActOnCommandLine() {
  // Once an import has failed, later calls do nothing.
  if (exitRequested_) return CommandLineAction::kNothing;
  // "/e" as the second argument imports the archive named by the first, using the app info's zip
  // setting.
  if (args_.size() >= 2 && args_[1] == "/e") {
    const ZipImportResult r = session_->ImportArchive(args_[0], session_->AppInfo().zip, ui_);
    if (!r.done) {
      exitRequested_ = true;
      return CommandLineAction::kImportFailed;
    }
    return CommandLineAction::kImported;
  }
  // "/empty" alone returns at once, skipping the change of working folder and the start page.
  if (args_.size() == 1 && args_[0] == "/empty") return CommandLineAction::kEmpty;
  CommandLineAction action = CommandLineAction::kNothing;
  if (args_.empty()) {
    const DOptions& o = session_->Options();
    const RecentFileList& recent = session_->RecentFiles();
    // The first recent file is opened only when opening at start is enabled, not suppressed, and
    // the list is not empty.
    if (o.openRecentAtStart && !o.dontOpenRecent && recent.Size() > 0) {
      const DString first = recent.PathAt(0);
      action = OpenProject(first.view()) ? CommandLineAction::kOpenedRecent : CommandLineAction::kOpenFailed;
    }
  } else {
    // Only the first argument is opened; any further arguments are ignored.
    action = OpenProject(args_[0]) ? CommandLineAction::kOpened : CommandLineAction::kOpenFailed;
  }
  std::error_code ec;
  const std::string projects = session_->Options().projectsFolder.str();
  // Errors go to ec, so a missing or unusable projects folder leaves the working folder unchanged.
  if (!projects.empty() && std::filesystem::is_directory(projects, ec)) std::filesystem::current_path(projects, ec);
  // The start page is shown only when no project ended up open.
  if (!Project() && !session_->Options().startPage.IsEmpty()) ui_.ShowAddress(session_->Options().startPage);
  return action;
}

bool AppSession::OpenProject(std::string_view path) {
  return session_->OpenProject(path);
}

bool AppSession::CreateProject(std::string_view path) {
  std::error_code ec;
  // Parent folders are created first and their errors ignored; the result is false if either
  // creating the project or saving it fails.
  std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path(), ec);
  return session_->NewProject(path) && session_->SaveProject();
}

bool AppSession::StartRun(std::string_view url, const CrawlRunOptions& options) {
  if (!Project()) return false;
  DResearch* research = nullptr;
  // A research with exactly the same start address is reused; the loop does not stop early, so the
  // last match wins.
  for (DResearch* r : session_->Researches())
    if (r->startUrl.view() == url) research = r;
  if (!research) research = session_->AddResearch(url);
  if (!research) return false;
  return session_->StartRun({research}, options);
}

DProjectNode* AppSession::NodeForAddress(std::string_view address) const {
  return Project() ? ::NodeForAddress(*Project(), address) : nullptr;
}

void AppSession::Shutdown() {
  // The run is ticked until it ends or kStopWait expires, waiting up to 100 ms between ticks.
  if (session_->RunActive()) {
    session_->StopRun();
    const auto end = std::chrono::steady_clock::now() + kStopWait;
    while (session_->TickRun() && std::chrono::steady_clock::now() < end)
      session_->WaitForRun(std::chrono::milliseconds(100));
  }
  // Only a modified project that already has a file name is saved; an untitled one is left
  // unsaved.
  if (C_ProjectDoc* doc = Project(); doc && doc->modified && !doc->untitled) session_->SaveProject();
  session_->Shutdown();
}
