// Runs the production hidraw code against a real Linux kernel: the simulated mouse and mouse pad
// are plugged in as real HID devices through /dev/uhid (each USB interface its own device, as a
// USB HID driver makes them), and the program's own backend, report channel, event listener and
// device watcher work on the hidraw nodes the kernel makes of them. Meant to run as root in a
// throw-away machine (tests/kernel/run_kernel_test.sh boots one); prints one line per check and
// PASS or FAIL last.

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/input.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app_messages.h"
#include "app/device_watcher.h"
#include "base/message_loop.h"
#include "base/thread_slot.h"
#include "devices/protocol/event_listener.h"
#include "platform/hidraw_backend.h"
#include "sim/sim_backend.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "tests/kernel/uhid_bridge.h"
#include "transport/device_identity.h"
#include "transport/hid_descriptor.h"
#include "transport/report_channel.h"

namespace vantor::kernel_test {
namespace {

using SteadyTime = std::chrono::steady_clock;

// Generous: the machine may be emulated in software.
constexpr int64_t kWaitMs = 10000;
// Each cycle unplugs and plugs the mouse once, so a cycle that goes right adds two removal events
// and two arrival events, and CheckPlugCycles expects exactly that many plug times.
constexpr int kPlugCycles = 20;
// The entries of the shipped device table that the mouse and the pad bind.
constexpr size_t kMouseCommandEntry = 2;
// On both devices the consumer entries bind collection 3 of interface 1 and the command entries
// bind collection 4, as the bind cases in WaitForFirstArrivals check.
constexpr size_t kMouseConsumerEntry = 3;
constexpr size_t kPadCommandEntry = 4;
constexpr size_t kPadConsumerEntry = 5;

// Gives the elapsed steady-clock time in fractional milliseconds; WaitFor compares it against
// kWaitMs.
double MsSince(SteadyTime::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyTime::now() - start).count();
}

// Prints one numbered "ok" or "not ok" line per check, in the manner of the Test Anything
// Protocol, and counts checks and failures; Run prints the "1..N" plan and PASS or FAIL from these
// counts at the end.
class Tap {
 public:
  // Returns ok unchanged so that callers can write "if (!tap_.Check(...)) return". The detail
  // follows " # " only when it is non-empty, and stdout is flushed so that each line is out before
  // the next step starts.
  bool Check(bool ok, const std::string& what, const std::string& detail = {}) {
    ++count_;
    if (!ok) ++failed_;
    std::printf("%s %d - %s%s%s\n", ok ? "ok" : "not ok", count_, what.c_str(),
                detail.empty() ? "" : " # ", detail.c_str());
    std::fflush(stdout);
    return ok;
  }
  // Note lines start with "# ", so they carry measurements without counting as checks or failures.
  void Note(const std::string& text) {
    std::printf("# %s\n", text.c_str());
    std::fflush(stdout);
  }
  int Failed() const { return failed_; }
  int Count() const { return count_; }

 private:
  int count_ = 0;
  int failed_ = 0;
};

// Writes two lowercase hex digits per byte for at most limit bytes and appends "..." when there
// were more; part holds two digits and the terminator. Example: {0x01, 0xAB} gives "01ab".
std::string Hex(const std::vector<uint8_t>& bytes, size_t limit = 16) {
  std::string text;
  char part[4];
  for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
    std::snprintf(part, sizeof part, "%02x", bytes[i]);
    text += part;
  }
  return bytes.size() > limit ? text + "..." : text;
}

