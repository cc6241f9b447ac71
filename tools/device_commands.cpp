/*
 * Gives vantorctl the program's view of devices and profiles without any UI. FindConnectedDevices
 * walks the HID paths with one HidDevice while a second opens each candidate briefly to read its
 * identity. That identity is then bound against a shared list of supported-device entries, and
 * only command interfaces are reported. The key function tables and report rates are fixed static
 * arrays searched in order, and KindProfiles points a profile list and its documents at the kind's
 * user and default data folders.
 */
#include "tools/device_commands.h"

#include <algorithm>
#include <cctype>

#include "base/folders.h"
#include "transport/hid_device.h"

namespace vantor {

std::optional<std::vector<ConnectedDevice>> FindConnectedDevices(const std::shared_ptr<HidBackend>& backend) {
  HidDevice enumerator(backend);
  // Enumeration failure yields nothing, which differs from an empty list when interfaces exist but
  // none bind.
  if (!enumerator.EnumeratePaths()) return std::nullopt;
  // One set of entries serves the whole walk. BindOpenedInterface records each bind in it, so a
  // later interface of an already bound kind fails to bind.
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  std::vector<ConnectedDevice> devices;
  HidDevice probe(backend);
  while (const std::optional<std::string> path = enumerator.NextPath()) {
    // Paths that no entry could bind are skipped without being opened.
    if (!PathMayBind(*path, entries)) continue;
    // Opened as the device watcher opens candidates: read only, shared.
    if (!probe.Open(*path, true, false, true, false)) continue;
    DeviceIdentity candidate = probe.OpenedIdentity();
    // The probe is closed before binding and reused for the next path, so this function leaves no
    // device open.
    probe.Close();
    if (!BindOpenedInterface(candidate, *path, entries)) continue;
    // Interfaces bound in another role belong to a device but are not its command interface.
    if (candidate.role != InterfaceRole::Command) continue;
    ConnectedDevice device;
    device.kind = candidate.kind;
    // May be null for a kind that has no profiles.
    device.profileKind = ProfileKindForDeviceType(static_cast<int>(candidate.kind));
    device.path = *path;
    device.vendorId = candidate.vendorId;
    device.productId = candidate.productId;
    device.receiver = candidate.kind == DeviceKind::ReceiverMouse;
    devices.push_back(std::move(device));
  }
  return devices;
}

std::span<const KeyFunctionTable> KeyFunctionTables() {
  // Built once, on first call. This order decides which table wins when a name or a code appears
  // in two tables.
  static const KeyFunctionTable tables[] = {
      {"mouse", MouseButtonTable()},      {"dpi", DpiFunctionTable()},      {"media", MediaTable()},
      {"system", SystemTable()},          {"combo", CombinationKeyTable()}, {"edit", EditShortcutTable()},
      {"special", SpecialEntries()},      {"keyboard", KeyboardTable()},
  };
  return tables;
}

std::optional<KeyFunctionCode> FindKeyFunction(std::string_view nameKey) {
  for (const KeyFunctionTable& table : KeyFunctionTables()) {
    for (const KeyTableEntry& entry : table.entries) {
      if (nameKey == entry.nameKey) return entry.code;
    }
  }
  return std::nullopt;
}

std::string KeyFunctionNameKey(const KeyFunctionCode& code) {
  for (const KeyFunctionTable& table : KeyFunctionTables()) {
    for (const KeyTableEntry& entry : table.entries) {
      if (entry.code == code) return entry.nameKey;
    }
  }
  return "";
}

std::span<const int> ReportRatesHz() {
  static constexpr int rates[] = {125, 250, 500, 1000, 2000};
  return rates;
}

// The index is the position in ReportRatesHz: 1000 gives 3, while 1001 gives nothing.
std::optional<int> ReportRateIndexOfHz(int hz) {
  const std::span<const int> rates = ReportRatesHz();
  const auto found = std::find(rates.begin(), rates.end(), hz);
  if (found == rates.end()) return std::nullopt;
  return static_cast<int>(found - rates.begin());
}

KindProfiles::KindProfiles(const ProfileKind& kind) : kind_(kind) {
  // The list gets its kind and folders before InitList reads it or creates it from them.
  list_.SetDeviceKind(kind.deviceType);
  list_.SetPaths(UserDataFolder(kind.typeName), DefaultDataFolder() + kind.typeName + ".Json");
  list_.InitList();
}

bool KindProfiles::LoadSelected(CBasicProfiledata& doc) const {
  const std::string path = list_.CurrentProfilePath();
  // With no selected path, doc is left untouched.
  if (path.empty()) return false;
  // All indices and paths are set before Load, so that a missing or unreadable file can be rebuilt
  // from the default document.
  doc.SetLightTableIndex(kind_.lightTableIndex);
  doc.SetDeviceIndex(0);
  doc.SetProfilePath(path);
  doc.SetDefaultPath(DefaultDataFolder() + kind_.typeName + ".Json");
  doc.SetLightLibraryPath(list_.Folder() + kLightLibraryFileName);
  doc.Load(path);
  return true;
}

int KindProfiles::FindEntry(const std::string& text) const {
  const std::vector<ProfileEntry>& entries = list_.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // A UUID match wins over a name match, even if another entry's name equals text.
    if (entries[i].uuid == text) return static_cast<int>(i);
  }
  // Names are kept unique without regard to ASCII case, so this finds at most one.
  auto sameName = [&](const std::string& name) {
    return name.size() == text.size() &&
           std::equal(name.begin(), name.end(), text.begin(), [](char a, char b) {
             // tolower takes unsigned char values, because a negative char from a UTF-8 byte would
             // be undefined. In the default C locale only ASCII letters fold.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    if (sameName(entries[i].name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vantor
