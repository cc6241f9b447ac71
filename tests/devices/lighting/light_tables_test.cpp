/*
 * Checks the lighting lookup tables and helpers against spot values: the colour wheel, the
 * breathing and wave curves, the level clamp, the blink interval per speed, and phase stepping in
 * both directions. Each test walks a table of cases and streams the input after each expectation,
 * so a failure names its entry.
 */
#include "devices/lighting/light_tables.h"

#include <gtest/gtest.h>

#include <utility>

namespace vantor {
namespace {

TEST(LightTablesTest, ColorWheelSpotValues) {
  struct Case {
    int index;
    Rgb expected;
  };
  // Segments: (255, U, 0), (D, 255, 0), (0, 255, U), (0, D, 255), (U, 0, 255), (255, 0, D).
  const Case cases[] = {
      {0, {255, 1, 0}},     {16, {255, 81, 0}},   {31, {255, 255, 0}}, {32, {248, 255, 0}},  {51, {47, 255, 0}},
      {63, {0, 255, 0}},    {64, {0, 255, 1}},    {98, {0, 220, 255}}, {100, {0, 194, 255}}, {128, {1, 0, 255}},
      {160, {255, 0, 248}}, {170, {255, 0, 124}}, {191, {255, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(kColorWheel[static_cast<size_t>(c.index)], c.expected) << c.index;
}

TEST(LightTablesTest, CurveSpotValues) {
  struct Case {
    int index;
    int value;
  };
  // The breathing curve peaks at 255 on indexes 63 and 64 and mirrors around them: index 100 and
  // index 127 - 100 = 27 both give 57.
  const Case breathing[] = {{0, 0}, {9, 9}, {10, 10}, {11, 12}, {27, 57}, {63, 255}, {64, 255}, {100, 57}, {127, 0}};
  for (const Case& c : breathing) EXPECT_EQ(kBreathingCurve[static_cast<size_t>(c.index)], c.value) << c.index;
  // The wave curve is breathing entries 16-111: up from 22 to 255 and back down.
  const Case wave[] = {{0, 22}, {10, 53}, {47, 255}, {48, 255}, {59, 182}, {95, 22}};
  for (const Case& c : wave) EXPECT_EQ(kWaveCurve[static_cast<size_t>(c.index)], c.value) << c.index;
}

TEST(LightTablesTest, LevelValueClampsLevelsFromFiles) {
  // Levels 1 to 3 give 60, 135 and 195; anything below 0 reads as 0 and anything above 4 as 255.
  const std::pair<int, int> cases[] = {{-5, 0},  {-1, 0},  {0, 0},   {1, 60},   {2, 135},
                                       {3, 195}, {4, 255}, {5, 255}, {200, 255}};
  for (const auto& [level, value] : cases) EXPECT_EQ(LevelValue(level), value) << level;
}

TEST(LightTablesTest, BlinkIntervalBySpeed) {
  // Each speed step takes 200 ms off 1000; speeds outside 0 to 4 clamp to the nearer end.
  const std::pair<int, int64_t> cases[] = {{0, 1000}, {1, 800}, {2, 600}, {3, 400}, {4, 200}, {9, 200}, {-1, 1000}};
  for (const auto& [speed, ms] : cases) EXPECT_EQ(BlinkIntervalMs(speed), ms) << speed;
}

TEST(LightTablesTest, StepPhaseWrapsAndKeepsInRange) {
  struct Case {
    int direction, n, v, expected;
  };
  // Forwards from n - 1 wraps to 0 and backwards from 0 wraps to n - 1, e.g. n 128, v 127,
  // direction 1 gives 0.
  const Case cases[] = {
      {1, 128, 0, 1},
      {1, 128, 126, 127},
      {1, 128, 127, 0},
      {0, 128, 5, 4},
      {0, 128, 1, 0},
      {0, 128, 0, 127},
      {1, 192, 191, 0},
      {0, 192, 0, 191},
      {2, 4, 3, 0},  // any non-zero direction runs forwards
      // A phase left by a longer cycle counts as its end.
      {1, 96, 150, 0},
      {0, 96, 150, 95},
      {0, 96, 96, 95},
      {1, 4, 200, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepPhase(c.direction, c.n, c.v), c.expected) << c.direction << " " << c.n << " " << c.v;
  }
}

}  // namespace
}  // namespace vantor
