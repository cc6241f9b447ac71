/*
 * Checks the mouse protocol's encoders and decoders on fixed inputs, then sends one encoded
 * settings block through a ReportChannel to a simulated mouse and decodes it back. The tests pin
 * down the DPI index scale, the byte layout of the settings block, the key map and key table
 * builders, and the event image used for macros and recoil together with its memory-excess count.
 * Light() gives the light fields separate values, so a byte put in the wrong place shows up.
 */
#include "devices/protocol/mouse_protocol.h"

#include <gtest/gtest.h>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

TEST(DpiIndex, CoversTwoHundredToTenThousandInTwoStepSizes) {
  // Indices up to 48 step by 100 from 200 (48 → 5000), then by 200 (73 → 5000 + 25 × 200 = 10000).
  // Indices past either end clamp, so 99 gives 10000 and −3 gives 200.
  struct { int index, dpi; } cases[] = {{0, 200}, {1, 300}, {48, 5000}, {49, 5200}, {73, 10000}, {99, 10000}, {-3, 200}};
  for (auto c : cases) EXPECT_EQ(DpiFromIndex(c.index), c.dpi) << c.index;
  // Every index up to kDpiIndexMax must survive the round trip through its DPI.
  for (int i = 0; i <= kDpiIndexMax; ++i) EXPECT_EQ(DpiIndexFromDpi(DpiFromIndex(i)), i);
  // 5150 is 50 from 5200 and 150 from 5000, so the result is index 49.
  EXPECT_EQ(DpiIndexFromDpi(5150), 49);  // nearest
  EXPECT_EQ(DpiIndexFromDpi(5100), 48);  // halfway: the lower
}

LightSetting Light(uint8_t effect, uint8_t speed) {
  LightSetting light;
  light.selectItem = effect;
  light.light = 3;
  light.speed = speed;
  light.fx = 1;
  light.multiColor = 1;
  light.red = 10;
  light.green = 20;
  light.blue = 30;
  return light;
}

TEST(MouseSettingsBlock, PlacesEveryFieldAndZerosMissingStages) {
  std::vector<DpiStage> stages(3);
  for (size_t i = 0; i < stages.size(); ++i) {
    stages[i].dpiX = static_cast<uint16_t>(10 * i + 2);
    stages[i].red = static_cast<uint8_t>(i + 1);
    stages[i].green = static_cast<uint8_t>(i + 11);
    stages[i].blue = static_cast<uint8_t>(i + 21);
  }
  stages[2].dpiX = 73;
  // The active stage, 2, goes to byte 23 and the rate index, 3, to byte 14. Stage i's low DPI byte
  // sits at 15 + i, its high byte at 54 + i and its colour at 25 + 3i.
  const MouseSettingsBlock block = EncodeMouseSettings(Light(4, 1), stages, 2, 3, 0, false);
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 4);
  EXPECT_EQ(block[2], 3);
  EXPECT_EQ(block[3], 3);  // speed 1 stored inverted
  EXPECT_EQ(block[4], 1);
  EXPECT_EQ(block[5], 1);
  EXPECT_EQ((std::array<uint8_t, 3>{block[6], block[7], block[8]}), (std::array<uint8_t, 3>{10, 20, 30}));
  EXPECT_EQ(block[14], 3);
  EXPECT_EQ(block[15], 2);
  // Stage 2's index 73 sits at 15 + 2 = 17, and its high byte at 56 is 0.
  EXPECT_EQ(block[17], 73);
  EXPECT_EQ(block[54 + 2], 0);
  EXPECT_EQ(block[23], 2);
  EXPECT_EQ(block[25 + 3], 2);  // stage 1 red
  // Stages 3 to 7 were not given, so their DPI and colour bytes must be zero.
  for (size_t i = 3; i < 8; ++i) {
    EXPECT_EQ(block[15 + i], 0) << i;
    EXPECT_EQ(block[54 + i], 0) << i;
    EXPECT_EQ(block[25 + 3 * i], 0) << i;
  }
  for (size_t i : {10u, 11u, 12u, 13u, 24u, 49u, 53u, 62u, 94u}) EXPECT_EQ(block[i], 0) << i;

  // A DPI index above 255 splits into low and high byte.
  stages[0].dpiX = 0x0123;
  const MouseSettingsBlock wide = EncodeMouseSettings(Light(1, 0), stages, 0, 0, 0, false);
  EXPECT_EQ(wide[15], 0x23);
  EXPECT_EQ(wide[54], 0x01);
}

