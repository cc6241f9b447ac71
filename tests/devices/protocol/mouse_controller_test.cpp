/*
 * Drives MouseController against a simulated mouse plugged into a simulated HID backend, and
 * checks each operation by the command bytes the mouse logged and the memory it ended with. The
 * fixture opens one ReportChannel on the mouse. Each test clears the request log just before the
 * calls it checks, so setup traffic is not counted. ReadDeviceTables must succeed before
 * WriteKeyTable sends anything, because the write relies on the key map built by that read. Faults
 * come from SetMisbehaviour, SetInfoBlock, receiver mode and SetOnline, and the table-driven tests
 * undo them before the next case.
 */
#include "devices/protocol/mouse_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

// A macro of n events, presses and releases of one key taking turns.
std::vector<MacroEvent> Macro(int n) {
  std::vector<MacroEvent> events;
  for (int i = 0; i < n; ++i) {
    // Even indices press and odd ones release, so Macro(3) is press, release, press; the last
    // field steps 0, 10, 20.
    events.push_back(MacroEvent{i % 2 == 0, 4, 10, static_cast<uint16_t>(10 * i)});
  }
  return events;
}

// The simulated mouse on an opened channel and a controller.
class MouseControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mouse must be plugged as mouse0 before Open, whose path names sim:/mouse0; ASSERT_TRUE
    // ends the test here if the channel cannot open.
    sim->Plug(mouse, "mouse0");
    ASSERT_TRUE(channel.Open(MakeInterfacePath("sim:/mouse0", MAKER_VENDOR_ID, 0x2210, 1, 4)));
  }

  // The command byte of every request since the log was cleared.
  std::vector<int> Commands() const {
    std::vector<int> codes;
    // Byte 3 of each logged request is its command code, so the 0xAA entries show the online
    // checks that receiver mode adds.
    for (const Report& r : mouse->RequestLog()) codes.push_back(r[3]);
    return codes;
  }

  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimMouse> mouse = std::make_shared<SimMouse>();
  // Members are built in declaration order, so the backend exists before the channel that takes
  // it, and the channel before the controller that holds it.
  ReportChannel channel{sim};
  MouseController controller{channel};
};

TEST_F(MouseControllerTest, ReadyReadsTheKeyTableAndMapsThePageKeys) {
  mouse->ClearRequestLog();
  ASSERT_TRUE(controller.ReadDeviceTables());
  // The fault cases below show that 0x03 fetches the information block and 0x07 the key table; the
  // last code is sent even when the read fails.
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x03, 0x07, 0x02}));
  // The key table comes in one bulk transfer of 3 bytes per entry.
  EXPECT_EQ(channel.BulkLength(), 3 * SimMouse::kFactoryKeyEntries);
  EXPECT_EQ(controller.KeyTableImage(), mouse->KeyTable());
  const auto& table = mouse->KeyTable();
  for (size_t key = 0; key < kMousePageKeyCount; ++key) {
    // Every page key must map to an entry, and the three bytes at 3 × entry must equal that key's
    // factory code; entry 5 would be bytes 15 to 17.
    const uint8_t entry = controller.KeyMap()[key];
    ASSERT_NE(entry, kUnmappedKey) << key;
    EXPECT_EQ((KeyFunctionCode{table[3u * entry], table[3u * entry + 1], table[3u * entry + 2]}),
              MousePageKeyFactoryCodes()[key]);
  }
}

TEST_F(MouseControllerTest, ReadyStopsAtAnEntryCountTheChannelRefuses) {
  auto info = mouse->InfoBlock();
  // 171 entries × 3 bytes gives 513, so 0x07 is never sent.
  info[5] = 171;  // 513 bytes: more than a bulk transfer carries
  mouse->SetInfoBlock(info);
  mouse->ClearRequestLog();
  EXPECT_FALSE(controller.ReadDeviceTables());
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x03, 0x02}));
  // The channel reports 512, not the 513 that the entry count asks for.
  EXPECT_EQ(channel.BulkLength(), 512);
}

