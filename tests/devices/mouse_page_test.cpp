/*
 * Tests the mouse page in two layers: first the pure rules it uses (typed DPI onto slider steps,
 * report-rate fallback, locking the last stage, growing the stage list, key-code text), then the
 * whole page driven inside the main window against a simulated mouse. Page tests plug the mouse,
 * wait until the page is active and its key map is filled, then act through UI notifications or
 * direct page calls. They check four things against each other: the command sequence the mouse
 * logged, the bytes in its settings, profile and macro memory, the profile JSON on disk, and the
 * controls shown. LED stream reports are filtered out of the log first, and several tests inject
 * misbehaviour into the simulated mouse to check what survives a failed exchange.
 */
#include "devices/mouse_page.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/device_option.h"
#include "base/file_io.h"
#include "base/folders.h"
#include "controls/device_key_button.h"
#include "keys_lighting/light_panel.h"
#include "profiles/model/json_file.h"
#include "sim/sim_mouse.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_combo.h"
#include "ui/ui_label.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

// Index of the window's selector item whose page is the mouse page; Page() casts that item's page.
constexpr int kMouseItem = 0;
// Command bytes as they appear at byte 3 of each logged report. LED stream reports arrive whenever
// the light thread sends a frame, so the helpers below drop them before sequences are compared
// exactly.
constexpr uint8_t kBegin = 0x01;
constexpr uint8_t kEnd = 0x02;
constexpr uint8_t kReadInfo = 0x03;
constexpr uint8_t kReadSettings = 0x05;
constexpr uint8_t kWriteSettings = 0x06;
constexpr uint8_t kReadKeyTable = 0x07;
constexpr uint8_t kLedStream = 0x12;
// In receiver mode the page sends this check before its commands, as the receiver-mode tests
// expect.
constexpr uint8_t kOnlineCheck = 0xAA;

// --- Page rules. ---

struct TypedDpiCase {
  // What the user types into a DPI edit box.
  const char* text;
  // Slider index the text must commit to.
  int index;
  // DPI the edit box must show again for that index.
  int shown;
};

// Parameterised over TypedDpiCase so each typed text is reported on its own.
class TypedDpiTest : public ::testing::TestWithParam<TypedDpiCase> {};

// The cases fit steps of 100 from 200 at index 0 up to 5000 at 48, then steps of 200 up to 10000
// at 73. For example, 1650 gives 14 (200 + 14 * 100 = 1600) and 9999 gives 72 (5000 + 24 * 200 =
// 9800). Empty, non-numeric and negative text gives index 0; anything above the top gives 73.
TEST_P(TypedDpiTest, RoundsDownOntoTheSliderSteps) {
  const TypedDpiCase& c = GetParam();
  EXPECT_EQ(DpiIndexFromTypedText(c.text), c.index) << c.text;
  EXPECT_EQ(DpiFromIndex(DpiIndexFromTypedText(c.text)), c.shown) << c.text;
}

// Covers values between steps (5100, 1650, 9999), both ends, out-of-range values, empty and
// non-numeric text, and a number too large for an int.
INSTANTIATE_TEST_SUITE_P(Values, TypedDpiTest,
                         ::testing::Values(TypedDpiCase{"9999", 72, 9800}, TypedDpiCase{"50", 0, 200},
                                           TypedDpiCase{"20000", 73, 10000}, TypedDpiCase{"250", 0, 200},
                                           TypedDpiCase{"5000", 48, 5000}, TypedDpiCase{"5100", 48, 5000},
                                           TypedDpiCase{"5200", 49, 5200}, TypedDpiCase{"1650", 14, 1600},
                                           TypedDpiCase{"", 0, 200}, TypedDpiCase{"abc", 0, 200},
                                           TypedDpiCase{"-300", 0, 200}, TypedDpiCase{"99999999999", 73, 10000}));

// Stored rates 0 to 4 are shown unchanged, matching the five polling_rate_option controls; any
// other value, including negatives, shows option 0.
TEST(MousePageRules, ReportRateOutsideTheOptionsShowsTheFirst) {
  struct Case {
    int stored;
    int shown;
  };
  // 5 and 7 are just past the last option, and -1 is below the first.
  for (const Case& c : {Case{0, 0}, Case{3, 3}, Case{4, 4}, Case{5, 0}, Case{7, 0}, Case{-1, 0}}) {
    EXPECT_EQ(ShownReportRate(c.stored), c.shown) << c.stored;
  }
}

// LastStageToLock gives the index of the only stage switched on, and -1 when two are on or none
// are, so a lone stage cannot be switched off.
TEST(MousePageRules, OnlyTheLastStageSwitchedOnIsLocked) {
  struct Case {
    std::vector<bool> on;
    int locked;
  };
  const Case cases[] = {
      {{true, false, false, false, false, false, false, false}, 0},
      {{false, false, false, false, false, false, false, true}, 7},
      {{true, true, false, false, false, false, false, false}, -1},
      {{false, false, false, false, false, false, false, false}, -1},
  };
  for (const Case& c : cases) {
    // The table takes a fixed array of eight, so the short vectors are copied into a zeroed array
    // and unlisted stages count as off.
    std::array<bool, 8> on{};
    std::copy(c.on.begin(), c.on.end(), on.begin());
    EXPECT_EQ(LastStageToLock(on), c.locked);
  }
}

// StageAt returns a reference into the list. An index past the end first pads the list with
// default DpiStage values, and an index already inside leaves the size as it is.
TEST(MousePageRules, StageAtGrowsTheListWithEmptyStages) {
  std::vector<DpiStage> stages(2);
  stages[1].dpiX = 9;
  // Index 4 on a list of two grows it to five; stages 2 and 3 become default stages and stage 1
  // keeps its value.
  StageAt(stages, 4).dpiX = 30;
  ASSERT_EQ(stages.size(), 5u);
  EXPECT_EQ(stages[1].dpiX, 9);
  EXPECT_EQ(stages[3], DpiStage{});
  EXPECT_EQ(stages[4].dpiX, 30);
  StageAt(stages, 1).dpiX = 10;
  EXPECT_EQ(stages.size(), 5u);
}

// Each byte is shown as 0x followed by two upper-case hex digits, separated by single spaces, with
// zero bytes kept.
TEST(MousePageRules, KeyCodesShowAsHexBytes) {
  EXPECT_EQ(KeyCodeText({0x10, 0x01, 0x00}), "0x10 0x01 0x00");
  EXPECT_EQ(KeyCodeText({0xA0, 0x1B, 0xFF}), "0xA0 0x1B 0xFF");
}

// --- The page over the simulated mouse. ---

std::vector<uint8_t> Commands(const std::vector<Report>& log) {
  // Keeps only byte 3 of each report, the command, and skips LED stream reports.
  std::vector<uint8_t> commands;
  for (const Report& r : log) {
    if (r[3] != kLedStream) commands.push_back(r[3]);
  }
  return commands;
}

// Keeps whole reports for tests that also check length and offset bytes, again without the LED
// stream.
std::vector<Report> WithoutLedStream(const std::vector<Report>& log) {
  std::vector<Report> kept;
  for (const Report& r : log) {
    if (r[3] != kLedStream) kept.push_back(r);
  }
  return kept;
}

// Offset of a report, little-endian from bytes 5 and 6. For example 312 (256 + 56) travels as r[5]
// = 0x38 and r[6] = 0x01.
int Offset(const Report& r) { return r[5] | r[6] << 8; }

// Looks up a language text by id, so the expectations follow the loaded resources and not a fixed
// language.
std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }

// Main window fixture with helpers that reach the mouse page, its controls, the simulated mouse
// and the stored profile.
class MousePageTest : public MainWindowFixture {
 protected:
  // The window with the mouse plugged, its page shown and ready.
  void OpenWithMouse() {
    // The window opens before the mouse is plugged so the page is created by the plug itself.
    Open();
    demo.Plug("mouse");
    // The key map is filled only after the ready reads finish, so waiting on it makes sure the
    // page will not still be talking to the mouse when a test starts its own exchange.
    ASSERT_TRUE(RunUntil([&] { return window->ActivePage() == Page(); }));
    ASSERT_TRUE(RunUntil([&] { return !Page()->KeyMapA().empty(); }));
  }
  CBrevinMouseDevice* Page() {
    // dynamic_cast gives null when the selected item's page is not a mouse page, and some waits
    // check for that before using the result.
    return dynamic_cast<CBrevinMouseDevice*>(window->SelectorItem(kMouseItem)->GetPage());
  }
  SimMouse& Mouse() { return *demo.Mouse(); }
  ui::CSliderUI* Slider(const std::string& name) {
    // The named control is looked up and then asked for its slider interface.
    return static_cast<ui::CSliderUI*>(Control(name.c_str())->GetInterface("Slider"));
  }
  ui::COptionUI* Option(const std::string& name) {
    return static_cast<ui::COptionUI*>(Control(name.c_str())->GetInterface("Option"));
  }
  // Builds the notification a real control would raise and hands it to the window. Because
  // ASSERT_NE returns only from Send, a missing control stops the helper but not the calling test.
  void Send(const char* type, const std::string& name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(name.c_str());
    ASSERT_NE(msg.pSender, nullptr) << name;
    window->Notify(msg);
  }
  // Setting the value alone notifies nothing; "valuechanged" is the release that commits the
  // stage, whereas "movevaluechanged" is only the drag.
  void MoveSlider(int stage, int value) {
    Slider("DPI_slider_" + std::to_string(stage))->SetValue(value);
    Send("valuechanged", "DPI_slider_" + std::to_string(stage));
  }
  // Reads the profile file from disk, so it shows what the page saved and not what it holds in
  // memory.
  Json::Value StoredStages() {
    return JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["DPIStages"]["StageDPIs"];
  }
};

TEST_F(MousePageTest, ReadyReadsTheTablesAndFindsThePageKeys) {
  // Page key 0's code twice (the first counts), keys 0 and 1 swapped, page key 9 missing.
  const std::vector<uint8_t> table{0x10, 0x02, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x04, 0x00,
                                   0x10, 0x10, 0x00, 0x10, 0x08, 0x00, 0x13, 0x03, 0x00, 0x13, 0x01, 0x00,
                                   0x13, 0x02, 0x00, 0xA0, 0x1B, 0x00, 0x55, 0x55, 0x55};
  // The key table is set before the plug so that the ready reads at plug time get this table.
  ASSERT_TRUE(Mouse().SetKeyTable(table));
  Open();
  // The log is cleared after Open, so log[0] is the first request of the ready exchange.
  Mouse().ClearRequestLog();
  demo.Plug("mouse");
  // Page() may still be null right after the plug, so it is checked before the key map is read.
  ASSERT_TRUE(RunUntil([&] { return Page() && !Page()->KeyMapA().empty(); }));

  const std::vector<Report> log = WithoutLedStream(Mouse().RequestLog());
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0][3], kBegin);
  EXPECT_EQ(log[1][3], kReadInfo);
  // The information read asks for 34 bytes.
  EXPECT_EQ(log[1][4], 34);
  EXPECT_EQ(log[2][3], kReadKeyTable);  // 33 bytes: one report
  EXPECT_EQ(log[2][4], 33);
  // A single report at offset 0 holds all 11 entries of three bytes each.
  EXPECT_EQ(Offset(log[2]), 0);
  EXPECT_EQ(log[3][3], kEnd);

  // Entries 0..10 start unmapped; the page keys then take their entries (key 9 stays 126).
  const std::map<int, int> expected{{0, 1}, {1, 0}, {2, 3},  {3, 4},  {4, 5},  {5, 6},
                                    {6, 7}, {7, 8}, {8, 9}, {9, 126}, {10, 126}};
  // Entry 2 only repeats entry 1's code, so no key takes it and keys 2 to 8 land one entry later
  // (entries 3 to 9).
  EXPECT_EQ(Page()->KeyMapA(), expected);
  // Every DPI slider has 73 as its maximum, the top step of the typed-DPI rule.
  for (int n = 0; n < 8; ++n) EXPECT_EQ(Slider("DPI_slider_" + std::to_string(n))->GetMaxValue(), 73) << n;
  // The picture's keys are bound and carry their function until key names exist.
  ASSERT_NE(Page()->GetKeyControl(0), nullptr);
  // Key 0's tooltip carries its function as hex bytes, the same text KeyCodeText makes.
  EXPECT_NE(std::string(Page()->GetKeyControl(0)->GetToolTip().GetData()).find("0x10 0x01 0x00"), std::string::npos);
}

// One release writes the whole settings block of 95 bytes inside begin and end, as 56 bytes at
// offset 0 and then 39 bytes at offset 56.
TEST_F(MousePageTest, ASliderReleaseSendsTheBlockInTwoReports) {
  OpenWithMouse();
  Mouse().ClearRequestLog();
  MoveSlider(1, 30);

  const std::vector<Report> log = WithoutLedStream(Mouse().RequestLog());
  ASSERT_EQ(Commands(log), (std::vector<uint8_t>{kBegin, kWriteSettings, kWriteSettings, kEnd}));
  EXPECT_EQ(log[1][4], 56);
  EXPECT_EQ(Offset(log[1]), 0);
  EXPECT_EQ(log[2][4], 39);
  EXPECT_EQ(Offset(log[2]), 56);
  const std::vector<uint8_t> memory = Mouse().SettingsMemory();
  // Bytes the release did not touch stay as the profile had them; here byte 0 is zero.
  EXPECT_EQ(memory[0], 0);
  // Stage DPI low bytes start at byte 15 and high bytes at byte 54, so stage 1 uses bytes 16 and
  // 55.
  EXPECT_EQ(memory[16], 30);  // stage 1, low byte
  EXPECT_EQ(memory[55], 0);   // stage 1, high byte
  // Index 30 is shown as 200 + 30 * 100 = 3200, while the file stores the index and not the DPI.
  EXPECT_EQ(std::string(Control("DPI_edit_1")->GetText().GetData()), "3200");
  EXPECT_EQ(StoredStages()[1u]["StageDPIX"].asInt(), 30);
}

// A drag shows index 50 as 5000 + 2 * 200 = 5400 but sends nothing and leaves the file unchanged.
TEST_F(MousePageTest, DraggingOnlyShowsThePosition) {
  OpenWithMouse();
  const Json::Value before = StoredStages();
  Mouse().ClearRequestLog();
  Slider("DPI_slider_2")->SetValue(50);
  Send("movevaluechanged", "DPI_slider_2");
  EXPECT_EQ(std::string(Control("DPI_edit_2")->GetText().GetData()), "5400");
  EXPECT_TRUE(Commands(Mouse().RequestLog()).empty());
  EXPECT_EQ(StoredStages(), before);
}

// Losing focus commits the typed text. 9999 rounds down to index 72, which is shown as 9800, moves
// the slider, is stored, and reaches byte 17 (stage 2 low byte).
TEST_F(MousePageTest, TypedDpiIsStoredAsItsIndexAndShownRounded) {
  OpenWithMouse();
  Control("DPI_edit_2")->SetText("9999");
  Send("killfocus", "DPI_edit_2");
  EXPECT_EQ(std::string(Control("DPI_edit_2")->GetText().GetData()), "9800");
  EXPECT_EQ(Slider("DPI_slider_2")->GetValue(), 72);
  EXPECT_EQ(StoredStages()[2u]["StageDPIX"].asInt(), 72);
  EXPECT_EQ(Mouse().SettingsMemory()[17], 72);
}

