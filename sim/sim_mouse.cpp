/*
 * Simulates the mouse's memories behind the vendor command collection. Factory builders fill the
 * settings, information block and key table, and the constructor installs them. HandleRequest
 * sends each command byte to the vector it reads or writes, and the test getters and setters reach
 * the same vectors, each taking Mutex(). Information block bytes 5 and 6 set the sizes of the key
 * table and macro memory: OnInfoBlockChanged resizes both to match them, and SetKeyTable rewrites
 * byte 5 itself.
 */
#include "sim/sim_mouse.h"

#include <algorithm>
#include <mutex>

namespace vantor {

namespace {

// Puts data at the start of memory and zeros after it; false when data does not fit.
bool Replace(std::vector<uint8_t>& memory, std::span<const uint8_t> data) {
  // Rejected data leaves memory untouched. Memory never changes size, so a short write zero-fills
  // the tail: 10 bytes into the factory 2048-byte macro memory leave bytes 10..2047 zero.
  if (data.size() > memory.size()) return false;
  std::fill(std::copy(data.begin(), data.end(), memory.begin()), memory.end(), uint8_t{0});
  return true;
}

}  // namespace

std::vector<uint8_t> SimMouse::FactorySettings() {
  // Five 128-byte blocks, with profile p at p x 128; any byte the loop does not set stays zero.
  std::vector<uint8_t> memory(kSettingsSize, 0);
  // Per profile: effect, red, green, blue.
  static constexpr std::array<std::array<uint8_t, 4>, kProfileCount> kLook = {
      {{1, 255, 0, 0}, {4, 0, 255, 0}, {2, 0, 0, 255}, {5, 255, 255, 255}, {8, 160, 0, 255}}};
  // DPI indexes of the five factory stages: 400, 800, 1600, 3200, 6400 DPI.
  static constexpr std::array<uint16_t, 5> kDpi = {2, 6, 14, 30, 55};
  static constexpr std::array<std::array<uint8_t, 3>, 5> kStageColour = {
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}}};
  for (size_t p = 0; p < kProfileCount; ++p) {
    uint8_t* block = memory.data() + p * kProfileBlockSize;
    // This is set in every block, so the factory active profile is 0.
    block[0] = 0;  // profile 0's byte 0 is the active profile index
    block[1] = kLook[p][0];
    block[2] = 4;  // brightness level
    block[3] = 2;  // 4 - speed level 2
    block[6] = kLook[p][1];
    block[7] = kLook[p][2];
    block[8] = kLook[p][3];
    block[14] = 3;  // report rate index
    // Each stage's DPI index is split little-endian, low byte at 15 + s and high byte at 54 + s,
    // so stage 4 (index 55) gives block[19] = 55 and block[58] = 0. Each colour takes three bytes
    // at 25 + 3s, so the stages cover bytes 25..39.
    for (size_t s = 0; s < kDpi.size(); ++s) {
      block[15 + s] = static_cast<uint8_t>(kDpi[s] & 0xFF);
      block[54 + s] = static_cast<uint8_t>(kDpi[s] >> 8);
      std::copy(kStageColour[s].begin(), kStageColour[s].end(), block + 25 + 3 * s);
    }
    block[23] = 1;  // active DPI stage
  }
  return memory;
}

std::array<uint8_t, kSimInfoBlockSize> SimMouse::FactoryInfoBlock() {
  // Bytes 7..31 stay zero.
  std::array<uint8_t, kSimInfoBlockSize> info{};
  info[0] = 0x07;  // firmware 1.07
  info[1] = 0x01;
  info[2] = 0x02;  // device type: mouse
  info[3] = kLedCount;
  info[4] = kProfileCount;
  info[5] = kFactoryKeyEntries;
  info[6] = kFactoryMacroUnits;
  // The product ID is stored little-endian: 0x2210 gives info[32] = 0x10 and info[33] = 0x22.
  info[32] = static_cast<uint8_t>(kProductId & 0xFF);
  info[33] = static_cast<uint8_t>(kProductId >> 8);
  return info;
}

// Each entry is 3 bytes, and this order fixes entry indexes 0..11; the entry count must equal
// kFactoryKeyEntries, which goes into information block byte 5.
std::vector<uint8_t> SimMouse::FactoryKeyTable() {
  return {
      0x10, 0x01, 0x00,  // left button
      0x10, 0x02, 0x00,  // right button
      0x10, 0x04, 0x00,  // middle button
      0x10, 0x08, 0x00,  // back
      0x10, 0x10, 0x00,  // forward
      0x12, 0x01, 0x01,  // wheel up
      0x12, 0x01, 0xFF,  // wheel down
      0x13, 0x01, 0x00,  // DPI up
      0x13, 0x02, 0x00,  // DPI down
      0x13, 0x03, 0x00,  // DPI cycle
      0xA0, 0x1B, 0x00,  // game mode
      0x16, 0x90, 0x01,  // DPI shift
  };
}

SimMouse::SimMouse()
    : SimMouse(SimStandardInterfaces()) {}

