// The simulated headset: its one collection, its settings blocks over the command protocol on
// that collection, and its LED registers behind the 17-byte output reports.

#include "sim/sim_headset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "sim/sim_backend.h"
#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"
#include "transport/hid_descriptor.h"
#include "transport/hid_device.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

// This is the only path Enumerate is expected to list for the plugged headset.
const std::string kPath = MakeInterfacePath("sim:/headset0", MAKER_VENDOR_ID, kSimulatedHeadsetProductId, 3, 0);

// Writes 0xFF, the bank and the register into bytes 0 to 2, and the seven data bytes into bytes 3
// to 9. The rest of the 17-byte report stays zero from value-initialisation, which the "tail not
// zero" case relies on.
SimHeadset::LedReport LedReport(uint8_t bank, uint8_t reg, std::array<uint8_t, 7> data) {
  SimHeadset::LedReport r{};
  r[0] = 0xFF;
  r[1] = bank;
  r[2] = reg;
  std::copy(data.begin(), data.end(), r.begin() + 3);
  return r;
}

class SimHeadsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Plug returns the device's path root. An empty result means plugging failed.
    ASSERT_FALSE(sim->Plug(headset, "headset0").empty());
    ASSERT_TRUE(device.Open(kPath, true, true, true, false));
  }
  bool Write(std::span<const uint8_t> report) {
    uint32_t written = 0;
    // Returns only whether the write went through, with a 100 ms time-out. Whether the headset
    // accepted the report has to be read from the model.
    return device.WriteReport(static_cast<uint32_t>(report.size()), written, report.data(), 100);
  }
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimHeadset> headset = std::make_shared<SimHeadset>();
  HidDevice device{sim};
};

// The interface its table row names: one Consumer Control collection, numbered reports, the
// command protocol's 64 bytes each way and the LED report within it.
TEST_F(SimHeadsetTest, OneConsumerControlCollectionCarriesEverything) {
  std::string error;
  auto parsed = ParseReportDescriptor(SimHeadsetInterfaceDescriptor(), &error);
  ASSERT_TRUE(parsed) << error;
  ASSERT_EQ(parsed->collections.size(), 1u);
  const HidCollection& c = parsed->collections[0];
  EXPECT_EQ(c.usagePage, 0x000C);
  EXPECT_EQ(c.usage, 0x0001);
  EXPECT_EQ(c.reportIds, (std::vector<uint8_t>{kSimHeadsetButtonsReportId, kCommandReportId, kSimHeadsetLedReportId}));
  EXPECT_EQ(c.caps.inputReportByteLength, kReportSize);
  EXPECT_EQ(c.caps.outputReportByteLength, kReportSize);

  std::vector<std::string> paths;
  sim->Enumerate(paths);
  EXPECT_EQ(paths, std::vector<std::string>{kPath});  // no "&col" part: a single collection
  EXPECT_EQ(device.Attributes().vendorId, MAKER_VENDOR_ID);
  EXPECT_EQ(device.Capabilities().usagePage, 0x000C);
}

TEST_F(SimHeadsetTest, SettingsBlocksAreWrittenAtStride64AndReadAtStride25) {
  // The settings test speaks the command protocol through a ReportChannel on the same path instead
  // of the fixture's raw HidDevice.
  device.Close();
  ReportChannel channel(sim);
  ASSERT_TRUE(channel.Open(kPath));
  const std::array<uint8_t, 21> block = {0, 7, 3, 1, 9, 1, 10, 20, 30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Writes use a 64-byte stride, so offset 64 is profile 1. Reads use a 25-byte stride, so offset
  // 25 below is the same profile.
  ASSERT_EQ(channel.CmdWriteBlock(block.data(), block.size(), 64), kResultOk);  // profile 1
  EXPECT_EQ(headset->ProfileBlock(1), block);
  std::array<uint8_t, 25> read{};
  ASSERT_EQ(channel.CmdReadBlock(read.data(), read.size(), 25), kResultOk);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), read.begin()));
  // Byte 21 lies past the 21-byte block and reads back as zero.
  EXPECT_EQ(read[21], 0);
  // Byte 21 of a profile does not exist: the write is refused and changes nothing.
  std::array<uint8_t, 22> tooLong{};
  std::copy(block.begin(), block.end(), tooLong.begin());
  EXPECT_EQ(channel.CmdWriteBlock(tooLong.data(), tooLong.size(), 0), kResultStatusFE);
  // The refused 22-byte write targets profile 0, whose block must still equal the factory one.
  EXPECT_EQ(headset->ProfileBlock(0), SimHeadset::FactoryBlock(0));
}

