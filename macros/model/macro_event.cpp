/*
 * Reads macro events from a macro file's JSON and packs them into the four bytes devices take.
 * Delays always go through text. ReadDelay keeps the low 16 bits, while ReadDelayClamped, built on
 * LeadingNumber, stops at 65535.
 */
#include "macros/model/macro_event.h"

#include <cctype>
#include <string>

namespace vantor {
namespace {

// Every reader turns "Delay" into text first, whatever its JSON type.
std::string DelayText(const Json::Value& member) {
  if (member.isString()) return member.asString();
  if (member.isIntegral()) return member.isUInt64() ? std::to_string(member.asUInt64()) : std::to_string(member.asInt64());
  // A double is read by its leading digits, so 12.5 gives 12.
  if (member.isDouble()) return std::to_string(member.asDouble());
  return {};
}

uint32_t ReadSmallInt(const Json::Value& member) {
  if (member.isUInt()) return member.asUInt();
  // Anything else, or an integer beyond 32 bits, gives 0. A negative int keeps its bit pattern, so
  // -1 later masks to 255.
  if (member.isInt()) return static_cast<uint32_t>(member.asInt());
  return 0;
}

}  // namespace

uint32_t LeadingNumber(std::string_view text, uint32_t limit) {
  uint64_t value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Returning on the first excess keeps value within 64 bits for any limit.
    if (value > limit) return limit;
  }
  return static_cast<uint32_t>(value);
}

uint16_t ReadDelay(const Json::Value& member) {
  uint32_t value = 0;
  for (char c : DelayText(member)) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    // Masking each step keeps the sum from overflowing and leaves the low 16 bits as they would be
    // without it. "70000" gives 4464, where ReadDelayClamped gives 65535.
    value = (value * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFFFFu;  // only the low bits matter
  }
  return static_cast<uint16_t>(value & 0xFFFF);
}

uint16_t ReadDelayClamped(const Json::Value& member) {
  return static_cast<uint16_t>(LeadingNumber(DelayText(member), 0xFFFF));
}

MacroEvent ReadMacroEvent(const Json::Value& event) {
  MacroEvent out;
  if (!event.isObject()) return out;
  const Json::Value& action = event["Action"];
  out.pressed = action.isString() && action.asString() == "down";
  out.button = static_cast<uint8_t>(ReadSmallInt(event["Button"]) & 0xFF);
  out.type = static_cast<uint8_t>(ReadSmallInt(event["Type"]) & 0xFF);
  out.delay = ReadDelay(event["Delay"]);
  return out;
}

std::vector<MacroEvent> ReadMacroEvents(const Json::Value& document) {
  std::vector<MacroEvent> events;
  if (!document.isObject()) return events;
  const Json::Value& list = document["Events"];
  if (!list.isArray()) return events;
  // Non-object elements become all-zero events, so each event keeps its array position.
  for (const Json::Value& event : list) events.push_back(ReadMacroEvent(event));
  return events;
}

std::array<uint8_t, 4> PackMacroEvent(const MacroEvent& event) {
  // Delay 300 (0x012C) with type 10, pressed, and button 4 packs as 0x2C, 0x01, 0x8A, 4.
  return {static_cast<uint8_t>(event.delay & 0xFF), static_cast<uint8_t>(event.delay >> 8),
          static_cast<uint8_t>((event.type & 0xFF) | (event.pressed ? 0x80 : 0)), event.button};
}

}  // namespace vantor
