/*
 * Tests the key-assignment form model in both directions. ShowKeyFunction decodes a three-byte
 * KeyFunctionCode into a KeyFormView, which holds a category index and the values for that
 * category's controls. BuildKeyFunction encodes a KeyFormState back into a code. When the form has
 * no usable selection, it either falls back to a default code or keeps the current one.
 * Parameterized tables give one row per case in each direction. Round-trip tests then feed built
 * codes back through the decoder. Further tests cover reading numbers from edit text, the mapping
 * between modifier options and bits, and CaptureKey turning a hooked scan code into form values
 * and a keyboard code.
 */
#include "keys_lighting/model/key_assignment_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <utility>
#include <string>

namespace vantor {

// Failures name codes by their bytes; found through the code's namespace.
static std::ostream& operator<<(std::ostream& os, const KeyFunctionCode& c) {
  // Widening each byte through int makes it print as a number rather than as a character, and
  // std::dec restores the stream so any text streamed after the code is not left in hex.
  return os << std::hex << int{c.type} << ' ' << int{c.b1} << ' ' << int{c.b2} << std::dec;
}

namespace {

// Serves as the default code in the encoder tests and as the known code in the default-category
// tests.
constexpr KeyFunctionCode kLeftButton{0x10, 0x01, 0x00};

// --- Decoder: one row per code, with the controls it must set. ---

struct ShowCase {
  const char* label;
  KeyFunctionCode code;
  // Size of the macro library; macro indexes at or past it decode to no selection.
  size_t macroEntries;
  // Expected view category; -1 means the code belongs to no category.
  int category;
  // The one control group the case looks at, checked by the test body.
  std::function<void(const KeyFormView&)> check;
};

// Lets gtest report a failing parameter by its label instead of dumping the struct's bytes.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.label; }

class ShowKeyFunctionTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowKeyFunctionTest, SetsCategoryAndControls) {
  const ShowCase& c = GetParam();
  // The default is a code no case uses, so every case shows its own category.
  const KeyFormView view = ShowKeyFunction(c.code, KeyFunctionCode{0x16, 0, 0}, c.macroEntries);
  EXPECT_EQ(view.category, c.category);
  // Rows with a null check only assert the category.
  if (c.check) c.check(view);
}

const ShowCase kShowCases[] = {
    {"none", {0x00, 0, 0}, 0, 0, nullptr},
    {"mouse_right", {0x10, 0x02, 0}, 0, 1, [](const KeyFormView& v) { EXPECT_EQ(v.mouseButton, 2); }},
    {"mouse_unknown_leaves_combo", {0x10, 0x40, 0}, 0, 1, [](const KeyFormView& v) { EXPECT_FALSE(v.mouseButton); }},
    {"hscroll_11_34_85", {0x11, 0x34, 0x85}, 0, 2,
     [](const KeyFormView& v) {
       // Type 0x11 splits b1 into nibbles, so 0x34 gives delay 3 and speed 4; b2 0x85 gives count
       // 5, with its top bit set giving direction 1.
       EXPECT_EQ(v.swingDelay, 3);
       EXPECT_EQ(v.swingSpeed, 4);
       EXPECT_EQ(v.swingCount, 5);
       EXPECT_EQ(v.swingDirection, 1);
     }},
    {"hscroll_left", {0x11, 0x0F, 0x07}, 0, 2,
     [](const KeyFormView& v) {
       // 0x0F gives delay 0 and speed 15; 0x07 has the top bit clear, so count 7 and direction 0.
       EXPECT_EQ(v.swingDelay, 0);
       EXPECT_EQ(v.swingSpeed, 15);
       EXPECT_EQ(v.swingCount, 7);
       EXPECT_EQ(v.swingDirection, 0);
     }},
    {"vscroll_12_34_85", {0x12, 0x34, 0x85}, 0, 3,
     [](const KeyFormView& v) {
       // The wheel splits b1 the same way as the swing, but the expected count for b2 0x85 is 123,
       // not 5.
       EXPECT_EQ(v.wheelDelay, 3);
       EXPECT_EQ(v.wheelSpeed, 4);
       EXPECT_EQ(v.wheelCount, 123);
       EXPECT_EQ(v.wheelDirection, 1);
     }},
    {"vscroll_up", {0x12, 0x21, 0x05}, 0, 3,
     [](const KeyFormView& v) {
       // With the top bit of 0x05 clear, the count is 5 and the direction is 0.
       EXPECT_EQ(v.wheelCount, 5);
       EXPECT_EQ(v.wheelDirection, 0);
     }},
    {"dpi_cycle", {0x13, 3, 0}, 0, 4, [](const KeyFormView& v) { EXPECT_EQ(v.dpiFunction, 2); }},
    {"fire", {0x14, 200, 9}, 0, 5,
     [](const KeyFormView& v) {
       // Fire codes carry the interval and count directly in b1 and b2.
       EXPECT_EQ(v.fireInterval, 200);
       EXPECT_EQ(v.fireCount, 9);
     }},
    {"key_c_alone", {0x20, 0, 0x06}, 0, 6,
     [](const KeyFormView& v) {
       // A known key with no modifier needs no rewrite, so newCurrent stays empty.
       EXPECT_EQ(v.modifierOption, 0);
       EXPECT_EQ(v.keyTextId, "keyboard_key_C");
       EXPECT_FALSE(v.newCurrent);
     }},
    {"key_unknown_usage_empties_form", {0x20, 0, 0xEE}, 0, 6,
     [](const KeyFormView& v) {
       // An unknown usage leaves no option and an empty key text, and the view proposes the same
       // code with b2 cleared as the new current code.
       EXPECT_EQ(v.modifierOption, -1);
       EXPECT_EQ(v.keyTextId, "");
       EXPECT_EQ(v.newCurrent, (KeyFunctionCode{0x20, 0, 0}));
     }},
    {"combination_ctrl_c_as_keyboard", {0x20, 0x01, 0x06}, 0, 6,
     [](const KeyFormView& v) {
       // The Ctrl bit 0x01 alone maps to option 1, and the usage still names the key.
       EXPECT_EQ(v.modifierOption, 1);
       EXPECT_EQ(v.keyTextId, "keyboard_key_C");
     }},
    {"right_alt_shares_alt_option", {0x20, 0x40, 0x04}, 0, 6,
     [](const KeyFormView& v) {
       // The right Alt bit 0x40 maps to the same option 3 as left Alt.
       EXPECT_EQ(v.modifierOption, 3);
       EXPECT_EQ(v.keyTextId, "keyboard_key_A");
     }},
    {"right_win_alone", {0x20, 0x80, 0x00}, 0, 6,
     [](const KeyFormView& v) {
       // Right Win alone gives option 4; with b2 zero the key text is absent altogether, not an
       // empty string.
       EXPECT_EQ(v.modifierOption, 4);
       EXPECT_FALSE(v.keyTextId);
     }},
    {"two_modifiers_show_none", {0x20, 0x03, 0x06}, 0, 6,
     [](const KeyFormView& v) { EXPECT_EQ(v.modifierOption, 0); }},
    {"modifier_above_right_win", {0x20, 0x81, 0x06}, 0, 11, [](const KeyFormView& v) { EXPECT_FALSE(v.combinationKey); }},
    {"media_mute", {0x30, 0xE2, 0x00}, 0, 7, [](const KeyFormView& v) { EXPECT_EQ(v.media, 7); }},
    {"system_sleep", {0x40, 0x02, 0}, 0, 8, [](const KeyFormView& v) { EXPECT_EQ(v.system, 1); }},
    {"macro_mode", {0x70, 1, 2}, 3, 9,
     [](const KeyFormView& v) {
       EXPECT_EQ(v.macro, 1);
       EXPECT_EQ(v.macroRepeat, 2);
       // A 0x70 code carries the repeat mode in b2, so the count field stays hidden.
       EXPECT_EQ(v.macroCountShown, false);
     }},
    {"macro_count", {0x71, 2, 40}, 3, 9,
     [](const KeyFormView& v) {
       EXPECT_EQ(v.macro, 2);
       // A 0x71 code selects the count entry of the repeat drop-down and shows b2 as the count.
       EXPECT_EQ(v.macroRepeat, kRepeatCountEntry);
       EXPECT_EQ(v.macroCountShown, true);
       EXPECT_EQ(v.macroCount, 40);
     }},
    {"macro_beyond_list", {0x70, 5, 1}, 3, 9,
     [](const KeyFormView& v) {
       // Index 5 with only 3 macros clears both drop-downs.
       EXPECT_EQ(v.macro, -1);
       EXPECT_EQ(v.macroRepeat, -1);
     }},
    {"macro_count_beyond_empty_list", {0x71, 0, 4}, 0, 9,
     [](const KeyFormView& v) {
       // With an empty library, even index 0 is out of range, so the count is neither shown nor
       // filled.
       EXPECT_EQ(v.macro, -1);
       EXPECT_EQ(v.macroRepeat, -1);
       EXPECT_EQ(v.macroCountShown, false);
       EXPECT_FALSE(v.macroCount);
     }},
    {"recoil", {0x72, 3, 0}, 0, 10, [](const KeyFormView& v) { EXPECT_EQ(v.recoil, 3); }},
    {"type_b0", {0xB0, 0, 0}, 0, 11, nullptr},
    {"unknown_type", {0x99, 0, 0}, 0, -1, nullptr},
    {"edit_shortcut_has_no_category", {0x22, 0, 1}, 0, -1, nullptr},
};

// Test names come from the labels, which therefore use only letters, digits and underscores and
// must be unique.
INSTANTIATE_TEST_SUITE_P(Codes, ShowKeyFunctionTest, ::testing::ValuesIn(kShowCases),
                         [](const ::testing::TestParamInfo<ShowCase>& tc) { return std::string(tc.param.label); });

// Any code equal to the default is category 0, even type 0x99, which otherwise decodes to -1.
TEST(ShowKeyFunction, DefaultCodeShowsCategoryZeroWhateverItsType) {
  for (const KeyFunctionCode code : {kLeftButton, KeyFunctionCode{0x13, 1, 0}, KeyFunctionCode{0x99, 1, 2}}) {
    // Streams the code through the hex operator above, so a failure names its bytes.
    EXPECT_EQ(ShowKeyFunction(code, code, 0).category, 0) << code;
  }
  // Only the whole code counts.
  EXPECT_EQ(ShowKeyFunction(kLeftButton, {0x10, 0x02, 0}, 0).category, 1);
}

// --- Encoder. ---

struct BuildCase {
  const char* label;
  KeyFormState state;
  // The code before editing; the encoder returns it, or keeps parts of it, when the form lacks a
  // selection.
  KeyFunctionCode current;
  KeyFunctionCode expected;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.label; }

// Takes a plain function pointer so captureless lambdas convert to it; the fill runs after the
// category is set.
KeyFormState State(int category, void (*fill)(KeyFormState&) = nullptr) {
  KeyFormState s;
  s.category = category;
  if (fill) fill(s);
  return s;
}

class BuildKeyFunctionTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildKeyFunctionTest, MakesCode) {
  const BuildCase& c = GetParam();
  // Categories 0 and -1 both return the kLeftButton default passed here.
  EXPECT_EQ(BuildKeyFunction(c.state, c.current, kLeftButton), c.expected);
}

