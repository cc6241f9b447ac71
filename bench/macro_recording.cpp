// Recording a long macro in the program's macro editor, in-process with the demo mouse and the
// program's skin on a display (SDL's offscreen one when there is none): 2000 captured key events
// each placed in the list and the window painted, as a recording shows them; then saving the
// 2000-row macro from the editor. Targets: each event handled and shown in under 1 ms on the UI
// thread, the list scrolled to its last row at the end, the save under 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "program_folder.h"
#include "app/app_messages.h"
#include "app/application.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "base/folders.h"
#include "devices/mouse_page.h"
#include "macros/macro_panel.h"
#include "ui/ui.h"
#include "ui/ui_list.h"
#include "ui/ui_window.h"

namespace vantor {
namespace {

constexpr size_t kEvents = 2000;

class EditorBench {
 public:
  EditorBench() {
    char pattern[] = "/tmp/vantor-bench-XXXXXX";
    home_ = mkdtemp(pattern);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) setenv(name, home_.c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ui::CPaintManagerUI::SetMessageLoop(&loop_);
    SetProgramFolder(bench_folders::ProgramFolder());
    SetUpResources(ProgramFolder());
    RegisterActivateMessage();
    RegisterWindowRelayMessages();
    ui::CWindowWnd::InitDisplay();
    demo_.Unplug("pad");
    demo_.Unplug("headset");
    demo_.Unplug("keyboard");
    MainWindowServices services;
    services.backend = demo_.Backend();
    services.createTray = false;
    window_ = std::make_unique<CMainWnd>(services);
    window_->Create(kNoWindow, "bench", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572);
    loop_.RunUntil([&] { return window_->IsInitialised(); }, 5000);
    loop_.RunUntil([] { return false; }, 1500);  // the mouse read and shown
  }
  ~EditorBench() {
    window_->DestroyWindow();
    window_.reset();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  CBrevinUSBDevice* Page() { return window_->ActivePage(); }
  ui::CControlUI* Control(const char* name) { return window_->GetPaintManager()->FindControl(name); }
  void Notify(const char* type, const char* name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(name);
    window_->Notify(msg);
  }
  void Run(unsigned ms) { loop_.RunUntil([] { return false; }, ms); }
  ui::CPaintManagerUI* PaintManager() { return window_->GetPaintManager(); }

 private:
  std::string home_;
  vantor::MessageLoop loop_;
  DemoDevices demo_;
  std::unique_ptr<CMainWnd> window_;
};

void BM_RecordAndSave2000Events(benchmark::State& state) {
  EditorBench bench;
  static_cast<ui::COptionUI*>(bench.Control("macro_Op_tab")->GetInterface("Option"))->Selected(true);
  bench.Notify("click", "macro_btn_name_add");
  CMacroControlUI* editor = bench.Page()->GetMacroPanel();
  if (!editor || editor->SelectedMacro() < 0) {
    state.SkipWithError("no macro to record into");
    return;
  }
  bench.Run(100);
  for (auto _ : state) {
    std::vector<double> perEventMs;
    perEventMs.reserve(kEvents);
    for (size_t i = 0; i < kEvents; ++i) {
      const MacroEvent event{(i % 2) == 0, static_cast<uint8_t>(4 + (i / 2) % 26), 10, 0};
      const auto start = std::chrono::steady_clock::now();
      editor->OnCapturedEvent(CaptureMode::Append, event, [] { return uint16_t{20}; });
      bench.PaintManager()->PaintNow();
      perEventMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    bench.Run(200);  // the list follows the last row
    auto* list = static_cast<ui::CListUI*>(bench.Control("macro_action_list")->GetInterface("List"));
    const int rows = list ? list->GetCount() : 0;
    const bool lastShown = list && rows > 0 && list->GetItemAt(rows - 1)->GetPos().bottom <= list->GetPos().bottom &&
                           list->GetItemAt(rows - 1)->GetPos().top >= list->GetPos().top;
    const auto saveStart = std::chrono::steady_clock::now();
    bench.Notify("click", "macro_btn_save");
    const double saveMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - saveStart).count();
    std::sort(perEventMs.begin(), perEventMs.end());
    double sum = 0;
    for (double ms : perEventMs) sum += ms;
    state.counters["rows"] = rows;
    state.counters["event_mean_ms"] = sum / static_cast<double>(perEventMs.size());
    state.counters["event_p99_ms"] = perEventMs[perEventMs.size() * 99 / 100];
    state.counters["event_worst_ms"] = perEventMs.back();
    state.counters["last_row_shown"] = lastShown ? 1 : 0;
    state.counters["save_ms"] = saveMs;
  }
}
BENCHMARK(BM_RecordAndSave2000Events)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantor
