// MainWindow: the program's window: the panes (project tree, browser view,
// download list), menu bar, tool bars and status bar around one AppSession.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/app_session.h"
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

  // SessionUi.
  DString AskOpenPath(const DString& folder) override;
  DString AskSavePath(const DString& path) override;
  bool AskYesNo(int32_t message) override;
  void ShowMessage(int32_t entry, const DString& text) override;
  bool DownloadsRunning() override { return session_ && session_->Running(); }
  bool StopDownloadsAndWait() override;
  void SetWindowTitle(const DString& title) override { setWindowTitle(QString::fromUtf8(title.c_str())); }
  void AddRecentFile(const DString& path) override;
  void RemoveRecentFile(const DString& path) override;
  void RefreshMenus() override { actions_->UpdateAll(); }
  void DocumentShown(C_ProjectDoc& doc) override;
  bool ConfirmImport(DZipOptions& options) override;
  void InfoFileMissing(const char* text) override;
  void CreateWindows(SplitPaneManager& panes) override;
  void RestorePlacement(bool saved) override;
  void Wake() override;
  void RunEnded() override;
  void ShowAddress(const DString& address) override;

 public slots:
  // Ticks the download queue (posted by Wake from a worker thread).
  void Pump();
  // The 500 ms display tick: download list, rate, status line.
  void RefreshProgress();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildBars();
  void AfterCommand();
  void TreeContextMenu(const QPoint& pos);
  void PageShown(const QString& canonicalAddress);
  void UpdateGuard();

  std::unique_ptr<AppSession> session_;
  std::unique_ptr<CommandActions> actions_;
  std::unique_ptr<QtToolBarHost> barHost_;
  std::unique_ptr<KeyBindingFilter> keyFilter_;
  PaneWidget* panes_ = nullptr;
  BrowserView* browser_ = nullptr;
  FileUrlGuard* guard_ = nullptr;
  QTreeView* tree_ = nullptr;
  ResearchTreeModel* model_ = nullptr;
  DownloadList* downloads_ = nullptr;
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
