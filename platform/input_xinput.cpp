#include "platform/input_xinput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/debug_trace.h"
#include "platform/input_keymap.h"
#include "platform/stop_wake.h"

// X headers last: their macros (None, Bool, Status, ...) must not meet our declarations.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vantor {
namespace {

bool QueryPointer(Display* display, int32_t& x, int32_t& y) {
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
  unsigned int buttons = 0;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY,
                     &windowX, &windowY, &buttons)) {
    return false;
  }
  x = rootX;
  y = rootY;
  return true;
}

// The mouse message of an X button; false for buttons without one (horizontal wheel, others).
bool ButtonMessage(int button, bool pressed, MouseInput& mouse) {
  using namespace input;
  switch (button) {
    case 1: mouse.message = pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP; return true;
    case 2: mouse.message = pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP; return true;
    case 3: mouse.message = pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP; return true;
    case 4:
    case 5:
      if (!pressed) return false;  // a wheel step is one press and its release
      mouse = WheelInput(button == 4 ? 1 : -1);
      return true;
    case 8:
      mouse.message = pressed ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      mouse.mouseData = static_cast<uint32_t>(XBUTTON1) << 16;
      return true;
    case 9:
      mouse.message = pressed ? WM_XBUTTONDOWN : WM_XBUTTONUP;
      mouse.mouseData = static_cast<uint32_t>(XBUTTON2) << 16;
      return true;
    default: return false;
  }
}

// The record of a raw key or button event; false for what capture does not report.
bool Translate(int type, const XIRawEvent* raw, InputEvent& captured) {
  switch (type) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease: {
      if (raw->detail < kX11KeycodeOffset) return false;
      const std::optional<KeyInput> key =
          KeyInputFromLinux(static_cast<uint16_t>(raw->detail - kX11KeycodeOffset), type == XI_RawKeyPress);
      if (!key) return false;
      captured.kind = InputEvent::Kind::Key;
      captured.key = *key;
      return true;
    }
    case XI_RawButtonPress:
    case XI_RawButtonRelease:
      captured.kind = InputEvent::Kind::Mouse;
      return ButtonMessage(raw->detail, type == XI_RawButtonPress, captured.mouse);
    default: return false;
  }
}

class X11PointerLocator final : public PointerLocator {
 public:
  explicit X11PointerLocator(std::string display) : name_(std::move(display)) {}
  ~X11PointerLocator() override {
    if (display_) XCloseDisplay(display_);
  }
  X11PointerLocator(const X11PointerLocator&) = delete;
  X11PointerLocator& operator=(const X11PointerLocator&) = delete;

  bool Locate(int32_t& x, int32_t& y) override {
    if (!display_ && !triedOpen_) {
      triedOpen_ = true;
      display_ = XOpenDisplay(name_.c_str());
      if (!display_) DebugTrace("input capture: no pointer position: cannot open display " + name_);
    }
    return display_ && QueryPointer(display_, x, y);
  }

 private:
  std::string name_;
  Display* display_ = nullptr;
  bool triedOpen_ = false;
};

}  // namespace

// Two connections: the server does not hand raw events to the client that holds the grab, so
// one connection reads the raw events and the other only holds the keyboard.
struct XInputCapture::Connection {
  Display* events = nullptr;
  Display* grab = nullptr;
  int opcode = 0;
  bool grabbed = false;

  ~Connection() {
    if (grab) {
      if (grabbed) XUngrabKeyboard(grab, CurrentTime);
      XCloseDisplay(grab);
    }
    if (events) XCloseDisplay(events);
  }
};

XInputCapture::XInputCapture(std::string display, Clock& clock, std::string context)
    : display_(std::move(display)), clock_(clock), context_(std::move(context)) {}

XInputCapture::~XInputCapture() { Stop(); }

bool XInputCapture::Fail(const std::string& why, std::string* reason) {
  const std::string text = context_.empty() ? why : why + "; " + context_;
  DebugTrace("input capture (xinput2): " + text);
  if (reason) *reason = text;
  connection_.reset();
  return false;
}

