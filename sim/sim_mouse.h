#pragma once
// The maker's gaming mouse as seen from the program: settings memory of five 128-byte profile
// blocks (byte 0 of the memory = active profile index), a 34-byte information block, the key
// table with the factory codes, macro and recoil memory, the 7-LED frame, the status record and
// the online check, all answered over the vendor command collection (sim_command_device.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/sim_command_device.h"

namespace vantor {

class SimMouse final : public SimCommandDevice {
 public:
  static constexpr uint16_t kProductId = 0x2210;
  static constexpr size_t kLedCount = 7;
  static constexpr size_t kProfileCount = 5;
  static constexpr size_t kProfileBlockSize = 128;
  static constexpr size_t kSettingsSize = kProfileCount * kProfileBlockSize;  // 640
  static constexpr size_t kRecoilSize = 4096;
  static constexpr uint8_t kFactoryKeyEntries = 12;  // information block byte 5
  static constexpr uint8_t kFactoryMacroUnits = 16;  // information block byte 6: 2048 bytes

  // A mouse as it leaves the factory.
  SimMouse();
  // The same mouse on other interfaces (its commands on interface 1 with report ID 0x04), to
  // show the program devices whose descriptors differ from the real one.
  explicit SimMouse(std::vector<SimInterface> interfaces);

  // Factory content, for tests to compare with.
  static std::vector<uint8_t> FactorySettings();
  static std::array<uint8_t, kSimInfoBlockSize> FactoryInfoBlock();
  // 12 entries of 3 bytes; holds the ten factory codes the mouse page looks for.
  static std::vector<uint8_t> FactoryKeyTable();

  // Settings memory (commands 0x05 / 0x06), kSettingsSize bytes.
  std::vector<uint8_t> SettingsMemory() const;
  bool SetSettingsMemory(std::span<const uint8_t> memory);  // false unless kSettingsSize bytes
  // Profile p's block: kProfileBlockSize bytes at p x 128 (empty / false when p is out of range).
  std::vector<uint8_t> ProfileBlock(size_t profile) const;
  bool SetProfileBlock(size_t profile, std::span<const uint8_t> block);
  // Byte 0 of the settings memory.
  uint8_t ActiveProfile() const;
  bool SetActiveProfile(uint8_t profile);  // false when profile >= kProfileCount
  // The user switches profile with the button on the mouse: the active profile changes and the
  // mouse sends usage 0x0401 (press, release) on its consumer-control collection.
  bool PressProfileButton(uint8_t profile);

  // Key table (0x07 / 0x09): 3 x (information block byte 5) bytes.
  std::vector<uint8_t> KeyTable() const;
  // Replaces the table and sets information block byte 5 to its entry count; false unless the
  // size is a multiple of 3 and at most 255 entries.
  bool SetKeyTable(std::span<const uint8_t> table);
  // Macro memory (0x15): 128 x (information block byte 6) bytes.
  std::vector<uint8_t> MacroMemory() const;
  // Recoil memory (0x17): kRecoilSize bytes.
  std::vector<uint8_t> RecoilMemory() const;
  // Replace the start of the memory and zero the rest; false when data is larger than it.
  bool SetMacroMemory(std::span<const uint8_t> data);
  bool SetRecoilMemory(std::span<const uint8_t> data);

 protected:
  uint8_t HandleRequest(const Report& request, Report& response) override;
  void OnInfoBlockChanged() override;

 private:
  std::vector<uint8_t> settings_;
  std::vector<uint8_t> keyTable_;
  std::vector<uint8_t> macros_;
  std::vector<uint8_t> recoil_;
};

}  // namespace vantor
