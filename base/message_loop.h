#pragma once
// The UI thread's message loop: messages to targets (windows) posted from any thread, sent
// synchronously (a direct call on the UI thread; from a worker, a wait until the UI thread has
// handled it, cut short when that worker is asked to stop), timers by (target, id), registered
// message numbers. It needs no window: the UI toolkit drives it through an idle waiter so that
// toolkit events and these messages are handled in one queue on one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>

#include "base/clock.h"
#include "base/window_messages.h"

namespace vantor {

using WindowHandle = uint32_t;
inline constexpr WindowHandle kNoWindow = 0;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Handles one message for a target. Set handled to false to ask for default processing (the
// result is then 0).
using MessageHandler =
    std::function<LResult(uint32_t message, WParam wParam, LParam lParam, bool& handled)>;

// Blocks the UI thread until deadlineMs on the loop's clock (kForever: no limit) or until wake()
// is called from any thread. A toolkit installs one that also waits for its own events.
struct IdleWaiter {
  std::function<void(int64_t deadlineMs)> wait;
  std::function<void()> wake;
};

class MessageLoop {
 public:
  // The thread that creates the loop is its UI thread.
  explicit MessageLoop(Clock& clock = SystemClock());
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  Clock& GetClock() const;
  bool IsLoopThread() const;

  // Targets. Removing one drops its queued messages and timers; sends to it answer 0.
  WindowHandle AddTarget(MessageHandler handler);
  void RemoveTarget(WindowHandle target);
  bool IsTarget(WindowHandle target) const;

  // Queues a message (any thread). False when the target is unknown.
  bool Post(WindowHandle target, uint32_t message, WParam wParam = 0, LParam lParam = 0);
  // Handles a message synchronously. On the UI thread: a direct call. From another thread:
  // waits until the UI thread has handled it.
  LResult Send(WindowHandle target, uint32_t message, WParam wParam = 0, LParam lParam = 0);
  // As Send, but a worker's wait ends at once when stop is requested; delivered then says
  // whether the UI thread handled the message (it is dropped if it had not started).
  LResult Send(WindowHandle target, uint32_t message, WParam wParam, LParam lParam,
               std::stop_token stop, bool* delivered = nullptr);

  // Timers fire WM_TIMER (wParam = id) at the target every periodMs until killed; setting an
  // existing (target, id) restarts it. Any thread.
  bool SetTimer(WindowHandle target, uintptr_t id, int64_t periodMs);
  bool KillTimer(WindowHandle target, uintptr_t id);
  bool HasTimer(WindowHandle target, uintptr_t id) const;

  // Queues WM_QUIT: Run returns its code. Any thread.
  void PostQuit(int exitCode = 0);
  // Runs until WM_QUIT and returns its code.
  int Run();
  // Runs until done() holds (checked after every message), WM_QUIT arrives (left queued for the
  // outer loop) or timeoutMs passes on the loop's clock. True when done() held. For modal
  // windows and tests.
  bool RunUntil(const std::function<bool()>& done, int64_t timeoutMs = kForever);
  // Handles what is due now without waiting: sent messages, the posted messages queued so far,
  // due timers. Returns how many were handled.
  size_t RunPending();

  void SetIdleWaiter(IdleWaiter waiter);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Whether the caller runs on the program's UI thread: the thread that made the first message loop,
// for as long as a loop of that thread lives. True on every thread while no loop lives (UI-free
// code and its tests).
bool IsUiThread();

// Reports a UI-thread check that failed and aborts. Use the macro below.
[[noreturn]] void UiThreadCheckFailed(const char* function, const char* file, int line);

// VANTOR_ASSERT_UI_THREAD(); at the top of a function that must run on the UI thread: one that
// touches state only the UI thread writes, or starts and stops workers that hand over to it. In
// Debug builds (NDEBUG not defined) a call from any other thread, while a message loop exists,
// names the function on standard error and aborts; in other builds it compiles to nothing. Not
// for code that is meant to run on several threads (the report channel, the clock).
#ifndef NDEBUG
#define VANTOR_ASSERT_UI_THREAD()                                           \
  do {                                                                      \
    if (!::vantor::IsUiThread()) {                                          \
      ::vantor::UiThreadCheckFailed(__func__, __FILE__, __LINE__);          \
    }                                                                       \
  } while (false)
#else
#define VANTOR_ASSERT_UI_THREAD() \
  do {                            \
  } while (false)
#endif

// The number of a registered message: the same name always gives the same number in the
// process (from 0xC000 up), case-insensitively as the system's registered messages do.
uint32_t RegisterWindowMessage(std::string_view name);

}  // namespace vantor