// Bytes that no built code produces, so rows that keep the current code, or just its b2 of 0x77,
// show it plainly.
constexpr KeyFunctionCode kPrevious{0x55, 0x66, 0x77};

// Worked values from the rows below: horizontal delay 20 and speed 1 store as nibbles 4 and 1,
// giving 0x41, and count 2 with direction 0 gives 0x02. A fire interval of 300 wraps to 44. Option
// 4 sets the Win bit 0x08 in place of b1's old bits. An empty key text clears b2. A repeat
// selection of 4 switches to type 0x71, with the count in b2.
const BuildCase kBuildCases[] = {
    {"default", State(0), kPrevious, kLeftButton},
    {"no_category_gives_default", State(-1), kPrevious, kLeftButton},
    {"mouse_forward", State(1, [](KeyFormState& s) { s.mouseButton = 3; }), kPrevious, {0x10, 0x10, 0}},
    {"mouse_without_selection_keeps", State(1), kPrevious, kPrevious},
    {"hscroll_right",
     State(2, [](KeyFormState& s) { s.swingDirection = 1, s.swingCount = 5, s.swingDelay = 3, s.swingSpeed = 4; }),
     kPrevious, {0x11, 0x34, 0x85}},
    {"hscroll_delay_20_stored_as_4",
     State(2, [](KeyFormState& s) { s.swingDirection = 0, s.swingCount = 2, s.swingDelay = 20, s.swingSpeed = 1; }),
     kPrevious, {0x11, 0x41, 0x02}},
    {"hscroll_no_direction_keeps_b2", State(2, [](KeyFormState& s) { s.swingCount = 9, s.swingSpeed = 2; }), kPrevious,
     {0x11, 0x02, 0x77}},
    {"vscroll_down_123",
     State(3, [](KeyFormState& s) { s.wheelDirection = 1, s.wheelCount = 123, s.wheelDelay = 3, s.wheelSpeed = 4; }),
     kPrevious, {0x12, 0x34, 0x85}},
    {"vscroll_up_delay_20_stored_as_4",
     State(3, [](KeyFormState& s) { s.wheelDirection = 0, s.wheelCount = 130, s.wheelDelay = 20, s.wheelSpeed = 17; }),
     kPrevious, {0x12, 0x41, 0x02}},
    {"dpi_down", State(4, [](KeyFormState& s) { s.dpiFunction = 1; }), kPrevious, {0x13, 2, 0}},
    {"fire_modulo_256", State(5, [](KeyFormState& s) { s.fireInterval = 300, s.fireCount = 7; }), kPrevious,
     {0x14, 44, 7}},
    {"key_with_win", State(6, [](KeyFormState& s) { s.modifierOption = 4, s.keyTextEmpty = false; }),
     {0x20, 0, 0x06}, {0x20, 0x08, 0x06}},
    {"key_no_option", State(6, [](KeyFormState& s) { s.keyTextEmpty = false; }), {0x20, 0x10, 0x06}, {0x20, 0, 0x06}},
    {"key_text_empty_drops_key", State(6, [](KeyFormState& s) { s.modifierOption = 1; }), {0x20, 0, 0x06},
     {0x20, 0x01, 0}},
    {"media", State(7, [](KeyFormState& s) { s.media = 17; }), kPrevious, {0x30, 0x8A, 0x01}},
    {"system", State(8, [](KeyFormState& s) { s.system = 2; }), kPrevious, {0x40, 0x04, 0}},
    {"macro_mode", State(9, [](KeyFormState& s) { s.macro = 1, s.macroRepeat = 3, s.macroEntries = 2; }), kPrevious,
     {0x70, 1, 3}},
    {"macro_count",
     State(9, [](KeyFormState& s) { s.macro = 0, s.macroRepeat = 4, s.macroCount = 12, s.macroEntries = 1; }),
     kPrevious, {0x71, 0, 12}},
    {"macro_none_keeps_code", State(9, [](KeyFormState& s) { s.macroRepeat = 1, s.macroEntries = 2; }), {0x70, 7, 1},
     {0x70, 7, 1}},
    {"macro_beyond_list_keeps_code", State(9, [](KeyFormState& s) { s.macro = 3, s.macroEntries = 2; }), kPrevious,
     kPrevious},
    {"recoil", State(10, [](KeyFormState& s) { s.recoil = 2; }), kPrevious, {0x72, 2, 0}},
    {"combination_minus", State(11, [](KeyFormState& s) { s.combinationKey = 9; }), kPrevious, {0x20, 0x01, 0x2D}},
};