struct BlockCase {
  // Case name, used as the test name suffix.
  const char* name;
  // Effect stored in the profile's LightInfo.
  uint8_t selectItem;
  // Byte 1 the mouse must receive for it: effects 1 to 8 go out as they are, and 9 or higher go
  // out as 0.
  uint8_t sentEffect;
};

// Page fixture combined with a parameter of effect cases.
class MouseBlockTest : public MousePageTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(MouseBlockTest, KnownProfileGivesKnownBytes) {
  OpenWithMouse();
  // Everything the block does not carry must come out zero, whatever the mouse held.
  ASSERT_TRUE(Mouse().SetProfileBlock(0, std::vector<uint8_t>(128, 0xEE)));
  // A profile of three stages, one with an index beyond one byte, as a document may hold.
  Json::Value root = JsonFile::Read(Page()->GetProfileFile());
  Json::Value& device = root["Device"][0u];
  device["LightInfo"] = Json::Value(Json::objectValue);
  Json::Value& light = device["LightInfo"];
  light["SelectItem"] = GetParam().selectItem;
  light["Light"] = 3;
  light["Speed"] = 1;
  light["Fx"] = 1;
  light["MultiColor"] = 1;
  light["Red"] = 0x11;
  light["Green"] = 0x22;
  light["Blue"] = 0x33;
  light["ZZCCLedMode"] = 0;
  Json::Value stages(Json::arrayValue);
  // Each row is a DPI index followed by a stage colour. Index 0x0123 does not fit in one byte, so
  // it checks the split into low and high bytes.
  const int dpi[3][4] = {{2, 0xFF, 0x00, 0x01}, {73, 0x02, 0x03, 0x04}, {0x0123, 0x05, 0x06, 0x07}};
  for (const auto& d : dpi) {
    Json::Value stage;
    stage["StageActive"] = 1;
    stage["StageXY"] = 0;
    stage["StageDPIX"] = d[0];
    stage["StageDPIY"] = d[0];
    stage["StageColorR"] = d[1];
    stage["StageColorG"] = d[2];
    stage["StageColorB"] = d[3];
    stages.append(stage);
  }
  device["DPIStages"]["StageDPIs"] = stages;
  device["DPIStages"]["StageActive"] = 2;
  device["ReportStages"]["StageActive"] = 4;
  ASSERT_TRUE(JsonFile::Write(Page()->GetProfileFile(), root));
  // LoadProfile must take the edited file, and the three stages must replace the defaults in the
  // list.
  ASSERT_TRUE(Page()->LoadProfile());
  ASSERT_EQ(Page()->GetDpiStageList().size(), 3u);

  // WriteSettings returns 1 when the block reached the mouse.
  EXPECT_EQ(Page()->WriteSettings(0, 0, 0, 0, 0), 1);
  // Expected layout: 1 effect, 2 brightness, 3 speed, 4 Fx, 5 multi-colour, 6 to 8 RGB, 14 report
  // rate, 15 onward DPI low bytes, 23 active stage, 25 onward three colour bytes per stage, and 54
  // onward DPI high bytes.
  std::vector<uint8_t> expected(95, 0);
  expected[1] = GetParam().sentEffect;
  expected[2] = 3;
  expected[3] = 3;  // 4 - speed
  expected[4] = 1;
  expected[5] = 1;
  expected[6] = 0x11;
  expected[7] = 0x22;
  expected[8] = 0x33;
  expected[14] = 4;
  expected[15] = 2;
  expected[16] = 73;
  // 0x0123 puts 0x23 in stage 2's low byte and 0x01 in its high byte at 54 + 2 = 56.
  expected[17] = 0x23;
  expected[23] = 2;
  const uint8_t colours[] = {0xFF, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  std::copy(std::begin(colours), std::end(colours), expected.begin() + 25);
  expected[56] = 0x01;
  const std::vector<uint8_t> block = Mouse().ProfileBlock(0);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 95), expected);
  // Beyond the 95 bytes the mouse keeps what it had.
  EXPECT_EQ(block[95], 0xEE);
}

// The last argument names each instance after its case, so the report shows the effect that
// failed.
INSTANTIATE_TEST_SUITE_P(Effects, MouseBlockTest,
                         ::testing::Values(BlockCase{"Static", 1, 1}, BlockCase{"LastBuiltIn", 8, 8},
                                           BlockCase{"CustomNine", 9, 0}, BlockCase{"CustomTwelve", 12, 0}),
                         [](const ::testing::TestParamInfo<BlockCase>& tc) { return std::string(tc.param.name); });

// When the mouse switches profile it reports the change, and the page must read that profile's
// block and show it.
TEST_F(MousePageTest, TheMouseSwitchingProfileIsReadFromItsBlock) {
  OpenWithMouse();
  std::vector<uint8_t> block(128, 0);
  block[1] = 4;   // breathing
  block[2] = 2;   // brightness
  block[3] = 1;   // speed 3
  block[5] = 1;
  block[6] = 0x40;
  block[7] = 0x50;
  block[8] = 0x60;
  block[14] = 2;  // report rate
  block[23] = 3;  // active stage
  // Profile 2's block here is read at offset 256.
  ASSERT_TRUE(Mouse().SetProfileBlock(2, block));
  Mouse().ClearRequestLog();
  ASSERT_TRUE(Mouse().PressProfileButton(2));
  // The active stage changing to 3 marks that the read has finished and been applied.
  ASSERT_TRUE(RunUntil([&] { return Page()->GetDocument().GetActiveDpiStage() == 3; }));

  const std::vector<Report> log = WithoutLedStream(Mouse().RequestLog());
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0][3], kReadSettings);
  // The first read is one byte at offset 0, followed by two reads of the block totalling 100
  // bytes, the second starting 56 bytes in.
  EXPECT_EQ(log[0][4], 1);
  EXPECT_EQ(Offset(log[0]), 0);
  EXPECT_EQ(log[1][3], kReadSettings);
  EXPECT_EQ(Offset(log[1]), 256);
  EXPECT_EQ(log[2][3], kReadSettings);
  EXPECT_EQ(Offset(log[2]), 256 + 56);
  EXPECT_EQ(log[1][4] + log[2][4], 100);

  const LightSetting light = Page()->GetDocument().GetLightInfo();
  EXPECT_EQ(light.selectItem, 4);
  EXPECT_EQ(light.light, 2);
  // Byte 3 holds 1, which the page reads back as speed 4 - 1 = 3.
  EXPECT_EQ(light.speed, 3);
  EXPECT_EQ(light.red, 0x40);
  // The stage read from the mouse is stored to the file, not only shown.
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["DPIStages"]["StageActive"].asInt(), 3);
  EXPECT_TRUE(Option("DPI_model_3")->IsSelected());
  EXPECT_TRUE(Option("polling_rate_option_2")->IsSelected());
  EXPECT_FALSE(Option("polling_rate_option_0")->IsSelected());

  // The next write makes profile 0 active again, with what was read back.
  MoveSlider(0, 5);
  // The write goes to profile 0 and makes it active; the effect, speed byte, rate and active stage
  // read from profile 2 travel with it.
  EXPECT_EQ(Mouse().ActiveProfile(), 0);
  const std::vector<uint8_t> written = Mouse().ProfileBlock(0);
  EXPECT_EQ(written[1], 4);
  EXPECT_EQ(written[3], 1);
  EXPECT_EQ(written[14], 2);
  EXPECT_EQ(written[23], 3);
}

