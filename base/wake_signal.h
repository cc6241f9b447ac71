#pragma once
// A worker's sleep that other threads can cut short: the worker waits on its Clock until a
// deadline, a stop request or a Wake(), whichever comes first. A Wake() while the worker is busy
// is kept, so the worker's next wait returns at once and it looks at its state again: no change
// is missed between the worker's last look and its sleep.

#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "base/clock.h"

namespace vantor {

class WakeSignal {
 public:
  // Any thread.
  void Wake();
  // The worker. False when stop was requested; true otherwise (deadline, or woken).
  bool WaitUntil(Clock& clock, int64_t deadlineMs, std::stop_token stop);

 private:
  // On real time the worker sleeps on the signal's own condition variable: a wake is one
  // notify. Other clocks only know how to end a wait through a stop token.
  bool WaitSteady(int64_t deadlineMs, std::stop_token stop);
  bool WaitOnClock(Clock& clock, int64_t deadlineMs, std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::stop_source waiting_{std::nostopstate};
  bool pending_ = false;
};

}  // namespace vantor
