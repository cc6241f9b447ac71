/*
 * Keeps plugged SimDevice models in a shared State list, lists them as one path per top-level
 * collection, and opens them as SimConnection objects. A connection reads from its own receiver
 * queue on the device's port and writes straight into the model. Each Plug and each removal bumps
 * a counter in ChangeNotices and wakes every live SimChangeMonitor, which compares that counter
 * with the value it last saw. Every removal goes through State::Remove, which takes the entry out
 * under the state mutex and then detaches and closes the port outside it. A port's unplug handler
 * holds only a weak pointer to State, so a handler that runs after the backend is gone does
 * nothing.
 */
#include "sim/sim_backend.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <optional>

#include "base/clock.h"
#include "base/wake_signal.h"
#include "sim/sim_port.h"
#include "transport/device_identity.h"
#include "transport/hid_descriptor.h"

namespace vantor {

namespace {

using sim_internal::SimClock;
using sim_internal::SimPort;
using sim_internal::SimReceiver;

// One open connection: a hidraw fd on a plugged device's interface.
class SimConnection final : public HidConnection {
 public:
  // The receiver gets its interface number before it is attached, and it is attached only for read
  // access. A write-only connection has no queue, and the destructor detaches on the same
  // condition.
  SimConnection(std::shared_ptr<SimDevice> device, std::shared_ptr<SimPort> port,
                const SimInterface& interface, const HidAccess& access)
      : device_(std::move(device)), port_(std::move(port)), interface_(interface), access_(access) {
    receiver_.interfaceNumber = interface_.number;
    if (access_.read) port_->Attach(&receiver_);
  }

  ~SimConnection() override {
    if (access_.read) port_->Detach(&receiver_);
  }

  HidAttributes Attributes() const override { return device_->Attributes(); }

  const std::vector<uint8_t>& ReportDescriptor() const override {
    return interface_.reportDescriptor;
  }

  // Runs under the port mutex and, on each pass, checks in this order: cancelled, unplugged, a due
  // report at the head of the queue, then the deadline. A negative timeout waits with no deadline.
  // A delayed report stays queued until its due time, and the wait wakes at the earlier of the
  // deadline and the head's due time. For example, with timeoutMs 50 and the head due in 20 ms, it
  // wakes after 20 ms and returns that report.
  HidIoStatus Read(std::vector<uint8_t>& report, int timeoutMs) override {
    std::unique_lock lock(port_->mutex);
    if (!access_.read) return HidIoStatus::Error;
    std::optional<SimClock::time_point> deadline;
    if (timeoutMs >= 0) deadline = SimClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (receiver_.cancelled) return HidIoStatus::Cancelled;
      if (!port_->plugged) return HidIoStatus::Gone;
      const auto now = SimClock::now();
      auto& queue = receiver_.queue;
      if (!queue.empty() && queue.front().due <= now) {
        report = std::move(queue.front().bytes);
        queue.pop_front();
        return HidIoStatus::Ok;
      }
      // The queue is looked at before the deadline, so a report that is due by the deadline is
      // still delivered rather than timing out.
      if (deadline && now >= *deadline) return HidIoStatus::TimedOut;
      std::optional<SimClock::time_point> wakeAt = deadline;
      if (!queue.empty() && (!wakeAt || queue.front().due < *wakeAt)) wakeAt = queue.front().due;
      if (wakeAt) {
        receiver_.wake->wait_until(lock, *wakeAt);
      } else {
        receiver_.wake->wait(lock);
      }
    }
  }

  HidIoStatus Write(std::span<const uint8_t> report, int) override {
    {
      std::lock_guard lock(port_->mutex);
      if (receiver_.cancelled) return HidIoStatus::Cancelled;
      if (!port_->plugged) return HidIoStatus::Gone;
      // A cancelled or unplugged connection reports that first; only a live connection gets Error
      // for missing write access or an empty report.
      if (!access_.write || report.empty()) return HidIoStatus::Error;
    }
    // The model takes the report at once, on this thread; a write never waits.
    device_->OnOutputReport(interface_.number, report);
    return HidIoStatus::Ok;
  }

