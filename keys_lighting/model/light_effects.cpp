/*
 * Holds the fixed per-kind tables behind the lighting panel. One table gives each light table a
 * column of five common-effect modes, used to translate a mode from one kind to another. The
 * others are per-device rule tables saying which panel groups each mode enables or disables.
 * ModeRuleFor picks a device's table, finds the row covering the mode by bitmask, and overlays
 * that row on the table's start states, so a row changes only the groups it sets.
 * ReadComponentText reads a typed colour component into a value of 0-255 and the text the edit
 * should show.
 */
#include "keys_lighting/model/light_effects.h"

#include <initializer_list>

#include "profiles/model/light_library.h"

namespace vantor {
namespace {

// Mode of each common effect type, by light table index.
constexpr std::array<std::array<int, kCommonEffectCount>, 4> kCommonModes{{
    {2, 3, 17, 1, 24},  // keyboard
    {4, 1, 5, 2, 6},    // mouse
    {2, 3, 4, 1, 8},    // mouse pad
    {2, 3, 4, 1, 8},    // headset
}};

// Returns the kind's column, or nullptr when the index lies outside the keyboard-to-headset range;
// the index is used directly as the row of kCommonModes.
const std::array<int, kCommonEffectCount>* CommonModesOf(int lightTableIndex) {
  if (lightTableIndex < kLightTableKeyboard || lightTableIndex > kLightTableHeadset) return nullptr;
  return &kCommonModes[static_cast<size_t>(lightTableIndex)];
}

// Mode numbers up to 63 fit a row's mask; the kinds number theirs far below that.
constexpr int kMaxRuleMode = 63;

// Builds a row mask with bit n set for each mode n; Modes({2, 17}) is 0x20004.
constexpr uint64_t Modes(std::initializer_list<int> modes) {
  uint64_t mask = 0;
  for (int m : modes) mask |= uint64_t{1} << m;
  return mask;
}

// One letter per group in LightGroup order: E enabled, D disabled, '-' left as it is.
constexpr LightGroupStates Groups(const char (&letters)[kLightGroupCount + 1]) {
  // Each group starts unset; 'E' and 'D' set it and any other letter leaves it unset. The
  // parameter is an array of exactly kLightGroupCount letters plus the terminator, so a string of
  // the wrong length does not compile.
  LightGroupStates s;
  for (size_t i = 0; i < kLightGroupCount; ++i) {
    if (letters[i] == 'E') s.enabled[i] = true;
    else if (letters[i] == 'D') s.enabled[i] = false;
  }
  return s;
}

// Shows the custom groups and hides speed; Overlay copies both because they hold values, false
// included.
constexpr LightGroupStates CustomGroupsArea(LightGroupStates s) {
  s.customGroupsShown = true;
  s.speedShown = false;
  return s;
}

constexpr LightGroupStates ZzccArea(LightGroupStates s) {
  s.zzccShown = true;
  s.speedShown = false;
  return s;
}

// Before any keyboard row: direction disabled, presets enabled, speed shown, and both keyboard
// areas hidden. Rows that set no area keep this, so only modes 8 and 25 hide speed.
constexpr LightGroupStates KeyboardStart() {
  LightGroupStates s = Groups("-----DE");
  s.customGroupsShown = false;
  s.speedShown = true;
  s.zzccShown = false;
  return s;
}

//                                    7color, colour, palette, brightness, speed, direction, presets
constexpr ModeRuleRow kKeyboardRows[] = {
    {Modes({0}), Groups("EEEEEEE"), false},
    {Modes({1}), Groups("DDDEEDD"), true},
    {Modes({2, 17}), Groups("EEEEEDE"), true},
    {Modes({3}), Groups("DEEEDDE"), true},
    {Modes({4}), Groups("DDDEEDD"), false},
    {Modes({5, 6, 7, 9, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21}), Groups("EEEEEDE"), false},
    {Modes({8}), CustomGroupsArea(Groups("DEEEDDE")), false},
    {Modes({13}), Groups("DDDEEED"), false},
    {Modes({22, 23}), Groups("DDDEEDE"), false},
    {Modes({24}), Groups("DDDDDDE"), true},
    {Modes({25}), ZzccArea(Groups("DDDEEDD")), false},
};

constexpr ModeRuleRow kMouseRows[] = {
    {Modes({0, 10}), Groups("EEEEEEE"), false},
    {Modes({1}), Groups("DEEEDDE"), true},
    {Modes({2}), Groups("DDDEEDD"), true},
    {Modes({3}), Groups("DDDEDDD"), true},
    {Modes({4, 5}), Groups("EEEEEDE"), true},
    {Modes({6}), Groups("DDDDDDD"), true},
    {Modes({7, 8}), Groups("DDDEEDE"), false},
};

// The presets group of the pad and headset is left as the layout has it.
constexpr ModeRuleRow kPadRows[] = {
    {Modes({0}), Groups("EEEEEE-"), false},
    {Modes({1}), Groups("DDDEED-"), true},
    {Modes({2, 4}), Groups("EEEEED-"), true},
    {Modes({3}), Groups("DEEEDD-"), true},
    {Modes({8}), Groups("DDDDDD-"), true},
};

constexpr ModeRuleTable kKeyboardTable{KeyboardStart(), kKeyboardRows, {0, Groups("DDDDDDE"), false}};
constexpr ModeRuleTable kMouseTable{Groups("-----EE"), kMouseRows, {0, Groups("DDDDDDE"), false}};
constexpr ModeRuleTable kPadTable{Groups("-----E-"), kPadRows, {0, Groups("DDDDDD-"), false}};

// Copies each entry of row that holds a value, true or false, onto the target; unset entries leave
// the target as it was. The optionals are tested for a value, not for true.
void Overlay(LightGroupStates& onto, const LightGroupStates& row) {
  for (size_t i = 0; i < kLightGroupCount; ++i) {
    if (row.enabled[i]) onto.enabled[i] = row.enabled[i];
  }
  if (row.customGroupsShown) onto.customGroupsShown = row.customGroupsShown;
  if (row.speedShown) onto.speedShown = row.speedShown;
  if (row.zzccShown) onto.zzccShown = row.zzccShown;
}

}  // namespace

// The first position holding the mode; each column's modes are distinct, so the type is unique.
std::optional<int> CommonEffectOf(int lightTableIndex, int mode) {
  const auto* modes = CommonModesOf(lightTableIndex);
  if (!modes) return std::nullopt;
  for (size_t type = 0; type < modes->size(); ++type) {
    if ((*modes)[type] == mode) return static_cast<int>(type);
  }
  return std::nullopt;
}

std::optional<int> ModeOfCommonEffect(int lightTableIndex, int type) {
  const auto* modes = CommonModesOf(lightTableIndex);
  if (!modes || type < 0 || type >= kCommonEffectCount) return std::nullopt;
  return (*modes)[static_cast<size_t>(type)];
}

// Maps through the common effect type. Keyboard mode 17 is the keyboard's type 2, and the mouse's
// type 2 is mode 5, so 17 becomes 5. A source mode outside the column gives nothing.
std::optional<int> TranslateMode(int fromTableIndex, int mode, int toTableIndex) {
  const std::optional<int> type = CommonEffectOf(fromTableIndex, mode);
  if (!type) return std::nullopt;
  return ModeOfCommonEffect(toTableIndex, *type);
}

const ModeRuleTable* ModeRuleTableFor(int deviceType) {
  switch (deviceType) {
    case 1:
      return &kKeyboardTable;
    case 2:
    case 6:
      return &kMouseTable;
    case 3:
    case 7:
      return &kPadTable;
    default:
      return nullptr;
  }
}

// Modes outside 0-63, and modes no row's mask covers, get the table's other row; otherwise the
// first row whose mask has the mode's bit wins. Example: keyboard mode 17 hits the row of modes 2
// and 17, while mode 26 gets the other row.
const ModeRuleRow& ModeRuleRowFor(const ModeRuleTable& table, int mode) {
  if (mode < 0 || mode > kMaxRuleMode) return table.other;
  const uint64_t bit = uint64_t{1} << mode;
  for (const ModeRuleRow& row : table.rows) {
    if (row.modes & bit) return row;
  }
  return table.other;
}

// Starts from a copy of the table's start states and overlays the row. Example: keyboard mode 1
// overlays DDDEEDD, leaving brightness and speed enabled and the rest disabled, with sync offered.
std::optional<ModeRule> ModeRuleFor(int deviceType, int mode) {
  const ModeRuleTable* table = ModeRuleTableFor(deviceType);
  if (!table) return std::nullopt;
  const ModeRuleRow& row = ModeRuleRowFor(*table, mode);
  ModeRule rule{table->start, row.syncOffered};
  Overlay(rule.states, row.states);
  return rule;
}

// Reads leading digits only and returns the typed text unchanged when the value fits. Examples:
// "12a" gives 12 shown as "12a", and "abc" gives 0 shown as "abc". "300" reaches 300 at its third
// digit and gives 255 shown as "255".
ComponentEntry ReadComponentText(std::string_view text) {
  if (text.empty()) return {0, "0"};
  int value = 0;
  for (size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Past 255 the value no longer matters; stopping there keeps long digit runs from overflowing.
    value = value * 10 + (text[i] - '0');
    if (value > 255) return {255, "255"};
  }
  return {static_cast<uint8_t>(value), std::string(text)};
}

}  // namespace vantor
