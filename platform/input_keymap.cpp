#include "platform/input_keymap.h"

#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vantor {
namespace {

// For the keys of the classic XT block the kernel's key code is the set-1 make code itself;
// listing every key anyway keeps the exceptions visible (Num Lock and right Shift come marked
// extended from the Windows hook, Pause comes as 0x45 without the prefix).
constexpr LinuxKeyMapping kKeys[] = {
    {KEY_ESC, {0x01, false, 0x1B}},
    {KEY_1, {0x02, false, 0x31}},
    {KEY_2, {0x03, false, 0x32}},
    {KEY_3, {0x04, false, 0x33}},
    {KEY_4, {0x05, false, 0x34}},
    {KEY_5, {0x06, false, 0x35}},
    {KEY_6, {0x07, false, 0x36}},
    {KEY_7, {0x08, false, 0x37}},
    {KEY_8, {0x09, false, 0x38}},
    {KEY_9, {0x0A, false, 0x39}},
    {KEY_0, {0x0B, false, 0x30}},
    {KEY_MINUS, {0x0C, false, 0xBD}},
    {KEY_EQUAL, {0x0D, false, 0xBB}},
    {KEY_BACKSPACE, {0x0E, false, 0x08}},
    {KEY_TAB, {0x0F, false, 0x09}},
    {KEY_Q, {0x10, false, 0x51}},
    {KEY_W, {0x11, false, 0x57}},
    {KEY_E, {0x12, false, 0x45}},
    {KEY_R, {0x13, false, 0x52}},
    {KEY_T, {0x14, false, 0x54}},
    {KEY_Y, {0x15, false, 0x59}},
    {KEY_U, {0x16, false, 0x55}},
    {KEY_I, {0x17, false, 0x49}},
    {KEY_O, {0x18, false, 0x4F}},
    {KEY_P, {0x19, false, 0x50}},
    {KEY_LEFTBRACE, {0x1A, false, 0xDB}},
    {KEY_RIGHTBRACE, {0x1B, false, 0xDD}},
    {KEY_ENTER, {0x1C, false, 0x0D}},
    {KEY_LEFTCTRL, {0x1D, false, 0xA2}},
    {KEY_A, {0x1E, false, 0x41}},
    {KEY_S, {0x1F, false, 0x53}},
    {KEY_D, {0x20, false, 0x44}},
    {KEY_F, {0x21, false, 0x46}},
    {KEY_G, {0x22, false, 0x47}},
    {KEY_H, {0x23, false, 0x48}},
    {KEY_J, {0x24, false, 0x4A}},
    {KEY_K, {0x25, false, 0x4B}},
    {KEY_L, {0x26, false, 0x4C}},
    {KEY_SEMICOLON, {0x27, false, 0xBA}},
    {KEY_APOSTROPHE, {0x28, false, 0xDE}},
    {KEY_GRAVE, {0x29, false, 0xC0}},
    {KEY_LEFTSHIFT, {0x2A, false, 0xA0}},
    {KEY_BACKSLASH, {0x2B, false, 0xDC}},
    {KEY_Z, {0x2C, false, 0x5A}},
    {KEY_X, {0x2D, false, 0x58}},
    {KEY_C, {0x2E, false, 0x43}},
    {KEY_V, {0x2F, false, 0x56}},
    {KEY_B, {0x30, false, 0x42}},
    {KEY_N, {0x31, false, 0x4E}},
    {KEY_M, {0x32, false, 0x4D}},
    {KEY_COMMA, {0x33, false, 0xBC}},
    {KEY_DOT, {0x34, false, 0xBE}},
    {KEY_SLASH, {0x35, false, 0xBF}},
    {KEY_RIGHTSHIFT, {0x36, true, 0xA1}},
    {KEY_KPASTERISK, {0x37, false, 0x6A}},
    {KEY_LEFTALT, {0x38, false, 0xA4}},
    {KEY_SPACE, {0x39, false, 0x20}},
    {KEY_CAPSLOCK, {0x3A, false, 0x14}},
    {KEY_F1, {0x3B, false, 0x70}},
    {KEY_F2, {0x3C, false, 0x71}},
    {KEY_F3, {0x3D, false, 0x72}},
    {KEY_F4, {0x3E, false, 0x73}},
    {KEY_F5, {0x3F, false, 0x74}},
    {KEY_F6, {0x40, false, 0x75}},
    {KEY_F7, {0x41, false, 0x76}},
    {KEY_F8, {0x42, false, 0x77}},
    {KEY_F9, {0x43, false, 0x78}},
    {KEY_F10, {0x44, false, 0x79}},
    {KEY_NUMLOCK, {0x45, true, 0x90}},
    {KEY_SCROLLLOCK, {0x46, false, 0x91}},
    // The keypad with Num Lock on.
    {KEY_KP7, {0x47, false, 0x67}},
    {KEY_KP8, {0x48, false, 0x68}},
    {KEY_KP9, {0x49, false, 0x69}},
    {KEY_KPMINUS, {0x4A, false, 0x6D}},
    {KEY_KP4, {0x4B, false, 0x64}},
    {KEY_KP5, {0x4C, false, 0x65}},
    {KEY_KP6, {0x4D, false, 0x66}},
    {KEY_KPPLUS, {0x4E, false, 0x6B}},
    {KEY_KP1, {0x4F, false, 0x61}},
    {KEY_KP2, {0x50, false, 0x62}},
    {KEY_KP3, {0x51, false, 0x63}},
    {KEY_KP0, {0x52, false, 0x60}},
    {KEY_KPDOT, {0x53, false, 0x6E}},
    {KEY_102ND, {0x56, false, 0xE2}},
    {KEY_F11, {0x57, false, 0x7A}},
    {KEY_F12, {0x58, false, 0x7B}},
    // International keys; 0xFF where a US layout has no virtual key for them.
    {KEY_RO, {0x73, false, 0xC1}},
    {KEY_HENKAN, {0x79, false, 0xFF}},
    {KEY_KATAKANAHIRAGANA, {0x70, false, 0xFF}},
    {KEY_MUHENKAN, {0x7B, false, 0xEB}},
    {KEY_KPCOMMA, {0x7E, false, 0xC2}},
    {KEY_HANGEUL, {0x72, false, 0xFF}},
    {KEY_HANJA, {0x71, false, 0xE9}},
    {KEY_YEN, {0x7D, false, 0xFF}},
    // Keys behind the 0xE0 prefix.
    {KEY_KPENTER, {0x1C, true, 0x0D}},
    {KEY_RIGHTCTRL, {0x1D, true, 0xA3}},
    {KEY_KPSLASH, {0x35, true, 0x6F}},
    {KEY_SYSRQ, {0x37, true, 0x2C}},
    {KEY_RIGHTALT, {0x38, true, 0xA5}},
    {KEY_HOME, {0x47, true, 0x24}},
    {KEY_UP, {0x48, true, 0x26}},
    {KEY_PAGEUP, {0x49, true, 0x21}},
    {KEY_LEFT, {0x4B, true, 0x25}},
    {KEY_RIGHT, {0x4D, true, 0x27}},
    {KEY_END, {0x4F, true, 0x23}},
    {KEY_DOWN, {0x50, true, 0x28}},
    {KEY_PAGEDOWN, {0x51, true, 0x22}},
    {KEY_INSERT, {0x52, true, 0x2D}},
    {KEY_DELETE, {0x53, true, 0x2E}},
    {KEY_PAUSE, {0x45, false, 0x13}},
    {KEY_LEFTMETA, {0x5B, true, 0x5B}},
    {KEY_RIGHTMETA, {0x5C, true, 0x5C}},
    {KEY_COMPOSE, {0x5D, true, 0x5D}},
    // F13-F24.
    {KEY_F13, {0x64, false, 0x7C}},
    {KEY_F14, {0x65, false, 0x7D}},
    {KEY_F15, {0x66, false, 0x7E}},
    {KEY_F16, {0x67, false, 0x7F}},
    {KEY_F17, {0x68, false, 0x80}},
    {KEY_F18, {0x69, false, 0x81}},
    {KEY_F19, {0x6A, false, 0x82}},
    {KEY_F20, {0x6B, false, 0x83}},
    {KEY_F21, {0x6C, false, 0x84}},
    {KEY_F22, {0x6D, false, 0x85}},
    {KEY_F23, {0x6E, false, 0x86}},
    {KEY_F24, {0x76, false, 0x87}},
    // Media, browser and launch keys: reported, but outside the capture table.
    {KEY_MUTE, {0x20, true, 0xAD}},
    {KEY_VOLUMEDOWN, {0x2E, true, 0xAE}},
    {KEY_VOLUMEUP, {0x30, true, 0xAF}},
    {KEY_NEXTSONG, {0x19, true, 0xB0}},
    {KEY_PREVIOUSSONG, {0x10, true, 0xB1}},
    {KEY_STOPCD, {0x24, true, 0xB2}},
    {KEY_PLAYPAUSE, {0x22, true, 0xB3}},
    {KEY_MAIL, {0x6C, true, 0xB4}},
    {KEY_MEDIA, {0x6D, true, 0xB5}},
    {KEY_COMPUTER, {0x6B, true, 0xB6}},
    {KEY_CALC, {0x21, true, 0xB7}},
    {KEY_BACK, {0x6A, true, 0xA6}},
    {KEY_FORWARD, {0x69, true, 0xA7}},
    {KEY_REFRESH, {0x67, true, 0xA8}},
    {KEY_STOP, {0x68, true, 0xA9}},
    {KEY_SEARCH, {0x65, true, 0xAA}},
    {KEY_BOOKMARKS, {0x66, true, 0xAB}},
    {KEY_HOMEPAGE, {0x32, true, 0xAC}},
    {KEY_SLEEP, {0x5F, true, 0x5F}},
};

// Indexed by key code for the lookup on every event.
constexpr uint16_t kLookupSize = KEY_MEDIA + 1;

constexpr std::array<int16_t, kLookupSize> BuildLookup() {
  std::array<int16_t, kLookupSize> lookup{};
  for (int16_t& slot : lookup) slot = -1;
  for (size_t i = 0; i < std::size(kKeys); ++i) lookup[kKeys[i].linuxCode] = static_cast<int16_t>(i);
  return lookup;
}

constexpr std::array<int16_t, kLookupSize> kLookup = BuildLookup();

}  // namespace

std::span<const LinuxKeyMapping> LinuxKeyTable() { return kKeys; }

std::optional<WindowsKey> WindowsKeyFromLinux(uint16_t linuxCode) {
  if (linuxCode >= kLookupSize || kLookup[linuxCode] < 0) return std::nullopt;
  return kKeys[static_cast<size_t>(kLookup[linuxCode])].key;
}

std::optional<uint16_t> LinuxKeyCodeFromName(std::string_view name) {
  std::string full;
  for (char c : name) full += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!full.starts_with("KEY_")) full.insert(0, "KEY_");
  const int code = libevdev_event_code_from_name(EV_KEY, full.c_str());
  if (code < 0) return std::nullopt;
  return static_cast<uint16_t>(code);
}

}  // namespace vantor