  // The flag is never cleared, so every later Read and Write on this connection returns Cancelled.
  void Cancel() override {
    std::lock_guard lock(port_->mutex);
    receiver_.cancelled = true;
    receiver_.wake->notify_all();
  }

 private:
  // Holding the device keeps interface_ valid for as long as the connection lives.
  const std::shared_ptr<SimDevice> device_;
  const std::shared_ptr<SimPort> port_;
  const SimInterface& interface_;  // owned by device_
  const HidAccess access_;
  SimReceiver receiver_;  // guarded by port_->mutex
};

// Letters, digits, '.', '-', '_', and nothing the path parsers would take for an identity key.
bool IsValidName(std::string_view name) {
  if (name.empty()) return false;
  std::string lower;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '.' && c != '-' && c != '_') return false;
    // The name is checked on a lowercased copy, so "myVID_3" and "Pid_x" are rejected just as
    // "vid_3" would be.
    lower += static_cast<char>(std::tolower(u));
  }
  return lower.find("vid_") == std::string::npos && lower.find("pid_") == std::string::npos;
}

// Strips the "sim:/" prefix when present, so "sim:/mouse0" and "mouse0" both give "mouse0".
std::string_view NameOf(std::string_view nameOrNode) {
  if (nameOrNode.starts_with(kSimPathPrefix)) nameOrNode.remove_prefix(kSimPathPrefix.size());
  return nameOrNode;
}

}  // namespace

// notices only grows. Monitors compare it with the last value they saw, so several Notify calls
// between two waits come out as one Changed. The struct is shared so that monitors can outlive the
// notifier.
struct sim_internal::ChangeNotices {
  std::mutex mutex;
  uint64_t notices = 0;
  std::vector<WakeSignal*> waiters;  // one per live monitor
};

namespace {

class SimChangeMonitor final : public HidChangeMonitor {
 public:
  // Starts from the current count, so notices raised before the monitor existed are not reported.
  SimChangeMonitor(std::shared_ptr<sim_internal::ChangeNotices> shared, Clock& clock)
      : shared_(std::move(shared)), clock_(clock) {
    std::lock_guard lock(shared_->mutex);
    seen_ = shared_->notices;
    shared_->waiters.push_back(&wake_);
  }
  // Unregisters under the mutex Notify holds, so Notify never wakes a signal that is being
  // destroyed.
  ~SimChangeMonitor() override {
    std::lock_guard lock(shared_->mutex);
    std::erase(shared_->waiters, &wake_);
  }
  SimChangeMonitor(const SimChangeMonitor&) = delete;
  SimChangeMonitor& operator=(const SimChangeMonitor&) = delete;

  // The counter is checked before the stop token and the deadline, so a change that has already
  // arrived wins over both. A false WaitUntil is taken as a stop.
  Result Wait(int64_t deadlineMs, std::stop_token stop) override {
    for (;;) {
      {
        std::lock_guard lock(shared_->mutex);
        if (shared_->notices != seen_) {
          seen_ = shared_->notices;
          return Result::Changed;
        }
      }
      if (stop.stop_requested()) return Result::Stopped;
      if (clock_.NowMs() >= deadlineMs) return Result::TimedOut;
      // A Notify between the look above and this wait is kept by the signal, not lost.
      if (!wake_.WaitUntil(clock_, deadlineMs, stop)) return Result::Stopped;
    }
  }

 private:
  const std::shared_ptr<sim_internal::ChangeNotices> shared_;
  Clock& clock_;
  WakeSignal wake_;
  uint64_t seen_ = 0;
};

}  // namespace

SimChangeNotifier::SimChangeNotifier() : shared_(std::make_shared<sim_internal::ChangeNotices>()) {}

