#include "base/wake_signal.h"

#include <chrono>

namespace vantor {

void WakeSignal::Wake() {
  std::stop_source waiting;
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
    waiting = waiting_;
  }
  // Outside the lock, so that the worker it wakes finds the lock free.
  wake_.notify_all();
  if (waiting.stop_possible()) waiting.request_stop();
}

bool WakeSignal::WaitUntil(Clock& clock, int64_t deadlineMs, std::stop_token stop) {
  return clock.IsSteadyTime() ? WaitSteady(deadlineMs, std::move(stop)) : WaitOnClock(clock, deadlineMs, std::move(stop));
}

bool WakeSignal::WaitSteady(int64_t deadlineMs, std::stop_token stop) {
  // Registered before the lock is taken: a stop already requested runs the callback at once.
  std::stop_callback onStop(stop, [this] {
    { std::lock_guard lock(mutex_); }
    wake_.notify_all();
  });
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return pending_ || stop.stop_requested(); };
  if (deadlineMs == kForever) {
    wake_.wait(lock, ready);
  } else {
    wake_.wait_until(lock, std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs)), ready);
  }
  pending_ = false;
  return !stop.stop_requested();
}

bool WakeSignal::WaitOnClock(Clock& clock, int64_t deadlineMs, std::stop_token stop) {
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
