#include "devices/protocol/keyboard_protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantor {
namespace {

LightSetting Light() {
  LightSetting light;
  light.selectItem = 5;
  light.light = 3;
  light.speed = 1;
  light.fx = 1;
  light.multiColor = 1;
  light.red = 10;
  light.green = 20;
  light.blue = 30;
  light.reserved = {7, 8, 9};
  light.zzccLedMode = 2;
  return light;
}

KeyboardSystemSettings System() {
  KeyboardSystemSettings system;
  system.repeat = 20;
  system.repeatDelay = 3;
  system.key6Flag = 1;
  system.pollingRate = 2;
  system.wFlag = 1;
  system.winFlag = 1;
  return system;
}

TEST(KeyboardSettingsBlock, PlacesEachFieldAndNothingElse) {
  const KeyboardSettingsBlock block = EncodeKeyboardSettings(Light(), System(), 0);
  KeyboardSettingsBlock expected{};
  expected[1] = 5;
  expected[2] = 3;
  expected[3] = 3;  // speed 1 stored as 4 - 1
  expected[4] = 1;
  expected[5] = 1;
  expected[6] = 10;
  expected[7] = 20;
  expected[8] = 30;
  expected[18] = 2;
  expected[19] = 1;  // W
  expected[20] = 1;  // 6-key
  expected[21] = 1;  // Windows lock
  expected[22] = 2;  // report rate
  // The reserved light bytes, repeat and repeat delay are not part of the block.
  EXPECT_EQ(block, expected);
}

// Each rule of the block on its own: what a field is sent as.
TEST(KeyboardSettingsBlock, Rules) {
  struct Case {
    const char* name;
    std::function<void(LightSetting&, KeyboardSystemSettings&)> change;
    uint8_t byte0;
    size_t at;
    uint8_t sent;
  };
  const Case cases[] = {
      {"byte 0 as given", [](LightSetting&, KeyboardSystemSettings&) {}, 3, 0, 3},
      {"effect 24 is the keyboard's", [](LightSetting& l, KeyboardSystemSettings&) { l.selectItem = 24; }, 0, 1, 24},
      {"effect 25 is the program's", [](LightSetting& l, KeyboardSystemSettings&) { l.selectItem = 25; }, 0, 1, 0},
      {"effect 200 is the program's", [](LightSetting& l, KeyboardSystemSettings&) { l.selectItem = 200; }, 0, 1, 0},
      {"speed 0 is stored 4", [](LightSetting& l, KeyboardSystemSettings&) { l.speed = 0; }, 0, 3, 4},
      {"speed 4 is stored 0", [](LightSetting& l, KeyboardSystemSettings&) { l.speed = 4; }, 0, 3, 0},
      {"direction", [](LightSetting& l, KeyboardSystemSettings&) { l.fx = 0; }, 0, 4, 0},
      {"ZZCC mode", [](LightSetting& l, KeyboardSystemSettings&) { l.zzccLedMode = 9; }, 0, 18, 9},
      {"W flag", [](LightSetting&, KeyboardSystemSettings& s) { s.wFlag = 0; }, 0, 19, 0},
      {"6-key flag", [](LightSetting&, KeyboardSystemSettings& s) { s.key6Flag = 0; }, 0, 20, 0},
      {"Windows lock", [](LightSetting&, KeyboardSystemSettings& s) { s.winFlag = 0; }, 0, 21, 0},
      {"report rate", [](LightSetting&, KeyboardSystemSettings& s) { s.pollingRate = 3; }, 0, 22, 3},
  };
  for (const Case& c : cases) {
    LightSetting light = Light();
    KeyboardSystemSettings system = System();
    c.change(light, system);
    EXPECT_EQ(EncodeKeyboardSettings(light, system, c.byte0)[c.at], c.sent) << c.name;
  }
}

TEST(KeyboardSettingsBlock, ReadBackTakesOverAllButDirectionAndReportRate) {
  KeyboardSettingsBlock block{};
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0x40 + i);
  block[1] = 13;
  block[2] = 2;
  block[3] = 1;  // speed level 3
  block[4] = 0;  // direction: not taken over
  block[5] = 0;
  block[19] = 0;
  block[20] = 1;
  block[21] = 0;
  block[22] = 0;  // report rate: not taken over
  const std::optional<KeyboardSettingsReadBack> read = DecodeKeyboardSettings(block, Light(), System());
  ASSERT_TRUE(read);

