// MainWindow: the program's window: the panes (project tree, browser view,
// download list), menu bar, tool bars and status bar around one AppSession.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/window/app_session.h"
#include "app/window/window_dialogs.h"
#include "ui/qt/browser_view.h"
#include "ui/qt/command_actions.h"
#include "ui/qt/download_list.h"
#include "ui/qt/file_url_guard.h"
#include "ui/qt/pane_widget.h"
#include "ui/qt/qt_tool_bar_host.h"
#include "ui/qt/research_tree_model.h"

// Pane ids of the main window's views.
enum WindowPaneId : int32_t {
  kPaneTree = 127,
  kPaneView2 = 128,
  kPaneView3 = 129,
  kPaneBrowser = 214,
  kPaneMain = 215,
  kPaneDownloads = 1056,
  kPaneMessages = 130,
};

// Passes the project's node events on to the tree model once it exists (the
// session takes its listener when it is made, before the views are).
class EventRelay : public DProjectEvents {
 public:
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

class MainWindow : public QMainWindow, public SessionUi {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up sequence with the process's arguments (without the
  // program's name).
  void Start(const std::vector<std::string>& args);
  // After the window is shown: the command line.
  CommandLineAction ActOnCommandLine();

  AppSession& session() { return *session_; }
  BrowserView* browser() const { return browser_; }
  QTreeView* tree() const { return tree_; }
  ResearchTreeModel* treeModel() const { return model_; }
  DownloadList* downloads() const { return downloads_; }
  PaneWidget* panes() const { return panes_; }
  CommandActions& actions() { return *actions_; }
  QString StatusBarText() const { return rate_->text(); }
  // Texts of the message boxes shown so far.
  const QStringList& Messages() const { return messages_; }
  // Dialogs are answered without showing them (yes, no file chosen) and
  // messages go to stderr: for tests and scripted runs.
  static bool quietDialogs;

  // Opens a node's page in the browser view.
  void OpenNodeInView(DProjectNode& node);
  // Selects the node's row (the current selection follows).
  void SelectNode(DProjectNode* node);

  // The session's host.
  DString AskOpenPath(const DString& folder) override;
  DString AskSavePath(const DString& path) override;
  bool AskYesNo(int32_t message) override;
  bool AskYesNoText(const QString& text);
  // Steps the text search from the event loop until it ends.
  void StartSearchSteps();
  void SetStatusLine(const QString& text);
  QTreeWidget* searchResults() const { return results_; }
  AppCommandContext& commands() { return *commandContext_; }
  // The dialogs of the application's commands.
  WindowDialogs& commandDialogs() { return *dialogs_; }
  void ShowMessage(int32_t entry, const DString& text) override;
  void DocumentChanged(C_ProjectDoc* doc) override;
  void SetWindowTitle(const DString& title) override;
  void RefreshMenus() override;
  DProjectEvents* ProjectEvents() override { return &relay_; }
  void WakeUp() override;
  void RunProgress(const CrawlProgress& progress) override;
  void RunEnded(bool complete) override;
  // The window's own start-up steps and dialogs.
  bool ConfirmImport(DZipOptions& options) override;
  void InfoFileMissing(const char* text) override;
  void CreateWindows(SplitPaneManager& panes) override;
  void TextsLoaded() override;
  void RestorePlacement(bool saved) override;
  void ShowAddress(const DString& address) override;

 public slots:
  // Ticks the run (posted by WakeUp from a worker thread, and by the 500 ms
  // display tick, which keeps the elapsed times and the rate moving).
  void Pump();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildBars();
  void StartProgressDisplay();
  void AfterCommand();
  void TreeContextMenu(const QPoint& pos);
  void PageShown(const QString& canonicalAddress);
  void UpdateGuard();
  // The session drops a closed project before it tells the window: the
  // views and the selection leave it at the first call that follows.
  void FollowDocument();

  EventRelay relay_;
  std::unique_ptr<AppSession> session_;
  std::unique_ptr<CommandActions> actions_;
  std::unique_ptr<WindowDialogs> dialogs_;
  std::unique_ptr<AppCommandContext> commandContext_;
  std::unique_ptr<AppInfoCommands> appInfoCommands_;
  std::unique_ptr<ProjectCommands> projectCommands_;
  std::unique_ptr<NodeCommands> nodeCommands_;
  std::unique_ptr<QtToolBarHost> barHost_;
  std::unique_ptr<KeyBindingFilter> keyFilter_;
  PaneWidget* panes_ = nullptr;
  BrowserView* browser_ = nullptr;
  FileUrlGuard* guard_ = nullptr;
  QTreeView* tree_ = nullptr;
  ResearchTreeModel* model_ = nullptr;
  DownloadList* downloads_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QTimer searchTimer_;
  void SearchTick();
  void ShowResultRows();
  void OpenResultRow(QTreeWidgetItem* item);
  class QPlainTextEdit* messages_view_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QLabel* rate_ = nullptr;
  QLabel* spinner_ = nullptr;
  QTimer progressTimer_;
  QTimer spinTimer_;
  int spinStep_ = 0;
  std::atomic<bool> wakePending_{false};
  bool shutDown_ = false;
  QStringList messages_;
};
