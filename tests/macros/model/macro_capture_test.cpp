/*
 * Checks the capture layer that turns hook input into macro events and times them. CaptureKeyboard
 * and CaptureMouse take one raw key or mouse message with the current hook mode and return a named
 * MacroEvent or nothing. They consult a CaptureMemories that holds the last press for each
 * recording mode, apart for keys and buttons, so repeats are dropped. ReadConstantDelay parses the
 * constant delay field, and CaptureClock, driven by a ManualClock, turns elapsed time or the
 * constant into each event's delay.
 */
#include "macros/model/macro_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

using namespace hook_mode;

// "name down/up type button" for what was captured, "-" for a dropped event.
std::string Describe(const std::optional<CapturedEvent>& captured) {
  if (!captured) return "-";
  const MacroEvent& e = captured->event;
  // A nonzero delay is flagged, and since no expected string contains the flag, every captured
  // event must carry a delay of 0.
  return std::string(captured->nameKey) + (e.pressed ? " down " : " up ") + std::to_string(e.type) + " " +
         std::to_string(e.button) + (e.delay != 0 ? " delay?" : "");
}

// One key as the hook reports it.
struct Key {
  // mode is the hook mode in force, scan is the scan code, and extended tells apart keys sharing a
  // scan code, as Ctrl and Enter do below.
  uint32_t mode;
  bool pressed;
  uint32_t scan;
  bool extended = false;
};

// Scan codes of the keys used here; the volume key is sent with the extended flag set in every
// case.
constexpr uint32_t kA = 0x1E, kS = 0x1F, kCtrl = 0x1D, kEnter = 0x1C, kVolumeUp = 0x30, kF13 = 0x64;

struct KeyCase {
  const char* name;
  std::vector<Key> keys;
  std::vector<std::string> expected;  // one per key
};

class KeyboardCapture : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardCapture, RecordsEachKeyOnceAndDropsWhatTheRulesDrop) {
  // A fresh CaptureMemories per case, so no memory carries over from one sequence into the next.
  CaptureMemories memories;
  std::vector<std::string> got;
  for (const Key& key : GetParam().keys) {
    // Each key goes through the same memories in order, and the result of every key, dropped or
    // not, is compared.
    got.push_back(Describe(CaptureKeyboard(key.mode, key.pressed, key.scan, key.extended, memories)));
  }
  EXPECT_EQ(got, GetParam().expected);
}

// Expected strings read name, direction, type and button: keys come out as type 10 with usages (A
// 4, S 22), modifiers as type 9 (RCtrl 16, LCtrl 1). A press equal to the mode's memory is
// dropped. Releasing the remembered key clears it and releasing another key does not, which is why
// S's press after A's release is still dropped.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyboardCapture,
    ::testing::Values(
        KeyCase{"HeldKeyIsOneDownAndOneUp",
                {{kMacroAppend, true, kA},
                 {kMacroAppend, true, kA},
                 {kMacroAppend, true, kA},
                 {kMacroAppend, false, kA}},
                {"keyboard_key_A down 10 4", "-", "-", "keyboard_key_A up 10 4"}},
        KeyCase{"SecondKeyTakesTheMemoryAndItsRepeatsAreDropped",
                {{kMacroAppend, true, kA},
                 {kMacroAppend, true, kS},
                 {kMacroAppend, true, kS},
                 {kMacroAppend, false, kA},
                 {kMacroAppend, true, kS},
                 {kMacroAppend, false, kS}},
                {"keyboard_key_A down 10 4", "keyboard_key_S down 10 22", "-", "keyboard_key_A up 10 4", "-",
                 "keyboard_key_S up 10 22"}},
        KeyCase{"ReleaseClearsTheMemorySoTheNextPressCounts",
                {{kMacroInsertAfter, true, kA}, {kMacroInsertAfter, false, kA}, {kMacroInsertAfter, true, kA}},
                {"keyboard_key_A down 10 4", "keyboard_key_A up 10 4", "keyboard_key_A down 10 4"}},
        KeyCase{"ModifiersAndTheExtendedFlag",
                {{kMacroAppend, true, kCtrl, true},
                 {kMacroAppend, true, kCtrl, false},
                 {kMacroAppend, true, kEnter, true},
                 {kMacroAppend, true, kEnter, false}},
                {"keyboard_key_RCtrl down 9 16", "keyboard_key_LCtrl down 9 1", "keyboard_key_Num Enter down 10 88",
                 "keyboard_key_Enter down 10 40"}},
        KeyCase{"MediaKeysAndKeysOutsideTheTableAreDropped",
                {{kMacroAppend, true, kVolumeUp, true},
                 {kMacroAppend, false, kVolumeUp, true},
                 {kMacroAppend, true, kF13},
                 {kMacroAppend, true, 0x11E}},
                {"-", "-", "-", "-"}},
        // The memory is set before the table is asked: a dropped key still ends a held key's repeat.
        KeyCase{"ADroppedKeyStillTakesTheMemory",
                {{kMacroAppend, true, kA}, {kMacroAppend, true, kVolumeUp, true}, {kMacroAppend, true, kA}},
                {"keyboard_key_A down 10 4", "-", "keyboard_key_A down 10 4"}},
        KeyCase{"EachRecordingModeHasItsOwnMemory",
                {{kMacroAppend, true, kA},
                 {kMacroInsertBefore, true, kA},
                 {kMacroInsertAfter, true, kA},
                 {kMacroReplace, true, kA},
                 {kMacroReplace, true, kA}},
                {"keyboard_key_A down 10 4", "keyboard_key_A down 10 4", "keyboard_key_A down 10 4",
                 "keyboard_key_A down 10 4", "-"}},
        KeyCase{"OtherModesRecordNothing",
                {{kSingleKey, true, kA}, {kHitKey, true, kA}, {kMouseMacro, true, kA}, {64, true, kA}},
                {"-", "-", "-", "-"}}),
    [](const ::testing::TestParamInfo<KeyCase>& tc) { return std::string(tc.param.name); });

