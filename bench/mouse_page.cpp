// The mouse page against a simulated mouse that answers every report 1 ms late, as a real
// mouse answers: the time from a DPI slider's release, or a lighting change, to the mouse holding
// the new block, and a full profile switch (settings, macros, key table). Each is compared with
// its physical floor, the number of reports the change sent times the answer time, plus the
// 10 ms pause before each end command (the light frames streamed meanwhile are not part of it).
// Target: within 1.5 x the floor. Last, a mouse that stops answering while its lighting is
// streamed: how long input waits for the window (target under 20 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "program_folder.h"
#include "app/app_messages.h"
#include "app/application.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "base/folders.h"
#include "devices/mouse_page.h"
#include "profiles/profile_panel.h"
#include "sim/sim_mouse.h"
#include "transport/report_channel.h"
#include "ui/ui.h"

namespace vantor {
namespace {

constexpr int kAnswerDelayMs = 1;

// The program in-process with the demo mouse, its page ready.
class MouseBench {
 public:
  MouseBench() {
    char pattern[] = "/tmp/vantor-bench-XXXXXX";
    home_ = mkdtemp(pattern);
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) setenv(name, home_.c_str(), 1);
    ui::CPaintManagerUI::SetMessageLoop(&loop_);
    SetProgramFolder(bench_folders::ProgramFolder());
    SetUpResources(ProgramFolder());
    RegisterActivateMessage();
    RegisterWindowRelayMessages();
    demo_.Unplug("pad");
    demo_.Unplug("headset");
    demo_.Unplug("keyboard");
    MainWindowServices services;
    services.backend = demo_.Backend();
    services.createTray = false;
    window_ = std::make_unique<CMainWnd>(services);
    window_->Create(kNoWindow, "bench", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572);
    loop_.RunUntil([&] { return window_->IsInitialised(); }, 5000);
    loop_.RunUntil([&] { return Page() && Page()->IsChannelOpen(); }, 5000);
    loop_.RunUntil([] { return false; }, 1000);  // past the ready timer
    SimMisbehaviour slow;
    slow.answerDelayMs = kAnswerDelayMs;
    demo_.Mouse()->SetMisbehaviour(slow);
  }
  ~MouseBench() {
    window_->DestroyWindow();
    window_.reset();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  CBrevinMouseDevice* Page() {
    return window_->Pages().empty() ? nullptr : dynamic_cast<CBrevinMouseDevice*>(window_->Pages()[0]);
  }
  ui::CControlUI* Control(const char* name) { return window_->GetPaintManager()->FindControl(name); }
  void Notify(const char* type, const char* name) {
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = Control(name);
    window_->Notify(msg);
  }
  SimMouse& Mouse() { return *demo_.Mouse(); }

 private:
  std::string home_;
  vantor::MessageLoop loop_;
  DemoDevices demo_;
  std::unique_ptr<CMainWnd> window_;
};

MouseBench& Bench() {
  static MouseBench bench;
  return bench;
}

template <class Action>
void Measure(benchmark::State& state, Action action) {
  MouseBench& bench = Bench();
  double floor = 0;
  double worstRatio = 0;
  int i = 0;
  for (auto _ : state) {
    bench.Mouse().ClearRequestLog();
    const size_t endsBefore = bench.Mouse().EndCount();
    const auto start = std::chrono::steady_clock::now();
    action(bench, i++);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    size_t requests = 0;
    for (const Report& r : bench.Mouse().RequestLog()) {
      if (r[3] != static_cast<uint8_t>(Command::StreamLight)) ++requests;
    }
    floor = static_cast<double>(requests) * kAnswerDelayMs +
            static_cast<double>(bench.Mouse().EndCount() - endsBefore) * kEndCommandPauseMs;
    worstRatio = std::max(worstRatio, floor > 0 ? ms / floor : 0);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["floor_ms"] = floor;
  state.counters["worst_x_floor"] = worstRatio;
}

void BM_SliderReleaseToMouse(benchmark::State& state) {
  Measure(state, [](MouseBench& bench, int i) {
    auto* slider = static_cast<ui::CSliderUI*>(bench.Control("DPI_slider_1")->GetInterface("Slider"));
    slider->SetValue(20 + i % 20);
    bench.Notify("valuechanged", "DPI_slider_1");
  });
}
BENCHMARK(BM_SliderReleaseToMouse)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_LightingChangeToMouse(benchmark::State& state) {
  Measure(state, [](MouseBench& bench, int i) {
    auto* slider = static_cast<ui::CSliderUI*>(bench.Control("deng_light_slider")->GetInterface("Slider"));
    slider->SetValue(1 + i % 4);
    bench.Notify("valuechanged", "deng_light_slider");
  });
}
BENCHMARK(BM_LightingChangeToMouse)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ProfileSwitch(benchmark::State& state) {
  CDeviceProfileUI* panel = Bench().Page()->GetProfilePanel();
  if (!panel) {
    state.SkipWithError("the mouse page has no profile panel");
    return;
  }
  if (panel->GetProfileCount() < 2) panel->AddProfile();
  Measure(state, [panel](MouseBench& bench, int i) {
    panel->SelectProfile(i % 2, false);
    bench.Page()->SwitchToSelectedProfile();
  });
}
BENCHMARK(BM_ProfileSwitch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A message posted to the window while the mouse, its effect streamed, answers nothing: the time
// until the UI thread handles it, every 10 ms over 2 s. The light thread waits out the mouse;
// the window must not.
void BM_InputWhileTheMouseIsSilent(benchmark::State& state) {
  MouseBench& bench = Bench();
  if (!IsStreamedEffect(bench.Page()->GetLightState().Effect())) {
    state.SkipWithError("the demo mouse's effect is not streamed");
    return;
  }
  SimMisbehaviour silent;
  silent.noAnswer = kSimAlways;
  bench.Mouse().SetMisbehaviour(silent);
  bool handled = false;
  MessageLoop& loop = ui::CPaintManagerUI::GetLoop();
  const WindowHandle target = loop.AddTarget([&](uint32_t, WParam, LParam, bool& done) -> LResult {
    handled = true;
    done = true;
    return 0;
  });
  double worst = 0;
  const size_t requestsBefore = bench.Mouse().RequestCount();
  for (auto _ : state) {
    worst = 0;
    for (int sample = 0; sample < 200; ++sample) {
      handled = false;
      const auto start = std::chrono::steady_clock::now();
      loop.Post(target, WM_USER);
      loop.RunUntil([&] { return handled; }, 5000);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worst = std::max(worst, ms);
      loop.RunUntil([] { return false; }, 10);
    }
    state.SetIterationTime(worst / 1000.0);
  }
  loop.RemoveTarget(target);
  SimMisbehaviour slow;
  slow.answerDelayMs = kAnswerDelayMs;
  bench.Mouse().SetMisbehaviour(slow);
  state.counters["worst_wait_ms"] = worst;
  // Frames the light thread tried meanwhile (each waited out the time-out).
  state.counters["frames_tried"] = static_cast<double>(bench.Mouse().RequestCount() - requestsBefore);
}
BENCHMARK(BM_InputWhileTheMouseIsSilent)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor
