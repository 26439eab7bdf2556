/*
 * Builds the window around one AppSession and answers the session's host calls: dialogs, messages,
 * document changes and run progress. The constructor makes the command objects and status-bar
 * labels; Start runs the session's start-up, during which CreateWindows builds the panes, tree
 * model and browser, then adds the menu bar and an application-wide key filter. Runs are driven
 * from the event loop: WakeUp, from a worker thread, posts Pump, which ticks the run and starts
 * the 500 ms progress timer and spinner until RunEnded stops them. SetWindowTitle, DocumentChanged
 * and RefreshMenus each run FollowDocument first, which keeps the tree, the focus manager's paths
 * and nodeCommands_ on the current project.
 */
#include "app/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QWebEngineProfile>
#include <cstdio>

#include "base/message_table.h"
#include "platform/program_folder.h"
#include "research/progress.h"
#include "site/open_node.h"
#include "ui/entity_table.h"
#include "ui/focus_manager.h"
#include "ui/menu_app_additions.h"
#include "ui/pane_default_tree.h"
#include "ui/qt/tabbed_window.h"
#include "app/window/standard_fonts.h"

bool MainWindow::quietDialogs = false;

namespace {

// While a run's display is on, Pump runs every 500 ms; the spinner shows a new frame every 150 ms,
// so its four frames turn once in 600 ms.
constexpr int kProgressTickMs = 500;
constexpr int kSpinTickMs = 150;
// Text of the browser view's button.
constexpr int32_t kMsgGoButton = 515;

QString Text(const DString& s) { return QString::fromUtf8(s.c_str()); }
DString Bytes(const QString& s) { return DString(s.toUtf8().toStdString()); }

// Falls back to the given text whenever the global message table has no text for number.
QString Message(int32_t number, const char* fallback) {
  const DString& t = DMessageTable::Global().Text(number);
  return t.IsEmpty() ? QString::fromUtf8(fallback) : Text(t);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), session_(std::make_unique<AppSession>(*this)), actions_(std::make_unique<CommandActions>()) {
  actions_->afterCommand = [this] { AfterCommand(); };
  barHost_ = std::make_unique<QtToolBarHost>(*this, *actions_);
  session_->gui.barHost = barHost_.get();
  FocusManager::Instance().SetApplication(&session_->app);
  dialogs_ = std::make_unique<WindowDialogs>(*this);
  commandContext_ = std::make_unique<AppCommandContext>(session_->project(), *dialogs_);
  // tree_ and model_ stay null until CreateWindows runs, so before that the command context sees
  // no current node.
  commandContext_->currentNode = [this]() -> DProjectNode* {
    return tree_ && model_ ? model_->NodeAt(tree_->currentIndex()) : nullptr;
  };
  appInfoCommands_ = std::make_unique<AppInfoCommands>(*commandContext_);
  projectCommands_ = std::make_unique<ProjectCommands>(*commandContext_);
  session_->app.appInfoCommands = appInfoCommands_.get();
  session_->app.projectCommands = projectCommands_.get();
  nodeCommands_ = std::make_unique<NodeCommands>(*commandContext_);

  // The labels are parented to the window, so Qt deletes them with it.
  statusLine_ = new QLabel(this);
  rate_ = new QLabel(this);
  spinner_ = new QLabel(this);
  spinner_->setFixedWidth(18);
  statusBar()->addWidget(statusLine_, 1);
  statusBar()->addPermanentWidget(rate_);
  statusBar()->addPermanentWidget(spinner_);
  progressTimer_.setInterval(kProgressTickMs);
  connect(&progressTimer_, &QTimer::timeout, this, &MainWindow::Pump);
  spinTimer_.setInterval(kSpinTickMs);
  connect(&spinTimer_, &QTimer::timeout, this, [this] {
    static const char* const kFrames[] = {"◐", "◓", "◑", "◒"};
    spinner_->setText(QString::fromUtf8(kFrames[spinStep_++ % 4]));
  });
}

MainWindow::~MainWindow() {
  relay_.target = nullptr;
  // The selection and context paths point into this window's objects.
  if (FocusManager::Instance().Application() == &session_->app) FocusManager::Instance().Reset();
  session_->gui.barHost = nullptr;
  session_->app.appInfoCommands = nullptr;
  session_->app.projectCommands = nullptr;
}

// The key filter is installed on the application object, so bindings act whichever widget has
// focus; like menu actions, each bound command ends in AfterCommand.
void MainWindow::Start(const std::vector<std::string>& args) {
  session_->Startup(args);
  // Until a run reports, the rate label shows the status text of a fresh CrawlProgress.
  rate_->setText(Text(CrawlProgress().StatusBarText()).trimmed());
  BuildBars();
  keyFilter_ = std::make_unique<KeyBindingFilter>(session_->keys);
  keyFilter_->afterCommand = [this] { AfterCommand(); };
  qApp->installEventFilter(keyFilter_.get());
}

CommandLineAction MainWindow::ActOnCommandLine() {
  const CommandLineAction a = session_->ActOnCommandLine();
  // The close is queued: it happens once control is back in the event loop, after this method and
  // its caller have finished.
  if (session_->ExitRequested()) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  actions_->UpdateAll();
  return a;
}

void MainWindow::BuildBars() {
  actions_->BuildMenuBar(*menuBar(), session_->menuBar);
}

// After each command the tool bars' visibility follows the GUI state's bar layout and the panes
// repaint.
void MainWindow::AfterCommand() {
  std::vector<const ToolBar*> bars;
  for (const auto& b : session_->gui.barLayout.bars) bars.push_back(b.get());
  barHost_->SyncVisibility(bars);
  panes_->update();
}

// Each view is registered with the pane widget under its id; BuildDefaultPaneTree then arranges
// those ids into the default tree.
void MainWindow::CreateWindows(SplitPaneManager& manager) {
  panes_ = new PaneWidget(manager, this);
  setCentralWidget(panes_);

  browser_ = new BrowserView(QString());
  // The guard intercepts URL requests of the browser's profile; UpdateGuard gives it the folders
  // it allows.
  guard_ = new FileUrlGuard(browser_);
  browser_->web()->page()->profile()->setUrlRequestInterceptor(guard_);
  UpdateGuard();
  connect(browser_, &BrowserView::documentComplete, this, &MainWindow::PageShown);
  connect(browser_, &BrowserView::statusText, this, [this](const QString& t) { statusLine_->setText(t); });

  model_ = new ResearchTreeModel(this);
  // From here the project's node events reach the model through relay_.
  relay_.target = model_;
  tree_ = new QTreeView;
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  tree_->setUniformRowHeights(true);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Activating a row or clicking it both show the row's node in the browser view.
  connect(tree_, &QTreeView::activated, this, [this](const QModelIndex& i) {
    if (DProjectNode* n = model_->NodeAt(i)) OpenNodeInView(*n);
  });
  connect(tree_, &QTreeView::clicked, this, [this](const QModelIndex& i) {
    if (DProjectNode* n = model_->NodeAt(i)) OpenNodeInView(*n);
  });
  // An invalid index leaves the previous selection path in place; the actions are updated either
  // way.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
    // The selection addresses the node through its command stand-in.
    if (DProjectNode* n = i.isValid() ? model_->NodeAt(i) : nullptr) {
      nodeCommands_->node = n;
      FocusManager::Instance().SetSelection(ObjectPath::ForObject(*nodeCommands_));
    }
    actions_->UpdateAll();
  });
  connect(tree_, &QWidget::customContextMenuRequested, this, &MainWindow::TreeContextMenu);
  // A selection or context path must not outlive its node.
  auto forget = [this] {
    nodeCommands_->node = nullptr;
    FocusManager::Instance().SetSelection(ObjectPath());
    FocusManager::Instance().SetContext(ObjectPath());
  };
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, forget);

  downloads_ = new DownloadList;
  messages_view_ = new QPlainTextEdit;
  messages_view_->setReadOnly(true);
  messages_view_->setObjectName("messages");
  auto* bottom = new TabbedWindow;
  bottom->AddWindow(downloads_, tr("Downloads"));
  bottom->AddWindow(messages_view_, tr("Meldungen"));
  // The result list of the text search (class 1190).
  results_ = new QTreeWidget;
  results_->setObjectName("searchResults");
  results_->setRootIsDecorated(false);
  // Columns, widths, alignment and headings all come from kSearchResultColumns, headings through
  // the message table.
  results_->setColumnCount(int(kSearchResultColumns.size()));
  QStringList headings;
  for (const SearchResultColumn& c : kSearchResultColumns)
    headings << Text(DMessageTable::Global().Text(c.heading));
  results_->setHeaderLabels(headings);
  for (size_t c = 0; c < kSearchResultColumns.size(); ++c) {
    results_->setColumnWidth(int(c), kSearchResultColumns[c].width);
    if (kSearchResultColumns[c].rightAligned)
      results_->headerItem()->setTextAlignment(int(c), Qt::AlignRight | Qt::AlignVCenter);
  }
  connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* i, int) { OpenResultRow(i); });
  connect(results_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i, int) { OpenResultRow(i); });
  bottom->AddWindow(results_, tr("Suche"));
  // A zero interval fires on every turn of the event loop until SearchTick stops the timer.
  searchTimer_.setInterval(0);
  connect(&searchTimer_, &QTimer::timeout, this, &MainWindow::SearchTick);

  DefaultPaneWindows w;
  w.mainContainerId = kPaneMain;
  w.browser = panes_->AddWindow(kPaneBrowser, browser_);
  // Only the tree is a real view here; the two other project views and the messages pane are
  // placeholder widgets.
  w.projectViews = {panes_->AddWindow(kPaneTree, tree_), panes_->AddWindow(kPaneView2, new QWidget),
                    panes_->AddWindow(kPaneView3, new QWidget)};
  w.bottomViews = {panes_->AddWindow(kPaneDownloads, bottom), panes_->AddWindow(kPaneMessages, new QWidget)};
  // The views that later parts of the program fill start hidden.
  w.hiddenPaneIds = {kPaneView2, kPaneView3, kPaneMessages};
  // Laid out at the default window size: the layout at a size too small for
  // the panes would turn the default weights into equal ones.
  manager.SetClientSize(1100, 700);
  BuildDefaultPaneTree(manager, w);
  // The caption font of the standard fonts (the interface's base size is
  // the application font's pixel height plus the 7 the font takes off).
  const QFontInfo base(QApplication::font());
  // With a 13-pixel application font, Make gets 20 and index 3 supplies the caption font.
  panes_->SetCaptionFont(StandardFonts::Make(base.pixelSize() + 7).fonts[3]);
  panes_->SetCaption(kPaneTree, tr("Projekt"));
  panes_->SetCaption(kPaneDownloads, tr("Downloads"));
}

