// The --script automation: parsing lines into steps or reasons, and running them against a host
// over a headless control tree with a small program behind it and the demo devices.

#include "automation/script_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "automation/demo_devices.h"
#include "base/clock.h"
#include "base/message_loop.h"
#include "controls/custom_controls.h"
#include "sim/sim_headset.h"
#include "sim/sim_keyboard.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "ui/ui.h"

namespace vantor {
namespace {

using ui::CControlUI;

// --- parsing ------------------------------------------------------------------------------------

struct TokenCase {
  // One row per script line and the tokens it must split into.
  const char* name;
  const char* line;
  std::vector<std::string> tokens;
};

class ScriptTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScriptTokenTest, SplitsOnBlanksAndKeepsQuotedTextWhole) {
  std::string error;
  // The error text is filled only when tokenizing fails, and it is then printed with the failed
  // assertion.
  const auto tokens = TokenizeScriptLine(GetParam().line, &error);
  ASSERT_TRUE(tokens.has_value()) << error;
  EXPECT_EQ(*tokens, GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    ScriptLines, ScriptTokenTest,
    ::testing::Values(TokenCase{"Plain", "notify click device_add_btn", {"notify", "click", "device_add_btn"}},
                      TokenCase{"TabsAndRuns", "wait\t  100 ", {"wait", "100"}},
                      TokenCase{"QuotedSpaces", R"(set name_edit text "My profile")", {"set", "name_edit", "text", "My profile"}},
                      TokenCase{"Escapes", R"(x "say \"hi\" \\ C:\dir")", {"x", R"(say "hi" \ C:\dir)"}},
                      TokenCase{"EmptyQuoted", R"(set e text "")", {"set", "e", "text", ""}},
                      TokenCase{"HashInsideAWord", "expect l text #1", {"expect", "l", "text", "#1"}}),
    [](const ::testing::TestParamInfo<TokenCase>& tc) { return std::string(tc.param.name); });

struct LineCase {
  const char* name;
  const char* line;
  // Each row names a line and, for a bad line, a piece of the reason ParseScriptLine gives.
  const char* error;  // nullptr: the line parses; else a part of the reason
};

class ScriptParseTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptParseTest, GoodLinesParseAndBadOnesSayWhy) {
  // ParseScriptLine returns a step even for a bad line: the error is kept on the step with its
  // line number, so the runner can report it in place. Parsed() and the presence of run must
  // agree.
  const std::optional<ScriptStep> step = ParseScriptLine(GetParam().line, 7);
  ASSERT_TRUE(step.has_value());
  EXPECT_EQ(step->line, 7);
  if (!GetParam().error) {
    EXPECT_TRUE(step->Parsed()) << step->error;
    EXPECT_TRUE(static_cast<bool>(step->run));
  } else {
    EXPECT_FALSE(step->Parsed());
    EXPECT_FALSE(static_cast<bool>(step->run));
    EXPECT_NE(step->error.find(GetParam().error), std::string::npos) << step->error;
  }
}

// The hex bytes of expect-sim may be mixed case and split or joined freely, offsets may be decimal
// or 0x-prefixed, and blanks around a line are ignored.
INSTANTIATE_TEST_SUITE_P(
    ScriptGood, ScriptParseTest,
    ::testing::Values(LineCase{"Notify", "notify click device_add_btn", nullptr},
                      LineCase{"NotifyWithParams", "notify itemselect mode_combo 2 -1", nullptr},
                      LineCase{"SetText", R"(set name_edit text "My profile")", nullptr},
                      LineCase{"SetValue", "set dpi_slider value -30", nullptr},
                      LineCase{"SetSelected", "set advanced_opt selected false", nullptr},
                      LineCase{"SetSelectIndex", "set mode_combo select-index 1", nullptr},
                      LineCase{"ExpectCount", "expect rows count 0", nullptr},
                      LineCase{"ExpectItemText", R"(expect rows item-text 2 "row 2")", nullptr},
                      LineCase{"ExpectVisible", "  expect title visible true  ", nullptr},
                      LineCase{"Wait", "wait 0", nullptr}, LineCase{"Plug", "plug mouse", nullptr},
                      LineCase{"Unplug", "unplug pad", nullptr}, LineCase{"PlugKeyboard", "plug keyboard", nullptr},
                      LineCase{"PressSim", "press-sim keyboard 127 up", nullptr},
                      LineCase{"SimFault", "sim-fault headset status-fe 2", nullptr},
                      LineCase{"SimFaultEveryRequest", "sim-fault pad stale", nullptr},
                      LineCase{"ExpectSimDecimal", "expect-sim mouse info 5 0c", nullptr},
                      LineCase{"ExpectSimHex", "expect-sim pad settings 0x1F 00 01Ff", nullptr},
                      LineCase{"Screenshot", "screenshot /tmp/shot.png", nullptr}, LineCase{"Quit", "quit", nullptr},
                      LineCase{"InputKey", "input key a down", nullptr},
                      LineCase{"InputKeyByItsFullName", "input key KEY_LEFTCTRL up", nullptr},
                      LineCase{"InputButtonAt", "input button back down 10 -20", nullptr},
                      LineCase{"InputButtonOnAControl", "input button left up add_btn", nullptr},
                      LineCase{"InputWheel", "input wheel down", nullptr}),
    [](const ::testing::TestParamInfo<LineCase>& tc) { return std::string(tc.param.name); });

// Command names are case-sensitive, wParam takes only non-negative decimals, and sim-fault counts
// start at 1. press-sim entries above 255 fail at parse time, while 128 passes parsing and is
// refused only when run. A screen coordinate of 4294967296, which is 2^32, is rejected.
INSTANTIATE_TEST_SUITE_P(
    ScriptBad, ScriptParseTest,
    ::testing::Values(LineCase{"UnknownCommand", "click device_add_btn", "unknown command 'click'"},
                      LineCase{"CommandCase", "Expect a text b", "unknown command 'Expect'"},
                      LineCase{"NotifyTooFew", "notify click", "usage: notify TYPE CONTROL [wParam] [lParam]"},
                      LineCase{"NotifyTooMany", "notify click a 1 2 3", "usage: notify"},
                      LineCase{"NotifyBadWParam", "notify click a 0x10", "wParam '0x10'"},
                      LineCase{"NotifyNegativeWParam", "notify click a -1", "wParam '-1'"},
                      LineCase{"NotifyBadLParam", "notify click a 1 2.5", "lParam '2.5'"},
                      LineCase{"NotifyEmptyType", R"(notify "" a)", "type is empty"},
                      LineCase{"SetReadOnlyProperty", "set a enabled true", "cannot set 'enabled'"},
                      LineCase{"SetUnknownProperty", "set a colour red", "cannot set 'colour'"},
                      LineCase{"SetValueNotANumber", "set a value ten", "value takes a decimal number, not 'ten'"},
                      LineCase{"SetSelectedNotABool", "set a selected yes", "selected takes true or false"},
                      LineCase{"SetMissingValue", "set a text", "usage: set CONTROL PROPERTY VALUE"},
                      LineCase{"ExpectUnknownProperty", "expect a colour red", "unknown property 'colour'"},
                      LineCase{"ExpectBoolCase", "expect a visible True", "visible takes true or false"},
                      LineCase{"ExpectItemTextNoIndex", "expect a item-text x", "usage: expect CONTROL item-text N VALUE"},
                      LineCase{"ExpectItemTextBadIndex", "expect a item-text -1 x", "item number '-1'"},
                      LineCase{"ExpectExtraToken", "expect a text b c", "usage: expect CONTROL text VALUE"},
                      LineCase{"WaitNegative", "wait -5", "'-5' is not a number of milliseconds"},
                      LineCase{"WaitFraction", "wait 1.5", "'1.5'"}, LineCase{"WaitMissing", "wait", "usage: wait MS"},
                      LineCase{"PlugUnknownKind", "plug receiver", "unknown device kind 'receiver'"},
                      LineCase{"UnplugNothing", "unplug", "usage: unplug KIND"},
                      LineCase{"SimUnknownRegion", "expect-sim mouse flash 0 00", "unknown memory region 'flash'"},
                      LineCase{"SimUnknownKind", "expect-sim receiver info 0 00", "unknown device kind 'receiver'"},
                      LineCase{"PressSimUnknownKind", "press-sim tablet 1 down", "unknown device kind 'tablet'"},
                      LineCase{"PressSimEntryTooBig", "press-sim keyboard 256 down", "entry '256' is not a number"},
                      LineCase{"PressSimEntryNotDecimal", "press-sim keyboard 0x10 down", "entry '0x10'"},
                      LineCase{"PressSimNeitherDownNorUp", "press-sim keyboard 1 press", "'press' is neither down nor up"},
                      LineCase{"PressSimNoAction", "press-sim keyboard 1", "usage: press-sim KIND ENTRY down|up"},
                      LineCase{"SimFaultUnknownMode", "sim-fault mouse explode", "unknown fault 'explode'; use none,"},
                      LineCase{"SimFaultUnknownKind", "sim-fault tablet none", "unknown device kind 'tablet'"},
                      LineCase{"SimFaultZero", "sim-fault mouse no-answer 0", "'0' is not a number from 1"},
                      LineCase{"SimFaultNegative", "sim-fault mouse stale -2", "'-2' is not a number from 1"},
                      LineCase{"SimFaultNoneWithANumber", "sim-fault mouse none 3", "none takes no number"},
                      LineCase{"SimFaultNoMode", "sim-fault mouse", "usage: sim-fault KIND MODE [N]"},
                      LineCase{"SimHalfByte", "expect-sim mouse info 0 0", "'0' is not whole hex bytes"},
                      LineCase{"SimNotHex", "expect-sim mouse info 0 zz", "'zz' is not hex bytes"},
                      LineCase{"SimBadOffset", "expect-sim mouse info 0x 00", "offset '0x'"},
                      LineCase{"SimNoBytes", "expect-sim mouse info 0", "usage: expect-sim KIND REGION OFFSET HEX..."},
                      LineCase{"QuitWithArgument", "quit now", "usage: quit"},
                      LineCase{"UnclosedQuote", R"(set a text "My profile)", "not closed"},
                      LineCase{"TextAfterQuote", R"(set a text "My"profile)", "right after the closing quote"},
                      LineCase{"QuoteInWord", R"(set a te"xt" b)", "quote inside a word"},
                      LineCase{"InputAlone", "input", "usage: input key KEY down|up"},
                      LineCase{"InputUnknownKind", "input mouse left down", "unknown input 'mouse'"},
                      LineCase{"InputUnknownKey", "input key nokey down", "unknown key 'nokey'"},
                      LineCase{"InputKeyCaptureDoesNotReport", "input key prog1 down", "capture reports no key 'prog1'"},
                      LineCase{"InputKeyNeitherDownNorUp", "input key a press", "'press' is neither down nor up"},
                      LineCase{"InputKeyWithAPlace", "input key a down 1 2", "usage: input key KEY down|up"},
                      LineCase{"InputUnknownButton", "input button thumb down", "unknown button 'thumb'"},
                      LineCase{"InputButtonWithoutAction", "input button left", "usage: input button BUTTON down|up"},
                      LineCase{"InputButtonBadPlace", "input button left down 10 x", "'10 x' is no screen position"},
                      LineCase{"InputButtonPlaceTooFar", "input button left up 1 4294967296", "is no screen position"},
                      LineCase{"InputWheelSideways", "input wheel left", "'left' is neither up nor down"}),
    [](const ::testing::TestParamInfo<LineCase>& tc) { return std::string(tc.param.name); });

TEST(ScriptParse, SkipsCommentsAndBlankLinesButCountsThem) {
  std::istringstream in("\xEF\xBB\xBFwait 1\r\n# a comment\n\n   \t\n   # indented comment\r\nexpect a text b\r\nfrob");
  const std::vector<ScriptStep> steps = ParseScript(in);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].line, 1);
  EXPECT_TRUE(steps[0].Parsed()) << steps[0].error;  // the byte order mark is not part of "wait"
  EXPECT_EQ(steps[1].line, 6);
  EXPECT_EQ(steps[1].source, "expect a text b");
  EXPECT_TRUE(steps[1].Parsed()) << steps[1].error;
  EXPECT_EQ(steps[2].line, 7);
  EXPECT_FALSE(steps[2].Parsed());
}

