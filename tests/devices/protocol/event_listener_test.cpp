/*
 * Drives an EventListener against a simulated HID backend with one plugged mouse. It checks that
 * consumer usages reach the callback and that Close never raises ThreadSlot's overdue count. The
 * callback appends each usage under the fixture mutex and wakes WaitForUsages, which the tests
 * call before they read the list.
 */
#include "devices/protocol/event_listener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

class EventListenerTest : public ::testing::Test {
 protected:
  // Members are built before SetUp runs, so the listener already exists when the mouse is plugged;
  // no test opens the listener until after this.
  void SetUp() override { sim->Plug(mouse, "mouse0"); }

  bool WaitForUsages(size_t n) {
    std::unique_lock lock(mutex);
    // Returns false after five seconds, so a lost report fails the ASSERT instead of hanging the
    // test.
    return arrived.wait_for(lock, std::chrono::seconds(5), [&] { return usages.size() >= n; });
  }

  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimMouse> mouse = std::make_shared<SimMouse>();
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<uint16_t> usages;
  EventListener listener{sim, [this](uint16_t usage) {
                           std::lock_guard lock(mutex);
                           usages.push_back(usage);
                           arrived.notify_all();
                         }};
  const std::string consumerPath = MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, 1, 3);
};

TEST_F(EventListenerTest, AProfileButtonOnTheMouseReachesThePage) {
  ASSERT_TRUE(listener.Open(consumerPath));
  while (mouse->ConnectionCount(1) == 0) std::this_thread::yield();
  // Pressing only after the mouse reports a connection keeps the press from being sent before the
  // listener is reading.
  ASSERT_TRUE(mouse->PressProfileButton(2));
  ASSERT_TRUE(WaitForUsages(1));
  EXPECT_EQ(usages, std::vector<uint16_t>{kProfileChangedUsage});  // the release carries none
  // The count is taken before Close; if Close had to wait out the reading thread, the count would
  // rise and the check after it would fail.
  const int overdue = ThreadSlot::OverdueCount();
  listener.Close();  // ends the waiting read at once
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdue);
  EXPECT_FALSE(listener.IsOpen());
}

TEST_F(EventListenerTest, UnplugAndAFailedOpenLeaveAnIdleThreadThatStopsAtOnce) {
  ASSERT_TRUE(listener.Open(consumerPath));
  sim->Unplug("mouse0");
  EXPECT_FALSE(listener.Open(consumerPath));  // gone: the thread idles
  const int overdue = ThreadSlot::OverdueCount();
  listener.Close();
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdue);
  EXPECT_TRUE(usages.empty());
}

TEST_F(EventListenerTest, ClosingWhileReportsArriveLeavesNothingBehind) {
  // The mouse sends without pause while the page closes and reopens the channel: the close must
  // not pull the device's input items away from a report being decoded.
  std::atomic<bool> done{false};
  std::thread presses([&] {
    while (!done.load()) {
      mouse->EmitConsumerUsage(kProfileChangedUsage);
      std::this_thread::yield();
    }
  });
  const int overdue = ThreadSlot::OverdueCount();
  // The usage list keeps growing across rounds, so round n waits for n usages in total; each round
  // still needs at least one fresh report decoded before Close.
  for (size_t round = 1; round <= 40; ++round) {
    ASSERT_TRUE(listener.Open(consumerPath));
    ASSERT_TRUE(WaitForUsages(round));  // decoding is under way
    listener.Close();
    EXPECT_FALSE(listener.IsOpen());
  }
  done.store(true);
  presses.join();
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdue);
  std::lock_guard lock(mutex);
  // The lock keeps the callback from appending while the list is read, and every recorded usage
  // must be the one the mouse sends.
  for (uint16_t usage : usages) EXPECT_EQ(usage, kProfileChangedUsage);
}

}  // namespace
}  // namespace vantor
