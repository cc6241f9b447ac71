#pragma once
// A fake sysfs tree in a temporary folder, laid out as the kernel lays out hidraw nodes, and an
// opener that hands the program one end of a SOCK_SEQPACKET pair for each node it opens while
// the test plays the device on the other end.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hidraw_backend.h"

namespace vantor::hidraw_test {

struct FakeNode {
  unsigned number = 0;  // hidraw<number>
  uint16_t bus = 0x0003;
  uint16_t vendorId = 0x1A2B;
  uint16_t productId = 0x2210;
  // The USB interface folder's bInterfaceNumber; none: the HID device is not on USB.
  std::optional<uint8_t> usbInterface = 0;
  std::optional<uint16_t> bcdDevice;  // the USB device folder's bcdDevice
  std::string phys = "usb-0000:00:14.0-2/input0";
  std::optional<std::vector<uint8_t>> descriptor;  // none: no report_descriptor file
};

class FakeSysfs {
 public:
  FakeSysfs();
  ~FakeSysfs();
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::string& Root() const { return root_; }
  // Creates the node's device folders, its class/hidraw entry and the `device` link.
  void Add(const FakeNode& node);
  // Removes the node as an unplug does.
  void Remove(unsigned number);
  // Puts a plain file where the class folder belongs, so that it cannot be listed.
  void BreakClassFolder();

 private:
  std::string root_;
  std::map<unsigned, std::filesystem::path> hidFolders_;
};

// The test's end of one opened node.
class DeviceEnd {
 public:
  explicit DeviceEnd(int fd) : fd_(fd) {}
  ~DeviceEnd();
  DeviceEnd(const DeviceEnd&) = delete;
  DeviceEnd& operator=(const DeviceEnd&) = delete;

  // One input report for the program; false when it cannot be queued.
  bool Send(const std::vector<uint8_t>& report);
  // The next report the program wrote, waiting up to timeoutMs; none on time-out or close.
  std::optional<std::vector<uint8_t>> Receive(int timeoutMs);
  // Whether the program's end has been closed (waits up to timeoutMs for it).
  bool ProgramClosed(int timeoutMs);
  // Unplugs: closes the test's end.
  void Close();

 private:
  int fd_;
};

class SocketNodes {
 public:
  // Opens a socket pair per call and keeps the device end; fails with failErrno / failReason
  // when one is set.
  HidrawNodeOpener Opener();
  // The device end of the latest open of devnode, or null.
  DeviceEnd* Device(const std::string& devnode);

  int failErrno = 0;
  std::string failReason;
  std::vector<std::string> opened;  // every devnode asked for, in order
  HidAccess lastAccess;

 private:
  std::map<std::string, std::vector<std::unique_ptr<DeviceEnd>>> ends_;
};

}  // namespace vantor::hidraw_test
