#pragma once
// Linux input key codes (KEY_* of linux/input-event-codes.h; X11 key codes are these + 8) and
// what a Windows low-level keyboard hook reports for the same physical key: the set-1 make
// code, whether it carries the 0xE0 prefix, and the virtual key of a US layout. The capture
// table of the key tables reads the first two.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantor {

struct WindowsKey {
  uint8_t scanCode;
  bool extended;
  uint16_t virtualKey;  // 0xFF: the layout gives the key none
};

struct LinuxKeyMapping {
  uint16_t linuxCode;
  WindowsKey key;
};

// Every key we translate; keys not listed produce no keyboard event.
std::span<const LinuxKeyMapping> LinuxKeyTable();

std::optional<WindowsKey> WindowsKeyFromLinux(uint16_t linuxCode);

// The Linux key code of a key's name as linux/input-event-codes.h spells it, with or without
// its "KEY_" and in any case ("a", "leftctrl", "KEY_KPENTER"); nothing for an unknown name.
std::optional<uint16_t> LinuxKeyCodeFromName(std::string_view name);

// X11 key codes are the kernel's key codes offset by 8.
inline constexpr uint16_t kX11KeycodeOffset = 8;

}  // namespace vantor
