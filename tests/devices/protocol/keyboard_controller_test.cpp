/*
 * Drives KeyboardController against a simulated keyboard, plugged into SimHidBackend and reached
 * through an opened ReportChannel. The tests cover reading the key and position tables, writing
 * and reading profile settings, writing macros and custom colours, and calls made with the channel
 * closed. Each test clears the keyboard's request log just before the step under test, then
 * compares the command sequence or raw request bytes. Faults are injected through the simulator's
 * setters and reset after each case.
 */
#include "devices/protocol/keyboard_controller.h"

#include <gtest/gtest.h>

#include <functional>

#include "devices/protocol/mouse_protocol.h"
#include "sim/sim_backend.h"
#include "sim/sim_keyboard.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

constexpr size_t kEntries = SimKeyboard::kFactoryKeyEntries;

// The simulated keyboard on an opened channel and a controller.
class KeyboardControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim->Plug(keyboard, "keyboard0");
    ASSERT_TRUE(channel.Open(
        MakeInterfacePath("sim:/keyboard0", MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4)));
  }

  // The command byte of every request since the log was cleared (chunks of one transfer as one).
  std::vector<int> Commands() const {
    std::vector<int> codes;
    for (const Report& r : keyboard->RequestLog()) {
      // Byte 3 is the command. A run of equal commands counts once, but 0x00 to 0x02 are always
      // kept, so 01 07 07 07 02 reads as 01 07 02.
      if (codes.empty() || codes.back() != r[3] || r[3] <= 0x02) codes.push_back(r[3]);
    }
    return codes;
  }

  // Declaration order ensures the backend and keyboard exist before the channel and controller
  // that use them.
  std::shared_ptr<SimHidBackend> sim = std::make_shared<SimHidBackend>();
  std::shared_ptr<SimKeyboard> keyboard = std::make_shared<SimKeyboard>();
  ReportChannel channel{sim};
  KeyboardController controller{channel};
};

TEST_F(KeyboardControllerTest, ReadyReadsTheKeyTableAndTheLedPositions) {
  keyboard->ClearRequestLog();
  ASSERT_TRUE(controller.ReadDeviceTables());
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x03, 0x07, 0x1B, 0x02}));
  // The last bulk transfer is three bytes for each entry.
  EXPECT_EQ(channel.BulkLength(), 3 * kEntries);
  EXPECT_EQ(controller.KeyTableImage(), keyboard->KeyTable());
  EXPECT_EQ(controller.LedPositions(), keyboard->LedPositions());
  EXPECT_EQ(controller.Maps().b.size(), kEntries);
}

