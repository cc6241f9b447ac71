/*
 * Checks CDeviceHook, which takes input events from a shared capture source, turns them into
 * keyboard or mouse hook records and sends them as registered window messages to a target on a
 * MessageLoop. Most tests push events into an injected capture as its thread would, then run the
 * loop so the target's handler copies what arrived. Install starts the capture and Uninstall stops
 * it, and events read under an ended install are dropped. A second fixture reads each message
 * through the capture rules the macro editor uses, and real-input variants drive an Xvfb server or
 * uinput devices, skipping when the machine lacks them.
 */
#include "macros/device_hook.h"

#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input-event-codes.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/input_evdev.h"
#include "platform/input_xinput.h"
#include "tests/platform/xvfb_server.h"
#include "ui/ui.h"

namespace vantor {
namespace {

using namespace input;
using testing::OnPath;
using testing::XvfbServer;

// What the target window saw of one message, copied during the call (the records live only
// that long).
struct Received {
  uint32_t message;
  WParam wParam;
  std::optional<KeyboardHookRecord> key;
  std::optional<MouseHookRecord> mouse;
  // These are the raw four bytes at offset 20 of the mouse record, copied by offset so the test
  // checks the record's layout itself.
  uint32_t mouseDataAt20 = 0;
  // This lets a test check that each message was handled on the loop's thread.
  std::thread::id thread;
};

// Builds a key event; `extended` marks keys such as right Ctrl, and `time` defaults to 0.
InputEvent Key(uint8_t scan, uint16_t vk, bool pressed, bool extended = false, int64_t time = 0) {
  InputEvent event;
  event.kind = InputEvent::Kind::Key;
  event.timeMs = time;
  event.key = KeyInput{scan, extended, vk, pressed};
  return event;
}

// The data word carries the extra-button number or the wheel delta in its high word; for example,
// 2u << 16 is XBUTTON2.
InputEvent Mouse(uint32_t message, int32_t x = 0, int32_t y = 0, uint32_t data = 0) {
  InputEvent event;
  event.kind = InputEvent::Kind::Mouse;
  event.mouse = MouseInput{message, x, y, data};
  return event;
}

// The scan code 0x1E with virtual key 0x41 is the A key, pressed.
const InputEvent kKeyA = Key(0x1E, 0x41, true);
const InputEvent kLeftDown = Mouse(WM_LBUTTONDOWN);

class DeviceHookTest : public ::testing::Test {
 protected:
  DeviceHookTest() {
    // The record behind lParam lives only for this call, so it is copied into Received at once.
    target = loop.AddTarget([this](uint32_t message, WParam wParam, LParam lParam, bool&) -> LResult {
      Received r{message, wParam, std::nullopt, std::nullopt, 0, std::this_thread::get_id()};
      // The message numbers depend on the hook's current mode, so they are looked up at each call
      // rather than fixed once.
      if (message == KeyboardHookMessage(hook.Mode())) {
        r.key = *reinterpret_cast<const KeyboardHookRecord*>(lParam);
      } else if (message == MouseHookMessage(hook.Mode())) {
        r.mouse = *reinterpret_cast<const MouseHookRecord*>(lParam);
        std::memcpy(&r.mouseDataAt20, reinterpret_cast<const char*>(lParam) + 20, 4);
      }
      received.push_back(r);
      // This lets a test act from inside the handler, for example removing the hooks mid-delivery.
      if (onReceive) onReceive();
      return 0;
    });
  }

  // Hands events to the hook as the capture thread would, then lets the loop deliver them.
  void Deliver(std::initializer_list<InputEvent> events) {
    for (const InputEvent& event : events) capture->Push(event);
    loop.RunPending();
  }

