#pragma once
// The seam between HidDevice and the operating system: a backend enumerates interfaces and
// opens them; a connection reads and writes raw reports as Linux hidraw does (report ID first
// when the interface numbers its reports, data only when it does not; writes always start with
// the report ID, 0 when unnumbered). hidraw lives in platform/, the virtual devices in sim/.

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "transport/hid_types.h"

namespace vantor {

class Clock;  // base/clock.h

inline constexpr int kInfiniteTimeout = -1;

enum class HidIoStatus {
  Ok,
  TimedOut,
  Cancelled,  // Cancel() was called on the connection
  Gone,       // the device was removed
  Error,
};

struct HidAccess {
  bool read = true;
  bool write = false;
  bool overlapped = true;
  bool exclusive = false;
};

class HidConnection {
 public:
  virtual ~HidConnection() = default;
  virtual HidAttributes Attributes() const = 0;
  // The report descriptor of the whole interface (all of its top-level collections).
  virtual const std::vector<uint8_t>& ReportDescriptor() const = 0;
  // Waits up to timeoutMs (kInfiniteTimeout: no limit) for one input report. Every connection of
  // an interface sees every input report that arrives while it is open.
  virtual HidIoStatus Read(std::vector<uint8_t>& report, int timeoutMs) = 0;
  virtual HidIoStatus Write(std::span<const uint8_t> report, int timeoutMs) = 0;
  // Ends a waiting Read or Write at once and makes every later one fail with Cancelled.
  // Callable from any thread.
  virtual void Cancel() = 0;
};

// Tells a watcher when interfaces may have been added or removed, so that it lists them only
// then. One thread waits on a monitor at a time.
class HidChangeMonitor {
 public:
  enum class Result {
    Changed,   // something may have changed since the last Changed (or since the monitor was made)
    TimedOut,  // the deadline came first
    Stopped,   // stop was requested
    Failed,    // the monitor can tell nothing more; every later wait fails too
  };
  virtual ~HidChangeMonitor() = default;
  // Waits for one of the above. deadlineMs is on the monitor's clock (kForever: none); a monitor
  // that waits on the kernel counts the time left as real time.
  virtual Result Wait(int64_t deadlineMs, std::stop_token stop) = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // Appends the path of every present top-level collection. False when the list cannot be had.
  virtual bool Enumerate(std::vector<std::string>& paths) = 0;
  virtual bool OwnsPath(std::string_view path) const = 0;
  // Opens the interface of path; null on failure, with a one-line reason in error when given.
  virtual std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                              std::string* error = nullptr) = 0;
  // Whether the interface of path is still there and is the same device.
  virtual bool IsPresent(std::string_view path) = 0;
  // A monitor of this backend's interfaces that reports every change from now on, waiting on
  // clock (which must outlive it); null when the backend cannot tell, and its user lists the
  // interfaces on a fixed pace instead.
  virtual std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock);
};

// Several backends seen as one: enumeration concatenates them in the order added, a path goes
// to the first backend that owns it. Changes are monitored only when every backend can monitor
// its own; the first backend's monitor is waited on by the caller, each other one by a helper
// thread that cuts that wait short.
class HidBackendSet final : public HidBackend {
 public:
  void Add(std::shared_ptr<HidBackend> backend);
  bool Enumerate(std::vector<std::string>& paths) override;
  bool OwnsPath(std::string_view path) const override;
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error = nullptr) override;
  bool IsPresent(std::string_view path) override;
  std::unique_ptr<HidChangeMonitor> MonitorChanges(Clock& clock) override;

 private:
  HidBackend* Owner(std::string_view path) const;
  std::vector<std::shared_ptr<HidBackend>> backends_;
};

}  // namespace vantor