// A file that cannot be opened yields an empty string, so NodeOfPhys finds no match for hidraw
// numbers that do not exist.
std::string ReadText(const std::string& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One simulated device played to the kernel: one uhid device per USB interface.
struct PlayedDevice {
  std::string label;
  std::shared_ptr<SimCommandDevice> model;
  // One entry per interface of model, in the same order as model->Interfaces(); CheckEnumeration
  // pairs them by index k.
  std::vector<std::unique_ptr<UhidInterface>> interfaces;
};

// Plugs model into the simulator under simName, then opens each of the model's interfaces there
// and wraps it in a UhidInterface. The identity carries USB bus, vendor, product, version and the
// interface's own descriptor. Open only prepares the uhid side; the kernel device appears when
// PlugIn calls Create. On failure, error says why and the interfaces made so far stay in
// device.interfaces.
bool MakePlayedDevice(SimHidBackend& sim, PlayedDevice& device, const std::string& simName,
                      const std::string& productName, int usbPort, std::string& error) {
  const std::string node = sim.Plug(device.model, simName);
  if (node.empty()) {
    error = "the simulator refused " + simName;
    return false;
  }
  const HidAttributes attributes = device.model->Attributes();
  for (const SimInterface& simInterface : device.model->Interfaces()) {
    const std::string simPath = MakeInterfacePath(node, attributes.vendorId, attributes.productId,
                                                  simInterface.number, 0);
    // Uses the same four access flags as the command-collection opens in CheckEnumeration.
    auto wire = sim.Open(simPath, HidAccess{true, true, true, false}, &error);
    if (!wire) return false;
    UhidIdentity identity;
    identity.name = productName;
    // NodeOfPhys finds a node by this string, so each played device needs its own usbPort.
    // Example: port 1, interface 1 gives "usb-0000:00:14.0-1/input1".
    identity.phys = "usb-0000:00:14.0-" + std::to_string(usbPort) + "/input" +
                    std::to_string(simInterface.number);
    identity.bus = BUS_USB;
    identity.vendorId = attributes.vendorId;
    identity.productId = attributes.productId;
    identity.version = attributes.versionNumber;
    identity.reportDescriptor = simInterface.reportDescriptor;
    auto played = std::make_unique<UhidInterface>(std::move(identity), std::move(wire));
    if (!played->Open(error)) return false;
    device.interfaces.push_back(std::move(played));
  }
  return true;
}

// Creates the kernel device of every interface in order and stops at the first failure, leaving
// the earlier ones in place. CheckPlugCycles calls this again on the same objects after each
// Unplug.
bool PlugIn(PlayedDevice& device, std::string& error) {
  for (auto& i : device.interfaces) {
    if (!i->Create(error)) return false;
  }
  return true;
}

// Destroys the kernel device of each interface in order, stopping at the first failure; the
// UhidInterface objects stay, so PlugIn can create them again.
bool Unplug(PlayedDevice& device, std::string& error) {
  for (auto& i : device.interfaces) {
    if (!i->Destroy(error)) return false;
  }
  return true;
}

// The hidraw node ("/dev/hidraw3") whose HID device hangs where phys says, or empty.
std::string NodeOfPhys(const std::string& phys) {
  std::string found;
  // Only hidraw0 to hidraw63 are looked at; a node with a higher number is never found.
  for (int n = 0; n < 64; ++n) {
    const std::string name = "hidraw" + std::to_string(n);
    const std::string uevent = ReadText("/sys/class/hidraw/" + name + "/device/uevent");
    // The match needs a newline on both sides, so a phys such as "...-1/input1" does not match a
    // device whose phys only begins with it, such as "...-1/input10".
    if (uevent.find("\nHID_PHYS=" + phys + "\n") != std::string::npos) {
      if (!found.empty()) return {};  // two nodes claim it: no answer
      found = "/dev/" + name;
    }
  }
  return found;
}

// A backend that counts listings and says whether the watcher got a change monitor.
class CountingBackend final : public HidBackend {
 public:
  // Forwards every call to inner and adds only counting and a record of refusals; the watcher and
  // the channels are given this backend so that the probe sees their listings and failed opens.
  explicit CountingBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
  // Counted so that WaitForFirstArrivals can check that an idle watcher lists nothing.
  bool Enumerate(std::vector<std::string>& paths) override {
    ++enumerations;
    return inner_->Enumerate(paths);
  }
  bool OwnsPath(std::string_view path) const override { return inner_->OwnsPath(path); }
  // Refusal reasons are stored under the lock because opens come both from the watcher's thread
  // and from the probe's. The reason is handed back only when the caller passed a place for it.
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error) override {
    std::string reason;
    auto connection = inner_->Open(path, access, &reason);
    if (!connection) {
      std::lock_guard hold(lock_);
      refusedOpens.push_back(reason);
    }
    if (error != nullptr) *error = reason;
    return connection;
  }
  // Returns a copy taken under the lock, so the caller can read it while opens go on.
  std::vector<std::string> RefusedOpens() const {
    std::lock_guard hold(lock_);
    return refusedOpens;
  }
  bool IsPresent(std::string_view path) override { return inner_->IsPresent(path); }
  // Records whether the inner backend gave a monitor; a later call overwrites the flag.
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock) override {
    auto monitor = inner_->MonitorChanges(clock);
    gotMonitor = monitor != nullptr;
    return monitor;
  }
  // Both fields are atomic because the watcher's thread writes them while the probe's thread reads
  // them.
  std::atomic<int> enumerations{0};
  std::atomic<bool> gotMonitor{false};

 private:
  std::shared_ptr<HidBackend> inner_;
  mutable std::mutex lock_;
  std::vector<std::string> refusedOpens;
};

// The kernel's hotplug notices, each stamped by a thread of its own the moment it can be read
// (the moment the watcher's own wait on the same notices ends), so that a plug's time splits into
// the kernel's part (making the device and announcing its hidraw node: slow in an emulated
// machine, a few milliseconds on real hardware) and the watcher's part (from that notice to the
// arrival message).
class UeventStamps {
 public:
  // Joins the kernel's uevent multicast group and starts the reader thread. The 100 ms receive
  // time-out makes recv return regularly, so the thread can see stop_. If the socket, bind or
  // option fails, fd_ is -1, no thread starts and Ok() is false.
  UeventStamps() {
    fd_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
    if (fd_ < 0) return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1;  // the kernel's own notices
    const timeval pace{0, 100'000};  // how soon the thread sees that it should stop
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &pace, sizeof pace) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    reader_ = std::thread([this] { Read(); });
  }
  // Sets stop_ and then joins, which waits at most about one receive time-out; the socket is
  // closed only after the join, so the thread never reads a closed descriptor.
  ~UeventStamps() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  UeventStamps(const UeventStamps&) = delete;
  UeventStamps& operator=(const UeventStamps&) = delete;

  bool Ok() const { return fd_ >= 0; }
  // The latest hidraw node notice read in [from, until], if any.
  std::optional<SteadyTime::time_point> LatestHidrawAdd(SteadyTime::time_point from, SteadyTime::time_point until) {
    // The reader thread appends under the same mutex, so the scan sees a consistent list.
    const std::lock_guard lock(mutex_);
    std::optional<SteadyTime::time_point> latest;
    for (const auto when : hidrawAdds_) {
      if (when >= from && when <= until && (!latest || when > *latest)) latest = when;
    }
    return latest;
  }

