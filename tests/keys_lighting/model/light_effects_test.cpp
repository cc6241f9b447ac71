/*
 * Checks the lighting model's tables and conversions. The first group checks how a mode number
 * moves between the four light-table kinds through the five common effects. The second group
 * checks, per device type and mode, which of the seven control groups end up enabled or disabled
 * and whether the sync button is offered. It also checks which areas only the keyboard shows or
 * hides. The last group checks how an RGB colour packs into a 32-bit value and how typed
 * colour-component text is read back.
 */
#include "keys_lighting/model/light_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "profiles/model/light_library.h"

namespace vantor {
namespace {

// --- Common effects ----------------------------------------------------------------------------

// Mode of each common type (breathing, static, flashing, cycle, off) per light table index.
constexpr std::array<std::array<int, 5>, 4> kCommonModes{{
    {2, 3, 17, 1, 24},  // keyboard
    {4, 1, 5, 2, 6},    // mouse
    {2, 3, 4, 1, 8},    // mouse pad
    {2, 3, 4, 1, 8},    // headset
}};

// For every common type and every source kind, the mode in that column must map back to the type
// and translate to the same column on each target kind. For example, flashing (type 2) is mouse
// mode 5, which becomes keyboard mode 17 and pad mode 4.
TEST(CommonEffects, EachTypeTranslatesToItsModeOnEveryKind) {
  for (int type = 0; type < kCommonEffectCount; ++type) {
    for (int from = 0; from < 4; ++from) {
      // std::array is indexed by size_t, so the int loop counters are cast before use.
      const int mode = kCommonModes[static_cast<size_t>(from)][static_cast<size_t>(type)];
      EXPECT_EQ(CommonEffectOf(from, mode), type) << "kind " << from << " mode " << mode;
      for (int to = 0; to < 4; ++to) {
        EXPECT_EQ(TranslateMode(from, mode, to), kCommonModes[static_cast<size_t>(to)][static_cast<size_t>(type)])
            << "type " << type << " from " << from << " to " << to;
      }
    }
  }
}

// A mode that is not in its source kind's row translates to nullopt, whatever the target is. Mouse
// 3 is absent from {4,1,5,2,6}, so it has no translation, while headset 8 is "off" and becomes
// mouse 6.
TEST(CommonEffects, ModesOutsideTheColumnsTranslateToNothing) {
  struct Case {
    int from;
    int mode;
    int to;
    std::optional<int> expected;
  };
  // Kinds are indexed 0 to 3 as the rows of kCommonModes are, so 4 and -1 stand for no kind, on
  // either side.
  const Case cases[] = {
      {kLightTableMouse, 5, kLightTableKeyboard, 17},
      {kLightTableMouse, 5, kLightTablePad, 4},
      {kLightTableMouse, 3, kLightTableKeyboard, std::nullopt},
      {kLightTableMouse, 3, kLightTablePad, std::nullopt},
      {kLightTableMouse, 0, kLightTableHeadset, std::nullopt},
      {kLightTableKeyboard, 8, kLightTableMouse, std::nullopt},
      {kLightTableKeyboard, 4, kLightTableMouse, std::nullopt},  // a pad mode number, not a keyboard one
      {kLightTablePad, 17, kLightTableKeyboard, std::nullopt},   // a keyboard mode number, not a pad one
      {kLightTableHeadset, 8, kLightTableMouse, 6},
      {kLightTableKeyboard, -1, kLightTableMouse, std::nullopt},
      {4, 2, kLightTableMouse, std::nullopt},  // no such kind
      {kLightTableKeyboard, 2, 4, std::nullopt},
      {kLightTableKeyboard, 2, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateMode(c.from, c.mode, c.to), c.expected) << c.from << ' ' << c.mode << ' ' << c.to;
  }
}

// --- Enabling rules ------------------------------------------------------------------------------

constexpr int kKeyboard = 1;
// These are device-type numbers as ModeRuleFor takes them, a numbering apart from the light-table
// indices used by the common-effect tests.
constexpr int kMouse = 2;
constexpr int kPad = 3;
// This is a mouse behind a receiver; the receiver rows below expect exactly the mouse's rules.
constexpr int kReceiverMouse = 6;
constexpr int kHeadset = 7;

// The groups' end states as letters in LightGroup order: E enabled, D disabled, '-' untouched.
std::string Letters(const LightGroupStates& s) {
  std::string letters;
  // A group the rule leaves alone is nullopt and prints '-', which is how pad and headset presets
  // show up below.
  for (const std::optional<bool>& e : s.enabled) letters += e ? (*e ? 'E' : 'D') : '-';
  return letters;
}

// The groups string is compared whole against Letters(), so it needs exactly one letter per group
// in LightGroup order. The sync field is the expected syncOffered.
struct RuleCase {
  int deviceType;
  int mode;
  const char* groups;  // 7color, colour, palette, brightness, speed, direction, presets
  bool sync;
};

// Unlisted keyboard modes such as 26, 63, 255 and -1 fall back to "presets only" (DDDDDDE), as do
// mouse 9 and 11. Mouse 0 and 10, by contrast, enable every group.
TEST(ModeRules, EveryRowOfEveryKind) {
  const RuleCase cases[] = {
      // Keyboard.
      {kKeyboard, 0, "EEEEEEE", false},
      {kKeyboard, 1, "DDDEEDD", true},
      {kKeyboard, 2, "EEEEEDE", true},
      {kKeyboard, 17, "EEEEEDE", true},
      {kKeyboard, 3, "DEEEDDE", true},
      {kKeyboard, 4, "DDDEEDD", false},
      {kKeyboard, 5, "EEEEEDE", false},
      {kKeyboard, 9, "EEEEEDE", false},
      {kKeyboard, 14, "EEEEEDE", false},
      {kKeyboard, 21, "EEEEEDE", false},
      {kKeyboard, 8, "DEEEDDE", false},
      {kKeyboard, 13, "DDDEEED", false},
      {kKeyboard, 22, "DDDEEDE", false},
      {kKeyboard, 23, "DDDEEDE", false},
      {kKeyboard, 24, "DDDDDDE", true},
      {kKeyboard, 25, "DDDEEDD", false},
      {kKeyboard, 26, "DDDDDDE", false},
      {kKeyboard, 63, "DDDDDDE", false},
      {kKeyboard, 64, "DDDDDDE", false},
      {kKeyboard, 255, "DDDDDDE", false},
      {kKeyboard, -1, "DDDDDDE", false},
      // Mouse.
      {kMouse, 0, "EEEEEEE", false},
      {kMouse, 10, "EEEEEEE", false},
      {kMouse, 1, "DEEEDDE", true},
      {kMouse, 2, "DDDEEDD", true},
      {kMouse, 3, "DDDEDDD", true},
      {kMouse, 4, "EEEEEDE", true},
      {kMouse, 5, "EEEEEDE", true},
      {kMouse, 6, "DDDDDDD", true},
      {kMouse, 7, "DDDEEDE", false},
      {kMouse, 8, "DDDEEDE", false},
      {kMouse, 9, "DDDDDDE", false},
      {kMouse, 11, "DDDDDDE", false},
      // A mouse behind a receiver is the same mouse.
      {kReceiverMouse, 3, "DDDEDDD", true},
      {kReceiverMouse, 11, "DDDDDDE", false},
      // Mouse pad and headset: the presets are never touched.
      {kPad, 0, "EEEEEE-", false},
      {kPad, 1, "DDDEED-", true},
      {kPad, 2, "EEEEED-", true},
      {kPad, 4, "EEEEED-", true},
      {kPad, 3, "DEEEDD-", true},
      {kPad, 8, "DDDDDD-", true},
      {kPad, 5, "DDDDDD-", false},
      {kPad, 9, "DDDDDD-", false},
      {kHeadset, 2, "EEEEED-", true},
      {kHeadset, 7, "DDDDDD-", false},
  };
  for (const RuleCase& c : cases) {
    const std::optional<ModeRule> rule = ModeRuleFor(c.deviceType, c.mode);
    // ASSERT rather than EXPECT, because the lines after it dereference the optional.
    ASSERT_TRUE(rule) << c.deviceType << ' ' << c.mode;
    EXPECT_EQ(Letters(rule->states), c.groups) << "type " << c.deviceType << " mode " << c.mode;
    EXPECT_EQ(rule->syncOffered, c.sync) << "type " << c.deviceType << " mode " << c.mode;
  }
}

// Only keyboard rules set customGroupsShown, speedShown and zzccShown; other kinds leave all three
// nullopt. Keyboard 8 shows the custom groups and hides speed, and 25 shows zzcc. An unknown mode
// like 99 matches mode 0.
TEST(ModeRules, OnlyTheKeyboardShowsAndHidesAreas) {
  struct Case {
    int deviceType;
    int mode;
    std::optional<bool> custom, speed, zzcc;
  };
  const Case cases[] = {
      {kKeyboard, 0, false, true, false},  {kKeyboard, 8, true, false, false},
      {kKeyboard, 25, false, false, true}, {kKeyboard, 24, false, true, false},
      {kKeyboard, 99, false, true, false}, {kMouse, 8, {}, {}, {}},
      {kPad, 8, {}, {}, {}},               {kHeadset, 0, {}, {}, {}},
  };
  for (const Case& c : cases) {
    // Dereferencing here needs no check, since every device type in these cases has a rule table.
    const LightGroupStates s = ModeRuleFor(c.deviceType, c.mode)->states;
    EXPECT_EQ(s.customGroupsShown, c.custom) << c.deviceType << ' ' << c.mode;
    EXPECT_EQ(s.speedShown, c.speed) << c.deviceType << ' ' << c.mode;
    EXPECT_EQ(s.zzccShown, c.zzcc) << c.deviceType << ' ' << c.mode;
  }
}

// Device types 0, 4, 5, 8 and -1 have no light table, so ModeRuleFor gives nullopt even for mode
// 0.
TEST(ModeRules, TypesWithoutATableHaveNoRule) {
  for (int type : {0, 4, 5, 8, -1}) EXPECT_FALSE(ModeRuleFor(type, 0)) << type;
}

// The button that puts an effect on all devices is offered exactly for the modes that have a
// common effect, and for mouse mode 3, which has none.
TEST(ModeRules, SyncIsOfferedForTheCommonEffects) {
  struct Kind {
    int deviceType;
    int lightTable;
  };
  // Each Kind pairs a device type with its light-table index, because ModeRuleFor and
  // CommonEffectOf use the two different numberings.
  for (const Kind k : {Kind{kKeyboard, kLightTableKeyboard}, Kind{kMouse, kLightTableMouse},
                       Kind{kPad, kLightTablePad}, Kind{kHeadset, kLightTableHeadset}}) {
    // Modes 0 to 69 cover every mode in kCommonModes (the highest is 24) and many that have no
    // common effect, which must then not offer sync.
    for (int mode = 0; mode < 70; ++mode) {
      // For example, keyboard 17 is flashing and gets true. Mouse 3 has no common effect but is
      // still expected true.
      const bool expected = CommonEffectOf(k.lightTable, mode).has_value() || (k.deviceType == kMouse && mode == 3);
      EXPECT_EQ(ModeRuleFor(k.deviceType, mode)->syncOffered, expected) << "type " << k.deviceType << " mode " << mode;
    }
  }
}

// --- Colours -------------------------------------------------------------------------------------

TEST(ColourValue, PacksOpaqueRgbAndIgnoresTheTopByteWhenRead) {
  // The alpha byte is always set to 0xFF, so a default (black) colour packs to 0xFF000000.
  EXPECT_EQ(ColourValue({0x12, 0x34, 0x56}), 0xFF123456u);
  EXPECT_EQ(ColourValue({}), 0xFF000000u);
  EXPECT_EQ(ColourOfValue(0x00ABCDEF), (RgbColour{0xAB, 0xCD, 0xEF}));
  // Reading drops the top byte entirely; 0x7F here gives the same colour as 0xFF would.
  EXPECT_EQ(ColourOfValue(0x7F010203), (RgbColour{1, 2, 3}));
  for (const RgbColour c : {RgbColour{255, 0, 0}, RgbColour{0, 255, 0}, RgbColour{0, 0, 255}, RgbColour{1, 128, 254}}) {
    EXPECT_EQ(ColourOfValue(ColourValue(c)), c);
  }
}

// The value comes from the leading decimal digits only, clamped to 255. The text is kept as typed
// unless it was empty (shown as "0") or above 255 (shown as "255"). A leading '-' or space reads
// as 0 but keeps the text. A 20-digit string clamps rather than overflowing.
TEST(ComponentText, ReadsLeadingDigitsAndCorrectsWhatItMust) {
  struct Case {
    const char* typed;
    int value;
    const char* shown;
  };
  const Case cases[] = {
      {"0", 0, "0"},         {"7", 7, "7"},       {"255", 255, "255"}, {"256", 255, "255"},
      {"300", 255, "255"},   {"", 0, "0"},        {"12ab", 12, "12ab"}, {"abc", 0, "abc"},
      {"007", 7, "007"},     {"-5", 0, "-5"},     {" 9", 0, " 9"},      {"99999999999999999999", 255, "255"},
      {"25x9", 25, "25x9"},
  };
  for (const Case& c : cases) {
    const ComponentEntry entry = ReadComponentText(c.typed);
    EXPECT_EQ(entry.value, c.value) << '"' << c.typed << '"';
    EXPECT_EQ(entry.text, c.shown) << '"' << c.typed << '"';
  }
}

}  // namespace
}  // namespace vantor
