#pragma once
// The built program as a user runs it, watched from outside through /proc: start it with
// arguments and a fresh home, read what all its threads have cost so far, stop it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
