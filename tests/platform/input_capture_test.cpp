#include "platform/input_capture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/thread_slot.h"
#include "keys_lighting/model/key_tables.h"
#include "platform/input_evdev.h"
#include "platform/input_keymap.h"
#include "platform/input_xinput.h"
#include "tests/platform/xvfb_server.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;
using namespace input;
using testing::OnPath;
using testing::XvfbServer;

constexpr auto kWaitLimit = std::chrono::seconds(5);

// ---------------------------------------------------------------------------------------------
// The key table against the capture table.

TEST(LinuxKeyTable, ReachesEveryCaptureEntryWithItsScanCodeFlagAndVirtualKey) {
  const auto capture = CaptureTable();
  const auto keyboard = KeyboardTable();
  for (size_t i = 0; i < kCaptureTableSize; ++i) {
    SCOPED_TRACE("capture entry " + std::to_string(i) + " " + keyboard[i].nameKey);
    int reached = 0;
    for (const LinuxKeyMapping& mapping : LinuxKeyTable()) {
      if (mapping.key.scanCode != capture[i].scanCode || mapping.key.extended != capture[i].extended) {
        continue;
      }
      ++reached;
      EXPECT_EQ(FindCapturedKey(mapping.key.scanCode, mapping.key.extended), i);
      // The table keeps a private number for keypad Enter; the hook reports VK_RETURN.
      const uint16_t expectedVk = keyboard[i].id == 0x0101 ? 0x0D : keyboard[i].id;
      EXPECT_EQ(mapping.key.virtualKey, expectedVk) << "Linux key " << mapping.linuxCode;
    }
    EXPECT_EQ(reached, 1);
  }
}

TEST(LinuxKeyTable, NamesEachLinuxKeyOnceAndEachScanCodeOnce) {
  std::set<uint16_t> codes;
  std::set<std::pair<uint8_t, bool>> scans;
  for (const LinuxKeyMapping& mapping : LinuxKeyTable()) {
    EXPECT_TRUE(codes.insert(mapping.linuxCode).second) << "Linux key " << mapping.linuxCode;
    EXPECT_TRUE(scans.insert({mapping.key.scanCode, mapping.key.extended}).second)
        << "scan " << int(mapping.key.scanCode) << " extended " << mapping.key.extended;
    const auto looked = WindowsKeyFromLinux(mapping.linuxCode);
    ASSERT_TRUE(looked.has_value());
    EXPECT_EQ(looked->scanCode, mapping.key.scanCode);
  }
  for (uint16_t unknown : {uint16_t{0}, uint16_t{KEY_MACRO1}, uint16_t{BTN_LEFT}, uint16_t{KEY_MAX}}) {
    EXPECT_FALSE(WindowsKeyFromLinux(unknown).has_value()) << unknown;
  }
}

// The media and browser keys of the keyboard table have virtual keys; the Linux keys that
// report them are extended and fall outside the capture table, so capture ignores them.
TEST(LinuxKeyTable, ConsumerKeysAreReportedButNeverCaptured) {
  const auto keyboard = KeyboardTable();
  for (size_t i = kCaptureTableSize; i < kKeyboardTableSize; ++i) {
    if (keyboard[i].code.type != key_type::kConsumer) continue;
    SCOPED_TRACE(keyboard[i].nameKey);
    bool found = false;
    for (const LinuxKeyMapping& mapping : LinuxKeyTable()) {
      if (mapping.key.virtualKey != keyboard[i].id) continue;
      found = true;
      EXPECT_TRUE(mapping.key.extended);
      EXPECT_FALSE(FindCapturedKey(mapping.key.scanCode, mapping.key.extended).has_value());
    }
    EXPECT_TRUE(found);
  }
}

// ---------------------------------------------------------------------------------------------
// Test doubles for the evdev backend.

std::string Describe(const InputEvent& event) {
  char text[96];
  if (event.kind == InputEvent::Kind::Key) {
    std::snprintf(text, sizeof text, "key %02X%s vk %02X %s", event.key.scanCode,
                  event.key.extended ? " ext" : "", event.key.virtualKey,
                  event.key.pressed ? "down" : "up");
  } else {
    std::snprintf(text, sizeof text, "mouse %04X at %d,%d data %08X", event.mouse.message,
                  event.mouse.x, event.mouse.y, event.mouse.mouseData);
  }
  return text;
}

