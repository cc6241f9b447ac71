#include "devices/keyboard_page.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/device_option.h"
#include "base/folders.h"
#include "controls/device_key_button.h"
#include "devices/mouse_page.h"
#include "keys_lighting/light_panel.h"
#include "profiles/model/json_file.h"
#include "sim/sim_keyboard.h"
#include "tests/app/app_test_util.h"
#include "ui/ui.h"
#include "ui/ui_combo.h"
#include "ui/ui_edit.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

constexpr uint8_t kBegin = 0x01;
constexpr uint8_t kEnd = 0x02;
constexpr uint8_t kReadInfo = 0x03;
constexpr uint8_t kReadSettings = 0x05;
constexpr uint8_t kWriteSettings = 0x06;
constexpr uint8_t kReadKeyTable = 0x07;
constexpr uint8_t kWriteKeyTable = 0x09;
constexpr uint8_t kWriteColours = 0x0B;
constexpr uint8_t kLedStream = 0x12;
constexpr uint8_t kReadLedPositions = 0x1B;
constexpr uint8_t kStartLighting = 0x1C;
constexpr size_t kEntries = SimKeyboard::kFactoryKeyEntries;

struct Request {
  uint8_t command;
  uint8_t length;
  int offset;
  friend bool operator==(const Request&, const Request&) = default;
};

std::ostream& operator<<(std::ostream& out, const Request& r) {
  return out << "{0x" << std::hex << int{r.command} << std::dec << ", " << int{r.length} << ", " << r.offset << "}";
}

// The requests other than the LED stream, which the light thread sends whenever it likes.
std::vector<Request> Requests(const std::vector<Report>& log) {
  std::vector<Request> requests;
  for (const Report& r : log) {
    if (r[3] != kLedStream) requests.push_back({r[3], r[4], r[5] | r[6] << 8});
  }
  return requests;
}

// A chunked transfer of n bytes from base, 56 bytes a request.
std::vector<Request> Chunks(uint8_t command, size_t n, int base) {
  std::vector<Request> chunks;
  for (size_t p = 0; p < n; p += 56) {
    chunks.push_back({command, static_cast<uint8_t>(std::min<size_t>(56, n - p)), base + static_cast<int>(p)});
  }
  return chunks;
}

std::vector<Request> Join(std::initializer_list<std::vector<Request>> parts) {
  std::vector<Request> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Request kBeginRequest{kBegin, 0, 0};
const Request kEndRequest{kEnd, 0, 0};
const std::vector<Request> kSettingsWrite{kBeginRequest, {kWriteSettings, 25, 0}, kEndRequest};

// An LED's colour without its brightness, which the light thread sets as the effect goes.
Rgb ColourOf(const LedColor& c) { return {c.red, c.green, c.blue}; }

std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }

class KeyboardPageTest : public MainWindowFixture {
 protected:
  // The window with the keyboard plugged, its page shown and ready.
  void OpenWithKeyboard() {
    Open();
    Keyboard().ClearRequestLog();
    ASSERT_TRUE(demo.Plug("keyboard"));
    ASSERT_TRUE(RunUntil([&] { return Page() && window->ActivePage() == Page() && !Page()->KeyMapA().empty(); }));
  }
  CBrevinKeyboardDevice* Page() {
    for (CBrevinUSBDevice* page : window->Pages()) {
      if (auto* keyboard = dynamic_cast<CBrevinKeyboardDevice*>(page)) return keyboard;
    }
    return nullptr;
  }
  SimKeyboard& Keyboard() { return *demo.Keyboard(); }
  SimKeyboard::Block Written() { return Keyboard().ProfileBlock(0); }
  Json::Value Profile() { return JsonFile::Read(Page()->GetProfileFile())["Device"][0u]; }