// The memories outlive a recording: A is still remembered as held, so its repeat in the next
// recording is dropped until its release.
TEST(KeyboardCaptureMemory, AKeyHeldWhenARecordingStoppedIsNotRecordedOnItsFirstPressInTheNext) {
  CaptureMemories memories;
  EXPECT_TRUE(CaptureKeyboard(kMacroAppend, true, kA, false, memories));
  // The recording stops and another starts with A still held: its repeat is no new press.
  EXPECT_FALSE(CaptureKeyboard(kMacroAppend, true, kA, false, memories));
  // Only the release clears A's memory, after which its press is recorded again.
  EXPECT_TRUE(CaptureKeyboard(kMacroAppend, false, kA, false, memories));
  EXPECT_TRUE(CaptureKeyboard(kMacroAppend, true, kA, false, memories));
  // The program keeps one set for its whole run.
  EXPECT_EQ(&ProcessCaptureMemories(), &ProcessCaptureMemories());
}

// ---------------------------------------------------------------------------------------------

constexpr uint32_t kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204, kRightUp = 0x0205,
                   kMiddleDown = 0x0207, kMiddleUp = 0x0208, kXDown = 0x020B, kXUp = 0x020C, kMove = 0x0200,
                   kLeftDouble = 0x0203, kWheel = 0x020A;

