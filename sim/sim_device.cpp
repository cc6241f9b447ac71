/*
 * Holds a device's fixed identity and interfaces, and forwards emission, plug state and unplug
 * requests to whichever port it is attached to. Each public call first copies port_ under
 * portLock_ through Port(), so the port stays alive for that call even if DetachPort runs at the
 * same time. AttachPort and DetachPort are called only by the friend SimHidBackend.
 */
#include "sim/sim_device.h"

#include <chrono>

#include "sim/sim_port.h"

namespace vantor {

SimDevice::SimDevice(HidAttributes attributes, std::vector<SimInterface> interfaces)
    : attributes_(attributes), interfaces_(std::move(interfaces)) {}

SimDevice::~SimDevice() = default;

const SimInterface* SimDevice::FindInterface(uint16_t interfaceNumber) const {
  for (const SimInterface& i : interfaces_) {
    if (i.number == interfaceNumber) return &i;
  }
  return nullptr;
}

void SimDevice::OnOutputReport(uint16_t, std::span<const uint8_t>) {}

bool SimDevice::EmitInput(uint16_t interfaceNumber, std::span<const uint8_t> report, int delayMs) {
  std::shared_ptr<sim_internal::SimPort> port = Port();
  if (!port) return false;
  // A zero or negative delay leaves the report due now.
  auto due = sim_internal::SimClock::now();
  if (delayMs > 0) due += std::chrono::milliseconds(delayMs);
  return port->Deliver(interfaceNumber, report, due);
}

bool SimDevice::IsPlugged() const {
  std::shared_ptr<sim_internal::SimPort> port = Port();
  return port && port->IsOpen();
}

std::string SimDevice::NodePath() const {
  std::shared_ptr<sim_internal::SimPort> port = Port();
  return port ? port->Node() : std::string();
}

bool SimDevice::UnplugSelf() {
  std::shared_ptr<sim_internal::SimPort> port = Port();
  if (!port) return false;
  port->RequestUnplug();
  return true;
}

size_t SimDevice::ConnectionCount(uint16_t interfaceNumber) const {
  std::shared_ptr<sim_internal::SimPort> port = Port();
  return port ? port->ReceiverCount(interfaceNumber) : 0;
}

bool SimDevice::AttachPort(std::shared_ptr<sim_internal::SimPort> port) {
  std::lock_guard lock(portLock_);
  // A second attach is refused and the first port is kept.
  if (port_) return false;
  port_ = std::move(port);
  return true;
}

void SimDevice::DetachPort(const sim_internal::SimPort* port) {
  std::lock_guard lock(portLock_);
  // The pointer comparison means a detach from a port this device no longer holds leaves the
  // current port in place.
  if (port_.get() == port) port_.reset();
}

std::shared_ptr<sim_internal::SimPort> SimDevice::Port() const {
  std::lock_guard lock(portLock_);
  return port_;
}

}  // namespace vantor
