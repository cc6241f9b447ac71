// The route table of control notifications: how names find their routes, and that every
// control of the skin that notifies has one, or is listed here with the reason it has none.

#include "app/notify_routes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "tests/app/app_test_util.h"
#include "ui/ui.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

TEST(NotifyRoutes, NamesFindTheirRoutes) {
  struct Case {
    const char* type;
    const char* name;
    std::optional<RouteTarget> target;  // nothing: not routed
    int index;
  };
  const Case cases[] = {
      {"click", "closebtn", MainAction::CloseToTray, -1},
      {"click", "CLOSEBTN", MainAction::CloseToTray, -1},  // case does not matter
      {"click", "key_7", KeyAction::PictureKey, 7},
      {"click", "Key_125", KeyAction::PictureKey, 125},
      // A name of its own wins over the series its prefix looks like.
      {"click", "key_butt_keysave", KeyAction::Apply, -1},
      // A series member ends in a number.
      {"click", "key_", std::nullopt, 0},
      {"click", "key_x", std::nullopt, 0},
      {"click", "key_7x", std::nullopt, 0},
      {"selectchanged", "key_ComBox_check_3", KeyAction::ModifierCheck, 3},
      {"selectchanged", "key_Op_tab", ProfileAction::FunctionTab, 2},
      {"selectchanged", "Virtual7.1_Op_tab", ProfileAction::FunctionTab, 8},
      {"selectchanged", "6533_eq_option_13", HeadsetAction::EqPreset, 13},
      {"valuechanged", "DPI_slider_3", PerformanceAction::DpiSlider, 3},
      {"movevaluechanged", "DPI_slider_3", PerformanceAction::DpiSliderMoving, 3},
      // The same control means something else, or nothing, for another type.
      {"movevaluechanged", "pointer_speed_slider", std::nullopt, 0},
      {"click", "DPI_slider_3", std::nullopt, 0},
      {"killfocus", "zentik_DPI_edit_2", PerformanceAction::DpiTyped, 2},
      {"killfocus", "DPI_edit_2", PerformanceAction::DpiTyped, 2},
      {"setfocus", "keyset_keyboard_text_edit", MainAction::HookControl, 1},
      {"killfocus", "keyset_keyboard_text_edit", MainAction::HookControl, 0},
      {"selectchanged", "deng_FXL_check", LightingAction::Direction, 1},
      {"selectchanged", "deng_FXR_check", LightingAction::Direction, 0},
      {"click_select_end", "mouse_device_key_light", LightingAction::PictureSelection, -1},
      {"click", "windowdeviceset_1", MainAction::DesktopSettings, 1},
      {"itemclick", "macro_name_list", std::nullopt, 0},  // a type nothing routes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.name);
    const std::optional<RoutedNotify> routed = FindNotifyRoute(c.type, c.name);
    ASSERT_EQ(routed.has_value(), c.target.has_value());
    if (!routed) continue;
    EXPECT_TRUE(routed->route->target == *c.target);
    EXPECT_EQ(routed->index, c.index);
  }
}

TEST(NotifyRoutes, EachNameIsRoutedOncePerType) {
  std::set<std::pair<NotifyType, std::string>> seen;
  for (const NotifyRoute& route : NotifyRoutes()) {
    const std::string key = Lower(route.name) + (route.match == NameMatch::Series ? "#" : "");
    EXPECT_TRUE(seen.insert({route.type, key}).second) << NotifyTypeName(route.type) << " " << route.name << " is listed twice";
    EXPECT_TRUE(NotifyTypeFromName(NotifyTypeName(route.type)) == route.type) << route.name;
    if (route.match == NameMatch::Series) {
      EXPECT_EQ(std::string(route.name).back(), '_') << route.name << ": a series' prefix ends at its last underscore";
    } else {
      // No series of the same type may also claim an exact name: it would hide a mistake.
      for (const NotifyRoute& other : NotifyRoutes()) {
        if (other.type != route.type || other.match != NameMatch::Series) continue;
        const std::string name = route.name;
        const std::string prefix = other.name;
        const bool claimed = name.size() > prefix.size() && Lower(name.substr(0, prefix.size())) == Lower(prefix) &&
                             name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
        EXPECT_FALSE(claimed) << name << " is also a member of " << prefix;
      }
    }
  }
}