// With the receiver reporting the mouse out of reach, no write and no re-read may reach the
// mouse's memory or change the page's light setting.
TEST_F(MousePageTest, ReceiverModeWithTheMouseAwayChangesNothingOnIt) {
  OpenWithMouse();
  Page()->PrimaryChannel().SetReceiverMode(true);
  Mouse().SetOnline(false);
  const std::vector<uint8_t> before = Mouse().SettingsMemory();
  const LightSetting light = Page()->GetDocument().GetLightInfo();
  Mouse().ClearRequestLog();

  struct Case {
    const char* name;
    // Each case runs one write path; macros return -1 here, and the others return 0.
    std::function<int()> run;
    int result;
  };
  const Case cases[] = {
      {"settings", [&] { return Page()->WriteSettings(0, 0, 0, 0, 0); }, 0},
      {"keys", [&] { return Page()->WriteKeys(0); }, 0},
      {"macros", [&] { return Page()->WriteMacros(); }, -1},
      {"recoil", [&] { return Page()->WriteRecoilData(); }, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.result) << c.name;
  // The changed and ready handlers are called too, since they also talk to the mouse.
  Page()->OnDeviceChanged();
  Page()->OnDeviceReady();

  // Only online checks may be logged, and none of them is answered.
  for (uint8_t command : Commands(Mouse().RequestLog())) EXPECT_EQ(command, kOnlineCheck);
  EXPECT_EQ(Mouse().SettingsMemory(), before);
  EXPECT_EQ(Page()->GetDocument().GetLightInfo(), light);

  // Back in reach: every command is preceded by its check, and the speed travels as it is.
  Mouse().SetOnline(true);
  Mouse().ClearRequestLog();
  EXPECT_EQ(Page()->WriteSettings(0, 0, 0, 0, 0), 1);
  // Two write reports share one check, so the sequence has three checks in all.
  EXPECT_EQ(Commands(Mouse().RequestLog()),
            (std::vector<uint8_t>{kOnlineCheck, kBegin, kOnlineCheck, kWriteSettings, kWriteSettings, kOnlineCheck, kEnd}));
  EXPECT_EQ(Mouse().SettingsMemory()[3], light.speed);
}

// A ready exchange cut off near its end must leave the key map, the sliders and the stage list as
// they were.
TEST_F(MousePageTest, AReadyThatLosesTheMouseBehindTheReceiverChangesNothing) {
  OpenWithMouse();
  const std::map<int, int> map{{0, 5}};
  // A known map shows whether the cut-off ready replaced it.
  Page()->KeyMapA() = map;
  // The profile file changes behind the page: a ready that went through would show it.
  Json::Value root = JsonFile::Read(Page()->GetProfileFile());
  root["Device"][0u]["DPIStages"]["StageDPIs"][0u]["StageDPIX"] = 40;
  ASSERT_TRUE(JsonFile::Write(Page()->GetProfileFile(), root));
  // The slider must differ from the file, or a reload would not show on it.
  const int shown = Slider("DPI_slider_0")->GetValue();
  ASSERT_NE(shown, 40);
  Page()->PrimaryChannel().SetReceiverMode(true);
  Mouse().ClearRequestLog();
  // Check, begin, check, information, check, key table: then the check before the end fails.
  Mouse().SetMisbehaviour({.outOfReach = kSimAlways, .startAfter = 6});
  Page()->OnDeviceReady();
  // Resetting here keeps the later tests' calls free of the fault.
  Mouse().SetMisbehaviour({});

  // After the key table read the map would normally be rebuilt; the aborted ready keeps the old
  // one.
  EXPECT_EQ(Page()->KeyMapA(), map);
  EXPECT_EQ(Slider("DPI_slider_0")->GetValue(), shown);
  EXPECT_NE(Page()->GetDpiStageList().at(0).dpiX, 40);
  // The mouse still had its sequence ended.
  EXPECT_EQ(Commands(Mouse().RequestLog()),
            (std::vector<uint8_t>{kOnlineCheck, kBegin, kOnlineCheck, kReadInfo, kOnlineCheck, kReadKeyTable,
                                  kOnlineCheck, kEnd}));
}

// --- Lighting. ---

class MouseLightingTest : public MousePageTest {
 protected:
  // Panel that holds the light mode combo and the level sliders.
  CLightControlUI* Panel() { return Page()->GetLightPanel(); }
  void ChooseMode(int mode) {
    auto* combo = static_cast<ui::CComboUI*>(Control("light_combo_modeSelect")->GetInterface("Combo"));
    // An out-of-range mode makes SelectItem fail and stops the calling test here.
    ASSERT_TRUE(combo->SelectItem(mode));  // notifies as the user's choice does
  }
  // Same release notification as MoveSlider, for the brightness and speed sliders.
  void MoveLevel(const char* slider, int value) {
    Slider(slider)->SetValue(value);
    Send("valuechanged", slider);
  }
  // Frames are computed and sent by the light thread: wait for the one wanted.
  bool FrameBecomes(const std::vector<uint8_t>& wanted) {
    // Frames arrive from another thread, so the last one is polled until it matches or the wait of
    // 3000 runs out.
    return RunUntil([&] { return Mouse().LastLedFrame() == wanted; }, 3000);
  }
  // One RGB triple repeated for each LED, seven by default, in the order the frame carries them.
  static std::vector<uint8_t> Repeated(std::initializer_list<uint8_t> rgb, int leds = 7) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < leds; ++i) bytes.insert(bytes.end(), rgb);
    return bytes;
  }
};

// Each choice in the panel is stored, reaches the mouse's settings block at once, and the mouse
// receives the frames of the chosen effect: brightness scales the colour, speed goes out
// inverted.
TEST_F(MouseLightingTest, ChoicesReachTheBlockAndTheFrames) {
  OpenWithMouse();
  ASSERT_NE(Panel(), nullptr);
  ChooseMode(1);  // static
  MoveLevel("deng_light_slider", 4);
  MoveLevel("deng_speed_slider", 3);
  Send("click", "color_option_3");  // green
  std::vector<uint8_t> block = Mouse().ProfileBlock(0);
  EXPECT_EQ(block[1], 1);
  EXPECT_EQ(block[2], 4);
  EXPECT_EQ(block[3], 1);  // 4 - speed 3
  EXPECT_EQ(block[5], 0);  // a colour choice ends multi-colour
  EXPECT_EQ((std::vector<uint8_t>(block.begin() + 6, block.begin() + 9)), (std::vector<uint8_t>{0, 255, 0}));
  // At level 4 the colour is scaled by 255, so 255 * 255 >> 8 gives 254.
  EXPECT_TRUE(FrameBecomes(Repeated({0, 254, 0})));  // 255 * 255 >> 8
  const LightState state = Page()->GetLightState();
  // The state words decode back to the same setting the document holds, so the page's state and
  // its profile agree.
  const LightSetting stored = LightSetting::FromWords({state.word0, state.word1, state.word2});
  EXPECT_EQ(stored.selectItem, 1);
  EXPECT_EQ(Page()->GetDocument().GetLightInfo(), stored);

  MoveLevel("deng_light_slider", 2);  // level 2 is brightness 135
  // 135 * 255 = 34425, and 34425 >> 8 gives 134.
  EXPECT_TRUE(FrameBecomes(Repeated({0, 134, 0})));

  // Mode 6 still streams frames, only dark ones.
  ChooseMode(6);  // off: streamed, dark
  EXPECT_EQ(Mouse().ProfileBlock(0)[1], 6);
  EXPECT_TRUE(FrameBecomes(Repeated({0, 0, 0})));
}

