#include "devices/mouse_pad_page.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/device_option.h"
#include "base/folders.h"
#include "controls/custom_controls.h"
#include "controls/device_key_button.h"
#include "profiles/model/json_file.h"
#include "sim/sim_pad.h"
#include "tests/app/app_test_util.h"
#include "ui/ui.h"
#include "ui/ui_combo.h"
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
constexpr uint8_t kLedStream = 0x12;
constexpr uint8_t kReadStatus = 0x1A;

// A request as the tests compare it: command, length, offset.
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

const Request kBeginRequest{kBegin, 0, 0};
const Request kEndRequest{kEnd, 0, 0};

std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }

// --- Binding, on a page built from a small layout without a window. ---

class PadBindingTest : public ::testing::Test, public ui::IDialogBuilderCallback {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    RegisterCustomControls();
  }
  void TearDown() override { ui::CPaintManagerUI::SetMessageLoop(nullptr); }

  ui::CControlUI* CreateControl(const char* tag) override {
    if (ui::EqualsNoCase(tag, "BrevinMousePadDevice")) return new CBrevinMousePadDevice;
    return nullptr;
  }

  CBrevinMousePadDevice* Build(const char* xml) {
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create(xml, nullptr, this, &pm);
    if (!root) return nullptr;
    pm.AttachDialog(root);
    auto* page = static_cast<CBrevinMousePadDevice*>(root->GetInterface("BrevinMousePadDevice"));
    page->SetLayoutPath("pad.xml");
    page->SetKeyControlCount(0);
    page->SetLedCount(15);
    page->BindLayout();
    return page;
  }

  vantor::MessageLoop loop;
  ui::CPaintManagerUI pm;
};

// The picture is found by name below the page, not only among its children; the pad has no key
// controls, so "key_0" is never bound, and LEDs beyond the fifteenth are not either.
TEST_F(PadBindingTest, ThePictureIsFoundByNameAndBindsOnlyItsLights) {
  CBrevinMousePadDevice* page = Build(R"(<BrevinMousePadDevice>
    <VerticalLayout>
      <SelectPanel name="mousepad_device_key_light">
        <DeviceKeyButton name="key_0" userdata="light_2"/>
        <DeviceKeyButton name="pad_led_14" userdata="light_14"/>
        <DeviceKeyButton name="pad_led_15" userdata="light_15"/>
        <Button name="pad_led_3" userdata="light_3"/>
      </SelectPanel>
    </VerticalLayout>
  </BrevinMousePadDevice>)");
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->GetClass(), "BrevinMousePadDevice");
  ASSERT_NE(page->GetSelectPanel(), nullptr);
  EXPECT_EQ(page->GetSelectPanel()->GetName(), "mousepad_device_key_light");
  EXPECT_EQ(page->GetKeyControl(0), nullptr);
  EXPECT_EQ(page->GetLightControl(2), pm.FindControl("key_0"));  // by its user data
  EXPECT_EQ(page->GetLightControl(14), pm.FindControl("pad_led_14"));
  EXPECT_EQ(page->GetLightControl(3), nullptr);  // a plain button is no light
  for (int led : {0, 1, 4, 13}) EXPECT_EQ(page->GetLightControl(led), nullptr) << led;
  EXPECT_EQ(page->GetLightControl(2)->GetLightColour(), 0xFFFFFFu);
  EXPECT_EQ(page->GetLightControl(2)->GetLightLevel(), 255);
}

TEST_F(PadBindingTest, WithoutThePictureNothingIsBound) {
  CBrevinMousePadDevice* page = Build(R"(<BrevinMousePadDevice>
    <VerticalLayout name="other"><DeviceKeyButton name="pad_led_0" userdata="light_0"/></VerticalLayout>
  </BrevinMousePadDevice>)");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetSelectPanel(), nullptr);
  EXPECT_EQ(page->GetLightControl(0), nullptr);
}

// --- The page in the main window over the simulated pad. ---

