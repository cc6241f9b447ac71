#pragma once
// One animation shared by every device whose lighting the main window synchronises: the common
// effect taken from the device the user synchronised from, and the state that steps it. Each
// step gives one colour that every LED of every synchronised device shows.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "devices/lighting/led_color.h"
#include "devices/lighting/light_tables.h"

namespace vantor {

// Types: 0 breathing, 1 static colour, 2 flashing, 3 colour cycle, 4 off.
struct CommonEffect {
  uint8_t type = 0;
  uint8_t brightness = 0;  // level 0-4
  uint8_t speed = 0;       // level 0-4
  uint8_t direction = 0;   // breathing runs its phase upwards when non-zero
  uint8_t multiColor = 0;  // the colour comes from the colour wheel
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const CommonEffect&, const CommonEffect&) = default;
};

struct CommonAnimationState {
  uint8_t cycleIndex = 0;       // colour cycle, 0-191
  uint8_t phase = 0;            // breathing, 0-127
  uint8_t breathingColour = 0;  // wheel index of a multi-colour breath, 0-191
  bool flashOn = false;
  uint8_t flashColour = 0;  // wheel index of a multi-colour flash, 0-191
  int64_t flashToggleMs = 0;
  friend bool operator==(const CommonAnimationState&, const CommonAnimationState&) = default;
};

// A byte that steps cyclically below limit: upwards it wraps to 0, downwards (through 0) to
// limit - step.
constexpr uint8_t StepCyclic(bool up, uint8_t limit, uint8_t value, uint8_t step) {
  const auto v = static_cast<uint8_t>(up ? value + step : value - step);
  if (v < limit) return v;
  return up ? 0 : static_cast<uint8_t>(limit - step);
}

// Ticks per step of a type at a speed level; levels above the five named ones, and types beyond
// off, step on every tick.
uint8_t CommonStepThreshold(int type, int speedLevel);
// How long a flash stays on (or off) at a speed level: the breathing row's threshold x 200 ms.
int64_t CommonFlashPeriodMs(int speedLevel);

// The shared animation. SetEffect runs on the UI thread, Advance on the synchroniser's thread;
// one lock keeps a step from seeing half an effect.
class CommonAnimator {
 public:
  // The animation state carries on; only what is stepped changes.
  void SetEffect(const CommonEffect& effect);
  CommonEffect Effect() const;

  // Runs every tick owed up to nowMs (one per light tick since the first call or Restart, as
  // the page animations count them, up to their catch-up limit) and returns the colour of the
  // last step when any step ran. The first call only sets the origin.
  std::optional<LedColor> Advance(int64_t nowMs);
  // Counting starts again at nowMs; the tick counter keeps its value.
  void Restart(int64_t nowMs);

  CommonAnimationState State() const;

 private:
  // One step of the current type at tickMs; nothing for a type above off.
  std::optional<LedColor> Step(int64_t tickMs);

  mutable std::mutex mutex_;
  CommonEffect effect_;
  CommonAnimationState state_;
  int counter_ = 0;
  bool started_ = false;
  int64_t originMs_ = 0;
  int64_t ticksSinceOrigin_ = 0;
};

}  // namespace vantor
