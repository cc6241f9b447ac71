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

}  // namespace vantor
