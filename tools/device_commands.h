#pragma once
// What vantorctl needs to work on devices as the program does, without any UI: the devices
// connected (bound as the device watcher binds them), key functions by their name, the report
// rates of the mouse's rate options, and a kind's selected profile opened as a device page opens
// it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keys_lighting/model/key_tables.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_list.h"
#include "transport/device_identity.h"
#include "transport/hid_backend.h"

namespace vantor {

// One connected device: the command interface of a bound kind.
struct ConnectedDevice {
  DeviceKind kind = DeviceKind::None;
  const ProfileKind* profileKind = nullptr;  // whose profiles it uses; null for kinds without
  std::string path;                          // the command interface
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  bool receiver = false;  // reached through a receiver: its channel runs in receiver mode
};

// Every present interface that the supported-device table (and, for simulated paths, its rows
// for simulated devices) binds as a command interface, in enumeration order; as the device
// watcher binds them, so a second device of a kind is left out while one is bound. Nothing when
// the interfaces cannot be listed.
std::optional<std::vector<ConnectedDevice>> FindConnectedDevices(const std::shared_ptr<HidBackend>& backend);

// The code tables a key function is chosen from, in the order `vantorctl keys` lists them.
struct KeyFunctionTable {
  const char* name;
  std::span<const KeyTableEntry> entries;
};
std::span<const KeyFunctionTable> KeyFunctionTables();
// The code of the first entry named nameKey (a language id such as "mouse_key_right"), compared
// exactly; nothing for an unknown name.
std::optional<KeyFunctionCode> FindKeyFunction(std::string_view nameKey);
// The name of the first entry whose code is code; "" when no table has it.
std::string KeyFunctionNameKey(const KeyFunctionCode& code);

// The rates the mouse's report rate options stand for, by index (125, 250, 500, 1000, 2000 Hz).
std::span<const int> ReportRatesHz();
std::optional<int> ReportRateIndexOfHz(int hz);

// The file name of the kind's light library in its user data folder.
inline const std::string kLightLibraryFileName = std::string(kUserLightLibraryName) + ".config";

// A kind's profiles as its device page keeps them: the list in the user data folder (made, with
// a first profile from the default document, when there is none yet) and the selected document.
class KindProfiles {
 public:
  explicit KindProfiles(const ProfileKind& kind);

  ProfileList& List() { return list_; }
  const ProfileList& List() const { return list_; }
  const ProfileKind& Kind() const { return kind_; }
  // Loads the selected profile into doc as the page loads it (a missing or unreadable file is
  // made again from the default document). False when no profile is selected.
  bool LoadSelected(CBasicProfiledata& doc) const;
  // The entry whose UUID is text, else the one whose name is text (ignoring case); -1 when none.
  int FindEntry(const std::string& text) const;

 private:
  const ProfileKind& kind_;
  ProfileList list_;
};

}  // namespace vantor
