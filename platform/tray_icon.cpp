#include "platform/tray_icon.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/debug_trace.h"
#include "platform/stop_wake.h"

namespace vantor {
namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// No D-Bus menu: hosts then ask for the context menu, which the program draws itself.
constexpr const char* kNoMenuPath = "/NO_DBUSMENU";

std::atomic<int> itemCounter{0};

TrayIcon* Self(void* userdata) { return static_cast<TrayIcon*>(userdata); }

}  // namespace

struct TrayIcon::Bus {
  sd_bus* bus = nullptr;
  sd_bus_slot* slot = nullptr;
  ~Bus() {
    sd_bus_slot_unref(slot);
    sd_bus_flush_close_unref(bus);
  }
};

// The item's properties and methods. Each handler runs on the icon's bus thread.
struct TrayItemVtable {
  static int Text(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                  void* userdata, sd_bus_error*) {
    TrayIcon* self = Self(userdata);
    const std::string name = property;
    if (name == "Category") return sd_bus_message_append(reply, "s", "Hardware");
    if (name == "Id") return sd_bus_message_append(reply, "s", "vantor-t518");
    if (name == "Title") return sd_bus_message_append(reply, "s", self->tooltip_.c_str());
    if (name == "Status") return sd_bus_message_append(reply, "s", "Active");
    if (name == "IconName") return sd_bus_message_append(reply, "s", self->iconName_.c_str());
    return sd_bus_message_append(reply, "s", "");
  }

  static int ToolTip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                     void* userdata, sd_bus_error*) {
    TrayIcon* self = Self(userdata);
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", self->iconName_.c_str());
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_message_append(reply, "ss", self->tooltip_.c_str(), "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
  }

  static int IsMenu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                    sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
  }

  static int MenuPath(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                      sd_bus_error*) {
    return sd_bus_message_append(reply, "o", kNoMenuPath);
  }

  static int Click(sd_bus_message* message, void* userdata, uint32_t mouseMessage) {
    int32_t x = 0, y = 0;
    const int r = sd_bus_message_read(message, "ii", &x, &y);
    if (r < 0) return r;
    Self(userdata)->Clicked(mouseMessage, x, y);
    return sd_bus_reply_method_return(message, "");
  }
  static int Activate(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return Click(m, userdata, WM_LBUTTONUP);
  }
  static int ContextMenu(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return Click(m, userdata, WM_RBUTTONUP);
  }
  static int Scroll(sd_bus_message* m, void*, sd_bus_error*) {
    return sd_bus_reply_method_return(m, "");
  }

  static const sd_bus_vtable kTable[];
};

const sd_bus_vtable TrayItemVtable::kTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", TrayItemVtable::Text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", TrayItemVtable::Text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", TrayItemVtable::Text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", TrayItemVtable::Text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", TrayItemVtable::Text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", TrayItemVtable::ToolTip, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ItemIsMenu", "b", TrayItemVtable::IsMenu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", TrayItemVtable::MenuPath, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", TrayItemVtable::Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", TrayItemVtable::Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", TrayItemVtable::ContextMenu, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", TrayItemVtable::Scroll, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

TrayIcon::TrayIcon(MessageLoop& loop, WindowHandle window, uint32_t callbackMessage)
    : loop_(loop), window_(window), callbackMessage_(callbackMessage) {}

TrayIcon::~TrayIcon() { Delete(); }

void TrayIcon::Clicked(uint32_t mouseMessage, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  loop_.Post(window_, callbackMessage_, 0, static_cast<LParam>(mouseMessage));
}

bool TrayIcon::Create(const std::string& tooltip, const std::string& iconName,
                      const std::string& busAddress) {
  Delete();
  tooltip_ = tooltip;
  iconName_ = iconName;
  auto bus = std::make_unique<Bus>();
  auto fail = [&](const char* what, int r) {
    DebugTrace(std::string("tray icon: ") + what + ": " + std::strerror(-r));
    return false;
  };
  int r;
  if (busAddress.empty()) {
    r = sd_bus_open_user(&bus->bus);
  } else {
    r = sd_bus_new(&bus->bus);
    if (r >= 0) r = sd_bus_set_address(bus->bus, busAddress.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(bus->bus, 1);
    if (r >= 0) r = sd_bus_start(bus->bus);
  }
  if (r < 0) return fail("no session bus", r);

  serviceName_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" +
                 std::to_string(++itemCounter);
  r = sd_bus_add_object_vtable(bus->bus, &bus->slot, kItemPath, kItemInterface,
                               TrayItemVtable::kTable, this);
  if (r < 0) return fail("cannot publish the item", r);
  r = sd_bus_request_name(bus->bus, serviceName_.c_str(), 0);
  if (r < 0) return fail("cannot take a bus name", r);

  sd_bus_error error = SD_BUS_ERROR_NULL;
  r = sd_bus_call_method(bus->bus, kWatcherService, kWatcherPath, kWatcherService,
                         "RegisterStatusNotifierItem", &error, nullptr, "s", serviceName_.c_str());
  if (r < 0) {
    DebugTrace(std::string("tray icon: no tray host on the bus: ") +
               (error.message ? error.message : std::strerror(-r)));
    sd_bus_error_free(&error);
    return false;
  }
  bus_ = std::move(bus);
  running_ = true;
  sd_bus* raw = bus_->bus;
  thread_.Start("tray icon", [raw](std::stop_token stop) {
    const StopWakeFd waker(stop);
    if (!waker.Valid()) return;
    const int wake = waker.Fd();
    while (!stop.stop_requested()) {
      const int processed = sd_bus_process(raw, nullptr);
      if (processed < 0) break;  // the bus went away
      if (processed > 0) continue;
      uint64_t usec = UINT64_MAX;
      sd_bus_get_timeout(raw, &usec);
      int timeoutMs = -1;
      if (usec != UINT64_MAX) {
        struct timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t nowUsec = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
        timeoutMs = usec > nowUsec ? static_cast<int>((usec - nowUsec + 999) / 1000) : 0;
      }
      pollfd fds[2] = {{sd_bus_get_fd(raw), static_cast<short>(sd_bus_get_events(raw)), 0},
                       {wake, POLLIN, 0}};
      if (poll(fds, 2, timeoutMs) < 0 && errno != EINTR) break;
    }
  });
  return true;
}

void TrayIcon::Delete() {
  thread_.Stop();
  bus_.reset();
  running_ = false;
}

}  // namespace vantor
