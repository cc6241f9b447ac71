/*
 * Implements the loop behind a shared State holding targets, sent and posted queues and timers
 * under one mutex. Other threads queue work and then call Wake, which calls the idle waiter's wake
 * or stops the stop source the default wait sleeps on. On the UI thread DispatchOne takes one sent
 * call, else one posted message, else the most overdue timer, and runs its handler outside the
 * mutex so handlers may post, send or change timers. Run, RunUntil and RunPending differ in when
 * they stop. A process-wide record decides which thread IsUiThread accepts.
 */
#include "base/message_loop.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace vantor {

namespace {

// One message; sent calls and fired timers take this form too on their way to a handler.
struct Posted {
  WindowHandle target;
  uint32_t message;
  WParam wParam;
  LParam lParam;
};

// A message sent from a worker, waiting for the UI thread.
struct SentCall {
  // Pending until the UI thread takes it, Running while its handler runs, Done once result is set
  // or the loop is destroyed; only a Pending call can become Abandoned, and abandoned calls are
  // skipped.
  enum class Stage { Pending, Running, Done, Abandoned };
  Posted message;
  std::mutex mutex;
  // The _any variant because only it has the wait that a stop_token can interrupt.
  std::condition_variable_any finished;
  Stage stage = Stage::Pending;
  LResult result = 0;
};

struct Timer {
  int64_t periodMs;
  // An absolute time on the loop's clock.
  int64_t dueMs;
};

using TimerKey = std::pair<WindowHandle, uintptr_t>;

// The process's UI thread: the thread of the first loop made, for as long as a loop of that
// thread lives. Loops made meanwhile on other threads (tests) do not change it.
struct UiThreadRecord {
  std::mutex mutex;
  std::thread::id thread;  // none while no loop lives
  int loops = 0;           // loops of that thread alive
};

UiThreadRecord& UiThread() {
  static UiThreadRecord record;
  return record;
}

void RegisterLoopThread(std::thread::id id) {
  UiThreadRecord& ui = UiThread();
  std::lock_guard lock(ui.mutex);
  // Only a loop made while none lives claims the record; loops of other threads are not counted,
  // so their end cannot clear it.
  if (ui.loops == 0) ui.thread = id;
  if (ui.thread == id) ++ui.loops;
}

void UnregisterLoopThread(std::thread::id id) {
  UiThreadRecord& ui = UiThread();
  std::lock_guard lock(ui.mutex);
  // Only the last loop of the owning thread clears it, and the next loop made anywhere then
  // becomes the UI thread.
  if (ui.loops > 0 && ui.thread == id && --ui.loops == 0) ui.thread = std::thread::id();
}

}  // namespace

bool IsUiThread() {
  UiThreadRecord& ui = UiThread();
  std::lock_guard lock(ui.mutex);
  // With no loop alive every thread passes, so UI-free code and its tests never trip the
  // assertion.
  return ui.loops == 0 || ui.thread == std::this_thread::get_id();
}

void UiThreadCheckFailed(const char* function, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %s must run on the UI thread\n", file, line, function);
  std::abort();
}

struct MessageLoop::State {
  explicit State(Clock& c) : clock(c), loopThread(std::this_thread::get_id()) {}

  Clock& clock;
  const std::thread::id loopThread;

  mutable std::mutex mutex;
  std::unordered_map<WindowHandle, std::shared_ptr<MessageHandler>> targets;
  // Starts at 1 so kNoWindow never names a target and a quit message cannot reach a handler.
  WindowHandle nextTarget = 1;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::deque<Posted> posted;
  std::map<TimerKey, Timer> timers;
  IdleWaiter waiter;
  std::stop_source wakeSource;  // replaced before every default idle wait

  // Wakes the UI thread from its idle wait. Called without the mutex held.
  void Wake() {
    // Both are copied under the mutex and invoked after it is released, so the wake function never
    // runs with the loop mutex held.
    std::function<void()> wake;
    std::stop_source source;
    {
      std::lock_guard lock(mutex);
      wake = waiter.wake;
      source = wakeSource;
    }
    if (wake) wake();
    else source.request_stop();
  }