class PadPageTest : public MainWindowFixture {
 protected:
  // The window with the pad plugged, its page shown and ready.
  void OpenWithPad() {
    Open();
    Pad().ClearRequestLog();
    ASSERT_TRUE(demo.Plug("pad"));
    // Ready runs in one piece on this thread: once its end has reached the pad, it is done.
    ASSERT_TRUE(RunUntil([&] { return Page() && window->ActivePage() == Page() && Pad().EndCount() > 0; }));
  }
  CBrevinMousePadDevice* Page() {
    for (CBrevinUSBDevice* page : window->Pages()) {
      if (auto* pad = dynamic_cast<CBrevinMousePadDevice*>(page)) return pad;
    }
    return nullptr;
  }
  SimMousePad& Pad() { return *demo.Pad(); }
  PadController::Mirror Mirror() { return Page()->Controller().Settings(); }
  SimMousePad::Block Written() { return Pad().ProfileBlock(0); }

  // The pad page's own controls: the other pages have controls of the same names.
  ui::CControlUI* PageControl(const char* name) { return window->GetPaintManager()->FindSubControlByName(Page(), name); }
  ui::CComboUI* ModeCombo() { return static_cast<ui::CComboUI*>(PageControl("light_combo_modeSelect")->GetInterface("Combo")); }
  ui::CSliderUI* Slider(const char* name) { return static_cast<ui::CSliderUI*>(PageControl(name)->GetInterface("Slider")); }
  void Send(const char* type, const char* name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = PageControl(name) ? PageControl(name) : Control(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    window->Notify(msg);
  }
  void ChooseMode(int mode) { ASSERT_TRUE(ModeCombo()->SelectItem(mode)); }  // notifies as the user's choice
  void MoveLevel(const char* slider, int value) {
    Slider(slider)->SetValue(value);
    Send("valuechanged", slider);
  }

  // The main window's messages from the page land here instead.
  struct Message {
    uint32_t message;
    WParam wParam;
    LParam lParam;
  };
  void RecordMessages() {
    recorder = loop.AddTarget([this](uint32_t message, WParam w, LParam l, bool& handled) -> LResult {
      messages.push_back({message, w, l});
      handled = true;
      return 0;
    });
    Page()->SetMainWindow(recorder);
  }
  std::vector<Message> MessagesOf(uint32_t message) const {
    std::vector<Message> found;
    std::copy_if(messages.begin(), messages.end(), std::back_inserter(found),
                 [&](const Message& m) { return m.message == message; });
    return found;
  }

  // Waits until light led of the picture has shown changes more colours: the light thread has
  // computed (and, for a streamed effect, sent) at least that many frames meanwhile.
  bool PictureChanges(int led, int changes) {
    CDeviceKeyButtonUI* light = Page()->GetLightControl(led);
    if (!light) return false;
    uint32_t last = light->GetLightColour();
    int seen = 0;
    return RunUntil([&] {
      if (light->GetLightColour() != last) {
        last = light->GetLightColour();
        ++seen;
      }
      return seen >= changes;
    });
  }
  bool FrameBecomes(const std::vector<uint8_t>& wanted) {
    return RunUntil([&] { return Pad().LastLedFrame() == wanted; });
  }

  WindowHandle recorder = kNoWindow;
  std::vector<Message> messages;
};

// The factory profile "MousePad.Json": spectrum, brightness 4, speed 2, multi-colour, red.
SimMousePad::Block DefaultMirror() {
  SimMousePad::Block block{};
  block[1] = 1;
  block[2] = 4;
  block[3] = 2;
  block[5] = 1;
  block[6] = 255;
  return block;
}

TEST_F(PadPageTest, ReadyReadsTheInformationOnlyAndShowsAndAnimatesTheProfile) {
  OpenWithPad();
  EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{kBeginRequest, {kReadInfo, 34, 0}, kEndRequest}));
  // The settings block is neither read nor written at ready: the mirror holds the profile's
  // lighting, the pad its own block.
  EXPECT_EQ(Mirror(), DefaultMirror());
  EXPECT_EQ(Written(), SimMousePad::FactoryBlock(0));
  EXPECT_EQ(Page()->GetLightState().Effect(), 1);

  // The lighting panel lists the pad's effects and shows the profile's.
  EXPECT_EQ(ModeCombo()->GetCount(), 9);
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  EXPECT_EQ(Slider("deng_light_slider")->GetValue(), 4);
  EXPECT_EQ(Slider("deng_speed_slider")->GetValue(), 2);
  EXPECT_EQ(Slider("deng_speed_slider")->GetMaxValue(), 4);

  // The light thread runs: the picture leaves its start colour and the pad gets whole frames.
  ASSERT_TRUE(RunUntil([&] { return Pad().LedStreamCount() > 0; }));
  EXPECT_EQ(Pad().LastLedFrame().size(), 45u);
  EXPECT_TRUE(PictureChanges(0, 1));
  EXPECT_EQ(Pad().BeginCount(), 1u);  // still the only exchange
}