TEST(MouseSettingsBlock, ProgramEffectsAreSentAsEffectZeroAndReceiversTakeTheSpeedItself) {
  // Effects 9, 10, 12 and 200 are all written as 0, while 8 passes through unchanged.
  for (int effect : {9, 10, 12, 200}) {
    EXPECT_EQ(EncodeMouseSettings(Light(static_cast<uint8_t>(effect), 0), {}, 0, 0, 0, false)[1], 0) << effect;
  }
  EXPECT_EQ(EncodeMouseSettings(Light(8, 0), {}, 0, 0, 0, false)[1], 8);
  // With the last argument true, the speed byte is the level itself, 1, not the inverted 4 − 1 =
  // 3.
  EXPECT_EQ(EncodeMouseSettings(Light(1, 1), {}, 0, 0, 0, true)[3], 1);
}

TEST(MouseSettingsBlock, ReadBackTakesOverLightStageAndRateButNotTheDirection) {
  std::vector<uint8_t> block(kMouseSettingsReadSize, 0);
  block[1] = 5;
  block[2] = 2;
  block[3] = 3;  // speed level 1
  block[4] = 1;
  block[6] = 0xFF;
  block[9] = 7;
  block[14] = 4;
  block[23] = 6;
  LightSetting current = Light(0, 0);
  current.fx = 0;
  // fx keeps current's 0 although byte 4 is 1; byte 9 goes to reserved[0], and stored speed 3
  // becomes level 1.
  const MouseSettingsReadBack back = DecodeMouseSettings(block, current);
  EXPECT_EQ(back.light.selectItem, 5);
  EXPECT_EQ(back.light.light, 2);
  EXPECT_EQ(back.light.speed, 1);
  EXPECT_EQ(back.light.fx, 0);
  EXPECT_EQ(back.light.red, 0xFF);
  EXPECT_EQ(back.light.reserved[0], 7);
  EXPECT_EQ(back.reportRateIndex, 4);
  EXPECT_EQ(back.activeStage, 6);
}

std::vector<uint8_t> Table(std::initializer_list<KeyFunctionCode> codes) {
  std::vector<uint8_t> bytes;
  // Each code becomes three bytes in a row: type, b1, b2.
  for (const KeyFunctionCode& c : codes) bytes.insert(bytes.end(), {c.type, c.b1, c.b2});
  return bytes;
}

TEST(MouseKeyMap, FirstMatchingEntryWinsAndMissingKeysStayUnmapped) {
  // Entries 1 and 2 hold the same code, so the left-button check shows that the lower index wins;
  // entry 0 matches no page key.
  const auto table = Table({{0x12, 0x00, 0x01}, {0x10, 0x01, 0x00}, {0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}});
  const auto map = BuildMouseKeyMap(table, 4);
  ASSERT_EQ(map.size(), kMousePageKeyCount);
  EXPECT_EQ(map[0], 1);  // left button: the first of the two entries
  EXPECT_EQ(map[1], 3);
  for (size_t key = 2; key < kMousePageKeyCount; ++key) EXPECT_EQ(map[key], kUnmappedKey) << key;

  // An entry count beyond the bytes read is cut to them, never read past.
  EXPECT_EQ(BuildMouseKeyMap(table, 170)[1], 3);
}

