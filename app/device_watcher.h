#pragma once
// Finds supported devices: when the system reports HID interfaces added or removed (or, where no
// change monitor can be had, every 100 ms) it lists the HID interfaces (while an entry is still
// free), binds newly present supported ones to the main window's device entries and probes the
// bound ones. Each change reaches the main window as a sent message (WM_DEVICE_ARRIVED /
// WM_DEVICE_REMOVED, wParam = entry index), so the main window never sees the entries change
// while it handles one.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "app/app_messages.h"
#include "base/clock.h"
#include "base/message_loop.h"
#include "transport/device_identity.h"
#include "transport/hid_device.h"

namespace vantor {

class DeviceWatcher {
 public:
  // The pace without a change monitor, or after the monitor failed.
  static constexpr int64_t kPassIntervalMs = 100;
  // After a change, a supported interface that would not open is tried again this often, this
  // many times (udev may report a node a moment before it can be opened); then the watcher
  // waits for the next change.
  static constexpr int64_t kOpenRetryIntervalMs = 25;
  static constexpr int kOpenRetries = 4;

  // entries: the main window's device entries (a copy of the supported-device table); only the
  // watcher writes their inUse and path. activateMessage is posted once after the first pass.
  DeviceWatcher(std::shared_ptr<HidBackend> backend, std::vector<DeviceIdentity>& entries,
                MessageLoop& loop, WindowHandle mainWindow, uint32_t activateMessage,
                Clock& clock = SystemClock());

  // The worker thread's body: a pass, then a wait for the next change (or the pace), until stop
  // is requested. Returns early when the interfaces cannot be listed (no further detection until
  // the program restarts).
  void Run(std::stop_token stop);

  // One pass: enumeration and binding while an entry is free, then the presence probes.
  // False when enumeration failed.
  bool Pass(std::stop_token stop);

 private:
  void BindPresentInterfaces(std::stop_token stop);
  void ProbeBoundEntries(std::stop_token stop);
  bool AnyEntryFree() const;

  HidDevice device_;
  std::vector<DeviceIdentity>& entries_;
  MessageLoop& loop_;
  const WindowHandle mainWindow_;
  const uint32_t activateMessage_;
  Clock& clock_;
  bool firstPass_ = true;
  // What the last pass met.
  bool candidateUnopened_ = false;  // a candidate it might have bound would not open
  bool entryFreed_ = false;         // a bound entry's interface was gone
};

}  // namespace vantor
