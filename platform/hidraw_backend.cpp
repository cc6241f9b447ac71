/*
 * Lists hidraw device nodes from sysfs and opens them as HID connections. Enumerate scans
 * <sysfsRoot>/class/hidraw in node number order and reads each node's identity, interface number
 * and report descriptor from sysfs. It gives one interface path per top-level collection and
 * caches the result per node name while the node's device link stays the same. Open maps a path
 * back to its /dev node, opens it through the injected opener and wraps it in a HidrawConnection.
 * It then checks again in sysfs that the node still is that interface, because node numbers are
 * reused. The connection polls a non-blocking descriptor, and an eventfd lets Cancel wake any wait
 * in progress.
 */
#include "platform/hidraw_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/debug_trace.h"
#include "transport/device_identity.h"
#include "transport/hid_descriptor.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kDevFolder = "/dev/";
constexpr std::string_view kNodePrefix = "hidraw";

// False for empty text, so a bare "hidraw" with no number is refused.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "hidraw3" when node is "/dev/hidraw3", else empty.
std::string_view HidrawName(std::string_view node) {
  if (!node.starts_with(kDevFolder)) return {};
  std::string_view name = node.substr(kDevFolder.size());
  // Example: "/dev/hidraw12" gives "hidraw12"; "/dev/hidraw" and "/dev/hidrawx" give empty.
  if (!name.starts_with(kNodePrefix) || !AllDigits(name.substr(kNodePrefix.size()))) return {};
  return name;
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n";
  size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(kSpace);
  return text.substr(begin, end - begin + 1);
}

// Succeeds only when the whole trimmed text is an unsigned number in base that fits in 32 bits.
// from_chars takes no "0x" prefix and no sign, so "046d" parses as 0x46D, while "0x46d" and "-1"
// fail.
std::optional<uint32_t> ParseNumber(std::string_view text, int base) {
  text = Trim(text);
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads a whole sysfs attribute. Their reported size means nothing, so read to the end; more
// than maxBytes is refused.
bool ReadAttribute(const fs::path& file, size_t maxBytes, std::string& out) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char chunk[4096];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Exceeding maxBytes fails the whole read rather than truncating it; e.g. a 5000-byte text
    // attribute against 4096 gives false.
    if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Caps text attributes read with ReadAttribute.
constexpr size_t kMaxTextAttribute = 4096;

// The target of a symbolic link as written, or empty.
std::string ReadLink(const fs::path& link) {
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  // A result filling the whole buffer may be cut off, so it counts as unreadable, as does an
  // error.
  return n > 0 && static_cast<size_t>(n) < sizeof target ? std::string(target, static_cast<size_t>(n))
                                                          : std::string();
}

// The value of KEY in a uevent file ("KEY=value" lines); nothing when absent.
std::optional<std::string_view> UeventValue(std::string_view uevent, std::string_view key) {
  while (!uevent.empty()) {
    size_t eol = uevent.find('\n');
    std::string_view line = uevent.substr(0, eol);
    // The '=' test keeps "HID_ID" from matching a line such as "HID_IDX=...", and the size test
    // keeps that index in range.
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=') {
      return Trim(line.substr(key.size() + 1));
    }
    if (eol == std::string_view::npos) break;
    uevent.remove_prefix(eol + 1);
  }
  return std::nullopt;
}

// What ReadNodeInfo gathers for one node; descriptor stays empty when it is not asked for.
struct NodeInfo {
  HidAttributes attributes;
  uint16_t interfaceNumber = 0;
  std::vector<uint8_t> descriptor;
};

// "usb-0000:00:14.0-1/input2" -> 2, as the kernel names the interface of a USB HID device.
std::optional<uint16_t> InterfaceFromPhys(std::string_view phys) {
  constexpr std::string_view kInput = "/input";
  size_t at = phys.rfind(kInput);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view digits = phys.substr(at + kInput.size());
  // With 1 to 5 digits ParseNumber cannot fail, so the dereference holds.
  if (!AllDigits(digits) || digits.size() > 5) return std::nullopt;
  return static_cast<uint16_t>(*ParseNumber(digits, 10));
}

