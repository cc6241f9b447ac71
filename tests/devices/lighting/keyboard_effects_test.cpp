/*
 * Tests the keyboard light animator against fixed expectations: the per-effect renderer and step
 * table, single-LED colours at set clock points, custom colours, still detection, reactive key
 * handling, seeded raindrops and the renderer's own hidden state. Board wraps a LightAnimator that
 * is seeded, given its inputs, records and steps, and advanced once at kStart, so each later Run
 * moves an absolute clock forward by whole light ticks. KeyboardFixture skips the animator and
 * calls KeyboardRenderer::Render directly on a LightRenderer base, after SetInputs and Prepare.
 * Every case builds its own Board or fixture, so no animation state leaks from one case into the
 * next.
 */
#include "devices/lighting/keyboard_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "devices/lighting/light_engine.h"
#include "tests/devices/lighting/lighting_test_util.h"

namespace vantor {
namespace {

using namespace lighting_test;

// Clock origin for every Board; pass n always falls at kStart + n * kLightTickMs.
constexpr int64_t kStart = 10'000;
constexpr Rgb kColour{200, 100, 50};
// Fixed seed, so that random effects such as raindrops and twinkle repeat exactly from run to run.
constexpr uint32_t kSeed = 7;
// Keys by what they are (LED i is page key i).
constexpr int kEsc = 0, kF1 = 1, kBacktick = 21, kKpMinus = 41, kP = 52, kG = 68, kH = 69, kJ = 70, kK = 71;
// kUnusedKey is an LED with no place in the matrix; the column wave leaves it dark, while fill
// effects such as spectrum still light it.
constexpr int kM1 = 120, kKp0 = 116, kUnusedKey = 18;

// Brightness goes into the fourth field and is truncated to uint8_t, so callers pass values from 0
// to 255.
LedColor E(Rgb c, int brightness) { return {c.red, c.green, c.blue, static_cast<uint8_t>(brightness)}; }
// The position indexes kColorWheel unchecked, so each caller keeps it inside the wheel.
LedColor Wheel(int position, int brightness = 255) { return E(kColorWheel[static_cast<size_t>(position)], brightness); }
// The light colour at wave curve entry index, at brightness level 4.
LedColor Curve(int index) { return E(kColour, kWaveCurve[static_cast<size_t>(index)] * 255 >> 8); }

// A keyboard animation started at kStart, advanced pass by pass.
class Board {
 public:
  // The seed is set before Apply so that any random start state drawn while applying is fixed;
  // records and steps are moved into the animator.
  explicit Board(const LightInputs& in, std::vector<LedEffect> records = {}, std::vector<CustomEffectStep> steps = {},
                 uint32_t seed = kSeed) {
    animator.SeedRandom(seed);
    animator.Apply(in, std::move(records), std::move(steps), kStart);
    // The first Advance at kStart anchors the clock, so Run(n) counts passes from this point.
    animator.Advance(kStart);
  }
  // passes_ accumulates, so Run(3) followed by Run(4) reaches kStart + 7 ticks and not kStart + 4.
  void Run(int passes) {
    passes_ += passes;
    animator.Advance(kStart + passes_ * kLightTickMs);
  }
  std::vector<LedColor> Frame() const {
    std::vector<LedColor> out(kKeyboardLeds);
    animator.CopyFrame(out);
    return out;
  }
  // At builds a whole frame on every call, which is fine for probing one LED in a test.
  LedColor At(int led) const { return Frame()[static_cast<size_t>(led)]; }
  // Level reads the animator's per-LED level, not the drawn brightness: a pressed key holds level
  // 255 but is drawn at 254.
  int Level(int led) const { return animator.State().levels[static_cast<size_t>(led)]; }

  // Sized by LedCountOf, which EffectRows checks is 126.
  LightAnimator animator{LightForm::Keyboard, LedCountOf(LightForm::Keyboard)};

