#include "app/device_watcher.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/thread_slot.h"
#include "platform/fake_sysfs.h"
#include "platform/hidraw_backend.h"
#include "sim/sim_backend.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"

namespace vantor {
namespace {

struct Event {
  uint32_t message;
  size_t entry;
  std::string path;  // the entry's path while the main window handles the message
};

// What makes the watcher look again.
enum class Pace {
  Notices,         // a change monitor that reports when the test says so
  NoMonitor,       // the backend has none: every 100 ms
  FailingMonitor,  // the backend's monitor fails at once: every 100 ms
  OwnMonitor,      // the wrapped backend's own monitor
};

std::string PaceName(const ::testing::TestParamInfo<Pace>& info) {
  switch (info.param) {
    case Pace::Notices: return "Notices";
    case Pace::NoMonitor: return "NoMonitor";
    case Pace::FailingMonitor: return "FailingMonitor";
    case Pace::OwnMonitor: return "OwnMonitor";
  }
  return "?";
}

class FailedMonitor final : public HidChangeMonitor {
 public:
  Result Wait(int64_t, std::stop_token) override { return Result::Failed; }
};

// Passes the inner monitor's results on until the test breaks it.
class BreakableMonitor final : public HidChangeMonitor {
 public:
  BreakableMonitor(std::unique_ptr<HidChangeMonitor> inner, const std::atomic<bool>& broken)
      : inner_(std::move(inner)), broken_(broken) {}
  Result Wait(int64_t deadlineMs, std::stop_token stop) override {
    const Result result = inner_->Wait(deadlineMs, stop);
    return broken_ && result != Result::Stopped ? Result::Failed : result;
  }

 private:
  std::unique_ptr<HidChangeMonitor> inner_;
  const std::atomic<bool>& broken_;
};

// A backend as the watcher sees it: counts listings, refuses opens when told to, and offers the
// change monitor of its pace.
class RigBackend final : public HidBackend {
 public:
  RigBackend(std::shared_ptr<HidBackend> inner, Pace pace) : inner_(std::move(inner)), pace_(pace) {}

  bool Enumerate(std::vector<std::string>& paths) override {
    ++enumerations;
    return inner_->Enumerate(paths);
  }
  bool OwnsPath(std::string_view path) const override { return inner_->OwnsPath(path); }
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error) override {
    if (refuseOpens > 0) {
      --refuseOpens;
      if (error != nullptr) *error = "not yet";
      return nullptr;
    }
    return inner_->Open(path, access, error);
  }
  bool IsPresent(std::string_view path) override { return inner_->IsPresent(path); }
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock) override {
    switch (pace_) {
      case Pace::Notices: return std::make_unique<BreakableMonitor>(notices.MakeMonitor(clock), broken);
      case Pace::NoMonitor: return nullptr;
      case Pace::FailingMonitor: return std::make_unique<FailedMonitor>();
      case Pace::OwnMonitor: return inner_->MonitorChanges(clock);
    }
    return nullptr;
  }

  std::atomic<int> enumerations{0};
  std::atomic<int> refuseOpens{0};
  std::atomic<bool> broken{false};
  SimChangeNotifier notices;

 private:
  std::shared_ptr<HidBackend> inner_;
  const Pace pace_;
};

// The watcher on its worker thread, a manual clock for its waits, and this thread as the UI
// thread recording what reaches the main window.
class WatcherRig {
 public:
  WatcherRig(std::shared_ptr<HidBackend> inner, Pace howToLook)
      : pace(howToLook), backend(std::make_shared<RigBackend>(std::move(inner), howToLook)) {
    activate = RegisterWindowMessage("VANTOR T518 DRIVER GAMING MOUSE");
    mainWindow = loop.AddTarget([this](uint32_t m, WParam w, LParam, bool&) -> LResult {
      if (m == activate) ++activations;
      if (m == WM_DEVICE_ARRIVED || m == WM_DEVICE_REMOVED) {
        events.push_back({m, static_cast<size_t>(w), entries.at(w).path});
      }
      return 0;
    });
    watcher = std::make_unique<DeviceWatcher>(backend, entries, loop, mainWindow, activate, clock);
  }
  ~WatcherRig() { EXPECT_TRUE(slot.Stop()) << "the watcher did not end within its grace"; }

  void Start() {
    const int64_t waits = clock.WaitsStarted();
    StartThread();
    SettleUntilAsleep(waits);
  }
  void StartThread() {
    slot.Start("device watcher", [this](std::stop_token stop) { watcher->Run(stop); });
  }