// Names each encoder test after its row label, as for the decoder suite.
INSTANTIATE_TEST_SUITE_P(States, BuildKeyFunctionTest, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase>& tc) { return std::string(tc.param.label); });

// Every table entry chosen in its drop-down comes back as itself when shown again.
TEST(KeyAssignmentForm, TableEntriesRoundTrip) {
  // Describes one drop-down: its category, its entry table, a member pointer to the state's
  // selection index and one to the view's shown index.
  struct Table {
    int category;
    std::span<const KeyTableEntry> entries;
    int KeyFormState::*selection;
    std::optional<int> KeyFormView::*shown;
  };
  const Table tables[] = {
      {1, MouseButtonTable(), &KeyFormState::mouseButton, &KeyFormView::mouseButton},
      {4, DpiFunctionTable(), &KeyFormState::dpiFunction, &KeyFormView::dpiFunction},
      {7, MediaTable(), &KeyFormState::media, &KeyFormView::media},
      {8, SystemTable(), &KeyFormState::system, &KeyFormView::system},
  };
  for (const Table& t : tables) {
    for (size_t i = 0; i < t.entries.size(); ++i) {
      KeyFormState state;
      state.category = t.category;
      // Selects entry i through the member pointer, whichever field that table uses.
      state.*t.selection = static_cast<int>(i);
      const KeyFunctionCode code = BuildKeyFunction(state, kPrevious, kLeftButton);
      EXPECT_EQ(code, t.entries[i].code);
      // Type 0x99 matches no table code, so the default-code path cannot force category 0.
      const KeyFormView view = ShowKeyFunction(code, KeyFunctionCode{0x99, 0, 0}, 0);
      EXPECT_EQ(view.category, t.category);
      // The entry's name key identifies which row failed to come back.
      EXPECT_EQ(view.*t.shown, static_cast<int>(i)) << t.entries[i].nameKey;
    }
  }
}

