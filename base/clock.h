#pragma once
// Time for everything that waits: steady milliseconds and a wait that ends at a deadline or at
// a stop request, whichever comes first. Workers wait only through a Clock, so tests drive time
// with ManualClock and every wait wakes at once when its thread is asked to stop.

#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stop_token>

namespace vantor {

inline constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds on a steady time line; only differences mean something.
  virtual int64_t NowMs() const = 0;
  // Blocks until NowMs() >= deadlineMs (kForever: no deadline) or a stop is requested on stop.
  // True when the deadline was reached, false when the wait was stopped.
  virtual bool WaitUntil(int64_t deadlineMs, std::stop_token stop) = 0;
  // Waits ms milliseconds from now; false when stopped first.
  bool SleepFor(int64_t ms, std::stop_token stop);
  // The clock's milliseconds are std::chrono::steady_clock's: a waiter may wait on a condition
  // variable of its own until a deadline of this clock.
  virtual bool IsSteadyTime() const { return false; }
};

// The real steady clock.
class SteadyClock final : public Clock {
 public:
  int64_t NowMs() const override;
  bool WaitUntil(int64_t deadlineMs, std::stop_token stop) override;
  bool IsSteadyTime() const override { return true; }
};

// The process's steady clock.
Clock& SystemClock();

// Time that moves only when a test says so. Waits end when Advance passes their deadline.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t startMs = 0) : now_(startMs) {}
  int64_t NowMs() const override;
  bool WaitUntil(int64_t deadlineMs, std::stop_token stop) override;

  void Advance(int64_t ms);
  // Number of threads blocked in WaitUntil right now.
  int Waiters() const;
  // Number of WaitUntil calls made so far: a test sees a worker go back to sleep after a step.
  int64_t WaitsStarted() const;
  // Blocks until at least n threads are blocked in WaitUntil (so that a test advances time only
  // once the workers are asleep); false when that has not happened within realTimeoutMs.
  bool WaitForWaiters(int n, int realTimeoutMs = 5000) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable_any changed_;
  int64_t now_;
  int waiters_ = 0;
  int64_t waitsStarted_ = 0;
};

}  // namespace vantor