  // The keyboard page's own controls: the other pages have controls of the same names.
  ui::CControlUI* PageControl(const char* name) { return window->GetPaintManager()->FindSubControlByName(Page(), name); }
  ui::CComboUI* Combo(const char* name) { return static_cast<ui::CComboUI*>(PageControl(name)->GetInterface("Combo")); }
  ui::CSliderUI* Slider(const char* name) { return static_cast<ui::CSliderUI*>(PageControl(name)->GetInterface("Slider")); }
  ui::COptionUI* Option(const char* name) { return static_cast<ui::COptionUI*>(PageControl(name)->GetInterface("Option")); }
  void Send(const char* type, const char* name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = PageControl(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    window->Notify(msg);
  }
  void ChooseMode(int mode) { ASSERT_TRUE(Combo("light_combo_modeSelect")->SelectItem(mode)); }
  void ChooseGroup(int group) { ASSERT_TRUE(Combo("light_combo_custommodeSelect")->SelectItem(group)); }
  void SetOption(const char* name, bool on) {
    Option(name)->Selected(on, false);
    Send("selectchanged", name);
  }
  void MoveSlider(const char* name, int value) {
    Slider(name)->SetValue(value);
    Send("valuechanged", name);
  }
  // LED led comes to show colour: frames computed before a change may still arrive first.
  bool Shows(int led, Rgb colour) {
    return RunUntil([&] { return ColourOf(Page()->GetLedColor(led)) == colour; }, 2000);
  }
  void ClickKey(int key) {
    ui::TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = Page()->GetKeyControl(key);
    ASSERT_NE(msg.pSender, nullptr) << key;
    window->Notify(msg);
  }
  // The page key the simulated keyboard's entry belongs to, and its LED stream position.
  int PageKeyOfEntry(size_t entry) {
    for (const auto& [key, e] : Page()->KeyMapA()) {
      if (e == static_cast<int>(entry) && key < 126) return key;
    }
    return -1;
  }
  // Where the keyboard keeps page key k's colours: 3 x its LED stream position.
  size_t StreamOffset(int key) {
    const int entry = Page()->KeyMapA().at(key);
    return 3u * SimKeyboard::FactoryLedPositions()[static_cast<size_t>(entry)];
  }
};

// The key table entry of each page key on the simulated keyboard, found by the page's own table.
int FirstEntryOf(const KeyFunctionCode& code) {
  const std::vector<uint8_t> table = SimKeyboard::FactoryKeyTable();
  for (size_t e = 0; 3 * e + 2 < table.size(); ++e) {
    if (KeyFunctionCode{table[3 * e], table[3 * e + 1], table[3 * e + 2]} == code) return static_cast<int>(e);
  }
  return kKeyboardAbsent;
}

TEST_F(KeyboardPageTest, ReadyReadsTheTablesAndBuildsBothMaps) {
  OpenWithKeyboard();
  EXPECT_EQ(Requests(Keyboard().RequestLog()),
            Join({{kBeginRequest, {kReadInfo, 34, 0}},
                  Chunks(kReadKeyTable, 3 * kEntries, 0),
                  Chunks(kReadLedPositions, kEntries, 0),
                  {kEndRequest}}));
  const std::vector<uint8_t> positions = SimKeyboard::FactoryLedPositions();
  for (int key = 0; key < 126; ++key) {
    const int entry = FirstEntryOf(KeyboardPageKeyFactoryCodes()[static_cast<size_t>(key)]);
    ASSERT_EQ(Page()->KeyMapA().at(key), entry) << key;
    const int position = entry == kKeyboardAbsent ? kKeyboardAbsent : positions[static_cast<size_t>(entry)];
    EXPECT_EQ(Page()->KeyMapB().at(key), position) << key;
  }
  // The keys sharing 20 00 00 share its first entry; entry 126 belongs to a key like any other.
  EXPECT_EQ(Page()->KeyMapA().at(62), Page()->KeyMapA().at(18));
  EXPECT_EQ(PageKeyOfEntry(126), 57);
  EXPECT_EQ(Page()->KeyMapB().size(), kEntries);

  // The profile is loaded and shown: the factory profile's spectrum, report rate 1000 Hz.
  EXPECT_EQ(Page()->GetLightState().Effect(), 1);
  EXPECT_EQ(Combo("light_combo_modeSelect")->GetCurSel(), 1);
  EXPECT_TRUE(Option("polling_rate_option_3")->IsSelected());
  EXPECT_EQ(Slider("repeat_rate_slider")->GetValue(), 20);
  EXPECT_EQ(std::string(PageControl("repeat_delay_time_label1")->GetText().GetData()),
            Text("Repeat_Delay_Time") + "500ms");
  // Every key is named by its factory function.
  const std::string esc = KeyFunctionText(KeyboardPageKeyFactoryCodes()[0], {}, KeyPage::Keyboard);
  ASSERT_FALSE(esc.empty());
  EXPECT_EQ(std::string(Page()->GetKeyControl(0)->GetToolTip().GetData()).substr(0, esc.size()), esc);
}

TEST_F(KeyboardPageTest, AKeyTableTooLongForTheChannelStopsReadyAfterEndingIt) {
  Open();
  std::array<uint8_t, kSimInfoBlockSize> info = SimKeyboard::FactoryInfoBlock();
  info[5] = 171;
  Keyboard().SetInfoBlock(info);
  Keyboard().ClearRequestLog();
  ASSERT_TRUE(demo.Plug("keyboard"));
  ASSERT_TRUE(RunUntil([&] { return Page() && Keyboard().EndCount() > 0; }));
  EXPECT_EQ(Requests(Keyboard().RequestLog()), (std::vector<Request>{kBeginRequest, {kReadInfo, 34, 0}, kEndRequest}));
  EXPECT_TRUE(Page()->KeyMapA().empty());
  // Without the table nothing would be written but zeros: the key table write sends nothing.
  Keyboard().ClearRequestLog();
  EXPECT_EQ(Page()->WriteKeys(0), 0);
  EXPECT_TRUE(Keyboard().RequestLog().empty());
}

// Each setting reaches the keyboard at once as the whole block at offset 0, by its rule.
TEST_F(KeyboardPageTest, EachSettingIsSentInItsByteOfTheBlock) {
  OpenWithKeyboard();
  struct Case {
    const char* name;
    std::function<void()> change;
    size_t at;
    uint8_t sent;
  };
  const Case cases[] = {
      {"effect 24", [&] { ChooseMode(24); }, 1, 24},
      {"effect 25 is the program's", [&] { ChooseMode(25); }, 1, 0},
      {"brightness", [&] { MoveSlider("deng_light_slider", 1); }, 2, 1},
      {"speed stored 4 - level", [&] { MoveSlider("deng_speed_slider", 1); }, 3, 3},
      {"direction", [&] { SetOption("deng_FXR_check", true); }, 4, 0},
      {"ZZCC mode", [&] { ASSERT_TRUE(Combo("light_combo_ZZCCmodeSelect")->SelectItem(2)); }, 18, 2},
      {"W flag", [&] { SetOption("wflag_option", true); }, 19, 1},
      {"6-key flag", [&] { SetOption("6flag_option", true); }, 20, 1},
      {"Windows lock", [&] { SetOption("winlockflag_option", true); }, 21, 1},
      {"report rate", [&] { SetOption("polling_rate_option_1", true); }, 22, 1},
  };
  for (const Case& c : cases) {
    Keyboard().ClearRequestLog();
    c.change();
    EXPECT_EQ(Requests(Keyboard().RequestLog()), kSettingsWrite) << c.name;
    EXPECT_EQ(Written()[0], 0) << c.name;
    EXPECT_EQ(Written()[c.at], c.sent) << c.name;
  }
  const Json::Value stages = Profile()["SystemStages"];
  EXPECT_EQ(stages["WFlag"].asInt(), 1);
  EXPECT_EQ(stages["WinFlag"].asInt(), 1);
  EXPECT_EQ(stages["PollingRate"].asInt(), 1);
  EXPECT_EQ(Profile()["LightInfo"]["ZZCCLedMode"].asInt(), 2);
}

TEST_F(KeyboardPageTest, RepeatSettingsAreKeptButNeverSent) {
  OpenWithKeyboard();
  const SimKeyboard::Block before = Written();
  Keyboard().ClearRequestLog();
  MoveSlider("repeat_rate_slider", 7);
  SetOption("repeat_delay_check_3", true);
  EXPECT_TRUE(Requests(Keyboard().RequestLog()).empty());
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(Profile()["SystemStages"]["Repeat"].asInt(), 7);
  EXPECT_EQ(Profile()["SystemStages"]["RepeatDelay"].asInt(), 3);
  EXPECT_EQ(std::string(PageControl("repeat_delay_time_label1")->GetText().GetData()),
            Text("Repeat_Delay_Time") + "1000ms");
  // The try-out field is emptied by its button.
  PageControl("repeat_input_richedit")->SetText("aaaa");
  Send("click", "reset_repeat_btn");
  EXPECT_EQ(std::string(PageControl("repeat_input_richedit")->GetText().GetData()), "");
}

TEST(RepeatDelayLabel, ShowsTheDelayOfTheOption) {
  struct Case {
    int option;
    const char* text;
  };
  for (const Case& c : {Case{0, "Delay 250ms"}, Case{1, "Delay 500ms"}, Case{3, "Delay 1000ms"}, Case{4, "Delay 250ms"},
                        Case{-1, "Delay 250ms"}}) {
    EXPECT_EQ(RepeatDelayLabel("Delay ", c.option), c.text) << c.option;
  }
}

// The keyboard's profile button: the block of the profile it names is read back. Lighting, ZZCC
// mode and flags are taken over; the direction and the report rate the profile holds stay.
TEST_F(KeyboardPageTest, AReReadTakesOverAllButDirectionAndReportRate) {
  OpenWithKeyboard();
  SetOption("deng_FXR_check", true);  // direction 0
  SetOption("polling_rate_option_2", true);
  ASSERT_TRUE(RunUntil([&] { return Page()->IsEventChannelOpen(); }));
  SimKeyboard::Block block = SimKeyboard::FactoryBlock(3);
  block[4] = 1;   // direction
  block[16] = 0x5A;
  block[18] = 1;  // ZZCC
  block[19] = 1;
  block[21] = 1;
  block[22] = 0;  // report rate
  ASSERT_TRUE(Keyboard().SetProfileBlock(3, block));
  Keyboard().ClearRequestLog();
  ASSERT_TRUE(Keyboard().PressProfileButton(3));
  ASSERT_TRUE(RunUntil([&] { return Page()->GetLightState().Effect() == 8; }));
  EXPECT_EQ(Requests(Keyboard().RequestLog()), (std::vector<Request>{{kReadSettings, 1, 0}, {kReadSettings, 25, 75}}));

  const Json::Value profile = Profile();
  EXPECT_EQ(profile["LightInfo"]["SelectItem"].asInt(), 8);
  EXPECT_EQ(profile["LightInfo"]["Blue"].asInt(), 255);
  EXPECT_EQ(profile["LightInfo"]["Speed"].asInt(), 2);
  EXPECT_EQ(profile["LightInfo"]["ZZCCLedMode"].asInt(), 1);
  EXPECT_EQ(profile["LightInfo"]["Fx"].asInt(), 0);
  EXPECT_EQ(profile["SystemStages"]["WFlag"].asInt(), 1);
  EXPECT_EQ(profile["SystemStages"]["WinFlag"].asInt(), 1);
  EXPECT_EQ(profile["SystemStages"]["PollingRate"].asInt(), 2);
  EXPECT_TRUE(Option("wflag_option")->IsSelected());
  EXPECT_TRUE(Option("polling_rate_option_2")->IsSelected());
  SimKeyboard::Block mirror = block;
  mirror[16] = 0;
  EXPECT_EQ(Page()->Controller().Mirror(), mirror);
}

// Only the page keys found in the table are written; every other entry goes back as it was read.
TEST_F(KeyboardPageTest, TheKeyTableKeepsWhatNoPageKeyOwns) {
  OpenWithKeyboard();
  KeyAssignment esc = Page()->GetKeyAssignments()[0];
  esc.current = {0x20, 0x00, 0x04};  // Esc types A
  Page()->StoreKeyAssignment(0, esc);
  KeyAssignment onEntry126 = Page()->GetKeyAssignments()[57];
  onEntry126.current = {0x20, 0x00, 0x05};
  Page()->StoreKeyAssignment(57, onEntry126);
  Keyboard().ClearRequestLog();
  ASSERT_EQ(Page()->WriteKeys(0), 1);
  EXPECT_EQ(Requests(Keyboard().RequestLog()),
            Join({{{kReadInfo, 34, 0}, kBeginRequest}, Chunks(kWriteKeyTable, 3 * kEntries, 0), {kEndRequest}}));
  std::vector<uint8_t> expected = SimKeyboard::FactoryKeyTable();
  const auto put = [&](int entry, KeyFunctionCode code) {
    expected[3 * static_cast<size_t>(entry)] = code.type;
    expected[3 * static_cast<size_t>(entry) + 1] = code.b1;
    expected[3 * static_cast<size_t>(entry) + 2] = code.b2;
  };
  put(Page()->KeyMapA().at(0), esc.current);
  put(126, onEntry126.current);
  EXPECT_EQ(Keyboard().KeyTable(), expected);
}

// In the custom colour effect a clicked key takes the setting's colour and the whole group goes
// to the keyboard at group x 3 x entries, and into the profile.
TEST_F(KeyboardPageTest, AColouredKeySendsItsGroup) {
  OpenWithKeyboard();
  ChooseMode(8);
  Send("click", "color_option_3");  // green
  ChooseGroup(2);
  Page()->SetFunctionSwitch(1);
  Keyboard().ClearRequestLog();
  ClickKey(0);

  const int base = 2 * 3 * static_cast<int>(kEntries);
  EXPECT_EQ(Requests(Keyboard().RequestLog()), Chunks(kWriteColours, 3 * kEntries, base));
  const std::vector<uint8_t> colours = Keyboard().CustomColours();
  const size_t at = static_cast<size_t>(base) + StreamOffset(0);
  EXPECT_EQ(std::vector<uint8_t>(colours.begin() + static_cast<std::ptrdiff_t>(at), colours.begin() + static_cast<std::ptrdiff_t>(at) + 3),
            (std::vector<uint8_t>{0, 255, 0}));
  const Json::Value group = Profile()["CustomLightMode"]["LightColorInfo"][2];
  EXPECT_EQ(group[0u]["Green"].asInt(), 255);
  EXPECT_EQ(group[1u]["Green"].asInt(), 0);
  EXPECT_EQ(Profile()["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 2);
  EXPECT_TRUE(Shows(0, {0, 255, 0}));
}

TEST_F(KeyboardPageTest, KeysAreColouredOnlyInTheCustomColourEffectAndSentOnlyWithAGroup) {
  OpenWithKeyboard();
  ChooseMode(3);  // static: the frame stays as it is
  Send("click", "color_option_0");  // red
  const std::string file = JsonFile::Read(Page()->GetProfileFile()).toStyledString();
  Keyboard().ClearRequestLog();
  Page()->SetCustomKeyColor(5);
  EXPECT_TRUE(Requests(Keyboard().RequestLog()).empty());
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile()).toStyledString(), file);

  // Effect 8 with no group chosen in the panel: the picture changes, nothing else.
  ChooseMode(8);
  Combo("light_combo_custommodeSelect")->SelectItem(-1, false, false);
  ASSERT_EQ(Combo("light_combo_custommodeSelect")->GetCurSel(), -1);
  const std::string inEight = JsonFile::Read(Page()->GetProfileFile()).toStyledString();
  Keyboard().ClearRequestLog();
  Page()->SetCustomKeyColor(5);
  EXPECT_TRUE(Shows(5, {255, 0, 0}));
  EXPECT_TRUE(Requests(Keyboard().RequestLog()).empty());
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile()).toStyledString(), inEight);
}