  MessageLoop loop;
  // The capture is shared with the hook, so the test can inspect Running, Request and StartCount
  // and can inject failures.
  std::shared_ptr<InjectedInputCapture> capture = std::make_shared<InjectedInputCapture>();
  // Members are initialised in declaration order, so the loop and the capture exist before the
  // hook is built on them.
  CDeviceHook hook{loop, capture};
  WindowHandle target = kNoWindow;
  std::vector<Received> received;
  std::function<void()> onReceive;
};

// Each number must equal RegisterWindowMessage for its name and be at least
// kFirstRegisteredMessage. The numbers rise with the index, except that name 18 repeats name 14
// and so shares its number; 19 is therefore compared with 17 instead.
TEST(HookMessages, AreRegisteredInTheirOrderAndTheRepeatedNameSharesItsNumber) {
  const auto& numbers = HookMessageNumbers();
  for (size_t i = 0; i < kHookMessageCount; ++i) {
    SCOPED_TRACE(kHookMessageNames[i]);
    EXPECT_EQ(numbers[i], RegisterWindowMessage(kHookMessageNames[i]));
    EXPECT_GE(numbers[i], kFirstRegisteredMessage);
    if (i > 0 && i != 18) {
      EXPECT_GT(numbers[i], numbers[i - 1]);
    }
  }
  EXPECT_EQ(numbers[18], numbers[14]);
  EXPECT_GT(numbers[19], numbers[17]);
}

struct ModeCase {
  uint32_t mode;
  // When mouseMessage is nullptr, mouse events are not sent in that mode.
  const char* keyboardMessage;  // nullptr: keys are withheld but nothing is sent
  const char* mouseMessage;
};

class DeviceHookModes : public DeviceHookTest, public ::testing::WithParamInterface<ModeCase> {};

// Every mode requests both keyboard and mouse capture, but what gets sent depends on the mode.
// Modes 64 and 0 send nothing at all.
TEST_P(DeviceHookModes, SendEachEventAsTheModesMessageAndWithholdKeysInEveryMode) {
  const ModeCase& c = GetParam();
  ASSERT_TRUE(hook.Install(c.mode, target));
  EXPECT_TRUE(capture->Running());
  EXPECT_TRUE(capture->Request().keyboard);
  EXPECT_TRUE(capture->Request().mouse);

  Deliver({kKeyA, kLeftDown});
  std::vector<uint32_t> expected;
  // The expected order is the key's message, then the mouse's, matching the order Deliver pushed
  // them.
  if (c.keyboardMessage) expected.push_back(RegisterWindowMessage(c.keyboardMessage));
  if (c.mouseMessage) expected.push_back(RegisterWindowMessage(c.mouseMessage));
  std::vector<uint32_t> messages;
  for (const Received& r : received) messages.push_back(r.message);
  EXPECT_EQ(messages, expected);
}

// In modes 256, 512 and 1024, the key event arrives under the named message and no mouse message
// is sent.
INSTANTIATE_TEST_SUITE_P(
    Modes, DeviceHookModes,
    ::testing::Values(ModeCase{1, "WM_HOOK_KEY_SINGLEKEY_MSG", nullptr},
                      ModeCase{2, "WM_HOOK_KEY_HITKEY_MSG", nullptr},
                      ModeCase{4, "WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG"},
                      ModeCase{8, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"},
                      ModeCase{16, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
                      ModeCase{32, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
                      ModeCase{256, "WM_HOOK_MOU_SINGLEKEY_MSG", nullptr},
                      ModeCase{512, "WM_HOOK_MOU_HITKEY_MSG", nullptr},
                      ModeCase{1024, "WM_HOOK_MOU_KBMACRO_MSG", nullptr},
                      ModeCase{64, nullptr, nullptr}, ModeCase{0, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ModeCase>& tc) { return "Mode" + std::to_string(tc.param.mode); });

// Every record arrives as the single-key message. Flag bits are 0x01 for extended, 0x20 while Alt
// is held and 0x80 (LLKHF_UP) for a release, so right Ctrl's release reads 0x81.
TEST_F(DeviceHookTest, KeyRecordsCarryTheKeyboardMessageAndTheHooksFlags) {
  ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
  // A time of 0x1'0000'0007 is expected to come out as 7, since only the low 32 bits are kept.
  Deliver({Key(0x1E, 0x41, true, false, 0x1'0000'0007),  // the time wraps as a tick count does
           Key(0x1E, 0x41, false),
           Key(0x1D, 0xA3, true, true),  // right Ctrl
           Key(0x1D, 0xA3, false, true),
           Key(0x38, 0xA4, true),  // left Alt ...
           Key(0x0F, 0x09, true),  // ... + Tab
           Key(0x0F, 0x09, false),
           Key(0x38, 0xA4, false),
           Key(0x1D, 0xA2, true),  // Ctrl + Alt + X is no system key
           Key(0x38, 0xA5, true, true),
           Key(0x2D, 0x58, true),
           Key(0x1D, 0xA2, false),
           Key(0x38, 0xA5, false, true),
           Key(0x44, 0x79, true)});  // F10 alone is one
  struct Expected {
    WParam wParam;
    uint32_t vk, scan, flags, time;
  };
  // Alt+Tab gives SYSKEY messages with flag 0x20. With Ctrl held, X is a plain WM_KEYDOWN even
  // though Alt is down (0x20). Ctrl released while right Alt is held is WM_SYSKEYUP 0xA0, and F10
  // alone is WM_SYSKEYDOWN with no flags.
  const std::vector<Expected> expected = {
      {WM_KEYDOWN, 0x41, 0x1E, 0x00, 7},         {WM_KEYUP, 0x41, 0x1E, LLKHF_UP, 0},
      {WM_KEYDOWN, 0xA3, 0x1D, 0x01, 0},         {WM_KEYUP, 0xA3, 0x1D, 0x81, 0},
      {WM_SYSKEYDOWN, 0xA4, 0x38, 0x20, 0},      {WM_SYSKEYDOWN, 0x09, 0x0F, 0x20, 0},
      {WM_SYSKEYUP, 0x09, 0x0F, 0xA0, 0},        {WM_KEYUP, 0xA4, 0x38, 0x80, 0},
      {WM_KEYDOWN, 0xA2, 0x1D, 0x00, 0},         {WM_KEYDOWN, 0xA5, 0x38, 0x21, 0},
      {WM_KEYDOWN, 0x58, 0x2D, 0x20, 0},         {WM_SYSKEYUP, 0xA2, 0x1D, 0xA0, 0},
      {WM_KEYUP, 0xA5, 0x38, 0x81, 0},           {WM_SYSKEYDOWN, 0x79, 0x44, 0x00, 0},
  };
  // The size is asserted first so that the indexing in the loop stays in range.
  ASSERT_EQ(received.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    ASSERT_TRUE(received[i].key.has_value());
    EXPECT_EQ(received[i].message, RegisterWindowMessage("WM_HOOK_KEY_SINGLEKEY_MSG"));
    EXPECT_EQ(received[i].wParam, expected[i].wParam);
    EXPECT_EQ(received[i].key->vkCode, expected[i].vk);
    EXPECT_EQ(received[i].key->scanCode, expected[i].scan);
    EXPECT_EQ(received[i].key->flags, expected[i].flags);
    EXPECT_EQ(received[i].key->time, expected[i].time);
  }
}

// A negative x is passed through unchanged. A button without extra data leaves all four bytes at
// offset 20 zero.
TEST_F(DeviceHookTest, MouseRecordsCarryThePositionAndTheExtraButtonAtOffset20) {
  ASSERT_TRUE(hook.Install(hook_mode::kMacroAppend, target));
  Deliver({Mouse(WM_XBUTTONDOWN, -5, 1200, 2u << 16), Mouse(WM_RBUTTONUP, 300, 40)});
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].wParam, WM_XBUTTONDOWN);
  ASSERT_TRUE(received[0].mouse.has_value());
  EXPECT_EQ(received[0].mouse->x, -5);
  EXPECT_EQ(received[0].mouse->y, 1200);
  EXPECT_EQ(HighWord(received[0].mouseDataAt20), XBUTTON2);
  EXPECT_EQ(received[1].wParam, WM_RBUTTONUP);
  EXPECT_EQ(received[1].mouse->x, 300);
  EXPECT_EQ(received[1].mouseDataAt20, 0u);
}

// A second Install replaces the first: the capture has been started twice, and the mode and target
// are the second call's. Uninstall clears both hooks and stops the capture, but keeps the mode and
// target. Its result reports whether a keyboard hook was removed, so calling it again returns
// false.
TEST_F(DeviceHookTest, InstallReplacesTheHooksAndUninstallKeepsTargetAndMode) {
  const WindowHandle other = loop.AddTarget([](uint32_t, WParam, LParam, bool&) -> LResult { return 0; });
  ASSERT_TRUE(hook.Install(hook_mode::kMacroAppend, other));
  ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
  EXPECT_EQ(capture->StartCount(), 2);
  EXPECT_EQ(hook.Mode(), hook_mode::kSingleKey);
  EXPECT_EQ(hook.Target(), target);
  EXPECT_TRUE(hook.KeyboardHookInstalled());
  EXPECT_TRUE(hook.MouseHookInstalled());

  EXPECT_TRUE(hook.Uninstall());
  EXPECT_FALSE(capture->Running()) << "keys stay withheld after Uninstall";
  EXPECT_FALSE(hook.KeyboardHookInstalled());
  EXPECT_FALSE(hook.MouseHookInstalled());
  EXPECT_EQ(hook.Mode(), hook_mode::kSingleKey);
  EXPECT_EQ(hook.Target(), target);
  EXPECT_FALSE(hook.Uninstall()) << "no keyboard hook was left to remove";
  // After Uninstall, nothing pushed reaches the target.
  Deliver({kKeyA});
  EXPECT_TRUE(received.empty());
}

// The last two arguments request no keyboard hook but a mouse hook, so only the mouse event
// arrives, and Uninstall returns false. A capture start failure does not fail this mouse-only
// install, and it leaves FailureReason empty.
TEST_F(DeviceHookTest, MouseOnlyHookWithholdsNoKeysAndSurvivesACaptureFailure) {
  ASSERT_TRUE(hook.Install(hook_mode::kMacroAppend, target, false, true));
  EXPECT_FALSE(capture->Request().keyboard);
  EXPECT_FALSE(hook.KeyboardHookInstalled());
  Deliver({kKeyA, kLeftDown});
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].wParam, WM_LBUTTONDOWN);
  EXPECT_FALSE(hook.Uninstall());

  capture->FailStarts("no mouse found under /dev/input");
  EXPECT_TRUE(hook.Install(hook_mode::kMacroAppend, target, false, true));
  EXPECT_TRUE(hook.MouseHookInstalled());
  EXPECT_TRUE(hook.FailureReason().empty());
}

// A failed Install leaves nothing installed and the capture stopped. It keeps the previous mode
// and target and stores the capture's reason. Once the capture stops failing, Install succeeds and
// the reason is cleared.
TEST_F(DeviceHookTest, AFailedInstallLeavesNothingInstalledAndKeepsTargetModeAndTheReason) {
  ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
  const std::string why =
      "no permission to read /dev/input/event3: add the user to the input group or install the udev rule";
  capture->FailStarts(why);
  const WindowHandle other = loop.AddTarget([](uint32_t, WParam, LParam, bool&) -> LResult { return 0; });
  EXPECT_FALSE(hook.Install(hook_mode::kMacroInsertAfter, other));
  EXPECT_EQ(hook.FailureReason(), why);
  EXPECT_FALSE(hook.KeyboardHookInstalled());
  EXPECT_FALSE(hook.MouseHookInstalled());
  EXPECT_FALSE(capture->Running());
  EXPECT_EQ(hook.Mode(), hook_mode::kSingleKey);
  EXPECT_EQ(hook.Target(), target);

  // An empty reason lifts the injected failure.
  capture->FailStarts("");
  EXPECT_TRUE(hook.Install(hook_mode::kMacroInsertAfter, other));
  EXPECT_TRUE(hook.FailureReason().empty());
}

// A wParam of 1 installs kSingleKey for the given window and 0 removes it. Any other value (7
// here) changes nothing, installed or not, yet still returns true. Only the two wParam-1 steps
// start the capture, hence a StartCount of 2.
TEST_F(DeviceHookTest, HookControlInstallsModeOneForTheMainWindowAndRemovesOnZero) {
  struct Step {
    WParam wParam;
    bool installedAfter;
  };
  for (const Step& step : {Step{1, true}, Step{7, true}, Step{0, false}, Step{7, false}, Step{1, true}}) {
    SCOPED_TRACE("wParam " + std::to_string(step.wParam));
    EXPECT_TRUE(hook.OnHookControl(step.wParam, target));
    EXPECT_EQ(hook.KeyboardHookInstalled(), step.installedAfter);
    EXPECT_EQ(hook.MouseHookInstalled(), step.installedAfter);
    EXPECT_EQ(capture->Running(), step.installedAfter);
  }
  EXPECT_EQ(hook.Mode(), hook_mode::kSingleKey);
  EXPECT_EQ(hook.Target(), target);
  EXPECT_EQ(capture->StartCount(), 2);

  capture->FailStarts("no keyboard found under /dev/input");
  // With starts failing, the wParam-1 install fails and OnHookControl returns false.
  EXPECT_FALSE(hook.OnHookControl(1, target));
}

// Both keys were pushed under installs that had ended by the time the loop ran, so neither is
// sent.
TEST_F(DeviceHookTest, EventsReadUnderEarlierHooksAreNeverSent) {
  ASSERT_TRUE(hook.Install(hook_mode::kMacroAppend, target));
  capture->Push(kKeyA);  // queued, not yet handled by the loop
  ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
  capture->Push(Key(0x30, 0x42, true));
  hook.Uninstall();
  loop.RunPending();
  EXPECT_TRUE(received.empty());

  // A handler that removes the hooks: what was read after the event it handles goes nowhere.
  ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
  // The handler removes the hooks during the first key, so the second key, though already queued,
  // is dropped.
  onReceive = [this] { hook.Uninstall(); };
  Deliver({kKeyA, Key(0x30, 0x42, true)});
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].key->vkCode, 0x41u);
}

