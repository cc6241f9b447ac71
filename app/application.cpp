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
#include "base/file_io.h"
#include "base/folders.h"
#include "platform/hidraw_access.h"
#include "platform/hidraw_backend.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "ui/ui.h"
#include "windows/auxiliary_window.h"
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

  // "window:name" is the control of that open auxiliary window; "kind:name" the control of that
  // kind's page; a plain name is looked for on the page that is shown first, since every page
  // has its own lighting panel, then in the whole window. "name#n" is the nth of that name.
  ui::CControlUI* FindControl(const std::string& name) override {
    ui::CPaintManagerUI* pm = window_.GetPaintManager();
    if (quit_ || !pm) return nullptr;
    if (const size_t hash = name.rfind('#'); hash != std::string::npos && hash + 1 < name.size()) {
      return FindNth(name.substr(0, hash), name.substr(hash + 1));
    }
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
      if (ui::CWindowWnd* aux = AuxiliaryWindow(name.substr(0, colon))) {
        ui::CPaintManagerUI* auxPm = aux->GetPaintManager();
        return auxPm ? auxPm->FindControl(name.c_str() + colon + 1) : nullptr;
      }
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
    // A control of an auxiliary window notifies that window, as the toolkit delivers it.
    if (ui::CPaintManagerUI* pm = sender->GetManager(); pm && pm != window_.GetPaintManager()) {
      pm->SendNotify(msg);
      return;
    }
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
  bool PressSimKey(const std::string& kind, size_t entry, bool down) override {
    return demo_ && demo_->PressKey(kind, entry, down);
  }
  bool SetSimFault(const std::string& kind, const SimMisbehaviour& fault) override {
    return demo_ && demo_->SetFault(kind, fault);
  }
  void Quit() override { quit_ = true; }
  bool ScreenshotWindow(const std::string& window, const std::string& path) override {
    ui::CWindowWnd* w = window == "main" ? &window_ : AuxiliaryWindow(window);
    ui::CPaintManagerUI* pm = w ? w->GetPaintManager() : nullptr;
    return pm && pm->RenderToPng(path.c_str());
  }
  std::optional<WindowState> Window(const std::string& window) override {
    const char* className = ClassOf(window);
    if (!className) return std::nullopt;
    WindowState state;
    for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
      ui::CWindowWnd* w = pm->GetWindow();
      if (!w || w->GetHWND() == kNoWindow || !ui::EqualsNoCase(w->GetClassName(), className)) continue;
      if (state.open++ == 0) state.enabled = w->IsWindowEnabled() && pm->IsInputEnabled();
    }
    return state;
  }
  bool ChooseMenuItem(const std::string& item) override {
    if (window_.GetHWND() == kNoWindow) return false;
    auto* cmd = new ui::MenuCmd;  // the main window releases it
    cmd->szName = item.c_str();
    window_.SendMessage(ui::WM_MENU_CLICK, reinterpret_cast<ui::WParam>(cmd), 0);
    return true;
  }
  bool CloseWindow(const std::string& window) override {
    ui::CWindowWnd* w = window == "main" ? &window_ : AuxiliaryWindow(window);
    if (!w || w->GetHWND() == kNoWindow) return false;
    w->Close(0);
    ui::CPaintManagerUI::GetLoop().RunPending();
    return true;
  }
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
  static const char* ClassOf(std::string_view window) {
    if (window == "main") return "MainWnd";
    if (window == "settings") return kSettingsWindowClass;
    if (window == "skin") return kSkinFrameClass;
    if (window == "about") return kAboutWindowClass;
    return nullptr;
  }
  static ui::CWindowWnd* AuxiliaryWindow(std::string_view window) {
    const char* className = window == "main" ? nullptr : ClassOf(window);
    return className ? ui::CWindowWnd::FindWindow(className, nullptr) : nullptr;
  }
  // The nth control named like the first one of name (in layout order, from 0).
  ui::CControlUI* FindNth(const std::string& name, const std::string& number) {
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    ui::CControlUI* first = FindControl(name);
    if (*end != '\0' || n < 0 || !first || !first->GetManager()) return nullptr;
    std::vector<ui::CControlUI*> found;
    CollectNamed(first->GetManager()->GetRoot(), first->GetName(), found);
    return static_cast<size_t>(n) < found.size() ? found[static_cast<size_t>(n)] : nullptr;
  }
  static void CollectNamed(ui::CControlUI* control, const ui::CDuiString& name, std::vector<ui::CControlUI*>& found) {
    if (!control) return;
    if (ui::EqualsNoCase(control->GetName().GetData(), name.GetData())) found.push_back(control);
    if (auto* container = static_cast<ui::IContainerUI*>(control->GetInterface("IContainer"))) {
      for (int i = 0; i < container->GetCount(); ++i) CollectNamed(container->GetItemAt(i), name, found);
    }
  }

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

