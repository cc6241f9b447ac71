/*
 * Builds the headset's two sound panels (equaliser and microphone, and voice changer) from the
 * program's layout files inside a test window, binds them to a HeadsetAudio over an in-memory
 * audio library and a fake host, then drives their controls and checks what reaches the library,
 * the host's document and the controls. Control notifications go from HeadsetWindow::Notify
 * through the program's route table to both panels. SetUp needs the built skin resources, and each
 * test calls Bind before touching a control.
 */
#include "devices/headset_panels.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/application.h"
#include "app/notify_routes.h"
#include "base/folders.h"
#include "base/message_loop.h"
#include "devices/protocol/audio_conf_memory.h"
#include "ui/ui.h"

namespace vantor {
namespace {

// Every library value is keyed by one of these endpoints plus a control name, so each check names
// the endpoint it expects the write on.
constexpr uint32_t kPlay = MemoryAudioConfLib::kPlaybackId;
constexpr uint32_t kRec = MemoryAudioConfLib::kRecordingId;

// The page's side: a document in memory, saves counted, messages kept.
class FakeHost : public HeadsetAudioHost {
 public:
  // A reference to the member itself, so whatever the panels store is exactly what the tests read
  // back from doc.
  CRu6533Profiledata& AudioDocument() override { return doc; }
  void SaveProfile() override { ++saves; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  CRu6533Profiledata doc;
  int saves = 0;
  std::vector<std::string> messages;
};

// Both sound panels from the program's layouts in a window; their controls' notifications go
// through the program's route table to the panels, as the page hands them on.
class HeadsetWindow : public ui::WindowImplBase {
 public:
  ui::CDuiString GetSkinFile() override {
    return R"(<Window size="640,620"><VerticalLayout name="page"><Voice6533SetControlUI/><MagicSetControlUI height="220"/></VerticalLayout></Window>)";
  }
  const char* GetWindowClassName() const override { return "HeadsetPanelsTest"; }
  ui::CControlUI* CreateControl(const char* tag) override {
    // Only these two custom tags in the skin are expanded from layout files; any other tag gets
    // nullptr from here.
    const char* file = ui::EqualsNoCase(tag, "Voice6533SetControlUI") ? "XML/CustomControlXML/Voice6533Control.xml"
                       : ui::EqualsNoCase(tag, "MagicSetControlUI")   ? "XML/CustomControlXML/MagicControl.xml"
                                                                       : nullptr;
    if (!file) return nullptr;
    ui::CDialogBuilder builder;
    return builder.Create(file, nullptr, nullptr, &m_pm);
  }
  void Notify(ui::TNotifyUI& msg) override {
    // Messages are dropped until SetUp has handed over both panels, and so are messages without a
    // sender.
    if (!voice || !magic || !msg.pSender) return;
    const std::optional<RoutedNotify> routed = FindNotifyRoute(msg.sType.GetData(), msg.pSender->GetName().GetData());
    if (!routed) return;
    // Only a route whose target is a PanelAction holding a HeadsetAction is passed on; every other
    // route is ignored.
    const auto* action = std::get_if<PanelAction>(&routed->route->target);
    const auto* headset = action ? std::get_if<HeadsetAction>(action) : nullptr;
    if (!headset) return;
    // The same action and index go to both panels, so the window never decides which panel a
    // control belongs to.
    voice->OnNotify(*headset, routed->index, msg);
    magic->OnNotify(*headset, routed->index, msg);
  }

  CVoice6533ControlUI* voice = nullptr;
  CMagicControlUI* magic = nullptr;
};

class HeadsetPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop is set before the window exists, and TearDown clears it again after the window is
    // destroyed.
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    SetProgramFolder(std::string(VANTOR_BINARY_DIR) + "/bin/");
    // An ASSERT in SetUp ends the test at once, so no test runs against a window without its
    // layouts.
    ASSERT_TRUE(SetUpResources(ProgramFolder())) << "the program's skin is not built in " << ProgramFolder();
    ASSERT_TRUE(window.Create(kNoWindow, "headset", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 640, 620));
    auto* page = static_cast<ui::CContainerUI*>(Find("page")->GetInterface("Container"));
    ASSERT_NE(page, nullptr);
    // Both panels are looked up by interface class below the page, and the pointers are shared
    // with the window so its Notify can forward to them.
    voice = static_cast<CVoice6533ControlUI*>(ui::FindControlBelowByInterface(page, kVoice6533ControlClass));
    magic = static_cast<CMagicControlUI*>(ui::FindControlBelowByInterface(page, kMagicControlClass));
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(magic, nullptr);
    window.voice = voice;
    window.magic = magic;
  }

