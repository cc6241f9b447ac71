// What an idle window costs: the process's CPU time while a shown window waits in the message
// loop for a second of wall time, with nothing changing. Target: none.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>

#include "ui_bench_util.h"

namespace vantor::ui::bench {
namespace {

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_IdleWindowCpu(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  CPaintManagerUI::SetResourcePath(GallerySkin().c_str());
  RegisterCustomControls();
  if (!CWindowWnd::InitDisplay()) {
    state.SkipWithError("no SDL video");
    return;
  }
  double cpu = 0;
  {
    LayoutWindow window("gallery.xml");
    window.Create(kNoWindow, "idle", UI_WNDSTYLE_FRAME, 0);
    loop.RunPending();
    for (auto _ : state) {
      const double before = CpuMs();
      loop.RunUntil([] { return false; }, 1000);
      cpu = CpuMs() - before;
    }
    window.DestroyWindow();
  }
  state.counters["cpu_ms_per_idle_second"] = cpu;
  CWindowWnd::ShutdownDisplay();
  CPaintManagerUI::SetMessageLoop(nullptr);
}
BENCHMARK(BM_IdleWindowCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantor::ui::bench
