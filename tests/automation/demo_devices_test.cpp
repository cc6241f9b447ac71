// The demo devices: plugging by kind, the same device back after a replug, and the memory
// regions scripts read.

#include "automation/demo_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "sim/demo.h"
#include "sim/sim_headset.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "transport/device_identity.h"
#include "transport/report_channel.h"

namespace vantor {
namespace {

// The paths the device watcher would find for a node.
size_t PathsOf(SimHidBackend& backend, std::string_view name) {
  std::vector<std::string> paths;
  backend.Enumerate(paths);
  const std::string prefix = std::string(kSimPathPrefix) + std::string(name) + "#";
  return static_cast<size_t>(std::count_if(paths.begin(), paths.end(), [&](const std::string& p) { return p.starts_with(prefix); }));
}

// A fresh DemoDevices starts with all four kinds plugged, and each accessor hands back the very
// object the backend holds under that kind's node name.
TEST(DemoDevices, StartWithEveryDevicePlugged) {
  DemoDevices demo;
  EXPECT_TRUE(demo.IsPlugged("mouse"));
  EXPECT_TRUE(demo.IsPlugged("pad"));
  EXPECT_TRUE(demo.IsPlugged("headset"));
  EXPECT_TRUE(demo.IsPlugged("keyboard"));
  // DeviceAs looks the node up by name, so the pointer comparison shows that the backend and
  // DemoDevices share one object rather than two copies of the model.
  EXPECT_EQ(demo.Backend()->DeviceAs<SimMouse>(kDemoMouseName), demo.Mouse());
  EXPECT_EQ(demo.Backend()->DeviceAs<SimMousePad>(kDemoPadName), demo.Pad());
  EXPECT_EQ(demo.Backend()->DeviceAs<SimHeadset>(kDemoHeadsetName), demo.Headset());
  EXPECT_EQ(demo.Backend()->DeviceAs<SimKeyboard>(kDemoKeyboardName), demo.Keyboard());
  // The mouse and pad are only required to expose at least one path, while the headset and
  // keyboard counts are pinned exactly.
  EXPECT_GT(PathsOf(*demo.Backend(), kDemoMouseName), 0u);
  EXPECT_GT(PathsOf(*demo.Backend(), kDemoPadName), 0u);
  // The headset is one interface with one collection.
  EXPECT_EQ(PathsOf(*demo.Backend(), kDemoHeadsetName), 1u);
  // The keyboard: a boot keyboard and the four collections of interface 1.
  EXPECT_EQ(PathsOf(*demo.Backend(), kDemoKeyboardName), 5u);
}

// State is changed in two different memories, the mouse's active profile and one pad profile
// block, so that the replug is shown to keep both.
TEST(DemoDevices, AReplugBringsBackTheSameDeviceWithItsMemory) {
  DemoDevices demo;
  // The count is taken while the mouse is plugged, so that after the replug the same number of
  // paths must come back.
  const size_t mousePaths = PathsOf(*demo.Backend(), kDemoMouseName);
  ASSERT_TRUE(demo.Mouse()->SetActiveProfile(2));
  // The local block is edited and then written back through SetProfileBlock. Only that write
  // reaches the pad's memory.
  SimMousePad::Block block = demo.Pad()->ProfileBlock(4);
  block[6] = 0x42;
  ASSERT_TRUE(demo.Pad()->SetProfileBlock(4, block));

  ASSERT_TRUE(demo.Unplug("mouse"));
  EXPECT_FALSE(demo.IsPlugged("mouse"));
  EXPECT_TRUE(demo.IsPlugged("pad"));  // only the one asked for
  // The backend no longer knows the node and exposes no paths for it. Region still answers,
  // because it reads the model that DemoDevices keeps while the device is out.
  EXPECT_EQ(demo.Backend()->Device(kDemoMouseName), nullptr);
  EXPECT_EQ(PathsOf(*demo.Backend(), kDemoMouseName), 0u);
  // Out of the computer the mouse still holds what it held.
  EXPECT_EQ(demo.Region("mouse", "settings")->at(0), 2);

  // Plug puts back the same object: the accessor and the backend agree again, and profile 2 set
  // before the unplug is still active.
  ASSERT_TRUE(demo.Plug("mouse"));
  EXPECT_EQ(demo.Backend()->DeviceAs<SimMouse>(kDemoMouseName), demo.Mouse());
  EXPECT_EQ(PathsOf(*demo.Backend(), kDemoMouseName), mousePaths);
  EXPECT_EQ(demo.Mouse()->ActiveProfile(), 2);

  ASSERT_TRUE(demo.Unplug("pad"));
  ASSERT_TRUE(demo.Plug("pad"));
  EXPECT_EQ(demo.Backend()->DeviceAs<SimMousePad>(kDemoPadName), demo.Pad());
  EXPECT_EQ(demo.Pad()->ProfileBlock(4)[6], 0x42);
}

// Each refusal returns false without changing what is plugged. After the pad is unplugged, a
// second Unplug of it fails as well.
TEST(DemoDevices, RefusesUnknownKindsAndPlugsThatChangeNothing) {
  DemoDevices demo;
  EXPECT_FALSE(demo.Plug("mouse"));  // plugged already
  EXPECT_FALSE(demo.Plug("receiver"));
  EXPECT_FALSE(demo.Unplug("receiver"));
  // Plug, Unplug and IsPlugged take a kind such as "mouse", never a node name such as "mouse0".
  EXPECT_FALSE(demo.Unplug("mouse0"));  // kinds, not node names
  EXPECT_FALSE(demo.IsPlugged("receiver"));
  ASSERT_TRUE(demo.Unplug("pad"));
  EXPECT_FALSE(demo.Unplug("pad"));
  // Nodes keeps the remaining nodes in their original order once the pad is removed.
  EXPECT_EQ(demo.Backend()->Nodes(), (std::vector<std::string>{"sim:/mouse0", "sim:/headset0", "sim:/keyboard0"}));
  // Kind and region names are matched case-sensitively.
  EXPECT_FALSE(DemoDevices::IsKind("Mouse"));
  EXPECT_TRUE(DemoDevices::IsKind("pad"));
  EXPECT_FALSE(DemoDevices::IsRegion("flash"));
  EXPECT_TRUE(DemoDevices::IsRegion("keytable"));
}

// One row per kind and region pair, with the expected byte count of that memory.
struct RegionCase {
  const char* kind;
  const char* region;
  std::optional<size_t> size;  // nullopt: the kind has no such memory
};

class DemoRegionTest : public ::testing::TestWithParam<RegionCase> {};

// Region must be empty exactly when the row expects no such memory. The size is compared only when
// both sides have a value.
TEST_P(DemoRegionTest, HasTheDocumentedSize) {
  DemoDevices demo;
  const auto bytes = demo.Region(GetParam().kind, GetParam().region);
  ASSERT_EQ(bytes.has_value(), GetParam().size.has_value());
  if (bytes) {
    EXPECT_EQ(bytes->size(), *GetParam().size);
  }
}

// The rows cover every region of each kind, and also regions a kind lacks, an unknown region, an
// unknown kind and a node name given in place of a kind.
INSTANTIATE_TEST_SUITE_P(
    DemoRegions, DemoRegionTest,
    ::testing::Values(RegionCase{"mouse", "settings", 640}, RegionCase{"mouse", "info", 34},
                      RegionCase{"mouse", "keytable", 36}, RegionCase{"mouse", "macros", 2048},
                      RegionCase{"mouse", "recoil", 4096}, RegionCase{"mouse", "leds", 21},
                      RegionCase{"mouse", "status", 6}, RegionCase{"pad", "settings", 105},
                      RegionCase{"pad", "info", 34}, RegionCase{"pad", "keytable", std::nullopt},
                      RegionCase{"pad", "macros", std::nullopt}, RegionCase{"pad", "recoil", std::nullopt},
                      RegionCase{"pad", "leds", 45}, RegionCase{"pad", "status", 6},
                      RegionCase{"pad", "leds2", std::nullopt}, RegionCase{"headset", "settings", 105},
                      RegionCase{"headset", "leds", 39}, RegionCase{"headset", "leds2", 39},
                      RegionCase{"headset", "keytable", std::nullopt}, RegionCase{"headset", "recoil", std::nullopt},
                      RegionCase{"keyboard", "settings", 125}, RegionCase{"keyboard", "info", 34},
                      RegionCase{"keyboard", "keytable", 384}, RegionCase{"keyboard", "macros", 4096},
                      RegionCase{"keyboard", "leds", 384}, RegionCase{"keyboard", "ledpos", 128},
                      RegionCase{"keyboard", "colours", 1920}, RegionCase{"keyboard", "startlight", 1},
                      RegionCase{"keyboard", "status", 6}, RegionCase{"keyboard", "recoil", std::nullopt},
                      RegionCase{"keyboard", "leds2", std::nullopt}, RegionCase{"mouse", "ledpos", std::nullopt},
                      RegionCase{"pad", "colours", std::nullopt}, RegionCase{"headset", "startlight", std::nullopt},
                      RegionCase{"mouse", "flash", std::nullopt}, RegionCase{"receiver", "info", std::nullopt},
                      RegionCase{"mouse0", "settings", std::nullopt}),
    [](const ::testing::TestParamInfo<RegionCase>& tc) {
      // Builds names such as "mouse_settings". Any '-' is turned into '_' because gtest only
      // accepts letters, digits and underscores in parameter names.
      std::string name = std::string(tc.param.kind) + "_" + tc.param.region;
      std::replace(name.begin(), name.end(), '-', '_');
      return name;
    });

TEST(DemoDevices, RegionsShowTheModelsMemoryAtTheDocumentedOffsets) {
  DemoDevices demo;
  // Untouched regions equal the models' factory contents.
  EXPECT_EQ(*demo.Region("mouse", "settings"), SimMouse::FactorySettings());
  EXPECT_EQ(*demo.Region("mouse", "keytable"), SimMouse::FactoryKeyTable());
  const auto padInfo = SimMousePad::FactoryInfoBlock();
  EXPECT_EQ(*demo.Region("pad", "info"), std::vector<uint8_t>(padInfo.begin(), padInfo.end()));

  // The pad's blocks follow one another, 21 bytes each.
  for (size_t p = 0; p < SimMousePad::kProfileCount; ++p) {
    // Profile p gets 0xA0 + p in its last byte, for example 0xA2 for profile 2, so each block can
    // be told apart.
    SimMousePad::Block block = demo.Pad()->ProfileBlock(p);
    block[20] = static_cast<uint8_t>(0xA0 + p);
    ASSERT_TRUE(demo.Pad()->SetProfileBlock(p, block));
  }
  // With 21-byte blocks, byte 20 of profile p sits at p * 21 + 20. Profile 4 lands at 104, the
  // last of the region's 105 bytes. Byte 6 must still match the factory block, which shows that
  // the writes stayed inside their blocks.
  const std::vector<uint8_t> pad = *demo.Region("pad", "settings");
  for (size_t p = 0; p < SimMousePad::kProfileCount; ++p) {
    EXPECT_EQ(pad[p * 21 + 20], 0xA0 + p) << "profile " << p;
    EXPECT_EQ(pad[p * 21 + 6], SimMousePad::FactoryBlock(p)[6]) << "profile " << p;
  }

  // Only three bytes are written, yet the region keeps its full size, and the byte after them
  // reads 0.
  ASSERT_TRUE(demo.Mouse()->SetRecoilMemory(std::vector<uint8_t>{1, 2, 3}));
  const std::vector<uint8_t> recoil = *demo.Region("mouse", "recoil");
  EXPECT_EQ(std::vector<uint8_t>(recoil.begin(), recoil.begin() + 4), (std::vector<uint8_t>{1, 2, 3, 0}));
  ASSERT_TRUE(demo.Mouse()->SetMacroMemory(std::vector<uint8_t>{9}));
  EXPECT_EQ(demo.Region("mouse", "macros")->front(), 9);
  // Setting the pad's status record leaves the mouse's own record, led by 100, unchanged.
  demo.Pad()->SetStatusRecord({55, 2, 0, 0, 0, 7});
  EXPECT_EQ(*demo.Region("pad", "status"), (std::vector<uint8_t>{55, 2, 0, 0, 0, 7}));
  EXPECT_EQ(*demo.Region("mouse", "status"), (std::vector<uint8_t>{100, 0, 0, 0, 0, 0}));  // each its own
  // The key table follows information block byte 5.
  ASSERT_TRUE(demo.Mouse()->SetKeyTable(std::vector<uint8_t>{0x10, 0x01, 0x00}));
  EXPECT_EQ(demo.Region("mouse", "keytable")->size(), 3u);
  EXPECT_EQ(demo.Region("mouse", "info")->at(5), 1);
}

TEST(DemoDevices, KeyboardRegionsFollowItsCommands) {
  DemoDevices demo;
  auto channel = std::make_unique<ReportChannel>(demo.Backend());
  // Commands sent on this channel change the keyboard model, and the regions read that model back.
  ASSERT_TRUE(channel->Open(MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4)));
  // Settings: profile x 25 + byte.
  const std::array<uint8_t, 2> effectAndBrightness = {7, 3};
  // Two bytes are written at offset 2 * 25 + 1 = 51, the second byte of profile 2's 25-byte
  // settings, so they land at 51 and 52.
  ASSERT_EQ(channel->CmdWriteBlock(effectAndBrightness.data(), 2, 2 * 25 + 1), kResultOk);
  const std::vector<uint8_t> settings = *demo.Region("keyboard", "settings");
  EXPECT_EQ(settings[2 * 25 + 1], 7);
  EXPECT_EQ(settings[2 * 25 + 2], 3);
  // Colours: group x 3 x entries + position.
  const std::array<uint8_t, 3> green = {0, 255, 0};
  // Group 4 starts at 4 * 3 * 128 = 1536. The green byte is the second of the three, at 1537. Five
  // such 384-byte groups make up the 1920-byte colours region.
  ASSERT_EQ(channel->CmdWriteIndexed(green.data(), 3, 4, 3 * SimKeyboard::kFactoryKeyEntries), kResultOk);
  EXPECT_EQ(demo.Region("keyboard", "colours")->at(4 * 3 * 128 + 1), 255);
  EXPECT_EQ(*demo.Region("keyboard", "ledpos"), SimKeyboard::FactoryLedPositions());
  // The start-lighting count stops at 255.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(channel->CmdCommand1C(), kResultOk);
  EXPECT_EQ(demo.Keyboard()->StartLightingCount(), 256u);
  EXPECT_EQ(*demo.Region("keyboard", "startlight"), std::vector<uint8_t>{255});
}

// Only the keyboard has keys that report, and only for entries its key table has.
TEST(DemoDevices, PressKeyReachesTheKeyboardsConsumerControl) {
  DemoDevices demo;
  // Opens the keyboard's consumer-control collection for reading, so the reports that PressKey
  // sends can be read back.
  auto events = demo.Backend()->Open(
      MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 3),
      HidAccess{true, true, true, false});
  ASSERT_NE(events, nullptr);
  // A press and then a release of entry 17 (0x11). Each one yields two reports with report id 3:
  // one carrying the entry and a second with both data bytes zero.
  EXPECT_TRUE(demo.PressKey("keyboard", 17, true));
  EXPECT_TRUE(demo.PressKey("keyboard", 17, false));
  std::vector<uint8_t> report;
  const std::vector<std::vector<uint8_t>> expected = {{3, 0x11, 0x05}, {3, 0, 0}, {3, 0x11, 0x06}, {3, 0, 0}};
  for (const auto& want : expected) {
    // A timeout of 0 reads only reports already queued, so all four must have been sent by the
    // time PressKey returned.
    ASSERT_EQ(events->Read(report, 0), HidIoStatus::Ok);
    EXPECT_EQ(report, want);
  }
  // kFactoryKeyEntries is one past the last entry, so the press is refused. The mouse has no
  // reporting keys, and an unplugged keyboard reports nothing.
  EXPECT_FALSE(demo.PressKey("keyboard", SimKeyboard::kFactoryKeyEntries, true));
  EXPECT_FALSE(demo.PressKey("mouse", 0, true));
  ASSERT_TRUE(demo.Unplug("keyboard"));
  EXPECT_FALSE(demo.PressKey("keyboard", 0, true));
}

