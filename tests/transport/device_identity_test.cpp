/*
 * Checks how interface paths are built and parsed, and how an opened interface is bound to a row
 * of the device entries. MakeInterfacePath writes a node, a '#', then vendor, product, interface
 * and collection keys. The four Parse functions read those keys back, and InterfaceNode strips
 * them off again. PathMayBind tests the path alone, before opening. BindOpenedInterface also
 * compares the opened interface's ids and usage pair, then marks the matched row in use with the
 * path and fills the candidate's kind and role. A row stays taken until its inUse and path are
 * cleared.
 */
#include "transport/device_identity.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

namespace vantor {
namespace {

// One path and the four numbers expected from it; a key that is absent, or has no hex digits after
// it, reads as 0.
struct PathCase {
  const char* path;
  uint16_t vid, pid, mi, col;
};

class PathParsing : public ::testing::TestWithParam<PathCase> {};

// Each parser works on its own, so a path that lacks one key still yields the other three, as the
// case without vid_ shows.
TEST_P(PathParsing, ReadsTheFourNumbers) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ParseVendorId(c.path), c.vid);
  EXPECT_EQ(ParseProductId(c.path), c.pid);
  EXPECT_EQ(ParseInterfaceNumber(c.path), c.mi);
  EXPECT_EQ(ParseCollectionNumber(c.path), c.col);
}

// Keys match in either case, so the Windows-style path with upper-case keys and trailing instance
// parts gives the same numbers as the hidraw path. For vid_123456 the value 0x123456 is cut to
// 0x3456, and mi_1 reads as 1 without a leading zero.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathParsing,
    ::testing::Values(
        PathCase{"/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04", 0x1A2B, 0x2210, 1, 4},
        PathCase{"\\\\?\\HID#VID_1A2B&PID_2210&MI_01&COL04#7&1f&0&0003#{4d1e55b2}", 0x1A2B,
                 0x2210, 1, 4},
        PathCase{"sim:/mouse0#vid_1a2b&pid_2210&mi_00", 0x1A2B, 0x2210, 0, 0},
        PathCase{"/dev/hidraw0#pid_2210&mi_01&col03", 0, 0x2210, 1, 3},
        PathCase{"vid_&pid_zz&mi_1", 0, 0, 1, 0},                 // no digits after a key
        PathCase{"vid_123456&pid_0x10", 0x3456, 0x10, 0, 0},      // low 16 bits; "%x" takes 0x
        PathCase{"", 0, 0, 0, 0}));

// Vendor and product come out as four lower-case hex digits, and interface and collection as two
// digits. With interface and collection both 0, no col part is written. InterfaceNode returns the
// node before the '#'.
TEST(IdentityPath, IsBuiltInTheFormTheParsersRead) {
  const std::string path = MakeInterfacePath("/dev/hidraw3", MAKER_VENDOR_ID, 0x1004, 1, 3);
  EXPECT_EQ(path, "/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col03");
  EXPECT_EQ(InterfaceNode(path), "/dev/hidraw3");
  EXPECT_EQ(MakeInterfacePath("sim:/pad0", 0x1A2B, 0x1004, 0, 0), "sim:/pad0#vid_1a2b&pid_1004&mi_00");
}

// Builds the identity an opened interface would report: the ids parsed from the path plus the
// given usage page and usage. This lets a case vary the usage without a device.
DeviceIdentity Opened(std::string_view path, uint16_t usagePage, uint16_t usage) {
  DeviceIdentity candidate;
  candidate.vendorId = ParseVendorId(path);
  candidate.productId = ParseProductId(path);
  candidate.interfaceNumber = ParseInterfaceNumber(path);
  candidate.collectionNumber = ParseCollectionNumber(path);
  candidate.usagePage = usagePage;
  candidate.usage = usage;
  return candidate;
}

// Row 5 of the shipped table is the pad's consumer-control interface, interface 1 and collection
// 3. The path passes PathMayBind, yet the bind is refused until the usage pair matches that row. A
// successful bind returns the row index and records the path on the row.
TEST(Binding, PadConsumerControlBindsRowFiveOnlyWithItsUsage) {
  const std::string path = MakeInterfacePath("/dev/hidraw7", MAKER_VENDOR_ID, 0x1004, 1, 3);
  auto entries = MakeDeviceEntries();
  ASSERT_TRUE(PathMayBind(path, entries));

  DeviceIdentity wrongUsage = Opened(path, 0xFF1C, 0x92);
  EXPECT_FALSE(BindOpenedInterface(wrongUsage, path, entries));

  DeviceIdentity candidate = Opened(path, 0x000C, 0x0001);
  auto index = BindOpenedInterface(candidate, path, entries);
  ASSERT_TRUE(index);
  EXPECT_EQ(*index, 5u);
  EXPECT_EQ(candidate.kind, DeviceKind::MousePad);
  EXPECT_EQ(candidate.role, InterfaceRole::ConsumerControl);
  EXPECT_EQ(entries[5].inUse, 1);
  EXPECT_EQ(entries[5].path, path);
}