TEST_F(DeviceHookTest, EventsFromTheCaptureThreadAreSentOnTheLoopThreadInOrder) {
  ASSERT_TRUE(hook.Install(hook_mode::kMacroAppend, target));
  // The worker pushes as the real capture thread would, from another thread.
  std::thread worker([this] {
    capture->Push(kKeyA);
    capture->Push(kLeftDown);
    capture->Push(Key(0x1E, 0x41, false));
  });
  // RunUntil runs the loop on this test thread for at most 5000 until three messages have arrived.
  const bool arrived = loop.RunUntil([this] { return received.size() >= 3; }, 5000);
  worker.join();
  ASSERT_TRUE(arrived);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].wParam, WM_KEYDOWN);
  EXPECT_EQ(received[1].wParam, WM_LBUTTONDOWN);
  EXPECT_EQ(received[2].wParam, WM_KEYUP);
  // Every handler call must have run on the test thread, which is the loop's thread.
  for (const Received& r : received) EXPECT_EQ(r.thread, std::this_thread::get_id());
}

// ---------------------------------------------------------------------------------------------
// Recording: the hook's messages read by the capture rules, as the macro editor reads them.

std::string Describe(const std::optional<CapturedEvent>& captured) {
  // An event the capture rules drop prints "-". Otherwise it prints the name key plus " down" or "
  // up".
  if (!captured) return "-";
  return std::string(captured->nameKey) + (captured->event.pressed ? " down" : " up");
}

