#include "platform/hidraw_monitor.h"

#include <libudev.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "base/clock.h"
#include "base/debug_trace.h"
#include "platform/stop_wake.h"

namespace vantor {
namespace {

// The kernel's uevent buffer is 2048 bytes; room for more costs nothing.
constexpr size_t kUeventBytes = 8192;
// Read at most this many notices per drain, so that a flood cannot hold the watcher; the rest
// is read on the next wait.
constexpr int kMaxNoticesPerDrain = 256;
// The kernel's multicast group of uevents (udev's own is 2).
constexpr uint32_t kKernelUeventGroup = 1;

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

class UeventSource final : public HotplugSource {
 public:
  explicit UeventSource(int fd) : fd_(fd) {}
  ~UeventSource() override { ::close(fd_); }
  UeventSource(const UeventSource&) = delete;
  UeventSource& operator=(const UeventSource&) = delete;

  int Fd() const override { return fd_; }

  News Drain() override {
    bool changed = false;
    for (int i = 0; i < kMaxNoticesPerDrain; ++i) {
      char buffer[kUeventBytes];
      sockaddr_nl from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n < 0) {
        const int err = errno;
        if (err == EINTR) continue;
        if (WouldBlock(err)) break;
        // The socket's buffer overflowed and notices were lost: look at everything again.
        if (err == ENOBUFS) {
          changed = true;
          continue;
        }
        DebugTrace("hotplug: uevent socket: " + std::generic_category().message(err));
        return News::Broken;
      }
      if (n == 0) return News::Broken;  // the other end closed; the kernel sends no empty notice
      // Only the kernel's own notices; another process could send anything.
      if (fromLength >= sizeof from && from.nl_family == AF_NETLINK && from.nl_pid != 0) continue;
      const auto uevent = ParseKernelUevent(std::span<const char>(buffer, static_cast<size_t>(n)));
      if (uevent && IsHidrawNodeChange(uevent->action, uevent->subsystem)) changed = true;
    }
    return changed ? News::HidrawChanged : News::None;
  }

 private:
  const int fd_;
};

class UdevSource final : public HotplugSource {
 public:
  UdevSource(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}
  ~UdevSource() override {
    udev_monitor_unref(monitor_);
    udev_unref(context_);
  }
  UdevSource(const UdevSource&) = delete;
  UdevSource& operator=(const UdevSource&) = delete;

  int Fd() const override { return udev_monitor_get_fd(monitor_); }

  News Drain() override {
    bool changed = false;
    for (int i = 0; i < kMaxNoticesPerDrain; ++i) {
      errno = 0;
      udev_device* device = udev_monitor_receive_device(monitor_);
      if (device == nullptr) {
        const int err = errno;
        if (err == EINTR) continue;
        if (err == 0 || WouldBlock(err)) break;
        if (err == ENOBUFS) changed = true;  // notices were lost: look at everything again
        // Anything else is one notice libudev refused (not from udev, malformed): pass over it.
        // A descriptor that broke shows in poll().
        continue;
      }
      const char* action = udev_device_get_action(device);
      const char* subsystem = udev_device_get_subsystem(device);
      if (action != nullptr && subsystem != nullptr && IsHidrawNodeChange(action, subsystem)) {
        changed = true;
      }
      udev_device_unref(device);
    }
    return changed ? News::HidrawChanged : News::None;
  }

 private:
  udev* const context_;
  udev_monitor* const monitor_;
};

// The value of "KEY=value" when field is one for key.
std::optional<std::string_view> FieldValue(std::string_view field, std::string_view key) {
  if (field.size() <= key.size() || !field.starts_with(key) || field[key.size()] != '=') {
    return std::nullopt;
  }
  return field.substr(key.size() + 1);
}

}  // namespace

