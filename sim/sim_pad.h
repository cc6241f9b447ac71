#pragma once
// The maker's mouse pad: five 21-byte settings blocks addressed in two ways (writes at profile x
// 64, reads at profile x 25), byte 0 of profile 0 the active profile index, a 34-byte information
// block, 15 LEDs, the status record and the online check (sim_command_device.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/sim_command_device.h"

namespace vantor {

class SimMousePad final : public SimCommandDevice {
 public:
  static constexpr uint16_t kProductId = 0x1004;
  static constexpr size_t kLedCount = 15;
  static constexpr size_t kProfileCount = 5;
  static constexpr size_t kBlockSize = 21;
  // Write settings (0x06): byte offset o is byte o % 64 of profile o / 64; only bytes 0 to 20
  // exist, a write that touches any other byte is refused (0xFE).
  static constexpr size_t kWriteStride = 64;
  // Read settings (0x05): byte offset o is byte o % 25 of profile o / 25; bytes 21 to 24 read 0.
  static constexpr size_t kReadStride = 25;

  using Block = std::array<uint8_t, kBlockSize>;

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
