/*
 * These tests drive LightRenderer's render methods one frame at a time, setting its inputs and
 * state directly. The state holds a phase byte, a breath cycle counter, a ring of kRingSize bytes
 * and a per-LED level array, and the ripple methods are built from DecayLevel, RotateRing and
 * MarkRingLevels over that state. Levels 0 to 4 map to brightness values 0, 60, 135, 195 and 255,
 * and any level above 4 counts as 4. Multi-colour modes read a colour wheel by phase.
 */
#include "devices/lighting/light_renderer.h"

#include <gtest/gtest.h>

#include "tests/devices/lighting/lighting_test_util.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace vantor {
namespace {

using namespace lighting_test;


// Builds the expected LED from a colour and a brightness value.
LedColor E(Rgb c, int brightness) { return {c.red, c.green, c.blue, static_cast<uint8_t>(brightness)}; }

std::vector<LedColor> FrameOf(const LightRenderer& r) { return {r.Frame().begin(), r.Frame().end()}; }

// Collects brightness only, for ripple checks where the colour does not move.
std::vector<int> BrightnessOf(const LightRenderer& r) {
  std::vector<int> out;
  for (const LedColor& c : r.Frame()) out.push_back(c.brightness);
  return out;
}

// Sets every LED to a marker colour that no renderer draws.
void Mark(LightRenderer& r) {
  // Renderers that skip an LED leave it at the marker, which shows which entries they wrote.
  for (LedColor& c : r.MutableFrame()) c = {1, 2, 3, 4};
}

// Static writes the level's value to every LED, including all 126 at the largest count. The
// multi-colour flag has no effect here.
TEST(LightRendererTest, StaticFillsEveryLedAtTheLevelValue) {
  const std::pair<int, int> levels[] = {{0, 0}, {1, 60}, {2, 135}, {4, 255}, {9, 255}};
  for (const int count : {7, 126}) {
    for (const auto& [level, value] : levels) {
      LightRenderer r(LightForm::Pad, count);
      r.SetInputs(In(3, level, 0, 0, 1, {200, 10, 30}));
      r.RenderStatic();
      EXPECT_EQ(FrameOf(r), std::vector<LedColor>(static_cast<size_t>(count), E({200, 10, 30}, value)))
          << count << " " << level;
    }
  }
}

// A renderer with zero LEDs can run the ripple and wave methods repeatedly without writing any
// frame entry.
TEST(LightRendererTest, LedCountIsClamped) {
  EXPECT_EQ(LightRenderer(LightForm::Mouse, -3).LedCount(), 0);
  EXPECT_EQ(LightRenderer(LightForm::Pad, 500).LedCount(), kMaxLeds);
  LightRenderer none(LightForm::Pad, 0);
  none.SetInputs(In(7, 4, 0, 1, 1));
  for (int i = 0; i < 10; ++i) {
    none.RenderRipple();
    none.RenderRippleSingle();
    none.RenderWave();
  }
  EXPECT_TRUE(none.Frame().empty());
}

// The phase runs from 0 to 127. Brightness is curve(phase) × level value >> 8: for example, curve
// 255 at level 4 gives 255 × 255 >> 8 = 254, and curve 119 at level 2 gives 119 × 135 >> 8 = 62.
// The cycle counter grows when the phase lands on 0 from either side. Stepping back from 0 wraps
// to 127 without counting.
TEST(LightRendererTest, BreathingFollowsTheCurveAtTheLevel) {
  struct Case {
    int phase, direction, level;
    int phaseAfter, cycleAfter, brightness;
  };
  const Case cases[] = {
      {62, 1, 4, 63, 0, 254},  // curve 255
      {40, 1, 2, 41, 0, 62},   // curve 119 at 135
      {0, 0, 4, 127, 0, 0},    // backwards from 0 goes to the end without a new breath
      {127, 1, 4, 0, 1, 0},    // a breath ends: the cycle counter moves on
      {1, 0, 4, 0, 1, 0},
  };
  for (const Case& c : cases) {
    LightRenderer r(LightForm::Mouse, 7);
    r.SetInputs(In(4, c.level, 0, c.direction, 0, {10, 20, 30}));
    r.State().phase = static_cast<uint8_t>(c.phase);
    r.RenderBreathing();
    EXPECT_EQ(r.State().phase, c.phaseAfter) << c.phase;
    EXPECT_EQ(r.State().cycle, c.cycleAfter) << c.phase;
    EXPECT_EQ(FrameOf(r), std::vector<LedColor>(7, E({10, 20, 30}, c.brightness))) << c.phase;
  }
}

// Each breath takes 128 frames. Frame 64 is the curve's top, 254 at level 4, and each breath shows
// the next of nine palette colours. The tenth breath comes back to the first colour.
TEST(LightRendererTest, MultiColourBreathingShowsTheNinePaletteColoursOneBreathEach) {
  const Rgb expected[] = {{255, 0, 0}, {255, 64, 0},  {255, 255, 0},   {0, 255, 0}, {0, 255, 255},
                          {0, 0, 255}, {128, 0, 255}, {255, 255, 255}, {0, 0, 0},   {255, 0, 0}};
  LightRenderer r(LightForm::Pad, 15);
  r.SetInputs(In(2, 4, 0, 1, 1, {9, 9, 9}));
  for (int breath = 0; breath < 10; ++breath) {
    // Mid-breath: 64 frames into it the curve is at its top.
    for (int f = 0; f < 64; ++f) r.RenderBreathing();
    EXPECT_EQ(r.Frame()[0], E(expected[breath], 254)) << breath;
    EXPECT_EQ(r.Frame()[14], E(expected[breath], 254)) << breath;
    for (int f = 64; f < 128; ++f) r.RenderBreathing();
  }
}

// BreathingFour cycles four fixed colours with a period of four breaths and ignores the inputs'
// colour.
TEST(LightRendererTest, BreathingFourCyclesTheFixedColoursIgnoringTheStateColour) {
  const Rgb expected[] = {{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 180}};
  LightRenderer r(LightForm::Mouse, 7);
  r.SetInputs(In(8, 2, 0, 1, 1, {9, 9, 9}));
  for (int breath = 0; breath < 5; ++breath) {
    for (int f = 0; f < 64; ++f) r.RenderBreathingFour();
    EXPECT_EQ(r.Frame()[3], E(expected[breath], 134)) << breath;  // 255 x 135 >> 8
    for (int f = 64; f < 128; ++f) r.RenderBreathingFour();
  }
}

// Spectrum does not scale its colour: brightness is the level value itself. With direction 1,
// phase 0 reads wheel place 1. With direction 0, phase 150 reads place 149.
TEST(LightRendererTest, SpectrumShowsOneWheelColour) {
  struct Case {
    int phase, direction, level;
    LedColor expected;
  };
  const Case cases[] = {
      {0, 1, 3, {255, 3, 0, 195}},
      {0, 0, 1, {255, 0, 0, 60}},
      {100, 1, 4, {0, 182, 255, 255}},
      {150, 0, 2, {129, 0, 255, 135}},  // wheel 149 = (U[21], 0, 255)
  };
  for (const Case& c : cases) {
    LightRenderer r(LightForm::Headset, 13);
    r.SetInputs(In(1, c.level, 0, c.direction, 0, {9, 9, 9}));
    r.State().phase = static_cast<uint8_t>(c.phase);
    r.RenderSpectrum();
    EXPECT_EQ(FrameOf(r), std::vector<LedColor>(13, c.expected)) << c.phase;
  }
}

TEST(LightRendererTest, FlashTogglesEveryBlinkInterval) {
  // The three intervals fit 1000 − 200 × speed. The flash starts dark at 0 and toggles at each
  // whole interval of the absolute time passed in.
  const std::pair<int, int64_t> speeds[] = {{4, 200}, {0, 1000}, {2, 600}};
  const LedColor lit{9, 8, 7, 255};
  for (const auto& [speed, interval] : speeds) {
    LightRenderer r(LightForm::Pad, 15);
    r.SetInputs(In(4, 4, speed, 0, 0, {9, 8, 7}));
    const std::pair<int64_t, LedColor> points[] = {
        {0, LedColor{}},         {interval - 1, LedColor{}}, {interval, lit},
        {2 * interval - 1, lit}, {2 * interval, LedColor{}}, {3 * interval, lit}};
    for (const auto& [t, expected] : points) {
      r.RenderFlash(t);
      EXPECT_EQ(FrameOf(r), std::vector<LedColor>(15, expected)) << speed << " at " << t;
    }
  }
}

// Both the lit and the dark toggles move the phase by 16. At level 1 the lit frames have
// brightness 60.
TEST(LightRendererTest, MultiColourFlashMovesSixteenWheelPositionsPerToggle) {
  LightRenderer r(LightForm::Mouse, 7);
  r.SetInputs(In(5, 1, 4, 0, 1, {9, 8, 7}));
  r.RenderFlash(200);
  EXPECT_EQ(r.State().phase, 16);
  EXPECT_EQ(r.Frame()[0], (LedColor{255, 81, 0, 60}));
  r.RenderFlash(400);
  EXPECT_EQ(r.State().phase, 32);
  EXPECT_EQ(r.Frame()[0], LedColor{});
  r.RenderFlash(600);
  EXPECT_EQ(r.Frame()[6], (LedColor{69, 255, 0, 60}));
  // Past the wheel's end the phase starts again at 0.
  r.State().phase = 180;
  r.RenderFlash(800);
  r.RenderFlash(1000);
  EXPECT_EQ(r.State().phase, 16);
  EXPECT_EQ(r.Frame()[0], (LedColor{255, 81, 0, 60}));
}

// The lit toggles alternate green and red, with dark frames between them.
TEST(LightRendererTest, FlashFourCyclesTheFixedColours) {
  LightRenderer r(LightForm::Mouse, 7);
  r.SetInputs(In(7, 1, 4, 0, 1, {9, 8, 7}));
  const std::pair<int64_t, LedColor> points[] = {
      {200, {0, 255, 0, 60}}, {400, {}}, {600, {255, 0, 0, 60}}, {800, {}}, {1000, {0, 255, 0, 60}}};
  for (const auto& [t, expected] : points) {
    r.RenderFlashFour(t);
    EXPECT_EQ(FrameOf(r), std::vector<LedColor>(7, expected)) << t;
  }
  // A phase left by another renderer starts the fixed colours again.
  r.State().phase = 150;
  r.RenderFlashFour(1200);
  r.RenderFlashFour(1400);
  EXPECT_EQ(r.Frame()[0], (LedColor{0, 255, 0, 60}));
}

TEST(LightRendererTest, OffDarkensEveryEntry) {
  LightRenderer r(LightForm::Pad, 15);
  r.SetInputs(In(3, 4, 0, 0, 0, {255, 255, 255}));
  r.RenderStatic();
  r.RenderOff();
  EXPECT_EQ(FrameOf(r), std::vector<LedColor>(15, LedColor{}));
}

// One frame moves the phase to 1. Multi-colour gives each LED its own wheel colour at full level.
// A single colour instead varies brightness across the LEDs, highest in the middle for mouse and
// pad.
TEST(LightRendererTest, WaveOfEachForm) {
  struct Case {
    LightForm form;
    int count, multi, level;
    std::vector<std::pair<int, LedColor>> spots;
  };
  const Rgb c{40, 50, 60};
  const Case cases[] = {
      {LightForm::Mouse,
       7,
       1,
       4,
       {{0, {255, 5, 0, 255}},
        {1, {255, 65, 0, 255}},
        {2, {255, 188, 0, 255}},
        {3, {170, 255, 0, 255}},
        {4, {53, 255, 0, 255}},
        {5, {2, 255, 0, 255}},
        {6, {0, 255, 38, 255}}}},
      {LightForm::Mouse,
       7,
       0,
       2,
       {{0, E(c, 30)}, {1, E(c, 57)}, {2, E(c, 92)}, {3, E(c, 134)}, {4, E(c, 95)}, {5, E(c, 60)}, {6, E(c, 32)}}},
      {LightForm::Pad, 15, 1, 4, {{0, {255, 5, 0, 255}}, {7, {47, 255, 0, 255}}, {14, {0, 194, 255, 255}}}},
      {LightForm::Pad, 15, 0, 4, {{0, E(c, 26)}, {7, E(c, 233)}, {14, E(c, 32)}}},
      {LightForm::Headset, 13, 1, 4, {{0, {255, 5, 0, 255}}, {6, {0, 220, 255, 255}}, {12, {255, 5, 0, 255}}}},
      {LightForm::Headset, 13, 0, 4, {{0, E(c, 23)}, {5, E(c, 233)}, {12, E(c, 118)}}},
  };
  for (const Case& k : cases) {
    LightRenderer r(k.form, k.count);
    r.SetInputs(In(0, k.level, 0, 1, k.multi, c));
    r.RenderWave();
    EXPECT_EQ(r.State().phase, 1);
    for (const auto& [led, expected] : k.spots) {
      EXPECT_EQ(r.Frame()[static_cast<size_t>(led)], expected)
          << static_cast<int>(k.form) << " multi " << k.multi << " LED " << led;
    }
  }
}

// Reversing a running wave steps the phase back from its current value (41, then 40, then 39)
// instead of restarting it.
TEST(LightRendererTest, ReversingARunningWaveContinuesFromItsPhase) {
  LightRenderer r(LightForm::Mouse, 7);
  r.State().phase = 40;
  r.SetInputs(In(0, 4, 0, 1, 1));
  r.RenderWave();
  EXPECT_EQ(r.Frame()[0], (LedColor{124, 255, 0, 255}));  // wheel 42
  r.SetInputs(In(0, 4, 0, 0, 1));
  const std::pair<int, LedColor> steps[] = {{40, {134, 255, 0, 255}}, {39, {146, 255, 0, 255}}};
  for (const auto& [phase, led0] : steps) {
    r.RenderWave();
    EXPECT_EQ(r.State().phase, phase);
    EXPECT_EQ(r.Frame()[0], led0) << phase;
  }
}

TEST(LightRendererTest, MouseRippleTravelsOverTheSevenLeds) {
  struct Case {
    int direction, frames;
    std::vector<int> brightness;
  };
  const Case cases[] = {
      // Forwards the ring byte moves up from LED 0; the trail decays 40, 30, 10 per frame.
      {0, 7, {24, 34, 64, 94, 134, 174, 214}},
      // Backwards it goes round the ring's 23 places first and enters at LED 6.
      {1, 17, {0, 0, 0, 0, 0, 0, 0}},
      {1, 24, {214, 174, 134, 94, 64, 34, 24}},
  };
  for (const Case& c : cases) {
    LightRenderer r(LightForm::Mouse, 7);
    r.SetInputs(In(10, 4, 0, c.direction, 0, {100, 0, 0}));
    for (int f = 0; f < c.frames; ++f) r.RenderRipple();
    EXPECT_EQ(BrightnessOf(r), c.brightness) << c.direction << " after " << c.frames;
    // The ripple changes only brightness: the red channel keeps the inputs' 100 on every frame.
    EXPECT_EQ(r.Frame()[0].red, 100);
  }
}

// The wheel colour steps along the LEDs within one frame. The phase ends at the last group's
// value, 85, and that is where the next frame starts.
TEST(LightRendererTest, MultiColourMouseRippleStepsTheWheelPerGroup) {
  LightRenderer r(LightForm::Mouse, 7);
  r.SetInputs(In(10, 4, 0, 1, 1));
  r.RenderRipple();
  EXPECT_EQ(r.Frame()[0], (LedColor{255, 57, 0, 214}));  // phase 1 + 12: wheel 13
  EXPECT_EQ(r.Frame()[6].red, 0);                        // phase 85: wheel 85 = (0, 255, 129)
  EXPECT_EQ(r.Frame()[6].green, 255);
  EXPECT_EQ(r.Frame()[6].blue, 129);
  EXPECT_EQ(r.State().phase, 85);
  // The phase is a byte: past 191 the wheel is read modulo its size, past 255 the byte wraps.
  r.State().phase = 180;
  r.RenderRipple();
  EXPECT_EQ((Rgb{r.Frame()[0].red, r.Frame()[0].green, r.Frame()[0].blue}), (Rgb{255, 3, 0}));   // 193
  EXPECT_EQ((Rgb{r.Frame()[6].red, r.Frame()[6].green, r.Frame()[6].blue}), (Rgb{255, 32, 0}));  // 265 -> 9
  EXPECT_EQ(r.State().phase, 9);
}

// Pairs mirror around the pad's centre: (7, 8), (6, 9) and so on out to (1, 14). Each pair moves
// every second frame, and LED 0 is never written.
TEST(LightRendererTest, PadRippleMovesPairsEverySecondFrameLeavingLedZero) {
  struct Case {
    int direction;
    std::vector<std::pair<int, int>> lit;  // LED, brightness; every other LED but 0 is dark
  };
  const Case cases[] = {
      // Against the direction: 0, 7, 6, ... so the ripple leaves the centre pair (7, 8).
      {1, {{6, 214}, {9, 214}, {7, 134}, {8, 134}}},
      {0, {{2, 214}, {13, 214}, {1, 134}, {14, 134}}},
  };
  const Rgb c{0, 0, 200};
  for (const Case& k : cases) {
    LightRenderer r(LightForm::Pad, 15);
    r.SetInputs(In(7, 4, 0, k.direction, 0, c));
    Mark(r);
    for (int f = 0; f < 7; ++f) r.RenderRipple();
    std::vector<LedColor> expected(15, E(c, 0));
    expected[0] = kMarker;
    for (const auto& [led, b] : k.lit) expected[static_cast<size_t>(led)] = E(c, b);
    EXPECT_EQ(FrameOf(r), expected) << k.direction;
  }
}

// A pair with either LED past the last one (12) is skipped entirely, so both of its LEDs keep the
// marker.
TEST(LightRendererTest, HeadsetRippleSkipsPairsBeyondItsLeds) {
  const Rgb c{0, 0, 200};
  LightRenderer r(LightForm::Headset, 13);
  r.SetInputs(In(7, 4, 0, 0, 0, c));
  Mark(r);
  for (int f = 0; f < 9; ++f) r.RenderRipple();
  // Pairs (1, 14) and (2, 13) reach past LED 12 and are left alone; pair (3, 12) lights in frame 9.
  std::vector<LedColor> expected(13, E(c, 0));
  expected[0] = expected[1] = expected[2] = kMarker;
  expected[3] = expected[12] = E(c, 214);
  EXPECT_EQ(FrameOf(r), expected);
}

// The hold depends on which end the ring enters from. The forwards case holds one colour for eight
// frames, and the backwards case shows the colour changing on each frame.
TEST(LightRendererTest, MultiColourPairsHoldTheirColourWhileTheSourceLevelIsLit) {
  // Forwards the source is level 0, which the pairs never decay: once the ring has passed it,
  // the pairs keep the colours they had.
  LightRenderer forwards(LightForm::Pad, 15);
  forwards.SetInputs(In(7, 4, 0, 1, 1));
  forwards.RenderRipple();
  EXPECT_EQ(forwards.Frame()[1].green, 57);  // phase 1 + 12: wheel 13 = (255, 57, 0)
  forwards.RenderRipple();
  const Rgb held{0, 220, 255};  // phase 86 + 12: wheel 98
  for (int f = 2; f < 10; ++f) {
    const LedColor& led1 = forwards.Frame()[1];
    const LedColor& led14 = forwards.Frame()[14];
    EXPECT_EQ((Rgb{led1.red, led1.green, led1.blue}), held) << f;
    EXPECT_EQ((Rgb{led14.red, led14.green, led14.blue}), held) << f;
    forwards.RenderRipple();
  }
  // Backwards the source is the last LED's level, which this ripple never marks: no hold.
  LightRenderer backwards(LightForm::Pad, 15);
  backwards.SetInputs(In(7, 4, 0, 0, 1));
  backwards.RenderRipple();
  backwards.RenderRipple();
  EXPECT_EQ(backwards.Frame()[1], (LedColor{255, 241, 0, 0}));  // phase 18 + 12: wheel 30
  backwards.RenderRipple();
  EXPECT_EQ(backwards.Frame()[1], (LedColor{0, 61, 255, 0}));  // phase 101 + 12: wheel 113
}

// RippleSingle moves one LED at a time instead of mirrored pairs: LED 0 lights in frame 3 and LED
// 1 in frame 5.
TEST(LightRendererTest, RippleSingleMovesEveryLedOnItsOwn) {
  const Rgb c{0, 0, 200};
  LightRenderer r(LightForm::Pad, 15);
  r.SetInputs(In(6, 4, 0, 1, 0, c));
  Mark(r);
  for (int f = 0; f < 5; ++f) r.RenderRippleSingle();
  std::vector<LedColor> expected(15, E(c, 0));
  expected[0] = E(c, 134);  // lit in frame 3, decayed twice
  expected[1] = E(c, 214);  // lit in frame 5
  EXPECT_EQ(FrameOf(r), expected);
}

// The nine-colour pattern ignores the inputs' colour, and each LED gets the level value directly.
TEST(LightRendererTest, FixedPatternAtEachLevel) {
  const Rgb red{255, 0, 0}, yellow{255, 255, 0}, green{0, 255, 0};
  const Rgb pattern[] = {red, red, yellow, green, green, yellow, red, red, red};
  const std::pair<int, int> levels[] = {{0, 0}, {1, 60}, {2, 135}, {3, 195}, {4, 255}};
  for (const auto& [level, value] : levels) {
    LightRenderer r(LightForm::Mouse, 9);
    r.SetInputs(In(3, level, 0, 0, 1, {7, 7, 7}));
    r.RenderFixedPattern();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.Frame()[static_cast<size_t>(i)], E(pattern[i], value)) << level << " " << i;
  }
}

