#include "platform/termination_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/debug_trace.h"
#include "platform/stop_wake.h"

namespace vantor {

namespace {

// SIGTERM and SIGINT, but not one the process was started with ignored (as a shell starts a
// background job with SIGINT): that one stays ignored.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : {SIGTERM, SIGINT}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&set, signal);
  }
  return set;
}

}  // namespace

TerminationSignals::TerminationSignals() : signals_(EndingSignals()) {
  if (const int error = pthread_sigmask(SIG_BLOCK, &signals_, nullptr); error != 0) {
    DebugTrace(std::string("signals: cannot block SIGTERM and SIGINT: ") + std::strerror(error));
  }
}

TerminationSignals::~TerminationSignals() { StopWatching(); }

bool TerminationSignals::Watch(std::function<void(int)> onSignal) {
  const int signals = ::signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) {
    DebugTrace(std::string("signals: cannot watch SIGTERM and SIGINT: ") + std::strerror(errno));
    return false;
  }
  watcher_.Start("termination signals", [signals, onSignal = std::move(onSignal)](std::stop_token stop) {
    const StopWakeFd waker(stop);
    if (!waker.Valid()) DebugTrace(std::string("signals: cannot watch SIGTERM and SIGINT: ") + std::strerror(errno));
    while (waker.Valid() && !stop.stop_requested()) {
      pollfd fds[2] = {{signals, POLLIN, 0}, {waker.Fd(), POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) break;
      signalfd_siginfo info;
      while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        onSignal(static_cast<int>(info.ssi_signo));
      }
    }
    ::close(signals);
  });
  return true;
}

void TerminationSignals::StopWatching() { watcher_.Stop(); }

}  // namespace vantor
