// Devices that lie: the whole program (main window, watcher, pages, channels) meets simulated
// devices whose answers are too short or too long, whose tables claim more entries than a device
// may have, whose LED positions point past the LED stream, and whose descriptors hold hundreds of
// collections. Each lie must be refused where it is read, with the result of a failed read, and
// the program must go on serving the devices that tell the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/keyboard_page.h"
#include "devices/mouse_page.h"
#include "devices/protocol/keyboard_protocol.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_mouse.h"
#include "tests/app/app_test_util.h"
#include "ui/ui.h"
#include "ui/ui_combo.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

using app_test::MainWindowFixture;

constexpr uint8_t kWriteSettings = 0x06;
constexpr uint8_t kReadKeyTable = 0x07;
constexpr uint8_t kWriteKeyTable = 0x09;

std::vector<uint8_t> Commands(const std::vector<Report>& log) {
  std::vector<uint8_t> commands;
  for (const Report& r : log) commands.push_back(r[3]);
  return commands;
}

bool Sent(const std::vector<Report>& log, uint8_t command) {
  const std::vector<uint8_t> commands = Commands(log);
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

class HostileDevices : public MainWindowFixture {
 protected:
  template <class Page>
  Page* PageOf() {
    for (CBrevinUSBDevice* page : window->Pages()) {
      if (auto* typed = dynamic_cast<Page*>(page)) return typed;
    }
    return nullptr;
  }
  CBrevinMouseDevice* MousePage() { return PageOf<CBrevinMouseDevice>(); }
  CBrevinKeyboardDevice* KeyboardPage() { return PageOf<CBrevinKeyboardDevice>(); }
  ui::CControlUI* PageControl(CBrevinUSBDevice* page, const char* name) {
    return window->GetPaintManager()->FindSubControlByName(page, name);
  }
  void Notify(ui::CControlUI* sender, const char* type) {
    ASSERT_NE(sender, nullptr);
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    window->Notify(msg);
  }
  // The mouse page's DPI slider of stage 1 let go at value; the mouse keeps it in byte 16 of its
  // settings memory (profile 0).
  void MoveDpiSlider(int value) {
    ui::CControlUI* slider = PageControl(MousePage(), "DPI_slider_1");
    ASSERT_NE(slider, nullptr);
    static_cast<ui::CSliderUI*>(slider->GetInterface("Slider"))->SetValue(value);
    Notify(slider, "valuechanged");
  }
  // Waits until the mouse page has a mouse open and its ready sequence has run, whatever the
  // sequence's reads gave (the arrival arms the ready timer as it opens the channel).
  bool MouseSettled() {
    return RunUntil([&] {
      return MousePage() && MousePage()->IsChannelOpen() &&
             !window->GetPaintManager()->HasTimer(MousePage()->GetSelectorItem(), kTimerDeviceReady);
    });
  }
  // The truthful mouse, plugged after a liar: it must be served as on any other day.
  void ExpectTheTruthfulMouseServed() {
    demo.Mouse()->ClearRequestLog();
    ASSERT_TRUE(demo.Plug("mouse"));
    ASSERT_TRUE(MouseSettled());
    EXPECT_FALSE(MousePage()->KeyMapA().empty());
    MoveDpiSlider(33);
    EXPECT_EQ(demo.Mouse()->SettingsMemory()[16], 33);
  }
};

// Information blocks whose key-table entry count is above what any device has: the table is
// never read on the count's word, never written, and the settings still reach the mouse.
TEST_F(HostileDevices, EntryCountsAboveTheLimitAreRefusedAtReady) {
  Open();
  for (uint8_t entries : {uint8_t{171}, uint8_t{200}, uint8_t{255}}) {
    SCOPED_TRACE(static_cast<int>(entries));
    auto liar = std::make_shared<SimMouse>();
    auto info = liar->InfoBlock();
    info[5] = entries;
    info[6] = 255;  // the largest macro memory the byte can claim
    liar->SetInfoBlock(info);
    ASSERT_FALSE(demo.Backend()->Plug(liar, "liar0").empty());
    ASSERT_TRUE(MouseSettled());
    EXPECT_TRUE(MousePage()->KeyMapA().empty());
    EXPECT_FALSE(Sent(liar->RequestLog(), kReadKeyTable));

    // The user goes on: a key saved sends no key table, a DPI change lands.
    EXPECT_EQ(MousePage()->WriteKeys(0), 0);
    MoveDpiSlider(40);
    EXPECT_FALSE(Sent(liar->RequestLog(), kWriteKeyTable));
    EXPECT_TRUE(Sent(liar->RequestLog(), kWriteSettings));
    EXPECT_EQ(liar->SettingsMemory()[16], 40);

    ASSERT_TRUE(demo.Backend()->Unplug("liar0"));
    ASSERT_TRUE(RunUntil([&] { return !MousePage()->IsChannelOpen(); }));
  }
  ExpectTheTruthfulMouseServed();
}

// Answers of the wrong length. Too short for the data a read asks for: the read fails and no
// table is taken as zeros; too short for a status: no exchange counts as answered; too long: the
// report is cut to its 64 bytes and everything works. Writes the device carries out still land,
// whatever it answers.
TEST_F(HostileDevices, AnswersOfTheWrongLengthAreNeverReadAsData) {
  struct Case {
    const char* name;
    size_t answerLength;
    bool tablesRead;
  };
  const Case cases[] = {
      {"status and four data bytes", 12, false},
      {"no status byte", 6, false},
      {"just past the command byte", 4, false},
      {"longer than a report", 200, true},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto liar = std::make_shared<SimMouse>();
    liar->SetMisbehaviour({.wrongLength = kSimAlways, .answerLength = c.answerLength});
    ASSERT_FALSE(demo.Backend()->Plug(liar, "liar0").empty());
    ASSERT_TRUE(MouseSettled());
    EXPECT_EQ(!MousePage()->KeyMapA().empty(), c.tablesRead);
    EXPECT_EQ(liar->KeyTable(), SimMouse::FactoryKeyTable());  // never rewritten from a zeroed read

    MoveDpiSlider(45);
    EXPECT_EQ(liar->SettingsMemory()[16], 45);
    EXPECT_EQ(liar->KeyTable(), SimMouse::FactoryKeyTable());

    ASSERT_TRUE(demo.Backend()->Unplug("liar0"));
    ASSERT_TRUE(RunUntil([&] { return !MousePage()->IsChannelOpen(); }));
  }
  ExpectTheTruthfulMouseServed();
}

// Consumer-control reports of odd lengths and unknown report IDs arrive on the event interface:
// none is taken for the profile button, and the real press that follows still is.
TEST_F(HostileDevices, EventReportsOfOddLengthsArePassedOver) {
  constexpr uint8_t kReadSettings = 0x05;
  Open();
  ASSERT_TRUE(demo.Plug("mouse"));
  ASSERT_TRUE(RunUntil([&] { return MousePage() && !MousePage()->KeyMapA().empty(); }));
  const std::vector<std::vector<uint8_t>> odd = {
      {kSimConsumerReportId},
      {kSimConsumerReportId, 0x01},
      std::vector<uint8_t>(200, kSimConsumerReportId),
      {0x09, 0x01, 0x04},
      {},
  };
  demo.Mouse()->ClearRequestLog();
  for (const auto& report : odd) demo.Mouse()->EmitInput(kSimCommandInterface, report);
  RunUntil([] { return false; }, 400);  // longer than the re-read delay a press would start
  EXPECT_FALSE(Sent(demo.Mouse()->RequestLog(), kReadSettings));
  ASSERT_TRUE(demo.Mouse()->EmitConsumerUsage(kProfileChangedUsage));
  EXPECT_TRUE(RunUntil([&] { return Sent(demo.Mouse()->RequestLog(), kReadSettings); }));
}

// A keyboard whose LED positions point past the LED stream (and at the stream's very end): those
// keys get no position, the others light where their positions say, and every frame is the
// stream's own length.
TEST_F(HostileDevices, LedPositionsPastTheStreamLightNothing) {
  const size_t entries = SimKeyboard::kFactoryKeyEntries;
  std::vector<uint8_t> positions = SimKeyboard::FactoryLedPositions();
  std::vector<bool> lied(entries, false);
  for (size_t entry = 0; entry < entries; entry += 3) {
    positions[entry] = static_cast<uint8_t>(entries + entry % 100);  // entries .. entries + 99
    lied[entry] = true;
  }
  positions[1] = 255;
  lied[1] = true;
  ASSERT_TRUE(demo.Keyboard()->SetLedPositions(positions));
  Open();
  ASSERT_TRUE(demo.Plug("keyboard"));
  ASSERT_TRUE(RunUntil([&] { return KeyboardPage() && !KeyboardPage()->KeyMapA().empty(); }));
  for (const auto& [key, position] : KeyboardPage()->KeyMapB()) {
    if (position != kKeyboardAbsent) {
      EXPECT_LT(static_cast<size_t>(position), entries) << key;
    }
  }

  // A static green on every key.
  auto* modes = static_cast<ui::CComboUI*>(PageControl(KeyboardPage(), "light_combo_modeSelect")->GetInterface("Combo"));
  ASSERT_TRUE(modes->SelectItem(3));
  auto* bright = static_cast<ui::CSliderUI*>(PageControl(KeyboardPage(), "deng_light_slider")->GetInterface("Slider"));
  bright->SetValue(4);
  Notify(bright, "valuechanged");
  Notify(PageControl(KeyboardPage(), "color_option_3"), "click");

  std::vector<uint8_t> expected(3 * entries, 0);
  for (const auto& [key, position] : KeyboardPage()->KeyMapB()) {
    if (position != kKeyboardAbsent) expected[3 * static_cast<size_t>(position) + 1] = 254;
  }
  // Some keys still light: the lie took only some positions.
  EXPECT_GT(std::count(expected.begin(), expected.end(), 254), 40);
  EXPECT_TRUE(RunUntil([&] { return demo.Keyboard()->LastLedFrame() == expected; }));
  for (const SimLedFrameRecord& frame : demo.Keyboard()->RecentLedFrames()) EXPECT_EQ(frame.frame.size(), 3 * entries);
}

// A descriptor of n top-level collections: the mouse's four, then n - 4 vendor collections with
// report IDs 5 upward (wrapping past 255 to 1 again). Terse collections take the usage page and
// report shape from the items before them (9 bytes each); verbose ones state them again (21).
std::vector<uint8_t> CrowdedCommandInterface(size_t n, bool verbose) {
  std::vector<uint8_t> descriptor = SimCommandInterfaceDescriptor();
  for (size_t i = 4; i < n; ++i) {
    const auto id = static_cast<uint8_t>(i % 255 + 1);
    if (verbose) descriptor.insert(descriptor.end(), {0x06, 0x1C, 0xFF, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F});
    descriptor.insert(descriptor.end(), {0x09, 0x01, 0xA1, 0x01, 0x85, id, 0x81, 0x02, 0xC0});
  }
  return descriptor;
}

std::shared_ptr<SimMouse> MouseWithCollections(size_t n, bool verbose) {
  return std::make_shared<SimMouse>(std::vector<SimInterface>{
      {kSimBootMouseInterface, SimBootMouseDescriptor()}, {kSimCommandInterface, CrowdedCommandInterface(n, verbose)}});
}

// Hundreds of collections on the mouse's command interface. Within what a descriptor may hold,
// the command collection is still found among them and serves; past it (more top-level
// collections than report IDs, or a descriptor longer than the kernel takes), the interface is
// refused whole and nothing binds. Either way the truthful mouse is served afterwards.
TEST_F(HostileDevices, HundredsOfCollectionsAreEnumeratedOrRefusedWhole) {
  struct Case {
    const char* name;
    size_t collections;
    bool verbose;
    bool binds;
  };
  const Case cases[] = {
      {"200 collections", 200, false, true},
      {"255 collections", 255, false, true},
      {"300 collections", 300, false, false},
      {"250 collections in more than 4096 bytes", 250, true, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<SimMouse> crowded = MouseWithCollections(c.collections, c.verbose);
    std::vector<std::string> before;
    ASSERT_TRUE(demo.Backend()->Enumerate(before));
    ASSERT_FALSE(demo.Backend()->Plug(crowded, "crowded0").empty());
    std::vector<std::string> paths;
    ASSERT_TRUE(demo.Backend()->Enumerate(paths));
    // Every collection has its path when the descriptor parses; one path for the whole interface
    // when it does not. Interface 0 adds one.
    EXPECT_EQ(paths.size() - before.size(), c.binds ? c.collections + 1 : 2);
    if (c.binds) {
      ASSERT_TRUE(MouseSettled());
      EXPECT_FALSE(MousePage()->KeyMapA().empty());
      MoveDpiSlider(50);
      EXPECT_EQ(crowded->SettingsMemory()[16], 50);
    } else {
      // The watcher has looked at the new paths and bound none of them.
      RunUntil([] { return false; }, 300);
      EXPECT_FALSE(MousePage()->IsChannelOpen());
      EXPECT_EQ(crowded->RequestCount(), 0u);
    }
    ASSERT_TRUE(demo.Backend()->Unplug("crowded0"));
    ASSERT_TRUE(RunUntil([&] { return !MousePage()->IsChannelOpen(); }));
  }
  ExpectTheTruthfulMouseServed();
}

}  // namespace
}  // namespace vantor