// Effects 0 and 3 are the mouse's own: shown on the picture, never streamed. The picture of the
// fixed pattern shows its colours.
TEST_F(MouseLightingTest, TheMousesOwnEffectsAreShownButNotStreamed) {
  OpenWithMouse();
  ChooseMode(3);
  MoveLevel("deng_light_slider", 4);
  ASSERT_EQ(Mouse().ProfileBlock(0)[1], 3);
  // The picture's LED controls reflect the mouse's own effect without any frame being streamed.
  CDeviceKeyButtonUI* light = Page()->GetLightControl(2);
  ASSERT_NE(light, nullptr);
  // 0x00FFFF in 0xBBGGRR has full red and green at full level.
  ASSERT_TRUE(RunUntil([&] { return light->GetLightColour() == 0x00FFFFu && light->GetLightLevel() == 255; }));
  const size_t streamed = Mouse().LedStreamCount();
  // The predicate never holds, so this only lets 300 pass while events run, to give any frame time
  // to appear.
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(Mouse().LedStreamCount(), streamed);
  EXPECT_EQ(Page()->GetLightControl(0)->GetLightColour(), 0x0000FFu);  // LED 0 red (0xBBGGRR)
  EXPECT_EQ(Page()->GetLightControl(3)->GetLightColour(), 0x00FF00u);  // LED 3 green
}

// A picture nobody can see is not painted; when it comes into view it shows the frame it missed
// at once, even when that frame no longer changes (a static effect).
TEST_F(MouseLightingTest, APictureComingIntoViewShowsTheCurrentFrame) {
  OpenWithMouse();
  // With the picture hidden, frames must still reach the device while the LED controls are left
  // unpainted.
  Page()->SetPictureShown(false);
  ChooseMode(1);
  MoveLevel("deng_light_slider", 4);
  Send("click", "color_option_5");  // blue
  ASSERT_TRUE(FrameBecomes(Repeated({0, 0, 254})));  // the device still gets its frames
  CDeviceKeyButtonUI* light = Page()->GetLightControl(4);
  ASSERT_NE(light, nullptr);
  // While hidden, LED 4 has not been painted blue.
  EXPECT_NE(light->GetLightColour(), 0xFF0000u);
  Page()->SetPictureShown(true);
  // No wait is needed: showing the picture paints the missed frame at once.
  EXPECT_EQ(light->GetLightColour(), 0xFF0000u);  // 0xBBGGRR
  EXPECT_EQ(light->GetLightLevel(), 255);
}

// A profile that names a library effect plays its steps; the drop-down offers it by its name at
// the number that plays it.
TEST_F(MouseLightingTest, LibraryEffectsAreOfferedAndPlayed) {
  // The library is written before the window opens so its names are loaded when the page starts.
  const std::string folder = UserDataFolder("mouse");
  ASSERT_TRUE(WriteFileAtomic(folder + "zentik_light.config",
                              R"({"LightInfo":[[],[{"LightName":"Blue pulse","Guid":"blue-pulse"}]]})"));
  ASSERT_TRUE(WriteFileAtomic(folder + "blue-pulse.light",
                              R"({"LEDEffectList":[{"LEDREGMode":1,"LEDBrightness":4,"blue":255,"Time":1000}]})"));
  OpenWithMouse();
  auto* combo = static_cast<ui::CComboUI*>(Control("light_combo_modeSelect")->GetInterface("Combo"));
  // Item 9 is the first place after the built-in modes that the test expects a library effect.
  ASSERT_GT(combo->GetCount(), 9);
  EXPECT_EQ(std::string(combo->GetItemAt(9)->GetText().GetData()), "Blue pulse");
  EXPECT_TRUE(combo->GetItemAt(9)->IsVisible());
  ChooseMode(9);
  EXPECT_EQ(Mouse().ProfileBlock(0)[1], 0);  // effects from 9 on go out as 0: the program plays them
  // The effect's only step is blue 255 at brightness 4, so the frames carry 254 blue as in the
  // static case.
  EXPECT_TRUE(FrameBecomes(Repeated({0, 0, 254})));
}

TEST_F(MousePageTest, StagesSwitchOffDownToALockedLastOne) {
  OpenWithMouse();
  // The default profile has five stages; the rows beyond them are off.
  for (int n = 5; n < 8; ++n) EXPECT_FALSE(Option("DPI_enable_check_" + std::to_string(n))->IsSelected()) << n;
  // Switching stages off from the top down disables each row's layout and stores StageActive 0
  // right away.
  for (int n = 4; n >= 1; --n) {
    Option("DPI_enable_check_" + std::to_string(n))->Selected(false);
    EXPECT_FALSE(Control(("DPI_layout_" + std::to_string(n)).c_str())->IsEnabled()) << n;
    EXPECT_EQ(StoredStages()[static_cast<Json::ArrayIndex>(n)]["StageActive"].asInt(), 0) << n;
  }
  EXPECT_TRUE(Option("DPI_enable_check_0")->IsSelected());
  // With only stage 0 left on, its check is locked.
  EXPECT_FALSE(Option("DPI_enable_check_0")->IsEnabled());
  Option("DPI_enable_check_3")->Selected(true);
  // Switching a second stage back on unlocks it.
  EXPECT_TRUE(Option("DPI_enable_check_0")->IsEnabled());
  EXPECT_EQ(StoredStages()[3u]["StageActive"].asInt(), 1);
}

TEST_F(MousePageTest, ReportRateAndPointerOptions) {
  OpenWithMouse();
  Option("polling_rate_option_1")->Selected(true);
  // A report rate choice goes to byte 14 and to the profile at once.
  EXPECT_EQ(Mouse().SettingsMemory()[14], 1);
  const Json::Value device = JsonFile::Read(Page()->GetProfileFile())["Device"][0u];
  EXPECT_EQ(device["ReportStages"]["StageActive"].asInt(), 1);

  // Pointer options are kept in the profile only: nothing goes to the mouse.
  Mouse().ClearRequestLog();
  Option("scrolls_page_check")->Selected(true);
  EXPECT_EQ(Page()->GetMouseSystemSettings().scrollPage, 1);
  Slider("scroll_speed_slider")->SetValue(7);
  Send("valuechanged", "scroll_speed_slider");
  // Moving the scroll speed slider clears the scroll-page option.
  EXPECT_FALSE(Option("scrolls_page_check")->IsSelected());
  Slider("pointer_speed_slider")->SetValue(8);
  Send("valuechanged", "pointer_speed_slider");
  Option("pointer_precision_check")->Selected(false);
  // None of these pointer settings sends a command.
  EXPECT_TRUE(Commands(Mouse().RequestLog()).empty());
  const Json::Value system = JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["SystemStages"];
  EXPECT_EQ(system["ScorllPage"].asInt(), 0);
  EXPECT_EQ(system["WheelScorlllinse"].asInt(), 7);
  EXPECT_EQ(system["MouseSpeed"].asInt(), 8);
  EXPECT_EQ(system["PointerPrecision"].asInt(), 0);
}

// The active stage goes to the mouse (byte 23) and its slider is marked, but the file keeps the
// old value until a save.
TEST_F(MousePageTest, ChoosingTheActiveStageSendsItBeforeItIsSaved) {
  OpenWithMouse();
  const int stored = JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["DPIStages"]["StageActive"].asInt();
  ASSERT_NE(stored, 4);
  Option("DPI_model_4")->Selected(true);
  EXPECT_EQ(Mouse().SettingsMemory()[23], 4);
  EXPECT_EQ(std::string(Slider("DPI_slider_4")->GetForeImage().GetData()), "Control/SliderBar_BK3.png");
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["DPIStages"]["StageActive"].asInt(), stored);
}