  // Lets the watcher look once more and handles what it sends.
  void NextPass() {
    const int64_t waits = clock.WaitsStarted();
    TriggerPass();
    SettleUntilAsleep(waits);
  }
  void TriggerPass() {
    if (pace == Pace::Notices) {
      backend->notices.Notify();
    } else {
      clock.Advance(DeviceWatcher::kPassIntervalMs);
    }
  }
  void AdvanceAndSettle(int64_t ms) {
    const int64_t waits = clock.WaitsStarted();
    clock.Advance(ms);
    SettleUntilAsleep(waits);
  }

  // Serves the watcher's sends until it has gone back to sleep (or has ended).
  void SettleUntilAsleep(int64_t waitsBefore) {
    for (int i = 0; i < 5000; ++i) {
      loop.RunPending();
      if ((clock.WaitsStarted() > waitsBefore && clock.Waiters() >= 1) || !slot.Running()) {
        loop.RunPending();  // what it posted just before sleeping
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the watcher did not finish its pass";
  }

  std::vector<std::pair<uint32_t, size_t>> TakeEvents() {
    std::vector<std::pair<uint32_t, size_t>> out;
    for (const Event& e : events) out.emplace_back(e.message, e.entry);
    events.clear();
    return out;
  }

  const Pace pace;
  ManualClock clock;
  MessageLoop loop;  // real clock: the loop's own waits must not count as the watcher sleeping
  std::shared_ptr<RigBackend> backend;
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  WindowHandle mainWindow = kNoWindow;
  uint32_t activate = 0;
  int activations = 0;
  std::vector<Event> events;
  ThreadSlot slot;
  std::unique_ptr<DeviceWatcher> watcher;
};

using Events = std::vector<std::pair<uint32_t, size_t>>;
constexpr uint32_t kArrived = WM_DEVICE_ARRIVED;
constexpr uint32_t kRemoved = WM_DEVICE_REMOVED;

// The same results whether notices or the 100 ms pace start the passes.
class WatcherOnSim : public ::testing::TestWithParam<Pace> {
 protected:
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  WatcherRig rig{sim, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Paces, WatcherOnSim,
                         ::testing::Values(Pace::Notices, Pace::NoMonitor, Pace::FailingMonitor),
                         PaceName);

TEST_P(WatcherOnSim, MouseArrivesAndLeavesAsTwoEntriesInOnePass) {
  rig.Start();
  EXPECT_EQ(rig.activations, 1);  // after the first pass, nothing plugged
  EXPECT_TRUE(rig.TakeEvents().empty());

  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  rig.NextPass();
  // In listing order: the consumer collection (entry 3) comes before the command one (entry 2).
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));
  EXPECT_EQ(rig.entries[2].path, "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04");
  rig.NextPass();
  EXPECT_TRUE(rig.TakeEvents().empty());  // reported once while present

  sim->Unplug("mouse0");
  rig.NextPass();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
  EXPECT_EQ(rig.entries[2].inUse, 0);
  EXPECT_TRUE(rig.entries[3].path.empty());
  EXPECT_EQ(rig.activations, 1);
}

TEST_P(WatcherOnSim, EntryIsBoundWhileTheMainWindowHandlesItsArrival) {
  sim->Plug(std::make_shared<SimMousePad>(), "pad0");
  rig.Start();
  ASSERT_EQ(rig.events.size(), 2u);
  for (const Event& e : rig.events) {
    EXPECT_TRUE(e.entry == 4 || e.entry == 5);
    EXPECT_EQ(e.path.rfind("sim:/pad0#", 0), 0u) << e.path;
  }
}

TEST_P(WatcherOnSim, ASecondIdenticalMouseWaitsUntilTheFirstLeaves) {
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  sim->Plug(std::make_shared<SimMouse>(), "mouse1");
  rig.Start();
  EXPECT_EQ(rig.TakeEvents().size(), 2u);
  EXPECT_EQ(rig.entries[2].path.rfind("sim:/mouse0#", 0), 0u);

  sim->Unplug("mouse0");
  rig.NextPass();  // enumeration finds no free entry for mouse1 yet; the probes free them
  Events rebound = {{kArrived, 3}, {kArrived, 2}};
  if (GetParam() == Pace::Notices) {
    // No notice may follow: the watcher looks again at once for the entries it freed.
    EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}, {kArrived, 3}, {kArrived, 2}}));
  } else {
    EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
    rig.NextPass();
    EXPECT_EQ(rig.TakeEvents(), rebound);
  }
  EXPECT_EQ(rig.entries[2].path.rfind("sim:/mouse1#", 0), 0u);
}

