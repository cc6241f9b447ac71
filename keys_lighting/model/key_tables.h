#pragma once
// What a key can be given: the code tables the key assignment panel chooses from, the keyboard
// table with its capture column (set-1 scan code and extended flag of each key), and the rule
// that turns a code into the text shown beside a key. Names are language text ids.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "profiles/model/profile_records.h"

namespace vantor {

// Type bytes of a key function code.
namespace key_type {
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kMouseButton = 0x10;
inline constexpr uint8_t kHorizontalScroll = 0x11;
inline constexpr uint8_t kVerticalScroll = 0x12;
inline constexpr uint8_t kDpiFunction = 0x13;
inline constexpr uint8_t kFireKey = 0x14;
inline constexpr uint8_t kDpiShift = 0x16;
inline constexpr uint8_t kKeyboardKey = 0x20;
inline constexpr uint8_t kEditShortcut = 0x22;
inline constexpr uint8_t kShowWindow = 0x23;
inline constexpr uint8_t kConsumer = 0x30;
inline constexpr uint8_t kSystem = 0x40;
inline constexpr uint8_t kMacro = 0x70;
inline constexpr uint8_t kMacroCount = 0x71;
inline constexpr uint8_t kRecoil = 0x72;
inline constexpr uint8_t kSpecial = 0xA0;
inline constexpr uint8_t kMKey = 0xD0;
}  // namespace key_type

// One entry of a code table: the identifier is the virtual-key code in the keyboard table and
// the entry's own index elsewhere.
struct KeyTableEntry {
  uint16_t id;
  KeyFunctionCode code;
  const char* nameKey;
};

// The capture column of the keyboard table's first 113 entries.
struct CaptureEntry {
  uint8_t scanCode;
  bool extended;
};

inline constexpr size_t kKeyboardTableSize = 141;
inline constexpr size_t kCaptureTableSize = 113;
inline constexpr size_t kModifierEntries = 8;  // entries 0-7: the modifiers alone, in bit order

std::span<const KeyTableEntry> MouseButtonTable();    // 5
std::span<const KeyTableEntry> DpiFunctionTable();    // 3
std::span<const KeyTableEntry> MediaTable();          // 18
std::span<const KeyTableEntry> SystemTable();         // 3
std::span<const KeyTableEntry> CombinationKeyTable(); // 11, left Ctrl + a key; named by their key
std::span<const KeyTableEntry> EditShortcutTable();   // 9
std::span<const KeyTableEntry> SpecialEntries();      // DPI shift, show window, smart key, off
std::span<const KeyTableEntry> KeyboardTable();       // 141
std::span<const CaptureEntry> CaptureTable();         // 113

// The keyboard-table index of a key reported with scan code and extended flag (first match),
// or nothing: such a press is ignored.
std::optional<size_t> FindCapturedKey(uint8_t scanCode, bool extended);

// The key assignment panel's function categories.
enum class KeyCategory : int {
  Default = 0,
  MouseButton = 1,
  HorizontalScroll = 2,
  VerticalScroll = 3,
  DpiFunction = 4,
  FireKey = 5,
  KeyboardKey = 6,
  Media = 7,
  System = 8,
  Macro = 9,
  Recoil = 10,
  CombinationKey = 11,
};

// Whose key list shows the name: the pages differ for recoil and M-key codes.
enum class KeyPage { Mouse, Keyboard };

// The text shown for a code: parts joined with "+", each a language text id or (macro names)
// a text of the user's; or a fixed literal for an unknown type; or nothing.
struct KeyFunctionName {
  struct Part {
    std::string text;
    bool isTextId = true;
  };
  std::vector<Part> parts;
  std::string literal;
  bool Empty() const { return parts.empty() && literal.empty(); }
};

// The literal shown for a type the tables do not know.
inline constexpr const char* kUnknownKeyFunctionText = "关闭";

KeyFunctionName NameOfKeyFunction(const KeyFunctionCode& code, KeyPage page,
                                  std::span<const std::string> macroNames);

// Macro assignments that name a macro the library no longer has fall back to the key's factory
// function. True when any entry changed.
bool RepairMacroAssignments(std::vector<KeyAssignment>& keys, size_t macroCount);

}  // namespace vantor
