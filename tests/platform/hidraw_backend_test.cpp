/*
 * Tests HidrawBackend against a FakeSysfs tree, with SocketNodes standing in for the /dev nodes so
 * the tests can see which nodes get opened and can act as the device. Enumerate builds its paths
 * from sysfs alone: it appends them to the caller's list in node number order, with one path per
 * collection on a multi-collection interface. Open reaches the node through the opener, then
 * checks the node's sysfs identity against the path, and turns each failure into one line of text.
 * The HidrawConnectionTest cases send and receive on the device end of an opened node to check
 * Read, Write, Cancel, unplug and signal handling.
 */
#include "platform/hidraw_backend.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "tests/platform/fake_sysfs.h"
#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"

namespace vantor::hidraw_test {
namespace {

// A descriptor cut off in the middle of an item.
const std::vector<uint8_t> kTruncated = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x26, 0xFF};

// Devnode, then the identity suffix: vendor, product, interface number and collection. The command
// interface's fourth collection is the one the tests use for vendor reports.
constexpr const char* kCommandPath = "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04";

// Vendor and product are left at FakeNode's defaults, which the enumeration test shows come out as
// vid_1a2b&pid_2210. Interface 0 gives a path with no &col suffix.
FakeNode BootMouseNode(unsigned number) {
  FakeNode node;
  node.number = number;
  node.usbInterface = 0;
  node.descriptor = SimBootMouseDescriptor();
  return node;
}

// 0x2210 is the mouse and 0x1004 the pad in these tests. bcdDevice 0x0105 is what Open must report
// as the version. The command descriptor yields the four paths col01 to col04.
FakeNode CommandNode(unsigned number, uint16_t productId = 0x2210) {
  FakeNode node;
  node.number = number;
  node.productId = productId;
  node.usbInterface = 1;
  node.bcdDevice = 0x0105;
  node.phys = "usb-0000:00:14.0-2/input1";
  node.descriptor = SimCommandInterfaceDescriptor();
  return node;
}

// The 64 bytes are report ID 0x04 followed by seed+i, wrapping mod 256. For example, seed 0x20
// gives 0x21 at index 1 and 0x5F at index 63, so reports built from different seeds can be told
// apart.
std::vector<uint8_t> VendorReport(uint8_t seed) {
  std::vector<uint8_t> report(64);
  report[0] = 0x04;
  for (size_t i = 1; i < report.size(); ++i) report[i] = static_cast<uint8_t>(seed + i);
  return report;
}

// Member order matters: sysfs and nodes are declared first, so they already exist when backend's
// initializer calls Root() and Opener().
class HidrawBackendTest : public ::testing::Test {
 protected:
  FakeSysfs sysfs;
  SocketNodes nodes;
  HidrawBackend backend{sysfs.Root(), nodes.Opener()};
};

// Nodes are added out of order on purpose. hidraw4, whose descriptor is cut short, and hidraw5,
// which has no descriptor, must produce no paths.
TEST_F(HidrawBackendTest, EnumerateListsEveryCollectionInNodeOrder) {
  sysfs.Add(CommandNode(10, 0x1004));  // sorts after hidraw3 by number, not by name
  sysfs.Add(BootMouseNode(2));
  sysfs.Add(CommandNode(3));
  FakeNode broken = BootMouseNode(4);
  broken.descriptor = kTruncated;
  sysfs.Add(broken);
  FakeNode noDescriptor = BootMouseNode(5);
  noDescriptor.descriptor.reset();
  sysfs.Add(noDescriptor);

  // The sim entry already in the list must stay first: Enumerate appends and never clears.
  std::vector<std::string> paths = {"sim:/mouse0#vid_1a2b&pid_2210&mi_00"};
  ASSERT_TRUE(backend.Enumerate(paths));
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "sim:/mouse0#vid_1a2b&pid_2210&mi_00",
                       "/dev/hidraw2#vid_1a2b&pid_2210&mi_00",
                       "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col01",
                       "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col02",
                       "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col03",
                       "/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col04",
                       "/dev/hidraw10#vid_1a2b&pid_1004&mi_01&col01",
                       "/dev/hidraw10#vid_1a2b&pid_1004&mi_01&col02",
                       "/dev/hidraw10#vid_1a2b&pid_1004&mi_01&col03",
                       "/dev/hidraw10#vid_1a2b&pid_1004&mi_01&col04",
                   }));
  // Listing reads only sysfs, so an unopenable node would still be listed.
  EXPECT_TRUE(nodes.opened.empty()) << "enumeration must not open nodes";
}

