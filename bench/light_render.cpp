// The light engine's cost: one frame of each renderer for the mouse's 7, the pad's 15 and the
// keyboard's 126 LEDs, one frame of each of the keyboard's own effects, and one Advance as the
// 50 ms frame push drives it (about three passes).
#include <benchmark/benchmark.h>

#include <vector>

#include "devices/lighting/light_engine.h"

namespace vantor {
namespace {

constexpr Renderer kRenderers[] = {Renderer::Wave,         Renderer::Static,      Renderer::Spectrum,
                                   Renderer::FixedPattern, Renderer::Breathing,   Renderer::Flash,
                                   Renderer::Off,          Renderer::FlashFour,   Renderer::BreathingFour,
                                   Renderer::Ripple,       Renderer::RippleSingle};
constexpr const char* kNames[] = {"wave", "static", "spectrum",   "fixed",  "breathing",    "flash",
                                  "off",  "flash4", "breathing4", "ripple", "ripple_single"};

LightInputs Inputs(int effect, int multi) {
  LightInputs in;
  in.effect = static_cast<uint8_t>(effect);
  in.brightness = 3;
  in.speed = 4;
  in.direction = 1;
  in.multiColor = static_cast<uint8_t>(multi);
  in.red = 200;
  in.green = 40;
  in.blue = 90;
  return in;
}

// Args: renderer index, LED count, multi-colour. 7 LEDs draw as the mouse, more as the pad.
void BM_RenderFrame(benchmark::State& state) {
  const auto index = static_cast<size_t>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  LightRenderer r(count == 7 ? LightForm::Mouse : LightForm::Pad, count);
  r.SetInputs(Inputs(10, static_cast<int>(state.range(2))));
  int64_t now = 0;
  for (auto _ : state) {
    r.Render(kRenderers[index], now += kLightTickMs);
    benchmark::DoNotOptimize(r.Frame().data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(kNames[index]);
}
BENCHMARK(BM_RenderFrame)->ArgsProduct({benchmark::CreateDenseRange(0, 10, 1), {7, 15, 126}, {0, 1}});

// Args: keyboard effect, multi-colour. One frame of the keyboard's own renderer; the reactive
// effects with a key pressed every frame and eight held down.
void BM_KeyboardFrame(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  LightRenderer base(LightForm::Keyboard, kKeyboardLeds);
  KeyboardRenderer keyboard;
  base.SetInputs(Inputs(effect, static_cast<int>(state.range(1))));
  keyboard.Prepare(base, effect);
  keyboard.SetReactive(IsReactiveKeyboardEffect(effect));
  for (int led = 40; led < 48; ++led) keyboard.KeyEvent(led, 1);
  int key = 0;
  for (auto _ : state) {
    keyboard.KeyEvent(key = (key + 37) % kKeyboardLeds, 1);
    keyboard.Render(base);
    benchmark::DoNotOptimize(base.Frame().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_KeyboardFrame)->ArgsProduct({{0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 25}, {0, 1}});

// Args: form (0 mouse, 1 pad, 2 headset, 3 keyboard), effect. All but the mouse carry per-LED
// effects.
void BM_AdvanceOverAPush(benchmark::State& state) {
  const auto form = static_cast<LightForm>(state.range(0));
  const int effect = static_cast<int>(state.range(1));
  LightAnimator a(form, LedCountOf(form));
  std::vector<LedEffect> records;
  if (form != LightForm::Mouse) {
    for (int i = 0; i < LedCountOf(form); i += 3) {
      LedEffect e;
      e.regMode = static_cast<uint8_t>(i % 4);
      e.brightness = 4;
      e.speed = 2;
      e.multiColor = 1;
      e.present = 1;
      records.push_back(e);
    }
  }
  std::vector<CustomEffectStep> steps;
  for (const int kind : {0, 2, 4, 5}) {
    CustomEffectStep s;
    s.regMode = static_cast<uint8_t>(kind);
    s.brightness = 4;
    s.speed = 4;
    s.time = 400;
    steps.push_back(s);
  }
  a.Apply(Inputs(effect, 1), records, steps, 0);
  int64_t now = 0;
  a.Advance(now);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.Advance(now += 50));
  }
}
BENCHMARK(BM_AdvanceOverAPush)
    ->Args({0, 0})   // mouse wave
    ->Args({0, 10})  // mouse ripple
    ->Args({0, 9})   // mouse sequence
    ->Args({1, 0})   // pad wave
    ->Args({1, 7})   // pad ripple
    ->Args({1, 5})   // pad sequence
    ->Args({2, 6})   // headset ripple single
    ->Args({3, 9})   // keyboard raindrops
    ->Args({3, 5})   // keyboard edge ripple
    ->Args({3, 6})   // keyboard staged show
    ->Args({3, 13})  // keyboard group wave
    ->Args({3, 26}); // keyboard sequence

}  // namespace
}  // namespace vantor