// What sysfs says of node `name`: the HID device folder is where the node's `device` link leads,
// its parent the USB interface (when the device is on USB), and that one's parent the USB device.
bool ReadNodeInfo(const fs::path& sysfsRoot, std::string_view name, bool withDescriptor,
                  NodeInfo& info, std::string& error) {
  std::error_code ec;
  // canonical follows the class entry's device link to the real HID device folder, whose parents
  // are read below. A node that no longer exists fails here.
  const fs::path hid = fs::canonical(sysfsRoot / "class" / "hidraw" / name / "device", ec);
  if (ec) {
    error = "no sysfs entry for " + std::string(name);
    return false;
  }

  std::string uevent;
  if (!ReadAttribute(hid / "uevent", kMaxTextAttribute, uevent)) {
    error = "cannot read the uevent of " + std::string(name);
    return false;
  }
  // HID_ID=BBBB:VVVVVVVV:PPPPPPPP
  std::optional<std::string_view> id = UeventValue(uevent, "HID_ID");
  std::optional<uint32_t> vendor, product;
  if (id) {
    size_t first = id->find(':');
    size_t second = first == std::string_view::npos ? first : id->find(':', first + 1);
    // The first field need only be hex; the second and third give vendor and product. E.g.
    // "0003:0000046D:0000C52B" gives 0x46D and 0xC52B. Values above 0xFFFF are refused below.
    if (second != std::string_view::npos && ParseNumber(id->substr(0, first), 16)) {
      vendor = ParseNumber(id->substr(first + 1, second - first - 1), 16);
      product = ParseNumber(id->substr(second + 1), 16);
    }
  }
  if (!vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) {
    error = "no usable HID_ID in the uevent of " + std::string(name);
    return false;
  }
  info.attributes.vendorId = static_cast<uint16_t>(*vendor);
  info.attributes.productId = static_cast<uint16_t>(*product);
  info.attributes.versionNumber = 0;
  info.interfaceNumber = 0;

  // The HID folder's parent is a USB interface only for USB devices. Elsewhere bInterfaceNumber is
  // missing and HID_PHYS is tried instead.
  const fs::path usbInterface = hid.parent_path();
  std::string text;
  if (ReadAttribute(usbInterface / "bInterfaceNumber", kMaxTextAttribute, text)) {
    // sysfs writes bInterfaceNumber in hex, e.g. "02".
    std::optional<uint32_t> number = ParseNumber(text, 16);
    if (!number || *number > 0xFF) {
      error = "unreadable bInterfaceNumber for " + std::string(name);
      return false;
    }
    info.interfaceNumber = static_cast<uint16_t>(*number);
    // bcdDevice is optional: when it is missing or out of range, versionNumber stays 0.
    if (ReadAttribute(usbInterface.parent_path() / "bcdDevice", kMaxTextAttribute, text)) {
      std::optional<uint32_t> version = ParseNumber(text, 16);
      if (version && *version <= 0xFFFF) {
        info.attributes.versionNumber = static_cast<uint16_t>(*version);
      }
    }
  } else if (std::optional<std::string_view> phys = UeventValue(uevent, "HID_PHYS")) {
    // Not on USB (Bluetooth, i2c): the kernel may still say which interface in HID_PHYS.
    info.interfaceNumber = InterfaceFromPhys(*phys).value_or(0);
  }

  // Enumerate and Open ask for the descriptor, while IsPresent checks identity only. An empty
  // descriptor counts as a failure.
  if (withDescriptor) {
    std::string bytes;
    if (!ReadAttribute(hid / "report_descriptor", kMaxReportDescriptorSize, bytes) ||
        bytes.empty()) {
      error = "cannot read the report descriptor of " + std::string(name);
      return false;
    }
    info.descriptor.assign(bytes.begin(), bytes.end());
  }
  return true;
}

