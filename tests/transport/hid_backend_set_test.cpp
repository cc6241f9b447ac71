// Several backends as one: their change monitors joined, so that a change in any ends the wait.
#include "transport/hid_backend.h"

#include <gtest/gtest.h>

#include <future>

#include "base/clock.h"
#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"

namespace vantor {
namespace {

using Result = HidChangeMonitor::Result;

// Wait reports Failed at once, whatever the deadline or stop token.
class FailedMonitor final : public HidChangeMonitor {
 public:
  Result Wait(int64_t, std::stop_token) override { return Result::Failed; }
};

// A backend with no interfaces whose monitor is absent or fails.
class QuietBackend final : public HidBackend {
 public:
  // Enumerates no paths, owns no path and opens nothing. MonitorChanges returns no monitor unless
  // monitorFails is set, in which case it returns one that always fails.
  explicit QuietBackend(bool monitorFails) : monitorFails_(monitorFails) {}
  bool Enumerate(std::vector<std::string>&) override { return true; }
  bool OwnsPath(std::string_view) const override { return false; }
  std::shared_ptr<HidConnection> Open(std::string_view, const HidAccess&, std::string*) override {
    return nullptr;
  }
  bool IsPresent(std::string_view) override { return false; }
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock&) override {
    return monitorFails_ ? std::make_unique<FailedMonitor>() : nullptr;
  }

 private:
  const bool monitorFails_;
};

// The set gives a monitor only when each backend gives one. An empty set gives none, and so does
// one backend without a monitor in either position.
TEST(HidBackendSetMonitor, OnlyWhenEveryBackendHasOne) {
  enum Kind { Sim, NoMonitor };
  struct Case {
    std::vector<Kind> backends;
    bool monitored;
  };
  const Case cases[] = {
      {{Sim}, true}, {{Sim, Sim}, true}, {{Sim, NoMonitor}, false}, {{NoMonitor, Sim}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.backends.size() << " backends, monitored " << c.monitored);
    ManualClock clock;
    HidBackendSet set;
    for (Kind kind : c.backends) {
      if (kind == Sim) {
        set.Add(std::make_shared<SimHidBackend>());
      } else {
        set.Add(std::make_shared<QuietBackend>(false));
      }
    }
    EXPECT_EQ(set.MonitorChanges(clock) != nullptr, c.monitored);
  }
}

TEST(HidBackendSetMonitor, APlugIntoAnyBackendEndsTheWait) {
  ManualClock clock;
  auto first = std::make_shared<SimHidBackend>();
  auto second = std::make_shared<SimHidBackend>();
  HidBackendSet set;
  set.Add(first);
  set.Add(second);
  auto monitor = set.MonitorChanges(clock);
  ASSERT_NE(monitor, nullptr);
  // A deadline of now, with nothing changed, returns TimedOut without blocking.
  EXPECT_EQ(monitor->Wait(clock.NowMs(), {}), Result::TimedOut);

  // Plugging into the second backend, then the first, then the second again shows that each
  // backend wakes the joined wait. The node count keeps each plugged name distinct.
  for (SimHidBackend* backend : {second.get(), first.get(), second.get()}) {
    auto waiting = std::async(std::launch::async, [&] { return monitor->Wait(kForever, {}); });
    ASSERT_TRUE(clock.WaitForWaiters(2));  // this wait and the helper on the second backend
    backend->Plug(std::make_shared<SimMouse>(), "mouse" + std::to_string(backend->Nodes().size()));
    EXPECT_EQ(waiting.get(), Result::Changed);
    EXPECT_EQ(monitor->Wait(clock.NowMs(), {}), Result::TimedOut) << "reported once";
  }

  std::stop_source stop;
  // A stop request ends an unbounded wait with Stopped rather than Changed.
  auto waiting = std::async(std::launch::async, [&] { return monitor->Wait(kForever, stop.get_token()); });
  ASSERT_TRUE(clock.WaitForWaiters(2));
  stop.request_stop();
  EXPECT_EQ(waiting.get(), Result::Stopped);
}

TEST(HidBackendSetMonitor, AFailureOfAnyMonitorFailsTheSet) {
  for (bool failingFirst : {true, false}) {
    SCOPED_TRACE(failingFirst);
    ManualClock clock;
    HidBackendSet set;
    if (failingFirst) set.Add(std::make_shared<QuietBackend>(true));
    set.Add(std::make_shared<SimHidBackend>());
    if (!failingFirst) set.Add(std::make_shared<QuietBackend>(true));
    auto monitor = set.MonitorChanges(clock);
    ASSERT_NE(monitor, nullptr);
    // A failing monitor in either position makes the joined wait fail, both unbounded and at once.
    // The failure persists on the next call.
    EXPECT_EQ(monitor->Wait(kForever, {}), Result::Failed);
    EXPECT_EQ(monitor->Wait(clock.NowMs(), {}), Result::Failed);
  }
}

}  // namespace
}  // namespace vantor
