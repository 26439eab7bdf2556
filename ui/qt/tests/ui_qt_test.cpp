// The Qt widgets over the ui core: pane dragging, menus, tool bars, key
// bindings and the browser view (typed addresses, the file guard, printing).
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWebEngineProfile>
#include <mutex>
#include <thread>

#include "base/message_table.h"
#include "ui/accelerator_table.h"
#include "ui/command_call.h"
#include "ui/command_registry.h"
#include "ui/focus_manager.h"
#include "ui/info_file.h"
#include "ui/info_members.h"
#include "ui/qt/browser_view.h"
#include "ui/qt/command_actions.h"
#include "ui/qt/file_url_guard.h"
#include "ui/qt/pane_widget.h"
#include "ui/qt/tabbed_window.h"
#include "ui/tool_bar_defaults.h"

namespace {

// The application object of these tests: commands 3001 (available, logged),
// 3002 (never available) and the switch 3003.
class TestApp : public DObject {
 public:
  // TestApp is installed as the application in initTestCase, so every ObjectPath::Application()
  // path in these tests ends up in this object.
  int32_t classId() const override { return 121; }
  // The switch 3003 is the bool flag, exchanged with the persist mask; the menu test sets it
  // directly and expects the check item to follow it, and toggling the check item must flip it
  // back.
  void exchange(DExchange& ex) override { ex.Bool(flag, 3003, kMaskPersist); }
  // Both commands are declared the same way; only isEnabled tells them apart.
  void declareCommands(DCommandDeclarer& d) override {
    d.Function(3001, kMaskCommand);
    d.Function(3002, kMaskCommand);
  }
  // Every executed id is appended before the base handler runs, so tests compare the exact
  // sequence of commands a widget triggered after clearing calls.
  int32_t execute(CommandCall& call) override {
    calls.push_back(call.CurrentId());
    return DObject::execute(call);
  }
  // 3002 always reports 0, so its menu action must come out disabled; every other id keeps the
  // base answer.
  int32_t isEnabled(CommandCall& call) override {
    return call.CurrentId() == 3002 ? 0 : DObject::isEnabled(call);
  }
  bool flag = true;
  std::vector<int32_t> calls;
};

// A server on 127.0.0.1 that records the paths asked for.
class RecordingServer {
 public:
  // The handler accepts every path (".*") and records req.path, which holds the path without the
  // query string. The lock is needed because the handler runs on the server thread while the test
  // reads paths().
  RecordingServer() {
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard hold(lock_);
        paths_.push_back(req.path);
      }
      res.set_content("<html><title>ok</title><body>ok</body></html>", "text/html");
    });
    // bind_to_any_port picks a free port before listening starts, so port() is valid as soon as
    // the constructor returns; only the blocking listen loop moves to the thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop must come before join: listen_after_bind returns only once the server is stopped, so
  // joining first would block for ever.
  ~RecordingServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  // Returns a copy taken under the lock, so the caller can iterate while the server thread keeps
  // appending.
  std::vector<std::string> paths() {
    std::lock_guard hold(lock_);
    return paths_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex lock_;
  std::vector<std::string> paths_;
};

QString Caption(const MenuElement& e) { return QString::fromUtf8(e.Caption().c_str()); }

// Walks a Qt menu and its model popup side by side; the first difference.
QString CompareMenu(const QList<QAction*>& actions, const MenuPopup& popup, const QString& where) {
  if (size_t(actions.size()) != popup.Size())
    return where + QString(": %1 actions, %2 elements").arg(actions.size()).arg(popup.Size());
  for (size_t i = 0; i < popup.Size(); ++i) {
    const MenuElement& e = *popup.At(i);
    QAction* a = actions[int(i)];
    const QString at = where + "/" + QString::number(i);
    if (e.IsSeparator() != a->isSeparator()) return at + ": separator differs";
    if (e.IsSeparator()) continue;
    if (a->text() != Caption(e)) return at + ": caption '" + a->text() + "' vs '" + Caption(e) + "'";
    // Only model popups are descended into; a Qt action that has a sub-menu where the model has a
    // plain item is not reported here.
    if (const MenuPopup* sub = const_cast<MenuElement&>(e).AsPopup()) {
      if (!a->menu()) return at + ": no sub-menu";
      const QString diff = CompareMenu(a->menu()->actions(), *sub, at);
      if (!diff.isEmpty()) return diff;
    }
  }
  return {};
}