TEST(MouseKeyTable, OnlyMappedPageKeysAreRewritten) {
  const auto table = SimMouse::FactoryKeyTable();
  const auto map = BuildMouseKeyMap(table, table.size() / 3);
  std::vector<KeyAssignment> keys(kMousePageKeyCount);
  for (size_t i = 0; i < keys.size(); ++i) keys[i].current = MousePageKeyFactoryCodes()[i];
  keys[0].current = {0x20, 0x01, 0x06};  // left button becomes Ctrl+C

  // The image is zero-padded to 512 bytes and differs from the table read only in the left
  // button's three bytes.
  const auto image = BuildMouseKeyTableImage(table, map, keys);
  ASSERT_EQ(image.size(), 512u);
  std::vector<uint8_t> expected = table;
  expected[3u * map[0]] = 0x20;
  expected[3u * map[0] + 1] = 0x01;
  expected[3u * map[0] + 2] = 0x06;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin()));
  EXPECT_TRUE(std::all_of(image.begin() + static_cast<long>(table.size()), image.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST(EventImage, LaysOutHeaderOffsetsAndRecords) {
  const MacroEvent press{true, 0x04, 10, 0x1234};
  const MacroEvent release{false, 0x04, 10, 0x1170};

  const auto image = BuildEventImage(std::vector<std::vector<MacroEvent>>{{press}, {press, release}});
  const std::vector<size_t> counts = {1, 2};
  ASSERT_EQ(image.size(), EventImageSize(counts));
  // 16 header bytes, 6 per macro and 4 per event: 16 + 12 + 12 = 40, which the header also stores
  // in bytes 2 and 3.
  EXPECT_EQ(image.size(), 16u + 6 * 2 + 4 * 3);
  EXPECT_EQ(image[0], 0xAA);
  EXPECT_EQ(image[1], 0x55);
  EXPECT_EQ(image[2] | image[3] << 8, 40);
  EXPECT_EQ(image[4] | image[5] << 8, 2);
  EXPECT_EQ(image[16] | image[17] << 8, 20);  // first entry after the two offsets
  EXPECT_EQ(image[18] | image[19] << 8, 28);  // 20 + 4 + 4
  EXPECT_EQ(image[20], 1);
  EXPECT_EQ(image[28], 2);
  // 0x70 is the low byte of the release's 0x1170, at 28 + 4 + 4 = 36, where the second macro's
  // second record begins.
  EXPECT_EQ(image[36], 0x70);
}

TEST(EventImage, ExcessOverTheMacroMemory) {
  // Four 128-byte units give 512 bytes: 1000 is 488 over and 488 / 4 + 1 = 123, 513 is 1 over and
  // 0 + 1 = 1, and 512 fits exactly.
  EXPECT_EQ(MacroMemoryExcess(1000, 4), 123u);
  EXPECT_EQ(MacroMemoryExcess(512, 4), 0u);
  EXPECT_EQ(MacroMemoryExcess(513, 4), 1u);
}

// The settings block through the channel lands where the mouse keeps profile 0.
TEST(MouseProtocolOnSimulator, SettingsBlockRoundTripsThroughTheMouse) {
  auto sim = std::make_shared<SimHidBackend>();
  auto mouse = std::make_shared<SimMouse>();
  sim->Plug(mouse, "mouse0");
  ReportChannel channel(sim);
  ASSERT_TRUE(channel.Open(MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, 1, 4)));
  std::vector<DpiStage> stages(6);
  stages[5].dpiX = 60;
  // Stage 5 with index 60 should land at byte 15 + 5 = 20 of profile 0.
  const auto block = EncodeMouseSettings(Light(2, 4), stages, 5, 3, 0, false);
  // Address 0 puts the block in profile 0, which ProfileBlock(0) reads directly.
  ASSERT_EQ(channel.CmdWriteBlock(block.data(), block.size(), 0), kResultOk);
  std::vector<uint8_t> back(kMouseSettingsReadSize);
  ASSERT_EQ(channel.CmdReadBlock(back.data(), back.size(), 0), kResultOk);
  const MouseSettingsReadBack read = DecodeMouseSettings(back, LightSetting{});
  EXPECT_EQ(read.light.selectItem, 2);
  EXPECT_EQ(read.light.speed, 4);
  EXPECT_EQ(read.activeStage, 5);
  EXPECT_EQ(read.reportRateIndex, 3);
  EXPECT_EQ(mouse->ProfileBlock(0)[20], 60);
}

}  // namespace
}  // namespace vantor
