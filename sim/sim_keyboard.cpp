/*
 * Simulates the keyboard: a boot keyboard on interface 0 and the command interface beside it.
 * Settings memory, the key table, LED positions, custom colours and macro memory are byte vectors
 * guarded by the base's Mutex(). HandleRequest routes each command byte to ReadMemory or
 * WriteMemory over one of those vectors, so host requests and the test-side setters see the same
 * bytes. Info bytes 5 and 6 set the sizes: entries size the key table, positions and colours
 * through ResizeToEntries, and units size macro memory at 128 bytes each.
 */
#include "sim/sim_keyboard.h"

#include <algorithm>
#include <mutex>

#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"

namespace vantor {

namespace {

std::vector<SimInterface> KeyboardInterfaces() {
  return {SimInterface{0, SimBootKeyboardDescriptor()},
          SimInterface{kSimCommandInterface, SimCommandInterfaceDescriptor()}};
}

}  // namespace

SimKeyboard::Block SimKeyboard::FactoryBlock(size_t profile) {
  // Per profile: effect, red, green, blue.
  static constexpr std::array<std::array<uint8_t, 4>, kProfileCount> kLook = {
      {{1, 255, 0, 0}, {2, 0, 255, 255}, {4, 0, 255, 0}, {8, 0, 0, 255}, {19, 255, 128, 0}}};
  Block block{};
  if (profile >= kProfileCount) return block;
  block[0] = 0;  // profile 0's byte 0 is the active profile index
  block[1] = kLook[profile][0];
  block[2] = 4;  // brightness level
  block[3] = 2;  // 4 - speed level 2
  block[6] = kLook[profile][1];
  block[7] = kLook[profile][2];
  block[8] = kLook[profile][3];
  block[22] = 3;  // report rate index
  return block;
}

std::array<uint8_t, kSimInfoBlockSize> SimKeyboard::FactoryInfoBlock() {
  std::array<uint8_t, kSimInfoBlockSize> info{};
  info[0] = 0x04;  // firmware 1.04
  info[1] = 0x01;
  info[2] = 0x01;  // device type: keyboard
  info[3] = static_cast<uint8_t>(kLedCount);
  info[4] = kProfileCount;
  // Bytes 5 and 6 are the entry and macro unit counts that OnInfoBlockChanged sizes the tables
  // from.
  info[5] = kFactoryKeyEntries;
  info[6] = kFactoryMacroUnits;
  // The product ID is stored low byte first, at bytes 32 and 33.
  info[32] = static_cast<uint8_t>(kSimulatedKeyboardProductId & 0xFF);
  info[33] = static_cast<uint8_t>(kSimulatedKeyboardProductId >> 8);
  return info;
}

std::vector<uint8_t> SimKeyboard::FactoryKeyTable() {
  // Type, high byte, low byte per entry, in the order of the keyboard's key matrix.
  return {
      0xA0, 0x24, 0x00, 0x20, 0x00, 0x16, 0x20, 0x00, 0x65, 0x20, 0x00, 0x22,  // 0-3
      0x20, 0x00, 0x0F, 0x20, 0x00, 0x58, 0x20, 0x00, 0x2E, 0x20, 0x00, 0x8A,  // 4-7
      0x20, 0x80, 0x00, 0x20, 0x00, 0x55, 0x20, 0x00, 0x1B, 0x20, 0x00, 0x29,  // 8-11
      0x20, 0x00, 0x17, 0x20, 0x00, 0x37, 0x20, 0x00, 0x40, 0x20, 0x00, 0x30,  // 12-15
      0x20, 0x00, 0x87, 0x20, 0x00, 0x47, 0x20, 0x00, 0x61, 0x20, 0x00, 0x2C,  // 16-19
      0x20, 0x00, 0x1F, 0x20, 0x00, 0x0B, 0x20, 0x00, 0x4F, 0x20, 0x00, 0x26,  // 20-23
      0x20, 0x00, 0x5C, 0xD0, 0xA2, 0x03, 0x20, 0x00, 0x4B, 0x20, 0x00, 0x88,  // 24-27
      0xD0, 0xA2, 0x06, 0x20, 0x00, 0x1A, 0x20, 0x00, 0x11, 0x20, 0x00, 0x3D,  // 28-31
      0x20, 0x00, 0x12, 0x20, 0x00, 0x59, 0x20, 0x00, 0x44, 0x20, 0x00, 0x4E,  // 32-35
      0x20, 0x01, 0x00, 0x20, 0x00, 0x00, 0x20, 0x00, 0x07, 0x20, 0x10, 0x00,  // 36-39
      0x20, 0x00, 0x23, 0x20, 0x00, 0x33, 0x20, 0x00, 0x57, 0x20, 0x00, 0x2A,  // 40-43
      0x20, 0x00, 0x8B, 0x20, 0x00, 0x00, 0x20, 0x00, 0x56, 0x20, 0x00, 0x06,  // 44-47
      0x20, 0x00, 0x3A, 0x20, 0x00, 0x1C, 0x20, 0x00, 0x38, 0x20, 0x00, 0x41,  // 48-51
      0x20, 0x00, 0x31, 0x20, 0x00, 0x89, 0x20, 0x00, 0x48, 0x20, 0x00, 0x39,  // 52-55
      0x20, 0x40, 0x00, 0x20, 0x00, 0x20, 0x20, 0x00, 0x0D, 0x20, 0x00, 0x62,  // 56-59
      0x20, 0x00, 0x27, 0x20, 0x00, 0x5D, 0xD0, 0xA2, 0x04, 0x20, 0x00, 0x53,  // 60-63
      0x20, 0x02, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x08, 0x20, 0x00, 0x10,  // 64-67
      0x20, 0x00, 0x3E, 0x20, 0x00, 0x13, 0x20, 0x00, 0x5A, 0x20, 0x00, 0x45,  // 68-71
      0x20, 0x00, 0x5F, 0x20, 0x08, 0x00, 0x20, 0x00, 0x35, 0x20, 0x00, 0x09,  // 72-75
      0x20, 0x00, 0x50, 0x20, 0x00, 0x24, 0x20, 0x00, 0x34, 0xD0, 0xA2, 0x01,  // 76-79
      0x20, 0x00, 0x49, 0x20, 0x00, 0x90, 0x20, 0x00, 0x00, 0x20, 0x00, 0x2B,  // 80-83
      0x20, 0x00, 0x19, 0x20, 0x00, 0x3B, 0x20, 0x00, 0x18, 0x20, 0x20, 0x00,  // 84-87
      0x20, 0x00, 0x42, 0x20, 0x00, 0x4C, 0x20, 0x00, 0x64, 0xA0, 0x1B, 0x00,  // 88-91
      0x20, 0x00, 0x04, 0xA0, 0x01, 0x00, 0x20, 0x00, 0x21, 0x20, 0x00, 0x0E,  // 92-95
      0x20, 0x00, 0x63, 0x20, 0x00, 0x2D, 0x20, 0x00, 0x5E, 0xD0, 0xA2, 0x05,  // 96-99
      0x20, 0x00, 0x54, 0x20, 0x00, 0x1D, 0x00, 0x00, 0x00, 0x20, 0x00, 0x15,  // 100-103
      0x20, 0x00, 0x36, 0x20, 0x00, 0x3F, 0x20, 0x00, 0x2F, 0x20, 0x00, 0x5B,  // 104-107
      0x20, 0x00, 0x46, 0x20, 0x00, 0x60, 0x20, 0x04, 0x00, 0x20, 0x00, 0x1E,  // 108-111
      0x20, 0x00, 0x0A, 0x20, 0x00, 0x51, 0x20, 0x00, 0x25, 0x20, 0x00, 0x28,  // 112-115
      0xD0, 0xA2, 0x02, 0x20, 0x00, 0x4A, 0x20, 0x00, 0x91, 0x20, 0x00, 0x32,  // 116-119
      0x20, 0x00, 0x14, 0x20, 0x00, 0x05, 0x20, 0x00, 0x3C, 0x20, 0x00, 0x0C,  // 120-123
      0x20, 0x00, 0x52, 0x20, 0x00, 0x43, 0x20, 0x00, 0x4D, 0x20, 0x00, 0x85,  // 124-127
  };
}

std::vector<uint8_t> SimKeyboard::FactoryLedPositions() {
  std::vector<uint8_t> positions(kFactoryKeyEntries);
  // 77 is odd, so this walks every position of the 128-LED chain once.
  for (size_t entry = 0; entry < positions.size(); ++entry) {
    // Each entry gets a position from 0 to kLedCount - 1. Entry 0 gets 5 % kLedCount, and each
    // following entry steps 77 further, wrapping round.
    positions[entry] = static_cast<uint8_t>((entry * 77 + 5) % kLedCount);
  }
  return positions;
}

// colours_ holds three bytes per entry for each of kColourGroups groups, and macros_ holds 128
// bytes per macro unit. settings_ must be at least kProfileCount * kBlockSize long for the copies
// below.
SimKeyboard::SimKeyboard()
    : SimCommandDevice(HidAttributes{MAKER_VENDOR_ID, kSimulatedKeyboardProductId, kSimDeviceVersion},
                       KeyboardInterfaces(), kSimCommandInterface, kLedCount),
      settings_(kSettingsSize, 0),
      keyTable_(FactoryKeyTable()),
      ledPositions_(FactoryLedPositions()),
      colours_(kColourGroups * 3 * kFactoryKeyEntries, 0),
      macros_(size_t{128} * kFactoryMacroUnits, 0) {
  // Info() and settings_ are filled under the lock that the getters take.
  std::lock_guard lock(Mutex());
  Info() = FactoryInfoBlock();
  for (size_t p = 0; p < kProfileCount; ++p) {
    const Block block = FactoryBlock(p);
    std::copy(block.begin(), block.end(), settings_.begin() + static_cast<std::ptrdiff_t>(p * kBlockSize));
  }
}

uint8_t SimKeyboard::HandleRequest(const Report& request, Report& response) {
  // Byte 3 of the request is the command, and each block command hands one vector to ReadMemory or
  // WriteMemory. Here LED positions can only be read, while colours and macros can only be
  // written.
  switch (static_cast<Command>(request[3])) {
    case Command::ReadBlock:
      return ReadMemory(settings_, request, response);
    case Command::WriteBlock:
      return WriteMemory(settings_, request);
    case Command::ReadKeyTable:
      return ReadMemory(keyTable_, request, response);
    case Command::WriteKeyTable:
      return WriteMemory(keyTable_, request);
    case Command::ReadThird:
      return ReadMemory(ledPositions_, request, response);
    case Command::WriteIndexed:
      return WriteMemory(colours_, request);
    case Command::WriteMacros:
      return WriteMemory(macros_, request);
    case Command::Command1C:
      // Counts the command and answers 0 without touching any memory; StartLightingCount reads the
      // count.
      ++startLighting_;
      return 0;
    default:
      return SimCommandDevice::HandleRequest(request, response);
  }
}

void SimKeyboard::ResizeToEntries(size_t entries) {
  // resize keeps the existing prefix, fills any growth with zeros and truncates on shrink.
  // Example: 100 entries give a 300-byte key table, 100 positions and kColourGroups * 300 colour
  // bytes.
  keyTable_.resize(3 * entries, 0);
  ledPositions_.resize(entries, 0);
  colours_.resize(kColourGroups * 3 * entries, 0);
}

void SimKeyboard::OnInfoBlockChanged() {
  // Sizes everything from the current info block. An entry count of 0 empties the key table,
  // positions and colours, and a unit count of 0 empties macro memory.
  ResizeToEntries(Info()[5]);
  macros_.resize(size_t{128} * Info()[6], 0);
}

std::vector<uint8_t> SimKeyboard::SettingsMemory() const {
  std::lock_guard lock(Mutex());
  return settings_;
}

SimKeyboard::Block SimKeyboard::ProfileBlock(size_t profile) const {
  Block block{};
  if (profile >= kProfileCount) return block;
  std::lock_guard lock(Mutex());
  // Each profile occupies kBlockSize bytes starting at profile * kBlockSize.
  std::copy_n(settings_.begin() + static_cast<std::ptrdiff_t>(profile * kBlockSize), kBlockSize, block.begin());
  return block;
}

bool SimKeyboard::SetProfileBlock(size_t profile, const Block& block) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  // Writing profile 0 also sets the active profile from the block's byte 0, with no range check.
  std::copy(block.begin(), block.end(), settings_.begin() + static_cast<std::ptrdiff_t>(profile * kBlockSize));
  return true;
}

