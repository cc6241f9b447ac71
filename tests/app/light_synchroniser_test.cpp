#include "app/light_synchroniser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <vector>

#include "devices/device_pages.h"
#include "keys_lighting/light_panel.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_combo.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

constexpr int kMouseItem = 0;
constexpr int kPadItem = 2;

class SynchronisedLightingTest : public MainWindowFixture {
 protected:
  // The window with the mouse and the pad plugged and both read.
  void OpenWithBoth() {
    Open();
    demo.Plug("mouse");
    demo.Plug("pad");
    ASSERT_TRUE(RunUntil([&] { return !MousePage()->KeyMapA().empty() && demo.Pad()->EndCount() >= 1; }));
  }
  CBrevinUSBDevice* MousePage() { return window->SelectorItem(kMouseItem)->GetPage(); }
  CBrevinUSBDevice* PadPage() { return window->SelectorItem(kPadItem)->GetPage(); }
  ui::CControlUI* PageControl(CBrevinUSBDevice* page, const char* name) {
    return window->GetPaintManager()->FindSubControlByName(page, name);
  }
  void Activate(CBrevinUSBDevice* page) {
    for (int i = 0; i < 4 && window->ActivePage() != page; ++i) window->SelectNext();
    ASSERT_EQ(window->ActivePage(), page);
  }
  // The user chooses mode on the page's panel.
  void ChooseMode(CBrevinUSBDevice* page, int mode) {
    Activate(page);
    auto* combo = static_cast<ui::CComboUI*>(PageControl(page, "light_combo_modeSelect")->GetInterface("Combo"));
    ASSERT_TRUE(combo->SelectItem(mode));
  }
  void ClickSameMode(CBrevinUSBDevice* page) {
    Activate(page);
    ui::TNotifyUI msg;
    msg.sType = "click";
    msg.pSender = PageControl(page, "deng_same_mode");
    ASSERT_NE(msg.pSender, nullptr);
    window->Notify(msg);
  }
  static int StoredMode(CBrevinUSBDevice* page) {
    return page->GetLightState().Effect();
  }
};

// Each common effect goes from either kind to the other under the other's own number: the page
// is marked, its profile and its device take the translated mode.
TEST_F(SynchronisedLightingTest, TheActiveEffectGoesToEveryDeviceUnderItsOwnMode) {
  struct Case {
    bool fromMouse;
    int sourceMode;
    int mouseMode;
    int padMode;
  };
  const Case cases[] = {
      {true, 1, 1, 3}, {true, 2, 2, 1}, {true, 4, 4, 2}, {true, 5, 5, 4}, {true, 6, 6, 8},
      {false, 1, 2, 1}, {false, 2, 4, 2}, {false, 3, 1, 3}, {false, 4, 5, 4}, {false, 8, 6, 8},
  };
  OpenWithBoth();
  for (const Case& c : cases) {
    SCOPED_TRACE((c.fromMouse ? "mouse mode " : "pad mode ") + std::to_string(c.sourceMode));
    CBrevinUSBDevice* source = c.fromMouse ? MousePage() : PadPage();
    ChooseMode(source, c.sourceMode);
    EXPECT_FALSE(source->IsSynchronisedLighting());  // a choice in the panel ends synchronisation
    ClickSameMode(source);
    EXPECT_TRUE(MousePage()->IsSynchronisedLighting());
    EXPECT_TRUE(PadPage()->IsSynchronisedLighting());
    EXPECT_EQ(StoredMode(MousePage()), c.mouseMode);
    EXPECT_EQ(StoredMode(PadPage()), c.padMode);
    EXPECT_EQ(demo.Mouse()->ProfileBlock(0)[1], c.mouseMode);
    EXPECT_EQ(demo.Pad()->ProfileBlock(0)[1], c.padMode);
    auto& padDocument = static_cast<CBrevinMousePadDevice*>(PadPage())->GetDocument();
    EXPECT_EQ(padDocument.GetLightInfo().selectItem, c.padMode);
  }
}

// A mode with no common effect (the mouse's own pattern) changes nothing anywhere.
TEST_F(SynchronisedLightingTest, AModeWithoutACommonEffectChangesNothing) {
  OpenWithBoth();
  const LightState padBefore = PadPage()->GetLightState();
  ChooseMode(MousePage(), 3);
  demo.Pad()->ClearRequestLog();
  ClickSameMode(MousePage());
  EXPECT_FALSE(MousePage()->IsSynchronisedLighting());
  EXPECT_FALSE(PadPage()->IsSynchronisedLighting());
  EXPECT_EQ(PadPage()->GetLightState().word0, padBefore.word0);
  EXPECT_EQ(StoredMode(MousePage()), 3);
  // Only LED frames may have reached the pad since.
  for (const Report& request : demo.Pad()->RequestLog()) EXPECT_EQ(request[3], 0x12);
}

