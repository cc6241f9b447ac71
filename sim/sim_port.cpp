/*
 * Fans each input report out to the receivers on its interface, keeps every queue in due order and
 * capped, and wakes the readers once the port mutex is released. Close marks the port unplugged,
 * after which Deliver refuses reports. The port holds raw receiver pointers, so each receiver must
 * be detached before it is destroyed.
 */
#include "sim/sim_port.h"

#include <algorithm>

namespace vantor::sim_internal {

bool SimPort::Deliver(uint16_t interfaceNumber, std::span<const uint8_t> report,
                      SimClock::time_point due) {
  std::vector<std::shared_ptr<std::condition_variable>> woken;
  {
    std::lock_guard lock(mutex);
    // Returns true even when no receiver listens on the interface.
    if (!plugged) return false;
    for (SimReceiver* receiver : receivers_) {
      if (receiver->interfaceNumber != interfaceNumber) continue;
      auto& queue = receiver->queue;
      // After every report due no later than this one: delivery in due order, ties in emission order.
      auto at = std::upper_bound(
          queue.begin(), queue.end(), due,
          [](SimClock::time_point t, const SimPendingReport& p) { return t < p.due; });
      // For dues 1, 2, 2, 3, a new 2 goes between the second 2 and the 3. When the queue is full,
      // the earliest-due report is then dropped, and that is the new report itself if it is due
      // first.
      queue.insert(at, SimPendingReport{std::vector<uint8_t>(report.begin(), report.end()), due});
      while (queue.size() > kSimQueueCapacity) queue.pop_front();
      woken.push_back(receiver->wake);
    }
  }
  for (const auto& wake : woken) wake->notify_all();
  return true;
}

void SimPort::Close() {
  std::lock_guard lock(mutex);
  plugged = false;
  // Queues are left as they are, and the woken readers find plugged false.
  for (SimReceiver* receiver : receivers_) receiver->wake->notify_all();
}

bool SimPort::IsOpen() const {
  std::lock_guard lock(mutex);
  return plugged;
}

void SimPort::RequestUnplug() const {
  // With no handler set, this does nothing.
  if (unplug_) unplug_();
}

void SimPort::Attach(SimReceiver* receiver) {
  std::lock_guard lock(mutex);
  receivers_.push_back(receiver);
}

void SimPort::Detach(SimReceiver* receiver) {
  std::lock_guard lock(mutex);
  // Removes every occurrence of the pointer.
  std::erase(receivers_, receiver);
}

size_t SimPort::ReceiverCount(uint16_t interfaceNumber) const {
  std::lock_guard lock(mutex);
  return static_cast<size_t>(
      std::count_if(receivers_.begin(), receivers_.end(),
                    [&](const SimReceiver* r) { return r->interfaceNumber == interfaceNumber; }));
}

}  // namespace vantor::sim_internal
