#pragma once
// Recording rules: how a key or mouse button that the input hooks report during a macro capture
// becomes a macro event (or is dropped), and the capture clock that gives each recorded event
// its delay. The hook's records are read by CaptureHookMessage (macros/device_hook.h), which
// hands these rules the fields they look at. Everything here runs on the UI thread, as the hook
// messages do.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "macros/model/macro_event.h"

namespace vantor {

// Capture modes: one is active while the input hooks are installed.
namespace hook_mode {
inline constexpr uint32_t kSingleKey = 1;  // the key assignment panel learns one key
inline constexpr uint32_t kHitKey = 2;
// Recording modes: where each recorded event goes in the editor's action list.
inline constexpr uint32_t kMacroAppend = 4;         // at the end
inline constexpr uint32_t kMacroInsertBefore = 8;   // before the selected row
inline constexpr uint32_t kMacroInsertAfter = 16;   // after it
inline constexpr uint32_t kMacroReplace = 32;       // into the selected row, replacing its input
inline constexpr uint32_t kMouseSingleKey = 256;
inline constexpr uint32_t kMouseHitKey = 512;
inline constexpr uint32_t kMouseMacro = 1024;
}  // namespace hook_mode

// A capture mode's repeat memories. Each recording mode remembers the last key pressed and the
// last mouse message accepted, to drop auto-repeats of a held key and the second of two extra
// buttons (both report the same messages).
struct CaptureMemory {
  uint32_t keyScanCode = 0;
  bool keyExtended = false;
  uint32_t mouseMessage = 0;
};

// The memories of the four recording modes. The program keeps one set for its whole run
// (ProcessCaptureMemories); starting and stopping a capture leave it as it is, so a key still
// held when one recording stopped is not recorded on its first press in the next.
class CaptureMemories {
 public:
  // The memory of a recording mode; null for any other mode.
  CaptureMemory* ForMode(uint32_t mode);

 private:
  std::array<CaptureMemory, 4> memories_{};
};
CaptureMemories& ProcessCaptureMemories();

// A captured event: type, button and pressed flag (its delay comes from the capture clock when
// the editor gives it a row), with the name key of the row that shows it.
struct CapturedEvent {
  MacroEvent event;
  const char* nameKey = "";
};

// A rectangle in screen coordinates; right and bottom are outside it.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// A key reported to a recording mode: pressed or released, with the set-1 scan code and the
// extended flag the hook gave it. Nothing when it is an auto-repeat, a key outside the capture
// table, or the mode records nothing.
std::optional<CapturedEvent> CaptureKeyboard(uint32_t mode, bool pressed, uint32_t scanCode, bool extended,
                                             CaptureMemories& memories = ProcessCaptureMemories());

// A mouse message reported to a recording mode, with the extra button number of an extra
// button's message (1 back, 2 forward) and the pointer position. stopButton is where the
// editor's stop button is on the screen: a left press or release inside it ends the recording
// and is not part of it. Nothing for other messages (moves, the wheel), a message equal to the
// last one accepted, or a mode that records nothing.
std::optional<CapturedEvent> CaptureMouse(uint32_t mode, uint32_t mouseMessage, uint16_t extraButton, int32_t x,
                                          int32_t y, const std::optional<ScreenRect>& stopButton,
                                          CaptureMemories& memories = ProcessCaptureMemories());

// How recorded events get their delays.
enum class CaptureDelayMode : int {
  Recorded = 1,  // the real gap to the next event
  Constant = 2,  // the constant delay
  None = 3,      // 0
};

// The constant delay until the user types another.
inline constexpr uint16_t kDefaultConstantDelay = 50;

// What the constant delay field's text makes of the stored constant: the value to store, and
// the field's new text when the field must show it instead (caret at its end). The text counts
// by its leading decimal digits (none: 0); a value equal to the stored one changes nothing;
// above 65535 it is 65535.
struct ConstantDelayInput {
  uint16_t value = 0;
  std::optional<std::string> fieldText;
};
ConstantDelayInput ReadConstantDelay(std::string_view fieldText, uint16_t stored);

// One macro editor's capture clock.
class CaptureClock {
 public:
  explicit CaptureClock(const Clock& clock = SystemClock()) : clock_(clock) {}

  // A capture starts: the delay mode is kept, the last tick is now, and with the constant mode
  // the constant is read from the field's text. Returns the text the field must show instead of
  // its own, if any.
  std::optional<std::string> Start(CaptureDelayMode mode, std::string_view constantFieldText = {});
  // The delay of the captured event that gets a row now: the constant, 0, or the milliseconds
  // since the last one (or since the start), at most 65535.
  uint16_t NextDelay();

  // What a new row's delay field shows until the next event's gap reaches it: the constant in
  // the constant mode, else 0.
  uint16_t NewRowDelay() const { return mode_ == CaptureDelayMode::Constant ? constant_ : 0; }

  CaptureDelayMode DelayMode() const { return mode_; }
  // The constant delay (also what hand-inserted rows get).
  uint16_t ConstantDelay() const { return constant_; }

 private:
  const Clock& clock_;
  CaptureDelayMode mode_ = CaptureDelayMode::None;
  uint16_t constant_ = kDefaultConstantDelay;
  int64_t lastTick_ = 0;
};

}  // namespace vantor
