#pragma once
// The maker's mouse pad: five 21-byte settings blocks addressed in two ways (writes at profile x
// 64, reads at profile x 25), byte 0 of profile 0 the active profile index, a 34-byte information
// block, 15 LEDs, the status record and the online check (sim_command_device.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/sim_command_device.h"
#include "sim/sim_settings_blocks.h"

namespace vantor {

class SimMousePad final : public SimCommandDevice {
 public:
  static constexpr uint16_t kProductId = 0x1004;
  static constexpr size_t kLedCount = 15;
  static constexpr size_t kProfileCount = 5;
  // The settings blocks as sim_settings_blocks.h addresses them.
  static constexpr size_t kBlockSize = kSimSettingsBlockSize;
  static constexpr size_t kWriteStride = kSimSettingsWriteStride;
  static constexpr size_t kReadStride = kSimSettingsReadStride;

  using Block = SimSettingsBlock;

  SimMousePad();

  static Block FactoryBlock(size_t profile);
  static std::array<uint8_t, kSimInfoBlockSize> FactoryInfoBlock();

  // Profile p's block (all zero / false when p is out of range).
  Block ProfileBlock(size_t profile) const;
  bool SetProfileBlock(size_t profile, const Block& block);
  // Byte 0 of profile 0.
  uint8_t ActiveProfile() const;
  bool SetActiveProfile(uint8_t profile);  // false when profile >= kProfileCount
  // The user switches profile on the pad: the active profile changes and the pad sends usage
  // 0x0401 (press, release) on its consumer-control collection.
  bool PressProfileButton(uint8_t profile);

 protected:
  uint8_t HandleRequest(const Report& request, Report& response) override;

 private:
  std::array<Block, kProfileCount> blocks_{};
};

}  // namespace vantor
