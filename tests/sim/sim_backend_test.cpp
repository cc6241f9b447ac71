// The virtual HID backend: enumeration, opening, presence, and connections that behave as hidraw
// fds (per-connection queues, delayed delivery, cancel, unplug).

#include "sim/sim_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "base/clock.h"

#include "sim/demo.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "sim_test_util.h"

namespace vantor {
namespace {

using namespace std::chrono_literals;
using simtest::ReadWrite;

// A device with a single-collection interface 0 and a four-collection interface 2 that keeps
// every output report it receives.
class RecordingDevice final : public SimDevice {
 public:
  // The vendor and product passed here appear in the device's paths as vid_1234 and pid_0777, as
  // in "sim:/dev#vid_1234&pid_0777&mi_02&col03". Only interface numbers 0 and 2 exist, so a path
  // with mi_01 names no interface and fails to open.
  RecordingDevice(uint16_t productId = 0x0777)
      : SimDevice(HidAttributes{0x1234, productId, 0x0100},
                  {SimInterface{0, SimBootMouseDescriptor()},
                   SimInterface{2, SimCommandInterfaceDescriptor()}}) {}

  // Writes the backend accepts end up here, tagged with the interface that took them. The span is
  // copied into an owned vector because it only views the caller's buffer.
  void OnOutputReport(uint16_t interfaceNumber, std::span<const uint8_t> report) override {
    std::lock_guard lock(mutex_);
    received_.emplace_back(interfaceNumber, std::vector<uint8_t>(report.begin(), report.end()));
  }

  // Returns a copy taken under the lock, so a test can inspect it while other threads may still be
  // recording.
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> Received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  // This is mutable so that the const Received can still lock it.
  mutable std::mutex mutex_;
  std::vector<std::pair<uint16_t, std::vector<uint8_t>>> received_;
};

// Turns a braced list into a vector, so expected reports and EmitInput arguments can be written
// inline and compared with what Read fills in.
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

TEST(SimBackend, EnumeratesEveryCollectionOfEveryInterface) {
  auto backend = MakeDemoBackend();
  // Enumerate appends rather than replacing, so an entry already in the vector must stay at the
  // front.
  std::vector<std::string> paths{"first"};
  ASSERT_TRUE(backend->Enumerate(paths));
  // There is one path per top-level collection. Interfaces with a single collection get no colNN
  // suffix, and interfaces with four get col01 to col04. The order is device plug order, then
  // interface, then collection.
  const std::vector<std::string> expected = {
      "first",
      "sim:/mouse0#vid_1a2b&pid_2210&mi_00",
      "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col01",
      "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col02",
      "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col03",
      "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04",
      "sim:/pad0#vid_1a2b&pid_1004&mi_00",
      "sim:/pad0#vid_1a2b&pid_1004&mi_01&col01",
      "sim:/pad0#vid_1a2b&pid_1004&mi_01&col02",
      "sim:/pad0#vid_1a2b&pid_1004&mi_01&col03",
      "sim:/pad0#vid_1a2b&pid_1004&mi_01&col04",
      "sim:/headset0#vid_1a2b&pid_6533&mi_03",
      "sim:/keyboard0#vid_1a2b&pid_4b01&mi_00",
      "sim:/keyboard0#vid_1a2b&pid_4b01&mi_01&col01",
      "sim:/keyboard0#vid_1a2b&pid_4b01&mi_01&col02",
      "sim:/keyboard0#vid_1a2b&pid_4b01&mi_01&col03",
      "sim:/keyboard0#vid_1a2b&pid_4b01&mi_01&col04",
  };
  EXPECT_EQ(paths, expected);
  // Nodes lists one path per plugged device, in the order they were plugged.
  EXPECT_EQ(backend->Nodes(),
            (std::vector<std::string>{"sim:/mouse0", "sim:/pad0", "sim:/headset0", "sim:/keyboard0"}));
  // DeviceAs accepts either the bare name or the full node path. It returns null when the device
  // there is of another type.
  EXPECT_NE(backend->DeviceAs<SimMouse>("mouse0"), nullptr);
  EXPECT_NE(backend->DeviceAs<SimMousePad>("sim:/pad0"), nullptr);
  EXPECT_EQ(backend->DeviceAs<SimMousePad>("mouse0"), nullptr);

  // The mouse had five paths, so 16 minus 5 leaves 11 after unplugging it, and the pad's first
  // path now comes first.
  ASSERT_TRUE(backend->Unplug("mouse0"));
  paths.clear();
  ASSERT_TRUE(backend->Enumerate(paths));
  ASSERT_EQ(paths.size(), 11u);
  EXPECT_EQ(paths[0], "sim:/pad0#vid_1a2b&pid_1004&mi_00");
}

TEST(SimBackend, PlugRefusesBadNamesTakenNamesAndPluggedDevices) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  // Each of these names is refused with an empty result: the empty name, names with a slash, hash
  // or space, names containing "&mi_", "sim:/", "vid_" or "PID_".
  for (std::string_view bad : {"", "a/b", "a#b", "a&mi_01", "sim:/x", "my vid_1", "PID_2", "a b"}) {
    EXPECT_EQ(backend.Plug(device, bad), "") << bad;
  }
  EXPECT_EQ(backend.Plug(nullptr, "x"), "");
  // On success Plug returns the node path, which is "sim:/" followed by the name. Letters, digits,
  // underscore, dot and hyphen are all accepted.
  EXPECT_EQ(backend.Plug(device, "dev_1.a-b"), "sim:/dev_1.a-b");
  EXPECT_TRUE(device->IsPlugged());
  EXPECT_EQ(device->NodePath(), "sim:/dev_1.a-b");
  EXPECT_EQ(backend.Plug(device, "other"), "");                                   // already plugged
  EXPECT_EQ(backend.Plug(std::make_shared<RecordingDevice>(), "dev_1.a-b"), "");  // name taken

