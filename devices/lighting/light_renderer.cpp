/*
 * Draws one page's frame from the light state's inputs and a shared AnimationState. FromWords
 * unpacks the packed state words, and Render dispatches each renderer by name. Every renderer
 * steps the phase, cycle or blink clock and fills the first LedCount() entries with a colour and a
 * brightness. The ripples mark levels at 255 wherever a byte of the rotating ring is set, and
 * decay each level through a precomputed table. Nothing here locks; the animator guards every
 * call.
 */
#include "devices/lighting/light_renderer.h"

#include <algorithm>

namespace vantor {
namespace {

// Keeps the low 8 bits, so sums such as phase + 12 wrap at 256.
uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

// Any non-zero direction counts as 1.
int Dir(int direction) { return direction != 0 ? 1 : 0; }

// Callers pass non-negative positions, mostly uint8_t phases; the modulo folds them onto the
// wheel.
Rgb WheelAt(int position) { return kColorWheel[static_cast<size_t>(position % kWheelSize)]; }

// v mod n in 0..n-1, for any sign of v.
int Wrap(int v, int n) {
  // Example: Wrap(-3, 10) gives r = -3, and the result is 7.
  const int r = v % n;
  return r < 0 ? r + n : r;
}

// A level after one DecayLevel, by the flag (zero, non-zero) and the level: one look-up per LED.
constexpr std::array<std::array<uint8_t, 256>, 2> MakeDecayTable() {
  std::array<std::array<uint8_t, 256>, 2> table{};
  for (int flag = 0; flag < 2; ++flag) {
    for (int level = 0; level < 256; ++level) {
      int step = 0;
      if (level >= 128) {
        step = 40;
      } else if (level >= 64) {
        step = 30;
      } else if (level >= 32) {
        step = 10;
      } else if (level >= 17) {
        step = 8;
      } else if (level >= 1) {
        step = flag != 0 ? 1 : 4;
      }
      table[static_cast<size_t>(flag)][static_cast<size_t>(level)] =
          static_cast<uint8_t>(level > step ? level - step : 0);
    }
  }
  return table;
}
constexpr auto kDecayed = MakeDecayTable();

}  // namespace

// Only the top byte of word2 is read; the rest of it is ignored.
LightInputs LightInputs::FromWords(uint32_t word0, uint32_t word1, uint32_t word2) {
  LightInputs in;
  in.effect = Byte(static_cast<int>(word0 & 0xFF));
  in.brightness = Byte(static_cast<int>(word0 >> 8 & 0xFF));
  in.speed = Byte(static_cast<int>(word0 >> 16 & 0xFF));
  in.direction = Byte(static_cast<int>(word0 >> 24 & 0xFF));
  in.multiColor = Byte(static_cast<int>(word1 & 0xFF));
  in.red = Byte(static_cast<int>(word1 >> 8 & 0xFF));
  in.green = Byte(static_cast<int>(word1 >> 16 & 0xFF));
  in.blue = Byte(static_cast<int>(word1 >> 24 & 0xFF));
  in.zzcc = Byte(static_cast<int>(word2 >> 24 & 0xFF));
  return in;
}

// A value outside the named forms gets the mouse's shape.
WaveShape WaveShapeOf(LightForm form) {
  switch (form) {
    case LightForm::Mouse:
      return kMouseWave;
    case LightForm::Pad:
      return kPadWave;
    case LightForm::Headset:
      return kHeadsetWave;
    case LightForm::Keyboard:
      return kKeyboardWave;
  }
  return kMouseWave;
}

LightRenderer::LightRenderer(LightForm form, int ledCount) : form_(form), ledCount_(std::clamp(ledCount, 0, kMaxLeds)) {
  Seed();
}

// Sequence and Keyboard leave the frame as it stands; their frames are drawn elsewhere.
void LightRenderer::Render(Renderer renderer, int64_t nowMs) {
  switch (renderer) {
    case Renderer::Wave:
      return RenderWave();
    case Renderer::Static:
      return RenderStatic();
    case Renderer::Spectrum:
      return RenderSpectrum();
    case Renderer::FixedPattern:
      return RenderFixedPattern();
    case Renderer::Breathing:
      return RenderBreathing();
    case Renderer::Flash:
      return RenderFlash(nowMs);
    case Renderer::Off:
      return RenderOff();
    case Renderer::FlashFour:
      return RenderFlashFour(nowMs);
    case Renderer::BreathingFour:
      return RenderBreathingFour();
    case Renderer::Ripple:
      return RenderRipple();
    case Renderer::RippleSingle:
      return RenderRippleSingle();
    case Renderer::Sequence:
    case Renderer::Keyboard:
      return;
  }
}

// Only the first ledCount_ entries are written; entries past them keep whatever they held.
void LightRenderer::Fill(LedColor entry) { std::fill_n(frame_.begin(), ledCount_, entry); }

void LightRenderer::FillStatic(Rgb color, int level) { Fill({color.red, color.green, color.blue, LevelValue(level)}); }

bool LightRenderer::StepBreath(int direction) {
  state_.phase = StepPhase(direction, kBreathingSize, state_.phase);
  return state_.phase == 0;
}

void LightRenderer::FillBreath(Rgb color, int level) {
  // The phase is below the curve's length after StepBreath; the mask only guards a direct call.
  Fill({color.red, color.green, color.blue, ScaleByLevel(kBreathingCurve[state_.phase & 0x7F], level)});
}

// Every LED shows the same wheel colour; only the phase moves it.
void LightRenderer::SpectrumWith(int direction, int level) {
  state_.phase = StepPhase(direction, kWheelSize, state_.phase);
  const Rgb c = WheelAt(state_.phase);
  Fill({c.red, c.green, c.blue, LevelValue(level)});
}

// LED i shows wheel position (phase + a + i*k) mod kWheelSize. Because the stride is wrapped below
// the size, one subtraction is enough to keep the position in range.
void LightRenderer::WaveWith(const WaveShape& shape, int direction, bool multiColor, Rgb color, int level) {
  // Positions move on by a fixed stride per LED; a subtraction keeps them on the table without
  // a division per LED.
  if (multiColor) {
    state_.phase = StepPhase(direction, kWheelSize, state_.phase);
    const uint8_t value = LevelValue(level);
    const int stride = Wrap(shape.k, kWheelSize);
    int position = Wrap(state_.phase + shape.a, kWheelSize);
    for (int i = 0; i < ledCount_; ++i) {
      Set(i, kColorWheel[static_cast<size_t>(position)], value);
      position += stride;
      if (position >= kWheelSize) position -= kWheelSize;
    }
    return;
  }
  state_.phase = StepPhase(direction, kWaveSize, state_.phase);
  const int value = LevelValue(level);
  const int stride = Wrap(shape.m, kWaveSize);
  int position = Wrap(state_.phase + shape.b, kWaveSize);
  for (int i = 0; i < ledCount_; ++i) {
    // Example: curve value 128 at a level value of 200 gives 128 * 200 >> 8 = 100.
    Set(i, color, Byte(kWaveCurve[static_cast<size_t>(position)] * value >> 8));
    position += stride;
    if (position >= kWaveSize) position -= kWaveSize;
  }
}

// The flag toggles as soon as elapsed reaches BlinkIntervalMs for the speed. With lastBlinkMs
// still 0, the first call usually toggles at once.
bool LightRenderer::BlinkDue(int64_t nowMs, int speedLevel) {
  const int64_t elapsed = nowMs - state_.lastBlinkMs;
  // A clock that went back (another time line) restarts the blink instead of stalling it.
  if (elapsed >= 0 && elapsed < BlinkIntervalMs(speedLevel)) return false;
  state_.blinkOn = !state_.blinkOn;
  state_.lastBlinkMs = nowMs;
  return true;
}

void LightRenderer::FlashWith(int64_t nowMs, int speedLevel, bool multiColor, Rgb color, int level) {
  if (BlinkDue(nowMs, speedLevel)) {
    // The phase moves on at every toggle, on and off alike, and restarts at 0 instead of passing
    // the wheel's end.
    const int next = state_.phase + kFlashPhaseStep;
    state_.phase = Byte(next >= kWheelSize ? 0 : next);
  }
  // An off blink writes all-zero entries: black at brightness 0.
  if (!state_.blinkOn) return Fill({});
  const Rgb c = multiColor ? WheelAt(state_.phase) : color;
  Fill({c.red, c.green, c.blue, LevelValue(level)});
}

void LightRenderer::RenderStatic() { FillStatic(inputs_.Color(), inputs_.brightness); }

// The palette colour moves on only when the phase comes round to 0, so a whole breath uses one
// colour.
void LightRenderer::RenderBreathing() {
  if (StepBreath(inputs_.direction)) {
    state_.cycle = Byte(state_.cycle + 1 >= static_cast<int>(kPalette.size()) ? 0 : state_.cycle + 1);
  }
  // The cycle counter is shared with other renderers, so it may hold a value past the palette; the
  // modulo keeps the index valid.
  const Rgb c = inputs_.multiColor != 0 ? kPalette[state_.cycle % kPalette.size()] : inputs_.Color();
  FillBreath(c, inputs_.brightness);
}

void LightRenderer::RenderBreathingFour() {
  if (StepBreath(inputs_.direction)) {
    state_.cycle = Byte(state_.cycle + 1 >= static_cast<int>(kFixedColors.size()) ? 0 : state_.cycle + 1);
  }
  FillBreath(kFixedColors[state_.cycle % kFixedColors.size()], inputs_.brightness);
}

void LightRenderer::RenderSpectrum() { SpectrumWith(inputs_.direction, inputs_.brightness); }

void LightRenderer::RenderFlash(int64_t nowMs) {
  FlashWith(nowMs, inputs_.speed, inputs_.multiColor != 0, inputs_.Color(), inputs_.brightness);
}

void LightRenderer::RenderFlashFour(int64_t nowMs) {
  if (BlinkDue(nowMs, inputs_.speed)) {
    // Here the phase counts fixed colours, not wheel positions. The modulo at the look-up covers a
    // larger phase left by another renderer.
    const int next = state_.phase + 1;
    state_.phase = Byte(next >= static_cast<int>(kFixedColors.size()) ? 0 : next);
  }
  if (!state_.blinkOn) return Fill({});
  const Rgb c = kFixedColors[state_.phase % kFixedColors.size()];
  Fill({c.red, c.green, c.blue, LevelValue(inputs_.brightness)});
}

void LightRenderer::RenderOff() { Fill({}); }

void LightRenderer::RenderWave() {
  WaveWith(WaveShapeOf(form_), Dir(inputs_.direction), inputs_.multiColor != 0, inputs_.Color(), inputs_.brightness);
}

void LightRenderer::RenderFixedPattern() {
  static constexpr Rgb kRed{255, 0, 0}, kYellow{255, 255, 0}, kGreen{0, 255, 0};
  static constexpr std::array<Rgb, 7> kPattern{kRed, kRed, kYellow, kGreen, kGreen, kYellow, kRed};
  const uint8_t value = LevelValue(inputs_.brightness);
  // Fewer than 7 LEDs show only the front of the pattern.
  for (int i = 0; i < ledCount_; ++i) Set(i, i < 7 ? kPattern[static_cast<size_t>(i)] : kRed, value);
}

// LEDs outside the level array are ignored, and any non-zero flag selects the slower low-level
// row.
void LightRenderer::DecayLevel(int led, int flag) {
  if (led < 0 || led >= kMaxLeds) return;
  uint8_t& level = state_.levels[static_cast<size_t>(led)];
  level = kDecayed[flag != 0 ? 1 : 0][level];
}

void LightRenderer::MarkRingLevels() {
  // The mouse marks at most 9 LEDs, and no form marks more than the 23 ring bytes; a 126-LED
  // keyboard marks LEDs 0-22.
  int covered = form_ == LightForm::Mouse ? std::min(kMouseMarkedLeds, ledCount_) : ledCount_;
  covered = std::min(covered, kRingSize);
  for (int i = 0; i < covered; ++i) {
    if (state_.ring[static_cast<size_t>(i)] != 0) state_.levels[static_cast<size_t>(i)] = 255;
  }
}

void LightRenderer::RotateRing(int direction, int n) {
  n = std::clamp(n, 0, kRingSize);
  if (n < 2) return;
  const auto first = state_.ring.begin();
  if (direction != 0) {
    // Example with n = 3 and bytes [a, b, c]: a non-zero direction gives [c, a, b], and zero gives
    // [b, c, a].
    std::rotate(first, first + (n - 1), first + n);
  } else {
    std::rotate(first, first + 1, first + n);
  }
}

void LightRenderer::ClearLevels() {
  state_.levels.fill(0);
  state_.ring.fill(0);
}

void LightRenderer::Seed() {
  ClearLevels();
  // One set byte is the ripple that then travels round the ring.
  state_.ring[0] = 1;
}

void LightRenderer::RenderRipple() {
  if (form_ == LightForm::Mouse) {
    RippleMouse();
  } else {
    RippleGroups(true);
  }
}

void LightRenderer::RenderRippleSingle() { RippleGroups(false); }

// The mouse's groups take the next wheel colour every frame; they do not hold it while a ripple
// passes as the pad's pairs do, so a multi-colour ripple sparkles along its way.
void LightRenderer::RippleMouse() {
  // The steps run in a fixed order: mark levels from the ring, rotate the ring against the
  // direction, then decay and draw each group. A freshly marked 255 is therefore drawn after one
  // decay, at 215, and at value 255 that gives 255 * 215 >> 8 = 214.
  const int dir = Dir(inputs_.direction);
  const bool multi = inputs_.multiColor != 0;
  const uint8_t value = LevelValue(inputs_.brightness);
  state_.phase = StepPhase(dir, kWheelSize, state_.phase);
  MarkRingLevels();
  RotateRing(1 - dir);
  const int groups = std::min(kMouseRippleGroups, ledCount_);
  for (int g = 0; g < groups; ++g) {
    DecayLevel(g, inputs_.effect);
    Rgb c = inputs_.Color();
    if (multi) {
      // Each group moves the shared phase on by 12, so the next frame starts from where the last
      // group left it.
      state_.phase = Byte(state_.phase + kRippleColorStep);
      c = WheelAt(state_.phase);
    }
    Set(g, c, Byte(value * state_.levels[static_cast<size_t>(g)] >> 8));
  }
}

void LightRenderer::RippleGroups(bool pairs) {
  const int dir = Dir(inputs_.direction);
  const bool multi = inputs_.multiColor != 0;
  const uint8_t value = LevelValue(inputs_.brightness);
  state_.phase = StepPhase(dir, kWheelSize, state_.phase);
  // The counter starts at 0, so frames 1 and 2 only count. Frame 3 marks and rotates, and from
  // then on the ring moves every second frame.
  if (state_.frameCounter > 1) {
    MarkRingLevels();
    // Pairs rotate only the first 8 ring bytes against the direction. Single LEDs rotate all 23
    // bytes with the direction.
    if (pairs) {
      RotateRing(1 - dir, kPairRingBytes);
    } else {
      RotateRing(dir, kRingSize);
    }
    state_.frameCounter = 0;
  }
  ++state_.frameCounter;
  // While the ripple's source level is lit the groups keep their colours; the whole frame
  // decides once, before any level decays.
  const int sourceLed = dir != 0 ? 0 : ledCount_ - 1;
  const bool hold = multi && sourceLed >= 0 && state_.levels[static_cast<size_t>(sourceLed)] != 0;

  // In pairs mode, level g drives both LED g and LED 15 - g. A held colour is read back from the
  // first LED's current entry.
  const auto draw = [&](int g, int first, int second) {
    DecayLevel(g, inputs_.effect);
    Rgb c = inputs_.Color();
    if (multi) {
      const LedColor& present = frame_[static_cast<size_t>(first)];
      if (hold) {
        c = {present.red, present.green, present.blue};
      } else {
        state_.phase = Byte(state_.phase + kRippleColorStep);
        c = WheelAt(state_.phase);
      }
    }
    const uint8_t brightness = Byte(value * state_.levels[static_cast<size_t>(g)] >> 8);
    Set(first, c, brightness);
    if (second >= 0) Set(second, c, brightness);
  };
  if (pairs) {
    for (int g = kRipplePairFirst; g <= kRipplePairLast; ++g) {
      const int second = kRipplePairSum - g;
      // Example: the headset's 13 LEDs skip g = 1 and 2, whose partners 14 and 13 do not exist,
      // and draw g = 3 with LED 12. LED 0 is never drawn in pairs mode.
      if (second < ledCount_) draw(g, g, second);
    }
  } else {
    for (int i = 0; i < ledCount_; ++i) draw(i, i, -1);
  }
}

}  // namespace vantor
