// The program with a user's library at its limits, against the same program with none: 50
// profiles for each kind, 50 macros of 2000 rows, all four recoil patterns edited, and a light
// library of 100 effects (each with its effect file) for every kind. Measured: start-up to the
// first frame (the built program with --demo, from outside, as bench_app_startup does), and
// in-process with the demo mouse and the program's skin a profile switch, opening the macro tab
// and saving one 2000-row macro. Argument 0 runs on an empty data folder, 1 on the full one.
// Targets with the full library: first frame under 300 ms, profile switch under 100 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "program_probe.h"
#include "app/app_messages.h"
#include "app/application.h"
#include "app/main_window.h"
#include "automation/demo_devices.h"
#include "base/folders.h"
#include "devices/device_page.h"
#include "macros/macro_panel.h"
#include "macros/model/macro_library.h"
#include "macros/model/recoil_patterns.h"
#include "profiles/model/json_file.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_document.h"
#include "profiles/model/profile_list.h"
#include "profiles/model/timestamp_id.h"
#include "profiles/profile_panel.h"
#include "ui/ui.h"
#include "ui/ui_window.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

constexpr int kMacroRows = 2000;
constexpr int kLightEffects = 100;
constexpr int kLightSteps = 16;

// A folder standing in for the user's home, removed afterwards.
class Home {
 public:
  Home() {
    char pattern[] = "/tmp/vantor-bench-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~Home() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  const std::string& Path() const { return path_; }
  // Points the program's folders at this home.
  void Enter() const {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) setenv(name, path_.c_str(), 1);
  }

 private:
  std::string path_;
};

std::vector<Json::Value> MacroEvents() {
  std::vector<Json::Value> events;
  events.reserve(kMacroRows);
  for (int i = 0; i < kMacroRows; ++i) {
    Json::Value event(Json::objectValue);
    event["Action"] = i % 2 == 0 ? "down" : "up";
    event["Button"] = 4 + (i / 2) % 26;
    event["Type"] = 10;
    event["Delay"] = std::to_string(20 + i % 50);
    events.push_back(event);
  }
  return events;
}

// Fills the data folder of the home entered last through the model, as a user's edits would.
bool FillLibrary() {
  SetProgramFolder(bench_folders::ProgramFolder());
  for (const ProfileKind& kind : ProfileKinds()) {
    const std::string folder = UserDataFolder(kind.typeName);
    ProfileList list;
    list.SetDeviceKind(kind.deviceType);
    list.SetPaths(folder, DefaultDataFolder() + kind.typeName + ".Json");
    list.InitList();
    while (list.Entries().size() < kMaxAddedProfiles) {
      if (!list.AddProfile()) return false;
    }

    Json::Value library(Json::objectValue);
    library["LightInfo"] = Json::Value(Json::arrayValue);
    for (int table = 0; table < 4; ++table) library["LightInfo"].append(Json::Value(Json::arrayValue));
    for (int n = 0; n < kLightEffects; ++n) {
      const std::string id = MakeTimestampId() + "_" + std::to_string(n);
      Json::Value effect(Json::objectValue);
      for (int s = 0; s < kLightSteps; ++s) {
        Json::Value step(Json::objectValue);
        step["LEDREGMode"] = 1;
        step["LEDBrightness"] = 4;
        step["red"] = (n * 7 + s * 13) % 256;
        step["green"] = (s * 31) % 256;
        step["blue"] = 255 - s;
        step["Time"] = 100;
        step["Cyle"] = 1;
        effect["LEDEffectList"].append(step);
      }
      if (!JsonFile::Write(folder + id + ".light", effect)) return false;
      Json::Value entry(Json::objectValue);
      entry["LightName"] = "effect " + std::to_string(n + 1);
      entry["Guid"] = id;
      library["LightInfo"][kind.lightTableIndex].append(entry);
    }
    if (!JsonFile::Write(folder + kUserLightLibraryName + ".config", library)) return false;
  }

  const std::string mouse = UserDataFolder("mouse");
  MacroLibrary macros;
  macros.LoadMacroLibrary(mouse);
  const std::vector<Json::Value> events = MacroEvents();
  for (size_t i = 0; i < kMaxMacros; ++i) {
    if (macros.AddMacro().empty() || !macros.WriteMacro(static_cast<int>(i), events)) return false;
  }
  RecoilPatternFiles patterns;
  patterns.SetWorkingFolder(mouse);
  patterns.SetFactoryFolder(DefaultDataFolder());
  patterns.RestoreUnreadable();
  for (int p = 0; p < kRecoilPatternCount; ++p) {
    for (int b = 0; b < kRecoilBulletCount; ++b) {
      if (!patterns.StoreBullet(p, b, {b % 2 == 0, b % 7, true, 3 + b % 5, 90 + b})) return false;
    }
  }
  // A user's library was saved long before the program starts, not a moment ago.
  const auto saved = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ApplicationDataFolderPath(), error)) {
    if (entry.is_regular_file()) std::filesystem::last_write_time(entry.path(), saved, error);
  }
  return true;
}

