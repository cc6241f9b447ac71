/*
 * Tests how a device page binds its picture. The page is built from an XML layout through the
 * dialog builder, with no window. It binds key and light buttons from the first SelectPanel by
 * their indexed names and user data, refuses LED colours outside the LED count, and picks tabs
 * from the function switch. It pushes LED frames to a demo device scaled by brightness, while the
 * picture shows colour and brightness apart. The fixture hands its message loop to the paint
 * manager for the test's length and registers the custom controls before any build.
 */
#include "devices/device_page.h"

#include <gtest/gtest.h>

#include "app/device_option.h"
#include "automation/demo_devices.h"
#include "controls/custom_controls.h"
#include "controls/device_key_button.h"
#include "controls/indexed_name.h"
#include "devices/device_pages.h"
#include "sim/sim_mouse.h"
#include "ui/ui.h"

namespace vantor {
namespace {

TEST(IndexedName, SplitsAtTheLastUnderscore) {
  struct Case {
    const char* name;
    bool split;
    const char* prefix;
    int index;
  };
  // The prefix keeps the underscore. The index is read from leading digits after it, with an
  // optional minus: "7abc" gives 7, and no digits gives 0. A name without an underscore does not
  // split.
  const Case cases[] = {
      {"DPI_slider_2", true, "DPI_slider_", 2}, {"key_12", true, "key_", 12},  {"key_", true, "key_", 0},
      {"key_x", true, "key_", 0},               {"KEY_3", true, "KEY_", 3},    {"closebtn", false, "", 0},
      {"light_7abc", true, "light_", 7},        {"a_b_-4", true, "a_b_", -4},
  };
  for (const Case& c : cases) {
    const auto split = SplitIndexedName(c.name);
    ASSERT_EQ(split.has_value(), c.split) << c.name;
    if (!split) continue;
    EXPECT_EQ(split->prefix, c.prefix) << c.name;
    EXPECT_EQ(split->index, c.index) << c.name;
  }
}

// A page built from a small layout, as the main window builds it, without a window.
class DevicePageTest : public ::testing::Test, public ui::IDialogBuilderCallback {
 protected:
  void SetUp() override {
    // The loop is handed over before any build, and TearDown clears it, so the paint manager never
    // keeps a pointer to this fixture's loop after the test.
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    RegisterCustomControls();
  }
  void TearDown() override { ui::CPaintManagerUI::SetMessageLoop(nullptr); }

  // The builder asks here for tags it does not know. Only BrevinMouseDevice is made, and any other
  // unknown tag yields nullptr.
  ui::CControlUI* CreateControl(const char* tag) override {
    if (ui::EqualsNoCase(tag, "BrevinMouseDevice")) return new CBrevinMouseDevice;
    return nullptr;
  }

  // Returns nullptr if the layout does not parse. The path and counts are set before BindLayout,
  // which binds against them.
  CBrevinUSBDevice* Build(const char* xml, int keys, int leds, std::string layoutPath = "page.xml") {
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create(xml, nullptr, this, &pm);
    if (!root) return nullptr;
    // Attaching the root lets pm.FindControl look controls up by name.
    pm.AttachDialog(root);
    auto* page = static_cast<CBrevinUSBDevice*>(root->GetInterface("BrevinUSBDevice"));
    page->SetLayoutPath(std::move(layoutPath));
    page->SetKeyControlCount(keys);
    page->SetLedCount(leds);
    page->BindLayout();
    return page;
  }

