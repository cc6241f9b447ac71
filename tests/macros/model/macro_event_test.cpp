/*
 * Checks how macro events are read from parsed JSON and packed for the device. A delay comes from
 * the leading digits of its value's text, and only the exact lowercase "down" counts as a press.
 * An entry that is not an object still yields a default event in its place.
 */
#include "macros/model/macro_event.h"

#include <gtest/gtest.h>

#include "profiles/model/json_file.h"

namespace vantor {
namespace {

TEST(MacroEvents, DelaysReadAsLeadingDigitsOfTheirText) {
  struct { const char* json; uint16_t delay; } cases[] = {
      {R"("120")", 120}, {"0", 0}, {"250", 250}, {R"("12ms")", 12}, {R"("x1")", 0},
      {R"("70000")", 70000 & 0xFFFF}, {"null", 0}, {"[1]", 0}, {"3.9", 3},
  };
  for (auto c : cases) EXPECT_EQ(ReadDelay(JsonFile::Parse(c.json)), c.delay) << c.json;
}

TEST(MacroEvents, OnlyAnExactDownIsAPressAndFieldsPackIntoFourBytes) {
  const Json::Value document = JsonFile::Parse(R"({"Events": [
      {"Action": "down", "Button": 4, "Type": 10, "Delay": "300"},
      {"Action": "Down", "Button": 4, "Type": 10, "Delay": 0},
      {"Action": "up", "Button": 1, "Type": 1},
      "not an event"]})");
  const auto events = ReadMacroEvents(document);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[0].pressed);
  EXPECT_FALSE(events[1].pressed);  // "Down" is a release
  // 300 is 0x012C, so the delay fills the first two bytes low byte first. The third byte is Type
  // 10 (0x0A) with 0x80 added for a press, and the last byte is the button.
  EXPECT_EQ(PackMacroEvent(events[0]), (std::array<uint8_t, 4>{0x2C, 0x01, 0x8A, 0x04}));
  EXPECT_EQ(PackMacroEvent(events[1]), (std::array<uint8_t, 4>{0x00, 0x00, 0x0A, 0x04}));
  EXPECT_EQ(events[3], MacroEvent{});
  EXPECT_TRUE(ReadMacroEvents(JsonFile::Parse(R"({"Events": 5})")).empty());
  EXPECT_TRUE(ReadMacroEvents(Json::Value()).empty());
}

}  // namespace
}  // namespace vantor
