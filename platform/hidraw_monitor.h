#pragma once
// Hotplug notices for the hidraw backend, so that the device watcher lists the HID interfaces
// only when a hidraw node was added or removed. udev's monitor comes first: it reports a node
// once udev has applied its rules, so the open that follows does not race the permissions the
// rule in packaging/ grants. Where no udev daemon runs (containers) the kernel's uevent socket
// serves; it may report a node a moment before it can be opened, which the watcher's retries
// cover. Without either, the backend offers no monitor and the watcher lists on its pace.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "transport/hid_backend.h"

namespace vantor {

// One kernel uevent: "ACTION@DEVPATH", then "KEY=VALUE" strings, each ended by a NUL.
struct Uevent {
  std::string action;
  std::string devpath;
  std::string subsystem;
  std::string devname;
};

// Nothing when message is not in the kernel's form (udev's own start with "libudev").
std::optional<Uevent> ParseKernelUevent(std::span<const char> message);

// Whether a notice means the HID interfaces changed: a hidraw node added or removed.
bool IsHidrawNodeChange(std::string_view action, std::string_view subsystem);

// One stream of notices: a descriptor to wait on and a read of what is waiting.
class HotplugSource {
 public:
  enum class News {
    None,           // nothing that matters
    HidrawChanged,  // a hidraw node came or went, or notices were lost
    Broken,         // no more notices can come
  };
  virtual ~HotplugSource() = default;
  virtual int Fd() const = 0;
  // Reads the notices waiting, without blocking.
  virtual News Drain() = 0;
};

// Kernel uevent datagrams read from fd, which the source owns and closes: a kernel uevent
// netlink socket, or one end of a socket pair for a test.
std::unique_ptr<HotplugSource> MakeUeventSource(int fd);
// The kernel's uevent socket; null when it cannot be had.
std::unique_ptr<HotplugSource> OpenKernelUeventSource();
// udev's monitor for the hidraw subsystem; null when libudev gives none.
std::unique_ptr<HotplugSource> OpenUdevSource();

using HotplugOpener = std::function<std::unique_ptr<HotplugSource>()>;

struct HotplugOpeners {
  HotplugOpener udev = OpenUdevSource;
  HotplugOpener kernel = OpenKernelUeventSource;
  std::string udevControl = "/run/udev/control";  // present while a udev daemon runs
};

// udev's monitor when a udev daemon runs, else (or when it fails) the kernel's socket; null
// when neither can be had. libudev's monitor receives nothing without the daemon.
std::unique_ptr<HotplugSource> OpenHotplugSource(const HotplugOpeners& openers = {});

// Waits with poll() on a source and on the stop request.
class HotplugMonitor final : public HidChangeMonitor {
 public:
  HotplugMonitor(std::unique_ptr<HotplugSource> source, Clock& clock);
  Result Wait(int64_t deadlineMs, std::stop_token stop) override;

 private:
  Result Fail(const std::string& why);

  std::unique_ptr<HotplugSource> source_;
  Clock& clock_;
  bool failed_ = false;
};

}  // namespace vantor