// --- running ------------------------------------------------------------------------------------

constexpr const char* kLayout = R"(<VerticalLayout name="root">
  <Label name="title" text="Hello" height="20"/>
  <Edit name="name_edit" height="20"/>
  <Slider name="dpi_slider" min="10" max="100" value="50" height="20"/>
  <Progress name="battery" value="80" height="20"/>
  <Option name="advanced_opt" text="Advanced" height="20"/>
  <VerticalLayout name="advanced_panel" visible="false" height="40">
    <Button name="deep_btn" text="Deep" height="20"/>
  </VerticalLayout>
  <HorizontalLayout name="locked" enabled="false" height="20">
    <Slider name="locked_slider"/>
  </HorizontalLayout>
  <Combo name="mode_combo" height="20">
    <ListLabelElement text="Slow"/><ListLabelElement text="Fast"/><ListLabelElement text="Turbo"/>
  </Combo>
  <Label name="mode_label" height="20"/>
  <List name="rows" height="100">
    <ListLabelElement name="row0" text="row 0"/><ListLabelElement text="row 1"/><ListLabelElement text="row 2"/>
  </List>
  <Button name="add_btn" height="20"/>
  <Button name="boom_btn" height="20"/>
  <TabLayout name="tabs" selectedid="0" height="20"><Control name="tab0"/><Control name="tab1"/></TabLayout>
  <DeviceKeyButton name="key1" width="20" height="20"/>