// Stands for the main window and its editor: reads each hook message with the capture rules.
class RecordingThroughHook : public ::testing::Test {
 protected:
  RecordingThroughHook() {
    target = loop.AddTarget([this](uint32_t message, WParam wParam, LParam lParam, bool&) -> LResult {
      // An unrecognised message is recorded with mode 0, so the mode check in the tests fails for
      // it.
      const std::optional<HookMessageKind> kind = DescribeHookMessage(message);
      modes.push_back(kind ? kind->mode : 0);
      // `memories` persists between calls, which is how the A key pressed twice before its release
      // is recorded only once.
      const std::optional<CapturedEvent> event = CaptureHookMessage(message, wParam, lParam, kStopButton, memories);
      if (!event) return 0;
      captured.push_back(Describe(event));
      // The editor's row limit: the recording ends by itself.
      if (captured.size() == rowLimit) hook->Uninstall();
      return 0;
    });
  }

  // Lets the loop run until n messages have reached the window (a few seconds at most).
  bool WaitForMessages(size_t n) {
    // `modes` counts every message that reaches the window, whether or not it was captured.
    return loop.RunUntil([&] { return modes.size() >= n; }, 5000);
  }

  // The rectangle spans x 100 to 160 and y 50 to 70, so clicks at (120, 60) or (130, 60) fall on
  // the stop button.
  static constexpr ScreenRect kStopButton{100, 50, 160, 70};
  MessageLoop loop;
  std::shared_ptr<InjectedInputCapture> capture = std::make_shared<InjectedInputCapture>();
  // This is held by pointer so the real-input fixtures can replace it with a hook on their own
  // capture, and so handlers can reach it.
  std::unique_ptr<CDeviceHook> hook = std::make_unique<CDeviceHook>(loop, capture);
  CaptureMemories memories;
  WindowHandle target = kNoWindow;
  // A limit of 0 never matches, since captured has at least one entry when it is compared.
  size_t rowLimit = 0;
  std::vector<uint32_t> modes;  // of each message that arrived
  std::vector<std::string> captured;
};

