/*
 * Holds the fixed mouse action table and the action-menu lookup over it; MouseActionTable and
 * PointerMoveAction hand out rows of the same constexpr array, and MouseMenuItemRows turns a menu
 * item name into row indexes into that array.
 */
#include "macros/model/mouse_actions.h"

#include <algorithm>
#include <array>

namespace vantor {
namespace {

using namespace macro_type;

// Windows mouse messages, by number: core does not see the platform's declarations.
constexpr uint32_t kLeftDown = 0x0201, kLeftUp = 0x0202, kRightDown = 0x0204, kRightUp = 0x0205,
                   kMiddleDown = 0x0207, kMiddleUp = 0x0208, kExtraDown = 0x020B, kExtraUp = 0x020C;

// The forward and back buttons share the extra-button messages and differ only by buttonBit (0x10
// and 0x08), so a message alone cannot tell them apart. The four move rows must stay in
// PointerMove order: left, right, up, down.
constexpr std::array<MouseAction, kMouseActionCount> kTable = {{
    {kLeftDown, 0x01, kPressedBit | kMouseButton, "mouse_key_left"},
    {kLeftUp, 0x01, kMouseButton, "mouse_key_left"},
    {kRightDown, 0x02, kPressedBit | kMouseButton, "mouse_key_right"},
    {kRightUp, 0x02, kMouseButton, "mouse_key_right"},
    {kMiddleDown, 0x04, kPressedBit | kMouseButton, "mouse_key_middle"},
    {kMiddleUp, 0x04, kMouseButton, "mouse_key_middle"},
    {kExtraDown, 0x10, kPressedBit | kMouseButton, "mouse_key_forward"},
    {kExtraUp, 0x10, kMouseButton, "mouse_key_forward"},
    {kExtraDown, 0x08, kPressedBit | kMouseButton, "mouse_key_back"},
    {kExtraUp, 0x08, kMouseButton, "mouse_key_back"},
    {0, 0, kPressedBit | kHorizontalMove, "mouse_move_to_left_text"},
    {0, 0, kHorizontalMove, "mouse_move_to_right_text"},
    {0, 0, kPressedBit | kVerticalMove, "mouse_move_to_up_text"},
    {0, 0, kVerticalMove, "mouse_move_to_down_text"},
}};

// Only the first count entries of rows are used; single press or release items leave the second
// entry at 0, unused.
struct MenuItem {
  std::string_view name;
  std::array<size_t, 2> rows;
  size_t count;
};

// For example "right_click" gives rows 2 then 3, the right press then the right release; "back_up"
// gives row 9 alone.
constexpr std::array<MenuItem, 15> kMenuItems = {{
    {"left_down", {0, 0}, 1},    {"left_up", {1, 0}, 1},      {"right_down", {2, 0}, 1},
    {"right_up", {3, 0}, 1},     {"middle_down", {4, 0}, 1},  {"middle_up", {5, 0}, 1},
    {"forward_down", {6, 0}, 1}, {"forward_up", {7, 0}, 1},   {"back_down", {8, 0}, 1},
    {"back_up", {9, 0}, 1},      {"left_click", {0, 1}, 2},   {"right_click", {2, 3}, 2},
    {"middle_click", {4, 5}, 2}, {"forward_click", {6, 7}, 2}, {"back_click", {8, 9}, 2},
}};

// Only A-Z are lowered, so other bytes, UTF-8 included, must match exactly; the size test comes
// first so std::equal never reads past the end of b.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::span<const MouseAction> MouseActionTable() { return kTable; }

// The enum value is added to 10, so Left is row 10 and Down is row 13.
const MouseAction& PointerMoveAction(PointerMove direction) {
  return kTable[kMouseButtonActionCount + static_cast<size_t>(direction)];
}

std::span<const size_t> MouseMenuItemRows(std::string_view item) {
  for (const MenuItem& entry : kMenuItems) {
    if (EqualIgnoringAsciiCase(entry.name, item)) return std::span<const size_t>(entry.rows.data(), entry.count);
  }
  return {};
}

}  // namespace vantor
