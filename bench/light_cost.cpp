// What lighting costs the desktop: the built program with the simulated devices (--demo), their
// effects set by a script as a user would set them in the lighting panels, measured from outside
// over 20 s once it has settled: CPU per wall second and wake-ups per second of the whole
// process. Targets: the mouse alone animating (spectrum, speed 4) at most 0.3 % of a core and 60
// wake-ups per second with the window shown; the mouse and the pad both animating, each on its
// own or synchronised, at most 0.5 % and 100 wake-ups per second; less with the window hidden.
// Both devices in effects they run themselves, window hidden: under 2 wake-ups per second and
// 0.05 % of a core. The mouse, the pad and the keyboard (raindrops) all animating, window shown:
// at most 0.8 % and 140 wake-ups per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "program_probe.h"

namespace {

using bench_probe::Program;

constexpr int kSettleMs = 5000;
constexpr int kWindowMs = 20000;

// One device's lighting panel: mode n at brightness and speed 4.
std::string EffectLines(const std::string& kind, int mode) {
  const std::string p = kind + ":";
  return "set " + p + "light_combo_modeSelect select-index " + std::to_string(mode) + "\n"
         "set " + p + "deng_light_slider value 4\n"
         "notify valuechanged " + p + "deng_light_slider\n"
         "set " + p + "deng_speed_slider value 4\n"
         "notify valuechanged " + p + "deng_speed_slider\n";
}

// The devices' effects, then a long wait; "hide" closes the window to the tray first. The
// simulated headset, and the keyboard unless it is measured, stream every frame of every effect
// and are unplugged.
std::string ScenarioScript(const std::string& effects, bool hide, bool withKeyboard) {
  std::string script = "wait 1500\nunplug headset\n" + std::string(withKeyboard ? "" : "unplug keyboard\n") + effects;
  if (hide) script += "notify click closebtn\n";
  script += "wait 600000\n";
  return script;
}

// Mouse modes: 1 static, 2 spectrum, 3 the mouse's own pattern (never streamed). Pad mode 1 is
// its spectrum.
std::string MouseAlone(int mode) { return "unplug pad\n" + EffectLines("mouse", mode); }
std::string BothSpectrum() { return EffectLines("mouse", 2) + EffectLines("pad", 1); }
std::string BothSynchronised() { return EffectLines("mouse", 2) + "notify click mouse:deng_same_mode\n"; }
// Effects the devices run themselves (the mouse's own pattern, the pad's wave): nothing is
// computed or streamed, so with the window hidden the process should sleep.
std::string BothOwnEffects() { return EffectLines("mouse", 3) + EffectLines("pad", 0); }
// Keyboard mode 9 is its raindrops, which draw at random every frame.
std::string ThreeAnimating() { return BothSpectrum() + EffectLines("keyboard", 9); }

void MeasureScenario(benchmark::State& state, const std::string& effects, bool hide, bool withKeyboard = false) {
  for (auto _ : state) {
    char path[] = "/tmp/vantor-light-XXXXXX.vts";
    const int fd = mkstemps(path, 4);
    if (fd < 0) {
      state.SkipWithError("no script file");
      return;
    }
    const std::string script = ScenarioScript(effects, hide, withKeyboard);
    if (write(fd, script.data(), script.size()) != static_cast<ssize_t>(script.size())) {
      state.SkipWithError("script not written");
      return;
    }
    close(fd);
    Program program({"--demo", "--script", path});
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    if (!program.Running()) {
      state.SkipWithError("the program did not start");
      return;
    }
    const double cpuBefore = bench_probe::ProcessCpuNs(program.Pid());
    const double wakeBefore = bench_probe::ProcessWakeups(program.Pid());
    const double preemptBefore = bench_probe::ProcessPreemptions(program.Pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(kWindowMs));
    const double cpuAfter = bench_probe::ProcessCpuNs(program.Pid());
    const double wakeAfter = bench_probe::ProcessWakeups(program.Pid());
    const double preemptAfter = bench_probe::ProcessPreemptions(program.Pid());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const bool alive = program.Running();
    program.Stop();
    unlink(path);
    if (!alive) {
      state.SkipWithError("the program ended while measured");
      return;
    }
    state.counters["cpu_percent_of_core"] = (cpuAfter - cpuBefore) / (seconds * 1e9) * 100.0;
    state.counters["wakeups_per_s"] = (wakeAfter - wakeBefore) / seconds;
    state.counters["preemptions_per_s"] = (preemptAfter - preemptBefore) / seconds;
  }
}

void BM_SpectrumWindowShown(benchmark::State& state) { MeasureScenario(state, MouseAlone(2), false); }
void BM_SpectrumWindowHidden(benchmark::State& state) { MeasureScenario(state, MouseAlone(2), true); }
void BM_StaticWindowShown(benchmark::State& state) { MeasureScenario(state, MouseAlone(1), false); }
void BM_OwnPatternWindowHidden(benchmark::State& state) { MeasureScenario(state, MouseAlone(3), true); }
void BM_MouseAndPadWindowShown(benchmark::State& state) { MeasureScenario(state, BothSpectrum(), false); }
void BM_MouseAndPadWindowHidden(benchmark::State& state) { MeasureScenario(state, BothSpectrum(), true); }
void BM_OwnEffectsWindowHidden(benchmark::State& state) { MeasureScenario(state, BothOwnEffects(), true); }
void BM_SynchronisedWindowShown(benchmark::State& state) { MeasureScenario(state, BothSynchronised(), false); }
void BM_SynchronisedWindowHidden(benchmark::State& state) { MeasureScenario(state, BothSynchronised(), true); }
void BM_MousePadKeyboardWindowShown(benchmark::State& state) { MeasureScenario(state, ThreeAnimating(), false, true); }
void BM_MousePadKeyboardWindowHidden(benchmark::State& state) { MeasureScenario(state, ThreeAnimating(), true, true); }
BENCHMARK(BM_SpectrumWindowShown)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SpectrumWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StaticWindowShown)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OwnPatternWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MouseAndPadWindowShown)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MouseAndPadWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OwnEffectsWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MousePadKeyboardWindowShown)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MousePadKeyboardWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SynchronisedWindowShown)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SynchronisedWindowHidden)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
