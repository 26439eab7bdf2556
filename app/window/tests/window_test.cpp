// The program's window: start-up, command line, settings, panes, menus, the
// browser view over a crawled copy, and a run against a local server.
#include <httplib.h>
#include <signal.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <atomic>
#include <chrono>
#include <thread>

#include "app/window/main_window.h"
#include "app/window/search_dialog.h"
#include "storage/dwriter.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include "research/project_node.h"
#include "storage/config_folder.h"
#include "ui/command_call.h"
#include "ui/focus_manager.h"
#include "ui/pane_default_tree.h"

namespace {

// A small site on 127.0.0.1: a start page linking to two pages (one with
// capitals in its name) and an image; with a delay, every answer waits.
class FixtureSite {
 public:
  // A single handler serves every path. With extraPages 3, links to x0.html, x1.html and x2.html
  // are added to the start page. Any unknown path gets 404.
  explicit FixtureSite(int delayMs = 0, int extraPages = 0) {
    server_.Get(".*", [this, delayMs, extraPages](const httplib::Request& req, httplib::Response& res) {
      // The sleep runs per request on the server thread, so every answer, including the image,
      // comes late by delayMs.
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      const std::string& p = req.path;
      if (p == "/" || p == "/index.html") {
        std::string links = "<a href=\"Page-A.html\">A</a> <a href=\"page-b.html\">B</a> <img src=\"Logo.png\">";
        for (int i = 0; i < extraPages; ++i) links += " <a href=\"x" + std::to_string(i) + ".html\">x</a>";
        res.set_content("<html><head><title>Start</title></head><body>" + links + "</body></html>", "text/html");
      } else if (p == "/Page-A.html") {
        res.set_content("<html><head><title>Seite A</title></head><body><a href=\"/\">Start</a></body></html>",
                        "text/html");
      } else if (p == "/page-b.html" || p.rfind("/x", 0) == 0) {
        res.set_content("<html><head><title>Seite B</title></head><body>" + p + "</body></html>", "text/html");
      } else if (p == "/Logo.png") {
        QByteArray png;
        QBuffer buf(&png);
        // A fresh 4x4 image is encoded to PNG in memory on each request.
        QImage(4, 4, QImage::Format_RGB32).save(&buf, "PNG");
        res.set_content(png.toStdString(), "image/png");
      } else {
        res.status = 404;
      }
    });
    // Binding before the thread starts fixes port_ before the constructor returns, so Url() works
    // at once; listen_after_bind then blocks the thread until stop().
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // stop() makes listen_after_bind return, which the join depends on.
  ~FixtureSite() {
    server_.stop();
    thread_.join();
  }
  QString Url(const char* path = "/") const { return QString("http://127.0.0.1:%1%2").arg(port_).arg(path); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Child processes get their own config folder, quiet dialogs, the offscreen platform so no display
// is needed, and the web engine sandbox switched off.
QProcessEnvironment ProgramEnvironment(const QString& configDir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("ORVALIS_CONFIG_DIR", configDir);
  env.insert("ORVALIS_QUIET_DIALOGS", "1");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  return env;
}

// Mirrors the fixture site into folder/site with the command-line tool; the
// project file's path.
QString MirrorSite(const FixtureSite& site, const QString& folder) {
  // On a timeout or a non-zero exit, the tool's stderr is logged and an empty string is returned;
  // callers check isEmpty. On success the path folder/site/site.orx is built, not looked up.
  QProcess cli;
  cli.setProcessEnvironment(ProgramEnvironment(folder + "/cfg"));
  cli.start(ORVALIS_CLI, {"mirror", site.Url(), folder + "/site"});
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) {
    qWarning() << cli.readAllStandardError();
    return {};
  }
  return folder + "/site/site.orx";
}

// Depth-first in child order. A link node matches when its page's stored URL equals url exactly.
// The first match is returned, or nullptr if no node matches.
DLinkNode* FindNodeByUrl(C_ProjectDoc& doc, DProjectNode& from, const QString& url) {
  for (auto& c : from.children) {
    if (DLinkNode* l = c->AsLink())
      if (const DPage* p = doc.pages.Page(l->page); p && QString::fromUtf8(p->url.c_str()) == url) return l;
    if (DLinkNode* found = FindNodeByUrl(doc, *c, url)) return found;
  }
  return nullptr;
}

// Gives the enum's integer value for failure messages.
QString Describe(CommandLineAction a) { return QString::number(int(a)); }

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once for the class: dialogs stay quiet, and the program's config folder is pointed at the
  // temporary directory so no test touches the user's settings.
  void initTestCase() {
    MainWindow::quietDialogs = true;
    QVERIFY(config_.isValid());
    qputenv("ORVALIS_CONFIG_DIR", config_.path().toUtf8());
    // Opened and saved projects go to this recently-used list, not the user's.
    qputenv("XDG_DATA_HOME", config_.path().toUtf8() + "/data");
  }

  // Runs before every test, and commandLineCases also calls it per case. It empties the config
  // folder so that each window starts as on a first start.
  void init() {
    QDir(config_.path()).removeRecursively();
    QDir().mkpath(config_.path());
  }

  void firstStartBuildsTheWindowAndWritesBothSettingsFiles() {
    const QString set = QString::fromUtf8(SettingsFilePath(".set").c_str());
    const QString set2 = QString::fromUtf8(SettingsFilePath(".set2").c_str());
    // This holds only because init() removed the folder just before.
    QVERIFY(!QFile::exists(set) && !QFile::exists(set2));
    int32_t barAfterDrag = 0;
    {
      // The window lives in its own block, so it is closed and destroyed before the settings files
      // are checked after the block.
      MainWindow w;
      w.Start({"/empty"});
      w.show();
      QCOMPARE(w.ActOnCommandLine(), CommandLineAction::kEmpty);
      QCOMPARE(w.windowTitle(), QString("Orvalis"));
      QVERIFY(w.Messages().isEmpty());  // the info file was found
      QVERIFY(!w.session().Project());

      // The default pane tree: tree and browser side by side over the
      // downloads, by the default weights.
      SplitPaneManager& m = w.session().panes;
      // The test counts a positive FindPane result as found; each of the three panes must also be
      // shown.
      for (int32_t id : {int32_t(kPaneTree), int32_t(kPaneBrowser), int32_t(kPaneDownloads)})
        QVERIFY2(m.FindPane(id) > 0 && m.Pane(m.FindPane(id)).shown, qPrintable(QString::number(id)));
      QVERIFY(!m.Pane(m.FindPane(kPaneView2)).shown);
      // (The layout turns whole-pixel bars back into weights.)
      QVERIFY(std::abs(m.Pane(m.FindPane(kPaneIdBottom)).weight - 0.2) < 0.005);
      QVERIFY(std::abs(m.Pane(m.FindPane(kPaneIdProject)).weight - 0.3) < 0.005);

      // Menu bar: one menu per popup of the GUI objects, same captions.
      const MenuPopup& bar = w.session().menuBar;
      const QList<QAction*> menus = w.menuBar()->actions();
      // Both levels must match: the number of top menus, and the number of actions in each menu
      // against its popup's element count.
      QCOMPARE(size_t(menus.size()), bar.Size());
      for (size_t i = 0; i < bar.Size(); ++i) {
        QCOMPARE(menus[int(i)]->text(), QString::fromUtf8(bar.At(i)->Caption().c_str()));
        QCOMPARE(size_t(menus[int(i)]->menu()->actions().size()), const_cast<MenuElement*>(bar.At(i))->AsPopup()->Size());
      }
      // Tool bars: one per bar of the live layout, with its buttons.
      const auto bars = w.findChildren<QToolBar*>();
      QCOMPARE(size_t(bars.size()), w.session().gui.barLayout.bars.Size());
      for (const auto& tb : w.session().gui.barLayout.bars) {
        QToolBar* q = nullptr;
        for (QToolBar* b : bars)
          if (b->property("barId").toInt() == tb->barId) q = b;
        QVERIFY(q);
        QCOMPARE(size_t(q->actions().size()), tb->elements.Size());
      }

      // A drag of the bar between the main container and "Bottom".
      w.resize(900, 700);
      QVERIFY(QTest::qWaitForWindowExposed(&w));
      const int32_t main = m.FindPane(kPaneMain);
      // bar is the divider's y position in the pane widget: a press at bar0 grabs it and a release
      // 100 pixels higher moves it, so 500 becomes 400.
      const int32_t bar0 = m.Pane(main).bar;
      PaneWidget* pw = w.panes();
      QTest::mousePress(pw, Qt::LeftButton, Qt::NoModifier, QPoint(300, bar0));
      QTest::mouseRelease(pw, Qt::LeftButton, Qt::NoModifier, QPoint(300, bar0 - 100));
      barAfterDrag = m.Pane(main).bar;
      QCOMPARE(barAfterDrag, bar0 - 100);

      // The focused pane is the current one; Ctrl+Down and Ctrl+Up step
      // through the shown panes (hidden ones are passed over).
      w.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      // The current pane follows focus changes that arrive through events, so QTRY_COMPARE polls
      // instead of comparing once.
      w.tree()->setFocus();
      QTRY_COMPARE(m.CurrentPane(), m.FindPane(kPaneTree));
      // From the tree, Down goes to the browser, then the downloads, then wraps to the tree; Up
      // from the tree wraps back to the downloads. kPaneView2 is hidden and is never reached.
      const struct {
        Qt::Key key;
        int32_t pane;
      } steps[] = {{Qt::Key_Down, kPaneBrowser}, {Qt::Key_Down, kPaneDownloads}, {Qt::Key_Down, kPaneTree},
                   {Qt::Key_Up, kPaneDownloads}};
      for (const auto& s : steps) {
        // The key goes to whichever widget holds focus after the previous step.
        QTest::keyClick(QApplication::focusWidget(), s.key, Qt::ControlModifier);
        QVERIFY2(m.CurrentPane() == m.FindPane(s.pane), qPrintable(QString("to pane %1").arg(s.pane)));
      }
      w.close();
    }
    QVERIFY(QFile::exists(set));
    QVERIFY(QFile::exists(set2));

    // The next start restores the layout from ".set2".
    MainWindow again;
    again.Start({"/empty"});
    again.show();
    again.resize(900, 700);
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    SplitPaneManager& m = again.session().panes;
    QVERIFY(std::abs(m.Pane(m.FindPane(kPaneIdBottom)).weight - 0.2) > 0.05);
    again.close();
  }

  // One mirrored project, its exported zip and a .zip file holding plain text feed a table of
  // argument lists. Each case checks the action returned, whether a project is open, and that exit
  // is requested only for a refused import.
  void commandLineCases() {
    FixtureSite site;
    QTemporaryDir dir;
    const QString project = MirrorSite(site, dir.path());
    QVERIFY(!project.isEmpty());
    QProcess cli;
    cli.start(ORVALIS_CLI, {"export", project, dir.filePath("site.zip")});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QFile junk(dir.filePath("junk.zip"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an archive");
    junk.close();

    struct Case {
      const char* name;
      std::vector<std::string> args;
      bool recent;     // the recent list holds the project
      bool dontOpen;   // option 1211
      CommandLineAction expected;
      bool hasProject;
    };
    const std::string p = project.toStdString();
    const std::string zip = dir.filePath("site.zip").toStdString();
    const std::string bad = dir.filePath("junk.zip").toStdString();
    // /E after an archive path gives kOpenFailed while /e imports it, so the switch's case
    // matters. Arguments after a project path do not change the result.
    const Case cases[] = {
        {"no argument, recent project", {}, true, false, CommandLineAction::kOpenedRecent, true},
        {"no argument, option 1211 on", {}, true, true, CommandLineAction::kNothing, false},
        {"no argument, empty recent list", {}, false, false, CommandLineAction::kNothing, false},
        {"/empty with a recent project", {"/empty"}, true, false, CommandLineAction::kEmpty, false},
        {"project path", {p}, false, false, CommandLineAction::kOpened, true},
        {"project path and more", {p, "x", "y"}, false, false, CommandLineAction::kOpened, true},
        {"project path /E", {p, "/E"}, false, false, CommandLineAction::kOpened, true},
        {"archive /E is a file name", {zip, "/E"}, false, false, CommandLineAction::kOpenFailed, false},
        {"archive /e", {zip, "/e"}, false, false, CommandLineAction::kImported, true},
        {"refused import", {bad, "/e"}, false, false, CommandLineAction::kImportFailed, false},
    };
    for (const Case& c : cases) {
      // Each case starts on an empty config folder, so no case sees the recent list or settings of
      // the one before.
      init();
      QDir::setCurrent(dir.path());
      MainWindow w;
      QDir().mkpath(dir.filePath("imported"));
      w.Start(c.args);
      // The options are set after Start and before ActOnCommandLine, so ActOnCommandLine is the
      // step that reads them.
      DOptions& o = w.session().project().Options();
      // Imported archives are unpacked under the temporary folder.
      o.projectsFolder = DString(dir.filePath("imported").toStdString());
      if (c.recent) w.session().gui.recentFiles.Add(p);
      // openRecentAtStart is on in every case; only the recent entry and dontOpenRecent vary.
      o.openRecentAtStart = true;
      o.dontOpenRecent = c.dontOpen;
      const CommandLineAction got = w.ActOnCommandLine();
      QVERIFY2(got == c.expected, qPrintable(QString("%1: got %2").arg(c.name, Describe(got))));
      QVERIFY2((w.session().Project() != nullptr) == c.hasProject, c.name);
      QVERIFY2(w.session().ExitRequested() == (c.expected == CommandLineAction::kImportFailed), c.name);
      w.close();
    }
  }

  // Only the program binary is copied into an empty folder, so its info file is missing. Importing
  // a missing archive then ends the run with exit code 1 and the message on stderr. Both settings
  // files are still written to the given config folder.
  void programEndsAtARefusedImportAndReportsAMissingInfoFile() {
    QTemporaryDir dir;
    // A copy of the program in a folder without its support files.
    const QString program = dir.filePath("orvalis");
    QVERIFY(QFile::copy(ORVALIS_PROGRAM, program));
    QProcess run;
    run.setProcessEnvironment(ProgramEnvironment(dir.filePath("cfg")));
    run.start(program, {dir.filePath("missing.zip"), "/e"});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 1);
    QVERIFY2(run.readAllStandardError().contains("InfoFile not found"), "no message");
    // The settings are written even so.
    QVERIFY(QFile::exists(dir.filePath("cfg/Orvalis.set")));
    QVERIFY(QFile::exists(dir.filePath("cfg/Orvalis.set2")));
  }

  // The program prints its ready line only after SignalExit is set up, so waiting for it makes
  // sure the SIGTERM is handled. The run must then end normally with code 0 and write its
  // settings, as the exit command does.
  void terminationSignalEndsTheProgramLikeExit() {
    QTemporaryDir dir;
    QProcess run;
    run.setProcessEnvironment(ProgramEnvironment(dir.filePath("cfg")));
    run.start(ORVALIS_PROGRAM, {"/empty"});
    QVERIFY(run.waitForStarted());
    QByteArray err;
    // err collects output across retries, because the line can arrive split over several reads.
    QTRY_VERIFY_WITH_TIMEOUT((err += run.readAllStandardError()).contains("bereit"), 30000);
    ::kill(pid_t(run.processId()), SIGTERM);
    QVERIFY(run.waitForFinished(30000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(QFile::exists(dir.filePath("cfg/Orvalis.set")));
    QVERIFY(QFile::exists(dir.filePath("cfg/Orvalis.set2")));
  }

  // Both directions are tested: loading a stored page's local file in the browser must select its
  // node in the tree, and opening a node must show its page and mark the node visited.
  void storedPageShownInTheBrowserSelectsItsNode() {
    FixtureSite site;
    QTemporaryDir dir;
    const QString project = MirrorSite(site, dir.path());
    QVERIFY(!project.isEmpty());
    MainWindow w;
    w.Start({project.toStdString()});
    w.show();
    QCOMPARE(w.ActOnCommandLine(), CommandLineAction::kOpened);
    C_ProjectDoc& doc = *w.session().Project();
    DLinkNode* a = FindNodeByUrl(doc, doc.Root(), site.Url("/Page-A.html"));
    QVERIFY(a);
    // Backslashes in the local name are turned into slashes before the path is given to QFile and
    // to the file URL.
    const QString local = QString::fromUtf8(doc.LocalFileName(a->page).c_str()).replace('\\', '/');
    QVERIFY2(QFile::exists(local), qPrintable(local));
    QSignalSpy shown(w.browser(), &BrowserView::documentComplete);
    w.browser()->Navigate(QUrl::fromLocalFile(local).toString());
    QTRY_VERIFY_WITH_TIMEOUT(w.treeModel()->NodeAt(w.tree()->currentIndex()) == a, 20000);
    QCOMPARE(w.treeModel()->data(w.tree()->currentIndex(), Qt::DisplayRole).toString(), QString("Seite A"));
    QVERIFY(FocusManager::Instance().Selection().LastObject() == a ||
            FocusManager::Instance().Selection().startRule() == ObjectPath::kRuleObject);
    // Opening a node shows its page.
    DLinkNode* b = FindNodeByUrl(doc, doc.Root(), site.Url("/page-b.html"));
    QVERIFY(b);
    w.OpenNodeInView(*b);
    QTRY_VERIFY_WITH_TIMEOUT(w.browser()->CurrentAddress().endsWith("page-b.html"), 20000);
    QVERIFY(b->Has(kNodeVisited));
    w.close();
  }

  // Each answer is delayed by 150 ms, and the site has 12 extra pages. During the run, a 20 ms
  // timer records its largest gap between ticks, and a 100 ms timer records the most download rows
  // that are busy at once.
  void downloadListShowsTheRunAndTheWindowStaysResponsive() {
    FixtureSite site(150, 12);
    QTemporaryDir dir;
    MainWindow w;
    w.Start({"/empty"});
    w.show();
    w.ActOnCommandLine();
    QVERIFY(w.session().CreateProject(dir.filePath("run/run.orx").toStdString()));
    CrawlRunOptions options;
    options.depthMode = DepthMode::NoLimit;

    // A timer that should fire every 20 ms: its worst lateness during the run.
    QElapsedTimer clock;
    // last starts at 0 and the clock starts just before the probe, so the first gap is measured
    // from the start.
    qint64 last = 0, worst = 0;
    QTimer probe;
    probe.setInterval(20);
    connect(&probe, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      worst = std::max(worst, now - last);
      last = now;
    });
    int maxBusy = 0;
    QTimer watch;
    watch.setInterval(100);
    connect(&watch, &QTimer::timeout, [&] { maxBusy = std::max(maxBusy, w.downloads()->BusyRows()); });
    clock.start();
    probe.start();
    watch.start();
    QVERIFY(w.session().StartRun(site.Url().toStdString(), options));
    // QTRY_VERIFY_WITH_TIMEOUT runs the event loop while it polls, which is what lets both timers
    // fire during the run.
    QTRY_VERIFY_WITH_TIMEOUT(!w.session().Running(), 60000);
    probe.stop();
    watch.stop();
    QVERIFY2(maxBusy > 0, "no row showed a transfer");
    QVERIFY(w.downloads()->topLevelItemCount() > 0);
    QCOMPARE(w.downloads()->columnCount(), 4);
    QCOMPARE(w.downloads()->headerItem()->text(0), QString("Adresse"));
    // A gap of a second or more between 20 ms ticks means the event loop was blocked that long.
    QVERIFY2(worst < 1000, qPrintable(QString("the event loop stalled for %1 ms").arg(worst)));
    QCOMPARE(w.StatusBarText(), QString("fertig"));
    // The tree followed the run: the research and its pages.
    C_ProjectDoc& doc = *w.session().Project();
    // x11 is the last of the 12 extra pages (x0 to x11).
    QVERIFY(FindNodeByUrl(doc, doc.Root(), site.Url("/x11.html")));
    QCOMPARE(w.treeModel()->rowCount(), int(doc.Root().children.size()));
    QModelIndex research;
    // The research node is found by its class rather than by its row among the root's children.
    for (int r = 0; r < w.treeModel()->rowCount(); ++r)
      if (w.treeModel()->NodeAt(w.treeModel()->index(r, 0))->classId() == kClassResearch)
        research = w.treeModel()->index(r, 0);
    QVERIFY(research.isValid());
    QCOMPARE(w.treeModel()->rowCount(research), 1);  // the start page
    const QModelIndex start = w.treeModel()->index(0, 0, research);
    QCOMPARE(w.treeModel()->data(start, Qt::DisplayRole).toString(), QString("Start"));
    // The start page links to 15 targets: two pages, the image, and x0 to x11. At least 14 child
    // rows are required.
    QVERIFY(w.treeModel()->rowCount(start) >= 14);
    w.close();
  }

  // Covers the commands' paths without any dialog: creating a project, the run's refusal without a
  // research, a research from a quiet answer, a full run, a text search into the result list, a
  // stop with nothing running, and closing the project.
  void researchAndRunStartedFromTheMenuPaths() {
    FixtureSite site(0, 3);
    QTemporaryDir dir;
    MainWindow w;
    w.Start({"/empty"});
    w.show();
    w.ActOnCommandLine();
    // Without a project the run and save items are greyed; a new project
    // comes from the application info object.
    QVERIFY(!CommandCall::IsAvailable(ObjectPath::Project().Add(160)));
    QVERIFY(CommandCall::Invoke(ObjectPath::AppInfo().Add(158), nullptr));
    QVERIFY(w.session().Project());
    QVERIFY(CommandCall::IsAvailable(ObjectPath::CurrentSelection().Add(1055)));
    QVERIFY(w.session().project().SaveProjectAs(dir.filePath("m/m.orx").toStdString()));
    CrawlRunOptions options;
    options.depthMode = DepthMode::NoLimit;
    w.session().project().SetRunOptions(options);

    // No research yet: the run shows its refusal.
    const qsizetype before = w.Messages().size();
    CommandCall::Invoke(ObjectPath::CurrentSelection().Add(1055), nullptr);
    QCOMPARE(w.Messages().size(), before + 1);
    QVERIFY(!w.session().Running());

    // The queued address answers the next AskText in quiet mode; command 1027 must then leave
    // exactly one research.
    w.commandDialogs().quietAnswers << site.Url();
    CommandCall::Invoke(ObjectPath::AppInfo().Add(1027), nullptr);
    QCOMPARE(w.session().project().Researches().size(), size_t(1));
    QVERIFY(CommandCall::Invoke(ObjectPath::CurrentSelection().Add(1055), nullptr));
    QVERIFY(w.session().Running());
    QTRY_VERIFY_WITH_TIMEOUT(!w.session().Running(), 60000);
    C_ProjectDoc& doc = *w.session().Project();
    QVERIFY(FindNodeByUrl(doc, doc.Root(), site.Url("/x2.html")));

    // The text search from its command, stepped by the window, into the
    // result list; opening a row shows its stored page.
    w.commandDialogs().quietAnswers << "Start";
    QVERIFY(CommandCall::Invoke(ObjectPath::Project().Add(1095), nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(!w.commands().search.Running(), 20000);
    QTreeWidget* results = w.searchResults();
    QCOMPARE(results->columnCount(), 4);
    QCOMPARE(results->topLevelItemCount(), int(w.commands().search.Rows().size()));
    QVERIFY(results->topLevelItemCount() >= 2);
    // Emitting itemActivated directly opens the first row, as a user's activation would.
    emit results->itemActivated(results->topLevelItem(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.browser()->web()->url().scheme() == "file", 20000);

    // Stop with nothing running: its message, no confirmation.
    const qsizetype beforeStop = w.Messages().size();
    CommandCall::Invoke(ObjectPath::CurrentSelection().Add(1149), nullptr);
    QCOMPARE(w.Messages().size(), beforeStop + 1);

    // Close: the browser is left on "about:blank".
    QVERIFY(CommandCall::Invoke(ObjectPath::Project().Add(245), nullptr));
    QVERIFY(!w.session().Project());
    QTRY_COMPARE(w.browser()->web()->url().toString(), QString("about:blank"));
    w.close();
  }

  // Both passes use one settings object, with Cancel first: it must bring back the saved image, so
  // the OK pass starts again from "Haus" and must keep its edits after accept.
  void searchDialogCancelUndoesEveryEditAndOkKeepsThem() {
    DSearchSettings settings;
    settings.text = DString("Haus");
    settings.wholeWords = true;
    // Comparing serialised copies checks every field at once, not only the ones that were edited.
    const std::string before = DWriter().SaveToMemory(settings);
    for (bool ok : {false, true}) {
      SearchDialog dialog(settings);
      dialog.show();
      dialog.textField()->clear();
      QTest::keyClicks(dialog.textField(), "Garten");
      dialog.caseBox()->setChecked(true);
      dialog.wordsBox()->setChecked(false);
      dialog.sourceBox()->setChecked(true);
      dialog.areaBox()->setCurrentIndex(3);
      QTest::keyClicks(dialog.attributeField(), "alt");
      // Edits reach settings while the dialog is still open, before accept or reject.
      QCOMPARE(settings.text.str(), std::string("Garten"));
      QCOMPARE(settings.area, 3);
      QCOMPARE(settings.attributeName.str(), std::string("alt"));
      if (ok) {
        dialog.accept();
        QVERIFY(settings.caseSensitive && settings.sourceFiles && !settings.wholeWords);
        QCOMPARE(settings.text.str(), std::string("Garten"));
      } else {
        dialog.reject();
        QCOMPARE(DWriter().SaveToMemory(settings), before);
        QCOMPARE(settings.text.str(), std::string("Haus"));
      }
    }
  }

  // exec() runs a nested event loop. Both the 20 ms timer and the queued call must run inside it
  // before the 400 ms single shot rejects. That leaves room for about 20 ticks, and at least 5 are
  // required.
  void dialogLoopKeepsTimersAndPostedWorkGoing() {
    DSearchSettings settings;
    SearchDialog dialog(settings);
    int ticks = 0;
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start();
    bool posted = false;
    QMetaObject::invokeMethod(&dialog, [&] { posted = true; }, Qt::QueuedConnection);
    QTimer::singleShot(400, &dialog, &QDialog::reject);
    dialog.exec();
    QVERIFY(posted);
    QVERIFY2(ticks >= 5, qPrintable(QString("only %1 ticks while the dialog ran").arg(ticks)));
  }

 private:
  // One folder serves the whole class. init() empties and recreates it at the same path, so the
  // environment variables set in initTestCase stay valid.
  QTemporaryDir config_;
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