TEST_F(PadPageTest, WithTheChannelClosedTheProfileIsStillLoadedAndNothingIsSent) {
  Open();  // the pad is not plugged
  ASSERT_NE(Page(), nullptr);
  RecordMessages();
  Pad().ClearRequestLog();
  Page()->OnDeviceReady();
  EXPECT_EQ(Mirror(), DefaultMirror());
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  EXPECT_EQ(Page()->WriteSettings(0, 0, 0, 0, 0), 1);
  Page()->OnDeviceChanged();
  EXPECT_EQ(Mirror(), DefaultMirror());
  // The window still hears of the notice, with the profile the mirror holds.
  const std::vector<Message> told = MessagesOf(0x0D00);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].wParam, 0u);
  EXPECT_TRUE(Pad().RequestLog().empty());
  EXPECT_EQ(Written(), SimMousePad::FactoryBlock(0));
}

// Each change in the lighting panel reaches the pad at once as the whole block at offset 0; the
// changes add up, the speed goes out as 4 - level.
TEST_F(PadPageTest, EachLightingChangeWritesTheWholeBlock) {
  OpenWithPad();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // what changes in the block
  };
  const Case cases[] = {
      {"mode", [&] { ChooseMode(4); }, {{1, 4}}},
      {"brightness", [&] { MoveLevel("deng_light_slider", 1); }, {{2, 1}}},
      {"speed", [&] { MoveLevel("deng_speed_slider", 1); }, {{3, 3}}},
      {"colour", [&] { Send("click", "color_option_3"); }, {{5, 0}, {6, 0}, {7, 255}, {8, 0}}},
  };
  SimMousePad::Block expected = DefaultMirror();
  for (const Case& c : cases) {
    Pad().ClearRequestLog();
    c.change();
    for (const auto& [at, value] : c.bytes) expected[at] = value;
    EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{kBeginRequest, {kWriteSettings, 21, 0}, kEndRequest}))
        << c.name;
    EXPECT_EQ(Written(), expected) << c.name;
  }
  const Json::Value light = JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["LightInfo"];
  EXPECT_EQ(light["SelectItem"].asInt(), 4);
  EXPECT_EQ(light["Speed"].asInt(), 1);
  EXPECT_EQ(light["Green"].asInt(), 255);
}

// The pad keeps no key table and no macros: a profile chosen in the list sends only the block,
// and the key and macro writes send nothing.
TEST_F(PadPageTest, OnlyTheSettingsBlockGoesToThePad) {
  OpenWithPad();
  Pad().ClearRequestLog();
  Page()->SwitchToSelectedProfile();
  EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{kBeginRequest, {kWriteSettings, 21, 0}, kEndRequest}));
  Pad().ClearRequestLog();
  EXPECT_EQ(Page()->WriteKeyTable(0, {KeyAssignment{}}), 0);
  EXPECT_EQ(Page()->WriteKeys(0), 0);
  EXPECT_EQ(Page()->WriteMacros(), 0);
  EXPECT_TRUE(Requests(Pad().RequestLog()).empty());
}

