#include "devices/lighting/led_effects.h"

#include <gtest/gtest.h>

#include "tests/devices/lighting/lighting_test_util.h"

#include <utility>
#include <vector>

namespace vantor {
namespace {

using namespace lighting_test;


constexpr Rgb kColor{10, 20, 30};

// The renderer's frame (all marker) and the pass over it.
struct Rig {
  Rig(std::vector<LedEffect> records, int ledCount = 15, int64_t loadMs = 0)
      : frame(static_cast<size_t>(ledCount), kMarker) {
    pass.Load(records, ledCount, loadMs);
  }
  void Run(int n, int64_t nowMs = 0) {
    for (int i = 0; i < n; ++i) pass.Run(frame, nowMs);
  }
  std::vector<LedColor> frame;
  LedEffectPass pass;
};

TEST(LedEffectPassTest, StaticDarkAndLedsWithoutAnEffect) {
  Rig rig({Record(1, 2, 0, 0, 0, kColor), Record(4, 4, 0, 0, 0, kColor), Record(0, 4, 0, 0, 0, kColor, 0),
           Record(9, 4, 0, 0, 0, kColor)});
  rig.Run(1);
  std::vector<LedColor> expected(15, kMarker);  // LEDs past the list keep the renderer's colour
  expected[0] = {10, 20, 30, 135};
  expected[1] = {};
  // [2]: a null entry; [3]: an unknown mode. Both keep the renderer's colour.
  EXPECT_EQ(rig.frame, expected);
}

TEST(LedEffectPassTest, BreathingAdvancesBySpeedPlusFourAndMovesTheColourEachBreath) {
  struct Case {
    int speed, multi, passes;
    LedColor expected;
  };
  const Case cases[] = {
      {0, 0, 1, {10, 20, 30, 3}},    // phase 4: curve 4 at 255
      {4, 0, 8, {10, 20, 30, 254}},  // phase 64
      {9, 0, 8, {10, 20, 30, 254}},  // a speed above 4 counts as 4
      {4, 1, 8, {255, 1, 0, 254}},   // wheel 0
      {4, 1, 16, {255, 3, 0, 0}},    // phase 0 again: wheel 1
      {4, 1, 17, {255, 3, 0, 7}},    // phase 8: curve 8
  };
  for (const Case& c : cases) {
    Rig rig({Record(0, 4, c.speed, 0, c.multi, kColor)});
    rig.Run(c.passes);
    EXPECT_EQ(rig.frame[0], c.expected) << c.speed << " " << c.multi << " " << c.passes;
  }
}

TEST(LedEffectPassTest, FlashingTogglesEveryBlinkInterval) {
  const LedColor lit{10, 20, 30, 195};
  const std::pair<int64_t, LedColor> single[] = {{1000, lit}, {1199, lit}, {1200, {}}, {1399, {}}, {1400, lit}};
  Rig rig({Record(2, 3, 4, 0, 0, kColor)}, 15, 1000);
  for (const auto& [t, expected] : single) {
    rig.Run(1, t);
    EXPECT_EQ(rig.frame[0], expected) << t;
  }
  // Multi-colour: the wheel moves 16 places at each toggle; speed 0 blinks every second.
  const std::pair<int64_t, LedColor> multi[] = {{0, {255, 1, 0, 195}}, {1000, {}}, {2000, {248, 255, 0, 195}}};
  Rig wheel({Record(2, 3, 0, 0, 1, kColor)});
  for (const auto& [t, expected] : multi) {
    wheel.Run(1, t);
    EXPECT_EQ(wheel.frame[0], expected) << t;
  }
}

TEST(LedEffectPassTest, ColourCycleMovesOneWheelPlaceEverySpeedPasses) {
  struct Case {
    int speed, direction;
    std::vector<std::pair<int, LedColor>> points;  // after that many passes
  };
  const Case cases[] = {
      {4, 1, {{4, {255, 1, 0, 195}}, {5, {255, 3, 0, 195}}, {10, {255, 5, 0, 195}}}},
      {4, 0, {{5, {255, 0, 0, 195}}}},
      {0, 1, {{8, {255, 1, 0, 195}}, {9, {255, 3, 0, 195}}}},
  };
  for (const Case& c : cases) {
    Rig rig({Record(3, 3, c.speed, c.direction, 0, kColor)});
    int done = 0;
    for (const auto& [passes, expected] : c.points) {
      rig.Run(passes - done);
      done = passes;
      EXPECT_EQ(rig.frame[0], expected) << c.speed << " " << c.direction << " " << passes;
    }
  }
}

TEST(LedEffectPassTest, RecordsBeyondTheLedsAreIgnored) {
  std::vector<LedEffect> records(20, Record(4, 0, 0, 0, 0));
  Rig rig(records, 15);
  EXPECT_EQ(rig.pass.Records().size(), 15u);
  rig.Run(1);
  EXPECT_EQ(rig.frame, std::vector<LedColor>(15, LedColor{}));
  // A frame shorter than the list is only written where it has LEDs.
  std::vector<LedColor> shorter(5, kMarker);
  rig.pass.Run(shorter, 0);
  EXPECT_EQ(shorter, std::vector<LedColor>(5, LedColor{}));
}

}  // namespace
}  // namespace vantor
