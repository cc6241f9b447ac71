// Hotplug notices: which kernel uevents mean the HID interfaces changed, the monitor's waits over
// a socket pair standing for the kernel's uevent socket, and the choice between udev and the
// kernel.
#include "platform/hidraw_monitor.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <thread>

#include "base/clock.h"

namespace vantor {
namespace {

using Result = HidChangeMonitor::Result;

// A uevent as the kernel sends it: each field ended by a NUL.
std::string Notice(std::initializer_list<std::string> fields) {
  // Every field, the last included, gets its NUL, which is the form the kernel uses.
  std::string message;
  for (const std::string& field : fields) message += field + '\0';
  return message;
}

// The HID device the hidraw nodes hang under. Its path also serves as the DEVPATH of the bind
// notice.
const std::string kHidDevice =
    "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1/0003:1A2B:2210.0004";

// Only the action and node name vary; the MAJOR, MINOR and SEQNUM values are fixed fillers.
std::string HidrawNotice(const std::string& action, const std::string& node) {
  const std::string devpath = kHidDevice + "/hidraw/" + node;
  return Notice({action + "@" + devpath, "ACTION=" + action, "DEVPATH=" + devpath,
                 "SUBSYSTEM=hidraw", "MAJOR=240", "MINOR=3", "DEVNAME=" + node, "SEQNUM=2870"});
}

// What a plug of the mouse brings besides its hidraw nodes.
const std::string kUsbInterfaceAdd =
    Notice({"add@/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1", "ACTION=add",
            "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.1", "SUBSYSTEM=usb",
            "DEVTYPE=usb_interface", "INTERFACE=3/0/0", "SEQNUM=2866"});
const std::string kHidBind =
    Notice({"bind@" + kHidDevice, "ACTION=bind", "DEVPATH=" + kHidDevice, "SUBSYSTEM=hid",
            "DRIVER=hid-generic", "HID_ID=0003:00001A2B:00002210", "SEQNUM=2871"});
const std::string kInputAdd =
    Notice({"add@" + kHidDevice + "/input/input21", "ACTION=add",
            "DEVPATH=" + kHidDevice + "/input/input21", "SUBSYSTEM=input", "SEQNUM=2868"});

// A notice parses only if its header has the form action@devpath with an action present. Udev's
// own message form is rejected even when it carries SUBSYSTEM=hidraw. A notice matters only for
// add or remove with a subsystem of exactly "hidraw".
TEST(KernelUevent, OnlyHidrawNodesAddedOrRemovedMatter) {
  struct Case {
    const char* name;
    std::string message;
    bool parses;
    bool matters;
  };
  // Drops the final NUL to show that the last field is still read to the end of the message.
  std::string unterminated = HidrawNotice("add", "hidraw3");
  unterminated.pop_back();
  const Case cases[] = {
      {"hidraw added", HidrawNotice("add", "hidraw3"), true, true},
      {"hidraw removed", HidrawNotice("remove", "hidraw3"), true, true},
      {"last field without its NUL", unterminated, true, true},
      {"hidraw changed", HidrawNotice("change", "hidraw3"), true, false},
      {"USB interface added", kUsbInterfaceAdd, true, false},
      {"HID driver bound", kHidBind, true, false},
      {"input device added", kInputAdd, true, false},
      {"no subsystem", Notice({"add@/devices/x/hidraw/hidraw3", "ACTION=add"}), true, false},
      {"subsystem as a prefix", Notice({"add@/d", "ACTION=add", "SUBSYSTEM=hidrawx"}), true, false},
      {"udev's own form", std::string("libudev\0\xfe\xed\xca\xfe", 12) + "SUBSYSTEM=hidraw", false, false},
      {"header without @", Notice({"add", "ACTION=add", "SUBSYSTEM=hidraw"}), false, false},
      {"header without action", Notice({"@/devices/x", "SUBSYSTEM=hidraw"}), false, false},
      {"empty", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto uevent = ParseKernelUevent(std::span<const char>(c.message.data(), c.message.size()));
    ASSERT_EQ(uevent.has_value(), c.parses);
    if (uevent) {
      EXPECT_EQ(IsHidrawNodeChange(uevent->action, uevent->subsystem), c.matters);
    }
  }
}

// The header is not repeated into the fields: action, devpath, subsystem and devname come from the
// key=value fields.
TEST(KernelUevent, FieldsOfAHidrawNotice) {
  const std::string message = HidrawNotice("remove", "hidraw12");
  const auto uevent = ParseKernelUevent(std::span<const char>(message.data(), message.size()));
  ASSERT_TRUE(uevent);
  EXPECT_EQ(uevent->action, "remove");
  EXPECT_EQ(uevent->devpath, kHidDevice + "/hidraw/hidraw12");
  EXPECT_EQ(uevent->subsystem, "hidraw");
  EXPECT_EQ(uevent->devname, "hidraw12");
}

// The monitor over one end of a socket pair; the test plays the kernel on the other end. The
// clock stands still, so a deadline of now is a look without waiting.
class HotplugMonitorTest : public ::testing::Test {
 protected:
  // SEQPACKET keeps message boundaries, so each Send arrives as one notice. The source created
  // from ends[0] takes that end, and the test closes only its own end.
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    kernel_ = ends[1];
    monitor_ = std::make_unique<HotplugMonitor>(MakeUeventSource(ends[0]), clock_);
  }
  void TearDown() override {
    if (kernel_ >= 0) ::close(kernel_);
  }

  void Send(const std::string& message) {
    ASSERT_EQ(::send(kernel_, message.data(), message.size(), 0),
              static_cast<ssize_t>(message.size()));
  }
  // Set to -1 so that TearDown does not close the end a second time.
  void CloseKernelEnd() {
    ::close(kernel_);
    kernel_ = -1;
  }
  // The ManualClock never advances, so this deadline is already reached and Wait only drains what
  // is waiting.
  Result LookNow() { return monitor_->Wait(clock_.NowMs(), {}); }

  ManualClock clock_;
  int kernel_ = -1;
  std::unique_ptr<HotplugMonitor> monitor_;
};

// The cases run in turn on one monitor. Each case must drain every notice, so the next case starts
// clean. A burst with two hidraw adds still gives a single Changed.
TEST_F(HotplugMonitorTest, NoticesWaitingMakeOneChangeWhenAnyMatters) {
  struct Case {
    const char* name;
    std::vector<std::string> notices;
    Result first;
  };
  const Case cases[] = {
      {"nothing", {}, Result::TimedOut},
      {"other devices only", {kUsbInterfaceAdd, kHidBind, kInputAdd}, Result::TimedOut},
      {"a plug's burst",
       {kUsbInterfaceAdd, kHidBind, kInputAdd, HidrawNotice("add", "hidraw2"),
        HidrawNotice("add", "hidraw3")},
       Result::Changed},
      {"an unplug", {kInputAdd, HidrawNotice("remove", "hidraw3")}, Result::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& notice : c.notices) Send(notice);
    EXPECT_EQ(LookNow(), c.first);
    EXPECT_EQ(LookNow(), Result::TimedOut) << "every notice waiting was read";
  }
}

// The notice may be sent before or after Wait starts. Either way it waits on the socket, so the
// result is the same.
TEST_F(HotplugMonitorTest, ANoticeEndsAWaitWithoutDeadline) {
  std::thread kernel([this] { Send(HidrawNotice("add", "hidraw3")); });
  EXPECT_EQ(monitor_->Wait(kForever, {}), Result::Changed);
  kernel.join();
}

// A stop that was already requested returns without waiting. A stop from another thread must wake
// a wait that has no deadline.
TEST_F(HotplugMonitorTest, AStopRequestEndsTheWait) {
  std::stop_source early;
  early.request_stop();
  EXPECT_EQ(monitor_->Wait(kForever, early.get_token()), Result::Stopped);

  std::stop_source later;
  std::thread stopper([&later] { later.request_stop(); });
  EXPECT_EQ(monitor_->Wait(kForever, later.get_token()), Result::Stopped);
  stopper.join();
  // After a stop the monitor stays usable and is not marked failed.
  EXPECT_EQ(LookNow(), Result::TimedOut) << "a stop is no failure";
}

// Once the other end closes, every later Wait returns Failed, even with a deadline of now.
TEST_F(HotplugMonitorTest, ASourceThatEndsFailsForGood) {
  Send(HidrawNotice("add", "hidraw3"));
  EXPECT_EQ(LookNow(), Result::Changed);
  CloseKernelEnd();
  EXPECT_EQ(monitor_->Wait(kForever, {}), Result::Failed);
  EXPECT_EQ(LookNow(), Result::Failed);
}

// Stands for a source without a descriptor; only who made it matters.
class NamedSource final : public HotplugSource {
 public:
  explicit NamedSource(std::string who) : name(std::move(who)) {}
  int Fd() const override { return -1; }
  News Drain() override { return News::None; }
  const std::string name;
};

// The control file's existence stands for the udev daemon running. udev is only asked when the
// file exists, a failed udev open falls back to the kernel, and null results when nothing opens.
TEST(HotplugSourceChoice, UdevWhileItsDaemonRunsElseTheKernel) {
  struct Case {
    bool daemonRuns;
    bool udevOpens;
    bool kernelOpens;
    bool udevAsked;
    const char* chosen;  // empty: none
  };
  const Case cases[] = {
      {true, true, true, true, "udev"},
      {true, false, true, true, "kernel"},
      {false, true, true, false, "kernel"},  // libudev's monitor hears nothing without the daemon
      {false, true, false, false, ""},
      {true, false, false, true, ""},
  };
  // The process ID keeps concurrent test runs from sharing one control file.
  const std::filesystem::path control =
      std::filesystem::temp_directory_path() / ("vantor-udev-control-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "daemon " << c.daemonRuns << " udev " << c.udevOpens
                                    << " kernel " << c.kernelOpens);
    std::filesystem::remove(control);
    // Creating the empty file is enough; its contents are never read here.
    if (c.daemonRuns) std::fclose(std::fopen(control.c_str(), "w"));
    bool udevAsked = false;
    HotplugOpeners openers;
    openers.udevControl = control.string();
    openers.udev = [&]() -> std::unique_ptr<HotplugSource> {
      udevAsked = true;
      return c.udevOpens ? std::make_unique<NamedSource>("udev") : nullptr;
    };
    openers.kernel = [&]() -> std::unique_ptr<HotplugSource> {
      return c.kernelOpens ? std::make_unique<NamedSource>("kernel") : nullptr;
    };
    const std::unique_ptr<HotplugSource> source = OpenHotplugSource(openers);
    EXPECT_EQ(udevAsked, c.udevAsked);
    const auto* named = dynamic_cast<const NamedSource*>(source.get());
    EXPECT_EQ(named ? named->name : std::string(), c.chosen);
  }
  std::filesystem::remove(control);
}

}  // namespace
}  // namespace vantor