</VerticalLayout>)";

// One notification the program received. Defaulted equality and the printer below let EXPECT_EQ
// compare whole lists and show them when they differ.
struct Notice {
  std::string type;
  std::string sender;
  ui::WParam wParam = 0;
  ui::LParam lParam = 0;
  bool operator==(const Notice&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Notice& n) {
  return os << n.type << ' ' << n.sender << ' ' << n.wParam << ' ' << n.lParam;
}

// The host as the main window will be: notifications reach a Notify through the paint manager,
// and a few handlers stand for the program's reactions to them.
class FakeHost final : public ScriptHost, public ui::INotifyUI {
 public:
  // Set by the fixture after the layout is built. Every forwarding call below dereferences it.
  ui::CPaintManagerUI* pm = nullptr;
  DemoDevices devices;
  std::vector<std::string> calls;
  std::vector<Notice> notices;

  CControlUI* FindControl(const std::string& name) override { return pm->FindControl(name.c_str()); }
  // SendNotify goes through the paint manager, which delivers to its notifiers. That includes this
  // host's own Notify(TNotifyUI&), so a script notification reaches the program below exactly as a
  // real one would.
  void Notify(CControlUI* sender, const std::string& type, ui::WParam wParam, ui::LParam lParam) override {
    pm->SendNotify(sender, type.c_str(), wParam, lParam);
  }
  // No time passes and the loop is not run. The wait is only recorded, and it may mark the program
  // as ended.
  void RunFor(unsigned ms) override {
    calls.push_back("RunFor " + std::to_string(ms));
    if (endDuringWait) ended = true;
  }
  bool Plug(const std::string& kind) override {
    calls.push_back("Plug " + kind);
    return devices.Plug(kind);
  }
  bool Unplug(const std::string& kind) override {
    calls.push_back("Unplug " + kind);
    return devices.Unplug(kind);
  }
  bool Screenshot(const std::string& path) override {
    calls.push_back("Screenshot " + path);
    return pm->RenderToPng(path.c_str());
  }
  // Reading memory is not recorded in calls, so expect-sim lines leave calls unchanged.
  std::optional<std::vector<uint8_t>> SimRegion(const std::string& kind, const std::string& region) override {
    return devices.Region(kind, region);
  }
  bool PressSimKey(const std::string& kind, size_t entry, bool down) override {
    calls.push_back("PressSimKey " + kind + " " + std::to_string(entry) + (down ? " down" : " up"));
    return devices.PressKey(kind, entry, down);
  }
  bool SetSimFault(const std::string& kind, const SimMisbehaviour& fault) override {
    calls.push_back("SetSimFault " + kind);
    return devices.SetFault(kind, fault);
  }
  void Quit() override { calls.push_back("Quit"); }
  void QueueFileChoice(const std::string& path) override { calls.push_back("QueueFileChoice " + path); }
  bool Ended() override { return ended; }
  // Nothing captures: the lines hold all the same.
  bool InjectInput(InputEvent event) override {
    // 64 bytes hold the longest line the formats below can produce. Key lines show the scan code,
    // an "ext" flag and the virtual key, while mouse lines show the message, the position and the
    // data word, all in hex.
    char text[64];
    if (event.kind == InputEvent::Kind::Key) {
      std::snprintf(text, sizeof text, "Input key %02X%s vk %02X %s", event.key.scanCode,
                    event.key.extended ? " ext" : "", event.key.virtualKey, event.key.pressed ? "down" : "up");
    } else {
      std::snprintf(text, sizeof text, "Input mouse %04X at %d,%d data %08X", event.mouse.message, event.mouse.x,
                    event.mouse.y, event.mouse.mouseData);
    }
    calls.push_back(text);
    return false;
  }
  // The window's top-left corner is at (1000, 500) on the screen.
  std::optional<ui::RECT> ScreenRectOf(CControlUI& control) override {
    // The control's position is inside the client area, and shifting it by the window corner gives
    // screen coordinates.
    ui::RECT rect = control.GetPos();
    rect.Offset(1000, 500);
    return rect;
  }
  bool endDuringWait = false;  // the program is asked to end while the script waits
  bool ended = false;

