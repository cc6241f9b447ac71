// The headset's page over the simulated headset: its picture, ready, the settings block per
// lighting change, the re-read, and LED frames as twelve output reports for every effect.

#include "devices/headset_page.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "controls/device_key_button.h"
#include "profiles/model/json_file.h"
#include "sim/sim_headset.h"
#include "tests/app/app_test_util.h"
#include "ui/ui.h"
#include "ui/ui_combo.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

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

std::vector<Request> Requests(const std::vector<Report>& log) {
  std::vector<Request> requests;
  for (const Report& r : log) requests.push_back({r[3], r[4], r[5] | r[6] << 8});
  return requests;
}

const std::vector<Request> kWriteBlock = {{0x01, 0, 0}, {0x06, 21, 0}, {0x02, 0, 0}};

// The (bank, register) of each of the twelve reports of a frame, in sending order.
const std::array<std::pair<uint8_t, uint8_t>, 12> kFrameOrder = {{{0x22, 0xAA},
                                                                  {0x22, 0xAD},
                                                                  {0x44, 0xAA},
                                                                  {0x44, 0xAD},
                                                                  {0x22, 0xAB},
                                                                  {0x22, 0xAE},
                                                                  {0x44, 0xAB},
                                                                  {0x44, 0xAE},
                                                                  {0x22, 0xAC},
                                                                  {0x22, 0xAF},
                                                                  {0x44, 0xAC},
                                                                  {0x44, 0xAF}}};

// Where a report stands in a frame; -1 when it stands nowhere.
int FramePosition(const SimHeadset::LedReport& r) {
  for (size_t i = 0; i < kFrameOrder.size(); ++i) {
    if (kFrameOrder[i] == std::make_pair(r[1], r[2])) return static_cast<int>(i);
  }
  return -1;
}

// The factory profile "HD.Json": spectrum, brightness 4, speed 2, multi-colour, red.
SimHeadset::Block DefaultMirror() {
  SimHeadset::Block block{};
  block[1] = 1;
  block[2] = 4;
  block[3] = 2;
  block[5] = 1;
  block[6] = 255;
  return block;
}

class HeadsetPageTest : public MainWindowFixture {
 protected:
  void OpenWithHeadset() {
    Open();
    Headset().ClearRequestLog();
    Headset().ClearLedReportLog();
    ASSERT_TRUE(demo.Plug("headset"));
    ASSERT_TRUE(Eventually([&] { return Page() && window->ActivePage() == Page() && Headset().LedReportCount() >= 24; }));
  }
  CBrevinRU6533Device* Page() {
    for (CBrevinUSBDevice* page : window->Pages()) {
      if (auto* headset = dynamic_cast<CBrevinRU6533Device*>(page)) return headset;
    }
    return nullptr;
  }
  SimHeadset& Headset() { return *demo.Headset(); }
  HeadsetController::Mirror Mirror() { return Page()->Controller().Settings(); }
  SimHeadset::Block Written() { return Headset().ProfileBlock(0); }

  ui::CControlUI* PageControl(const char* name) { return window->GetPaintManager()->FindSubControlByName(Page(), name); }
  ui::CComboUI* ModeCombo() { return static_cast<ui::CComboUI*>(PageControl("light_combo_modeSelect")->GetInterface("Combo")); }
  void ChooseMode(int mode) { ASSERT_TRUE(ModeCombo()->SelectItem(mode)); }
  void Send(const char* type, const char* name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = PageControl(name);
    ASSERT_NE(msg.pSender, nullptr) << name;
    window->Notify(msg);
  }
  void MoveLevel(const char* slider, int value) {
    static_cast<ui::CSliderUI*>(PageControl(slider)->GetInterface("Slider"))->SetValue(value);
    Send("valuechanged", slider);
  }
  // done becomes true within 5 s. The LED reports come from the light thread, which posts the UI
  // thread nothing while the picture stays still: the loop is run in short slices.
  bool Eventually(const std::function<bool()>& done) {
    for (int slice = 0; slice < 500; ++slice) {
      if (done()) return true;
      RunUntil([] { return false; }, 10);
    }
    return done();
  }
  // At least n more LED reports reach the headset.
  bool MoreReports(size_t n) {
    const size_t before = Headset().LedReportCount();
    return Eventually([&] { return Headset().LedReportCount() >= before + n; });
  }
};

