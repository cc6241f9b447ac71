/*
 * Routes every control notification by the pair of its notification type and the control's name,
 * using one static table. Each row gives an action and a number, and a row matches a name either
 * exactly or as a numbered series such as "DPI_slider_3". A lookup tries all exact rows before any
 * series row, and it compares names without regard to case. A series match takes its number from
 * the name, while an exact match takes the number stored in its row. The notification types are
 * converted to and from the UI library's message-type strings, so callers can route by either the
 * enum or the string.
 */
#include "app/notify_routes.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "controls/indexed_name.h"
#include "profiles/profile_panel.h"
#include "ui/ui_defs.h"
#include "ui/ui_string.h"

namespace vantor {

namespace {

using enum NotifyType;
using enum NameMatch;
using M = MainAction;
using Perf = PerformanceAction;
using Kbd = KeyboardAction;
using Rec = RecoilAction;
using Hs = HeadsetAction;
using Key = KeyAction;
using Light = LightingAction;
using Mac = MacroAction;
using Prof = ProfileAction;

// One line per control (or numbered series) and notification type.
const NotifyRoute kRoutes[] = {
    // The main window's own controls.
    {Click, Exact, "closebtn", M::CloseToTray},
    {Click, Exact, "nodevice_ok_btn", M::HideWindow},
    {Click, Exact, "control_light_status", M::LightSwitch},
    {Click, Exact, "minbtn", M::Minimise},
    {Click, Exact, "maxbtn", M::Maximise},
    {Click, Exact, "restorebtn", M::Restore},
    {Click, Exact, "setbtn", M::OpenSettings},
    {Click, Exact, "skinbtn", M::ToggleSkinFrame},
    {Click, Exact, "device_select_prev", M::SelectPrevious},
    {Click, Exact, "device_select_next", M::SelectNext},
    {SelectChanged, Exact, "device_select", M::SelectorChanged},
    {SelectChanged, Exact, "synchro_device_select", M::Ignore},
    {WindowSize, Exact, "root", M::DisplayChanged},
    // Page-wide buttons.
    {Click, Exact, "default_btn", M::ResetToDefaults},
    {Click, Exact, "deng_same_mode", M::SameMode},
    {Click, Series, "windowdeviceset_", M::DesktopSettings},
    // The mouse's settings tabs switch themselves (they are bound to their tab layout).
    {SelectChanged, Series, "mouse_device_seting_option_", M::Ignore},

    // Mouse performance settings.
    {SelectChanged, Series, "DPI_enable_check_", Perf::StageEnabled},
    {SelectChanged, Series, "DPI_model_", Perf::ActiveStage},
    {SelectChanged, Series, "polling_rate_option_", Perf::ReportRate},
    {SelectChanged, Exact, "pointer_precision_check", Perf::PointerPrecision},
    {SelectChanged, Exact, "scrolls_page_check", Perf::ScrollsPage},
    {ValueChanged, Series, "DPI_slider_", Perf::DpiSlider},
    {MoveValueChanged, Series, "DPI_slider_", Perf::DpiSliderMoving},
    {ValueChanged, Exact, "pointer_speed_slider", Perf::PointerSpeed},
    {ValueChanged, Exact, "scroll_speed_slider", Perf::ScrollSpeed},
    {ValueChanged, Exact, "double_click_slider", Perf::DoubleClickTime},
    {KillFocus, Series, "DPI_edit_", Perf::DpiTyped},
    {KillFocus, Series, "zentik_DPI_edit_", Perf::DpiTyped},

    // Keyboard settings.
    {Click, Exact, "reset_repeat_btn", Kbd::ResetRepeat},
    {SelectChanged, Series, "repeat_delay_check_", Kbd::RepeatDelay},
    {SelectChanged, Exact, "winlockflag_option", Kbd::WinLockFlag},
    {SelectChanged, Exact, "wflag_option", Kbd::WFlag},
    {SelectChanged, Exact, "6flag_option", Kbd::SixKeyFlag},
    {ValueChanged, Exact, "repeat_rate_slider", Kbd::RepeatRate},

    // Recoil panel.
    {SelectChanged, Series, "shoot_gun_op_", Rec::SelectPattern},
    {SelectChanged, Series, "bullet_op_", Rec::SelectBullet},
    {SelectChanged, Exact, "bullet_x_check", Rec::XDirection},
    {SelectChanged, Exact, "bullet_y_check", Rec::YDirection},
    {Click, Exact, "bullet_selected_prev", Rec::PreviousBullet},
    {Click, Exact, "bullet_selected_next", Rec::NextBullet},
    {KillFocus, Exact, "bullet_x_eidt", Rec::StoreBullet},
    {KillFocus, Exact, "bullet_y_eidt", Rec::StoreBullet},
    {KillFocus, Exact, "bullet_delay_eidt", Rec::StoreBullet},
    {Click, Exact, "shootdate_save_btn", Rec::SendToDevice},
    {Click, Exact, "shootdate_reset_btn", Rec::ResetPattern},
    {Click, Exact, "shootdate_import_btn", Rec::ImportPattern},
    {Click, Exact, "shootdate_export_btn", Rec::ExportPattern},

    // Headset.
    {Click, Exact, "hs_EQ_btn_save", Hs::SaveUserPreset},
    {Click, Exact, "hs_EQ_btn_delete", Hs::DeleteUserPreset},
    {ItemSelect, Exact, "custom_eq_name_combo", Hs::UserPresetChosen},
    {SelectChanged, Series, "6533_eq_option_", Hs::EqPreset},
    {ValueChanged, Series, "6533_eq_hz_slider_", Hs::EqBand},
    {SelectChanged, Exact, "6533_MicIn_option", Hs::MicSwitch},
    {ValueChanged, Exact, "6533_MicIn_slider", Hs::MicLevel},
    {SelectChanged, Exact, "6533_MicMoniter_option", Hs::MonitorSwitch},
    {ValueChanged, Exact, "6533_MicMoniter_slider", Hs::MonitorLevel},
    {SelectChanged, Exact, "magic_enable_option", Hs::VoiceChanger},
    {SelectChanged, Series, "magic_option_", Hs::Voice},

    // Key assignment: the picture's keys and the panel.
    {Click, Series, "key_", Key::PictureKey},
    {Click, Exact, "key_butt_keysave", Key::Apply},
    {Click, Exact, "key_butt_keydefalut", Key::ShowDefault},
    {Click, Exact, "key_butt_keycancel", Key::Cancel},
    {Click, Exact, "key_butt_prosave", Key::WriteToDevice},
    {SelectChanged, Series, "key_ComBox_check_", Key::ModifierCheck},
    {ItemSelect, Exact, "keyset_function_combo", Key::FunctionChosen},
    {ItemSelect, Exact, "keyset_macro_over_combo", Key::RepeatChosen},
    {ItemSelect, Exact, "keyset_mousekey_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_mouseswing_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_mousewheel_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_mousedpi_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_media_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_system_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_macro_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_gunkey_combo", Key::ValueChosen},
    {ItemSelect, Exact, "keyset_combokey_combo", Key::ValueChosen},
    {KillFocus, Exact, "keyset_mouseswing_num_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mouseswing_delay_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mouseswing_speed_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mousewheel_num_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mousewheel_delay_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mousewheel_speed_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mousefire_interval_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_mousefire_num_edit", Key::NumberTyped},
    {KillFocus, Exact, "keyset_macro_cycle_edit", Key::NumberTyped},
    // The key field captures keys through the input hooks while it has the focus.
    {SetFocus, Exact, "keyset_keyboard_text_edit", M::HookControl, 1},
    {KillFocus, Exact, "keyset_keyboard_text_edit", M::HookControl, 0},

    // Lighting panel.
    {ItemSelect, Exact, "light_combo_modeSelect", Light::ModeChosen},
    {ItemSelect, Exact, "light_combo_custommodeSelect", Light::CustomGroupChosen},
    {ItemSelect, Exact, "light_combo_ZZCCmodeSelect", Light::ZzccModeChosen},
    {ValueChanged, Exact, "deng_light_slider", Light::Brightness},
    {ValueChanged, Exact, "deng_speed_slider", Light::Speed},
    {SelectChanged, Exact, "deng_7color_check", Light::MultiColour},
    {SelectChanged, Exact, "deng_FXL_check", Light::Direction, 1},
    {SelectChanged, Exact, "deng_FXR_check", Light::Direction, 0},
    {ColorChanged, Exact, "deng_Color_Pallet", Light::PaletteColour},
    {Click, Series, "color_option_", Light::PresetColour},
    {KillFocus, Exact, "deng_edit_R", Light::ComponentTyped, 0},
    {KillFocus, Exact, "deng_edit_G", Light::ComponentTyped, 1},
    {KillFocus, Exact, "deng_edit_B", Light::ComponentTyped, 2},
    {Click, Exact, "custom_bright_color_btn", Light::FillCustomColours, 1},
    {Click, Exact, "custom_off_color_btn", Light::FillCustomColours, 0},
    {SelectionEnd, Exact, "device_key_light", Light::PictureSelection},
    {SelectionEnd, Exact, "mouse_device_key_light", Light::PictureSelection},
    {SelectionEnd, Exact, "keyboard_device_key_light", Light::PictureSelection},

    // Macro editor ("macro_action" rows and their "macro_delay" fields are built by the editor).
    {Click, Exact, "macro_btn_name_add", Mac::AddMacro},
    {Click, Exact, "macro_btn_name_sub", Mac::DeleteMacro},
    {Click, Exact, "macro_btn_name_edit", Mac::RenameMacro},
    {Click, Exact, "macro_btn_import", Mac::ImportMacro},
    {Click, Exact, "macro_btn_export", Mac::ExportMacro},
    {Click, Exact, "macro_btn_save", Mac::Save},
    {Click, Exact, "macro_btn_cancel", Mac::ShowSelected},
    {Click, Exact, "macro_btn_up", Mac::MoveRowUp},
    {Click, Exact, "macro_btn_down", Mac::MoveRowDown},
    {Click, Exact, "macro_btn_uptop", Mac::MoveRowToTop},
    {Click, Exact, "macro_btn_downbottom", Mac::MoveRowToBottom},
    {Click, Exact, "macro_btn_delete", Mac::DeleteRow},
    {Click, Exact, "macro_btn_deleteall", Mac::DeleteAllRows},
    {Click, Exact, "macro_btn_starredio", Mac::StartRecording},
    {Click, Exact, "macro_btn_stopredio", Mac::StopRecording},
    {Click, Exact, "macro_inset_moveleftkey_btn", Mac::InsertMove, 0},
    {Click, Exact, "macro_inset_moverightkey_btn", Mac::InsertMove, 1},
    {Click, Exact, "macro_inset_moveupkey_btn", Mac::InsertMove, 2},
    {Click, Exact, "macro_inset_movedownkey_btn", Mac::InsertMove, 3},
    {ItemSelect, Exact, "macro_name_list", Mac::ShowSelected},
    {ItemActivate, Exact, "macro_action", Mac::OpenRowMenu},
    {KillFocus, Exact, "macro_delay", Mac::DelayTyped},

    // Profile list and function tabs.
    {Click, Exact, "device_add_btn", Prof::Add},
    {Click, Exact, "device_sub_btn", Prof::Delete},
    {Click, Exact, "device_copy_btn", Prof::Copy},
    {Click, Exact, "device_import_btn", Prof::Import},
    {Click, Exact, "device_export_btn", Prof::Export},
    {Click, Exact, "device_reset_btn", Prof::Reset},
    {Click, Exact, "device_profile_edit_save_btn", Prof::Rename},
    {Click, Exact, "profile_fun_spread_btn", Prof::ToggleMenu},
    {ItemSelect, Exact, "device_profile_combo", M::ProfileSwitchSoon},
    {SelectChanged, Exact, kFunctionTabNames[0], Prof::FunctionTab, 1},
    {SelectChanged, Exact, kFunctionTabNames[1], Prof::FunctionTab, 2},
    {SelectChanged, Exact, kFunctionTabNames[2], Prof::FunctionTab, 3},
    {SelectChanged, Exact, kFunctionTabNames[3], Prof::FunctionTab, 4},
    {SelectChanged, Exact, kFunctionTabNames[4], Prof::FunctionTab, 5},
    {SelectChanged, Exact, kFunctionTabNames[5], Prof::FunctionTab, 6},
    {SelectChanged, Exact, kFunctionTabNames[6], Prof::FunctionTab, 7},
    {SelectChanged, Exact, kFunctionTabNames[7], Prof::FunctionTab, 8},
};

// Pairs one NotifyType with the message-type string the UI library sends for it.
struct TypeName {
  NotifyType type;
  const char* name;
};
// Holds one entry per NotifyType used in the routes. Both conversions below scan it in order.
// SelectionEnd has no library constant, so its string is spelled out here.
constexpr std::array<TypeName, 11> kTypeNames{{
    {Click, ui::DUI_MSGTYPE_CLICK},
    {SelectChanged, ui::DUI_MSGTYPE_SELECTCHANGED},
    {ValueChanged, ui::DUI_MSGTYPE_VALUECHANGED},
    {MoveValueChanged, ui::DUI_MSGTYPE_MOVEVALUECHANGED},
    {KillFocus, ui::DUI_MSGTYPE_KILLFOCUS},
    {SetFocus, ui::DUI_MSGTYPE_SETFOCUS},
    {ItemSelect, ui::DUI_MSGTYPE_ITEMSELECT},
    {ItemActivate, ui::DUI_MSGTYPE_ITEMACTIVATE},
    {ColorChanged, ui::DUI_MSGTYPE_COLORCHANGED},
    {SelectionEnd, "click_select_end"},
    {WindowSize, ui::DUI_MSGTYPE_WINDOWSIZE},
}};

// The number of a series member: the name splits at its last underscore into the prefix and a
// number (digits only: "key_x" is no member of "key_").
std::optional<int> SeriesNumber(std::string_view name, std::string_view prefix) {
  // Both checks must pass. First, the split prefix must equal the route's prefix, ignoring case.
  // Second, the text after that prefix must be non-empty and all digits.
  const std::optional<IndexedName> split = SplitIndexedName(name);
  if (!split || !ui::EqualsNoCase(split->prefix, prefix)) return std::nullopt;
  // Takes the tail by the route prefix's length. With "DPI_slider_12" and the prefix
  // "DPI_slider_", the tail is "12".
  const std::string_view rest = name.substr(prefix.size());
  // An empty tail, such as the bare "DPI_slider_", is rejected. So is any non-digit character,
  // such as the "x" in "key_x". A bare prefix is therefore never a member of its own series.
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
    return std::nullopt;
  }
  // The number returned is the index that SplitIndexedName found, not a fresh parse of the tail.
  // The digit check above only decides whether the name is a member at all.
  return split->index;
}

}  // namespace

