#pragma once
// The headset's side of the protocol. Its settings block is the mouse pad's (21 bytes, lighting
// in bytes 1-3 and 5-8, speed stored inverted, written at profile x 64 and read at profile x 25),
// so the pad's controller keeps it. Its LEDs do not take the LED stream: each frame goes out as
// twelve 17-byte output reports, one per register of its two LED banks, written straight on the
// device's collection rather than as requests of the report channel.

#include <array>
#include <cstdint>
#include <span>

#include "devices/lighting/led_color.h"
#include "devices/protocol/pad_controller.h"
#include "transport/report_channel.h"

namespace vantor {

inline constexpr int kHeadsetLedCount = 13;
inline constexpr size_t kHeadsetLedReportSize = 17;
inline constexpr size_t kHeadsetLedReportsPerFrame = 12;
inline constexpr uint8_t kHeadsetLedReportId = 0xFF;
// The highest channel value the headset is sent.
inline constexpr uint8_t kHeadsetMaxChannel = 247;

using HeadsetLedReport = std::array<uint8_t, kHeadsetLedReportSize>;
using HeadsetLedFrame = std::array<HeadsetLedReport, kHeadsetLedReportsPerFrame>;

// The twelve reports of a frame, in sending order: for red, green and blue in turn, bank 0x22
// LEDs 0-6 (register 0xAA + colour), bank 0x22 LEDs 7-12 (0xAD + colour), then the same two for
// bank 0x44. Each channel is colour x brightness >> 8, limited to 247; LEDs the frame lacks are
// dark. A report for LEDs 7-12 is made in the buffer of the report before it, so its seventh
// data byte still holds LED 6 of that colour.
HeadsetLedFrame BuildHeadsetLedFrame(std::span<const LedColor> frame);

class HeadsetController {
 public:
  using Mirror = PadController::Mirror;

  explicit HeadsetController(ReportChannel& channel) : channel_(channel), block_(channel) {}

  // The settings block, as the pad's (see PadController).
  void ApplyLightState(const LightSetting& light) { block_.ApplyLightState(light); }
  int WriteSettings(int profileIndex) { return block_.WriteSettings(profileIndex); }
  bool ReadActiveSettings() { return block_.ReadActiveSettings(); }
  const Mirror& Settings() const { return block_.Settings(); }
  uint8_t Effect() const { return block_.Effect(); }
  uint8_t SpeedLevel() const { return block_.SpeedLevel(); }

  // Writes the twelve reports of frame while the channel is open (any thread; the light
  // thread's). How many the device took; the caller does not look at it, as a lost report is
  // made good by the next frame 50 ms later.
  size_t SendLedFrame(std::span<const LedColor> frame);

 private:
  ReportChannel& channel_;
  PadController block_;
};

}  // namespace vantor
