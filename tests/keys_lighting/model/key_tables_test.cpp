/*
 * Checks the program's key tables against independent references. Each keyboard entry's HID usage
 * is matched to its set 1 make code, and through that to the capture table's scan code and
 * extended flag; listed entries are also matched to their virtual-key ids. Other tests pin the
 * modifier order, the uniqueness of usages, the lookup of scan codes, and how NameOfKeyFunction
 * turns codes into text ids, macro names or literals on each page. A last test covers
 * RepairMacroAssignments resetting keys whose macro index is past the library.
 */
#include "keys_lighting/model/key_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

namespace vantor {
namespace {

// Reference: the USB HID usage (keyboard/keypad page) to PC scan code set 1 translation that
// the HID usage tables and the PS/2 translation table document, written as the make bytes.
// Independent of the program's table: keyed by usage, make codes as text.
const std::map<uint8_t, std::string> kUsageToSet1Make = {
    {0x04, "1E"}, {0x05, "30"}, {0x06, "2E"}, {0x07, "20"}, {0x08, "12"}, {0x09, "21"},
    {0x0A, "22"}, {0x0B, "23"}, {0x0C, "17"}, {0x0D, "24"}, {0x0E, "25"}, {0x0F, "26"},
    {0x10, "32"}, {0x11, "31"}, {0x12, "18"}, {0x13, "19"}, {0x14, "10"}, {0x15, "13"},
    {0x16, "1F"}, {0x17, "14"}, {0x18, "16"}, {0x19, "2F"}, {0x1A, "11"}, {0x1B, "2D"},
    {0x1C, "15"}, {0x1D, "2C"}, {0x1E, "02"}, {0x1F, "03"}, {0x20, "04"}, {0x21, "05"},
    {0x22, "06"}, {0x23, "07"}, {0x24, "08"}, {0x25, "09"}, {0x26, "0A"}, {0x27, "0B"},
    {0x28, "1C"}, {0x29, "01"}, {0x2A, "0E"}, {0x2B, "0F"}, {0x2C, "39"}, {0x2D, "0C"},
    {0x2E, "0D"}, {0x2F, "1A"}, {0x30, "1B"}, {0x31, "2B"}, {0x33, "27"}, {0x34, "28"},
    {0x35, "29"}, {0x36, "33"}, {0x37, "34"}, {0x38, "35"}, {0x39, "3A"}, {0x3A, "3B"},
    {0x3B, "3C"}, {0x3C, "3D"}, {0x3D, "3E"}, {0x3E, "3F"}, {0x3F, "40"}, {0x40, "41"},
    {0x41, "42"}, {0x42, "43"}, {0x43, "44"}, {0x44, "57"}, {0x45, "58"}, {0x46, "E0 37"},
    {0x47, "46"}, {0x48, "E1 1D 45"}, {0x49, "E0 52"}, {0x4A, "E0 47"}, {0x4B, "E0 49"},
    {0x4C, "E0 53"}, {0x4D, "E0 4F"}, {0x4E, "E0 51"}, {0x4F, "E0 4D"}, {0x50, "E0 4B"},
    {0x51, "E0 50"}, {0x52, "E0 48"}, {0x53, "45"}, {0x54, "E0 35"}, {0x55, "37"},
    {0x56, "4A"}, {0x57, "4E"}, {0x58, "E0 1C"}, {0x59, "4F"}, {0x5A, "50"}, {0x5B, "51"},
    {0x5C, "4B"}, {0x5D, "4C"}, {0x5E, "4D"}, {0x5F, "47"}, {0x60, "48"}, {0x61, "49"},
    {0x62, "52"}, {0x63, "53"}, {0x64, "56"}, {0x65, "E0 5D"}, {0x85, "7E"}, {0x87, "73"},
    {0x88, "70"}, {0x89, "7D"}, {0x8A, "79"}, {0x8B, "7B"}, {0x90, "F2"}, {0x91, "F1"},
};

// Windows virtual-key codes as the system documents them, by key.
const std::map<std::string, uint16_t> kVirtualKeys = {
    {"keyboard_key_A", 0x41}, {"keyboard_key_Z", 0x5A}, {"keyboard_key_0", 0x30},
    {"keyboard_key_9", 0x39}, {"keyboard_key_Enter", 0x0D}, {"keyboard_key_Esc", 0x1B},
    {"keyboard_key_BackSpace", 0x08}, {"keyboard_key_Tab", 0x09}, {"keyboard_key_Space", 0x20},
    {"keyboard_key_-", 0xBD}, {"keyboard_key_=", 0xBB}, {"keyboard_key_[", 0xDB},
    {"keyboard_key_]", 0xDD}, {"keyboard_key_xiegang", 0xDC}, {"keyboard_key_;", 0xBA},
    {"keyboard_key_'", 0xDE}, {"keyboard_key_`", 0xC0}, {"keyboard_key_<", 0xBC},
    {"keyboard_key_.", 0xBE}, {"keyboard_key_/", 0xBF}, {"keyboard_key_Caplk", 0x14},
    {"keyboard_key_F1", 0x70}, {"keyboard_key_F12", 0x7B}, {"keyboard_key_Scroll Lock", 0x91},
    {"keyboard_key_Insert", 0x2D}, {"keyboard_key_Home", 0x24}, {"keyboard_key_Page Up", 0x21},
    {"keyboard_key_Delete", 0x2E}, {"keyboard_key_End", 0x23}, {"keyboard_key_Page Down", 0x22},
    {"keyboard_key_Right", 0x27}, {"keyboard_key_Left", 0x25}, {"keyboard_key_Down", 0x28},
    {"keyboard_key_Up", 0x26}, {"keyboard_key_Num /", 0x6F}, {"keyboard_key_Num *", 0x6A},
    {"keyboard_key_Num -", 0x6D}, {"keyboard_key_Num +", 0x6B}, {"keyboard_key_Num 0", 0x60},
    {"keyboard_key_Num 9", 0x69}, {"keyboard_key_Decimal", 0x6E}, {"keyboard_key_LShift", 0xA0},
    {"keyboard_key_RAlt", 0xA5}, {"keyboard_key_RWin", 0x5C},
};

TEST(KeyboardTable, KeysAgreeWithTheHidUsageTablesAndSetOneScanCodes) {
  const auto table = KeyboardTable();
  const auto capture = CaptureTable();
  // Both sizes are asserted first because the loop below indexes the two tables in step.
  ASSERT_EQ(table.size(), kKeyboardTableSize);
  ASSERT_EQ(capture.size(), kCaptureTableSize);
  // Starts after the modifier rows, which carry bits in b1 and no usage, and stops at the capture
  // table's end.
  for (size_t i = kModifierEntries; i < kCaptureTableSize; ++i) {
    const KeyTableEntry& entry = table[i];
    ASSERT_EQ(entry.code.type, 0x20) << entry.nameKey;
    auto reference = kUsageToSet1Make.find(entry.code.b2);
    ASSERT_NE(reference, kUsageToSet1Make.end()) << entry.nameKey;
    std::istringstream make(reference->second);
    std::vector<int> bytes;
    // Splits the make text on spaces and parses each part as hex, so "E0 1C" gives {0xE0, 0x1C}.
    for (std::string byte; make >> byte;) bytes.push_back(std::stoi(byte, nullptr, 16));
    if (bytes[0] == 0xE1) {  // Pause: the hook reports it as 0x45 without the extended flag
      EXPECT_EQ(capture[i].scanCode, 0x45);
      EXPECT_FALSE(capture[i].extended);
      continue;
    }
    if (entry.code.b2 == 0x90 || entry.code.b2 == 0x91) {
      // The Korean keys have no make code with a release; the hook reports 0x72 and 0x71.
      EXPECT_EQ(capture[i].scanCode, entry.code.b2 == 0x90 ? 0x72 : 0x71);
      continue;
    }
    // An E0 prefix marks an extended key; the last byte is the scan code, so keypad Enter's "E0
    // 1C" expects scan 0x1C, extended.
    const bool extended = bytes[0] == 0xE0;
    EXPECT_EQ(capture[i].scanCode, bytes.back()) << entry.nameKey;
    // Num Lock reaches the low-level hook with the extended flag, unlike its make code.
    EXPECT_EQ(capture[i].extended, extended || entry.code.b2 == 0x53) << entry.nameKey;
  }
  // Only names listed in the virtual-key map are checked; every other entry is skipped.
  for (const KeyTableEntry& entry : table) {
    auto vk = kVirtualKeys.find(entry.nameKey);
    if (vk != kVirtualKeys.end()) {
      EXPECT_EQ(entry.id, vk->second) << entry.nameKey;
    }
  }
}

TEST(KeyboardTable, ModifiersComeInBitOrderAndEveryUsageOnce) {
  const auto table = KeyboardTable();
  for (size_t i = 0; i < kModifierEntries; ++i) {
    // Entry i has b1 equal to 1 << i, so the eight modifiers run 0x01 through 0x80 in order.
    EXPECT_EQ(table[i].code, (KeyFunctionCode{0x20, static_cast<uint8_t>(1u << i), 0}));
  }
  std::set<uint8_t> usages;
  for (size_t i = kModifierEntries; i < kCaptureTableSize; ++i) {
    // insert returns false as its second value for a usage already seen, which flags the
    // duplicate.
    EXPECT_TRUE(usages.insert(table[i].code.b2).second) << table[i].nameKey;
  }
  EXPECT_EQ(usages.count(0x32), 0u);  // the non-US hash key is not in the table
  // Fixed indices pin two entries that lie past the capture rows.
  EXPECT_EQ(table[114].code, (KeyFunctionCode{0x30, 0x23, 0x02}));
  EXPECT_EQ(table[140].code, (KeyFunctionCode{0xA0, 0x1B, 0x00}));
}

TEST(CapturedKeys, ScanCodeAndExtendedFlagPickTheEntry) {
  // The same scan code picks different entries by the extended flag; an unknown scan such as 0x7F
  // finds nothing.
  struct { uint8_t scan; bool extended; std::optional<size_t> entry; } cases[] = {
      {0x1D, false, 0},   // left Ctrl
      {0x1D, true, 4},    // right Ctrl
      {0x1C, false, 44},  // Enter
      {0x1C, true, 91},   // keypad Enter
      {0x45, false, 75},  // Pause
      {0x45, true, 86},   // Num Lock
      {0x7F, false, std::nullopt},
  };
  for (auto c : cases) EXPECT_EQ(FindCapturedKey(c.scan, c.extended), c.entry) << int{c.scan};
}

// Flattens a name for comparison: a literal is prefixed with "!", parts are joined with "+", and
// parts that are not text ids, such as macro names, end with "*"; a name with neither gives an
// empty string.
std::string Show(const KeyFunctionCode& code, KeyPage page = KeyPage::Mouse,
                 std::vector<std::string> macros = {}) {
  const KeyFunctionName name = NameOfKeyFunction(code, page, macros);
  if (!name.literal.empty()) return "!" + name.literal;
  std::string text;
  for (const auto& part : name.parts) text += (text.empty() ? "" : "+") + part.text + (part.isTextId ? "" : "*");
  return text;
}

TEST(KeyFunctionNames, FollowTheTypeRules) {
  // The page matters: recoil 0x72 has a name on the Mouse page but falls back to the literal on
  // the Keyboard page, and 0xD0 does the reverse; two modifier bits name the key alone.
  struct { KeyFunctionCode code; KeyPage page; std::string shown; } cases[] = {
      {{0x20, 0x01, 0x06}, KeyPage::Mouse, "keyboard_key_LCtrl+keyboard_key_C"},
      {{0x20, 0x00, 0x06}, KeyPage::Mouse, "keyboard_key_C"},
      {{0x20, 0x03, 0x06}, KeyPage::Mouse, "keyboard_key_C"},  // two modifiers: the key alone
      {{0x00, 0x00, 0x00}, KeyPage::Mouse, "close_text"},
      {{0x99, 0x00, 0x00}, KeyPage::Mouse, "!关闭"},
      {{0x15, 0x00, 0x00}, KeyPage::Mouse, ""},
      {{0x10, 0x04, 0x00}, KeyPage::Mouse, "mouse_key_middle"},
      {{0x10, 0x40, 0x00}, KeyPage::Mouse, ""},  // no such button
      {{0x12, 0x21, 0x85}, KeyPage::Mouse, "mouse_key_down_Swing"},
      {{0x11, 0x00, 0x05}, KeyPage::Mouse, "mouse_key_left_Swing"},
      {{0x13, 0x03, 0x00}, KeyPage::Mouse, "mouse_key_DPI_loop"},
      {{0x30, 0xE9, 0x00}, KeyPage::Mouse, "media_vol_add"},
      {{0x40, 0x02, 0x00}, KeyPage::Mouse, "system_sleep"},
      {{0x22, 0x00, 0x07}, KeyPage::Mouse, "custem_save"},
      {{0x72, 0x02, 0x00}, KeyPage::Mouse, "gun_3_txt"},
      {{0x72, 0x02, 0x00}, KeyPage::Keyboard, "!关闭"},
      {{0xA0, 0x1B, 0x00}, KeyPage::Mouse, "keyboard_key_GM"},
      {{0xA0, 0x02, 0x00}, KeyPage::Mouse, "mouse_key_smart_key"},
      {{0xD0, 0xA2, 0x03}, KeyPage::Keyboard, "keyboard_key_M3"},
      {{0xD0, 0xA2, 0x03}, KeyPage::Mouse, "!关闭"},
  };
  for (const auto& c : cases) {
    // Streams the bytes as ints so they print as numbers.
    EXPECT_EQ(Show(c.code, c.page), c.shown) << int{c.code.type} << " " << int{c.code.b1} << " " << int{c.code.b2};
  }
}

TEST(KeyFunctionNames, MacroCodesShowTheMacrosOwnName) {
  // Index 1 names the second macro, and the "*" marks it as user text rather than a text id.
  EXPECT_EQ(Show({0x70, 1, 0}, KeyPage::Mouse, {"first", "second"}), "second*");
  // Index 2 of two macros is out of range, so nothing is named.
  EXPECT_EQ(Show({0x71, 2, 5}, KeyPage::Mouse, {"first", "second"}), "");  // beyond the list
  // With no macros, even index 0 names nothing.
  EXPECT_EQ(Show({0x70, 0, 0}), "");
}

TEST(KeyAssignmentRepair, MacroKeysNamingAMissingMacroFallBackToTheFactoryFunction) {
  struct Case {
    KeyFunctionCode current;
    size_t macros;
    bool repaired;
  };
  // The factory code each repaired key falls back to.
  const KeyFunctionCode factory{0x10, 0x01, 0x00};
  // Repair happens when the index is at or past the macro count: index 2 of two is repaired, index
  // 1 of two is kept, and type 0x10 is left alone whatever its b1.
  const Case cases[] = {
      {{0x70, 2, 0}, 2, true},   // macro 2 of two
      {{0x71, 5, 1}, 3, true},   // repeated macro beyond the list
      {{0x70, 1, 0}, 2, false},  // still there
      {{0x70, 0, 0}, 0, true},   // empty library
      {{0x10, 9, 0}, 0, false},  // not a macro
  };
  for (const Case& c : cases) {
    // Each case checks a single assignment, with the code under test as current and the factory
    // code alongside it.
    std::vector<KeyAssignment> keys{{0, c.current, 0, factory}};
    EXPECT_EQ(RepairMacroAssignments(keys, c.macros), c.repaired);
    // A repaired key takes the factory code; any other key keeps its current code.
    EXPECT_EQ(keys[0].current, c.repaired ? factory : c.current);
  }
}

}  // namespace
}  // namespace vantor
