/*
 * Tests MessageLoop on a ManualClock, so timers fire only when a test advances time. It checks
 * posting and sending to targets, periodic and self-killing timers, Send from a worker with and
 * without a stop, and Run with its quit code. It also checks quit passing out of a nested
 * RunUntil, case-insensitive registered messages, clock sleeps, ThreadSlot start, stop and overdue
 * reporting, thread-name cutting and the UI-thread rule. The fixture's two targets record each
 * delivery and return wParam plus lParam, so a Send's result shows the arguments that reached the
 * handler.
 */
#include "base/message_loop.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/thread_slot.h"

namespace vantor {
namespace {

// Two separate numbers above WM_USER, so each worker test sends a message of its own.
constexpr uint32_t kFirstMessage = WM_USER + 0x812;
constexpr uint32_t kSecondMessage = WM_USER + 0x813;

// One delivery as recorded by a fixture target; lParam shows only in the handler's return value.
struct Received {
  WindowHandle target;
  uint32_t message;
  WParam wParam;
};

// A loop on a manual clock with two targets that record what reaches them.
class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (WindowHandle* target : {&a, &b}) {
      *target = loop.AddTarget([this, target](uint32_t m, WParam w, LParam l, bool&) -> LResult {
        received.push_back({*target, m, w});
        return static_cast<LResult>(w) + l;
      });
    }
  }
  ManualClock clock;
  MessageLoop loop{clock};
  WindowHandle a = kNoWindow, b = kNoWindow;
  std::vector<Received> received;  // touched on the loop thread only
};

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderAndSendIsDirectOnTheLoopThread) {
  EXPECT_TRUE(loop.Post(a, WM_USER + 1, 10));
  EXPECT_TRUE(loop.Post(b, WM_USER + 2, 20));
  EXPECT_TRUE(received.empty());
  // 5 + 7 = 12 is the handler's wParam plus lParam.
  EXPECT_EQ(loop.Send(a, WM_USER + 3, 5, 7), 12);  // handled at once, ahead of the queue
  ASSERT_EQ(received.size(), 1u);
  // RunPending returns how many messages it delivered. The two posts come after the sent message,
  // so received[1] is the first post.
  EXPECT_EQ(loop.RunPending(), 2u);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].message, WM_USER + 1);
  EXPECT_EQ(received[2].target, b);

  loop.RemoveTarget(b);
  // Once a target is removed, Post refuses it and Send returns 0 without reaching any handler.
  EXPECT_FALSE(loop.Post(b, WM_USER));
  EXPECT_EQ(loop.Send(b, WM_USER, 1, 1), 0);
}

TEST_F(MessageLoopTest, TimersFireEveryPeriodUntilKilledAndRestartWhenSetAgain) {
  // Timer id 1000 with a 50 ms period fires at exactly 50 ms elapsed, not at 49, and carries its
  // id in wParam.
  ASSERT_TRUE(loop.SetTimer(a, 1000, 50));
  clock.Advance(49);
  EXPECT_EQ(loop.RunPending(), 0u);
  clock.Advance(1);
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_EQ(received.back().message, WM_TIMER);
  EXPECT_EQ(received.back().wParam, 1000u);
  clock.Advance(40);
  // Setting the timer again at 90 ms makes it due at 140: nothing fires at 100, and it fires at
  // 140.
  ASSERT_TRUE(loop.SetTimer(a, 1000, 50));  // restart: due 50 from now, not 10
  clock.Advance(10);
  EXPECT_EQ(loop.RunPending(), 0u);
  clock.Advance(40);
  EXPECT_EQ(loop.RunPending(), 1u);
  EXPECT_TRUE(loop.KillTimer(a, 1000));
  clock.Advance(500);
  EXPECT_EQ(loop.RunPending(), 0u);
  // A timer that is already killed cannot be killed again.
  EXPECT_FALSE(loop.KillTimer(a, 1000));
}

TEST_F(MessageLoopTest, ATimerHandlerThatKillsItselfIsOneShot) {
  WindowHandle self = kNoWindow;
  int fired = 0;
  // self is captured by reference and assigned from AddTarget, so the handler kills its own timer
  // with the right handle.
  self = loop.AddTarget([&](uint32_t m, WParam id, LParam, bool&) -> LResult {
    if (m == WM_TIMER) {
      ++fired;
      loop.KillTimer(self, id);
    }
    return 0;
  });
  loop.SetTimer(self, 1001, 500);
  // Four 500 ms periods pass, yet only the first fires, because the handler killed its timer
  // during that delivery.
  for (int i = 0; i < 4; ++i) {
    clock.Advance(500);
    loop.RunPending();
  }
  EXPECT_EQ(fired, 1);
}