// One mouse message: extra picks the extra button (1 back, 2 forward, others dropped), and x, y
// are the screen point tested against the stop button.
struct Click {
  uint32_t message;
  uint16_t extra = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The stop button: x 100-159, y 50-69.
constexpr ScreenRect kStop{100, 50, 160, 70};

struct MouseCase {
  const char* name;
  std::vector<Click> clicks;
  std::vector<std::string> expected;
  uint32_t mode = kMacroAppend;
  // Cases run in append mode with the stop button present unless they say otherwise.
  std::optional<ScreenRect> stop = kStop;
};

class MouseCapture : public ::testing::TestWithParam<MouseCase> {};

TEST_P(MouseCapture, RecordsButtonsByTheMouseActionTable) {
  const MouseCase& c = GetParam();
  CaptureMemories memories;
  std::vector<std::string> got;
  for (const Click& click : c.clicks) {
    // The stop rectangle goes with every message; only left-button messages inside it are dropped.
    got.push_back(Describe(CaptureMouse(c.mode, click.message, click.extra, click.x, click.y, c.stop, memories)));
  }
  EXPECT_EQ(got, c.expected);
}

// Buttons come out as type 1 with left 1, right 2, middle 4, back 8 and forward 16. The stop
// rectangle includes its left and top edges and excludes its right and bottom ones. While back is
// held, forward's press and release are both dropped. In Replace, a release clears the memory, so
// a second click of one button is recorded again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MouseCapture,
    ::testing::Values(
        MouseCase{"EveryButtonDownAndUp",
                  {{kLeftDown}, {kLeftUp}, {kRightDown}, {kRightUp}, {kMiddleDown}, {kMiddleUp}, {kXDown, 1},
                   {kXUp, 1}, {kXDown, 2}, {kXUp, 2}},
                  {"mouse_key_left down 1 1", "mouse_key_left up 1 1", "mouse_key_right down 1 2",
                   "mouse_key_right up 1 2", "mouse_key_middle down 1 4", "mouse_key_middle up 1 4",
                   "mouse_key_back down 1 8", "mouse_key_back up 1 8", "mouse_key_forward down 1 16",
                   "mouse_key_forward up 1 16"}},
        MouseCase{"TwoClicksOfOneButtonAreFourEvents",
                  {{kLeftDown}, {kLeftUp}, {kLeftDown}, {kLeftUp}},
                  {"mouse_key_left down 1 1", "mouse_key_left up 1 1", "mouse_key_left down 1 1",
                   "mouse_key_left up 1 1"},
                  kMacroReplace},
        MouseCase{"ForwardWhileBackIsHeldLeavesOnlyBack",
                  {{kXDown, 1}, {kXDown, 2}, {kXUp, 1}, {kXUp, 2}},
                  {"mouse_key_back down 1 8", "-", "mouse_key_back up 1 8", "-"}},
        MouseCase{"MovesWheelDoubleClicksAndUnknownExtraButtonsAreDropped",
                  {{kMove}, {kWheel}, {kLeftDouble}, {kXDown, 3}, {kXUp, 0}},
                  {"-", "-", "-", "-", "-"}},
        MouseCase{"TheLeftClickOnTheStopButtonIsNotRecordedARightClickIs",
                  {{kLeftDown, 0, 120, 60}, {kLeftUp, 0, 100, 50}, {kRightDown, 0, 120, 60}, {kRightUp, 0, 159, 69}},
                  {"-", "-", "mouse_key_right down 1 2", "mouse_key_right up 1 2"}},
        MouseCase{"TheRightAndBottomEdgesAreOutsideTheStopButton",
                  {{kLeftDown, 0, 160, 60}, {kLeftUp, 0, 120, 70}, {kLeftDown, 0, 99, 60}, {kLeftUp, 0, 120, 49}},
                  {"mouse_key_left down 1 1", "mouse_key_left up 1 1", "mouse_key_left down 1 1",
                   "mouse_key_left up 1 1"}},
        MouseCase{"WithoutAStopButtonEveryLeftClickCounts",
                  {{kLeftDown, 0, 120, 60}, {kLeftUp, 0, 120, 60}},
                  {"mouse_key_left down 1 1", "mouse_key_left up 1 1"},
                  kMacroInsertBefore,
                  std::nullopt},
        MouseCase{"OtherModesRecordNothing", {{kLeftDown}, {kLeftUp}}, {"-", "-"}, kSingleKey}),
    [](const ::testing::TestParamInfo<MouseCase>& tc) { return std::string(tc.param.name); });

TEST(MouseCaptureMemory, IsKeptPerModeAndApartFromTheKeys) {
  CaptureMemories memories;
  // The first right press in append mode sets that mode's button memory.
  ASSERT_TRUE(CaptureMouse(kMacroAppend, kRightDown, 0, 0, 0, std::nullopt, memories));
  // The same press in another mode is recorded, since each mode has its own memory.
  EXPECT_TRUE(CaptureMouse(kMacroInsertAfter, kRightDown, 0, 0, 0, std::nullopt, memories));
  EXPECT_TRUE(CaptureKeyboard(kMacroAppend, true, kA, false, memories));
  EXPECT_FALSE(CaptureMouse(kMacroAppend, kRightDown, 0, 0, 0, std::nullopt, memories))
      << "a key in between does not end a button's repeat memory";
}

// ---------------------------------------------------------------------------------------------