uint8_t SimKeyboard::ActiveProfile() const {
  std::lock_guard lock(Mutex());
  return settings_[0];
}

bool SimKeyboard::SetActiveProfile(uint8_t profile) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  settings_[0] = profile;
  return true;
}

bool SimKeyboard::PressProfileButton(uint8_t profile) {
  // The && skips the emit when the profile is out of range. When the device is unplugged, the
  // active profile still changes and the emit returns false.
  return SetActiveProfile(profile) && EmitConsumerUsage(kProfileChangedUsage);
}

bool SimKeyboard::PressKey(size_t entry) {
  // The entry is checked against the current count in info byte 5. Entry n is sent as consumer
  // usage kKeyPressedUsage + n, and a release as kKeyReleasedUsage + n.
  if (entry >= InfoBlock()[5]) return false;
  return EmitConsumerUsage(static_cast<uint16_t>(kKeyPressedUsage + entry));
}

bool SimKeyboard::ReleaseKey(size_t entry) {
  if (entry >= InfoBlock()[5]) return false;
  return EmitConsumerUsage(static_cast<uint16_t>(kKeyReleasedUsage + entry));
}

std::vector<uint8_t> SimKeyboard::KeyTable() const {
  std::lock_guard lock(Mutex());
  return keyTable_;
}