  // The program.
  void Notify(ui::TNotifyUI& msg) override {
    // Every notice is recorded before the program reacts to it.
    const std::string sender = msg.pSender ? msg.pSender->GetName().str() : std::string();
    notices.push_back({msg.sType.str(), sender, msg.wParam, msg.lParam});
    // Each added row is named after the count before it is added, so with three rows the new one
    // reads "row 3".
    if (msg.sType == "click" && sender == "add_btn") {
      auto* rows = static_cast<ui::CListUI*>(pm->FindControl("rows"));
      auto* row = new ui::CListLabelElementUI;
      row->SetText(("row " + std::to_string(rows->GetCount())).c_str());
      rows->Add(row);
    } else if (msg.sType == "click" && sender == "boom_btn") {
      // The runner catches this exception and reports the line as "the program threw: boom", then
      // goes on with the next line.
      throw std::runtime_error("boom");
    } else if (msg.sType == "itemselect" && sender == "mode_combo") {
      pm->FindControl("mode_label")->SetText(msg.pSender->GetText());
    } else if (msg.sType == "selectchanged" && sender == "advanced_opt") {
      // Checking the option shows the panel, because wParam carries the new selected state.
      pm->FindControl("advanced_panel")->SetVisible(msg.wParam != 0);
    }
  }
};

class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paint manager needs the message loop registered before it is created, and the custom
    // controls registered before the layout is built, or DeviceKeyButton would not parse.
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    RegisterCustomControls();
    pm = std::make_unique<ui::CPaintManagerUI>();
    pm->SetClientSize(ui::SIZE{400, 600});
    ui::CDialogBuilder builder;
    CControlUI* root = builder.Create(kLayout, nullptr, nullptr, pm.get());
    ASSERT_NE(root, nullptr) << builder.GetLastError();
    pm->AttachDialog(root);
    // The host is added as a notifier so SendNotify reaches its program. UpdateLayout gives
    // controls their positions, which input on a control depends on.
    pm->AddNotifier(&host);
    pm->UpdateLayout();
    host.pm = pm.get();
  }
  void TearDown() override {
    // The paint manager is destroyed while the loop is still registered, and only then is the loop
    // cleared: the reverse of SetUp.
    pm.reset();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
  }

  ScriptResult Run(const std::string& script) {
    std::istringstream in(script);
    // Errors are cleared on every run, so each check sees only that run's output. "t.vts" is the
    // file name placed in front of each reported line.
    errors.str("");
    return RunScript(in, host, errors, "t.vts");
  }
  // Runs one line; its failure, empty when it held.
  std::string RunLine(const std::string& line) {
    // Exactly one line must run. The returned text is the first failure's message, so an empty
    // string means the line held.
    const ScriptResult result = Run(line);
    EXPECT_EQ(result.stepsRun, 1);
    return result.Passed() ? std::string() : result.failures.front().message;
  }

  // The loop runs on a manual clock, so no test depends on real time passing.
  ManualClock clock;
  MessageLoop loop{clock};
  std::unique_ptr<ui::CPaintManagerUI> pm;
  FakeHost host;
  std::ostringstream errors;
};