 private:
  // The time is taken as soon as recv returns, before any parsing, so the stamp marks when the
  // notice could be read. At most 8191 bytes are read, and the header is the text up to the first
  // NUL (at most n bytes), for example "add@/devices/.../hidraw/hidraw3".
  void Read() {
    char text[8192];
    while (!stop_) {
      const ssize_t n = ::recv(fd_, text, sizeof text - 1, 0);
      const auto when = SteadyTime::now();
      // Time-outs and errors give n <= 0 and only send the loop back to its stop_ test.
      if (n <= 0) continue;
      const std::string_view header(text, ::strnlen(text, static_cast<size_t>(n)));
      // Only additions of hidraw nodes are kept; removals and other subsystems' notices are passed
      // over.
      if (!header.starts_with("add@") || header.find("/hidraw/hidraw") == std::string_view::npos) continue;
      const std::lock_guard lock(mutex_);
      hidrawAdds_.push_back(when);
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  // Grows for the object's whole life and is guarded by mutex_; CheckPlugCycles makes one object
  // for all its cycles.
  std::vector<SteadyTime::time_point> hidrawAdds_;
  std::thread reader_;
};

// The worst, median and best of a set of times, for a note.
std::string Spread(const std::string& what, std::vector<double> ms) {
  if (ms.empty()) return what + ": none measured";
  std::sort(ms.begin(), ms.end());
  char line[200];
  std::snprintf(line, sizeof line, "%s over %zu plugs: worst %.1f ms, median %.1f ms, best %.1f ms", what.c_str(),
                ms.size(), ms.back(), ms[ms.size() / 2], ms.front());
  return line;
}

// One arrival or removal message as the main window's target got it: entry is the WParam index
// into entries_, path is that entry's path at that moment, and when is the handling time.
struct WatcherEvent {
  uint32_t message = 0;
  size_t entry = 0;
  std::string path;
  SteadyTime::time_point when;
};

class Probe {
 public:
  // The hidraw backend reads device information under /sys.
  Probe() : hidraw_(std::make_shared<HidrawBackend>("/sys")) {}

  // The checks after the first arrivals run only if the watcher bound all four collections.
  // StopWatcher runs whenever Setup succeeded, which means the watcher was started. The played
  // interfaces are released only after that. The run passes only with at least one check and no
  // failures.
  int Run() {
    if (Setup()) {
      CheckEnumeration();
      StartWatcher();
      if (WaitForFirstArrivals()) {
        CheckMouseChannel();
        CheckPadChannel();
        CheckConsumerCollections();
        CheckBootMouseReport();
        CheckReportRequests();
        CheckPlugCycles();
      }
      StopWatcher();
    }
    mouse_.interfaces.clear();
    pad_.interfaces.clear();
    const bool passed = tap_.Failed() == 0 && tap_.Count() > 0;
    std::printf("1..%d\n%s\n", tap_.Count(), passed ? "PASS" : "FAIL");
    std::fflush(stdout);
    return passed ? 0 : 1;
  }

 private:
  // Ports 1 and 2 give the two devices different phys strings. The && chain stops at the first
  // failure, and error then describes that step.
  bool Setup() {
    mouse_.label = "mouse";
    mouse_.model = std::make_shared<SimMouse>();
    pad_.label = "mouse pad";
    pad_.model = std::make_shared<SimMousePad>();
    std::string error;
    const bool made =
        MakePlayedDevice(sim_, mouse_, "mouse0", "VANTOR T518 Gaming Mouse", 1, error) &&
        MakePlayedDevice(sim_, pad_, "pad0", "VANTOR Gaming Mouse Pad", 2, error) &&
        PlugIn(mouse_, error) && PlugIn(pad_, error);
    if (!tap_.Check(made, "mouse and pad created through /dev/uhid", error)) return false;
    // The driver starts before it makes the hidraw node; the listing below wants the nodes.
    auto allThere = [&] {
      for (PlayedDevice* d : {&mouse_, &pad_}) {
        for (auto& i : d->interfaces) {
          if (!i->Started() || NodeOfPhys(i->Identity().phys).empty()) return false;
        }
      }
      return true;
    };
    return tap_.Check(WaitFor(allThere), "the kernel made a hidraw node of all four interfaces");
  }

  // Polls every 5 ms and checks done at least once. It gives false once kWaitMs has passed, even
  // if done would have turned true a moment later.
  static bool WaitFor(const std::function<bool()>& done) {
    const auto started = SteadyTime::now();
    while (!done()) {
      if (MsSince(started) > kWaitMs) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // One path per top-level collection, each on the node of its own interface.
  void CheckEnumeration() {
    std::vector<std::string> paths;
    if (!tap_.Check(hidraw_->Enumerate(paths), "the hidraw backend lists the interfaces")) return;
    // Paths of other vendors' HID devices on the machine are left out, so that only the played
    // devices are compared.
    std::map<std::string, std::vector<std::string>> ours;  // node -> paths, maker's devices only
    for (const std::string& path : paths) {
      if (ParseVendorId(path) == MAKER_VENDOR_ID) {
        ours[std::string(InterfaceNode(path))].push_back(path);
      }
    }
    size_t expectedCount = 0;
    for (PlayedDevice* device : {&mouse_, &pad_}) {
      for (size_t k = 0; k < device->interfaces.size(); ++k) {
        const UhidIdentity& id = device->interfaces[k]->Identity();
        const std::string node = NodeOfPhys(id.phys);
        const uint16_t interfaceNumber = device->model->Interfaces()[k].number;
        // An interface with one top-level collection is listed with collection number 0, and one
        // with several is listed as 1..n. Example: the mouse's interface 1 with four collections
        // expects 1, 2, 3, 4, and its boot interface expects 0.
        const auto descriptor = ParseReportDescriptor(id.reportDescriptor);
        const size_t collections = descriptor ? descriptor->collections.size() : 0;
        std::vector<std::string> expected;
        for (size_t c = 0; c < collections; ++c) {
          expected.push_back(MakeInterfacePath(node, id.vendorId, id.productId, interfaceNumber,
                                               static_cast<uint16_t>(collections > 1 ? c + 1 : 0)));
        }
        expectedCount += expected.size();
        // ours[node] makes an empty list for a node nothing was listed on, so such an interface
        // fails the comparison.
        const std::vector<std::string>& got = ours[node];
        std::string detail;
        for (const std::string& p : got) detail += p + " ";
        // The comparison is ordered, so the backend must list an interface's collections in
        // ascending order.
        tap_.Check(!node.empty() && got == expected,
                   device->label + " interface " + std::to_string(interfaceNumber) + " lists " +
                       std::to_string(expected.size()) + " path(s) on its own node",
                   node.empty() ? "no hidraw node for " + id.phys : detail);

        // The node gives the descriptor the device was created with, byte for byte.
        if (node.empty() || got.empty()) continue;
        std::string error;
        // Default access is enough to read the report descriptor and attributes for the
        // comparison.
        auto connection = hidraw_->Open(got.front(), HidAccess{}, &error);
        tap_.Check(connection && connection->ReportDescriptor() == id.reportDescriptor &&
                       connection->Attributes().vendorId == id.vendorId &&
                       connection->Attributes().productId == id.productId,
                   device->label + " interface " + std::to_string(interfaceNumber) +
                       " opens with its identity and report descriptor",
                   error);
      }
    }
    size_t total = 0;
    for (const auto& [node, list] : ours) total += list.size();
    // The total covers every maker's node, so it also catches paths listed for nodes that belong
    // to no played interface.
    tap_.Check(total == expectedCount, "no other path of the maker's devices is listed",
               std::to_string(total) + " listed, " + std::to_string(expectedCount) + " expected");

    // What each collection of the mouse's interface 1 offers, as the watcher and pages open it.
    struct CollectionCase {
      uint16_t collection;
      uint16_t usagePage;
      uint16_t usage;
      uint8_t reportId;
      uint16_t inputLength;
      uint16_t outputLength;
    };
    const CollectionCase cases[] = {
        {1, 0x0001, 0x0006, kSimKeyboardReportId, kSimKeyboardInputLength, kSimKeyboardOutputLength},
        {2, 0x0001, 0x0080, kSimSystemControlReportId, kSimSystemControlInputLength, 0},
        {3, 0x000C, 0x0001, kSimConsumerReportId, kSimConsumerInputLength, 0},
        {4, 0xFF1C, 0x0092, kSimVendorReportId, kSimVendorReportLength, kSimVendorReportLength},
    };
    // The node is addressed with collection 0 in the identity suffix; the descriptor read through
    // it is checked to hold all four collections.
    const std::string node = NodeOfPhys(mouse_.interfaces[kSimCommandInterface]->Identity().phys);
    std::string error;
    auto connection = hidraw_->Open(node + "#" + MakeIdentitySuffix(MAKER_VENDOR_ID, SimMouse::kProductId,
                                                                    kSimCommandInterface, 0),
                                    HidAccess{}, &error);
    const auto kernelDescriptor =
        connection ? ParseReportDescriptor(connection->ReportDescriptor()) : std::nullopt;
    if (!tap_.Check(kernelDescriptor && kernelDescriptor->collections.size() == std::size(cases),
                    "the kernel's descriptor of the mouse's interface 1 has four collections",
                    error)) {
      return;
    }
    for (const CollectionCase& c : cases) {
      // Collections in the parsed descriptor are indexed from 0, while path collection numbers
      // start at 1.
      tap_.Check(kernelDescriptor->collections[c.collection - 1u].reportIds ==
                     std::vector<uint8_t>{c.reportId},
                 "collection " + std::to_string(c.collection) + " carries report ID " +
                     std::to_string(c.reportId));
      const std::string path =
          MakeInterfacePath(node, MAKER_VENDOR_ID, SimMouse::kProductId, kSimCommandInterface,
                            c.collection);
      HidDevice device(hidraw_);
      // The same access flags as the played interfaces' simulator opens.
      if (!tap_.Check(device.Open(path, true, true, true, false), "opens " + path,
                      device.LastError())) {
        continue;
      }
      const HidCapabilities caps = device.Capabilities();
      tap_.Check(caps.usagePage == c.usagePage && caps.usage == c.usage &&
                     caps.inputReportByteLength == c.inputLength &&
                     caps.outputReportByteLength == c.outputLength &&
                     device.CollectionNumber() == c.collection &&
                     device.InterfaceNumber() == kSimCommandInterface,
                 "collection " + std::to_string(c.collection) + " has its usage and report lengths");
    }
  }

  // The watcher gets the counting backend, so its listings and refused opens are seen. The main
  // window's target records only arrival and removal messages into events_. The watcher runs on
  // its own thread until the slot's stop token is set.
  void StartWatcher() {
    counting_ = std::make_shared<CountingBackend>(hidraw_);
    entries_ = MakeDeviceEntries();
    activate_ = RegisterWindowMessage("VANTOR T518 DRIVER GAMING MOUSE");
    mainWindow_ = loop_.AddTarget([this](uint32_t m, WParam w, LParam, bool&) -> LResult {
      if (m == WM_DEVICE_ARRIVED || m == WM_DEVICE_REMOVED) {
        // at() throws if the watcher ever sends an entry index outside entries_.
        events_.push_back({m, static_cast<size_t>(w), entries_.at(w).path, SteadyTime::now()});
      }
      return 0;
    });
    watcher_ = std::make_unique<DeviceWatcher>(counting_, entries_, loop_, mainWindow_, activate_);
    watcherSlot_.Start("device watcher", [this](std::stop_token stop) { watcher_->Run(stop); });
  }

  void StopWatcher() {
    // A watcher that does not end within the slot's grace counts as a failed check.
    if (watcher_) tap_.Check(watcherSlot_.Stop(), "the device watcher stops within its grace");
  }

  // "removed 2, arrived 3 ..." for the events from index first on.
  std::string DescribeEvents(size_t first) const {
    std::string text;
    for (size_t i = first; i < events_.size(); ++i) {
      text += (events_[i].message == WM_DEVICE_ARRIVED ? "arrived " : "removed ") +
              std::to_string(events_[i].entry) + " ";
    }
    return text.empty() ? "no event" : text;
  }

  // The path of the latest arrival of entry, or empty.
  std::string ArrivedPath(size_t entry, size_t fromEvent = 0) const {
    // Walks back from the newest event to fromEvent, and the entry's newest event there decides.
    // Example: events [arrived 2, removed 2] give an empty path for entry 2.
    for (size_t i = events_.size(); i > fromEvent; --i) {
      const WatcherEvent& e = events_[i - 1];
      if (e.entry == entry) return e.message == WM_DEVICE_ARRIVED ? e.path : std::string();
    }
    return {};
  }

  bool WaitForFirstArrivals() {
    // Waits up to kWaitMs for all four entries to arrive.
    const bool arrived = loop_.RunUntil(
        [&] {
          return !ArrivedPath(kMouseCommandEntry).empty() &&
                 !ArrivedPath(kMouseConsumerEntry).empty() &&
                 !ArrivedPath(kPadCommandEntry).empty() && !ArrivedPath(kPadConsumerEntry).empty();
        },
        kWaitMs);
    std::string detail;
    for (const WatcherEvent& e : events_) detail += std::to_string(e.entry) + ":" + e.path + " ";
    // Exactly four events are allowed, so a double arrival or any removal during start-up fails
    // the check.
    if (!tap_.Check(arrived && events_.size() == 4,
                    "the watcher binds the command and consumer collections of mouse and pad",
                    detail)) {
      return false;
    }
    struct BindCase {
      size_t entry;
      uint16_t productId;
      uint16_t collection;
    };
    // All four bindings are on interface 1: collection 4 for the command entries and collection 3
    // for the consumer entries.
    const BindCase cases[] = {{kMouseCommandEntry, SimMouse::kProductId, 4},
                              {kMouseConsumerEntry, SimMouse::kProductId, 3},
                              {kPadCommandEntry, SimMousePad::kProductId, 4},
                              {kPadConsumerEntry, SimMousePad::kProductId, 3}};
    for (const BindCase& c : cases) {
      const std::string path = ArrivedPath(c.entry);
      tap_.Check(ParseProductId(path) == c.productId && ParseInterfaceNumber(path) == 1 &&
                     ParseCollectionNumber(path) == c.collection,
                 "entry " + std::to_string(c.entry) + " is bound to its collection", path);
    }
    tap_.Check(counting_->gotMonitor.load(), "the watcher waits on the kernel's hotplug notices");
    // Nothing changes now: an event-driven watcher lists nothing more.
    loop_.RunUntil([] { return false; }, 200);
    const int before = counting_->enumerations.load();
    loop_.RunUntil([] { return false; }, 1000);
    const int idle = counting_->enumerations.load() - before;
    tap_.Check(idle == 0, "no listing while nothing changes",
               std::to_string(idle) + " listings in 1 s");
    return true;
  }

  void CheckMouseChannel() {
    auto& mouse = static_cast<SimMouse&>(*mouse_.model);
    ReportChannel channel(counting_);
    if (!tap_.Check(channel.Open(ArrivedPath(kMouseCommandEntry)), "mouse channel opens",
                    channel.Device().LastError())) {
      return;
    }
    DeviceInfoBlock info;
    const int read = channel.CmdReadInfo(info);
    const auto log = mouse.RequestLog();
    tap_.Check(read == kResultOk && info.bytes == mouse.InfoBlock(),
               "mouse information block read through the kernel");
    // The last request the mouse logged must equal, byte for byte, what BuildRequest makes for
    // this read.
    tap_.Check(!log.empty() && log.back() == BuildRequest(Command::ReadInfo, 34, 0),
               "the mouse received the request byte for byte",
               log.empty() ? "no request" : Hex({log.back().begin(), log.back().end()}));

    // Profile 1 starts one profile block into the settings memory; profile 0 sits at address 0.
    constexpr uint16_t kBase = SimMouse::kProfileBlockSize;  // profile 1
    constexpr size_t kLength = 95;
    std::vector<uint8_t> block(kLength);
    // The bytes run 3, 10, 17, ..., so each differs from its neighbours and a shifted copy shows
    // up.
    for (size_t i = 0; i < kLength; ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
    mouse.ClearRequestLog();
    // The log is cleared first, so writes[0] is the begin, writes[1] and writes[2] are the two
    // data reports, and writes[3] is the end: four requests. The 95 bytes go as 56 at kBase and 39
    // at kBase + 56.
    const bool written = channel.CmdBegin() == kResultOk &&
                         channel.CmdWriteBlock(block.data(), kLength, kBase) == kResultOk &&
                         channel.CmdEnd() == kResultOk;
    const std::vector<uint8_t> stored = mouse.ProfileBlock(1);
    tap_.Check(written && std::equal(block.begin(), block.end(), stored.begin()),
               "95-byte settings block written into the mouse's profile 1");
    const auto writes = mouse.RequestLog();
    tap_.Check(writes.size() == 4 &&
                   writes[1] == BuildRequest(Command::WriteBlock, 56, kBase, {block.data(), 56}) &&
                   writes[2] == BuildRequest(Command::WriteBlock, 39, kBase + 56,
                                             {block.data() + 56, 39}),
               "the write arrived as two reports of 56 and 39 bytes",
               std::to_string(writes.size()) + " requests");
    std::vector<uint8_t> back(kLength);
    const int readBack = channel.CmdReadBlock(back.data(), kLength, kBase);
    tap_.Check(readBack == kResultOk && back == block, "settings block read back byte for byte",
               Hex(back));

    std::vector<uint8_t> keys(SimMouse::FactoryKeyTable().size());
    // The bulk length is set to the key table's size before the read, so the read asks for the
    // whole table.
    tap_.Check(channel.SetBulkLength(static_cast<uint16_t>(keys.size())) &&
                   channel.CmdReadKeyTable(keys.data()) == kResultOk &&
                   keys == SimMouse::FactoryKeyTable(),
               "key table read");
    tap_.Check(channel.CmdCheckOnline(), "online check answered");

    // A stale answer ahead of the right one, and an error status, through the kernel's queue.
    SimMisbehaviour stale;
    // The mouse sends one stale answer ahead of the right one; the read must still succeed with
    // the true block.
    stale.staleAnswer = 1;
    mouse.SetMisbehaviour(stale);
    tap_.Check(channel.CmdReadInfo(info) == kResultOk && info.bytes == mouse.InfoBlock(),
               "a stale answer is passed over");
    SimMisbehaviour refusing;
    refusing.errorStatus = 1;
    refusing.status = kStatusErrorFE;
    mouse.SetMisbehaviour(refusing);
    // The check's own wording states that kResultStatusFE is -103.
    tap_.Check(channel.CmdBegin() == kResultStatusFE, "status 0xFE reaches the caller as -103");
    // The misbehaviour is reset so that later checks meet a well-behaved mouse.
    mouse.SetMisbehaviour({});
    channel.Close();
  }

  void CheckPadChannel() {
    auto& pad = static_cast<SimMousePad&>(*pad_.model);
    ReportChannel channel(counting_);
    if (!tap_.Check(channel.Open(ArrivedPath(kPadCommandEntry)), "pad channel opens",
                    channel.Device().LastError())) {
      return;
    }
    DeviceInfoBlock info;
    tap_.Check(channel.CmdReadInfo(info) == kResultOk && info.bytes == pad.InfoBlock(),
               "pad information block read through the kernel");
    // The write address is the profile times kWriteStride, while the read below uses kReadStride;
    // the pad addresses the same profile differently for writing and reading.
    constexpr size_t kProfile = 2;
    SimMousePad::Block block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
    const bool written =
        channel.CmdBegin() == kResultOk &&
        channel.CmdWriteBlock(block.data(), block.size(),
                              static_cast<uint16_t>(kProfile * SimMousePad::kWriteStride)) ==
            kResultOk &&
        channel.CmdEnd() == kResultOk;
    tap_.Check(written && pad.ProfileBlock(kProfile) == block,
               "21-byte settings block written into the pad's profile 2");
    SimMousePad::Block back{};
    tap_.Check(channel.CmdReadBlock(back.data(), back.size(),
                                    static_cast<uint16_t>(kProfile * SimMousePad::kReadStride)) ==
                       kResultOk &&
                   back == block,
               "pad settings block read back byte for byte");
    channel.Close();
  }

  // The consumer collection sees only its own reports, and a profile change made on the device
  // reaches the event listener.
  void CheckConsumerCollections() {
    // Profiles 3 on the mouse and 4 on the pad are chosen on the device, and each must come back
    // through byte 0 of the device's settings.
    struct ListenCase {
      PlayedDevice* device;
      size_t commandEntry;
      size_t consumerEntry;
      uint8_t profile;
    };
    const ListenCase cases[] = {{&mouse_, kMouseCommandEntry, kMouseConsumerEntry, 3},
                                {&pad_, kPadCommandEntry, kPadConsumerEntry, 4}};
    for (const ListenCase& c : cases) {
      const std::string& label = c.device->label;
      ReportChannel channel(counting_);
      HidDevice consumer(counting_);
      // The consumer collection is opened with the second access flag false, unlike the command
      // channel.
      if (!channel.Open(ArrivedPath(c.commandEntry)) ||
          !consumer.Open(ArrivedPath(c.consumerEntry), true, false, true, false)) {
        tap_.Check(false, label + " collections open");
        continue;
      }
      // The command's answer comes on the same node; the consumer collection passes it over.
      const bool online = channel.CmdCheckOnline();
      uint8_t report[kReportSize]{};
      uint32_t got = 0;
      const bool foreign = consumer.ReadReport(sizeof report, got, report, 300);
      tap_.Check(online && !foreign, label + " consumer collection passes the vendor answer over",
                 foreign ? "read " + std::to_string(got) + " bytes, id " + std::to_string(report[0])
                         : "");
      consumer.Close();

      std::mutex lock;
      std::condition_variable woken;
      std::vector<uint16_t> usages;
      // The callback may run on another thread, so usages is filled under lock and the waiter is
      // woken through the condition variable.
      EventListener listener(counting_, [&](uint16_t usage) {
        std::lock_guard hold(lock);
        usages.push_back(usage);
        woken.notify_all();
      });
      if (!tap_.Check(listener.Open(ArrivedPath(c.consumerEntry)), label + " event listener opens")) {
        continue;
      }
      const bool pressed = c.device == &mouse_
                               ? static_cast<SimMouse&>(*mouse_.model).PressProfileButton(c.profile)
                               : static_cast<SimMousePad&>(*pad_.model).PressProfileButton(c.profile);
      {
        std::unique_lock hold(lock);
        // Waits at most kWaitMs for a first usage; the check then requires exactly one usage, so a
        // doubled notice fails.
        woken.wait_for(hold, std::chrono::milliseconds(kWaitMs), [&] { return !usages.empty(); });
      }
      listener.Close();
      std::string detail;
      for (uint16_t u : usages) detail += std::to_string(u) + " ";
      tap_.Check(pressed && usages == std::vector<uint16_t>{kProfileChangedUsage},
                 label + " profile button reaches the event listener as usage 0x0401", detail);
      // 0xEE is a value neither profile uses, so a read that fills nothing cannot pass.
      uint8_t active = 0xEE;
      // Byte 0 of both devices' settings memory is the active profile.
      const int read = channel.CmdReadBlock(&active, 1, 0);
      tap_.Check(read == kResultOk && active == c.profile,
                 label + " reports the profile chosen on it", std::to_string(active));
      channel.Close();
    }
  }

  // A report of an interface without report IDs comes from hidraw without an ID byte; the
  // collection's reader puts the 0 in front and decodes it.
  void CheckBootMouseReport() {
    const std::string node = NodeOfPhys(mouse_.interfaces[kSimBootMouseInterface]->Identity().phys);
    HidDevice pointer(counting_);
    if (!tap_.Check(pointer.Open(node + "#" + MakeIdentitySuffix(MAKER_VENDOR_ID, SimMouse::kProductId,
                                                                 kSimBootMouseInterface, 0),
                                 true, false, true, false),
                    "mouse interface 0 opens", pointer.LastError())) {
      return;
    }
    // Button 1, X +5, Y -5, wheel +1.
    const std::vector<uint8_t> sent = {0x01, 0x05, 0x00, 0xFB, 0xFF, 0x01};
    // There is one byte more than the interface's input length, for the 0 ID the reader puts in
    // front of the report.
    std::vector<uint8_t> got(kSimMouseInputLength + 1);
    uint32_t length = 0;
    const bool emitted = mouse_.model->EmitInput(kSimBootMouseInterface, sent);
    const bool read = pointer.ReadReport(static_cast<uint32_t>(got.size()), length, got.data(),
                                         static_cast<int>(kWaitMs));
    // X is the little-endian word 05 00 and Y is FB FF, which is -5 in two's complement. The check
    // expects exactly the sent bytes after a single 0.
    std::vector<uint8_t> expected = {0x00};
    expected.insert(expected.end(), sent.begin(), sent.end());
    tap_.Check(emitted && read && length == expected.size() && got == expected,
               "boot mouse report read with a 0 report ID in front", Hex(got));
    std::vector<int32_t> values;
    // Button items are left out, so only X, Y and the wheel remain, in that order.
    if (pointer.UnpackInputReport(got.data(), length)) {
      for (const HidDataItem& item : pointer.InputItems()) {
        if (!item.isButton) values.push_back(item.scaledValue);
      }
    }
    std::string detail;
    for (int32_t v : values) detail += std::to_string(v) + " ";
    tap_.Check(values == std::vector<int32_t>{5, -5, 1}, "its X, Y and wheel decode", detail);
  }

  // Requests made through the node's ioctls: an output report reaches the model (the kernel
  // hands it over as an output event, not as a SET_REPORT); feature requests, which the models do
  // not know, come back refused instead of waiting out the kernel's time-out.
  void CheckReportRequests() {
    UhidInterface& played = *mouse_.interfaces[kSimCommandInterface];
    const std::string node = NodeOfPhys(played.Identity().phys);
    const int fd = ::open(node.c_str(), O_RDWR | O_CLOEXEC);
    if (!tap_.Check(fd >= 0, "raw open of " + node)) return;
    auto& mouse = static_cast<SimMouse&>(*mouse_.model);
    // Report ID of the keyboard collection, then LED bits 0x05.
    uint8_t leds[2] = {kSimKeyboardReportId, 0x05};
    // HIDIOCSOUTPUT returns the number of bytes sent on success, which is compared with sizeof
    // leds.
    const int sent = ::ioctl(fd, HIDIOCSOUTPUT(sizeof leds), leds);
    const bool lit = WaitFor([&] { return mouse.KeyboardLeds() == 0x05; });
    tap_.Check(sent == static_cast<int>(sizeof leds) && lit,
               "the keyboard LED output report reaches the mouse",
               "ioctl " + std::to_string(sent) + ", LEDs " + std::to_string(mouse.KeyboardLeds()));

    // The report ID goes first and the rest stays zero.
    uint8_t feature[kSimVendorReportLength] = {kSimVendorReportId};
    const int getsBefore = played.GetReportRequests();
    const int setsBefore = played.SetReportRequests();
    const int got = ::ioctl(fd, HIDIOCGFEATURE(sizeof feature), feature);
    // errno is saved right after each ioctl, before any other call can change it.
    const int getErr = errno;
    const int set = ::ioctl(fd, HIDIOCSFEATURE(sizeof feature), feature);
    const int setErr = errno;
    // The played interface's request counters must each rise by exactly one, which shows that the
    // kernel passed the request to it and the refusal came from there.
    tap_.Check(got < 0 && getErr == EIO && played.GetReportRequests() == getsBefore + 1,
               "GET_REPORT of an unknown feature report is refused", "errno " + std::to_string(getErr));
    tap_.Check(set < 0 && setErr == EIO && played.SetReportRequests() == setsBefore + 1,
               "SET_REPORT of an unknown feature report is refused", "errno " + std::to_string(setErr));
    ::close(fd);
  }

  // Unplug and plug the mouse again and again; the watcher reports each through the hotplug
  // notices, and the pad stays bound throughout.
  void CheckPlugCycles() {
    std::vector<double> arrivalMs;
    std::vector<double> kernelMs;
    std::vector<double> watcherMs;
    // Made before the first cycle, so the notices of every plug are caught.
    UeventStamps uevents;
    bool removalsRight = true;
    int removalsAcrossPasses = 0;
    bool arrivalsRight = true;
    std::string detail;
    for (int cycle = 0; cycle < kPlugCycles; ++cycle) {
      std::string error;
      const size_t beforeUnplug = events_.size();
      if (!Unplug(mouse_, error)) {
        detail = "unplug: " + error;
        removalsRight = false;
        break;
      }
      // Waits for two new events and then requires exactly two, both removals, covering both mouse
      // entries in either order.
      const bool removed = loop_.RunUntil([&] { return events_.size() >= beforeUnplug + 2; }, kWaitMs);
      // Entry order holds within one pass; the kernel removes the two interfaces one after the
      // other, and a pass that one removal started may find the other half done.
      const bool bothRemoved =
          removed && events_.size() == beforeUnplug + 2 &&
          events_[beforeUnplug].message == WM_DEVICE_REMOVED &&
          events_[beforeUnplug + 1].message == WM_DEVICE_REMOVED &&
          std::minmax(events_[beforeUnplug].entry, events_[beforeUnplug + 1].entry) ==
              std::minmax(kMouseCommandEntry, kMouseConsumerEntry);
      // Counted when the consumer entry's removal came first, which happens when the removal shows
      // across two of the watcher's passes.
      if (bothRemoved && events_[beforeUnplug].entry != kMouseCommandEntry) ++removalsAcrossPasses;
      if (!bothRemoved) {
        removalsRight = false;
        detail = "cycle " + std::to_string(cycle) + ": " + DescribeEvents(beforeUnplug);
        break;
      }

      const size_t beforePlug = events_.size();
      // Stamped before PlugIn, so the kernel's and the watcher's parts of each plug add up to its
      // arrival time.
      const auto plugged = SteadyTime::now();
      if (!PlugIn(mouse_, error)) {
        detail = "plug: " + error;
        arrivalsRight = false;
        break;
      }
      const bool arrived = loop_.RunUntil(
          [&] {
            return !ArrivedPath(kMouseCommandEntry, beforePlug).empty() &&
                   !ArrivedPath(kMouseConsumerEntry, beforePlug).empty();
          },
          kWaitMs);
      // Exactly two new events are allowed: any removal or repeated arrival during the plug fails
      // the cycle.
      if (!arrived || events_.size() != beforePlug + 2) {
        arrivalsRight = false;
        detail = "cycle " + std::to_string(cycle) + ": " + DescribeEvents(beforePlug);
        break;
      }
      // Measured to the newest event, which is the later of the two arrivals.
      const double arrival = std::chrono::duration<double, std::milli>(events_.back().when - plugged).count();
      arrivalMs.push_back(arrival);
      // A plug is split into the kernel's and watcher's parts only if a hidraw addition notice
      // fell between the plug and its last arrival; otherwise it counts only in arrivalMs.
      if (const auto announced = uevents.LatestHidrawAdd(plugged, events_.back().when)) {
        kernelMs.push_back(std::chrono::duration<double, std::milli>(*announced - plugged).count());
        watcherMs.push_back(std::chrono::duration<double, std::milli>(events_.back().when - *announced).count());
      }
    }
    tap_.Check(removalsRight, "each unplug is reported once for both mouse entries", detail);
    tap_.Note(std::to_string(removalsAcrossPasses) +
              " unplug(s) reported entry 3 before entry 2 (removal seen across two passes)");
    // arrivalMs holds kPlugCycles times only if no cycle broke off early.
    tap_.Check(arrivalsRight && arrivalMs.size() == kPlugCycles,
               "each plug is reported once for both mouse entries", detail);
    // The first four events are the start-up arrivals, which WaitForFirstArrivals proved are
    // exactly four; every event after them must belong to the mouse.
    const bool padUntouched = std::none_of(events_.begin() + 4, events_.end(), [](const WatcherEvent& e) {
      return e.entry == kPadCommandEntry || e.entry == kPadConsumerEntry;
    });
    tap_.Check(padUntouched, "the pad's entries stay bound through the mouse's plugging");
    tap_.Note(Spread("plug-to-arrival", arrivalMs));
    tap_.Note(Spread("the kernel, until its last hidraw node notice before the arrival", kernelMs));
    tap_.Note(Spread("the watcher, from that notice to the arrival message", watcherMs));
    // A node the kernel announces may refuse its first open for a moment; the watcher retries.
    const std::vector<std::string> refused = counting_->RefusedOpens();
    tap_.Note(std::to_string(refused.size()) + " open(s) refused during the plugging" +
              (refused.empty() ? std::string() : ", first: " + refused.front()));

    // The node of the last plugging is the mouse's command collection again.
    ReportChannel channel(counting_);
    // Reads profile 1, which CheckMouseChannel wrote; the same model object served every plugging,
    // so its memory is still there.
    std::vector<uint8_t> block(95);
    const std::vector<uint8_t> stored = static_cast<SimMouse&>(*mouse_.model).ProfileBlock(1);
    tap_.Check(channel.Open(ArrivedPath(kMouseCommandEntry)) &&
                   channel.CmdReadBlock(block.data(), block.size(), SimMouse::kProfileBlockSize) ==
                       kResultOk &&
                   std::equal(block.begin(), block.end(), stored.begin()),
               "after re-plugging the channel reads the mouse's settings again",
               ArrivedPath(kMouseCommandEntry));
    channel.Close();
  }

  Tap tap_;
  // Declared before mouse_ and pad_, so it is destroyed after them and after the connections their
  // interfaces hold.
  SimHidBackend sim_;
  std::shared_ptr<HidrawBackend> hidraw_;
  PlayedDevice mouse_;
  PlayedDevice pad_;

  MessageLoop loop_;
  std::shared_ptr<CountingBackend> counting_;
  std::vector<DeviceIdentity> entries_;
  uint32_t activate_ = 0;
  WindowHandle mainWindow_ = kNoWindow;
  std::vector<WatcherEvent> events_;
  std::unique_ptr<DeviceWatcher> watcher_;
  // Members are destroyed in reverse order, so this slot goes before watcher_, events_ and loop_,
  // which its thread uses.
  ThreadSlot watcherSlot_;
};

}  // namespace
}  // namespace vantor::kernel_test

int main() {
  // Line buffering sends each result line out as soon as it is complete.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Without read and write access to /dev/uhid no device can be played; "Bail out!" ends the run
  // before any check.
  if (::access("/dev/uhid", R_OK | W_OK) != 0) {
    std::printf("Bail out! /dev/uhid is missing or not writable (load uhid, run as root)\nFAIL\n");
    return 1;
  }
  vantor::kernel_test::Probe probe;
  return probe.Run();
}