  LightSetting light = Light();
  light.selectItem = 13;
  light.light = 2;
  light.speed = 3;
  light.multiColor = 0;
  light.red = block[6];
  light.green = block[7];
  light.blue = block[8];
  light.zzccLedMode = block[18];
  EXPECT_EQ(read->light, light);

  KeyboardSystemSettings system = System();
  system.wFlag = 0;
  system.key6Flag = 1;
  system.winFlag = 0;
  EXPECT_EQ(read->system, system);  // report rate, repeat and repeat delay as they were

  KeyboardSettingsBlock mirror = block;
  mirror[16] = 0;
  EXPECT_EQ(read->mirror, mirror);
}

TEST(KeyboardSettingsBlock, ReadBackRefusesShortBlocksAndKeepsSpeedALevel) {
  EXPECT_FALSE(DecodeKeyboardSettings(std::vector<uint8_t>(24, 0), Light(), System()));
  KeyboardSettingsBlock block{};
  block[3] = 9;  // no level: it is taken as the slowest
  EXPECT_EQ(DecodeKeyboardSettings(block, Light(), System())->light.speed, 0);
}

// --- Maps. ---

// A key table of entries entries, all holding a code no page key has, with codes placed where
// the case wants them.
struct Table {
  explicit Table(size_t entries) : bytes(3 * entries, 0x77), positions(entries, 0) {}
  void Put(size_t entry, const KeyFunctionCode& code, uint8_t position) {
    bytes[3 * entry] = code.type;
    bytes[3 * entry + 1] = code.b1;
    bytes[3 * entry + 2] = code.b2;
    positions[entry] = position;
  }
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> positions;
};

const KeyFunctionCode& Code(size_t key) { return KeyboardPageKeyFactoryCodes()[key]; }

TEST(KeyboardPageKeys, FactoryCodesFollowThePageKeyOrder) {
  struct Case {
    size_t key;
    KeyFunctionCode code;
  };
  for (const Case& c : {Case{0, {0x20, 0x00, 0x29}}, Case{16, {0xA0, 0x1B, 0x00}}, Case{84, {0x20, 0x02, 0x00}},
                        Case{110, {0xA0, 0x01, 0x00}}, Case{124, {0xD0, 0xA2, 0x05}}, Case{125, {0x20, 0x80, 0x00}}}) {
    EXPECT_EQ(Code(c.key), c.code) << c.key;
  }
  for (size_t key : {18u, 19u, 20u, 62u, 104u}) EXPECT_EQ(Code(key), (KeyFunctionCode{0x20, 0x00, 0x00})) << key;
}

TEST(KeyboardKeyMaps, EachPageKeyFindsTheFirstEntryOfItsCodeAndThatEntrysPosition) {
  Table table(130);
  table.Put(0, Code(5), 40);
  table.Put(3, Code(5), 41);   // a second entry of the same code is never found
  table.Put(126, Code(0), 7);  // entry 126 is a real entry on the keyboard
  table.Put(10, Code(18), 12);
  table.Put(129, Code(125), 3);
  const KeyboardKeyMaps maps = BuildKeyboardKeyMaps(table.bytes, table.positions, 130);

  EXPECT_EQ(maps.a.at(5), 0);
  EXPECT_EQ(maps.b.at(5), 40);
  EXPECT_EQ(maps.a.at(0), 126);
  EXPECT_EQ(maps.b.at(0), 7);
  // The five keys sharing 20 00 00 share its first entry.
  for (int key : {18, 19, 20, 62, 104}) {
    EXPECT_EQ(maps.a.at(key), 10) << key;
    EXPECT_EQ(maps.b.at(key), 12) << key;
  }
  EXPECT_EQ(maps.a.at(125), 129);
  EXPECT_EQ(maps.b.at(125), 3);
  EXPECT_EQ(maps.a.at(1), kKeyboardAbsent);
  EXPECT_EQ(maps.b.at(1), kKeyboardAbsent);
  // One element per entry: the stream is 3 x entries long.
  EXPECT_EQ(maps.a.size(), 130u);
  EXPECT_EQ(maps.b.size(), 130u);
}