  // A shared_ptr copy keeps the handler alive while it runs, even if RemoveTarget erases it
  // meanwhile.
  std::shared_ptr<MessageHandler> Handler(WindowHandle target) const {
    std::lock_guard lock(mutex);
    auto it = targets.find(target);
    return it == targets.end() ? nullptr : it->second;
  }

  // An unknown target gives 0, and so does a handler that clears handled, whatever it returned.
  LResult Call(const Posted& m) const {
    auto handler = Handler(m.target);
    if (!handler) return 0;
    bool handled = true;
    const LResult result = (*handler)(m.message, m.wParam, m.lParam, handled);
    return handled ? result : 0;
  }

  // Earliest timer deadline, or kForever. Mutex held.
  int64_t NextTimerDue() const {
    int64_t due = kForever;
    for (const auto& [key, timer] : timers) due = std::min(due, timer.dueMs);
    return due;
  }

  // HandledPosted tells RunPending that one message of the posted queue was used up.
  enum class Step { Nothing, Handled, HandledPosted, Quit };

  // Handles one thing that is due: a sent message first, then a posted one, then a timer.
  Step DispatchOne(bool postedAllowed, int& quitCode) {
    std::shared_ptr<SentCall> call;
    std::optional<Posted> message;
    bool fromQueue = false;
    {
      std::lock_guard lock(mutex);
      // Marking the call Running under its own mutex is what stops its sender from abandoning a
      // call already started.
      while (!sent.empty() && !call) {
        std::shared_ptr<SentCall> candidate = std::move(sent.front());
        sent.pop_front();
        std::lock_guard callLock(candidate->mutex);
        if (candidate->stage != SentCall::Stage::Abandoned) {  // its sender gave up waiting
          candidate->stage = SentCall::Stage::Running;
          call = candidate;
        }
      }
      // Posted messages wait while any sent call is queued, so a worker blocked in Send is served
      // first.
      if (!call && postedAllowed && !posted.empty()) {
        message = posted.front();
        posted.pop_front();
        fromQueue = true;
        // Ends dispatch before any handler runs; the message is already popped, so RunUntil and
        // RunPending push it back.
        if (message->message == WM_QUIT && message->target == kNoWindow) {
          quitCode = static_cast<int>(message->wParam);
          return Step::Quit;
        }
      }
      if (!call && !message) {
        const int64_t now = clock.NowMs();
        auto due = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it) {
          // The earliest deadline wins; on a tie the first in (target, id) order stays, because
          // only a strictly earlier one replaces it.
          if (it->second.dueMs <= now && (due == timers.end() || it->second.dueMs < due->second.dueMs)) {
            due = it;
          }
        }
        if (due == timers.end()) return Step::Nothing;
        // Counts from now, not from the old deadline, so a late timer does not fire again and
        // again to catch up; period 0 at 5000 ms is next due at 5001.
        due->second.dueMs = now + std::max<int64_t>(1, due->second.periodMs);
        message = Posted{due->first.first, WM_TIMER, due->first.second, 0};
      }
    }
    // The handler runs without the loop mutex; only the call's mutex is taken, after it returns,
    // to publish the result.
    if (call) {
      const LResult result = Call(call->message);
      {
        std::lock_guard callLock(call->mutex);
        call->result = result;
        call->stage = SentCall::Stage::Done;
      }
      call->finished.notify_all();
      return Step::Handled;
    }
    Call(*message);
    return fromQueue ? Step::HandledPosted : Step::Handled;
  }

  // Sleeps until something may be due, at the latest until deadlineMs.
  void IdleWait(int64_t deadlineMs) {
    std::function<void(int64_t)> wait;
    std::stop_token wakeToken;
    int64_t until = deadlineMs;
    {
      std::lock_guard lock(mutex);
      // Nothing is awaited while messages are queued or when the deadline or a timer is already
      // due.
      if (!sent.empty() || !posted.empty()) return;
      until = std::min(until, NextTimerDue());
      if (until <= clock.NowMs()) return;
      wait = waiter.wait;
      if (!wait) {
        // A fresh source for each wait, since a source once stopped stays stopped and would end
        // every later wait at once.
        wakeSource = std::stop_source();
        wakeToken = wakeSource.get_token();
      }
    }
    if (wait) wait(until);
    else clock.WaitUntil(until, wakeToken);
  }

  void RequeueQuit(int code) {
    std::lock_guard lock(mutex);
    // Put at the front so it is the next posted message taken, ahead of anything queued after it.
    posted.push_front(Posted{kNoWindow, WM_QUIT, static_cast<WParam>(code), 0});
  }
};