struct MisbehaviourCase {
  // Case name, used as the test name suffix.
  const char* name;
  // Fault the simulated mouse shows during the first write.
  SimMisbehaviour misbehaviour;
};

class MouseMisbehaviourTest : public MousePageTest, public ::testing::WithParamInterface<MisbehaviourCase> {};

// Whatever the mouse did with a write, the page and the file keep the change, and the next good
// write brings the mouse level.
TEST_P(MouseMisbehaviourTest, PageAndFileStayConsistent) {
  OpenWithMouse();
  Mouse().SetMisbehaviour(GetParam().misbehaviour);
  MoveSlider(2, 40);
  // The page and the file have the change whatever the mouse did with it.
  EXPECT_EQ(std::string(Control("DPI_edit_2")->GetText().GetData()), "4200");
  EXPECT_EQ(StoredStages()[2u]["StageDPIX"].asInt(), 40);

  // Once the mouse behaves, the next write brings it level with the file.
  Mouse().SetMisbehaviour({});
  // Only the unplug fault leaves the mouse out; the page must see the channel close before the
  // replug, or the plug could arrive while the old channel is still open.
  if (!demo.IsPlugged("mouse")) {
    ASSERT_TRUE(RunUntil([&] { return !Page()->IsChannelOpen(); }));
    demo.Plug("mouse");
    ASSERT_TRUE(RunUntil([&] { return Page()->IsChannelOpen(); }));
  }
  MoveSlider(3, 41);
  const std::vector<uint8_t> memory = Mouse().SettingsMemory();
  // The second write sends the whole block, so stage 2's index missed earlier arrives with stage
  // 3's.
  EXPECT_EQ(memory[17], 40);
  EXPECT_EQ(memory[18], 41);
  EXPECT_EQ(StoredStages()[3u]["StageDPIX"].asInt(), 41);
}

// Builds a default misbehaviour with one field set through a pointer to member, so each case names
// the single fault it tests.
SimMisbehaviour Make(int SimMisbehaviour::*field, int count) {
  SimMisbehaviour m;
  m.*field = count;
  return m;
}

// Cases: every answer with an error status, no answer to the first request, three stale answers,
// and an unplug after two requests.
INSTANTIATE_TEST_SUITE_P(
    Faults, MouseMisbehaviourTest,
    ::testing::Values(MisbehaviourCase{"ErrorStatus", Make(&SimMisbehaviour::errorStatus, kSimAlways)},
                      MisbehaviourCase{"NoAnswerToBegin", Make(&SimMisbehaviour::noAnswer, 1)},
                      MisbehaviourCase{"StaleAnswers", Make(&SimMisbehaviour::staleAnswer, 3)},
                      MisbehaviourCase{"UnpluggedMidway", Make(&SimMisbehaviour::unplugAfter, 2)}),
    [](const ::testing::TestParamInfo<MisbehaviourCase>& tc) { return std::string(tc.param.name); });

TEST_F(MousePageTest, AFailedInformationReadAtReadyKeepsTheMap) {
  OpenWithMouse();
  const std::map<int, int> map = Page()->KeyMapA();
  // The error count of 2 makes the ready's reads fail, so the map must be kept as it was before.
  Mouse().SetMisbehaviour(Make(&SimMisbehaviour::errorStatus, 2));
  Page()->OnDeviceReady();
  EXPECT_EQ(Page()->KeyMapA(), map);
  Mouse().SetMisbehaviour({});
  // Key writes still run on the table read before.
  EXPECT_EQ(Page()->WriteKeys(0), 1);
  EXPECT_EQ(Mouse().KeyTable(), SimMouse::FactoryKeyTable());
}

// A status poll is one read with no online check, even in receiver mode. The record's first byte
// is shown as a percentage, and the wireless logo follows the page's receiver mode.
TEST_F(MousePageTest, StatusGoesToThePowerItemWithTheWirelessFlag) {
  OpenWithMouse();
  CMpDevicePowerUI* power = Page()->GetPowerItem();
  ASSERT_NE(power, nullptr);
  ui::CPaintManagerUI* pm = window->GetPaintManager();
  struct Case {
    bool receiver;
    std::array<uint8_t, 6> record;
    const char* value;
    bool wirelessShown;
  };
  const Case cases[] = {
      {false, {72, 2, 0, 1, 0, 0}, "72%", false},  // byte 3 is the page's, not the mouse's
      {true, {40, 1, 0, 0, 0, 0}, "40%", true},
  };
  for (const Case& c : cases) {
    Page()->PrimaryChannel().SetReceiverMode(c.receiver);
    Mouse().SetStatusRecord(c.record);
    Mouse().ClearRequestLog();
    Page()->PollStatus();
    const std::vector<Report> log = WithoutLedStream(Mouse().RequestLog());
    ASSERT_EQ(log.size(), 1u) << "no online check before the status read";
    // Status read: six bytes.
    EXPECT_EQ(log[0][3], 0x1A);
    EXPECT_EQ(log[0][4], 6);
    EXPECT_STREQ(pm->FindSubControlByName(power, "device_power_value")->GetText().GetData(), c.value);
    EXPECT_EQ(pm->FindSubControlByName(power, "device_wuxian_logo")->IsOwnVisible(), c.wirelessShown);
  }
}

// Unplugging and plugging the same mouse reuses the page object, runs the ready exchange again,
// and keeps the stage set before.
TEST_F(MousePageTest, ThePlugAgainIsReadyOnTheSamePage) {
  OpenWithMouse();
  CBrevinMouseDevice* page = Page();
  MoveSlider(0, 12);
  demo.Unplug("mouse");
  ASSERT_TRUE(RunUntil([&] { return !page->IsChannelOpen(); }));
  // Clearing the map makes the wait below detect the new ready.
  page->KeyMapA().clear();
  Mouse().ClearRequestLog();
  demo.Plug("mouse");
  ASSERT_TRUE(RunUntil([&] { return !page->KeyMapA().empty(); }));
  EXPECT_EQ(Page(), page);
  const std::vector<uint8_t> commands = Commands(Mouse().RequestLog());
  ASSERT_GE(commands.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(commands.begin(), commands.begin() + 4),
            (std::vector<uint8_t>{kBegin, kReadInfo, kReadKeyTable, kEnd}));
  EXPECT_EQ(Slider("DPI_slider_0")->GetValue(), 12);
}

// Defaults replace the stored stages and rate in the file, on the controls and in the mouse. After
// an information read and a 0x09 exchange, the settings block is written.
TEST_F(MousePageTest, DefaultsReplaceTheProfileAndReachTheMouse) {
  OpenWithMouse();
  MoveSlider(0, 60);
  Option("polling_rate_option_4")->Selected(true);
  Mouse().ClearRequestLog();
  Page()->ResetToDefaults();
  const Json::Value device = JsonFile::Read(Page()->GetProfileFile())["Device"][0u];
  // The default profile's stage 0 has index 2 and its report rate is 3.
  EXPECT_EQ(device["DPIStages"]["StageDPIs"][0u]["StageDPIX"].asInt(), 2);
  EXPECT_EQ(device["ReportStages"]["StageActive"].asInt(), 3);
  EXPECT_EQ(Slider("DPI_slider_0")->GetValue(), 2);
  EXPECT_TRUE(Option("polling_rate_option_3")->IsSelected());
  EXPECT_EQ(Mouse().SettingsMemory()[15], 2);
  EXPECT_EQ(Mouse().SettingsMemory()[14], 3);
  EXPECT_EQ(Commands(Mouse().RequestLog()),
            (std::vector<uint8_t>{kReadInfo, kBegin, 0x09, kEnd, kBegin, kWriteSettings, kWriteSettings, kEnd}));
}