void MainWindow::TextsLoaded() {
  browser_->goButton()->setText(Message(kMsgGoButton, "Los"));
  downloads_->SetHeadings();
}

// placement holds left, top, right, bottom; a saved one is used only if at least 200 by 150, so
// {100,50,1300,850} gives 1200×800 at (100,50) while {0,0,150,100} falls back to 1100×760.
// Maximizing after setGeometry keeps the restored size as the normal geometry.
void MainWindow::RestorePlacement(bool saved) {
  const int32_t* p = session_->gui.placement;
  if (saved && p[2] - p[0] >= 200 && p[3] - p[1] >= 150) {
    setGeometry(p[0], p[1], p[2] - p[0], p[3] - p[1]);
    if (session_->gui.maximized) setWindowState(Qt::WindowMaximized);
  } else {
    resize(1100, 760);
  }
}

// The program folder is always allowed; the project folder is added with backslashes turned into
// slashes, and only when not empty.
void MainWindow::UpdateGuard() {
  QStringList allowed{Text(ProgramFolder())};
  if (C_ProjectDoc* doc = session_->Project()) {
    QString folder = Text(doc->ProjectFolder()).replace('\\', '/');
    if (!folder.isEmpty()) allowed << folder;
  }
  guard_->SetAllowedFolders(allowed);
}

// Returns at once when the model already shows the current project, so the callers can run it on
// every call.
void MainWindow::FollowDocument() {
  if (!model_ || model_->Document() == session_->Project()) return;
  model_->SetDocument(session_->Project());
  commandContext_->search.Forget();
  searchTimer_.stop();
  if (results_) results_->clear();
  // Until a row is chosen the selection is the project's root folder.
  nodeCommands_->node = session_->Project() ? &session_->Project()->Root() : nullptr;
  FocusManager::Instance().SetSelection(nodeCommands_->node ? ObjectPath::ForObject(*nodeCommands_) : ObjectPath());
  FocusManager::Instance().SetContext(ObjectPath());
  UpdateGuard();
}

void MainWindow::SetWindowTitle(const DString& title) {
  FollowDocument();
  setWindowTitle(QString::fromUtf8(title.c_str()));
}

// A null project leaves the browser on a blank page.
void MainWindow::DocumentChanged(C_ProjectDoc* current) {
  FollowDocument();
  actions_->UpdateAll();
  if (!current) {
    browser_->Navigate("about:blank");
    return;
  }
  C_ProjectDoc& doc = *current;
  // Researches start expanded down to the pages below their start page.
  for (int r = 0; r < model_->rowCount(); ++r) tree_->expandRecursively(model_->index(r, 0), 1);
  const QString folder = QDir::cleanPath(Text(doc.ProjectFolder()).replace('\\', '/'));
  // For folder "C:\P\Demo" and short name "Demo" this is "C:/P/Demo/Demo.htm", shown only if the
  // file exists.
  const QString overview = folder + "/" + Text(doc.ShortName()) + ".htm";
  if (!folder.isEmpty() && QFileInfo::exists(overview)) browser_->Navigate(QUrl::fromLocalFile(overview).toString());
  actions_->UpdateAll();
}

// Only link nodes of an open project are shown; OpenNode decides whether the browser navigates or
// gets HTML with a base address. NodeChanged afterwards makes the row redraw with any change
// OpenNode made to the node.
void MainWindow::OpenNodeInView(DProjectNode& node) {
  C_ProjectDoc* doc = session_->Project();
  DLinkNode* link = node.AsLink();
  if (!doc || !link) return;
  ViewOptions options;
  options.localView = true;
  const NodeView v = OpenNode(*doc, *link, options);
  switch (v.kind) {
    case NodeView::Kind::Address:
    case NodeView::Kind::Frameset: browser_->Navigate(Text(v.address)); break;
    case NodeView::Kind::Html: browser_->ShowHtml(Text(v.html), Text(v.address)); break;
    case NodeView::Kind::None: break;
  }
  model_->NodeChanged(node);
}

// Nodes without a row are ignored; making the row current fires the tree's currentChanged handler,
// which sets the selection path.
void MainWindow::SelectNode(DProjectNode* node) {
  const QModelIndex i = model_->IndexOf(node);
  if (!i.isValid()) return;
  tree_->scrollTo(i);
  tree_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
}

// When the browser finishes a page, the tree selects the node of that page, if the session finds
// one.
void MainWindow::PageShown(const QString& canonicalAddress) {
  if (DProjectNode* n = session_->NodeForAddress(canonicalAddress.toStdString())) SelectNode(n);
}

void MainWindow::TreeContextMenu(const QPoint& pos) {
  const QModelIndex i = tree_->indexAt(pos);
  DProjectNode* n = i.isValid() ? model_->NodeAt(i) : nullptr;
  if (!n) return;
  tree_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
  FocusManager::Instance().SetContext(ObjectPath::ForObject(*n));
  MenuPopup* popup = session_->menuBar.FindPopup(kPopupResearch);
  if (!popup) return;
  QMenu menu;
  actions_->BuildMenu(menu, *popup);
  actions_->UpdateAll();
  menu.exec(tree_->viewport()->mapToGlobal(pos));
}

// exchange returns the old flag, so only the first wake after Pump cleared it posts a call; later
// wakes fold into that one.
void MainWindow::WakeUp() {
  // Worker thread: one pending call is enough.
  if (!wakePending_.exchange(true)) QMetaObject::invokeMethod(this, &MainWindow::Pump, Qt::QueuedConnection);
}

// The flag is cleared before ticking, so a wake raised during TickRun posts a new Pump.
void MainWindow::Pump() {
  wakePending_ = false;
  if (!session_->project().TickRun()) return;
  StartProgressDisplay();
}

void MainWindow::StartProgressDisplay() {
  if (progressTimer_.isActive()) return;
  progressTimer_.start();
  spinTimer_.start();
}

void MainWindow::RunProgress(const CrawlProgress& progress) {
  StartProgressDisplay();
  downloads_->Refresh(progress);
  rate_->setText(Text(progress.StatusBarText()).trimmed());
  // The status line only remembers the last text it gave.
  DString line;
  if (const_cast<CrawlProgress&>(progress).StatusLine(line)) statusLine_->setText(Text(line));
}

// The completion flag is not used; the rate label keeps the session's last progress text, if it
// has one.
void MainWindow::RunEnded(bool) {
  progressTimer_.stop();
  spinTimer_.stop();
  spinner_->clear();
  if (const CrawlProgress* p = session_->project().Progress()) rate_->setText(Text(p->StatusBarText()).trimmed());
  actions_->UpdateAll();
}

void MainWindow::SetStatusLine(const QString& text) { statusLine_->setText(text); }

// The result list is emptied here so ShowResultRows starts again from row 0.
void MainWindow::StartSearchSteps() {
  commandContext_->search.entities = &GlobalEntityTable();
  results_->clear();
  searchTimer_.start();
}

// Steps the search for a few milliseconds per turn of the event loop, so
// input and runs go on while it works.
void MainWindow::SearchTick() {
  QElapsedTimer clock;
  clock.start();
  bool more = true;
  while (more && clock.elapsed() < 15) more = commandContext_->SearchStep();
  ShowResultRows();
  if (!more) searchTimer_.stop();
}

