/*
 * Converts between page-level values and keyboard bytes: the 25-byte settings block in both
 * directions, the two maps derived from the device key table and LED position table, and the LED
 * buffers laid out through map B. The factory code array ties page keys to key table entries:
 * BuildKeyboardKeyMaps looks up each page key's code in the table read from the device, and map B
 * then follows map A through the position table. The light stream and the custom colour buffer
 * share one layout routine and differ only in brightness scaling. No state is kept apart from the
 * function-local static code array.
 */
#include "devices/protocol/keyboard_protocol.h"

#include <algorithm>

#include "devices/protocol/mouse_protocol.h"

namespace vantor {
namespace {

// Speed levels run 0-4, and the block stores them as 4 - level.
constexpr uint8_t kMaxSpeedLevel = 4;
// This byte of the read-back mirror is zeroed after every read, so the mirror never carries the
// device's value there.
constexpr size_t kClearedMirrorByte = 16;
constexpr uint16_t kUsageKeyDown = 0x0500;
constexpr uint16_t kUsageKeyUp = 0x0600;
constexpr uint16_t kUsageKeyRangeSize = 0x0100;
constexpr int kKeyDownState = 1;
constexpr int kKeyUpState = 2;

std::vector<uint8_t> LayOutThroughMapB(std::span<const LedColor> leds, const std::map<int, int>& mapB, bool scaled) {
  // The output has 3 bytes per element of map B, not per LED: LEDs the map does not place are
  // dropped, and positions that no LED fills stay zero.
  std::vector<uint8_t> out(3 * mapB.size(), 0);
  for (const auto& [led, position] : mapB) {
    // Map B's keys serve as LED indices into leds; a key past the span or with no position writes
    // nothing.
    if (led < 0 || static_cast<size_t>(led) >= leds.size() || position == kKeyboardAbsent) continue;
    const auto at = static_cast<size_t>(position) * 3;
    // A position past the buffer is skipped, e.g. with 104 elements position 104 gives at = 312,
    // and 312 + 3 > 312.
    if (position < 0 || at + 3 > out.size()) continue;
    const LedColor& c = leds[static_cast<size_t>(led)];
    const auto part = [&](uint8_t value) {
      // The component is multiplied by brightness as an int and shifted right by 8, e.g. 200 x 128
      // >> 8 = 100, and brightness 255 turns 200 into 199.
      return scaled ? static_cast<uint8_t>(value * c.brightness >> 8) : value;
    };
    out[at] = part(c.red);
    out[at + 1] = part(c.green);
    out[at + 2] = part(c.blue);
  }
  return out;
}

}  // namespace

const std::array<KeyFunctionCode, kKeyboardPageKeyCount>& KeyboardPageKeyFactoryCodes() {
  // Built once on the first call and returned by reference; the array index is the page key, so
  // the order must stay in page key order.
  static const std::array<KeyFunctionCode, kKeyboardPageKeyCount> codes = {{
      {0x20, 0x00, 0x29}, {0x20, 0x00, 0x3A}, {0x20, 0x00, 0x3B}, {0x20, 0x00, 0x3C}, {0x20, 0x00, 0x3D}, {0x20, 0x00, 0x3E},
      {0x20, 0x00, 0x3F}, {0x20, 0x00, 0x40}, {0x20, 0x00, 0x41}, {0x20, 0x00, 0x42}, {0x20, 0x00, 0x43}, {0x20, 0x00, 0x44},
      {0x20, 0x00, 0x45}, {0x20, 0x00, 0x46}, {0x20, 0x00, 0x47}, {0x20, 0x00, 0x48}, {0xA0, 0x1B, 0x00}, {0xA0, 0x24, 0x00},
      {0x20, 0x00, 0x00}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x35}, {0x20, 0x00, 0x1E}, {0x20, 0x00, 0x1F},
      {0x20, 0x00, 0x20}, {0x20, 0x00, 0x21}, {0x20, 0x00, 0x22}, {0x20, 0x00, 0x23}, {0x20, 0x00, 0x24}, {0x20, 0x00, 0x25},
      {0x20, 0x00, 0x26}, {0x20, 0x00, 0x27}, {0x20, 0x00, 0x2D}, {0x20, 0x00, 0x2E}, {0x20, 0x00, 0x2A}, {0x20, 0x00, 0x49},
      {0x20, 0x00, 0x4A}, {0x20, 0x00, 0x4B}, {0x20, 0x00, 0x53}, {0x20, 0x00, 0x54}, {0x20, 0x00, 0x55}, {0x20, 0x00, 0x56},
      {0x20, 0x00, 0x2B}, {0x20, 0x00, 0x14}, {0x20, 0x00, 0x1A}, {0x20, 0x00, 0x08}, {0x20, 0x00, 0x15}, {0x20, 0x00, 0x17},
      {0x20, 0x00, 0x1C}, {0x20, 0x00, 0x18}, {0x20, 0x00, 0x0C}, {0x20, 0x00, 0x12}, {0x20, 0x00, 0x13}, {0x20, 0x00, 0x2F},
      {0x20, 0x00, 0x30}, {0x20, 0x00, 0x31}, {0x20, 0x00, 0x4C}, {0x20, 0x00, 0x4D}, {0x20, 0x00, 0x4E}, {0x20, 0x00, 0x5F},
      {0x20, 0x00, 0x60}, {0x20, 0x00, 0x61}, {0x20, 0x00, 0x00}, {0x20, 0x00, 0x39}, {0x20, 0x00, 0x04}, {0x20, 0x00, 0x16},
      {0x20, 0x00, 0x07}, {0x20, 0x00, 0x09}, {0x20, 0x00, 0x0A}, {0x20, 0x00, 0x0B}, {0x20, 0x00, 0x0D}, {0x20, 0x00, 0x0E},
      {0x20, 0x00, 0x0F}, {0x20, 0x00, 0x33}, {0x20, 0x00, 0x34}, {0x20, 0x00, 0x28}, {0x20, 0x00, 0x5C}, {0x20, 0x00, 0x5D},
      {0x20, 0x00, 0x5E}, {0x20, 0x00, 0x8A}, {0x20, 0x00, 0x8B}, {0x20, 0x00, 0x90}, {0x20, 0x00, 0x91}, {0x20, 0x00, 0x88},
      {0x20, 0x02, 0x00}, {0x20, 0x00, 0x1D}, {0x20, 0x00, 0x1B}, {0x20, 0x00, 0x06}, {0x20, 0x00, 0x19}, {0x20, 0x00, 0x05},
      {0x20, 0x00, 0x11}, {0x20, 0x00, 0x10}, {0x20, 0x00, 0x36}, {0x20, 0x00, 0x37}, {0x20, 0x00, 0x38}, {0x20, 0x20, 0x00},
      {0x20, 0x00, 0x52}, {0x20, 0x00, 0x59}, {0x20, 0x00, 0x5A}, {0x20, 0x00, 0x5B}, {0x20, 0x00, 0x87}, {0x20, 0x00, 0x89},
      {0x20, 0x00, 0x64}, {0x20, 0x00, 0x85}, {0x20, 0x00, 0x00}, {0x20, 0x01, 0x00}, {0x20, 0x08, 0x00}, {0x20, 0x04, 0x00},
      {0x20, 0x00, 0x2C}, {0x20, 0x40, 0x00}, {0xA0, 0x01, 0x00}, {0x20, 0x00, 0x65}, {0x20, 0x10, 0x00}, {0x20, 0x00, 0x50},
      {0x20, 0x00, 0x51}, {0x20, 0x00, 0x4F}, {0x20, 0x00, 0x62}, {0x20, 0x00, 0x63}, {0x20, 0x00, 0x58}, {0x20, 0x00, 0x57},
      {0xD0, 0xA2, 0x01}, {0xD0, 0xA2, 0x02}, {0xD0, 0xA2, 0x03}, {0xD0, 0xA2, 0x04}, {0xD0, 0xA2, 0x05}, {0x20, 0x80, 0x00},
  }};
  return codes;
}

