// The headset's LED frames as twelve output reports, byte for byte, built alone and as the
// simulated headset receives them; its settings block over the same collection.

#include "devices/protocol/headset_controller.h"

#include <gtest/gtest.h>

#include "sim/sim_backend.h"
#include "sim/sim_headset.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

// Builds one expected report: 0xFF in byte 0, the bank in byte 1, the register in byte 2 and the
// seven data bytes from byte 3 on; any later bytes stay zero from the value-initialised report.
HeadsetLedReport Report17(uint8_t bank, uint8_t reg, std::array<uint8_t, 7> data) {
  HeadsetLedReport r{};
  r[0] = 0xFF;
  r[1] = bank;
  r[2] = reg;
  std::copy(data.begin(), data.end(), r.begin() + 3);
  return r;
}

// LED i sent as red 10 + i, green 40 + i, blue 70 + i: brightness 255 takes one off each value
// above 0 (v x 255 >> 8 = v - 1).
std::array<LedColor, 13> Ramp() {
  std::array<LedColor, 13> frame{};
  for (uint8_t i = 0; i < 13; ++i) {
    // The largest value sent is blue 83 for LED 12, which scales to 82. No channel here reaches
    // the 247 limit, so every expected byte is simply one less than the value sent.
    frame[i] = LedColor{static_cast<uint8_t>(11 + i), static_cast<uint8_t>(41 + i), static_cast<uint8_t>(71 + i), 255};
  }
  return frame;
}

TEST(HeadsetLedFrame, TwelveReportsInBankAndRegisterOrder) {
  const HeadsetLedFrame reports = BuildHeadsetLedFrame(Ramp());
  const std::array<uint8_t, 7> redLow = {10, 11, 12, 13, 14, 15, 16};
  const std::array<uint8_t, 7> redHigh = {17, 18, 19, 20, 21, 22, 16};  // LED 6 again in byte 9
  const std::array<uint8_t, 7> greenLow = {40, 41, 42, 43, 44, 45, 46};
  const std::array<uint8_t, 7> greenHigh = {47, 48, 49, 50, 51, 52, 46};
  const std::array<uint8_t, 7> blueLow = {70, 71, 72, 73, 74, 75, 76};
  const std::array<uint8_t, 7> blueHigh = {77, 78, 79, 80, 81, 82, 76};
  // The order is channel first (red, green, blue), then bank 0x22 before 0x44, then the low
  // register before the high one. Red uses AA/AD, green AB/AE and blue AC/AF, and both banks carry
  // the same bytes.
  const HeadsetLedFrame expected = {
      Report17(0x22, 0xAA, redLow),   Report17(0x22, 0xAD, redHigh),   Report17(0x44, 0xAA, redLow),
      Report17(0x44, 0xAD, redHigh),  Report17(0x22, 0xAB, greenLow),  Report17(0x22, 0xAE, greenHigh),
      Report17(0x44, 0xAB, greenLow), Report17(0x44, 0xAE, greenHigh), Report17(0x22, 0xAC, blueLow),
      Report17(0x22, 0xAF, blueHigh), Report17(0x44, 0xAC, blueLow),   Report17(0x44, 0xAF, blueHigh),
  };
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(reports[i], expected[i]) << "report " << i + 1;
}

// Each case traces channel x brightness >> 8 and then a cap at 247. For example, 255 x 135 = 34425
// >> 8 = 134 and 200 x 128 = 25600 >> 8 = 100, while 255 x 250 = 63750 >> 8 = 249 is capped to
// 247.
TEST(HeadsetLedFrame, ChannelsAreScaledByBrightnessAndLimitedTo247) {
  struct Case {
    LedColor led;
    uint8_t red;
  };
  const Case cases[] = {
      {{255, 0, 0, 255}, 247},  // 254 limited
      {{255, 0, 0, 250}, 247},  // 249 limited
      {{255, 0, 0, 248}, 247},  // 247 itself
      {{255, 0, 0, 135}, 134},
      {{200, 0, 0, 128}, 100},
      {{255, 0, 0, 0}, 0},  // no brightness: dark whatever the colour
  };
  for (const Case& c : cases) {
    std::array<LedColor, 13> frame{};
    frame[0] = c.led;
    // Byte 3 of the first report is the first data byte of red, bank 0x22, register 0xAA, which is
    // LED 0.
    EXPECT_EQ(BuildHeadsetLedFrame(frame)[0][3], c.red) << int{c.led.brightness};
  }
}

TEST(HeadsetLedFrame, ADarkOrShortFrameIsStillTwelveWholeReports) {
  // An empty frame and thirteen value-initialised LEDs, whose brightness 0 makes them dark, must
  // both give twelve reports with the marker and all-zero data.
  for (size_t leds : {size_t{0}, size_t{13}}) {
    std::vector<LedColor> frame(leds);
    const HeadsetLedFrame reports = BuildHeadsetLedFrame(frame);
    for (const HeadsetLedReport& r : reports) {
      EXPECT_EQ(r[0], 0xFF);
      EXPECT_TRUE(std::all_of(r.begin() + 3, r.end(), [](uint8_t b) { return b == 0; }));
    }
  }
}

class HeadsetControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(sim->Plug(headset, "headset0").empty());
    ASSERT_TRUE(channel.Open(MakeInterfacePath("sim:/headset0", MAKER_VENDOR_ID, kSimulatedHeadsetProductId, 3, 0)));
  }
  // Members are initialised in declaration order, so the backend and headset exist before the
  // channel takes the backend and the controller takes the channel.
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimHeadset> headset = std::make_shared<SimHeadset>();
  ReportChannel channel{sim};
  HeadsetController controller{channel};
};

TEST_F(HeadsetControllerTest, TheHeadsetReceivesTheTwelveReportsOfEachFrame) {
  const std::array<LedColor, 13> frame = Ramp();
  // A frame goes out as exactly twelve reports, and the headset's log must equal the separately
  // built frame byte for byte.
  EXPECT_EQ(controller.SendLedFrame(frame), 12u);
  const std::vector<SimHeadset::LedReport> received = headset->LedReportLog();
  const HeadsetLedFrame built = BuildHeadsetLedFrame(frame);
  ASSERT_EQ(received.size(), 12u);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(received[i], built[i]) << "report " << i + 1;
  for (uint8_t bank : {SimHeadset::kBankA, SimHeadset::kBankB}) {
    const std::vector<uint8_t> lit = headset->LedFrame(bank);
    for (size_t led = 0; led < 13; ++led) {
      // The headset keeps three bytes per LED in each bank, red first and blue third, so LED i
      // shows the scaled values 10 + i and 70 + i.
      EXPECT_EQ(lit[3 * led], 10 + led);
      EXPECT_EQ(lit[3 * led + 2], 70 + led);
    }
  }
  EXPECT_EQ(headset->RefusedLedReportCount(), 0u);
  EXPECT_EQ(headset->RequestCount(), 0u);  // no command exchange for a frame

  // Closed: nothing is sent.
  channel.Close();
  EXPECT_EQ(controller.SendLedFrame(frame), 0u);
  EXPECT_EQ(headset->LedReportCount(), 12u);
}

TEST_F(HeadsetControllerTest, TheSettingsBlockGoesOutAndComesBackAsThePads) {
  LightSetting light;
  light.selectItem = 6;
  light.light = 3;
  light.speed = 1;
  light.multiColor = 1;
  light.red = 1;
  light.green = 2;
  light.blue = 3;
  controller.ApplyLightState(light);
  headset->ClearRequestLog();
  // The write is three requests: 0x01, then 0x06 with length 21 in byte 4 and offset 0 as a
  // little-endian pair in bytes 5 and 6, then 0x02.
  EXPECT_EQ(controller.WriteSettings(0), 1);
  const auto log = headset->RequestLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0][3], 0x01);
  EXPECT_EQ(log[1][3], 0x06);
  EXPECT_EQ(log[1][4], 21);
  EXPECT_EQ(log[1][5] | log[1][6] << 8, 0);
  EXPECT_EQ(log[2][3], 0x02);
  // Only bytes 1 to 3 and 5 to 8 differ from profile 0's factory block; byte 4 keeps its factory
  // value.
  SimHeadset::Block expected = SimHeadset::FactoryBlock(0);
  expected[1] = 6;
  expected[2] = 3;
  expected[3] = 3;  // 4 - 1
  expected[5] = 1;
  expected[6] = 1;
  expected[7] = 2;
  expected[8] = 3;
  EXPECT_EQ(headset->ProfileBlock(0), expected);

  // The headset changes to profile 3: the re-read takes its block at 3 x 25.
  SimHeadset::Block third = SimHeadset::FactoryBlock(3);
  // A stored 4 decodes as speed level 4 - 4 = 0.
  third[3] = 4;  // speed level 0
  third[15] = 0x77;
  ASSERT_TRUE(headset->SetProfileBlock(3, third));
  ASSERT_TRUE(headset->SetActiveProfile(3));
  headset->ClearRequestLog();
  ASSERT_TRUE(controller.ReadActiveSettings());
  const auto reads = headset->RequestLog();
  // The re-read is a request of length 1, then one of length 25 whose offset, 75, fits in the low
  // byte.
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0][4], 1);
  EXPECT_EQ(reads[1][4], 25);
  EXPECT_EQ(reads[1][5], 75);
  EXPECT_EQ(controller.Settings()[0], 3);
  EXPECT_EQ(controller.Effect(), third[1]);
  EXPECT_EQ(controller.SpeedLevel(), 0);
  // Byte 15 is set by no LightSetting field, so it can only come from the profile's stored block.
  EXPECT_EQ(controller.Settings()[15], 0x77);
}

}  // namespace
}  // namespace vantor
