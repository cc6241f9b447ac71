#pragma once
// What the input hooks hand to their target window: the keyboard and mouse message numbers and
// the two records that lParam points at, laid out as the Windows hooks lay them out
// (KBDLLHOOKSTRUCT, and MOUSEHOOKSTRUCTEX in its 32-bit form with the mouse data at offset 20),
// so that the capture code reads the same fields it would read there.

#include <cstddef>
#include <cstdint>

namespace vantor {

// The Windows names, in a namespace of their own: the UI toolkit declares some of them too.
namespace input {

// Keyboard messages (wParam of a keyboard hook message).
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;

// Mouse messages (wParam of a mouse hook message).
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
inline constexpr uint32_t WM_XBUTTONUP = 0x020C;

// Extra button numbers, in the high word of the mouse data.
inline constexpr uint16_t XBUTTON1 = 1;  // back
inline constexpr uint16_t XBUTTON2 = 2;  // forward
// One wheel notch, in the high word of the mouse data (signed; away from the user is positive).
inline constexpr int16_t WHEEL_DELTA = 120;

// Bits of KeyboardHookRecord::flags.
inline constexpr uint32_t LLKHF_EXTENDED = 0x01;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
inline constexpr uint32_t LLKHF_UP = 0x80;

// Virtual keys the hook itself looks at: these pass while capture withholds every other key.
inline constexpr uint32_t VK_CAPITAL = 0x14;
inline constexpr uint32_t VK_NUMLOCK = 0x90;
inline constexpr uint32_t VK_SCROLL = 0x91;

}  // namespace input

// lParam of a keyboard hook message.
struct KeyboardHookRecord {
  uint32_t vkCode;
  uint32_t scanCode;  // set-1 make code without the 0xE0 prefix
  uint32_t flags;     // input::LLKHF_*
  uint32_t time;      // milliseconds
  uintptr_t extraInfo;
};

// lParam of a mouse hook message.
struct MouseHookRecord {
  int32_t x;  // cursor position, screen coordinates
  int32_t y;
  uint32_t window;
  uint32_t hitTestCode;
  uint32_t extraInfo;
  uint32_t mouseData;  // high word: input::XBUTTON1/XBUTTON2, or the wheel delta
};
static_assert(offsetof(MouseHookRecord, mouseData) == 20, "the capture code reads offset 20");

inline constexpr uint16_t HighWord(uint32_t value) { return static_cast<uint16_t>(value >> 16); }

}  // namespace vantor
