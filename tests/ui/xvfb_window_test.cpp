// A real window on a virtual X display: it opens, xdotool clicks a button by its position on
// the screen, and the click comes back as a notification through the message loop.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "ui_test_util.h"

extern char** environ;

namespace vantor::ui::test {
namespace {

namespace fs = std::filesystem;

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

std::string FindProgram(const char* name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (Executable(path.c_str())) return path;
  }
  return {};
}

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class XvfbWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string xvfb = FindProgram("Xvfb");
    xdotool_ = FindProgram("xdotool");
    if (xvfb.empty() || xdotool_.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // A display number nobody uses; another test may take the same one at the same moment, so
    // a server that gives up makes way for the next number.
    for (int n = 91; n < 160 && display_.empty(); ++n) {
      const std::string number = std::to_string(n);
      const fs::path socket = "/tmp/.X11-unix/X" + number;
      if (fs::exists("/tmp/.X" + number + "-lock") || fs::exists(socket)) continue;
      std::vector<std::string> args = {xvfb, ":" + number, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
      // Start-up takes a moment; this waits for readiness and asserts nothing about time.
      bool exited = false;
      for (int i = 0; i < 200 && !exited && !fs::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        exited = waitpid(pid, nullptr, WNOHANG) == pid;
      }
      if (exited) continue;
      if (!fs::exists(socket)) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        continue;
      }
      server_ = pid;
      display_ = ":" + number;
    }
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    const char* old = std::getenv("DISPLAY");
    oldDisplay_ = old ? old : "";
    hadDisplay_ = old != nullptr;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
  }

  void TearDown() override {
    CWindowWnd::ShutdownDisplay();
    CPaintManagerUI::SetMessageLoop(nullptr);
    ::unsetenv("SDL_VIDEODRIVER");
    if (hadDisplay_) ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else ::unsetenv("DISPLAY");
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }

  vantor::MessageLoop loop_;  // outlives TearDown, which closes the display that waits in it
  std::string xdotool_;
  std::string display_;
  pid_t server_ = 0;
  std::string oldDisplay_;
  bool hadDisplay_ = false;
};

class ClickWindow : public WindowImplBase {
 public:
  CDuiString GetSkinFile() override {
    return R"(<Window size="300,200"><VerticalLayout bkcolor="#FF121419" inset="20,20,20,20" childpadding="20">
        <Button name="other" height="60" text="Other" bkcolor="#FF262A33"/>
        <Button name="ok_btn" height="60" text="OK" bkcolor="#FFFF5A1F"/></VerticalLayout></Window>)";
  }
  const char* GetWindowClassName() const override { return "ClickWindow"; }
  void Notify(TNotifyUI& msg) override { notes.Notify(msg); }
  NotifyRecorder notes;
};

TEST_F(XvfbWindowTest, AClickOnTheScreenReachesTheButtonUnderIt) {
  vantor::MessageLoop& loop = loop_;
  CPaintManagerUI::SetMessageLoop(&loop);
  ASSERT_TRUE(CWindowWnd::InitDisplay());
  ClickWindow window;
  ASSERT_TRUE(window.Create(kNoWindow, "vantor-ui-click-test", UI_WNDSTYLE_DIALOG, 0));
  window.MoveWindow(100, 80);
  window.ShowWindow();
  ASSERT_TRUE(loop.RunUntil([&] { return !window.notes.Of("windowinit").empty(); }, 10000));
  loop.RunUntil([&] { return window.GetPaintManager()->GetPaintCount() > 0; }, 10000);
  EXPECT_GT(window.GetPaintManager()->GetPaintCount(), 0u);

  // The OK button's centre on the screen: window origin plus its place in the layout.
  const RECT button = window.GetPaintManager()->FindControl("ok_btn")->GetPos();
  const RECT at = window.GetWindowRect();
  const int x = at.left + (button.left + button.right) / 2, y = at.top + (button.top + button.bottom) / 2;
  std::atomic<int> clicked{-1};
  std::thread user([&] {
    clicked = RunProgram({xdotool_, "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
  });
  const bool arrived = loop.RunUntil([&] { return window.notes.Count("click", "ok_btn") > 0; }, 15000);
  user.join();
  EXPECT_EQ(clicked.load(), 0);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(window.notes.Count("click", "ok_btn"), 1u);
  EXPECT_EQ(window.notes.Count("click", "other"), 0u);
  window.DestroyWindow();
}

}  // namespace
}  // namespace vantor::ui::test
