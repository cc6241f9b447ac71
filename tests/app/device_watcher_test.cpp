#include "app/device_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The watcher on its worker thread, a manual clock for its passes, and this thread as the UI
// thread recording what reaches the main window.
class WatcherRig {
 public:
  explicit WatcherRig(std::shared_ptr<HidBackend> backend) : backend_(std::move(backend)) {
    activate = RegisterWindowMessage("VANTOR T518 DRIVER GAMING MOUSE");
    mainWindow = loop.AddTarget([this](uint32_t m, WParam w, LParam, bool&) -> LResult {
      if (m == activate) ++activations;
      if (m == WM_DEVICE_ARRIVED || m == WM_DEVICE_REMOVED) {
        events.push_back({m, static_cast<size_t>(w), entries.at(w).path});
      }
      return 0;
    });
    watcher = std::make_unique<DeviceWatcher>(backend_, entries, loop, mainWindow, activate, clock);
  }
  ~WatcherRig() { EXPECT_TRUE(slot.Stop()) << "the watcher did not end within its grace"; }

  void Start() {
    const int64_t waits = clock.WaitsStarted();
    slot.Start("device watcher", [this](std::stop_token stop) { watcher->Run(stop); });
    SettleUntilAsleep(waits);
  }

  // Lets one pass interval go by and handles what the pass sends.
  void NextPass() {
    const int64_t waits = clock.WaitsStarted();
    clock.Advance(DeviceWatcher::kPassIntervalMs);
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

  ManualClock clock;
  MessageLoop loop;  // real clock: the loop's own waits must not count as the watcher sleeping
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  WindowHandle mainWindow = kNoWindow;
  uint32_t activate = 0;
  int activations = 0;
  std::vector<Event> events;
  ThreadSlot slot;
  std::unique_ptr<DeviceWatcher> watcher;

 private:
  std::shared_ptr<HidBackend> backend_;
};

using Events = std::vector<std::pair<uint32_t, size_t>>;
constexpr uint32_t kArrived = WM_DEVICE_ARRIVED;
constexpr uint32_t kRemoved = WM_DEVICE_REMOVED;

class WatcherOnSim : public ::testing::Test {
 protected:
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  WatcherRig rig{sim};
};

TEST_F(WatcherOnSim, MouseArrivesAndLeavesAsTwoEntriesInOnePass) {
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

TEST_F(WatcherOnSim, EntryIsBoundWhileTheMainWindowHandlesItsArrival) {
  sim->Plug(std::make_shared<SimMousePad>(), "pad0");
  rig.Start();
  ASSERT_EQ(rig.events.size(), 2u);
  for (const Event& e : rig.events) {
    EXPECT_TRUE(e.entry == 4 || e.entry == 5);
    EXPECT_EQ(e.path.rfind("sim:/pad0#", 0), 0u) << e.path;
  }
}

TEST_F(WatcherOnSim, ASecondIdenticalMouseWaitsUntilTheFirstLeaves) {
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  sim->Plug(std::make_shared<SimMouse>(), "mouse1");
  rig.Start();
  EXPECT_EQ(rig.TakeEvents().size(), 2u);
  EXPECT_EQ(rig.entries[2].path.rfind("sim:/mouse0#", 0), 0u);

  sim->Unplug("mouse0");
  rig.NextPass();  // enumeration finds no free entry for mouse1 yet; the probes free them
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
  rig.NextPass();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));
  EXPECT_EQ(rig.entries[2].path.rfind("sim:/mouse1#", 0), 0u);
}

TEST_F(WatcherOnSim, UnplugAndReplugBetweenTwoPassesGoesUnnoticed) {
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

TEST_F(WatcherOnSim, ACollectionWithAnotherUsagePageIsNeverBound) {
  sim->Plug(MouseWithChangedConsumerPage(), "mouse0");
  rig.Start();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 2}}));
  for (int i = 0; i < 3; ++i) rig.NextPass();
  EXPECT_TRUE(rig.TakeEvents().empty());
  EXPECT_EQ(rig.entries[3].inUse, 0);
}

TEST_F(WatcherOnSim, ShutdownWhileBlockedInASendEndsWithinTheGrace) {
  rig.Start();
  sim->Plug(std::make_shared<SimMouse>(), "mouse0");
  rig.clock.Advance(DeviceWatcher::kPassIntervalMs);  // the UI thread does not answer now
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int overdue = ThreadSlot::OverdueCount();
  EXPECT_TRUE(rig.slot.Stop());
  EXPECT_EQ(ThreadSlot::OverdueCount(), overdue);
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
  WatcherRig rig(std::make_shared<FailingBackend>());
  rig.Start();
  EXPECT_FALSE(rig.slot.Running());
  EXPECT_EQ(rig.activations, 0);
}

// The same through the real hidraw code on a fake sysfs tree.
TEST(WatcherOnHidraw, ArrivalAndRemovalThroughSysfs) {
  hidraw_test::FakeSysfs sysfs;
  hidraw_test::SocketNodes nodes;
  auto backend = std::make_shared<HidrawBackend>(sysfs.Root(), nodes.Opener());
  WatcherRig rig(backend);
  hidraw_test::FakeNode bootMouse;
  bootMouse.number = 2;
  bootMouse.usbInterface = 0;
  bootMouse.descriptor = SimBootMouseDescriptor();
  hidraw_test::FakeNode command;
  command.number = 3;
  command.usbInterface = 1;
  command.descriptor = SimCommandInterfaceDescriptor();
  sysfs.Add(bootMouse);
  rig.Start();
  EXPECT_TRUE(rig.TakeEvents().empty());

  sysfs.Add(command);
  rig.NextPass();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kArrived, 3}, {kArrived, 2}}));
  EXPECT_EQ(rig.entries[2].path, "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04");

  sysfs.Remove(3);
  rig.NextPass();
  EXPECT_EQ(rig.TakeEvents(), (Events{{kRemoved, 2}, {kRemoved, 3}}));
}

}  // namespace
}  // namespace vantor
