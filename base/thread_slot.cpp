#include "base/thread_slot.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "base/debug_trace.h"

namespace vantor {
namespace {
std::atomic<int> overdueThreads{0};
}

void SetCurrentThreadName(std::string_view name) {
  size_t length = std::min(name.size(), kMaxThreadNameLength);
  // Back off to the start of a character cut in two (UTF-8 continuation bytes are 10xxxxxx).
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  const std::string shortName(name.substr(0, length));
  pthread_setname_np(pthread_self(), shortName.c_str());
}

// One started thread: its stop source and whether its body has returned.
struct ThreadSlot::Run {
  std::stop_source stop;
  std::mutex mutex;
  std::condition_variable ended;
  bool finished = false;
  std::thread thread;
};

ThreadSlot::~ThreadSlot() { Stop(); }

void ThreadSlot::Start(std::string name, Body body) {
  Stop();
  name_ = std::move(name);
  auto run = std::make_shared<Run>();
  run->thread = std::thread([run, name = name_, body = std::move(body)] {
    SetCurrentThreadName(name);
    body(run->stop.get_token());
    {
      std::lock_guard lock(run->mutex);
      run->finished = true;
    }
    run->ended.notify_all();
  });
  run_ = std::move(run);
}

void ThreadSlot::RequestStop() {
  if (run_) run_->stop.request_stop();
}

bool ThreadSlot::WaitStopped(int64_t graceMs) {
  if (!run_) return true;
  std::shared_ptr<Run> run = std::move(run_);
  bool finished;
  {
    std::unique_lock lock(run->mutex);
    finished = run->ended.wait_for(lock, std::chrono::milliseconds(graceMs),
                                   [&] { return run->finished; });
  }
  if (finished) {
    run->thread.join();
    return true;
  }
  // The thread holds its own reference to the run, so it may end later without harm.
  ++overdueThreads;
  DebugTrace("worker thread \"" + name_ + "\" did not end within " + std::to_string(graceMs) +
             " ms of its stop request");
  run->thread.detach();
  return false;
}

bool ThreadSlot::Stop(int64_t graceMs) {
  RequestStop();
  return WaitStopped(graceMs);
}

bool ThreadSlot::Running() const {
  if (!run_) return false;
  std::lock_guard lock(run_->mutex);
  return !run_->finished;
}

int ThreadSlot::OverdueCount() { return overdueThreads.load(); }

}  // namespace vantor
