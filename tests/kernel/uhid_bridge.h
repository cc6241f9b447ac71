#pragma once
// Plays one USB interface of a simulated device to the running kernel through /dev/uhid: the
// kernel then makes a real HID device (and its hidraw node) of it. The simulator's own connection
// to the interface stands for the USB wire: what the kernel sends (output reports, SET_REPORT of
// an output report) is written to that connection, and the model's input reports read from it go
// to the kernel. The models have no feature reports, so GET_REPORT and SET_REPORT of a feature
// report are refused with EIO, as firmware stalls a request it does not know.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/thread_slot.h"
#include "transport/hid_backend.h"

namespace vantor::kernel_test {

// What the kernel is told about the interface (UHID_CREATE2).
struct UhidIdentity {
  std::string name;  // the product name
  std::string phys;  // where it hangs, as a USB HID driver names it: "usb-<port>/input<n>"
  uint16_t bus = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t version = 0;
  std::vector<uint8_t> reportDescriptor;
};

class UhidInterface {
 public:
  // wire: an open connection of the simulator to the same interface.
  UhidInterface(UhidIdentity identity, std::shared_ptr<HidConnection> wire);
  // Destroys the kernel's device when it exists, then stops the threads.
  ~UhidInterface();
  UhidInterface(const UhidInterface&) = delete;
  UhidInterface& operator=(const UhidInterface&) = delete;

  // Opens /dev/uhid and starts the threads that answer the kernel and feed it input.
  bool Open(std::string& error);
  // Plugs: the kernel adds the device (asynchronously; Started() tells when its driver ran).
  bool Create(std::string& error);
  // Unplugs: the kernel removes the device and its hidraw node before this returns.
  bool Destroy(std::string& error);

  // The kernel's driver started the device since the last Create (UHID_START).
  bool Started() const { return started_.load(); }
  // Requests the kernel made since Open.
  int OutputReports() const { return outputs_.load(); }
  int GetReportRequests() const { return getReports_.load(); }
  int SetReportRequests() const { return setReports_.load(); }
  int InputReportsSent() const { return inputs_.load(); }
  const UhidIdentity& Identity() const { return identity_; }

 private:
  void AnswerKernel(std::stop_token stop);
  void FeedInput(std::stop_token stop);
  struct Event;
  bool Send(const Event& event, std::string& error);

  const UhidIdentity identity_;
  const std::shared_ptr<HidConnection> wire_;
  int fd_ = -1;
  std::mutex writeLock_;
  std::atomic<bool> created_{false};
  std::atomic<bool> started_{false};
  std::atomic<int> outputs_{0};
  std::atomic<int> getReports_{0};
  std::atomic<int> setReports_{0};
  std::atomic<int> inputs_{0};
  ThreadSlot answerThread_;
  ThreadSlot inputThread_;
};

}  // namespace vantor::kernel_test
