#pragma once
// The macro library file of a kind ("macro.config" for the mouse and the keyboard,
// "zentik_macro.config" for the mouse pad and the headset): its "MacroInfo" array lists the
// user's macros in the order keys refer to them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The library file name of a kind's type name ("mouse", "keyboard", "MousePad", "HD").
std::string_view MacroLibraryFileName(std::string_view typeName);

// Every "MacroName" of "MacroInfo", in array order (an entry without a text name reads as "");
// nothing when the file cannot be read or has no "MacroInfo" array.
std::optional<std::vector<std::string>> ReadMacroNames(const std::string& path);

}  // namespace vantor
