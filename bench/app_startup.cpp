// The program as a user starts it, with the simulated mouse and mouse pad (--demo), measured from
// outside: time from exec to the first painted frame of the main window (target under 300 ms),
// resident memory once both devices are attached (target under 80 MB), and CPU per second while
// both are attached and nothing animates (target under 1 % of a core). The program runs without
// a display (SDL's offscreen driver) and ends by itself after a screenshot.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_probe.h"

namespace {

using bench_probe::kProgram;
using bench_probe::ProcessCpuNs;

struct Run {
  double firstFrameMs = -1;
  double residentMb = -1;
  double idleCpuPercent = -1;  // over the sampling window
  bool ok = false;
};

double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

// Starts the program with the debug trace on and a screenshot after delayMs, follows its trace
// until the first frame, samples its memory sampleAfterMs later, then its CPU over idleWindowMs,
// and waits for it to end.
Run StartProgram(int delayMs, int sampleAfterMs, int idleWindowMs = 0) {
  Run run;
  char home[] = "/tmp/vantor-bench-XXXXXX";
  if (!mkdtemp(home)) return run;
  const bench_probe::FirstFrameRun started = bench_probe::RunToFirstFrame(home, delayMs, [&](pid_t pid) {
    if (sampleAfterMs <= 0) return;
    usleep(static_cast<useconds_t>(sampleAfterMs) * 1000);
    run.residentMb = ResidentMb(pid);
    if (idleWindowMs > 0) {
      const double before = ProcessCpuNs(pid);
      usleep(static_cast<useconds_t>(idleWindowMs) * 1000);
      run.idleCpuPercent = (ProcessCpuNs(pid) - before) / (idleWindowMs * 1e6) * 100.0;
    }
  });
  run.firstFrameMs = started.firstFrameMs;
  run.ok = started.endedCleanly && run.firstFrameMs >= 0;
  std::string cleanup = std::string("rm -rf ") + home;
  if (std::system(cleanup.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", home);
  return run;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  double worst = 0;
  for (auto _ : state) {
    const Run run = StartProgram(0, 0);
    if (!run.ok) {
      state.SkipWithError("the program did not start and end cleanly");
      return;
    }
    worst = std::max(worst, run.firstFrameMs);
    state.SetIterationTime(run.firstFrameMs / 1000.0);
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Resident memory 1.5 s after the first frame: the watcher has attached both devices and their
// pages are ready.
void BM_ResidentAfterStart(benchmark::State& state) {
  double resident = 0;
  for (auto _ : state) {
    const Run run = StartProgram(2500, 1500);
    if (!run.ok || run.residentMb < 0) {
      state.SkipWithError("no memory sample");
      return;
    }
    resident = run.residentMb;
  }
  state.counters["resident_MB"] = resident;
}
BENCHMARK(BM_ResidentAfterStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU of an idle program: every thread's run time over 10 s, from 2 s after the first frame
// (both devices attached and ready, nothing animating).
void BM_IdleCpuWithDevicesAttached(benchmark::State& state) {
  double percent = 0;
  for (auto _ : state) {
    const Run run = StartProgram(13000, 2000, 10000);
    if (!run.ok || run.idleCpuPercent < 0) {
      state.SkipWithError("the program did not run cleanly");
      return;
    }
    percent = run.idleCpuPercent;
  }
  state.counters["cpu_percent_of_core"] = percent;
}
BENCHMARK(BM_IdleCpuWithDevicesAttached)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
