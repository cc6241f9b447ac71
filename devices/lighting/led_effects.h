#pragma once
// The per-LED effects of the pad and headset: after the page's renderer, each LED with a record
// of the document's LED effect list is drawn by that record's mode.

#include <cstdint>
#include <span>
#include <vector>

#include "devices/lighting/led_color.h"
#include "profiles/model/profile_records.h"

namespace vantor {

// Record modes (LEDREGMode).
inline constexpr int kLedBreathing = 0;
inline constexpr int kLedStatic = 1;
inline constexpr int kLedFlashing = 2;
inline constexpr int kLedColorCycle = 3;
inline constexpr int kLedDark = 4;

// One LED's record and its working state.
struct LedRecord {
  LedEffect effect;
  uint8_t phase = 0;       // breathing: position on the breathing curve
  uint8_t position = 0;    // colour wheel position
  int64_t intervalMs = 0;  // flashing: time between toggles
  int intervalPasses = 0;  // colour cycle: passes between wheel positions
  int count = 0;           // colour cycle: passes counted
  int64_t lastToggleMs = 0;
  bool lit = false;  // flashing: showing the colour
};

class LedEffectPass {
 public:
  // Records for the first ledCount entries (entry i is LED i), each with fresh working state;
  // a flashing LED starts lit at nowMs.
  void Load(std::span<const LedEffect> effects, int ledCount, int64_t nowMs);
  // Overwrites the LEDs that have records; frame holds the page's LED entries.
  void Run(std::span<LedColor> frame, int64_t nowMs);
  std::span<const LedRecord> Records() const { return records_; }

 private:
  std::vector<LedRecord> records_;
};

}  // namespace vantor