struct FaultCase {
  const char* mode;
  std::optional<int> n;
  std::optional<SimMisbehaviour> fault;  // nullopt: refused
};

TEST(DemoDevices, FaultModesMapToTheSimulatorsMisbehaviour) {
  // When no number is given, no-answer and status-fe last for every request (kSimAlways), slow
  // uses kDefaultSlowAnswerMs, and unplug-mid unplugs after one request. "none" with a number, a
  // count of 0 and an unknown mode are refused with nullopt.
  const FaultCase cases[] = {
      {"none", std::nullopt, SimMisbehaviour{}},
      {"none", 2, std::nullopt},
      {"no-answer", 3, SimMisbehaviour{.noAnswer = 3}},
      {"no-answer", std::nullopt, SimMisbehaviour{.noAnswer = kSimAlways}},
      {"stale", 1, SimMisbehaviour{.staleAnswer = 1}},
      {"status-ff", 2, SimMisbehaviour{.errorStatus = 2, .status = kStatusErrorFF}},
      {"status-fe", std::nullopt, SimMisbehaviour{.errorStatus = kSimAlways, .status = kStatusErrorFE}},
      {"slow", 250, SimMisbehaviour{.answerDelayMs = 250}},
      {"slow", std::nullopt, SimMisbehaviour{.answerDelayMs = DemoDevices::kDefaultSlowAnswerMs}},
      {"unplug-mid", 4, SimMisbehaviour{.unplugAfter = 4}},
      {"unplug-mid", std::nullopt, SimMisbehaviour{.unplugAfter = 1}},
      {"short", 5, SimMisbehaviour{.wrongLength = 5}},
      {"stale", 0, std::nullopt},
      {"explode", 1, std::nullopt},
  };
  for (const FaultCase& c : cases) {
    // An absent number is printed as -1 in the failure message, so it can be told apart from a
    // given count.
    EXPECT_EQ(DemoDevices::FaultOf(c.mode, c.n), c.fault) << c.mode << " " << c.n.value_or(-1);
  }
  // Every mode a script may name is one FaultOf knows.
  for (std::string_view mode : DemoDevices::kFaultModes) EXPECT_TRUE(DemoDevices::FaultOf(mode, std::nullopt)) << mode;
}

