#pragma once
// A small writer of initialisation files ("[section]" and "key=value" lines): one value set at a
// time, everything else in the file kept as it was, the file replaced atomically.

#include <string>
#include <string_view>

namespace vantor {

// Sets key in section of the file at path (created with its section when missing). Section and
// key compare without regard to ASCII case, as the system's own writer does. False when the
// file could not be written, or when a name holds a line break, '=' in a key or ']' in a section.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

// The value of key in section of the file at path (surrounding blanks removed), or fallback
// when the file, the section or the key is missing. The first section and key of those names
// count, compared as the writer compares them.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path);

}  // namespace vantor
