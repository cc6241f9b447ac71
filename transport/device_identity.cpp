/*
 * Matches HID interface paths against the supported device table and binds opened interfaces to a
 * working list of entries. A path carries its vendor, product, interface and collection numbers as
 * hex after "vid_", "pid_", "&mi_" and "&col"; the Parse functions read them back and
 * MakeInterfacePath writes them. MakeDeviceEntries copies the shipped rows and the simulated rows
 * into that list. PathMayBind checks the four path numbers against a known row and a free entry.
 * Once usage page and usage are known, BindOpenedInterface matches all six numbers, copies the
 * row's kind and role into the candidate, and claims the first free matching entry by setting
 * inUse and storing the path.
 */
#include "transport/device_identity.h"

#include <cctype>
#include <cstdio>

namespace vantor {
namespace {

// Fills the eight identity fields; inUse and path keep their defaults.
DeviceIdentity Row(uint16_t vid, uint16_t pid, uint16_t interfaceNumber, uint16_t collection,
                   DeviceKind kind, InterfaceRole role, uint16_t usagePage, uint16_t usage) {
  DeviceIdentity row;
  row.vendorId = vid;
  row.productId = pid;
  row.interfaceNumber = interfaceNumber;
  row.collectionNumber = collection;
  row.kind = kind;
  row.role = role;
  row.usagePage = usagePage;
  row.usage = usage;
  return row;
}

// Position just after key, found case-insensitively, or npos.
size_t FindKeyEnd(std::string_view path, std::string_view key) {
  if (path.size() < key.size()) return std::string_view::npos;
  for (size_t i = 0; i + key.size() <= path.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < key.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(path[i + k])) !=
          std::tolower(static_cast<unsigned char>(key[k]))) {
        match = false;
        break;
      }
    }
    if (match) return i + key.size();
  }
  return std::string_view::npos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a hexadecimal number as "%x" does (leading white space, an optional sign and "0x"
// prefix) and keeps its low 16 bits.
uint16_t ParseHexAfter(std::string_view path, std::string_view key) {
  // A path without the key yields 0.
  size_t i = FindKeyEnd(path, key);
  if (i == std::string_view::npos) return 0;
  while (i < path.size() && std::isspace(static_cast<unsigned char>(path[i]))) ++i;
  bool negative = false;
  if (i < path.size() && (path[i] == '+' || path[i] == '-')) {
    negative = path[i] == '-';
    ++i;
  }
  // "0x" is skipped only when a hex digit follows it, so in "0xg" the "0" is read as the number 0.
  if (i + 2 < path.size() && path[i] == '0' && (path[i + 1] == 'x' || path[i + 1] == 'X') &&
      HexDigit(path[i + 2]) >= 0) {
    i += 2;
  }
  uint32_t value = 0;
  // Digits accumulate in 32 bits and only the low 16 are returned, so "12345" gives 0x2345.
  for (; i < path.size() && HexDigit(path[i]) >= 0; ++i) {
    value = (value << 4) | static_cast<uint32_t>(HexDigit(path[i]));
  }
  // A minus sign negates modulo 2^32, so "-1" gives 0xFFFF.
  if (negative) value = 0u - value;
  return static_cast<uint16_t>(value & 0xFFFFu);
}

// These are the four numbers a path can show; usage page and usage come from elsewhere.
bool SameFourNumbers(const DeviceIdentity& a, const DeviceIdentity& b) {
  return a.vendorId == b.vendorId && a.productId == b.productId &&
         a.collectionNumber == b.collectionNumber && a.interfaceNumber == b.interfaceNumber;
}

bool SameSixNumbers(const DeviceIdentity& a, const DeviceIdentity& b) {
  return SameFourNumbers(a, b) && a.usagePage == b.usagePage && a.usage == b.usage;
}

// An entry is free only while it is neither marked in use nor holding a path.
bool IsFree(const DeviceIdentity& entry) { return entry.inUse == 0 && entry.path.empty(); }

// The rows a path may bind: the shipped table, and for a simulated path the simulated rows.
template <class Visit>
const DeviceIdentity* FindRow(std::string_view path, Visit matches) {
  // The shipped table is searched first, so a shipped row wins over a simulated row with the same
  // numbers.
  for (const DeviceIdentity& row : SupportedDeviceTable()) {
    if (matches(row)) return &row;
  }
  if (!IsSimulatedPath(path)) return nullptr;
  for (const DeviceIdentity& row : SimulatedDeviceRows()) {
    if (matches(row)) return &row;
  }
  return nullptr;
}

}  // namespace

const std::array<DeviceIdentity, kSupportedDeviceCount>& SupportedDeviceTable() {
  using K = DeviceKind;
  using R = InterfaceRole;
  // Built once, on the first call, and shared by every caller after that.
  static const std::array<DeviceIdentity, kSupportedDeviceCount> table = {
      Row(0x0000, 0x0000, 1, 4, K::Keyboard, R::Command, 0xFF1C, 0x0092),
      Row(0x0000, 0x0000, 1, 3, K::Keyboard, R::ConsumerControl, 0x000C, 0x0001),
      Row(MAKER_VENDOR_ID, 0x2210, 1, 4, K::Mouse, R::Command, 0xFF1C, 0x0092),
      Row(MAKER_VENDOR_ID, 0x2210, 1, 3, K::Mouse, R::ConsumerControl, 0x000C, 0x0001),
      Row(MAKER_VENDOR_ID, 0x1004, 1, 4, K::MousePad, R::Command, 0xFF1C, 0x0092),
      Row(MAKER_VENDOR_ID, 0x1004, 1, 3, K::MousePad, R::ConsumerControl, 0x000C, 0x0001),
      Row(0x0000, 0x0000, 3, 0, K::Headset, R::Command, 0x000C, 0x0001),
  };
  return table;
}

