/*
 * Maps each form's effect numbers to a renderer and a step count per speed level, and runs the
 * LightAnimator that draws one page's frame. Apply and SetInputs run on the UI thread and install
 * new inputs, LED records and a sequence under the lock. Advance runs on the light thread and
 * counts passes from a fixed origin. Each pass counts towards the row's step count and then draws
 * with the shared renderer, the keyboard renderer or the sequence player. After that, the LED
 * records overwrite their own LEDs. Advance reports whether any entry differs from the frame
 * before the passes.
 */
#include "devices/lighting/light_engine.h"

#include <algorithm>
#include <utility>

namespace vantor {
namespace {

using Steps = std::array<uint8_t, kLevelCount>;
// Steps are indexed by speed level. Pass increments the count before comparing, so a step count n
// draws on every nth pass: 5 draws at passes 5, 10 and so on, while 0 and 1 both draw on every
// pass.
constexpr Steps kFast{5, 4, 3, 2, 1};
constexpr Steps kMedium{7, 6, 5, 4, 3};
constexpr Steps kSlow{9, 8, 7, 6, 5};
// Only Sequence rows use it, and Pass plays those without consulting the steps.
constexpr Steps kNone{};

// Indexed by the mouse's effect number; effect 0's wave and effect 10's ripple have their own step
// counts.
constexpr std::array<EffectRow, 11> kMouseRows{{
    {Renderer::Wave, {3, 3, 2, 2, 1}},
    {Renderer::Static, kFast},
    {Renderer::Spectrum, kFast},
    {Renderer::FixedPattern, kFast},
    {Renderer::Breathing, kFast},
    {Renderer::Flash, kFast},
    {Renderer::Off, kMedium},
    {Renderer::FlashFour, kFast},
    {Renderer::BreathingFour, kFast},
    {Renderer::Sequence, kNone},
    {Renderer::Ripple, {28, 23, 18, 13, 7}},
}};

constexpr std::array<EffectRow, 9> kPadRows{{
    {Renderer::Wave, kFast},
    {Renderer::Spectrum, kMedium},
    {Renderer::Breathing, kFast},
    {Renderer::Static, kMedium},
    {Renderer::Flash, kSlow},
    {Renderer::Sequence, kNone},
    {Renderer::RippleSingle, kMedium},
    {Renderer::Ripple, kMedium},
    {Renderer::Off, kMedium},
}};

constexpr Steps kSlowest{28, 23, 18, 13, 7};
// The keyboard's fastest effects draw in every pass at speed level 0.
constexpr Steps kKeyFlash{0, 3, 3, 2, 2};
constexpr Steps kKeyReactive{0, 5, 4, 3, 2};
constexpr Steps kKeyStill{0, 7, 6, 5, 4};

// Indexed by the keyboard's effect number, so its size ties the table to kKeyboardLastEffect.
constexpr std::array<EffectRow, kKeyboardLastEffect + 1> kKeyboardRows{{
    {Renderer::Keyboard, kFast},           // 0 wave across the columns
    {Renderer::Spectrum, kMedium},         // 1
    {Renderer::Breathing, kFast},          // 2
    {Renderer::Static, kMedium},           // 3
    {Renderer::Keyboard, kSlow},           // 4 colour cycle
    {Renderer::Keyboard, kFast},           // 5 ripple from the edges
    {Renderer::Keyboard, kMedium},         // 6 staged show
    {Renderer::Keyboard, kMedium},         // 7 wave along the key order
    {Renderer::Keyboard, kMedium},         // 8 custom colours
    {Renderer::Keyboard, kMedium},         // 9 raindrops
    {Renderer::Keyboard, kFast},           // 10 wave across the rows
    {Renderer::Keyboard, kSlowest},        // 11 twinkle
    {Renderer::Keyboard, kSlowest},        // 12 sweep along the key order
    {Renderer::Keyboard, kSlowest},        // 13 wave over the groups
    {Renderer::Keyboard, kSlowest},        // 14 slow wave across the columns
    {Renderer::Keyboard, kMedium},         // 15 ripples from pressed keys: one cell a frame
    {Renderer::Keyboard, kSlowest},        // 16 slow twinkle: half the pace of 11
    {Renderer::Flash, kKeyFlash},          // 17
    {Renderer::Keyboard, kKeyReactive},    // 18 diagonal sweep
    {Renderer::Keyboard, kKeyReactive},    // 19 pressed keys
    {Renderer::Keyboard, kKeyReactive},    // 20 pressed keys and their neighbours
    {Renderer::Keyboard, kKeyReactive},    // 21 pressed keys and a wider neighbourhood
    {Renderer::BreathingFour, kFast},      // 22
    {Renderer::FlashFour, kKeyFlash},      // 23
    {Renderer::Off, kKeyStill},            // 24
    {Renderer::Keyboard, kKeyStill},       // 25 ZZCC colour
}};

}  // namespace

// Numbers past a form's table select the custom sequence. Pad, Headset and any value outside the
// named forms fall through to the pad table.
EffectRow EffectRowFor(LightForm form, int effect) {
  // No effect has a negative number; such a value shows nothing.
  if (effect < 0) return {Renderer::Off, kMedium};
  const auto index = static_cast<size_t>(effect);
  switch (form) {
    case LightForm::Mouse:
      return index < kMouseRows.size() ? kMouseRows[index] : EffectRow{Renderer::Sequence, kNone};
    case LightForm::Keyboard:
      return index < kKeyboardRows.size() ? kKeyboardRows[index] : EffectRow{Renderer::Sequence, kNone};
    case LightForm::Pad:
    case LightForm::Headset:
      break;
  }
  return index < kPadRows.size() ? kPadRows[index] : EffectRow{Renderer::Sequence, kNone};
}

// Negative numbers and numbers past every table also count as streamed.
bool IsStreamedEffect(int effect) { return effect != 0 && effect != 3; }

// A value outside the named forms has no LEDs.
int LedCountOf(LightForm form) {
  switch (form) {
    case LightForm::Mouse:
      return 7;
    case LightForm::Pad:
      return 15;
    case LightForm::Headset:
      return 13;
    case LightForm::Keyboard:
      return kKeyboardLeds;
  }
  return 0;
}

// ledCount_ is declared before renderer_, so the renderer is built with the already clamped count.
LightAnimator::LightAnimator(LightForm form, int ledCount)
    : form_(form),
      ledCount_(std::clamp(ledCount, 0, kMaxLeds)),
      renderer_(form, ledCount_),
      keyboard_(form == LightForm::Keyboard ? std::make_unique<KeyboardRenderer>() : nullptr) {}

// Runs with the lock held by its callers. The reactive flag is set for every keyboard effect,
// while only Keyboard rows go through Prepare; every other effect reseeds the levels and ring.
void LightAnimator::StartEffect(int effect) {
  if (keyboard_) keyboard_->SetReactive(IsReactiveKeyboardEffect(effect));
  if (keyboard_ && EffectRowFor(form_, effect).renderer == Renderer::Keyboard) {
    keyboard_->Prepare(renderer_, effect);
  } else {
    renderer_.Seed();
  }
}

void LightAnimator::Apply(const LightInputs& inputs, std::vector<LedEffect> ledEffects,
                          std::vector<CustomEffectStep> sequence, int64_t nowMs) {
  // Built outside the lock so that the light thread never waits for an allocation; the old
  // lists are freed after it.
  LedEffectPass records;
  records.Load(ledEffects, ledCount_, nowMs);
  SequencePlayer player;
  player.Load(std::move(sequence), nowMs);
  std::lock_guard lock(mutex_);
  // The old effect must be compared before SetInputs overwrites it. Unlike SetInputs, this
  // restarts the effect on every form.
  if (inputs.effect != renderer_.Inputs().effect) StartEffect(inputs.effect);
  renderer_.SetInputs(inputs);
  // The lock is declared last, so it is released before the locals that now hold the old records
  // and player are destroyed.
  std::swap(ledEffects_, records);
  std::swap(sequence_, player);
}

void LightAnimator::SetInputs(const LightInputs& inputs) {
  std::lock_guard lock(mutex_);
  // The keyboard's effects need their preparation whichever way they start (its re-read
  // changes the effect here); the other forms' ripples are seeded only by Apply.
  if (keyboard_ && inputs.effect != renderer_.Inputs().effect) StartEffect(inputs.effect);
  renderer_.SetInputs(inputs);
}

LightInputs LightAnimator::Inputs() const {
  std::lock_guard lock(mutex_);
  return renderer_.Inputs();
}

// Example: origin 1000 with no passes run and nowMs 1050 gives due 50 / 16 = 3, so passes run at
// 1016, 1032 and 1048. More than kMaxCatchUpTicks (625) owed passes collapse into one pass at the
// latest due time.
bool LightAnimator::Advance(int64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    originMs_ = nowMs;
    passesSinceOrigin_ = 0;
    return false;
  }
  // A clock that went back before the origin runs nothing until it passes the origin again.
  if (nowMs < originMs_) return false;
  const int64_t due = (nowMs - originMs_) / kLightTickMs;
  int64_t owed = due - passesSinceOrigin_;
  if (owed <= 0) return false;
  if (owed > kMaxCatchUpTicks) {
    passesSinceOrigin_ = due - 1;
    owed = 1;
  }
  // The span points into the renderer's own array, so after the passes it shows the new entries
  // while before keeps the old ones.
  const auto frame = renderer_.Frame();
  std::array<LedColor, kMaxLeds> before;
  std::copy(frame.begin(), frame.end(), before.begin());
  for (int64_t k = 0; k < owed; ++k) {
    ++passesSinceOrigin_;
    Pass(originMs_ + passesSinceOrigin_ * kLightTickMs);
  }
  return !std::equal(frame.begin(), frame.end(), before.begin());
}

