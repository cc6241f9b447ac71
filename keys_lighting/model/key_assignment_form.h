#pragma once
// The key assignment panel's form without its controls: which category and which control
// states show a key function code, which code the controls' states make, and what a captured
// key does to them. The panel only moves these values in and out of its controls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "keys_lighting/model/key_tables.h"
#include "profiles/model/profile_records.h"

namespace vantor {

// The macro repeat drop-down's entry that asks for a repeat count.
inline constexpr int kRepeatCountEntry = 4;
// The modifier options: 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win.
inline constexpr int kModifierOptionCount = 5;

// What showing a code sets. A field left empty leaves its control as it was; -1 in a
// selection clears it.
struct KeyFormView {
  int category = -1;  // -1: no category, the editing area is hidden
  std::optional<int> mouseButton;
  std::optional<int> swingDirection;
  std::optional<int> swingCount, swingDelay, swingSpeed;
  std::optional<int> wheelDirection;
  std::optional<int> wheelCount, wheelDelay, wheelSpeed;
  std::optional<int> dpiFunction;
  std::optional<int> fireInterval, fireCount;
  std::optional<int> modifierOption;
  std::optional<std::string> keyTextId;  // "" clears the key text
  std::optional<int> media;
  std::optional<int> system;
  std::optional<int> macro;
  std::optional<int> macroRepeat;
  std::optional<bool> macroCountShown;
  std::optional<int> macroCount;
  std::optional<int> recoil;
  std::optional<int> combinationKey;
  // Set when showing the code replaces the stored current code.
  std::optional<KeyFunctionCode> newCurrent;
};

// Decodes code for the panel; a code equal to defaultCode shows category 0. macroEntries is the
// number of entries in the macro drop-down.
KeyFormView ShowKeyFunction(const KeyFunctionCode& code, const KeyFunctionCode& defaultCode, size_t macroEntries);

// The controls' states as the encoder reads them; selections are -1 when nothing is selected,
// numbers as parsed from their edits.
struct KeyFormState {
  int category = -1;
  int mouseButton = -1;
  int swingDirection = -1;
  int swingCount = 0, swingDelay = 0, swingSpeed = 0;
  int wheelDirection = -1;
  int wheelCount = 0, wheelDelay = 0, wheelSpeed = 0;
  int dpiFunction = -1;
  int fireInterval = 0, fireCount = 0;
  int modifierOption = -1;
  bool keyTextEmpty = true;
  int media = -1;
  int system = -1;
  int macro = -1;
  int macroRepeat = -1;
  int macroCount = 0;
  size_t macroEntries = 0;
  int recoil = -1;
  int combinationKey = -1;
};

// Encodes the controls' states into a code; current is the stored current code (it supplies
// the captured key and what a half-filled form keeps), defaultCode the key's factory code.
KeyFunctionCode BuildKeyFunction(const KeyFormState& state, const KeyFunctionCode& current,
                                 const KeyFunctionCode& defaultCode);

// A number typed into an edit: leading blanks, an optional sign and the digits that follow;
// anything else (or nothing) counts as 0.
int ParseEditNumber(std::string_view text);

// The modifier option that shows modifier entry i (0-7) of the keyboard table: left and right
// of one modifier share an option.
int ModifierOptionOfEntry(size_t entry);
// The modifier bits an option stands for (the left-hand modifier); 0 for option 0 or none.
uint8_t ModifierBitsOfOption(int option);

// A key captured for the panel: entry of the keyboard table, and the modifier option selected
// at the time (-1 none). A modifier key alone selects its option and clears the key text; any
// other key keeps the selected option (option 0 when none) and shows the key's name.
struct CapturedKeyForm {
  int modifierOption = 0;
  std::string keyTextId;  // "" clears the key text
  KeyFunctionCode code;
};
std::optional<CapturedKeyForm> CaptureKey(size_t entry, int selectedOption);

}  // namespace vantor
