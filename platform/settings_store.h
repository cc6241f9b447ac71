#pragma once
// The per-user settings store that stands where the system registry would: keys holding named
// values, kept in one JSON file ($XDG_CONFIG_HOME/<application name>/registry.json). A key is
// created once (as an installer would, at first start); after that the program only opens it,
// and a value is written only into a key that exists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantor {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; ends with '/'.
std::string ConfigHome();
// ConfigHome() + application name + "/registry.json".
std::string DefaultSettingsFile();

class SettingsStore {
 public:
  explicit SettingsStore(std::string file = DefaultSettingsFile());

  const std::string& File() const { return file_; }
  bool KeyExists(std::string_view key) const;
  // Creates the key (and the file and its folder) when missing. True when the key exists after.
  bool CreateKey(std::string_view key);
  // The value when the key and the value exist and the value is a number that fits 32 bits.
  std::optional<uint32_t> QueryDword(std::string_view key, std::string_view name) const;
  // Writes the value into an existing key; false (nothing written) when the key is missing or the
  // file cannot be written.
  bool SetDword(std::string_view key, std::string_view name, uint32_t value);

 private:
  std::string file_;
};

// The key under which the program keeps its settings: "SOFTWARE\" + application name.
std::string ApplicationSettingsKey();

}  // namespace vantor
