// The built program run as a person or a test script runs it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/folders.h"
#include "tests/app/app_test_util.h"

extern char** environ;

namespace vantor {
namespace {

const std::string kProgram = std::string(VANTOR_BINARY_DIR) + "/bin/vantor-t518";
const std::string kScripts = std::string(VANTOR_SOURCE_DIR) + "/tests/automation/scripts/";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << "the program is not built";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The program's first start takes the locale's language; the scripts expect English texts.
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
  }

  // Starts the program with args; its standard error goes to a file of the temporary home.
  pid_t Start(const std::vector<std::string>& args) {
    std::vector<std::string> all{kProgram};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Files a script names without a folder land in the temporary home.
    posix_spawn_file_actions_addchdir_np(&actions, home.Root().c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
  }

  // The exit status, or -1 when it did not end within timeoutMs (it is then killed).
  static int Wait(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  std::string ErrorsPath() const { return (home.Root() / "stderr.txt").string(); }
  std::string Errors() const {
    std::ifstream in(ErrorsPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  app_test::TempHome home;
};

TEST_F(ProgramTest, ASecondStartHandsOverAndEnds) {
  const pid_t first = Start({"--demo"});
  ASSERT_GT(first, 0);
  const auto lock = home.Root() / "runtime" / (std::string(kApplicationName) + ".sock");
  for (int i = 0; i < 250 && !std::filesystem::exists(lock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(std::filesystem::exists(lock)) << Errors();
  const pid_t second = Start({"--demo"});
  ASSERT_GT(second, 0);
  EXPECT_EQ(Wait(second, 10000), 0);
  EXPECT_EQ(waitpid(first, nullptr, WNOHANG), 0) << "the first instance must keep running";
  kill(first, SIGTERM);
  Wait(first, 5000);
}

TEST_F(ProgramTest, ScriptsPassAndFailByTheirExpects) {
  struct Case {
    const char* script;
    int status;
    std::vector<std::string> reported;
  };
  const Case cases[] = {
      {"devices.script", 0, {}},
      {"mouse.script", 0, {}},
      {"profiles.script", 0, {}},
      {"keys.script", 0, {}},
      {"failing.script", 1, {"failing.script:3:", "failing.script:4:"}},
  };
  for (const Case& c : cases) {
    const pid_t pid = Start({"--demo", "--script", kScripts + c.script});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Wait(pid, 60000), c.status) << c.script << "\n" << Errors();
    const std::string errors = Errors();
    for (const std::string& line : c.reported) EXPECT_NE(errors.find(line), std::string::npos) << errors;
  }
}

TEST_F(ProgramTest, ScreenshotWithoutADisplay) {
  const std::string shot = (home.Root() / "main.png").string();
  const pid_t pid = Start({"--demo", "--screenshot", shot, "--screenshot-delay", "300"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 30000), 0) << Errors();
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

TEST_F(ProgramTest, BadArgumentsAreRefusedWithUsage) {
  const pid_t pid = Start({"--screenshot"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 10000), 2);
  EXPECT_NE(Errors().find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace vantor