std::span<const DeviceIdentity> SimulatedDeviceRows() {
  // The headset: its single-collection interface 3, as the shipped headset row describes it,
  // with the maker's id and the simulated headset's product. The keyboard: collections 4 and 3
  // of interface 1, as the shipped keyboard rows describe them, with the simulated keyboard's
  // product.
  static const std::array<DeviceIdentity, 3> rows = {
      Row(MAKER_VENDOR_ID, kSimulatedHeadsetProductId, 3, 0, DeviceKind::Headset, InterfaceRole::Command, 0x000C,
          0x0001),
      Row(MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 4, DeviceKind::Keyboard, InterfaceRole::Command, 0xFF1C,
          0x0092),
      Row(MAKER_VENDOR_ID, kSimulatedKeyboardProductId, 1, 3, DeviceKind::Keyboard, InterfaceRole::ConsumerControl,
          0x000C, 0x0001),
  };
  return rows;
}

// Only paths under the simulated node prefix may match the simulated rows.
bool IsSimulatedPath(std::string_view path) { return path.starts_with(kSimulatedNodePrefix); }

uint16_t ParseVendorId(std::string_view path) { return ParseHexAfter(path, "vid_"); }
uint16_t ParseProductId(std::string_view path) { return ParseHexAfter(path, "pid_"); }
uint16_t ParseInterfaceNumber(std::string_view path) { return ParseHexAfter(path, "&mi_"); }
// Matched in any case, so "&COL03" gives 3. A path without a collection gives 0, the same value
// MakeIdentitySuffix leaves out.
uint16_t ParseCollectionNumber(std::string_view path) { return ParseHexAfter(path, "&col"); }

std::string MakeIdentitySuffix(uint16_t vendorId, uint16_t productId, uint16_t interfaceNumber,
                               uint16_t collectionNumber) {
  char text[64];
  int n = std::snprintf(text, sizeof text, "vid_%04x&pid_%04x&mi_%02x", vendorId, productId,
                        interfaceNumber);
  // Vendor 0x1234, product 0x5678, interface 1 and collection 4 give
  // "vid_1234&pid_5678&mi_01&col04"; collection 0 writes no "&col" part.
  if (collectionNumber != 0) {
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "&col%02x", collectionNumber);
  }
  return text;
}

std::string MakeInterfacePath(std::string_view node, uint16_t vendorId, uint16_t productId,
                              uint16_t interfaceNumber, uint16_t collectionNumber) {
  std::string path(node);
  path += '#';
  path += MakeIdentitySuffix(vendorId, productId, interfaceNumber, collectionNumber);
  return path;
}

std::string_view InterfaceNode(std::string_view path) {
  // The part before the first '#', or the whole path when it has none.
  return path.substr(0, path.find('#'));
}

// True when the path's four numbers match a known row and some entry with those numbers is still
// free. Nothing is changed here.
bool PathMayBind(std::string_view path, const std::vector<DeviceIdentity>& entries) {
  DeviceIdentity candidate;
  candidate.vendorId = ParseVendorId(path);
  candidate.productId = ParseProductId(path);
  candidate.interfaceNumber = ParseInterfaceNumber(path);
  candidate.collectionNumber = ParseCollectionNumber(path);
  if (!FindRow(path, [&](const DeviceIdentity& row) { return SameFourNumbers(row, candidate); })) return false;
  for (const DeviceIdentity& entry : entries) {
    if (SameFourNumbers(entry, candidate) && IsFree(entry)) return true;
  }
  return false;
}

std::optional<size_t> BindOpenedInterface(DeviceIdentity& candidate, std::string_view path,
                                          std::vector<DeviceIdentity>& entries) {
  // The caller must have set all six numbers on the candidate; usage page and usage cannot be read
  // from the path.
  const DeviceIdentity* row = FindRow(path, [&](const DeviceIdentity& r) { return SameSixNumbers(r, candidate); });
  if (row == nullptr) return std::nullopt;
  candidate.kind = row->kind;
  candidate.role = row->role;
  // The first free matching entry wins, so duplicate interfaces fill entries in list order. When
  // every match is taken, the result is nullopt and no entry changes.
  for (size_t i = 0; i < entries.size(); ++i) {
    DeviceIdentity& entry = entries[i];
    if (SameSixNumbers(entry, candidate) && IsFree(entry)) {
      entry.inUse = 1;
      entry.path = std::string(path);
      return i;
    }
  }
  return std::nullopt;
}

const char* DeviceKindName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard: return "keyboard";
    case DeviceKind::Mouse: return "mouse";
    case DeviceKind::MousePad: return "mouse pad";
    case DeviceKind::ReceiverMouse: return "mouse (receiver)";
    case DeviceKind::Headset: return "headset";
    case DeviceKind::None: break;
  }
  return "none";
}

const char* InterfaceRoleName(InterfaceRole role) {
  // Every role other than ConsumerControl is named "command".
  return role == InterfaceRole::ConsumerControl ? "consumer control" : "command";
}

// Shipped rows come first, then simulated ones; BindOpenedInterface returns indices into this
// order.
std::vector<DeviceIdentity> MakeDeviceEntries() {
  const auto& table = SupportedDeviceTable();
  std::vector<DeviceIdentity> entries(table.begin(), table.end());
  const std::span<const DeviceIdentity> simulated = SimulatedDeviceRows();
  entries.insert(entries.end(), simulated.begin(), simulated.end());
  return entries;
}

}  // namespace vantor