// A sequence that stops on a fault still ends what it began, as long as the mouse is there; the
// result stays the one the fault gives.
TEST_F(MouseControllerTest, EveryBegunSequenceIsEndedWhateverStopsIt) {
  struct Case {
    const char* name;
    bool receiver;
    SimMisbehaviour fault;
    std::function<int(MouseController&)> run;
    int result;
    std::vector<int> commands;
  };
  // startAfter counts the requests that pass before the fault: refused(2) lets 0x01 and 0x03
  // through and refuses the key table read.
  auto refused = [](int startAfter) { return SimMisbehaviour{.errorStatus = 1, .startAfter = startAfter}; };
  // In receiver mode each command follows a 0xAA check, so away(4) lets two check-and-command
  // pairs through, and the third check finds the mouse away.
  auto away = [](int startAfter) { return SimMisbehaviour{.outOfReach = kSimAlways, .startAfter = startAfter}; };
  auto ready = [](MouseController& c) { return c.ReadDeviceTables() ? 1 : 0; };
  auto settings = [](MouseController& c) { return c.WriteSettings(LightSetting{}, {}, 0, 0, 0, 0); };
  auto keys = [](MouseController& c) { return c.WriteKeyTable(0, {}); };
  const std::vector<std::vector<MacroEvent>> macros{Macro(2)};
  // Four patterns, and only the first holds an event.
  const std::vector<std::vector<MacroEvent>> patterns{Macro(1), {}, {}, {}};
  const Case cases[] = {
      {"ready: information refused", false, refused(1), ready, 0, {0x01, 0x03, 0x02}},
      {"ready: key table refused", false, refused(2), ready, 0, {0x01, 0x03, 0x07, 0x02}},
      {"ready: key table not answered", false, SimMisbehaviour{.noAnswer = 1, .startAfter = 2}, ready, 0,
       {0x01, 0x03, 0x07, 0x02}},
      {"ready: away before the key table", true, away(4), ready, 0, {0xAA, 0x01, 0xAA, 0x03, 0xAA, 0x02}},
      {"ready: away before the end", true, away(6), ready, 0, {0xAA, 0x01, 0xAA, 0x03, 0xAA, 0x07, 0xAA, 0x02}},
      {"settings: away after begin", true, away(2), settings, 0, {0xAA, 0x01, 0xAA, 0x02}},
      {"keys: away after begin", true, away(4), keys, 0, {0xAA, 0x03, 0xAA, 0x01, 0xAA, 0x02}},
      {"macros: away after begin", true, away(4), [&](MouseController& c) { return c.WriteMacros(macros); }, -1,
       {0xAA, 0x03, 0xAA, 0x01, 0xAA, 0x02}},
      {"recoil: away after begin", true, away(4), [&](MouseController& c) { return c.WriteRecoilData(patterns); }, 0,
       {0xAA, 0x03, 0xAA, 0x01, 0xAA, 0x02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tables are read with receiver mode off and no fault, so each case starts from a
    // controller that has a key map, whatever mode the case then uses.
    channel.SetReceiverMode(false);
    MouseController fresh(channel);
    ASSERT_TRUE(fresh.ReadDeviceTables());
    channel.SetReceiverMode(c.receiver);
    mouse->ClearRequestLog();
    mouse->SetMisbehaviour(c.fault);
    EXPECT_EQ(c.run(fresh), c.result);
    // The fault is cleared before the log check, so it cannot carry into the next case's setup
    // read.
    mouse->SetMisbehaviour({});
    EXPECT_EQ(Commands(), c.commands);
  }
}

// Without the table read at ready the page keys have no entries to go to: writing a table then
// would clear every button of the mouse, the left one too.
TEST_F(MouseControllerTest, AKeyTableNeverReadIsNeverWritten) {
  struct Case {
    const char* name;
    std::function<void()> breakReady;
  };
  const Case cases[] = {
      {"key table refused", [&] { mouse->SetMisbehaviour({.errorStatus = 1, .startAfter = 2}); }},
      {"entry count refused",
       [&] {
         auto info = mouse->InfoBlock();
         info[5] = 171;
         mouse->SetInfoBlock(info);
       }},
  };
  std::vector<KeyAssignment> keys(kMousePageKeyCount);
  // Every page key gets the same non-factory code, so any write at all would change the mouse's
  // table.
  for (size_t i = 0; i < keys.size(); ++i) keys[i].current = {0x30, 0xE9, 0x00};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MouseController fresh(channel);
    c.breakReady();
    EXPECT_FALSE(fresh.ReadDeviceTables());
    // The fault and the info block are restored before the write, so only the controller's failed
    // read can keep the table from being sent.
    mouse->SetMisbehaviour({});
    mouse->SetInfoBlock(SimMouse::FactoryInfoBlock());
    mouse->ClearRequestLog();
    EXPECT_EQ(fresh.WriteKeyTable(0, keys), 0);
    EXPECT_TRUE(Commands().empty());
    // Comparing with the factory table shows that no byte changed, not merely that the log is
    // empty.
    EXPECT_EQ(mouse->KeyTable(), SimMouse::FactoryKeyTable());
  }
}

TEST_F(MouseControllerTest, AFullApplySendsSettingsMacrosAndKeysInOrder) {
  ASSERT_TRUE(controller.ReadDeviceTables());
  const std::vector<std::vector<MacroEvent>> macros{Macro(3), Macro(2)};
  std::vector<KeyAssignment> keys(kMousePageKeyCount);
  for (size_t i = 0; i < keys.size(); ++i) keys[i].current = MousePageKeyFactoryCodes()[i];
  keys[1].current = {0x30, 0xE9, 0x00};  // right button: volume up
  LightSetting light;
  light.selectItem = 4;
  std::vector<DpiStage> stages(5);
  stages[1].dpiX = 8;

  mouse->ClearRequestLog();
  // Settings and the key table return 1 here, and macros return 0.
  EXPECT_EQ(controller.WriteSettings(light, stages, 1, 3, 0, 0), 1);
  EXPECT_EQ(controller.WriteMacros(macros), 0);
  EXPECT_EQ(controller.WriteKeyTable(0, keys), 1);
  // The two 0x06 requests carry the 95 settings bytes, the single 0x15 carries 16 + 12 + 20 = 48
  // macro bytes, and each group ends with 0x02.
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x06, 0x06, 0x02,  // settings: 95 bytes
                                          0x03, 0x01, 0x15, 0x02,  // macros: 16 + 12 + 20 bytes
                                          0x03, 0x01, 0x09, 0x02}));  // key table: 36 bytes
  const auto block = mouse->ProfileBlock(0);
  // WriteSettings with last argument 0 must match an encode with receiver false, byte for byte.
  const auto expected = EncodeMouseSettings(light, stages, 1, 3, 0, false);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block.begin()));
  const auto image = BuildEventImage(macros);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), mouse->MacroMemory().begin()));
  // The right button's entry from the map read at ready shows where the volume code landed.
  const uint8_t entry = controller.KeyMap()[1];
  EXPECT_EQ(mouse->KeyTable()[3u * entry], 0x30);
  EXPECT_EQ(mouse->KeyTable()[3u * entry + 1], 0xE9);
}

TEST_F(MouseControllerTest, MacrosThatDoNotFitAreNotSentAndTheExcessIsReported) {
  ASSERT_TRUE(controller.ReadDeviceTables());
  auto info = mouse->InfoBlock();
  info[6] = 1;  // 128 bytes of macro memory
  mouse->SetInfoBlock(info);
  const std::vector<std::vector<MacroEvent>> big{Macro(40)};  // 16 + 6 + 160 = 182 bytes
  mouse->ClearRequestLog();
  // The excess is (182 − 128) / 4 + 1 = 13 + 1 = 14 in integer division, and only 0x03 goes out
  // before the write stops.
  EXPECT_EQ(controller.WriteMacros(big), (182 - 128) / 4 + 1);
  EXPECT_EQ(Commands(), (std::vector<int>{0x03}));
}

TEST_F(MouseControllerTest, NoMacrosSendNoMacros) {
  mouse->ClearRequestLog();
  EXPECT_EQ(controller.WriteMacros({}), 0);  // the mouse keeps the macros it has
  // An empty list still costs the 0x03 request, but nothing is written after it.
  EXPECT_EQ(Commands(), (std::vector<int>{0x03}));
}

TEST_F(MouseControllerTest, RecoilPatternsGoToTheRecoilMemory) {
  const std::vector<std::vector<MacroEvent>> patterns{{}, {}, {MacroEvent{true, 3, 5, 16}}, {}};
  mouse->ClearRequestLog();
  EXPECT_EQ(controller.WriteRecoilData(patterns), 0);
  EXPECT_EQ(Commands(), (std::vector<int>{0x03, 0x01, 0x17, 0x02}));
  const auto image = mouse->RecoilMemory();
  const auto expected = BuildEventImage(patterns);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin()));
  EXPECT_EQ(image[4], 4);  // four entries
  // 16 + 6 × 4 + 4 = 44: every pattern takes a 6-byte slot, empty ones included, and the one event
  // takes 4.
  EXPECT_EQ(image[2] | image[3] << 8, 16 + 6 * 4 + 4);
}

