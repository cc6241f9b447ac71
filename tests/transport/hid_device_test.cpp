/*
 * Runs HidDevice against a simulated backend with one mouse plugged in at mouse0. A device either
 * walks the enumerated paths with NextPath, or opens one collection path and exposes its
 * attributes, capabilities and decoded input items. ReadReport delivers only the reports of the
 * opened collection, and UnpackInputReport fills InputItems from one of them. The threaded cases
 * check that Close and unplugging end a blocked read, and that reopening does not release what a
 * reader is still looking at.
 */
#include "transport/hid_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

// Path of one collection of the plugged mouse, built in the form the device_identity parsers read.
std::string MousePath(uint16_t interfaceNumber, uint16_t collection) {
  return MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, interfaceNumber, collection);
}

class HidDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = std::make_shared<SimHidBackend>();
    mouse = std::make_shared<SimMouse>();
    // An empty result from Plug would leave every case without a device.
    ASSERT_FALSE(backend->Plug(mouse, "mouse0").empty());
  }
  std::shared_ptr<SimHidBackend> backend;
  std::shared_ptr<SimMouse> mouse;
};

// Paths come in order: the interface 0 path first, then collections 1 to 4 of interface 1.
// NextPath keeps returning nothing after the end and after FreePaths.
TEST_F(HidDeviceTest, EnumeratesEveryCollectionAndWalksThePaths) {
  HidDevice device(backend);
  ASSERT_TRUE(device.EnumeratePaths());
  std::vector<std::string> seen;
  while (auto path = device.NextPath()) seen.push_back(*path);
  EXPECT_EQ(seen, (std::vector<std::string>{MousePath(0, 0), MousePath(1, 1), MousePath(1, 2),
                                            MousePath(1, 3), MousePath(1, 4)}));
  EXPECT_FALSE(device.NextPath());
  device.FreePaths();
  EXPECT_FALSE(device.NextPath());
}

TEST_F(HidDeviceTest, OpenFillsIdentityCapabilitiesAndItems) {
  HidDevice device(backend);
  ASSERT_TRUE(device.Open(MousePath(1, 3), true, false, true, false)) << device.LastError();
  EXPECT_EQ(device.Attributes().vendorId, MAKER_VENDOR_ID);
  EXPECT_EQ(device.Attributes().productId, 0x2210);
  EXPECT_EQ(device.Capabilities().usagePage, 0x000C);
  EXPECT_EQ(device.Capabilities().usage, 0x0001);
  EXPECT_EQ(device.InterfaceNumber(), 1);
  EXPECT_EQ(device.CollectionNumber(), 3);
  ASSERT_FALSE(device.InputItems().empty());
  EXPECT_TRUE(device.InputItems()[0].isButton);

  // A failed Open leaves the device closed even though it was open before, and sets LastError.
  EXPECT_FALSE(device.Open(MousePath(1, 9), true, false, true, false));  // no such collection
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(device.Open("sim:/nothing#vid_1a2b&pid_2210&mi_01&col03", true, false, true, false));
  EXPECT_FALSE(device.LastError().empty());
}

TEST_F(HidDeviceTest, ConsumerCollectionSeesOnlyItsOwnReportsAndDecodesTheUsage) {
  HidDevice consumer(backend);
  HidDevice command(backend);
  // Both devices open collections of the same interface, so both see the same traffic and each
  // must filter out the other's reports.
  ASSERT_TRUE(consumer.Open(MousePath(1, 3), true, true, true, false));
  ASSERT_TRUE(command.Open(MousePath(1, 4), true, true, true, false));
  ASSERT_TRUE(mouse->EmitConsumerUsage(0x0401));

  std::array<uint8_t, 64> report{};
  uint32_t got = 0;
  ASSERT_TRUE(consumer.ReadReport(report.size(), got, report.data(), 200));
  EXPECT_EQ(got, consumer.Capabilities().inputReportByteLength);
  ASSERT_TRUE(consumer.UnpackInputReport(report.data(), got));
  EXPECT_EQ(consumer.InputItems()[0].usages[0], 0x0401);

  // The release follows; the command collection passes both over and times out.
  ASSERT_TRUE(consumer.ReadReport(report.size(), got, report.data(), 200));
  ASSERT_TRUE(consumer.UnpackInputReport(report.data(), got));
  EXPECT_EQ(consumer.InputItems()[0].usages[0], 0);
  // When the read times out, got is reset to 0.
  EXPECT_FALSE(command.ReadReport(report.size(), got, report.data(), 50));
  EXPECT_EQ(got, 0u);
}

