#include "devices/protocol/headset_controller.h"

#include <algorithm>

namespace vantor {
namespace {

constexpr uint8_t kBanks[] = {0x22, 0x44};
constexpr uint8_t kLowRegister = 0xAA;   // + colour: LEDs 0-6
constexpr uint8_t kHighRegister = 0xAD;  // + colour: LEDs 7-12
constexpr size_t kDataOffset = 3;
constexpr size_t kLedsPerReport = 7;
// A report write that takes longer than this is given up (it is one short write on a device
// that answers in microseconds).
constexpr int kLedReportTimeoutMs = 100;

uint8_t Channel(uint8_t value, uint8_t brightness) {
  return static_cast<uint8_t>(std::min<int>(value * brightness >> 8, kHeadsetMaxChannel));
}

}  // namespace

HeadsetLedFrame BuildHeadsetLedFrame(std::span<const LedColor> frame) {
  std::array<std::array<uint8_t, kHeadsetLedCount>, 3> channels{};
  const size_t leds = std::min(frame.size(), static_cast<size_t>(kHeadsetLedCount));
  for (size_t i = 0; i < leds; ++i) {
    const LedColor& c = frame[i];
    channels[0][i] = Channel(c.red, c.brightness);
    channels[1][i] = Channel(c.green, c.brightness);
    channels[2][i] = Channel(c.blue, c.brightness);
  }
  HeadsetLedFrame reports{};
  HeadsetLedReport buffer{};
  buffer[0] = kHeadsetLedReportId;
  size_t n = 0;
  for (uint8_t colour = 0; colour < 3; ++colour) {
    for (uint8_t bank : kBanks) {
      buffer[1] = bank;
      buffer[2] = static_cast<uint8_t>(kLowRegister + colour);
      std::copy_n(channels[colour].begin(), kLedsPerReport, buffer.begin() + kDataOffset);
      reports[n++] = buffer;
      // LEDs 7-12 over the same buffer: its last data byte is left as it was.
      buffer[2] = static_cast<uint8_t>(kHighRegister + colour);
      std::copy_n(channels[colour].begin() + kLedsPerReport, kHeadsetLedCount - kLedsPerReport,
                  buffer.begin() + kDataOffset);
      reports[n++] = buffer;
    }
  }
  return reports;
}

size_t HeadsetController::SendLedFrame(std::span<const LedColor> frame) {
  if (!channel_.IsOpened()) return 0;
  size_t taken = 0;
  for (const HeadsetLedReport& report : BuildHeadsetLedFrame(frame)) {
    uint32_t written = 0;
    if (channel_.Device().WriteReport(static_cast<uint32_t>(report.size()), written, report.data(), kLedReportTimeoutMs)) {
      ++taken;
    }
  }
  return taken;
}

}  // namespace vantor
