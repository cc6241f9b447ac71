#include "transport/hid_backend.h"

#include <mutex>
#include <thread>

#include "base/clock.h"
#include "base/thread_slot.h"

namespace vantor {

namespace {

// The monitors of several backends as one. The caller waits on the first; a helper thread per
// other monitor waits on it and, when it reports, cuts the caller's wait short through the stop
// token every monitor honours.
class JoinedMonitor final : public HidChangeMonitor {
 public:
  explicit JoinedMonitor(std::vector<std::unique_ptr<HidChangeMonitor>> monitors)
      : monitors_(std::move(monitors)) {
    for (size_t i = 1; i < monitors_.size(); ++i) {
      helpers_.emplace_back([this, monitor = monitors_[i].get()](std::stop_token stop) {
        SetCurrentThreadName("hid monitor");
        Watch(*monitor, stop);
      });
    }
  }

  Result Wait(int64_t deadlineMs, std::stop_token stop) override {
    std::stop_source cut;
    {
      std::lock_guard lock(mutex_);
      if (failed_) return Result::Failed;
      if (changed_) {
        changed_ = false;
        return Result::Changed;
      }
      waiting_ = cut;
    }
    Result result;
    {
      std::stop_callback forward(stop, [&cut] { cut.request_stop(); });
      result = monitors_.front()->Wait(deadlineMs, cut.get_token());
    }
    std::lock_guard lock(mutex_);
    waiting_ = std::stop_source(std::nostopstate);
    if (result == Result::Failed) failed_ = true;
    if (failed_) return Result::Failed;
    if (result == Result::Changed || changed_) {
      changed_ = false;
      return Result::Changed;
    }
    if (stop.stop_requested()) return Result::Stopped;
    return result;
  }

 private:
  void Watch(HidChangeMonitor& monitor, std::stop_token stop) {
    for (;;) {
      const Result result = monitor.Wait(kForever, stop);
      if (result == Result::Stopped || stop.stop_requested()) return;
      std::lock_guard lock(mutex_);
      (result == Result::Failed ? failed_ : changed_) = true;
      if (waiting_.stop_possible()) waiting_.request_stop();
      if (result == Result::Failed) return;
    }
  }

  const std::vector<std::unique_ptr<HidChangeMonitor>> monitors_;
  std::mutex mutex_;
  bool changed_ = false;  // reported by a helper, not yet returned
  bool failed_ = false;
  std::stop_source waiting_{std::nostopstate};  // the caller's wait while it runs
  std::vector<std::jthread> helpers_;           // last: stopped and joined before the rest goes
};

}  // namespace

std::unique_ptr<HidChangeMonitor> HidBackend::MonitorChanges(Clock&) { return nullptr; }

void HidBackendSet::Add(std::shared_ptr<HidBackend> backend) {
  backends_.push_back(std::move(backend));
}

bool HidBackendSet::Enumerate(std::vector<std::string>& paths) {
  bool ok = true;
  for (const auto& backend : backends_) ok = backend->Enumerate(paths) && ok;
  return ok;
}

bool HidBackendSet::OwnsPath(std::string_view path) const { return Owner(path) != nullptr; }

std::shared_ptr<HidConnection> HidBackendSet::Open(std::string_view path, const HidAccess& access,
                                                   std::string* error) {
  HidBackend* owner = Owner(path);
  if (owner == nullptr) {
    if (error != nullptr) *error = "no HID backend serves " + std::string(path);
    return nullptr;
  }
  return owner->Open(path, access, error);
}

bool HidBackendSet::IsPresent(std::string_view path) {
  HidBackend* owner = Owner(path);
  return owner != nullptr && owner->IsPresent(path);
}

std::unique_ptr<HidChangeMonitor> HidBackendSet::MonitorChanges(Clock& clock) {
  std::vector<std::unique_ptr<HidChangeMonitor>> monitors;
  for (const auto& backend : backends_) {
    // A backend that cannot tell would go unwatched: the whole set is listed on a pace then.
    auto monitor = backend->MonitorChanges(clock);
    if (!monitor) return nullptr;
    monitors.push_back(std::move(monitor));
  }
  if (monitors.empty()) return nullptr;
  if (monitors.size() == 1) return std::move(monitors.front());
  return std::make_unique<JoinedMonitor>(std::move(monitors));
}

HidBackend* HidBackendSet::Owner(std::string_view path) const {
  for (const auto& backend : backends_) {
    if (backend->OwnsPath(path)) return backend.get();
  }
  return nullptr;
}

}  // namespace vantor
