#include "platform/termination_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/debug_trace.h"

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
  const int wake = signals < 0 ? -1 : ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signals < 0 || wake < 0) {
    DebugTrace(std::string("signals: cannot watch SIGTERM and SIGINT: ") + std::strerror(errno));
    if (signals >= 0) ::close(signals);
    return false;
  }
  watcher_.Start("termination signals", [signals, wake, onSignal = std::move(onSignal)](std::stop_token stop) {
    {
      // The stop request wakes the poll below; the callback is gone before the eventfd closes.
      std::stop_callback onStop(stop, [wake] {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake, &one, sizeof one);
      });
      while (!stop.stop_requested()) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[1].revents != 0) break;
        signalfd_siginfo info;
        while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
          onSignal(static_cast<int>(info.ssi_signo));
        }
      }
    }
    ::close(wake);
    ::close(signals);
  });
  return true;
}

void TerminationSignals::StopWatching() { watcher_.Stop(); }

}  // namespace vantor