// A combination entry is a Ctrl + key code: it is shown again as a keyboard key with Ctrl.
TEST(KeyAssignmentForm, CombinationEntriesShowAsKeyboardKeyWithCtrl) {
  for (size_t i = 0; i < CombinationKeyTable().size(); ++i) {
    KeyFormState state;
    state.category = 11;
    state.combinationKey = static_cast<int>(i);
    const KeyFunctionCode code = BuildKeyFunction(state, kPrevious, kLeftButton);
    // Combination codes have type 0x20, so they never equal the kLeftButton default.
    const KeyFormView view = ShowKeyFunction(code, kLeftButton, 0);
    // The decoder has no way back to category 11: the code decodes as a keyboard key with option
    // 1, Ctrl.
    EXPECT_EQ(view.category, 6) << i;
    EXPECT_EQ(view.modifierOption, 1) << i;
    ASSERT_TRUE(view.keyTextId) << i;
    EXPECT_EQ(*view.keyTextId, CombinationKeyTable()[i].nameKey) << i;
  }
}

TEST(KeyAssignmentForm, ParseEditNumberReadsLeadingNumber) {
  // Leading spaces are skipped, a sign is accepted, trailing text is ignored, text with no digits
  // gives 0, and overflow clamps to 2147483647.
  const std::pair<const char*, int> cases[] = {{"", 0},    {"abc", 0}, {"42", 42}, {"  7", 7},
                                               {"12ab", 12}, {"-5", -5}, {"+8", 8},  {"99999999999999", 2147483647}};
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseEditNumber(text), value) << '"' << text << '"';
}

