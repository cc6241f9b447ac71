#pragma once
// Where the program's files live. The application data folder is $XDG_DATA_HOME (default
// ~/.local/share) followed by the application name; each device kind has its user data folder
// below it, named by the kind's type name. The program folder holds the installation data
// (skin/, Font/, DefaultData/). Every folder path ends with '/', so that a file name can be
// appended directly.

#include <string>
#include <string_view>

namespace vantor {

inline constexpr const char* kApplicationName = "VANTOR T518 DRIVER GAMING MOUSE";
// Folder below <prefix>/share/ of an installed program.
inline constexpr const char* kInstallFolderName = "vantor-t518";

// $XDG_DATA_HOME when it is an absolute path (relative values are ignored, as the XDG rules
// say), else $HOME/.local/share; read afresh on every call. Ends with '/'.
std::string LocalDataHome();

// The application data folder; the ...Path form only names it, the other creates the missing
// levels first.
std::string ApplicationDataFolderPath();
std::string ApplicationDataFolder();

// The user data folder of a kind ("mouse", "keyboard", "MousePad", "HD"). UserDataFolder creates
// both levels below the local data home when they are missing, every time it is asked.
std::string UserDataFolderPath(std::string_view typeName);
std::string UserDataFolder(std::string_view typeName);

// The executable's folder when it holds skin/, else <prefix>/share/vantor-t518/ for an
// executable in <prefix>/bin. SetProgramFolder replaces the answer (tests, tools); an empty
// argument restores the search.
std::string ProgramFolder();
void SetProgramFolder(std::string folder);
// ProgramFolder() + "DefaultData/": installation data, only read.
std::string DefaultDataFolder();

// Whether a name read from a file may be used as a file name in a folder of ours: not empty,
// at most 200 bytes, no '/', '\\', "..", NUL or other control character.
bool IsPlainFileName(std::string_view name);

}  // namespace vantor
