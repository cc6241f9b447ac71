#include "devices/lighting/light_sequence.h"

#include <utility>

namespace vantor {
namespace {

// A multi-colour breathing step moves this far round the wheel from one breath to the next.
constexpr int kBreathColorStep = 16;

}  // namespace

std::array<uint8_t, kLevelCount> SequenceStepCounts(int kind) {
  switch (kind) {
    case kStepBreathing:
    case kStepWave:
      return {9, 8, 7, 6, 5};
    case kStepStatic:
      return {7, 6, 5, 4, 3};
    case kStepFlash:
    case kStepSpectrum:
      return {5, 4, 3, 2, 1};
    default:
      return {};
  }
}

void SequencePlayer::Load(std::vector<CustomEffectStep> steps, int64_t nowMs) {
  steps_ = std::move(steps);
  index_ = 0;
  beganMs_ = nowMs;
  count_ = 0;
  breathColor_ = 0;
}

void SequencePlayer::Pass(LightRenderer& renderer, int pageSpeedLevel, int64_t nowMs) {
  if (steps_.empty()) return renderer.RenderOff();
  if (index_ >= steps_.size()) index_ = 0;
  const CustomEffectStep& step = steps_[index_];
  ++count_;
  Draw(renderer, step, pageSpeedLevel, nowMs);
  // A step of no duration (0 or less) is shown for one pass: one step per pass at most.
  if (nowMs - beganMs_ >= step.time) {
    index_ = index_ + 1 >= steps_.size() ? 0 : index_ + 1;
    beganMs_ = nowMs;
  }
}

void SequencePlayer::Draw(LightRenderer& renderer, const CustomEffectStep& step, int pageSpeedLevel, int64_t nowMs) {
  const auto counts = SequenceStepCounts(step.regMode);
  const int due = counts[static_cast<size_t>(ClampLevel(step.speed))];
  const bool frameDue = count_ >= due;
  if (frameDue) count_ = 0;
  const Rgb color{step.red, step.green, step.blue};
  const bool multi = step.multiColor != 0;
  switch (step.regMode) {
    case kStepFlash:
      // Drawn in every pass; its count only restarts.
      return renderer.FlashWith(nowMs, pageSpeedLevel, multi, color, step.brightness);
    case kStepBreathing:
      if (!frameDue) return;
      if (renderer.StepBreath(step.direction) && multi) {
        breathColor_ = static_cast<uint8_t>((breathColor_ + kBreathColorStep) % kWheelSize);
      }
      return renderer.FillBreath(multi ? kColorWheel[breathColor_ % kWheelSize] : color, step.brightness);
    case kStepStatic:
      if (frameDue) renderer.FillStatic(color, step.brightness);
      return;
    case kStepWave:
      // Every form plays a wave step as the mouse draws its wave.
      if (frameDue) renderer.WaveWith(kMouseWave, step.direction, multi, color, step.brightness);
      return;
    case kStepSpectrum:
      if (frameDue) renderer.SpectrumWith(step.direction, step.brightness);
      return;
    default:
      return;
  }
}

}  // namespace vantor