TEST_P(WatcherOnSim, UnplugAndReplugBetweenTwoPassesGoesUnnoticed) {
  auto mouse = std::make_shared<SimMouse>();
  sim->Plug(mouse, "mouse0");
  rig.Start();
  rig.TakeEvents();
  sim->Unplug("mouse0");
  sim->Plug(mouse, "mouse0");
  rig.NextPass();
  EXPECT_TRUE(rig.TakeEvents().empty());
}

// The mouse with a firmware whose consumer collection reports the generic desktop page.
std::shared_ptr<SimDevice> MouseWithChangedConsumerPage() {
  std::vector<uint8_t> descriptor = SimCommandInterfaceDescriptor();
  const std::vector<uint8_t> consumer = {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01};
  auto at = std::search(descriptor.begin(), descriptor.end(), consumer.begin(), consumer.end());
  EXPECT_NE(at, descriptor.end());
  if (at != descriptor.end()) at[1] = 0x01;
  return std::make_shared<SimDevice>(
      HidAttributes{MAKER_VENDOR_ID, 0x2210, 1},
      std::vector<SimInterface>{{0, SimBootMouseDescriptor()}, {1, descriptor}});
}

TEST_P(WatcherOnSim, ACollectionWithAnotherUsagePageIsNeverBound) {
  sim->Plug(MouseWithChangedConsumerPage(), "mouse0");
  rig.Start();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 2}}));
  for (int i = 0; i < 3; ++i) rig.NextPass();
  EXPECT_TRUE(rig.TakeEvents().empty());
  EXPECT_EQ(rig.entries[3].inUse, 0);
}

TEST_P(WatcherOnSim, ShutdownWhileBlockedInASendEndsWithinTheGrace) {
  rig.Start();
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  rig.TriggerPass();  // the UI thread does not answer now
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int overdue = ThreadSlot::OverdueCount();
  EXPECT_TRUE(rig.slot.Stop());
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdue);
}

// The simulator's own notices: plugging and unplugging start the passes, and time alone does not.
TEST(WatcherOnSimNotices, PlugAndUnplugAreSeenWithoutTimePassing) {
  auto sim = std::make_shared<SimHidBackend>();
  WatcherRig rig(sim, Pace::OwnMonitor);
  rig.Start();
  const int afterStart = rig.backend->enumerations;
  for (int i = 0; i < 50; ++i) rig.clock.Advance(DeviceWatcher::kPassIntervalMs);

  int64_t waits = rig.clock.WaitsStarted();
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  rig.SettleUntilAsleep(waits);
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));
  EXPECT_EQ(rig.backend->enumerations, afterStart + 1) << "passes ran while nothing changed";

  waits = rig.clock.WaitsStarted();
  sim->Unplug("mouse0");
  rig.SettleUntilAsleep(waits);
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
}

TEST(WatcherOnSimNotices, AMonitorThatFailsHandsOverToThePace) {
  auto sim = std::make_shared<SimHidBackend>();
  WatcherRig rig(sim, Pace::Notices);
  rig.Start();
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  rig.backend->broken = true;
  rig.NextPass();  // the failure: a pass at once, then the pace
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));

  sim->Unplug("mouse0");
  rig.AdvanceAndSettle(DeviceWatcher::kPassIntervalMs);
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
}