// A fault reaches the device's answers: a refusal for the requests it counts, and a device that
// pulls itself out in the middle of a transfer and can be plugged back.
TEST(DemoDevices, AFaultHitsTheDevicesNextRequests) {
  DemoDevices demo;
  auto channel = std::make_unique<ReportChannel>(demo.Backend());
  const std::string path = MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4);
  ASSERT_TRUE(channel->Open(path));
  // Sets status-fe for one request: the first command returns the FE result and the next one
  // succeeds again.
  ASSERT_TRUE(demo.SetFault("keyboard", *DemoDevices::FaultOf("status-fe", 1)));
  EXPECT_EQ(channel->CmdCommand1C(), kResultStatusFE);
  EXPECT_EQ(channel->CmdCommand1C(), kResultOk);

  // Unplug-mid with its default of 1 fails the very next command and takes the keyboard out, after
  // which it can be plugged back. SetFault refuses an unknown kind.
  ASSERT_TRUE(demo.SetFault("keyboard", *DemoDevices::FaultOf("unplug-mid", std::nullopt)));
  EXPECT_NE(channel->CmdCommand1C(), kResultOk);
  EXPECT_FALSE(demo.IsPlugged("keyboard"));
  EXPECT_TRUE(demo.Plug("keyboard"));
  EXPECT_FALSE(demo.SetFault("receiver", SimMisbehaviour{}));
}

}  // namespace
}  // namespace vantor
