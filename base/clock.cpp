/*
 * Implements the clocks' waits: SleepFor turns a duration into a deadline for WaitUntil.
 * SteadyClock waits on a private condition variable that nothing signals, so only the deadline or
 * a stop request ends it. ManualClock guards its time and counts with one mutex, and Advance and
 * each wait's start and end wake the shared condition variable.
 */
#include "base/clock.h"

#include <chrono>

namespace vantor {

bool Clock::SleepFor(int64_t ms, std::stop_token stop) {
  const int64_t now = NowMs();
  // Compares instead of adding so a large ms cannot overflow: at now 100, ms = kForever - 50 gives
  // kForever.
  const int64_t deadline = ms >= kForever - now ? kForever : now + ms;
  return WaitUntil(deadline, std::move(stop));
}

int64_t SteadyClock::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SteadyClock::WaitUntil(int64_t deadlineMs, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  if (deadlineMs == kForever) {
    // The predicate never holds, so only a stop request ends this wait.
    wake.wait(lock, stop, [] { return false; });
    return false;
  }
  const auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadlineMs));
  wake.wait_until(lock, stop, deadline, [] { return false; });
  // A stop requested just as the deadline passes still reports false.
  return !stop.stop_requested();
}

Clock& SystemClock() {
  static SteadyClock clock;
  return clock;
}

int64_t ManualClock::NowMs() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool ManualClock::WaitUntil(int64_t deadlineMs, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ++waiters_;
  ++waitsStarted_;
  changed_.notify_all();  // WaitForWaiters watches the count
  // Returns the predicate's value, so a stop before the deadline yields false.
  const bool reached = changed_.wait(lock, stop, [&] { return now_ >= deadlineMs; });
  --waiters_;
  changed_.notify_all();
  return reached;
}

void ManualClock::Advance(int64_t ms) {
  std::lock_guard lock(mutex_);
  now_ += ms;
  changed_.notify_all();
}

int ManualClock::Waiters() const {
  std::lock_guard lock(mutex_);
  return waiters_;
}

int64_t ManualClock::WaitsStarted() const {
  std::lock_guard lock(mutex_);
  return waitsStarted_;
}

bool ManualClock::WaitForWaiters(int n, int realTimeoutMs) const {
  std::unique_lock lock(mutex_);
  // The timeout runs on real time, not on this clock's time.
  return changed_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return waiters_ >= n; });
}

}  // namespace vantor