// A sequence that stops on a fault still ends what it began; the tables and maps stay as they were.
TEST_F(KeyboardControllerTest, EveryBegunReadyIsEndedWhateverStopsIt) {
  ASSERT_TRUE(controller.ReadDeviceTables());
  const KeyboardKeyMaps maps = controller.Maps();
  struct Case {
    const char* name;
    std::function<void()> fault;
    std::vector<int> commands;
  };
  // startAfter is the number of requests let through before the fault. With 1, the 0x03 request
  // fails; with 2, the 0x07 read fails; with 2 + 7, the fault falls on 0x1B. An entry count of 171
  // in info byte 5 stops the read before 0x07. In every case 0x02 is still sent.
  const Case cases[] = {
      {"information refused", [&] { keyboard->SetMisbehaviour({.errorStatus = 1, .startAfter = 1}); }, {0x01, 0x03, 0x02}},
      {"key table refused", [&] { keyboard->SetMisbehaviour({.errorStatus = 1, .startAfter = 2}); },
       {0x01, 0x03, 0x07, 0x02}},
      {"positions not answered", [&] { keyboard->SetMisbehaviour({.noAnswer = 1, .startAfter = 2 + 7}); },
       {0x01, 0x03, 0x07, 0x1B, 0x02}},
      {"171 entries",
       [&] {
         auto info = keyboard->InfoBlock();
         info[5] = 171;
         keyboard->SetInfoBlock(info);
       },
       {0x01, 0x03, 0x02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard->ClearRequestLog();
    c.fault();
    EXPECT_FALSE(controller.ReadDeviceTables());
    // Faults are cleared before the checks so the next case starts from a keyboard that answers
    // normally.
    keyboard->SetMisbehaviour({});
    keyboard->SetInfoBlock(SimKeyboard::FactoryInfoBlock());
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(controller.Maps().a, maps.a);
    EXPECT_EQ(controller.Maps().b, maps.b);
  }
}

TEST_F(KeyboardControllerTest, SettingsGoToTheProfilesPlaceAndComeBackFromTheActiveOne) {
  LightSetting light;
  light.selectItem = 19;
  light.speed = 4;
  KeyboardSystemSettings system;
  system.pollingRate = 2;
  keyboard->ClearRequestLog();
  // Profile 2 gets the encoder's block for byte 0 = 0, sent as one 0x06 transfer.
  EXPECT_EQ(controller.WriteSettings(light, system, 2, 0), 1);
  EXPECT_EQ(Commands(), (std::vector<int>{0x01, 0x06, 0x02}));
  EXPECT_EQ(keyboard->ProfileBlock(2), EncodeKeyboardSettings(light, system, 0));

  ASSERT_TRUE(keyboard->SetActiveProfile(2));
  keyboard->ClearRequestLog();
  // Fields the block does not carry come from the defaults passed in, so the report rate reads
  // back 0 although 2 was written.
  const auto read = controller.ReadActiveSettings(LightSetting{}, KeyboardSystemSettings{});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->light.selectItem, 19);
  EXPECT_EQ(read->light.speed, 4);
  EXPECT_EQ(read->system.pollingRate, 0);  // never taken over
  const std::vector<Report> log = keyboard->RequestLog();
  ASSERT_EQ(log.size(), 2u);
  // The profile 2 block is read at offset 2 x 25 = 50.
  EXPECT_EQ(log[1][5] | log[1][6] << 8, 50);
}

TEST_F(KeyboardControllerTest, WithTheChannelClosedNothingIsSent) {
  ASSERT_TRUE(controller.ReadDeviceTables());
  channel.Close();
  keyboard->ClearRequestLog();
  EXPECT_FALSE(controller.ReadDeviceTables());
  EXPECT_FALSE(controller.ReadActiveSettings({}, {}));
  // None of these calls reaches the keyboard. The return codes are simply those this test expects.
  EXPECT_EQ(controller.WriteSettings({}, {}, 0, 0), 1);
  EXPECT_EQ(controller.WriteKeyTable(0, {}), 0);
  EXPECT_EQ(controller.WriteMacros({}), 0);
  EXPECT_FALSE(controller.StreamFrame(std::vector<LedColor>(126)));
  EXPECT_TRUE(keyboard->RequestLog().empty());
}

TEST_F(KeyboardControllerTest, MacrosGoAsTheMouseImageOrNotAtAllWhenTooMany) {
  const std::vector<std::vector<MacroEvent>> fits{{MacroEvent{true, 4, 10, 5}, MacroEvent{false, 4, 10, 5}}};
  keyboard->ClearRequestLog();
  EXPECT_EQ(controller.WriteMacros(fits), 0);
  // The image ends up at the start of the keyboard's macro memory.
  EXPECT_EQ(Commands(), (std::vector<int>{0x03, 0x01, 0x15, 0x02}));
  const std::vector<uint8_t> image = BuildEventImage(fits);
  const std::vector<uint8_t> memory = keyboard->MacroMemory();
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(image.size())), image);

  // 4096 bytes of macro memory: 1021 events need 16 + 6 + 4084 bytes, 10 too many.
  const std::vector<std::vector<MacroEvent>> tooMany{std::vector<MacroEvent>(1021)};
  keyboard->ClearRequestLog();
  // The write is refused with 3 after only the 0x03 request.
  EXPECT_EQ(controller.WriteMacros(tooMany), 3);
  EXPECT_EQ(Commands(), (std::vector<int>{0x03}));
}

TEST_F(KeyboardControllerTest, CustomColoursGoToTheirGroup) {
  ASSERT_TRUE(controller.ReadDeviceTables());
  std::vector<LedColor> leds(126);
  leds[0] = {1, 2, 3, 0};  // not scaled: the brightness is the effect's, not the group's
  keyboard->ClearRequestLog();
  // Group 4 starts at 4 x 384 = 1536. Six chunks of 56 bytes and a last one of 48 at 1536 + 336 =
  // 1872 cover the 384 bytes.
  EXPECT_EQ(controller.WriteCustomColours(4, leds), kResultOk);
  const std::vector<Report> log = keyboard->RequestLog();
  ASSERT_EQ(log.size(), 7u);  // 384 bytes, 56 a chunk
  EXPECT_EQ(log[0][3], 0x0B);
  EXPECT_EQ(log[0][5] | log[0][6] << 8, 4 * 384);
  EXPECT_EQ(log[6][5] | log[6][6] << 8, 4 * 384 + 336);
  // LED 0's colour sits three bytes per map B position into the group.
  const size_t at = 4 * 384 + 3u * static_cast<size_t>(controller.Maps().b.at(0));
  const std::vector<uint8_t> colours = keyboard->CustomColours();
  EXPECT_EQ(std::vector<uint8_t>(colours.begin() + static_cast<std::ptrdiff_t>(at), colours.begin() + static_cast<std::ptrdiff_t>(at) + 3),
            (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace vantor
