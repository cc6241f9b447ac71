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
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  char home[] = "/tmp/vantor-bench-XXXXXX";
  if (!mkdtemp(home)) return run;
  const std::string screenshot = std::string(home) + "/shot.png";
  const std::string delay = std::to_string(delayMs);
  std::vector<std::string> env{"VANTOR_DEBUG=1", "SDL_VIDEODRIVER=offscreen", std::string("HOME=") + home,
                               std::string("XDG_DATA_HOME=") + home, std::string("XDG_CONFIG_HOME=") + home,
                               std::string("XDG_RUNTIME_DIR=") + home, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{kProgram, "--demo", "--screenshot", screenshot, "--screenshot-delay", delay};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return run;
  }
  std::string trace;
  char buffer[4096];
  while (run.firstFrameMs < 0) {
    pollfd p{pipeFds[0], POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    trace.append(buffer, static_cast<size_t>(n));
    if (trace.find("first frame") != std::string::npos) {
      run.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  if (run.firstFrameMs >= 0 && sampleAfterMs > 0) {
    usleep(static_cast<useconds_t>(sampleAfterMs) * 1000);
    run.residentMb = ResidentMb(pid);
    if (idleWindowMs > 0) {
      const double before = ProcessCpuNs(pid);
      usleep(static_cast<useconds_t>(idleWindowMs) * 1000);
      run.idleCpuPercent = (ProcessCpuNs(pid) - before) / (idleWindowMs * 1e6) * 100.0;
    }
  }
  // Keep draining the trace so the program never blocks on a full pipe.
  while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.firstFrameMs >= 0;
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