TEST_F(HeadsetPageTest, ThePictureHasThirteenLampsAndNoKeys) {
  Open();
  ASSERT_NE(Page(), nullptr);
  ASSERT_NE(Page()->GetSelectPanel(), nullptr);
  EXPECT_EQ(Page()->GetSelectPanel()->GetName(), CBrevinRU6533Device::kPictureName);
  EXPECT_EQ(Page()->GetLedCount(), 13);
  EXPECT_EQ(Page()->GetKeyControlCount(), 0);
  for (int led = 0; led < 13; ++led) EXPECT_NE(Page()->GetLightControl(led), nullptr) << led;
  EXPECT_NE(Page()->GetLightPanel(), nullptr);
  EXPECT_NE(Page()->GetProfilePanel(), nullptr);
}

// Ready reads nothing and writes nothing: the mirror takes the profile's lighting, the headset
// keeps its block; the frames start at once, in whole frames of twelve reports.
TEST_F(HeadsetPageTest, ReadySendsNoCommandAndStartsTheFrames) {
  OpenWithHeadset();
  EXPECT_TRUE(Headset().RequestLog().empty());
  EXPECT_EQ(Mirror(), DefaultMirror());
  EXPECT_EQ(Written(), SimHeadset::FactoryBlock(0));
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  EXPECT_EQ(Page()->GetDeviceIdentity().kind, DeviceKind::Headset);

  const std::vector<SimHeadset::LedReport> log = Headset().LedReportLog();
  ASSERT_GE(log.size(), 24u);
  EXPECT_EQ(FramePosition(log.front()), 0);  // the first report of the first frame
  for (size_t i = 1; i < log.size(); ++i) {
    ASSERT_EQ(FramePosition(log[i]), (FramePosition(log[i - 1]) + 1) % 12) << "report " << i;
  }
  EXPECT_EQ(Headset().RefusedLedReportCount(), 0u);
}

// Each change in the lighting panel sends the whole block at offset 0 at once; the changes add
// up and the speed goes out as 4 - level.
TEST_F(HeadsetPageTest, EachLightingChangeWritesTheWholeBlock) {
  OpenWithHeadset();
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::pair<size_t, uint8_t>> bytes;
  };
  const Case cases[] = {
      {"speed", [&] { MoveLevel("deng_speed_slider", 1); }, {{3, 3}}},
      {"mode", [&] { ChooseMode(6); }, {{1, 6}}},
      {"brightness", [&] { MoveLevel("deng_light_slider", 1); }, {{2, 1}}},
      {"colour", [&] { Send("click", "color_option_3"); }, {{5, 0}, {6, 0}, {7, 255}, {8, 0}}},
  };
  SimHeadset::Block expected = DefaultMirror();
  for (const Case& c : cases) {
    Headset().ClearRequestLog();
    c.change();
    for (const auto& [at, value] : c.bytes) expected[at] = value;
    EXPECT_EQ(Requests(Headset().RequestLog()), kWriteBlock) << c.name;
    EXPECT_EQ(Written(), expected) << c.name;
  }
  const Json::Value light = JsonFile::Read(Page()->GetProfileFile())["Device"][0u]["LightInfo"];
  EXPECT_EQ(light["SelectItem"].asInt(), 6);
  EXPECT_EQ(light["Speed"].asInt(), 1);
  EXPECT_EQ(light["Green"].asInt(), 255);
}

