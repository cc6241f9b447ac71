#pragma once
// The lighting preview of one device page: which renderer each effect selects and how often, and
// the animator that the page's light thread advances and its frame push reads.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "devices/lighting/led_color.h"
#include "devices/lighting/keyboard_renderer.h"
#include "devices/lighting/led_effects.h"
#include "devices/lighting/light_renderer.h"
#include "devices/lighting/light_sequence.h"
#include "profiles/model/profile_records.h"

namespace vantor {

// The renderer an effect number selects on a form, and its step counts (light-thread passes
// between two frames; 0 draws in every pass) by speed level. Unused for Sequence.
struct EffectRow {
  Renderer renderer;
  std::array<uint8_t, kLevelCount> steps;
};
// The mouse and the keyboard have their own tables; the pad and the headset share one.
EffectRow EffectRowFor(LightForm form, int effect);
// Effects 0 and 3 are shown on the picture, never streamed.
bool IsStreamedEffect(int effect);
int LedCountOf(LightForm form);  // 7, 15, 13, 126

// The light thread's tick: one pass of the device's light loop. The loop waits 1 ms per pass,
// and such a wait lasts one system scheduler tick (15.625 ms), so each pass, and each counted
// millisecond step, is one tick; the step counts and the animation speeds they give were made
// for that pace.
inline constexpr int64_t kLightTickMs = 16;
// How far a late thread catches up (about 10 s); beyond it the owed passes are dropped and the
// animation resumes where it stood, as after a long sleep.
inline constexpr int64_t kMaxCatchUpTicks = 10'000 / kLightTickMs;

// The animation of one page: the frame, the animation state, levels and ring, LED state records,
// the effect sequence and the pass counter. One light lock guards it all: Apply and SetInputs
// run on the UI thread while Advance runs on the light thread.
class LightAnimator {
 public:
  // ledCount is clamped to 0..kMaxLeds; the levels and ring start seeded.
  LightAnimator(LightForm form, int ledCount);

  // A light state takes effect: new inputs; a changed effect clears the levels and seeds the
  // ring; the LED state records are rebuilt from ledEffects (entry i -> LED i) with fresh working
  // state; the sequence is replaced and restarts at step 0 at nowMs. The phase and cycle counter
  // carry on.
  void Apply(const LightInputs& inputs, std::vector<LedEffect> ledEffects, std::vector<CustomEffectStep> sequence,
             int64_t nowMs);
  // Inputs changed without an apply (the pad's re-read changes effect and speed): no seeding.
  void SetInputs(const LightInputs& inputs);
  LightInputs Inputs() const;

  // Runs every pass owed up to nowMs: one per kLightTickMs since the first call (or since
  // Restart), pass k at origin + k * kLightTickMs, so frames do not depend on how often the
  // caller wakes. The first call only sets the origin. True when any LED entry changed.
  bool Advance(int64_t nowMs);
  // When Advance would next do a pass; 0 before the first call (due at once).
  int64_t NextPassMs() const;
  // Forgets owed passes: counting starts again at nowMs (after nobody watched).
  void Restart(int64_t nowMs);
  // The frame cannot change until the next Apply, SetInputs or (effect 8 of the keyboard)
  // SetLedColour(s): the effect draws a still picture (static, the mouse's own pattern, off, the
  // keyboard's custom colours and ZZCC colour) and no LED record animates.
  bool IsStill() const;

  // The keyboard's reactive effects and custom colours; the other forms ignore these.
  // A key (LED / page key index) was pressed (state 1) or released (2). Any thread; it never
  // waits for the light thread: the press is posted and drawn with the next frame.
  void KeyEvent(int led, int state);
  // Forgets pressed keys and the levels and ripples they left.
  void ResetReactiveState();
  // The custom colours that effect 8 shows (it sets only their brightness); the first 126.
  void SetLedColours(std::span<const Rgb> colours);
  void SetLedColour(int led, Rgb colour);
  // A reactive effect is on: key events change the frame.
  bool WantsKeyEvents() const;
  // For tests: the random effects start again from seed.
  void SeedRandom(uint32_t seed);

  // Copies the first min(out.size(), LedCount()) LED entries.
  void CopyFrame(std::span<LedColor> out) const;
  int LedCount() const { return ledCount_; }
  LightForm Form() const { return form_; }

  // For tests: the state as it stands.
  AnimationState State() const;
  int64_t PassesRun() const;    // every pass since construction
  int PassCount() const;        // passes counted towards the effect's next frame
  size_t SequenceStep() const;  // the index of the playing sequence step
  std::vector<LedRecord> Records() const;

 private:
  void Pass(int64_t passMs);
  // A new effect takes over: levels cleared, the ring seeded, the keyboard's own effects prepared.
  void StartEffect(int effect);

  const LightForm form_;
  const int ledCount_;
  mutable std::mutex mutex_;
  LightRenderer renderer_;
  // The keyboard's own effects; made once with the animator, so that KeyEvent reaches it
  // without the lock.
  const std::unique_ptr<KeyboardRenderer> keyboard_;
  SequencePlayer sequence_;
  LedEffectPass ledEffects_;
  int count_ = 0;
  bool started_ = false;
  int64_t originMs_ = 0;
  int64_t passesSinceOrigin_ = 0;
  int64_t passesRun_ = 0;
};

}  // namespace vantor