// After a notice, a candidate that would not open is tried again on a short pace a few times;
// then only the next notice brings another pass.
TEST(WatcherOnSimNotices, UnopenedCandidatesAreRetriedAFewTimes) {
  struct Case {
    int refusedOpens;  // each pass opens the consumer collection, then the command one
    int retryPasses;
    Events events;  // up to and including one more notice after the retries
  };
  const Case cases[] = {
      {0, 0, {{kArrived, 3}, {kArrived, 2}}},
      {1, 1, {{kArrived, 2}, {kArrived, 3}}},
      {2, 1, {{kArrived, 3}, {kArrived, 2}}},
      {2 * (1 + DeviceWatcher::kOpenRetries), DeviceWatcher::kOpenRetries,
       {{kArrived, 3}, {kArrived, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusedOpens);
    auto sim = std::make_shared<SimHidBackend>();
    WatcherRig rig(sim, Pace::Notices);
    rig.Start();
    const int afterStart = rig.backend->enumerations;
    rig.backend->refuseOpens = c.refusedOpens;
    sim->Plug(std::make_shared<SimMouse>(), "mouse0");
    rig.NextPass();
    for (int i = 0; i < c.retryPasses; ++i) rig.AdvanceAndSettle(DeviceWatcher::kOpenRetryIntervalMs);
    rig.clock.Advance(10 * DeviceWatcher::kPassIntervalMs);  // no retry is left to run
    rig.NextPass();
    EXPECT_EQ(rig.TakeEvents(), c.events);
    EXPECT_EQ(rig.backend->enumerations, afterStart + 1 + c.retryPasses + 1);
  }
}

class FailingBackend final : public HidBackend {
 public:
  bool Enumerate(std::vector<std::string>&) override { return false; }
  bool OwnsPath(std::string_view) const override { return false; }
  std::shared_ptr<HidConnection> Open(std::string_view, const HidAccess&, std::string*) override {
    return nullptr;
  }
  bool IsPresent(std::string_view) override { return false; }
};

TEST(Watcher, EnumerationFailureEndsTheThread) {
  for (Pace pace : {Pace::Notices, Pace::NoMonitor}) {
    SCOPED_TRACE(static_cast<int>(pace));
    WatcherRig rig(std::make_shared<FailingBackend>(), pace);
    rig.Start();
    EXPECT_FALSE(rig.slot.Running());
    EXPECT_EQ(rig.activations, 0);
  }
}

hidraw_test::FakeNode BootMouseNode() {
  hidraw_test::FakeNode node;
  node.number = 2;
  node.usbInterface = 0;
  node.descriptor = SimBootMouseDescriptor();
  return node;
}

hidraw_test::FakeNode CommandNode() {
  hidraw_test::FakeNode node;
  node.number = 3;
  node.usbInterface = 1;
  node.descriptor = SimCommandInterfaceDescriptor();
  return node;
}

// The same through the real hidraw code on a fake sysfs tree, with no hotplug notices to be had.
TEST(WatcherOnHidraw, ArrivalAndRemovalThroughSysfs) {
  hidraw_test::FakeSysfs sysfs;
  hidraw_test::SocketNodes nodes;
  auto backend = std::make_shared<HidrawBackend>(
      sysfs.Root(), nodes.Opener(), []() -> std::unique_ptr<HotplugSource> { return nullptr; });
  WatcherRig rig(backend, Pace::OwnMonitor);
  sysfs.Add(BootMouseNode());
  rig.Start();
  EXPECT_TRUE(rig.TakeEvents().empty());

  sysfs.Add(CommandNode());
  rig.AdvanceAndSettle(DeviceWatcher::kPassIntervalMs);
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));
  EXPECT_EQ(rig.entries[2].path, "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04");

  sysfs.Remove(3);
  rig.AdvanceAndSettle(DeviceWatcher::kPassIntervalMs);
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
}

std::string HidrawNotice(const std::string& action, unsigned node) {
  const std::string devpath =
      "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:1A2B:2210.0004/hidraw/hidraw" +
      std::to_string(node);
  const std::string fields[] = {action + "@" + devpath, "ACTION=" + action, "DEVPATH=" + devpath,
                                "SUBSYSTEM=hidraw", "DEVNAME=hidraw" + std::to_string(node)};
  std::string message;
  for (const std::string& field : fields) message += field + '\0';
  return message;
}

// The kernel's notices, through a socket pair, start the passes; the manual clock never moves.
TEST(WatcherOnHidraw, KernelNoticesStartThePasses) {
  hidraw_test::FakeSysfs sysfs;
  hidraw_test::SocketNodes nodes;
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  const int kernel = ends[1];
  auto backend = std::make_shared<HidrawBackend>(
      sysfs.Root(), nodes.Opener(), [fd = ends[0]] { return MakeUeventSource(::dup(fd)); });
  auto notify = [kernel](const std::string& message) {
    ASSERT_EQ(::send(kernel, message.data(), message.size(), 0),
              static_cast<ssize_t>(message.size()));
  };
  {
    WatcherRig rig(backend, Pace::OwnMonitor);
    sysfs.Add(BootMouseNode());
    rig.StartThread();
    ASSERT_TRUE(rig.loop.RunUntil([&] { return rig.activations == 1; }, 5000));

    sysfs.Add(CommandNode());
    notify(HidrawNotice("add", 3));
    ASSERT_TRUE(rig.loop.RunUntil([&] { return rig.events.size() == 2; }, 5000));
    EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));

    // The pass that bound the entries may still be probing them when the node goes, and then
    // sees one entry go before the other: which entries go is what counts here (the order of one
    // pass is checked on the manual clock above).
    sysfs.Remove(3);
    notify(HidrawNotice("remove", 3));
    ASSERT_TRUE(rig.loop.RunUntil([&] { return rig.events.size() == 2; }, 5000));
    Events removed = rig.TakeEvents();
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (Events{{kRemoved, 2}, {kRemoved, 3}}));
    EXPECT_EQ(rig.clock.NowMs(), 0);
  }
  ::close(ends[0]);
  ::close(kernel);
}

}  // namespace
}  // namespace vantor
