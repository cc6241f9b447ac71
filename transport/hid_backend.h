#pragma once
// The seam between HidDevice and the operating system: a backend enumerates interfaces and
// opens them; a connection reads and writes raw reports as Linux hidraw does (report ID first
// when the interface numbers its reports, data only when it does not; writes always start with
// the report ID, 0 when unnumbered). hidraw lives in platform/, the virtual devices in sim/.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "transport/hid_types.h"

namespace vantor {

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
};

// Several backends seen as one: enumeration concatenates them in the order added, a path goes
// to the first backend that owns it.
class HidBackendSet final : public HidBackend {
 public:
  void Add(std::shared_ptr<HidBackend> backend);
  bool Enumerate(std::vector<std::string>& paths) override;
  bool OwnsPath(std::string_view path) const override;
  std::shared_ptr<HidConnection> Open(std::string_view path, const HidAccess& access,
                                      std::string* error = nullptr) override;
  bool IsPresent(std::string_view path) override;

 private:
  HidBackend* Owner(std::string_view path) const;
  std::vector<std::shared_ptr<HidBackend>> backends_;
};

}  // namespace vantor
