#pragma once
// The base of every virtual HID device: its USB identity, its interfaces with their real report
// descriptors, the output reports it receives and the input reports it emits. A SimHidBackend
// (sim_backend.h) puts devices behind the HidBackend seam; a device is plugged into at most one
// backend at a time.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "transport/hid_types.h"

namespace vantor {

namespace sim_internal {
class SimPort;
}

struct SimInterface {
  uint16_t number = 0;
  std::vector<uint8_t> reportDescriptor;  // of the whole interface, all its top-level collections
};

class SimDevice {
 public:
  SimDevice(HidAttributes attributes, std::vector<SimInterface> interfaces);
  virtual ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  const HidAttributes& Attributes() const { return attributes_; }
  const std::vector<SimInterface>& Interfaces() const { return interfaces_; }
  // The interface with that number, or null.
  const SimInterface* FindInterface(uint16_t interfaceNumber) const;

  // Called, on the writer's thread, for every output report written to a connection of the
  // interface: report ID first (0 when the interface does not number its reports). Several
  // connections may write at once; models guard their own state. The base ignores reports.
  virtual void OnOutputReport(uint16_t interfaceNumber, std::span<const uint8_t> report);

  // Sends an input report to every open connection of the interface, as hidraw delivers it
  // (report ID first when the interface numbers its reports). With delayMs > 0 the report is due
  // that much later: reads see it only then. False when the device is not plugged.
  bool EmitInput(uint16_t interfaceNumber, std::span<const uint8_t> report, int delayMs = 0);

  bool IsPlugged() const;
  // "sim:/<name>" while plugged, else empty.
  std::string NodePath() const;
  // The device drops off the bus: asks the backend it is plugged into to unplug it. Every read
  // and write of its connections then fails with Gone. False when it was not plugged.
  bool UnplugSelf();
  // Open connections of the interface that receive input reports (0 when not plugged).
  size_t ConnectionCount(uint16_t interfaceNumber) const;

 private:
  friend class SimHidBackend;
  // False when the device is already plugged somewhere.
  bool AttachPort(std::shared_ptr<sim_internal::SimPort> port);
  void DetachPort(const sim_internal::SimPort* port);
  std::shared_ptr<sim_internal::SimPort> Port() const;

  const HidAttributes attributes_;
  const std::vector<SimInterface> interfaces_;
  mutable std::mutex portLock_;  // guards port_ only
  std::shared_ptr<sim_internal::SimPort> port_;
};

}  // namespace vantor
