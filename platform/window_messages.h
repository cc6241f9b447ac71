#pragma once
// Window message numbers: the standard ones the program uses and the program's private ones.
// Numbers are fixed: other processes and stored habits rely on them.

#include <cstdint>

namespace vantor {

// Standard messages.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
inline constexpr uint32_t WM_POWERBROADCAST = 0x0218;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEHOVER = 0x02A1;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_USER = 0x0400;

// WM_POWERBROADCAST events.
inline constexpr uintptr_t PBT_APMSUSPEND = 0x0004;
inline constexpr uintptr_t PBT_APMRESUMEAUTOMATIC = 0x0012;

// Private messages of the main window.
inline constexpr uint32_t WM_TRAY_NOTIFY = 0x0401;
inline constexpr uint32_t UWM_HOOK_CONTROL = 0x041E;
inline constexpr uint32_t WM_MENU_CLICK = 0x0479;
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

// Registered message numbers start here.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

}  // namespace vantor