// Collects what a capture reports, from its thread.
class Recorder {
 public:
  InputSink Sink() {
    return [this](const InputEvent& event) {
      {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
      }
      changed_.notify_all();
    };
  }
  // Waits (a few seconds at most) until n events have come.
  bool WaitFor(size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return events_.size() >= n; });
  }
  std::vector<InputEvent> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<std::string> Described() { return Describe(Events()); }

  // xdotool releases modifier keys once more after a chord; those releases of keys that are
  // already up say nothing about the capture and are left out here.
  bool WaitForDistinct(size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitLimit, [&] { return Distinct(events_).size() >= n; });
  }
  std::vector<std::string> DescribedDistinct() { return Describe(Distinct(Events())); }

 private:
  static std::vector<std::string> Describe(const std::vector<InputEvent>& events) {
    std::vector<std::string> lines;
    for (const InputEvent& event : events) lines.push_back(vantor::Describe(event));
    return lines;
  }
  static std::vector<InputEvent> Distinct(const std::vector<InputEvent>& events) {
    std::vector<InputEvent> kept;
    std::set<std::pair<uint8_t, bool>> down;
    for (const InputEvent& event : events) {
      if (event.kind == InputEvent::Kind::Key) {
        const std::pair<uint8_t, bool> key{event.key.scanCode, event.key.extended};
        if (event.key.pressed) down.insert(key);
        else if (down.erase(key) == 0) continue;
      }
      kept.push_back(event);
    }
    return kept;
  }

 public:

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<InputEvent> events_;
};

// One fake event node: the test writes events into a pipe that the capture reads.
struct FakeNode {
  std::string name = "fake";
  std::set<uint16_t> keys;
  std::set<uint16_t> relatives;
  int openError = 0;          // the opener fails with this errno
  std::set<uint16_t> held;    // keys down when opened
  int grabError = 0;          // grabbing fails with this errno

  // Set while open.
  int readFd = -1;
  int writeFd = -1;
  std::mutex mutex;
  std::set<uint16_t> down;
  bool grabbed = false;
  int grabCalls = 0;