// Wave and static are sent as every other effect; full red is sent as 247, off as twelve dark
// reports.
TEST_F(HeadsetPageTest, EveryEffectReachesTheHeadset) {
  OpenWithHeadset();
  Send("click", "color_option_0");  // red, one colour
  struct Case {
    int effect;
    std::function<bool(const std::vector<uint8_t>&)> lit;
  };
  auto redOnly = [](const std::vector<uint8_t>& f) {
    for (size_t led = 0; led < 13; ++led) {
      if (f[3 * led + 1] != 0 || f[3 * led + 2] != 0) return false;
    }
    return true;
  };
  const Case cases[] = {
      {3, [](const std::vector<uint8_t>& f) {
         for (size_t led = 0; led < 13; ++led) {
           if (f[3 * led] != 247 || f[3 * led + 1] != 0 || f[3 * led + 2] != 0) return false;
         }
         return true;
       }},
      {0, [&](const std::vector<uint8_t>& f) {
         return redOnly(f) && std::any_of(f.begin(), f.end(), [](uint8_t b) { return b != 0; });
       }},
      {8, [](const std::vector<uint8_t>& f) { return std::all_of(f.begin(), f.end(), [](uint8_t b) { return b == 0; }); }},
  };
  for (const Case& c : cases) {
    ChooseMode(c.effect);
    ASSERT_EQ(Written()[1], c.effect);
    // Frames under way when the effect changed go first; then the effect's own.
    ASSERT_TRUE(MoreReports(24)) << c.effect;
    for (uint8_t bank : {SimHeadset::kBankA, SimHeadset::kBankB}) {
      EXPECT_TRUE(c.lit(Headset().LedFrame(bank))) << "effect " << c.effect << " bank " << int{bank};
    }
    // Dark or not, frames keep coming whole.
    ASSERT_TRUE(MoreReports(24)) << c.effect;
  }
  EXPECT_EQ(Headset().RefusedLedReportCount(), 0u);
}

// The headset's active block is read back at its own place; the window is told the profile.
TEST_F(HeadsetPageTest, AReReadTakesTheActiveBlock) {
  OpenWithHeadset();
  std::vector<WParam> told;
  const WindowHandle recorder = loop.AddTarget([&](uint32_t message, WParam w, LParam, bool& handled) -> LResult {
    if (message == 0x0D00) told.push_back(w);
    handled = true;
    return 0;
  });
  Page()->SetMainWindow(recorder);
  SimHeadset::Block block = SimHeadset::FactoryBlock(2);
  block[1] = 8;   // off
  block[3] = 1;   // speed level 3
  block[4] = 0x44;
  block[17] = 0x5A;
  ASSERT_TRUE(Headset().SetProfileBlock(2, block));
  ASSERT_TRUE(Headset().SetActiveProfile(2));
  Headset().ClearRequestLog();
  Page()->OnDeviceChanged();
  EXPECT_EQ(Requests(Headset().RequestLog()), (std::vector<Request>{{0x05, 1, 0}, {0x05, 25, 50}}));
  SimHeadset::Block mirror = block;
  mirror[0] = 2;
  mirror[3] = 3;
  EXPECT_EQ(Mirror(), mirror);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], 2u);
  // The animation plays the headset's "off" while the panel keeps the profile's effect.
  EXPECT_TRUE(Eventually([&] { return Headset().LedFrame() == std::vector<uint8_t>(39, 0); }));
  EXPECT_EQ(ModeCombo()->GetCurSel(), 1);
  // The next write is profile 0's, the headset's own bytes carried over.
  Headset().ClearRequestLog();
  MoveLevel("deng_light_slider", 3);
  EXPECT_EQ(Requests(Headset().RequestLog()), kWriteBlock);
  EXPECT_EQ(Written()[4], 0x44);
  EXPECT_EQ(Written()[17], 0x5A);
  EXPECT_EQ(Written()[1], 1);
  EXPECT_EQ(Written()[2], 3);
}

}  // namespace
}  // namespace vantor
