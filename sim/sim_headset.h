#pragma once
// The headset: one interface (3) with one top-level collection (sim_descriptors.h) that carries
// both the 64-byte command protocol for its 21-byte settings blocks (written at profile x 64,
// read at profile x 25, byte 0 of profile 0 the active profile) and the 17-byte LED output
// reports. Its thirteen LEDs sit behind two banks (0x22, 0x44) of six registers each: 0xAA,
// 0xAB, 0xAC hold red, green and blue of LEDs 0-6, 0xAD, 0xAE, 0xAF those of LEDs 7-12 (their
// seventh data byte is not an LED). An LED report is report ID 0xFF, bank, register, seven data
// bytes and seven zero bytes; anything else is refused and counted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/sim_command_device.h"
#include "sim/sim_settings_blocks.h"

namespace vantor {

class SimHeadset final : public SimCommandDevice {
 public:
  static constexpr size_t kLedCount = 13;
  static constexpr size_t kProfileCount = 5;
  static constexpr uint8_t kBankA = 0x22;
  static constexpr uint8_t kBankB = 0x44;
  static constexpr uint8_t kFirstRegister = 0xAA;
  static constexpr size_t kRegisterCount = 6;
  static constexpr size_t kRegisterSize = 7;
  // LED reports kept, oldest first.
  static constexpr size_t kLedReportLogCapacity = 240;

  using Block = SimSettingsBlock;
  using LedReport = std::array<uint8_t, 17>;
  using Bank = std::array<std::array<uint8_t, kRegisterSize>, kRegisterCount>;

  SimHeadset();

  static Block FactoryBlock(size_t profile);

  Block ProfileBlock(size_t profile) const;  // all zero when profile is out of range
  bool SetProfileBlock(size_t profile, const Block& block);
  uint8_t ActiveProfile() const;
  bool SetActiveProfile(uint8_t profile);  // false when profile >= kProfileCount

  // The LEDs as bank bank's registers now light them: red, green, blue for each of the 13 LEDs
  // (39 bytes); empty for another bank.
  std::vector<uint8_t> LedFrame(uint8_t bank = kBankA) const;
  // The registers of a bank as the reports left them (zero for another bank).
  Bank BankRegisters(uint8_t bank) const;
  // LED reports taken, and those refused (wrong length, bank, register or a non-zero tail).
  size_t LedReportCount() const;
  size_t RefusedLedReportCount() const;
  // The latest LED reports taken (kLedReportLogCapacity), oldest first.
  std::vector<LedReport> LedReportLog() const;
  void ClearLedReportLog();

 protected:
  uint8_t HandleRequest(const Report& request, Report& response) override;
  void OnOtherOutputReport(std::span<const uint8_t> report) override;

 private:
  std::array<Block, kProfileCount> blocks_{};
  std::array<Bank, 2> banks_{};
  std::vector<LedReport> ledLog_;
  size_t ledReports_ = 0;
  size_t refusedLedReports_ = 0;
};

}  // namespace vantor