TEST(KeyAssignmentForm, ModifierOptionsOfEntriesAndBits) {
  // Entries 0–3 and 4–7 both map to options 1–4, so each left and right modifier pair shares one
  // option.
  const int options[kModifierEntries] = {1, 2, 3, 4, 1, 2, 3, 4};
  for (size_t i = 0; i < kModifierEntries; ++i) EXPECT_EQ(ModifierOptionOfEntry(i), options[i]) << i;
  // Option 0 means no modifier; options 1–4 give only the left-hand bits 0x01, 0x02, 0x04 and
  // 0x08.
  const uint8_t bits[] = {0, 0x01, 0x02, 0x04, 0x08};
  for (int n = 0; n < kModifierOptionCount; ++n) EXPECT_EQ(ModifierBitsOfOption(n), bits[n]) << n;
  // No selection, -1, gives no bits.
  EXPECT_EQ(ModifierBitsOfOption(-1), 0);
}

// --- Capture. ---

TEST(KeyAssignmentForm, CaptureRightAltThenCWithAltGivesLeftAltBit) {
  // Extended scan 0x38 is the right Alt row.
  const std::optional<size_t> rightAlt = FindCapturedKey(0x38, true);
  ASSERT_TRUE(rightAlt);
  const std::optional<CapturedKeyForm> alt = CaptureKey(*rightAlt, -1);
  ASSERT_TRUE(alt);
  EXPECT_EQ(alt->modifierOption, 3);
  EXPECT_EQ(alt->keyTextId, "");
  // Captured alone, right Alt keeps its own bit 0x40 and has no key text.
  EXPECT_EQ(alt->code, (KeyFunctionCode{0x20, 0x40, 0}));

  const std::optional<size_t> c = FindCapturedKey(0x2E, false);
  ASSERT_TRUE(c);
  // Passing the option chosen by the previous capture applies Alt to the next key.
  const std::optional<CapturedKeyForm> withC = CaptureKey(*c, alt->modifierOption);
  ASSERT_TRUE(withC);
  EXPECT_EQ(withC->modifierOption, 3);
  EXPECT_EQ(withC->keyTextId, "keyboard_key_C");
  // Option 3 encodes as the left Alt bit 0x04, not the 0x40 first captured.
  EXPECT_EQ(withC->code, (KeyFunctionCode{0x20, 0x04, 0x06}));
}

