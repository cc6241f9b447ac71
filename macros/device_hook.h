#pragma once
// The owner of the input hooks: the keyboard hook and the mouse hook, installed and removed
// together through one global input capture (platform/input_capture.h). While installed, each
// key reaches the target window as the registered message of the capture mode, sent with the
// keyboard message as wParam and a KeyboardHookRecord as lParam; each mouse button of a
// recording mode likewise with its mouse message and a MouseHookRecord. The records live only
// during the call. Every key but the lock keys is withheld from all programs, this one
// included, while the keyboard hook is installed.
//
// A macro capture (modes 4, 8, 16, 32) reads its messages with CaptureHookMessage. It ends with
// Uninstall, which a message's handler may call too (the editor at its row limit): what was read
// after the message it handles is then dropped.
//
// The capture thread only queues events; they are sent from the UI thread, as a Windows hook
// procedure runs on the thread that installed it, so handlers and the hook state never meet
// another thread.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/message_loop.h"
#include "macros/model/macro_capture.h"
#include "platform/input_capture.h"

namespace vantor {

namespace ui {
class CControlUI;
}

// The registered hook messages, in the order the program registers them (the main window lets
// all of them through). The fifth "UWM_MOUSE..." name repeats the first and gets its number.
inline constexpr size_t kHookMessageCount = 20;
inline constexpr std::array<const char*, kHookMessageCount> kHookMessageNames = {
    "WM_HOOK_KEY_SINGLEKEY_MSG",
    "WM_HOOK_KEY_HITKEY_MSG",
    "WM_HOOK_KEY_KBMACRO_MSG",
    "WM_HOOK_KEY_MSMACRO_MSG",
    "WM_HOOK_KEY_KBMACROSINGLE_MSG",
    "WM_HOOK_KEY_KBMACROPREVIOUS_MSG",
    "WM_HOOK_KEY_KBMACROLATER_MSG",
    "WM_HOOK_MOU_SINGLEKEY_MSG",
    "WM_HOOK_MOU_HITKEY_MSG",
    "WM_HOOK_MOU_KBMACRO_MSG",
    "WM_HOOK_MOU_MSMACRO_MSG",
    "WM_HOOK_KEY_MSMACROSINGLE_MSG",
    "WM_HOOK_KEY_MSMACROPREVIOUS_MSG",
    "WM_HOOK_KEY_MSMACROLATER_MSG",
    "UWM_MOUSERBUTTONDOWN_USER_MSG",
    "UWM_MOUSELBUTTONUP_USER_MSG",
    "UWM_MOUSELBUTTONDOWN_USER_MSG",
    "UWM_MOUSERBUTTONUP_USER_MSG",
    "UWM_MOUSERBUTTONDOWN_USER_MSG",
    "UWM_MOUSEMOVE_USER_MSG",
};

// The numbers of kHookMessageNames, registered in order on the first call.
const std::array<uint32_t, kHookMessageCount>& HookMessageNumbers();
// The message that carries a mode's keyboard or mouse events; 0 when the mode has none.
uint32_t KeyboardHookMessage(uint32_t mode);
uint32_t MouseHookMessage(uint32_t mode);

// Which mode sends a hook message, and whether it carries a key (else a mouse button).
struct HookMessageKind {
  uint32_t mode = 0;
  bool keyboard = false;
};
// Nothing for the registered messages that no mode sends, and for any other message.
std::optional<HookMessageKind> DescribeHookMessage(uint32_t message);

// A hook message of a recording mode, with the record its lParam points at, as a macro capture
// reads it (macros/model/macro_capture.h): the captured event, or nothing when the rules drop
// it or the message belongs to no recording mode. stopButton: the editor's stop button on the
// screen, when it can be told.
std::optional<CapturedEvent> CaptureHookMessage(uint32_t message, WParam wParam, LParam lParam,
                                                const std::optional<ScreenRect>& stopButton,
                                                CaptureMemories& memories = ProcessCaptureMemories());

// Where a control is on the screen, in the coordinates of the pointer positions that the hooks
// report: its place in its window offset by the window's top-left corner. Nothing for a control
// outside any window.
std::optional<ScreenRect> ScreenRectOfControl(const ui::CControlUI& control);

class CDeviceHook {
 public:
  // Registers the hook messages. The loop's thread is the only one that may call the
  // operations below.
  CDeviceHook(MessageLoop& loop, std::shared_ptr<InputCaptureBackend> capture);
  // Removes the hooks.
  virtual ~CDeviceHook();
  CDeviceHook(const CDeviceHook&) = delete;
  CDeviceHook& operator=(const CDeviceHook&) = delete;

  // Removes any installed hooks, then installs the keyboard hook and/or the mouse hook for
  // mode and target. False when the keyboard hook cannot be installed: then nothing is
  // installed, target and mode stay as they were, and FailureReason() says why. The mouse
  // hook's failure is only traced: keyboard capture goes on without mouse events.
  bool Install(uint32_t mode, WindowHandle target, bool keyboardHook = true, bool mouseHook = true);
  // Removes both hooks; true when a keyboard hook was installed. Target and mode stay.
  bool Uninstall();
  // UWM_HOOK_CONTROL at the main window: wParam 1 installs mode 1 for it, 0 removes the hooks,
  // anything else does nothing. False only when installing failed.
  bool OnHookControl(WParam wParam, WindowHandle mainWindow);

  bool KeyboardHookInstalled() const { return keyboardHook_; }
  bool MouseHookInstalled() const { return mouseHook_; }
  uint32_t Mode() const { return mode_; }
  WindowHandle Target() const { return target_; }
  // Why the last Install failed, for the user; empty after one that succeeded.
  const std::string& FailureReason() const { return failure_; }

 private:
  struct Inbox {
    std::mutex mutex;
    std::deque<InputEvent> events;
  };

  void StopCapture();
  void DeliverQueued();
  void DeliverKey(const InputEvent& event);
  void DeliverMouse(const InputEvent& event);

  MessageLoop& loop_;
  std::shared_ptr<InputCaptureBackend> capture_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  WindowHandle relay_ = kNoWindow;  // where the capture thread's wake-ups go
  bool keyboardHook_ = false;
  bool mouseHook_ = false;
  uint32_t mode_ = 0;
  WindowHandle target_ = kNoWindow;
  std::string failure_;
  // Held Alt and Ctrl keys, for the choice between WM_KEY* and WM_SYSKEY*.
  bool leftAlt_ = false, rightAlt_ = false, leftCtrl_ = false, rightCtrl_ = false;
};

}  // namespace vantor
