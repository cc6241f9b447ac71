/*
 * Checks the lighting panel built from the program's own layout file in a small popup window, with
 * a recording page standing in for a device page. User actions set a control's value and send the
 * matching notification through LightWindow::Notify. That method looks the sender up in the
 * program's notify route table and passes lighting actions, with the page, to the panel. The page
 * records every call the panel makes, so tests compare both the order of the calls and the setting
 * the base page keeps. SetUp needs the built skin under the binary folder, and Prepare gives the
 * panel a kind and a mode list before each case.
 */
#include "keys_lighting/light_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/application.h"
#include "app/notify_routes.h"
#include "base/folders.h"
#include "base/message_loop.h"
#include "devices/device_page.h"
#include "ui/ui.h"

namespace vantor {
namespace {

// Panel kinds given to SetPanelKind; each kind has its own enabling rules, and kind 0 has none.
constexpr int kKeyboard = 1;
constexpr int kMouse = 2;
constexpr int kPad = 3;
constexpr int kHeadset = 7;

// A page that records, in order, what the panel asks of it; the light state is kept by the base.
class RecordingPage : public CBrevinUSBDevice {
 public:
  RecordingPage() {
    SetBackend(nullptr);  // a channel (closed) to carry the synchronised-lighting flag
  }
  // Records whether the synchronised-lighting flag is still set at the moment of the store, which
  // shows whether the panel cleared it first. The base then keeps the state, so Setting reads it
  // back.
  void SetLightState(const LightState& state) override {
    calls.push_back(SyncFlag() ? "set (synced)" : "set");
    CBrevinUSBDevice::SetLightState(state);
  }
  void SaveProfile() override { calls.push_back("save"); }
  // Records the call only; returning true reports success to the panel.
  bool ApplyLightState() override {
    calls.push_back("apply");
    return true;
  }
  // Records all five arguments so a test can compare the whole call.
  int WriteSettings(int profileIndex, int firstByte, int a, int b, int c) override {
    calls.push_back("write " + std::to_string(profileIndex) + ' ' + std::to_string(firstByte) + ' ' + std::to_string(a) +
                    ' ' + std::to_string(b) + ' ' + std::to_string(c));
    return 1;
  }
  void SelectCustomGroup(int group) override { calls.push_back("select group " + std::to_string(group)); }
  void LoadCustomGroup() override { calls.push_back("load group"); }
  void FillCustomColors(bool on) override { calls.push_back(on ? "fill colour" : "fill black"); }

  // The flag lives on the primary channel that the constructor set up.
  bool SyncFlag() const { return PrimaryChannel().SynchronisedLighting(); }
  void SetSyncFlag(bool on) { PrimaryChannel().SetSynchronisedLighting(on); }
  LightSetting Setting() const {
    // Decodes the three stored words back into fields for comparison.
    const LightState& s = GetLightState();
    return LightSetting::FromWords({s.word0, s.word1, s.word2});
  }
  void SetSetting(const LightSetting& setting) {
    const LightWords w = setting.ToWords();
    // Goes straight to the base so that seeding a setting is not recorded as a panel call.
    CBrevinUSBDevice::SetLightState({w[0], w[1], w[2]});
  }

  std::vector<std::string> calls;
};

// The calls one stored change makes, in order, with the flag already clear at the store.
const std::vector<std::string> kUpdate{"set", "save", "apply", "write 0 0 0 0 0"};

// The program's lighting layout in a window, inserted by its layout tag as a page inserts it.
// Notifications of its controls go through the program's route table to the panel, as the main
// window hands them to the active page.
class LightWindow : public ui::WindowImplBase {
 public:
  ui::CDuiString GetSkinFile() override {
    // The page area holds the custom tag so that the panel is built the way a page builds it.
    return R"(<Window size="640,460"><VerticalLayout name="page"><LightSetControlUI/></VerticalLayout></Window>)";
  }
  const char* GetWindowClassName() const override { return "LightPanelTest"; }
  ui::CControlUI* CreateControl(const char* tag) override {
    // Returning null for other tags leaves them to the builder's standard controls.
    if (!ui::EqualsNoCase(tag, "LightSetControlUI")) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create("XML/CustomControlXML/LightControl.xml", nullptr, nullptr, &m_pm);
  }
  void Notify(ui::TNotifyUI& msg) override {
    // Notifications are dropped until SetUp has wired the panel and the page.
    if (!panel || !page || !msg.pSender) return;
    const std::optional<RoutedNotify> routed = FindNotifyRoute(msg.sType.GetData(), msg.pSender->GetName().GetData());
    if (!routed) return;
    // Only routes whose target is a PanelAction holding a LightingAction reach the panel, along
    // with the route's index.
    const auto* action = std::get_if<PanelAction>(&routed->route->target);
    const auto* light = action ? std::get_if<LightingAction>(action) : nullptr;
    if (light) panel->OnNotify(*page, *light, routed->index, msg);
  }

  CLightControlUI* panel = nullptr;
  CBrevinUSBDevice* page = nullptr;
};

class LightPanelTest : public ::testing::Test {
 public:  // the table cases act through the fixture
  void SetUp() override {
    // The message loop is set before the window is created, and the program folder before
    // resources are loaded; TearDown undoes these in the reverse order, destroying the window
    // before removing the loop.
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    SetProgramFolder(std::string(VANTOR_BINARY_DIR) + "/bin/");
    ASSERT_TRUE(SetUpResources(ProgramFolder())) << "the program's skin is not built in " << ProgramFolder();
    ASSERT_TRUE(window.Create(kNoWindow, "light", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 640, 460));
    auto* pageArea = static_cast<ui::CContainerUI*>(Find("page")->GetInterface("Container"));
    ASSERT_NE(pageArea, nullptr);
    // Found the way a page finds it.
    panel = static_cast<CLightControlUI*>(ui::FindControlBelowByInterface(pageArea, CLightControlUI::kClassName));
    ASSERT_NE(panel, nullptr);
    window.panel = panel;
    window.page = &page;
  }

  void TearDown() override {
    if (window.GetHWND() != kNoWindow) window.DestroyWindow();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    SetProgramFolder("");
  }

  // A panel of kind with modes 0..count-1 ("mode_n"), all offered.
  void Prepare(int kind, int count = 30, int levelMax = 4) {
    std::vector<LightModeEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({"mode_" + std::to_string(i), false, true});
    panel->SetPanelKind(kind);
    // levelMax is given as the maximum of both sliders.
    panel->SetModeList(entries, levelMax, levelMax);
  }

  ui::CControlUI* Find(const char* name) {
    ui::CControlUI* control = window.GetPaintManager()->FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  template <typename T>
  T* Get(const char* name, const char* interfaceName) {
    ui::CControlUI* control = Find(name);
    return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
  }
  ui::CComboUI* Combo(const char* name) { return Get<ui::CComboUI>(name, "Combo"); }
  ui::COptionUI* Option(const char* name) { return Get<ui::COptionUI>(name, "Option"); }
  ui::CSliderUI* Slider(const char* name) { return Get<ui::CSliderUI>(name, "Slider"); }

  void Send(const char* name, const char* type) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Find(name);
    ASSERT_NE(msg.pSender, nullptr);
    window.Notify(msg);
  }
  // What the user does with each control.
  void Choose(const char* combo, int index) {
    ASSERT_TRUE(Combo(combo)->SelectItem(index, false, false)) << combo << ' ' << index;
    Send(combo, ui::DUI_MSGTYPE_ITEMSELECT);
  }
  void Drag(const char* slider, int value) {
    Slider(slider)->SetValue(value);
    Send(slider, ui::DUI_MSGTYPE_VALUECHANGED);
  }
  void Check(const char* option, bool on) {
    // The option sends its own change notification.
    Option(option)->Selected(on, true);
  }
  void Pick(uint32_t colour) {
    // The palette's colour is set first and the notification sent after it, so the panel reads the
    // new colour.
    Get<ui::CColorPaletteUI>("deng_Color_Pallet", "ColorPalette")->SetSelectColor(colour);
    Send("deng_Color_Pallet", ui::DUI_MSGTYPE_COLORCHANGED);
  }
  void Type(const char* edit, const char* text) {
    Find(edit)->SetText(text);
    Send(edit, ui::DUI_MSGTYPE_KILLFOCUS);
  }
  void Click(const char* name) { Send(name, ui::DUI_MSGTYPE_CLICK); }

  // The groups' own states as letters in LightGroup order (E enabled, D disabled). Own: the
  // layout may nest one group in another.
  std::string GroupLetters() {
    std::string letters;
    for (const char* name : {"deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_light_layout",
                             "deng_speed_layout", "deng_fx_layout", "light_color_layout"}) {
      letters += Find(name)->IsOwnEnabled() ? 'E' : 'D';
    }
    return letters;
  }
  bool Shown(const char* name) { return Find(name)->IsVisible(); }

  vantor::MessageLoop loop;
  RecordingPage page;
  LightWindow window;
  CLightControlUI* panel = nullptr;
};

// A setting with every field away from its default, so that a change to one shows.
LightSetting Sample() {
  LightSetting s;
  // Fields are set to values the controls' defaults do not match.
  s.selectItem = 2;
  s.light = 3;
  s.speed = 1;
  s.fx = 1;
  s.multiColor = 0;
  s.red = 10;
  s.green = 20;
  s.blue = 30;
  s.reserved = {1, 2, 3};
  s.zzccLedMode = 2;
  return s;
}

// --- Changes reach the page --------------------------------------------------------------------

TEST_F(LightPanelTest, AModeChoiceClearsTheFlagThenStoresSavesAppliesAndSends) {
  Prepare(kKeyboard);
  page.SetSetting(Sample());
  page.SetSyncFlag(true);
  Choose("light_combo_modeSelect", 8);
  // The first call shows whether the flag was cleared before the store.
  EXPECT_EQ(page.calls, kUpdate);  // "set" without "(synced)": the flag went first
  EXPECT_FALSE(page.SyncFlag());
  LightSetting expected = Sample();
  expected.selectItem = 8;
  EXPECT_EQ(page.Setting(), expected);
  // The chosen mode's rule is in force.
  EXPECT_TRUE(Shown("lightcustom_layout"));
  EXPECT_FALSE(Shown("deng_speed_layout"));
}

TEST_F(LightPanelTest, EachControlStoresItsField) {
  struct Case {
    const char* label;
    std::function<void(LightPanelTest&)> act;
    std::function<void(LightSetting&)> change;
    bool clearsFlag;
  };
  // Each case names the action, the field change it must make to the sample, and whether it clears
  // the flag; the ZZCC mode choice leaves it set.
  const Case cases[] = {
      {"brightness", [](LightPanelTest& t) { t.Drag("deng_light_slider", 1); }, [](LightSetting& s) { s.light = 1; }, true},
      {"speed", [](LightPanelTest& t) { t.Drag("deng_speed_slider", 4); }, [](LightSetting& s) { s.speed = 4; }, true},
      {"multi_colour", [](LightPanelTest& t) { t.Check("deng_7color_check", true); },
       [](LightSetting& s) { s.multiColor = 1; }, true},
      {"direction_right", [](LightPanelTest& t) { t.Check("deng_FXR_check", true); }, [](LightSetting& s) { s.fx = 0; },
       true},
      {"zzcc_mode", [](LightPanelTest& t) { t.Choose("light_combo_ZZCCmodeSelect", 1); },
       [](LightSetting& s) { s.zzccLedMode = 1; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Prepare(kKeyboard);
    // Both the panel's display and the page start from the sample, with the flag set and the call
    // log emptied, so each case is judged on its own calls.
    panel->ShowLightSetting(Sample().ToWords()[0], Sample().ToWords()[1]);
    page.SetSetting(Sample());
    page.SetSyncFlag(true);
    page.calls.clear();
    c.act(*this);
    EXPECT_EQ(page.calls.size(), kUpdate.size());
    // Guards the index when the action made no call at all.
    if (!page.calls.empty()) {
      EXPECT_EQ(page.calls[0], c.clearsFlag ? "set" : "set (synced)");
    }
    EXPECT_EQ(page.SyncFlag(), !c.clearsFlag);
    LightSetting expected = Sample();
    c.change(expected);
    EXPECT_EQ(page.Setting(), expected);
  }
}

TEST_F(LightPanelTest, SliderValuesAreStoredAsLevelsUpToFour) {
  // A layout or a caller may let the sliders go further than the devices' levels.
  Prepare(kMouse, 11, 10);
  EXPECT_EQ(Slider("deng_light_slider")->GetMaxValue(), 10);
  EXPECT_EQ(Slider("deng_speed_slider")->GetMaxValue(), 10);
  Drag("deng_light_slider", 9);
  Drag("deng_speed_slider", 7);
  EXPECT_EQ(page.Setting().light, 4);
  EXPECT_EQ(page.Setting().speed, 4);
  EXPECT_EQ(panel->GetBrightness(), 4);
  EXPECT_EQ(panel->GetSpeed(), 4);
}

TEST_F(LightPanelTest, DirectionChecksShowOneDirection) {
  Prepare(kMouse, 11);
  Check("deng_FXR_check", true);
  EXPECT_TRUE(Option("deng_FXR_check")->IsSelected());
  EXPECT_FALSE(Option("deng_FXL_check")->IsSelected());
  // Right gives fx 0 and left gives fx 1, and the two checks exclude each other.
  EXPECT_EQ(page.Setting().fx, 0);
  Check("deng_FXL_check", true);
  EXPECT_TRUE(Option("deng_FXL_check")->IsSelected());
  EXPECT_FALSE(Option("deng_FXR_check")->IsSelected());
  EXPECT_EQ(page.Setting().fx, 1);
}

// --- Colours -----------------------------------------------------------------------------------

TEST_F(LightPanelTest, AnyColourChoiceClearsMultiColour) {
  struct Case {
    const char* label;
    std::function<void(LightPanelTest&)> act;
    RgbColour stored;
  };
  const Case cases[] = {
      {"palette", [](LightPanelTest& t) { t.Pick(0xFF112233); }, {0x11, 0x22, 0x33}},
      {"preset", [](LightPanelTest& t) { t.Click("color_option_5"); }, {0, 0, 255}},  // the layout's blue
      {"edit", [](LightPanelTest& t) { t.Type("deng_edit_R", "200"); }, {200, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Prepare(kMouse, 11);
    panel->ShowLightSetting(Sample().ToWords()[0], Sample().ToWords()[1]);
    page.SetSetting(Sample());
    // Multi-colour is switched on first, so each case shows that its colour choice turns it off.
    Check("deng_7color_check", true);
    ASSERT_EQ(page.Setting().multiColor, 1);
    c.act(*this);
    EXPECT_FALSE(panel->GetMultiColor());
    const LightSetting s = page.Setting();
    EXPECT_EQ(s.multiColor, 0);
    EXPECT_EQ((RgbColour{s.red, s.green, s.blue}), c.stored);
    EXPECT_EQ(panel->GetPaletteColor(), ColourValue(c.stored));
    EXPECT_EQ(panel->GetPreviewColor(), ColourValue(c.stored));
    EXPECT_EQ(panel->GetColorEdit(0), std::to_string(c.stored.red));
    EXPECT_EQ(panel->GetColorEdit(1), std::to_string(c.stored.green));
    EXPECT_EQ(panel->GetColorEdit(2), std::to_string(c.stored.blue));
    // The last word to the device carries the colour without multi-colour.
    ASSERT_FALSE(page.calls.empty());
    EXPECT_EQ(page.calls.back(), "write 0 0 0 0 0");
  }
}

TEST_F(LightPanelTest, ColourChoicesRunTheirStepsInOrder) {
  Prepare(kMouse, 11);
  page.SetSyncFlag(true);
  // A palette choice clears the flag before storing.
  Pick(0xFF0000FF);
  EXPECT_EQ(page.calls, kUpdate);
  EXPECT_FALSE(page.SyncFlag());
  // A preset leaves the flag as it is.
  page.SetSyncFlag(true);
  page.calls.clear();
  Click("color_option_2");
  EXPECT_EQ(page.calls, (std::vector<std::string>{"set (synced)", "save", "apply", "write 0 0 0 0 0"}));
  EXPECT_TRUE(page.SyncFlag());
  // The preset's colour is both shown on its option and copied into the palette.
  EXPECT_EQ(panel->GetOptionColor(2), 0xFFFFFF00u);
  EXPECT_EQ(panel->GetPaletteColor(), 0xFFFFFF00u);
}

TEST_F(LightPanelTest, TypedComponentsAreReadAndCorrected) {
  Prepare(kMouse, 11);
  page.SetSetting(Sample());
  // 300 is stored and shown as 255, and an empty edit as 0.
  Type("deng_edit_G", "300");
  EXPECT_EQ(page.Setting().green, 255);
  EXPECT_EQ(panel->GetColorEdit(1), "255");
  Type("deng_edit_B", "");
  EXPECT_EQ(page.Setting().blue, 0);
  EXPECT_EQ(panel->GetColorEdit(2), "0");
  // The other components stay the setting's, whatever their edits hold.
  panel->SetColorEdit(0, "77");
  Type("deng_edit_G", "5");
  const LightSetting s = page.Setting();
  // Only the edited component comes from its edit: red 10 is the sample's, and blue 0 comes from
  // the earlier empty edit.
  EXPECT_EQ((RgbColour{s.red, s.green, s.blue}), (RgbColour{10, 5, 0}));
  // 0x0A, 0x05 and 0x00 are 10, 5 and 0, with an opaque alpha byte.
  EXPECT_EQ(panel->GetPaletteColor(), 0xFF0A0500u);
  EXPECT_EQ(panel->GetColorEdit(0), "77");
}

// --- Showing a setting ---------------------------------------------------------------------------

TEST_F(LightPanelTest, ShowLightSettingFillsEveryControl) {
  Prepare(kKeyboard);
  // Set before showing, to prove that showing leaves it alone.
  panel->SelectZzccMode(2);
  LightSetting s = Sample();
  s.selectItem = 25;
  s.multiColor = 1;
  s.fx = 0;
  s.zzccLedMode = 0;
  const LightWords w = s.ToWords();
  // Only words 0 and 1 are shown.
  panel->ShowLightSetting(w[0], w[1]);
  EXPECT_EQ(panel->GetSelectedMode(), 25);
  EXPECT_EQ(panel->GetBrightness(), 3);
  EXPECT_EQ(panel->GetSpeed(), 1);
  EXPECT_EQ(panel->GetColorEdit(0), "10");
  EXPECT_EQ(panel->GetColorEdit(1), "20");
  EXPECT_EQ(panel->GetColorEdit(2), "30");
  // 0x0A, 0x14 and 0x1E are the sample's 10, 20 and 30.
  EXPECT_EQ(panel->GetPaletteColor(), 0xFF0A141Eu);
  EXPECT_EQ(panel->GetPreviewColor(), 0xFF0A141Eu);
  EXPECT_TRUE(panel->GetMultiColor());
  // fx 0 selects the right direction.
  EXPECT_TRUE(Option("deng_FXR_check")->IsSelected());
  EXPECT_FALSE(Option("deng_FXL_check")->IsSelected());
  EXPECT_EQ(panel->GetZzccMode(), 2);  // word 2 is not shown
  EXPECT_TRUE(Shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_FALSE(Shown("deng_speed_layout"));

  // The other way round for the two-way fields.
  s.selectItem = 0;
  s.multiColor = 0;
  s.fx = 1;
  panel->ShowLightSetting(s.ToWords()[0], s.ToWords()[1]);
  EXPECT_EQ(panel->GetSelectedMode(), 0);
  EXPECT_FALSE(panel->GetMultiColor());
  EXPECT_TRUE(Option("deng_FXL_check")->IsSelected());
  EXPECT_FALSE(Option("deng_FXR_check")->IsSelected());
  EXPECT_FALSE(Shown("light_combo_ZZCCmodeSelectLayout"));
  EXPECT_TRUE(Shown("deng_speed_layout"));
}

TEST_F(LightPanelTest, HiddenModeEntriesKeepTheirNumbers) {
  const std::vector<LightModeEntry> entries{
      {"light_mode_a", true, true}, {"light_mode_b", true, false}, {"light_mode_c", true, true}};
  panel->SetPanelKind(kPad);
  panel->SetModeList(entries, 4, 4);
  ui::CComboUI* modes = Combo("light_combo_modeSelect");
  ASSERT_EQ(modes->GetCount(), 3);
  EXPECT_FALSE(modes->GetItemAt(1)->IsVisible());
  EXPECT_TRUE(modes->GetItemAt(2)->IsVisible());
  // A row's user data is the entry's name.
  EXPECT_EQ(std::string(modes->GetItemAt(2)->GetUserData().GetData()), "light_mode_c");
  EXPECT_TRUE(modes->GetItemAt(2)->IsResourceText());
  EXPECT_EQ(modes->GetItemAt(2)->GetFixedHeight(), CLightControlUI::kModeRowHeight);
  Choose("light_combo_modeSelect", 2);
  // The stored mode is the row index, 2, even with row 1 hidden.
  EXPECT_EQ(page.Setting().selectItem, 2);
  // A second list replaces the first.
  panel->SetModeList(entries, 4, 4);
  // The count stays 3 rather than growing to 6.
  EXPECT_EQ(modes->GetCount(), 3);
}

// --- Enabling rules ------------------------------------------------------------------------------

TEST_F(LightPanelTest, GroupsFollowTheModeByKind) {
  struct Case {
    int kind;
    int mode;
    const char* groups;  // 7color, colour, palette, brightness, speed, direction, presets
    bool customShown;
    bool speedShown;
    bool zzccShown;
  };
  const Case cases[] = {
      {kKeyboard, 0, "EEEEEEE", false, true, false},  {kKeyboard, 8, "DEEEDDE", true, false, false},
      {kKeyboard, 25, "DDDEEDD", false, false, true}, {kKeyboard, 13, "DDDEEED", false, true, false},
      {kKeyboard, 3, "DEEEDDE", false, true, false},  {kMouse, 1, "DEEEDDE", false, true, false},
      {kMouse, 6, "DDDDDDD", false, true, false},     {kMouse, 10, "EEEEEEE", false, true, false},
      {kPad, 3, "DEEEDDE", false, true, false},       {kHeadset, 8, "DDDDDDE", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    Prepare(c.kind);
    // From another mode's states.
    panel->SelectMode(8);
    panel->SelectMode(c.mode);
    EXPECT_EQ(GroupLetters(), c.groups);
    EXPECT_TRUE(Find("lighteffect_layout")->IsEnabled());
    EXPECT_EQ(Shown("lightcustom_layout"), c.customShown);
    EXPECT_EQ(Shown("deng_speed_layout"), c.speedShown);
    EXPECT_EQ(Shown("light_combo_ZZCCmodeSelectLayout"), c.zzccShown);
    EXPECT_EQ(panel->GetSelectedMode(), c.mode);
  }
}

TEST_F(LightPanelTest, ModesBeyondTheTableGetTheRowOfOtherModes) {
  Prepare(kKeyboard, 40);
  panel->SelectMode(0);
  panel->SelectMode(33);
  // Mode 33 is past the kind's rule table, and only the presets stay enabled.
  EXPECT_EQ(GroupLetters(), "DDDDDDE");
  EXPECT_TRUE(Find("lighteffect_layout")->IsEnabled());
  Prepare(kMouse, 40);
  panel->SelectMode(0);
  panel->SelectMode(12);
  EXPECT_EQ(GroupLetters(), "DDDDDDE");
  // Beyond the list as well: the drop-down shows no entry, the rule still follows the mode.
  Prepare(kMouse, 11);
  panel->SelectMode(5);
  panel->SelectMode(12);
  // The drop-down shows no row for mode 12 because the list has only 11 entries.
  EXPECT_EQ(panel->GetSelectedMode(), -1);
  EXPECT_EQ(GroupLetters(), "DDDDDDE");
  // The pad's rules leave the presets alone.
  Prepare(kPad, 40);
  // Disabled by hand before selecting modes, the presets stay disabled through both modes.
  Find("light_color_layout")->SetEnabled(false);
  panel->SelectMode(0);
  panel->SelectMode(9);
  EXPECT_EQ(GroupLetters(), "DDDDDDD");
  panel->SelectMode(0);
  EXPECT_EQ(GroupLetters(), "EEEEEED");
}

TEST_F(LightPanelTest, KindsWithoutRulesKeepTheLayoutStates) {
  Prepare(0);
  panel->SelectMode(24);
  // All groups keep the layout's enabled states, and the sync button stays hidden.
  EXPECT_EQ(GroupLetters(), "EEEEEEE");
  EXPECT_FALSE(Shown("deng_same_mode"));
}

TEST_F(LightPanelTest, SyncButtonNeedsTwoDevicesAndACommonEffect) {
  for (const int kind : {kKeyboard, kMouse, kPad, kHeadset}) {
    SCOPED_TRACE(kind);
    Prepare(kind);
    panel->SetSyncAllowed(false);
    // While sync is not allowed, asking to show the button shows it for no mode.
    for (int mode = 0; mode < 30; ++mode) {
      panel->SelectMode(mode);
      panel->ShowSyncButton(true);
      EXPECT_FALSE(Shown("deng_same_mode")) << mode;
    }
  }
  struct Case {
    int kind;
    int mode;
    bool shown;
  };
  const Case cases[] = {
      {kKeyboard, 2, true}, {kKeyboard, 24, true}, {kKeyboard, 0, false}, {kKeyboard, 8, false},
      {kMouse, 3, true},    {kMouse, 5, true},     {kMouse, 7, false},    {kPad, 8, true},
      {kPad, 5, false},     {kHeadset, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    Prepare(c.kind);
    panel->SetSyncAllowed(false);
    panel->SelectMode(c.mode);
    // Allowing it shows the button for the selected mode at once; forbidding hides it again.
    panel->SetSyncAllowed(true);
    EXPECT_EQ(Shown("deng_same_mode"), c.shown);
    // Mode 0 is no common effect on any kind.
    panel->SelectMode(0);
    EXPECT_FALSE(Shown("deng_same_mode"));
    panel->SelectMode(c.mode);
    panel->SetSyncAllowed(false);
    EXPECT_FALSE(Shown("deng_same_mode"));
  }
}

// --- The keyboard's custom colours ------------------------------------------------------------

TEST_F(LightPanelTest, CustomGroupsAndFillsAreTheKeyboardPagesOperations) {
  Prepare(kKeyboard);
  page.SetSyncFlag(true);
  Choose("light_combo_custommodeSelect", 3);
  // The group is selected and saved before it is loaded.
  EXPECT_EQ(page.calls, (std::vector<std::string>{"select group 3", "save", "load group"}));
  page.calls.clear();
  Click("custom_bright_color_btn");
  Click("custom_off_color_btn");
  EXPECT_EQ(page.calls, (std::vector<std::string>{"fill colour", "fill black"}));
  // Neither the group choice nor the fills touch the synchronised-lighting flag.
  EXPECT_TRUE(page.SyncFlag());

  // Other kinds have no custom colours or ZZCC modes.
  Prepare(kMouse);
  page.calls.clear();
  Choose("light_combo_custommodeSelect", 1);
  Choose("light_combo_ZZCCmodeSelect", 1);
  Click("custom_bright_color_btn");
  // For the mouse, group choices, ZZCC choices and fills reach the page not at all.
  EXPECT_TRUE(page.calls.empty());
  EXPECT_EQ(page.Setting().zzccLedMode, 0);
}

TEST_F(LightPanelTest, APictureSelectionChangesNothing) {
  Prepare(kMouse);
  page.SetSetting(Sample());
  page.SetSyncFlag(true);
  ui::TNotifyUI msg;
  msg.sType = "click_select_end";
  // The event type is taken from the picture control; the setting, the flag and the call log all
  // stay as they were.
  panel->OnNotify(page, LightingAction::PictureSelection, -1, msg);
  EXPECT_TRUE(page.calls.empty());
  EXPECT_TRUE(page.SyncFlag());
  EXPECT_EQ(page.Setting(), Sample());
}

// --- A layout without the controls -------------------------------------------------------------

TEST(LightPanelWithoutControls, SettersDoNothingAndGettersGiveDefaults) {
  vantor::MessageLoop loop;
  ui::CPaintManagerUI::SetMessageLoop(&loop);
  // Built with no layout, the panel has none of its child controls.
  auto panel = std::make_unique<CLightControlUI>();
  RecordingPage page;
  panel->SetPanelKind(kKeyboard);
  const std::vector<LightModeEntry> entries{{"light_mode_a", true, true}};
  panel->SetModeList(entries, 4, 4);
  // Setters are called with arbitrary values; none may fail, and the getters below show that none
  // took effect.
  panel->ShowLightSetting(0x04030219u, 0x3020100Fu);
  panel->SelectCustomMode(1);
  panel->SelectZzccMode(1);
  panel->SetColorEdit(0, "12");
  panel->SetPaletteColor(0xFF123456);
  panel->SetMultiColor(true);
  panel->SetDirection(true);
  panel->SetSyncAllowed(true);
  panel->ShowSyncButton(true);
  EXPECT_EQ(panel->GetSelectedMode(), -1);
  EXPECT_EQ(panel->GetCustomMode(), -1);
  EXPECT_EQ(panel->GetZzccMode(), -1);
  EXPECT_EQ(panel->GetBrightness(), 0);
  EXPECT_EQ(panel->GetSpeed(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(panel->GetColorEdit(i), "");
  // With no palette, the colour read back is opaque black.
  EXPECT_EQ(panel->GetPaletteColor(), 0xFF000000u);
  EXPECT_EQ(panel->GetOptionColor(0), 0u);
  EXPECT_FALSE(panel->GetMultiColor());
  // Without a mode drop-down a mode choice stores nothing.
  ui::TNotifyUI msg;
  panel->OnNotify(page, LightingAction::ModeChosen, -1, msg);
  EXPECT_TRUE(page.calls.empty());
  // The panel is destroyed before the message loop is removed, since the loop is still set while
  // it lives.
  panel.reset();
  ui::CPaintManagerUI::SetMessageLoop(nullptr);
}

}  // namespace
}  // namespace vantor
