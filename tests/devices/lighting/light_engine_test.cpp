/*
 * These tests cover the per-form effect tables and LightAnimator. EffectRowFor maps a form and
 * effect number to a renderer and five per-speed pass counts. Apply loads the inputs, the per-LED
 * records and the sequence steps. Advance(nowMs) runs the passes owed on a kLightTickMs grid and
 * reports whether the frame changed. CopyFrame, State and the counters read the result. The first
 * Advance after construction only sets the clock origin, so every test calls it once at kStart
 * before measuring. The In arguments are effect, level, speed, direction, multi-colour flag and
 * colour.
 */
#include "devices/lighting/light_engine.h"

#include <gtest/gtest.h>

#include "tests/devices/lighting/lighting_test_util.h"

#include <thread>
#include <utility>
#include <vector>

namespace vantor {
namespace {

using namespace lighting_test;




// Copies exactly LedCount entries of the animator's current frame.
std::vector<LedColor> FrameOf(const LightAnimator& a) {
  std::vector<LedColor> out(static_cast<size_t>(a.LedCount()));
  a.CopyFrame(out);
  return out;
}

// The clock origin used throughout the file. Pass k falls at kStart + k × kLightTickMs.
constexpr int64_t kStart = 10'000;

// steps[speed] is the number of passes between frames. For example, fast draws every fifth pass at
// speed 0 and every pass at speed 4.
TEST(LightEngineTest, EffectRowsOfEachForm) {
  using R = Renderer;
  using S = std::array<uint8_t, kLevelCount>;
  struct Case {
    int effect;
    Renderer renderer;
    S steps;
  };
  const S fast{5, 4, 3, 2, 1}, medium{7, 6, 5, 4, 3}, slow{9, 8, 7, 6, 5};
  const Case mouse[] = {
      {0, R::Wave, {3, 3, 2, 2, 1}},
      {1, R::Static, fast},
      {2, R::Spectrum, fast},
      {3, R::FixedPattern, fast},
      {4, R::Breathing, fast},
      {5, R::Flash, fast},
      {6, R::Off, medium},
      {7, R::FlashFour, fast},
      {8, R::BreathingFour, fast},
      {9, R::Sequence, {}},
      {10, R::Ripple, {28, 23, 18, 13, 7}},
      {11, R::Sequence, {}},
      {255, R::Sequence, {}},
  };
  for (const Case& c : mouse) {
    const EffectRow row = EffectRowFor(LightForm::Mouse, c.effect);
    EXPECT_EQ(row.renderer, c.renderer) << c.effect;
    // Sequence rows get their timing from the steps themselves, so their table values are not
    // compared.
    if (c.renderer != R::Sequence) {
      EXPECT_EQ(row.steps, c.steps) << c.effect;
    }
  }
  const Case pad[] = {
      {0, R::Wave, fast},  {1, R::Spectrum, medium}, {2, R::Breathing, fast},      {3, R::Static, medium},
      {4, R::Flash, slow}, {5, R::Sequence, {}},     {6, R::RippleSingle, medium}, {7, R::Ripple, medium},
      {8, R::Off, medium}, {9, R::Sequence, {}},     {40, R::Sequence, {}},
  };
  // Pad and headset share one table. Effect numbers 9 and 40 both fall to Sequence there, just as
  // 11 and 255 do on the mouse.
  for (const LightForm form : {LightForm::Pad, LightForm::Headset}) {
    for (const Case& c : pad) {
      const EffectRow row = EffectRowFor(form, c.effect);
      EXPECT_EQ(row.renderer, c.renderer) << static_cast<int>(form) << " " << c.effect;
      if (c.renderer != R::Sequence) {
        EXPECT_EQ(row.steps, c.steps) << static_cast<int>(form) << " " << c.effect;
      }
    }
  }
  // A negative effect number maps to Off, not to Sequence.
  EXPECT_EQ(EffectRowFor(LightForm::Mouse, -1).renderer, R::Off);
}

TEST(LightEngineTest, StreamedEffectsAndLedCounts) {
  // These effect numbers are checked without a form, so they give the same answer for every form.
  const std::pair<int, bool> streamed[] = {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {10, true}};
  for (const auto& [effect, expected] : streamed) EXPECT_EQ(IsStreamedEffect(effect), expected) << effect;
  EXPECT_EQ(LedCountOf(LightForm::Mouse), 7);
  EXPECT_EQ(LedCountOf(LightForm::Pad), 15);
  EXPECT_EQ(LedCountOf(LightForm::Headset), 13);
}

// Each case runs a Static row, so LED 0 stays dark until the first frame is due and then shows the
// colour at level 4 (255). For example, Pad effect 3 at speed 0 uses medium step 7: it is still
// dark after 6 passes and lit after 7.
TEST(LightEngineTest, AFrameIsDueWhenThePassCountReachesTheSpeedsStepCount) {
  struct Case {
    LightForm form;
    int effect, speed, passes;
  };
  const Case cases[] = {
      {LightForm::Mouse, 1, 0, 5}, {LightForm::Mouse, 1, 4, 1}, {LightForm::Mouse, 1, 7, 1},  // speed above 4
      {LightForm::Pad, 3, 4, 3},   {LightForm::Pad, 3, 0, 7},   {LightForm::Headset, 3, 2, 5},
  };
  for (const Case& c : cases) {
    LightAnimator a(c.form, LedCountOf(c.form));
    a.Apply(In(c.effect, 4, c.speed, 0, 0, {200, 0, 0}), {}, {}, kStart);
    a.Advance(kStart);
    a.Advance(kStart + (c.passes - 1) * kLightTickMs);
    EXPECT_EQ(FrameOf(a)[0], LedColor{}) << c.effect << " speed " << c.speed;
    a.Advance(kStart + c.passes * kLightTickMs);
    EXPECT_EQ(FrameOf(a)[0], (LedColor{200, 0, 0, 255})) << c.effect << " speed " << c.speed;
  }
}

// At brightness level 0, every LED of every drawn effect must stay at brightness 0 for 3 s, for
// both directions and with and without multi-colour. The sequence effects (mouse 9, pad and
// headset 5) are left out because their steps carry their own levels.
TEST(LightEngineTest, BrightnessLevelZeroDarkensEveryEffect) {
  struct Form {
    LightForm form;
    std::vector<int> effects;  // every effect the light state draws (the sequence has its own levels)
  };
  const Form forms[] = {
      {LightForm::Mouse, {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}},
      {LightForm::Pad, {0, 1, 2, 3, 4, 6, 7, 8}},
      {LightForm::Headset, {0, 1, 2, 3, 4, 6, 7, 8}},
  };
  for (const Form& f : forms) {
    for (const int effect : f.effects) {
      for (const int multi : {0, 1}) {
        for (const int direction : {0, 1}) {
          LightAnimator a(f.form, LedCountOf(f.form));
          a.Apply(In(effect, 0, 4, direction, multi, {255, 255, 255}), {}, {}, kStart);
          a.Advance(kStart);
          for (int64_t t = kStart + 50; t <= kStart + 3000; t += 50) {
            a.Advance(t);
            for (const LedColor& c : FrameOf(a)) {
              ASSERT_EQ(c.brightness, 0) << static_cast<int>(f.form) << " effect " << effect << " multi " << multi
                                         << " direction " << direction << " at " << t;
            }
          }
        }
      }
    }
  }
}

// Apply reseeds the ripple only when the effect number changes. A new colour or speed under the
// same number leaves the ring and levels running.
TEST(LightEngineTest, ApplySeedsTheRippleOnlyWhenTheEffectChanges) {
  LightAnimator a(LightForm::Mouse, 7);
  a.Apply(In(10, 4, 4, 1, 1), {}, {}, kStart);
  a.Advance(kStart);
  // 70 passes at the mouse ripple's speed-4 count of 7 give ten frames, which moves the ring away
  // from its seed.
  a.Advance(kStart + 70 * kLightTickMs);  // ten ripple frames
  const AnimationState running = a.State();
  std::array<uint8_t, kRingSize> seeded{};
  seeded[0] = 1;
  // This precondition makes the later equality checks meaningful: a reset would show up as a
  // return to the seeded ring.
  ASSERT_NE(running.ring, seeded);

  // Same effect, other colour and speed: the ripple runs on.
  a.Apply(In(10, 2, 0, 0, 0, {1, 2, 3}), {}, {}, kStart);
  EXPECT_EQ(a.State().ring, running.ring);
  EXPECT_EQ(a.State().levels, running.levels);

  // Another effect: levels cleared and the ring seeded, but the phase and cycle carry on.
  a.Apply(In(4, 2, 0, 0, 0), {}, {}, kStart);
  EXPECT_EQ(a.State().ring, seeded);
  EXPECT_EQ(a.State().levels, (std::array<uint8_t, kMaxLeds>{}));
  EXPECT_EQ(a.State().phase, running.phase);
  EXPECT_EQ(a.State().cycle, running.cycle);

  // An effect changed by the pad's re-read does not seed.
  a.Apply(In(10, 4, 4, 1, 1), {}, {}, kStart);
  // The clock keeps its original origin, so this continues the ripple up to pass 140.
  a.Advance(kStart + 140 * kLightTickMs);
  const AnimationState before = a.State();
  // SetInputs replaces the inputs without the seeding step that Apply runs on an effect change.
  a.SetInputs(In(4, 4, 4, 1, 1));
  EXPECT_EQ(a.State().ring, before.ring);
  EXPECT_EQ(a.State().levels, before.levels);
  EXPECT_EQ(a.Inputs(), In(4, 4, 4, 1, 1));
}

// Record mode 4 darkens LED 0, and mode 1 at level 1 gives LED 1 {0, 0, 9, 60}. The mouse ignores
// the records and shows the effect on every LED. LED 2 has no record, so it always shows the
// effect.
TEST(LightEngineTest, PerLedEffectsRunOnThePadAndHeadsetOnly) {
  const std::vector<LedEffect> records{Record(4, 0, 0, 0, 0), Record(1, 1, 0, 0, 0, {0, 0, 9})};
  const std::pair<LightForm, bool> forms[] = {
      {LightForm::Mouse, false}, {LightForm::Pad, true}, {LightForm::Headset, true}};
  for (const auto& [form, overridden] : forms) {
    LightAnimator a(form, LedCountOf(form));
    // Mouse effect 1 and pad/headset effect 3 are both Static. At speed 4 they need 1 and 3 passes
    // respectively, so three ticks draw a frame on every form.
    a.Apply(In(form == LightForm::Mouse ? 1 : 3, 4, 4, 0, 0, {200, 0, 0}), records, {}, kStart);
    a.Advance(kStart);
    a.Advance(kStart + 3 * kLightTickMs);
    const auto frame = FrameOf(a);
    const LedColor effect{200, 0, 0, 255};
    EXPECT_EQ(frame[0], overridden ? LedColor{} : effect) << static_cast<int>(form);
    EXPECT_EQ(frame[1], overridden ? (LedColor{0, 0, 9, 60}) : effect) << static_cast<int>(form);
    EXPECT_EQ(frame[2], effect) << static_cast<int>(form);
  }
}

TEST(LightEngineTest, SequenceEffectsPlayTheSteps) {
  struct Case {
    LightForm form;
    int effect;
    bool sequence;
  };
  const Case cases[] = {
      {LightForm::Mouse, 9, true},    {LightForm::Mouse, 11, true}, {LightForm::Mouse, 10, false},
      {LightForm::Pad, 5, true},      {LightForm::Pad, 9, true},    {LightForm::Headset, 12, true},
      {LightForm::Headset, 8, false},
  };
  // The last Step argument is the step's duration in ms. Each step here lasts 100 ms.
  const std::vector<CustomEffectStep> steps{Step(1, 4, 4, 1, 0, {0, 200, 0}, 100), Step(1, 4, 4, 1, 0, {0, 0, 200}, 100)};
  for (const Case& c : cases) {
    LightAnimator a(c.form, LedCountOf(c.form));
    a.Apply(In(c.effect, 4, 4, 0, 0, {200, 0, 0}), {}, steps, kStart);
    a.Advance(kStart);
    a.Advance(kStart + 7 * kLightTickMs);  // 112 ms: the second step began
    // At 112 ms the sequence already reports step 1 while LED 0 still shows the first step's
    // green. By 160 ms the second step's blue is drawn. Effects that are not sequences stay at
    // step 0.
    EXPECT_EQ(a.SequenceStep(), c.sequence ? 1u : 0u) << c.effect;
    if (c.sequence) {
      EXPECT_EQ(FrameOf(a)[0], (LedColor{0, 200, 0, 255})) << c.effect;
    }
    a.Advance(kStart + 10 * kLightTickMs);
    if (c.sequence) {
      EXPECT_EQ(FrameOf(a)[0], (LedColor{0, 0, 200, 255})) << c.effect;
    }
  }
  // No steps: dark, whatever the light state's colour.
  LightAnimator empty(LightForm::Pad, 15);
  empty.Apply(In(5, 4, 4, 0, 0, {200, 0, 0}), {}, {}, kStart);
  empty.Advance(kStart);
  empty.Advance(kStart + 200);
  EXPECT_EQ(FrameOf(empty), std::vector<LedColor>(15, LedColor{}));
}

// Frames must not depend on how often the caller wakes: one that runs every pass and one that
// comes only with the 50 ms push see the same frame at every push.
TEST(LightEngineTest, FramesDoNotDependOnHowOftenTheCallerWakes) {
  struct Case {
    const char* name;
    LightForm form;
    LightInputs in;
    std::vector<LedEffect> records;
    std::vector<CustomEffectStep> steps;
  };
  // The cases mix renderers, per-LED records, multi-colour and a five-step sequence. These include
  // a zero-length step and unequal durations, so a timing path that depended on the caller's rate
  // would show up here.
  const Case cases[] = {
      {"mouse flash", LightForm::Mouse, In(5, 4, 4, 0, 1), {}, {}},
      {"mouse ripple", LightForm::Mouse, In(10, 4, 4, 1, 1), {}, {}},
      {"mouse breathing", LightForm::Mouse, In(4, 3, 4, 1, 1), {}, {}},
      {"pad wave", LightForm::Pad, In(0, 4, 3, 0, 0, {0, 90, 90}), {}, {}},
      {"pad flash and LED effects",
       LightForm::Pad,
       In(4, 4, 4, 0, 1),
       {Record(0, 4, 2, 0, 1), Record(2, 3, 4, 0, 1), Record(3, 2, 4, 0, 0)},
       {}},
      {"pad sequence",
       LightForm::Pad,
       In(5, 4, 4, 0, 0),
       {},
       {Step(2, 4, 1, 1, 1, {}, 300), Step(0, 3, 4, 1, 0, {50, 0, 0}, 500), Step(1, 4, 4, 1, 0, {0, 0, 50}, 0),
        Step(4, 4, 4, 1, 1, {}, 250), Step(5, 2, 3, 1, 0, {}, 170)}},
      {"headset ripple single", LightForm::Headset, In(6, 4, 4, 0, 1), {}, {}},
  };
  for (const Case& c : cases) {
    LightAnimator often(c.form, LedCountOf(c.form));
    LightAnimator seldom(c.form, LedCountOf(c.form));
    often.Apply(c.in, c.records, c.steps, kStart);
    seldom.Apply(c.in, c.records, c.steps, kStart);
    often.Advance(kStart);
    seldom.Advance(kStart);
    int changes = 0;
    for (int64_t t = kStart + 1; t <= kStart + 4000; ++t) {
      // At times that are multiples of both 16 and 50 (for example 400 ms, which is 25 ticks),
      // often is advanced twice at the same time. The second call has no pass owed.
      if ((t - kStart) % kLightTickMs == 0) often.Advance(t);
      if ((t - kStart) % 50 != 0) continue;
      often.Advance(t);
      // Only seldom's results are counted, to show that the frames at the 50 ms pushes actually
      // changed.
      changes += seldom.Advance(t) ? 1 : 0;
      ASSERT_EQ(FrameOf(often), FrameOf(seldom)) << c.name << " at " << t - kStart;
    }
    EXPECT_GT(changes, 0) << c.name;  // the frames really moved
  }
}

// A single late Advance runs every owed pass and ends in the same frame and phase as a caller that
// woke every tick. Beyond kMaxCatchUpTicks owed passes, only one pass runs.
TEST(LightEngineTest, ALateCallerCatchesUpAndAVeryLateOneSkips) {
  const LightInputs in = In(0, 4, 2, 1, 1);
  LightAnimator steady(LightForm::Pad, 15);
  LightAnimator late(LightForm::Pad, 15);
  steady.Apply(in, {}, {}, kStart);
  late.Apply(in, {}, {}, kStart);
  steady.Advance(kStart);
  late.Advance(kStart);
  for (int64_t t = kStart; t <= kStart + 3000; t += kLightTickMs) steady.Advance(t);
  EXPECT_TRUE(late.Advance(kStart + 3000));
  // 3000 / 16 is 187.5, so the last owed pass is at 2992 ms.
  EXPECT_EQ(late.PassesRun(), 187);  // 3000 / 16
  EXPECT_EQ(FrameOf(late), FrameOf(steady));
  EXPECT_EQ(late.State().phase, steady.State().phase);

  // Exactly the limit still catches up; one more tick owed and only the last pass runs.
  LightAnimator limit(LightForm::Pad, 15);
  limit.Apply(in, {}, {}, kStart);
  limit.Advance(kStart);
  // Exactly kMaxCatchUpTicks owed passes still all run.
  limit.Advance(kStart + kMaxCatchUpTicks * kLightTickMs);
  EXPECT_EQ(limit.PassesRun(), kMaxCatchUpTicks);

  LightAnimator asleep(LightForm::Pad, 15);
  asleep.Apply(in, {}, {}, kStart);
  asleep.Advance(kStart);
  const int64_t wake = kStart + (kMaxCatchUpTicks + 100) * kLightTickMs + 5;
  asleep.Advance(wake);
  EXPECT_EQ(asleep.PassesRun(), 1);
  // After the skip, the next pass lands on tick kMaxCatchUpTicks + 101. This is the first grid
  // tick after the wake time, so the grid is kept and not moved to the wake time.
  EXPECT_EQ(asleep.NextPassMs(), kStart + (kMaxCatchUpTicks + 101) * kLightTickMs);
  asleep.Advance(asleep.NextPassMs());
  EXPECT_EQ(asleep.PassesRun(), 2);
}

// Advance returns true only when the frame's content changes, not every time a frame is drawn.
// Static medium at speed 4 draws every third pass: at +48 the third pass draws the first frame,
// and at +96 the sixth pass redraws the same frame and returns false.
TEST(LightEngineTest, PassClockStartRestartAndResult) {
  LightAnimator a(LightForm::Pad, 15);
  a.Apply(In(3, 4, 4, 0, 0, {9, 9, 9}), {}, {}, kStart);  // a frame every third pass
  // Before the first Advance there is no clock, and NextPassMs reports 0.
  EXPECT_EQ(a.NextPassMs(), 0);
  struct Point {
    int64_t t;
    bool changed;
    int64_t passes;
  };
  const Point points[] = {
      {kStart, false, 0},       // only sets the origin
      {kStart + 20, false, 1},  // a pass, no frame yet
      {kStart + 48, true, 3},   // the static frame
      {kStart + 48, false, 3},  // nothing owed
      {kStart + 96, false, 6},  // drawn again, the same
  };
  for (const Point& p : points) {
    EXPECT_EQ(a.Advance(p.t), p.changed) << p.t - kStart;
    EXPECT_EQ(a.PassesRun(), p.passes) << p.t - kStart;
  }
  // The seventh pass is due at 7 × 16 = 112 ms.
  EXPECT_EQ(a.NextPassMs(), kStart + 112);
  // After a pause nobody watched, counting starts again at the restart.
  a.Restart(kStart + 60'000);
  a.Advance(kStart + 60'015);
  EXPECT_EQ(a.PassesRun(), 6);
  a.Advance(kStart + 60'016);
  EXPECT_EQ(a.PassesRun(), 7);
}

TEST(LightEngineTest, ApplyRestartsTheSequenceButNotTheAnimation) {
  LightAnimator a(LightForm::Pad, 15);
  // The first step lasts 0 ms, so one pass moves the sequence to step 1.
  const std::vector<CustomEffectStep> steps{Step(5, 4, 4, 1, 0, {}, 0), Step(5, 4, 4, 1, 0, {}, 1000)};
  a.Apply(In(5, 4, 4, 0, 0), {}, steps, kStart);
  a.Advance(kStart);
  a.Advance(kStart + kLightTickMs);
  ASSERT_EQ(a.SequenceStep(), 1u);
  const uint8_t phase = a.State().phase;
  // Apply starts the sequence again at step 0. The effect number is unchanged, so the phase
  // carries on.
  a.Apply(In(5, 4, 4, 0, 0), {}, steps, kStart + kLightTickMs);
  EXPECT_EQ(a.SequenceStep(), 0u);
  EXPECT_EQ(a.State().phase, phase);
}

// The LED count is clamped to 0 to kMaxLeds, and the record list is cut to that count. CopyFrame
// writes only as many entries as the buffer holds.
TEST(LightEngineTest, LedCountIsClampedAndCopyFrameStaysInItsBuffer) {
  EXPECT_EQ(LightAnimator(LightForm::Pad, -1).LedCount(), 0);
  LightAnimator a(LightForm::Pad, 1000);
  EXPECT_EQ(a.LedCount(), kMaxLeds);
  a.Apply(In(7, 4, 4, 1, 1), std::vector<LedEffect>(300, Record(3, 4, 4, 0, 1)), {}, kStart);
  a.Advance(kStart);
  a.Advance(kStart + 1000);
  std::vector<LedColor> small(3, LedColor{1, 1, 1, 1});
  a.CopyFrame(small);
  EXPECT_EQ(small[0].brightness, 255);  // the colour cycle's level
  EXPECT_EQ(a.Records().size(), static_cast<size_t>(kMaxLeds));
}

// Under the thread sanitizer: the UI thread applies and copies while the light thread advances.
TEST(LightEngineTest, ApplyAndCopyWhileTheLightThreadAdvances) {
  LightAnimator a(LightForm::Pad, 15);
  const std::vector<CustomEffectStep> steps{Step(2, 4, 4, 1, 1, {}, 30), Step(4, 4, 4, 1, 1, {}, 30)};
  std::thread light([&a] {
    for (int64_t t = kStart; t < kStart + 20'000; t += kLightTickMs) a.Advance(t);
  });
  std::vector<LedColor> frame(15);
  for (int i = 0; i < 300; ++i) {
    // i cycles through effects 0 to 9 and speeds 0 to 4. Apply therefore crosses effect changes,
    // seeding and sequence restarts while the other thread advances.
    a.Apply(In(i % 10, 4, i % 5, i % 2, 1, {1, 2, 3}), {Record(i % 5, 4, 4, 0, 1)}, steps, kStart + i);
    a.SetInputs(In(7, 4, 4, 0, 1));
    a.CopyFrame(frame);
  }
  light.join();
  EXPECT_GT(a.PassesRun(), 0);
}

}  // namespace
}  // namespace vantor
