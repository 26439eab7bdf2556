// orvalis: the program with its main window.
//
// ORVALIS_QUIET_DIALOGS=1 answers dialogs without showing them;
// ORVALIS_SCREENSHOT=FILE.png writes a picture of the window once the first
// page has loaded (or after ORVALIS_SCREENSHOT_DELAY ms) and closes it.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <QTimer>

#include "app/window/main_window.h"
#include "app/window/signal_exit.h"

namespace {

void ScheduleScreenshot(MainWindow& w, const QString& file) {
  bool ok = false;
  int delay = qEnvironmentVariableIntValue("ORVALIS_SCREENSHOT_DELAY", &ok);
  if (!ok) delay = 4000;
  QTimer::singleShot(delay, &w, [&w, file] {
    w.grab().save(file);
    w.close();
  });
}

}  // namespace

int main(int argc, char** argv) {
  // Chromium's sandbox refuses to start as root.
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvalis");
  MainWindow::quietDialogs = qEnvironmentVariableIsSet("ORVALIS_QUIET_DIALOGS");

  std::vector<std::string> args;
  const QStringList all = QCoreApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) args.push_back(all[i].toStdString());

  MainWindow window;
  SignalExit onSignal([&window] { window.close(); });
  window.Start(args);
  if (window.session().ExitRequested()) {
    window.close();
    return 1;
  }
  window.show();
  window.ActOnCommandLine();
  if (MainWindow::quietDialogs) std::fputs("Orvalis: bereit\n", stderr);
  if (window.session().ExitRequested()) {
    window.close();
    return 1;
  }
  const QString shot = qEnvironmentVariable("ORVALIS_SCREENSHOT");
  if (!shot.isEmpty()) ScheduleScreenshot(window, shot);
  return app.exec();
}