// A rubber band over the picture: on the lighting tab every selected key is coloured with one
// write of the group; on the key tab the first selected key is the one the key panel edits.
TEST_F(KeyboardPageTest, ASelectionColoursOrPicksKeys) {
  OpenWithKeyboard();
  ChooseMode(8);
  Send("click", "color_option_6");  // magenta
  ChooseGroup(0);
  for (int key : {30, 31, 32}) Page()->GetKeyControl(key)->SetSelected(true);
  Page()->GetKeyControl(18)->SetSelected(true);  // hidden: this keyboard has no such key
  Keyboard().ClearRequestLog();
  Send("click_select_end", CBrevinKeyboardDevice::kPictureName);
  EXPECT_EQ(Requests(Keyboard().RequestLog()), Chunks(kWriteColours, 3 * kEntries, 0));
  for (int key : {30, 31, 32}) EXPECT_TRUE(Shows(key, {255, 0, 255})) << key;
  // The hidden key and the one beside the band keep the group's colours.
  const Json::Value group = Profile()["CustomLightMode"]["LightColorInfo"][0u];
  for (Json::ArrayIndex key : {18u, 29u}) {
    const Rgb kept{static_cast<uint8_t>(group[key]["Red"].asInt()), static_cast<uint8_t>(group[key]["Green"].asInt()),
                   static_cast<uint8_t>(group[key]["Blue"].asInt())};
    EXPECT_NE(kept, (Rgb{255, 0, 255})) << key;
    EXPECT_TRUE(Shows(static_cast<int>(key), kept)) << key;
  }

  Page()->SetFunctionSwitch(2);
  Keyboard().ClearRequestLog();
  Send("click_select_end", CBrevinKeyboardDevice::kPictureName);
  EXPECT_EQ(Page()->GetSelectedKey(), 30);
  EXPECT_TRUE(Requests(Keyboard().RequestLog()).empty());
}

