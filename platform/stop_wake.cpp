#include "platform/stop_wake.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace vantor {

void StopWakeFd::Wake::operator()() const noexcept {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
}

StopWakeFd::StopWakeFd(std::stop_token stop) : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ >= 0) onStop_.emplace(std::move(stop), Wake{fd_});
}

StopWakeFd::~StopWakeFd() {
  onStop_.reset();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vantor