bool SimKeyboard::SetKeyTable(std::span<const uint8_t> table) {
  // At most 255 entries are allowed because the count is stored in one info byte. An empty table
  // is accepted and leaves zero entries.
  if (table.size() % 3 != 0 || table.size() / 3 > 255) return false;
  std::lock_guard lock(Mutex());
  // Resizing first makes the copy fit. Positions and colours follow the new count and are
  // zero-filled where they grow, while macro memory keeps its size.
  ResizeToEntries(table.size() / 3);
  std::copy(table.begin(), table.end(), keyTable_.begin());
  // Keeps info byte 5 in step, so PressKey, ReleaseKey and a later OnInfoBlockChanged agree with
  // the table.
  Info()[5] = static_cast<uint8_t>(table.size() / 3);
  return true;
}

std::vector<uint8_t> SimKeyboard::LedPositions() const {
  std::lock_guard lock(Mutex());
  return ledPositions_;
}

bool SimKeyboard::SetLedPositions(std::span<const uint8_t> positions) {
  std::lock_guard lock(Mutex());
  // The size is compared under the lock because SetKeyTable and OnInfoBlockChanged can change it.
  if (positions.size() != ledPositions_.size()) return false;
  std::copy(positions.begin(), positions.end(), ledPositions_.begin());
  return true;
}

std::vector<uint8_t> SimKeyboard::CustomColours() const {
  std::lock_guard lock(Mutex());
  return colours_;
}

std::vector<uint8_t> SimKeyboard::MacroMemory() const {
  std::lock_guard lock(Mutex());
  return macros_;
}

size_t SimKeyboard::StartLightingCount() const {
  std::lock_guard lock(Mutex());
  return startLighting_;
}

}  // namespace vantor
