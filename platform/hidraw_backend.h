#pragma once
// The HID backend over Linux hidraw. Interfaces are found under <sysfs>/class/hidraw; each
// top-level collection of a node's report descriptor gets its own interface path
// ("/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04"). Reads and writes wait with poll() on the node
// and an eventfd that Cancel() signals, so no transfer is ever left pending after a call.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hidraw_monitor.h"
#include "transport/hid_backend.h"

namespace vantor {

// Opens a device node ("/dev/hidraw3") for the given access. Returns a file descriptor, or -1
// with errno set; an opener may instead put its own one-line reason into *error (never null).
// The descriptor may be any fd that keeps message boundaries (tests pass a SOCK_SEQPACKET end).
using HidrawNodeOpener =
    std::function<int(const std::string& devnode, const HidAccess& access, std::string* error)>;

class HidrawBackend final : public HidBackend {
 public:
  // sysfsRoot is where "class/hidraw" is looked up; an empty opener means OpenHidrawNode.
  // hotplug opens the notices that MonitorChanges waits on: empty means the system's
  // (OpenHotplugSource); one that returns null leaves the backend without a monitor.
  explicit HidrawBackend(std::string sysfsRoot = "/sys", HidrawNodeOpener opener = {},
                         HotplugOpener hotplug = {});

  bool Enumerate(std::vector<std::string>& paths) override;
  // Paths whose node is /dev/hidraw<digits>.
  bool OwnsPath(std::string_view path) const override;
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error = nullptr) override;
  // The node's sysfs entry exists and carries the vendor, product and interface of path.
  bool IsPresent(std::string_view path) override;
  // Null when no source of hotplug notices can be had.
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock) override;

  const std::string& SysfsRoot() const { return sysfsRoot_; }

 private:
  // What the last listing learnt of a node, valid while its class entry links to the same HID
  // device instance (the kernel gives every plugging a new one): the watcher lists every 100 ms
  // and need not read and parse the same descriptors again.
  struct KnownNode {
    std::string deviceLink;
    std::vector<std::string> paths;
  };

  std::string sysfsRoot_;
  HidrawNodeOpener opener_;
  HotplugOpener hotplug_;
  std::mutex knownLock_;
  std::map<std::string, KnownNode> known_;
};

// The default opener: open(2) with O_RDWR, O_RDONLY or O_WRONLY after the access flags, and
// O_CLOEXEC | O_NONBLOCK. hidraw has no exclusive open; access.exclusive is not honoured.
int OpenHidrawNode(const std::string& devnode, const HidAccess& access, std::string* error);

}  // namespace vantor
