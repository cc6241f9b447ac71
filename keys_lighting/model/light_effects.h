#pragma once
// The lighting effect model without controls: the five effects every kind has under its own
// mode number, which of the lighting panel's groups each mode of a kind uses, the colour value
// the colour controls take, and how a typed colour component is read. The lighting panel moves
// these values in and out of its controls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantor {

// --- Common effects ---------------------------------------------------------------------------

// Types: 0 breathing, 1 static colour, 2 flashing, 3 colour cycle, 4 off.
inline constexpr int kCommonEffectCount = 5;

// The common effect type (0-4) of a mode on the kind with this light table index; nothing for a
// mode outside the kind's column or an unknown table index.
std::optional<int> CommonEffectOf(int lightTableIndex, int mode);
// The mode of a common effect type on a kind; nothing for an unknown type or table index.
std::optional<int> ModeOfCommonEffect(int lightTableIndex, int type);
// The mode that plays on the target kind what mode plays on the source kind; nothing when the
// source mode has no common effect.
std::optional<int> TranslateMode(int fromTableIndex, int mode, int toTableIndex);

// --- Enabling rules of the lighting panel -----------------------------------------------------

// The groups every kind's rule enables or disables.
enum class LightGroup : uint8_t {
  MultiColourCheck,  // "deng_7color_check"
  ColourLayout,      // "deng_color_layout"
  PaletteLayout,     // "colorpallet_layout"
  BrightnessLayout,  // "deng_light_layout"
  SpeedLayout,       // "deng_speed_layout"
  DirectionLayout,   // "deng_fx_layout"
  PresetLayout,      // "light_color_layout"
};
inline constexpr size_t kLightGroupCount = 7;

// What a rule does to the groups; an unset entry leaves that group as it is.
struct LightGroupStates {
  std::array<std::optional<bool>, kLightGroupCount> enabled{};
  // The keyboard's areas that some modes show or hide.
  std::optional<bool> customGroupsShown;  // "lightcustom_layout"
  std::optional<bool> speedShown;         // "deng_speed_layout"
  std::optional<bool> zzccShown;          // "light_combo_ZZCCmodeSelectLayout"

  std::optional<bool> Enabled(LightGroup g) const { return enabled[static_cast<size_t>(g)]; }
  bool operator==(const LightGroupStates&) const = default;
};

// One row of a kind's table: the modes it covers (bit n for mode n), the states it sets and
// whether the panel offers the button that puts the effect on all devices.
struct ModeRuleRow {
  uint64_t modes = 0;  // 0 for the row of other modes
  LightGroupStates states;
  bool syncOffered = false;
};

struct ModeRuleTable {
  LightGroupStates start;  // set before every row
  std::span<const ModeRuleRow> rows;
  ModeRuleRow other;       // modes no row names
};

// The table of a device type (1 keyboard; 2 mouse, and 6, a mouse behind a receiver, which is
// the same mouse; 3 mouse pad and 7 headset share one); nullptr for other types, whose panel
// keeps its groups as they are.
const ModeRuleTable* ModeRuleTableFor(int deviceType);
const ModeRuleRow& ModeRuleRowFor(const ModeRuleTable& table, int mode);

// The outcome of a rule: the start states overlaid with the mode's row.
struct ModeRule {
  LightGroupStates states;
  bool syncOffered = false;
};
std::optional<ModeRule> ModeRuleFor(int deviceType, int mode);

// --- Colours ----------------------------------------------------------------------------------

struct RgbColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const RgbColour&) const = default;
};

// The value colour controls take: opaque, red in bits 16-23, green 8-15, blue 0-7.
constexpr uint32_t ColourValue(RgbColour c) {
  return 0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | uint32_t{c.blue};
}
// The components of a control's colour; the top byte does not count.
constexpr RgbColour ColourOfValue(uint32_t value) {
  return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

// A colour component as its edit holds it after it was left: the value stored and the text the
// edit then shows (the typed text unless it had to be corrected).
struct ComponentEntry {
  uint8_t value = 0;
  std::string text;
  bool operator==(const ComponentEntry&) const = default;
};
// Leading decimal digits give the value (none gives 0); above 255 is 255 and shown as "255"; an
// empty edit is 0 and shown as "0".
ComponentEntry ReadComponentText(std::string_view text);

}  // namespace vantor