 private:
  int64_t passes_ = 0;
};

// Defaults give a single-colour (kColour) effect, forward direction, at speed 4 and brightness
// level 4.
LightInputs KeyIn(int effect, int multi = 0, int direction = 1, int speed = 4, int brightness = 4) {
  return In(effect, brightness, speed, direction, multi, kColour);
}

// Each effect number from 0 to 25 maps to one renderer and one step-threshold array indexed by
// speed level; speed 0 takes the first entry.
TEST(KeyboardEffectsTest, EffectRows) {
  using R = Renderer;
  using S = std::array<uint8_t, kLevelCount>;
  const S fast{5, 4, 3, 2, 1}, medium{7, 6, 5, 4, 3}, slow{9, 8, 7, 6, 5}, slowest{28, 23, 18, 13, 7};
  // A 0 at speed 0 means that effect steps on every pass, as the flash and diagonal-sweep frame
  // cases show.
  const S flash{0, 3, 3, 2, 2}, reactive{0, 5, 4, 3, 2}, still{0, 7, 6, 5, 4};
  const EffectRow rows[] = {
      {R::Keyboard, fast},    {R::Spectrum, medium},     {R::Breathing, fast},      {R::Static, medium},
      {R::Keyboard, slow},    {R::Keyboard, fast},       {R::Keyboard, medium},     {R::Keyboard, medium},
      {R::Keyboard, medium},  {R::Keyboard, medium},     {R::Keyboard, fast},       {R::Keyboard, slowest},
      {R::Keyboard, slowest}, {R::Keyboard, slowest},    {R::Keyboard, slowest},    {R::Keyboard, medium},
      {R::Keyboard, slowest}, {R::Flash, flash},         {R::Keyboard, reactive},   {R::Keyboard, reactive},
      {R::Keyboard, reactive}, {R::Keyboard, reactive},  {R::BreathingFour, fast},  {R::FlashFour, flash},
      {R::Off, still},        {R::Keyboard, still},
  };
  for (int effect = 0; effect < static_cast<int>(std::size(rows)); ++effect) {
    const EffectRow row = EffectRowFor(LightForm::Keyboard, effect);
    EXPECT_EQ(row.renderer, rows[effect].renderer) << effect;
    EXPECT_EQ(row.steps, rows[effect].steps) << effect;
  }
  // Effect numbers past the table, up to 255, fall back to the sequence player.
  for (const int effect : {26, 100, 255}) EXPECT_EQ(EffectRowFor(LightForm::Keyboard, effect).renderer, R::Sequence);
  EXPECT_EQ(LedCountOf(LightForm::Keyboard), 126);
}

// Each case runs a fresh Board for the given passes and probes one LED. For the multi-colour
// column wave, 1 pass gives phase 1, so KP- in column 22 shows wheel position 1 + 1 + 7 x 22 =
// 156.
TEST(KeyboardEffectsTest, FramesAtFixedClockPoints) {
  struct Case {
    const char* what;
    LightInputs in;
    int passes, led;
    LedColor expected;
  };
  // Columns: Esc and ` 1, M1 0, KP- 22, P 11. Rows: Esc 0, KP0 5. Key order: Esc 0, F1 1, KP- 18.
  const Case cases[] = {
      {"column wave: curve at phase 1 + 1 + 7 x column", KeyIn(0), 1, kEsc, Curve(9)},
      {"column wave, last column", KeyIn(0), 1, kKpMinus, Curve(60)},
      {"column wave leaves a key off the matrix dark", KeyIn(0), 1, kUnusedKey, {}},
      {"column wave, colours", KeyIn(0, 1), 1, kKpMinus, Wheel(156)},
      {"column wave, speed 0: no frame before the fifth pass", KeyIn(0, 1, 1, 0), 4, kEsc, {}},
      {"column wave, speed 0: the fifth pass", KeyIn(0, 1, 1, 0), 5, kEsc, Wheel(9)},
      {"row wave backwards: phase 191", KeyIn(10, 1, 0), 1, kEsc, Wheel(0)},
      {"row wave, last row", KeyIn(10, 1, 0), 1, kKp0, Wheel(35)},
      {"row wave, curve", KeyIn(10), 1, kKp0, Curve(37)},
      {"key order wave: 5 positions a key", KeyIn(7, 1), 3, kF1, Wheel(7)},
      {"key order wave: the second row runs back from the right", KeyIn(7, 1), 3, kKpMinus, Wheel(92)},
      {"group wave: 7 positions a group", KeyIn(13, 1), 7, kKpMinus, Wheel(79)},
      {"group wave, curve", KeyIn(13), 7, kKpMinus, Curve(79)},
      {"slow column wave: 1 curve position a column", KeyIn(14), 7, kKpMinus, Curve(24)},
      {"slow column wave: 2 wheel positions a column", KeyIn(14, 1), 7, kKpMinus, Wheel(46)},
      {"colour cycle starts at 8 x column", KeyIn(4), 5, kEsc, Wheel(9)},
      {"colour cycle, last column", KeyIn(4), 5, kKpMinus, Wheel(177)},
      {"colour cycle backwards", KeyIn(4, 0, 0), 5, kEsc, Wheel(7)},
      {"edge ripple lights both edge columns first", KeyIn(5), 1, kM1, E(kColour, 254)},
      {"edge ripple, right edge", KeyIn(5), 1, kKpMinus, E(kColour, 254)},
      {"edge ripple, not yet inside", KeyIn(5), 1, kEsc, E(kColour, 0)},
      {"edge ripple moves in every second frame", KeyIn(5), 3, kBacktick, E(kColour, 254)},
      {"edge ripple: the edge fades behind it", KeyIn(5), 3, kM1, E(kColour, 174)},
      {"edge ripple outwards starts in the middle", KeyIn(5, 0, 0), 3, kP, E(kColour, 254)},
      {"sweep: first key of the order at 254", KeyIn(12), 7, kEsc, E(kColour, 253)},
      {"sweep: next key, the first decays", KeyIn(12), 14, kF1, E(kColour, 253)},
      {"sweep: the first decays", KeyIn(12), 14, kEsc, E(kColour, 213)},
      {"diagonal sweep: the corner first", KeyIn(18), 2, kM1, E(kColour, 254)},
      {"diagonal sweep: speed 0 draws every pass", KeyIn(18, 0, 1, 0), 1, kEsc, E(kColour, 254)},
      {"diagonal sweep: a key left behind fades by 5", KeyIn(18), 6, kEsc, E(kColour, 249)},
      {"diagonal sweep: a key in the bar", KeyIn(18), 6, kBacktick, E(kColour, 254)},
      {"spectrum fills every LED", KeyIn(1), 3, kUnusedKey, Wheel(1)},
      {"breathing at its top", KeyIn(2), 64, kEsc, E(kColour, 254)},
      {"static", KeyIn(3), 3, kEsc, E(kColour, 255)},
      {"flash", KeyIn(17), 2, kEsc, E(kColour, 255)},
      {"flash, speed 0 draws every pass", KeyIn(17, 0, 1, 0), 1, kEsc, E(kColour, 255)},
      {"breathing four", KeyIn(22), 64, kEsc, E(kFixedColors[0], 254)},
      {"flash four", KeyIn(23), 2, kEsc, E(kFixedColors[1], 255)},
      {"off", KeyIn(24), 4, kEsc, {}},
  };
  // A new Board per case, so phase and levels start over each time.
  for (const Case& c : cases) {
    Board b(c.in);
    b.Run(c.passes);
    EXPECT_EQ(b.At(c.led), c.expected) << c.what;
  }
}

// Effect 25 takes its mode from the top byte of word2: 1, 2 and 3 give wheel positions 25, 70 and
// 95, while 0, 4 and 0xFF give 174. The low 24 bits have no effect, since 0x00FFFFFF also gives
// 174. Word 0 packs effect 25 in its low byte and 4 in each of the next two bytes.
TEST(KeyboardEffectsTest, ZzccModeChoosesTheWheelColour) {
  const std::pair<uint32_t, int> cases[] = {
      {0, 174}, {1u << 24, 25}, {2u << 24, 70}, {3u << 24, 95}, {4u << 24, 174}, {0xFFu << 24, 174}, {0x00FFFFFF, 174},
  };
  for (const auto& [word2, position] : cases) {
    Board b(LightInputs::FromWords(25 | 4 << 8 | 4 << 16, 0, word2));
    b.Run(4);
    EXPECT_EQ(b.At(kEsc), Wheel(position)) << std::hex << word2;
    // The unused key matches Esc, so this mode fills every LED, including ones off the matrix.
    EXPECT_EQ(b.At(kUnusedKey), Wheel(position)) << std::hex << word2;
  }
}

// Only the first 126 of the 200 colours are used, each by LED index. The custom effect replaces
// whatever the earlier static effect drew, and brightness level 2 gives 135.
TEST(KeyboardEffectsTest, CustomColoursKeepTheirColoursAndTakeTheLevel) {
  std::vector<Rgb> colours(200);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i), 7};
  Board b(KeyIn(3, 0, 1, 4, 2));
  b.Run(3);  // another effect drew its colour first
  b.animator.SetLedColours(colours);
  b.animator.SetInputs(KeyIn(kKeyboardCustomColours, 0, 1, 4, 2));
  b.Run(3);
  for (const int led : {0, 18, 125}) EXPECT_EQ(b.At(led), E(colours[static_cast<size_t>(led)], 135)) << led;

