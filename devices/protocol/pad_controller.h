#pragma once
// The mouse pad's side of the protocol: a 21-byte settings block that holds its lighting, kept
// in a mirror on the page. The pad stores the speed inverted (4 - level) and keeps the block of
// profile p at p x 64 for writing but at p x 25 for reading.

#include <array>
#include <cstdint>
#include <optional>

#include "devices/protocol/mouse_protocol.h"
#include "profiles/model/profile_records.h"
#include "transport/report_channel.h"

namespace vantor {

inline constexpr size_t kPadSettingsSize = 21;
inline constexpr uint16_t kPadWriteStride = 64;
inline constexpr uint16_t kPadReadStride = 25;
inline constexpr uint8_t kMaxLightLevel = 4;

class PadController {
 public:
  using Mirror = std::array<uint8_t, kPadSettingsSize>;

  explicit PadController(ReportChannel& channel) : channel_(channel) {}

  // Begin, device information, end. False when the channel is closed or the read failed.
  bool ReadDeviceInfo();
  // Effect, brightness, speed level, multi-colour flag and colour into the mirror; the other
  // bytes are the pad's and stay as last read.
  void ApplyLightState(const LightSetting& light);
  // The mirror at profileIndex x 64, the speed inverted on the way out. 1 (results are not
  // looked at; nothing is sent while the channel is closed).
  int WriteSettings(int profileIndex);
  // The active profile's block read back into the mirror (byte 0 the profile, the speed
  // inverted back). False, and the mirror unchanged, when a read failed.
  bool ReadActiveSettings();
  // The status record, read as the mouse's (byte 5 names the phone lying on the pad). Nothing
  // when the channel is closed or the read failed.
  std::optional<MouseStatus> ReadStatus();

  const Mirror& Settings() const { return mirror_; }
  uint8_t Effect() const { return mirror_[1]; }
  // The speed level for the light thread's step tables, kept within 0..4 whatever the pad sent.
  uint8_t SpeedLevel() const;

 private:
  ReportChannel& channel_;
  Mirror mirror_{};
};

}  // namespace vantor