bool XInputCapture::Start(const InputCaptureRequest& request, InputSink sink, std::string* reason) {
  Stop();
  if (display_.empty()) return Fail("no X display to capture from", reason);
  connection_ = std::make_unique<Connection>();
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return Fail("cannot connect to the X display \"" + display_ + "\"", reason);
  connection_->events = display;

  int firstEvent = 0, firstError = 0;
  if (!XQueryExtension(display, "XInputExtension", &connection_->opcode, &firstEvent, &firstError)) {
    return Fail("the X server has no XInput extension", reason);
  }
  // 2.1 and later deliver raw events to every client that asks, whoever holds a grab.
  int major = 2, minor = 2;
  if (XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 1)) {
    return Fail("the X server's XInput is older than 2.1", reason);
  }

  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (request.keyboard) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
  }
  if (request.mouse) {
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
  }
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XSync(display, False);  // the selection is in force before the caller goes on

  if (request.keyboard) {
    connection_->grab = XOpenDisplay(display_.c_str());
    if (!connection_->grab) return Fail("cannot connect to the X display \"" + display_ + "\"", reason);
    Display* grab = connection_->grab;
    const int status =
        XGrabKeyboard(grab, DefaultRootWindow(grab), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    connection_->grabbed = status == GrabSuccess;
    // Capture still reports the keys; they just are not withheld (a menu of another client
    // may hold the keyboard).
    if (!connection_->grabbed) {
      DebugTrace("input capture (xinput2): keyboard grab refused (" + std::to_string(status) +
                 "): keys also reach other programs while capture runs");
    }
  }

  sink_ = std::move(sink);
  worker_.Start("input capture", [this](std::stop_token stop) { Run(stop); });
  return true;
}

void XInputCapture::Stop() {
  worker_.Stop();
  connection_.reset();  // ungrabs and disconnects
  sink_ = nullptr;
}

bool XInputCapture::Running() const { return worker_.Running(); }

bool XInputCapture::KeyboardGrabbed() const { return connection_ && connection_->grabbed; }

void XInputCapture::Run(std::stop_token stop) {
  Display* display = connection_->events;
  Display* grab = connection_->grab;
  const int opcode = connection_->opcode;
  const StopWakeFd waker(stop);
  if (!waker.Valid()) {
    DebugTrace(std::string("input capture (xinput2): no eventfd: ") + std::strerror(errno));
    return;
  }
  const int wake = waker.Fd();
  while (!stop.stop_requested()) {
    while (!stop.stop_requested() && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      XGenericEventCookie& cookie = event.xcookie;
      if (cookie.type != GenericEvent || cookie.extension != opcode ||
          !XGetEventData(display, &cookie)) {
        continue;
      }
      InputEvent captured;
      const bool report = Translate(cookie.evtype, static_cast<const XIRawEvent*>(cookie.data), captured);
      XFreeEventData(display, &cookie);
      if (!report) continue;
      captured.timeMs = clock_.NowMs();
      if (captured.kind == InputEvent::Kind::Mouse) {
        QueryPointer(display, captured.mouse.x, captured.mouse.y);
      }
      sink_(captured);
    }
    // The grab's own key events: read only so that they do not pile up.
    while (grab && XPending(grab) > 0) {
      XEvent ignored;
      XNextEvent(grab, &ignored);
    }
    pollfd fds[3] = {{wake, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}, {-1, POLLIN, 0}};
    if (grab) fds[2].fd = ConnectionNumber(grab);
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      DebugTrace(std::string("input capture (xinput2): poll failed: ") + std::strerror(errno));
      break;
    }
    if (fds[0].revents != 0) break;
    if (((fds[1].revents | fds[2].revents) & (POLLERR | POLLHUP)) != 0) {
      DebugTrace("input capture (xinput2): the X connection closed");
      break;
    }
  }
}

std::shared_ptr<PointerLocator> MakeX11PointerLocator(std::string display) {
  return std::make_shared<X11PointerLocator>(std::move(display));
}

}  // namespace vantor
