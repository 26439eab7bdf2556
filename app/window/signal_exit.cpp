/*
 * Turns SIGTERM and SIGINT into a call on the event loop through one process-wide self-pipe. The
 * handler only writes a byte to the pipe; a QSocketNotifier on the read end drains it and then
 * calls onSignal_. The destructor puts both signals back to their default action.
 */
#include "app/window/signal_exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// The pipe is opened by the first constructor; later ones reuse its ends.
int pipeFds[2] = {-1, -1};

void OnSignal(int) {
  const char c = 1;
  // Nothing else is safe in a signal handler; a full pipe already wakes.
  [[maybe_unused]] ssize_t n = ::write(pipeFds[1], &c, 1);
}

}  // namespace

SignalExit::SignalExit(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char buf[64];
    // The pipe is non-blocking, so read returns -1 once it is empty; draining lets several signals
    // become one call.
    while (::read(pipeFds[0], buf, sizeof buf) > 0) {
    }
    if (onSignal_) onSignal_();
  });
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

SignalExit::~SignalExit() {
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}