// The notifications a control sends by its kind, as the toolkit and the program's controls send
// them; kinds that send none are left out.
std::vector<NotifyType> TypesSentBy(ui::CControlUI* control) {
  using enum NotifyType;
  if (control->GetInterface("Option")) return {Click, SelectChanged};
  if (control->GetInterface("Button")) return {Click};
  if (control->GetInterface("Slider")) return {ValueChanged, MoveValueChanged};
  if (control->GetInterface("Edit")) return {SetFocus, KillFocus};
  if (control->GetInterface("Combo")) return {ItemSelect};
  if (control->GetInterface("List")) return {ItemSelect, ItemActivate};
  if (control->GetInterface("ColorPalette")) return {ColorChanged};
  if (control->GetInterface("SelectPanel")) return {SelectionEnd};
  return {};
}

void Walk(ui::CControlUI* control, const std::function<void(ui::CControlUI*)>& visit) {
  if (!control) return;
  visit(control);
  if (auto* container = static_cast<ui::IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) Walk(container->GetItemAt(i), visit);
  }
}

// Controls that notify and that nothing routes, each with the reason; a name ending in "_" stands
// for its numbered series. An entry that no layout holds, or that the table routes after all,
// fails the test too.
struct Unrouted {
  const char* name;
  const char* reason;
};
const Unrouted kUnrouted[] = {
    {"gamemodebtn", "the main window's own: looked up, no action"},
    {"cloudbtn", "the main window's own: looked up, no action"},
    {"smarteyesbtn", "the main window's own: looked up, no action"},
    {"deng_colordp_btn", "shows the current colour; pressing it does nothing"},
    {"mouse_led_", "a light of the device picture: shows the LED frame, pressing it does nothing"},
    {"logo", "a light of the device picture: shows the LED frame, pressing it does nothing"},
    {"pad_led_", "a light of the device picture: shows the LED frame, pressing it does nothing"},
    {"headset_led_", "a light of the device picture: shows the LED frame, pressing it does nothing"},
    {"mousepad_device_key_light", "a drag over this picture changes nothing"},
    {"ru6533_device_key_light", "a drag over this picture changes nothing"},
    {"device_setkeyinfo_list", "shows the key list; choosing a row does nothing"},
    {"repeat_input_richedit", "a field to try the repeat rate in"},
    {"device_profile_name_edit", "read by the profile panel when the name is saved"},
    {"custom_eq_name_edit", "read by the headset panel when a preset is saved"},
    {"macro_edit_macroname", "read by the macro editor when a macro is renamed"},
    {"macro_check_time", "read by the macro editor when a capture starts"},
    {"macro_fixed_time_edit", "read by the macro editor when a capture starts"},
    {"mouse_x_left_edit", "read by the macro editor when a pointer move is inserted"},
    {"mouse_x_right_edit", "read by the macro editor when a pointer move is inserted"},
    {"mouse_y_up_edit", "read by the macro editor when a pointer move is inserted"},
    {"mouse_y_down_edit", "read by the macro editor when a pointer move is inserted"},
    {"macro_action_list", "its rows (macro_action) are routed, not the list"},
    {"delay_edit", "the delay field of an editable list row, read by the row's list"},
    {"virtual_enable_option", "the headset's virtual surround tab is layout only: no setting stands behind it"},
    {"virtual_environment_slider", "the headset's virtual surround tab is layout only: no setting stands behind it"},
    {"virtual_room_slider", "the headset's virtual surround tab is layout only: no setting stands behind it"},
};