// A key doing something else than from the factory carries the key-set mark.
TEST_F(KeyboardPageTest, ReassignedKeysAreMarked) {
  OpenWithKeyboard();
  EXPECT_TRUE(Page()->GetKeyControl(64)->IsKeySetMarkHidden());
  KeyAssignment a = Page()->GetKeyAssignments()[64];
  a.current = {0x20, 0x00, 0x05};
  Page()->StoreKeyAssignment(64, a);
  EXPECT_FALSE(Page()->GetKeyControl(64)->IsKeySetMarkHidden());
  a.current = a.defaultCode;
  Page()->StoreKeyAssignment(64, a);
  EXPECT_TRUE(Page()->GetKeyControl(64)->IsKeySetMarkHidden());
}

// Fill and clear colour every key; the chosen group keeps them, the keyboard is not told.
TEST_F(KeyboardPageTest, FillAndClearKeepTheGroupAndSendNothing) {
  OpenWithKeyboard();
  ChooseMode(8);
  Send("click", "color_option_5");  // blue
  ChooseGroup(1);
  Keyboard().ClearRequestLog();
  struct Case {
    const char* button;
    uint8_t blue;
  };
  for (const Case& c : {Case{"custom_bright_color_btn", 255}, Case{"custom_off_color_btn", 0}}) {
    Send("click", c.button);
    EXPECT_TRUE(Requests(Keyboard().RequestLog()).empty()) << c.button;
    const Json::Value group = Profile()["CustomLightMode"]["LightColorInfo"][1];
    ASSERT_EQ(group.size(), 126u) << c.button;
    for (Json::ArrayIndex i : {0u, 77u, 125u}) EXPECT_EQ(group[i]["Blue"].asInt(), c.blue) << c.button << i;
    EXPECT_TRUE(Shows(125, {0, 0, c.blue})) << c.button;
  }
}

