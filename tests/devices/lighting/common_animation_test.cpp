#include "devices/lighting/common_animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "devices/lighting/light_engine.h"

namespace vantor {
namespace {

TEST(StepCyclic, WrapsBelowTheLimit) {
  struct Case {
    bool up;
    uint8_t limit, value, step, result;
  };
  const Case cases[] = {
      {true, 128, 5, 1, 6},     {true, 128, 127, 1, 0},   {true, 192, 176, 16, 0}, {true, 192, 160, 16, 176},
      {false, 128, 5, 1, 4},    {false, 128, 0, 1, 127},  {false, 192, 0, 16, 176}, {true, 255, 254, 1, 0},
      {true, 192, 250, 1, 0},   // a value already beyond the limit restarts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepCyclic(c.up, c.limit, c.value, c.step), c.result)
        << (c.up ? "up " : "down ") << int(c.limit) << " " << int(c.value) << " " << int(c.step);
  }
}

TEST(CommonStepThreshold, RowsByTypeAndLevel) {
  EXPECT_EQ(CommonStepThreshold(0, 0), 5);
  EXPECT_EQ(CommonStepThreshold(0, 4), 1);
  EXPECT_EQ(CommonStepThreshold(1, 0), 7);
  EXPECT_EQ(CommonStepThreshold(2, 2), 3);
  EXPECT_EQ(CommonStepThreshold(3, 4), 3);
  EXPECT_EQ(CommonStepThreshold(4, 0), 9);
  // Levels beyond the five and types beyond off step on every tick.
  for (int level : {5, 14, 15, 255, -1}) EXPECT_EQ(CommonStepThreshold(0, level), 0) << level;
  EXPECT_EQ(CommonStepThreshold(5, 0), 0);
  EXPECT_EQ(CommonFlashPeriodMs(4), 200);
  EXPECT_EQ(CommonFlashPeriodMs(0), 1000);
}

// An animator started at origin; Tick(n) runs n more light ticks.
struct Driver {
  explicit Driver(const CommonEffect& effect, int64_t origin = 10'000) : now(origin) {
    animator.SetEffect(effect);
    EXPECT_FALSE(animator.Advance(now).has_value());  // the first call sets the origin
  }
  std::optional<LedColor> Tick(int n = 1) {
    now += n * kLightTickMs;
    return animator.Advance(now);
  }
  CommonAnimator animator;
  int64_t now;
};

TEST(CommonAnimator, BreathingRunsItsPhaseInEitherDirection) {
  struct Case {
    uint8_t direction;
    std::vector<uint8_t> phases;
  };
  const Case cases[] = {{0, {127, 126, 125}}, {1, {1, 2, 3}}};
  for (const Case& c : cases) {
    Driver d({.type = 0, .brightness = 4, .speed = 4, .direction = c.direction, .red = 10, .green = 20, .blue = 30});
    for (uint8_t phase : c.phases) {
      const std::optional<LedColor> colour = d.Tick();
      ASSERT_TRUE(colour.has_value());
      EXPECT_EQ(d.animator.State().phase, phase) << "direction " << int(c.direction);
      EXPECT_EQ(*colour, (LedColor{10, 20, 30, static_cast<uint8_t>(255 * kBreathingCurve[phase] >> 8)}));
    }
  }
}

TEST(CommonAnimator, BreathingUpwardsWrapsAfter127) {
  Driver d({.type = 0, .brightness = 4, .speed = 4, .direction = 1});
  d.Tick(127);
  EXPECT_EQ(d.animator.State().phase, 127);
  d.Tick();
  EXPECT_EQ(d.animator.State().phase, 0);
  d.Tick();
  EXPECT_EQ(d.animator.State().phase, 1);
}

// A multi-colour breath takes the next wheel colour as each breath begins (phase 0 or 1).
TEST(CommonAnimator, MultiColourBreathingMovesOnTheWheelAtEachBreath) {
  Driver d({.type = 0, .brightness = 4, .speed = 4, .direction = 1, .multiColor = 1});
  std::optional<LedColor> colour = d.Tick();  // phase 1
  EXPECT_EQ(d.animator.State().breathingColour, 16);
  ASSERT_TRUE(colour);
  EXPECT_EQ(colour->red, kColorWheel[16].red);
  EXPECT_EQ(colour->green, kColorWheel[16].green);
  d.Tick(126);  // phases 2..127
  EXPECT_EQ(d.animator.State().breathingColour, 16);
  d.Tick();  // phase 0
  EXPECT_EQ(d.animator.State().breathingColour, 32);
}

// The step threshold counts ticks: breathing at speed 0 steps every fifth tick.
TEST(CommonAnimator, StepsComeAtTheThresholdOfTheSpeed) {
  Driver d({.type = 0, .brightness = 4, .speed = 0, .direction = 1});
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(d.Tick().has_value()) << i;
  EXPECT_TRUE(d.Tick().has_value());
  EXPECT_EQ(d.animator.State().phase, 1);
}

// A thread that wakes late runs every tick it owes.
TEST(CommonAnimator, ALateCallRunsTheTicksItOwes) {
  Driver d({.type = 3, .brightness = 2, .speed = 4});  // colour cycle: a step every 3 ticks
  const std::optional<LedColor> colour = d.Tick(30);
  EXPECT_EQ(d.animator.State().cycleIndex, 10);
  ASSERT_TRUE(colour);
  EXPECT_EQ(*colour, (LedColor{kColorWheel[10].red, kColorWheel[10].green, kColorWheel[10].blue, 135}));
}

// Flashing toggles at the first step once the speed's period has passed since the last toggle,
// whatever its own step threshold. The toggle time starts at 0, long before the origin, so the
// first step turns the flash on.
TEST(CommonAnimator, FlashingTogglesAfterItsPeriod) {
  struct Case {
    uint8_t speed;
    int firstStep;   // ticks after the origin
    int nextToggle;  // ticks after the first step: the first step at least the period later
  };
  // Speed 4 steps every tick: 200 ms is 12.5 ticks, so the 13th. Speed 0 steps every 5 ticks
  // (80 ms): 1000 ms is 12.5 steps, so the 13th step, 65 ticks on.
  const Case cases[] = {{4, 1, 13}, {0, 5, 65}};
  for (const Case& c : cases) {
    Driver d({.type = 2, .brightness = 4, .speed = c.speed, .red = 255});
    std::optional<LedColor> colour = d.Tick(c.firstStep);
    ASSERT_TRUE(colour) << int(c.speed);
    EXPECT_TRUE(d.animator.State().flashOn);
    EXPECT_EQ(*colour, (LedColor{255, 0, 0, 255}));
    EXPECT_EQ(d.animator.State().flashColour, 14);
    d.Tick(c.nextToggle - 1);
    EXPECT_TRUE(d.animator.State().flashOn) << int(c.speed);
    colour = d.Tick();
    EXPECT_FALSE(d.animator.State().flashOn) << int(c.speed);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, LedColor{});
    EXPECT_EQ(d.animator.State().flashColour, 28);
  }
}

TEST(CommonAnimator, StaticOffAndUnknownTypes) {
  Driver d({.type = 1, .brightness = 2, .speed = 4, .red = 1, .green = 2, .blue = 3});
  EXPECT_EQ(d.Tick(3), (LedColor{1, 2, 3, 135}));
  d.animator.SetEffect({.type = 4, .speed = 4, .red = 9});
  EXPECT_EQ(d.Tick(5), LedColor{});
  d.animator.SetEffect({.type = 5});
  EXPECT_FALSE(d.Tick(20).has_value());
  // A brightness level beyond the table counts as the brightest.
  d.animator.SetEffect({.type = 1, .brightness = 9, .speed = 4, .red = 1});
  EXPECT_EQ(d.Tick(3), (LedColor{1, 0, 0, 255}));
}

// The animation carries on through a new effect: the state is not reset.
TEST(CommonAnimator, ANewEffectKeepsTheAnimationState) {
  Driver d({.type = 3, .brightness = 4, .speed = 4});
  d.Tick(15);
  EXPECT_EQ(d.animator.State().cycleIndex, 5);
  d.animator.SetEffect({.type = 3, .brightness = 1, .speed = 4});
  d.Tick(3);
  EXPECT_EQ(d.animator.State().cycleIndex, 6);
}

}  // namespace
}  // namespace vantor
