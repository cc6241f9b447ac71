#include "platform/hidraw_access.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/hidraw_backend.h"

namespace vantor {
namespace {

bool MatchesSupportedRow(std::string_view path, std::span<const DeviceIdentity> supported) {
  const uint16_t vendor = ParseVendorId(path);
  const uint16_t product = ParseProductId(path);
  const uint16_t interfaceNumber = ParseInterfaceNumber(path);
  const uint16_t collection = ParseCollectionNumber(path);
  return std::any_of(supported.begin(), supported.end(), [&](const DeviceIdentity& row) {
    return row.vendorId != 0 && row.vendorId == vendor && row.productId == product &&
           row.interfaceNumber == interfaceNumber && row.collectionNumber == collection;
  });
}

}  // namespace

int CheckNodeReadWrite(const std::string& devnode) {
  HidAccess access;
  access.read = true;
  access.write = true;
  std::string reason;
  errno = 0;
  const int fd = OpenHidrawNode(devnode, access, &reason);
  if (fd < 0) return errno != 0 ? errno : EIO;
  ::close(fd);
  return 0;
}

std::vector<std::string> FindInaccessibleSupportedNodes(const std::string& sysfsRoot,
                                                        std::span<const DeviceIdentity> supported,
                                                        const NodeAccessCheck& check) {
  // The backend's own listing reads each node's identity exactly as the watcher will see it, so
  // the two never disagree about which nodes are ours. It opens nothing.
  HidrawBackend backend(sysfsRoot);
  std::vector<std::string> paths;
  if (!backend.Enumerate(paths)) return {};

  std::vector<std::string> refused;
  std::string lastNode;  // a node's collections are listed one after another
  for (const std::string& path : paths) {
    const std::string_view node = InterfaceNode(path);
    if (node == lastNode || !MatchesSupportedRow(path, supported)) continue;
    lastNode = std::string(node);
    const int err = check ? check(lastNode) : CheckNodeReadWrite(lastNode);
    if (err == EACCES || err == EPERM) refused.push_back(lastNode);
  }
  return refused;
}

}  // namespace vantor