// The frame goes to the keyboard through map B: each key's colour at its LED stream position,
// 3 bytes for every entry of the key table; positions no page key owns stay dark.
TEST_F(KeyboardPageTest, FramesGoThroughTheLedPositions) {
  OpenWithKeyboard();
  ChooseMode(3);  // static
  MoveSlider("deng_light_slider", 4);
  Send("click", "color_option_3");  // green
  std::vector<uint8_t> expected(3 * kEntries, 0);
  for (const auto& [key, position] : Page()->KeyMapB()) {
    if (position != kKeyboardAbsent) expected[3 * static_cast<size_t>(position) + 1] = 254;  // 255 x 255 >> 8
  }
  // Entries 28, 65 and 102 belong to no page key.
  ASSERT_LT(std::count(expected.begin(), expected.end(), 254), static_cast<std::ptrdiff_t>(kEntries));
  EXPECT_TRUE(RunUntil([&] { return Keyboard().LastLedFrame() == expected; }));
}

// The keyboard shows only what it is sent: every effect is streamed, the wave and static colour
// too (which the mouse and the pad light by themselves).
TEST_F(KeyboardPageTest, EveryEffectIsStreamed) {
  OpenWithKeyboard();
  for (int effect : {0, 3, 8, 19, 24}) {
    ChooseMode(effect);
    const size_t before = Keyboard().LedStreamCount();
    EXPECT_TRUE(RunUntil([&] { return Keyboard().LedStreamCount() > before + 2; })) << effect;
  }
}