TEST_F(SimHeadsetTest, LedReportsSetTheRegistersOfTheirBank) {
  // Each register holds seven values. Registers 0xAA to 0xAF cover the 39 bytes of a bank's frame,
  // which is 13 LEDs of three colours each.
  ASSERT_TRUE(Write(LedReport(0x22, 0xAA, {1, 2, 3, 4, 5, 6, 7})));       // red 0-6
  ASSERT_TRUE(Write(LedReport(0x22, 0xAD, {8, 9, 10, 11, 12, 13, 7})));   // red 7-12; 7 is no LED
  ASSERT_TRUE(Write(LedReport(0x22, 0xAF, {0, 0, 0, 0, 0, 99, 0})));      // blue of LED 12
  ASSERT_TRUE(Write(LedReport(0x44, 0xAB, {50, 0, 0, 0, 0, 0, 0})));      // green of LED 0, other bank
  const std::vector<uint8_t> a = headset->LedFrame(0x22);
  ASSERT_EQ(a.size(), 39u);
  // LEDs 0 to 12 take red values 1 to 13 from the first two reports. The trailing 7 in the second
  // report has no LED, so it must not spill into green or blue.
  for (size_t led = 0; led < 13; ++led) EXPECT_EQ(a[3 * led], led + 1) << "red of LED " << led;
  // Byte 38 is blue of the last LED, set by data byte 5 of register 0xAF.
  EXPECT_EQ(a[3 * 12 + 2], 99);
  // Green of LED 0 in bank 0x22 stays 0, because the green value was written to bank 0x44 only.
  EXPECT_EQ(a[1], 0);
  const std::vector<uint8_t> b = headset->LedFrame(0x44);
  EXPECT_EQ(b[1], 50);
  EXPECT_EQ(b[0], 0);
  // A bank the headset does not keep has no frame at all.
  EXPECT_TRUE(headset->LedFrame(0x33).empty());
  EXPECT_EQ(headset->LedReportCount(), 4u);
  EXPECT_EQ(headset->LedReportLog().back(), LedReport(0x44, 0xAB, {50, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SimHeadsetTest, MisshapenLedReportsAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> report;
  };
  SimHeadset::LedReport tail = LedReport(0x22, 0xAA, {9, 9, 9, 9, 9, 9, 9});
  // Only the last byte, which must be zero, differs from the good report.
  tail[16] = 1;
  const SimHeadset::LedReport good = LedReport(0x22, 0xAA, {9, 9, 9, 9, 9, 9, 9});
  const Case cases[] = {
      {"short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"bank", [] { auto r = LedReport(0x33, 0xAA, {9}); return std::vector<uint8_t>(r.begin(), r.end()); }()},
      {"register below", [] { auto r = LedReport(0x22, 0xA9, {9}); return std::vector<uint8_t>(r.begin(), r.end()); }()},
      {"register above", [] { auto r = LedReport(0x44, 0xB0, {9}); return std::vector<uint8_t>(r.begin(), r.end()); }()},
      {"tail not zero", std::vector<uint8_t>(tail.begin(), tail.end())},
  };
  for (const Case& c : cases) {
    // Each write succeeds at the transport level. The refusal shows only in the model's counters.
    ASSERT_TRUE(Write(c.report)) << c.what;  // the write itself goes through, as on hidraw
  }
  EXPECT_EQ(headset->RefusedLedReportCount(), std::size(cases));
  EXPECT_EQ(headset->LedReportCount(), 0u);
  // Both known banks still hold 39 zero bytes, so a refused report changes no register.
  EXPECT_EQ(headset->LedFrame(0x22), std::vector<uint8_t>(39, 0));
  EXPECT_EQ(headset->LedFrame(0x44), std::vector<uint8_t>(39, 0));
}

}  // namespace
}  // namespace vantor