struct RecordingCase {
  uint32_t mode;
  size_t messages;  // how many reach the window
  std::vector<std::string> captured;
};

class RecordingModes : public RecordingThroughHook, public ::testing::WithParamInterface<RecordingCase> {};

// The 5 key events and 9 mouse events give 14 messages in the macro modes. Kept are A down once, A
// up, the right click (even though it lands on the stop button) and the back button. Dropped are
// the volume key, the left click on the stop button, the forward button and the wheel.
TEST_P(RecordingModes, KeepOnlyWhatAMacroRecords) {
  const RecordingCase& c = GetParam();
  ASSERT_TRUE(hook->Install(c.mode, target));
  const InputEvent volumeUp = Key(0x30, 0xAF, true, true);
  InputEvent volumeUpRelease = volumeUp;
  volumeUpRelease.key.pressed = false;
  for (const InputEvent& event :
       {kKeyA, kKeyA, volumeUp, volumeUpRelease, Key(0x1E, 0x41, false),   // A held, a media key between
        Mouse(WM_LBUTTONDOWN, 120, 60), Mouse(WM_LBUTTONUP, 120, 60),      // the click that stops
        Mouse(WM_RBUTTONDOWN, 120, 60), Mouse(WM_RBUTTONUP, 120, 60),      // a right click there
        Mouse(WM_XBUTTONDOWN, 0, 0, 1u << 16), Mouse(WM_XBUTTONDOWN, 0, 0, 2u << 16),  // back, then forward
        Mouse(WM_XBUTTONUP, 0, 0, 1u << 16), Mouse(WM_XBUTTONUP, 0, 0, 2u << 16),
        Mouse(WM_MOUSEWHEEL, 0, 0, 0xFF88u << 16)}) {
    capture->Push(event);
  }
  loop.RunPending();
  // Every message that arrived must carry the installed mode.
  EXPECT_EQ(modes, std::vector<uint32_t>(c.messages, c.mode));
  EXPECT_EQ(captured, c.captured);
}

