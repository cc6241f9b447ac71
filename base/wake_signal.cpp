#include "base/wake_signal.h"

namespace vantor {

void WakeSignal::Wake() {
  std::lock_guard lock(mutex_);
  if (waiting_.stop_possible()) {
    waiting_.request_stop();
  } else {
    pending_ = true;
  }
}

bool WakeSignal::WaitUntil(Clock& clock, int64_t deadlineMs, std::stop_token stop) {
  std::stop_source wake;
  {
    std::lock_guard lock(mutex_);
    if (pending_) {
      pending_ = false;
      return !stop.stop_requested();
    }
    waiting_ = wake;
  }
  {
    // The clock's wait knows one stop token: the worker's own stop request ends it too.
    std::stop_callback forward(stop, [&wake] { wake.request_stop(); });
    clock.WaitUntil(deadlineMs, wake.get_token());
  }
  {
    std::lock_guard lock(mutex_);
    waiting_ = std::stop_source(std::nostopstate);
    pending_ = false;
  }
  return !stop.stop_requested();
}

}  // namespace vantor
