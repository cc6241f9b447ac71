#pragma once
// The player of a custom effect: a list of steps, each drawn with its own kind, colour, level
// and speed for its own duration, then the next, round and round.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/lighting/light_renderer.h"
#include "profiles/model/profile_records.h"

namespace vantor {

// Step kinds (a step's LEDREGMode); any other kind draws nothing.
inline constexpr int kStepBreathing = 0;
inline constexpr int kStepStatic = 1;
inline constexpr int kStepFlash = 2;
inline constexpr int kStepWave = 4;
inline constexpr int kStepSpectrum = 5;

// Passes between two frames of a step kind, by the step's speed level; an unknown kind has none.
std::array<uint8_t, kLevelCount> SequenceStepCounts(int kind);

class SequencePlayer {
 public:
  // Replaces the steps; the sequence starts again at step 0 at nowMs.
  void Load(std::vector<CustomEffectStep> steps, int64_t nowMs);
  // One light-thread pass at nowMs. The flash kind blinks at pageSpeedLevel, as the page's own
  // flash does. An empty sequence gives a dark frame.
  void Pass(LightRenderer& renderer, int pageSpeedLevel, int64_t nowMs);

  size_t StepIndex() const { return index_; }
  int64_t StepBeganMs() const { return beganMs_; }
  size_t StepCount() const { return steps_.size(); }

 private:
  void Draw(LightRenderer& renderer, const CustomEffectStep& step, int pageSpeedLevel, int64_t nowMs);

  std::vector<CustomEffectStep> steps_;
  size_t index_ = 0;
  int64_t beganMs_ = 0;
  int count_ = 0;
  // The wheel position of a multi-colour breathing step; it moves on at each breath.
  uint8_t breathColor_ = 0;
};

}  // namespace vantor