const std::vector<std::string> kRecorded = {"keyboard_key_A down", "keyboard_key_A up",  "mouse_key_right down",
                                            "mouse_key_right up",  "mouse_key_back down", "mouse_key_back up"};

INSTANTIATE_TEST_SUITE_P(Modes, RecordingModes,
                         ::testing::Values(RecordingCase{hook_mode::kMacroAppend, 14, kRecorded},
                                           RecordingCase{hook_mode::kMacroInsertBefore, 14, kRecorded},
                                           RecordingCase{hook_mode::kMacroInsertAfter, 14, kRecorded},
                                           RecordingCase{hook_mode::kMacroReplace, 14, kRecorded},
                                           // The key panel's mode: its keys arrive, nothing is recorded.
                                           RecordingCase{hook_mode::kSingleKey, 5, {}}),
                         [](const ::testing::TestParamInfo<RecordingCase>& tc) {
                           return "Mode" + std::to_string(tc.param.mode);
                         });

// The third captured row (left down) uninstalls from inside the handler, so the left up and the
// second A reach no one. Once the capture has stopped, Push itself returns false.
TEST_F(RecordingThroughHook, EndsAtTheRowLimitAndGivesTheKeyboardBack) {
  rowLimit = 3;
  ASSERT_TRUE(hook->Install(hook_mode::kMacroInsertAfter, target));
  for (const InputEvent& event : {kKeyA, Key(0x1E, 0x41, false), kLeftDown, Mouse(WM_LBUTTONUP), kKeyA}) {
    ASSERT_TRUE(capture->Push(event));
  }
  loop.RunPending();
  EXPECT_EQ(captured, (std::vector<std::string>{"keyboard_key_A down", "keyboard_key_A up", "mouse_key_left down"}));
  EXPECT_EQ(modes.size(), 3u) << "what was read after the limit reaches no one";
  EXPECT_FALSE(capture->Running()) << "keys stay withheld after the recording ended";
  EXPECT_FALSE(hook->KeyboardHookInstalled());
  EXPECT_FALSE(capture->Push(kKeyA));
}

// Recording for real: XInput2 on an X server of the test's own, driven by xdotool.
class X11Recording : public RecordingThroughHook {
 protected:
  // Each test skips unless Xvfb and xdotool are on the path, then points the hook at an XInput
  // capture of this test's own server.
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it)";
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed (scripts/setup.sh installs it)";
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    hook = std::make_unique<CDeviceHook>(loop, std::make_shared<XInputCapture>(server.Name()));
  }
  void TearDown() override { hook.reset(); }  // before the server goes

  // This runs xdotool against this display only, with a 5-second timeout and its output discarded;
  // it returns true when the command exits 0.
  bool Xdotool(const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + server.Name() + " timeout 5 xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  XvfbServer server;
};

// The step counts add two messages per click. The left click at (130, 60) is on the stop button
// and is not recorded. The right click at the same place and the left click at (400, 300) are
// recorded. Buttons 8 and 9 are recorded as back and forward.
TEST_F(X11Recording, RecordsKeysAndButtonsButNotTheClickOnTheStopButton) {
  ASSERT_TRUE(hook->Install(hook_mode::kMacroAppend, target)) << hook->FailureReason();
  // Each step waits for its messages, so that the pointer is where the step left it.
  struct Step {
    const char* xdotool;
    size_t messagesAfter;
  } steps[] = {
      {"keydown a keydown s keyup a keyup s", 4},
      {"mousemove 130 60 click 1", 6},  // on the stop button
      {"click 3", 8},
      {"mousemove 400 300 click 1", 10},
      {"click 8 click 9", 14},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.xdotool);
    ASSERT_TRUE(Xdotool(step.xdotool));
    ASSERT_TRUE(WaitForMessages(step.messagesAfter)) << modes.size() << " messages";
  }
  EXPECT_EQ(modes, std::vector<uint32_t>(14, hook_mode::kMacroAppend));
  EXPECT_EQ(captured, (std::vector<std::string>{
                          "keyboard_key_A down", "keyboard_key_S down", "keyboard_key_A up",
                          "keyboard_key_S up", "mouse_key_right down", "mouse_key_right up",
                          "mouse_key_left down", "mouse_key_left up", "mouse_key_back down",
                          "mouse_key_back up", "mouse_key_forward down", "mouse_key_forward up"}));
}

