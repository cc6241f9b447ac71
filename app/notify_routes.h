#pragma once
// Where every control notification goes: one table of (notification type, control name or
// numbered series, action). The main window looks each notification up here and either acts
// itself (a MainAction) or hands the active page a typed PanelAction; no receiver matches
// control names again. Names compare without regard to case; a numbered series ("DPI_slider_"
// + n) matches a name that splits at its last underscore into the series' prefix and a number.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "devices/panel_notify.h"

namespace vantor {

// The notification types that are routed by the sender's name.
enum class NotifyType {
  Click,
  SelectChanged,
  ValueChanged,
  MoveValueChanged,
  KillFocus,
  SetFocus,
  ItemSelect,
  ItemActivate,
  ColorChanged,
  SelectionEnd,  // "click_select_end" of the device picture
  WindowSize,
};

// The toolkit's name of a type ("click") and back; nothing for types that are not routed.
const char* NotifyTypeName(NotifyType type);
std::optional<NotifyType> NotifyTypeFromName(std::string_view name);

// What the main window does itself.
enum class MainAction {
  Ignore,            // known, and nothing is to be done
  CloseToTray,       // close the auxiliary windows and hide the window
  HideWindow,
  LightSwitch,
  Minimise,
  Maximise,
  Restore,
  ResetToDefaults,   // confirm, then reset the active page
  SelectPrevious,    // the selector's previous or next visible device
  SelectNext,
  SelectorChanged,   // a selector item's option changed
  DesktopSettings,   // the desktop's keyboard (n = 0) or mouse (n = 1) settings
  ProfileSwitchSoon, // a profile was chosen: switch to it after a moment
  HookControl,       // install (n = 1) or remove (n = 0) the input hooks
  DisplayChanged,    // the window's size settled: rescale if the display changed
  SameMode,          // the active device's lighting effect on every connected device
  OpenSettings,      // the settings window beside the title bar's right end
  ToggleSkinFrame,   // the skin frame under its button (closed again when it is open)
};

using RouteTarget = std::variant<MainAction, PanelAction>;

enum class NameMatch {
  Exact,   // the whole name
  Series,  // prefix + a number
};

struct NotifyRoute {
  NotifyType type;
  NameMatch match;
  const char* name;  // the name, or the series' prefix including its last underscore
  RouteTarget target;
  int number = -1;   // the number an exact name gives its action (a series gives its own)
};

// Every route, in no particular order; no (type, name) pair appears twice.
std::span<const NotifyRoute> NotifyRoutes();

struct RoutedNotify {
  const NotifyRoute* route;
  int index;  // the series number, or the route's number
};

// The route of a notification, or nothing when the control is not routed.
std::optional<RoutedNotify> FindNotifyRoute(NotifyType type, std::string_view name);
std::optional<RoutedNotify> FindNotifyRoute(std::string_view type, std::string_view name);

}  // namespace vantor