// Effects 0 and 3 are the pad's own: the picture animates, the pad gets no frame. Every other
// effect streams 45 bytes per frame. LED 0 cycles through colours whatever the effect, so that
// the picture shows each frame; LED 1 is a fixed colour, so that a streamed frame can be read.
TEST_F(PadPageTest, FramesAreStreamedForEveryEffectButWaveAndStatic) {
  OpenWithPad();
  Json::Value root = JsonFile::Read(Page()->GetProfileFile());
  Json::Value leds(Json::arrayValue);
  Json::Value cycle;
  cycle["LEDREGMode"] = 3;
  cycle["LEDBrightness"] = 4;
  cycle["LEDSpeed"] = 4;
  leds.append(cycle);
  Json::Value fixed;
  fixed["LEDREGMode"] = 1;
  fixed["LEDBrightness"] = 4;
  fixed["red"] = 10;
  fixed["green"] = 200;
  fixed["blue"] = 30;
  leds.append(fixed);
  root["Device"][0u]["LightList"] = leds;
  ASSERT_TRUE(JsonFile::Write(Page()->GetProfileFile(), root));
  ASSERT_TRUE(Page()->LoadProfile());

  struct Case {
    int effect;
    bool streamed;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{3, false}, Case{4, true}, Case{7, true}, Case{8, true}}) {
    ChooseMode(c.effect);
    // Frames already under way when the effect changed are let through first.
    ASSERT_TRUE(PictureChanges(0, 3)) << c.effect;
    const size_t before = Pad().LedStreamCount();
    ASSERT_TRUE(PictureChanges(0, 3)) << c.effect;
    EXPECT_EQ(Pad().LedStreamCount() > before, c.streamed) << c.effect;
    if (!c.streamed) continue;
    const std::vector<uint8_t> frame = Pad().LastLedFrame();
    ASSERT_EQ(frame.size(), 45u) << c.effect;
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 3, frame.begin() + 6), (std::vector<uint8_t>{9, 199, 29}))
        << c.effect;  // each colour x 255 >> 8
    if (c.effect == 8) {
      EXPECT_TRUE(std::all_of(frame.begin() + 6, frame.end(), [](uint8_t b) { return b == 0; }));
    }
  }
}

// The pad's profile button: the page reads the active block back, the animation plays what the
// pad shows, the profile and the panel keep what the user chose, and the window is told.
TEST_F(PadPageTest, TheProfileButtonOnThePadIsReadBack) {
  OpenWithPad();
  ASSERT_TRUE(RunUntil([&] { return Page()->IsEventChannelOpen(); }));
  // The main window may offer the interface again; the open one stays.
  Page()->OpenEventChannel("sim:/nothing");
  EXPECT_TRUE(Page()->IsEventChannelOpen());
  // The profile's spectrum reaches the pad in lit frames.
  const std::vector<uint8_t> dark(45, 0);
  ASSERT_TRUE(RunUntil([&] { return Pad().LastLedFrame().size() == 45 && Pad().LastLedFrame() != dark; }));

  SimMousePad::Block block{};
  block[1] = 8;  // off
  block[2] = 1;
  block[3] = 3;  // speed level 1 on the pad
  block[4] = 0x44;
  block[5] = 1;
  block[6] = 0x10;
  block[7] = 0x20;
  block[8] = 0x30;
  for (size_t i = 9; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xA0 + i);
  ASSERT_TRUE(Pad().SetProfileBlock(2, block));
  const LightState state = Page()->GetLightState();
  const std::string file = JsonFile::Read(Page()->GetProfileFile()).toStyledString();
  RecordMessages();
  Pad().ClearRequestLog();
  ASSERT_TRUE(Pad().PressProfileButton(2));
  ASSERT_TRUE(RunUntil([&] { return !MessagesOf(0x0D00).empty(); }));

  EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{{kReadSettings, 1, 0}, {kReadSettings, 25, 50}}));
  SimMousePad::Block mirror = block;
  mirror[0] = 2;
  mirror[3] = 1;
  EXPECT_EQ(Mirror(), mirror);
  const Message told = MessagesOf(0x0D00).front();
  EXPECT_EQ(told.wParam, 2u);
  EXPECT_EQ(told.lParam, 0);
  EXPECT_EQ(Page()->GetLightState().word0, state.word0);
  EXPECT_EQ(Page()->GetLightState().word1, state.word1);
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile()).toStyledString(), file);
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  // The animation plays the pad's "off": the pad and the picture go dark.
  EXPECT_TRUE(FrameBecomes(dark));
  EXPECT_TRUE(RunUntil([&] { return Page()->GetLightControl(5)->GetLightLevel() == 0; }));

  // The next change in the panel brings the profile's effect back and writes profile 0, with the
  // pad's own bytes carried over.
  Pad().ClearRequestLog();
  MoveLevel("deng_light_slider", 3);
  EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{kBeginRequest, {kWriteSettings, 21, 0}, kEndRequest}));
  SimMousePad::Block written = DefaultMirror();
  written[0] = 2;
  written[2] = 3;
  written[4] = 0x44;
  std::copy(block.begin() + 9, block.end(), written.begin() + 9);
  EXPECT_EQ(Written(), written);
  EXPECT_TRUE(RunUntil([&] { return Pad().LastLedFrame() != dark; }));
}