struct ExpectCase {
  const char* name;
  const char* line;
  // An empty failure means the expect line held. Otherwise it is the message the line must fail
  // with.
  const char* failure;  // "" when the expect holds
};

class ScriptExpectTest : public ScriptRunTest, public ::testing::WithParamInterface<ExpectCase> {};

TEST_P(ScriptExpectTest, ReadsTheControlAndSaysWhatItFound) { EXPECT_EQ(RunLine(GetParam().line), GetParam().failure); }

// Visible and enabled read the state in effect through the parents, so a disabled layout disables
// its slider and an unselected tab page is hidden. Item numbers start at 0, an empty combo
// selection reads -1, and text found is reported in quotes.
INSTANTIATE_TEST_SUITE_P(
    ScriptProperties, ScriptExpectTest,
    ::testing::Values(
        ExpectCase{"TextHolds", "expect title text Hello", ""},
        ExpectCase{"TextDiffers", R"(expect title text "Hello there")", R"(found "Hello")"},
        ExpectCase{"TextQuotesWhatItFound", R"(expect name_edit text x)", R"(found "")"},
        ExpectCase{"ComboTextIsTheSelectedRow", R"(expect mode_combo text "")", ""},
        ExpectCase{"VisibleHolds", "expect title visible true", ""},
        ExpectCase{"HiddenItself", "expect advanced_panel visible false", ""},
        ExpectCase{"HiddenThroughItsParent", "expect deep_btn visible false", ""},
        ExpectCase{"HiddenTabPage", "expect tab1 visible true", "found false"},
        ExpectCase{"EnabledHolds", "expect title enabled true", ""},
        ExpectCase{"DisabledThroughItsParent", "expect locked_slider enabled true", "found false"},
        ExpectCase{"OptionSelected", "expect advanced_opt selected false", ""},
        ExpectCase{"ListRowSelected", "expect row0 selected true", "found false"},
        ExpectCase{"KeyButtonSelected", "expect key1 selected false", ""},
        ExpectCase{"NoSelectedState", "expect title selected false", "title (LabelUI) has no selected state"},
        ExpectCase{"SliderValue", "expect dpi_slider value 50", ""},
        ExpectCase{"ProgressValue", "expect battery value 81", "found 80"},
        ExpectCase{"NoValue", "expect title value 3", "title (LabelUI) has no value"},
        ExpectCase{"ComboSelectIndexNone", "expect mode_combo select-index -1", ""},
        ExpectCase{"TabSelectIndex", "expect tabs select-index 1", "found 0"},
        ExpectCase{"ListCount", "expect rows count 3", ""},
        ExpectCase{"ComboCount", "expect mode_combo count 2", "found 3"},
        ExpectCase{"ChildCount", "expect advanced_panel count 1", ""},
        ExpectCase{"NoChildren", "expect title count 0", "title (LabelUI) has no children"},
        ExpectCase{"ItemText", R"(expect mode_combo item-text 1 Fast)", ""},
        ExpectCase{"ItemTextDiffers", R"(expect rows item-text 2 "row 1")", R"(found "row 2")"},
        ExpectCase{"ItemTextPastTheEnd", R"(expect rows item-text 3 x)", "rows (ListUI) has 3 items, no item 3"},
        ExpectCase{"MissingControl", "expect nowhere visible true", "no control named nowhere"}),
    [](const ::testing::TestParamInfo<ExpectCase>& tc) { return std::string(tc.param.name); });

struct RoundTripCase {
  const char* name;
  const char* set;
  const char* expect;
  std::vector<Notice> notices;  // what the program heard
};

class ScriptSetTest : public ScriptRunTest, public ::testing::WithParamInterface<RoundTripCase> {};

// Both lines must hold, and the program must have heard exactly the listed notices in order.
TEST_P(ScriptSetTest, SetsAsTheUserWouldAndExpectReadsItBack) {
  const ScriptResult result = Run(std::string(GetParam().set) + "\n" + GetParam().expect + "\n");
  EXPECT_TRUE(result.Passed()) << errors.str();
  EXPECT_EQ(host.notices, GetParam().notices);
}

