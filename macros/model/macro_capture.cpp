/*
 * Turns keys and mouse messages reported during a macro capture into captured events, and times
 * them. CaptureKeyboard and CaptureMouse first take the active recording mode's repeat memory from
 * CaptureMemories::ForMode and update it. Only then do they look the input up in the key table or
 * the mouse action table, so an input that gets dropped can still change the memory. CaptureClock
 * is separate: Start fixes the delay mode and the starting tick, and each NextDelay call then
 * gives one event its delay.
 */
#include "macros/model/macro_capture.h"

#include <algorithm>

#include "keys_lighting/model/key_tables.h"
#include "macros/model/mouse_actions.h"

namespace vantor {
namespace {

// The Windows mouse messages capture records.
constexpr uint32_t kLeftDown = 0x0201, kLeftUp = 0x0202;
constexpr uint32_t kExtraDown = 0x020B, kExtraUp = 0x020C;

// Rows of the mouse action table.
constexpr size_t kPlainButtonRows = 6;  // left, right, middle: press and release each
constexpr size_t kForwardDownRow = 6;
constexpr size_t kBackDownRow = 8;
constexpr uint16_t kFirstExtraButton = 1;   // back
constexpr uint16_t kSecondExtraButton = 2;  // forward

// The button row of a mouse message; nothing for messages capture does not record. Both extra
// buttons report the same two messages; the extra button number tells them apart.
std::optional<size_t> ButtonActionOf(uint32_t message, uint16_t extraButton) {
  const std::span<const MouseAction> table = MouseActionTable();
  for (size_t row = 0; row < kPlainButtonRows; ++row) {
    if (table[row].message == message) return row;
  }
  if (message != kExtraDown && message != kExtraUp) return std::nullopt;
  const size_t up = message == kExtraUp ? 1 : 0;
  if (extraButton == kFirstExtraButton) return kBackDownRow + up;
  if (extraButton == kSecondExtraButton) return kForwardDownRow + up;
  return std::nullopt;
}

}  // namespace

// Each recording mode has a fixed slot of its own. Every other mode gets null, so both capture
// functions return nothing for it.
CaptureMemory* CaptureMemories::ForMode(uint32_t mode) {
  switch (mode) {
    case hook_mode::kMacroAppend: return &memories_[0];
    case hook_mode::kMacroInsertBefore: return &memories_[1];
    case hook_mode::kMacroInsertAfter: return &memories_[2];
    case hook_mode::kMacroReplace: return &memories_[3];
    default: return nullptr;
  }
}

CaptureMemories& ProcessCaptureMemories() {
  static CaptureMemories memories;
  return memories;
}

std::optional<CapturedEvent> CaptureKeyboard(uint32_t mode, bool pressed, uint32_t scanCode, bool extended,
                                             CaptureMemories& memories) {
  CaptureMemory* memory = memories.ForMode(mode);
  if (!memory) return std::nullopt;
  const bool remembered = memory->keyScanCode == scanCode && memory->keyExtended == extended;
  if (pressed) {
    if (remembered) return std::nullopt;  // the held key repeats
    memory->keyScanCode = scanCode;
    memory->keyExtended = extended;
  } else if (remembered) {
    memory->keyScanCode = 0;
    memory->keyExtended = false;
  }

  // The memory is updated before this check and the table lookup, so a key the table lacks still
  // counts as the held key.
  if (scanCode > 0xFF) return std::nullopt;
  const std::optional<size_t> entry = FindCapturedKey(static_cast<uint8_t>(scanCode), extended);
  if (!entry) return std::nullopt;  // media keys and whatever else the table lacks
  const KeyTableEntry& key = KeyboardTable()[*entry];
  CapturedEvent captured;
  captured.event.pressed = pressed;
  // A nonzero b2 makes a key event with b2 as its button; otherwise the event is a modifier key
  // with b1.
  if (key.code.b2 != 0) {
    captured.event.type = macro_type::kKey;
    captured.event.button = key.code.b2;
  } else {
    captured.event.type = macro_type::kModifierKey;
    captured.event.button = key.code.b1;
  }
  captured.nameKey = key.nameKey;
  return captured;
}

std::optional<CapturedEvent> CaptureMouse(uint32_t mode, uint32_t mouseMessage, uint16_t extraButton, int32_t x,
                                          int32_t y, const std::optional<ScreenRect>& stopButton,
                                          CaptureMemories& memories) {
  CaptureMemory* memory = memories.ForMode(mode);
  if (!memory) return std::nullopt;
  const std::optional<size_t> row = ButtonActionOf(mouseMessage, extraButton);
  if (!row) return std::nullopt;
  // Messages, not buttons: both extra buttons share theirs, so one held hides the other.
  if (mouseMessage == memory->mouseMessage) return std::nullopt;
  // This is set before the stop-button check, so the stop click is remembered too. Since memories
  // outlive a capture, the next recording in this mode drops its first message if it equals that
  // one.
  memory->mouseMessage = mouseMessage;
  // The click that ends the recording.
  if ((mouseMessage == kLeftDown || mouseMessage == kLeftUp) && stopButton && stopButton->Contains(x, y)) {
    return std::nullopt;
  }
  const MouseAction& action = MouseActionTable()[*row];
  CapturedEvent captured;
  captured.event.pressed = (action.code & kPressedBit) != 0;
  captured.event.type = macro_type::kMouseButton;
  captured.event.button = action.buttonBit;
  captured.nameKey = action.nameKey;
  return captured;
}

ConstantDelayInput ReadConstantDelay(std::string_view fieldText, uint16_t stored) {
  // Leading digits, counted no further than just past the largest delay.
  uint32_t typed = 0;
  for (char c : fieldText) {
    if (c < '0' || c > '9') break;
    // Capping at kMaxDelay + 1 keeps typed * 10 within 32 bits and still tells an oversized entry
    // from 65535.
    typed = std::min<uint32_t>(typed * 10 + static_cast<uint32_t>(c - '0'), kMaxDelay + 1u);
  }
  // With stored 50, "050" changes nothing and the field keeps its text. "70000" gives value 65535
  // and field text "65535".
  if (typed == stored) return {stored, std::nullopt};
  const auto value = static_cast<uint16_t>(std::min<uint32_t>(typed, kMaxDelay));
  return {value, std::to_string(value)};
}

std::optional<std::string> CaptureClock::Start(CaptureDelayMode mode, std::string_view constantFieldText) {
  mode_ = mode;
  lastTick_ = clock_.NowMs();
  if (mode != CaptureDelayMode::Constant) return std::nullopt;
  ConstantDelayInput input = ReadConstantDelay(constantFieldText, constant_);
  constant_ = input.value;
  return std::move(input.fieldText);
}

uint16_t CaptureClock::NextDelay() {
  switch (mode_) {
    case CaptureDelayMode::Constant: return constant_;
    case CaptureDelayMode::None: return 0;
    case CaptureDelayMode::Recorded: break;
  }
  const int64_t now = clock_.NowMs();
  // The gap runs from the previous call or from Start. A negative gap gives 0, and 70000 ms gives
  // 65535.
  const int64_t gap = now - lastTick_;
  lastTick_ = now;
  return static_cast<uint16_t>(std::clamp<int64_t>(gap, 0, kMaxDelay));
}

}  // namespace vantor