// Whether the node still is the interface that path names; the kernel reuses node numbers.
bool SameInterface(const NodeInfo& info, std::string_view path) {
  // The collection is not compared, since one node carries all of its collections.
  return info.attributes.vendorId == ParseVendorId(path) &&
         info.attributes.productId == ParseProductId(path) &&
         info.interfaceNumber == ParseInterfaceNumber(path);
}

// Turns an open errno into the text Open reports; permission errors point at the udev rule.
std::string DescribeOpenError(const std::string& devnode, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "permission denied: " + devnode + " (see the udev rule in packaging/)";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "no such device: " + devnode;
    default:
      return "cannot open " + devnode + ": " + std::generic_category().message(err);
  }
}

// Errors meaning the device went away rather than a failed call; Read and Write report them as
// Gone.
bool IsGoneErrno(int err) {
  return err == ENODEV || err == EIO || err == EPIPE || err == ECONNRESET || err == ENOTCONN;
}

// Owns the node descriptor and the cancel eventfd and closes both on destruction; copying is
// deleted so each is closed once.
class HidrawConnection final : public HidConnection {
 public:
  HidrawConnection(int fd, int cancelFd, std::string devnode)
      : fd_(fd), cancelFd_(cancelFd), devnode_(std::move(devnode)) {
    // An opener may hand over a socket; send() keeps a closed peer from raising SIGPIPE.
    struct stat st {};
    isSocket_ = ::fstat(fd_, &st) == 0 && S_ISSOCK(st.st_mode);
    // Reads and writes try the node first and wait only when it would block.
    const int flags = ::fcntl(fd_, F_GETFL);
    // A custom opener may hand over a blocking descriptor. The retry loops need EAGAIN instead of
    // a stalled read or write, so it is switched here. OpenHidrawNode already sets O_NONBLOCK.
    if (flags >= 0 && (flags & O_NONBLOCK) == 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
  }
  ~HidrawConnection() override {
    ::close(fd_);
    ::close(cancelFd_);
  }
  HidrawConnection(const HidrawConnection&) = delete;
  HidrawConnection& operator=(const HidrawConnection&) = delete;

  // Called by Open only after sysfs confirmed the node's identity.
  void SetInfo(NodeInfo info) {
    attributes_ = info.attributes;
    descriptor_ = std::move(info.descriptor);
  }

  HidAttributes Attributes() const override { return attributes_; }
  const std::vector<uint8_t>& ReportDescriptor() const override { return descriptor_; }

  HidIoStatus Read(std::vector<uint8_t>& report, int timeoutMs) override {
    HidIoStatus status = ReadOnce(report, timeoutMs);
    // Any status but Ok leaves report empty, so callers never see stale bytes.
    if (status != HidIoStatus::Ok) report.clear();
    return status;
  }

  HidIoStatus Write(std::span<const uint8_t> report, int timeoutMs) override {
    if (cancelled_.load(std::memory_order_acquire)) return HidIoStatus::Cancelled;
    if (report.empty() || report.size() > kMaxReportBytes) return HidIoStatus::Error;
    const std::optional<Clock::time_point> deadline = Deadline(timeoutMs);
    // An output report nearly always fits at once; poll only when the node is full.
    for (bool mayWrite = true;; mayWrite = false) {
      // The first pass writes at once. Each later pass, reached after EINTR or EAGAIN, first waits
      // for POLLOUT against the same deadline.
      if (!mayWrite) {
        short revents = 0;
        HidIoStatus status = Wait(POLLOUT, deadline, revents);
        if (status != HidIoStatus::Ok) return status;
        if (revents & POLLNVAL) return Failed("write: invalid descriptor");
        if (revents & (POLLHUP | POLLERR)) return HidIoStatus::Gone;
      }
      ssize_t n = isSocket_ ? ::send(fd_, report.data(), report.size(), MSG_NOSIGNAL)
                            : ::write(fd_, report.data(), report.size());
      if (n < 0) {
        int err = errno;
        if (err == EINTR || err == EAGAIN) continue;
        if (IsGoneErrno(err)) return HidIoStatus::Gone;
        return Failed("write: " + std::generic_category().message(err));
      }
      // A partial count is not retried but reported as an error.
      if (static_cast<size_t>(n) != report.size()) {
        return Failed("short write: " + std::to_string(n) + " of " +
                      std::to_string(report.size()) + " bytes");
      }
      return HidIoStatus::Ok;
    }
  }

  void Cancel() override {
    // Cancellation is permanent: every later Read and Write on this connection returns Cancelled.
    cancelled_.store(true, std::memory_order_release);
    // The counter is never read back, so the eventfd stays readable and wakes every later wait.
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(cancelFd_, &one, sizeof one);
  }

 private:
  static std::optional<Clock::time_point> Deadline(int timeoutMs) {
    // A negative timeout means no limit. A timeout of 0 gives a deadline of now, so Wait polls
    // once without blocking.
    if (timeoutMs < 0) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
  }

  HidIoStatus Failed(const std::string& what) const {
    DebugTrace("hidraw " + devnode_ + ": " + what);
    return HidIoStatus::Error;
  }

  // Waits for events on the node or for Cancel, until deadline (none: no limit).
  HidIoStatus Wait(short events, const std::optional<Clock::time_point>& deadline,
                   short& revents) {
    for (;;) {
      int timeout = kInfiniteTimeout;
      if (deadline) {
        // ceil rounds up so a wait never ends early, e.g. 0.3 ms left gives 1 ms. Past the
        // deadline the count goes negative and clamps to 0, a non-blocking poll.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
        timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
      }
      pollfd fds[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
      int rc = ::poll(fds, 2, timeout);
      if (rc < 0) {
        if (errno == EINTR) continue;  // the time left is taken again from the deadline
        return Failed("poll: " + std::generic_category().message(errno));
      }
      // Cancel is tested before the timeout and before the node's events, so a cancelled wait
      // reports Cancelled even if data also arrived.
      if (cancelled_.load(std::memory_order_acquire) || fds[1].revents != 0) {
        return HidIoStatus::Cancelled;
      }
      if (rc == 0) return HidIoStatus::TimedOut;
      revents = fds[0].revents;
      return HidIoStatus::Ok;
    }
  }

  HidIoStatus ReadOnce(std::vector<uint8_t>& report, int timeoutMs) {
    if (cancelled_.load(std::memory_order_acquire)) return HidIoStatus::Cancelled;
    const std::optional<Clock::time_point> deadline = Deadline(timeoutMs);
    for (;;) {
      short revents = 0;
      HidIoStatus status = Wait(POLLIN, deadline, revents);
      if (status != HidIoStatus::Ok) return status;
      if (revents & POLLNVAL) return Failed("read: invalid descriptor");
      // A report that came before a hang-up is still handed out; the next read sees the end.
      if ((revents & POLLIN) == 0) {
        if (revents & (POLLHUP | POLLERR)) return HidIoStatus::Gone;
        // Events other than POLLIN, POLLHUP, POLLERR and POLLNVAL just lead back to the wait.
        continue;
      }
      // Room for the longest report without clearing it first; only what came is copied.
      uint8_t buffer[kMaxReportBytes];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        report.assign(buffer, buffer + n);
        return HidIoStatus::Ok;
      }
      // A read of 0 bytes is taken as the node closing.
      if (n == 0) return HidIoStatus::Gone;
      int err = errno;
      if (err == EINTR || err == EAGAIN) continue;
      if (IsGoneErrno(err)) return HidIoStatus::Gone;
      return Failed("read: " + std::generic_category().message(err));
    }
  }

  const int fd_;
  const int cancelFd_;
  const std::string devnode_;
  bool isSocket_ = false;
  // Set by Cancel and read with acquire at the start of each call and after each poll.
  std::atomic<bool> cancelled_{false};
  HidAttributes attributes_;
  std::vector<uint8_t> descriptor_;
};

}  // namespace

