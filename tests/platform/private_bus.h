/*
 * Starts a forked dbus-daemon session bus for one test and gives plain sd-bus client connections
 * to it. PrivateBus reads the daemon's address and pid from its standard output and sends SIGTERM
 * to that pid when destroyed. Connect opens a started client connection on an address. FakeWatcher
 * connects, exports a single RegisterStatusNotifierItem method, takes the watcher's well-known
 * name and serves calls on its own thread. It keeps the most recently registered name under a
 * mutex, and Registered reads that name.
 */
#pragma once
// A private D-Bus session bus for one test, and plain client connections to it.

#include <signal.h>
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace vantor::bus_test {

class PrivateBus {
 public:
  PrivateBus() {
    // The daemon prints its address first and its pid second, so the two reads below depend on
    // that order; stderr is dropped.
    FILE* out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    // On failure the address stays empty and the pid stays 0, so Address() reports no bus and the
    // destructor signals nothing.
    if (out == nullptr) return;
    char line[512];
    // strcspn stops at the first newline, so the address is kept without its line end.
    if (fgets(line, sizeof line, out)) address_ = std::string(line, strcspn(line, "\n"));
    // atoi gives 0 for unreadable text, which the destructor treats as no daemon.
    if (fgets(line, sizeof line, out)) pid_ = atoi(line);
    pclose(out);
  }
  ~PrivateBus() {
    // Only a positive pid is signalled, since kill with 0 or a negative pid would reach a whole
    // process group.
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  // Copying is deleted so one daemon is signalled by exactly one owner.
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  // Empty when dbus-daemon could not be started.
  const std::string& Address() const { return address_; }

 private:
  std::string address_;
  int pid_ = 0;
};

// Returns a started connection that the caller must unref, or nullptr when creating or starting it
// fails; address and client-mode errors only show up at sd_bus_start.
inline sd_bus* Connect(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  sd_bus_set_address(bus, address.c_str());
  // Client mode makes the start perform the bus handshake, so the connection gets a unique name
  // and can request well-known names.
  sd_bus_set_bus_client(bus, 1);
  if (sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

// Plays the tray host's watcher: records the items that register.
class FakeWatcher {
 public:
  explicit FakeWatcher(const std::string& address) : bus_(Connect(address)) {
    // The table is static and shared by every instance; each instance reaches Register through the
    // this pointer passed as userdata below.
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", FakeWatcher::Register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", table, this);
    // Taking this name lets calls addressed to org.kde.StatusNotifierWatcher reach this
    // connection; flags 0 neither replaces nor queues.
    sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0);
    thread_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        // Pending messages are drained before waiting; sd_bus_wait takes microseconds.
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20000);  // 20 ms, so that the stop is seen
      }
    });
  }
  // The thread is stopped and joined before the bus is closed, so the loop never touches a freed
  // connection.
  ~FakeWatcher() {
    thread_.request_stop();
    thread_.join();
    sd_bus_flush_close_unref(bus_);
  }
  std::string Registered() {
    std::lock_guard lock(mutex_);
    return registered_;
  }

 private:
  // Each call overwrites the stored name, so Registered returns the latest registration; a name
  // that cannot be read is stored as an empty string.
  static int Register(sd_bus_message* m, void* userdata, sd_bus_error*) {
    const char* name = nullptr;
    sd_bus_message_read(m, "s", &name);
    auto* self = static_cast<FakeWatcher*>(userdata);
    {
      std::lock_guard lock(self->mutex_);
      self->registered_ = name ? name : "";
    }
    return sd_bus_reply_method_return(m, "");
  }
  sd_bus* bus_;
  std::mutex mutex_;
  std::string registered_;
  std::jthread thread_;
};

}  // namespace vantor::bus_test