// A page whose device is gone keeps its own setting and its mark; the panel's button is hidden
// and every mark cleared once fewer than two devices are shown.
TEST_F(SynchronisedLightingTest, ADeviceThatIsGoneKeepsItsSettingAndOneDeviceEndsIt) {
  OpenWithBoth();
  ChooseMode(MousePage(), 4);
  ClickSameMode(MousePage());
  ASSERT_TRUE(MousePage()->IsSynchronisedLighting());
  ui::CControlUI* button = PageControl(MousePage(), "deng_same_mode");
  EXPECT_TRUE(button->IsVisible());

  demo.Unplug("pad");
  ASSERT_TRUE(RunUntil([&] { return !PadPage()->IsChannelOpen(); }));
  EXPECT_FALSE(MousePage()->IsSynchronisedLighting());
  EXPECT_FALSE(PadPage()->IsSynchronisedLighting());
  EXPECT_FALSE(button->IsVisible());

  // The pad's page, closed, with a mark of its own: a synchronisation from the mouse leaves it be.
  PadPage()->PrimaryChannel().SetSynchronisedLighting(true);
  const LightState padBefore = PadPage()->GetLightState();
  ChooseMode(MousePage(), 5);
  ClickSameMode(MousePage());
  EXPECT_TRUE(MousePage()->IsSynchronisedLighting());
  EXPECT_TRUE(PadPage()->IsSynchronisedLighting());
  EXPECT_EQ(PadPage()->GetLightState().word0, padBefore.word0);
  // Meanwhile the common frames pass the closed page by: it keeps what it showed.
  const LedColor mark{1, 2, 3, 7};
  PadPage()->SetLedColor(0, mark);
  const size_t mouseFrames = demo.Mouse()->LedStreamCount();
  ASSERT_TRUE(RunUntil([&] { return demo.Mouse()->LedStreamCount() >= mouseFrames + 4; }));
  EXPECT_EQ(PadPage()->GetLedColor(0).Pack(), mark.Pack());
}

// While synchronised both devices receive the same colours, step by step: every frame of the
// pad is a frame the mouse receives too, and every LED of a frame has the one common colour.
TEST_F(SynchronisedLightingTest, BothDevicesReceiveTheSameSteps) {
  OpenWithBoth();
  ChooseMode(MousePage(), 2);  // spectrum: a colour cycle
  auto* speed = static_cast<ui::CSliderUI*>(PageControl(MousePage(), "deng_speed_slider")->GetInterface("Slider"));
  speed->SetValue(4);
  ui::TNotifyUI moved;
  moved.sType = "valuechanged";
  moved.pSender = speed;
  window->Notify(moved);
  ClickSameMode(MousePage());
  // Frames already on their way when the button was clicked are the pad's own.
  const int64_t synchronisedUs =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() +
      100'000;
  const size_t streamed = demo.Pad()->LedStreamCount();
  ASSERT_TRUE(RunUntil([&] { return demo.Pad()->LedStreamCount() >= streamed + 14; }));

  auto uniformColour = [](const std::vector<uint8_t>& frame) -> std::optional<std::array<uint8_t, 3>> {
    for (size_t i = 3; i + 2 < frame.size(); i += 3) {
      if (!std::equal(frame.begin() + static_cast<std::ptrdiff_t>(i), frame.begin() + static_cast<std::ptrdiff_t>(i) + 3,
                      frame.begin())) {
        return std::nullopt;
      }
    }
    return std::array<uint8_t, 3>{frame[0], frame[1], frame[2]};
  };
  std::vector<SimLedFrameRecord> pad = demo.Pad()->RecentLedFrames();
  std::erase_if(pad, [&](const SimLedFrameRecord& record) { return record.receivedUs < synchronisedUs; });
  ASSERT_GE(pad.size(), 10u);
  std::set<std::array<uint8_t, 3>> padColours;
  for (const SimLedFrameRecord& record : pad) {
    const auto colour = uniformColour(record.frame);
    ASSERT_TRUE(colour.has_value());
    padColours.insert(*colour);
  }
  EXPECT_GE(padColours.size(), 5u);  // the cycle moves
  // The mouse receives each of them too (its push may follow the pad's by a moment).
  EXPECT_TRUE(RunUntil([&] {
    std::set<std::array<uint8_t, 3>> mouseColours;
    for (const SimLedFrameRecord& record : demo.Mouse()->RecentLedFrames()) {
      if (const auto colour = uniformColour(record.frame)) mouseColours.insert(*colour);
    }
    return std::includes(mouseColours.begin(), mouseColours.end(), padColours.begin(), padColours.end());
  }, 1000));
}

}  // namespace
}  // namespace vantor
