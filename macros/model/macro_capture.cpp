#include "macros/model/macro_capture.h"

#include <algorithm>

#include "keys_lighting/model/key_tables.h"

namespace vantor {
namespace {

// Macro event types of captured events.
constexpr uint8_t kMouseButtonEvent = 1;
constexpr uint8_t kModifierEvent = 9;
constexpr uint8_t kKeyEvent = 10;

// The Windows mouse messages of the button rows.
constexpr uint32_t kLeftDown = 0x0201, kLeftUp = 0x0202;
constexpr uint32_t kRightDown = 0x0204, kRightUp = 0x0205;
constexpr uint32_t kMiddleDown = 0x0207, kMiddleUp = 0x0208;
constexpr uint32_t kExtraDown = 0x020B, kExtraUp = 0x020C;

// The button rows (0-9) of the mouse action table, the vocabulary of mouse events in macros:
// message, button bit, whether it is a press, name key.
struct ButtonAction {
  uint32_t message;
  uint8_t buttonBit;
  bool pressed;
  const char* nameKey;
};
constexpr ButtonAction kButtonActions[] = {
    {kLeftDown, 0x01, true, "mouse_key_left"},
    {kLeftUp, 0x01, false, "mouse_key_left"},
    {kRightDown, 0x02, true, "mouse_key_right"},
    {kRightUp, 0x02, false, "mouse_key_right"},
    {kMiddleDown, 0x04, true, "mouse_key_middle"},
    {kMiddleUp, 0x04, false, "mouse_key_middle"},
    {kExtraDown, 0x10, true, "mouse_key_forward"},  // second extra button
    {kExtraUp, 0x10, false, "mouse_key_forward"},
    {kExtraDown, 0x08, true, "mouse_key_back"},  // first extra button
    {kExtraUp, 0x08, false, "mouse_key_back"},
};

constexpr size_t kForwardDownRow = 6;
constexpr size_t kBackDownRow = 8;
constexpr uint16_t kFirstExtraButton = 1;   // back
constexpr uint16_t kSecondExtraButton = 2;  // forward

// The button row of a mouse message; nothing for messages capture does not record.
std::optional<size_t> ButtonActionOf(uint32_t message, uint16_t extraButton) {
  for (size_t row = 0; row < 6; ++row) {
    if (kButtonActions[row].message == message) return row;
  }
  if (message != kExtraDown && message != kExtraUp) return std::nullopt;
  const size_t up = message == kExtraUp ? 1 : 0;
  if (extraButton == kFirstExtraButton) return kBackDownRow + up;
  if (extraButton == kSecondExtraButton) return kForwardDownRow + up;
  return std::nullopt;
}

}  // namespace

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

  if (scanCode > 0xFF) return std::nullopt;
  const std::optional<size_t> entry = FindCapturedKey(static_cast<uint8_t>(scanCode), extended);
  if (!entry) return std::nullopt;  // media keys and whatever else the table lacks
  const KeyTableEntry& key = KeyboardTable()[*entry];
  CapturedEvent captured;
  captured.event.pressed = pressed;
  if (key.code.b2 != 0) {
    captured.event.type = kKeyEvent;
    captured.event.button = key.code.b2;
  } else {
    captured.event.type = kModifierEvent;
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
  memory->mouseMessage = mouseMessage;
  // The click that ends the recording.
  if ((mouseMessage == kLeftDown || mouseMessage == kLeftUp) && stopButton && stopButton->Contains(x, y)) {
    return std::nullopt;
  }
  const ButtonAction& action = kButtonActions[*row];
  CapturedEvent captured;
  captured.event.pressed = action.pressed;
  captured.event.type = kMouseButtonEvent;
  captured.event.button = action.buttonBit;
  captured.nameKey = action.nameKey;
  return captured;
}

ConstantDelayInput ReadConstantDelay(std::string_view fieldText, uint16_t stored) {
  // Leading digits, counted no further than just past the largest delay.
  uint32_t typed = 0;
  for (char c : fieldText) {
    if (c < '0' || c > '9') break;
    typed = std::min<uint32_t>(typed * 10 + static_cast<uint32_t>(c - '0'), kMaxDelayMs + 1u);
  }
  if (typed == stored) return {stored, std::nullopt};
  const auto value = static_cast<uint16_t>(std::min<uint32_t>(typed, kMaxDelayMs));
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
  const int64_t gap = now - lastTick_;
  lastTick_ = now;
  return static_cast<uint16_t>(std::clamp<int64_t>(gap, 0, kMaxDelayMs));
}

}  // namespace vantor
