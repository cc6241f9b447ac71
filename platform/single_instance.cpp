#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/debug_trace.h"
#include "platform/stop_wake.h"

namespace vantor {
namespace {

constexpr char kActivateRequest[] = "activate\n";

// Fills addr with path; false when the path does not fit a socket address.
bool SocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Asks the running instance to activate; it does not wait for an answer.
void RequestActivation(const std::string& socketPath) {
  sockaddr_un addr;
  if (!SocketAddress(socketPath, addr)) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
    [[maybe_unused]] ssize_t n = ::send(fd, kActivateRequest, sizeof kActivateRequest - 1, MSG_NOSIGNAL);
  } else {
    DebugTrace("single instance: cannot reach the running instance at " + socketPath + ": " +
               std::strerror(errno));
  }
  ::close(fd);
}

}  // namespace

std::string RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/";
  return "/tmp/";
}

SingleInstance::SingleInstance(std::string name, std::string folder)
    : lockPath_(folder + name + ".lock"), socketPath_(folder + name + ".sock") {}

SingleInstance::~SingleInstance() {
  listener_.Stop();
  if (primary_) ::unlink(socketPath_.c_str());
  if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

SingleInstance::Role SingleInstance::Acquire() {
  lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    DebugTrace("single instance: cannot open " + lockPath_ + ": " + std::strerror(errno));
    return Role::Primary;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
    primary_ = true;
    return Role::Primary;
  }
  if (errno != EWOULDBLOCK) {
    DebugTrace("single instance: cannot lock " + lockPath_ + ": " + std::strerror(errno));
    return Role::Primary;
  }
  RequestActivation(socketPath_);
  return Role::HandedOff;
}

SingleInstance::Hold SingleInstance::TryHold() {
  if (lockFd_ < 0) lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) {
    DebugTrace("single instance: cannot open " + lockPath_ + ": " + std::strerror(errno));
    return Hold::Unavailable;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return Hold::Held;
  if (errno == EWOULDBLOCK) return Hold::HeldByOther;
  DebugTrace("single instance: cannot lock " + lockPath_ + ": " + std::strerror(errno));
  return Hold::Unavailable;
}

bool SingleInstance::ProgramListening() const {
  // Only the socket file is looked at: connecting would make the program wait for a request.
  struct stat info {};
  return ::stat(socketPath_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

void SingleInstance::Listen(std::function<void()> onActivate) {
  if (!primary_) return;
  sockaddr_un addr;
  if (!SocketAddress(socketPath_, addr)) {
    DebugTrace("single instance: socket path too long: " + socketPath_);
    return;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  ::unlink(socketPath_.c_str());  // left by an instance that did not end cleanly; we hold the lock
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
    DebugTrace("single instance: cannot listen on " + socketPath_ + ": " + std::strerror(errno));
    ::close(fd);
    return;
  }
  listener_.Start("single instance", [this, fd, onActivate = std::move(onActivate)](std::stop_token stop) {
    Serve(stop, fd, onActivate);
    ::close(fd);
  });
}

void SingleInstance::Serve(std::stop_token stop, int listener, const std::function<void()>& onActivate) {
  const StopWakeFd waker(stop);
  if (!waker.Valid()) return;
  const int wake = waker.Fd();
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents != 0) break;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A short request from a process just started; wait for it briefly, never for long.
    char request[sizeof kActivateRequest] = {};
    pollfd in = {client, POLLIN, 0};
    if (::poll(&in, 1, 500) > 0) {
      const ssize_t n = ::recv(client, request, sizeof request - 1, 0);
      if (n > 0 && std::strncmp(request, kActivateRequest, sizeof kActivateRequest - 1) == 0) {
        onActivate();
      }
    }
    ::close(client);
  }
}

}  // namespace vantor