TEST(KeyAssignmentForm, CaptureCases) {
  // Each row holds a hooked key, the option selected before capture, and the expected option, key
  // text and code.
  struct Case {
    uint8_t scan;
    bool extended;
    int selectedOption;
    int option;
    const char* text;
    KeyFunctionCode code;
  };
  const Case cases[] = {
      {0x1D, true, -1, 1, "", {0x20, 0x10, 0}},                          // right Ctrl alone keeps its bit
      {0x1D, false, 2, 1, "", {0x20, 0x01, 0}},                          // left Ctrl replaces Shift
      {0x1C, false, -1, 0, "keyboard_key_Enter", {0x20, 0, 0x28}},       // no option: none
      {0x1C, true, 2, 2, "keyboard_key_Num Enter", {0x20, 0x02, 0x58}},  // Shift + Num Enter
      {0x3B, false, 0, 0, "keyboard_key_F1", {0x20, 0, 0x3A}},
  };
  for (const Case& c : cases) {
    const std::optional<size_t> entry = FindCapturedKey(c.scan, c.extended);
    ASSERT_TRUE(entry) << int{c.scan};
    const std::optional<CapturedKeyForm> form = CaptureKey(*entry, c.selectedOption);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->modifierOption, c.option) << int{c.scan};
    EXPECT_EQ(form->keyTextId, c.text);
    EXPECT_EQ(form->code, c.code) << int{c.scan};
  }
  // Rows past the capture table (consumer keys, M keys) are never captured.
  EXPECT_FALSE(CaptureKey(kCaptureTableSize, 0));
}

}  // namespace
}  // namespace vantor