  b.animator.SetLedColour(5, {9, 9, 9});
  // Indices -1 and 126 lie outside the keyboard, so these calls change nothing: LEDs 4 and 125
  // keep their listed colours.
  b.animator.SetLedColour(-1, {9, 9, 9});
  b.animator.SetLedColour(126, {9, 9, 9});
  b.animator.SetInputs(KeyIn(kKeyboardCustomColours, 0, 1, 4, 4));
  b.Run(3);
  EXPECT_EQ(b.At(5), E({9, 9, 9}, 255));
  EXPECT_EQ(b.At(4), E(colours[4], 255));
  EXPECT_EQ(b.At(125), E(colours[125], 255));
}

// Effects 3, 8, 24 and 25 are still and 0, 19 and 26 are not. A flashing LED record makes effect 8
// animate, while a static record leaves effect 25 still.
TEST(KeyboardEffectsTest, StillEffects) {
  struct Case {
    int effect;
    std::vector<LedEffect> records;
    bool still;
  };
  const Case cases[] = {
      {3, {}, true},   {8, {}, true},    {24, {}, true},  {25, {}, true},
      {0, {}, false},  {19, {}, false},  {26, {}, false},
      {8, {Record(kLedFlashing, 4, 2, 0, 0, kColour)}, false},
      {25, {Record(kLedStatic, 4, 2, 0, 0, kColour)}, true},
  };
  for (const Case& c : cases) {
    LightAnimator a(LightForm::Keyboard, kKeyboardLeds);
    a.Apply(KeyIn(c.effect), c.records, {}, kStart);
    EXPECT_EQ(a.IsStill(), c.still) << c.effect;
  }
}

// Brightness level 0 must keep every LED at brightness 0, for every effect, colour mode and
// direction, even with white custom colours and reactive key presses.
TEST(KeyboardEffectsTest, BrightnessLevelZeroDarkensEveryEffect) {
  const std::vector<Rgb> white(kKeyboardLeds, Rgb{255, 255, 255});
  for (int effect = 0; effect <= kKeyboardLastEffect; ++effect) {
    for (const int multi : {0, 1}) {
      for (const int direction : {0, 1}) {
        Board b(In(effect, 0, 4, direction, multi, {255, 255, 255}));
        b.animator.SetLedColours(white);
        for (int frame = 0; frame < 60; ++frame) {
          // G is pressed every 7 frames and released 3 frames later, so the reactive effects have
          // something to draw.
          if (frame % 7 == 0) b.animator.KeyEvent(kG, 1);
          if (frame % 7 == 3) b.animator.KeyEvent(kG, 2);
          b.Run(3);
          for (const LedColor& c : b.Frame()) {
            ASSERT_EQ(c.brightness, 0) << "effect " << effect << " multi " << multi << " direction " << direction;
          }
        }
      }
    }
  }
}

// Reversing keeps the phase whether the new direction arrives through SetInputs or Apply. Phase 5
// steps back to 4, and Esc in column 1 shows wheel position 4 + 1 + 7 = 12.
TEST(KeyboardEffectsTest, ReversingARunningWaveContinuesFromItsPhase) {
  for (const bool viaApply : {false, true}) {
    Board b(KeyIn(0, 1, 1));
    b.Run(5);
    ASSERT_EQ(b.animator.State().phase, 5);
    if (viaApply) {
      b.animator.Apply(KeyIn(0, 1, 0), {}, {}, kStart);
    } else {
      b.animator.SetInputs(KeyIn(0, 1, 0));
    }
    b.Run(1);
    EXPECT_EQ(b.animator.State().phase, 4) << viaApply;
    EXPECT_EQ(b.At(kEsc), Wheel(4 + 1 + 7)) << viaApply;
  }
}

// Switching to effect 9 and back to 12 restarts the sweep. After 7 passes the state matches a
// fresh start: Esc at 254 and F1 still 0.
TEST(KeyboardEffectsTest, AnEffectStartedByNewInputsStartsAfresh) {
  Board b(KeyIn(12));
  b.Run(21);  // three keys of the sweep
  ASSERT_GT(b.Level(kF1), 0);
  b.animator.SetInputs(KeyIn(9));
  b.animator.SetInputs(KeyIn(12));
  b.Run(7);
  EXPECT_EQ(b.Level(kEsc), 254);
  EXPECT_EQ(b.Level(kF1), 0);
}

// Two static steps of duration 100 alternate, and the sequence loops back to red by pass 16.
// PassesRun gives the passes already run, so each Run reaches the absolute pass count listed.
TEST(KeyboardEffectsTest, EffectsAbove25PlayTheSequence) {
  const Rgb red{255, 0, 0}, blue{0, 0, 255};
  for (const int effect : {26, 255}) {
    Board b(KeyIn(effect), {}, {Step(kStepStatic, 4, 4, 0, 0, red, 100), Step(kStepStatic, 4, 4, 0, 0, blue, 100)});
    const std::pair<int, Rgb> points[] = {{3, red}, {10, blue}, {16, red}};
    for (const auto& [passes, colour] : points) {
      // The difference converts an absolute pass count into the relative count that Run expects.
      b.Run(passes - static_cast<int>(b.animator.PassesRun()));
      EXPECT_EQ(b.At(kG), E(colour, 255)) << effect << " after " << passes;
    }
  }
}

// The static record on LED 0 replaces the wave colour there; the other LEDs keep the wave.
TEST(KeyboardEffectsTest, LedRecordsDrawOverTheEffect) {
  Board b(KeyIn(0, 1), {Record(kLedStatic, 4, 0, 0, 0, {9, 8, 7})});
  b.Run(1);
  EXPECT_EQ(b.At(0), E({9, 8, 7}, 255));
  EXPECT_EQ(b.At(1), Wheel(1 + 1 + 3 * 7));  // F1 in column 3 keeps the wave
}

