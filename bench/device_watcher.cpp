// The device watcher's cost: one pass over 32 hidraw nodes, the CPU and wake-ups it takes per
// second of wall time when none of the maker's devices is plugged (on hotplug notices and on the
// 100 ms pace), and the delay from plugging a device to the main window's arrival message.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "app/device_watcher.h"
#include "base/thread_slot.h"
#include "platform/fake_sysfs.h"
#include "platform/hidraw_backend.h"
#include "sim/sim_backend.h"
#include "sim/sim_descriptors.h"
#include "sim/sim_mouse.h"

namespace vantor {
namespace {

// A desktop's worth of other HID devices (boot mice and multi-collection keyboards of other
// makers), plus optionally the maker's mouse.
void FillSysfs(hidraw_test::FakeSysfs& sysfs, unsigned foreign, bool withMouse) {
  for (unsigned i = 0; i < foreign; ++i) {
    hidraw_test::FakeNode node;
    node.number = i;
    node.vendorId = static_cast<uint16_t>(0x0400 + i);
    node.productId = 0x0001;
    node.usbInterface = static_cast<uint8_t>(i % 2);
    node.descriptor = i % 2 ? SimCommandInterfaceDescriptor() : SimBootMouseDescriptor();
    sysfs.Add(node);
  }
  if (!withMouse) return;
  for (unsigned iface = 0; iface < 2; ++iface) {
    hidraw_test::FakeNode node;
    node.number = foreign + iface;
    node.usbInterface = static_cast<uint8_t>(iface);
    node.descriptor = iface ? SimCommandInterfaceDescriptor() : SimBootMouseDescriptor();
    sysfs.Add(node);
  }
}

double ProcessCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

HotplugOpener NoHotplugNotices() {
  return []() -> std::unique_ptr<HotplugSource> { return nullptr; };
}

// A watcher over the real hidraw code on a fake sysfs tree. This thread is the UI thread, so
// the watcher's sends are direct calls when it passes here. hotplug: the notices the watcher
// waits for; none, and it lists on the 100 ms pace.
struct HidrawWatcherRig {
  HidrawWatcherRig(unsigned foreign, bool withMouse, HotplugOpener hotplug = NoHotplugNotices()) {
    FillSysfs(sysfs, foreign, withMouse);
    backend = std::make_shared<HidrawBackend>(sysfs.Root(), nodes.Opener(), std::move(hotplug));
    window = loop.AddTarget([this](uint32_t m, WParam, LParam, bool&) -> LResult {
      if (m == WM_DEVICE_ARRIVED) ++arrivals;
      return 0;
    });
    watcher = std::make_unique<DeviceWatcher>(backend, entries, loop, window,
                                              RegisterWindowMessage("bench activate"));
  }
  hidraw_test::FakeSysfs sysfs;
  hidraw_test::SocketNodes nodes;
  std::shared_ptr<HidrawBackend> backend;
  MessageLoop loop;
  WindowHandle window = kNoWindow;
  int arrivals = 0;
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  std::unique_ptr<DeviceWatcher> watcher;
  std::stop_source stop;
};

// One pass with 32 nodes present, the maker's mouse among them and bound: a full enumeration
// (an entry stays free) and two presence probes.
void BM_WatcherPass32HidrawNodes(benchmark::State& state) {
  HidrawWatcherRig rig(30, true);
  rig.watcher->Pass(rig.stop.get_token());
  if (rig.arrivals != 2) state.SkipWithError("the mouse did not bind");
  for (auto _ : state) rig.watcher->Pass(rig.stop.get_token());
}
BENCHMARK(BM_WatcherPass32HidrawNodes)->Unit(benchmark::kMicrosecond);

// The idle case below, pass by pass: four other devices, none of them ours.
void BM_WatcherPassFourForeignNodes(benchmark::State& state) {
  HidrawWatcherRig rig(4, false);
  for (auto _ : state) rig.watcher->Pass(rig.stop.get_token());
}
BENCHMARK(BM_WatcherPassFourForeignNodes)->Unit(benchmark::kMicrosecond);

struct IdleCost {
  double cpuPercent;      // process CPU per second of wall time
  double wakeupsPerSecond;  // the thread's voluntary context switches
};

long ThreadVoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// What a thread running body costs over seconds of wall time.
IdleCost MeasureIdle(const std::function<void(std::stop_token)>& body, int seconds) {
  ThreadSlot slot;
  std::atomic<long> switches{0};
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  slot.Start("measured", [&](std::stop_token stop) {
    const long before = ThreadVoluntarySwitches();
    body(stop);
    switches = ThreadVoluntarySwitches() - before;
  });
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  slot.Stop();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  return {100.0 * (ProcessCpuSeconds() - cpuBefore) / wall, static_cast<double>(switches) / wall};
}

// The watcher thread with four other devices present: on the 100 ms pace (no hotplug notices),
// beside a bare thread that only wakes as often (on a virtual machine the kernel charges each
// wake-up coarsely, so the pace's own share is the difference), and waiting for this machine's
// hotplug notices (udev's, else the kernel's), as the program runs.
void BM_WatcherIdleCpu(benchmark::State& state) {
  HidrawWatcherRig paced(4, false);
  HidrawWatcherRig noticed(4, false, [] { return OpenHotplugSource(); });
  if (!noticed.backend->MonitorChanges(SystemClock())) {
    state.SkipWithError("no hotplug notices on this machine");
    return;
  }
  for (auto _ : state) {
    const IdleCost bare = MeasureIdle([](std::stop_token stop) {
      while (SystemClock().SleepFor(DeviceWatcher::kPassIntervalMs, stop)) {}
    }, 4);
    const IdleCost pace = MeasureIdle([&](std::stop_token stop) { paced.watcher->Run(stop); }, 4);
    const IdleCost notices = MeasureIdle([&](std::stop_token stop) { noticed.watcher->Run(stop); }, 4);
    state.counters["bare_wakeups_cpu_percent"] = bare.cpuPercent;
    state.counters["pace_cpu_percent"] = pace.cpuPercent;
    state.counters["pace_own_cpu_percent"] = pace.cpuPercent - bare.cpuPercent;
    state.counters["pace_wakeups_per_s"] = pace.wakeupsPerSecond;
    state.counters["notices_cpu_percent"] = notices.cpuPercent;
    state.counters["notices_wakeups_per_s"] = notices.wakeupsPerSecond;
  }
}
BENCHMARK(BM_WatcherIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// A backend that hides the change monitor of the one it wraps.
class WithoutNotices final : public HidBackend {
 public:
  explicit WithoutNotices(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
  bool Enumerate(std::vector<std::string>& paths) override { return inner_->Enumerate(paths); }
  bool OwnsPath(std::string_view path) const override { return inner_->OwnsPath(path); }
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error) override {
    return inner_->Open(path, access, error);
  }
  bool IsPresent(std::string_view path) override { return inner_->IsPresent(path); }

 private:
  std::shared_ptr<HidBackend> inner_;
};

// From plugging the simulated mouse (at a random moment) to the main window handling its first
// arrival: on the simulator's plug notices (argument 1) and on the 100 ms pace (argument 0).
void BM_PlugToArrival(benchmark::State& state) {
  auto sim = std::make_shared<SimHidBackend>();
  const bool notices = state.range(0) != 0;
  std::shared_ptr<HidBackend> watched = sim;
  if (!notices) watched = std::make_shared<WithoutNotices>(sim);
  MessageLoop loop;
  std::atomic<bool> arrived{false};
  const WindowHandle window = loop.AddTarget([&](uint32_t m, WParam, LParam, bool&) -> LResult {
    if (m == WM_DEVICE_ARRIVED) arrived = true;
    return 0;
  });
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  DeviceWatcher watcher(watched, entries, loop, window, RegisterWindowMessage("bench activate"));
  ThreadSlot slot;
  slot.Start("watcher", [&](std::stop_token stop) { watcher.Run(stop); });
  std::mt19937 random(7);
  double worstMs = 0, totalMs = 0;
  int64_t plugs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loop.RunUntil([] { return false; }, std::uniform_int_distribution<int>(0, 99)(random));
    arrived = false;
    auto mouse = std::make_shared<SimMouse>();
    state.ResumeTiming();
    const auto plugged = std::chrono::steady_clock::now();
    sim->Plug(mouse, "mouse0");
    loop.RunUntil([&] { return arrived.load(); }, 5000);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - plugged).count();
    state.PauseTiming();
    worstMs = std::max(worstMs, ms);
    totalMs += ms;
    ++plugs;
    sim->Unplug("mouse0");
    loop.RunUntil([&] { return entries[2].inUse == 0 && entries[3].inUse == 0; }, 5000);
    state.ResumeTiming();
  }
  slot.Stop();
  state.counters["mean_ms"] = totalMs / static_cast<double>(plugs);
  state.counters["worst_ms"] = worstMs;
}
BENCHMARK(BM_PlugToArrival)->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor
