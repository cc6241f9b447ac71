/*
 * Turns macro events into the labels of the editor's rows and keeps the action list model, whose
 * rows pair an event's styled JSON text with its delay field's text while the selected index
 * follows every insert, erase and move. Rendering parses a row's event text and looks its code up
 * in the keyboard and mouse action tables. Hand inserts and captured events build new event
 * objects with EventValue and become rows through MakeMacroActionRow; a capture may also rewrite
 * the delay of the row before it. PrepareSave turns the rows back into events after normalising
 * each delay field into its event.
 */
#include "macros/model/macro_actions.h"

#include "keys_lighting/model/key_tables.h"
#include "profiles/model/json_access.h"
#include "profiles/model/json_file.h"

namespace vantor {
namespace {

// The event's "Delay" as ReadDelayClamped reads it, in decimal; it fills both rendered views and
// the fields of new rows.
std::string DelayTextOf(const Json::Value& event) { return std::to_string(ReadDelayClamped(Get(event, "Delay"))); }

// The name key of the first keyboard table entry in [first, last) whose code is {0x20, b1, b2}.
std::string KeyboardName(size_t first, size_t last, uint8_t b1, uint8_t b2) {
  // The scan stops at last or at the table's end, whichever comes first; no match returns an empty
  // name, which leaves the row unnamed.
  const auto table = KeyboardTable();
  const KeyFunctionCode wanted{key_type::kKeyboardKey, b1, b2};
  for (size_t i = first; i < last && i < table.size(); ++i) {
    if (table[i].code == wanted) return table[i].nameKey;
  }
  return {};
}

// Callers add "Delay" themselves, as a string for most rows or the integer 0 for a capture's first
// row.
Json::Value EventValue(bool pressed, uint8_t button, uint8_t type) {
  Json::Value event(Json::objectValue);
  event["Action"] = pressed ? "down" : "up";
  event["Button"] = button;
  event["Type"] = type;
  return event;
}

}  // namespace

// A type no case handles leaves the view with just its delay text and its down or up style.
MacroRowView RenderMacroEvent(const Json::Value& event) {
  const MacroEvent e = ReadMacroEvent(event);
  MacroRowView view;
  view.delayText = DelayTextOf(event);
  view.actionStyle = e.pressed ? macro_style::kDown : macro_style::kUp;
  const auto mouse = MouseActionTable();
  switch (e.type) {
    case macro_type::kKey:
      view.nameStyle = macro_style::kKeyboard;
      // A plain key matches {kKeyboardKey, 0, button} among the entries after the modifiers; a
      // modifier matches {kKeyboardKey, button, 0} among the first kModifierEntries.
      view.nameKey = KeyboardName(kModifierEntries, kKeyboardTableSize, 0, e.button);
      break;
    case macro_type::kModifierKey:
      view.nameStyle = macro_style::kKeyboard;
      view.nameKey = KeyboardName(0, kModifierEntries, e.button, 0);
      break;
    case macro_type::kMouseButton:
      view.nameStyle = macro_style::kMouse;
      // The first kMouseButtonActionCount table rows are buttons, matched by their button bit.
      for (size_t i = 0; i < kMouseButtonActionCount; ++i) {
        if (mouse[i].buttonBit == e.button) {
          view.nameKey = mouse[i].nameKey;
          break;
        }
      }
      break;
    case macro_type::kHorizontalMove:
    case macro_type::kVerticalMove: {
      view.nameStyle = macro_style::kMouse;
      // The table code is the type with kPressedBit set when pressed, so a pressed and a released
      // move of the same type find different rows; the button field holds the distance.
      const uint8_t code = static_cast<uint8_t>((e.pressed ? kPressedBit : 0) | e.type);
      for (size_t i = kMouseButtonActionCount; i < mouse.size(); ++i) {
        if (mouse[i].code == code) {
          view.nameKey = mouse[i].nameKey;
          break;
        }
      }
      view.actionStyle = macro_style::kText;
      view.actionText = std::to_string(e.button);
      break;
    }
    case 2:
    case 3:  // pointer rows the program never makes: styled, unnamed
      view.nameStyle = macro_style::kMouse;
      view.actionStyle = macro_style::kText;
      break;
    default:
      break;
  }
  return view;
}

std::string LimitedNumberText(std::string_view text, uint32_t limit) {
  // LeadingNumber is capped at limit + 1, enough to tell a value above limit, and the UINT32_MAX
  // guard keeps limit + 1 from wrapping to 0. Example: with limit 255, "300abc" becomes "255"
  // while "42x" comes back unchanged.
  if (limit < UINT32_MAX && LeadingNumber(text, limit + 1) > limit) return std::to_string(limit);
  return std::string(text);
}

uint8_t ParseMoveDistance(std::string_view text) {
  return static_cast<uint8_t>(LeadingNumber(text, kMaxMoveDistance));
}

MacroActionRow MakeMacroActionRow(const Json::Value& event) {
  return {JsonFile::StyledText(event), DelayTextOf(event)};
}

// The labels come from the event text, but the delay is the field's text as typed, which can
// differ from the event until the next save.
MacroRowView MacroActionList::View(size_t index) const {
  const MacroActionRow& row = rows_.at(index);
  MacroRowView view = RenderMacroEvent(JsonFile::Parse(row.eventText));
  view.delayText = row.delayText;
  return view;
}

void MacroActionList::Select(int index) {
  selected_ = index >= 0 && static_cast<size_t>(index) < rows_.size() ? index : -1;
}

void MacroActionList::Load(const std::vector<Json::Value>& events) {
  rows_.clear();
  rows_.reserve(events.size());
  for (const Json::Value& event : events) rows_.push_back(MakeMacroActionRow(event));
  selected_ = -1;
}

void MacroActionList::Clear() {
  rows_.clear();
  selected_ = -1;
}

void MacroActionList::SetDelayText(size_t index, std::string text) {
  if (index < rows_.size()) rows_[index].delayText = std::move(text);
}

// Index must be at most Size(); a selection at or after index moves down one so it still names the
// same row.
size_t MacroActionList::Insert(size_t index, MacroActionRow row) {
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
  if (selected_ >= 0 && static_cast<size_t>(selected_) >= index) ++selected_;
  return index;
}

// Erasing the selected row clears the selection; a selection after it moves up one.
void MacroActionList::Erase(size_t index) {
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  if (selected_ == static_cast<int>(index)) {
    selected_ = -1;
  } else if (selected_ > static_cast<int>(index)) {
    --selected_;
  }
}

// BeforeSelection keeps the old row selected, now one lower through Insert; the other positions
// select the new row.
std::optional<size_t> MacroActionList::InsertRow(InsertPosition where, MacroActionRow row) {
  switch (where) {
    case InsertPosition::BeforeSelection:
      if (selected_ < 0) return std::nullopt;
      return Insert(static_cast<size_t>(selected_), std::move(row));
    case InsertPosition::AfterSelection: {
      if (selected_ < 0) return std::nullopt;
      const size_t index = Insert(static_cast<size_t>(selected_) + 1, std::move(row));
      selected_ = static_cast<int>(index);
      return index;
    }
    case InsertPosition::End: {
      const size_t index = Insert(rows_.size(), std::move(row));
      selected_ = static_cast<int>(index);
      return index;
    }
  }
  return std::nullopt;
}

// Callers check the selection and bounds first. Erase clears the selection, and to is the final
// index: moving row 1 of five rows to the bottom erases it, leaving four, then inserts at 4.
std::optional<RowMove> MacroActionList::MoveSelected(size_t to) {
  const auto from = static_cast<size_t>(selected_);
  // Rebuilt from the event: the field's unsaved text goes.
  MacroActionRow moved{rows_[from].eventText, DelayTextOf(JsonFile::Parse(rows_[from].eventText))};
  Erase(from);
  Insert(to, std::move(moved));
  selected_ = static_cast<int>(to);
  return RowMove{from, to};
}

std::optional<RowMove> MacroActionList::MoveUp() {
  if (selected_ <= 0) return std::nullopt;
  return MoveSelected(static_cast<size_t>(selected_) - 1);
}

std::optional<RowMove> MacroActionList::MoveDown() {
  if (selected_ < 0 || static_cast<size_t>(selected_) + 1 >= rows_.size()) return std::nullopt;
  return MoveSelected(static_cast<size_t>(selected_) + 1);
}

std::optional<RowMove> MacroActionList::MoveToTop() {
  if (selected_ <= 0) return std::nullopt;
  return MoveSelected(0);
}

std::optional<RowMove> MacroActionList::MoveToBottom() {
  if (selected_ < 0 || static_cast<size_t>(selected_) + 1 >= rows_.size()) return std::nullopt;
  return MoveSelected(rows_.size() - 1);
}

std::optional<size_t> MacroActionList::DeleteSelected() {
  if (selected_ < 0) return std::nullopt;
  const auto index = static_cast<size_t>(selected_);
  Erase(index);
  return index;
}

// Example: with row 2 selected the event goes to 3 and 3 is selected; with rows but no selection
// it goes to 1 and 1 is selected; into an empty list it goes to 0 and Select(1) finds no such row,
// so none is selected. The selection is cleared first so Insert does not shift it.
size_t MacroActionList::InsertHandEvent(const MouseAction& action, uint8_t button, uint16_t constantDelay) {
  const size_t s = selected_ < 0 ? 0 : static_cast<size_t>(selected_);
  const size_t index = rows_.empty() ? 0 : s + 1;
  Json::Value event = EventValue((action.code & kPressedBit) != 0, button, action.code & 0x7F);
  event["Delay"] = std::to_string(constantDelay);
  selected_ = -1;
  Insert(index, MakeMacroActionRow(event));
  Select(static_cast<int>(s + 1));
  return index;
}

std::optional<size_t> MacroActionList::InsertMouseAction(size_t tableRow, uint16_t constantDelay) {
  if (tableRow >= kMouseButtonActionCount) return std::nullopt;
  const MouseAction& action = MouseActionTable()[tableRow];
  return InsertHandEvent(action, action.buttonBit, constantDelay);
}

size_t MacroActionList::InsertPointerMove(PointerMove direction, uint8_t distance, uint16_t constantDelay) {
  return InsertHandEvent(PointerMoveAction(direction), distance, constantDelay);
}

bool MacroActionList::AcceptsCapture(CaptureMode mode) const {
  switch (mode) {
    case CaptureMode::Append:
      return rows_.size() < kMaxCapturedRows;
    case CaptureMode::InsertBefore:
    case CaptureMode::InsertAfter:
      return selected_ >= 0 && rows_.size() < kMaxCapturedRows;
    case CaptureMode::Replace:
      return selected_ >= 0;
  }
  return false;
}

std::optional<CapturePlacement> MacroActionList::PlaceCaptured(CaptureMode mode, const MacroEvent& event,
                                                               uint16_t newRowDelay,
                                                               const std::function<uint16_t()>& nextDelay) {
  if (!AcceptsCapture(mode)) return std::nullopt;
  const auto s = static_cast<size_t>(selected_);  // meaningful for every mode but Append

  if (mode == CaptureMode::Replace) {
    // The input changes; the press or release, the delay and its field stay.
    Json::Value kept = JsonFile::Parse(rows_[s].eventText);
    // A row whose text is not an object gets a fresh object, so only "Button" and "Type" are then
    // written.
    if (!kept.isObject()) kept = Json::Value(Json::objectValue);
    kept["Button"] = event.button;
    kept["Type"] = event.type;
    rows_[s].eventText = JsonFile::StyledText(kept);
    return CapturePlacement{s, false, std::nullopt};
  }

  size_t index = 0;
  bool heldAsZero = false;  // the integer 0 that only a later event's gap replaces
  std::optional<size_t> before;
  // Example: InsertAfter with row 4 selected places the event at 5 and can retime row 4;
  // InsertBefore at row 0 has no earlier row and holds 0.
  switch (mode) {
    case CaptureMode::Append:
      index = rows_.size();
      heldAsZero = rows_.empty();
      if (index > 0) before = index - 1;
      break;
    case CaptureMode::InsertBefore:
      index = s;
      heldAsZero = s == 0;
      if (s > 0) before = s - 1;
      break;
    default:
      index = s + 1;
      before = s;
      break;
  }

  // Asked before the placement is known to use it, so each added row takes exactly one gap, the
  // first row of an empty list included.
  const uint16_t gap = nextDelay();
  Json::Value added = EventValue(event.pressed, event.button, event.type);
  CapturePlacement placement{index, true, std::nullopt};
  if (heldAsZero) {
    added["Delay"] = 0;
  } else {
    added["Delay"] = std::to_string(newRowDelay);
    // The first row this editor captures never retimes, since hasCaptured_ is still false; after
    // it, the row before receives the measured gap in both its event text and its field.
    if (hasCaptured_ && before) {
      // The gap before this event is the wait after the one before it.
      MacroActionRow& earlier = rows_[*before];
      Json::Value earlierEvent = JsonFile::Parse(earlier.eventText);
      if (earlierEvent.isObject()) {
        earlierEvent["Delay"] = std::to_string(gap);
        earlier.eventText = JsonFile::StyledText(earlierEvent);
      }
      earlier.delayText = std::to_string(gap);
      placement.retimed = *before;
    }
  }
  Insert(index, MakeMacroActionRow(added));
  // InsertBefore keeps the old row selected, so the events of one recording line up in order in
  // front of it.
  if (mode != CaptureMode::InsertBefore) selected_ = static_cast<int>(index);
  hasCaptured_ = true;
  return placement;
}

std::vector<Json::Value> MacroActionList::PrepareSave() {
  std::vector<Json::Value> events;
  events.reserve(rows_.size());
  for (MacroActionRow& row : rows_) {
    // Every field is normalised first, even on rows skipped below: "0042ms" becomes "42" and ""
    // becomes "0".
    row.delayText = std::to_string(LeadingNumber(row.delayText, kMaxDelay));
    // A row without a usable event is left out; the rows after it are still saved.
    if (row.eventText.empty()) continue;
    Json::Value event = JsonFile::Parse(row.eventText);
    if (!event.isObject()) continue;
    Json::Value& delay = event["Delay"];
    // Only a non-string or different "Delay" rewrites the event text; a captured integer 0 becomes
    // the string "0" here.
    if (!delay.isString() || delay.asString() != row.delayText) {
      delay = row.delayText;
      row.eventText = JsonFile::StyledText(event);  // rows already saved keep their text
    }
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace vantor