// Recording for real through the kernel: a keyboard and a mouse made with uinput, read by the
// evdev capture. Only these two devices are opened, so that no real keyboard is grabbed.
class UinputDevice {
 public:
  // Makes a device of that name with the keys (or buttons) and relative axes; the reason when
  // the machine does not allow it.
  bool Make(const char* name, std::initializer_list<unsigned> keys, std::initializer_list<unsigned> axes,
            std::string& reason) {
    // A template device is described first and turned into a uinput device, and is then freed,
    // since the uinput device is created from it. Libevdev reports failures as a negative errno,
    // hence strerror(-rc).
    libevdev* model = libevdev_new();
    libevdev_set_name(model, name);
    libevdev_enable_event_type(model, EV_KEY);
    for (unsigned key : keys) libevdev_enable_event_code(model, EV_KEY, key, nullptr);
    if (axes.size() > 0) libevdev_enable_event_type(model, EV_REL);
    for (unsigned axis : axes) libevdev_enable_event_code(model, EV_REL, axis, nullptr);
    const int rc = libevdev_uinput_create_from_device(model, LIBEVDEV_UINPUT_OPEN_MANAGED, &device_);
    libevdev_free(model);
    if (rc < 0) {
      device_ = nullptr;
      reason = std::string("no uinput device can be made (") + std::strerror(-rc) + ")";
      return false;
    }
    const char* node = libevdev_uinput_get_devnode(device_);
    // When there is no node, device_ is kept, so the destructor still destroys the device.
    if (!node) {
      reason = "the uinput device has no node under /dev/input";
      return false;
    }
    node_ = node;
    return true;
  }
  ~UinputDevice() {
    if (device_) libevdev_uinput_destroy(device_);
  }
  // One event and its report.
  void Send(unsigned type, unsigned code, int value) {
    // Each event is followed by a SYN_REPORT so readers see a complete report.
    libevdev_uinput_write_event(device_, type, code, value);
    libevdev_uinput_write_event(device_, EV_SYN, SYN_REPORT, 0);
  }
  const std::string& Node() const { return node_; }

 private:
  libevdev_uinput* device_ = nullptr;
  std::string node_;
};

// This locator always reports one fixed position, so evdev mouse buttons get a place without a
// real pointer.
class PointerAt final : public PointerLocator {
 public:
  PointerAt(int32_t x, int32_t y) : x_(x), y_(y) {}
  bool Locate(int32_t& x, int32_t& y) override {
    x = x_;
    y = y_;
    return true;
  }

 private:
  int32_t x_, y_;
};

class EvdevRecording : public RecordingThroughHook {
 protected:
  static constexpr const char* kKeyboardName = "vantor capture test keyboard";
  static constexpr const char* kMouseName = "vantor capture test mouse";

  // The test skips when uinput devices cannot be made or the test keyboard's node cannot be read.
  // `other` is opened before the capture starts, so that it can show whether the keyboard gets
  // grabbed.
  void SetUp() override {
    std::string reason;
    if (!keyboard.Make(kKeyboardName, {KEY_A, KEY_S, KEY_ESC}, {}, reason) ||
        !mouse.Make(kMouseName, {BTN_LEFT, BTN_RIGHT, BTN_SIDE}, {REL_X, REL_Y}, reason)) {
      GTEST_SKIP() << reason << ": recording through evdev is not tested on this machine";
    }
    int error = 0;
    other = OpenEvdevDevice(keyboard.Node(), error);
    if (!other) GTEST_SKIP() << "cannot read " << keyboard.Node() << " (" << std::strerror(error) << ")";

    EvdevCaptureOptions options;
    // Any device other than the two test devices is refused with ENODEV, so the capture never
    // opens a real keyboard or mouse.
    options.opener = [](const std::string& path, int& failure) -> std::unique_ptr<EvdevDevice> {
      std::unique_ptr<EvdevDevice> device = OpenEvdevDevice(path, failure);
      if (device && device->Name() != kKeyboardName && device->Name() != kMouseName) {
        failure = ENODEV;
        return nullptr;
      }
      return device;
    };
    // The pass-through factory returns an empty pointer.
    options.passThrough = [] { return std::unique_ptr<KeyPassThrough>(); };
    // The fixed pointer puts every mouse button on the stop button's rectangle.
    options.locator = std::make_shared<PointerAt>(130, 60);  // on the stop button
    hook = std::make_unique<CDeviceHook>(loop, std::make_shared<EvdevInputCapture>(std::move(options)));
  }