TEST_F(MousePageTest, MacroKeysOfAMissingMacroAreRepairedOnLoad) {
  OpenWithMouse();
  // Key 2 names macro 0, and the library has none.
  const std::vector<KeyAssignment> before = Page()->GetKeyList();
  ASSERT_GT(before.size(), 2u);
  // Setting the list through the document and saving makes the broken key part of the file that
  // LoadProfile reads back.
  Page()->GetDocument().SetKeyList([&] {
    std::vector<KeyAssignment> list = before;
    list[2].current = {0x70, 0, 0};
    return list;
  }());
  Page()->SaveProfile();
  ASSERT_TRUE(Page()->LoadProfile());
  // Loading alone keeps the macro code; only RepairMacroKeys replaces it.
  ASSERT_EQ(Page()->GetKeyList()[2].current, (KeyFunctionCode{0x70, 0, 0}));
  Page()->RepairMacroKeys();
  EXPECT_EQ(Page()->GetKeyList()[2].current, before[2].defaultCode);
  // The list names the function again (the middle button's own click).
  const std::string shown = Control("key_info_code_2")->GetText().GetData();
  // The key's info shows the function name and not hex bytes.
  EXPECT_EQ(shown, KeyFunctionText(before[2].defaultCode, Page()->MacroNames()));
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(shown.find("0x"), std::string::npos);
}

// A library of macros with these event counts in the page's user data folder.
void WriteMacroLibrary(const std::string& folder, const std::vector<int>& eventCounts) {
  Json::Value library;
  library["MacroInfo"] = Json::Value(Json::arrayValue);
  for (size_t m = 0; m < eventCounts.size(); ++m) {
    const std::string guid = "macro-" + std::to_string(m);
    Json::Value entry;
    entry["Guid"] = guid;
    entry["MacroName"] = guid;
    library["MacroInfo"].append(entry);
    Json::Value file;
    file["Events"] = Json::Value(Json::arrayValue);
    for (int e = 0; e < eventCounts[m]; ++e) {
      Json::Value event;
      event["Delay"] = "10";
      event["Type"] = 1;
      event["Action"] = e % 2 == 0 ? "down" : "up";
      event["Button"] = 4;
      file["Events"].append(event);
    }
    ASSERT_TRUE(JsonFile::Write(folder + guid + ".mac", file));
  }
  ASSERT_TRUE(JsonFile::Write(folder + "macro.config", library));
}

// The write result tells whether the macros fitted, and a too-large library must not send the
// macro command (0x15).
TEST_F(MousePageTest, MacrosBeyondTheMouseMemoryAreNotSent) {
  struct Case {
    const char* name;
    std::vector<int> events;
    int result;
    bool sent;
  };
  // 512 bytes of macro memory; two macros of 243 events need 16 + 12 + 972 = 1000 bytes.
  const Case cases[] = {
      {"too large", {200, 43}, 123, false},
      {"fits", {60, 60}, 0, true},
      {"empty library", {}, 0, false},
  };
  OpenWithMouse();
  std::array<uint8_t, kSimInfoBlockSize> info = Mouse().InfoBlock();
  // Info byte 6 is fixed before the cases so every case sees the same memory size.
  info[6] = 4;
  Mouse().SetInfoBlock(info);
  for (const Case& c : cases) {
    // Each case writes its library over the previous one before WriteMacros reads it.
    WriteMacroLibrary(Page()->UserDataFolder(), c.events);
    Mouse().ClearRequestLog();
    EXPECT_EQ(Page()->WriteMacros(), c.result) << c.name;
    const std::vector<uint8_t> commands = Commands(Mouse().RequestLog());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x15) > 0, c.sent) << c.name;
  }
  // The macros that fit are in the mouse as their image: magic, size, count.
  const std::vector<uint8_t> memory = Mouse().MacroMemory();
  // Size 508 is 0x01FC, stored low byte first as 0xFC 0x01, and the count of two as 0x02 0x00.
  EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + 6),
            (std::vector<uint8_t>{0xAA, 0x55, 0xFC, 0x01, 0x02, 0x00}));  // 16 + 12 + 480 = 508
}

// A profile switch writes the settings block, then the macros, then the keys, each step starting
// with its own information read when it is made.
TEST_F(MousePageTest, AProfileSwitchAppliesSettingsMacrosAndKeys) {
  OpenWithMouse();
  struct Case {
    const char* name;
    std::vector<int> macros;
    std::vector<uint8_t> commands;
  };
  const Case cases[] = {
      {"no library", {}, {kBegin, kWriteSettings, kWriteSettings, kEnd, kReadInfo, kReadInfo, kBegin, 0x09, kEnd}},
      {"two macros",
       {2, 2},
       {kBegin, kWriteSettings, kWriteSettings, kEnd, kReadInfo, kBegin, 0x15, kEnd, kReadInfo, kBegin, 0x09, kEnd}},
  };
  for (const Case& c : cases) {
    // The first case runs before any library exists; the second writes one, which stays for the
    // rest of the test.
    if (!c.macros.empty()) WriteMacroLibrary(Page()->UserDataFolder(), c.macros);
    Mouse().ClearRequestLog();
    Page()->SwitchToSelectedProfile();
    EXPECT_EQ(Commands(Mouse().RequestLog()), c.commands) << c.name;
  }
}

TEST_F(MousePageTest, SettingsTabsShowOneTabAndCheckItsOption) {
  OpenWithMouse();
  auto* tabs = static_cast<ui::CTabLayoutUI*>(Control("mouse_device_seting_layout")->GetInterface("TabLayout"));
  ASSERT_NE(tabs, nullptr);
  struct Case {
    int asked;
    int shown;
  };
  // Asked tabs outside 0 and 1 show tab 0, and only the shown tab's option is checked.
  for (const Case& c : {Case{1, 1}, Case{0, 0}, Case{2, 0}, Case{-1, 0}}) {
    Page()->ShowSettingsTab(c.asked);
    EXPECT_EQ(tabs->GetCurSel(), c.shown) << c.asked;
    for (int n = 0; n < 2; ++n) {
      EXPECT_EQ(Option("mouse_device_seting_option_" + std::to_string(n))->IsSelected(), n == c.shown) << c.asked;
    }
  }
}

TEST_F(MousePageTest, TheLogoTellsTheWholeDeviceEffect) {
  OpenWithMouse();
  const std::string tip = Control("logo")->GetToolTip().GetData();
  // Tooltip heading: a name line, two language texts, then the effect's name after a space.
  const std::string heading = "Logo\n" + Text("Light_Set") + "\n" + Text("Overall_Light_Set") + " ";
  ASSERT_EQ(tip.compare(0, heading.size(), heading), 0) << tip;
  const int effect = Page()->GetLightState().Effect();
  // The current effect must index the mode names before its text is looked up.
  ASSERT_LT(static_cast<size_t>(effect), Page()->LightNames().modeNames.size());
  EXPECT_EQ(tip.substr(heading.size()), Text(Page()->LightNames().modeNames[static_cast<size_t>(effect)].c_str()));
}