  SimHidBackend second;
  EXPECT_EQ(second.Plug(device, "x"), "");  // plugged into the first backend
  // Unplugging by device reference succeeds only while that device is plugged into this backend.
  // It also clears the device's node path.
  EXPECT_TRUE(backend.Unplug(*device));
  EXPECT_FALSE(device->IsPlugged());
  EXPECT_EQ(device->NodePath(), "");
  // A second unplug of the same device finds nothing and reports false.
  EXPECT_FALSE(backend.Unplug(*device));
  // Once unplugged, the device is free to be plugged into a different backend.
  EXPECT_EQ(second.Plug(device, "x"), "sim:/x");
}

TEST(SimBackend, OwnsOnlySimPaths) {
  SimHidBackend backend;
  // Ownership follows the "sim:/" prefix alone. A path naming no plugged node is still owned.
  EXPECT_TRUE(backend.OwnsPath("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04"));
  EXPECT_TRUE(backend.OwnsPath("sim:/nothing"));
  EXPECT_FALSE(backend.OwnsPath("/dev/hidraw0#vid_1a2b&pid_2210&mi_01&col04"));
  // Without the slash after "sim:" the path is not a sim path.
  EXPECT_FALSE(backend.OwnsPath("sim:mouse0"));
  EXPECT_FALSE(backend.OwnsPath(""));
}

TEST(SimBackend, OpenPicksTheInterfaceByNodeAndInterfaceNumber) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>(0x0777);
  backend.Plug(device, "dev");

  std::string error;
  // Attributes and descriptor come from the interface the mi_ number names.
  auto one = backend.Open("sim:/dev#vid_1234&pid_0777&mi_00", ReadWrite(), &error);
  ASSERT_NE(one, nullptr) << error;
  EXPECT_EQ(one->Attributes(), (HidAttributes{0x1234, 0x0777, 0x0100}));
  EXPECT_EQ(one->ReportDescriptor(), SimBootMouseDescriptor());
  // Any collection of interface 2 opens that interface. The descriptor returned is the whole
  // interface's descriptor, not one collection's.
  auto two = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col03", ReadWrite(), &error);
  ASSERT_NE(two, nullptr) << error;
  EXPECT_EQ(two->ReportDescriptor(), SimCommandInterfaceDescriptor());

  // The cases are an unknown node, an interface the device lacks, and a path this backend does not
  // own. Each must fail with a one-line error message.
  const std::vector<std::string> unknown = {"sim:/nobody#vid_1234&pid_0777&mi_00",
                                            "sim:/dev#vid_1234&pid_0777&mi_01",
                                            "/dev/hidraw0#vid_1234&pid_0777&mi_00"};
  for (const std::string& path : unknown) {
    error.clear();
    EXPECT_EQ(backend.Open(path, ReadWrite(), &error), nullptr) << path;
    EXPECT_FALSE(error.empty()) << path;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(backend.Open("sim:/nobody", ReadWrite()), nullptr);  // no error pointer is fine
}

TEST(SimBackend, IsPresentWhileTheSameDeviceIsPlugged) {
  SimHidBackend backend;
  backend.Plug(std::make_shared<SimMouse>(), "mouse0");
  const std::string path = "sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04";
  EXPECT_TRUE(backend.IsPresent(path));
  EXPECT_TRUE(backend.IsPresent("sim:/mouse0#vid_1a2b&pid_2210&mi_00"));
  // The vid and pid in the path must match the device now under the node. Here the pid differs.
  EXPECT_FALSE(backend.IsPresent("sim:/mouse0#vid_1a2b&pid_1004&mi_01&col04"));
  // The mi_ number must name an interface that the device really has.
  EXPECT_FALSE(backend.IsPresent("sim:/mouse0#vid_1a2b&pid_2210&mi_03"));
  // The node name must match as well; here it is mouse1, which is not plugged.
  EXPECT_FALSE(backend.IsPresent("sim:/mouse1#vid_1a2b&pid_2210&mi_01&col04"));

  backend.Unplug("sim:/mouse0");
  EXPECT_FALSE(backend.IsPresent(path));
  // Another kind of device under the same node is not the same device.
  backend.Plug(std::make_shared<SimMousePad>(), "mouse0");
  EXPECT_FALSE(backend.IsPresent(path));
  EXPECT_TRUE(backend.IsPresent("sim:/mouse0#vid_1a2b&pid_1004&mi_01&col04"));
}

TEST(SimBackend, EveryConnectionOfTheInterfaceGetsItsOwnCopy) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  auto a = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col01", ReadWrite());
  auto b = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col04", ReadWrite());
  auto other = backend.Open("sim:/dev#vid_1234&pid_0777&mi_00", ReadWrite());
  ASSERT_TRUE(a && b && other);
  // Connections are counted per interface, so col01 and col04 of interface 2 add up to two.
  EXPECT_EQ(device->ConnectionCount(2), 2u);
  EXPECT_EQ(device->ConnectionCount(0), 1u);

  // An input report is copied into the queue of each connection open on the interface at the time
  // it is emitted.
  ASSERT_TRUE(device->EmitInput(2, Bytes({3, 0x01, 0x04})));
  // Opened between the two emits, so its queue starts with the second report.
  auto late = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col03", ReadWrite());
  ASSERT_TRUE(device->EmitInput(2, Bytes({3, 0, 0})));

  std::vector<uint8_t> report;
  // Each reader gets both reports in emit order. A time-out of 0 then polls and finds the queue
  // empty.
  for (auto* connection : {a.get(), b.get()}) {
    ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
    EXPECT_EQ(report, Bytes({3, 0x01, 0x04}));
    ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
    EXPECT_EQ(report, Bytes({3, 0, 0}));
    EXPECT_EQ(connection->Read(report, 0), HidIoStatus::TimedOut);
  }
  // Opened after the first report: sees only the second.
  ASSERT_EQ(late->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, Bytes({3, 0, 0}));
  EXPECT_EQ(late->Read(report, 0), HidIoStatus::TimedOut);
  // Input on interface 2 never reaches a connection on interface 0.
  EXPECT_EQ(other->Read(report, 0), HidIoStatus::TimedOut);

  // Closing a connection removes it from the count, taking interface 2 from three connections back
  // to two.
  late.reset();
  EXPECT_EQ(device->ConnectionCount(2), 2u);
}

TEST(SimBackend, AFullQueueDropsTheOldestReport) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  auto connection = backend.Open("sim:/dev#vid_1234&pid_0777&mi_00", ReadWrite());
  // Byte 0 of each report carries its index, from 0 to 69.
  for (int i = 0; i < 70; ++i)
    device->EmitInput(0, Bytes({static_cast<uint8_t>(i), 0, 0, 0, 0, 0}));
  std::vector<uint8_t> report;
  // Reading starts at 6, so the queue held the 64 newest reports. Reports 0 to 5 were dropped as
  // each new one arrived at a full queue.
  for (int i = 6; i < 70; ++i) {
    ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
    EXPECT_EQ(report[0], i);
  }
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::TimedOut);
}

TEST(SimBackend, DelayedReportsAreReadOnlyOnceDue) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  auto connection = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col03", ReadWrite());

  const auto emitted = std::chrono::steady_clock::now();
  // The third argument delays delivery by 400 ms. The next report has no delay and is due at once.
  device->EmitInput(2, Bytes({3, 0xAA, 0}), 400);
  device->EmitInput(2, Bytes({3, 0xBB, 0}));
  std::vector<uint8_t> report;
  // A report not yet due does not hold back one that is.
  ASSERT_EQ(connection->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report[1], 0xBB);
  // A shorter time-out leaves the slow report queued.
  EXPECT_EQ(connection->Read(report, 20), HidIoStatus::TimedOut);
  // An infinite time-out waits until the delayed report falls due. The elapsed-time check below
  // confirms the wait lasted at least 400 ms.
  ASSERT_EQ(connection->Read(report, kInfiniteTimeout), HidIoStatus::Ok);
  EXPECT_EQ(report[1], 0xAA);
  EXPECT_GE(std::chrono::steady_clock::now() - emitted, 400ms);
}

TEST(SimBackend, UnplugWakesAWaitingReadWithGone) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  auto connection = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col04", ReadWrite());
  device->EmitInput(2, Bytes({4}), 60000);  // never due within the test

  // This read blocks on another thread, since the only queued report is far from due.
  auto waiting = std::async(std::launch::async, [&] {
    std::vector<uint8_t> report;
    return connection->Read(report, kInfiniteTimeout);
  });
  // Still pending after 50 ms, which shows the read really is waiting.
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  ASSERT_TRUE(backend.Unplug("dev"));
  EXPECT_EQ(waiting.get(), HidIoStatus::Gone);

  std::vector<uint8_t> report;
  // After unplug, every operation on the old connection reports Gone. This includes a poll, and
  // Write below.
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::Gone);
  const std::vector<uint8_t> out = {4, 1, 2};
  EXPECT_EQ(connection->Write(out, 100), HidIoStatus::Gone);
  // An unplugged device cannot emit, and the rejected write above never reached the model.
  EXPECT_FALSE(device->EmitInput(2, Bytes({4})));
  EXPECT_TRUE(device->Received().empty());

  // Plugged again, the device is a new node: the old connection stays gone, a new one works.
  backend.Plug(device, "dev");
  // Re-plugging under the same name does not revive the earlier connection.
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::Gone);
  auto fresh = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col04", ReadWrite());
  ASSERT_NE(fresh, nullptr);
  device->EmitInput(2, Bytes({4, 9}));
  ASSERT_EQ(fresh->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(report, Bytes({4, 9}));
}

TEST(SimBackend, CancelWakesAWaitingReadAndFailsLaterOnes) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  auto connection = backend.Open("sim:/dev#vid_1234&pid_0777&mi_00", ReadWrite());
  // A second connection on the same interface shows that Cancel affects only the connection it is
  // called on.
  auto bystander = backend.Open("sim:/dev#vid_1234&pid_0777&mi_00", ReadWrite());

  auto waiting = std::async(std::launch::async, [&] {
    std::vector<uint8_t> report;
    return connection->Read(report, kInfiniteTimeout);
  });
  EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
  // Cancel releases the blocked read with Cancelled.
  connection->Cancel();
  EXPECT_EQ(waiting.get(), HidIoStatus::Cancelled);

  device->EmitInput(0, Bytes({1, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> report;
  // A cancelled connection stays cancelled. It fails even though a report arrived after the
  // cancel.
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::Cancelled);
  const std::vector<uint8_t> out = {0, 1};
  EXPECT_EQ(connection->Write(out, 100), HidIoStatus::Cancelled);
  // The bystander still received that report, and its write goes through.
  EXPECT_EQ(bystander->Read(report, 0), HidIoStatus::Ok);
  EXPECT_EQ(bystander->Write(out, 100), HidIoStatus::Ok);
  // Only the bystander's write reached the model.
  EXPECT_EQ(device->Received().size(), 1u);
}

TEST(SimBackend, WritesReachTheModelAndAccessIsHonoured) {
  SimHidBackend backend;
  auto device = std::make_shared<RecordingDevice>();
  backend.Plug(device, "dev");
  // The first HidAccess flag grants reading and the second grants writing, as the Error results
  // below show.
  auto readOnly = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col01", HidAccess{true, false});
  auto writeOnly = backend.Open("sim:/dev#vid_1234&pid_0777&mi_02&col01", HidAccess{false, true});
  ASSERT_TRUE(readOnly && writeOnly);

  const std::vector<uint8_t> leds = {1, 0x02};
  EXPECT_EQ(writeOnly->Write(leds, 100), HidIoStatus::Ok);
  EXPECT_EQ(readOnly->Write(leds, 100), HidIoStatus::Error);
  // An empty report is refused even on a connection allowed to write.
  EXPECT_EQ(writeOnly->Write({}, 100), HidIoStatus::Error);
  std::vector<uint8_t> report;
  EXPECT_EQ(writeOnly->Read(report, 0), HidIoStatus::Error);
  EXPECT_EQ(device->ConnectionCount(2), 1u);  // only the reader receives input

  const auto received = device->Received();
  ASSERT_EQ(received.size(), 1u);
  // The write is recorded against interface 2, the interface behind col01.
  EXPECT_EQ(received[0].first, 2);
  EXPECT_EQ(received[0].second, leds);
}

TEST(SimBackend, DestroyingTheBackendUnplugsItsDevices) {
  auto device = std::make_shared<SimMouse>();
  std::shared_ptr<HidConnection> connection;
  {
    SimHidBackend backend;
    backend.Plug(device, "mouse0");
    connection =
        backend.Open(simtest::CommandPath("sim:/mouse0", SimMouse::kProductId), ReadWrite());
    ASSERT_NE(connection, nullptr);
  }
  EXPECT_FALSE(device->IsPlugged());
  std::vector<uint8_t> report;
  // The connection outlives the backend, and even an infinite read returns Gone at once instead of
  // hanging.
  EXPECT_EQ(connection->Read(report, kInfiniteTimeout), HidIoStatus::Gone);
}

// Plugging, unplugging, enumerating, opening and reading from several threads at once (run under
// ThreadSanitizer for the data races; here it must simply end).
TEST(SimBackend, PlugAndUnplugFromManyThreads) {
  SimHidBackend backend;
  std::atomic<bool> stop{false};
  std::atomic<int> changes{0};
  // The watcher counts Changed results. Requesting stop makes Wait return something other than
  // Changed, which ends the loop.
  std::jthread watcher([monitor = backend.MonitorChanges(SystemClock()), &changes](std::stop_token token) {
    while (monitor->Wait(kForever, token) == HidChangeMonitor::Result::Changed) ++changes;
  });
  std::vector<std::thread> threads;
  // Three threads each plug and unplug their own name 200 times. They alternate between the device
  // unplugging itself and the backend unplugging it by name.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      auto device = std::make_shared<SimMouse>();
      const std::string name = "m" + std::to_string(t);
      for (int i = 0; i < 200; ++i) {
        backend.Plug(device, name);
        // Emitted while plugged, so the reader thread below has some input traffic.
        device->EmitConsumerUsage(kProfileChangedUsage);
        if (i % 2)
          device->UnplugSelf();
        else
          backend.Unplug(name);
      }
    });
  }
  // A fourth thread repeatedly enumerates, opens, writes, reads and checks presence. The results
  // are ignored, since any device may vanish mid-step.
  threads.emplace_back([&] {
    while (!stop) {
      std::vector<std::string> paths;
      backend.Enumerate(paths);
      for (const std::string& path : paths) {
        auto connection = backend.Open(path, ReadWrite());
        if (!connection) continue;
        std::vector<uint8_t> report;
        // A write time-out of 0 and a read time-out of 1 ms keep the loop from blocking.
        connection->Write(simtest::Request(0x01), 0);
        connection->Read(report, 1);
        backend.IsPresent(path);
      }
    }
  });
  // The plugging threads are joined first. The reader is stopped only afterwards, so it overlaps
  // all of their work.
  for (size_t i = 0; i < 3; ++i) threads[i].join();
  stop = true;
  threads[3].join();
  // Every loop ends with an unplug (i = 199 is odd, so the last one is UnplugSelf), which leaves
  // no node behind.
  EXPECT_TRUE(backend.Nodes().empty());
  watcher.request_stop();
  watcher.join();
  EXPECT_GT(changes, 0);
}

using MonitorResult = HidChangeMonitor::Result;

// Every plugging and unplugging, however it comes about, is one change for the backend's
// monitors; nothing else is. A deadline of now on a clock that stands still looks without waiting.
TEST(SimBackendMonitor, PluggingAndUnpluggingAreTheChanges) {
  // Each case pairs an action on a backend that holds one plugged mouse with the result the
  // monitor must report right after it.
  struct Case {
    const char* name;
    std::function<void(SimHidBackend&, const std::shared_ptr<SimMouse>& plugged)> act;
    MonitorResult result;
  };
  // A refused plug, unplugging an absent name, and open, read, write and input traffic must all
  // leave the monitor with nothing to report.
  const Case cases[] = {
      {"plug", [](SimHidBackend& b, auto&) { b.Plug(std::make_shared<SimMousePad>(), "pad0"); },
       MonitorResult::Changed},
      {"unplug by node", [](SimHidBackend& b, auto&) { b.Unplug("sim:/mouse0"); },
       MonitorResult::Changed},
      {"unplug by device", [](SimHidBackend& b, auto& mouse) { b.Unplug(*mouse); },
       MonitorResult::Changed},
      {"unplug all", [](SimHidBackend& b, auto&) { b.UnplugAll(); }, MonitorResult::Changed},
      {"the device pulls itself out", [](SimHidBackend&, auto& mouse) { mouse->UnplugSelf(); },
       MonitorResult::Changed},
      {"a refused plug", [](SimHidBackend& b, auto& mouse) { b.Plug(mouse, "mouse1"); },
       MonitorResult::TimedOut},
      {"unplugging nothing", [](SimHidBackend& b, auto&) { b.Unplug("pad0"); },
       MonitorResult::TimedOut},
      {"traffic",
       [](SimHidBackend& b, auto& mouse) {
         // The path is valid because each case runs on a backend with mouse0 plugged.
         auto connection = b.Open(simtest::CommandPath("sim:/mouse0", SimMouse::kProductId), ReadWrite());
         std::vector<uint8_t> report;
         connection->Write(simtest::Request(0x01), 0);
         connection->Read(report, 0);
         mouse->EmitConsumerUsage(kProfileChangedUsage);
       },
       MonitorResult::TimedOut},
  };
  // Each case gets a fresh clock, backend and mouse, so no change leaks from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    SimHidBackend backend;
    auto mouse = std::make_shared<SimMouse>();
    backend.Plug(mouse, "mouse0");  // before the monitor: not reported
    // Only changes made after the monitor exists are reported.
    auto monitor = backend.MonitorChanges(clock);
    c.act(backend, mouse);
    EXPECT_EQ(monitor->Wait(clock.NowMs(), {}), c.result);
    EXPECT_EQ(monitor->Wait(clock.NowMs(), {}), MonitorResult::TimedOut) << "reported once";
  }
}

TEST(SimBackendMonitor, APlugWakesAWaitingMonitorAndStopEndsTheWait) {
  ManualClock clock;
  SimHidBackend backend;
  auto monitor = backend.MonitorChanges(clock);
  auto waiting = std::async(std::launch::async, [&] { return monitor->Wait(kForever, {}); });
  // The plug waits until the monitor is blocked on the clock, so the test checks a wake-up rather
  // than a change that was already pending.
  ASSERT_TRUE(clock.WaitForWaiters(1));
  backend.Plug(std::make_shared<SimMouse>(), "mouse0");
  EXPECT_EQ(waiting.get(), MonitorResult::Changed);

  std::stop_source stop;
  // A stop token ends an endless wait with Stopped instead of a time-out.
  waiting = std::async(std::launch::async, [&] { return monitor->Wait(kForever, stop.get_token()); });
  ASSERT_TRUE(clock.WaitForWaiters(1));
  stop.request_stop();
  EXPECT_EQ(waiting.get(), MonitorResult::Stopped);
}

TEST(SimBackendMonitor, EveryMonitorSeesEachChangeAndMayOutliveTheBackend) {
  ManualClock clock;
  auto backend = std::make_unique<SimHidBackend>();
  auto first = backend->MonitorChanges(clock);
  auto second = backend->MonitorChanges(clock);
  // A single plug is queued for both monitors.
  backend->Plug(std::make_shared<SimMouse>(), "mouse0");
  // The first monitor consumes its copy of the plug. The second monitor's copy is still pending.
  EXPECT_EQ(first->Wait(clock.NowMs(), {}), MonitorResult::Changed);
  backend.reset();  // unplugs the mouse: a change too
  EXPECT_EQ(second->Wait(clock.NowMs(), {}), MonitorResult::Changed);
  // The unplug made by destroying the backend still reaches the first monitor after the backend is
  // gone. After that, nothing is left to report.
  EXPECT_EQ(first->Wait(clock.NowMs(), {}), MonitorResult::Changed);
  EXPECT_EQ(first->Wait(clock.NowMs(), {}), MonitorResult::TimedOut);
}

}  // namespace
}  // namespace vantor