  void TearDown() override {
    // The window is destroyed only if it was actually created, because SetUp can stop before
    // Create succeeds.
    if (window.GetHWND() != kNoWindow) window.DestroyWindow();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    SetProgramFolder("");
  }

  // The page's binding and readiness: start-up, then the profile and the headset's state, both
  // panels.
  void Bind() {
    audio.SetLibrary(&lib);
    // If StartUp does not report Ready, the ASSERT ends Bind before either panel is bound.
    ASSERT_EQ(audio.StartUp(), AudioStartResult::Ready);
    audio.LoadFromProfile();
    audio.ReadAudioState();
    voice->Bind(audio);
    magic->Bind(audio);
    // Clearing the library's recorded sets and the save count after binding leaves only the writes
    // and saves that the test's own actions cause.
    lib.ClearSets();
    host.saves = 0;
  }

  ui::CControlUI* Find(const std::string& name) {
    ui::CControlUI* control = window.GetPaintManager()->FindControl(name.c_str());
    // EXPECT rather than ASSERT, so the failure report names the missing control and the lookup
    // still returns.
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  ui::COptionUI* Option(const std::string& name) { return static_cast<ui::COptionUI*>(Find(name)->GetInterface("Option")); }
  ui::CSliderUI* Slider(const std::string& name) { return static_cast<ui::CSliderUI*>(Find(name)->GetInterface("Slider")); }
  ui::CComboUI* Combo() { return static_cast<ui::CComboUI*>(Find("custom_eq_name_combo")->GetInterface("Combo")); }

  void Send(const std::string& name, const char* type) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Find(name);
    ASSERT_NE(msg.pSender, nullptr);
    window.Notify(msg);
  }
  // Unlike Drag, Check sends no message itself; it relies on the second argument of Selected to
  // make the option raise its own notification.
  void Check(const std::string& option, bool on) { Option(option)->Selected(on, true); }
  void Drag(const std::string& slider, int value) {
    // The value is set before the message goes out, so the panel reads the new position when it
    // handles VALUECHANGED.
    Slider(slider)->SetValue(value);
    Send(slider, ui::DUI_MSGTYPE_VALUECHANGED);
  }
  void Click(const std::string& name) { Send(name, ui::DUI_MSGTYPE_CLICK); }

  // The preset options that are selected, as their numbers.
  std::vector<int> SelectedPresets() {
    std::vector<int> selected;
    // Presets are numbered from 1 up to and including kUserEqPreset, the user preset.
    for (int n = 1; n <= kUserEqPreset; ++n) {
      if (Option("6533_eq_option_" + std::to_string(n))->IsSelected()) selected.push_back(n);
    }
    return selected;
  }
  std::vector<int> SliderBands() {
    std::vector<int> values;
    for (int i = 0; i < kEqBandCount; ++i) values.push_back(Slider("6533_eq_hz_slider_" + std::to_string(i))->GetValue());
    return values;
  }
  std::vector<std::string> ComboNames() {
    std::vector<std::string> names;
    for (int i = 0; i < Combo()->GetCount(); ++i) names.push_back(Combo()->GetItemAt(i)->GetText().GetData());
    return names;
  }
  bool UserAreaEnabled() { return Find("custom_eq_option_layout")->IsOwnEnabled(); }

