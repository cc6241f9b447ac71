#pragma once
// The built program as a user runs it, watched from outside through /proc: start it with
// arguments and a fresh home, read what all its threads have cost so far, stop it.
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
#include <functional>
#include <string>
#include <vector>

#include "program_folder.h"

extern char** environ;

namespace bench_probe {

inline const std::string kProgram = bench_folders::ProgramPath();

// Nanoseconds all threads of the process have run, from the scheduler's accounting.
inline double ProcessCpuNs(pid_t pid) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream stat(task.path() / "schedstat");
    double ns = 0;
    if (stat >> ns) total += ns;
  }
  return total;
}

// Times the threads of the process went to sleep so far (voluntary context switches): each is
// followed by a wake-up. A thread put aside while it could run (a preemption) did not sleep and
// costs no wake-up; those are counted by ProcessPreemptions.
inline double ProcStatusSum(pid_t pid, const std::string& key) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind(key, 0) == 0) total += std::atof(line.c_str() + key.size());
    }
  }
  return total;
}
inline double ProcessWakeups(pid_t pid) { return ProcStatusSum(pid, "voluntary_ctxt_switches:"); }
inline double ProcessPreemptions(pid_t pid) { return ProcStatusSum(pid, "nonvoluntary_ctxt_switches:"); }

// One start of the program with --demo and a screenshot after delayMs, in home, with the debug
// trace on: the milliseconds from exec to the trace's "first frame" (-1 when it never came), and
// whether it then ended cleanly. onFirstFrame(pid) runs once the frame is there, while the
// program still runs (to sample it).
struct FirstFrameRun {
  double firstFrameMs = -1;
  bool endedCleanly = false;
};
inline FirstFrameRun RunToFirstFrame(const std::string& home, int delayMs,
                                     const std::function<void(pid_t)>& onFirstFrame = {}) {
  FirstFrameRun run;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return run;
  const std::string screenshot = home + "/shot.png";
  std::vector<std::string> env{"VANTOR_DEBUG=1", "SDL_VIDEODRIVER=offscreen", "HOME=" + home,
                               "XDG_DATA_HOME=" + home, "XDG_CONFIG_HOME=" + home,
                               "XDG_RUNTIME_DIR=" + home, "PATH=/usr/bin:/bin"};
  std::vector<std::string> args{kProgram, "--demo", "--screenshot", screenshot, "--screenshot-delay",
                                std::to_string(delayMs)};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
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
  if (run.firstFrameMs >= 0 && onFirstFrame) onFirstFrame(pid);
  // Keep draining the trace so the program never blocks on a full pipe.
  while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.endedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The program started with args in a home of its own (removed by Stop), without a display.
class Program {
 public:
  explicit Program(const std::vector<std::string>& programArgs, const std::vector<std::string>& extraEnv = {}) {
    char home[] = "/tmp/vantor-bench-XXXXXX";
    if (!mkdtemp(home)) return;
    home_ = home;
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "HOME=" + home_, "XDG_DATA_HOME=" + home_,
                                 "XDG_CONFIG_HOME=" + home_, "XDG_RUNTIME_DIR=" + home_, "PATH=/usr/bin:/bin"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{kProgram};
    args.insert(args.end(), programArgs.begin(), programArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, kProgram.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  }
  ~Program() { Stop(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& Home() const { return home_; }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // Ends it as the desktop would (SIGTERM); true when it ended cleanly.
  bool Stop() {
    bool clean = false;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      clean = WIFEXITED(status);
      pid_ = 0;
    }
    if (!home_.empty()) {
      std::error_code error;
      std::filesystem::remove_all(home_, error);
      home_.clear();
    }
    return clean;
  }

 private:
  pid_t pid_ = 0;
  std::string home_;
};

}  // namespace bench_probe
