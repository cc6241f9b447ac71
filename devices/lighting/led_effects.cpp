#include "devices/lighting/led_effects.h"

#include <algorithm>

#include "devices/lighting/light_tables.h"

namespace vantor {
namespace {

// Passes between two wheel positions of a colour cycle, by LEDSpeed.
constexpr std::array<uint8_t, kLevelCount> kCyclePasses{9, 8, 7, 6, 5};
// A multi-colour flashing LED moves this far round the wheel at each toggle, as the page's flash.
constexpr int kFlashColorStep = 16;

LedColor Entry(Rgb c, uint8_t brightness) { return {c.red, c.green, c.blue, brightness}; }

Rgb RecordColor(const LedEffect& e) { return {e.red, e.green, e.blue}; }

}  // namespace

void LedEffectPass::Load(std::span<const LedEffect> effects, int ledCount, int64_t nowMs) {
  const size_t count = std::min(effects.size(), static_cast<size_t>(std::clamp(ledCount, 0, kMaxLeds)));
  records_.assign(count, LedRecord{});
  for (size_t i = 0; i < count; ++i) {
    LedRecord& r = records_[i];
    r.effect = effects[i];
    r.intervalMs = BlinkIntervalMs(r.effect.speed);
    r.intervalPasses = kCyclePasses[static_cast<size_t>(ClampLevel(r.effect.speed))];
    r.lastToggleMs = nowMs;
    r.lit = true;
  }
}

// The table's "present records only" is read for breathing alone: a null entry always has mode
// 0 and is skipped there, while any other mode names an effect of its own and is drawn.
void LedEffectPass::Run(std::span<LedColor> frame, int64_t nowMs) {
  const size_t count = std::min(records_.size(), frame.size());
  for (size_t i = 0; i < count; ++i) {
    LedRecord& r = records_[i];
    const LedEffect& e = r.effect;
    const bool multi = e.multiColor != 0;
    switch (e.regMode) {
      case kLedBreathing: {
        if (e.present == 0) break;
        const int next = r.phase + ClampLevel(e.speed) + 4;
        if (next >= kBreathingSize) r.position = static_cast<uint8_t>((r.position + 1) % kWheelSize);
        r.phase = static_cast<uint8_t>(next % kBreathingSize);
        const Rgb c = multi ? kColorWheel[r.position % kWheelSize] : RecordColor(e);
        frame[i] = Entry(c, ScaleByLevel(kBreathingCurve[r.phase], e.brightness));
        break;
      }
      case kLedStatic:
        frame[i] = Entry(RecordColor(e), LevelValue(e.brightness));
        break;
      case kLedFlashing: {
        const int64_t elapsed = nowMs - r.lastToggleMs;
        if (elapsed < 0 || elapsed >= r.intervalMs) {
          r.lit = !r.lit;
          r.lastToggleMs = nowMs;
          r.position = static_cast<uint8_t>((r.position + kFlashColorStep) % kWheelSize);
        }
        const Rgb c = multi ? kColorWheel[r.position % kWheelSize] : RecordColor(e);
        frame[i] = r.lit ? Entry(c, LevelValue(e.brightness)) : LedColor{};
        break;
      }
      case kLedColorCycle:
        if (++r.count >= r.intervalPasses) {
          r.count = 0;
          r.position = StepPhase(e.direction, kWheelSize, r.position);
        }
        frame[i] = Entry(kColorWheel[r.position % kWheelSize], LevelValue(e.brightness));
        break;
      case kLedDark:
        frame[i] = LedColor{};
        break;
      default:
        break;  // an unknown mode leaves the renderer's colour
    }
  }
}

}  // namespace vantor