// Each pass draws with the inputs as they stand. The LED records then run on every pass, drawn or
// not, so their timing does not depend on the effect's step count.
void LightAnimator::Pass(int64_t passMs) {
  ++passesRun_;
  const LightInputs& in = renderer_.Inputs();
  const EffectRow row = EffectRowFor(form_, in.effect);
  if (row.renderer == Renderer::Sequence) {
    // The count restarts, so an effect that follows a sequence counts its first frame from zero.
    count_ = 0;
    sequence_.Pass(renderer_, in.speed, passMs);
  } else if (++count_ >= row.steps[static_cast<size_t>(ClampLevel(in.speed))]) {
    count_ = 0;
    if (row.renderer == Renderer::Keyboard) {
      if (keyboard_) keyboard_->Render(renderer_);
    } else {
      renderer_.Render(row.renderer, passMs);
    }
  }
  // The mouse has no per-LED effects.
  if (form_ != LightForm::Mouse) ledEffects_.Run(renderer_.MutableFrame(), passMs);
}

// A still renderer is not enough on its own: breathing records with present set, flashing records
// and colour cycle records still animate. The mouse skips the records because Pass never runs them
// there.
bool LightAnimator::IsStill() const {
  std::lock_guard lock(mutex_);
  const int effect = renderer_.Inputs().effect;
  const Renderer renderer = EffectRowFor(form_, effect).renderer;
  const bool stillKeyboardEffect =
      renderer == Renderer::Keyboard && (effect == kKeyboardCustomColours || effect == kKeyboardZzcc);
  if (renderer != Renderer::Static && renderer != Renderer::FixedPattern && renderer != Renderer::Off &&
      !stillKeyboardEffect) {
    return false;
  }
  if (form_ == LightForm::Mouse) return true;
  for (const LedRecord& record : ledEffects_.Records()) {
    const int mode = record.effect.regMode;
    if ((mode == kLedBreathing && record.effect.present != 0) || mode == kLedFlashing || mode == kLedColorCycle) return false;
  }
  return true;
}

