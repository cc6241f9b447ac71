#include "app/application.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/app_messages.h"
#include "app/control_classes.h"
#include "app/device_kinds.h"
#include "app/language.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "automation/script_runner.h"
#include "base/folders.h"
#include "platform/hidraw_access.h"
#include "platform/hidraw_backend.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "ui/ui.h"
#include "windows/message_box.h"

namespace vantor {

namespace {

// File dialogs of a scripted run: each answers the path the script queued, or is cancelled.
class ScriptedFileChooser final : public FileChooser {
 public:
  std::optional<std::string> Choose(const FileChooserRequest& request) override {
    (void)request;
    if (answers_.empty()) return std::nullopt;
    std::string path = std::move(answers_.front());
    answers_.pop_front();
    if (path.empty()) return std::nullopt;
    return path;
  }
  bool Available() override { return true; }
  void Queue(std::string path) { answers_.push_back(std::move(path)); }

 private:
  std::deque<std::string> answers_;
};

// The script's view of the running program.
class AppScriptHost final : public ScriptHost {
 public:
  AppScriptHost(CMainWnd& window, DemoDevices* demo, ScriptedFileChooser& chooser, InjectedInputCapture& input)
      : window_(window), demo_(demo), chooser_(chooser), input_(input) {}

  // "kind:name" is the control of that kind's page; a plain name is looked for on the page that
  // is shown first, since every page has its own lighting panel, then in the whole window.
  ui::CControlUI* FindControl(const std::string& name) override {
    ui::CPaintManagerUI* pm = window_.GetPaintManager();
    if (quit_ || !pm) return nullptr;
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
      CBrevinUSBDevice* page = PageOfKind(std::string_view(name).substr(0, colon));
      return page ? pm->FindSubControlByName(page, name.c_str() + colon + 1) : nullptr;
    }
    if (CBrevinUSBDevice* shown = window_.ActivePage()) {
      if (ui::CControlUI* control = pm->FindSubControlByName(shown, name.c_str())) return control;
    }
    return pm->FindControl(name.c_str());
  }
  void Notify(ui::CControlUI* sender, const std::string& type, ui::WParam wParam, ui::LParam lParam) override {
    ui::TNotifyUI msg;
    msg.sType = type.c_str();
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    window_.Notify(msg);
  }
  void RunFor(unsigned ms) override {
    if (quit_) return;
    ui::CPaintManagerUI::GetLoop().RunUntil([] { return false; }, ms);
  }
  bool Plug(const std::string& kind) override { return demo_ && demo_->Plug(kind); }
  bool Unplug(const std::string& kind) override { return demo_ && demo_->Unplug(kind); }
  bool Screenshot(const std::string& path) override {
    ui::CPaintManagerUI* pm = window_.GetPaintManager();
    return pm && pm->RenderToPng(path.c_str());
  }
  std::optional<std::vector<uint8_t>> SimRegion(const std::string& kind, const std::string& region) override {
    if (!demo_) return std::nullopt;
    return demo_->Region(kind, region);
  }
  void Quit() override { quit_ = true; }
  void QueueFileChoice(const std::string& path) override { chooser_.Queue(path); }
  bool Ended() override { return window_.GetHWND() == kNoWindow; }
  bool InjectInput(InputEvent event) override {
    event.timeMs = ui::CPaintManagerUI::GetLoop().GetClock().NowMs();
    const bool taken = input_.Push(event);
    ui::CPaintManagerUI::GetLoop().RunPending();  // handled as soon as the UI thread is free
    return taken;
  }
  std::optional<ui::RECT> ScreenRectOf(ui::CControlUI& control) override {
    const std::optional<ScreenRect> rect = ScreenRectOfControl(control);
    if (!rect) return std::nullopt;
    return ui::RECT{rect->left, rect->top, rect->right, rect->bottom};
  }

 private:
  CBrevinUSBDevice* PageOfKind(std::string_view kind) {
    for (const DeviceKindRow& row : DeviceKindTable()) {
      if (kind != row.scriptName) continue;
      for (CBrevinUSBDevice* page : window_.Pages()) {
        if (page->GetLightTableIndex() == row.lightTableIndex) return page;
      }
    }
    return nullptr;
  }

  CMainWnd& window_;
  DemoDevices* demo_;
  ScriptedFileChooser& chooser_;
  InjectedInputCapture& input_;
  bool quit_ = false;
};

// A message box shown while a script runs is confirmed at once, so that a scripted action that
// asks first goes ahead; what it said goes to standard error.
void AnswerMessageBoxesForScript() {
  SetMessageBoxObserver([](CMsgWnd& box) {
    std::fprintf(stderr, "message box: %s (confirmed)\n", box.GetMessageText().GetData());
    box.Close(1);
  });
}

// The locale the user's programs speak: LC_ALL, then LC_MESSAGES, then LANG.
std::string UserLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

}  // namespace

std::string ApplicationUsage() {
  return "usage: vantor-t518 [--demo] [--script FILE] [--screenshot FILE [--screenshot-delay MS]]\n"
         "  --demo            attach a simulated mouse and mouse pad\n"
         "  --script FILE     run an automation script against the program, then end\n"
         "                    (exit status 0 when every expect held, 1 otherwise)\n"
         "  --screenshot FILE render the main window to a PNG after the program started, then end\n";
}