// The count is raised and every registered signal is woken while the mutex is held, so no monitor
// can register or leave partway through.
void SimChangeNotifier::Notify() {
  std::lock_guard lock(shared_->mutex);
  ++shared_->notices;
  for (WakeSignal* wake : shared_->waiters) wake->Wake();
}

std::unique_ptr<HidChangeMonitor> SimChangeNotifier::MakeMonitor(Clock& clock) {
  return std::make_unique<SimChangeMonitor>(shared_, clock);
}

struct SimHidBackend::State {
  struct Entry {
    std::string name;
    std::shared_ptr<SimDevice> device;
    std::shared_ptr<SimPort> port;
    // Parsed once at plug time so Enumerate never re-parses descriptors; an entry is 0 when its
    // descriptor does not parse.
    std::vector<uint16_t> collectionCounts;  // per interface, in interface order
  };

  mutable std::mutex mutex;
  std::vector<Entry> entries;  // plug order
  SimChangeNotifier changes;

  // The caller holds mutex. The pointer goes into entries and is good only until entries next
  // changes.
  Entry* Find(std::string_view name) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.name == name; });
    return it == entries.end() ? nullptr : &*it;
  }

  // Removes the entry that matches and closes its port outside the lock.
  template <class Match>
  bool Remove(Match match) {
    // The entry is moved out so that its device and port stay alive for DetachPort and Close.
    // DetachPort, Close and Notify then run without the state mutex held.
    std::optional<Entry> removed;
    {
      std::lock_guard lock(mutex);
      auto it = std::find_if(entries.begin(), entries.end(), match);
      // Nothing matched: nothing is closed and no change is reported.
      if (it == entries.end()) return false;
      removed = std::move(*it);
      entries.erase(it);
    }
    removed->device->DetachPort(removed->port.get());
    removed->port->Close();
    changes.Notify();
    return true;
  }
};

SimHidBackend::SimHidBackend() : state_(std::make_shared<State>()) {}

// Every still-plugged device is removed, so its open connections see Gone and monitors get the
// change.
SimHidBackend::~SimHidBackend() { UnplugAll(); }

// The name is validated and the descriptors are parsed before the state lock is taken. The port is
// made before the lock too; on any failure it is dropped and nothing is notified.
std::string SimHidBackend::Plug(std::shared_ptr<SimDevice> device, std::string_view name) {
  if (!device || !IsValidName(name)) return {};
  std::string node = std::string(kSimPathPrefix) + std::string(name);

  State::Entry entry;
  entry.name = std::string(name);
  entry.device = device;
  for (const SimInterface& i : device->Interfaces()) {
    auto parsed = ParseReportDescriptor(i.reportDescriptor);
    entry.collectionCounts.push_back(parsed ? static_cast<uint16_t>(parsed->collections.size())
                                            : 0);
  }
  // The port asks the backend to unplug exactly this plugging, even after a re-plug under the
  // same name.
  auto port = std::make_shared<SimPort>(node);
  // Capturing State strongly would make a cycle State→Entry→port→handler→State. With the weak
  // pointer, a handler that runs after the backend is destroyed finds nothing and returns.
  port->SetUnplugHandler([weakState = std::weak_ptr<State>(state_), portId = port.get()]() {
    if (auto state = weakState.lock()) {
      state->Remove([portId](const State::Entry& e) { return e.port.get() == portId; });
    }
  });
  entry.port = port;

  {
    std::lock_guard lock(state_->mutex);
    // The name check and AttachPort share one lock, so two Plugs under the same name cannot both
    // succeed. AttachPort failing (the device already plugged) returns empty.
    if (state_->Find(name)) return {};
    if (!device->AttachPort(port)) return {};
    state_->entries.push_back(std::move(entry));
  }
  // Listeners are told only after the lock is released.
  state_->changes.Notify();
  return node;
}

bool SimHidBackend::Unplug(std::string_view nameOrNode) {
  std::string_view name = NameOf(nameOrNode);
  return state_->Remove([name](const State::Entry& e) { return e.name == name; });
}

