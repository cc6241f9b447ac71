/*
 * Keeps a mirror of the pad's settings block and moves it over the report channel. ApplyLightState
 * edits the mirror, WriteSettings sends it and ReadActiveSettings refills it. The mirror always
 * holds the speed as a level.
 */
#include "devices/protocol/pad_controller.h"

#include <algorithm>

namespace vantor {
namespace {

// The status record's length as the mouse reads it (MouseStatus).
constexpr uint8_t kStatusRecordSize = 6;

}  // namespace

bool PadController::ReadDeviceInfo() {
  if (!channel_.IsOpened()) return false;
  channel_.CmdBegin();
  DeviceInfoBlock info;
  // The info block is read only to test the link. CmdEnd runs whether or not the read succeeded.
  const bool ok = channel_.CmdReadInfo(info) == kResultOk;
  channel_.CmdEnd();
  return ok;
}

void PadController::ApplyLightState(const LightSetting& light) {
  mirror_[1] = light.selectItem;
  mirror_[2] = light.light;
  mirror_[3] = light.speed;
  mirror_[5] = light.multiColor;
  mirror_[6] = light.red;
  mirror_[7] = light.green;
  mirror_[8] = light.blue;
}

int PadController::WriteSettings(int profileIndex) {
  Mirror block = mirror_;
  // Inverts a copy, so the mirror keeps the level; profile 2 goes to offset 128.
  block[3] = static_cast<uint8_t>(kMaxLightLevel - block[3]);
  if (channel_.IsOpened()) {
    channel_.CmdBegin();
    channel_.CmdWriteBlock(block.data(), block.size(),
                           static_cast<uint16_t>(profileIndex * kPadWriteStride));
    channel_.CmdEnd();
  }
  return 1;
}

bool PadController::ReadActiveSettings() {
  if (!channel_.IsOpened()) return false;
  uint8_t active = 0;
  // Byte 0 of device memory names the active profile, whose block is read at active x 25, e.g. 50
  // for profile 2.
  if (channel_.CmdReadBlock(&active, 1, 0) != kResultOk) return false;
  std::array<uint8_t, kPadReadStride> block{};
  if (channel_.CmdReadBlock(block.data(), block.size(),
                            static_cast<uint16_t>(active * kPadReadStride)) != kResultOk) {
    return false;
  }
  mirror_[0] = active;
  // Only bytes 1..20 of the 25 read are kept, and the mirror changes only after both reads
  // succeed.
  std::copy(block.begin() + 1, block.begin() + kPadSettingsSize, mirror_.begin() + 1);
  mirror_[3] = static_cast<uint8_t>(kMaxLightLevel - mirror_[3]);
  return true;
}

std::optional<MouseStatus> PadController::ReadStatus() {
  if (!channel_.IsOpened()) return std::nullopt;
  std::array<uint8_t, kStatusRecordSize> record{};
  if (channel_.CmdReadStatus(record.data(), kStatusRecordSize, 0) != kResultOk) return std::nullopt;
  return DecodeMouseStatus(record, channel_.ReceiverMode());
}

// A stored value above 4 wraps on inversion (4 - 6 gives 254), which this clamp turns into 4.
uint8_t PadController::SpeedLevel() const { return std::min(mirror_[3], kMaxLightLevel); }

}  // namespace vantor
