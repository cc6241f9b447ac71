#pragma once
// The program's automation (--script FILE): one command per line, run against the running
// program through a ScriptHost. Lines are parsed first, each into a step or a reason why it is
// malformed; then the steps run in order. A malformed line, an unknown command, a missing
// control or an expect that does not hold is a failed line: reported on the error stream with
// its line number and what was found, and the script carries on. The script passes when no line
// failed.
//
//   # comment                                   (whole lines only; blank lines are skipped)
//   notify TYPE CONTROL [wParam] [lParam]       the control sends notification TYPE
//   set CONTROL PROPERTY VALUE                  text | value | selected | select-index
//   expect CONTROL PROPERTY [N] VALUE           text | visible | enabled | selected | value |
//                                               select-index | count | item-text N | image |
//                                               bkcolor
//   wait MS                                     the program runs MS milliseconds
//   plug KIND / unplug KIND                     mouse | pad | headset | keyboard
//   expect-sim KIND REGION OFFSET HEX...        a simulated device's memory holds these bytes
//   sim-fault KIND MODE [N]                     the simulated device misbehaves (none, no-answer,
//                                               stale, status-ff, status-fe, slow, unplug-mid,
//                                               short)
//   press-sim KIND ENTRY down|up                the key of a simulated device's key-table entry
//                                               ENTRY (decimal) goes down or up (keyboard)
//   screenshot FILE [WINDOW]                    a window as PNG (main, settings, skin, about)
//   expect-window WINDOW open|enabled VALUE     how many of that window are open; whether it
//                                               takes input
//   close WINDOW                                the window is closed as its close button does
//   menu ITEM                                   the item of the tray menu is chosen (setwnd_menu,
//                                               about_menu, ...)
//   choose-file PATH                            the next file dialog answers PATH ("" cancels)
//   input key KEY down|up                       a key (Linux name: a, leftctrl, kpenter, ...)
//   input button BUTTON down|up [X Y|CONTROL]   left | right | middle | back | forward
//   input wheel up|down [X Y|CONTROL]           one notch; the pointer at X Y or CONTROL's middle
//   quit                                        ends the script here
//
// CONTROL is a name on the shown page (else anywhere in the window), KIND:NAME on that kind's
// page, or WINDOW:NAME in an open auxiliary window (settings, skin, about); NAME#N is the Nth
// (from 0) of several controls sharing a name. While a line keeps a modal window open (the
// settings or about window), the next lines run inside it until it closes. Tokens are separated by spaces or tabs; "a quoted token" may hold spaces, \" and \\.
// A new command is one row of the command table in script_runner.cpp and one parse function.

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_capture.h"
#include "sim/sim_command_device.h"
#include "ui/ui_control.h"

