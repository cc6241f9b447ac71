#pragma once
// One LED's entry of a frame: its colour and, apart from it, a brightness byte. The frame push
// scales each colour by brightness / 256 on the way to the device.

#include <cstdint>

namespace vantor {

// The largest LED count of any kind (the keyboard's, one per key).
inline constexpr int kMaxLeds = 126;

struct LedColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t brightness = 0;
  // Packed into one word so that a frame entry can be shared between threads as one atomic.
  uint32_t Pack() const { return red | green << 8 | blue << 16 | static_cast<uint32_t>(brightness) << 24; }
  static LedColor Unpack(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
  friend bool operator==(const LedColor&, const LedColor&) = default;
};

}  // namespace vantor
