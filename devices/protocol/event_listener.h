#pragma once
// The sync thread of a device page: blocking reads of the device's consumer-control collection,
// each report decoded, its first pressed usage handed to the page (the mouse and the pad send
// 0x0401 when the user changed the active profile on the device, and the page then re-reads).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/thread_slot.h"
#include "transport/hid_device.h"

namespace vantor {

class EventListener {
 public:
  // onUsage runs on the listener's thread; pages arm a timer of the UI thread from it.
  using UsageHandler = std::function<void(uint16_t usage)>;

  EventListener(std::shared_ptr<HidBackend> backend, UsageHandler onUsage);
  ~EventListener();
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  // Closes a channel still open, opens path (read and write, shared) and starts listening. The
  // thread runs even when the open failed: it then idles until Close. UI thread only.
  bool Open(const std::string& path);
  // Stops the thread (its waiting read ends at once) and waits for it, then closes the
  // interface. UI thread only.
  void Close();
  bool IsOpen() const { return opened_.load(); }

 private:
  void Shutdown();
  void Listen(std::stop_token stop);

  HidDevice device_;
  UsageHandler onUsage_;
  std::atomic<bool> opened_{false};
  ThreadSlot thread_;
};

// The first usage of the report's first button item, 0 when none is pressed or the report is not
// one of the collection's.
uint16_t FirstPressedUsage(HidDevice& device, const uint8_t* report, uint32_t length);

}  // namespace vantor