// The option sends selectchanged with wParam 1. Combo and list selections send itemselect with the
// index and lParam -1, even when a row itself is selected. Tabs send tabselect.
INSTANTIATE_TEST_SUITE_P(
    ScriptProperties, ScriptSetTest,
    ::testing::Values(
        // The toolkit's text and value setters notify nothing; a script sends what the page waits for.
        RoundTripCase{"EditText", R"(set name_edit text "My profile")", R"(expect name_edit text "My profile")", {}},
        RoundTripCase{"SliderValue", "set dpi_slider value 10", "expect dpi_slider value 10", {}},
        RoundTripCase{"OptionSelected", "set advanced_opt selected true", "expect advanced_panel visible true",
                      {{"selectchanged", "advanced_opt", 1, 0}}},
        RoundTripCase{"ComboItem", "set mode_combo select-index 2", "expect mode_label text Turbo",
                      {{"itemselect", "mode_combo", 2, -1}}},
        RoundTripCase{"ListRow", "set rows select-index 1", "expect rows select-index 1", {{"itemselect", "rows", 1, -1}}},
        RoundTripCase{"ListRowItself", "set row0 selected true", "expect rows select-index 0", {{"itemselect", "rows", 0, -1}}},
        RoundTripCase{"Tab", "set tabs select-index 1", "expect tab1 visible true", {{"tabselect", "tabs", 1, 0}}},
        RoundTripCase{"KeyButton", "set key1 selected true", "expect key1 selected true", {}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& tc) { return std::string(tc.param.name); });

// The slider's limits 10..100 come from the layout and include both ends. The combo's three items
// are numbered 0..2. Every refused set leaves the slider at 50 and sends no notice.
TEST_F(ScriptRunTest, SetRefusesWhatAUserCouldNotDo) {
  EXPECT_EQ(RunLine("set locked_slider value 20"), "locked_slider is disabled");
  EXPECT_EQ(RunLine("set dpi_slider value 101"), "value 101 is outside 10..100");
  EXPECT_EQ(RunLine("set dpi_slider value 9"), "value 9 is outside 10..100");
  EXPECT_EQ(RunLine("set mode_combo select-index 3"), "no selectable item 3 (3 items)");
  EXPECT_EQ(RunLine("set title selected true"), "title (LabelUI) has no selected state");
  EXPECT_EQ(RunLine("set title select-index 0"), "title (LabelUI) has no items to select");
  EXPECT_EQ(RunLine("set nowhere text x"), "no control named nowhere");
  EXPECT_EQ(static_cast<ui::CSliderUI*>(pm->FindControl("dpi_slider"))->GetValue(), 50);
  EXPECT_TRUE(host.notices.empty());
}

// Each line replaces the device's fault with the one it names; other devices keep theirs.
TEST_F(ScriptRunTest, SimFaultSetsTheNamedDevicesMisbehaviour) {
  // The second pad line is replaced by the third, so the pad keeps only the 250 ms delay and not
  // the no-answer. The headset, named by no line, stays at the default.
  const ScriptResult result = Run(
      "sim-fault mouse status-fe 2\nsim-fault pad no-answer\nsim-fault pad slow 250\nsim-fault keyboard unplug-mid 3");
  EXPECT_TRUE(result.Passed()) << errors.str();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"SetSimFault mouse", "SetSimFault pad", "SetSimFault pad",
                                                  "SetSimFault keyboard"}));
  EXPECT_EQ(host.devices.Mouse()->Misbehaviour(), (SimMisbehaviour{.errorStatus = 2, .status = kStatusErrorFE}));
  EXPECT_EQ(host.devices.Pad()->Misbehaviour(), (SimMisbehaviour{.answerDelayMs = 250}));
  EXPECT_EQ(host.devices.Keyboard()->Misbehaviour(), (SimMisbehaviour{.unplugAfter = 3}));
  EXPECT_EQ(host.devices.Headset()->Misbehaviour(), SimMisbehaviour{});
  // "none" returns the mouse to the default misbehaviour.
  EXPECT_EQ(RunLine("sim-fault mouse none"), "");
  EXPECT_EQ(host.devices.Mouse()->Misbehaviour(), SimMisbehaviour{});
}

TEST_F(ScriptRunTest, NotifyReachesTheProgramWithItsParameters) {
  // Two clicks add "row 3" and "row 4" to the three rows of the layout, giving 5. The itemclick
  // parameters 7 and -3 reach the program unchanged.
  const ScriptResult result = Run("notify click add_btn\nnotify click add_btn\nexpect rows count 5\n"
                                  "expect rows item-text 4 \"row 4\"\nnotify itemclick rows 7 -3\n");
  EXPECT_TRUE(result.Passed()) << errors.str();
  EXPECT_EQ(host.notices, (std::vector<Notice>{{"click", "add_btn", 0, 0}, {"click", "add_btn", 0, 0}, {"itemclick", "rows", 7, -3}}));
}