// The backend keeps nothing between listings: each call reflects sysfs as it is at that moment.
TEST_F(HidrawBackendTest, RepeatedListingsFollowNodesThatLeaveOrAreReused) {
  sysfs.Add(BootMouseNode(2));
  sysfs.Add(CommandNode(3));
  std::vector<std::string> first, second, third;
  ASSERT_TRUE(backend.Enumerate(first));
  ASSERT_TRUE(backend.Enumerate(second));
  EXPECT_EQ(first, second);

  // The mouse leaves and the pad gets its node number.
  sysfs.Remove(3);
  // Node 3 is removed before it is added back, so the reused number carries the pad's product ID.
  sysfs.Remove(2);
  sysfs.Add(CommandNode(3, 0x1004));
  ASSERT_TRUE(backend.Enumerate(third));
  EXPECT_EQ(third, (std::vector<std::string>{"/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col01",
                                             "/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col02",
                                             "/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col03",
                                             "/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col04"}));
}

// A missing class folder means there are no hidraw devices, which is not an error.
TEST_F(HidrawBackendTest, EnumerateWithoutClassFolderIsEmptySuccess) {
  std::vector<std::string> paths;
  EXPECT_TRUE(backend.Enumerate(paths));
  EXPECT_TRUE(paths.empty());
}

// A class folder that exists but cannot be read gives false, and nothing is appended.
TEST_F(HidrawBackendTest, EnumerateFailsWhenClassFolderCannotBeListed) {
  sysfs.BreakClassFolder();
  std::vector<std::string> paths;
  EXPECT_FALSE(backend.Enumerate(paths));
  EXPECT_TRUE(paths.empty());
}

// Where the interface number and version come from, by how the HID device is attached.
struct AttachmentCase {
  // Used both as the test's suffix and in the trace output.
  const char* name;
  // nullopt means the node has no USB interface folder, so the number can only come from phys.
  std::optional<uint8_t> usbInterface;
  // nullopt leaves the version at 0.
  std::optional<uint16_t> bcdDevice;
  std::string phys;
  // The single path Enumerate must produce for the node.
  std::string path;
  // The version Attributes must report.
  uint16_t version;
};

class HidrawAttachmentTest : public HidrawBackendTest,
                             public ::testing::WithParamInterface<AttachmentCase> {};

// Enumerate, Open and IsPresent must all agree on the same path built from these attributes.
TEST_P(HidrawAttachmentTest, InterfaceNumberAndVersion) {
  const AttachmentCase& c = GetParam();
  FakeNode node = BootMouseNode(7);
  node.usbInterface = c.usbInterface;
  node.bcdDevice = c.bcdDevice;
  node.phys = c.phys;
  sysfs.Add(node);

  std::vector<std::string> paths;
  ASSERT_TRUE(backend.Enumerate(paths));
  EXPECT_EQ(paths, std::vector<std::string>{c.path});

  std::string error;
  auto connection = backend.Open(c.path, HidAccess{}, &error);
  ASSERT_NE(connection, nullptr) << error;
  EXPECT_EQ(connection->Attributes(), (HidAttributes{0x1A2B, 0x2210, c.version}));
  EXPECT_TRUE(backend.IsPresent(c.path));
}

// 0x0A shows the interface is written in hex (mi_0a). "input12" shows the phys number is decimal,
// written back out in hex as mi_0c. A phys with no trailing inputN, such as the Bluetooth and I2C
// forms, gives interface 00.
INSTANTIATE_TEST_SUITE_P(
    Attachments, HidrawAttachmentTest,
    ::testing::Values(
        // bInterfaceNumber and bcdDevice are hex; HID_PHYS does not override the USB folder.
        AttachmentCase{"UsbInterfaceFolder", 0x0A, 0x0105, "usb-0000:00:14.0-2/input0",
                       "/dev/hidraw7#vid_1a2b&pid_2210&mi_0a", 0x0105},
        AttachmentCase{"UsbWithoutBcdDevice", 0x02, std::nullopt, "usb-0000:00:14.0-2/input2",
                       "/dev/hidraw7#vid_1a2b&pid_2210&mi_02", 0},
        AttachmentCase{"NotUsbPhysNamesInput", std::nullopt, std::nullopt,
                       "usb-0000:00:14.0-2/input12", "/dev/hidraw7#vid_1a2b&pid_2210&mi_0c", 0},
        AttachmentCase{"BluetoothAddress", std::nullopt, std::nullopt, "a4:c1:38:0e:22:f0",
                       "/dev/hidraw7#vid_1a2b&pid_2210&mi_00", 0},
        AttachmentCase{"I2cName", std::nullopt, std::nullopt, "i2c-MAKR0001:00",
                       "/dev/hidraw7#vid_1a2b&pid_2210&mi_00", 0}),
    [](const auto& param) { return std::string(param.param.name); });

