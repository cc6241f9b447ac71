/*
 * Builds throw-away sysfs trees under a mkdtemp folder and fakes opening hidraw nodes with socket
 * pairs. Add lays out one node as either a USB interface or a uhid device, with uevent files, an
 * optional report descriptor, a `device` link and a relative class/hidraw link, and records the
 * HID folder in hidFolders_ so Remove can delete it. The opener hands the program one end of a
 * SOCK_SEQPACKET pair and keeps the other end as a DeviceEnd, through which the test sends,
 * receives and unplugs.
 */
#include "tests/platform/fake_sysfs.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "transport/hid_descriptor.h"

namespace vantor::hidraw_test {
namespace fs = std::filesystem;

namespace {

// Throws so that a fixture that cannot be written fails the test at once.
void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Zero-padded to width, e.g. Hex(0x1a2b, 8, true) gives "00001A2B".
std::string Hex(unsigned value, int width, bool upper) {
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%0*X" : "%0*x", width, value);
  return text;
}

}  // namespace

FakeSysfs::FakeSysfs() {
  std::string pattern = (fs::temp_directory_path() / "vantor-sysfs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so root_ gets the folder's real name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

FakeSysfs::~FakeSysfs() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void FakeSysfs::Add(const FakeNode& node) {
  const std::string n = std::to_string(node.number);
  fs::path parent;
  if (node.usbInterface) {
    // One USB device per node: .../usb1/1-N/1-N:1.I/
    const fs::path usbDevice =
        fs::path(root_) / "devices/pci0000:00/0000:00:14.0/usb1" / ("1-" + n);
    // E.g. number 3 on interface 0 gives usb1/1-3/1-3:1.0.
    parent = usbDevice / ("1-" + n + ":1." + std::to_string(*node.usbInterface));
    fs::create_directories(parent);
    WriteFile(parent / "bInterfaceNumber", Hex(*node.usbInterface, 2, false) + "\n");
    if (node.bcdDevice) WriteFile(usbDevice / "bcdDevice", Hex(*node.bcdDevice, 4, false) + "\n");
  } else {
    // As the kernel hangs devices made through /dev/uhid: side by side under the misc device.
    parent = fs::path(root_) / "devices/virtual/misc/uhid";
    fs::create_directories(parent);
  }

  // E.g. bus 3, vendor 0x1A2B, product 0x2210, number 0 gives "0003:1A2B:2210.0001"; the suffix is
  // number + 1.
  const fs::path hid =
      parent / (Hex(node.bus, 4, true) + ":" + Hex(node.vendorId, 4, true) + ":" +
                Hex(node.productId, 4, true) + "." + Hex(node.number + 1, 4, true));
  const fs::path hidraw = hid / "hidraw" / ("hidraw" + n);
  fs::create_directories(hidraw);
  WriteFile(hid / "uevent", "DRIVER=hid-generic\nHID_ID=" + Hex(node.bus, 4, true) + ":" +
                                Hex(node.vendorId, 8, true) + ":" + Hex(node.productId, 8, true) +
                                "\nHID_NAME=Maker Test Device\nHID_PHYS=" + node.phys +
                                "\nHID_UNIQ=\n");
  if (node.descriptor) {
    WriteFile(hid / "report_descriptor",
              std::string(node.descriptor->begin(), node.descriptor->end()));
  }
  // From hid/hidraw/hidrawN, "../.." leads back to the HID folder.
  fs::create_directory_symlink("../..", hidraw / "device");
  WriteFile(hidraw / "uevent", "MAJOR=243\nMINOR=" + n + "\nDEVNAME=hidraw" + n + "\n");

  // As in sysfs, the class entry is itself a link into the device tree.
  const fs::path classDir = fs::path(root_) / "class/hidraw";
  fs::create_directories(classDir);
  // A relative link keeps resolving inside the temporary root wherever it sits; adding a number
  // already present throws here or at the device link, since the link exists.
  fs::create_directory_symlink(fs::relative(hidraw, classDir), classDir / ("hidraw" + n));
  hidFolders_[node.number] = hid;
}

// Removing the class link is a no-op when absent, but an unknown number makes at() throw; the USB
// device folder above the HID folder is left in place.
void FakeSysfs::Remove(unsigned number) {
  fs::remove(fs::path(root_) / "class/hidraw" / ("hidraw" + std::to_string(number)));
  fs::remove_all(hidFolders_.at(number));
  hidFolders_.erase(number);
}

// Must run before any Add: once class/hidraw is a folder the file cannot be written and WriteFile
// throws.
void FakeSysfs::BreakClassFolder() {
  fs::create_directories(fs::path(root_) / "class");
  WriteFile(fs::path(root_) / "class/hidraw", "not a folder\n");
}

DeviceEnd::~DeviceEnd() { Close(); }

// Each send is one packet, so one report arrives whole; MSG_NOSIGNAL turns a closed program end
// into false rather than SIGPIPE.
bool DeviceEnd::Send(const std::vector<uint8_t>& report) {
  return ::send(fd_, report.data(), report.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(report.size());
}

std::optional<std::vector<uint8_t>> DeviceEnd::Receive(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
  std::vector<uint8_t> report(kMaxReportBytes);
  // A packet longer than kMaxReportBytes is cut to that size; a result of 0 means the program
  // closed its end.
  ssize_t n = ::recv(fd_, report.data(), report.size(), MSG_DONTWAIT);
  if (n <= 0) return std::nullopt;
  report.resize(static_cast<size_t>(n));
  return report;
}

bool DeviceEnd::ProgramClosed(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return false;
  char byte = 0;
  // Peeking leaves a pending report queued; only an end-of-stream read of 0 bytes counts as
  // closed, so a pending report answers false.
  return ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
}

void DeviceEnd::Close() {
  // Setting -1 makes a second Close, including the destructor's, do nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

HidrawNodeOpener SocketNodes::Opener() {
  // The lambda captures this, so SocketNodes must outlive every opener it returns; the devnode and
  // access are recorded before the failure checks, so failed attempts are listed too, and
  // failReason wins over failErrno.
  return [this](const std::string& devnode, const HidAccess& access, std::string* error) -> int {
    opened.push_back(devnode);
    lastAccess = access;
    if (!failReason.empty()) {
      *error = failReason;
      return -1;
    }
    if (failErrno != 0) {
      errno = failErrno;
      return -1;
    }
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return -1;
    // The program's end behaves as a node opened with O_NONBLOCK.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // Earlier ends stay in the vector, so reopening a node keeps older sockets open.
    ends_[devnode].push_back(std::make_unique<DeviceEnd>(fds[1]));
    return fds[0];
  };
}

DeviceEnd* SocketNodes::Device(const std::string& devnode) {
  auto it = ends_.find(devnode);
  return it == ends_.end() || it->second.empty() ? nullptr : it->second.back().get();
}

}  // namespace vantor::hidraw_test