TEST_F(ScriptRunTest, FailedLinesAreReportedWithTheirNumbersAndTheScriptCarriesOn) {
  const ScriptResult result = Run(
      "# a script with faults\n"
      "expect title text Hello\n"
      "expect title text Goodbye\n"
      "frob title\n"
      "notify click nowhere\n"
      "notify click boom_btn\n"
      "\n"
      "set name_edit text \"still run\"\n");
  EXPECT_EQ(result.ExitCode(), 1);
  EXPECT_EQ(result.stepsRun, 6);
  EXPECT_FALSE(result.quit);
  ASSERT_EQ(result.failures.size(), 4u);
  EXPECT_EQ(errors.str(),
            "t.vts:3: expect title text Goodbye: found \"Hello\"\n"
            "t.vts:4: frob title: unknown command 'frob'\n"
            "t.vts:5: notify click nowhere: no control named nowhere\n"
            "t.vts:6: notify click boom_btn: the program threw: boom\n");
  EXPECT_EQ(pm->FindControl("name_edit")->GetText(), "still run");
}

TEST_F(ScriptRunTest, AScriptWhoseLinesAllHoldPassesSilently) {
  const ScriptResult result = Run("expect title text Hello\nset dpi_slider value 70\nexpect dpi_slider value 70\n");
  EXPECT_EQ(result.ExitCode(), 0);
  EXPECT_EQ(result.stepsRun, 3);
  EXPECT_EQ(errors.str(), "");
}

TEST_F(ScriptRunTest, QuitEndsTheScriptAndKeepsEarlierFailures) {
  const ScriptResult result = Run("expect title text Goodbye\nquit\nexpect title text Goodbye\nfrob\n");
  EXPECT_TRUE(result.quit);
  EXPECT_EQ(result.stepsRun, 2);
  EXPECT_EQ(result.ExitCode(), 1);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].line, 1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"Quit"});
  EXPECT_EQ(Run("quit\n").ExitCode(), 0);
}

// The program asked to end from outside while the script waited: the next line fails and no
// other runs.
TEST_F(ScriptRunTest, AProgramThatEndsStopsTheScriptAtTheNextLine) {
  host.endDuringWait = true;
  const ScriptResult result = Run("expect title text Hello\nwait 100\nunplug mouse\nwait 100\n");
  EXPECT_FALSE(result.quit);
  EXPECT_EQ(result.stepsRun, 3);
  EXPECT_EQ(result.ExitCode(), 1);
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].line, 3);
  EXPECT_EQ(host.calls, std::vector<std::string>{"RunFor 100"});
  EXPECT_NE(errors.str().find("t.vts:3: unplug mouse: the program has ended"), std::string::npos) << errors.str();
}

struct HostCallCase {
  const char* name;
  const char* script;
  std::vector<std::string> calls;
  const char* failure;  // "" when every line held
};

class ScriptHostCallTest : public ScriptRunTest, public ::testing::WithParamInterface<HostCallCase> {};

TEST_P(ScriptHostCallTest, CommandsReachTheHost) {
  // Compares the host calls made, in order, with the message of the last failure.
  const ScriptResult result = Run(GetParam().script);
  EXPECT_EQ(host.calls, GetParam().calls);
  EXPECT_EQ(result.Passed() ? std::string() : result.failures.back().message, GetParam().failure) << errors.str();
}

