#pragma once
// The signals that ask the program to end: SIGTERM (kill, timeout, the end of a desktop session)
// and SIGINT (Ctrl+C in a terminal). Left to their default action they end the process on the
// spot, with its worker threads running and its windows open. Here they are blocked in every
// thread and read from a signalfd on a thread of their own, which hands each to the program so
// that it ends its own orderly way. A signal that arrives before Watch, or after the watching
// stopped, stays pending and does nothing.

#include <signal.h>

#include <functional>

#include "base/thread_slot.h"

namespace vantor {

class TerminationSignals {
 public:
  // Blocks SIGTERM and SIGINT in the calling thread and so in every thread it starts from now
  // on: make it before the process starts any other thread. The signals stay blocked for the
  // rest of the process. A signal the process was started with ignored stays ignored.
  TerminationSignals();
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // onSignal(signal number) runs on the watcher thread for every signal that arrives, starting
  // with one already pending. False when the signals cannot be watched (they then stay pending).
  bool Watch(std::function<void(int)> onSignal);
  // Ends the watcher thread; later signals stay pending.
  void StopWatching();

 private:
  sigset_t signals_;
  ThreadSlot watcher_;
};

}  // namespace vantor
