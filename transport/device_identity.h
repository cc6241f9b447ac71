#pragma once
// Which HID interfaces the program takes, and as what: identity numbers parsed from interface
// paths, the supported-device table and the two binding tests of the device watcher.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The USB vendor ID of the maker. packaging/70-vantor-t518.rules grants access by the same value.
inline constexpr uint16_t MAKER_VENDOR_ID = 0x1A2B;

enum class DeviceKind : uint16_t {
  None = 0,
  Keyboard = 1,
  Mouse = 2,
  MousePad = 3,
  ReceiverMouse = 6,  // a mouse reached through a receiver; its channel runs in receiver mode
  Headset = 7,
};

enum class InterfaceRole : uint16_t {
  Command = 0,            // vendor collection carrying the report channel
  ConsumerControl = 0xFF  // the same device's consumer-control collection
};

struct DeviceIdentity {
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t interfaceNumber = 0;
  uint16_t collectionNumber = 0;  // 0 when the path has no "&col" part
  DeviceKind kind = DeviceKind::None;
  InterfaceRole role = InterfaceRole::Command;
  uint16_t inUse = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  uint16_t spare9 = 0;
  uint16_t spare10 = 0;
  std::string path;
};

inline constexpr size_t kSupportedDeviceCount = 7;
const std::array<DeviceIdentity, kSupportedDeviceCount>& SupportedDeviceTable();

// Devices the shipped table never binds (its keyboard and headset rows carry vendor 0) can still
// be tried on the simulator: these extra rows bind only interfaces whose path lies under
// kSimulatedNodePrefix, so a real device is taken by the shipped table alone. A kind that gets a
// simulated device adds its rows here and points its page at them (app/device_kinds.cpp).
inline constexpr std::string_view kSimulatedNodePrefix = "sim:/";
inline constexpr uint16_t kSimulatedHeadsetProductId = 0x6533;
inline constexpr uint16_t kSimulatedKeyboardProductId = 0x4B01;
std::span<const DeviceIdentity> SimulatedDeviceRows();
bool IsSimulatedPath(std::string_view path);

// Identity numbers from an interface path: the key is found case-insensitively anywhere in the
// path and the hexadecimal digits after it are read like "%x", keeping the low 16 bits; 0 when
// the key is absent or no digit follows.
uint16_t ParseVendorId(std::string_view path);
uint16_t ParseProductId(std::string_view path);
uint16_t ParseInterfaceNumber(std::string_view path);
uint16_t ParseCollectionNumber(std::string_view path);

// The identity part of an interface path: "vid_1a2b&pid_2210&mi_01", then "&col04" when the
// interface has several top-level collections (collection numbered from 1; 0 = no part).
std::string MakeIdentitySuffix(uint16_t vendorId, uint16_t productId, uint16_t interfaceNumber,
                               uint16_t collectionNumber);
// The path of one collection: node + "#" + identity part.
std::string MakeInterfacePath(std::string_view node, uint16_t vendorId, uint16_t productId,
                              uint16_t interfaceNumber, uint16_t collectionNumber);
// The node part of an interface path (everything before '#').
std::string_view InterfaceNode(std::string_view path);

// Binding test before opening: the path's four identity numbers match a table row (for a
// simulated path also a simulated row) and a free entry (not in use, empty path) with the same
// four numbers exists.
bool PathMayBind(std::string_view path, const std::vector<DeviceIdentity>& entries);

// Binding test after opening. candidate carries the opened interface's attributes, usage page
// and usage, interface and collection numbers. On success the kind and role of the first matching
// table row are copied into candidate, the first matching free entry is marked in use with the
// path, and its index is returned.
std::optional<size_t> BindOpenedInterface(DeviceIdentity& candidate, std::string_view path,
                                          std::vector<DeviceIdentity>& entries);

// Names for people: "mouse", "mouse pad", ...; "command" or "consumer control".
const char* DeviceKindName(DeviceKind kind);
const char* InterfaceRoleName(InterfaceRole role);

// A fresh copy of the table followed by the simulated rows, as the main window keeps it as its
// device entries (the shipped rows keep their indexes).
std::vector<DeviceIdentity> MakeDeviceEntries();

}  // namespace vantor