// Both mice carry the same ids, so both map to row 2, the mouse command row. Once the first holds
// that row, the second is refused both before and after opening. Clearing inUse and path frees the
// row again.
TEST(Binding, ASecondIdenticalMouseWaitsUntilTheFirstLeaves) {
  auto entries = MakeDeviceEntries();
  const std::string first = MakeInterfacePath("/dev/hidraw1", MAKER_VENDOR_ID, 0x2210, 1, 4);
  const std::string second = MakeInterfacePath("/dev/hidraw9", MAKER_VENDOR_ID, 0x2210, 1, 4);
  DeviceIdentity a = Opened(first, 0xFF1C, 0x92);
  ASSERT_EQ(BindOpenedInterface(a, first, entries), std::optional<size_t>(2));
  EXPECT_FALSE(PathMayBind(second, entries));
  DeviceIdentity b = Opened(second, 0xFF1C, 0x92);
  EXPECT_FALSE(BindOpenedInterface(b, second, entries));

  entries[2].inUse = 0;  // the first is removed
  entries[2].path.clear();
  EXPECT_TRUE(PathMayBind(second, entries));
}

// Each path fails on one number. Vendor 0 with the mouse's product matches no keyboard row, since
// those rows carry product 0. Collection 2 and interface 0 with the maker's ids are named by no
// row. Product 0x9999 is in no row.
TEST(Binding, RowsThatNeverMatchARealDevice) {
  auto entries = MakeDeviceEntries();
  const char* paths[] = {
      "/dev/hidraw0#pid_2210&mi_01&col04",                  // no vendor: vendor 0
      "/dev/hidraw0#vid_1a2b&pid_2210&mi_01&col02",         // a collection no row names
      "/dev/hidraw0#vid_1a2b&pid_2210&mi_00",               // the boot-mouse interface
      "/dev/hidraw0#vid_1a2b&pid_9999&mi_01&col04",         // another product
  };
  for (const char* path : paths) EXPECT_FALSE(PathMayBind(path, entries)) << path;

  // Keyboard rows carry vendor 0: a path without ids passes the path test, but an opened
  // interface reports its own non-zero ids and is not taken.
  const std::string keyboard = MakeInterfacePath("/dev/hidraw0", 0, 0, 1, 4);
  EXPECT_TRUE(PathMayBind(keyboard, entries));
  DeviceIdentity opened = Opened(keyboard, 0xFF1C, 0x92);
  opened.vendorId = 0x1234;
  opened.productId = 0x5678;
  EXPECT_FALSE(BindOpenedInterface(opened, keyboard, entries));
}

// Every row starts free with an empty path. The maker's vendor id appears on the mouse and pad
// rows and on no other row.
TEST(SupportedDevices, OnlyMouseAndPadCarryTheMakersId) {
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    const bool maker = row.vendorId == MAKER_VENDOR_ID;
    EXPECT_EQ(maker, row.kind == DeviceKind::Mouse || row.kind == DeviceKind::MousePad);
    EXPECT_EQ(row.inUse, 0);
    EXPECT_TRUE(row.path.empty());
  }
}

// The shipped table stays exactly as it was made: seven rows in this order; the simulated rows
// come after it in the entries and never replace one.
TEST(SupportedDevices, TheShippedTableIsUnchanged) {
  struct Row {
    uint16_t vid, pid, interfaceNumber, collection;
    DeviceKind kind;
    InterfaceRole role;
    uint16_t usagePage, usage;
  };
  using K = DeviceKind;
  using R = InterfaceRole;
  const Row expected[] = {
      {0x0000, 0x0000, 1, 4, K::Keyboard, R::Command, 0xFF1C, 0x0092},
      {0x0000, 0x0000, 1, 3, K::Keyboard, R::ConsumerControl, 0x000C, 0x0001},
      {MAKER_VENDOR_ID, 0x2210, 1, 4, K::Mouse, R::Command, 0xFF1C, 0x0092},
      {MAKER_VENDOR_ID, 0x2210, 1, 3, K::Mouse, R::ConsumerControl, 0x000C, 0x0001},
      {MAKER_VENDOR_ID, 0x1004, 1, 4, K::MousePad, R::Command, 0xFF1C, 0x0092},
      {MAKER_VENDOR_ID, 0x1004, 1, 3, K::MousePad, R::ConsumerControl, 0x000C, 0x0001},
      {0x0000, 0x0000, 3, 0, K::Headset, R::Command, 0x000C, 0x0001},
  };
  // Both the table and the first rows of a fresh entry list are compared, so the entries begin
  // with the table in the same order.
  const auto& table = SupportedDeviceTable();
  ASSERT_EQ(table.size(), std::size(expected));
  const std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  ASSERT_EQ(entries.size(), table.size() + SimulatedDeviceRows().size());
  for (size_t i = 0; i < table.size(); ++i) {
    const Row& e = expected[i];
    for (const DeviceIdentity* row : {&table[i], &entries[i]}) {
      EXPECT_EQ(row->vendorId, e.vid) << i;
      EXPECT_EQ(row->productId, e.pid) << i;
      EXPECT_EQ(row->interfaceNumber, e.interfaceNumber) << i;
      EXPECT_EQ(row->collectionNumber, e.collection) << i;
      EXPECT_EQ(row->kind, e.kind) << i;
      EXPECT_EQ(row->role, e.role) << i;
      EXPECT_EQ(row->usagePage, e.usagePage) << i;
      EXPECT_EQ(row->usage, e.usage) << i;
    }
  }
}

