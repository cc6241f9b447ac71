#pragma once
// What removing a macro from the library does to a page's key list. Keys refer to a macro by its
// position in the library (b1 of a macro code), so removing one shifts every later macro down:
// keys that played the removed macro fall back to their default function, keys that played a
// later one follow it to its new position. The keyboard page and the mouse page both use this.

#include <span>
#include <vector>

#include "profiles/model/profile_records.h"

namespace vantor {

// Whether a key's current function plays macro index (either macro kind).
bool KeyUsesMacro(const KeyAssignment& key, int macroIndex);
bool AnyKeyUsesMacro(std::span<const KeyAssignment> keys, int macroIndex);

struct KeysAfterMacroRemoval {
  std::vector<KeyAssignment> keys;
  bool changed = false;  // some key changed: the page must store and send its key list
};
KeysAfterMacroRemoval RenumberKeysForRemovedMacro(std::span<const KeyAssignment> keys, int removedIndex);

}  // namespace vantor