TEST_F(MouseControllerTest, ReReadTakesTheActiveProfilesBlock) {
  std::vector<uint8_t> block(SimMouse::kProfileBlockSize, 0);
  block[1] = 7;
  block[3] = 1;  // speed level 3
  block[23] = 4;
  ASSERT_TRUE(mouse->SetProfileBlock(2, block));
  ASSERT_TRUE(mouse->SetActiveProfile(2));
  mouse->ClearRequestLog();
  // The controller reads the active profile, here 2, not profile 0, which is where WriteSettings
  // stores.
  auto back = controller.ReadActiveSettings(LightSetting{});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->light.selectItem, 7);
  EXPECT_EQ(back->light.speed, 3);
  EXPECT_EQ(back->activeStage, 4);
  const auto log = mouse->RequestLog();
  ASSERT_EQ(log.size(), 3u);  // one byte, then 100 bytes in two steps
  // Bytes 5 and 6 of the second request hold 256 little-endian, the place profile 2 is read from.
  EXPECT_EQ(log[1][5] | log[1][6] << 8, 256);
}

TEST_F(MouseControllerTest, StatusAndAClosedChannel) {
  mouse->SetStatusRecord({55, 1, 0, 0, 9, 3});
  auto status = controller.PollStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->batteryPercent, 55);
  EXPECT_EQ(status->byte4, 9);
  EXPECT_EQ(status->wireless, 0);

  channel.Close();
  mouse->ClearRequestLog();
  // After Close no call sends anything: PollStatus is empty, WriteSettings returns 1,
  // WriteKeyTable 0 and ReadDeviceTables false.
  EXPECT_FALSE(controller.PollStatus());
  EXPECT_EQ(controller.WriteSettings(LightSetting{}, {}, 0, 0, 0, 0), 1);  // saved, nothing sent
  EXPECT_EQ(controller.WriteKeyTable(0, {}), 0);
  EXPECT_FALSE(controller.ReadDeviceTables());
  EXPECT_TRUE(mouse->RequestLog().empty());
}

TEST_F(MouseControllerTest, AnOfflineMouseBehindAReceiverGetsNothing) {
  channel.SetReceiverMode(true);
  mouse->SetOnline(false);
  mouse->ClearRequestLog();
  EXPECT_FALSE(controller.ReadDeviceTables());
  // Offline behind a receiver, each write returns without its command: settings 0, macros -1 and
  // recoil 0.
  EXPECT_EQ(controller.WriteSettings(LightSetting{}, {}, 0, 0, 0, 0), 0);
  const std::vector<std::vector<MacroEvent>> macros{Macro(2)};
  EXPECT_EQ(controller.WriteMacros(macros), -1);
  EXPECT_EQ(controller.WriteRecoilData(macros), 0);
  for (int code : Commands()) EXPECT_EQ(code, 0xAA);  // only online checks went out

  mouse->SetOnline(true);
  mouse->ClearRequestLog();
  EXPECT_EQ(controller.WriteSettings(LightSetting{}, {}, 0, 0, 0, 0), 1);
  // Back online, a 0xAA check comes before each phase, but the two 0x06 requests go out back to
  // back.
  EXPECT_EQ(Commands(), (std::vector<int>{0xAA, 0x01, 0xAA, 0x06, 0x06, 0xAA, 0x02}));
}

}  // namespace
}  // namespace vantor