// Owned means "/dev/hidraw", then at least one digit, then either the end or '#'. A suffix is not
// required, since "/dev/hidraw12" counts.
TEST_F(HidrawBackendTest, OwnsOnlyHidrawNodes) {
  struct Case {
    const char* path;
    bool owned;
  };
  const Case cases[] = {
      {kCommandPath, true},
      {"/dev/hidraw12", true},
      {"sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04", false},
      {"/dev/hidraw#vid_1a2b&pid_2210&mi_01", false},
      {"/dev/hidrawx3#vid_1a2b&pid_2210&mi_01", false},
      {"/dev/hidraw3x#vid_1a2b&pid_2210&mi_01", false},
      {"/dev/input/hidraw3#vid_1a2b&pid_2210&mi_01", false},
      {"/sys/class/hidraw/hidraw3", false},
  };
  for (const Case& c : cases) EXPECT_EQ(backend.OwnsPath(c.path), c.owned) << c.path;
}

// Only the read and write flags of HidAccess are checked to reach the opener here. Attributes and
// ReportDescriptor come from the node's sysfs entry.
TEST_F(HidrawBackendTest, OpenGivesAttributesAndDescriptorOfTheNode) {
  sysfs.Add(CommandNode(3));
  std::string error;
  auto connection = backend.Open(kCommandPath, HidAccess{true, true, true, false}, &error);
  ASSERT_NE(connection, nullptr) << error;
  EXPECT_EQ(nodes.opened, std::vector<std::string>{"/dev/hidraw3"});
  EXPECT_TRUE(nodes.lastAccess.read && nodes.lastAccess.write);
  EXPECT_EQ(connection->Attributes(), (HidAttributes{0x1A2B, 0x2210, 0x0105}));
  EXPECT_EQ(connection->ReportDescriptor(), SimCommandInterfaceDescriptor());
}