KeyboardSettingsBlock EncodeKeyboardSettings(const LightSetting& light, const KeyboardSystemSettings& system,
                                             uint8_t byte0) {
  KeyboardSettingsBlock block{};
  block[0] = byte0;
  // E.g. selectItem 30 goes out as 0, while 7 goes out as 7.
  block[1] = light.selectItem >= kFirstKeyboardProgramEffect ? 0 : light.selectItem;
  block[2] = light.light;
  // The keyboard keeps the speed inverted; a level beyond the slider's is sent as the fastest.
  block[3] = static_cast<uint8_t>(kMaxSpeedLevel - std::min(light.speed, kMaxSpeedLevel));
  // Byte 4 is written here but not read back by DecodeKeyboardSettings.
  block[4] = light.fx;
  block[5] = light.multiColor;
  block[6] = light.red;
  block[7] = light.green;
  block[8] = light.blue;
  // Bytes 9-17, 23 and 24 keep the zeros of the value-initialised block.
  block[18] = light.zzccLedMode;
  block[19] = static_cast<uint8_t>(system.wFlag);
  block[20] = static_cast<uint8_t>(system.key6Flag);
  block[21] = static_cast<uint8_t>(system.winFlag);
  block[22] = static_cast<uint8_t>(system.pollingRate);
  return block;
}

