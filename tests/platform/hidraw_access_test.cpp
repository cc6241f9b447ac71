#include "platform/hidraw_access.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>

#include "sim/sim_descriptors.h"
#include "tests/platform/fake_sysfs.h"
#include "transport/device_identity.h"

namespace vantor::hidraw_test {
namespace {

namespace fs = std::filesystem;

FakeNode CommandNode(unsigned number, uint16_t vendorId, uint16_t productId) {
  FakeNode node;
  node.number = number;
  node.vendorId = vendorId;
  node.productId = productId;
  node.usbInterface = 1;
  node.phys = "usb-0000:00:14.0-2/input1";
  node.descriptor = SimCommandInterfaceDescriptor();
  return node;
}

FakeNode BootMouseNode(unsigned number) {
  FakeNode node;
  node.number = number;
  node.usbInterface = 0;
  node.descriptor = SimBootMouseDescriptor();
  return node;
}

// A check that answers from a table and records what it was asked.
struct FakeCheck {
  std::map<std::string, int> answers;  // devnode -> errno; absent: allowed
  std::vector<std::string> asked;

  NodeAccessCheck Check() {
    return [this](const std::string& devnode) {
      asked.push_back(devnode);
      auto it = answers.find(devnode);
      return it == answers.end() ? 0 : it->second;
    };
  }
};

void RemoveUevent(const FakeSysfs& sysfs, unsigned number) {
  const fs::path hid = fs::canonical(fs::path(sysfs.Root()) / "class/hidraw" /
                                     ("hidraw" + std::to_string(number)) / "device");
  ASSERT_TRUE(fs::remove(hid / "uevent"));
}

struct SingleNodeCase {
  const char* name;
  FakeNode node;
  int checkErrno;
  bool removeUevent;
  bool listed;
};

void PrintTo(const SingleNodeCase& c, std::ostream* os) { *os << c.name; }

class InaccessibleNode : public ::testing::TestWithParam<SingleNodeCase> {};

TEST_P(InaccessibleNode, ListedOnlyWhenSupportedAndRefusedForPermission) {
  const SingleNodeCase& c = GetParam();
  FakeSysfs sysfs;
  sysfs.Add(c.node);
  if (c.removeUevent) {
    ASSERT_NO_FATAL_FAILURE(RemoveUevent(sysfs, c.node.number));
  }
  const std::string devnode = "/dev/hidraw" + std::to_string(c.node.number);
  FakeCheck check;
  check.answers[devnode] = c.checkErrno;

  const std::vector<std::string> found =
      FindInaccessibleSupportedNodes(sysfs.Root(), SupportedDeviceTable(), check.Check());

  EXPECT_EQ(found, c.listed ? std::vector<std::string>{devnode} : std::vector<std::string>{});
}

FakeNode WithoutDescriptor(FakeNode node) {
  node.descriptor.reset();
  return node;
}

INSTANTIATE_TEST_SUITE_P(
    HidrawAccess, InaccessibleNode,
    ::testing::Values(
        SingleNodeCase{"MouseDenied", CommandNode(3, MAKER_VENDOR_ID, 0x2210), EACCES, false, true},
        SingleNodeCase{"MouseNotPermitted", CommandNode(3, MAKER_VENDOR_ID, 0x2210), EPERM, false,
                       true},
        SingleNodeCase{"PadDenied", CommandNode(7, MAKER_VENDOR_ID, 0x1004), EACCES, false, true},
        SingleNodeCase{"MouseAllowed", CommandNode(3, MAKER_VENDOR_ID, 0x2210), 0, false, false},
        // The node went away between the listing and the check: not a permission problem.
        SingleNodeCase{"MouseVanished", CommandNode(3, MAKER_VENDOR_ID, 0x2210), ENOENT, false,
                       false},
        SingleNodeCase{"MouseBusy", CommandNode(3, MAKER_VENDOR_ID, 0x2210), EBUSY, false, false},
        SingleNodeCase{"ForeignVendorDenied", CommandNode(3, 0x046D, 0x2210), EACCES, false,
                       false},
        SingleNodeCase{"UnknownProductDenied", CommandNode(3, MAKER_VENDOR_ID, 0x2211), EACCES,
                       false, false},
        // The table's rows with vendor 0 stand for no device; a node reporting 0:0 is not ours.
        SingleNodeCase{"VendorZeroDenied", CommandNode(3, 0x0000, 0x0000), EACCES, false, false},
        // Interface 0 of the mouse is never opened by the program.
        SingleNodeCase{"BootInterfaceDenied", BootMouseNode(2), EACCES, false, false},
        SingleNodeCase{"MissingUevent", CommandNode(3, MAKER_VENDOR_ID, 0x2210), EACCES, true,
                       false},
        SingleNodeCase{"MissingDescriptor",
                       WithoutDescriptor(CommandNode(3, MAKER_VENDOR_ID, 0x2210)), EACCES, false,
                       false}),
    [](const ::testing::TestParamInfo<SingleNodeCase>& tc) { return std::string(tc.param.name); });

// Several devices at once: each refused node once, in node number order, and no other device's
// node is opened to find out.
class InaccessibleNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    sysfs.Add(CommandNode(10, MAKER_VENDOR_ID, 0x1004));  // after hidraw3 by number, not name
    sysfs.Add(BootMouseNode(2));
    sysfs.Add(CommandNode(3, MAKER_VENDOR_ID, 0x2210));
    sysfs.Add(CommandNode(4, 0x046D, 0x2210));
    sysfs.Add(CommandNode(5, MAKER_VENDOR_ID, 0x2210));
    for (const char* node : {"/dev/hidraw2", "/dev/hidraw3", "/dev/hidraw4", "/dev/hidraw10"}) {
      check.answers[node] = EACCES;
    }
  }

