/*
 * Packs a lighting setting into the three 32-bit words that pages keep, and unpacks it again. Byte
 * 0 of each word is its lowest eight bits. Every field is one byte, so FromWords(ToWords()) gives
 * back the same setting.
 */
#include "profiles/model/profile_records.h"

namespace vantor {
namespace {

// Pack(1, 2, 3, 4) gives 0x04030201, because b0 lands in the low byte.
uint32_t Pack(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 |
         static_cast<uint32_t>(b2) << 16 | static_cast<uint32_t>(b3) << 24;
}

uint8_t ByteOf(uint32_t word, int n) { return static_cast<uint8_t>(word >> (8 * n)); }

}  // namespace

LightWords LightSetting::ToWords() const {
  return {Pack(selectItem, light, speed, fx), Pack(multiColor, red, green, blue),
          Pack(reserved[0], reserved[1], reserved[2], zzccLedMode)};
}

LightSetting LightSetting::FromWords(const LightWords& words) {
  LightSetting s;
  s.selectItem = ByteOf(words[0], 0);
  s.light = ByteOf(words[0], 1);
  s.speed = ByteOf(words[0], 2);
  s.fx = ByteOf(words[0], 3);
  s.multiColor = ByteOf(words[1], 0);
  s.red = ByteOf(words[1], 1);
  s.green = ByteOf(words[1], 2);
  s.blue = ByteOf(words[1], 3);
  s.reserved = {ByteOf(words[2], 0), ByteOf(words[2], 1), ByteOf(words[2], 2)};
  s.zzccLedMode = ByteOf(words[2], 3);
  return s;
}

}  // namespace vantor