std::optional<KeyboardSettingsReadBack> DecodeKeyboardSettings(std::span<const uint8_t> block,
                                                               const LightSetting& currentLight,
                                                               const KeyboardSystemSettings& currentSystem) {
  // A longer block is accepted; only its first 25 bytes are used.
  if (block.size() < kKeyboardSettingsSize) return std::nullopt;
  KeyboardSettingsReadBack out;
  std::copy_n(block.begin(), kKeyboardSettingsSize, out.mirror.begin());
  out.mirror[kClearedMirrorByte] = 0;
  // Starting from the current values lets fields the block does not carry (byte 4's fx, the report
  // rate, repeat) keep what the page had.
  out.light = currentLight;
  // Taken as stored, so a program effect that was written as 0 reads back as effect 0.
  out.light.selectItem = block[1];
  out.light.light = block[2];
  // The inverse of the encoding: stored 0 reads as level 4, and stored 7 is cut to 4 and reads as
  // level 0.
  out.light.speed = static_cast<uint8_t>(kMaxSpeedLevel - std::min(block[3], kMaxSpeedLevel));
  out.light.multiColor = block[5];
  out.light.red = block[6];
  out.light.green = block[7];
  out.light.blue = block[8];
  out.light.zzccLedMode = block[18];
  out.system = currentSystem;
  out.system.wFlag = block[19];
  out.system.key6Flag = block[20];
  out.system.winFlag = block[21];
  return out;
}

