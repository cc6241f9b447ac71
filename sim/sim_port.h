#pragma once
// Internal to sim/: the link between one plugging of a SimDevice and the connections opened on
// it. A port lives from Plug to Unplug; a device plugged again gets a new port, so connections
// of an earlier plugging stay gone, as a hidraw fd does after its device went away.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vantor::sim_internal {

using SimClock = std::chrono::steady_clock;

// How many undelivered input reports one connection keeps; the oldest is dropped beyond it
// (hidraw keeps 64 as well).
inline constexpr size_t kSimQueueCapacity = 64;

struct SimPendingReport {
  std::vector<uint8_t> bytes;
  SimClock::time_point due;
};

// The receive side of one open connection. Every field is guarded by the port's mutex.
struct SimReceiver {
  uint16_t interfaceNumber = 0;
  std::deque<SimPendingReport> queue;  // ordered by due time, equal times in emission order
  bool cancelled = false;
  // Shared, so that a report is announced after the port's lock is let go (the reader it wakes
  // then finds the lock free) even if the receiver goes away in between.
  std::shared_ptr<std::condition_variable> wake = std::make_shared<std::condition_variable>();
};

class SimPort {
 public:
  explicit SimPort(std::string node) : node_(std::move(node)) {}

  // Set once, before the port is shared: what RequestUnplug does.
  void SetUnplugHandler(std::function<void()> unplug) { unplug_ = std::move(unplug); }

  const std::string& Node() const { return node_; }

  // Queues a copy of report for every receiver of the interface; false once the port is closed.
  bool Deliver(uint16_t interfaceNumber, std::span<const uint8_t> report, SimClock::time_point due);
  // Marks the device gone and wakes every waiting receiver.
  void Close();
  bool IsOpen() const;
  // Asks the owning backend to unplug this device; not to be called with mutex held.
  void RequestUnplug() const;

  void Attach(SimReceiver* receiver);
  void Detach(SimReceiver* receiver);
  size_t ReceiverCount(uint16_t interfaceNumber) const;

  // Guards plugged and every attached receiver.
  mutable std::mutex mutex;
  bool plugged = true;

 private:
  const std::string node_;
  std::function<void()> unplug_;
  std::vector<SimReceiver*> receivers_;
};

}  // namespace vantor::sim_internal
