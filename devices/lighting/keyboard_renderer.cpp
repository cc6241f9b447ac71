#include "devices/lighting/keyboard_renderer.h"

#include <algorithm>
#include <cstdlib>

namespace vantor {
namespace {

// Waves over the key matrix: columns and rows 7 positions apart, the key order 5, the twelve
// groups 7, and the slow column wave 2 wheel positions or 1 curve position per column.
constexpr WaveShape kColumnWave{1, 7, 1, 7};
constexpr WaveShape kRowWave{1, 7, 1, 7};
constexpr WaveShape kOrderWave{1, 5, 1, 5};
constexpr WaveShape kGroupWave{1, 7, 1, 7};
constexpr WaveShape kSlowColumnWave{1, 2, 1, 1};

// The colour cycle starts as a rainbow across the columns.
constexpr int kCycleColumnSpread = 8;
// The edge ripple's fronts: ring byte j lights columns j and 22 - j, so 12 bytes reach the middle.
constexpr int kEdgeRingBytes = (kKeyColumns + 1) / 2;
// Colours of the ripples and sweeps move round the wheel by these steps per column or step.
constexpr int kColumnColourStep = 8;
constexpr int kShowRippleColourStep = 16;
// The staged show: frames of each random stage and keys lit per frame.
constexpr int kShowStageFrames = 24;
constexpr int kShowKeysPerFrame = 2;
constexpr int kShowRippleStage = kShowLists;  // after the three lists
constexpr int kShowWaitStage = kShowLists + 1;
constexpr int kRaindropsPerFrame = 6;
constexpr uint8_t kSweepLevel = 254;
constexpr int kDiagonalFade = 5;
// Reactive effects: a press raises each neighbour by this much; a press ripple reaches this far
// and dims with every ring.
constexpr int kNeighbourRaise = 60;
constexpr int kPressRippleReach = 8;
constexpr int kPressRippleDim = 24;
// More presses of one key between two frames than this change nothing more.
constexpr int kMaxPressesPerFrame = 8;

constexpr uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

const KeyPlaces& Places() { return KeyboardPlaces(); }

bool HasPlace(size_t led) { return Places().column[led] != kNoPlace; }

int ReachFrom(int column, int row) {
  return std::max({column, kKeyColumns - 1 - column, row, kKeyRows - 1 - row});
}

}  // namespace

void KeyboardRenderer::Render(LightRenderer& base) {
  const KeyPlaces& places = Places();
  const LightInputs& in = base.Inputs();
  switch (in.effect) {
    case 0:
      return PlaceWave(base, places.column, kColumnWave);
    case 4:
      return ColourCycle(base);
    case 5:
      return EdgeRipple(base);
    case 6:
      return StagedShow(base);
    case 7:
      return PlaceWave(base, places.order, kOrderWave);
    case kKeyboardCustomColours:
      return CustomColours(base);
    case 9:
      return Raindrops(base);
    case 10:
      return PlaceWave(base, places.row, kRowWave);
    case 11:
      return Twinkle(base, 2);
    case 12:
      return KeySweep(base);
    case 13:
      return PlaceWave(base, places.group, kGroupWave);
    case 14:
      return PlaceWave(base, places.column, kSlowColumnWave);
    case kKeyboardReactiveRipple:
      return ReactiveRipple(base);
    case 16:
      return Twinkle(base, 1);
    case 18:
      return DiagonalSweep(base);
    case kKeyboardReactiveKeys:
      return ReactiveKeys(base, 0);
    case kKeyboardReactiveNear:
      return ReactiveKeys(base, 1);
    case kKeyboardReactiveWide:
      return ReactiveKeys(base, 2);
    case kKeyboardZzcc:
      return base.FillStatic(kColorWheel[static_cast<size_t>(ZzccWheelPosition(in.zzcc))], in.brightness);
    default:
      return;  // drawn by the base renderers
  }
}

void KeyboardRenderer::Prepare(LightRenderer& base, int effect) {
  base.Seed();
  AnimationState& st = base.State();
  st.phase = 0;
  st.frameCounter = 2;  // the edge ripple shows its first front at once
  state_.cursor = 0;
  state_.stage = 0;
  state_.stageFrames = 0;
  for (auto& r : state_.ripples) r.active = false;
  state_.positions.fill(0);
  const KeyPlaces& places = Places();
  for (size_t i = 0; i < kKeyboardLeds; ++i) {
    if (!HasPlace(i)) continue;
    if (effect == 4) state_.positions[i] = Byte(places.column[i] * kCycleColumnSpread % kWheelSize);
    if (effect == 11 || effect == 16) state_.positions[i] = Byte(random_.Below(kWheelSize));
  }
}

void KeyboardRenderer::PlaceWave(LightRenderer& base, const std::array<uint8_t, kKeyboardLeds>& places,
                                 const WaveShape& shape) {
  const LightInputs& in = base.Inputs();
  AnimationState& st = base.State();
  const auto frame = base.MutableFrame();
  const size_t count = std::min(frame.size(), places.size());
  const uint8_t value = LevelValue(in.brightness);
  if (in.multiColor != 0) {
    st.phase = StepPhase(in.direction, kWheelSize, st.phase);
    for (size_t i = 0; i < count; ++i) {
      if (places[i] == kNoPlace) {
        frame[i] = {};
        continue;
      }
      const Rgb c = kColorWheel[static_cast<size_t>((st.phase + shape.a + places[i] * shape.k) % kWheelSize)];
      frame[i] = {c.red, c.green, c.blue, value};
    }
    return;
  }
  st.phase = StepPhase(in.direction, kWaveSize, st.phase);
  for (size_t i = 0; i < count; ++i) {
    if (places[i] == kNoPlace) {
      frame[i] = {};
      continue;
    }
    const int curve = kWaveCurve[static_cast<size_t>((st.phase + shape.b + places[i] * shape.m) % kWaveSize)];
    frame[i] = {in.red, in.green, in.blue, Byte(curve * value >> 8)};
  }
}

void KeyboardRenderer::DrawLevels(LightRenderer& base, bool wheel) {
  const LightInputs& in = base.Inputs();
  const auto& levels = base.State().levels;
  const auto frame = base.MutableFrame();
  const size_t count = std::min(frame.size(), static_cast<size_t>(kKeyboardLeds));
  const int value = LevelValue(in.brightness);
  for (size_t i = 0; i < count; ++i) {
    if (!HasPlace(i)) {
      frame[i] = {};
      continue;
    }
    const Rgb c = wheel ? kColorWheel[state_.positions[i] % kWheelSize] : in.Color();
    frame[i] = {c.red, c.green, c.blue, Byte(value * levels[i] >> 8)};
  }
}

void KeyboardRenderer::Light(LightRenderer& base, int led, uint8_t level, uint8_t position) {
  base.State().levels[static_cast<size_t>(led)] = level;
  state_.positions[static_cast<size_t>(led)] = position;
}

void KeyboardRenderer::DecayAll(LightRenderer& base, int flag) {
  for (int i = 0; i < kKeyboardLeds; ++i) base.DecayLevel(i, flag);
}

// Every key runs round the wheel from where its column started it: a rainbow that flows
// across the board.
void KeyboardRenderer::ColourCycle(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  const auto frame = base.MutableFrame();
  const uint8_t value = LevelValue(in.brightness);
  for (size_t i = 0; i < std::min(frame.size(), static_cast<size_t>(kKeyboardLeds)); ++i) {
    if (!HasPlace(i)) {
      frame[i] = {};
      continue;
    }
    state_.positions[i] = StepPhase(in.direction, kWheelSize, state_.positions[i]);
    const Rgb c = kColorWheel[state_.positions[i]];
    frame[i] = {c.red, c.green, c.blue, value};
  }
}

// Light runs in from both side edges and meets in the middle column, then starts again at the
// edges (direction 1); direction 0 sends it from the middle out to the edges. Each front lights
// its whole columns; behind it the keys fade.
void KeyboardRenderer::EdgeRipple(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  AnimationState& st = base.State();
  const KeyMatrix& matrix = KeyboardMatrix();
  st.phase = StepPhase(in.direction, kWheelSize, st.phase);
  DecayAll(base, in.effect);
  if (st.frameCounter > 1) {
    for (int j = 0; j < kEdgeRingBytes; ++j) {
      if (st.ring[static_cast<size_t>(j)] == 0) continue;
      for (const int column : {j, kKeyColumns - 1 - j}) {
        const uint8_t colour = Byte((st.phase + column * kColumnColourStep) % kWheelSize);
        for (const auto& row : matrix) {
          const uint8_t led = row[static_cast<size_t>(column)];
          if (led != kNoKey) Light(base, led, 255, colour);
        }
      }
    }
    base.RotateRing(in.direction, kEdgeRingBytes);
    st.frameCounter = 0;
  }
  ++st.frameCounter;
  DrawLevels(base, in.multiColor != 0);
}

// A show in five stages: sparks on random letter keys, then on the function and number rows,
// then on the side blocks; a ripple that spreads from P over the whole board; a pause until the
// last key has faded; and again.
void KeyboardRenderer::StagedShow(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  AnimationState& st = base.State();
  st.phase = StepPhase(1, kWheelSize, st.phase);
  DecayAll(base, in.effect);
  if (state_.stage < kShowLists) {
    const auto list = KeyboardShowList(state_.stage);
    for (int k = 0; k < kShowKeysPerFrame; ++k) {
      const uint8_t led = list[static_cast<size_t>(random_.Below(static_cast<int>(list.size())))];
      Light(base, led, 255, Byte(random_.Below(kWheelSize)));
    }
    if (++state_.stageFrames >= kShowStageFrames) {
      ++state_.stage;
      state_.stageFrames = 0;
    }
  } else if (state_.stage == kShowRippleStage) {
    // The ring grows by one cell every second frame until it has passed the farthest key.
    const KeyPlaces& places = Places();
    const int column = places.column[kShowRippleKey];
    const int row = places.row[kShowRippleKey];
    const int radius = state_.stageFrames / 2;
    if (state_.stageFrames % 2 == 0) {
      MarkSquare(base, column, row, radius, 255, Byte((st.phase + radius * kShowRippleColourStep) % kWheelSize));
    }
    if (++state_.stageFrames > 2 * ReachFrom(column, row)) {
      state_.stage = kShowWaitStage;
      state_.stageFrames = 0;
    }
  } else {
    const auto& levels = st.levels;
    if (std::all_of(levels.begin(), levels.end(), [](uint8_t l) { return l == 0; })) {
      state_.stage = 0;
      state_.stageFrames = 0;
    }
  }
  DrawLevels(base, in.multiColor != 0);
}

void KeyboardRenderer::CustomColours(LightRenderer& base) {
  const auto frame = base.MutableFrame();
  const uint8_t value = LevelValue(base.Inputs().brightness);
  for (size_t i = 0; i < std::min(frame.size(), state_.custom.size()); ++i) {
    const Rgb c = state_.custom[i];
    frame[i] = {c.red, c.green, c.blue, value};
  }
}

void KeyboardRenderer::Raindrops(LightRenderer& base) {
  const auto order = KeyboardKeyOrder();
  DecayAll(base, 9);
  for (int k = 0; k < kRaindropsPerFrame; ++k) {
    const uint8_t led = order[static_cast<size_t>(random_.Below(static_cast<int>(order.size())))];
    Light(base, led, 255, Byte(random_.Below(kWheelSize)));
  }
  DrawLevels(base, true);
}

void KeyboardRenderer::Twinkle(LightRenderer& base, int step) {
  const auto frame = base.MutableFrame();
  const uint8_t value = LevelValue(base.Inputs().brightness);
  for (size_t i = 0; i < std::min(frame.size(), static_cast<size_t>(kKeyboardLeds)); ++i) {
    if (!HasPlace(i)) {
      frame[i] = {};
      continue;
    }
    int p = state_.positions[i] + step;
    if (p >= kWheelSize) p = random_.Below(kWheelSize);
    state_.positions[i] = Byte(p);
    const Rgb c = kColorWheel[static_cast<size_t>(p)];
    frame[i] = {c.red, c.green, c.blue, value};
  }
}

void KeyboardRenderer::KeySweep(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  const auto order = KeyboardKeyOrder();
  const int n = static_cast<int>(order.size());
  DecayAll(base, in.effect);
  state_.cursor = std::clamp(state_.cursor, 0, n - 1);
  Light(base, order[static_cast<size_t>(state_.cursor)], kSweepLevel, Byte(state_.cursor * kWheelSize / n));
  state_.cursor = StepPhase(in.direction, n, state_.cursor);
  DrawLevels(base, in.multiColor != 0);
}

void KeyboardRenderer::DiagonalSweep(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  auto& levels = base.State().levels;
  for (uint8_t& l : levels) l = Byte(std::max(0, l - kDiagonalFade));
  state_.cursor = std::clamp(state_.cursor, 0, kSweepSteps - 1);
  const uint8_t colour = Byte(state_.cursor * kWheelSize / kSweepSteps);
  for (const uint8_t led : KeyboardSweepSteps()[static_cast<size_t>(state_.cursor)]) {
    if (led != kNoKey) Light(base, led, 255, colour);
  }
  state_.cursor = StepPhase(in.direction, kSweepSteps, state_.cursor);
  DrawLevels(base, in.multiColor != 0);
}

void KeyboardRenderer::MarkSquare(LightRenderer& base, int column, int row, int radius, uint8_t level,
                                  uint8_t colour) {
  const KeyMatrix& matrix = KeyboardMatrix();
  auto& levels = base.State().levels;
  const auto mark = [&](int r, int c) {
    if (c < 0 || c >= kKeyColumns) return;
    const uint8_t led = matrix[static_cast<size_t>(r)][static_cast<size_t>(c)];
    if (led == kNoKey || levels[led] >= level) return;
    Light(base, led, level, colour);
  };
  for (int r = std::max(0, row - radius); r <= std::min(kKeyRows - 1, row + radius); ++r) {
    if (std::abs(r - row) == radius) {
      for (int c = column - radius; c <= column + radius; ++c) mark(r, c);
    } else {
      mark(r, column - radius);
      mark(r, column + radius);
    }
  }
}

template <typename F>
void KeyboardRenderer::TakePresses(F&& onPress) {
  if (!pressesPending_.exchange(false, std::memory_order_acquire)) return;
  for (int i = 0; i < kKeyboardLeds; ++i) {
    const int n = std::min<int>(presses_[static_cast<size_t>(i)].exchange(0, std::memory_order_relaxed), kMaxPressesPerFrame);
    for (int k = 0; k < n; ++k) onPress(i);
  }
}

// Each press sends a square ring out from the key, one cell further every frame and dimmer with
// every cell; a held key stays lit.
void KeyboardRenderer::ReactiveRipple(LightRenderer& base) {
  const LightInputs& in = base.Inputs();
  for (int i = 0; i < kKeyboardLeds; ++i) {
    if (down_[static_cast<size_t>(i)].load(std::memory_order_relaxed) == 0) base.DecayLevel(i, in.effect);
  }
  for (auto& r : state_.ripples) {
    if (!r.active) continue;
    if (++r.radius > kPressRippleReach) {
      r.active = false;
      continue;
    }
    MarkSquare(base, r.column, r.row, r.radius, Byte(255 - kPressRippleDim * r.radius), r.colour);
  }
  const KeyPlaces& places = Places();
  TakePresses([&](int led) {
    const auto i = static_cast<size_t>(led);
    const uint8_t colour = Byte(random_.Below(kWheelSize));
    Light(base, led, 255, colour);
    if (places.column[i] == kNoPlace) return;
    // A free slot, else the ripple that has gone farthest.
    auto slot = std::find_if(state_.ripples.begin(), state_.ripples.end(), [](const auto& r) { return !r.active; });
    if (slot == state_.ripples.end()) {
      slot = std::max_element(state_.ripples.begin(), state_.ripples.end(),
                              [](const auto& a, const auto& b) { return a.radius < b.radius; });
    }
    *slot = {places.column[i], places.row[i], 0, colour, true};
  });
  DrawLevels(base, in.multiColor != 0);
}

// A pressed key lights and holds; with a radius its neighbours rise by a step per press and hold
// while a pressed key covers them. Whatever no pressed key covers fades.
void KeyboardRenderer::ReactiveKeys(LightRenderer& base, int radius) {
  const LightInputs& in = base.Inputs();
  auto& levels = base.State().levels;
  std::array<uint8_t, kMaxNeighbours> near{};
  std::array<bool, kKeyboardLeds> covered{};
  for (int i = 0; i < kKeyboardLeds; ++i) {
    if (down_[static_cast<size_t>(i)].load(std::memory_order_relaxed) == 0) continue;
    covered[static_cast<size_t>(i)] = true;
    const int n = KeyNeighbours(i, radius, near);
    for (int k = 0; k < n; ++k) covered[near[static_cast<size_t>(k)]] = true;
  }
  for (int i = 0; i < kKeyboardLeds; ++i) {
    if (!covered[static_cast<size_t>(i)]) base.DecayLevel(i, in.effect);
  }
  TakePresses([&](int led) {
    const uint8_t colour = Byte(random_.Below(kWheelSize));
    Light(base, led, 255, colour);
    const int n = KeyNeighbours(led, radius, near);
    for (int k = 0; k < n; ++k) {
      const uint8_t other = near[static_cast<size_t>(k)];
      Light(base, other, Byte(std::min(255, levels[other] + kNeighbourRaise)), colour);
    }
  });
  DrawLevels(base, in.multiColor != 0);
}

void KeyboardRenderer::KeyEvent(int led, int state) {
  if (led < 0 || led >= kKeyboardLeds || !IsReactive()) return;
  const auto i = static_cast<size_t>(led);
  if (state == 1) {
    down_[i].store(1, std::memory_order_relaxed);
    if (presses_[i].load(std::memory_order_relaxed) < kMaxPressesPerFrame) presses_[i].fetch_add(1, std::memory_order_relaxed);
    pressesPending_.store(true, std::memory_order_release);
  } else if (state == 2) {
    down_[i].store(0, std::memory_order_relaxed);
  }
}

void KeyboardRenderer::ResetReactive(LightRenderer& base) {
  pressesPending_.store(false, std::memory_order_relaxed);
  for (size_t i = 0; i < kKeyboardLeds; ++i) {
    down_[i].store(0, std::memory_order_relaxed);
    presses_[i].store(0, std::memory_order_relaxed);
  }
  base.State().levels.fill(0);
  for (auto& r : state_.ripples) r.active = false;
}

void KeyboardRenderer::SetCustomColours(std::span<const Rgb> colours) {
  std::copy_n(colours.begin(), std::min(colours.size(), state_.custom.size()), state_.custom.begin());
}

void KeyboardRenderer::SetCustomColour(int led, Rgb colour) {
  if (led >= 0 && led < kKeyboardLeds) state_.custom[static_cast<size_t>(led)] = colour;
}

}  // namespace vantor