  FakeSysfs sysfs;
  FakeCheck check;
};

TEST_F(InaccessibleNodes, EachRefusedNodeOnceInNodeOrder) {
  EXPECT_EQ(FindInaccessibleSupportedNodes(sysfs.Root(), SupportedDeviceTable(), check.Check()),
            (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw10"}));
  // The mouse's interface carries two supported collections; its node is still tried once.
  EXPECT_EQ(check.asked,
            (std::vector<std::string>{"/dev/hidraw3", "/dev/hidraw5", "/dev/hidraw10"}));
}

TEST_F(InaccessibleNodes, OnlyTheGivenRowsCount) {
  std::vector<DeviceIdentity> padOnly;
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    if (row.kind == DeviceKind::MousePad) padOnly.push_back(row);
  }
  EXPECT_EQ(FindInaccessibleSupportedNodes(sysfs.Root(), padOnly, check.Check()),
            std::vector<std::string>{"/dev/hidraw10"});
}

TEST(HidrawAccess, NoClassFolderListsNothing) {
  FakeSysfs sysfs;
  FakeCheck check;
  EXPECT_TRUE(
      FindInaccessibleSupportedNodes(sysfs.Root(), SupportedDeviceTable(), check.Check()).empty());
  EXPECT_TRUE(check.asked.empty());
}

// The default check opens for reading and writing; a read-only file refuses that unless the
// test runs as root, whom permission bits do not stop.
TEST(HidrawAccess, DefaultCheckOpensForReadAndWrite) {
  const fs::path folder = fs::path(::testing::TempDir()) /
                          ("vantor-access." + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path writable = folder / "writable";
  const fs::path readOnly = folder / "read-only";
  std::ofstream(writable) << "x";
  std::ofstream(readOnly) << "x";
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);

  EXPECT_EQ(CheckNodeReadWrite(writable.string()), 0);
  EXPECT_EQ(CheckNodeReadWrite((folder / "missing").string()), ENOENT);
  EXPECT_EQ(CheckNodeReadWrite(readOnly.string()), ::geteuid() == 0 ? 0 : EACCES);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantor::hidraw_test
