// The built program run as a person or a test script runs it.
#include <cairo.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <json/json.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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
  pid_t Start(const std::vector<std::string>& args, const std::string& program = kProgram) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrorsPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Files a script names without a folder land in the temporary home.
    posix_spawn_file_actions_addchdir_np(&actions, home.Root().c_str());
    // Started as from a terminal, whatever the test runner was started with.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, ending;
    sigemptyset(&none);
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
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

  // The user data folder of the program under the temporary home.
  std::filesystem::path DataFolder() const { return home.Root() / "data" / kApplicationName; }
  // True once the program has made the profile list of every device kind (it does when its
  // window is up), or file exists, when it is given.
  bool WaitUntilUp(const std::filesystem::path& file = {}) const {
    for (int i = 0; i < 750; ++i) {
      bool up = file.empty() || std::filesystem::exists(file);
      for (const char* kind : {"mouse", "keyboard", "MousePad", "HD"}) {
        up = up && std::filesystem::exists(DataFolder() / kind / "ProfileList.ini");
      }
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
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
      {"lighting.script", 0, {}},
      {"pad.script", 0, {}},
      {"headset.script", 0, {}},
      {"macros.script", 0, {}},
      {"recoil.script", 0, {}},
      {"keyboard.script", 0, {}},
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

// The mouse's picture animates its effect (the demo mouse starts in the spectrum): two pictures of
// the window 200 ms apart differ where the mouse's LEDs are.
TEST_F(ProgramTest, TheMousePictureAnimates) {
  const std::filesystem::path script = home.Root() / "animates.vts";
  std::ofstream(script) << "wait 1500\nscreenshot first.png\nwait 200\nscreenshot second.png\nquit\n";
  const pid_t pid = Start({"--demo", "--script", script.string()});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid, 30000), 0) << Errors();
  cairo_surface_t* first = cairo_image_surface_create_from_png((home.Root() / "first.png").c_str());
  cairo_surface_t* second = cairo_image_surface_create_from_png((home.Root() / "second.png").c_str());
  ASSERT_EQ(cairo_surface_status(first), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_surface_status(second), CAIRO_STATUS_SUCCESS);
  const int width = cairo_image_surface_get_width(first);
  const int height = cairo_image_surface_get_height(first);
  ASSERT_EQ(width, cairo_image_surface_get_width(second));
  ASSERT_EQ(height, cairo_image_surface_get_height(second));
  // The picture of the mouse: the left part of the page area, below the selector.
  const int stride = cairo_image_surface_get_stride(first);
  const unsigned char* a = cairo_image_surface_get_data(first);
  const unsigned char* b = cairo_image_surface_get_data(second);
  int differing = 0;
  for (int y = height / 4; y < height * 5 / 8; ++y) {
    for (int x = width / 10; x < width * 3 / 10; ++x) {
      if (std::memcmp(a + y * stride + 4 * x, b + y * stride + 4 * x, 4) != 0) ++differing;
    }
  }
  EXPECT_GT(differing, 50);
  cairo_surface_destroy(first);
  cairo_surface_destroy(second);
}

// SIGTERM (kill, timeout, the end of a session) and SIGINT (Ctrl+C) end the program as the tray's
// "exit" does: at once, with status 0, every file it wrote complete.
TEST_F(ProgramTest, TerminationSignalsEndTheProgramCleanly) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> signals;  // sent one right after the other
    const char* waitFor;       // a file the program writes once it is where the signal should find it
    int status;
    std::vector<std::string> reported;
  };
  // The window hidden in the tray, then the script waits: it ends there and fails at its next line.
  const std::string hiddenScript = (home.Root() / "hidden.vts").string();
  std::ofstream(hiddenScript) << "notify click closebtn\nscreenshot hidden.png\nwait 60000\nwait 0\n";
  const Case cases[] = {
      {"term", {"--demo"}, {SIGTERM}, "", 0, {"ended by SIGTERM"}},
      {"int", {"--demo"}, {SIGINT}, "", 0, {"ended by SIGINT"}},
      {"twice", {"--demo"}, {SIGTERM, SIGINT, SIGTERM}, "", 0, {"ended by SIG"}},
      {"screenshot", {"--demo", "--screenshot", "late.png", "--screenshot-delay", "60000"}, {SIGTERM}, "", 0,
       {"ended before the screenshot"}},
      {"hidden script", {"--demo", "--script", hiddenScript}, {SIGTERM}, "hidden.png", 1,
       {"hidden.vts:4: wait 0: the program has ended", "ended by SIGTERM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(DataFolder());
    std::filesystem::remove(home.Root() / "hidden.png");
    const pid_t pid = Start(c.args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntilUp(*c.waitFor ? home.Root() / c.waitFor : std::filesystem::path())) << Errors();
    for (int signal : c.signals) kill(pid, signal);
    EXPECT_EQ(Wait(pid, 10000), c.status) << Errors();
    const std::string errors = Errors();
    for (const std::string& line : c.reported) EXPECT_NE(errors.find(line), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(home.Root() / "late.png"));
    // Every file the program left is a whole JSON document: no half-written profile, no temporary.
    int documents = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataFolder())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      Json::Value document;
      Json::CharReaderBuilder reader;
      std::string why;
      EXPECT_TRUE(Json::parseFromStream(reader, in, &document, &why) && document.isObject()) << entry.path() << ": " << why;
      ++documents;
    }
    EXPECT_GE(documents, 8) << "a profile list and a profile per kind";
  }
}

// A program copied away from its skin cannot show anything: it says what it misses and its
// exit status says it did not run.
TEST_F(ProgramTest, AMissingSkinEndsTheStartWithAnError) {
  const std::filesystem::path moved = home.Root() / "moved";
  std::filesystem::create_directories(moved);
  std::filesystem::copy_file(kProgram, moved / "vantor-t518");
  const pid_t pid = Start({"--demo", "--screenshot", "never.png"}, (moved / "vantor-t518").string());
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 10000), 3);
  EXPECT_NE(Errors().find("cannot start: the skin's resource index"), std::string::npos) << Errors();
  EXPECT_FALSE(std::filesystem::exists(home.Root() / "never.png"));
}

// What a killed save left in the data folders goes at the next start; the files themselves stay.
TEST_F(ProgramTest, TheStartSweepsTemporaryFilesOfKilledSaves) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::filesystem::path kindFolder = DataFolder() / "mouse";
  std::filesystem::create_directories(kindFolder);
  const std::filesystem::path stale = kindFolder / (".ProfileList.ini.tmp-" + std::to_string(ended) + "-3");
  std::ofstream(stale) << "[half a list";
  std::ofstream(kindFolder / "notes.txt") << "the user's";
  const pid_t pid = Start({"--demo", "--screenshot", "shot.png", "--screenshot-delay", "0"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 20000), 0);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(kindFolder / "notes.txt"));
}

TEST_F(ProgramTest, BadArgumentsAreRefusedWithUsage) {
  const pid_t pid = Start({"--screenshot"});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid, 10000), 2);
  EXPECT_NE(Errors().find("usage:"), std::string::npos);
}

}  // namespace
}  // namespace vantor
