/*
 * Models the headset's settings blocks and its LED registers, all guarded by the base's Mutex().
 * Requests to read or write blocks go to the shared settings-block helpers over blocks_, and other
 * commands go to the base. Each other output report arrives at OnOtherOutputReport, which checks
 * its shape, stores its seven bytes in one register of one bank and logs the report. The getters
 * return copies taken under the same lock.
 */
#include "sim/sim_headset.h"

#include <algorithm>
#include <mutex>

#include "sim/sim_descriptors.h"
#include "transport/device_identity.h"

namespace vantor {
namespace {

// Which of the two banks, or -1.
int BankIndex(uint8_t bank) {
  if (bank == SimHeadset::kBankA) return 0;
  if (bank == SimHeadset::kBankB) return 1;
  return -1;
}

}  // namespace

// An out-of-range profile gets an all-zero block. Byte 0 stays zero for every profile, so profile
// 0 is active after construction.
SimHeadset::Block SimHeadset::FactoryBlock(size_t profile) {
  // Per profile: effect, red, green, blue.
  static constexpr std::array<std::array<uint8_t, 4>, kProfileCount> kLook = {
      {{1, 255, 0, 0}, {2, 0, 255, 255}, {3, 0, 255, 0}, {4, 0, 0, 255}, {0, 255, 128, 0}}};
  Block block{};
  if (profile >= kProfileCount) return block;
  block[1] = kLook[profile][0];
  block[2] = 4;  // brightness level
  block[3] = 2;  // 4 - speed level 2
  block[6] = kLook[profile][1];
  block[7] = kLook[profile][2];
  block[8] = kLook[profile][3];
  return block;
}

SimHeadset::SimHeadset()
    : SimCommandDevice(HidAttributes{MAKER_VENDOR_ID, kSimulatedHeadsetProductId, kSimDeviceVersion},
                       {SimInterface{kSimHeadsetInterface, SimHeadsetInterfaceDescriptor()}}, kSimHeadsetInterface,
                       0) {
  // Fills blocks_ under the same lock that every getter takes.
  std::lock_guard lock(Mutex());
  for (size_t p = 0; p < kProfileCount; ++p) blocks_[p] = FactoryBlock(p);
}

uint8_t SimHeadset::HandleRequest(const Report& request, Report& response) {
  switch (static_cast<Command>(request[3])) {
    case Command::ReadBlock:
      return ReadSettingsBlocks(blocks_, request, response);
    case Command::WriteBlock:
      return WriteSettingsBlocks(blocks_, request);
    default:
      // Begin, end and the rest of the common commands; the headset has no LED stream (it was
      // made with no LEDs for 0x12), its LEDs take output reports.
      return SimCommandDevice::HandleRequest(request, response);
  }
}

void SimHeadset::OnOtherOutputReport(std::span<const uint8_t> report) {
  std::lock_guard lock(Mutex());
  // The length test comes first, so the && chain never indexes a short report. Example: FF 22 AC,
  // seven colour bytes and seven zeros make 17 bytes. That is bank index 0 and register 0xAC -
  // 0xAA = 2, and the tail from offset 10 to 16 is all zero, so the report is taken.
  const bool shaped = report.size() == kSimHeadsetLedReportLength && report[0] == kSimHeadsetLedReportId &&
                      BankIndex(report[1]) >= 0 && report[2] >= kFirstRegister &&
                      report[2] < kFirstRegister + kRegisterCount &&
                      std::all_of(report.begin() + 3 + kRegisterSize, report.end(), [](uint8_t b) { return b == 0; });
  if (!shaped) {
    ++refusedLedReports_;
    return;
  }
  auto& registers = banks_[static_cast<size_t>(BankIndex(report[1]))][report[2] - kFirstRegister];
  std::copy_n(report.begin() + 3, kRegisterSize, registers.begin());
  ++ledReports_;
  LedReport copy{};
  std::copy(report.begin(), report.end(), copy.begin());
  ledLog_.push_back(copy);
  // Dropping the oldest entry keeps the log at most kLedReportLogCapacity long.
  if (ledLog_.size() > kLedReportLogCapacity) ledLog_.erase(ledLog_.begin());
}

std::vector<uint8_t> SimHeadset::LedFrame(uint8_t bank) const {
  const int index = BankIndex(bank);
  if (index < 0) return {};
  std::lock_guard lock(Mutex());
  const Bank& registers = banks_[static_cast<size_t>(index)];
  std::vector<uint8_t> frame(3 * kLedCount, 0);
  for (size_t led = 0; led < kLedCount; ++led) {
    for (size_t colour = 0; colour < 3; ++colour) {
      // LEDs 0-6 in the first three registers, LEDs 7-12 in the last three.
      const size_t reg = led < kRegisterSize ? colour : colour + 3;
      // Example: the green of LED 9 is colour 1, so it comes from register 4 (0xAE), byte 9 % 7 =
      // 2, and goes to frame[28]. Byte 6 of registers 3-5 is never read.
      frame[3 * led + colour] = registers[reg][led % kRegisterSize];
    }
  }
  return frame;
}

SimHeadset::Bank SimHeadset::BankRegisters(uint8_t bank) const {
  const int index = BankIndex(bank);
  if (index < 0) return {};
  std::lock_guard lock(Mutex());
  return banks_[static_cast<size_t>(index)];
}

size_t SimHeadset::LedReportCount() const {
  std::lock_guard lock(Mutex());
  return ledReports_;
}

size_t SimHeadset::RefusedLedReportCount() const {
  std::lock_guard lock(Mutex());
  return refusedLedReports_;
}

std::vector<SimHeadset::LedReport> SimHeadset::LedReportLog() const {
  std::lock_guard lock(Mutex());
  return ledLog_;
}

void SimHeadset::ClearLedReportLog() {
  std::lock_guard lock(Mutex());
  ledLog_.clear();
}

SimHeadset::Block SimHeadset::ProfileBlock(size_t profile) const {
  if (profile >= kProfileCount) return {};
  std::lock_guard lock(Mutex());
  return blocks_[profile];
}

bool SimHeadset::SetProfileBlock(size_t profile, const Block& block) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  // Writing profile 0 also replaces the active profile with the block's byte 0, which is not
  // range-checked.
  blocks_[profile] = block;
  return true;
}

uint8_t SimHeadset::ActiveProfile() const {
  std::lock_guard lock(Mutex());
  return blocks_[0][0];
}

bool SimHeadset::SetActiveProfile(uint8_t profile) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  blocks_[0][0] = profile;
  return true;
}

}  // namespace vantor