// In a reactive effect a key pressed on the keyboard lights its own key on the page. Entry 255
// is the maps' mark for keys the keyboard does not have: a report of it lights nothing.
TEST_F(KeyboardPageTest, KeyPressesLightTheirKeys) {
  std::vector<uint8_t> table = SimKeyboard::FactoryKeyTable();
  std::fill_n(table.begin() + 3 * 91, 3, 0);  // A0 1B 00 gone: page key 16 is marked absent
  ASSERT_TRUE(demo.Keyboard()->SetKeyTable(table));
  OpenWithKeyboard();
  ASSERT_EQ(Page()->KeyMapA().at(16), kKeyboardAbsent);
  ASSERT_TRUE(RunUntil([&] { return Page()->IsEventChannelOpen(); }));
  ChooseMode(19);
  auto lit = [&](int led) {
    const LedColor c = Page()->GetLedColor(led);
    return c.brightness > 0 && (c.red | c.green | c.blue) != 0;
  };
  auto litCount = [&] {
    int n = 0;
    for (int led = 0; led < 126; ++led) n += lit(led) ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return litCount() == 0; }));
  ASSERT_TRUE(Keyboard().EmitConsumerUsage(0x05FF));
  RunUntil([] { return false; }, 300);
  EXPECT_EQ(litCount(), 0);
  ASSERT_TRUE(Keyboard().PressKey(11));  // Esc
  EXPECT_TRUE(RunUntil([&] { return lit(0); }));
  EXPECT_EQ(litCount(), 1);
  ASSERT_TRUE(Keyboard().ReleaseKey(11));
  EXPECT_TRUE(RunUntil([&] { return litCount() == 0; }));
}

