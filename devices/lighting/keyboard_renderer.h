#pragma once
// The keyboard's own lighting effects, drawn over the key matrix into the frame of a
// LightRenderer (whose base renderers draw the keyboard's plain effects), and the reactive
// state that key presses feed.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "devices/lighting/keyboard_layout.h"
#include "devices/lighting/light_renderer.h"

namespace vantor {

// The keyboard's effect numbers that the animator treats apart.
inline constexpr int kKeyboardCustomColours = 8;
inline constexpr int kKeyboardReactiveRipple = 15;
inline constexpr int kKeyboardReactiveKeys = 19;
inline constexpr int kKeyboardReactiveNear = 20;
inline constexpr int kKeyboardReactiveWide = 21;
inline constexpr int kKeyboardZzcc = 25;
inline constexpr int kKeyboardLastEffect = 25;  // above it the effect sequence plays

// Effects that key presses drive.
constexpr bool IsReactiveKeyboardEffect(int effect) {
  return effect == kKeyboardReactiveRipple || (effect >= kKeyboardReactiveKeys && effect <= kKeyboardReactiveWide);
}

// The wheel position of a ZZCC colour choice.
constexpr int ZzccWheelPosition(int mode) {
  switch (mode) {
    case 1:
      return 25;
    case 2:
      return 70;
    case 3:
      return 95;
    default:
      return 174;
  }
}

// A small deterministic generator (xorshift32): the random effects repeat from a given seed.
class KeyRandom {
 public:
  explicit KeyRandom(uint32_t seed = kDefaultSeed) { Seed(seed); }
  void Seed(uint32_t seed) { state_ = seed != 0 ? seed : kDefaultSeed; }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform enough below n (n >= 1).
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  static constexpr uint32_t kDefaultSeed = 0x9E3779B9u;
  uint32_t state_ = kDefaultSeed;
};

// The state of the keyboard's own effects beyond the page's animation state (levels, phase and
// ring stay there).
struct KeyboardState {
  std::array<uint8_t, kKeyboardLeds> positions{};  // colour wheel position (or twinkle position) per LED
  int cursor = 0;                                   // the sweeps' key or step
  int stage = 0;                                    // the staged show's stage and its frames
  int stageFrames = 0;
  struct Ripple {
    uint8_t column = 0, row = 0, radius = 0, colour = 0;
    bool active = false;
  };
  std::array<Ripple, 8> ripples{};
  std::array<Rgb, kKeyboardLeds> custom{};  // the custom colours of effect 8
};

class KeyboardRenderer {
 public:
  // Draws one frame of the light state's effect (one whose row names Renderer::Keyboard) into
  // base's frame, using base's inputs and animation state.
  void Render(LightRenderer& base);
  // An effect starts: its own state is made ready (levels cleared and the ring seeded, key
  // colours laid out, the show and sweeps at their start, the phase at 0).
  void Prepare(LightRenderer& base, int effect);

  // From any thread, never blocking: key led (0-125) was pressed (state 1) or released (2).
  // Ignored unless a reactive effect is on (SetReactive).
  void KeyEvent(int led, int state);
  void SetReactive(bool on) { reactive_.store(on, std::memory_order_relaxed); }
  bool IsReactive() const { return reactive_.load(std::memory_order_relaxed); }
  // Forgets pressed keys and presses not yet drawn, the levels and the running ripples.
  void ResetReactive(LightRenderer& base);

  void SetCustomColours(std::span<const Rgb> colours);
  void SetCustomColour(int led, Rgb colour);
  void SeedRandom(uint32_t seed) { random_.Seed(seed); }
  const KeyboardState& State() const { return state_; }

 private:
  // A wave over places (a column, row, key order index or group per LED): LED i shows wheel
  // position phase + a + place * k (multi-colour) or wave curve position phase + b + place * m.
  void PlaceWave(LightRenderer& base, const std::array<uint8_t, kKeyboardLeds>& places, const WaveShape& shape);
  // Every key shows its colour (wheel[position] when wheel, else the light state's colour) at
  // the level value scaled by its level; LEDs without a key are dark.
  void DrawLevels(LightRenderer& base, bool wheel);
  void Light(LightRenderer& base, int led, uint8_t level, uint8_t position);
  void DecayAll(LightRenderer& base, int flag);

  void ColourCycle(LightRenderer& base);
  void EdgeRipple(LightRenderer& base);
  void StagedShow(LightRenderer& base);
  void CustomColours(LightRenderer& base);
  void Raindrops(LightRenderer& base);
  void Twinkle(LightRenderer& base, int step);
  void KeySweep(LightRenderer& base);
  void DiagonalSweep(LightRenderer& base);
  void ReactiveRipple(LightRenderer& base);
  void ReactiveKeys(LightRenderer& base, int radius);
  // Marks the cells at exactly radius cells from (column, row) at level with colour.
  void MarkSquare(LightRenderer& base, int column, int row, int radius, uint8_t level, uint8_t colour);
  // Takes the presses posted since the last frame: calls onPress(led) for each.
  template <typename F>
  void TakePresses(F&& onPress);

  KeyboardState state_;
  KeyRandom random_;
  std::atomic<bool> reactive_{false};
  std::atomic<bool> pressesPending_{false};
  std::array<std::atomic<uint8_t>, kKeyboardLeds> down_{};
  std::array<std::atomic<uint8_t>, kKeyboardLeds> presses_{};
};

}  // namespace vantor