// Reactive effects: one frame every two passes at speed 4.
TEST(KeyboardEffectsTest, PressedKeysLightHoldAndFade) {
  // Effect 19 lights only the pressed key. Effect 20 raises the next key by 60 per press, capped
  // at 255, and effect 21 reaches one key further. On release G falls from 255 to 215 in one
  // frame.
  struct Case {
    int effect, presses, probe, held, afterRelease;
  };
  const Case cases[] = {
      {19, 1, kH, 0, 0},     // the key alone
      {20, 1, kH, 60, 50},   // the next key rises by 60 a press
      {20, 2, kH, 120, 90},  //
      {20, 5, kH, 255, 215},  // capped at 255
      {20, 1, kJ, 0, 0},     // two keys away: outside
      {21, 1, kJ, 60, 50},   // the wider neighbourhood
      {21, 1, kK, 0, 0},
  };
  for (const Case& c : cases) {
    Board b(KeyIn(c.effect));
    for (int k = 0; k < c.presses; ++k) b.animator.KeyEvent(kG, 1);
    // At speed 4 one reactive frame takes two passes.
    b.Run(2);
    EXPECT_EQ(b.Level(kG), 255) << c.effect;
    EXPECT_EQ(b.At(kG), E(kColour, 254)) << c.effect;
    EXPECT_EQ(b.Level(c.probe), c.held) << c.effect << " " << c.presses;
    // Six more passes with the key held leave every level unchanged.
    b.Run(6);  // held
    EXPECT_EQ(b.Level(kG), 255) << c.effect;
    EXPECT_EQ(b.Level(c.probe), c.held) << c.effect << " " << c.presses;
    b.animator.KeyEvent(kG, 2);
    b.Run(2);
    EXPECT_EQ(b.Level(kG), 215) << c.effect;
    EXPECT_EQ(b.Level(c.probe), c.afterRelease) << c.effect << " " << c.presses;
  }
}

// G and J are pressed, then G is released. H is beside both, so it holds under effect 20. G holds
// only under effect 21, whose wider reach lets J cover it. J is still pressed, so it holds.
TEST(KeyboardEffectsTest, AReleasedKeyHoldsWhileAnotherPressedKeyCoversIt) {
  struct Case {
    int effect, probe;
    bool holds;
  };
  // G and J are pressed, then G is released: H lies beside both, G two keys from J.
  const Case cases[] = {{20, kH, true}, {20, kG, false}, {21, kG, true}, {19, kG, false}, {20, kJ, true}};
  for (const Case& c : cases) {
    Board b(KeyIn(c.effect));
    b.animator.KeyEvent(kG, 1);
    b.animator.KeyEvent(kJ, 1);
    b.Run(2);
    const int before = b.Level(c.probe);
    ASSERT_GT(before, 0) << c.effect << " " << c.probe;
    b.animator.KeyEvent(kG, 2);
    b.Run(4);
    EXPECT_EQ(b.Level(c.probe) == before, c.holds) << c.effect << " " << c.probe;
  }
}

TEST(KeyboardEffectsTest, APressSendsARippleOut) {
  struct Point {
    int frame, led, level;
  };
  // One frame every three passes; G released at once, so it fades as the ring spreads.
  const Point points[] = {
      {1, kG, 255}, {1, kH, 0},   {2, kG, 215}, {2, kH, 231}, {2, kJ, 0},
      {3, kG, 175}, {3, kH, 191}, {3, kJ, 207}, {3, kK, 0},   {4, kK, 183},
  };
  // Effect kKeyboardReactiveRipple draws one frame every three passes.
  Board b(KeyIn(kKeyboardReactiveRipple));
  b.animator.KeyEvent(kG, 1);
  b.animator.KeyEvent(kG, 2);
  int frame = 0;
  for (const Point& p : points) {
    while (frame < p.frame) {
      b.Run(3);
      ++frame;
    }
    EXPECT_EQ(b.Level(p.led), p.level) << "frame " << p.frame << " led " << p.led;
  }
}