// Matches by object identity, not by name.
bool SimHidBackend::Unplug(const SimDevice& device) {
  return state_->Remove([&device](const State::Entry& e) { return e.device.get() == &device; });
}

void SimHidBackend::UnplugAll() {
  // Removes the first entry on each pass until none remains, so each device gets its own Notify.
  while (state_->Remove([](const State::Entry&) { return true; })) {
  }
}

std::shared_ptr<SimDevice> SimHidBackend::Device(std::string_view nameOrNode) const {
  std::lock_guard lock(state_->mutex);
  State::Entry* entry = state_->Find(NameOf(nameOrNode));
  return entry ? entry->device : nullptr;
}

std::vector<std::string> SimHidBackend::Nodes() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> nodes;
  for (const auto& e : state_->entries) nodes.push_back(std::string(kSimPathPrefix) + e.name);
  return nodes;
}

// Appends to paths without clearing it. An interface with four top-level collections gives paths
// with collections 1 to 4, and one with a single collection gives collection 0. collectionCounts
// is indexed by interface position, as recorded at plug time.
bool SimHidBackend::Enumerate(std::vector<std::string>& paths) {
  std::lock_guard lock(state_->mutex);
  for (const auto& e : state_->entries) {
    const HidAttributes& a = e.device->Attributes();
    const std::string node = std::string(kSimPathPrefix) + e.name;
    const auto& interfaces = e.device->Interfaces();
    for (size_t i = 0; i < interfaces.size(); ++i) {
      const uint16_t count = e.collectionCounts[i];
      if (count <= 1) {
        paths.push_back(MakeInterfacePath(node, a.vendorId, a.productId, interfaces[i].number, 0));
        continue;
      }
      for (uint16_t c = 1; c <= count; ++c) {
        paths.push_back(MakeInterfacePath(node, a.vendorId, a.productId, interfaces[i].number, c));
      }
    }
  }
  return true;
}

bool SimHidBackend::OwnsPath(std::string_view path) const {
  return path.starts_with(kSimPathPrefix);
}

// error is written only when non-null. Only the node and interface number choose the interface.
std::shared_ptr<HidConnection> SimHidBackend::Open(std::string_view path, const HidAccess& access,
                                                   std::string* error) {
  auto fail = [error](std::string reason) -> std::shared_ptr<HidConnection> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!OwnsPath(path)) return fail("not a simulator path: " + std::string(path));
  const std::string_view node = InterfaceNode(path);
  const std::string_view name = NameOf(node);
  const uint16_t interfaceNumber = ParseInterfaceNumber(path);

  std::lock_guard lock(state_->mutex);
  State::Entry* entry = state_->Find(name);
  if (!entry) return fail("no simulated device at " + std::string(node));
  const SimInterface* interface = entry->device->FindInterface(interfaceNumber);
  if (!interface) {
    return fail("simulated device " + std::string(node) + " has no interface " +
                std::to_string(interfaceNumber));
  }
  // Made under the state lock: an Unplug cannot close the port before the connection is attached.
  return std::make_shared<SimConnection>(entry->device, entry->port, *interface, access);
}

std::unique_ptr<HidChangeMonitor> SimHidBackend::MonitorChanges(Clock& clock) {
  return state_->changes.MakeMonitor(clock);
}

// Also compares vendor and product id, so a path left by a different device that was re-plugged
// under the same name is reported absent.
bool SimHidBackend::IsPresent(std::string_view path) {
  if (!OwnsPath(path)) return false;
  std::lock_guard lock(state_->mutex);
  State::Entry* entry = state_->Find(NameOf(InterfaceNode(path)));
  if (!entry) return false;
  const HidAttributes& a = entry->device->Attributes();
  return a.vendorId == ParseVendorId(path) && a.productId == ParseProductId(path) &&
         entry->device->FindInterface(ParseInterfaceNumber(path)) != nullptr;
}

}  // namespace vantor