// A line that opens a modal window (settings, about) returns only when the window has closed, so
// the lines after it run inside that window's loop: once the window is up, a message of the
// script's own runs them there, one by one with what they caused handled in between, until the
// window has gone. Lines left when the script ends there close the window, so that the line that
// opened it returns and the program can end.
// Returns the script's message target, to be removed when the script has ended.
WindowHandle ContinueInModalWindows(vantor::MessageLoop& loop, ScriptRun& run) {
  static constexpr uint32_t kRunInWindow = 0x8051;  // a message of the script's own target
  const WindowHandle target = loop.AddTarget([&loop, &run](uint32_t message, ui::WParam wParam, ui::LParam, bool& handled) {
    handled = message == kRunInWindow;
    if (!handled) return ui::LResult{0};
    const auto modal = static_cast<WindowHandle>(wParam);
    auto open = [modal] {
      ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(modal);
      return w && w->IsModal();
    };
    // The window's first frame, which makes it fill itself ("windowinit"), comes first.
    if (ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(modal); w && w->GetPaintManager()) {
      ui::CPaintManagerUI* pm = w->GetPaintManager();
      loop.RunUntil([pm, &open] { return !open() || pm->GetPaintCount() > 0; }, 2000);
    }
    while (open() && !run.Done()) {
      run.RunNext();
      loop.RunPending();
    }
    if (ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(modal); w && run.Done()) w->Close(0);
    return ui::LResult{0};
  });
  SetAuxiliaryWindowObserver([&loop, target](ui::CWindowWnd& window) {
    // The skin frame is no modal window: the script goes on by itself.
    if (ui::EqualsNoCase(window.GetClassName(), kSkinFrameClass)) return;
    loop.Post(target, kRunInWindow, window.GetHWND(), 0);
  });
  return target;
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
         "  --demo            attach a simulated mouse, mouse pad and headset\n"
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

int StartFailed(const std::string& reason) {
  std::fprintf(stderr, "vantor-t518: cannot start: %s\n", reason.c_str());
  return kExitStartFailed;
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
  if (!RegisterActivateMessage()) return StartFailed("its window messages cannot be registered");

  // Automation and screenshots run beside a program the user may have open.
  const bool unattended = !options.script.empty() || !options.screenshot.empty();
  std::unique_ptr<SingleInstance> instance;
  if (!unattended) {
    instance = std::make_unique<SingleInstance>(kApplicationName);
    if (instance->Acquire() == SingleInstance::Role::HandedOff) return 0;
  }

  // Saves that a kill or a power cut interrupted leave their temporary files; nobody else will
  // ever remove them.
  SweepStaleTemporaries(ApplicationDataFolderPath(), 4);
  SweepStaleTemporaries(ConfigHome() + kApplicationName, 1);

  vantor::MessageLoop loop;
  ui::CPaintManagerUI::SetMessageLoop(&loop);
  // Without its skin or a display the program cannot show anything: it says why and ends with a
  // status that tells a service manager or a script that it did not run.
  const auto endUnstarted = [](const std::string& reason) {
    ui::CResourceManager::GetInstance()->Release();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    return StartFailed(reason);
  };
  if (!SetUpResources(programFolder)) {
    return endUnstarted("the skin's resource index " + programFolder +
                        "skin/res.xml cannot be read; the program's skin/ folder must lie beside it");
  }
  RegisterWindowRelayMessages();
  if (!ui::CWindowWnd::InitDisplay()) {
    return endUnstarted("no display can be opened (is DISPLAY or WAYLAND_DISPLAY set?); --screenshot works without one");
  }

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
          const std::vector<ScriptStep> steps = ParseScript(in);
          ScriptRun run(steps, host, std::cerr, options.script);
          const WindowHandle scriptTarget = ContinueInModalWindows(loop, run);
          while (!run.Done()) run.RunNext();
          SetAuxiliaryWindowObserver(nullptr);
          loop.RemoveTarget(scriptTarget);
          status = run.Result().ExitCode();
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
    } else {
      std::fprintf(stderr, "vantor-t518: the main window cannot be made from %sskin/XML/main.xml\n",
                   programFolder.c_str());
      status = kExitStartFailed;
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