TEST(LightRendererTest, DecayLevelStepsByValue) {
  struct Case {
    int start, flag, expected;
  };
  // The step depends on the band: 128 and above lose 40, 64 to 127 lose 30, 32 to 63 lose 10, and
  // 17 to 31 lose 8. At 16, a zero flag takes off 4 and flag 1 takes off 1. Results floor at 0, as
  // 3 → 0 shows.
  const Case cases[] = {
      {255, 0, 215}, {128, 0, 88}, {127, 0, 97}, {64, 0, 34}, {63, 0, 53}, {32, 0, 22}, {31, 0, 23},
      {17, 0, 9},    {16, 1, 15},  {16, 0, 12},  {3, 0, 0},   {1, 7, 0},   {0, 0, 0},   {0, 5, 0},
  };
  for (const Case& c : cases) {
    LightRenderer r(LightForm::Pad, 15);
    r.State().levels[4] = static_cast<uint8_t>(c.start);
    r.DecayLevel(4, c.flag);
    EXPECT_EQ(r.State().levels[4], c.expected) << c.start << " flag " << c.flag;
  }
  LightRenderer r(LightForm::Pad, 15);
  r.State().levels.fill(200);
  // An index outside 0 to kMaxLeds - 1 is ignored and leaves every level at 200.
  r.DecayLevel(-1, 0);
  r.DecayLevel(kMaxLeds, 0);
  EXPECT_EQ(std::count(r.State().levels.begin(), r.State().levels.end(), 200), kMaxLeds);
}