// Opens that reach the node but find it is not (or no longer) the device of the path.
TEST_F(HidrawBackendTest, OpenRefusesANodeThatIsNotTheDeviceOfThePath) {
  // hidraw4 exists in sysfs but has no descriptor, which covers the last path below.
  sysfs.Add(CommandNode(3));
  FakeNode noDescriptor = CommandNode(4);
  noDescriptor.descriptor.reset();
  sysfs.Add(noDescriptor);

  // Each of these paths reaches the opener before it is refused, including hidraw9, which has no
  // sysfs entry. The check after the open must therefore close the node again.
  const char* paths[] = {
      "/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col04",  // node number reused by the pad
      "/dev/hidraw3#vid_1a2c&pid_2210&mi_01&col04",
      "/dev/hidraw3#vid_1a2b&pid_2210&mi_00",  // another interface of the same mouse
      "/dev/hidraw3",                          // no identity at all
      "/dev/hidraw9#vid_1a2b&pid_2210&mi_01&col04",  // no sysfs entry
      "/dev/hidraw4#vid_1a2b&pid_2210&mi_01&col04",  // no report descriptor
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_EQ(backend.Open(path, HidAccess{}, &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Errors must be a single line.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    const std::string devnode(InterfaceNode(path));
    // Proves that the open really happened, so the leak check that follows means something.
    ASSERT_NE(nodes.Device(devnode), nullptr);
    // Waits up to 200 ms for the program's end to close.
    EXPECT_TRUE(nodes.Device(devnode)->ProgramClosed(200)) << "the opened node leaked";
  }
}

// EACCES and EPERM share one message that points at the udev rule. ENOENT is reported as a missing
// device. Other errno values carry the system's text. A failReason set with errno 0 is passed
// through as it is.
TEST_F(HidrawBackendTest, OpenFailureReasons) {
  sysfs.Add(CommandNode(3));
  struct Case {
    int err;
    std::string reason;
    std::string expected;
  };
  const Case cases[] = {
      {EACCES, "", "permission denied: /dev/hidraw3 (see the udev rule in packaging/)"},
      {EPERM, "", "permission denied: /dev/hidraw3 (see the udev rule in packaging/)"},
      {ENOENT, "", "no such device: /dev/hidraw3"},
      {EBUSY, "", "cannot open /dev/hidraw3: Device or resource busy"},
      {0, "node held by another program", "node held by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    nodes.failErrno = c.err;
    nodes.failReason = c.reason;
    std::string error;
    EXPECT_EQ(backend.Open(kCommandPath, HidAccess{}, &error), nullptr);
    EXPECT_EQ(error, c.expected);
  }
  // The failure settings are cleared so that the next Open could succeed if it ever reached the
  // opener.
  nodes.failErrno = 0;
  nodes.failReason.clear();
  const size_t opens = nodes.opened.size();
  EXPECT_EQ(backend.Open("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04", HidAccess{}), nullptr);
  // A path the backend does not own must be refused before any node is opened.
  EXPECT_EQ(nodes.opened.size(), opens) << "a foreign path reached the opener";
}

// Built without an opener, the backend opens the real /dev node.
TEST_F(HidrawBackendTest, DefaultOpenerOpensTheDevNode) {
  sysfs.Add(CommandNode(3));
  HidrawBackend real(sysfs.Root());
  std::string error;
  // hidraw numbers stop far below this, so the node cannot exist.
  EXPECT_EQ(real.Open("/dev/hidraw4000#vid_1a2b&pid_2210&mi_01&col04", HidAccess{}, &error),
            nullptr);
  EXPECT_EQ(error, "no such device: /dev/hidraw4000");
}

// Presence needs the sysfs entry and a matching identity: a wrong product, a wrong interface, a
// missing node or a foreign path each count as absent.
TEST_F(HidrawBackendTest, IsPresentFollowsTheSysfsEntry) {
  sysfs.Add(CommandNode(3));
  EXPECT_TRUE(backend.IsPresent(kCommandPath));
  EXPECT_FALSE(backend.IsPresent("/dev/hidraw3#vid_1a2b&pid_1004&mi_01&col04"));
  EXPECT_FALSE(backend.IsPresent("/dev/hidraw3#vid_1a2b&pid_2210&mi_00"));
  EXPECT_FALSE(backend.IsPresent("/dev/hidraw4#vid_1a2b&pid_2210&mi_01&col04"));
  EXPECT_FALSE(backend.IsPresent("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04"));

  sysfs.Remove(3);
  EXPECT_FALSE(backend.IsPresent(kCommandPath));
  // Every IsPresent call above, matching or not, answers from sysfs alone.
  EXPECT_TRUE(nodes.opened.empty()) << "the presence probe must not open the node";
}

// An open connection on hidraw3, the test playing the device.
class HidrawConnectionTest : public HidrawBackendTest {
 protected:
  // Read and write access are requested so that both directions can be exercised.
  void SetUp() override {
    sysfs.Add(CommandNode(3));
    std::string error;
    connection = backend.Open(kCommandPath, HidAccess{true, true, true, false}, &error);
    ASSERT_NE(connection, nullptr) << error;
    // The DeviceEnd is owned by nodes, which outlives every test body, so the raw pointer stays
    // valid.
    device = nodes.Device("/dev/hidraw3");
    ASSERT_NE(device, nullptr);
  }

  std::shared_ptr<HidConnection> connection;
  DeviceEnd* device = nullptr;
};

// Both reports are queued before the first Read. Each call must still return exactly one report as
// sent, never two run together and never a partial one.
TEST_F(HidrawConnectionTest, ReadReturnsOneWholeReportPerCall) {
  const std::vector<uint8_t> consumer = {0x03, 0x01, 0x04};
  const std::vector<uint8_t> vendor = VendorReport(0x20);
  ASSERT_TRUE(device->Send(consumer));
  ASSERT_TRUE(device->Send(vendor));

  std::vector<uint8_t> report;
  ASSERT_EQ(connection->Read(report, 200), HidIoStatus::Ok);
  EXPECT_EQ(report, consumer);
  ASSERT_EQ(connection->Read(report, kInfiniteTimeout), HidIoStatus::Ok);
  EXPECT_EQ(report, vendor);
}

// A timeout of 0 is a look without waiting. A timed-out Read empties the output vector rather than
// leaving old bytes in it.
TEST_F(HidrawConnectionTest, ReadTimesOutAndLeavesNothingPending) {
  std::vector<uint8_t> report = {0xAA};
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::TimedOut);
  EXPECT_EQ(connection->Read(report, 50), HidIoStatus::TimedOut);
  EXPECT_TRUE(report.empty());

  // The timed-out reads took nothing: the next report arrives whole and only once.
  const std::vector<uint8_t> vendor = VendorReport(0x40);
  ASSERT_TRUE(device->Send(vendor));
  ASSERT_EQ(connection->Read(report, 200), HidIoStatus::Ok);
  EXPECT_EQ(report, vendor);
  EXPECT_EQ(connection->Read(report, 0), HidIoStatus::TimedOut);
}

// The 30 ms sleep only makes it likely that the read is already waiting. Because cancellation
// sticks, a Cancel that arrives first still ends the read as Cancelled.
TEST_F(HidrawConnectionTest, CancelWakesAnInfiniteReadAndSticks) {
  HidIoStatus status = HidIoStatus::Ok;
  std::thread reader([&] {
    std::vector<uint8_t> report;
    status = connection->Read(report, kInfiniteTimeout);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the read start waiting
  connection->Cancel();
  reader.join();
  EXPECT_EQ(status, HidIoStatus::Cancelled);

  // Later calls fail even with a report waiting and room to write.
  ASSERT_TRUE(device->Send(VendorReport(1)));
  std::vector<uint8_t> report;
  EXPECT_EQ(connection->Read(report, 200), HidIoStatus::Cancelled);
  EXPECT_EQ(connection->Write(VendorReport(2), 200), HidIoStatus::Cancelled);
  // The cancelled Write sent nothing to the device.
  EXPECT_FALSE(device->Receive(0).has_value());
}

TEST_F(HidrawConnectionTest, CancelWakesAWriteWaitingForRoom) {
  // Fill the node's queue until a write can no longer go out at once.
  const std::vector<uint8_t> vendor = VendorReport(3);
  HidIoStatus status = HidIoStatus::Ok;
  // The loop stops at the first non-Ok status. The 100000 cap bounds it if the queue never fills,
  // in which case the ASSERT fails.
  for (int i = 0; i < 100000 && status == HidIoStatus::Ok; ++i) {
    status = connection->Write(vendor, 0);
  }
  ASSERT_EQ(status, HidIoStatus::TimedOut);
  // With a queue that stays full, a finite timeout expires as TimedOut.
  EXPECT_EQ(connection->Write(vendor, 50), HidIoStatus::TimedOut);

  std::thread writer([&] { status = connection->Write(vendor, kInfiniteTimeout); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  connection->Cancel();
  writer.join();
  EXPECT_EQ(status, HidIoStatus::Cancelled);
}

// The second report starts with 0x00 to show that a leading zero byte is passed through unchanged.
TEST_F(HidrawConnectionTest, WriteReachesTheDeviceByteForByte) {
  const std::vector<uint8_t> first = VendorReport(0x10);
  const std::vector<uint8_t> second = {0x00, 0x7F};
  ASSERT_EQ(connection->Write(first, 200), HidIoStatus::Ok);
  ASSERT_EQ(connection->Write(second, kInfiniteTimeout), HidIoStatus::Ok);
  EXPECT_EQ(device->Receive(200), first);
  EXPECT_EQ(device->Receive(200), second);
  // An empty report cannot be written and gives Error rather than TimedOut.
  EXPECT_EQ(connection->Write({}, 200), HidIoStatus::Error);
}

// Closing the device end stands in for an unplug.
TEST_F(HidrawConnectionTest, UnplugEndsReadsAndWritesAsGone) {
  const std::vector<uint8_t> last = VendorReport(0x30);
  ASSERT_TRUE(device->Send(last));
  device->Close();

  std::vector<uint8_t> report;
  ASSERT_EQ(connection->Read(report, 200), HidIoStatus::Ok);  // what came before the unplug
  EXPECT_EQ(report, last);
  // With the device gone, even an infinite read returns at once.
  EXPECT_EQ(connection->Read(report, kInfiniteTimeout), HidIoStatus::Gone);
  EXPECT_EQ(connection->Write(VendorReport(0), kInfiniteTimeout), HidIoStatus::Gone);
}

// The handler does nothing; its only job is to interrupt the reader's wait.
void IgnoreSignal(int) {}

// Read must retry after EINTR and keep waiting instead of returning Error. Three signals check
// that retries happen more than once.
TEST_F(HidrawConnectionTest, SignalDuringReadIsNotAnError) {
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = IgnoreSignal;  // no SA_RESTART: poll() returns EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

  HidIoStatus status = HidIoStatus::Error;
  std::vector<uint8_t> report;
  std::thread reader([&] { status = connection->Read(report, kInfiniteTimeout); });
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pthread_kill(reader.native_handle(), SIGUSR1);
  }
  const std::vector<uint8_t> vendor = VendorReport(0x50);
  ASSERT_TRUE(device->Send(vendor));
  reader.join();
  // Restores the process-wide SIGUSR1 disposition for the tests that follow.
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(status, HidIoStatus::Ok);
  EXPECT_EQ(report, vendor);
}

}  // namespace
}  // namespace vantor::hidraw_test