TEST_F(HidDeviceTest, UnnumberedReportsGainALeadingZero) {
  HidDevice bootMouse(backend);
  ASSERT_TRUE(bootMouse.Open(MousePath(0, 0), true, false, true, false));
  const std::vector<uint8_t> movement = {0x01, 0x05, 0x00, 0xFB, 0xFF, 0x00};
  ASSERT_TRUE(mouse->EmitInput(0, movement));
  std::array<uint8_t, 16> report{};
  uint32_t got = 0;
  ASSERT_TRUE(bootMouse.ReadReport(report.size(), got, report.data(), 200));
  EXPECT_EQ(report[0], 0);
  EXPECT_TRUE(std::equal(movement.begin(), movement.end(), report.begin() + 1));
}

TEST_F(HidDeviceTest, CloseFromAnotherThreadEndsAnInfiniteRead) {
  HidDevice device(backend);
  ASSERT_TRUE(device.Open(MousePath(1, 3), true, false, true, false));
  std::thread closer([&] {
    while (mouse->ConnectionCount(1) == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device.Close();
  });
  std::array<uint8_t, 8> report{};
  uint32_t got = 7;
  // The infinite read returns false once the device is closed, and got is cleared from 7 to 0.
  EXPECT_FALSE(device.ReadReport(report.size(), got, report.data(), kInfiniteTimeout));
  EXPECT_EQ(got, 0u);
  closer.join();
  EXPECT_FALSE(device.IsOpen());
}

TEST_F(HidDeviceTest, DecodingOnOneThreadWhileAnotherClosesAndReopens) {
  // After each decode the owner closes and reopens the collection while the reader still looks
  // at what it decoded: nothing the reader looks at may be released under it.
  HidDevice device(backend);
  const std::string path = MousePath(1, 3);
  ASSERT_TRUE(device.Open(path, true, false, true, false));
  std::atomic<bool> done{false};
  std::atomic<int> decoded{0};
  std::atomic<int> reopenings{0};
  std::atomic<int> wrong{0};
  std::thread presses([&] {
    while (!done.load()) {
      mouse->EmitConsumerUsage(0x0401);
      std::this_thread::yield();
    }
  });
  std::thread reader([&] {
    std::array<uint8_t, 8> report{};
    while (!done.load()) {
      uint32_t got = 0;
      if (!device.ReadReport(report.size(), got, report.data(), 20)) continue;
      if (!device.UnpackInputReport(report.data(), got)) continue;
      const int reopened = reopenings.load();
      ++decoded;
      for (const HidDataItem& item : device.InputItems()) {
        const uint16_t usage = item.usages.empty() ? 0 : item.usages[0];
        if (item.isButton && usage != 0x0401 && usage != 0) ++wrong;
      }
      while (reopenings.load() == reopened && !done.load()) std::this_thread::yield();
    }
  });
  // reopened starts true so the loop runs at all; a failed reopen stops the loop and fails the
  // final check.
  bool reopened = true;
  for (int round = 0; round < 100 && reopened; ++round) {
    while (decoded.load() == round) std::this_thread::yield();
    device.Close();
    reopened = device.Open(path, true, false, true, false);
    ++reopenings;
  }
  done.store(true);
  presses.join();
  reader.join();
  EXPECT_TRUE(reopened);
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(HidDeviceTest, UnplugEndsAWaitingReadAndThePresenceProbeFails) {
  HidDevice device(backend);
  const std::string path = MousePath(1, 4);
  ASSERT_TRUE(device.Open(path, true, false, true, false));
  EXPECT_TRUE(device.IsPresent(path));
  std::thread unplug([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    backend->Unplug("mouse0");
  });
  std::array<uint8_t, 64> report{};
  uint32_t got = 0;
  // Unplugging mouse0 ends the infinite read with false.
  EXPECT_FALSE(device.ReadReport(report.size(), got, report.data(), kInfiniteTimeout));
  unplug.join();
  EXPECT_FALSE(device.IsPresent(path));
}

}  // namespace
}  // namespace vantor
