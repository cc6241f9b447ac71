#pragma once
// The keyboard's payloads, byte for byte: the 25-byte settings block, the factory codes by which
// the page finds its 126 keys in the device key table, the two maps built from the key table and
// the LED position table (page key -> key table entry, page key -> LED stream position), the LED
// stream and custom colour buffers laid out through those maps, and the key usages of the event
// channel. Pure functions, UI-free; the key table and macro images are the mouse's
// (mouse_protocol.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "devices/lighting/led_color.h"
#include "profiles/model/profile_records.h"

namespace vantor {

inline constexpr size_t kKeyboardSettingsSize = 25;
inline constexpr size_t kKeyboardPageKeyCount = 126;
// The maps' mark for a page key the device does not have (and an LED without a stream position).
inline constexpr int kKeyboardAbsent = 255;
// Effects from this number on are the program's own (custom sequences); the keyboard is told 0.
inline constexpr uint8_t kFirstKeyboardProgramEffect = 25;
// The effect whose colours are the per-key custom colour groups.
inline constexpr uint8_t kKeyboardCustomColourEffect = 8;

// The factory code of each page key, in page key order. Keys 18, 19, 20, 62 and 104 share
// 20 00 00 and so all find the first entry holding it.
const std::array<KeyFunctionCode, kKeyboardPageKeyCount>& KeyboardPageKeyFactoryCodes();

using KeyboardSettingsBlock = std::array<uint8_t, kKeyboardSettingsSize>;

// The block written at profile index x 25: byte 0 as given, the lighting (effect 25 and above
// as 0, speed stored 4 - level, direction in byte 4), ZZCC mode in byte 18, the flags W, 6-key and
// Windows lock in 19-21 and the report rate index in 22. Repeat and repeat delay are not in it.
KeyboardSettingsBlock EncodeKeyboardSettings(const LightSetting& light, const KeyboardSystemSettings& system,
                                             uint8_t byte0);

// What a block read back from the keyboard changes: the lighting (not the direction), the ZZCC
// mode and the three flags. The report rate, repeat and repeat delay stay as they were. The mirror
// is the block as read with byte 16 cleared.
struct KeyboardSettingsReadBack {
  LightSetting light;
  KeyboardSystemSettings system;
  KeyboardSettingsBlock mirror{};
};
// Nothing for a block shorter than 25 bytes. A stored speed above 4 reads as level 0.
std::optional<KeyboardSettingsReadBack> DecodeKeyboardSettings(std::span<const uint8_t> block,
                                                               const LightSetting& currentLight,
                                                               const KeyboardSystemSettings& currentSystem);

// Map A (page key -> key table entry) and map B (page key -> LED stream position), as the ready
// sequence builds them:
// - every index below the entry count starts at kKeyboardAbsent in both maps;
// - page key j (0-125) takes the first entry holding its factory code in map A;
// - page key l below the entry count with an entry in map A takes that entry's LED position in
//   map B. Page keys from the entry count on have no stream position, whatever map A says.
// Map B thus has one element per entry and the LED stream is 3 x entry count bytes. A position
// that lies outside the stream (entry count or more) is taken as no position. The entry count is
// cut to what the key table and the position table hold.
struct KeyboardKeyMaps {
  std::map<int, int> a;
  std::map<int, int> b;
};
KeyboardKeyMaps BuildKeyboardKeyMaps(std::span<const uint8_t> keyTable, std::span<const uint8_t> ledPositions,
                                     size_t entryCount);

// Map A as the key table writer takes it: one byte per page key (at least 126), kKeyboardAbsent
// where the map has none.
std::vector<uint8_t> KeyboardEntryOfPageKey(const std::map<int, int>& mapA);

// The first page key (0-125) that map A places on entry; entry kKeyboardAbsent is no entry and
// belongs to no key.
std::optional<int> PageKeyOfEntry(const std::map<int, int>& mapA, int entry);

// The LED stream through map B: 3 x (elements of map B) bytes; LED i's colour, each component
// scaled by the LED's brightness (c x brightness >> 8), at 3 x B[i] when B[i] is a position.
std::vector<uint8_t> BuildKeyboardLightStream(std::span<const LedColor> leds, const std::map<int, int>& mapB);
// A custom colour group laid out the same way, the colours as they are (not scaled).
std::vector<uint8_t> BuildCustomColourBuffer(std::span<const LedColor> leds, const std::map<int, int>& mapB);

// A key of the keyboard went down (state 1, usages 0x0500-0x05FF) or up (state 2, 0x0600-0x06FF);
// entry = the low byte, an index of the device key table. Nothing for any other usage.
struct KeyboardKeyUsage {
  int entry = 0;
  int state = 0;
  bool operator==(const KeyboardKeyUsage&) const = default;
};
std::optional<KeyboardKeyUsage> DecodeKeyboardKeyUsage(uint16_t usage);

}  // namespace vantor
