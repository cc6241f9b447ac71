#pragma once
// A descriptor that a worker polls beside its own so that a stop request ends the wait at once:
// an eventfd made readable by the stop token's callback. The callback is removed before the
// descriptor closes, so a late stop request never writes to a closed (or reused) descriptor.

#include <optional>
#include <stop_token>

namespace vantor {

class StopWakeFd {
 public:
  explicit StopWakeFd(std::stop_token stop);
  ~StopWakeFd();
  StopWakeFd(const StopWakeFd&) = delete;
  StopWakeFd& operator=(const StopWakeFd&) = delete;

  // False when no eventfd could be made (errno says why); the worker cannot wait then.
  bool Valid() const { return fd_ >= 0; }
  // Readable once a stop was requested.
  int Fd() const { return fd_; }

 private:
  struct Wake {
    int fd;
    void operator()() const noexcept;
  };
  int fd_;
  std::optional<std::stop_callback<Wake>> onStop_;
};

}  // namespace vantor