// Both read and write give O_RDWR, write alone gives O_WRONLY, and anything else gives read only,
// including neither. On failure errno from open is left for the caller; error is never set.
int OpenHidrawNode(const std::string& devnode, const HidAccess& access, std::string* /*error*/) {
  int mode = O_RDONLY;
  if (access.read && access.write) {
    mode = O_RDWR;
  } else if (access.write) {
    mode = O_WRONLY;
  }
  return ::open(devnode.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
}

// An empty opener or hotplug factory falls back to the real node opener and hotplug source, so
// callers can replace either one.
HidrawBackend::HidrawBackend(std::string sysfsRoot, HidrawNodeOpener opener,
                             HotplugOpener hotplug)
    : sysfsRoot_(std::move(sysfsRoot)),
      opener_(opener ? std::move(opener) : OpenHidrawNode),
      hotplug_(hotplug ? std::move(hotplug) : HotplugOpener([] { return OpenHotplugSource(); })) {}

// Appends to paths and keeps what is already there. It returns false only when the class folder
// cannot be listed; a folder that does not exist is an empty list.
bool HidrawBackend::Enumerate(std::vector<std::string>& paths) {
  const fs::path classDir = fs::path(sysfsRoot_) / "class" / "hidraw";
  std::error_code ec;
  // Without the hidraw driver there is no class folder: nothing to list, not a failure.
  if (fs::status(classDir, ec).type() == fs::file_type::not_found) return true;

  std::vector<std::pair<unsigned long, std::string>> nodes;
  fs::directory_iterator it(classDir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string_view digits = std::string_view(name).substr(
        std::min(name.size(), kNodePrefix.size()));
    // Only "hidraw" plus 1 to 9 digits is kept, so stoul cannot overflow. Sorting by number puts
    // hidraw2 before hidraw10.
    if (!name.starts_with(kNodePrefix) || !AllDigits(digits) || digits.size() > 9) continue;
    nodes.emplace_back(std::stoul(std::string(digits)), std::move(name));
  }
  if (ec) {
    DebugTrace("hidraw: cannot list " + classDir.string() + ": " + ec.message());
    return false;
  }
  std::sort(nodes.begin(), nodes.end());

  std::vector<std::string> found;
  // knownLock_ guards known_ for the whole rebuild.
  std::lock_guard lock(knownLock_);
  // The cache is rebuilt from the nodes seen in this pass, so entries of nodes that are gone drop
  // out.
  std::map<std::string, KnownNode> stillPresent;
  for (const auto& [number, name] : nodes) {
    const std::string link = ReadLink(classDir / name);  // names the HID device instance
    auto known = known_.find(name);
    // Cached paths are reused only while the device link still names the same HID device instance.
    // A changed link means another device took the node number, so its sysfs data are read again.
    if (!link.empty() && known != known_.end() && known->second.deviceLink == link) {
      found.insert(found.end(), known->second.paths.begin(), known->second.paths.end());
      stillPresent.emplace(name, std::move(known->second));
      continue;
    }
    NodeInfo info;
    std::string error;
    if (!ReadNodeInfo(sysfsRoot_, name, true, info, error)) {
      DebugTrace("hidraw: skipping " + name + ": " + error);
      continue;
    }
    std::optional<HidReportDescriptor> descriptor = ParseReportDescriptor(info.descriptor, &error);
    if (!descriptor) {
      DebugTrace("hidraw: skipping " + name + ": report descriptor refused: " + error);
      continue;
    }
    const std::string devnode = std::string(kDevFolder) + name;
    const size_t count = descriptor->collections.size();
    KnownNode node{link, {}};
    for (size_t i = 0; i < count; ++i) {
      // One collection gets collection number 0; several get 1 to count, e.g. three collections
      // give 1, 2 and 3.
      const auto collection = static_cast<uint16_t>(count > 1 ? i + 1 : 0);
      node.paths.push_back(MakeInterfacePath(devnode, info.attributes.vendorId,
                                             info.attributes.productId, info.interfaceNumber,
                                             collection));
    }
    found.insert(found.end(), node.paths.begin(), node.paths.end());
    // Nodes without a readable link are listed but not cached, so they are read in full on every
    // pass.
    if (!link.empty()) stillPresent.emplace(name, std::move(node));
  }
  known_ = std::move(stillPresent);
  paths.insert(paths.end(), std::make_move_iterator(found.begin()),
               std::make_move_iterator(found.end()));
  return true;
}

// Any path whose interface node has the /dev/hidrawN form is taken by this backend.
bool HidrawBackend::OwnsPath(std::string_view path) const {
  return !HidrawName(InterfaceNode(path)).empty();
}

std::shared_ptr<HidConnection> HidrawBackend::Open(std::string_view path, const HidAccess& access,
                                                   std::string* error) {
  auto fail = [&](const std::string& reason) -> std::shared_ptr<HidConnection> {
    DebugTrace("hidraw: " + reason);
    if (error) *error = reason;
    return nullptr;
  };
  const std::string_view node = InterfaceNode(path);
  const std::string_view name = HidrawName(node);
  if (name.empty()) return fail("not a hidraw path: " + std::string(path));
  const std::string devnode(node);

  std::string reason;
  // errno is cleared so that an opener failing without setting errno gives 0 rather than a stale
  // value. The opener's own reason wins over the errno text.
  errno = 0;
  int fd = opener_(devnode, access, &reason);
  const int openErrno = errno;
  if (fd < 0) return fail(reason.empty() ? DescribeOpenError(devnode, openErrno) : reason);

  int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (cancelFd < 0) {
    const int err = errno;
    ::close(fd);
    return fail("eventfd for " + devnode + ": " + std::generic_category().message(err));
  }
  // From here the connection owns both descriptors and closes them on every failure.
  auto connection = std::make_shared<HidrawConnection>(fd, cancelFd, devnode);

  NodeInfo info;
  // sysfs is read after opening, so the identity checked is that of the node now held. If the node
  // number was reused meanwhile, the mismatch fails the open and the connection closes both
  // descriptors.
  if (!ReadNodeInfo(sysfsRoot_, name, true, info, reason)) return fail(reason);
  if (!SameInterface(info, path)) {
    // The current identity is shown with collection 0.
    return fail(devnode + " is now " +
                MakeIdentitySuffix(info.attributes.vendorId, info.attributes.productId,
                                   info.interfaceNumber, 0) +
                ", not the device of " + std::string(path));
  }
  connection->SetInfo(std::move(info));
  return connection;
}

// Null when the hotplug source cannot be opened; otherwise the monitor owns the source.
std::unique_ptr<HidChangeMonitor> HidrawBackend::MonitorChanges(vantor::Clock& clock) {
  std::unique_ptr<HotplugSource> source = hotplug_();
  if (!source) return nullptr;
  return std::make_unique<HotplugMonitor>(std::move(source), clock);
}

bool HidrawBackend::IsPresent(std::string_view path) {
  const std::string_view name = HidrawName(InterfaceNode(path));
  if (name.empty()) return false;
  NodeInfo info;
  std::string error;
  // Opens no device: it reads identity only, without the descriptor, and checks that it still
  // matches path.
  return ReadNodeInfo(sysfsRoot_, name, false, info, error) && SameInterface(info, path);
}

}  // namespace vantor