namespace vantor {

// What the script reaches of the running program; the main window implements it.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // The control of that name (on the shown page first; "kind:name" on that kind's page), or null.
  virtual ui::CControlUI* FindControl(const std::string& name) = 0;
  // Delivers a notification from sender as the toolkit would deliver it to the main window.
  virtual void Notify(ui::CControlUI* sender, const std::string& type, ui::WParam wParam, ui::LParam lParam) = 0;
  // Runs the program's message loop for ms milliseconds: timers fire, workers' messages arrive.
  virtual void RunFor(unsigned ms) = 0;
  // Plugs / unplugs the simulated device of that kind; false when that could not be done.
  virtual bool Plug(const std::string& kind) = 0;
  virtual bool Unplug(const std::string& kind) = 0;
  // Renders the main window to a PNG file; false when it could not be written.
  virtual bool Screenshot(const std::string& path) = 0;
  // The bytes of a simulated device's memory region, or nullopt when the device has none.
  virtual std::optional<std::vector<uint8_t>> SimRegion(const std::string& kind, const std::string& region) = 0;
  // The simulated device of that kind reports its key-table entry's key going down or up; false
  // when it could not (no such device or entry, or not plugged).
  virtual bool PressSimKey(const std::string& kind, size_t entry, bool down) = 0;
  // The simulated device of that kind misbehaves so from now on; false when there is none.
  virtual bool SetSimFault(const std::string& kind, const SimMisbehaviour& fault) {
    (void)kind;
    (void)fault;
    return false;
  }
  // Ends the program once the script returns.
  virtual void Quit() = 0;
  // The auxiliary windows a script names ("main", "settings", "skin", "about"): renders one to a
  // PNG (false when it is not open or the file could not be written), tells how many are open
  // and whether the first takes input, and closes it as its close button would.
  virtual bool ScreenshotWindow(const std::string& window, const std::string& path) {
    return window == "main" && Screenshot(path);
  }
  struct WindowState {
    int open = 0;
    bool enabled = false;
  };
  virtual std::optional<WindowState> Window(const std::string& window) {
    (void)window;
    return std::nullopt;
  }
  virtual bool CloseWindow(const std::string& window) {
    (void)window;
    return false;
  }
  // The main window gets the menu command of the item named, as a menu delivers it.
  virtual bool ChooseMenuItem(const std::string& item) {
    (void)item;
    return false;
  }
  // True once the program has ended under the script (it was asked to end from outside): the
  // lines not run yet fail with the first of them, and the script stops.
  virtual bool Ended() { return false; }
  // The next file dialog of the program answers path; dialogs with nothing queued are cancelled.
  virtual void QueueFileChoice(const std::string& path) = 0;
  // Hands event to the program's input capture as a capture backend hands on what it read from
  // a device (the host stamps its time), then lets the program handle it. False when nothing
  // captures input now: the event reaches no one.
  virtual bool InjectInput(InputEvent event) = 0;
  // The control's rectangle in screen coordinates, the ones mouse events carry; nothing when
  // the window cannot tell.
  virtual std::optional<ui::RECT> ScreenRectOf(ui::CControlUI& control) = 0;
};

// What one step did: failure empty when the line held; stop ends the script after it.
struct StepOutcome {
  std::string failure;
  bool stop = false;
};

// One non-blank, non-comment line of a script.
struct ScriptStep {
  int line = 0;             // from 1
  std::string source;       // the line without surrounding blanks
  std::string error;        // why the line is malformed; empty when it parsed
  std::function<StepOutcome(ScriptHost&)> run;  // set when it parsed
  bool Parsed() const { return error.empty(); }
};

struct ScriptFailure {
  int line = 0;
  std::string message;
};

struct ScriptResult {
  int stepsRun = 0;  // lines reached, failed ones included
  bool quit = false;  // the script ended with quit
  std::vector<ScriptFailure> failures;
  bool Passed() const { return failures.empty(); }
  int ExitCode() const { return Passed() ? 0 : 1; }
};

// Splits a line into tokens. nullopt with *error set when a quote is not closed or touches
// the text around it.
std::optional<std::vector<std::string>> TokenizeScriptLine(std::string_view line, std::string* error);

// One line; nullopt for blank and comment lines.
std::optional<ScriptStep> ParseScriptLine(std::string_view text, int line);
// Every line of a script (a UTF-8 byte order mark and CR line ends are accepted).
std::vector<ScriptStep> ParseScript(std::istream& in);

// The window names scripts use.
inline constexpr std::string_view kScriptWindows[] = {"main", "settings", "skin", "about"};

// A script being run, a line at a time. A line may hand the script on: while it keeps a modal
// window open, the host runs the following lines (RunNext) from that window's loop.
class ScriptRun {
 public:
  ScriptRun(const std::vector<ScriptStep>& steps, ScriptHost& host, std::ostream& errors,
            std::string_view sourceName = "script");
  bool Done() const { return done_; }
  // Runs the next line; nothing when done.
  void RunNext();
  const ScriptResult& Result() const { return result_; }

 private:
  const std::vector<ScriptStep>& steps_;
  ScriptHost& host_;
  std::ostream& errors_;
  std::string sourceName_;
  size_t next_ = 0;
  bool done_ = false;
  ScriptResult result_;
};

// Runs steps in order until quit, the end, or the program's end (host.Ended()). Each failed line
// goes to errors as "<sourceName>:<line>: <line>: <what was found>". Does not end the program by
// itself (only quit calls host.Quit()).
ScriptResult RunScriptSteps(const std::vector<ScriptStep>& steps, ScriptHost& host, std::ostream& errors,
                            std::string_view sourceName = "script");
ScriptResult RunScript(std::istream& in, ScriptHost& host, std::ostream& errors,
                       std::string_view sourceName = "script");

}  // namespace vantor