// "Restore defaults": the kind's default document replaces the profile, in the file too, and
// the keyboard gets its key table and settings block.
TEST_F(KeyboardPageTest, DefaultsReplaceTheProfileAndReachTheKeyboard) {
  OpenWithKeyboard();
  ChooseMode(13);
  SetOption("winlockflag_option", true);
  KeyAssignment esc = Page()->GetKeyAssignments()[0];
  esc.current = {0x20, 0x00, 0x04};
  Page()->StoreKeyAssignment(0, esc);
  Page()->WriteKeys(0);
  SetMessageBoxObserver([](CMsgWnd& box) { box.Close(1); });
  Keyboard().ClearRequestLog();
  Send("click", "default_btn");
  SetMessageBoxObserver(nullptr);

  const Json::Value defaults = JsonFile::Read(DefaultDataFolder() + "keyboard.Json")["Device"][0u];
  ASSERT_TRUE(defaults.isObject());
  EXPECT_EQ(Profile()["LightInfo"], defaults["LightInfo"]);
  EXPECT_EQ(Profile()["SystemStages"], defaults["SystemStages"]);
  EXPECT_EQ(Combo("light_combo_modeSelect")->GetCurSel(), 1);
  EXPECT_FALSE(Option("winlockflag_option")->IsSelected());
  EXPECT_EQ(Requests(Keyboard().RequestLog()),
            Join({{{kReadInfo, 34, 0}, kBeginRequest}, Chunks(kWriteKeyTable, 3 * kEntries, 0), {kEndRequest},
                  kSettingsWrite}));
  EXPECT_EQ(Keyboard().KeyTable(), SimKeyboard::FactoryKeyTable());
  EXPECT_EQ(Written()[1], 1);
  EXPECT_EQ(Written()[21], 0);
}

TEST_F(KeyboardPageTest, LightingStartsAgainWhenStreamingIsAllowedAgain) {
  OpenWithKeyboard();
  const size_t started = Keyboard().StartLightingCount();
  Page()->SetStreamingAllowed(false);
  EXPECT_EQ(Keyboard().StartLightingCount(), started);
  Keyboard().ClearRequestLog();
  Page()->SetStreamingAllowed(true);
  EXPECT_EQ(Keyboard().StartLightingCount(), started + 1);
  EXPECT_EQ(Requests(Keyboard().RequestLog()), (std::vector<Request>{{kStartLighting, 0, 0}}));
}

TEST_F(KeyboardPageTest, TheFnKeyCanBeColouredButNotAssigned) {
  OpenWithKeyboard();
  for (const auto& [tab, enabled] : {std::pair{2, false}, std::pair{1, true}, std::pair{3, true}, std::pair{2, false}}) {
    Page()->SetFunctionSwitch(tab);
    EXPECT_EQ(Page()->GetKeyControl(110)->IsEnabled(), enabled) << tab;
  }
}

}  // namespace
}  // namespace vantor