// Milliseconds from exec to the first painted frame of the program started in home; -1 when it
// did not get there or did not end cleanly.
double FirstFrameMs(const std::string& home) {
  const bench_probe::FirstFrameRun run = bench_probe::RunToFirstFrame(home, 0);
  return run.endedCleanly ? run.firstFrameMs : -1;
}

void BM_FirstFrame(benchmark::State& state) {
  Home home;
  home.Enter();
  if (state.range(0) == 1 && !FillLibrary()) return state.SkipWithError("the library could not be made");
  double worst = 0;
  for (auto _ : state) {
    const double ms = FirstFrameMs(home.Path());
    if (ms < 0) return state.SkipWithError("the program did not start and end cleanly");
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_FirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The program in-process with the demo mouse, on an empty or a full data folder.
class LibraryBench {
 public:
  explicit LibraryBench(bool full) : full_(full) {
    home_.Enter();
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    filled_ = !full || FillLibrary();
    ui::CPaintManagerUI::SetMessageLoop(&loop_);
    SetProgramFolder(bench_folders::ProgramFolder());
    SetUpResources(ProgramFolder());
    RegisterActivateMessage();
    RegisterWindowRelayMessages();
    ui::CWindowWnd::InitDisplay();
    // A box the program shows (macros that do not fit the mouse) is closed at once, as a user
    // would, and counted; its building is part of what is measured.
    SetMessageBoxObserver([this](CMsgWnd& box) {
      ++messageBoxes;
      box.Close(0);
    });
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
    // Past the ready timer and the macro prefetch it starts: a user's first switch comes seconds
    // after the device is ready, not within its first second.
    loop_.RunUntil([] { return false; }, 2500);
  }
  ~LibraryBench() {
    SetMessageBoxObserver(nullptr);
    window_->DestroyWindow();
    window_.reset();
    ui::CPaintManagerUI::RemoveAllImages();
    ui::CPaintManagerUI::SetMessageLoop(nullptr);
  }
  LibraryBench(const LibraryBench&) = delete;
  LibraryBench& operator=(const LibraryBench&) = delete;

  bool Full() const { return full_; }
  bool Ready() const { return filled_ && window_->IsInitialised() && window_->ActivePage() != nullptr; }
  CBrevinUSBDevice* Page() { return window_->ActivePage(); }
  ui::COptionUI* Tab(const char* name) {
    ui::CControlUI* control = window_->GetPaintManager()->FindControl(name);
    return control ? static_cast<ui::COptionUI*>(control->GetInterface("Option")) : nullptr;
  }
  void PaintNow() { window_->GetPaintManager()->PaintNow(); }
  int messageBoxes = 0;

 private:
  bool full_;
  bool filled_ = false;
  Home home_;
  vantor::MessageLoop loop_;
  DemoDevices demo_;
  std::unique_ptr<CMainWnd> window_;
};

std::unique_ptr<LibraryBench> running;

// One program at a time: asking for the other library ends the running one first.
LibraryBench& Bench(bool full) {
  if (!running || running->Full() != full) {
    running.reset();
    running = std::make_unique<LibraryBench>(full);
  }
  return *running;
}
void EndBench() { running.reset(); }

template <class Action>
void MeasureMs(benchmark::State& state, Action action) {
  double worst = 0;
  int i = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    action(i++);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["worst_ms"] = worst;
}

void BM_ProfileSwitch(benchmark::State& state) {
  LibraryBench& bench = Bench(state.range(0) == 1);
  if (!bench.Ready() || !bench.Page()->GetProfilePanel()) return state.SkipWithError("no mouse page");
  CDeviceProfileUI* panel = bench.Page()->GetProfilePanel();
  if (panel->GetProfileCount() < 2) panel->AddProfile();
  state.counters["profiles"] = panel->GetProfileCount();
  // Between the first and the last profile, so the whole list is walked.
  const int last = panel->GetProfileCount() - 1;
  const int boxesBefore = bench.messageBoxes;
  MeasureMs(state, [&](int i) {
    panel->SelectProfile(i % 2 == 0 ? last : 0, false);
    bench.Page()->SwitchToSelectedProfile();
  });
  state.counters["message_boxes"] = bench.messageBoxes - boxesBefore;
  // Where a switch's time goes: reading every macro of the library, and that plus sending them.
  const auto timed = [](auto step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  state.counters["read_macros_ms"] = timed([] {
    benchmark::DoNotOptimize(ReadMacroLibraryEvents(UserDataFolder("mouse"), kMacroLibraryFile));
  });
  state.counters["write_macros_ms"] = timed([&] { bench.Page()->WriteMacros(); });
}
BENCHMARK(BM_ProfileSwitch)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// From the click on the macro tab to the tab painted with its macro list.
void BM_OpenMacroTab(benchmark::State& state) {
  LibraryBench& bench = Bench(state.range(0) == 1);
  ui::COptionUI* lighting = bench.Tab("deng_Op_tab");
  ui::COptionUI* macros = bench.Tab("macro_Op_tab");
  if (!bench.Ready() || !lighting || !macros) return state.SkipWithError("no macro tab");
  for (auto _ : state) {
    lighting->Selected(true);
    bench.PaintNow();
    const auto start = std::chrono::steady_clock::now();
    macros->Selected(true);
    bench.PaintNow();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["macros"] = static_cast<double>(bench.Page()->GetMacroPanel()->Library().Entries().size());
}
BENCHMARK(BM_OpenMacroTab)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One 2000-row macro written beside the others, as the editor's save does.
void BM_SaveMacro(benchmark::State& state) {
  EndBench();  // the window is not needed
  Home home;
  home.Enter();
  if (state.range(0) == 1 && !FillLibrary()) return state.SkipWithError("the library could not be made");
  MacroLibrary library;
  library.LoadMacroLibrary(UserDataFolder("mouse"));
  if (library.Entries().empty() && library.AddMacro().empty()) return state.SkipWithError("no macro");
  const std::vector<Json::Value> events = MacroEvents();
  const int index = static_cast<int>(library.Entries().size()) - 1;
  MeasureMs(state, [&](int) {
    if (!library.WriteMacro(index, events)) state.SkipWithError("save failed");
  });
  state.counters["macros"] = static_cast<double>(library.Entries().size());
}
BENCHMARK(BM_SaveMacro)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor

// The window must end before main returns, whichever benchmarks a filter chose to run: static
// destruction would otherwise tear down the toolkit under it.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  vantor::EndBench();
  benchmark::Shutdown();
  return 0;
}