std::optional<Uevent> ParseKernelUevent(std::span<const char> message) {
  std::string_view rest(message.data(), message.size());
  auto nextField = [&rest]() {
    const size_t end = rest.find('\0');
    std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
  };
  const std::string_view header = nextField();
  const size_t at = header.find('@');
  if (at == 0 || at == std::string_view::npos) return std::nullopt;

  Uevent uevent;
  uevent.action = header.substr(0, at);
  uevent.devpath = header.substr(at + 1);
  while (!rest.empty()) {
    const std::string_view field = nextField();
    if (auto value = FieldValue(field, "ACTION")) {
      uevent.action = *value;
    } else if (auto devpath = FieldValue(field, "DEVPATH")) {
      uevent.devpath = *devpath;
    } else if (auto subsystem = FieldValue(field, "SUBSYSTEM")) {
      uevent.subsystem = *subsystem;
    } else if (auto devname = FieldValue(field, "DEVNAME")) {
      uevent.devname = *devname;
    }
  }
  return uevent;
}

bool IsHidrawNodeChange(std::string_view action, std::string_view subsystem) {
  return subsystem == "hidraw" && (action == "add" || action == "remove");
}

std::unique_ptr<HotplugSource> MakeUeventSource(int fd) {
  return std::make_unique<UeventSource>(fd);
}

std::unique_ptr<HotplugSource> OpenKernelUeventSource() {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK,
                          NETLINK_KOBJECT_UEVENT);
  if (fd < 0) {
    DebugTrace("hotplug: no uevent socket: " + std::generic_category().message(errno));
    return nullptr;
  }
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = kKernelUeventGroup;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
    DebugTrace("hotplug: cannot join the kernel's uevents: " +
               std::generic_category().message(errno));
    ::close(fd);
    return nullptr;
  }
  return MakeUeventSource(fd);
}

std::unique_ptr<HotplugSource> OpenUdevSource() {
  udev* context = udev_new();
  if (context == nullptr) return nullptr;
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  if (monitor == nullptr ||
      udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0 || udev_monitor_get_fd(monitor) < 0) {
    DebugTrace("hotplug: libudev gives no monitor");
    if (monitor != nullptr) udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::make_unique<UdevSource>(context, monitor);
}

std::unique_ptr<HotplugSource> OpenHotplugSource(const HotplugOpeners& openers) {
  if (::access(openers.udevControl.c_str(), F_OK) == 0 && openers.udev) {
    if (auto source = openers.udev()) return source;
  }
  return openers.kernel ? openers.kernel() : nullptr;
}

HotplugMonitor::HotplugMonitor(std::unique_ptr<HotplugSource> source, Clock& clock)
    : source_(std::move(source)), clock_(clock) {}

HidChangeMonitor::Result HotplugMonitor::Fail(const std::string& why) {
  DebugTrace("hotplug: " + why + "; no more notices");
  failed_ = true;
  return Result::Failed;
}

HidChangeMonitor::Result HotplugMonitor::Wait(int64_t deadlineMs, std::stop_token stop) {
  if (failed_) return Result::Failed;
  StopWakeFd stopWake(stop);
  if (!stopWake.Valid()) return Fail("no eventfd for the stop request");
  for (bool afterError = false;;) {
    switch (source_->Drain()) {
      case HotplugSource::News::HidrawChanged:
        return Result::Changed;
      case HotplugSource::News::Broken:
        return Fail("the notice source broke");
      case HotplugSource::News::None:
        // An error or hang-up that leaves nothing to read will not clear by itself.
        if (afterError) return Fail("the notice source reports an error");
        break;
    }
    if (stop.stop_requested()) return Result::Stopped;
    int timeout = -1;
    if (deadlineMs != kForever) {
      timeout = static_cast<int>(std::clamp<int64_t>(deadlineMs - clock_.NowMs(), 0, INT_MAX));
      if (timeout == 0) return Result::TimedOut;
    }
    pollfd fds[2] = {{source_->Fd(), POLLIN, 0}, {stopWake.Fd(), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Fail("poll: " + std::generic_category().message(errno));
    }
    if (fds[1].revents != 0 || stop.stop_requested()) return Result::Stopped;
    if (ready == 0) return Result::TimedOut;
    if (fds[0].revents & POLLNVAL) return Fail("the notice descriptor is not open");
    afterError = (fds[0].revents & POLLIN) == 0;
  }
}

}  // namespace vantor