TEST_F(PadPageTest, TheActiveProfileIsReadAtItsOwnPlace) {
  OpenWithPad();
  struct Case {
    uint8_t active;
    int offset;
  };
  for (const Case& c : {Case{2, 50}, Case{4, 100}, Case{0, 0}}) {
    SimMousePad::Block block = SimMousePad::FactoryBlock(c.active);
    block[1] = static_cast<uint8_t>(10 + c.active);
    ASSERT_TRUE(Pad().SetProfileBlock(c.active, block));
    ASSERT_TRUE(Pad().SetActiveProfile(c.active));
    Pad().ClearRequestLog();
    Page()->OnDeviceChanged();
    EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{{kReadSettings, 1, 0}, {kReadSettings, 25, c.offset}}))
        << int{c.active};
    EXPECT_EQ(Mirror()[0], c.active);
    EXPECT_EQ(Mirror()[1], 10 + c.active);
  }
}

TEST_F(PadPageTest, AReReadThatFailsKeepsTheMirrorAndStillTellsTheWindow) {
  OpenWithPad();
  ASSERT_TRUE(Pad().SetActiveProfile(1));
  Page()->OnDeviceChanged();
  ASSERT_EQ(Mirror()[0], 1);
  const PadController::Mirror mirror = Mirror();
  ASSERT_TRUE(Pad().SetActiveProfile(3));
  RecordMessages();
  struct Case {
    const char* name;
    SimMisbehaviour misbehaviour;
  };
  const Case cases[] = {
      {"active profile refused", {.errorStatus = 1}},
      {"block refused", {.errorStatus = 1, .startAfter = 1}},
  };
  for (const Case& c : cases) {
    messages.clear();
    Pad().SetMisbehaviour(c.misbehaviour);
    Page()->OnDeviceChanged();
    Pad().SetMisbehaviour({});
    EXPECT_EQ(Mirror(), mirror) << c.name;
    const std::vector<Message> told = MessagesOf(0x0D00);
    ASSERT_EQ(told.size(), 1u) << c.name;
    EXPECT_EQ(told[0].wParam, 1u) << c.name;
  }
}

