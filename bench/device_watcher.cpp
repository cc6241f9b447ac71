// The device watcher's cost: one pass over 32 hidraw nodes, the CPU it takes per second of wall
// time when none of the maker's devices is plugged, and the delay from plugging a device to the
// main window's arrival message.
#include <benchmark/benchmark.h>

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

// One pass with 32 nodes present, the maker's mouse among them and bound: a full enumeration
// (an entry stays free) and two presence probes.
// A watcher over the real hidraw code on a fake sysfs tree. This thread is the UI thread, so
// the watcher's sends are direct calls when it passes here.
struct HidrawWatcherRig {
  HidrawWatcherRig(unsigned foreign, bool withMouse) {
    FillSysfs(sysfs, foreign, withMouse);
    backend = std::make_shared<HidrawBackend>(sysfs.Root(), nodes.Opener());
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

// Process CPU per second of wall time of a thread running body for seconds.
double CpuPercent(const std::function<void(std::stop_token)>& body, int seconds) {
  ThreadSlot slot;
  const double cpuBefore = ProcessCpuSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  slot.Start("measured", body);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  slot.Stop();
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  return 100.0 * (ProcessCpuSeconds() - cpuBefore) / wall;
}

// The watcher thread at its real pace with four other devices present, beside a bare thread
// that only wakes as often: on a virtual machine the kernel charges each wake-up coarsely, so
// the watcher's own share is the difference.
void BM_WatcherIdleCpu(benchmark::State& state) {
  HidrawWatcherRig rig(4, false);
  for (auto _ : state) {
    const double bare = CpuPercent([](std::stop_token stop) {
      while (SystemClock().SleepFor(DeviceWatcher::kPassIntervalMs, stop)) {}
    }, 4);
    const double watching = CpuPercent([&](std::stop_token stop) { rig.watcher->Run(stop); }, 4);
    state.counters["bare_wakeups_cpu_percent"] = bare;
    state.counters["watcher_cpu_percent"] = watching;
    state.counters["watcher_own_cpu_percent"] = watching - bare;
  }
}
BENCHMARK(BM_WatcherIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// From plugging the simulated mouse (at a random moment of the pass cycle) to the main window
// handling its first arrival.
void BM_PlugToArrival(benchmark::State& state) {
  auto sim = std::make_shared<SimHidBackend>();
  MessageLoop loop;
  std::atomic<bool> arrived{false};
  const WindowHandle window = loop.AddTarget([&](uint32_t m, WParam, LParam, bool&) -> LResult {
    if (m == WM_DEVICE_ARRIVED) arrived = true;
    return 0;
  });
  std::vector<DeviceIdentity> entries = MakeDeviceEntries();
  DeviceWatcher watcher(sim, entries, loop, window, RegisterWindowMessage("bench activate"));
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
BENCHMARK(BM_PlugToArrival)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor
