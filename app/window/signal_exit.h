// SignalExit: turns SIGTERM and SIGINT into a call on the interface thread
// (through a self-pipe watched by a QSocketNotifier), so that a session
// ending or a Ctrl+C in the terminal closes the window as the exit command
// does.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

class SignalExit : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; onSignal runs on the thread that made this object.
  explicit SignalExit(std::function<void()> onSignal, QObject* parent = nullptr);
  ~SignalExit() override;

 private:
  std::function<void()> onSignal_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
