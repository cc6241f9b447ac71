/*
 * Steps the common effect that every synchronised device shows. Advance turns elapsed time into
 * light ticks and counts them against a threshold that depends on the effect's type and speed;
 * each time the count reaches it, Step updates the shared animation state and gives one colour.
 * Every public method takes mutex_, so SetEffect on the UI thread and Advance on the
 * synchroniser's thread never interleave, and Step relies on Advance already holding that lock.
 */
#include "devices/lighting/common_animation.h"

#include "devices/lighting/light_engine.h"

namespace vantor {
namespace {

// Each row fills only its first five speed levels and leaves the other ten at zero. A zero
// threshold makes Advance step on every tick.
constexpr size_t kThresholdLevels = 15;
using ThresholdRow = std::array<uint8_t, kThresholdLevels>;
constexpr std::array<ThresholdRow, 5> kThresholds{{
    {5, 4, 3, 2, 1},  // breathing
    {7, 6, 5, 4, 3},  // static colour
    {5, 4, 3, 2, 1},  // flashing
    {7, 6, 5, 4, 3},  // colour cycle
    {9, 8, 7, 6, 5},  // off
}};
constexpr int kBreathingType = 0;
constexpr int kStaticType = 1;
constexpr int kFlashingType = 2;
constexpr int kCycleType = 3;
constexpr int kOffType = 4;
constexpr uint8_t kFlashColourStep = 14;
constexpr uint8_t kBreathingColourStep = 16;

LedColor At(Rgb rgb, uint8_t brightness) { return {rgb.red, rgb.green, rgb.blue, brightness}; }

}  // namespace

uint8_t CommonStepThreshold(int type, int speedLevel) {
  // An out-of-range type or speed also returns 0, so such an effect steps on every tick.
  if (type < 0 || type >= static_cast<int>(kThresholds.size())) return 0;
  if (speedLevel < 0 || speedLevel >= static_cast<int>(kThresholdLevels)) return 0;
  return kThresholds[static_cast<size_t>(type)][static_cast<size_t>(speedLevel)];
}

// For example, speed 0 reads the breathing threshold 5, so each on or off half of a flash lasts 5
// × kBlinkStepMs.
int64_t CommonFlashPeriodMs(int speedLevel) { return CommonStepThreshold(kBreathingType, speedLevel) * kBlinkStepMs; }

void CommonAnimator::SetEffect(const CommonEffect& effect) {
  std::lock_guard lock(mutex_);
  effect_ = effect;
}

CommonEffect CommonAnimator::Effect() const {
  std::lock_guard lock(mutex_);
  return effect_;
}

CommonAnimationState CommonAnimator::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void CommonAnimator::Restart(int64_t nowMs) {
  std::lock_guard lock(mutex_);
  started_ = true;
  originMs_ = nowMs;
  ticksSinceOrigin_ = 0;
}

std::optional<LedColor> CommonAnimator::Advance(int64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    originMs_ = nowMs;
    ticksSinceOrigin_ = 0;
    return std::nullopt;
  }
  // A clock that goes backwards gives no colour instead of a negative tick count.
  if (nowMs < originMs_) return std::nullopt;
  const int64_t due = (nowMs - originMs_) / kLightTickMs;
  int64_t owed = due - ticksSinceOrigin_;
  // After a long stall only one tick runs: the count jumps to due - 1, so the skipped ticks are
  // dropped rather than replayed.
  if (owed > kMaxCatchUpTicks) {
    ticksSinceOrigin_ = due - 1;
    owed = 1;
  }
  std::optional<LedColor> last;
  for (int64_t k = 0; k < owed; ++k) {
    ++ticksSinceOrigin_;
    ++counter_;
    // counter_ survives across calls and Restart, so a step can fall partway into a later call.
    if (counter_ < CommonStepThreshold(effect_.type, effect_.speed)) continue;
    counter_ = 0;
    // Only a step that returns a colour replaces last.
    if (std::optional<LedColor> colour = Step(originMs_ + ticksSinceOrigin_ * kLightTickMs)) last = colour;
  }
  return last;
}

std::optional<LedColor> CommonAnimator::Step(int64_t tickMs) {
  const CommonEffect& e = effect_;
  const Rgb own{e.red, e.green, e.blue};
  const uint8_t level = LevelValue(e.brightness);
  switch (e.type) {
    case kBreathingType: {
      state_.phase = StepCyclic(e.direction != 0, kBreathingSize, state_.phase, 1);
      Rgb rgb = own;
      if (e.multiColor != 0) {
        // With a step of 1 the phase passes both 0 and 1 once per breath, so the wheel moves twice
        // per breath, 32 places in all.
        if (state_.phase <= 1) state_.breathingColour = StepCyclic(true, kWheelSize, state_.breathingColour, kBreathingColourStep);
        rgb = kColorWheel[state_.breathingColour];
      }
      // The curve scales the level by value/256, so a level of 200 at curve 128 gives brightness
      // 100.
      return At(rgb, static_cast<uint8_t>(level * kBreathingCurve[state_.phase] >> 8));
    }
    case kStaticType:
      return At(own, level);
    case kFlashingType: {
      // The on and off times follow the speed level, however often the type steps.
      if (tickMs - state_.flashToggleMs >= CommonFlashPeriodMs(e.speed)) {
        state_.flashOn = !state_.flashOn;
        state_.flashToggleMs = tickMs;
        // An index past the wheel's end restarts at 0 rather than wrapping by remainder.
        const int next = state_.flashColour + kFlashColourStep;
        state_.flashColour = static_cast<uint8_t>(next >= kWheelSize ? 0 : next);
      }
      // The off half of a flash is black, all channels and brightness zero.
      if (!state_.flashOn) return LedColor{};
      return At(e.multiColor != 0 ? kColorWheel[state_.flashColour] : own, level);
    }
    case kCycleType:
      state_.cycleIndex = StepCyclic(true, kWheelSize, state_.cycleIndex, 1);
      return At(kColorWheel[state_.cycleIndex], level);
    case kOffType:
      return LedColor{};
    default:
      return std::nullopt;
  }
}

}  // namespace vantor