TEST(ConstantDelayField, CountsLeadingDigitsAndShowsTheValueItStores) {
  // stored is the value already held; value is what the field reads as, and fieldText is the text
  // the field should be rewritten to.
  struct Case {
    const char* text;
    uint16_t stored;
    uint16_t value;
    const char* fieldText;  // nullptr: the field keeps its text
  } cases[] = {
      {"30", 50, 30, "30"},
      {"70000", 50, 65535, "65535"},
      {"99999999999999999999999", 50, 65535, "65535"},
      {"70000", 65535, 65535, "65535"},
      {"65535", 65535, 65535, nullptr},
      {"", 50, 0, "0"},
      {"ms", 50, 0, "0"},
      {"12ab", 50, 12, "12"},
      {"007", 50, 7, "7"},
      {"50", 50, 50, nullptr},
      {"050x", 50, 50, nullptr},  // equal values change nothing, the field's text included
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" over " + std::to_string(c.stored));
    // Only leading digits count, with overflow clamped to 65535 and text without digits read as 0.
    // The field is rewritten when the value differs from the stored one or when the text
    // overflowed, which is why 70000 over 65535 rewrites it while 65535 and 050x over equal values
    // do not.
    const ConstantDelayInput input = ReadConstantDelay(c.text, c.stored);
    EXPECT_EQ(input.value, c.value);
    EXPECT_EQ(input.fieldText, c.fieldText ? std::optional<std::string>(c.fieldText) : std::nullopt);
  }
}

TEST(CaptureClock, RecordedGapsRunFromTheStartAndFromEachEventUpTo65535) {
  // The manual clock starts at 5000, so gaps must be measured from the capture's start, not from
  // zero.
  ManualClock time(5000);
  CaptureClock clock(time);
  EXPECT_EQ(clock.Start(CaptureDelayMode::Recorded, "30"), std::nullopt) << "only the constant mode reads the field";
  // In Recorded mode, ConstantDelay still reports 50 and new rows start at 0.
  EXPECT_EQ(clock.ConstantDelay(), 50);
  EXPECT_EQ(clock.NewRowDelay(), 0);
  struct Step {
    int64_t advance;
    uint16_t delay;
  } steps[] = {{120, 120}, {0, 0}, {70'000, 65535}, {65'535, 65535}, {65'534, 65534}, {1, 1}};
  // Each gap runs from the previous NextDelay call: 120, then 0 at once, then 70000 clamped to
  // 65535. The clamped step still resets the reference, so the following 65535 and 65534 are
  // measured alone.
  for (const Step& step : steps) {
    time.Advance(step.advance);
    EXPECT_EQ(clock.NextDelay(), step.delay) << "after " << step.advance << " ms";
  }
  // A new capture measures its first gap from its own start.
  time.Advance(9'000);
  // Restarting resets the reference point, so the 9000 idle milliseconds before it are not
  // counted.
  clock.Start(CaptureDelayMode::Recorded);
  time.Advance(40);
  EXPECT_EQ(clock.NextDelay(), 40);
}

TEST(CaptureClock, ConstantAndNoneIgnoreTheTime) {
  ManualClock time;
  CaptureClock clock(time);
  // Starting in Constant mode with 30 returns the text to show, because the constant changed from
  // its earlier value.
  EXPECT_EQ(clock.Start(CaptureDelayMode::Constant, "30"), std::optional<std::string>("30"));
  EXPECT_EQ(clock.DelayMode(), CaptureDelayMode::Constant);
  EXPECT_EQ(clock.NewRowDelay(), 30);
  // Time is ignored: gaps of 0, 500 and 80000 all give the constant.
  for (int64_t gap : {0, 500, 80'000}) {
    time.Advance(gap);
    EXPECT_EQ(clock.NextDelay(), 30);
  }
  EXPECT_EQ(clock.Start(CaptureDelayMode::Constant, "30"), std::nullopt) << "the same value changes nothing";
  // A value past 65535 is clamped and its field text returned, and later delays use the clamped
  // constant.
  EXPECT_EQ(clock.Start(CaptureDelayMode::Constant, "123456"), std::optional<std::string>("65535"));
  EXPECT_EQ(clock.NextDelay(), 65535);

  // None mode ignores the field text and gives 0 both for new rows and for gaps.
  clock.Start(CaptureDelayMode::None, "7");
  time.Advance(300);
  EXPECT_EQ(clock.NextDelay(), 0);
  EXPECT_EQ(clock.NewRowDelay(), 0);
  EXPECT_EQ(clock.ConstantDelay(), 65535) << "the constant is kept for hand inserts";
}

}  // namespace
}  // namespace vantor
