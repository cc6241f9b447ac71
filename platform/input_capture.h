#pragma once
// Global keyboard and mouse capture: what stands in for a low-level keyboard hook and a global
// mouse hook. A backend reports every key as the Windows hook reports it (set-1 scan code,
// extended flag, virtual key) and every mouse button as its mouse message with the pointer
// position, and withholds the keyboard from other programs while it captures (the lock keys
// still take effect). Backends: evdev (platform/input_evdev.h), X11 XInput2
// (platform/input_xinput.h), and an injected source for tests; ChooseInputCapture picks one at
// run time and says why when none can capture.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "platform/input_hook_records.h"

namespace vantor {

struct KeyInput {
  uint8_t scanCode = 0;  // set-1 make code without the 0xE0 prefix
  bool extended = false;
  uint16_t virtualKey = 0;
  bool pressed = false;  // auto-repeats come as further presses, as on Windows
};

struct MouseInput {
  uint32_t message = 0;  // input::WM_LBUTTONDOWN ... WM_XBUTTONUP, WM_MOUSEWHEEL
  int32_t x = 0;         // pointer position, screen coordinates
  int32_t y = 0;
  uint32_t mouseData = 0;  // high word: extra button number or wheel delta
};

struct InputEvent {
  enum class Kind : uint8_t { Key, Mouse };
  Kind kind = Kind::Key;
  int64_t timeMs = 0;  // the capture's clock when it read the event
  KeyInput key;        // Kind::Key
  MouseInput mouse;    // Kind::Mouse
};

// What every backend reports for a Linux key or button code (linux/input-event-codes.h) as it
// reads it from a device, and for wheel notches (positive: away from the user); nothing for a
// code that capture does not report.
std::optional<KeyInput> KeyInputFromLinux(uint16_t code, bool pressed);
std::optional<MouseInput> ButtonInputFromLinux(uint16_t code, bool pressed);
MouseInput WheelInput(int32_t notches);

// Receives the events in order, on the capture's own thread. It must not wait for the UI
// thread: Stop, called there, waits for the capture thread.
using InputSink = std::function<void(const InputEvent&)>;

struct InputCaptureRequest {
  bool keyboard = true;  // keys reported and withheld from other programs
  bool mouse = true;     // buttons (and the wheel) reported; never withheld
};

class InputCaptureBackend {
 public:
  virtual ~InputCaptureBackend() = default;
  virtual std::string_view Name() const = 0;
  // Starts capturing (stopping a capture that runs). False, with a one-line reason a user can
  // act on, when it cannot.
  virtual bool Start(const InputCaptureRequest& request, InputSink sink, std::string* reason) = 0;
  // Ends capture and gives the keyboard back. No sink call runs or starts once it returns.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// Where the pointer is, in screen coordinates; false when it cannot tell. Called on the
// capture thread only.
class PointerLocator {
 public:
  virtual ~PointerLocator() = default;
  virtual bool Locate(int32_t& x, int32_t& y) = 0;
};

// A source that tests drive: Push hands an event to the sink as a capture thread would.
class InjectedInputCapture final : public InputCaptureBackend {
 public:
  std::string_view Name() const override { return "injected"; }
  bool Start(const InputCaptureRequest& request, InputSink sink, std::string* reason) override;
  void Stop() override;
  bool Running() const override;

  // False when nothing captures or the event's kind was not requested. Any thread; it returns
  // once the sink has taken the event.
  bool Push(const InputEvent& event);
  // Later starts fail with this reason; empty: they succeed again.
  void FailStarts(std::string reason);
  InputCaptureRequest Request() const;
  int StartCount() const;

 private:
  mutable std::mutex mutex_;
  InputSink sink_;
  InputCaptureRequest request_;
  std::string failure_;
  int starts_ = 0;
};

// Stands where no backend can capture: every start fails with the reason.
class UnavailableInputCapture final : public InputCaptureBackend {
 public:
  explicit UnavailableInputCapture(std::string reason) : reason_(std::move(reason)) {}
  std::string_view Name() const override { return "none"; }
  bool Start(const InputCaptureRequest&, InputSink, std::string* reason) override;
  void Stop() override {}
  bool Running() const override { return false; }

 private:
  std::string reason_;
};

class EvdevDevice;
// Opens an input device node; null with errno's value in error when it cannot.
using EvdevOpener =
    std::function<std::unique_ptr<EvdevDevice>(const std::string& path, int& error)>;
class KeyPassThrough;
// Makes the device through which withheld lock keys still reach the system; null when there
// is none (the lock keys are then withheld too).
using KeyPassThroughFactory = std::function<std::unique_ptr<KeyPassThrough>()>;

// What the choice looks at; FromEnvironment fills it from the process's environment.
struct InputCaptureSetup {
  std::string inputFolder = "/dev/input";
  EvdevOpener opener;                 // empty: OpenEvdevDevice
  KeyPassThroughFactory passThrough;  // empty: a uinput device when /dev/uinput can be opened
  std::shared_ptr<PointerLocator> locator;  // for evdev; empty: X11 when there is a display
  std::string display;                // $DISPLAY
  std::string waylandDisplay;         // $WAYLAND_DISPLAY
  Clock* clock = &SystemClock();

  static InputCaptureSetup FromEnvironment();
};

struct InputCaptureChoice {
  enum class Kind { Evdev, XInput2, Unavailable };
  Kind kind = Kind::Unavailable;
  std::unique_ptr<InputCaptureBackend> backend;  // never null; when Unavailable it fails every start
  std::string reason;  // why evdev was not taken, or why nothing can capture
};

// evdev when a keyboard under the input folder can be read; else XInput2 when there is an X
// display; else nothing, with the reason (permissions, or Wayland without access).
InputCaptureChoice ChooseInputCapture(InputCaptureSetup setup);

}  // namespace vantor
