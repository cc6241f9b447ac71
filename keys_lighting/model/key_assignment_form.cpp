/*
 * Translates between a key function code (type, b1, b2) and the key assignment form's control
 * states. ShowKeyFunction decodes a code into a KeyFormView, choosing one category by the code's
 * type and filling only that category's fields; BuildKeyFunction reads a KeyFormState back into a
 * code, keeping the current code wherever a selection is missing. Table categories are matched by
 * position in the shared key tables. The keyboard table's first kModifierEntries entries are
 * modifiers, which ModifierOptionOfEntry and ModifierBitsOfOption turn into options and bits.
 * CaptureKey gives the form's state for a key the user pressed.
 */
#include "keys_lighting/model/key_assignment_form.h"

#include <cctype>
#include <limits>
#include <span>

namespace vantor {
namespace {

using namespace key_type;

// The index of the table entry with the same code; nothing when none has it.
std::optional<int> IndexOfCode(std::span<const KeyTableEntry> table, const KeyFunctionCode& code) {
  // The first matching entry wins, so a code listed twice always shows the earlier entry.
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].code == code) return static_cast<int>(i);
  }
  return std::nullopt;
}

// The first keyboard-table entry from `first` on that carries no modifier and this usage.
const KeyTableEntry* KeyWithUsage(uint8_t usage, size_t first) {
  const std::span<const KeyTableEntry> keys = KeyboardTable();
  // Searching can start past the modifier entries, so a key's usage is not matched to one of them.
  for (size_t i = first; i < keys.size(); ++i) {
    if (keys[i].code.b1 == 0 && keys[i].code.b2 == usage) return &keys[i];
  }
  return nullptr;
}

void ShowKeyboardKey(const KeyFunctionCode& code, KeyFormView& view) {
  // b1 of 0 means no modifier, so the whole table is searched for the usage.
  if (code.b1 == 0) {
    view.modifierOption = 0;
    if (const KeyTableEntry* key = KeyWithUsage(code.b2, 0)) {
      view.keyTextId = key->nameKey;
    } else {
      // Nothing to show: the form starts from an empty keyboard key.
      view.modifierOption = -1;
      view.keyTextId = "";
      view.newCurrent = KeyFunctionCode{kKeyboardKey, 0, 0};
    }
    return;
  }
  // A single modifier bit names its option; several bits cannot be shown and count as none.
  view.modifierOption = 0;
  const std::span<const KeyTableEntry> keys = KeyboardTable();
  // Only an entry whose b1 equals the whole modifier byte matches, so a byte holding two bits
  // finds none and keeps option 0.
  for (size_t i = 0; i < kModifierEntries; ++i) {
    if (keys[i].code.b1 == code.b1) {
      view.modifierOption = ModifierOptionOfEntry(i);
      break;
    }
  }
  // An unknown usage leaves keyTextId unset, so the key text control keeps what it showed.
  if (const KeyTableEntry* key = KeyWithUsage(code.b2, kModifierEntries)) view.keyTextId = key->nameKey;
}

// A table entry at a drop-down selection; nothing without a selection in the table.
std::optional<KeyFunctionCode> EntryAt(std::span<const KeyTableEntry> table, int selection) {
  if (selection < 0 || static_cast<size_t>(selection) >= table.size()) return std::nullopt;
  return table[static_cast<size_t>(selection)].code;
}

uint8_t ScrollTiming(int delay, int speed) {
  // Delay takes the high nibble and speed the low one, e.g. delay 3 and speed 5 give 0x35; larger
  // values keep only their low four bits, so 17 acts as 1.
  return static_cast<uint8_t>((delay & 0x0F) << 4 | (speed & 0x0F));
}

}  // namespace

int ModifierOptionOfEntry(size_t entry) {
  const int n = static_cast<int>(entry) + 1;
  // Entries 0-3 give options 1-4, and entries 4-7 do too: entry 4 gives n = 5, so 0 + 1 = 1; entry
  // 7 gives n = 8, so 3 + 1 = 4.
  return n % kModifierOptionCount + n / kModifierOptionCount;
}

