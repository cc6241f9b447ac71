#include "platform/tray_icon.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "tests/platform/private_bus.h"

namespace vantor {
namespace {

using bus_test::Connect;
using bus_test::PrivateBus;

// Plays the tray host's watcher: records the items that register.
class FakeWatcher {
 public:
  explicit FakeWatcher(const std::string& address) : bus_(Connect(address)) {
    static const sd_bus_vtable table[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", FakeWatcher::Register, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", table, this);
    sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0);
    thread_ = std::jthread([this](std::stop_token stop) {
      while (!stop.stop_requested()) {
        if (sd_bus_process(bus_, nullptr) > 0) continue;
        sd_bus_wait(bus_, 20000);  // 20 ms, so that the stop is seen
      }
    });
  }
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

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    window = loop.AddTarget([this](uint32_t m, WParam, LParam l, bool&) -> LResult {
      if (m == WM_TRAY_NOTIFY) clicks.push_back(static_cast<uint32_t>(l));
      return 0;
    });
  }
  PrivateBus bus;
  MessageLoop loop;
  WindowHandle window = kNoWindow;
  std::vector<uint32_t> clicks;
};

TEST_F(TrayIconTest, RegistersWithTheHostAndTurnsClicksIntoCallbackMessages) {
  FakeWatcher watcher(bus.Address());
  TrayIcon icon(loop, window, WM_TRAY_NOTIFY);
  ASSERT_TRUE(icon.Create("VANTOR T518 DRIVER GAMING MOUSE", "input-mouse", bus.Address()));
  EXPECT_EQ(watcher.Registered(), icon.ServiceName());

  sd_bus* host = Connect(bus.Address());
  ASSERT_NE(host, nullptr);
  char* title = nullptr;
  ASSERT_GE(sd_bus_get_property_string(host, icon.ServiceName().c_str(), "/StatusNotifierItem",
                                       "org.kde.StatusNotifierItem", "Title", nullptr, &title), 0);
  EXPECT_STREQ(title, "VANTOR T518 DRIVER GAMING MOUSE");
  free(title);
  for (const char* method : {"Activate", "ContextMenu"}) {
    ASSERT_GE(sd_bus_call_method(host, icon.ServiceName().c_str(), "/StatusNotifierItem",
                                 "org.kde.StatusNotifierItem", method, nullptr, nullptr, "ii", 640, 1060), 0)
        << method;
  }
  sd_bus_flush_close_unref(host);
  ASSERT_TRUE(loop.RunUntil([&] { return clicks.size() == 2; }, 5000));
  EXPECT_EQ(clicks, (std::vector<uint32_t>{WM_LBUTTONUP, WM_RBUTTONUP}));
  EXPECT_EQ(icon.LastPointer(), std::make_pair(640, 1060));
  icon.Delete();
  EXPECT_FALSE(icon.Exists());
}

TEST_F(TrayIconTest, WithoutAHostOrABusThereIsNoIcon) {
  TrayIcon icon(loop, window, WM_TRAY_NOTIFY);
  EXPECT_FALSE(icon.Create("tip", "input-mouse", bus.Address()));  // nobody hosts a tray
  EXPECT_FALSE(icon.Exists());
  EXPECT_FALSE(icon.Create("tip", "input-mouse", "unix:path=/nonexistent/bus"));
}

}  // namespace
}  // namespace vantor
