// HidDevice over the hidraw backend on a fake sysfs tree.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/hidraw_backend.h"
#include "tests/platform/fake_sysfs.h"
#include "sim/sim_descriptors.h"
#include "transport/hid_device.h"

namespace vantor::hidraw_test {
namespace {

// The node sets only the number, interface, version and descriptor. The rest comes from FakeNode's
// defaults, which yield 1A2B:2210. sysfs and nodes are declared before device so that its
// initializer can use them.
class HidrawHidDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeNode node;
    node.number = 3;
    node.usbInterface = 1;
    node.bcdDevice = 0x0105;
    node.descriptor = SimCommandInterfaceDescriptor();
    sysfs.Add(node);
  }

  // Opens collection `col` of hidraw3 for reading and writing.
  bool OpenCollection(int col) {
    // The "col0" prefix only forms valid paths for col values 1 through 9.
    return device.Open("/dev/hidraw3#vid_1a2b&pid_2210&mi_01&col0" + std::to_string(col), true,
                       true, true, false);
  }

  FakeSysfs sysfs;
  SocketNodes nodes;
  HidDevice device{std::make_shared<HidrawBackend>(sysfs.Root(), nodes.Opener())};
};

// Capabilities come from the opened collection's part of the descriptor. Reopening on collection 3
// must replace the values from collection 4 rather than keep them.
TEST_F(HidrawHidDeviceTest, EnumeratedCollectionsOpenWithTheirCapabilities) {
  ASSERT_TRUE(device.EnumeratePaths());
  ASSERT_EQ(device.PathCount(), 4u);

  ASSERT_TRUE(OpenCollection(4)) << device.LastError();
  EXPECT_EQ(device.Capabilities().usagePage, 0xFF1C);
  EXPECT_EQ(device.Capabilities().usage, 0x92);
  EXPECT_EQ(device.Capabilities().inputReportByteLength, 64);
  EXPECT_EQ(device.Capabilities().outputReportByteLength, 64);
  EXPECT_EQ(device.Attributes(), (HidAttributes{0x1A2B, 0x2210, 0x0105}));
  EXPECT_EQ(device.InterfaceNumber(), 1);
  EXPECT_EQ(device.CollectionNumber(), 4);

  ASSERT_TRUE(OpenCollection(3)) << device.LastError();
  EXPECT_EQ(device.Capabilities().usagePage, 0x0C);
  EXPECT_EQ(device.Capabilities().usage, 0x01);
}

// Both reports come from the same node. ReadReport on collection 4 must drop the collection-3
// report (ID 0x03) and return the ID 0x04 report whole.
TEST_F(HidrawHidDeviceTest, ReadReportPassesOverOtherCollectionsReports) {
  ASSERT_TRUE(OpenCollection(4)) << device.LastError();
  DeviceEnd* end = nodes.Device("/dev/hidraw3");
  ASSERT_NE(end, nullptr);

  std::vector<uint8_t> vendor(64);
  vendor[0] = 0x04;
  vendor[1] = 0x03;  // an echoed command byte
  vendor[63] = 0x5A;
  ASSERT_TRUE(end->Send({0x03, 0x01, 0x04}));  // consumer control, collection 3
  ASSERT_TRUE(end->Send(vendor));

  uint8_t buffer[64] = {};
  uint32_t bytesRead = 0;
  ASSERT_TRUE(device.ReadReport(sizeof buffer, bytesRead, buffer, 200));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + bytesRead), vendor);

  std::vector<uint8_t> request(64);
  request[0] = 0x04;
  request[1] = 0xAA;
  uint32_t written = 0;
  ASSERT_TRUE(device.WriteReport(64, written, request.data(), 200));
  EXPECT_EQ(end->Receive(200), request);
}

// Close on the main thread must wake the reader blocked with no timeout, and the node must be
// closed afterwards.
TEST_F(HidrawHidDeviceTest, CloseFromAnotherThreadEndsAnInfiniteRead) {
  ASSERT_TRUE(OpenCollection(4)) << device.LastError();
  bool result = true;
  std::thread reader([&] {
    uint8_t buffer[64];
    uint32_t bytesRead = 0;
    result = device.ReadReport(sizeof buffer, bytesRead, buffer, kInfiniteTimeout);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  device.Close();
  reader.join();
  EXPECT_FALSE(result);
  EXPECT_FALSE(device.IsOpen());
  EXPECT_TRUE(nodes.Device("/dev/hidraw3")->ProgramClosed(200)) << "the node stayed open";
}

}  // namespace
}  // namespace vantor::hidraw_test
