#include "devices/protocol/event_listener.h"

#include <vector>

#include "base/clock.h"
#include "base/message_loop.h"

namespace vantor {

EventListener::EventListener(std::shared_ptr<HidBackend> backend, UsageHandler onUsage)
    : device_(std::move(backend)), onUsage_(std::move(onUsage)) {}

EventListener::~EventListener() { Shutdown(); }

uint16_t FirstPressedUsage(HidDevice& device, const uint8_t* report, uint32_t length) {
  if (!device.UnpackInputReport(report, length)) return 0;
  for (const HidDataItem& item : device.InputItems()) {
    if (!item.isButton) continue;
    return item.isSet && !item.usages.empty() ? item.usages.front() : 0;
  }
  return 0;
}

bool EventListener::Open(const std::string& path) {
  VANTOR_ASSERT_UI_THREAD();
  Shutdown();
  const bool opened = device_.Open(path, true, true, true, false);
  opened_.store(opened);
  thread_.Start("sync", [this](std::stop_token stop) { Listen(stop); });
  return opened;
}

void EventListener::Close() {
  VANTOR_ASSERT_UI_THREAD();
  Shutdown();
}

void EventListener::Shutdown() {
  // The thread may be decoding a report with the device's input items: it ends first (the stop
  // request cuts its waiting read short), and only then is the interface released.
  thread_.Stop();
  opened_.store(false);
  device_.Close();
}

void EventListener::Listen(std::stop_token stop) {
  if (!opened_.load()) {
    SystemClock().SleepFor(kForever, stop);  // nothing to read until the page closes us
    return;
  }
  // A read waits without a time limit; the stop request ends it, leaving the interface to Close.
  std::stop_callback endRead(stop, [this] { device_.CancelIo(); });
  std::vector<uint8_t> report(std::max<size_t>(device_.Capabilities().inputReportByteLength, 1));
  while (!stop.stop_requested()) {
    uint32_t got = 0;
    if (!device_.ReadReport(static_cast<uint32_t>(report.size()), got, report.data(), kInfiniteTimeout)) {
      // Closed, or the device went away: the watcher reports that and the page closes us.
      SystemClock().SleepFor(kForever, stop);
      return;
    }
    const uint16_t usage = FirstPressedUsage(device_, report.data(), got);
    if (usage != 0) onUsage_(usage);
  }
}

}  // namespace vantor
