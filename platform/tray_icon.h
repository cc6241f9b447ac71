#pragma once
// The tray icon as a StatusNotifierItem on the session bus. A click on the icon reaches the owner
// window as its callback message with lParam = WM_LBUTTONUP, a right click (the host's context
// menu request) as WM_RBUTTONUP; the program then shows its own menu at the pointer. Without a
// session bus or a tray host there is no icon, and Create says so.

#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "base/message_loop.h"
#include "base/thread_slot.h"

namespace vantor {

struct TrayItemVtable;

inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;

class TrayIcon {
 public:
  TrayIcon(MessageLoop& loop, WindowHandle window, uint32_t callbackMessage);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Puts the icon up: registers the item with the tray host on the bus at busAddress (empty: the
  // user's session bus). False, with the reason on the debug trace, when there is no bus or no
  // host; the program then runs without a tray.
  bool Create(const std::string& tooltip, const std::string& iconName,
              const std::string& busAddress = "");
  void Delete();
  bool Exists() const { return running_.load(); }

  // Where the host last said the pointer was (screen coordinates), for placing the menu.
  std::pair<int, int> LastPointer() const { return {pointerX_.load(), pointerY_.load()}; }

  // The bus name under which the item is registered (empty before Create).
  const std::string& ServiceName() const { return serviceName_; }

 private:
  friend struct TrayItemVtable;
  struct Bus;
  void Clicked(uint32_t mouseMessage, int x, int y);

  MessageLoop& loop_;
  const WindowHandle window_;
  const uint32_t callbackMessage_;
  std::string tooltip_;
  std::string iconName_;
  std::string serviceName_;
  std::atomic<int> pointerX_{0};
  std::atomic<int> pointerY_{0};
  std::atomic<bool> running_{false};
  std::unique_ptr<Bus> bus_;
  ThreadSlot thread_;
};

}  // namespace vantor
