#pragma once
// Standard window message numbers of the message loop and the windows built on it. The program's
// private messages live with the program (app/app_messages.h), the toolkit's with the toolkit.

#include <cstdint>

namespace vantor {

// Standard messages.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
// The session ends (wParam non-zero): the program is asked to end.
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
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

// Registered message numbers start here.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

}  // namespace vantor