// A wait of 0 is still passed on. The pad is plugged at the start, so plugging it fails. Entry 128
// passes parsing but is refused by the keyboard's key table. The wheel's high word is 0x0078 for
// up and 0xFF88, its negative, for down. A button without a position sits at 0,0.
INSTANTIATE_TEST_SUITE_P(
    ScriptCommands, ScriptHostCallTest,
    ::testing::Values(
        HostCallCase{"Wait", "wait 250\nwait 0", {"RunFor 250", "RunFor 0"}, ""},
        HostCallCase{"UnplugAndPlug", "unplug mouse\nplug mouse\nunplug pad", {"Unplug mouse", "Plug mouse", "Unplug pad"}, ""},
        HostCallCase{"PlugPlugged", "plug pad", {"Plug pad"}, "could not plug the pad (is it plugged already?)"},
        HostCallCase{"UnplugUnplugged", "unplug mouse\nunplug mouse", {"Unplug mouse", "Unplug mouse"},
                     "could not unplug the mouse (is it plugged?)"},
        HostCallCase{"ScreenshotUnwritable", "screenshot /nonexistent-folder/shot.png",
                     {"Screenshot /nonexistent-folder/shot.png"}, "could not write /nonexistent-folder/shot.png"},
        HostCallCase{"PressSim", "press-sim keyboard 0 down\npress-sim keyboard 127 up",
                     {"PressSimKey keyboard 0 down", "PressSimKey keyboard 127 up"}, ""},
        HostCallCase{"PressSimBeyondTheKeyTable", "press-sim keyboard 128 down", {"PressSimKey keyboard 128 down"},
                     "the keyboard could not report entry 128 (is it plugged, does its key table have the entry?)"},
        HostCallCase{"PressSimOnAKindWithoutKeys", "press-sim mouse 0 down", {"PressSimKey mouse 0 down"},
                     "the mouse could not report entry 0 (is it plugged, does its key table have the entry?)"},
        HostCallCase{"ChooseFile", "choose-file /tmp/a.json\nchoose-file \"\"", {"QueueFileChoice /tmp/a.json", "QueueFileChoice "}, ""},
        // A malformed line reaches nothing.
        HostCallCase{"MalformedWait", "wait soon", {}, "'soon' is not a number of milliseconds"},
        // Keys and buttons arrive as the capture backends report them.
        HostCallCase{"InputKeys",
                     "input key a down\ninput key RightCtrl up\ninput key kpenter down\ninput key capslock up",
                     {"Input key 1E vk 41 down", "Input key 1D ext vk A3 up", "Input key 1C ext vk 0D down",
                      "Input key 3A vk 14 up"},
                     ""},
        HostCallCase{"InputButtons",
                     "input button left down\ninput button right up 5 -6\ninput button middle down 7 8\n"
                     "input button back up 1 2\ninput button forward down -3 4",
                     {"Input mouse 0201 at 0,0 data 00000000", "Input mouse 0205 at 5,-6 data 00000000",
                      "Input mouse 0207 at 7,8 data 00000000", "Input mouse 020C at 1,2 data 00010000",
                      "Input mouse 020B at -3,4 data 00020000"},
                     ""},
        HostCallCase{"InputWheel", "input wheel up\ninput wheel down 3 4",
                     {"Input mouse 020A at 0,0 data 00780000", "Input mouse 020A at 3,4 data FF880000"}, ""},
        HostCallCase{"InputOnAMissingControl", "input button left down nowhere", {}, "no control named nowhere"}),
    [](const ::testing::TestParamInfo<HostCallCase>& tc) { return std::string(tc.param.name); });

TEST_F(ScriptRunTest, InputOnAControlHappensAtItsMiddleOnTheScreen) {
  // The layout gave add_btn a non-empty rectangle. The expected point is its middle shifted by the
  // window corner (1000, 500), using integer division.
  const ui::RECT rect = pm->FindControl("add_btn")->GetPos();
  ASSERT_FALSE(rect.IsEmpty());
  EXPECT_EQ(RunLine("input button left down add_btn"), "");
  char expected[64];
  std::snprintf(expected, sizeof expected, "Input mouse 0201 at %d,%d data 00000000",
                1000 + (rect.left + rect.right) / 2, 500 + (rect.top + rect.bottom) / 2);
  EXPECT_EQ(host.calls, std::vector<std::string>{expected});
}

TEST_F(ScriptRunTest, ScreenshotWritesAPicture) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vantor_script_" + std::to_string(::getpid()) + ".png");
  EXPECT_EQ(RunLine("screenshot \"" + path.string() + "\""), "");
  std::ifstream file(path, std::ios::binary);
  char signature[8] = {};
  file.read(signature, sizeof signature);
  // The file must start with the eight-byte PNG signature, and it is removed afterwards.
  EXPECT_EQ(std::string(signature, sizeof signature), std::string("\x89PNG\r\n\x1a\n", 8));
  std::filesystem::remove(path);
}

TEST_F(ScriptRunTest, ExpectSimComparesTheDevicesMemory) {
  // The mouse's information block: 12 key-table entries and 16 macro units at bytes 5 and 6; the
  // pad's product id 0x1004 little-endian at its end.
  EXPECT_EQ(RunLine("expect-sim mouse info 5 0c10"), "");
  // A mismatch prints the bytes found in lowercase hex separated by spaces.
  EXPECT_EQ(RunLine("expect-sim mouse info 5 0c 11"), "found 0c 10");
  // Offset 0x20 is 32, so the two bytes are the last of the 34-byte info block.
  EXPECT_EQ(RunLine("expect-sim pad info 0x20 04 10"), "");
  EXPECT_EQ(RunLine("expect-sim pad recoil 0 00"), "pad has no recoil memory");
  // 33 + 2 = 35 reaches past 34. At offset 2^64 - 1 the check must not wrap around, so one byte
  // still reaches past the end.
  EXPECT_EQ(RunLine("expect-sim mouse info 33 10 10"), "mouse info memory is 34 bytes; 2 at 33 reach past it");
  EXPECT_EQ(RunLine("expect-sim mouse info 0xffffffffffffffff 00"), "mouse info memory is 34 bytes; 1 at 18446744073709551615 reach past it");

  ASSERT_TRUE(host.devices.Mouse()->SetActiveProfile(3));
  // Byte 0 of the mouse settings holds the active profile, so profile 3 reads 03 there.
  EXPECT_EQ(RunLine("expect-sim mouse settings 0 03"), "");
  // The device keeps its memory while it is out, and after it is back.
  EXPECT_TRUE(Run("unplug mouse\nexpect-sim mouse settings 0 03\nplug mouse\nexpect-sim mouse settings 0 03").Passed())
      << errors.str();
}

}  // namespace
}  // namespace vantor
