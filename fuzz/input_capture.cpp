// Input events into a macro recording: the fuzzer's bytes are Linux input events (type, code,
// value, as evdev delivers them) that the capture backends turn into hook records; the recording
// rules take them and the macro editor's action list places them, in every recording mode,
// with the editor's row selection moving between events. The recorded macro is then saved.
#include <linux/input-event-codes.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "macros/model/macro_actions.h"
#include "macros/model/macro_capture.h"
#include "platform/input_capture.h"

namespace {

using namespace vantor;

struct RawEvent {
  uint16_t type;
  uint16_t code;
  int32_t value;
};

constexpr std::array<CaptureMode, 4> kModes = {CaptureMode::Append, CaptureMode::InsertBefore,
                                               CaptureMode::InsertAfter, CaptureMode::Replace};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CaptureMemories memories;
  MacroActionList list;
  const ScreenRect stopButton{10, 10, 40, 30};
  uint16_t delay = 0;
  for (size_t offset = 0; offset + sizeof(RawEvent) <= size; offset += sizeof(RawEvent)) {
    RawEvent raw;
    std::memcpy(&raw, data + offset, sizeof raw);
    // The type's low byte is the event type; the bits above pick the recording mode and the row
    // to select.
    const CaptureMode mode = kModes[raw.type >> 8 & 3];
    list.Select(static_cast<int>(raw.type >> 10) - 1);
    std::optional<CapturedEvent> captured;
    switch (raw.type & 0xFF) {
      case EV_KEY:
        if (auto key = KeyInputFromLinux(raw.code, raw.value != 0)) {
          captured = CaptureKeyboard(static_cast<uint32_t>(mode), key->pressed, key->scanCode, key->extended,
                                     memories);
        } else if (auto button = ButtonInputFromLinux(raw.code, raw.value != 0)) {
          captured = CaptureMouse(static_cast<uint32_t>(mode), button->message, HighWord(button->mouseData),
                                  raw.value, raw.value >> 8, stopButton, memories);
        }
        break;
      case EV_REL: {
        const MouseInput wheel = WheelInput(raw.value);
        captured = CaptureMouse(static_cast<uint32_t>(mode), wheel.message, HighWord(wheel.mouseData), 0, 0,
                                std::nullopt, memories);
        break;
      }
      default:
        break;
    }
    if (captured && list.AcceptsCapture(mode)) {
      list.PlaceCaptured(mode, captured->event, 0, [&] { return delay++; });
    }
  }
  for (size_t row = 0; row < list.Size(); ++row) list.View(row);
  list.PrepareSave();
  return 0;
}