TEST_F(PadPageTest, TheStatusNamesThePhoneOnThePad) {
  OpenWithPad();
  RecordMessages();
  CMpDevicePowerUI* power = Page()->GetPowerItem();
  ASSERT_NE(power, nullptr);
  ui::CControlUI* phone = window->GetPaintManager()->FindSubControlByName(power, "device_phone_type");
  ASSERT_NE(phone, nullptr);
  struct Case {
    uint8_t byte5;
    const char* shown;
  };
  for (const Case& c : {Case{1, "Phone_type_iphone"}, Case{2, "Phone_type_samsung"}, Case{3, "Phone_type_other"},
                        Case{0, "Phone_type_no_device"}, Case{4, "Phone_type_no_device"}}) {
    Pad().SetStatusRecord({80, 2, 0, 0, 7, c.byte5});
    Pad().ClearRequestLog();
    messages.clear();
    Page()->PollStatus();
    EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{{kReadStatus, 6, 0}})) << int{c.byte5};
    EXPECT_EQ(std::string(phone->GetToolTip().GetData()), Text(c.shown)) << int{c.byte5};
    const std::vector<Message> told = MessagesOf(0x0D01);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].wParam, 7u);
  }
}

// "Restore defaults": the kind's default document replaces the profile, in the file too, and the
// pad gets its block.
TEST_F(PadPageTest, DefaultsReplaceTheProfileAndReachThePad) {
  OpenWithPad();
  ChooseMode(7);
  MoveLevel("deng_light_slider", 1);
  ASSERT_EQ(Written()[1], 7);
  SetMessageBoxObserver([](CMsgWnd& box) { box.Close(1); });
  Pad().ClearRequestLog();
  Send("click", "default_btn");
  SetMessageBoxObserver(nullptr);

  const Json::Value defaults = JsonFile::Read(DefaultDataFolder() + "MousePad.Json")["Device"][0u];
  ASSERT_TRUE(defaults.isObject());
  EXPECT_EQ(JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["LightInfo"], defaults["LightInfo"]);
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  EXPECT_EQ(Slider("deng_light_slider")->GetValue(), 4);
  EXPECT_EQ(Requests(Pad().RequestLog()), (std::vector<Request>{kBeginRequest, {kWriteSettings, 21, 0}, kEndRequest}));
  EXPECT_EQ(Written(), DefaultMirror());
}

// A rubber band dragged over the picture selects exactly the LEDs it touches; a new one replaces
// the selection.
TEST_F(PadPageTest, DraggingOverThePictureSelectsTheLightsItTouches) {
  OpenWithPad();
  ui::CPaintManagerUI* pm = window->GetPaintManager();
  auto send = [&](uint32_t message, ui::POINT at, WParam keys) {
    ui::LResult result = 0;
    const LParam where = ui::MakeLParam(at.x, at.y);
    if (!pm->PreMessageHandler(message, keys, where, result)) pm->MessageHandler(message, keys, where, result);
  };
  auto drag = [&](ui::POINT from, ui::POINT to) {
    send(ui::WM_MOUSEMOVE, from, 0);
    send(ui::WM_LBUTTONDOWN, from, ui::MK_LBUTTON);
    send(ui::WM_MOUSEMOVE, {(from.x + to.x) / 2, (from.y + to.y) / 2}, ui::MK_LBUTTON);
    send(ui::WM_MOUSEMOVE, to, ui::MK_LBUTTON);
    send(ui::WM_LBUTTONUP, to, 0);
  };
  auto selected = [&] {
    std::vector<int> leds;
    for (int i = 0; i < 15; ++i) {
      if (Page()->GetLightControl(i)->IsSelected()) leds.push_back(i);
    }
    return leds;
  };
  for (int i = 0; i < 15; ++i) ASSERT_NE(Page()->GetLightControl(i), nullptr) << i;
  const ui::RECT first = Page()->GetLightControl(0)->GetPos();
  const ui::RECT second = Page()->GetLightControl(1)->GetPos();
  const ui::RECT left = Page()->GetLightControl(13)->GetPos();
  // From just above the first light to below the start of the second, through the pad's surface.
  drag({first.left + 4, first.top - 3}, {second.left + 4, second.bottom + 12});
  EXPECT_EQ(selected(), (std::vector<int>{0, 1}));
  // Up the left edge, from the inside of the pad to outside its rim.
  drag({left.right + 10, left.bottom - 4}, {left.left - 4, left.top - 4});
  EXPECT_EQ(selected(), (std::vector<int>{13, 14}));
}

}  // namespace
}  // namespace vantor