  void Write(std::initializer_list<EvdevEvent> events) {
    for (const EvdevEvent& event : events) {
      ASSERT_EQ(::write(writeFd, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    }
  }
  void Unplug() {
    ::close(writeFd);
    writeFd = -1;
  }
  bool Grabbed() {
    std::lock_guard lock(mutex);
    return grabbed;
  }
};

std::set<uint16_t> TypingKeys() {
  std::set<uint16_t> keys;
  for (const LinuxKeyMapping& mapping : LinuxKeyTable()) keys.insert(mapping.linuxCode);
  return keys;
}

class FakeDevice final : public EvdevDevice {
 public:
  explicit FakeDevice(FakeNode& node) : node_(node) {}
  ~FakeDevice() override {
    ::close(node_.readFd);
    if (node_.writeFd >= 0) ::close(node_.writeFd);
    node_.readFd = node_.writeFd = -1;
  }
  int Fd() const override { return node_.readFd; }
  std::string Name() const override { return node_.name; }
  bool HasKey(uint16_t code) const override { return node_.keys.count(code) != 0; }
  bool HasRelative(uint16_t code) const override { return node_.relatives.count(code) != 0; }
  bool AnyKeyDown() const override {
    std::lock_guard lock(node_.mutex);
    return !node_.down.empty();
  }
  int Grab(bool grab) override {
    std::lock_guard lock(node_.mutex);
    ++node_.grabCalls;
    if (grab && node_.grabError != 0) return -node_.grabError;
    node_.grabbed = grab;
    return 0;
  }
  int Next(EvdevEvent& event) override {
    const ssize_t n = ::read(node_.readFd, &event, sizeof event);
    if (n == 0) return -ENODEV;
    if (n < 0) return errno == EAGAIN ? 0 : -errno;
    if (event.type == EV_KEY) {
      std::lock_guard lock(node_.mutex);
      if (event.value == 0) node_.down.erase(event.code);
      else node_.down.insert(event.code);
    }
    return 1;
  }

 private:
  FakeNode& node_;
};

class FakeLockKeys final : public KeyPassThrough {
 public:
  explicit FakeLockKeys(std::vector<std::pair<uint16_t, int32_t>>& passed, std::mutex& mutex)
      : passed_(passed), mutex_(mutex) {}
  void Key(uint16_t code, int32_t value) override {
    std::lock_guard lock(mutex_);
    passed_.emplace_back(code, value);
  }

 private:
  std::vector<std::pair<uint16_t, int32_t>>& passed_;
  std::mutex& mutex_;
};

class FixedPointer final : public PointerLocator {
 public:
  bool Locate(int32_t& x, int32_t& y) override {
    x = 640;
    y = 360;
    return true;
  }
};

// A folder of event nodes with fake devices behind them.
class FakeInputFolder {
 public:
  FakeInputFolder() {
    char pattern[] = "/tmp/vantor-input-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~FakeInputFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }
  std::string NodePath(int number) const { return path_ + "/event" + std::to_string(number); }

  FakeNode& Add(int number) {
    std::ofstream(NodePath(number)).put('\0');
    return nodes_[NodePath(number)];
  }
  FakeNode& Keyboard(int number) {
    FakeNode& node = Add(number);
    node.name = "keyboard " + std::to_string(number);
    node.keys = TypingKeys();
    return node;
  }
  FakeNode& Mouse(int number) {
    FakeNode& node = Add(number);
    node.name = "mouse " + std::to_string(number);
    node.keys = {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE, BTN_SIDE, BTN_EXTRA};
    node.relatives = {REL_X, REL_Y, REL_WHEEL};
    return node;
  }

  EvdevOpener Opener() {
    return [this](const std::string& path, int& error) -> std::unique_ptr<EvdevDevice> {
      ++opens;
      auto it = nodes_.find(path);
      if (it == nodes_.end()) {
        error = ENOTTY;
        return nullptr;
      }
      FakeNode& node = it->second;
      if (node.openError != 0) {
        error = node.openError;
        return nullptr;
      }
      int fds[2];
      if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = errno;
        return nullptr;
      }
      node.readFd = fds[0];
      node.writeFd = fds[1];
      node.down = node.held;
      node.grabbed = false;
      return std::make_unique<FakeDevice>(node);
    };
  }

  int opens = 0;

 private:
  std::string path_;
  std::map<std::string, FakeNode> nodes_;
};

class EvdevCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { overdueBefore = ThreadSlot::OverdueCount(); }
  void TearDown() override {
    capture.reset();
    EXPECT_EQ(ThreadSlot::OverdueCount(), overdueBefore) << "the capture thread outlived Stop";
  }

  void MakeCapture() {
    EvdevCaptureOptions options;
    options.inputFolder = folder.Path();
    options.opener = folder.Opener();
    options.passThrough = [this]() -> std::unique_ptr<KeyPassThrough> {
      ++passThroughsMade;
      return std::make_unique<FakeLockKeys>(passed, passedMutex);
    };
    options.locator = std::make_shared<FixedPointer>();
    options.clock = &clock;
    capture = std::make_unique<EvdevInputCapture>(std::move(options));
  }
  bool Start(InputCaptureRequest request = {}) {
    if (!capture) MakeCapture();
    return capture->Start(request, recorder.Sink(), &reason);
  }
  std::vector<std::pair<uint16_t, int32_t>> Passed() {
    std::lock_guard lock(passedMutex);
    return passed;
  }

  FakeInputFolder folder;
  ManualClock clock{5000};
  Recorder recorder;
  std::mutex passedMutex;
  std::vector<std::pair<uint16_t, int32_t>> passed;
  int passThroughsMade = 0;
  std::unique_ptr<EvdevInputCapture> capture;
  std::string reason;
  int overdueBefore = 0;
};

TEST_F(EvdevCaptureTest, TranslatesKeysAndButtonsIntoWindowsRecords) {
  FakeNode& keyboard = folder.Keyboard(3);
  FakeNode& mouse = folder.Mouse(7);
  ASSERT_TRUE(Start()) << reason;

  keyboard.Write({{EV_MSC, MSC_SCAN, 0x70004},
                  {EV_KEY, KEY_A, 1},
                  {EV_SYN, SYN_REPORT, 0},
                  {EV_KEY, KEY_A, 2},  // auto-repeat: another press, as the Windows hook has it
                  {EV_KEY, KEY_A, 0},
                  {EV_KEY, KEY_MACRO1, 1},  // no scan code: not reported
                  {EV_KEY, KEY_RIGHTCTRL, 1},
                  {EV_KEY, KEY_KPENTER, 1},
                  {EV_KEY, KEY_PAUSE, 1},
                  {EV_KEY, KEY_MUTE, 1},
                  {EV_KEY, BTN_LEFT, 1},  // a button on a keyboard that moves no pointer
                  {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(recorder.WaitFor(7));
  clock.Advance(250);
  mouse.Write({{EV_REL, REL_X, 5},
               {EV_KEY, BTN_LEFT, 1},
               {EV_SYN, SYN_REPORT, 0},
               {EV_KEY, BTN_LEFT, 0},
               {EV_KEY, BTN_RIGHT, 1},
               {EV_KEY, BTN_MIDDLE, 0},
               {EV_KEY, BTN_SIDE, 1},
               {EV_KEY, BTN_EXTRA, 0},
               {EV_REL, REL_WHEEL, -1},
               {EV_REL, REL_WHEEL, 2},
               {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(recorder.WaitFor(15));
  capture->Stop();

  EXPECT_EQ(recorder.Described(), (std::vector<std::string>{
                                      "key 1E vk 41 down",
                                      "key 1E vk 41 down",
                                      "key 1E vk 41 up",
                                      "key 1D ext vk A3 down",
                                      "key 1C ext vk 0D down",
                                      "key 45 vk 13 down",
                                      "key 20 ext vk AD down",
                                      "mouse 0201 at 640,360 data 00000000",
                                      "mouse 0202 at 640,360 data 00000000",
                                      "mouse 0204 at 640,360 data 00000000",
                                      "mouse 0208 at 640,360 data 00000000",
                                      "mouse 020B at 640,360 data 00010000",
                                      "mouse 020C at 640,360 data 00020000",
                                      "mouse 020A at 640,360 data FF880000",
                                      "mouse 020A at 640,360 data 00F00000",
                                  }));
  const auto events = recorder.Events();
  EXPECT_EQ(events.front().timeMs, 5000);
  EXPECT_EQ(events.back().timeMs, 5250);
}

TEST_F(EvdevCaptureTest, ReadsOnlyWhatWasRequested) {
  FakeNode& keyboard = folder.Keyboard(0);
  FakeNode& mouse = folder.Mouse(1);
  ASSERT_TRUE(Start({.keyboard = false, .mouse = true})) << reason;
  EXPECT_FALSE(keyboard.Grabbed());
  EXPECT_EQ(keyboard.readFd, -1) << "a keyboard is kept open for a mouse-only capture";
  mouse.Write({{EV_KEY, BTN_RIGHT, 1}});
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.Described(), std::vector<std::string>{"mouse 0204 at 640,360 data 00000000"});
  EXPECT_EQ(passThroughsMade, 0);
}

TEST_F(EvdevCaptureTest, GrabsKeyboardsOnlyAndAHeldKeyboardOnceItsKeysAreUp) {
  FakeNode& keyboard = folder.Keyboard(0);
  FakeNode& mouse = folder.Mouse(1);
  FakeNode& combo = folder.Keyboard(2);  // a receiver that is keyboard and pointer in one node
  combo.keys.insert(BTN_LEFT);
  combo.relatives = {REL_X, REL_Y};
  FakeNode& held = folder.Keyboard(3);
  held.held = {KEY_ENTER};  // the key that started capture is still down

  ASSERT_TRUE(Start()) << reason;
  EXPECT_TRUE(keyboard.Grabbed());
  EXPECT_FALSE(mouse.Grabbed());
  EXPECT_FALSE(combo.Grabbed());
  EXPECT_FALSE(held.Grabbed()) << "its Enter release would be withheld and Enter stay pressed";

  held.Write({{EV_KEY, KEY_ENTER, 0}, {EV_SYN, SYN_REPORT, 0}, {EV_KEY, KEY_B, 1}});
  ASSERT_TRUE(recorder.WaitFor(2));
  EXPECT_TRUE(held.Grabbed());

  capture->Stop();
  EXPECT_FALSE(keyboard.Grabbed());
  EXPECT_FALSE(held.Grabbed());
  EXPECT_FALSE(capture->Running());
}

// Another program holds the keyboard: its keys are still captured (and reach that program too).
TEST_F(EvdevCaptureTest, AKeyboardThatCannotBeGrabbedIsStillCapturedAndAskedOnce) {
  FakeNode& keyboard = folder.Keyboard(0);
  keyboard.grabError = EBUSY;
  ASSERT_TRUE(Start()) << reason;
  keyboard.Write({{EV_KEY, KEY_A, 1}, {EV_SYN, SYN_REPORT, 0}, {EV_KEY, KEY_A, 0}, {EV_SYN, SYN_REPORT, 0}});
  ASSERT_TRUE(recorder.WaitFor(2));
  EXPECT_EQ(recorder.Described(), (std::vector<std::string>{"key 1E vk 41 down", "key 1E vk 41 up"}));
  EXPECT_FALSE(keyboard.Grabbed());
  std::lock_guard lock(keyboard.mutex);
  EXPECT_EQ(keyboard.grabCalls, 1);
}

TEST_F(EvdevCaptureTest, LockKeysOfAGrabbedKeyboardStillReachTheSystem) {
  FakeNode& keyboard = folder.Keyboard(0);
  FakeNode& combo = folder.Keyboard(1);
  combo.keys.insert(BTN_LEFT);
  combo.relatives = {REL_X};
  ASSERT_TRUE(Start()) << reason;
  ASSERT_EQ(passThroughsMade, 1);

  keyboard.Write({{EV_KEY, KEY_CAPSLOCK, 1},
                  {EV_KEY, KEY_CAPSLOCK, 0},
                  {EV_KEY, KEY_A, 1},
                  {EV_KEY, KEY_NUMLOCK, 1},
                  {EV_KEY, KEY_SCROLLLOCK, 0},
                  {EV_KEY, KEY_LEFTSHIFT, 1}});
  ASSERT_TRUE(recorder.WaitFor(6));
  combo.Write({{EV_KEY, KEY_CAPSLOCK, 1}});  // not grabbed: the system has it already
  ASSERT_TRUE(recorder.WaitFor(7));

  EXPECT_EQ(Passed(), (std::vector<std::pair<uint16_t, int32_t>>{
                          {KEY_CAPSLOCK, 1}, {KEY_CAPSLOCK, 0}, {KEY_NUMLOCK, 1}, {KEY_SCROLLLOCK, 0}}));
  // Capture still reports them.
  const auto described = recorder.Described();
  EXPECT_EQ(described[0], "key 3A vk 14 down");
  EXPECT_EQ(described[3], "key 45 ext vk 90 down");
  EXPECT_EQ(described[4], "key 46 vk 91 up");
}

TEST_F(EvdevCaptureTest, AnUnpluggedDeviceLeavesTheOthersCapturing) {
  FakeNode& first = folder.Keyboard(0);
  FakeNode& second = folder.Keyboard(1);
  ASSERT_TRUE(Start()) << reason;
  first.Unplug();
  second.Write({{EV_KEY, KEY_Z, 1}});
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.Described(), std::vector<std::string>{"key 2C vk 5A down"});
  EXPECT_TRUE(capture->Running());
}

struct StartFailureCase {
  const char* name;
  std::vector<std::pair<int, int>> nodes;  // (number, errno when opening; 0: a mouse opens)
  InputCaptureRequest request;
  const char* expected;  // with {} for the folder
};

class EvdevStartFailure : public EvdevCaptureTest,
                          public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(EvdevStartFailure, SaysWhatTheUserCanDo) {
  for (const auto& [number, error] : GetParam().nodes) {
    FakeNode& node = error == 0 ? folder.Mouse(number) : folder.Keyboard(number);
    node.openError = error;
  }
  EXPECT_FALSE(Start(GetParam().request));
  std::string expected = GetParam().expected;
  expected.replace(expected.find("{}"), 2, folder.Path());
  EXPECT_EQ(reason, expected);
  EXPECT_FALSE(capture->Running());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EvdevStartFailure,
    ::testing::Values(
        StartFailureCase{"KeyboardsRefused", {{4, EACCES}, {2, EACCES}}, {},
                         "no permission to read {}/event2: add the user to the input group and "
                         "log in again"},
        StartFailureCase{"OnlyAMouseReadable", {{1, 0}, {5, EPERM}}, {},
                         "no permission to read {}/event5: add the user to the input group and "
                         "log in again"},
        StartFailureCase{"NoKeyboardAtAll", {{1, 0}, {3, ENODEV}}, {}, "no keyboard found under {}"},
        StartFailureCase{"NoMouseForAMouseCapture", {{3, ENOENT}}, {.keyboard = false, .mouse = true},
                         "no mouse found under {}"}),
    [](const ::testing::TestParamInfo<StartFailureCase>& tc) { return std::string(tc.param.name); });

TEST_F(EvdevCaptureTest, AReadableKeyboardIsEnoughWhenOtherNodesAreRefused) {
  folder.Keyboard(0).openError = EACCES;
  FakeNode& readable = folder.Keyboard(1);
  ASSERT_TRUE(Start()) << reason;
  EXPECT_TRUE(readable.Grabbed());
}

TEST(EvdevOpener, AFileThatIsNoInputDeviceIsRefusedWithoutPermissionTrouble) {
  FakeInputFolder folder;
  folder.Add(0);
  int error = 0;
  EXPECT_EQ(OpenEvdevDevice(folder.NodePath(0), error), nullptr);
  EXPECT_EQ(error, ENOTTY);
  EXPECT_EQ(OpenEvdevDevice(folder.NodePath(9), error), nullptr);
  EXPECT_EQ(error, ENOENT);
  std::string reason;
  EXPECT_FALSE(EvdevInputCapture::CanCapture(folder.Path(), {}, &reason));
  EXPECT_EQ(reason, "no keyboard found under " + folder.Path());
}

// ---------------------------------------------------------------------------------------------
// Choosing the backend.

struct ChoiceCase {
  const char* name;
  enum class Folder { Keyboard, Refused, Empty, Missing } folder;
  const char* display;
  const char* wayland;
  InputCaptureChoice::Kind kind;
  const char* reason;  // with {} for the folder
};

class BackendChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoice, TakesEvdevThenX11ElseSaysWhy) {
  const ChoiceCase& c = GetParam();
  FakeInputFolder folder;
  if (c.folder == ChoiceCase::Folder::Keyboard) folder.Keyboard(0);
  if (c.folder == ChoiceCase::Folder::Refused) folder.Keyboard(0).openError = EACCES;
  InputCaptureSetup setup;
  setup.inputFolder = c.folder == ChoiceCase::Folder::Missing ? folder.Path() + "/none" : folder.Path();
  setup.opener = folder.Opener();
  setup.display = c.display;
  setup.waylandDisplay = c.wayland;

  const InputCaptureChoice choice = ChooseInputCapture(setup);
  EXPECT_EQ(choice.kind, c.kind);
  std::string expected = c.reason;
  if (size_t at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, setup.inputFolder);
  EXPECT_EQ(choice.reason, expected);
  ASSERT_NE(choice.backend, nullptr);
  if (c.kind == InputCaptureChoice::Kind::Unavailable) {
    std::string reason;
    EXPECT_FALSE(choice.backend->Start({}, [](const InputEvent&) {}, &reason));
    EXPECT_EQ(reason, expected) << "a start must say why instead of waiting silently";
  }
}

constexpr const char* kRefused =
    "no permission to read {}/event0: add the user to the input group and log in again";

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendChoice,
    ::testing::Values(
        ChoiceCase{"ReadableKeyboard", ChoiceCase::Folder::Keyboard, ":0", "", InputCaptureChoice::Kind::Evdev, ""},
        ChoiceCase{"RefusedWithX11", ChoiceCase::Folder::Refused, ":0", "", InputCaptureChoice::Kind::XInput2,
                   kRefused},
        ChoiceCase{"RefusedWithoutDisplay", ChoiceCase::Folder::Refused, "", "", InputCaptureChoice::Kind::Unavailable,
                   "no permission to read {}/event0: add the user to the input group and log in "
                   "again; and there is no X display to capture from"},
        ChoiceCase{"RefusedOnWayland", ChoiceCase::Folder::Refused, "", "wayland-0",
                   InputCaptureChoice::Kind::Unavailable,
                   "no permission to read {}/event0: add the user to the input group and log in "
                   "again; under Wayland no program can read the keyboard without that access"},
        ChoiceCase{"RefusedOnXWayland", ChoiceCase::Folder::Refused, ":1", "wayland-0",
                   InputCaptureChoice::Kind::XInput2,
                   "no permission to read {}/event0: add the user to the input group and log in "
                   "again; under Wayland the X server sees only keys typed into X11 windows"},
        ChoiceCase{"NoDevicesNoDisplay", ChoiceCase::Folder::Empty, "", "", InputCaptureChoice::Kind::Unavailable,
                   "no keyboard found under {}; and there is no X display to capture from"},
        ChoiceCase{"MissingFolder", ChoiceCase::Folder::Missing, "", "", InputCaptureChoice::Kind::Unavailable,
                   "cannot list {}: No such file or directory; and there is no X display to capture "
                   "from"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& tc) { return std::string(tc.param.name); });

TEST(XInputCapture, AnUnreachableDisplayFailsWithTheReasonAndWhyEvdevWasNotUsed) {
  XInputCapture capture(":4917", SystemClock(), "no keyboard found under /dev/input");
  std::string reason;
  EXPECT_FALSE(capture.Start({}, [](const InputEvent&) {}, &reason));
  EXPECT_EQ(reason, "cannot connect to the X display \":4917\"; no keyboard found under /dev/input");
  EXPECT_FALSE(capture.Running());
}

// ---------------------------------------------------------------------------------------------
// The X11 backend for real, on an Xvfb server of the test's own, driven by xdotool.

class X11CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is needed to drive the X11 capture";
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    observer = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(observer, nullptr);
  }
  void TearDown() override {
    capture.reset();  // before the server goes
    if (observer) XCloseDisplay(observer);
  }

  bool Xdotool(const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + server.Name() + " timeout 5 xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // A window of another client with the keyboard focus: it must not see withheld keys.
  Window FocusedWindow() {
    const Window window = XCreateSimpleWindow(observer, DefaultRootWindow(observer), 0, 0, 200,
                                              100, 0, 0, 0);
    XSelectInput(observer, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(observer, window);
    XSync(observer, False);
    XSetInputFocus(observer, window, RevertToParent, CurrentTime);
    XSync(observer, False);
    return window;
  }

  // Key presses that reached the observer so far (after a round trip, so none is in flight).
  std::vector<unsigned> ObservedKeyPresses() {
    XSync(observer, False);
    std::vector<unsigned> keycodes;
    XEvent event;
    while (XCheckTypedEvent(observer, KeyPress, &event)) keycodes.push_back(event.xkey.keycode);
    return keycodes;
  }

  std::unique_ptr<InputCaptureBackend> ChooseOnServer() {
    InputCaptureSetup setup;
    setup.inputFolder = inputFolder.Path();  // no devices: evdev cannot be used
    setup.opener = inputFolder.Opener();
    setup.display = server.Name();
    InputCaptureChoice choice = ChooseInputCapture(setup);
    EXPECT_EQ(choice.kind, InputCaptureChoice::Kind::XInput2);
    return std::move(choice.backend);
  }

  XvfbServer server;
  ::Display* observer = nullptr;
  FakeInputFolder inputFolder;
  Recorder recorder;
  std::unique_ptr<InputCaptureBackend> capture;
};

TEST_F(X11CaptureTest, KeysAndClicksArriveAsWindowsRecordsWhileOtherClientsGetNoKeys) {
  const Window window = FocusedWindow();
  capture = ChooseOnServer();
  std::string reason;
  ASSERT_TRUE(capture->Start({}, recorder.Sink(), &reason)) << reason;
  auto* x11 = dynamic_cast<XInputCapture*>(capture.get());
  ASSERT_NE(x11, nullptr);
  EXPECT_TRUE(x11->KeyboardGrabbed());

  ASSERT_TRUE(Xdotool("key a"));
  ASSERT_TRUE(recorder.WaitForDistinct(2));
  ASSERT_TRUE(Xdotool("key ctrl+c"));
  ASSERT_TRUE(recorder.WaitForDistinct(6));
  ASSERT_TRUE(Xdotool("mousemove 120 80 click 1"));
  ASSERT_TRUE(recorder.WaitForDistinct(8));
  ASSERT_TRUE(Xdotool("click 3 click 8 click 9 click 5"));
  ASSERT_TRUE(recorder.WaitForDistinct(15));
  EXPECT_EQ(recorder.DescribedDistinct(), (std::vector<std::string>{
                                              "key 1E vk 41 down",
                                              "key 1E vk 41 up",
                                              "key 1D vk A2 down",
                                              "key 2E vk 43 down",
                                              "key 1D vk A2 up",
                                              "key 2E vk 43 up",
                                              "mouse 0201 at 120,80 data 00000000",
                                              "mouse 0202 at 120,80 data 00000000",
                                              "mouse 0204 at 120,80 data 00000000",
                                              "mouse 0205 at 120,80 data 00000000",
                                              "mouse 020B at 120,80 data 00010000",
                                              "mouse 020C at 120,80 data 00010000",
                                              "mouse 020B at 120,80 data 00020000",
                                              "mouse 020C at 120,80 data 00020000",
                                              "mouse 020A at 120,80 data FF880000",
                                          }));
  EXPECT_TRUE(ObservedKeyPresses().empty()) << "the focused window got keys while capture ran";

  capture->Stop();
  EXPECT_FALSE(x11->KeyboardGrabbed());
  ASSERT_TRUE(Xdotool("key b"));
  std::vector<unsigned> seen;
  for (int i = 0; i < 50 && seen.empty(); ++i) {
    seen = ObservedKeyPresses();
    if (seen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(seen, std::vector<unsigned>{KEY_B + kX11KeycodeOffset}) << "keys stay withheld after Stop";
  XDestroyWindow(observer, window);
}

TEST_F(X11CaptureTest, KeysAreStillCapturedWhenAnotherClientHoldsTheKeyboard) {
  ASSERT_EQ(XGrabKeyboard(observer, DefaultRootWindow(observer), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(observer, False);
  capture = ChooseOnServer();
  std::string reason;
  ASSERT_TRUE(capture->Start({}, recorder.Sink(), &reason)) << reason;
  EXPECT_FALSE(dynamic_cast<XInputCapture&>(*capture).KeyboardGrabbed());
  ASSERT_TRUE(Xdotool("key a"));
  ASSERT_TRUE(recorder.WaitForDistinct(2));
  EXPECT_EQ(recorder.DescribedDistinct(), (std::vector<std::string>{"key 1E vk 41 down", "key 1E vk 41 up"}));
  XUngrabKeyboard(observer, CurrentTime);
}

TEST_F(X11CaptureTest, CapsLockStillTogglesWhileTheKeyboardIsWithheld) {
  auto capsLocked = [&] {
    XkbStateRec state;
    XkbGetState(observer, XkbUseCoreKbd, &state);
    return (state.locked_mods & LockMask) != 0;
  };
  ASSERT_FALSE(capsLocked());
  capture = ChooseOnServer();
  std::string reason;
  ASSERT_TRUE(capture->Start({}, recorder.Sink(), &reason)) << reason;
  ASSERT_TRUE(Xdotool("key Caps_Lock"));
  ASSERT_TRUE(recorder.WaitForDistinct(2));
  EXPECT_EQ(recorder.DescribedDistinct(), (std::vector<std::string>{"key 3A vk 14 down", "key 3A vk 14 up"}));
  EXPECT_TRUE(capsLocked());
}

}  // namespace
}  // namespace vantor