// Looks up the library's string for a type by scanning kTypeNames in order.
const char* NotifyTypeName(NotifyType type) {
  for (const TypeName& t : kTypeNames) {
    if (t.type == type) return t.name;
  }
  // A type that has no row gives an empty string rather than a null pointer.
  return "";
}

// Unlike control names, type strings must match exactly, including case, because this is a plain
// string_view comparison.
std::optional<NotifyType> NotifyTypeFromName(std::string_view name) {
  for (const TypeName& t : kTypeNames) {
    if (name == t.name) return t.type;
  }
  return std::nullopt;
}

// Exposes the whole table in its written order, for example so that automation can list or drive
// every route.
std::span<const NotifyRoute> NotifyRoutes() { return kRoutes; }

// The result holds a pointer into kRoutes, which has static storage, so the pointer stays valid
// for the whole program. Routes whose action is an Ignore value are returned like any other, and
// the caller decides to do nothing with them.
std::optional<RoutedNotify> FindNotifyRoute(NotifyType type, std::string_view name) {
  // An exact name wins over a series that would also take it.
  for (const NotifyRoute& route : kRoutes) {
    // For example, a Click on "key_butt_keysave" hits its exact row here. That happens before the
    // "key_" series row below is ever considered.
    if (route.type == type && route.match == Exact && ui::EqualsNoCase(name, route.name)) {
      // An exact row supplies its own stored number. That is how "deng_FXL_check" gives 1 and
      // "deng_FXR_check" gives 0 to the same Direction action.
      return RoutedNotify{&route, route.number};
    }
  }
  // The second pass looks only at series rows. The first series row in table order whose prefix
  // and digits fit the name wins.
  for (const NotifyRoute& route : kRoutes) {
    if (route.type != type || route.match != Series) continue;
    // A series row's stored number is not used. The number comes from the name instead, so
    // "color_option_4" routes to PresetColour with 4.
    if (const std::optional<int> n = SeriesNumber(name, route.name)) return RoutedNotify{&route, *n};
  }
  return std::nullopt;
}

// Handles a notification whose type arrives as the library's string. The string is first mapped to
// the enum, and then the same two-pass search runs.
std::optional<RoutedNotify> FindNotifyRoute(std::string_view type, std::string_view name) {
  const std::optional<NotifyType> t = NotifyTypeFromName(type);
  // An unknown type string ends the lookup at once, without scanning the routes.
  if (!t) return std::nullopt;
  return FindNotifyRoute(*t, name);
}

}  // namespace vantor