  UinputDevice keyboard, mouse;
  std::unique_ptr<EvdevDevice> other;  // another program reading the keyboard
};

// The values 1, 2 and 0 are press, auto-repeat and release. The four key events and four button
// events make the 8 messages, but the repeats add no rows and the left click on the stop button is
// dropped.
TEST_F(EvdevRecording, RecordsAHeldKeyOnceWithholdsItAndDropsTheStopClick) {
  ASSERT_TRUE(hook->Install(hook_mode::kMacroReplace, target)) << hook->FailureReason();
  keyboard.Send(EV_KEY, KEY_A, 1);
  keyboard.Send(EV_KEY, KEY_A, 2);  // the kernel's auto-repeat
  keyboard.Send(EV_KEY, KEY_A, 2);
  keyboard.Send(EV_KEY, KEY_A, 0);
  mouse.Send(EV_KEY, BTN_LEFT, 1);
  mouse.Send(EV_KEY, BTN_LEFT, 0);
  mouse.Send(EV_KEY, BTN_RIGHT, 1);
  mouse.Send(EV_KEY, BTN_RIGHT, 0);
  ASSERT_TRUE(WaitForMessages(8)) << modes.size() << " messages";
  EXPECT_EQ(captured, (std::vector<std::string>{"keyboard_key_A down", "keyboard_key_A up", "mouse_key_right down",
                                                "mouse_key_right up"}));
  EvdevEvent seen{};
  // Next returning 0 means the second reader got nothing while the capture held the keyboard.
  EXPECT_EQ(other->Next(seen), 0) << "another reader of the keyboard got its keys while recording";

  hook->Uninstall();
  keyboard.Send(EV_KEY, KEY_S, 1);
  // Once uninstalled, the S press reaches the other reader, and Next returns 1.
  EXPECT_EQ(other->Next(seen), 1) << "the keyboard stays grabbed after the recording";
}

class StopButtonWindow : public ui::WindowImplBase {
 public:
  // The inset places the button 20 right of and 30 below the window's corner, with a height of 40.
  ui::CDuiString GetSkinFile() override {
    return R"(<Window size="300,200"><VerticalLayout inset="20,30,20,20">
        <Button name="macro_btn_stopredio" height="40"/></VerticalLayout></Window>)";
  }
  const char* GetWindowClassName() const override { return "StopButtonWindow"; }
};

// The editor's stop button in the coordinates the hooks report: the place the window gives it,
// moved with the window.
TEST(ScreenRectOfControl, IsTheControlsPlaceOffsetByItsWindowsCorner) {
  // The paint manager is given this loop for the window's life, and the loop is unset again at the
  // end.
  MessageLoop loop;
  ui::CPaintManagerUI::SetMessageLoop(&loop);
  {
    StopButtonWindow window;
    ASSERT_TRUE(window.Create(kNoWindow, "stop", ui::UI_WNDSTYLE_DIALOG, 0));
    window.MoveWindow(100, 80);
    window.GetPaintManager()->UpdateLayout();
    ui::CControlUI* button = window.GetPaintManager()->FindControl("macro_btn_stopredio");
    ASSERT_NE(button, nullptr);
    const ui::RECT place = button->GetPos();
    ASSERT_EQ(place.left, 20);
    ASSERT_EQ(place.top, 30);
    // The window is at (100, 80) and the button at (20, 30) within it, so the screen rectangle
    // starts at (120, 110); its bottom is 110 + 40 = 150.
    const std::optional<ScreenRect> rect = ScreenRectOfControl(*button);
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->left, 120);
    EXPECT_EQ(rect->top, 110);
    EXPECT_EQ(rect->right, 100 + place.right);
    EXPECT_EQ(rect->bottom, 150);
    window.DestroyWindow();
  }
  ui::CButtonUI loose;
  // A control that belongs to no window has no screen rectangle.
  EXPECT_FALSE(ScreenRectOfControl(loose).has_value());
  ui::CPaintManagerUI::SetMessageLoop(nullptr);
}

// Destroying a hook that is still installed stops its capture.
TEST(DeviceHook, DestroyingItRemovesTheHooks) {
  MessageLoop loop;
  auto capture = std::make_shared<InjectedInputCapture>();
  const WindowHandle target = loop.AddTarget([](uint32_t, WParam, LParam, bool&) -> LResult { return 0; });
  {
    CDeviceHook hook(loop, capture);
    ASSERT_TRUE(hook.Install(hook_mode::kSingleKey, target));
    ASSERT_TRUE(capture->Running());
  }
  EXPECT_FALSE(capture->Running());
}

}  // namespace
}  // namespace vantor