TEST(LightRendererTest, RotateRingBothWaysAndPartially) {
  std::array<uint8_t, kRingSize> start{};
  std::iota(start.begin(), start.end(), uint8_t{1});  // 1 .. 23
  struct Case {
    int direction, n;
    std::vector<int> head;  // the first 10 bytes after
    int last;
  };
  // RotateRing rotates only the first n bytes. A non-zero direction moves byte n−1 to the front,
  // and zero moves the front byte to place n−1. An n of 0 or 1 changes nothing, and n above
  // kRingSize (40) rotates the whole ring like n = 23.
  const Case cases[] = {
      {1, 23, {23, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 22}, {0, 23, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1},
      {5, 23, {23, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 22},  // any non-zero direction rotates up
      {1, 8, {8, 1, 2, 3, 4, 5, 6, 7, 9, 10}, 23},  {0, 8, {2, 3, 4, 5, 6, 7, 8, 1, 9, 10}, 23},
      {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 23},  {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 23},
      {1, 40, {23, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 22},
  };
  for (const Case& c : cases) {
    LightRenderer r(LightForm::Pad, 15);
    r.State().ring = start;
    r.RotateRing(c.direction, c.n);
    const auto& ring = r.State().ring;
    EXPECT_EQ(std::vector<int>(ring.begin(), ring.begin() + 10), c.head) << c.direction << " " << c.n;
    EXPECT_EQ(ring.back(), c.last) << c.direction << " " << c.n;
  }
}

TEST(LightRendererTest, MarkRingLevelsCoversTheFormsLeds) {
  struct Case {
    LightForm form;
    int count, marked;
  };
  // LED i gets level 255 when ring[i] is non-zero and 0 otherwise. Only LEDs below the smaller of
  // the LED count and a per-form cap are marked: 9 for the mouse, kRingSize for the pad. Levels
  // past that point stay 0.
  const Case cases[] = {
      {LightForm::Mouse, 7, 7}, {LightForm::Mouse, 4, 4},     {LightForm::Mouse, 126, 9},
      {LightForm::Pad, 15, 15}, {LightForm::Headset, 13, 13}, {LightForm::Pad, 126, kRingSize},
  };
  for (const Case& c : cases) {
    LightRenderer r(c.form, c.count);
    r.State().ring.fill(1);
    r.State().ring[2] = 0;
    r.MarkRingLevels();
    for (int i = 0; i < kMaxLeds; ++i) {
      const int expected = i < c.marked && i != 2 ? 255 : 0;
      EXPECT_EQ(r.State().levels[static_cast<size_t>(i)], expected) << c.count << " LED " << i;
    }
  }
}

// Construction and Seed both zero the levels and leave the ring holding only a 1 in byte 0.
// ClearLevels zeros both the ring and the levels.
TEST(LightRendererTest, SeedLeavesOneRingByteAtTheFront) {
  LightRenderer r(LightForm::Mouse, 7);
  std::array<uint8_t, kRingSize> seeded{};
  seeded[0] = 1;
  EXPECT_EQ(r.State().ring, seeded);
  r.State().levels.fill(9);
  r.State().ring.fill(9);
  r.ClearLevels();
  EXPECT_EQ(r.State().ring, (std::array<uint8_t, kRingSize>{}));
  EXPECT_EQ(r.State().levels, (std::array<uint8_t, kMaxLeds>{}));
  r.State().levels.fill(9);
  r.Seed();
  EXPECT_EQ(r.State().ring, seeded);
  EXPECT_EQ(r.State().levels, (std::array<uint8_t, kMaxLeds>{}));
}

TEST(LightRendererTest, InputsFromTheLightWords) {
  // The first word, from its low byte up, gives effect 0x0A (10), level 3, speed 2 and direction
  // 1. The second word's low byte is the multi-colour flag, followed by red 0x10, green 0x20 and
  // blue 0x30.
  const LightInputs in = LightInputs::FromWords(0x01'02'03'0A, 0x30'20'10'01);
  EXPECT_EQ(in, In(10, 3, 2, 1, 1, {0x10, 0x20, 0x30}));
}

}  // namespace
}  // namespace vantor