// Map B covers only the page keys below the entry count: a key found beyond it has an entry but
// no stream position.
TEST(KeyboardKeyMaps, KeysFromTheEntryCountOnHaveNoStreamPosition) {
  Table table(100);
  table.Put(2, Code(110), 9);
  table.Put(4, Code(99), 8);
  const KeyboardKeyMaps maps = BuildKeyboardKeyMaps(table.bytes, table.positions, 100);
  EXPECT_EQ(maps.a.at(110), 2);
  EXPECT_EQ(maps.b.count(110), 0u);
  EXPECT_EQ(maps.a.at(99), 4);
  EXPECT_EQ(maps.b.at(99), 8);
  EXPECT_EQ(maps.a.count(111), 0u);  // neither found nor below the count
  EXPECT_EQ(maps.b.size(), 100u);
}

TEST(KeyboardKeyMaps, DeviceNumbersNeverReachBeyondTheirBuffers) {
  Table table(20);
  table.Put(1, Code(3), 20);  // a position past the 20-entry stream
  table.Put(2, Code(4), 19);
  // An entry count larger than the tables read is cut to them.
  const KeyboardKeyMaps maps = BuildKeyboardKeyMaps(table.bytes, table.positions, 200);
  EXPECT_EQ(maps.b.size(), 20u);
  EXPECT_EQ(maps.b.at(3), kKeyboardAbsent);
  EXPECT_EQ(maps.b.at(4), 19);
  // A position table shorter than the key table cuts the count too.
  const KeyboardKeyMaps shorter = BuildKeyboardKeyMaps(table.bytes, std::span(table.positions).first(2), 20);
  EXPECT_EQ(shorter.a.count(4), 0u);
  EXPECT_EQ(shorter.a.at(3), 1);
}

TEST(KeyboardKeyMaps, EntryOfPageKeyAndPageKeyOfEntry) {
  const std::map<int, int> a{{0, 255}, {1, 7}, {2, 7}, {3, 255}, {130, 5}};
  const std::vector<uint8_t> entries = KeyboardEntryOfPageKey(a);
  ASSERT_EQ(entries.size(), 131u);
  EXPECT_EQ(entries[1], 7);
  EXPECT_EQ(entries[0], 255);
  EXPECT_EQ(entries[50], 255);  // not in the map
  EXPECT_EQ(PageKeyOfEntry(a, 7), 1);  // the first of the keys on that entry
  EXPECT_EQ(PageKeyOfEntry(a, 5), std::nullopt);  // beyond the 126 page keys
  EXPECT_EQ(PageKeyOfEntry(a, 9), std::nullopt);
  // The absent mark is no entry: keys the keyboard does not have are never reported pressed.
  EXPECT_EQ(PageKeyOfEntry(a, 255), std::nullopt);
}

TEST(KeyboardLedBuffers, ColoursGoToTheirStreamPositionsScaledOrNot) {
  std::vector<LedColor> leds(126);
  leds[0] = {200, 100, 50, 128};
  leds[1] = {255, 255, 255, 255};
  leds[2] = {9, 9, 9, 255};  // no position
  leds[125] = {1, 2, 3, 255};  // beyond map B
  const std::map<int, int> b{{0, 2}, {1, 0}, {2, 255}, {3, 255}};
  EXPECT_EQ(BuildKeyboardLightStream(leds, b),
            (std::vector<uint8_t>{254, 254, 254, 0, 0, 0, 100, 50, 25, 0, 0, 0}));
  EXPECT_EQ(BuildCustomColourBuffer(leds, b),
            (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 200, 100, 50, 0, 0, 0}));
  EXPECT_TRUE(BuildKeyboardLightStream(leds, {}).empty());
}

TEST(KeyboardKeyUsages, PressAndReleaseRanges) {
  struct Case {
    uint16_t usage;
    std::optional<KeyboardKeyUsage> decoded;
  };
  const Case cases[] = {
      {0x0500, KeyboardKeyUsage{0, 1}},   {0x0542, KeyboardKeyUsage{0x42, 1}}, {0x05FF, KeyboardKeyUsage{255, 1}},
      {0x0600, KeyboardKeyUsage{0, 2}},   {0x06FF, KeyboardKeyUsage{255, 2}},  {0x0401, std::nullopt},
      {0x04FF, std::nullopt},             {0x0700, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeKeyboardKeyUsage(c.usage), c.decoded) << std::hex << c.usage;
}

}  // namespace
}  // namespace vantor
