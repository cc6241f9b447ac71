#pragma once
// Finds supported devices that are plugged in but whose hidraw node this process may not open.
// Without the udev rule in packaging/ the nodes belong to root, the watcher's opens fail and the
// main window would otherwise only say that no device is connected; with this it can say why and
// name the fix.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "transport/device_identity.h"

namespace vantor {

// Checks whether a device node ("/dev/hidraw3") can be opened for reading and writing: 0 when it
// can, else the errno of the failure.
using NodeAccessCheck = std::function<int(const std::string& devnode)>;

// The default check: opens the node as the watcher does (read and write, non-blocking) and closes
// it again. An open, unlike access(2), also meets what a security module refuses.
int CheckNodeReadWrite(const std::string& devnode);

// The /dev/hidrawN nodes listed under <sysfsRoot>/class/hidraw that carry a collection matching
// a row of `supported` (vendor, product, interface and collection numbers; rows with vendor 0 name
// no device and are ignored) and that `check` (empty: CheckNodeReadWrite) refuses with EACCES or
// EPERM. Nodes whose sysfs entry gives no identity or no usable report descriptor are left out,
// as the watcher leaves them out, and so are nodes that fail for any other reason (a node that
// vanished is no permission problem). Each node once, in node number order.
std::vector<std::string> FindInaccessibleSupportedNodes(const std::string& sysfsRoot,
                                                        std::span<const DeviceIdentity> supported,
                                                        const NodeAccessCheck& check = {});

}  // namespace vantor