MessageLoop::MessageLoop(Clock& clock) : state_(std::make_shared<State>(clock)) {
  RegisterLoopThread(state_->loopThread);
}

MessageLoop::~MessageLoop() {
  // Queued calls are marked Done with result still 0; a Running call is no longer in the queue and
  // is not touched here.
  UnregisterLoopThread(state_->loopThread);
  // Workers still waiting in a send get 0 instead of waiting for a loop that is gone.
  std::deque<std::shared_ptr<SentCall>> pending;
  {
    std::lock_guard lock(state_->mutex);
    pending.swap(state_->sent);
  }
  for (auto& call : pending) {
    {
      std::lock_guard callLock(call->mutex);
      call->stage = SentCall::Stage::Done;
    }
    call->finished.notify_all();
  }
}

Clock& MessageLoop::GetClock() const { return state_->clock; }

bool MessageLoop::IsLoopThread() const {
  return std::this_thread::get_id() == state_->loopThread;
}

WindowHandle MessageLoop::AddTarget(MessageHandler handler) {
  std::lock_guard lock(state_->mutex);
  const WindowHandle target = state_->nextTarget++;
  state_->targets.emplace(target, std::make_shared<MessageHandler>(std::move(handler)));
  return target;
}

void MessageLoop::RemoveTarget(WindowHandle target) {
  std::lock_guard lock(state_->mutex);
  state_->targets.erase(target);
  std::erase_if(state_->posted, [&](const Posted& m) { return m.target == target; });
  std::erase_if(state_->timers, [&](const auto& entry) { return entry.first.first == target; });
}

bool MessageLoop::IsTarget(WindowHandle target) const {
  std::lock_guard lock(state_->mutex);
  return state_->targets.count(target) != 0;
}

bool MessageLoop::Post(WindowHandle target, uint32_t message, WParam wParam, LParam lParam) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->targets.count(target) == 0) return false;
    state_->posted.push_back(Posted{target, message, wParam, lParam});
  }
  state_->Wake();
  return true;
}

LResult MessageLoop::Send(WindowHandle target, uint32_t message, WParam wParam, LParam lParam) {
  return Send(target, message, wParam, lParam, std::stop_token(), nullptr);
}

LResult MessageLoop::Send(WindowHandle target, uint32_t message, WParam wParam, LParam lParam,
                          std::stop_token stop, bool* delivered) {
  if (delivered) *delivered = false;
  // On the loop thread a send is a direct call, so a handler sending to its own loop does not wait
  // on itself.
  if (IsLoopThread()) {
    if (!IsTarget(target)) return 0;
    if (delivered) *delivered = true;
    return state_->Call(Posted{target, message, wParam, lParam});
  }
  auto call = std::make_shared<SentCall>();
  call->message = Posted{target, message, wParam, lParam};
  {
    std::lock_guard lock(state_->mutex);
    // The target check and the enqueue share one lock; a target removed after this point still
    // answers, with 0, because Call finds no handler.
    if (state_->targets.count(target) == 0) return 0;
    state_->sent.push_back(call);
  }
  state_->Wake();
  std::unique_lock callLock(call->mutex);
  // False only when stop was requested before the stage became Done.
  const bool done = call->finished.wait(callLock, stop, [&] {
    return call->stage == SentCall::Stage::Done;
  });
  if (!done) {
    // Asked to stop: a message the UI thread has not started is dropped.
    if (call->stage == SentCall::Stage::Pending) call->stage = SentCall::Stage::Abandoned;
    if (delivered) *delivered = call->stage != SentCall::Stage::Abandoned;
    return 0;
  }
  if (delivered) *delivered = true;
  return call->result;
}

