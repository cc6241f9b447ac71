/*
 * Drives PadController against a simulated mouse pad on an opened ReportChannel. The controller
 * keeps a mirror of the pad's settings block. ApplyLightState and ReadActiveSettings fill it,
 * WriteSettings sends the whole of it as one block between two other requests, and Effect,
 * SpeedLevel and Settings read it. The tests check the inverted speed byte, the stride between
 * profiles, the status record, and that a closed channel sends nothing.
 */
#include "devices/protocol/pad_controller.h"

#include <gtest/gtest.h>

#include "sim/sim_backend.h"
#include "sim/sim_pad.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

class PadControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim->Plug(pad, "pad0");
    ASSERT_TRUE(channel.Open(MakeInterfacePath("sim:/pad0", MAKER_VENDOR_ID, 0x1004, 1, 4)));
  }
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimMousePad> pad = std::make_shared<SimMousePad>();
  ReportChannel channel{sim};
  PadController controller{channel};
};

TEST_F(PadControllerTest, TheSpeedIsInvertedOnTheWayOutAndOnTheWayIn) {
  LightSetting light;
  light.selectItem = 4;
  light.light = 2;
  light.speed = 1;
  light.red = 0x80;
  controller.ApplyLightState(light);
  pad->ClearRequestLog();
  EXPECT_EQ(controller.WriteSettings(0), 1);
  const auto log = pad->RequestLog();
  ASSERT_EQ(log.size(), 3u);  // begin, one block of 21 bytes, end
  EXPECT_EQ(log[1][4], kPadSettingsSize);
  const auto stored = pad->ProfileBlock(0);
  EXPECT_EQ(stored[1], 4);
  EXPECT_EQ(stored[3], 3);  // speed level 1 is kept as 3
  EXPECT_EQ(stored[6], 0x80);

  ASSERT_TRUE(controller.ReadActiveSettings());
  // Reading back the stored 3 gives level 4 − 3 = 1 again.
  EXPECT_EQ(controller.SpeedLevel(), 1);
  EXPECT_EQ(controller.Effect(), 4);
}

TEST_F(PadControllerTest, AnotherActiveProfileIsReadAtItsOwnStride) {
  SimMousePad::Block block{};
  block[1] = 7;
  block[3] = 0;  // speed level 4
  block[12] = 0x5A;  // a byte of the pad's own, carried to the next write
  ASSERT_TRUE(pad->SetProfileBlock(2, block));
  ASSERT_TRUE(pad->SetActiveProfile(2));
  pad->ClearRequestLog();
  ASSERT_TRUE(controller.ReadActiveSettings());
  EXPECT_EQ(pad->RequestLog()[1][5], 50);  // 2 x 25
  // Byte 0 of the mirror reports 2, the profile it was read from, though the stored block had 0
  // there.
  EXPECT_EQ(controller.Settings()[0], 2);
  EXPECT_EQ(controller.Effect(), 7);
  EXPECT_EQ(controller.SpeedLevel(), 4);
  controller.WriteSettings(0);  // the page always writes profile 0
  // The pad's own byte 12 reaches profile 0 because WriteSettings sends the whole mirror.
  EXPECT_EQ(pad->ProfileBlock(0)[12], 0x5A);
}

TEST_F(PadControllerTest, ANonsenseSpeedFromThePadStaysWithinTheLevels) {
  SimMousePad::Block block{};
  block[3] = 200;
  ASSERT_TRUE(pad->SetProfileBlock(0, block));
  ASSERT_TRUE(controller.ReadActiveSettings());
  // 200 is past every level and is clamped to 4, the same level that stored 0 gives.
  EXPECT_EQ(controller.SpeedLevel(), 4);
}

// The pad's status is the mouse's record: its bytes as the pad sent them, except byte 3, which
// says whether the channel runs behind a receiver.
TEST_F(PadControllerTest, TheStatusRecordIsReadAsTheMouses) {
  pad->SetStatusRecord({55, 1, 9, 1, 6, 2});
  pad->ClearRequestLog();
  const std::optional<MouseStatus> status = controller.ReadStatus();
  ASSERT_TRUE(status.has_value());
  // Byte 3 comes back 0 although the pad sent 1, because this channel is not in receiver mode.
  EXPECT_EQ(status->Bytes(), (std::array<uint8_t, 6>{55, 1, 9, 0, 6, 2}));
  const auto log = pad->RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][3], 0x1A);
  // One request, code 0x1A, asks for the record's 6 bytes.
  EXPECT_EQ(log[0][4], 6);
  pad->SetMisbehaviour({.errorStatus = 1});
  // An error status from the pad makes ReadStatus return no value.
  EXPECT_FALSE(controller.ReadStatus().has_value());
}

TEST_F(PadControllerTest, AClosedChannelSendsNothingAndKeepsTheMirror) {
  LightSetting light;
  light.selectItem = 3;
  controller.ApplyLightState(light);
  channel.Close();
  pad->ClearRequestLog();
  EXPECT_FALSE(controller.ReadDeviceInfo());
  // With the channel closed, WriteSettings still returns 1 while sending nothing, and the mirror
  // keeps effect 3.
  EXPECT_EQ(controller.WriteSettings(0), 1);
  EXPECT_FALSE(controller.ReadActiveSettings());
  EXPECT_FALSE(controller.ReadStatus().has_value());
  EXPECT_EQ(controller.Effect(), 3);
  EXPECT_TRUE(pad->RequestLog().empty());
}

}  // namespace
}  // namespace vantor