TEST_F(MessageLoopTest, SendFromAWorkerWaitsForTheLoopThread) {
  std::atomic<LResult> result{-1};
  std::thread worker([&] { result = loop.Send(a, kFirstMessage, 2, 0); });
  // The worker's Send blocks until this thread runs the loop. RunUntil gives up after 5000 ms. The
  // result 2 is wParam 2 plus lParam 0.
  ASSERT_TRUE(loop.RunUntil([&] { return !received.empty(); }, 5000)) << "send never arrived";
  worker.join();
  EXPECT_EQ(result.load(), 2);
  EXPECT_EQ(received[0].message, kFirstMessage);
}

TEST_F(MessageLoopTest, AWorkersSendEndsWhenItIsAskedToStopAndIsNotHandledLater) {
  std::stop_source stop;
  bool delivered = true;
  // The stop token lets the blocked Send return before the loop ever runs, and it reports through
  // delivered whether the handler was reached.
  std::thread worker([&] { loop.Send(a, kSecondMessage, 3, 0, stop.get_token(), &delivered); });
  // The loop thread is busy elsewhere (here: not running the loop) when the stop comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.request_stop();
  worker.join();
  EXPECT_FALSE(delivered);
  loop.RunPending();
  EXPECT_TRUE(received.empty());
}

TEST_F(MessageLoopTest, RunSleepsUntilAPostFromAnotherThreadAndReturnsTheQuitCode) {
  std::thread worker([&] {
    loop.Post(a, WM_USER + 7);
    loop.PostQuit(3);
  });
  // Run sleeps until the worker posts, delivers the earlier post, then returns the code given to
  // PostQuit.
  EXPECT_EQ(loop.Run(), 3);
  worker.join();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_USER + 7);
}

TEST_F(MessageLoopTest, NestedLoopLeavesQuitForTheOuterOne) {
  loop.PostQuit(9);
  // The quit ends the nested RunUntil with false but stays queued, so the outer Run still returns
  // 9.
  EXPECT_FALSE(loop.RunUntil([] { return false; }));
  EXPECT_EQ(loop.Run(), 9);
}

TEST_F(MessageLoopTest, RunUntilWaitsOnTheClockForTimers) {
  loop.SetTimer(a, 1, 100);
  std::thread ticker([&] {
    // Waiting for the loop to sleep on the clock first means the 100 ms advance is seen by a
    // waiting loop.
    clock.WaitForWaiters(1);
    clock.Advance(100);
  });
  EXPECT_TRUE(loop.RunUntil([&] { return !received.empty(); }));
  ticker.join();
  EXPECT_EQ(received[0].message, WM_TIMER);
}

TEST(RegisteredMessages, SameNameSameNumberAcrossCaseOthersDiffer) {
  // Registered numbers start at 0xC000, and names are compared without regard to case.
  const uint32_t a = RegisterWindowMessage("VANTOR T518 DRIVER GAMING MOUSE");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("vantor t518 driver gaming mouse"), a);
  const uint32_t b = RegisterWindowMessage("{6B1E2F30-0000-4000-8000-000000000001}");
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage("{6B1E2F30-0000-4000-8000-000000000001}"), b);
}

TEST(ManualClockWaits, EndAtTheDeadlineOrAtStop) {
  ManualClock clock;
  std::stop_source stop;
  std::atomic<int> reached{-1};
  // SleepFor returns true when its deadline is reached and false when stopped.
  std::thread sleeper([&] { reached = clock.SleepFor(100, stop.get_token()) ? 1 : 0; });
  ASSERT_TRUE(clock.WaitForWaiters(1));
  clock.Advance(99);
  EXPECT_EQ(reached.load(), -1);
  clock.Advance(1);
  sleeper.join();
  EXPECT_EQ(reached.load(), 1);

  // A kForever sleep can end only by the stop.
  std::thread stopped([&] { reached = clock.SleepFor(kForever, stop.get_token()) ? 1 : 0; });
  ASSERT_TRUE(clock.WaitForWaiters(1));
  stop.request_stop();
  stopped.join();
  EXPECT_EQ(reached.load(), 0);
}