  MessageLoop loop;
  HeadsetWindow window;
  CVoice6533ControlUI* voice = nullptr;
  CMagicControlUI* magic = nullptr;
  FakeHost host;
  MemoryAudioConfLib lib;
  // audio is declared after host and lib, so both already exist when audio is constructed with
  // host.
  HeadsetAudio audio{host};
};

// The profile selects the user preset with its second name, "Road", and magic type 2; the
// library's recording volume 0.33 shows on the slider as 33.
TEST_F(HeadsetPanelsTest, ShowsTheProfileAndTheHeadset) {
  HeadsetSystemSettings s;
  s.eqType = kUserEqPreset;
  s.customEqSelectIndex = 1;
  s.magicEnable = 1;
  s.magicType = 2;
  host.doc.SetSystemSetStages(s);
  host.doc.SetCustomEqNames({"Room", "Road"});
  host.doc.SetCustomEqBandValues(1, {-20, -4, 0, 1, 2, 3, 4, 5, 6, 20});
  lib.SetValue(kRec, "VolumeScalarControl", "0.33");
  lib.SetValue(kRec, "Enable_MAGICVOICE", "1");
  lib.SetValue(kRec, "MagicVoice_Selection", "1");
  Bind();

  EXPECT_EQ(SelectedPresets(), std::vector<int>{kUserEqPreset});
  EXPECT_TRUE(UserAreaEnabled());
  EXPECT_EQ(ComboNames(), (std::vector<std::string>{"Room", "Road"}));
  EXPECT_EQ(Combo()->GetCurSel(), 1);
  EXPECT_EQ(SliderBands(), (std::vector<int>{-20, -4, 0, 1, 2, 3, 4, 5, 6, 20}));
  EXPECT_TRUE(Option("6533_MicIn_option")->IsSelected());
  EXPECT_EQ(Slider("6533_MicIn_slider")->GetValue(), 33);
  EXPECT_FALSE(Option("6533_MicMoniter_option")->IsSelected());
  EXPECT_EQ(Slider("6533_MicMoniter_slider")->GetValue(), 40);
  EXPECT_TRUE(Option("magic_enable_option")->IsSelected());
  EXPECT_TRUE(Find("magic_option_layout")->IsOwnEnabled());
  // The library's selection "1" sits alongside option 2, consistent with the off-by-one mapping in
  // VoiceChanger.
  EXPECT_TRUE(Option("magic_option_2")->IsSelected());
  // Everything reaches the headset: no note.
  EXPECT_FALSE(Find("eq_stored_note")->IsVisible());
  EXPECT_FALSE(Find("magic_stored_note")->IsVisible());
}

// Preset 5 shows flat bands and turns on the library's EQ switch; after that, moving band 3 of
// preset 4 to 9 switches the view to the user preset with no name chosen.
TEST_F(HeadsetPanelsTest, EqualiserPresetsBandsAndUserPresets) {
  Bind();
  Check("6533_eq_option_5", true);
  EXPECT_EQ(SliderBands(), std::vector<int>(kEqBandCount, 0));
  EXPECT_EQ(lib.Value(kPlay, "Enable_EQ_GFX"), "1");
  EXPECT_FALSE(UserAreaEnabled());

  Check("6533_eq_option_4", true);
  const int savesBefore = host.saves;
  Drag("6533_eq_hz_slider_3", 9);
  EXPECT_EQ(SelectedPresets(), std::vector<int>{kUserEqPreset});
  EXPECT_TRUE(UserAreaEnabled());
  EXPECT_EQ(Combo()->GetCurSel(), -1);
  // Band index 3 is written as EQ_Slider4, so the library's band names count from 1.
  EXPECT_EQ(lib.Value(kPlay, "EQ_Slider4"), "9");
  EXPECT_EQ(host.saves, savesBefore);
  // A band change is sent to the headset at once, but the document keeps preset 4 and nothing is
  // saved.
  EXPECT_EQ(host.doc.GetSystemSetStages().eqType, 4);

  Find("custom_eq_name_edit")->SetText("Night");
  Click("hs_EQ_btn_save");
  EXPECT_EQ(ComboNames(), std::vector<std::string>{"Night"});
  EXPECT_EQ(Combo()->GetCurSel(), 0);
  std::vector<int> night = {2, 1, -2, 9, -5, -7, 0, 4, 9, 8};
  EXPECT_EQ(host.doc.GetCustomEqBandValues(0), night);

  // Only the letter case differs: refused with the message, nothing added.
  Find("custom_eq_name_edit")->SetText("NIGHT");
  Click("hs_EQ_btn_save");
  EXPECT_EQ(host.messages, std::vector<std::string>{kUserPresetNameTakenText});
  EXPECT_EQ(ComboNames(), std::vector<std::string>{"Night"});

  Find("custom_eq_name_edit")->SetText("Day");
  Drag("6533_eq_hz_slider_0", -20);
  Click("hs_EQ_btn_save");
  EXPECT_EQ(ComboNames(), (std::vector<std::string>{"Night", "Day"}));

  // Choosing the first one puts its bands back.
  ASSERT_TRUE(Combo()->SelectItem(0, false, false));
  Send("custom_eq_name_combo", ui::DUI_MSGTYPE_ITEMSELECT);
  EXPECT_EQ(SliderBands(), night);
  // EQ_Slider1 gets Night's first band, 2.
  EXPECT_EQ(lib.Value(kPlay, "EQ_Slider1"), "2");

  // Deleting Night leaves Day with its own bands, shown.
  Click("hs_EQ_btn_delete");
  EXPECT_EQ(ComboNames(), std::vector<std::string>{"Day"});
  EXPECT_EQ(Combo()->GetCurSel(), 0);
  std::vector<int> day = night;
  day[0] = -20;
  EXPECT_EQ(SliderBands(), day);

  // Deleting the last one returns to preset 1.
  Click("hs_EQ_btn_delete");
  EXPECT_TRUE(ComboNames().empty());
  EXPECT_EQ(SelectedPresets(), std::vector<int>{1});
  EXPECT_FALSE(UserAreaEnabled());
  EXPECT_EQ(SliderBands(), host.doc.GetEqBandValues(1));
}

TEST_F(HeadsetPanelsTest, MicrophoneAndMonitoring) {
  Bind();
  // Unticking the microphone writes MuteControl "1" and stores 0; the slider's 64 becomes the
  // library scalar "0.64".
  Check("6533_MicIn_option", false);
  EXPECT_EQ(lib.Value(kRec, "MuteControl"), "1");
  EXPECT_EQ(host.doc.GetSystemSetStages().micInSelect, 0);
  Drag("6533_MicIn_slider", 64);
  EXPECT_EQ(lib.Value(kRec, "VolumeScalarControl"), "0.64");
  Check("6533_MicMoniter_option", true);
  EXPECT_EQ(lib.Value(kRec, "AAMuteControl"), "0");
  Drag("6533_MicMoniter_slider", 15);
  EXPECT_EQ(host.doc.GetSystemSetStages().micMonitorValue, 15);

  // A refused change shows the headset's state again.
  lib.Fail("MuteControl");
  lib.Fail("AAVolumeScalarControl");
  Check("6533_MicIn_option", true);
  EXPECT_FALSE(Option("6533_MicIn_option")->IsSelected());
  Drag("6533_MicMoniter_slider", 90);
  EXPECT_EQ(Slider("6533_MicMoniter_slider")->GetValue(), 15);
}

TEST_F(HeadsetPanelsTest, VoiceChanger) {
  Bind();
  EXPECT_FALSE(Find("magic_option_layout")->IsOwnEnabled());
  Check("magic_enable_option", true);
  EXPECT_TRUE(Find("magic_option_layout")->IsOwnEnabled());
  EXPECT_EQ(lib.Value(kRec, "Enable_MAGICVOICE"), "1");
  Check("magic_option_3", true);
  // Option 3 is sent as selection "2" while the document keeps 3, so the library counts choices
  // from 0.
  EXPECT_EQ(lib.Value(kRec, "MagicVoice_Selection"), "2");
  EXPECT_EQ(host.doc.GetSystemSetStages().magicType, 3);
  Check("magic_enable_option", false);
  EXPECT_FALSE(Find("magic_option_layout")->IsOwnEnabled());
  EXPECT_EQ(host.doc.GetSystemSetStages().magicEnable, 0);
}

// The failures are set before Bind so that the first state read already reports them and shows
// both notes.
TEST_F(HeadsetPanelsTest, SettingsThatCannotReachTheHeadsetAreNoted) {
  lib.Fail("Enable_EQ_GFX");
  lib.Fail("Enable_MAGICVOICE");
  Bind();
  EXPECT_TRUE(Find("eq_stored_note")->IsVisible());
  EXPECT_TRUE(Find("magic_stored_note")->IsVisible());
  Check("6533_eq_option_9", true);
  // Even a refused preset is still stored in the document, and the note stays visible.
  EXPECT_EQ(host.doc.GetSystemSetStages().eqType, 9);
  EXPECT_TRUE(Find("eq_stored_note")->IsVisible());
}

}  // namespace
}  // namespace vantor