// Example: origin 1000 with 3 passes run gives 1064. After a dropped catch-up the counter has
// jumped, so this stays close to nowMs.
int64_t LightAnimator::NextPassMs() const {
  std::lock_guard lock(mutex_);
  if (!started_) return 0;
  return originMs_ + (passesSinceOrigin_ + 1) * kLightTickMs;
}

// started_ is set so that the next Advance counts from nowMs instead of only taking it as the
// origin; the first pass is due at nowMs + 16.
void LightAnimator::Restart(int64_t nowMs) {
  std::lock_guard lock(mutex_);
  started_ = true;
  originMs_ = nowMs;
  passesSinceOrigin_ = 0;
}

void LightAnimator::CopyFrame(std::span<LedColor> out) const {
  std::lock_guard lock(mutex_);
  const auto frame = renderer_.Frame();
  std::copy_n(frame.begin(), std::min(out.size(), frame.size()), out.begin());
}

// keyboard_ is fixed at construction, so testing it needs no lock.
void LightAnimator::KeyEvent(int led, int state) {
  if (keyboard_) keyboard_->KeyEvent(led, state);
}

// The lock is needed because the reset also touches the renderer's state.
void LightAnimator::ResetReactiveState() {
  if (!keyboard_) return;
  std::lock_guard lock(mutex_);
  keyboard_->ResetReactive(renderer_);
}

void LightAnimator::SetLedColours(std::span<const Rgb> colours) {
  if (!keyboard_) return;
  std::lock_guard lock(mutex_);
  keyboard_->SetCustomColours(colours);
}

void LightAnimator::SetLedColour(int led, Rgb colour) {
  if (!keyboard_) return;
  std::lock_guard lock(mutex_);
  keyboard_->SetCustomColour(led, colour);
}

bool LightAnimator::WantsKeyEvents() const { return keyboard_ && keyboard_->IsReactive(); }

void LightAnimator::SeedRandom(uint32_t seed) {
  if (!keyboard_) return;
  std::lock_guard lock(mutex_);
  keyboard_->SeedRandom(seed);
}

AnimationState LightAnimator::State() const {
  std::lock_guard lock(mutex_);
  return renderer_.State();
}

int64_t LightAnimator::PassesRun() const {
  std::lock_guard lock(mutex_);
  return passesRun_;
}

int LightAnimator::PassCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

size_t LightAnimator::SequenceStep() const {
  std::lock_guard lock(mutex_);
  return sequence_.StepIndex();
}

// Returns a copy so the caller does not hold a span into records that Apply may swap out.
std::vector<LedRecord> LightAnimator::Records() const {
  std::lock_guard lock(mutex_);
  const auto records = ledEffects_.Records();
  return {records.begin(), records.end()};
}

}  // namespace vantor
