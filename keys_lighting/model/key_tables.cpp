/*
 * Holds the fixed code tables a key can be given and turns a key function code into the name shown
 * beside a key. NameOfKeyFunction switches on the code's type byte. It then either searches one
 * table, builds a fixed name with Named, or hands keyboard-type codes to KeyboardKeyName, which
 * can join several entries into one name. FindCapturedKey maps a captured scan code to a
 * keyboard-table index through the capture table, whose index i describes keyboard entry i. All
 * tables are constexpr arrays exposed as spans, so they are fixed at compile time and live for the
 * whole program.
 */
#include "keys_lighting/model/key_tables.h"

#include <algorithm>

namespace vantor {
namespace {

using namespace key_type;

// Ids are the entries' own indices. NameOfKeyFunction finds a mouse button by b1 alone and ignores
// the code's b2, so the first entry with that b1 wins.
constexpr KeyTableEntry kMouseButtons[] = {
    {0, {kMouseButton, 0x01, 0}, "mouse_key_left"},
    {1, {kMouseButton, 0x04, 0}, "mouse_key_middle"},
    {2, {kMouseButton, 0x02, 0}, "mouse_key_right"},
    {3, {kMouseButton, 0x10, 0}, "mouse_key_forward"},
    {4, {kMouseButton, 0x08, 0}, "mouse_key_back"},
};

// Looked up like the mouse buttons, by b1 only; b1 runs 1-3 while the ids run 0-2, so the id is
// not the code.
constexpr KeyTableEntry kDpiFunctions[] = {
    {0, {kDpiFunction, 1, 0}, "mouse_key_DPI_add"},
    {1, {kDpiFunction, 2, 0}, "mouse_key_DPI_sub"},
    {2, {kDpiFunction, 3, 0}, "mouse_key_DPI_loop"},
};

// Consumer-page usages, low byte in b1.
constexpr KeyTableEntry kMedia[] = {
    {0, {kConsumer, 0x83, 0x01}, "media_text"},     {1, {kConsumer, 0xCD, 0x00}, "media_play"},
    {2, {kConsumer, 0xB7, 0x00}, "media_stop"},     {3, {kConsumer, 0xB6, 0x00}, "media_prev"},
    {4, {kConsumer, 0xB5, 0x00}, "media_next"},     {5, {kConsumer, 0xEA, 0x00}, "media_vol_sub"},
    {6, {kConsumer, 0xE9, 0x00}, "media_vol_add"},  {7, {kConsumer, 0xE2, 0x00}, "media_mute"},
    {8, {kConsumer, 0x23, 0x02}, "web_text"},       {9, {kConsumer, 0x27, 0x02}, "web_refresh"},
    {10, {kConsumer, 0x26, 0x02}, "wed_stop"},      {11, {kConsumer, 0x24, 0x02}, "wed_back"},
    {12, {kConsumer, 0x25, 0x02}, "wed_forward"},   {13, {kConsumer, 0x2A, 0x02}, "wed_favorite"},
    {14, {kConsumer, 0x21, 0x02}, "web_search"},    {15, {kConsumer, 0x94, 0x01}, "media_mypc"},
    {16, {kConsumer, 0x92, 0x01}, "media_calc"},    {17, {kConsumer, 0x8A, 0x01}, "media_mail"},
};

// Matched on both b1 and b2, so a system code whose b2 is not 0 gets no name.
constexpr KeyTableEntry kSystemKeys[] = {
    {0, {kSystem, 0x01, 0}, "system_power"},
    {1, {kSystem, 0x02, 0}, "system_sleep"},
    {2, {kSystem, 0x04, 0}, "system_wake_up"},
};

// Left Ctrl with a key; the name is the key's.
constexpr KeyTableEntry kCombinationKeys[] = {
    {0, {kKeyboardKey, 0x01, 0x12}, "keyboard_key_O"}, {1, {kKeyboardKey, 0x01, 0x11}, "keyboard_key_N"},
    {2, {kKeyboardKey, 0x01, 0x1D}, "keyboard_key_Z"}, {3, {kKeyboardKey, 0x01, 0x16}, "keyboard_key_S"},
    {4, {kKeyboardKey, 0x01, 0x06}, "keyboard_key_C"}, {5, {kKeyboardKey, 0x01, 0x1B}, "keyboard_key_X"},
    {6, {kKeyboardKey, 0x01, 0x19}, "keyboard_key_V"}, {7, {kKeyboardKey, 0x01, 0x09}, "keyboard_key_F"},
    {8, {kKeyboardKey, 0x01, 0x04}, "keyboard_key_A"}, {9, {kKeyboardKey, 0x01, 0x2D}, "keyboard_key_-"},
    {10, {kKeyboardKey, 0x01, 0x2E}, "keyboard_key_="},
};

// Every entry has b1 0 and tells shortcuts apart by b2, which here equals the id. Lookups compare
// both bytes, so a code with a non-zero b1 is left unnamed.
constexpr KeyTableEntry kEditShortcuts[] = {
    {0, {kEditShortcut, 0, 0}, "custem_cut"},        {1, {kEditShortcut, 0, 1}, "custem_copy"},
    {2, {kEditShortcut, 0, 2}, "custem_paste"},      {3, {kEditShortcut, 0, 3}, "custem_undo"},
    {4, {kEditShortcut, 0, 4}, "custem_select_all"}, {5, {kEditShortcut, 0, 5}, "custem_find"},
    {6, {kEditShortcut, 0, 6}, "custem_new"},        {7, {kEditShortcut, 0, 7}, "custem_save"},
    {8, {kEditShortcut, 0, 8}, "custem_open"},
};

// NameOfKeyFunction searches this table only for kSpecial and kMKey codes and filters by type, so
// only the two kSpecial entries can name a code here. DPI shift and show window get their names
// from their own switch cases. For kSpecial, b1 0x02 gives the smart key and b1 0x00 gives
// close_text, whatever b2 holds.
constexpr KeyTableEntry kSpecials[] = {
    {0, {kDpiShift, 0, 0}, "mouse_key_DPI_shift"},
    {1, {kShowWindow, 0, 0}, "show_window"},
    {2, {kSpecial, 0x02, 0}, "mouse_key_smart_key"},
    {3, {kSpecial, 0x00, 0}, "close_text"},
};

// Modifiers alone (bit order), the keys by HID keyboard usage, consumer and system keys, M keys,
// Fn and game mode. Identifiers are Windows virtual-key codes (0xFF: none).
constexpr KeyTableEntry kKeyboard[kKeyboardTableSize] = {
    {0x00A2, {0x20, 0x01, 0x00}, "keyboard_key_LCtrl"},
    {0x00A0, {0x20, 0x02, 0x00}, "keyboard_key_LShift"},
    {0x00A4, {0x20, 0x04, 0x00}, "keyboard_key_LAlt"},
    {0x005B, {0x20, 0x08, 0x00}, "keyboard_key_LWin"},
    {0x00A3, {0x20, 0x10, 0x00}, "keyboard_key_RCtrl"},
    {0x00A1, {0x20, 0x20, 0x00}, "keyboard_key_RShift"},
    {0x00A5, {0x20, 0x40, 0x00}, "keyboard_key_RAlt"},
    {0x005C, {0x20, 0x80, 0x00}, "keyboard_key_RWin"},
    {0x0041, {0x20, 0x00, 0x04}, "keyboard_key_A"},
    {0x0042, {0x20, 0x00, 0x05}, "keyboard_key_B"},
    {0x0043, {0x20, 0x00, 0x06}, "keyboard_key_C"},
    {0x0044, {0x20, 0x00, 0x07}, "keyboard_key_D"},
    {0x0045, {0x20, 0x00, 0x08}, "keyboard_key_E"},
    {0x0046, {0x20, 0x00, 0x09}, "keyboard_key_F"},
    {0x0047, {0x20, 0x00, 0x0A}, "keyboard_key_G"},
    {0x0048, {0x20, 0x00, 0x0B}, "keyboard_key_H"},
    {0x0049, {0x20, 0x00, 0x0C}, "keyboard_key_I"},
    {0x004A, {0x20, 0x00, 0x0D}, "keyboard_key_J"},
    {0x004B, {0x20, 0x00, 0x0E}, "keyboard_key_K"},
    {0x004C, {0x20, 0x00, 0x0F}, "keyboard_key_L"},
    {0x004D, {0x20, 0x00, 0x10}, "keyboard_key_M"},
    {0x004E, {0x20, 0x00, 0x11}, "keyboard_key_N"},
    {0x004F, {0x20, 0x00, 0x12}, "keyboard_key_O"},
    {0x0050, {0x20, 0x00, 0x13}, "keyboard_key_P"},
    {0x0051, {0x20, 0x00, 0x14}, "keyboard_key_Q"},
    {0x0052, {0x20, 0x00, 0x15}, "keyboard_key_R"},
    {0x0053, {0x20, 0x00, 0x16}, "keyboard_key_S"},
    {0x0054, {0x20, 0x00, 0x17}, "keyboard_key_T"},
    {0x0055, {0x20, 0x00, 0x18}, "keyboard_key_U"},
    {0x0056, {0x20, 0x00, 0x19}, "keyboard_key_V"},
    {0x0057, {0x20, 0x00, 0x1A}, "keyboard_key_W"},
    {0x0058, {0x20, 0x00, 0x1B}, "keyboard_key_X"},
    {0x0059, {0x20, 0x00, 0x1C}, "keyboard_key_Y"},
    {0x005A, {0x20, 0x00, 0x1D}, "keyboard_key_Z"},
    {0x0031, {0x20, 0x00, 0x1E}, "keyboard_key_1"},
    {0x0032, {0x20, 0x00, 0x1F}, "keyboard_key_2"},
    {0x0033, {0x20, 0x00, 0x20}, "keyboard_key_3"},
    {0x0034, {0x20, 0x00, 0x21}, "keyboard_key_4"},
    {0x0035, {0x20, 0x00, 0x22}, "keyboard_key_5"},
    {0x0036, {0x20, 0x00, 0x23}, "keyboard_key_6"},
    {0x0037, {0x20, 0x00, 0x24}, "keyboard_key_7"},
    {0x0038, {0x20, 0x00, 0x25}, "keyboard_key_8"},
    {0x0039, {0x20, 0x00, 0x26}, "keyboard_key_9"},
    {0x0030, {0x20, 0x00, 0x27}, "keyboard_key_0"},
    {0x000D, {0x20, 0x00, 0x28}, "keyboard_key_Enter"},
    {0x001B, {0x20, 0x00, 0x29}, "keyboard_key_Esc"},
    {0x0008, {0x20, 0x00, 0x2A}, "keyboard_key_BackSpace"},
    {0x0009, {0x20, 0x00, 0x2B}, "keyboard_key_Tab"},
    {0x0020, {0x20, 0x00, 0x2C}, "keyboard_key_Space"},
    {0x00BD, {0x20, 0x00, 0x2D}, "keyboard_key_-"},
    {0x00BB, {0x20, 0x00, 0x2E}, "keyboard_key_="},
    {0x00DB, {0x20, 0x00, 0x2F}, "keyboard_key_["},
    {0x00DD, {0x20, 0x00, 0x30}, "keyboard_key_]"},
    {0x00DC, {0x20, 0x00, 0x31}, "keyboard_key_xiegang"},
    {0x00BA, {0x20, 0x00, 0x33}, "keyboard_key_;"},
    {0x00DE, {0x20, 0x00, 0x34}, "keyboard_key_'"},
    {0x00C0, {0x20, 0x00, 0x35}, "keyboard_key_`"},
    {0x00BC, {0x20, 0x00, 0x36}, "keyboard_key_<"},
    {0x00BE, {0x20, 0x00, 0x37}, "keyboard_key_."},
    {0x00BF, {0x20, 0x00, 0x38}, "keyboard_key_/"},
    {0x0014, {0x20, 0x00, 0x39}, "keyboard_key_Caplk"},
    {0x0070, {0x20, 0x00, 0x3A}, "keyboard_key_F1"},
    {0x0071, {0x20, 0x00, 0x3B}, "keyboard_key_F2"},
    {0x0072, {0x20, 0x00, 0x3C}, "keyboard_key_F3"},
    {0x0073, {0x20, 0x00, 0x3D}, "keyboard_key_F4"},
    {0x0074, {0x20, 0x00, 0x3E}, "keyboard_key_F5"},
    {0x0075, {0x20, 0x00, 0x3F}, "keyboard_key_F6"},
    {0x0076, {0x20, 0x00, 0x40}, "keyboard_key_F7"},
    {0x0077, {0x20, 0x00, 0x41}, "keyboard_key_F8"},
    {0x0078, {0x20, 0x00, 0x42}, "keyboard_key_F9"},
    {0x0079, {0x20, 0x00, 0x43}, "keyboard_key_F10"},
    {0x007A, {0x20, 0x00, 0x44}, "keyboard_key_F11"},
    {0x007B, {0x20, 0x00, 0x45}, "keyboard_key_F12"},
    {0x002C, {0x20, 0x00, 0x46}, "keyboard_key_Print Scr"},
    {0x0091, {0x20, 0x00, 0x47}, "keyboard_key_Scroll Lock"},
    {0x0013, {0x20, 0x00, 0x48}, "keyboard_key_Pause"},
    {0x002D, {0x20, 0x00, 0x49}, "keyboard_key_Insert"},
    {0x0024, {0x20, 0x00, 0x4A}, "keyboard_key_Home"},
    {0x0021, {0x20, 0x00, 0x4B}, "keyboard_key_Page Up"},
    {0x002E, {0x20, 0x00, 0x4C}, "keyboard_key_Delete"},
    {0x0023, {0x20, 0x00, 0x4D}, "keyboard_key_End"},
    {0x0022, {0x20, 0x00, 0x4E}, "keyboard_key_Page Down"},
    {0x0027, {0x20, 0x00, 0x4F}, "keyboard_key_Right"},
    {0x0025, {0x20, 0x00, 0x50}, "keyboard_key_Left"},
    {0x0028, {0x20, 0x00, 0x51}, "keyboard_key_Down"},
    {0x0026, {0x20, 0x00, 0x52}, "keyboard_key_Up"},
    {0x0090, {0x20, 0x00, 0x53}, "keyboard_key_Num Lock"},
    {0x006F, {0x20, 0x00, 0x54}, "keyboard_key_Num /"},
    {0x006A, {0x20, 0x00, 0x55}, "keyboard_key_Num *"},
    {0x006D, {0x20, 0x00, 0x56}, "keyboard_key_Num -"},
    {0x006B, {0x20, 0x00, 0x57}, "keyboard_key_Num +"},
    {0x0101, {0x20, 0x00, 0x58}, "keyboard_key_Num Enter"},
    {0x0061, {0x20, 0x00, 0x59}, "keyboard_key_Num 1"},
    {0x0062, {0x20, 0x00, 0x5A}, "keyboard_key_Num 2"},
    {0x0063, {0x20, 0x00, 0x5B}, "keyboard_key_Num 3"},
    {0x0064, {0x20, 0x00, 0x5C}, "keyboard_key_Num 4"},
    {0x0065, {0x20, 0x00, 0x5D}, "keyboard_key_Num 5"},
    {0x0066, {0x20, 0x00, 0x5E}, "keyboard_key_Num 6"},
    {0x0067, {0x20, 0x00, 0x5F}, "keyboard_key_Num 7"},
    {0x0068, {0x20, 0x00, 0x60}, "keyboard_key_Num 8"},
    {0x0069, {0x20, 0x00, 0x61}, "keyboard_key_Num 9"},
    {0x0060, {0x20, 0x00, 0x62}, "keyboard_key_Num 0"},
    {0x006E, {0x20, 0x00, 0x63}, "keyboard_key_Decimal"},
    {0x005D, {0x20, 0x00, 0x65}, "keyboard_key_App"},
    {0x00E2, {0x20, 0x00, 0x64}, "keyboard_key_K45"},
    {0x00C1, {0x20, 0x00, 0x87}, "keyboard_key_K56"},
    {0x00FF, {0x20, 0x00, 0x89}, "keyboard_key_K14"},
    {0x00C2, {0x20, 0x00, 0x85}, "keyboard_key_K107"},
    {0x00EB, {0x20, 0x00, 0x8B}, "keyboard_key_K131"},
    {0x00FF, {0x20, 0x00, 0x8A}, "keyboard_key_K132"},
    {0x00FF, {0x20, 0x00, 0x88}, "keyboard_key_K133"},
    {0x00E9, {0x20, 0x00, 0x91}, "keyboard_key_K150"},
    {0x00FF, {0x20, 0x00, 0x90}, "keyboard_key_K151"},
    {0x00B7, {0x30, 0x92, 0x01}, "keyboard_key_Launch App2"},
    {0x00AC, {0x30, 0x23, 0x02}, "keyboard_key_Browaer Home"},
    {0x00B3, {0x30, 0xCD, 0x00}, "keyboard_key_Media Play Pause"},
    {0x00AA, {0x30, 0x21, 0x02}, "keyboard_key_Browser Search"},
    {0x00B4, {0x30, 0x8A, 0x01}, "keyboard_key_Launch Mail"},
    {0x00AF, {0x30, 0xE9, 0x00}, "keyboard_key_Volume Up"},
    {0x00AD, {0x30, 0xE2, 0x00}, "keyboard_key_Volume Mute"},
    {0x00B2, {0x30, 0xB7, 0x00}, "keyboard_key_Media Stop"},
    {0x00AE, {0x30, 0xEA, 0x00}, "keyboard_key_Volume Down"},
    {0x00AB, {0x30, 0x2A, 0x02}, "keyboard_key_Browser Favorites"},
    {0x00A7, {0x30, 0x25, 0x02}, "keyboard_key_Browser ForWard"},
    {0x00A6, {0x30, 0x24, 0x02}, "keyboard_key_Browser Back"},
    {0x00B1, {0x30, 0xB6, 0x00}, "keyboard_key_Media Prev Track"},
    {0x00B0, {0x30, 0xB5, 0x00}, "keyboard_key_Media Next Track"},
    {0x00B6, {0x30, 0x94, 0x01}, "keyboard_key_Computer"},
    {0x00A8, {0x30, 0x27, 0x02}, "keyboard_key_Browser Refresh"},
    {0x00A9, {0x30, 0x26, 0x02}, "wed_stop"},
    {0x00B5, {0x30, 0x83, 0x01}, "keyboard_key_Launch Media Select"},
    {0x0103, {0x40, 0x01, 0x00}, "keyboard_key_Power"},
    {0x0104, {0x40, 0x02, 0x00}, "keyboard_key_Sleep"},
    {0x0105, {0x40, 0x04, 0x00}, "keyboard_key_Wakeup"},
    {0x0000, {0xD0, 0xA2, 0x01}, "keyboard_key_M1"},
    {0x0000, {0xD0, 0xA2, 0x02}, "keyboard_key_M2"},
    {0x0000, {0xD0, 0xA2, 0x03}, "keyboard_key_M3"},
    {0x0000, {0xD0, 0xA2, 0x04}, "keyboard_key_M4"},
    {0x0000, {0xD0, 0xA2, 0x05}, "keyboard_key_M5"},
    {0x0000, {0xA0, 0x01, 0x00}, "keyboard_key_FN"},
    {0x0000, {0xA0, 0x1B, 0x00}, "keyboard_key_GM"},
};

// Set-1 make code and whether it comes with the 0xE0 prefix, for entries 0-112.
constexpr CaptureEntry kCapture[kCaptureTableSize] = {
    {0x1D, false},
    {0x2A, false},
    {0x38, false},
    {0x5B, true},
    {0x1D, true},
    {0x36, true},
    {0x38, true},
    {0x5C, true},
    {0x1E, false},
    {0x30, false},
    {0x2E, false},
    {0x20, false},
    {0x12, false},
    {0x21, false},
    {0x22, false},
    {0x23, false},
    {0x17, false},
    {0x24, false},
    {0x25, false},
    {0x26, false},
    {0x32, false},
    {0x31, false},
    {0x18, false},
    {0x19, false},
    {0x10, false},
    {0x13, false},
    {0x1F, false},
    {0x14, false},
    {0x16, false},
    {0x2F, false},
    {0x11, false},
    {0x2D, false},
    {0x15, false},
    {0x2C, false},
    {0x02, false},
    {0x03, false},
    {0x04, false},
    {0x05, false},
    {0x06, false},
    {0x07, false},
    {0x08, false},
    {0x09, false},
    {0x0A, false},
    {0x0B, false},
    {0x1C, false},
    {0x01, false},
    {0x0E, false},
    {0x0F, false},
    {0x39, false},
    {0x0C, false},
    {0x0D, false},
    {0x1A, false},
    {0x1B, false},
    {0x2B, false},
    {0x27, false},
    {0x28, false},
    {0x29, false},
    {0x33, false},
    {0x34, false},
    {0x35, false},
    {0x3A, false},
    {0x3B, false},
    {0x3C, false},
    {0x3D, false},
    {0x3E, false},
    {0x3F, false},
    {0x40, false},
    {0x41, false},
    {0x42, false},
    {0x43, false},
    {0x44, false},
    {0x57, false},
    {0x58, false},
    {0x37, true},
    {0x46, false},
    {0x45, false},
    {0x52, true},
    {0x47, true},
    {0x49, true},
    {0x53, true},
    {0x4F, true},
    {0x51, true},
    {0x4D, true},
    {0x4B, true},
    {0x50, true},
    {0x48, true},
    {0x45, true},
    {0x35, true},
    {0x37, false},
    {0x4A, false},
    {0x4E, false},
    {0x1C, true},
    {0x4F, false},
    {0x50, false},
    {0x51, false},
    {0x4B, false},
    {0x4C, false},
    {0x4D, false},
    {0x47, false},
    {0x48, false},
    {0x49, false},
    {0x52, false},
    {0x53, false},
    {0x5D, true},
    {0x56, false},
    {0x73, false},
    {0x7D, false},
    {0x7E, false},
    {0x7B, false},
    {0x79, false},
    {0x70, false},
    {0x71, false},
    {0x72, false},
};

// Indexed by b1 of a recoil code on the mouse page; b1 of 4 or more gives an empty name.
constexpr const char* kRecoilNames[] = {"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

// Returns the first entry in table order whose b1 matches and, when matchB2 is true, whose b2
// matches too, or nullptr. With matchB2 false the b2 argument is not read.
const KeyTableEntry* FindEntry(std::span<const KeyTableEntry> table, uint8_t b1, uint8_t b2,
                               bool matchB2 = true) {
  for (const KeyTableEntry& entry : table) {
    if (entry.code.b1 == b1 && (!matchB2 || entry.code.b2 == b2)) return &entry;
  }
  return nullptr;
}

// Wraps one language text id as a single-part name. A null key gives an empty name, which is how a
// failed table lookup passed through entryName reaches the caller.
KeyFunctionName Named(const char* nameKey) {
  KeyFunctionName name;
  if (nameKey != nullptr) name.parts.push_back({nameKey, true});
  return name;
}

// Names a keyboard-type or none code in three steps. First, a keyboard entry whose b1 and b2 both
// equal the code's gives the whole name. Second, an all-zero pair is named close_text; no keyboard
// entry has both bytes zero, so the first pass never catches it. Third, a modifier with a key is
// split into parts. Example: {0x20, 0x01, 0x04} matches no entry whole, then LCtrl matches on b1
// and A on b2, giving two parts, LCtrl and A.
KeyFunctionName KeyboardKeyName(const KeyFunctionCode& code) {
  // The type byte is not compared here, so the first entry in table order with the same two bytes
  // wins.
  for (const KeyTableEntry& entry : kKeyboard) {
    if (entry.code.b1 == code.b1 && entry.code.b2 == code.b2) return Named(entry.nameKey);
  }
  if (code.b1 == 0 && code.b2 == 0) return Named("close_text");
  // A modifier with a key: every entry of the same type whose b1 or b2 equals the code's.
  KeyFunctionName name;
  // Only entries of the code's own type take part. A kNone code with non-zero bytes that missed
  // the first pass finds no entries of type 0 and comes back empty.
  for (const KeyTableEntry& entry : kKeyboard) {
    if (entry.code.type != code.type) continue;
    if (entry.code.b1 == code.b1 || entry.code.b2 == code.b2) name.parts.push_back({entry.nameKey, true});
  }
  return name;
}

}  // namespace

// Each accessor returns a span over a static constexpr array, so the span stays valid for the
// whole program and has the array's size.
std::span<const KeyTableEntry> MouseButtonTable() { return kMouseButtons; }
std::span<const KeyTableEntry> DpiFunctionTable() { return kDpiFunctions; }
std::span<const KeyTableEntry> MediaTable() { return kMedia; }
std::span<const KeyTableEntry> SystemTable() { return kSystemKeys; }
std::span<const KeyTableEntry> CombinationKeyTable() { return kCombinationKeys; }
std::span<const KeyTableEntry> EditShortcutTable() { return kEditShortcuts; }
std::span<const KeyTableEntry> SpecialEntries() { return kSpecials; }
std::span<const KeyTableEntry> KeyboardTable() { return kKeyboard; }
std::span<const CaptureEntry> CaptureTable() { return kCapture; }

// Linear search for the first capture entry with the same scan code and the same extended flag.
// The index is also the key's index in KeyboardTable. Example: scan code 0x1E, not extended, is at
// index 8, and keyboard entry 8 is keyboard_key_A. The flag tells keys apart: 0x1D without it
// gives index 0, LCtrl, and with it index 4, RCtrl.
std::optional<size_t> FindCapturedKey(uint8_t scanCode, bool extended) {
  for (size_t i = 0; i < kCaptureTableSize; ++i) {
    if (kCapture[i].scanCode == scanCode && kCapture[i].extended == extended) return i;
  }
  return std::nullopt;
}

// Table lookups that miss return an empty name, while a type this switch does not list returns the
// kUnknownKeyFunctionText literal; Empty and literal tell the two apart. The page matters only for
// recoil and M-key codes, and macroNames only for the macro types.
KeyFunctionName NameOfKeyFunction(const KeyFunctionCode& code, KeyPage page,
                                  std::span<const std::string> macroNames) {
  auto entryName = [](const KeyTableEntry* entry) { return Named(entry ? entry->nameKey : nullptr); };
  switch (code.type) {
    case kNone:
    case kKeyboardKey:
      return KeyboardKeyName(code);
    case kMouseButton:
      // The 0 passed for b2 is unused because matchB2 is false.
      return entryName(FindEntry(kMouseButtons, code.b1, 0, false));
    case kHorizontalScroll:
      // Bit 7 of b2 picks the direction: b2 0x81 gives mouse_key_right_Swing and b2 0x01 gives
      // mouse_key_left_Swing; the other bits do not change the name.
      return Named((code.b2 & 0x80) ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
    case kVerticalScroll:
      return Named((code.b2 & 0x80) ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
    case kDpiFunction:
      return entryName(FindEntry(kDpiFunctions, code.b1, 0, false));
    // Fire key and DPI shift have one name each, whatever their bytes hold.
    case kFireKey:
      return Named("mouse_key_fire_key");
    case kDpiShift:
      return Named("mouse_key_DPI_shift");
    case kEditShortcut:
      return entryName(FindEntry(kEditShortcuts, code.b1, code.b2));
    case kShowWindow:
      // Only the code with both bytes zero is named; any other show-window code gives an empty
      // name.
      return code.b1 == 0 && code.b2 == 0 ? Named("show_window") : KeyFunctionName{};
    case kConsumer:
      // A consumer code must match both b1 and b2 of a media entry; a known usage with a different
      // b2 gets an empty name.
      return entryName(FindEntry(kMedia, code.b1, code.b2));
    case kSystem:
      return entryName(FindEntry(kSystemKeys, code.b1, code.b2));
    case kMacro:
    // b1 indexes the user's macro names, and an index at or past the end gives an empty name. The
    // part is marked isTextId false because it holds the user's own text.
    case kMacroCount: {
      KeyFunctionName name;
      if (code.b1 < macroNames.size()) name.parts.push_back({macroNames[code.b1], false});
      return name;
    }
    case kRecoil: {
      // On the keyboard page a recoil code is shown like an unknown type, as the fixed literal.
      if (page == KeyPage::Keyboard) return KeyFunctionName{{}, kUnknownKeyFunctionText};
      return code.b1 < std::size(kRecoilNames) ? Named(kRecoilNames[code.b1]) : KeyFunctionName{};
    }
    case kMKey:
      // On the mouse page an M-key code shows the fixed literal. On the keyboard page it falls
      // through to the special lookup, where it can match only in the keyboard table.
      if (page == KeyPage::Mouse) return KeyFunctionName{{}, kUnknownKeyFunctionText};
      [[fallthrough]];
    case kSpecial: {
      // No special entry has type kMKey, so this loop names only kSpecial codes.
      for (const KeyTableEntry& entry : kSpecials) {
        if (entry.code.type == code.type && entry.code.b1 == code.b1) return Named(entry.nameKey);
      }
      for (const KeyTableEntry& entry : kKeyboard) {
        // Exact match on all three bytes. It names M1-M5 by b2, and names FN or GM for kSpecial
        // codes whose b1 is not in the specials table. Example: {0xD0, 0xA2, 0x03} gives
        // keyboard_key_M3, and {0xA0, 0x01, 0x00} gives keyboard_key_FN.
        if (entry.code == code) return Named(entry.nameKey);
      }
      return {};
    }
    // These types give an empty name, unlike the default case, which gives the unknown literal.
    case 0x15:
    case 0x21:
    case 0x50:
    case 0x60:
    case 0xB0:
    case 0xC0:
      return {};  // known to the key lists, without a name
    default:
      return KeyFunctionName{{}, kUnknownKeyFunctionText};
  }
}

// Resets each macro or macro-count assignment whose index b1 is not below macroCount to the key's
// default code, and reports whether any was reset. Example: with macroCount 3, b1 2 is kept and b1
// 3 is reset; with macroCount 0 every macro assignment is reset. Other types are left as they are.
bool RepairMacroAssignments(std::vector<KeyAssignment>& keys, size_t macroCount) {
  bool changed = false;
  for (KeyAssignment& key : keys) {
    const bool macro = key.current.type == key_type::kMacro || key.current.type == key_type::kMacroCount;
    if (!macro || key.current.b1 < macroCount) continue;
    key.current = key.defaultCode;
    changed = true;
  }
  return changed;
}

}  // namespace vantor
