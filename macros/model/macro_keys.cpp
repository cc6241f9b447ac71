/*
 * Finds the keys that play a given macro, and renumbers a copy of a page's keys after a macro is
 * removed. Both macro key types count. A key is matched by comparing its b1 with the macro index.
 */
#include "macros/model/macro_keys.h"

#include <algorithm>

#include "keys_lighting/model/key_tables.h"

namespace vantor {
namespace {

bool IsMacroCode(const KeyFunctionCode& code) {
  return code.type == key_type::kMacro || code.type == key_type::kMacroCount;
}

}  // namespace

bool KeyUsesMacro(const KeyAssignment& key, int macroIndex) {
  return IsMacroCode(key.current) && key.current.b1 == macroIndex;
}

bool AnyKeyUsesMacro(std::span<const KeyAssignment> keys, int macroIndex) {
  return std::any_of(keys.begin(), keys.end(), [&](const KeyAssignment& key) { return KeyUsesMacro(key, macroIndex); });
}

// Works on a copy. Removing index 2 resets a key on 2 to its default, moves a key on 5 to 4, and
// leaves a key on 1 alone. Keys of other types are never touched.
KeysAfterMacroRemoval RenumberKeysForRemovedMacro(std::span<const KeyAssignment> keys, int removedIndex) {
  KeysAfterMacroRemoval result{std::vector<KeyAssignment>(keys.begin(), keys.end()), false};
  for (KeyAssignment& key : result.keys) {
    if (!IsMacroCode(key.current)) continue;
    if (key.current.b1 == removedIndex) {
      key.current = key.defaultCode;
      result.changed = true;
    } else if (key.current.b1 > removedIndex) {
      --key.current.b1;
      result.changed = true;
    }
  }
  return result;
}

}  // namespace vantor
