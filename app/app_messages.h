#pragma once
// The program's registered window messages (numbers given by name, the same in every process
// that registers the same name) and the process-wide main window handle the workers post to.

#include <cstdint>

#include "base/message_loop.h"

namespace vantor {

// Private messages of the main window. Numbers are fixed: other processes and stored habits
// rely on them.
inline constexpr uint32_t WM_TRAY_NOTIFY = 0x0401;
inline constexpr uint32_t UWM_HOOK_CONTROL = 0x041E;
inline constexpr uint32_t WM_IGNORED_04C8 = 0x04C8;
inline constexpr uint32_t WM_SHOW_SETTING_PROGRESS = 0x0C00;
inline constexpr uint32_t WM_IGNORED_0C0D = 0x0C0D;
inline constexpr uint32_t WM_LANGUAGE_CHANGED = 0x0C11;
inline constexpr uint32_t WM_DEVICE_ARRIVED = 0x0C12;
inline constexpr uint32_t WM_DEVICE_REMOVED = 0x0C13;
inline constexpr uint32_t WM_OPEN_SETTINGS = 0x0C15;
inline constexpr uint32_t WM_UPDATES_DONE = 0x0C16;
// Sent by device pages, left to default processing by the main window.
inline constexpr uint32_t WM_DEVICE_SETTINGS_REREAD = 0x0D00;  // wParam: active profile index
inline constexpr uint32_t WM_DEVICE_STATUS_READ = 0x0D01;      // wParam: status byte 4

struct AppMessages {
  uint32_t activateInstance = 0;    // a second start asks the running one to come to the front
  uint32_t setWndRelay = 0;         // relayed to the settings window
  uint32_t lightStatusChanged = 0;  // this program switched the lights on or off
  uint32_t lightStatusSet = 0;      // another program asks to switch them
  uint32_t worktoolQuery = 0;       // the service tool asks for the device list
};

AppMessages& RegisteredMessages();
// Registers activateInstance under the application name; false when no number was given.
bool RegisterActivateMessage();
// Registers the other four, in their fixed order.
void RegisterWindowRelayMessages();

// The main window, for threads that post to it.
WindowHandle MainWindowHandle();
void SetMainWindowHandle(WindowHandle window);

}  // namespace vantor
