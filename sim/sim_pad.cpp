/*
 * Simulates the mouse pad, holding five fixed-size settings blocks in blocks_ that the constructor
 * fills from FactoryBlock. HandleRequest reads and writes these blocks through the shared
 * ReadSettingsBlocks / WriteSettingsBlocks helpers, and the test accessors reach the same array
 * under Mutex(). The active profile lives in byte 0 of profile 0's block, so writing that block,
 * whether by command or by SetProfileBlock, also changes it.
 */
#include "sim/sim_pad.h"

#include <mutex>

namespace vantor {

SimMousePad::Block SimMousePad::FactoryBlock(size_t profile) {
  // Per profile: effect (the pad's numbering), red, green, blue.
  static constexpr std::array<std::array<uint8_t, 4>, kProfileCount> kLook = {
      {{2, 0, 255, 255}, {1, 255, 0, 0}, {3, 0, 255, 0}, {4, 0, 0, 255}, {7, 255, 128, 0}}};
  Block block{};
  // An out-of-range profile gets an all-zero block; within range, every byte not set below stays
  // zero.
  if (profile >= kProfileCount) return block;
  block[0] = 0;  // profile 0's byte 0 is the active profile index
  block[1] = kLook[profile][0];
  block[2] = 4;  // brightness level
  block[3] = 2;  // 4 - speed level 2
  block[6] = kLook[profile][1];
  block[7] = kLook[profile][2];
  block[8] = kLook[profile][3];
  return block;
}

std::array<uint8_t, kSimInfoBlockSize> SimMousePad::FactoryInfoBlock() {
  std::array<uint8_t, kSimInfoBlockSize> info{};
  info[0] = 0x03;  // firmware 1.03
  info[1] = 0x01;
  info[2] = 0x03;  // device type: mouse pad
  info[3] = kLedCount;
  info[4] = kProfileCount;
  // The pad reports zero key entries and zero macro units.
  info[5] = 0;  // no keys
  info[6] = 0;  // no macro memory
  // The product ID is stored little-endian: 0x1004 gives info[32] = 0x04 and info[33] = 0x10.
  info[32] = static_cast<uint8_t>(kProductId & 0xFF);
  info[33] = static_cast<uint8_t>(kProductId >> 8);
  return info;
}

// Calls the base constructor that takes only a product ID and an LED count, then installs the
// information block and settings blocks under the mutex.
SimMousePad::SimMousePad() : SimCommandDevice(kProductId, kLedCount) {
  std::lock_guard lock(Mutex());
  Info() = FactoryInfoBlock();
  for (size_t p = 0; p < kProfileCount; ++p) blocks_[p] = FactoryBlock(p);
}

uint8_t SimMousePad::HandleRequest(const Report& request, Report& response) {
  // Only block reads and writes are handled here, with the helpers applying their separate
  // strides; all other commands go to the base class.
  switch (static_cast<Command>(request[3])) {
    case Command::ReadBlock:
      return ReadSettingsBlocks(blocks_, request, response);
    case Command::WriteBlock:
      return WriteSettingsBlocks(blocks_, request);
    default:
      return SimCommandDevice::HandleRequest(request, response);
  }
}

SimMousePad::Block SimMousePad::ProfileBlock(size_t profile) const {
  if (profile >= kProfileCount) return {};
  std::lock_guard lock(Mutex());
  return blocks_[profile];
}

bool SimMousePad::SetProfileBlock(size_t profile, const Block& block) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  blocks_[profile] = block;
  return true;
}

uint8_t SimMousePad::ActiveProfile() const {
  std::lock_guard lock(Mutex());
  return blocks_[0][0];
}

bool SimMousePad::SetActiveProfile(uint8_t profile) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  blocks_[0][0] = profile;
  return true;
}

bool SimMousePad::PressProfileButton(uint8_t profile) {
  // An out-of-range profile sends no usage. If the send fails, the profile has still changed.
  return SetActiveProfile(profile) && EmitConsumerUsage(kProfileChangedUsage);
}

}  // namespace vantor