uint8_t ModifierBitsOfOption(int option) {
  if (option < 1 || option >= kModifierOptionCount) return 0;
  // Option 1 gives 0x01, 2 gives 0x02, 3 gives 0x04 and 4 gives 0x08; anything outside 1-4 gives
  // 0.
  return static_cast<uint8_t>(1u << (option - 1));
}

KeyFormView ShowKeyFunction(const KeyFunctionCode& code, const KeyFunctionCode& defaultCode, size_t macroEntries) {
  KeyFormView view;
  switch (code.type) {
    case kNone:
      view.category = 0;
      break;
    case kMouseButton:
      view.category = 1;
      view.mouseButton = IndexOfCode(MouseButtonTable(), code);
      break;
    case kHorizontalScroll:
      view.category = 2;
      // b1 packs delay in the high nibble and speed in the low one; b2 holds the count in its low
      // seven bits and the direction in bit 7, e.g. 0x83 is count 3, direction 1.
      view.swingDelay = code.b1 >> 4;
      view.swingSpeed = code.b1 & 0x0F;
      view.swingCount = code.b2 & 0x7F;
      view.swingDirection = (code.b2 & 0x80) ? 1 : 0;
      break;
    case kVerticalScroll:
      view.category = 3;
      view.wheelDelay = code.b1 >> 4;
      view.wheelSpeed = code.b1 & 0x0F;
      // Downward counts are stored negated, as a signed byte.
      if (code.b2 & 0x80) {
        // E.g. b2 0xFD gives 128 - 0x7D = 3 with direction 1, matching what BuildKeyFunction
        // writes for count 3.
        view.wheelCount = 128 - (code.b2 & 0x7F);
        view.wheelDirection = 1;
      } else {
        view.wheelCount = code.b2;
        view.wheelDirection = 0;
      }
      break;
    case kDpiFunction:
      view.category = 4;
      view.dpiFunction = IndexOfCode(DpiFunctionTable(), code);
      break;
    case kFireKey:
      view.category = 5;
      view.fireInterval = code.b1;
      view.fireCount = code.b2;
      break;
    case kKeyboardKey:
      // Only b1 above 0x80 counts as a combination key; b1 of exactly 0x80 is shown as a keyboard
      // key.
      if (code.b1 > 0x80) {
        view.category = 11;
        view.combinationKey = IndexOfCode(CombinationKeyTable(), code);
      } else {
        view.category = 6;
        ShowKeyboardKey(code, view);
      }
      break;
    case kConsumer:
      view.category = 7;
      view.media = IndexOfCode(MediaTable(), code);
      break;
    case kSystem:
      view.category = 8;
      view.system = IndexOfCode(SystemTable(), code);
      break;
    case kMacro:
    case kMacroCount: {
      view.category = 9;
      // A macro the list no longer has cannot be shown.
      const bool known = code.b1 < macroEntries;
      if (!known) {
        view.macro = -1;
        view.macroRepeat = -1;
        if (code.type == kMacroCount) view.macroCountShown = false;
      } else if (code.type == kMacro) {
        view.macro = code.b1;
        view.macroRepeat = code.b2;
        view.macroCountShown = false;
      } else {
        view.macro = code.b1;
        view.macroCountShown = true;
        view.macroCount = code.b2;
        view.macroRepeat = kRepeatCountEntry;
      }
      // This also covers a plain macro not in the list, whose branch above leaves the count field
      // unset.
      if (code.type == kMacro) view.macroCountShown = false;
      break;
    }
    case kRecoil:
      view.category = 10;
      view.recoil = code.b1;
      break;
    // Category 11 is shown without selecting any combination entry.
    case 0xB0:
      view.category = 11;
      break;
    default:
      view.category = -1;
      break;
  }
  // Checked last, so the fields decoded above stay set while category 0 is shown.
  if (code == defaultCode) view.category = 0;
  return view;
}