// Only effects 15 and 19 to 21 take key events, and the pad form never does.
TEST(KeyboardEffectsTest, OnlyReactiveEffectsTakeKeyEvents) {
  for (int effect = 0; effect <= 26; ++effect) {
    Board b(KeyIn(effect));
    EXPECT_EQ(b.animator.WantsKeyEvents(), effect == 15 || (effect >= 19 && effect <= 21)) << effect;
  }
  // A press while another effect runs is not kept for a later reactive effect.
  Board b(KeyIn(3));
  // These presses arrive while static effect 3 runs and must not carry over to effect 19.
  b.animator.KeyEvent(kG, 1);
  b.animator.KeyEvent(kG, 2);
  b.animator.SetInputs(KeyIn(19));
  // LED -1 and LED 126 are out of range, and action 3 is neither a press nor a release, so none of
  // these light anything.
  b.animator.KeyEvent(-1, 1);
  b.animator.KeyEvent(126, 1);
  b.animator.KeyEvent(kH, 3);
  b.Run(2);
  for (int led = 0; led < kKeyboardLeds; ++led) EXPECT_EQ(b.Level(led), 0) << led;
  EXPECT_FALSE(LightAnimator(LightForm::Pad, 15).WantsKeyEvents());
}

// ResetReactiveState must clear levels already drawn and also presses queued since the last frame.
TEST(KeyboardEffectsTest, ResetReactiveStateForgetsPressedKeys) {
  Board b(KeyIn(20));
  b.animator.KeyEvent(kG, 1);
  b.Run(2);
  ASSERT_EQ(b.Level(kG), 255);
  // H is queued after the last frame, so the reset has to drop pending events, not only drawn
  // levels.
  b.animator.KeyEvent(kH, 1);  // not drawn yet
  b.animator.ResetReactiveState();
  b.Run(2);
  for (int led = 0; led < kKeyboardLeds; ++led) EXPECT_EQ(b.Level(led), 0) << led;
}

// Another thread sends 4000 events while frames are drawn and the reactive state is reset every 50
// frames. Afterwards a fresh press must still draw normally.
TEST(KeyboardEffectsTest, KeyEventsFromAnotherThreadWhileFramesAreDrawn) {
  Board b(KeyIn(21));
  std::thread events([&] {
    for (int k = 0; k < 4000; ++k) b.animator.KeyEvent(k % kKeyboardLeds, k % 2 == 0 ? 1 : 2);
  });
  for (int k = 0; k < 300; ++k) {
    b.Run(2);
    if (k % 50 == 0) b.animator.ResetReactiveState();
  }
  events.join();
  b.animator.ResetReactiveState();
  b.animator.KeyEvent(kG, 1);
  b.Run(2);
  EXPECT_EQ(b.Level(kG), 255);
}

// Every frame has 1 to 6 drops at 254, never on the unused key. A drop not renewed shows 214 in
// the next frame. The same seed gives identical frames; the next seed gives a different last
// frame.
TEST(KeyboardEffectsTest, RaindropsFallAtRandomFromTheSeed) {
  std::vector<std::vector<LedColor>> frames[2];
  for (const uint32_t seed : {kSeed, kSeed + 1}) {
    for (int run = 0; run < 2; ++run) {
      Board b(KeyIn(9), {}, {}, seed);
      std::set<int> previous;
      for (int frame = 0; frame < 10; ++frame) {
        b.Run(3);
        const auto leds = b.Frame();
        std::set<int> drops;
        for (int led = 0; led < kKeyboardLeds; ++led) {
          if (leds[static_cast<size_t>(led)].brightness == 254) drops.insert(led);
        }
        EXPECT_GE(drops.size(), 1U);
        EXPECT_LE(drops.size(), 6U);
        EXPECT_EQ(drops.count(kUnusedKey), 0U);
        for (const int led : previous) {
          if (drops.count(led) == 0) {
            EXPECT_EQ(leds[static_cast<size_t>(led)].brightness, 214) << led;
          }
        }
        previous = drops;
        // Only the frames for kSeed are recorded, one list per run, and the two lists are compared
        // at the end.
        if (seed == kSeed) frames[run].push_back(leds);
      }
      if (seed != kSeed) {
        EXPECT_NE(b.Frame(), frames[0].back());
        // The second seed needs only one run, so the loop stops after it.
        break;
      }
    }
  }
  EXPECT_EQ(frames[0], frames[1]);
}

