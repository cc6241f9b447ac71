#pragma once
// The maker's keyboard: interface 0 a boot keyboard, interface 1 the same four collections as
// the mouse's (consumer control 3, vendor command collection 4). Over the command collection it
// keeps five 25-byte settings blocks at profile x 25 (byte 0 of profile 0 the active profile), a
// 34-byte information block, the key table with its factory codes, the LED position of every
// key-table entry (0x1B), five groups of custom key colours (0x0B, group g at g x 3 x entries),
// macro memory (0x15), the LED stream (0x12, 3 bytes per stream position, one position per
// key-table entry) and a count of start-lighting commands (0x1C). Key presses arrive as
// consumer-control usages 0x0500 + entry and releases as 0x0600 + entry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/sim_command_device.h"

namespace vantor {

inline constexpr uint16_t kKeyPressedUsage = 0x0500;
inline constexpr uint16_t kKeyReleasedUsage = 0x0600;

class SimKeyboard final : public SimCommandDevice {
 public:
  static constexpr size_t kProfileCount = 5;
  static constexpr size_t kBlockSize = 25;
  static constexpr size_t kSettingsSize = kProfileCount * kBlockSize;  // 125
  static constexpr uint8_t kFactoryKeyEntries = 128;                   // information block byte 5
  static constexpr uint8_t kFactoryMacroUnits = 32;                    // byte 6: 4096 bytes
  static constexpr size_t kColourGroups = 5;
  // Every entry's key has an LED of its own in the chain the LED stream (0x12) runs through.
  static constexpr size_t kLedCount = kFactoryKeyEntries;

  using Block = std::array<uint8_t, kBlockSize>;

  // A keyboard as it leaves the factory.
  SimKeyboard();

  // Factory content, for tests to compare with.
  static Block FactoryBlock(size_t profile);
  static std::array<uint8_t, kSimInfoBlockSize> FactoryInfoBlock();
  // 128 entries of 3 bytes in the keyboard's own order (not the order any page shows its keys
  // in): every code a key of the keyboard is known by, 20 00 00 at three entries, two codes of
  // keys no page shows and two empty entries.
  static std::vector<uint8_t> FactoryKeyTable();
  // One byte per entry: the LED stream position of the key owning the entry; the LEDs are
  // chained in an order of their own, so it is no identity.
  static std::vector<uint8_t> FactoryLedPositions();

  // Settings memory (0x05 / 0x06): kSettingsSize bytes, profile p's block at p x 25.
  std::vector<uint8_t> SettingsMemory() const;
  Block ProfileBlock(size_t profile) const;  // all zero when profile is out of range
  bool SetProfileBlock(size_t profile, const Block& block);
  // Byte 0 of the settings memory.
  uint8_t ActiveProfile() const;
  bool SetActiveProfile(uint8_t profile);  // false when profile >= kProfileCount
  // The user switches profile on the keyboard: the active profile changes and the keyboard sends
  // usage 0x0401 (press, release) on its consumer-control collection.
  bool PressProfileButton(uint8_t profile);

  // The key of entry `entry` goes down / up: usage 0x0500 + entry / 0x0600 + entry, then 0, on
  // the consumer-control collection. False when the entry is not in the key table or the
  // keyboard is not plugged.
  bool PressKey(size_t entry);
  bool ReleaseKey(size_t entry);

  // Key table (0x07 / 0x09): 3 x (information block byte 5) bytes.
  std::vector<uint8_t> KeyTable() const;
  // Replaces the table, sets information block byte 5 to its entry count and resizes the LED
  // positions (new entries position 0) and the custom colours to it (the LED chain stays
  // kLedCount long); false unless the size is a multiple of 3 and at most 255 entries.
  bool SetKeyTable(std::span<const uint8_t> table);
  // LED positions (0x1B): one byte per key-table entry.
  std::vector<uint8_t> LedPositions() const;
  bool SetLedPositions(std::span<const uint8_t> positions);  // false unless one per entry
  // Custom colour memory (0x0B): kColourGroups groups of 3 x entries bytes.
  std::vector<uint8_t> CustomColours() const;
  // Macro memory (0x15): 128 x (information block byte 6) bytes.
  std::vector<uint8_t> MacroMemory() const;
  // How many start-lighting commands (0x1C) arrived.
  size_t StartLightingCount() const;

 protected:
  uint8_t HandleRequest(const Report& request, Report& response) override;
  void OnInfoBlockChanged() override;

 private:
  // Sizes the tables that follow the entry count; called with Mutex() held.
  void ResizeToEntries(size_t entries);

  std::vector<uint8_t> settings_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> ledPositions_;
  std::vector<uint8_t> colours_;
  std::vector<uint8_t> macros_;
  size_t startLighting_ = 0;
};

}  // namespace vantor
