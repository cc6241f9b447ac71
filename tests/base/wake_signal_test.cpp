#include "base/wake_signal.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace vantor {
namespace {

// A worker sleeping on the manual clock, whose time never moves unless the test says so: the
// wait can only end by a wake, a stop or the deadline the test passes.
struct Sleeper {
  ManualClock clock{0};
  WakeSignal signal;
  std::stop_source stop;

  std::future<bool> Sleep(int64_t deadline) {
    return std::async(std::launch::async, [this, deadline] { return signal.WaitUntil(clock, deadline, stop.get_token()); });
  }
};

TEST(WakeSignal, AWakeEndsTheSleepBeforeItsDeadline) {
  Sleeper s;
  std::future<bool> woke = s.Sleep(kForever);
  ASSERT_TRUE(s.clock.WaitForWaiters(1));
  s.signal.Wake();
  EXPECT_TRUE(woke.get());
  EXPECT_EQ(s.clock.NowMs(), 0);
}

// A change made while the worker was busy is not lost: its next sleep returns at once, once.
TEST(WakeSignal, AWakeWhileBusyIsKeptForTheNextSleepOnly) {
  Sleeper s;
  s.signal.Wake();
  EXPECT_TRUE(s.signal.WaitUntil(s.clock, kForever, s.stop.get_token()));
  std::future<bool> next = s.Sleep(100);
  ASSERT_TRUE(s.clock.WaitForWaiters(1));
  s.clock.Advance(100);
  EXPECT_TRUE(next.get());
}

TEST(WakeSignal, StopEndsTheSleepWithFalse) {
  Sleeper s;
  std::future<bool> stopped = s.Sleep(kForever);
  ASSERT_TRUE(s.clock.WaitForWaiters(1));
  s.stop.request_stop();
  EXPECT_FALSE(stopped.get());
  // A stop already requested never sleeps.
  EXPECT_FALSE(s.signal.WaitUntil(s.clock, kForever, s.stop.get_token()));
}

}  // namespace
}  // namespace vantor
