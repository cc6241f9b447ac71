#pragma once
// The frame of one device page and the renderers that draw it. Plain data, no lock and no
// allocation: the light animator owns one and guards it.

#include <array>
#include <cstdint>
#include <span>

#include "devices/lighting/led_color.h"
#include "devices/lighting/light_tables.h"

namespace vantor {

// The device forms with a light engine. The keyboard adds its own renderers (KeyboardRenderer).
enum class LightForm { Mouse, Pad, Headset, Keyboard };

// What a renderer reads afresh each frame (the light state's fields).
struct LightInputs {
  uint8_t effect = 0, brightness = 0, speed = 0, direction = 0, multiColor = 0, red = 0, green = 0, blue = 0;
  uint8_t zzcc = 0;  // the keyboard's ZZCC colour choice
  // word0 = effect | brightness << 8 | speed << 16 | direction << 24; word1 = multi | r << 8 | g << 16 | b << 24;
  // word2 = ZZCCLedMode << 24
  static LightInputs FromWords(uint32_t word0, uint32_t word1, uint32_t word2 = 0);
  Rgb Color() const { return {red, green, blue}; }
  friend bool operator==(const LightInputs&, const LightInputs&) = default;
};

// The renderer an effect number selects on a form.
enum class Renderer {
  Wave,
  Static,
  Spectrum,
  FixedPattern,
  Breathing,
  Flash,
  Off,
  FlashFour,
  BreathingFour,
  Ripple,
  RippleSingle,
  Sequence,
  Keyboard  // the keyboard's own renderer of the effect (KeyboardRenderer); draws nothing here
};

inline constexpr int kRingSize = 23;

// A page's animation state. The phase and cycle counter are shared by all renderers and
// survive effect changes; the levels and ring drive the ripples.
struct AnimationState {
  uint8_t phase = 0;
  uint8_t cycle = 0;
  bool blinkOn = false;
  int64_t lastBlinkMs = 0;
  uint8_t frameCounter = 0;  // the pad's and headset's ripples move every second frame
  std::array<uint8_t, kMaxLeds> levels{};
  std::array<uint8_t, kRingSize> ring{};
};

// How a form lays a wave over its LEDs: LED i shows wheel position phase + a + i*k
// (multi-colour) or wave curve position phase + b + i*m.
struct WaveShape {
  int a = 0, k = 0, b = 0, m = 0;
};
inline constexpr WaveShape kMouseWave{1, 12, 10, 12};
inline constexpr WaveShape kPadWave{1, 7, 1, 7};
inline constexpr WaveShape kHeadsetWave{1, 16, 0, 10};
// The keyboard's LED-by-LED wave (RenderWave); its own effects lay waves over key columns and rows.
inline constexpr WaveShape kKeyboardWave{1, 7, 1, 7};
WaveShape WaveShapeOf(LightForm form);

// The mouse's ripple groups (LED g for g = 0-6), the pad's and headset's pairs (g, 15 - g) for
// g = 1-7, and the ring bytes each ripple rotates.
inline constexpr int kMouseRippleGroups = 7;
inline constexpr int kRipplePairFirst = 1;
inline constexpr int kRipplePairLast = 7;
inline constexpr int kRipplePairSum = 15;
inline constexpr int kPairRingBytes = 8;
inline constexpr int kMouseMarkedLeds = 9;  // the base form of MarkRingLevels covers LEDs 0-8
// A multi-colour ripple's phase moves on by this much for each group.
inline constexpr int kRippleColorStep = 12;
// A flash's phase moves on by this much at each toggle.
inline constexpr int kFlashPhaseStep = 16;

class LightRenderer {
 public:
  // ledCount is clamped to 0..kMaxLeds; the levels and ring start seeded.
  LightRenderer(LightForm form, int ledCount);

  LightForm Form() const { return form_; }
  int LedCount() const { return ledCount_; }
  void SetInputs(const LightInputs& inputs) { inputs_ = inputs; }
  const LightInputs& Inputs() const { return inputs_; }
  AnimationState& State() { return state_; }
  const AnimationState& State() const { return state_; }
  // The LED entries, LedCount() of them.
  std::span<const LedColor> Frame() const { return {frame_.data(), static_cast<size_t>(ledCount_)}; }
  std::span<LedColor> MutableFrame() { return {frame_.data(), static_cast<size_t>(ledCount_)}; }

  // Draws one frame with the renderer; Sequence draws nothing (the sequence player does).
  void Render(Renderer renderer, int64_t nowMs);

  void RenderStatic();
  void RenderBreathing();
  void RenderBreathingFour();
  void RenderSpectrum();
  void RenderFlash(int64_t nowMs);
  void RenderFlashFour(int64_t nowMs);
  void RenderOff();
  void RenderWave();
  void RenderRipple();
  void RenderRippleSingle();
  // The mouse's fixed pattern (effect 3): red, red, yellow, green, green, yellow, red, and red
  // for any further LED.
  void RenderFixedPattern();

  // Level and ring operations.
  void DecayLevel(int led, int flag);
  void MarkRingLevels();
  // Rotates the first n ring bytes by one place: up (the last to the front) for a non-zero
  // direction, down (the first to the end) for zero.
  void RotateRing(int direction, int n = kRingSize);
  void ClearLevels();
  // ClearLevels and one set ring byte at 0: the ripple that then travels.
  void Seed();

  // The building blocks, with the values given rather than the light state's (the effect
  // sequence draws its steps with them).
  void FillStatic(Rgb color, int level);
  // Steps the phase over the breathing curve; true when it came round to 0.
  bool StepBreath(int direction);
  // Every LED gets color at breathing curve[phase] x level value >> 8.
  void FillBreath(Rgb color, int level);
  void SpectrumWith(int direction, int level);
  void WaveWith(const WaveShape& shape, int direction, bool multiColor, Rgb color, int level);
  void FlashWith(int64_t nowMs, int speedLevel, bool multiColor, Rgb color, int level);

 private:
  void Fill(LedColor entry);
  void Set(int led, Rgb color, uint8_t brightness) {
    frame_[static_cast<size_t>(led)] = {color.red, color.green, color.blue, brightness};
  }
  // The blink clock shared by the flashes; true when the flag toggled.
  bool BlinkDue(int64_t nowMs, int speedLevel);
  void RippleMouse();
  // The pad's and headset's ripples: pairs (g, 15 - g), or every LED on its own.
  void RippleGroups(bool pairs);

  LightForm form_;
  int ledCount_;
  LightInputs inputs_;
  AnimationState state_;
  std::array<LedColor, kMaxLeds> frame_{};
};

}  // namespace vantor
