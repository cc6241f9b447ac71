#pragma once
// The mouse action table: the vocabulary of mouse events in macros. Capture finds a mouse
// message's row here, the editor's insert commands build events from a row, and the row renderer
// names mouse events by it. A row's code holds the pressed flag in bit 7 and the event type in
// bits 0-6.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantor {

// Event types of macro events.
namespace macro_type {
inline constexpr uint8_t kMouseButton = 1;
inline constexpr uint8_t kHorizontalMove = 4;  // pressed moves left, released moves right
inline constexpr uint8_t kVerticalMove = 5;    // pressed moves up, released moves down
inline constexpr uint8_t kModifierKey = 9;
inline constexpr uint8_t kKey = 10;
}  // namespace macro_type

inline constexpr uint8_t kPressedBit = 0x80;

struct MouseAction {
  uint32_t message;  // the Windows mouse message capture reports (0 for pointer moves)
  uint8_t buttonBit;
  uint8_t code;
  const char* nameKey;
};

inline constexpr size_t kMouseActionCount = 14;
inline constexpr size_t kMouseButtonActionCount = 10;  // rows 0-9; rows 10-13 are pointer moves

// Row 0 left press ... row 9 back release, then pointer moves left, right, up, down. Rows 6/7 are
// the second extra button (forward), rows 8/9 the first (back).
std::span<const MouseAction> MouseActionTable();

enum class PointerMove { Left, Right, Up, Down };
// Rows 10-13.
const MouseAction& PointerMoveAction(PointerMove direction);

// The rows an action-menu item inserts, in order: one for a press or release ("left_down",
// "back_up", ...), the press then the release for a click ("left_click", ...); none for other
// names. Names compare without regard to ASCII case.
std::span<const size_t> MouseMenuItemRows(std::string_view item);

}  // namespace vantor
