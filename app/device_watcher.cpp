#include "app/device_watcher.h"

#include <algorithm>

#include "base/debug_trace.h"

namespace vantor {

DeviceWatcher::DeviceWatcher(std::shared_ptr<HidBackend> backend,
                             std::vector<DeviceIdentity>& entries, MessageLoop& loop,
                             WindowHandle mainWindow, uint32_t activateMessage, Clock& clock)
    : device_(std::move(backend)),
      entries_(entries),
      loop_(loop),
      mainWindow_(mainWindow),
      activateMessage_(activateMessage),
      clock_(clock) {}

void DeviceWatcher::Run(std::stop_token stop) {
  using Result = HidChangeMonitor::Result;
  firstPass_ = true;
  // Made before the first pass, so that what changes during it is reported after it.
  std::unique_ptr<HidChangeMonitor> monitor = device_.Backend().MonitorChanges(clock_);
  if (!monitor) DebugTrace("device watcher: no change monitor; listing every 100 ms");
  int retriesLeft = 0;
  while (!stop.stop_requested()) {
    if (!Pass(stop)) {
      DebugTrace("device watcher: the HID interfaces cannot be listed; detection ends");
      return;
    }
    if (!monitor) {
      if (!clock_.SleepFor(kPassIntervalMs, stop)) return;
      continue;
    }
    // The pass listed before it probed: an interface that waits for the entry a removal just
    // freed is bound by the next pass, which no notice may come to start.
    if (entryFreed_) continue;
    int64_t deadline = kForever;
    if (candidateUnopened_ && retriesLeft > 0) {
      --retriesLeft;
      deadline = clock_.NowMs() + kOpenRetryIntervalMs;
    }
    switch (monitor->Wait(deadline, stop)) {
      case Result::Changed:
        retriesLeft = kOpenRetries;
        break;
      case Result::TimedOut:
        break;
      case Result::Stopped:
        return;
      case Result::Failed:
        // Changes may have been missed: a pass at once, then the pace.
        DebugTrace("device watcher: the change monitor failed; listing every 100 ms");
        monitor.reset();
        break;
    }
  }
}

bool DeviceWatcher::Pass(std::stop_token stop) {
  candidateUnopened_ = false;
  entryFreed_ = false;
  if (AnyEntryFree()) {
    if (!device_.EnumeratePaths()) return false;
    BindPresentInterfaces(stop);
    if (firstPass_) {
      firstPass_ = false;
      loop_.Post(mainWindow_, activateMessage_, 0, 0);
    }
    device_.FreePaths();
  }
  ProbeBoundEntries(stop);
  return true;
}

bool DeviceWatcher::AnyEntryFree() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const DeviceIdentity& entry) {
    return entry.inUse == 0 && entry.path.empty();
  });
}

void DeviceWatcher::BindPresentInterfaces(std::stop_token stop) {
  while (auto path = device_.NextPath()) {
    if (stop.stop_requested()) return;
    if (!PathMayBind(*path, entries_)) continue;
    // Candidates are opened read-only and shared: the pages open them again for real.
    if (!device_.Open(*path, true, false, true, false)) {
      candidateUnopened_ = true;
      continue;
    }
    DeviceIdentity candidate = device_.OpenedIdentity();
    device_.Close();
    if (auto index = BindOpenedInterface(candidate, *path, entries_)) {
      loop_.Send(mainWindow_, WM_DEVICE_ARRIVED, *index, 0, stop);
    }
  }
}

void DeviceWatcher::ProbeBoundEntries(std::stop_token stop) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (stop.stop_requested()) return;
    DeviceIdentity& entry = entries_[i];
    if (entry.inUse == 0) continue;
    if (device_.IsPresent(entry.path)) continue;
    entry.inUse = 0;
    entry.path.clear();
    entryFreed_ = true;
    loop_.Send(mainWindow_, WM_DEVICE_REMOVED, i, 0, stop);
  }
}

}  // namespace vantor
