#pragma once
// The macro editor's action list without its controls: one row per event of the macro shown,
// each holding the event's JSON text (unknown members travel with it) and the text of its delay
// field, plus the selected row. The editor panel shows View(i) of each row and mirrors every
// change the operations report; saving takes each row's delay from its field text and the rest
// from its event text.
//
// Row indexes follow the list control: inserting at or before the selected row moves the
// selection down with it, removing the selected row leaves none selected.

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/model/macro_capture.h"
#include "macros/model/macro_event.h"
#include "macros/model/mouse_actions.h"

namespace vantor {

inline constexpr size_t kMaxCapturedRows = 2000;  // capture drops events beyond; hand inserts do not
inline constexpr uint32_t kMaxMoveDistance = 0xFF;  // a pointer move stores its distance in one byte

// The skin's label styles of an action row.
namespace macro_style {
inline constexpr std::string_view kKeyboard = "macro_label_keyboard_style";
inline constexpr std::string_view kMouse = "macro_label_mouse_style";
inline constexpr std::string_view kDown = "macro_label_down_style";
inline constexpr std::string_view kUp = "macro_label_up_style";
inline constexpr std::string_view kText = "macro_label_text_style";
}  // namespace macro_style

// What an action row shows for an event.
struct MacroRowView {
  std::string nameKey;           // language text id of the key or mouse action; "" for none
  std::string_view nameStyle;    // macro_style::kKeyboard, kMouse, or "" for none
  std::string_view actionStyle;  // kDown, kUp, or kText for pointer rows
  std::string actionText;        // a pointer move's distance in decimal, else ""
  std::string delayText;         // "Delay" as every reader reads it, above 65535 shown as 65535
  bool operator==(const MacroRowView&) const = default;
};

// Keys come from the keyboard table (type 10 from entry 8 on, type 9 from the modifiers), mouse
// buttons and pointer moves from the mouse action table; a code no row matches has no name.
MacroRowView RenderMacroEvent(const Json::Value& event);

// The text a number field should hold: text itself, unless its leading digits make a value above
// limit, which becomes limit in decimal. Used for the delay fields (kMaxDelay) and the pointer
// move distance fields (kMaxMoveDistance), so that a distance of 300 reads as 255 instead of
// wrapping to 44 in the stored byte.
std::string LimitedNumberText(std::string_view text, uint32_t limit);
// A pointer move distance field's value: its leading digits, 0 when none, at most 255.
uint8_t ParseMoveDistance(std::string_view text);

struct MacroActionRow {
  std::string eventText;  // styled JSON text of the event object; "" for a row without one
  std::string delayText;  // the delay field
  bool operator==(const MacroActionRow&) const = default;
};

// Capture modes of a recording, by where each captured event goes (the hook's mode numbers).
// The recording capture modes, as the hooks number them.
enum class CaptureMode : uint32_t {
  Append = hook_mode::kMacroAppend,
  InsertBefore = hook_mode::kMacroInsertBefore,  // before the selected row
  InsertAfter = hook_mode::kMacroInsertAfter,    // after the selected row
  Replace = hook_mode::kMacroReplace,            // the selected row's key or button
};

// Where an inserted row goes.
enum class InsertPosition {
  BeforeSelection,  // at the selected row, which moves down and stays selected
  AfterSelection,   // after the selected row; the new row is selected
  End,              // appended; the new row is selected
};

// What capture did to the list, for the panel to mirror.
struct CapturePlacement {
  size_t row = 0;                 // the new row, or the one whose input was replaced
  bool inserted = true;           // false for Replace
  std::optional<size_t> retimed;  // an earlier row whose delay became the gap before this event
};

struct RowMove {
  size_t from = 0;
  size_t to = 0;
};

class MacroActionList {
 public:
  size_t Size() const { return rows_.size(); }
  const std::vector<MacroActionRow>& Rows() const { return rows_; }
  // Row and View take an index below Size().
  const MacroActionRow& Row(size_t index) const { return rows_.at(index); }
  // The row's labels from its event text; its delay as its field holds it.
  MacroRowView View(size_t index) const;

  int Selected() const { return selected_; }
  // Selects a row; an index outside the list selects none.
  void Select(int index);

  // One row per event in order, nothing selected (showing a macro).
  void Load(const std::vector<Json::Value>& events);
  // No rows, nothing selected.
  void Clear();

  // The panel's field changed: the text is kept as typed until the next save. Ignored for an
  // index outside the list.
  void SetDelayText(size_t index, std::string text);

  // Inserts a row; nothing (and no change) when a position relative to the selection is asked
  // for without one. Not limited in rows.
  std::optional<size_t> InsertRow(InsertPosition where, MacroActionRow row);

  // Moves the selected row (rebuilt from its event text, so an unsaved delay field is lost) and
  // keeps it selected. Nothing at the ends of the list or without a selection.
  std::optional<RowMove> MoveUp();
  std::optional<RowMove> MoveDown();
  std::optional<RowMove> MoveToTop();
  std::optional<RowMove> MoveToBottom();

  // Removes the selected row; nothing without a selection.
  std::optional<size_t> DeleteSelected();
  // Deletes every row (the macro then saves with no events).
  void DeleteAll() { Clear(); }

  // Inserts a mouse action table row by hand: after the selected row, or at index 1 when rows
  // exist and none is selected, or at 0 into an empty list; then selects the row after the
  // previous selection (none after inserting into an empty list, so a press and a release
  // inserted in turn keep their order). Its event is the row's code and button with "Delay" the
  // constant delay as text. A click is its press row then its release row (MouseMenuItemRows).
  // Nothing for a table row outside 0-9.
  std::optional<size_t> InsertMouseAction(size_t tableRow, uint16_t constantDelay);
  // The same for a pointer move of distance counts.
  size_t InsertPointerMove(PointerMove direction, uint8_t distance, uint16_t constantDelay);

  // Whether a captured event in mode would get a row: Append below kMaxCapturedRows rows,
  // InsertBefore/InsertAfter with a selection and below the limit, Replace with a selection.
  bool AcceptsCapture(CaptureMode mode) const;
  // Places a captured event (its type, button and pressed flag). newRowDelay is the constant
  // delay of a constant-delay recording, else 0; nextDelay is asked once, only when a row is
  // added (never for Replace, which keeps the row's "Action" and "Delay" and its field). The
  // gap goes into the row before the new one once an earlier capture of this editor has added a
  // row; the first row of an empty list, and a row inserted before row 0, hold the integer 0.
  // Nothing when the event is dropped.
  std::optional<CapturePlacement> PlaceCaptured(CaptureMode mode, const MacroEvent& event, uint16_t newRowDelay,
                                                const std::function<uint16_t()>& nextDelay);
  bool HasCaptured() const { return hasCaptured_; }

  // The events to write, in row order: each row's delay field (empty reads as 0, leading digits,
  // at most 65535) becomes its "Delay" text, the rest comes from its event text. A row without
  // event text, or whose text is not a JSON object, is skipped and the rows after it still
  // count. Every field then holds its value in decimal, and each saved row's event text what
  // was written.
  std::vector<Json::Value> PrepareSave();

 private:
  size_t Insert(size_t index, MacroActionRow row);
  void Erase(size_t index);
  std::optional<RowMove> MoveSelected(size_t to);
  size_t InsertHandEvent(const MouseAction& action, uint8_t button, uint16_t constantDelay);

  std::vector<MacroActionRow> rows_;
  int selected_ = -1;
  bool hasCaptured_ = false;  // set once capture has added a row; never cleared
};

// The row of an event: its styled text and its delay as rendered.
MacroActionRow MakeMacroActionRow(const Json::Value& event);

}  // namespace vantor