// Routed names that no layout file holds.
const Unrouted kRoutedWithoutControl[] = {
    {"device_key_light", "the keyboard's picture as the routes name it; the keyboard page binds keyboard_device_key_light"},
    {"macro_action", "the rows the macro editor builds in its list"},
    {"macro_delay", "the delay fields of the macro editor's rows"},
};

// name is entry, or a member of entry's series.
bool Covers(const Unrouted& entry, const std::string& name) {
  const std::string prefix = Lower(entry.name);
  const std::string lower = Lower(name);
  if (prefix.back() != '_') return lower == prefix;
  return lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0 &&
         lower.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

bool Listed(std::span<const Unrouted> list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const Unrouted& entry) { return Covers(entry, name); });
}

// Every layout the program builds in the main window: each file of the skin's XML folder, built
// with the main window's own tags. Not here: the message box's layout (its buttons are its own
// window's) and the menus (their items come back as menu commands, not notifications).
class SkinRoutes : public app_test::MainWindowFixture {
 protected:
  std::map<std::string, std::vector<std::string>> NotifyingControls() {
    std::map<std::string, std::vector<std::string>> found;  // name -> layouts
    const fs::path skin = fs::path(ProgramFolder()) / "skin";
    CMainWnd builderWindow(services);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(skin / "XML")) {
      if (entry.path().extension() != ".xml") continue;
      if (entry.path().filename() == "msg.xml" || entry.path().parent_path().filename() == "Menus") continue;
      files.push_back(fs::relative(entry.path(), skin));
    }
    EXPECT_GE(files.size(), 15u);
    for (const fs::path& file : files) {
      ui::CDialogBuilder builder;
      ui::CControlUI* root = builder.Create(file.c_str(), nullptr, &builderWindow, builderWindow.GetPaintManager());
      EXPECT_NE(root, nullptr) << file << ": " << builder.GetLastError();
      Walk(root, [&](ui::CControlUI* control) {
        if (!control->GetName().IsEmpty() && !TypesSentBy(control).empty()) {
          found[control->GetName().str()].push_back(file.string());
          types_[control->GetName().str()] = TypesSentBy(control);
        }
      });
      delete root;
    }
    return found;
  }
  std::map<std::string, std::vector<NotifyType>> types_;
};

TEST_F(SkinRoutes, EveryControlThatNotifiesIsRoutedOrListedAsUnrouted) {
  const std::map<std::string, std::vector<std::string>> controls = NotifyingControls();
  std::set<std::string> lowerNames;
  for (const auto& [name, layouts] : controls) {
    lowerNames.insert(Lower(name));
    bool routed = false;
    for (NotifyType type : types_[name]) routed = routed || FindNotifyRoute(type, name).has_value();
    const bool listed = Listed(kUnrouted, name);
    EXPECT_TRUE(routed || listed) << name << " (" << layouts.front() << ") notifies, but nothing routes it";
    EXPECT_FALSE(routed && listed) << name << " is routed, yet listed as unrouted";
  }
  for (const Unrouted& entry : kUnrouted) {
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [&](const auto& c) { return Covers(entry, c.first); }))
        << entry.name << " is listed as unrouted, but no layout has it";
  }
  // The other way round: a route whose name no layout holds is a misspelling, unless the program
  // makes such controls itself.
  for (const NotifyRoute& route : NotifyRoutes()) {
    if (route.match == NameMatch::Series || Listed(kRoutedWithoutControl, route.name)) continue;
    if (route.type == NotifyType::WindowSize) continue;  // the window's root, which takes no input
    EXPECT_TRUE(lowerNames.count(Lower(route.name))) << route.name << " is routed, but no layout has it";
  }
  for (const Unrouted& entry : kRoutedWithoutControl) {
    EXPECT_FALSE(lowerNames.count(Lower(entry.name))) << entry.name << " is in a layout after all";
  }
}

}  // namespace
}  // namespace vantor
