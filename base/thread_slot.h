#pragma once
// A worker-thread slot: at most one thread per slot, asked to stop through its stop token and
// given a grace period to end. Every blocking wait of a worker (Clock waits, reads, sends to the
// UI thread) ends on the stop request, so threads end well within the grace; one that does not
// is reported on the debug trace and counted, never killed.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace vantor {

inline constexpr int64_t kThreadStopGraceMs = 1000;
// The longest thread name Linux keeps, without its terminating NUL.
inline constexpr size_t kMaxThreadNameLength = 15;

// Names the calling thread as debuggers, `top -H` and /proc show it. A name longer than
// kMaxThreadNameLength bytes is cut there, never inside a UTF-8 character.
void SetCurrentThreadName(std::string_view name);

class ThreadSlot {
 public:
  using Body = std::function<void(std::stop_token)>;

  ThreadSlot() = default;
  ~ThreadSlot();
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  // Stops a thread still running in the slot, then runs body on a new thread named name.
  void Start(std::string name, Body body);
  // Asks the thread to stop without waiting.
  void RequestStop();
  // Waits up to graceMs (real time) for the thread to end after a stop request. True when no
  // thread runs any more; false when it overran (traced, counted, and left to end by itself).
  bool WaitStopped(int64_t graceMs = kThreadStopGraceMs);
  // RequestStop, then WaitStopped.
  bool Stop(int64_t graceMs = kThreadStopGraceMs);
  bool Running() const;

  // Threads that failed to end within their grace since the process started.
  static int OverdueCount();

 private:
  struct Run;
  std::shared_ptr<Run> run_;
  std::string name_;
};

// A fixed table of slots, as a window keeps its workers.
template <size_t N>
class ThreadSlotTable {
 public:
  ThreadSlot& operator[](size_t index) { return slots_.at(index); }
  // Asks every slot to stop, then waits for each in order, each with its own grace. True when
  // every thread ended in time.
  bool StopAll(int64_t graceMs = kThreadStopGraceMs) {
    for (ThreadSlot& slot : slots_) slot.RequestStop();
    bool allEnded = true;
    for (ThreadSlot& slot : slots_) allEnded = slot.WaitStopped(graceMs) && allEnded;
    return allEnded;
  }

 private:
  std::array<ThreadSlot, N> slots_;
};

}  // namespace vantor