// The simulated rows bind the simulator's headset and keyboard and nothing real: the same
// identity on a hidraw node is not taken.
TEST(Binding, SimulatedRowsBindOnlySimulatedPaths) {
  // One simulated interface: the identity it reports, and the entry index, kind and role it should
  // bind to.
  struct Interface {
    const char* what;
    uint16_t productId, interfaceNumber, collection, usagePage, usage;
    size_t entry;  // after the shipped rows
    DeviceKind kind;
    InterfaceRole role;
  };
  const Interface interfaces[] = {
      {"headset", kSimulatedHeadsetProductId, 3, 0, 0x000C, 0x0001, kSupportedDeviceCount, DeviceKind::Headset,
       InterfaceRole::Command},
      {"keyboard command", kSimulatedKeyboardProductId, 1, 4, 0xFF1C, 0x0092, kSupportedDeviceCount + 1,
       DeviceKind::Keyboard, InterfaceRole::Command},
      {"keyboard consumer control", kSimulatedKeyboardProductId, 1, 3, 0x000C, 0x0001, kSupportedDeviceCount + 2,
       DeviceKind::Keyboard, InterfaceRole::ConsumerControl},
  };
  struct Node {
    std::string node;
    bool binds;
  };
  // Only a node that begins with sim: binds. A hidraw node, or one with sim: further in, is
  // refused with the same ids.
  const Node nodes[] = {{"sim:/dev0", true}, {"/dev/hidraw4", false}, {"/dev/sim:/x", false}};
  for (const Interface& i : interfaces) {
    for (const Node& n : nodes) {
      // Fresh entries for each pair, so a bind in one iteration cannot block the next.
      auto entries = MakeDeviceEntries();
      const std::string path = MakeInterfacePath(n.node, MAKER_VENDOR_ID, i.productId, i.interfaceNumber, i.collection);
      SCOPED_TRACE(std::string(i.what) + " " + path);
      EXPECT_EQ(PathMayBind(path, entries), n.binds);
      DeviceIdentity candidate = Opened(path, i.usagePage, i.usage);
      const std::optional<size_t> index = BindOpenedInterface(candidate, path, entries);
      EXPECT_EQ(index.has_value(), n.binds);
      if (!index) continue;
      EXPECT_EQ(*index, i.entry);
      EXPECT_EQ(candidate.kind, i.kind);
      EXPECT_EQ(candidate.role, i.role);
      // A second simulated device of the kind waits for the first, as any row's device does.
      const std::string second = MakeInterfacePath("sim:/dev1", MAKER_VENDOR_ID, i.productId, i.interfaceNumber,
                                                   i.collection);
      // The first bind holds the row, so another sim node with the same identity is refused.
      EXPECT_FALSE(PathMayBind(second, entries));
    }
  }
  // The keyboard's other interfaces and a usage its row does not name are not taken.
  auto entries = MakeDeviceEntries();
  // Interface 0 and collection 1 of the simulated keyboard match no row.
  EXPECT_FALSE(PathMayBind(MakeInterfacePath("sim:/kb", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 0, 0), entries));
  EXPECT_FALSE(PathMayBind(MakeInterfacePath("sim:/kb", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 1), entries));
  const std::string command = MakeInterfacePath("sim:/kb", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4);
  // The command path is refused with the consumer usage pair, because its row names the other
  // pair.
  DeviceIdentity wrongUsage = Opened(command, 0x000C, 0x0001);
  EXPECT_FALSE(BindOpenedInterface(wrongUsage, command, entries));
  // The simulator's interfaces still bind the shipped rows (the demo mouse and pad).
  EXPECT_TRUE(PathMayBind(MakeInterfacePath("sim:/pad0", MAKER_VENDOR_ID, 0x1004, 1, 4), entries));
}

}  // namespace
}  // namespace vantor
