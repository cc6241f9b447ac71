/*
 * Bridges a background input capture to Windows-style hook messages on the UI thread. Install
 * starts the capture with a sink that only appends each event to a mutex-guarded inbox and posts a
 * wake-up to a relay target on the message loop. The relay drains the inbox one event at a time
 * and sends each one as the registered message of the current mode, with a record on the stack as
 * lParam. The free functions map modes to registered message numbers and back, so a macro capture
 * can turn a received message into a CapturedEvent. StopCapture clears the inbox and the
 * held-modifier state, so nothing read under earlier hooks is sent later.
 */
#include "macros/device_hook.h"

#include "base/debug_trace.h"
#include "ui/ui_control.h"
#include "ui/ui_manager.h"
#include "ui/ui_window.h"

namespace vantor {
namespace {

// Wakes the UI thread for queued input; seen only by the hook's own relay target.
constexpr uint32_t kInputQueued = WM_USER;

constexpr uint32_t kVkLeftCtrl = 0xA2, kVkRightCtrl = 0xA3, kVkLeftAlt = 0xA4, kVkRightAlt = 0xA5;
constexpr uint32_t kVkF10 = 0x79;

// Index into kHookMessageNames.
enum HookMessageRow : size_t {
  kKeySingleKey = 0,
  kKeyHitKey = 1,
  kKeyMacro = 2,
  kMouseMacro = 3,
  kKeyMacroSingle = 4,
  kKeyMacroPrevious = 5,
  kKeyMacroLater = 6,
  kMouSingleKey = 7,
  kMouHitKey = 8,
  kMouKeyMacro = 9,
  kMouseMacroSingle = 11,
  kMouseMacroPrevious = 12,
  kMouseMacroLater = 13,
};

}  // namespace

// Registers every name once, in kHookMessageNames order, inside a function-local static that C++
// initialises only once; HookMessageRow indexes this array. Equal names get equal numbers from
// RegisterWindowMessage.
const std::array<uint32_t, kHookMessageCount>& HookMessageNumbers() {
  static const std::array<uint32_t, kHookMessageCount> numbers = [] {
    std::array<uint32_t, kHookMessageCount> registered{};
    for (size_t i = 0; i < kHookMessageCount; ++i) registered[i] = RegisterWindowMessage(kHookMessageNames[i]);
    return registered;
  }();
  return numbers;
}

// Only these nine modes have a keyboard message; any other mode gives 0, which DeliverKey takes as
// "send nothing". kMacroReplace maps to row 4, the ...KBMACROSINGLE name.
uint32_t KeyboardHookMessage(uint32_t mode) {
  const auto& numbers = HookMessageNumbers();
  switch (mode) {
    case hook_mode::kSingleKey: return numbers[kKeySingleKey];
    case hook_mode::kHitKey: return numbers[kKeyHitKey];
    case hook_mode::kMacroAppend: return numbers[kKeyMacro];
    case hook_mode::kMacroInsertBefore: return numbers[kKeyMacroPrevious];
    case hook_mode::kMacroInsertAfter: return numbers[kKeyMacroLater];
    case hook_mode::kMacroReplace: return numbers[kKeyMacroSingle];
    case hook_mode::kMouseSingleKey: return numbers[kMouSingleKey];
    case hook_mode::kMouseHitKey: return numbers[kMouHitKey];
    case hook_mode::kMouseMacro: return numbers[kMouKeyMacro];
    default: return 0;
  }
}

// Only the four macro-editing modes have a mouse message. kSingleKey, kHitKey and the mouse-named
// modes give 0, so DeliverMouse drops their mouse events.
uint32_t MouseHookMessage(uint32_t mode) {
  const auto& numbers = HookMessageNumbers();
  switch (mode) {
    case hook_mode::kMacroAppend: return numbers[kMouseMacro];
    case hook_mode::kMacroInsertBefore: return numbers[kMouseMacroPrevious];
    case hook_mode::kMacroInsertAfter: return numbers[kMouseMacroLater];
    case hook_mode::kMacroReplace: return numbers[kMouseMacroSingle];
    default: return 0;
  }
}

std::optional<HookMessageKind> DescribeHookMessage(uint32_t message) {
  // MouseHookMessage returns 0 for unmapped modes, so without this guard message 0 would be
  // described as {kSingleKey, mouse} on the first pass. A registration that failed and gave 0
  // cannot match either.
  if (message == 0) return std::nullopt;
  // Modes are tried in this order, the keyboard message before the mouse one, and the first match
  // wins. Example: the number of WM_HOOK_KEY_KBMACROPREVIOUS_MSG is found at kMacroInsertBefore
  // and gives {kMacroInsertBefore, keyboard}.
  for (const uint32_t mode : {hook_mode::kSingleKey, hook_mode::kHitKey, hook_mode::kMacroAppend,
                              hook_mode::kMacroInsertBefore, hook_mode::kMacroInsertAfter, hook_mode::kMacroReplace,
                              hook_mode::kMouseSingleKey, hook_mode::kMouseHitKey, hook_mode::kMouseMacro}) {
    if (KeyboardHookMessage(mode) == message) return HookMessageKind{mode, true};
    if (MouseHookMessage(mode) == message) return HookMessageKind{mode, false};
  }
  return std::nullopt;
}

std::optional<CapturedEvent> CaptureHookMessage(uint32_t message, WParam wParam, LParam lParam,
                                                const std::optional<ScreenRect>& stopButton,
                                                CaptureMemories& memories) {
  using namespace input;
  const std::optional<HookMessageKind> kind = DescribeHookMessage(message);
  // lParam points at the record that DeliverKey or DeliverMouse built, so it is valid only while
  // that Send is running. An unknown message, a null lParam or a wParam too wide for a 32-bit
  // message gives nothing.
  if (!kind || lParam == 0 || wParam > UINT32_MAX) return std::nullopt;
  const auto inputMessage = static_cast<uint32_t>(wParam);
  if (kind->keyboard) {
    const auto* record = reinterpret_cast<const KeyboardHookRecord*>(lParam);
    // Down or up follows the wParam message, so the WM_SYSKEY* and WM_KEY* forms both count.
    const bool pressed = inputMessage == WM_KEYDOWN || inputMessage == WM_SYSKEYDOWN;
    return CaptureKeyboard(kind->mode, pressed, record->scanCode, (record->flags & LLKHF_EXTENDED) != 0, memories);
  }
  const auto* record = reinterpret_cast<const MouseHookRecord*>(lParam);
  // Only the high word of mouseData is passed, the part that carries the wheel or extra-button
  // value in a low-level mouse record.
  return CaptureMouse(kind->mode, inputMessage, HighWord(record->mouseData), record->x, record->y, stopButton,
                      memories);
}

// A missing manager or an unmapped paint window gives nothing. Example: a control at
// (10,20)-(60,40) in a window whose frame starts at (100,200) gives (110,220)-(160,240).
std::optional<ScreenRect> ScreenRectOfControl(const ui::CControlUI& control) {
  const ui::CPaintManagerUI* manager = control.GetManager();
  const ui::CWindowWnd* window = manager ? ui::CWindowWnd::FromHandle(manager->GetPaintWindow()) : nullptr;
  if (!window) return std::nullopt;
  ui::RECT rect = control.GetPos();
  const ui::RECT frame = window->GetWindowRect();
  rect.Offset(frame.left, frame.top);
  return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

CDeviceHook::CDeviceHook(MessageLoop& loop, std::shared_ptr<InputCaptureBackend> capture)
    : loop_(loop), capture_(std::move(capture)) {
  // Registers the numbers now rather than when the first message is sent.
  HookMessageNumbers();
  // The relay answers only kInputQueued and marks every other message unhandled. It captures this,
  // so the destructor has to remove it.
  relay_ = loop_.AddTarget([this](uint32_t message, WParam, LParam, bool& handled) -> LResult {
    if (message == kInputQueued) DeliverQueued();
    else handled = false;
    return 0;
  });
}

CDeviceHook::~CDeviceHook() {
  // The capture is stopped before the relay target is removed.
  Uninstall();
  loop_.RemoveTarget(relay_);
}

void CDeviceHook::StopCapture() {
  capture_->Stop();
  leftAlt_ = rightAlt_ = leftCtrl_ = rightCtrl_ = false;  // releases are not seen while stopped
  std::lock_guard lock(inbox_->mutex);
  inbox_->events.clear();  // read under the hooks just removed
}

bool CDeviceHook::Install(uint32_t mode, WindowHandle target, bool keyboardHook, bool mouseHook) {
  // Every Install starts from nothing: the old capture stopped, its queue and modifiers cleared,
  // both flags false. A keyboard failure below therefore leaves no hook installed.
  StopCapture();
  keyboardHook_ = false;
  mouseHook_ = false;

  if (keyboardHook || mouseHook) {
    std::string reason;
    const InputCaptureRequest request{keyboardHook, mouseHook};
    // The sink copies the shared inbox, the loop pointer and the relay handle instead of capturing
    // this. It runs on the capture thread and touches nothing else of the object, and the
    // shared_ptr keeps the inbox alive for it.
    auto inbox = inbox_;
    MessageLoop* loop = &loop_;
    const WindowHandle relay = relay_;
    InputSink sink = [inbox, loop, relay](const InputEvent& event) {
      {
        std::lock_guard lock(inbox->mutex);
        inbox->events.push_back(event);
      }
      // Posted after the lock is released. Each event posts one wake-up, and DeliverQueued drains
      // the whole queue, so later wake-ups may find it empty and return at once.
      loop->Post(relay, kInputQueued);
    };
    if (!capture_->Start(request, std::move(sink), &reason)) {
      DebugTrace("input hook: cannot capture (" + std::string(capture_->Name()) + "): " + reason);
      if (keyboardHook) {
        failure_ = reason;
        return false;
      }
      // Only the mouse was asked for: its failure is ignored, as the hook library's was.
    }
    keyboardHook_ = keyboardHook;
    mouseHook_ = mouseHook;
  }
  // Also reached when neither hook is asked for: the capture then stays stopped and only target
  // and mode change.
  target_ = target;
  mode_ = mode;
  failure_.clear();
  return true;
}

bool CDeviceHook::Uninstall() {
  // Read before the flags are cleared, so the result reports the state on entry.
  const bool hadKeyboardHook = keyboardHook_;
  StopCapture();
  keyboardHook_ = false;
  mouseHook_ = false;
  return hadKeyboardHook;
}

bool CDeviceHook::OnHookControl(WParam wParam, WindowHandle mainWindow) {
  if (wParam == 1) return Install(hook_mode::kSingleKey, mainWindow, true, true);
  // Any other wParam neither installs nor removes, and still returns true.
  if (wParam == 0) Uninstall();
  return true;
}

void CDeviceHook::DeliverQueued() {
  // One event at a time: a handler may remove the hooks, and what is left is then dropped.
  for (;;) {
    InputEvent event;
    {
      // The mutex is released before delivery. A handler that calls Uninstall reaches StopCapture,
      // which locks it again and clears the queue, so the next pass finds the queue empty and
      // returns.
      std::lock_guard lock(inbox_->mutex);
      if (inbox_->events.empty()) return;
      event = inbox_->events.front();
      inbox_->events.pop_front();
    }
    if (event.kind == InputEvent::Kind::Key) DeliverKey(event);
    else DeliverMouse(event);
  }
}

void CDeviceHook::DeliverKey(const InputEvent& event) {
  using namespace input;
  // Keys queued while only the mouse hook is on are dropped.
  if (!keyboardHook_) return;
  const KeyInput& key = event.key;
  // The modifiers are tracked before the mode check, so they stay right while a mode without a
  // keyboard message is active.
  switch (key.virtualKey) {
    case kVkLeftAlt: leftAlt_ = key.pressed; break;
    case kVkRightAlt: rightAlt_ = key.pressed; break;
    case kVkLeftCtrl: leftCtrl_ = key.pressed; break;
    case kVkRightCtrl: rightCtrl_ = key.pressed; break;
    default: break;
  }
  const uint32_t message = KeyboardHookMessage(mode_);
  if (message == 0) return;  // still withheld: the capture holds the keyboard in any mode

  const bool altDown = leftAlt_ || rightAlt_;
  // As Windows reports them: with Alt held (and no Ctrl), and F10, as system keys.
  const bool system = (altDown && !leftCtrl_ && !rightCtrl_) || key.virtualKey == kVkF10;
  const WParam keyMessage = key.pressed ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN)
                                        : (system ? WM_SYSKEYUP : WM_KEYUP);
  // record is a local, so the pointer passed as lParam is valid only until Send returns.
  KeyboardHookRecord record{};
  record.vkCode = key.virtualKey;
  record.scanCode = key.scanCode;
  record.flags = (key.extended ? LLKHF_EXTENDED : 0u) | (altDown ? LLKHF_ALTDOWN : 0u) |
                 (key.pressed ? 0u : LLKHF_UP);
  // The event time is cut to 32 bits.
  record.time = static_cast<uint32_t>(event.timeMs);
  loop_.Send(target_, message, keyMessage, reinterpret_cast<LParam>(&record));
}

void CDeviceHook::DeliverMouse(const InputEvent& event) {
  if (!mouseHook_) return;
  const uint32_t message = MouseHookMessage(mode_);
  if (message == 0) return;
  MouseHookRecord record{};
  record.x = event.mouse.x;
  record.y = event.mouse.y;
  record.mouseData = event.mouse.mouseData;
  // The captured mouse message goes unchanged as wParam; the point and the data go in the record.
  loop_.Send(target_, message, event.mouse.message, reinterpret_cast<LParam>(&record));
}

}  // namespace vantor