// The renderer on its own, for the state that the frames do not show.
struct KeyboardFixture {
  // Inputs go to the base before Prepare, and the seed is set before Prepare, so start positions
  // repeat from run to run.
  explicit KeyboardFixture(const LightInputs& in) {
    base.SetInputs(in);
    keyboard.SeedRandom(kSeed);
    keyboard.Prepare(base, in.effect);
  }
  LightRenderer base{LightForm::Keyboard, kKeyboardLeds};
  KeyboardRenderer keyboard;
};

// Effect 11 steps each key by 2 wheel positions per Render and effect 16 by 1. A key whose next
// step would reach kWheelSize jumps instead, and such jumps must happen. Keys with no place stay
// dark.
TEST(KeyboardEffectsTest, TwinkleMovesEachKeyOnAndJumpsAtTheWrap) {
  const std::pair<int, int> cases[] = {{11, 2}, {16, 1}};
  for (const auto& [effect, step] : cases) {
    KeyboardFixture f(KeyIn(effect));
    const auto start = f.keyboard.State().positions;
    EXPECT_GT(std::set<uint8_t>(start.begin(), start.end()).size(), 20U) << "keys start apart";
    int jumps = 0;
    for (int frame = 0; frame < 200; ++frame) {
      const auto before = f.keyboard.State().positions;
      f.keyboard.Render(f.base);
      const auto after = f.keyboard.State().positions;
      for (size_t i = 0; i < kKeyboardLeds; ++i) {
        // Keys with no column are skipped before the position check, so they never count as jumps.
        if (KeyboardPlaces().column[i] == kNoPlace) {
          EXPECT_EQ(f.base.Frame()[i], LedColor{}) << i;
          continue;
        }
        if (before[i] + step < kWheelSize) {
          ASSERT_EQ(after[i], before[i] + step) << effect << " key " << i;
        } else {
          ++jumps;
        }
        ASSERT_EQ(f.base.Frame()[i], Wheel(after[i])) << effect << " key " << i;
      }
    }
    EXPECT_GT(jumps, 0) << effect;
  }
}

// Each stage below kShowLists may light only keys from that stage's list. The next stage starts a
// ripple that lights P alone. Leaving the last stage for stage 0 clears every level.
TEST(KeyboardEffectsTest, TheStagedShowRunsItsStagesAndStartsAgain) {
  KeyboardFixture f(KeyIn(6));
  std::array<uint8_t, kKeyboardLeds> before{};
  bool rippleStarted = false;
  bool startedAgain = false;
  for (int frame = 0; frame < 1000 && !startedAgain; ++frame) {
    const int stage = f.keyboard.State().stage;
    // levels is a reference into the base state, so before must be copied before Render;
    // afterwards levels shows the new values.
    const auto& levels = f.base.State().levels;
    before = levels;
    f.keyboard.Render(f.base);
    std::set<int> lit;
    for (int led = 0; led < kKeyboardLeds; ++led) {
      // Only LEDs that newly reached 255 in this frame count as lit.
      if (levels[static_cast<size_t>(led)] == 255 && before[static_cast<size_t>(led)] != 255) lit.insert(led);
    }
    if (stage < kShowLists) {
      const auto list = KeyboardShowList(stage);
      for (const int led : lit) EXPECT_NE(std::find(list.begin(), list.end(), led), list.end()) << stage << " " << led;
    } else if (stage == kShowLists && !rippleStarted) {
      EXPECT_EQ(lit, std::set<int>{kP});
      rippleStarted = true;
    } else if (stage == kShowLists + 1 && f.keyboard.State().stage == 0) {
      EXPECT_TRUE(std::all_of(levels.begin(), levels.end(), [](uint8_t l) { return l == 0; }));
      startedAgain = true;
    }
  }
  EXPECT_TRUE(rippleStarted);
  EXPECT_TRUE(startedAgain);
}

}  // namespace
}  // namespace vantor
