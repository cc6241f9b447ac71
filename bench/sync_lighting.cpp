// Synchronised lighting in-process with the simulated mouse and pad: once the mouse's spectrum is
// put on both devices, how far apart in time the two receive the frame of one common step. Each
// step gives every LED of both devices one colour, so a colour names its step; for each colour
// both devices received, the gap between the first arrival at each. Target: the worst gap within
// one push period (50 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program_folder.h"
#include "app/app_messages.h"
#include "app/application.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "base/folders.h"
#include "devices/device_page.h"
#include "sim/sim_mouse.h"
#include "sim/sim_pad.h"
#include "ui/ui.h"
#include "ui/ui_combo.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

constexpr unsigned kMeasureMs = 10'000;

using Colour = std::array<uint8_t, 3>;

// The colour every LED of the frame shows, or nothing when they differ (not a common step).
std::optional<Colour> CommonColour(const std::vector<uint8_t>& frame) {
  if (frame.size() < 3) return std::nullopt;
  for (size_t i = 3; i + 2 < frame.size(); i += 3) {
    if (frame[i] != frame[0] || frame[i + 1] != frame[1] || frame[i + 2] != frame[2]) return std::nullopt;
  }
  return Colour{frame[0], frame[1], frame[2]};
}

// The first arrival of each colour.
std::map<Colour, int64_t> FirstArrivals(const std::vector<SimLedFrameRecord>& frames, int64_t fromUs) {
  std::map<Colour, int64_t> first;
  for (const SimLedFrameRecord& record : frames) {
    if (record.receivedUs < fromUs) continue;
    if (const std::optional<Colour> colour = CommonColour(record.frame)) first.emplace(*colour, record.receivedUs);
  }
  return first;
}

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_SynchronisedStepSkew(benchmark::State& state) {
  char pattern[] = "/tmp/vantor-bench-XXXXXX";
  const std::string home = mkdtemp(pattern);
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) setenv(name, home.c_str(), 1);
  MessageLoop loop;
  ui::CPaintManagerUI::SetMessageLoop(&loop);
  SetProgramFolder(bench_folders::ProgramFolder());
  SetUpResources(ProgramFolder());
  RegisterActivateMessage();
  RegisterWindowRelayMessages();
  {
    DemoDevices demo;
    MainWindowServices services;
    services.backend = demo.Backend();
    services.createTray = false;
    auto window = std::make_unique<CMainWnd>(services);
    window->Create(kNoWindow, "bench", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 0, 800, 572);
    loop.RunUntil([&] { return window->IsInitialised(); }, 5000);
    loop.RunUntil([] { return false; }, 1500);  // both devices read
    CBrevinUSBDevice* mouse = window->ActivePage();
    auto control = [&](const char* name) { return window->GetPaintManager()->FindSubControlByName(mouse, name); };
    auto notify = [&](const char* type, ui::CControlUI* sender) {
      ui::TNotifyUI msg;
      msg.sType = type;
      msg.pSender = sender;
      window->Notify(msg);
    };
    static_cast<ui::CComboUI*>(control("light_combo_modeSelect")->GetInterface("Combo"))->SelectItem(2);  // spectrum
    auto* speed = static_cast<ui::CSliderUI*>(control("deng_speed_slider")->GetInterface("Slider"));
    speed->SetValue(4);
    notify("valuechanged", speed);
    for (auto _ : state) {
      notify("click", control("deng_same_mode"));
      const int64_t from = NowUs() + 200'000;  // frames on their way at the click are the devices' own
      loop.RunUntil([] { return false; }, kMeasureMs);
      const std::map<Colour, int64_t> mouseFirst = FirstArrivals(demo.Mouse()->RecentLedFrames(), from);
      const std::map<Colour, int64_t> padFirst = FirstArrivals(demo.Pad()->RecentLedFrames(), from);
      std::vector<double> gapsMs;
      for (const auto& [colour, at] : padFirst) {
        if (const auto it = mouseFirst.find(colour); it != mouseFirst.end()) {
          gapsMs.push_back(static_cast<double>(std::abs(it->second - at)) / 1000.0);
        }
      }
      if (gapsMs.empty()) {
        state.SkipWithError("the devices received no common step");
        break;
      }
      std::sort(gapsMs.begin(), gapsMs.end());
      state.counters["steps_both_received"] = static_cast<double>(gapsMs.size());
      state.counters["steps_pad_received"] = static_cast<double>(padFirst.size());
      state.counters["median_gap_ms"] = gapsMs[gapsMs.size() / 2];
      state.counters["worst_gap_ms"] = gapsMs.back();
    }
    window->DestroyWindow();
    window.reset();
  }
  ui::CPaintManagerUI::RemoveAllImages();
  ui::CPaintManagerUI::SetMessageLoop(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_SynchronisedStepSkew)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vantor