// Appends only rows beyond the items already shown, relying on the row list only growing between
// ticks; each item keeps its row index in UserRole.
void MainWindow::ShowResultRows() {
  const std::vector<SearchResultRow>& rows = commandContext_->search.Rows();
  for (size_t r = size_t(results_->topLevelItemCount()); r < rows.size(); ++r) {
    auto* item = new QTreeWidgetItem;
    for (size_t c = 0; c < kSearchResultColumns.size(); ++c) {
      item->setText(int(c), Text(rows[r].Column(c)));
      if (kSearchResultColumns[c].rightAligned) item->setTextAlignment(int(c), Qt::AlignRight | Qt::AlignVCenter);
    }
    item->setData(0, Qt::UserRole, qlonglong(r));
    results_->addTopLevelItem(item);
  }
}

// The stored index is checked against the current rows, which may have been forgotten since; an
// empty address only beeps.
void MainWindow::OpenResultRow(QTreeWidgetItem* item) {
  C_ProjectDoc* doc = session_->Project();
  const std::vector<SearchResultRow>& rows = commandContext_->search.Rows();
  const size_t r = size_t(item->data(0, Qt::UserRole).toLongLong());
  if (!doc || r >= rows.size()) return;
  const DString address = DTextSearch::ResultAddress(*doc, rows[r], true);
  if (address.IsEmpty()) {
    QApplication::beep();
    return;
  }
  ShowAddress(address);
}

void MainWindow::ShowAddress(const DString& address) { browser_->Navigate(Text(address)); }

// An empty path means no file was chosen, either cancelled or in quiet mode.
DString MainWindow::AskOpenPath(const DString& folder) {
  if (quietDialogs) return {};
  return Bytes(QFileDialog::getOpenFileName(this, QString(), Text(folder), tr("Orvalis-Projekte (*.orx)")));
}

DString MainWindow::AskSavePath(const DString& path) {
  if (quietDialogs) return {};
  return Bytes(QFileDialog::getSaveFileName(this, QString(), Text(path), tr("Orvalis-Projekte (*.orx)")));
}

bool MainWindow::AskYesNo(int32_t message) { return AskYesNoText(Text(DMessageTable::Global().Text(message))); }

// Every question is kept in messages_, even in quiet mode, where the answer is yes.
bool MainWindow::AskYesNoText(const QString& text) {
  messages_ << text;
  if (quietDialogs) return true;
  return QMessageBox::question(this, "Orvalis", text) == QMessageBox::Yes;
}

// The entry number is not used; the text is kept, appended to the messages view once it exists,
// then shown or written to stderr.
void MainWindow::ShowMessage(int32_t, const DString& text) {
  messages_ << Text(text);
  if (messages_view_) messages_view_->appendPlainText(Text(text));
  if (quietDialogs) {
    std::fprintf(stderr, "Orvalis: %s\n", text.c_str());
    return;
  }
  QMessageBox::information(this, "Orvalis", Text(text));
}

void MainWindow::InfoFileMissing(const char* text) {
  messages_ << QString::fromUtf8(text);
  if (quietDialogs) {
    std::fprintf(stderr, "Orvalis: %s\n", text);
    return;
  }
  QMessageBox::warning(this, "Orvalis", QString::fromUtf8(text));
}

// In quiet mode the import goes ahead; otherwise it needs Ok.
bool MainWindow::ConfirmImport(DZipOptions& options) {
  if (quietDialogs) return true;
  const QString text = Text(options.summary) + "\n" + Text(options.targetFolder);
  return QMessageBox::question(this, "Orvalis", text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// The menu bar is rebuilt only once it has actions, that is after BuildBars ran in Start.
void MainWindow::RefreshMenus() {
  FollowDocument();
  // The recent-file items may have changed.
  if (menuBar()->actions().size() > 0) BuildBars();
  actions_->UpdateAll();
}

// shutDown_ makes the shutdown run once however many close events arrive; the event is always
// accepted. right() and bottom() are inclusive, so x 100 with width 1200 gives right() 1299,
// stored as 1300, and RestorePlacement gets 1200 back.
void MainWindow::closeEvent(QCloseEvent* e) {
  if (!shutDown_) {
    shutDown_ = true;
    progressTimer_.stop();
    spinTimer_.stop();
    const QRect g = geometry();
    session_->gui.placement[0] = g.left();
    session_->gui.placement[1] = g.top();
    session_->gui.placement[2] = g.right() + 1;
    session_->gui.placement[3] = g.bottom() + 1;
    session_->gui.maximized = isMaximized();
    session_->Shutdown();
  }
  e->accept();
}