KeyFunctionCode BuildKeyFunction(const KeyFormState& state, const KeyFunctionCode& current,
                                 const KeyFunctionCode& defaultCode) {
  // A selection outside the table keeps the current code rather than building a partial one.
  auto fromTable = [&](std::span<const KeyTableEntry> table, int selection) {
    return EntryAt(table, selection).value_or(current);
  };
  switch (state.category) {
    case 0:
      return defaultCode;
    case 1:
      return fromTable(MouseButtonTable(), state.mouseButton);
    case 2: {
      uint8_t b2 = current.b2;
      // With direction -1 neither line runs and the current b2 is kept, whatever the count says.
      if (state.swingDirection == 1) b2 = static_cast<uint8_t>(state.swingCount | 0x80);
      if (state.swingDirection == 0) b2 = static_cast<uint8_t>(state.swingCount & 0x7F);
      return {kHorizontalScroll, ScrollTiming(state.swingDelay, state.swingSpeed), b2};
    }
    case 3: {
      uint8_t b2 = current.b2;
      // E.g. count 3 gives 125 | 0x80 = 0xFD, which ShowKeyFunction reads back as 3.
      if (state.wheelDirection == 1) b2 = static_cast<uint8_t>((128 - state.wheelCount) | 0x80);
      if (state.wheelDirection == 0) b2 = static_cast<uint8_t>(state.wheelCount & 0x7F);
      return {kVerticalScroll, ScrollTiming(state.wheelDelay, state.wheelSpeed), b2};
    }
    case 4:
      return fromTable(DpiFunctionTable(), state.dpiFunction);
    case 5:
      // Only the low byte survives, e.g. an interval of 300 becomes 44.
      return {kFireKey, static_cast<uint8_t>(state.fireInterval & 0xFF), static_cast<uint8_t>(state.fireCount & 0xFF)};
    case 6:
      return {kKeyboardKey, ModifierBitsOfOption(state.modifierOption),
              state.keyTextEmpty ? uint8_t{0} : current.b2};
    case 7:
      return fromTable(MediaTable(), state.media);
    case 8:
      return fromTable(SystemTable(), state.system);
    case 9: {
      const bool chosen = state.macro >= 0 && static_cast<size_t>(state.macro) < state.macroEntries;
      // A macro outside the list leaves the code as it was.
      if (!chosen) return current;
      const auto macro = static_cast<uint8_t>(state.macro);
      if (state.macroRepeat == kRepeatCountEntry) {
        return {kMacroCount, macro, static_cast<uint8_t>(state.macroCount & 0xFF)};
      }
      // Without a chosen mode the macro plays as mode 0.
      return {kMacro, macro, static_cast<uint8_t>(state.macroRepeat < 0 ? 0 : state.macroRepeat)};
    }
    case 10:
      // With no recoil selection the current code is kept.
      if (state.recoil < 0) return current;
      return {kRecoil, static_cast<uint8_t>(state.recoil), 0};
    case 11:
      return fromTable(CombinationKeyTable(), state.combinationKey);
    default:
      // An unknown category gives the factory code.
      return defaultCode;
  }
}

// Parsing stops at the first non-digit, so "  -12ab" gives -12 and "abc" gives 0. The clamp makes
// a huge negative number -2147483647, never INT_MIN.
int ParseEditNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // Very long numbers stop growing instead of overflowing.
    if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  }
  return static_cast<int>(negative ? -value : value);
}

std::optional<CapturedKeyForm> CaptureKey(size_t entry, int selectedOption) {
  const std::span<const KeyTableEntry> keys = KeyboardTable();
  // An entry outside either the capture range or the table gives nothing.
  if (entry >= kCaptureTableSize || entry >= keys.size()) return std::nullopt;
  const KeyTableEntry& key = keys[entry];
  CapturedKeyForm form;
  if (entry < kModifierEntries) {
    // A modifier alone: its own bit is kept (right Ctrl stays right Ctrl) until a key joins it.
    form.modifierOption = ModifierOptionOfEntry(entry);
    form.keyTextId = "";
    form.code = {kKeyboardKey, key.code.b1, 0};
    return form;
  }
  // Option -1 is shown as 0, and ModifierBitsOfOption turns it into no modifier bits.
  form.modifierOption = selectedOption < 0 ? 0 : selectedOption;
  form.keyTextId = key.nameKey;
  form.code = {kKeyboardKey, ModifierBitsOfOption(selectedOption), key.code.b2};
  return form;
}

}  // namespace vantor
