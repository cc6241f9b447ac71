#pragma once
// The program in-process for tests: a temporary home (data, settings and runtime folders), the
// build tree's program folder with its skin, a message loop on the test's thread, the demo
// devices unplugged, and the main window over them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_messages.h"
#include "app/application.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "base/folders.h"
#include "ui/ui.h"

namespace vantor::app_test {

class TempHome {
 public:
  TempHome() {
    char pattern[] = "/tmp/vantor-app-XXXXXX";
    root_ = mkdtemp(pattern);
    for (const char* sub : {"data", "config", "runtime"}) std::filesystem::create_directories(root_ / sub);
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  }
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

inline std::string BuildProgramFolder() { return std::string(VANTOR_BINARY_DIR) + "/bin/"; }

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::CPaintManagerUI::SetMessageLoop(&loop);
    SetProgramFolder(BuildProgramFolder());
    ASSERT_TRUE(SetUpResources(ProgramFolder())) << "the program's skin is not built in " << ProgramFolder();
    ASSERT_TRUE(RegisterActivateMessage());
    RegisterWindowRelayMessages();
    demo.Unplug("mouse");
    demo.Unplug("pad");
    demo.Unplug("headset");
    demo.Unplug("keyboard");
    services.backend = demo.Backend();
    services.createTray = false;
  }

  void TearDown() override {
    if (window && window->GetHWND() != kNoWindow) window->DestroyWindow();
    window.reset();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    SetProgramFolder("");
  }

  // Creates the main window as the program does and waits for its initialisation.
  void Open() {
    window = std::make_unique<CMainWnd>(services);
    ASSERT_TRUE(window->Create(kNoWindow, "VANTOR DRIVER GAMING MOUSE", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572));
    ASSERT_TRUE(loop.RunUntil([&] { return window->IsInitialised(); }, 5000));
  }

  ui::CControlUI* Control(const char* name) { return window->GetPaintManager()->FindControl(name); }
  bool RunUntil(const std::function<bool()>& done, int64_t ms = 5000) { return loop.RunUntil(done, ms); }

  TempHome home;
  vantor::MessageLoop loop;
  DemoDevices demo;
  MainWindowServices services;
  std::unique_ptr<CMainWnd> window;
};

}  // namespace vantor::app_test