// Macro memory starts as 128 x 16 = 2048 zero bytes, which agrees with byte 6 of the factory
// information block; recoil memory starts as 4096 zero bytes.
SimMouse::SimMouse(std::vector<SimInterface> interfaces)
    : SimCommandDevice(HidAttributes{MAKER_VENDOR_ID, kProductId, kSimDeviceVersion}, std::move(interfaces),
                       kSimCommandInterface, kLedCount),
      settings_(FactorySettings()),
      keyTable_(FactoryKeyTable()),
      macros_(size_t{128} * kFactoryMacroUnits, 0),
      recoil_(kRecoilSize, 0) {
  // The information block is installed under the device mutex, as every other access to it here
  // is.
  std::lock_guard lock(Mutex());
  Info() = FactoryInfoBlock();
}

uint8_t SimMouse::HandleRequest(const Report& request, Report& response) {
  // Byte 3 of the request selects the command, and the ReadMemory / WriteMemory result is returned
  // as it is. Macro and recoil memory have write cases only; all other commands go to the base
  // class.
  switch (static_cast<Command>(request[3])) {
    case Command::ReadBlock:
      return ReadMemory(settings_, request, response);
    case Command::WriteBlock:
      return WriteMemory(settings_, request);
    case Command::ReadKeyTable:
      return ReadMemory(keyTable_, request, response);
    case Command::WriteKeyTable:
      return WriteMemory(keyTable_, request);
    case Command::WriteMacros:
      return WriteMemory(macros_, request);
    case Command::WriteRecoil:
      return WriteMemory(recoil_, request);
    default:
      return SimCommandDevice::HandleRequest(request, response);
  }
}

void SimMouse::OnInfoBlockChanged() {
  // Growing pads with zeros and shrinking cuts off the tail: byte 5 = 20 makes a 60-byte key
  // table, and byte 6 = 8 makes 1024 bytes of macro memory. Settings and recoil memory keep their
  // sizes.
  keyTable_.resize(size_t{3} * Info()[5], 0);
  macros_.resize(size_t{128} * Info()[6], 0);
}

std::vector<uint8_t> SimMouse::SettingsMemory() const {
  std::lock_guard lock(Mutex());
  return settings_;
}

bool SimMouse::SetSettingsMemory(std::span<const uint8_t> memory) {
  // The size is checked before locking, and a wrong-size memory leaves the old contents intact.
  if (memory.size() != kSettingsSize) return false;
  std::lock_guard lock(Mutex());
  settings_.assign(memory.begin(), memory.end());
  return true;
}

std::vector<uint8_t> SimMouse::ProfileBlock(size_t profile) const {
  // Returns a copy; profile 2, for example, covers bytes 256..383.
  if (profile >= kProfileCount) return {};
  std::lock_guard lock(Mutex());
  auto begin = settings_.begin() + static_cast<std::ptrdiff_t>(profile * kProfileBlockSize);
  return {begin, begin + kProfileBlockSize};
}

bool SimMouse::SetProfileBlock(size_t profile, std::span<const uint8_t> block) {
  // Profile 0's block holds byte 0, so writing that block also sets the active profile.
  if (profile >= kProfileCount || block.size() != kProfileBlockSize) return false;
  std::lock_guard lock(Mutex());
  std::copy(block.begin(), block.end(),
            settings_.begin() + static_cast<std::ptrdiff_t>(profile * kProfileBlockSize));
  return true;
}

uint8_t SimMouse::ActiveProfile() const {
  std::lock_guard lock(Mutex());
  return settings_[0];
}

bool SimMouse::SetActiveProfile(uint8_t profile) {
  if (profile >= kProfileCount) return false;
  std::lock_guard lock(Mutex());
  settings_[0] = profile;
  return true;
}

bool SimMouse::PressProfileButton(uint8_t profile) {
  // The && short-circuits, so an out-of-range profile sends no usage. If the usage cannot be sent,
  // the profile has still changed and the call returns false.
  return SetActiveProfile(profile) && EmitConsumerUsage(kProfileChangedUsage);
}

std::vector<uint8_t> SimMouse::KeyTable() const {
  std::lock_guard lock(Mutex());
  return keyTable_;
}

bool SimMouse::SetKeyTable(std::span<const uint8_t> table) {
  // The 255-entry cap keeps the count within byte 5; 36 bytes, for example, give 12 entries. Macro
  // memory is not resized here.
  if (table.size() % 3 != 0 || table.size() / 3 > 255) return false;
  std::lock_guard lock(Mutex());
  keyTable_.assign(table.begin(), table.end());
  Info()[5] = static_cast<uint8_t>(table.size() / 3);
  return true;
}

std::vector<uint8_t> SimMouse::MacroMemory() const {
  std::lock_guard lock(Mutex());
  return macros_;
}

std::vector<uint8_t> SimMouse::RecoilMemory() const {
  std::lock_guard lock(Mutex());
  return recoil_;
}

bool SimMouse::SetMacroMemory(std::span<const uint8_t> data) {
  std::lock_guard lock(Mutex());
  // Macro memory keeps the size byte 6 gave it, and data longer than that fails.
  return Replace(macros_, data);
}

bool SimMouse::SetRecoilMemory(std::span<const uint8_t> data) {
  std::lock_guard lock(Mutex());
  return Replace(recoil_, data);
}

}  // namespace vantor
