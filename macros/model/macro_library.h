#pragma once
// The macro library file of a kind ("macro.config" for the mouse and the keyboard,
// "zentik_macro.config" for the mouse pad and the headset): its "MacroInfo" array lists the
// user's macros in the order keys refer to them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/model/macro_event.h"

namespace vantor {

// The library file name of a kind's type name ("mouse", "keyboard", "MousePad", "HD").
std::string_view MacroLibraryFileName(std::string_view typeName);

// Every "MacroName" of "MacroInfo", in array order (an entry without a text name reads as "");
// nothing when the file cannot be read or has no "MacroInfo" array.
std::optional<std::vector<std::string>> ReadMacroNames(const std::string& path);

// The events of every macro of the library libraryFileName in folder (a folder ending in '/'),
// in library order; each macro's file is its "Guid" + ".mac" beside the library. A macro without
// a text identifier, with one that is not a plain file name, or whose file is missing or
// unreadable has none. Nothing
// when the library cannot be read or has no "MacroInfo" array.
std::optional<std::vector<std::vector<MacroEvent>>> ReadMacroLibraryEvents(const std::string& folder,
                                                                           std::string_view libraryFileName);

}  // namespace vantor