TEST_F(MousePageTest, TheLogoNamesLibraryEffectsAsTheyArePlayed) {
  OpenWithMouse();
  Json::Value library;
  // The library is written at the page's own light table index so the page finds its effects
  // there.
  Json::Value& effects = library["LightInfo"][static_cast<Json::ArrayIndex>(Page()->GetLightTableIndex())];
  for (const char* name : {"Pulse", "Second"}) {
    Json::Value entry;
    entry["LightName"] = name;
    entry["Guid"] = name;
    effects.append(entry);
  }
  ASSERT_TRUE(JsonFile::Write(Page()->LightLibraryPath(), library));
  // Reloading the names makes the new library apply without reopening the window.
  Page()->LoadNameLists();
  struct Case {
    int effect;
    std::string name;
  };
  // Effect 10 is the built-in ripple between the library's first and second entry.
  const Case cases[] = {{9, "Pulse"}, {10, Text("light_mode_ripple")}, {11, "Second"}, {12, ""}};
  const std::string heading = "Logo\n" + Text("Light_Set") + "\n" + Text("Overall_Light_Set") + " ";
  for (const Case& c : cases) {
    // Only the first word is set; it holds the effect, as Effect() reads it.
    Page()->SetLightState(LightState{static_cast<uint32_t>(c.effect), 0, 0});
    // Refreshing the language texts rebuilds the logo tooltip from the current state.
    Page()->RefreshLanguageTexts();
    EXPECT_EQ(std::string(Control("logo")->GetToolTip().GetData()), heading + c.name) << c.effect;
  }
}

// The key save button sends the macros and then the keys. A library too large for the mouse is not
// sent but the keys still are, and a message box tells the result.
TEST_F(MousePageTest, SavingTheKeysSendsMacrosAndKeysAndTellsWhatDidNotFit) {
  struct Case {
    const char* name;
    std::vector<int> events;
    std::vector<uint8_t> commands;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"too large", {200, 43}, {kReadInfo, kReadInfo, kBegin, 0x09, kEnd}, {"123"}},
      {"fits", {3}, {kReadInfo, kBegin, 0x15, kEnd, kReadInfo, kBegin, 0x09, kEnd}, {}},
  };
  OpenWithMouse();
  std::array<uint8_t, kSimInfoBlockSize> info = Mouse().InfoBlock();
  // Same memory size as the macro test, so the 243 events do not fit.
  info[6] = 4;
  Mouse().SetInfoBlock(info);
  for (const Case& c : cases) {
    WriteMacroLibrary(Page()->UserDataFolder(), c.events);
    std::vector<std::string> shown;
    // The observer records each message and closes the box, so the click does not block on a modal
    // window.
    SetMessageBoxObserver([&](CMsgWnd& box) {
      shown.push_back(box.GetMessageText().GetData());
      box.Close(0);
    });
    Mouse().ClearRequestLog();
    Send("click", "key_butt_prosave");
    // Removed after each click so that it does not catch boxes from later cases.
    SetMessageBoxObserver(nullptr);
    EXPECT_EQ(Commands(Mouse().RequestLog()), c.commands) << c.name;
    ASSERT_EQ(shown.size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_NE(shown[i].find(c.messages[i]), std::string::npos) << shown[i];
  }
}

// Refreshing after a load shows stages, locks and rate from the file without writing anything
// back.
TEST_F(MousePageTest, RefreshShowsWhatTheProfileHolds) {
  struct Case {
    const char* name;
    int stages;
    int switchedOffStage;  // StageActive 0 in the file, -1: none
    int reportRate;
    int shownRate;
    bool firstCheckLocked;
  };
  const Case cases[] = {
      {"stored off is shown on", 5, 3, 2, 2, false},
      {"rate beyond the options", 5, -1, 7, 0, false},
      {"a single stage", 1, -1, 1, 1, true},
  };
  OpenWithMouse();
  for (const Case& c : cases) {
    Json::Value root = JsonFile::Read(Page()->GetProfileFile());
    Json::Value& device = root["Device"][0u];
    Json::Value& list = device["DPIStages"]["StageDPIs"];
    Json::Value kept(Json::arrayValue);
    // Keeps the first c.stages stages of the default profile, so a case can shorten the list.
    for (int i = 0; i < c.stages; ++i) kept.append(list[static_cast<Json::ArrayIndex>(i)]);
    if (c.switchedOffStage >= 0) kept[static_cast<Json::ArrayIndex>(c.switchedOffStage)]["StageActive"] = 0;
    list = kept;
    device["ReportStages"]["StageActive"] = c.reportRate;
    ASSERT_TRUE(JsonFile::Write(Page()->GetProfileFile(), root));
    Mouse().ClearRequestLog();
    ASSERT_TRUE(Page()->LoadProfile());
    Page()->RefreshView();

    for (int n = 0; n < 8; ++n) {
      // A stage stored as off but present in the list is still shown on, and only rows past the
      // list are off.
      EXPECT_EQ(Option("DPI_enable_check_" + std::to_string(n))->IsSelected(), n < c.stages) << c.name << " " << n;
    }
    // A lone stage locks its check, as LastStageToLock gives.
    EXPECT_EQ(Option("DPI_enable_check_0")->IsEnabled(), !c.firstCheckLocked) << c.name;
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(Option("polling_rate_option_" + std::to_string(r))->IsSelected(), r == c.shownRate) << c.name << " " << r;
    }
    // Showing the same active stage changes neither the file's rate nor the mouse's.
    EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["ReportStages"]["StageActive"].asInt(), c.reportRate);
    // The refresh must not send a settings write.
    for (uint8_t command : Commands(Mouse().RequestLog())) EXPECT_NE(command, kWriteSettings) << c.name;
  }
}

// A re-read that does not complete must leave the document, the file and the controls as they
// were, and a later re-read must take the mouse's block.
TEST_F(MousePageTest, AReReadTheMouseDoesNotCompleteChangesNothing) {
  struct Case {
    const char* name;
    SimMisbehaviour misbehaviour;
  };
  const Case cases[] = {
      {"error status", Make(&SimMisbehaviour::errorStatus, kSimAlways)},
      {"active profile not answered", Make(&SimMisbehaviour::noAnswer, 1)},
      {"pulled out before the block", Make(&SimMisbehaviour::unplugAfter, 2)},  // last: it leaves
  };
  OpenWithMouse();
  std::vector<uint8_t> block(128, 0);
  block[1] = 5;
  block[23] = 4;
  // Profile 1 is made active with effect 5 and active stage 4, so a re-read that went through
  // would show them.
  ASSERT_TRUE(Mouse().SetProfileBlock(1, block));
  ASSERT_TRUE(Mouse().SetActiveProfile(1));
  // The file is compared as styled text so any change in it shows.
  const std::string file = JsonFile::Read(Page()->GetProfileFile()).toStyledString();
  const LightSetting light = Page()->GetDocument().GetLightInfo();
  const int active = Page()->GetDocument().GetActiveDpiStage();
  for (const Case& c : cases) {
    Mouse().SetMisbehaviour(c.misbehaviour);
    Page()->OnDeviceChanged();
    // Cleared before the checks, so they are not affected by the fault.
    Mouse().SetMisbehaviour({});
    EXPECT_EQ(Page()->GetDocument().GetLightInfo(), light) << c.name;
    EXPECT_EQ(Page()->GetDocument().GetActiveDpiStage(), active) << c.name;
    EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile()).toStyledString(), file) << c.name;
    EXPECT_FALSE(Option("DPI_model_4")->IsSelected()) << c.name;
  }
  // Back and answering, the same re-read takes the mouse's block.
  ASSERT_TRUE(RunUntil([&] { return !Page()->IsChannelOpen(); }));
  demo.Plug("mouse");
  ASSERT_TRUE(RunUntil([&] { return Page()->IsChannelOpen(); }));
  Page()->OnDeviceChanged();
  // The re-read took profile 1's block: stage 4 and effect 5.
  EXPECT_EQ(Page()->GetDocument().GetActiveDpiStage(), 4);
  EXPECT_EQ(Page()->GetDocument().GetLightInfo().selectItem, 5);
}

}  // namespace
}  // namespace vantor