bool MessageLoop::SetTimer(WindowHandle target, uintptr_t id, int64_t periodMs) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->targets.count(target) == 0) return false;
    // Assigning through [] replaces an existing timer, restarting it; the first firing is one
    // period from now, and a negative period is due at once.
    state_->timers[{target, id}] = Timer{periodMs, state_->clock.NowMs() + std::max<int64_t>(0, periodMs)};
  }
  state_->Wake();  // the idle wait may need an earlier deadline
  return true;
}

bool MessageLoop::KillTimer(WindowHandle target, uintptr_t id) {
  std::lock_guard lock(state_->mutex);
  // No wake: an idle wait ending at the killed timer's deadline finds nothing due and waits again.
  return state_->timers.erase({target, id}) != 0;
}

bool MessageLoop::HasTimer(WindowHandle target, uintptr_t id) const {
  std::lock_guard lock(state_->mutex);
  return state_->timers.count({target, id}) != 0;
}

void MessageLoop::PostQuit(int exitCode) {
  {
    std::lock_guard lock(state_->mutex);
    state_->posted.push_back(Posted{kNoWindow, WM_QUIT, static_cast<WParam>(exitCode), 0});
  }
  state_->Wake();
}

int MessageLoop::Run() {
  for (;;) {
    int code = 0;
    const State::Step step = state_->DispatchOne(true, code);
    if (step == State::Step::Quit) return code;
    // Only an empty round sleeps; after a handled step the loop looks again at once.
    if (step == State::Step::Nothing) state_->IdleWait(kForever);
  }
}

bool MessageLoop::RunUntil(const std::function<bool()>& done, int64_t timeoutMs) {
  const int64_t start = state_->clock.NowMs();
  // A timeout of at least kForever - start means no deadline, so the sum start + timeoutMs never
  // overflows.
  const int64_t deadline = timeoutMs >= kForever - start ? kForever : start + timeoutMs;
  for (;;) {
    if (done()) return true;
    int code = 0;
    const State::Step step = state_->DispatchOne(true, code);
    if (step == State::Step::Quit) {
      // Put back so the enclosing Run still sees the quit.
      state_->RequeueQuit(code);
      return done();
    }
    if (step != State::Step::Nothing) continue;
    // The deadline is checked only when nothing was handled, so work that keeps arriving is served
    // before a timeout is reported.
    if (state_->clock.NowMs() >= deadline) return done();
    state_->IdleWait(deadline);
  }
}

size_t MessageLoop::RunPending() {
  size_t handled = 0;
  size_t postedLeft;
  {
    std::lock_guard lock(state_->mutex);
    postedLeft = state_->posted.size();
  }
  // Messages posted by the handlers themselves wait for the next round, so this always ends.
  for (;;) {
    int code = 0;
    // Once the counted posted messages are used up, false keeps new posts queued while sent calls
    // and due timers still run; with 2 posted at the start and a handler posting a third, two are
    // handled and the third stays.
    const State::Step step = state_->DispatchOne(postedLeft > 0, code);
    if (step == State::Step::Quit) {
      state_->RequeueQuit(code);
      return handled;
    }
    if (step == State::Step::Nothing) return handled;
    ++handled;
    if (step == State::Step::HandledPosted) --postedLeft;
  }
}

void MessageLoop::SetIdleWaiter(IdleWaiter waiter) {
  std::lock_guard lock(state_->mutex);
  state_->waiter = std::move(waiter);
}

uint32_t RegisterWindowMessage(std::string_view name) {
  static std::mutex mutex;
  static std::map<std::string, uint32_t> numbers;
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::lock_guard lock(mutex);
  // Lowercased names make "Foo" and "FOO" share a number; numbers.size() is read before the
  // insert, so the first name gets kFirstRegisteredMessage and the second one more, while emplace
  // keeps an existing entry unchanged.
  auto [it, added] = numbers.emplace(key, kFirstRegisteredMessage + static_cast<uint32_t>(numbers.size()));
  return it->second;
}

}  // namespace vantor
