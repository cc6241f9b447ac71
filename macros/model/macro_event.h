#pragma once
// One input event of a macro or recoil pattern, as stored in the "Events" array of a macro file
// and as devices take it (four bytes: delay low, delay high, type | 0x80 when pressed, button).

#include <json/json.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor {

// The longest delay an event holds (16 bits, milliseconds).
inline constexpr uint32_t kMaxDelay = 0xFFFF;

struct MacroEvent {
  bool pressed = false;  // "Action" is exactly "down"
  uint8_t button = 0;
  uint8_t type = 0;      // 7 bits: 1 mouse button, 4/5 pointer moves, 9 modifier, 10 key
  uint16_t delay = 0;    // milliseconds after the event
  bool operator==(const MacroEvent&) const = default;
};

// "Delay" as text, then its leading decimal digits as a number (low 16 bits); anything else 0.
// Capture stores the first delay as an integer, later saves as a string: both read alike.
uint16_t ReadDelay(const Json::Value& member);
// The same reading, but a value above 65535 gives 65535 instead of its low 16 bits: what the
// editor shows and saves.
uint16_t ReadDelayClamped(const Json::Value& member);
// Leading decimal digits of text as a number, at most limit (limit when there are more).
uint32_t LeadingNumber(std::string_view text, uint32_t limit);
MacroEvent ReadMacroEvent(const Json::Value& event);
// The "Events" array of a macro or recoil document; empty when absent or not an array.
std::vector<MacroEvent> ReadMacroEvents(const Json::Value& document);

std::array<uint8_t, 4> PackMacroEvent(const MacroEvent& event);

}  // namespace vantor
