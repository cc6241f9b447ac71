#pragma once
// The fixed tables every lighting effect draws from: brightness levels, fixed colours, the
// palette, blink steps, the colour wheel and the breathing and wave curves.

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kLevelCount = 5;  // brightness and speed levels 0-4
inline constexpr std::array<uint8_t, kLevelCount> kBrightnessLevels{0, 60, 135, 195, 255};

inline constexpr std::array<Rgb, 4> kFixedColors{{{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}}};

// The ninth colour is black: a multi-colour breath shows it as a dark breath.
inline constexpr std::array<Rgb, 9> kPalette{{{255, 0, 0},
                                              {255, 64, 0},
                                              {255, 255, 0},
                                              {0, 255, 0},
                                              {0, 255, 255},
                                              {0, 0, 255},
                                              {128, 0, 255},
                                              {255, 255, 255},
                                              {0, 0, 0}}};

// Blink interval = step x kBlinkStepMs, by speed level.
inline constexpr std::array<uint8_t, kLevelCount> kBlinkSteps{5, 4, 3, 2, 1};
inline constexpr int64_t kBlinkStepMs = 200;

inline constexpr int kWheelSize = 192;
inline constexpr int kBreathingSize = 128;
inline constexpr int kWaveSize = 96;
inline constexpr int kWaveCurveStart = 16;  // the wave curve is breathing entries 16-111

// The wheel's rising and falling ramps; each of its six segments is one ramp on one channel.
inline constexpr std::array<uint8_t, 32> kRiseRamp{1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                                   44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                                   140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<uint8_t, 32> kFallRamp{248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                                   114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                                   29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

// The rising half of the breathing curve; the falling half mirrors it.
inline constexpr std::array<uint8_t, 64> kBreathingRise{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  27,  30,  33,  36,
    39,  42,  45,  49,  53,  57,  61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129,
    134, 140, 146, 152, 158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

namespace light_tables_detail {

constexpr std::array<Rgb, kWheelSize> MakeColorWheel() {
  std::array<Rgb, kWheelSize> wheel{};
  for (size_t j = 0; j < 32; ++j) {
    const uint8_t u = kRiseRamp[j];
    const uint8_t d = kFallRamp[j];
    wheel[j] = {255, u, 0};
    wheel[32 + j] = {d, 255, 0};
    wheel[64 + j] = {0, 255, u};
    wheel[96 + j] = {0, d, 255};
    wheel[128 + j] = {u, 0, 255};
    wheel[160 + j] = {255, 0, d};
  }
  return wheel;
}

constexpr std::array<uint8_t, kBreathingSize> MakeBreathingCurve() {
  std::array<uint8_t, kBreathingSize> curve{};
  for (size_t j = 0; j < 64; ++j) {
    curve[j] = kBreathingRise[j];
    curve[127 - j] = kBreathingRise[j];
  }
  return curve;
}

constexpr std::array<uint8_t, kWaveSize> MakeWaveCurve() {
  const auto breathing = MakeBreathingCurve();
  std::array<uint8_t, kWaveSize> curve{};
  for (size_t j = 0; j < kWaveSize; ++j) curve[j] = breathing[kWaveCurveStart + j];
  return curve;
}

}  // namespace light_tables_detail

inline constexpr std::array<Rgb, kWheelSize> kColorWheel = light_tables_detail::MakeColorWheel();
inline constexpr std::array<uint8_t, kBreathingSize> kBreathingCurve = light_tables_detail::MakeBreathingCurve();
inline constexpr std::array<uint8_t, kWaveSize> kWaveCurve = light_tables_detail::MakeWaveCurve();

// Levels come from user files: anything above 4 counts as 4, below 0 as 0.
constexpr int ClampLevel(int level) { return level < 0 ? 0 : (level >= kLevelCount ? kLevelCount - 1 : level); }

constexpr uint8_t LevelValue(int level) { return kBrightnessLevels[static_cast<size_t>(ClampLevel(level))]; }

// value x the level's table value >> 8: how a curve modulates a level.
constexpr uint8_t ScaleByLevel(int value, int level) {
  return static_cast<uint8_t>((value & 0xFF) * LevelValue(level) >> 8);
}

constexpr int64_t BlinkIntervalMs(int speedLevel) {
  return kBlinkSteps[static_cast<size_t>(ClampLevel(speedLevel))] * kBlinkStepMs;
}

// One step of a phase over n positions (1 <= n <= 256), forwards for a non-zero direction.
// The phase is shared by every renderer of a page, so it may come in at or above n from a
// renderer with a longer cycle; that counts as the end of the cycle, which keeps the result
// below n.
constexpr uint8_t StepPhase(int direction, int n, int v) {
  if (n <= 1) return 0;
  if (n > 256) n = 256;
  if (direction != 0) return static_cast<uint8_t>(v + 1 >= n || v < 0 ? 0 : v + 1);
  return static_cast<uint8_t>(v <= 0 || v >= n ? n - 1 : v - 1);
}

}  // namespace vantor
