#pragma once
// Finds supported devices without any system notification: every 100 ms it lists the HID
// interfaces (while an entry is still free), binds newly present supported ones to the main
// window's device entries and probes the bound ones. Each change reaches the main window as a
// sent message (WM_DEVICE_ARRIVED / WM_DEVICE_REMOVED, wParam = entry index), so the main window
// never sees the entries change while it handles one.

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
  static constexpr int64_t kPassIntervalMs = 100;

  // entries: the main window's device entries (a copy of the supported-device table); only the
  // watcher writes their inUse and path. activateMessage is posted once after the first pass.
  DeviceWatcher(std::shared_ptr<HidBackend> backend, std::vector<DeviceIdentity>& entries,
                MessageLoop& loop, WindowHandle mainWindow, uint32_t activateMessage,
                Clock& clock = SystemClock());

  // The worker thread's body: a pass, then a pause, until stop is requested. Returns early when
  // the interfaces cannot be listed (no further detection until the program restarts).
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
};

}  // namespace vantor