std::optional<ApplicationOptions> ParseApplicationArgs(const std::vector<std::string>& args, std::string* error) {
  ApplicationOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        if (error) *error = arg + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--script") {
      if (!value(&options.script)) return std::nullopt;
    } else if (arg == "--screenshot") {
      if (!value(&options.screenshot)) return std::nullopt;
    } else if (arg == "--screenshot-delay") {
      std::string ms;
      if (!value(&ms)) return std::nullopt;
      char* end = nullptr;
      const long v = std::strtol(ms.c_str(), &end, 10);
      if (*end != '\0' || v < 0 || v > 600000) {
        if (error) *error = "--screenshot-delay takes milliseconds (0 to 600000)";
        return std::nullopt;
      }
      options.screenshotDelayMs = static_cast<int>(v);
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else {
      if (error) *error = "unknown argument " + arg;
      return std::nullopt;
    }
  }
  return options;
}

bool SetUpResources(const std::string& programFolder) {
  ui::CPaintManagerUI::SetInstancePath(programFolder.c_str());
  ui::CPaintManagerUI::SetResourceType(1);
  ui::CPaintManagerUI::SetResourcePath((programFolder + "skin/").c_str());
  const bool loaded = ui::CResourceManager::GetInstance()->LoadResource("res.xml");
  RegisterProgramControls();
  return loaded;
}

int RunApplication(const ApplicationOptions& options) {
  // First, before any thread starts: from here on SIGTERM and SIGINT reach the program only
  // through the watcher, which asks the main window to end as the tray's "exit" does.
  TerminationSignals signals;
  std::atomic<int> endedBy{0};
  const std::string programFolder = ProgramFolder();
  ui::CResourceManager::LoadFontFolder(programFolder + "Font/");
  if (!RegisterActivateMessage()) return 0;

  // Automation and screenshots run beside a program the user may have open.
  const bool unattended = !options.script.empty() || !options.screenshot.empty();
  std::unique_ptr<SingleInstance> instance;
  if (!unattended) {
    instance = std::make_unique<SingleInstance>(kApplicationName);
    if (instance->Acquire() == SingleInstance::Role::HandedOff) return 0;
  }

  vantor::MessageLoop loop;
  ui::CPaintManagerUI::SetMessageLoop(&loop);
  if (!SetUpResources(programFolder)) {
    std::fprintf(stderr, "vantor-t518: the skin's resource index %sskin/res.xml cannot be read\n", programFolder.c_str());
  }
  RegisterWindowRelayMessages();
  ui::CWindowWnd::InitDisplay();

  auto backends = std::make_shared<HidBackendSet>();
  backends->Add(std::make_shared<HidrawBackend>());
  std::unique_ptr<DemoDevices> demo;
  if (options.demo) {
    demo = std::make_unique<DemoDevices>();
    backends->Add(demo->Backend());
  }

  auto scriptedChooser = std::make_shared<ScriptedFileChooser>();
  // A script's input comes from its own lines, never from the keyboard of the machine.
  auto scriptedInput = std::make_shared<InjectedInputCapture>();
  MainWindowServices services;
  if (!options.script.empty()) {
    services.fileChooser = scriptedChooser;
    services.makeInputCapture = [scriptedInput] { return scriptedInput; };
  }
  CreateSettingsKeyOnFirstStart(services.settings, DefaultDataFolder() + "Language.config", UserLocale());
  services.backend = backends;
  services.createTray = !unattended;
  services.inaccessibleDevices = [] {
    return FindInaccessibleSupportedNodes("/sys", std::span<const DeviceIdentity>(SupportedDeviceTable()));
  };
  int status = 0;
  {
    auto window = std::make_unique<CMainWnd>(services);
    if (window->Create(kNoWindow, "VANTOR DRIVER GAMING MOUSE",
                       ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CLIPSIBLINGS | ui::WS_CLIPCHILDREN | ui::WS_CAPTION |
                           ui::WS_SYSMENU | ui::WS_MINIMIZEBOX,
                       0, 0, 0, 800, 572)) {
      window->CenterWindow();
      const WindowHandle target = window->GetHWND();
      signals.Watch([&loop, &endedBy, target](int signal) {
        int none = 0;
        endedBy.compare_exchange_strong(none, signal);
        loop.Post(target, WM_ENDSESSION, 1, signal);
      });
      if (instance) {
        instance->Listen([&loop, target] { loop.Post(target, RegisteredMessages().activateInstance, 0, 1); });
      }
      if (!options.script.empty()) {
        AnswerMessageBoxesForScript();
        std::ifstream in(options.script);
        if (!in) {
          std::fprintf(stderr, "vantor-t518: cannot read script %s\n", options.script.c_str());
          status = 1;
        } else {
          AppScriptHost host(*window, demo.get(), *scriptedChooser, *scriptedInput);
          loop.RunUntil([&] { return window->IsInitialised(); }, 5000);
          status = RunScript(in, host, std::cerr, options.script).ExitCode();
        }
        SetMessageBoxObserver(nullptr);
      } else if (!options.screenshot.empty()) {
        loop.RunUntil([] { return false; }, options.screenshotDelayMs);
        if (window->GetHWND() == kNoWindow) {
          std::fprintf(stderr, "vantor-t518: ended before the screenshot; %s not written\n", options.screenshot.c_str());
        } else if (!window->GetPaintManager()->RenderToPng(options.screenshot.c_str())) {
          std::fprintf(stderr, "vantor-t518: cannot write %s\n", options.screenshot.c_str());
        }
      } else {
        loop.Run();
      }
      if (window->GetHWND() != kNoWindow) window->DestroyWindow();
    }
  }
  if (const int signal = endedBy.load()) std::fprintf(stderr, "vantor-t518: ended by SIG%s\n", sigabbrev_np(signal));
  // The signal watcher and the hand-off listener post to the loop: they end before the loop does.
  signals.StopWatching();
  instance.reset();
  ui::CWindowWnd::ShutdownDisplay();
  ui::CResourceManager::GetInstance()->Release();
  ui::CPaintManagerUI::RemoveAllImages();
  ui::CPaintManagerUI::SetMessageLoop(nullptr);
  return status;
}

}  // namespace vantor
