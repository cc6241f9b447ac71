#pragma once
// The virtual HID backend: SimDevice models plugged in under node names behave, through the
// HidBackend seam, as Linux hidraw nodes do. Paths are "sim:/<name>#vid_..&pid_..&mi_..[&colNN]",
// one per top-level collection of every interface. Plug and Unplug may be called at any time from
// any thread, and every plugging and unplugging is reported to the backend's change monitors.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_device.h"
#include "transport/device_identity.h"
#include "transport/hid_backend.h"

namespace vantor {

// The node prefix the simulated rows of the device table are bound to.
inline constexpr std::string_view kSimPathPrefix = kSimulatedNodePrefix;

namespace sim_internal {
struct ChangeNotices;
}

// Change notices raised in this process: each monitor made here reports every Notify() made
// after it was made (several at once as one change), waiting on its own clock. Monitors may
// outlive the notifier. Any thread.
class SimChangeNotifier {
 public:
  SimChangeNotifier();
  void Notify();
  std::unique_ptr<HidChangeMonitor> MakeMonitor(Clock& clock);

 private:
  std::shared_ptr<sim_internal::ChangeNotices> shared_;
};

class SimHidBackend final : public HidBackend {
 public:
  SimHidBackend();
  // Unplugs every device still plugged.
  ~SimHidBackend() override;
  SimHidBackend(const SimHidBackend&) = delete;
  SimHidBackend& operator=(const SimHidBackend&) = delete;

  // Plugs device in as node "sim:/<name>" and returns that node. Empty (nothing plugged) when
  // the name is taken, empty, holds anything but letters, digits, '.', '-' and '_', or holds
  // "vid_" or "pid_" (which the path parsers would read), or the device is null or plugged.
  std::string Plug(std::shared_ptr<SimDevice> device, std::string_view name);
  // Unplugs by name ("mouse0") or node ("sim:/mouse0"). Waiting reads of its connections wake at
  // once with Gone; every later read or write fails with Gone. False when nothing is plugged there.
  bool Unplug(std::string_view nameOrNode);
  bool Unplug(const SimDevice& device);
  void UnplugAll();

  // The device plugged under name or node, or null.
  std::shared_ptr<SimDevice> Device(std::string_view nameOrNode) const;
  template <class T>
  std::shared_ptr<T> DeviceAs(std::string_view nameOrNode) const {
    return std::dynamic_pointer_cast<T>(Device(nameOrNode));
  }
  // The nodes plugged, in plug order.
  std::vector<std::string> Nodes() const;

  // Every plugged device in plug order, its interfaces in their order, each top-level collection
  // of an interface in descriptor order (collection number 1.. when there are several, 0 when
  // there is one or the descriptor does not parse). Always true.
  bool Enumerate(std::vector<std::string>& paths) override;
  // Paths starting with "sim:/".
  bool OwnsPath(std::string_view path) const override;
  // Opens the interface named by the path's node and interface number (the rest of the identity
  // part is not looked at, as hidraw opens a node). Null with a reason when there is none.
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error = nullptr) override;
  // The node is plugged with a device of the path's vendor and product id that has the path's
  // interface.
  bool IsPresent(std::string_view path) override;
  // Reports each Plug and each Unplug (also one a device asks for itself).
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock) override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vantor