// Only loadFinished signals emitted after the spy exists are counted, so call it right after
// starting a navigation; returns false after ms milliseconds without one.
bool WaitForLoad(BrowserView& view, int ms = 15000) {
  QSignalSpy spy(view.web(), &QWebEngineView::loadFinished);
  return spy.wait(ms);
}

// runJavaScript answers asynchronously, so the event loop is pumped in 20 ms steps for up to 10 s.
// On timeout the QVariant stays invalid, which makes toInt() 0 and toString() empty.
QVariant RunScript(QWebEnginePage* page, const QString& script) {
  QVariant out;
  bool done = false;
  page->runJavaScript(script, [&](const QVariant& v) {
    out = v;
    done = true;
  });
  for (int waited = 0; !done && waited < 10000; waited += 20) QTest::qWait(20);
  return out;
}

}  // namespace

class UiQtTest : public QObject {
  Q_OBJECT
 private slots:
  // The info file must be loaded into the global tables, and app_ set as the application, before
  // any command path is resolved. One BrowserView with the guard as its profile's request
  // interceptor serves all browser tests, so every request it makes passes through guard_.
  void initTestCase() {
    LoadInfoFile(ORVALIS_INFO_FILE, DMessageTable::Global(), MemberInfoTable::Global());
    FocusManager::Instance().SetApplication(&app_);
    view_ = std::make_unique<BrowserView>("Los");
    guard_ = new FileUrlGuard(view_.get());
    view_->web()->page()->profile()->setUrlRequestInterceptor(guard_);
    view_->resize(800, 600);
    view_->show();
  }
  // The view goes first, while the application is still set.
  void cleanupTestCase() {
    view_.reset();
    FocusManager::Instance().SetApplication(nullptr);
  }

  // Each case grabs pane 1's bar at an offset, then drags by moveBy pixels. The widget and the
  // bare reference manager must agree on every pane rectangle. With a 300-pixel-high widget,
  // moving by 400 goes past the neighbouring pane.
  void barDragMovesPaneByTheCoreArithmetic() {
    // Three panes stacked top to bottom: the widget and a bare manager get
    // the same pointer positions and must end with the same rectangles.
    struct Case {
      const char* name;
      int grabOffset;  // from the bar of the first pane
      int moveBy;
    };
    const Case cases[] = {
        {"on the bar", 0, 40}, {"2 above", -2, 30}, {"1 below", 1, -50}, {"past the neighbour", 0, 400}};
    for (const Case& c : cases) {
      // manager is driven through PaneWidget mouse events, while reference gets the same points
      // through BeginDrag/EndDrag directly.
      SplitPaneManager manager;
      SplitPaneManager reference;
      manager.SetOrientation(0, kPaneStackVertical);
      reference.SetOrientation(0, kPaneStackVertical);
      PaneWidget widget(manager);
      std::vector<std::unique_ptr<QtPaneWindow>> refWindows;
      for (int i = 0; i < 3; ++i) {
        manager.AddWindowPane(0, 1.0, widget.AddWindow(500 + i, new QWidget));
        // The reference windows are only parented to the widget; they give the reference real
        // window panes without being managed by it.
        refWindows.push_back(std::make_unique<QtPaneWindow>(500 + i, new QWidget(&widget)));
        reference.AddWindowPane(0, 1.0, refWindows.back().get());
      }
      widget.resize(200, 300);
      widget.show();
      QVERIFY(QTest::qWaitForWindowExposed(&widget));
      // Nothing lays out the reference, so it is given the widget's 200x300 client size and laid
      // out by hand.
      reference.SetClientSize(200, 300);
      reference.Layout();

      const int bar = manager.Pane(1).bar;
      const QPoint from(100, bar + c.grabOffset);
      const QPoint to(100, bar + c.grabOffset + c.moveBy);
      // Hovering alone must switch the cursor to vertical resize, for each offset from -2 to +1.
      QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);
      QMouseEvent move(QEvent::MouseMove, from, widget.mapToGlobal(from), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(&widget, &move);
      QVERIFY2(widget.cursor().shape() == Qt::SizeVerCursor, c.name);
      QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
      QTest::mouseMove(&widget, to);
      QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);

      // The reference must also report a hit at the same point, or the comparison below would be
      // meaningless.
      QVERIFY2(reference.BeginDrag({from.x(), from.y()}), c.name);
      reference.EndDrag({to.x(), to.y()});
      for (int32_t p = 1; p <= 3; ++p) {
        const PaneRect a = manager.Pane(p).rect, b = reference.Pane(p).rect;
        QVERIFY2(a == b, qPrintable(QString("%1: pane %2 top %3 bottom %4, core %5 %6")
                                        .arg(c.name).arg(p).arg(a.top).arg(a.bottom).arg(b.top).arg(b.bottom)));
        const QRect g = manager.Pane(p).window ? static_cast<QtPaneWindow*>(manager.Pane(p).window)->widget()->geometry()
                                               : QRect();
        // Each child widget fills its pane inset by 2 pixels per side. For example, a pane from
        // (0,0) of 200x100 gives QRect(2, 2, 196, 96).
        QVERIFY2(g == QRect(a.left + 2, a.top + 2, a.Width() - 4, a.Height() - 4), c.name);
      }
      // Even the drag past the neighbour must leave the bar somewhere other than where it started.
      QVERIFY2(manager.Pane(1).bar != bar, c.name);
    }
    // Three pixels above the bar is no bar.
    SplitPaneManager manager;
    manager.SetOrientation(0, kPaneStackVertical);
    PaneWidget widget(manager);
    manager.AddWindowPane(0, 1.0, widget.AddWindow(500, new QWidget));
    manager.AddWindowPane(0, 1.0, widget.AddWindow(501, new QWidget));
    widget.resize(200, 300);
    widget.show();
    const int bar = manager.Pane(1).bar;
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, bar - 3));
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, QPoint(100, bar + 50));
    QCOMPARE(manager.Pane(1).bar, bar);
  }

  void menuBarAndToolBarsEqualTheGuiObjects() {
    // File popup 517 holds, in order: 3001, a separator, 3002, and popup 520 with the check 3003.
    // That is why index 2 is the disabled command and index 3 is the sub-menu.
    MenuPopup root;
    MenuPopup* file = root.OpenPopup(517);
    file->AddCommand(ObjectPath::Application().Add(3001));
    file->AddSeparator();
    file->AddCommand(ObjectPath::Application().Add(3002));
    MenuPopup* sub = file->OpenPopup(520);
    sub->AddCheck(ObjectPath::Application().Add(3003));
    root.OpenPopup(522)->AddCommand(ObjectPath::Application().Add(3001));

    CommandActions actions;
    QMenuBar bar;
    actions.BuildMenuBar(bar, root);
    QCOMPARE(CompareMenu(bar.actions(), root, "bar"), QString());

    // Availability and check state come from the commands.
    QMenu* fileMenu = bar.actions()[0]->menu();
    QVERIFY(fileMenu->actions()[0]->isEnabled());
    QVERIFY(!fileMenu->actions()[2]->isEnabled());
    QAction* check = fileMenu->actions()[3]->menu()->actions()[0];
    QVERIFY(check->isCheckable());
    QVERIFY(check->isChecked());
    // The flag is changed behind the menu's back; the check state only follows once aboutToShow
    // makes the menu refresh its actions.
    app_.flag = false;
    emit fileMenu->aboutToShow();
    QVERIFY(!check->isChecked());
    check->trigger();  // runs the check item's path: toggles the switch
    QVERIFY(app_.flag);
    QVERIFY(check->isChecked());
    // Cleared so that only the trigger below is counted.
    app_.calls.clear();
    fileMenu->actions()[0]->trigger();
    QCOMPARE(app_.calls, std::vector<int32_t>{3001});

    // The framework's default bars, button by button.
    BarLayout layout;
    // Every non-separator button needs an icon and a tooltip, and is checkable exactly when its
    // element is a check button.
    BuildDefaultToolBars(layout);
    for (const auto& tools : layout.bars) {
      QToolBar qbar;
      actions.BuildToolBar(qbar, *tools);
      const QList<QAction*> qa = qbar.actions();
      QCOMPARE(size_t(qa.size()), tools->elements.Size());
      for (size_t i = 0; i < tools->elements.Size(); ++i) {
        const ToolElement& e = *tools->elements.At(i);
        const QString at = QString("bar %1 element %2").arg(tools->barId).arg(i);
        QVERIFY2(e.IsSeparator() == qa[int(i)]->isSeparator(), qPrintable(at));
        if (e.IsSeparator()) continue;
        QVERIFY2(!qa[int(i)]->icon().isNull(), qPrintable(at));
        QVERIFY2(qa[int(i)]->isCheckable() == (e.classId() == kClassToolCheckButton), qPrintable(at));
        QVERIFY2(!qa[int(i)]->toolTip().isEmpty(), qPrintable(at));
      }
    }
  }

  void keyBindingRunsItsPath() {
    AcceleratorTable table;
    // The only binding is Ctrl+K to 3001. Ctrl+J is unbound, and Ctrl+Shift+K carries an extra
    // modifier; neither may run anything, so exactly one call is expected.
    table.AddBinding(kModCtrl, KeyLetter('K'), "Strg+K", ObjectPath::Application().Add(3001));
    KeyBindingFilter filter(table);
    // Installed on the application, the filter sees key events addressed to any widget, here the
    // focused line edit.
    qApp->installEventFilter(&filter);
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    app_.calls.clear();
    QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_J, Qt::ControlModifier);  // not bound
    QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);  // two modifiers
    // Removed before the comparison, so the filter stops seeing events however the check below
    // ends.
    qApp->removeEventFilter(&filter);
    QCOMPARE(app_.calls, std::vector<int32_t>{3001});
  }

  void tabbedWindowSwitchesWithCtrlPageKeys() {
    TabbedWindow tabbed;
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    auto* third = new QLineEdit;
    tabbed.AddWindow(first, "Eins");
    tabbed.AddWindow(second, QString());
    tabbed.AddWindow(third, "Drei");
    // The second window was added with an empty name, so its tab caption falls back to "unknown".
    QCOMPARE(QString::fromStdString(tabbed.tabs().Caption(1)), QString("unknown"));
    tabbed.show();
    QCOMPARE(tabbed.Current(), first);
    struct Step {
      Qt::Key key;
      QWidget* shown;
    };
    // Ctrl+PageDown walks first, second, third, then wraps to first; Ctrl+PageUp from first wraps
    // back to third. Each key goes to the current sub-window, so switching must work while focus
    // is inside it.
    const Step steps[] = {{Qt::Key_PageDown, second}, {Qt::Key_PageDown, third}, {Qt::Key_PageDown, first},
                          {Qt::Key_PageUp, third}};
    for (const Step& s : steps) {
      QTest::keyClick(tabbed.Current(), s.key, Qt::ControlModifier);
      QVERIFY2(tabbed.Current() == s.shown, qPrintable(QString("key %1").arg(int(s.key))));
    }
    // A click on a tab selects it.
    auto* strip = tabbed.findChild<VerticalTabStrip*>();
    // x=20, 5 pixels below tab 1's top, lies inside the second tab.
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(20, strip->TabTop(1) + 5));
    QCOMPARE(tabbed.Current(), second);
  }

  void typedAddressKeepsItsCapitals() {
    RecordingServer server;
    // Capitals in the path and the query must reach the server unchanged.
    const QString address = QString("http://127.0.0.1:%1/Docs/ReadMe.HTML?Q=Ab").arg(server.port());
    view_->addressField()->setText(address);
    QSignalSpy loaded(view_->web(), &QWebEngineView::loadFinished);
    QTest::keyClick(view_->addressField(), Qt::Key_Return);
    QVERIFY(loaded.wait(15000));
    const auto paths = server.paths();
    QVERIFY(!paths.empty());
    // The server records paths without the query, so the query is checked below through
    // documentComplete.
    QCOMPARE(QString::fromStdString(paths.front()), QString("/Docs/ReadMe.HTML"));
    QSignalSpy done(view_.get(), &BrowserView::documentComplete);
    // A refresh must reload the same address, query included, rather than a case-folded form.
    view_->Refresh();
    QVERIFY(done.wait(15000));
    QCOMPARE(done.takeFirst().at(0).toString(), QString("http://127.0.0.1:%1/Docs/ReadMe.HTML?Q=Ab").arg(server.port()));
  }

  void canonicalAddressKeepsThePathCase() {
    struct Case {
      const char* in;
      const char* out;
    };
    // Scheme and host come out in lower case, while the path keeps its case, even the directory
    // named "Http" in the file address; about:blank is unchanged.
    const Case cases[] = {
        {"HTTP://WWW.Example.COM/Path/File.HTM", "http://www.example.com/Path/File.HTM"},
        {"FILE:///tmp/Project/Http/Page.htm", "file:///tmp/Project/Http/Page.htm"},
        {"about:blank", "about:blank"},
    };
    for (const Case& c : cases)
      QVERIFY2(BrowserView::CanonicalAddress(QUrl(c.in)) == c.out, c.in);
  }

  void storedPageScriptCannotReadOtherFilesButItsImagesLoad() {
    QTemporaryDir root;
    // The page and its image sit under project/http, and the text file under elsewhere, outside
    // the allowed folder.
    QDir(root.path()).mkpath("project/http");
    QDir(root.path()).mkpath("elsewhere");
    const QString secretPath = root.filePath("elsewhere/secret.txt");
    QFile secret(secretPath);
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("geheim");
    secret.close();
    QImage(8, 6, QImage::Format_RGB32).save(root.filePath("project/http/pic.png"));
    QFile page(root.filePath("project/http/page.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // The script tries a synchronous request for the file outside the project and stores the
    // response text, or 'blocked' if the request throws, in window.secretRead.
    page.write(QString("<html><body><img id=pic src=\"pic.png\"><script>\n"
                       "var r = 'none';\n"
                       "try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send();"
                       " r = x.responseText; } catch (e) { r = 'blocked'; }\n"
                       "window.secretRead = r;\n"
                       "</script></body></html>")
                   .arg(QUrl::fromLocalFile(secretPath).toString())
                   .toUtf8());
    page.close();
    // Only the project folder is allowed, so the page's own image must load while the other file
    // must not.
    guard_->SetAllowedFolders({root.filePath("project")});
    view_->Navigate(QUrl::fromLocalFile(root.filePath("project/http/page.htm")).toString());
    QVERIFY(WaitForLoad(*view_));
    // Polled, since the image may finish decoding after loadFinished; a width of 8 proves the
    // allowed image was served.
    QTRY_COMPARE_WITH_TIMEOUT(RunScript(view_->web()->page(), "document.getElementById('pic').naturalWidth").toInt(), 8,
                              10000);
    const QString read = RunScript(view_->web()->page(), "window.secretRead").toString();
    // The check is that the file's content is absent rather than that the text equals 'blocked',
    // so a refused request that yields empty text without throwing also passes.
    QVERIFY2(!read.contains("geheim"), qPrintable(read));
    QVERIFY(guard_->Allows(QUrl::fromLocalFile(root.filePath("project/http/pic.png"))));
    QVERIFY(!guard_->Allows(QUrl::fromLocalFile(secretPath)));
    // A path that climbs out of the allowed folder with ".." must be refused.
    QVERIFY(!guard_->Allows(QUrl::fromLocalFile(root.filePath("project/../elsewhere/secret.txt"))));
    // Addresses other than file URLs are let through.
    QVERIFY(guard_->Allows(QUrl("http://example.com/x")));
  }

  void printQueuePrintsEachPageInTurn() {
    RecordingServer server;
    QTemporaryDir out;
    // Each printed page is written as print-N.pdf in this folder, numbered from 1 in queue order.
    view_->SetPrintFolder(out.path());
    QSignalSpy printed(view_.get(), &BrowserView::pagePrinted);
    QStringList addresses;
    for (const char* p : {"/a", "/b", "/c"}) addresses << QString("http://127.0.0.1:%1%2").arg(server.port()).arg(p);
    view_->QueueForPrinting(addresses);
    // pagePrinted carries the address and a success flag. All three pages are printed within 60 s,
    // in the order they were queued.
    QTRY_COMPARE_WITH_TIMEOUT(printed.count(), 3, 60000);
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(printed.at(i).at(0).toString(), addresses[i]);
      QVERIFY(printed.at(i).at(1).toBool());
      QVERIFY(QFileInfo(out.filePath(QString("print-%1.pdf").arg(i + 1))).size() > 0);
    }
    QCOMPARE(view_->PrintQueueSize(), 0);
    int pages = 0;  // the engine also asks for the icon of each page
    // After excluding icon requests, exactly three requests mean each queued page was loaded once.
    for (const std::string& p : server.paths()) pages += p != "/favicon.ico";
    QCOMPARE(pages, 3);
    // Cleared so that later use of the shared view does not write into a removed temporary folder.
    view_->SetPrintFolder({});
  }

 private:
  TestApp app_;
  // Shared by the browser tests, so a navigation or setting left by one test is visible in the
  // next.
  std::unique_ptr<BrowserView> view_;
  // Not owned here; it was created with the view as its parent.
  FileUrlGuard* guard_ = nullptr;
};

// QTEST_MAIN creates the QApplication and runs the private slots in declaration order, with
// initTestCase first and cleanupTestCase last.
QTEST_MAIN(UiQtTest)
#include "ui_qt_test.moc"
