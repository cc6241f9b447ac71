#include "devices/lighting/light_sequence.h"

#include <gtest/gtest.h>

#include "tests/devices/lighting/lighting_test_util.h"

#include <utility>
#include <vector>

namespace vantor {
namespace {

using namespace lighting_test;


constexpr int64_t kTick = 16;

// A pad renderer whose LEDs all show the marker, and a player; pass k runs at k * 16 ms.
struct Rig {
  explicit Rig(std::vector<CustomEffectStep> steps, int pageSpeed = 0) : speed(pageSpeed) {
    for (LedColor& c : renderer.MutableFrame()) c = kMarker;
    player.Load(std::move(steps), 0);
  }
  void Passes(int n) {
    for (int i = 0; i < n; ++i) player.Pass(renderer, speed, ++pass * kTick);
  }
  LedColor Led(int i) const { return renderer.Frame()[static_cast<size_t>(i)]; }

  LightRenderer renderer{LightForm::Pad, 15};
  SequencePlayer player;
  int speed;
  int pass = 0;
};

TEST(SequencePlayerTest, AnEmptySequenceIsDark) {
  Rig rig({});
  rig.Passes(1);
  EXPECT_EQ(std::vector<LedColor>(rig.renderer.Frame().begin(), rig.renderer.Frame().end()),
            std::vector<LedColor>(15, LedColor{}));
}

TEST(SequencePlayerTest, EachStepKindDrawsAfterItsStepCount) {
  struct Case {
    const char* name;
    CustomEffectStep step;
    int startPhase;
    int passes;  // the pass that draws the first frame
    int led;
    LedColor expected;
  };
  const Rgb c{10, 20, 30};
  const int kLong = 1'000'000;
  const Case cases[] = {
      {"static fast", Step(1, 4, 4, 0, 0, c, kLong), 0, 3, 0, {10, 20, 30, 255}},
      {"static slow", Step(1, 2, 0, 0, 0, c, kLong), 0, 7, 14, {10, 20, 30, 135}},
      {"breathing", Step(0, 4, 4, 1, 0, c, kLong), 62, 5, 0, {10, 20, 30, 254}},
      {"breathing multi", Step(0, 4, 4, 1, 1, c, kLong), 62, 5, 0, {255, 1, 0, 254}},
      // The mouse's wave on every form: LED 1 at wheel 1 + 1 + 12.
      {"wave multi", Step(4, 4, 4, 1, 1, c, kLong), 0, 5, 1, {255, 65, 0, 255}},
      {"wave", Step(4, 4, 0, 1, 0, c, kLong), 0, 9, 0, {10, 20, 30, 56}},  // curve 57 at 255
      {"spectrum fast", Step(5, 1, 4, 1, 0, c, kLong), 0, 1, 0, {255, 3, 0, 60}},
      {"spectrum", Step(5, 1, 2, 0, 0, c, kLong), 0, 3, 0, {255, 0, 0, 60}},
  };
  for (const Case& k : cases) {
    Rig rig({k.step});
    rig.renderer.State().phase = static_cast<uint8_t>(k.startPhase);
    rig.Passes(k.passes - 1);
    EXPECT_EQ(rig.Led(k.led), kMarker) << k.name;
    rig.Passes(1);
    EXPECT_EQ(rig.Led(k.led), k.expected) << k.name;
  }
}

TEST(SequencePlayerTest, OtherKindsDrawNothing) {
  for (const int kind : {3, 6, 200}) {
    Rig rig({Step(kind, 4, 4, 1, 1, {9, 9, 9}, 1'000'000)});
    rig.Passes(20);
    EXPECT_EQ(rig.Led(0), kMarker) << kind;
  }
}

TEST(SequencePlayerTest, FlashStepBlinksInEveryPassAtThePagesSpeed) {
  struct Case {
    int pageSpeed;
    int lastDark, firstLit;  // passes
  };
  // Passes are 16 ms apart: 200 ms are reached in pass 13, 1000 ms in pass 63.
  const Case cases[] = {{4, 12, 13}, {0, 62, 63}};
  for (const Case& k : cases) {
    Rig rig({Step(2, 3, 0, 0, 0, {5, 6, 7}, 1'000'000)}, k.pageSpeed);
    rig.Passes(k.lastDark);
    EXPECT_EQ(rig.Led(0), LedColor{}) << k.pageSpeed;
    rig.Passes(k.firstLit - k.lastDark);
    EXPECT_EQ(rig.Led(0), (LedColor{5, 6, 7, 195})) << k.pageSpeed;
  }
}

TEST(SequencePlayerTest, StepsLastTheirTimeAndWrapToTheFirst) {
  Rig rig({Step(1, 4, 4, 0, 0, {255, 0, 0}, 100), Step(1, 4, 4, 0, 0, {0, 255, 0}, 50)});
  // Pass k runs at 16k ms: step 0 ends in the pass at 112 ms, step 1 (50 ms from 112) at 176 ms.
  const std::pair<int, size_t> points[] = {{6, 0}, {7, 1}, {10, 1}, {11, 0}, {17, 0}, {18, 1}};
  for (const auto& [pass, index] : points) {
    rig.Passes(pass - rig.pass);
    EXPECT_EQ(rig.player.StepIndex(), index) << pass;
  }
  EXPECT_EQ(rig.player.StepBeganMs(), 18 * kTick);
}

TEST(SequencePlayerTest, StepsWithoutDurationMoveOnOncePerPass) {
  Rig rig({Step(5, 4, 4, 1, 0, {}, 0), Step(5, 4, 4, 1, 0, {}, -5), Step(5, 4, 4, 1, 0, {}, 0)});
  const size_t expected[] = {1, 2, 0, 1, 2, 0, 1};
  for (const size_t index : expected) {
    rig.Passes(1);
    EXPECT_EQ(rig.player.StepIndex(), index);
  }
  // Each of them still drew its pass: the spectrum moved once per pass.
  EXPECT_EQ(rig.renderer.State().phase, 7);
}

TEST(SequencePlayerTest, LoadStartsAgainAtTheFirstStep) {
  Rig rig({Step(1, 4, 4, 0, 0, {}, 0), Step(1, 4, 4, 0, 0, {}, 1000)});
  rig.Passes(1);
  ASSERT_EQ(rig.player.StepIndex(), 1u);
  rig.player.Load({Step(1, 4, 4, 0, 0, {}, 1000)}, 500);
  EXPECT_EQ(rig.player.StepIndex(), 0u);
  EXPECT_EQ(rig.player.StepBeganMs(), 500);
  EXPECT_EQ(rig.player.StepCount(), 1u);
}

}  // namespace
}  // namespace vantor
