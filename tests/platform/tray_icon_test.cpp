/*
 * Tests TrayIcon over a private bus. With FakeWatcher acting as host, the icon registers its
 * service name and exposes its Title, and Activate and ContextMenu calls become tray messages
 * posted to a MessageLoop target together with the pointer position. Without a watcher, or with an
 * unreachable address, Create fails. The fixture skips each test when no daemon could be started.
 */
#include "platform/tray_icon.h"

#include <gtest/gtest.h>

#include "tests/platform/private_bus.h"

namespace vantor {
namespace {

// Any private message number serves: the icon only posts what its owner gives it.
constexpr uint32_t kTrayMessage = WM_USER + 1;

using bus_test::Connect;
using bus_test::FakeWatcher;
using bus_test::PrivateBus;

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (bus.Address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // The target records the lparam of each tray message, which carries the click kind checked
    // below.
    window = loop.AddTarget([this](uint32_t m, WParam, LParam l, bool&) -> LResult {
      if (m == kTrayMessage) clicks.push_back(static_cast<uint32_t>(l));
      return 0;
    });
  }
  PrivateBus bus;
  MessageLoop loop;
  WindowHandle window = kNoWindow;
  std::vector<uint32_t> clicks;
};

TEST_F(TrayIconTest, RegistersWithTheHostAndTurnsClicksIntoCallbackMessages) {
  // The watcher must exist before Create, since Create fails when nobody hosts a tray.
  FakeWatcher watcher(bus.Address());
  TrayIcon icon(loop, window, kTrayMessage);
  ASSERT_TRUE(icon.Create("VANTOR T518 DRIVER GAMING MOUSE", "input-mouse", bus.Address()));
  EXPECT_EQ(watcher.Registered(), icon.ServiceName());

  // A separate connection plays the host that reads properties and calls the icon.
  sd_bus* host = Connect(bus.Address());
  ASSERT_NE(host, nullptr);
  char* title = nullptr;
  ASSERT_GE(sd_bus_get_property_string(host, icon.ServiceName().c_str(), "/StatusNotifierItem",
                                       "org.kde.StatusNotifierItem", "Title", nullptr, &title), 0);
  EXPECT_STREQ(title, "VANTOR T518 DRIVER GAMING MOUSE");
  free(title);
  // Activate must arrive as WM_LBUTTONUP and ContextMenu as WM_RBUTTONUP, in that order, and the
  // coordinates 640, 1060 must come back from LastPointer.
  for (const char* method : {"Activate", "ContextMenu"}) {
    ASSERT_GE(sd_bus_call_method(host, icon.ServiceName().c_str(), "/StatusNotifierItem",
                                 "org.kde.StatusNotifierItem", method, nullptr, nullptr, "ii", 640, 1060), 0)
        << method;
  }
  sd_bus_flush_close_unref(host);
  // RunUntil pumps the loop for up to 5000 ms until both posted messages have been handled.
  ASSERT_TRUE(loop.RunUntil([&] { return clicks.size() == 2; }, 5000));
  EXPECT_EQ(clicks, (std::vector<uint32_t>{WM_LBUTTONUP, WM_RBUTTONUP}));
  EXPECT_EQ(icon.LastPointer(), std::make_pair(640, 1060));
  icon.Delete();
  EXPECT_FALSE(icon.Exists());
}

TEST_F(TrayIconTest, WithoutAHostOrABusThereIsNoIcon) {
  TrayIcon icon(loop, window, kTrayMessage);
  EXPECT_FALSE(icon.Create("tip", "input-mouse", bus.Address()));  // nobody hosts a tray
  EXPECT_FALSE(icon.Exists());
  EXPECT_FALSE(icon.Create("tip", "input-mouse", "unix:path=/nonexistent/bus"));
}

}  // namespace
}  // namespace vantor