  // Declared before pm, so pm is destroyed first, while the loop it was given still exists.
  vantor::MessageLoop loop;
  ui::CPaintManagerUI pm;
};

// key_0 is key 0 and light 1. KEY_3 is key 3, and key_7 is past a count of 7. wheel is light 0
// through its user data alone, and logo's light 9 is past the count. key_1 is a plain Button.
// key_2 lies in the second panel.
constexpr const char* kPicture = R"(<BrevinMouseDevice>
  <Label name="before"/>
  <SelectPanel name="picture">
    <DeviceKeyButton name="key_0" userdata="light_1"/>
    <DeviceKeyButton name="KEY_3"/>
    <DeviceKeyButton name="key_7"/>
    <DeviceKeyButton name="wheel" userdata="light_0"/>
    <DeviceKeyButton name="logo" userdata="light_9"/>
    <Button name="key_1"/>
  </SelectPanel>
  <SelectPanel name="second"><DeviceKeyButton name="key_2"/></SelectPanel>
</BrevinMouseDevice>)";

TEST_F(DevicePageTest, BindsKeysAndLightsOfTheFirstSelectPanel) {
  CBrevinUSBDevice* page = Build(kPicture, 7, 7);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GetSelectPanel(), nullptr);
  EXPECT_EQ(page->GetSelectPanel()->GetName(), "picture");
  EXPECT_EQ(page->GetKeyControl(0), pm.FindControl("key_0"));
  EXPECT_EQ(page->GetKeyControl(3), pm.FindControl("KEY_3"));  // names compare without case
  EXPECT_EQ(page->GetKeyControl(1), nullptr);                   // a plain button is no key
  EXPECT_EQ(page->GetKeyControl(2), nullptr);                   // only the first panel counts
  EXPECT_EQ(page->GetKeyControl(7), nullptr);                   // beyond the count
  EXPECT_EQ(page->GetLightControl(0), pm.FindControl("wheel"));  // a name without index still has user data
  EXPECT_EQ(page->GetLightControl(1), pm.FindControl("key_0"));
  auto* light = static_cast<CDeviceKeyButtonUI*>(page->GetLightControl(0));
  // Lights start on, white, at full level.
  EXPECT_TRUE(light->IsLightOn());
  EXPECT_EQ(light->GetLightColour(), 0xFFFFFFu);
  EXPECT_EQ(light->GetLightLevel(), 255);
}

TEST_F(DevicePageTest, AnEmptyLayoutPathEmptiesThePicture) {
  CBrevinUSBDevice* page = Build(kPicture, 7, 7, "");
  ASSERT_NE(page, nullptr);
  // An empty layout path clears both counts and the panel, even though Build asked for 7 of each.
  EXPECT_EQ(page->GetKeyControlCount(), 0);
  EXPECT_EQ(page->GetLedCount(), 0);
  EXPECT_EQ(page->GetSelectPanel(), nullptr);
}

TEST_F(DevicePageTest, LedColoursOutsideTheCountAreRefused) {
  CBrevinUSBDevice* page = Build(kPicture, 7, 7);
  ASSERT_NE(page, nullptr);
  const LedColor red{255, 0, 0, 200};
  // Both -1 and 7 lie outside 0..6, so the set is ignored and the get returns a default LedColor.
  for (int index : {-1, 7}) {
    page->SetLedColor(index, red);
    EXPECT_EQ(page->GetLedColor(index), LedColor{}) << index;
  }
  page->SetLedColor(6, red);
  EXPECT_EQ(page->GetLedColor(6), red);
}

TEST_F(DevicePageTest, FunctionSwitchChoosesTheVisibleTabs) {
  CBrevinUSBDevice* page = Build(R"(<BrevinMouseDevice>
    <Label name="device_tishi_info"/>
    <TabLayout name="device_function_switch"><Control/><Control/><Control/><Control/></TabLayout>
    <TabLayout name="device_key_function_switch"><Control/><Control/><Control/></TabLayout>
  </BrevinMouseDevice>)",
                                 0, 0);
  ASSERT_NE(page, nullptr);
  DeviceIdentity mouse;
  mouse.kind = DeviceKind::Mouse;
  page->SetDeviceIdentity(mouse);
  auto tab = [&](const char* name) { return static_cast<ui::CTabLayoutUI*>(pm.FindControl(name))->GetCurSel(); };
  struct Case {
    int state, functions, keyFunctions;
    bool hint;
  };
  // Each row starts from tabs 0/0 so that "unchanged" shows.
  for (const Case& c : {Case{1, 0, 0, true}, Case{2, 0, 1, true}, Case{3, 1, 0, false}, Case{4, 3, 0, true},
                        Case{5, 2, 0, false}, Case{6, 0, 1, false}, Case{7, 0, 2, false}, Case{8, 1, 0, false}}) {
    page->SetFunctionSwitch(0);
    page->SetFunctionSwitch(c.state);
    EXPECT_EQ(tab("device_function_switch"), c.functions) << c.state;
    EXPECT_EQ(tab("device_key_function_switch"), c.keyFunctions) << c.state;
    EXPECT_EQ(pm.FindControl("device_tishi_info")->IsOwnVisible(), c.hint) << c.state;
    EXPECT_EQ(page->GetFunctionSwitch(), c.state);
  }
  DeviceIdentity pad;
  pad.kind = DeviceKind::MousePad;
  page->SetDeviceIdentity(pad);
  // With a pad, state 4 leaves the function tabs at 0.
  page->SetFunctionSwitch(4);  // not a mouse or keyboard: the key switch's third tab
  EXPECT_EQ(tab("device_function_switch"), 0);
  EXPECT_EQ(tab("device_key_function_switch"), 2);
}

// The device gets each colour scaled by its brightness; the picture shows colour and brightness
// apart, as the frame holds them.
TEST_F(DevicePageTest, AFrameReachesTheDeviceScaledAndThePictureAsItIs) {
  DemoDevices demo;
  CBrevinUSBDevice* page = Build(kPicture, 7, 7);
  ASSERT_NE(page, nullptr);
  page->SetBackend(demo.Backend());
  ASSERT_TRUE(page->PrimaryChannel().Open("sim:/mouse0#vid_1a2b&pid_2210&mi_01&col04"));
  std::array<LedColor, 7> frame;
  // The three colour values come first and brightness last: 200, 100, 0 at 128 go out as 100, 50,
  // 0.
  frame.fill(LedColor{200, 100, 0, 128});
  frame[6] = LedColor{255, 255, 255, 0};
  ASSERT_TRUE(page->PushLightFrame(frame));
  const std::vector<uint8_t> sent = demo.Region("mouse", "leds").value_or(std::vector<uint8_t>{});
  // Three bytes per LED for 7 LEDs is 21, so LED 5 starts at 15 and LED 6 at 18.
  ASSERT_GE(sent.size(), 21u);
  EXPECT_EQ(sent[0], 100);  // 200 * 128 >> 8
  EXPECT_EQ(sent[1], 50);
  EXPECT_EQ(sent[2], 0);
  EXPECT_EQ(sent[15], 100);  // LED 5
  EXPECT_EQ(sent[18], 0);    // LED 6: brightness 0 is dark whatever the colour

  auto* light = static_cast<CDeviceKeyButtonUI*>(page->GetLightControl(0));
  page->ShowLightFrame();  // nothing computed yet: the picture keeps its start colours
  EXPECT_EQ(light->GetLightColour(), 0xFFFFFFu);
  for (int i = 0; i < 7; ++i) page->SetLedColor(i, frame[static_cast<size_t>(i)]);
  page->ShowLightFrame();
  // The colour is packed with red in the low byte: 200 = 0xC8, 100 = 0x64, 0 above, unscaled.
  // Brightness 128 is shown apart as the level.
  EXPECT_EQ(light->GetLightColour(), 0x0064C8u);
  EXPECT_EQ(light->GetLightLevel(), 128);

  page->PrimaryChannel().Close();
  // With the channel closed, a frame can no longer be pushed.
  EXPECT_FALSE(page->PushLightFrame(frame));
}

}  // namespace
}  // namespace vantor