TEST(ThreadSlots, StopWakesAWorkerInAnyWaitAndRestartReplacesTheThread) {
  ThreadSlotTable<10> slots;
  std::atomic<int> ended{0};
  slots[0].Start("sleeper", [&](std::stop_token stop) {
    SystemClock().SleepFor(kForever, stop);
    ++ended;
  });
  slots[8].Start("first", [&](std::stop_token stop) {
    SystemClock().SleepFor(kForever, stop);
    ++ended;
  });
  EXPECT_TRUE(slots[8].Running());
  // Starting again stops the thread of the same slot first.
  slots[8].Start("second", [&](std::stop_token stop) {
    SystemClock().SleepFor(kForever, stop);
    ++ended;
  });
  // Starting slot 8 again stopped and joined "first" before returning, so exactly one worker has
  // ended.
  EXPECT_EQ(ended.load(), 1);
  const int overdueBefore = ThreadSlot::OverdueCount();
  // StopAll is true, and the overdue count stays the same, when every thread ends within its wait.
  EXPECT_TRUE(slots.StopAll());
  EXPECT_EQ(ended.load(), 3);
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdueBefore);
  EXPECT_FALSE(slots[0].Running());
}

TEST(ThreadSlots, AThreadThatIgnoresStopIsReportedNotKilled) {
  ThreadSlot slot;
  auto release = std::make_shared<std::atomic<bool>>(false);  // outlives the test for the thread
  slot.Start("stubborn", [release](std::stop_token) {
    while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const int before = ThreadSlot::OverdueCount();
  // Stop gives up after 50 ms, returns false and raises the process-wide overdue count; the thread
  // is left running.
  EXPECT_FALSE(slot.Stop(50));
  EXPECT_EQ(ThreadSlot::OverdueCount(), before + 1);
  *release = true;  // it ends by itself later
}

std::string ThisThreadsName() {
  std::array<char, 64> name{};
  pthread_getname_np(pthread_self(), name.data(), name.size());
  return name.data();
}

TEST(ThreadNames, AreCutToWhatLinuxKeepsAndSlotsNameTheirThreads) {
  struct Case {
    std::string_view given;
    std::string kept;
  };
  // Linux keeps 15 bytes of a thread name, so "desktop settings" (16 bytes) loses its last letter.
  const Case cases[] = {
      {"sync", "sync"},
      {"single instance", "single instance"},  // exactly 15 bytes
      {"desktop settings", "desktop setting"},
      {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},  // an "é" across the limit is left out whole
  };
  for (const Case& c : cases) {
    std::string seen;
    std::thread thread([&] {
      SetCurrentThreadName(c.given);
      seen = ThisThreadsName();
    });
    thread.join();
    EXPECT_EQ(seen, c.kept) << c.given;
  }

  ThreadSlot slot;
  std::promise<std::string> named;
  // A slot names its thread from its first argument, cut the same way.
  slot.Start("desktop settings", [&](std::stop_token) { named.set_value(ThisThreadsName()); });
  EXPECT_EQ(named.get_future().get(), "desktop setting");
  EXPECT_TRUE(slot.Stop());
}

TEST(UiThread, IsTheThreadOfTheFirstLoopWhileItLives) {
  auto onAnotherThread = [] {
    bool ui = false;
    std::thread thread([&] { ui = IsUiThread(); });
    thread.join();
    return ui;
  };
  EXPECT_TRUE(IsUiThread());  // no loop: no thread is refused
  EXPECT_TRUE(onAnotherThread());
  {
    MessageLoop loop;
    EXPECT_TRUE(IsUiThread());
    EXPECT_FALSE(onAnotherThread());
    bool workerIsUi = true;
    std::thread worker([&] {
      MessageLoop workersLoop;  // a second loop elsewhere does not move the UI thread
      workerIsUi = IsUiThread();
    });
    worker.join();
    EXPECT_FALSE(workerIsUi);
    EXPECT_TRUE(IsUiThread());
  }
  // Once the first loop is gone, no thread is refused again.
  EXPECT_TRUE(onAnotherThread());
}

}  // namespace
}  // namespace vantor
