#pragma once
// A worker's sleep that other threads can cut short: the worker waits on its Clock until a
// deadline, a stop request or a Wake(), whichever comes first. A Wake() while the worker is busy
// is kept, so the worker's next wait returns at once and it looks at its state again: no change
// is missed between the worker's last look and its sleep.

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
  std::mutex mutex_;
  std::stop_source waiting_{std::nostopstate};
  bool pending_ = false;
};

}  // namespace vantor