KeyboardKeyMaps BuildKeyboardKeyMaps(std::span<const uint8_t> keyTable, std::span<const uint8_t> ledPositions,
                                     size_t entryCount) {
  // E.g. an entry count of 110 with a 312-byte table (104 entries) and 120 positions is cut to
  // 104, unless kMaxKeyTableEntries is lower still.
  entryCount = std::min({entryCount, keyTable.size() / 3, ledPositions.size(), kMaxKeyTableEntries});
  KeyboardKeyMaps maps;
  for (size_t i = 0; i < entryCount; ++i) {
    // Pre-filling both maps gives map B exactly one element per entry, which fixes the stream
    // length at 3 x entry count.
    maps.a[static_cast<int>(i)] = kKeyboardAbsent;
    maps.b[static_cast<int>(i)] = kKeyboardAbsent;
  }
  const auto& codes = KeyboardPageKeyFactoryCodes();
  for (size_t key = 0; key < kKeyboardPageKeyCount; ++key) {
    for (size_t entry = 0; entry < entryCount; ++entry) {
      const KeyFunctionCode found{keyTable[3 * entry], keyTable[3 * entry + 1], keyTable[3 * entry + 2]};
      // The break keeps the first match, so page keys sharing a code all point at the lowest entry
      // holding it. An unmatched page key below the entry count keeps kKeyboardAbsent, and one
      // from the entry count on gets no element at all.
      if (found == codes[key]) {
        maps.a[static_cast<int>(key)] = static_cast<int>(entry);
        break;
      }
    }
  }
  for (size_t key = 0; key < entryCount && key < kKeyboardPageKeyCount; ++key) {
    const int entry = maps.a[static_cast<int>(key)];
    if (entry == kKeyboardAbsent) continue;
    // The entry comes from the search above, so it is below the entry count and therefore within
    // ledPositions.
    const uint8_t position = ledPositions[static_cast<size_t>(entry)];
    // A position outside the stream would be written past the frame the keyboard is sent.
    maps.b[static_cast<int>(key)] = position < entryCount ? position : kKeyboardAbsent;
  }
  return maps;
}

std::vector<uint8_t> KeyboardEntryOfPageKey(const std::map<int, int>& mapA) {
  size_t size = kKeyboardPageKeyCount;
  // Sized to 126, or to one past the largest map key when that is larger.
  if (!mapA.empty()) size = std::max(size, static_cast<size_t>(std::max(0, mapA.rbegin()->first) + 1));
  std::vector<uint8_t> entries(size, kKeyboardAbsent);
  for (const auto& [key, entry] : mapA) {
    // Negative keys or entries are skipped, and an entry of 255 or more leaves the byte at 255,
    // e.g. {0:4, 5:255} gives byte 0 = 4 and byte 5 = 255.
    if (key >= 0 && entry >= 0 && entry < kKeyboardAbsent) entries[static_cast<size_t>(key)] = static_cast<uint8_t>(entry);
  }
  return entries;
}

std::optional<int> PageKeyOfEntry(const std::map<int, int>& mapA, int entry) {
  if (entry < 0 || entry >= kKeyboardAbsent) return std::nullopt;
  // The scan runs in page key order and returns the smallest key on that entry, e.g. an entry held
  // by keys 18, 19, 20, 62 and 104 returns 18.
  for (int key = 0; key < static_cast<int>(kKeyboardPageKeyCount); ++key) {
    const auto found = mapA.find(key);
    if (found != mapA.end() && found->second == entry) return key;
  }
  return std::nullopt;
}

std::vector<uint8_t> BuildKeyboardLightStream(std::span<const LedColor> leds, const std::map<int, int>& mapB) {
  // Scaled by each LED's brightness; BuildCustomColourBuffer below uses the same layout without
  // scaling.
  return LayOutThroughMapB(leds, mapB, true);
}

std::vector<uint8_t> BuildCustomColourBuffer(std::span<const LedColor> leds, const std::map<int, int>& mapB) {
  return LayOutThroughMapB(leds, mapB, false);
}

std::optional<KeyboardKeyUsage> DecodeKeyboardKeyUsage(uint16_t usage) {
  if (usage >= kUsageKeyDown && usage < kUsageKeyDown + kUsageKeyRangeSize) {
    // E.g. 0x0523 gives entry 0x23 with state 1, 0x0600 gives entry 0 with state 2, and 0x0700
    // gives nothing.
    return KeyboardKeyUsage{usage - kUsageKeyDown, kKeyDownState};
  }
  if (usage >= kUsageKeyUp && usage < kUsageKeyUp + kUsageKeyRangeSize) {
    return KeyboardKeyUsage{usage - kUsageKeyUp, kKeyUpState};
  }
  return std::nullopt;
}

}  // namespace vantor
