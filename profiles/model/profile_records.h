#pragma once
// The typed records that profile documents hand to the device pages and take back. Byte fields
// hold the low 8 bits of the stored integer, 16-bit fields its low 16 bits.

#include <array>
#include <cstdint>
#include <string>

namespace vantor {

// A key's function: three bytes type, b1, b2, stored in a profile as type << 16 | b1 << 8 | b2
// and sent to a device in that byte order.
struct KeyFunctionCode {
  uint8_t type = 0;
  uint8_t b1 = 0;
  uint8_t b2 = 0;

  static KeyFunctionCode FromInt(int32_t stored) {
    const auto v = static_cast<uint32_t>(stored);
    return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  }
  int32_t ToInt() const { return type << 16 | b1 << 8 | b2; }
  bool operator==(const KeyFunctionCode&) const = default;
};

// A key's current and factory function, each beside the key's position in "KeyList".
struct KeyAssignment {
  uint16_t keyIndex = 0;
  KeyFunctionCode current;
  uint16_t defaultKeyIndex = 0;
  KeyFunctionCode defaultCode;
  bool operator==(const KeyAssignment&) const = default;
};

// The three 32-bit words in which pages keep a lighting setting.
using LightWords = std::array<uint32_t, 3>;

struct LightSetting {
  uint8_t selectItem = 0;  // effect number in the kind's mode list
  uint8_t light = 0;       // brightness level 0-4
  uint8_t speed = 0;       // speed level 0-4
  uint8_t fx = 0;          // direction
  uint8_t multiColor = 0;  // 0 or 1
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  std::array<uint8_t, 3> reserved{};  // not stored in documents
  uint8_t zzccLedMode = 0;            // keyboard only

  // word 0 = SelectItem | Light << 8 | Speed << 16 | Fx << 24,
  // word 1 = MultiColor | Red << 8 | Green << 16 | Blue << 24,
  // word 2 = the reserved bytes | ZZCCLedMode << 24.
  LightWords ToWords() const;
  static LightSetting FromWords(const LightWords& words);
  bool operator==(const LightSetting&) const = default;
};

struct LedEffect {
  uint8_t regMode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;   // 0 or 1
  uint8_t multiColor = 0;  // 0 or 1
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t present = 0;  // 0 for a null entry, whose other fields are then 0
  bool operator==(const LedEffect&) const = default;
};

struct DpiStage {
  uint8_t stageActive = 0;  // the stage is switched on
  uint8_t stageXY = 0;
  uint16_t dpiX = 0;  // DPI index 0-73, not the DPI itself
  uint16_t dpiY = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const DpiStage&) const = default;
};

struct MouseSystemSettings {
  uint16_t doubleClickTime = 0;
  uint16_t mouseSpeed = 0;
  uint16_t pointerPrecision = 0;
  uint16_t scrollPage = 0;        // stored as "ScorllPage"
  uint16_t wheelScrollLines = 0;  // stored as "WheelScorlllinse"
  uint16_t reportRate = 0;        // "ReportStages"."StageActive"
  bool operator==(const MouseSystemSettings&) const = default;
};

struct KeyboardSystemSettings {
  uint16_t repeat = 0;
  uint16_t repeatDelay = 0;
  uint16_t key6Flag = 0;
  uint16_t pollingRate = 0;
  uint16_t wFlag = 0;
  uint16_t winFlag = 0;
  bool operator==(const KeyboardSystemSettings&) const = default;
};

struct HeadsetSystemSettings {
  int32_t magicEnable = 0;
  int32_t magicType = 0;
  int32_t eqType = 0;
  int32_t customEqSelectIndex = 0;  // stored as "CustomEqSeletIndex"
  int32_t micInSelect = 0;
  int32_t micInValue = 0;
  int32_t micMonitorSelect = 0;  // stored as "MicMoniterSelect"
  int32_t micMonitorValue = 0;   // stored as "MicMoniterValue"
  bool operator==(const HeadsetSystemSettings&) const = default;
};

struct CorrectPreset {
  uint8_t pixThresh = 0;
  uint8_t minSq = 0;
  uint8_t select = 0;
  std::string name;
  bool operator==(const CorrectPreset&) const = default;
};

struct CustomLightColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;  // the LED's brightness byte
  bool operator==(const CustomLightColor&) const = default;
};

// One step of a custom lighting effect of the light library.
struct CustomEffectStep {
  uint8_t regMode = 0;
  uint8_t brightness = 0;
  uint8_t speed = 0;
  uint8_t direction = 0;
  uint8_t multiColor = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  int32_t time = 0;   // duration in milliseconds
  int32_t cycle = 0;  // stored as "Cyle"
  bool operator==(const CustomEffectStep&) const = default;
};

}  // namespace vantor
