// The program's skin as the build assembles it in the program folder: every layout builds
// without unknown tags, holds the names the program looks up, names only pictures that exist
// and only texts that both text tables have.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "controls/custom_controls.h"
#include "ui/ui.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using namespace vantor::ui;

// The build's program folder; the DefaultData files that the text test reads come from here, and
// the skin the layouts load from is its skin folder.
const fs::path kProgramFolder = fs::path(VANTOR_BINARY_DIR) / "bin";
const fs::path kSkin = kProgramFolder / "skin";

// The files the main window builds for its layout tags; inside them only registered classes
// resolve (the panel classes, here plain layouts).
const std::map<std::string, std::string> kSubtreeFiles = {
    {"deviceprofileui", "XML/CustomControlXML/DeviceProfile.xml"},
    {"lightsetcontrolui", "XML/CustomControlXML/LightControl.xml"},
    {"keysetcontrolui", "XML/CustomControlXML/KeySetControl.xml"},
    {"macrosetcontrolui", "XML/CustomControlXML/MacroControl.xml"},
    {"shootkeysetcontrolui", "XML/CustomControlXML/ShootControl.xml"},
    {"voice6533setcontrolui", "XML/CustomControlXML/Voice6533Control.xml"},
    {"magicsetcontrolui", "XML/CustomControlXML/MagicControl.xml"},
    {"virtualsetcontrolui", "XML/CustomControlXML/VirtualSet.xml"},
};
// Classes of the program that the skin's tags name (pages, selector and power items, panels).
const std::set<std::string> kProgramClassTags = {
    "brevinmousedevice", "brevinkeyboarddevice", "brevinmousepaddevice", "brevinru6533device", "deviceoption",
    "mpdevicepower",     "deviceprofile",        "lightcontrol",         "keysetcontrol",      "macrocontrol",
    "shootcontrol",      "voice6533control",     "magiccontrol"};

// Builds as the main window does; records every builder's complaints.
class MainWindowTags : public IDialogBuilderCallback {
 public:
  // The paint manager is not owned here. It is handed to every subtree build, so the nested files
  // use the same manager as the layout that names them, and Skin deletes it on its own.
  explicit MainWindowTags(CPaintManagerUI* pm) : pm_(pm) {}
  // Tags are lowered before the lookup, so "BrevinMouseDevice" and "brevinmousedevice" match the
  // same lower-case key. A program class becomes an empty horizontal layout, a subtree tag builds
  // its file in place, and any other tag gets nullptr because this callback does not make it.
  CControlUI* CreateControl(const char* tag) override {
    const std::string lower = ToLowerAscii(tag);
    if (kProgramClassTags.count(lower)) return new CHorizontalLayoutUI;
    auto it = kSubtreeFiles.find(lower);
    if (it == kSubtreeFiles.end()) return nullptr;
    CDialogBuilder builder;
    PanelClasses panels;
    // The nested build uses PanelClasses, not this object. Inside a subtree file only program
    // class tags resolve, and a subtree tag named there is not expanded again.
    CControlUI* subtree = builder.Create(it->second.c_str(), nullptr, &panels, pm_);
    // Builder complaints from the nested file are kept with that file's name in front, so the
    // failure report names the file. The subtree is still returned when the builder complained.
    if (!builder.GetLastError().empty()) errors.push_back(it->second + ": " + builder.GetLastError());
    return subtree;
  }
  // Complaints from every build in SetUpTestSuite, outer layouts and nested subtrees alike,
  // collected in the order they happened.
  std::vector<std::string> errors;

 private:
  // Callback for the files built inside another layout: only the program's own classes resolve,
  // each as a plain layout.
  struct PanelClasses : IDialogBuilderCallback {
    CControlUI* CreateControl(const char* tag) override {
      return kProgramClassTags.count(ToLowerAscii(tag)) ? new CHorizontalLayoutUI : nullptr;
    }
  };
  CPaintManagerUI* pm_;
};

// Visits depth-first, each control before its children. A null control ends that branch, and a
// control without the IContainer interface is a leaf.
void Walk(CControlUI* control, const std::function<void(CControlUI*)>& visit) {
  if (!control) return;
  visit(control);
  if (auto* container = static_cast<IContainerUI*>(control->GetInterface("IContainer"))) {
    for (int i = 0; i < container->GetCount(); ++i) Walk(container->GetItemAt(i), visit);
  }
}

// Names match whole and without regard to case. Every match is returned in walk order, so front()
// is the first one met from the top; a missing name gives an empty vector.
std::vector<CControlUI*> Named(CControlUI* root, const std::string& name) {
  std::vector<CControlUI*> found;
  Walk(root, [&](CControlUI* c) {
    if (EqualsNoCase(c->GetName().view(), name)) found.push_back(c);
  });
  return found;
}

// For example, Indexed("DPI_slider_", 3) gives DPI_slider_0, DPI_slider_1 and DPI_slider_2; a
// count of zero or less gives nothing.
std::vector<std::string> Indexed(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

// The parts are concatenated in the order given, duplicates kept.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The whole file as text. A file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The picture files a layout's text names: every "....png" with what precedes it up to a
// quote, an equals sign or a space.
std::vector<std::string> PicturesIn(const std::string& text) {
  // The same picture may be found more than once; callers put the results in a set.
  std::vector<std::string> found;
  // Each search resumes just past the last ".png" found, so every occurrence is seen once.
  for (size_t end = text.find(".png"); end != std::string::npos; end = text.find(".png", end + 4)) {
    size_t begin = end;
    while (begin > 0 && std::string_view("'\"= \t\r\n<>;").find(text[begin - 1]) == std::string_view::npos) --begin;
    found.push_back(text.substr(begin, end + 4 - begin));
  }
  return found;
}

// The string values of a JSON text's members called key, in order.
std::vector<std::string> StringMembers(const std::string& text, const std::string& key) {
  // Values are read from the raw text, not by parsing JSON.
  std::vector<std::string> values;
  const std::string quoted = "\"" + key + "\"";
  for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + quoted.size())) {
    // The value starts at the first quote after the colon that follows the key. In "LightName":
    // "Wave" that gives Wave.
    const size_t open = text.find('"', text.find(':', at + quoted.size()) + 1);
    const size_t close = text.find('"', open + 1);
    // Without a closing pair of quotes the scan stops, keeping the values found so far.
    if (open == std::string::npos || close == std::string::npos) break;
    values.push_back(text.substr(open + 1, close - open - 1));
  }
  return values;
}

// Text a layout may show as it is: a number with a unit sign ("85%", "1K") or nothing.
bool IsPlainNumber(const std::string& text) {
  // One trailing 'K' is dropped first, so "1K" is checked as "1".
  std::string digits = text;
  if (!digits.empty() && digits.back() == 'K') digits.pop_back();
  // Only digits, space, '.', ',', '%', '+' and '-' may remain. "85%" passes, "OK" fails, and the
  // empty string passes.
  return digits.find_first_not_of("0123456789 .,%+-") == std::string::npos;
}

// Reads the id and value attributes of each Text element under Language into a map.
std::map<std::string, std::string> ReadTextTable(const fs::path& file) {
  std::map<std::string, std::string> texts;
  pugi::xml_document doc;
  // A missing or unparsable file gives an empty map; the text test asserts the English table is
  // not empty.
  if (!doc.load_file(file.c_str())) return texts;
  // When an id appears twice, the later value wins.
  for (pugi::xml_node t : doc.child("Language").children("Text")) texts[t.attribute("id").value()] = t.attribute("value").value();
  return texts;
}

// Every layout of the skin, built once into one paint manager after the main window's layout,
// whose fonts, defaults and styles the others use, as they do in the program.
class Skin : public ::testing::Test {
 protected:
  // Runs once for all Skin tests. Everything built here is shared by them and freed in
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    ASSERT_TRUE(fs::is_directory(kSkin)) << kSkin << " is missing: build the program_data target";
    // Releases whatever an earlier suite left in the resource manager before the skin is loaded.
    CResourceManager::GetInstance()->Release();
    // The resource path points at the skin first, because res.xml is then loaded by its bare name.
    CPaintManagerUI::SetResourcePath(kSkin.c_str());
    ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource("res.xml"));
    // Registered before the first build, so the custom classes the layouts use directly are known
    // to the builder without the callback.
    RegisterCustomControls();
    // Static members on the heap, kept alive across all the tests of the suite.
    pm_ = new CPaintManagerUI;
    tags_ = new MainWindowTags(pm_);
    roots_ = new std::map<std::string, CControlUI*>;
    // XML_MAIN comes first in kLayouts, so its fonts, defaults and styles are in pm_ when the
    // other layouts build.
    for (const char* layout : kLayouts) {
      CDialogBuilder builder;
      // Both resource names such as XML_MAIN and plain file paths are passed to Create as given.
      CControlUI* root = builder.Create(layout, nullptr, tags_, pm_);
      if (!builder.GetLastError().empty()) tags_->errors.push_back(std::string(layout) + ": " + builder.GetLastError());
      (*roots_)[layout] = root;
    }
  }
  // Roots are deleted before the callback and the paint manager they were built with. Shared
  // images and fonts are cleared afterwards, and the resource manager is released last, as
  // SetUpTestSuite released it first.
  static void TearDownTestSuite() {
    for (auto& [name, root] : *roots_) delete root;
    delete roots_;
    delete tags_;
    delete pm_;
    CPaintManagerUI::RemoveAllImages();
    CPaintManagerUI::RemoveAllSharedFonts();
    CResourceManager::GetInstance()->Release();
  }
  // at() throws std::out_of_range for a name that is not in kLayouts.
  static CControlUI* Root(const std::string& layout) { return roots_->at(layout); }

  // Every layout the suite builds, in build order; the order matters only in that XML_MAIN must be
  // first.
  static constexpr const char* kLayouts[] = {
      "XML_MAIN",
      "XML_MSG",
      "XML/CustomControlXML/DeviceOption.xml",
      "XML/CustomControlXML/MpDevicePower.xml",
      "XML/DeviceXml/mousedevice.xml",
      "XML/DeviceXml/keyboarddevice.xml",
      "XML/DeviceXml/mousepaddevice.xml",
      "XML/DeviceXml/ru6533device.xml",
      "XML/CustomControlXML/DeviceProfile.xml",
      "XML/CustomControlXML/LightControl.xml",
      "XML/CustomControlXML/KeySetControl.xml",
      "XML/CustomControlXML/MacroControl.xml",
      "XML/CustomControlXML/ShootControl.xml",
      "XML/CustomControlXML/Voice6533Control.xml",
      "XML/CustomControlXML/MagicControl.xml",
      "XML/CustomControlXML/VirtualSet.xml",
      "XML/CustomControlXML/ComboEditElementItem.xml",
  };
  // All three pointers are null until SetUpTestSuite runs.
  static inline CPaintManagerUI* pm_ = nullptr;
  static inline MainWindowTags* tags_ = nullptr;
  // Built root per layout name, keyed by the same string as in kLayouts.
  static inline std::map<std::string, CControlUI*>* roots_ = nullptr;
};

// A layout that did not build fails by its name, and each recorded builder complaint is a failure
// of its own.
TEST_F(Skin, EveryLayoutBuildsWithoutUnknownTags) {
  for (const char* layout : kLayouts) EXPECT_NE(Root(layout), nullptr) << layout;
  for (const std::string& error : tags_->errors) ADD_FAILURE() << error;
}

// Names the program looks up, per layout; "name@Interface" also asks for the control's kind.
struct NamesCase {
  // A resource name or a path under the skin, as in kLayouts.
  const char* layout;
  const char* rootTag;  // the tag the program's class is created for; "" when any container does
  // Entries in the form "name" or "name@Interface"; the first control found by that name must
  // exist.
  std::vector<std::string> names;
  // Each name listed here must exist with its own visibility flag off.
  std::vector<std::string> hidden;  // present, and hidden until the program shows them
};

// The profile panel's names, which all four device pages must hold; each page's case joins them
// with its own names.
const std::vector<std::string> kProfileNames = {
    "DeviceProfileItem", "device_profile_combo@Combo", "device_profile_name_edit@Edit", "profile_menu_layout@Container",
    "device_add_btn@Button", "device_sub_btn@Button", "device_copy_btn@Button", "device_import_btn@Button",
    "device_export_btn@Button", "device_reset_btn@Button", "device_profile_edit_save_btn@Button",
    "profile_fun_spread_btn@Button", "device_function_switch@TabLayout", "device_key_function_switch@TabLayout",
    "LightControlItem"};

// One case per layout. Indexed entries expand to numbered names, e.g. eight DPI sliders
// DPI_slider_0 to DPI_slider_7 for the mouse.
const NamesCase kNameCases[] = {
    {"XML_MAIN", "Window",
     {"root@VerticalLayout", "skinbtn@Button", "setbtn@Button", "minbtn@Button", "closebtn@Button",
      "control_light_status@Button", "device_select_prev@Button", "device_select_layout@HorizontalLayout",
      "device_select_next@Button", "device_power_switch@TabLayout", "device_body@Container", "device_switch@TabLayout",
      "No_device_Link@Container", "no_device_detail@Label", "nodevice_ok_btn@Button"},
     {"maxbtn", "restorebtn", "gamemodebtn", "cloudbtn", "smarteyesbtn", "text_test", "str_test", "setting_progress"}},
    {"XML_MSG", "Window",
     {"MessageTitle@Label", "MessageText@Label", "confirm_btn@Button", "cancel_btn@Button", "closebtn@Button"},
     {}},
    {"XML/CustomControlXML/DeviceOption.xml", "DeviceOption",
     {"device_select@Option", "synchro_device_select@Option", "device_select_name@Label"},
     {}},
    {"XML/CustomControlXML/MpDevicePower.xml", "MpDevicePower",
     {"device_power_Layout@Container", "device_wuxian_logo", "device_Power_progress@Progress",
      "device_power_value@Label", "device_power_status", "device_phone_type"},
     {}},
    {"XML/DeviceXml/mousedevice.xml", "BrevinMouseDevice",
     Join({kProfileNames,
           {"mouse_device_seting_layout@TabLayout", "mouse_option_layout@Container", "mouse_device_seting_option_0@Option",
            "mouse_device_key_light@SelectPanel", "device_setkeyinfo_list@List", "KeySetControlItem", "MacroControlItem",
            "ShootControlItem", "device_tishi_info@Label", "pointer_speed_slider@Slider", "pointer_precision_check@Option",
            "scroll_speed_slider@Slider", "scrolls_page_check@Option", "double_click_slider@Slider",
            "windowdeviceset_0@Button", "windowdeviceset_1@Button", "default_btn@Button"},
           Indexed("DPI_layout_", 8), Indexed("DPI_enable_check_", 8), Indexed("DPI_slider_", 8),
           Indexed("DPI_edit_", 8), Indexed("DPI_model_", 8), Indexed("polling_rate_option_", 5)}),
     {}},
    {"XML/DeviceXml/keyboarddevice.xml", "BrevinKeyboardDevice",
     Join({kProfileNames,
           {"keyboard_device_key_light@SelectPanel", "device_setkeyinfo_list@List", "KeySetControlItem",
            "MacroControlItem", "winlockflag_option@Option", "wflag_option@Option", "6flag_option@Option",
            "repeat_rate_slider@Slider", "repeat_delay_time_label1@Label", "repeat_input_richedit@Edit",
            "reset_repeat_btn@Button"},
           Indexed("polling_rate_option_", 4), Indexed("repeat_delay_check_", 4)}),
     {}},
    {"XML/DeviceXml/mousepaddevice.xml", "BrevinMousePadDevice",
     Join({kProfileNames, {"mousepad_device_key_light@SelectPanel"}}),
     {}},
    {"XML/DeviceXml/ru6533device.xml", "BrevinRU6533Device",
     Join({kProfileNames, {"ru6533_device_key_light@SelectPanel", "Voice6533ControlItem", "MagicControlItem"}}),
     {}},
    {"XML/CustomControlXML/LightControl.xml", "LightControl",
     Join({{"light_combo_modeSelect@Combo", "deng_light_slider@Slider", "deng_speed_slider@Slider", "deng_edit_R@Edit",
            "deng_edit_G@Edit", "deng_edit_B@Edit", "deng_Color_Pallet@ColorPalette", "deng_colordp_btn@Button",
            "deng_7color_check@Option", "deng_FXL_check@Option", "deng_FXR_check@Option", "deng_same_mode@Button",
            "light_combo_custommodeSelect@Combo", "custom_bright_color_btn@Button", "custom_off_color_btn@Button",
            "light_combo_ZZCCmodeSelect@Combo", "lighteffect_layout", "deng_color_layout", "colorpallet_layout",
            "deng_light_layout", "deng_speed_layout", "deng_fx_layout", "light_color_layout"},
           Indexed("color_option_", 8)}),
     {"lightcustom_layout", "light_combo_ZZCCmodeSelectLayout", "deng_same_mode"}},
    {"XML/CustomControlXML/KeySetControl.xml", "KeySetControl",
     Join({{"keyset_layout@Container", "keyset_function_combo@Combo", "function_switch_tablayout@TabLayout",
            "keyset_mousekey_combo@Combo", "keyset_mouseswing_combo@Combo", "keyset_mouseswing_num_edit@Edit",
            "keyset_mouseswing_delay_edit@Edit", "keyset_mouseswing_speed_edit@Edit", "keyset_mousewheel_combo@Combo",
            "keyset_mousewheel_num_edit@Edit", "keyset_mousewheel_delay_edit@Edit", "keyset_mousewheel_speed_edit@Edit",
            "keyset_mousedpi_combo@Combo", "keyset_mousefire_interval_edit@Edit", "keyset_mousefire_num_edit@Edit",
            "keyset_keyboard_text_edit@Edit", "keyset_media_combo@Combo", "keyset_system_combo@Combo",
            "keyset_macro_combo@Combo", "keyset_macro_over_combo@Combo", "keyset_macro_cycle_layout@Container",
            "keyset_macro_cycle_edit@Edit", "keyset_gunkey_combo@Combo", "keyset_combokey_combo@Combo",
            "key_butt_keydefalut@Button", "key_butt_keysave@Button", "key_butt_keycancel@Button",
            "key_butt_prosave@Button"},
           Indexed("key_ComBox_check_", 5)}),
     {"text_test", "keyset_macro_cycle_layout"}},
    {"XML/CustomControlXML/MacroControl.xml", "MacroControl",
     {"macro_name_list@List", "macro_name_tab@Container", "macro_edit_macroname@Edit", "macro_btn_name_add@Button",
      "macro_btn_name_sub@Button", "macro_btn_name_edit@Button", "macro_btn_import@Button", "macro_btn_export@Button",
      "macro_action_layout@Container", "macro_action_list@List", "macro_tab_macroaction_edit",
      "macro_tab_macrodelay_edit", "macro_btn_save@Button", "macro_btn_cancel@Button", "macro_btn_up@Button",
      "macro_btn_down@Button", "macro_btn_uptop@Button", "macro_btn_downbottom@Button", "macro_btn_delete@Button",
      "macro_btn_deleteall@Button", "macro_btn_starredio@Button", "macro_btn_stopredio@Button",
      "macro_check_time@Option", "macro_fixed_time_edit@Edit", "mouse_x_left_edit@Edit", "mouse_x_right_edit@Edit",
      "mouse_y_up_edit@Edit", "mouse_y_down_edit@Edit", "macro_inset_moveleftkey_btn@Button",
      "macro_inset_moverightkey_btn@Button", "macro_inset_moveupkey_btn@Button", "macro_inset_movedownkey_btn@Button"},
     {"macro_btn_stopredio"}},
    {"XML/CustomControlXML/ShootControl.xml", "ShootControl",
     Join({{"shoot_image_display_switch@TabLayout", "bullet_select_index@Label", "bullet_selected_prev@Button",
            "bullet_selected_next@Button", "bullet_x_check@Option", "bullet_y_check@Option", "bullet_x_eidt@Edit",
            "bullet_y_eidt@Edit", "bullet_delay_eidt@Edit", "bullet_edit_layout@Container",
            "shootdate_save_btn@Button", "shootdate_reset_btn@Button", "shootdate_import_btn@Button",
            "shootdate_export_btn@Button"},
           Indexed("shoot_gun_op_", 4), Indexed("bullet_op_", 30)}),
     {}},
    {"XML/CustomControlXML/Voice6533Control.xml", "Voice6533Control",
     Join({{"custom_eq_option_layout@Container", "custom_eq_name_combo@Combo", "custom_eq_name_edit@Edit",
            "hs_EQ_btn_save@Button", "hs_EQ_btn_delete@Button", "6533_MicIn_option@Option", "6533_MicIn_slider@Slider",
            "6533_MicMoniter_option@Option", "6533_MicMoniter_slider@Slider", "6533_eq_option_13@Option"},
           Indexed("6533_eq_hz_slider_", 10)}),
     {}},
    {"XML/CustomControlXML/MagicControl.xml", "MagicControl",
     {"magic_enable_option@Option", "magic_option_layout@Container", "magic_option_1@Option", "magic_option_2@Option",
      "magic_option_3@Option", "magic_option_4@Option"},
     {}},
    {"XML/CustomControlXML/VirtualSet.xml", "", {}, {}},
    {"XML/CustomControlXML/ComboEditElementItem.xml", "", {"text1@Label", "text2@Label", "delay_edit@Edit"}, {}},
};

// For each layout, checks the root, the root tag and every expected name, with its kind and
// initial visibility.
TEST_F(Skin, LayoutsHoldTheNamesTheProgramLooksUp) {
  for (const NamesCase& c : kNameCases) {
    SCOPED_TRACE(c.layout);
    CControlUI* root = Root(c.layout);
    ASSERT_NE(root, nullptr);
    // Named and Walk only descend through containers, so a root that is not a container would hide
    // every name below it.
    EXPECT_NE(root->GetInterface("IContainer"), nullptr) << "the root of a layout is one container";
    // The root tag is read from the XML file, because the builder turns the program's class tags
    // into plain layouts and the built control no longer shows the tag.
    if (*c.rootTag) {
      pugi::xml_document doc;
      // Maps a resource name such as XML_MAIN to its file; for a plain path it gives null, and the
      // path itself is used under the skin folder.
      const char* file = CResourceManager::GetInstance()->GetXmlPath(c.layout);
      ASSERT_TRUE(doc.load_file((kSkin / (file ? file : c.layout)).c_str()));
      EXPECT_STREQ(doc.document_element().name(), c.rootTag);
    }
    // An entry without '@' leaves at as npos: substr(0, npos) is then the whole entry, and only
    // its presence is checked.
    for (const std::string& entry : c.names) {
      const size_t at = entry.find('@');
      const std::string name = entry.substr(0, at);
      const std::vector<CControlUI*> found = Named(root, name);
      EXPECT_FALSE(found.empty()) << name;
      // Only the first control found with the name is checked for the interface.
      if (!found.empty() && at != std::string::npos) {
        EXPECT_NE(found.front()->GetInterface(entry.substr(at + 1).c_str()), nullptr) << name << " is no " << entry.substr(at + 1);
      }
    }
    for (const std::string& name : c.hidden) {
      const std::vector<CControlUI*> found = Named(root, name);
      EXPECT_FALSE(found.empty()) << name;
      if (!found.empty()) {
        // IsOwnVisible reads the control's own flag, so a name inside a hidden parent still passes
        // only if it is itself hidden.
        EXPECT_FALSE(found.front()->IsOwnVisible()) << name << " shows before the program asks";
      }
    }
  }
}

// The profile panel finds the eight function tabs among its own children; each page keeps its
// tabs in a group of its own (one window holds all pages), and shows the tabs of its kind.
TEST_F(Skin, EveryPageHasItsFunctionTabsInsideItsProfilePanel) {
  // shown holds the 1-based numbers of the tabs visible on that page; for the mouse, 1 to 5 are
  // deng, key, macro, system and cursor.
  const struct {
    const char* page;
    std::set<int> shown;
  } cases[] = {{"XML/DeviceXml/mousedevice.xml", {1, 2, 3, 4, 5}},
               {"XML/DeviceXml/keyboarddevice.xml", {1, 2, 3, 4}},
               {"XML/DeviceXml/mousepaddevice.xml", {1}},
               {"XML/DeviceXml/ru6533device.xml", {1, 6, 7, 8}}};
  // Index n - 1 in this array is tab number n in the shown sets.
  const char* tabs[] = {"deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
                        "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};
  // Groups seen on earlier pages, so that no two pages share one.
  std::set<std::string> groups;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // Each page must hold exactly one profile panel, and the tabs are looked up only inside it.
    const std::vector<CControlUI*> panel = Named(Root(c.page), "DeviceProfileItem");
    ASSERT_EQ(panel.size(), 1u);
    std::set<std::string> pageGroups;
    for (int n = 1; n <= 8; ++n) {
      const std::vector<CControlUI*> found = Named(panel.front(), tabs[n - 1]);
      // Each tab must occur exactly once within the panel.
      ASSERT_EQ(found.size(), 1u) << tabs[n - 1];
      auto* option = static_cast<COptionUI*>(found.front()->GetInterface("Option"));
      ASSERT_NE(option, nullptr) << tabs[n - 1];
      // An option bound to a tab layout would switch it by itself. These must have no binding.
      EXPECT_TRUE(option->GetBindTabLayoutName().IsEmpty()) << tabs[n - 1] << ": the program switches the tabs";
      // Visible exactly when its number is in shown; e.g. the pad shows only tab 1, deng_Op_tab.
      EXPECT_EQ(option->IsOwnVisible(), c.shown.count(n) == 1) << tabs[n - 1];
      pageGroups.insert(option->GetGroup().str());
    }
    // All eight tabs of a page share one group, and it must not be empty.
    ASSERT_EQ(pageGroups.size(), 1u);
    EXPECT_FALSE(pageGroups.begin()->empty());
    EXPECT_TRUE(groups.insert(*pageGroups.begin()).second) << "another page uses the group " << *pageGroups.begin();
  }
}

// The pages bind the picture's buttons by name "key_N" and user data "light_N" among the
// children of their select panel; the mouse's panel sits in its settings tab layout, the pad's
// and the headset's directly in the page.
TEST_F(Skin, DevicePicturesCarryEveryKeyAndLightOfTheirDevice) {
  const struct {
    const char* page;
    const char* panel;
    // nullptr skips the parent check, as for the keyboard. An empty string requires the page root
    // itself, and any other value requires a parent of that name.
    const char* parent;  // "" for the page itself
    int keys;
    int lights;
  } cases[] = {{"XML/DeviceXml/mousedevice.xml", "mouse_device_key_light", "mouse_device_seting_layout", 7, 7},
               {"XML/DeviceXml/keyboarddevice.xml", "keyboard_device_key_light", nullptr, 126, 126},
               {"XML/DeviceXml/mousepaddevice.xml", "mousepad_device_key_light", "", 0, 15},
               {"XML/DeviceXml/ru6533device.xml", "ru6533_device_key_light", "", 0, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    CControlUI* page = Root(c.page);
    const std::vector<CControlUI*> panels = Named(page, c.panel);
    ASSERT_EQ(panels.size(), 1u);
    auto* panel = static_cast<IContainerUI*>(panels.front()->GetInterface("IContainer"));
    // The class must be exactly SelectPanel before its children are read as the picture's buttons.
    ASSERT_STREQ(panels.front()->GetClass(), "SelectPanel");
    if (c.parent) {
      CControlUI* parent = panels.front()->GetParent();
      ASSERT_NE(parent, nullptr);
      if (*c.parent) {
        EXPECT_EQ(parent->GetName().str(), c.parent);
      } else {
        EXPECT_EQ(parent, page);
      }
    }
    std::map<int, int> keys, lights;
    // Only direct children of the panel are counted, and only those of class DeviceKeyButton.
    for (int i = 0; i < panel->GetCount(); ++i) {
      CControlUI* child = panel->GetItemAt(i);
      if (std::string(child->GetClass()) != "DeviceKeyButton") continue;
      const std::string name = child->GetName().str(), data = child->GetUserData().str();
      // std::stoi reads the number after the prefix, so "key_12" counts toward index 12; the same
      // holds for light_ in the user data.
      if (name.rfind("key_", 0) == 0) ++keys[std::stoi(name.substr(4))];
      if (data.rfind("light_", 0) == 0) ++lights[std::stoi(data.substr(6))];
    }
    // The number of distinct indices must equal the count, and each index 0 to count-1 must occur
    // once. For the mouse, with 7, that means exactly key_0 to key_6 each once.
    EXPECT_EQ(static_cast<int>(keys.size()), c.keys);
    EXPECT_EQ(static_cast<int>(lights.size()), c.lights);
    for (int n = 0; n < c.keys; ++n) EXPECT_EQ(keys[n], 1) << "key_" << n;
    for (int n = 0; n < c.lights; ++n) EXPECT_EQ(lights[n], 1) << "light_" << n;
  }
}

// Pictures: every file a layout names, and those the program sets itself.
TEST_F(Skin, EveryPictureThatIsNamedExists) {
  std::set<std::string> pictures;
  // Every .xml file under the skin is scanned for picture names, the text tables included.
  for (const auto& entry : fs::recursive_directory_iterator(kSkin)) {
    if (entry.path().extension() != ".xml") continue;
    for (const std::string& picture : PicturesIn(ReadFile(entry.path()))) pictures.insert(picture);
  }
  // The device icons the program picks itself: 7 kinds by 4 states, 28 names.
  for (const char* prefix : {"ms_device", "kb_device", "hard_mp_device", "soft_mp_device", "hd_device", "hub_device",
                             "unknow_device"}) {
    for (const char* state : {"_normal", "_selected", "_synchro_normal", "_synchro_selected"}) {
      pictures.insert(std::string("common/device_ico/") + prefix + state + ".png");
    }
  }
  // Power and phone type pictures the program sets itself, 8 names.
  for (const char* file : {"powered", "powering", "wuxian_powering", "power", "Phone_type_iphone",
                           "Phone_type_samsung", "Phone_type_other", "Phone_type_no_device"}) {
    pictures.insert(std::string("power/") + file + ".png");
  }
  for (const char* file : {"SliderBar_BK1", "SliderBar_BK3", "SliderBar1_Thumb", "SliderBar2_Thumb"}) {
    pictures.insert(std::string("Control/") + file + ".png");
  }
  // The fixed names add 40 at most, so more than 60 means at least 21 came from the layouts; a
  // scan that found nothing fails here.
  EXPECT_GT(pictures.size(), 60u);
  for (const std::string& picture : pictures) {
    // A null image means the paint manager cannot get the picture from the skin.
    EXPECT_NE(CPaintManagerUI::GetImageEx(picture.c_str()), nullptr) << picture << " is named but not a picture of the skin";
  }
}

// Texts: the two tables have the same ids, and hold every id the layouts show, the menus name
// and the program asks for.
TEST_F(Skin, BothTextTablesHoldEveryTextIdInUse) {
  const auto english = ReadTextTable(kSkin / "lan_en.xml");
  const auto chinese = ReadTextTable(kSkin / "lan_cn.xml");
  ASSERT_FALSE(english.empty());
  // Both directions are checked, so an id that is only in one table fails, whichever table it is
  // in.
  for (const auto& [id, text] : english) EXPECT_TRUE(chinese.count(id)) << id << " has no Chinese text";
  for (const auto& [id, text] : chinese) EXPECT_TRUE(english.count(id)) << id << " has no English text";
  for (const auto* table : {&english, &chinese}) {
    // An empty text in either table fails with its id.
    for (const auto& [id, text] : *table) EXPECT_FALSE(text.empty()) << id;
  }

  // Ids the program asks for in code rather than through a layout.
  std::set<std::string> used = {
      "app_caption", "light_status_on", "light_status_off", "no_device_title", "no_device_text",
      "no_device_permission_text", "nodevice_ok_text", "msg_confirm_text", "msg_cancel_text", "message_title",
      "mouse", "keyboard", "MousePad", "HD", "ms_device_name_text", "kb_device_name_text",
      "hard_mp_device_name_text", "soft_mp_device_name_text", "hd_device_name_text", "hub_device_name_text",
      "unknow_device_name_text", "Phone_type_iphone", "Phone_type_samsung", "Phone_type_other",
      "Phone_type_no_device", "message_text_2", "message_text_4", "message_text_5", "message_text_6",
      "message_text_7", "message_text_16", "message_text_22", "message_text_25", "Repeat_Delay_Time",
      "Repeat_input_text", "mouse_key_left", "mouse_key_right", "mouse_key_middle", "mouse_key_forward",
      "mouse_key_back", "mouse_key_DPI_loop", "mouse_key_DPI_add", "mouse_key_DPI_sub", "keyboard_key_GM",
      "mouse_key_M8_key", "Light_Set", "Overall_Light_Set"};
  // Language names, as the language list names them, and the lighting effect names of the
  // default light file (the mode lists show them through the tables).
  const std::vector<std::string> languages =
      StringMembers(ReadFile(kProgramFolder / "DefaultData" / "Language.config"), "Language_text");
  // The language list must name 16 languages; their names are text ids too.
  EXPECT_EQ(languages.size(), 16u);
  used.insert(languages.begin(), languages.end());
  const std::vector<std::string> effects =
      StringMembers(ReadFile(kProgramFolder / "DefaultData" / "default_light.json"), "LightName");
  EXPECT_FALSE(effects.empty());
  used.insert(effects.begin(), effects.end());
  // Layouts: resource texts, tool tips and edit prompts are text ids; any other visible text is
  // a number or a unit.
  for (const auto& [layout, root] : *roots_) {
    // Walks every built layout, nested subtrees included.
    Walk(root, [&](CControlUI* c) {
      // The raw text of a resource-text control is an id, not the text shown.
      if (c->IsResourceText() && !c->GetRawText().IsEmpty()) used.insert(c->GetRawText().str());
      // Other visible text, except in edit boxes, must be a plain number or unit, e.g. "85%", or
      // empty.
      if (!c->IsResourceText() && !c->GetInterface("Edit")) {
        EXPECT_TRUE(IsPlainNumber(c->GetRawText().str()))
            << layout << ": \"" << c->GetRawText().str() << "\" is shown as it is, not through the text tables";
      }
      std::string tip;
      // An edit box's prompt text is taken as an id too.
      if (auto* edit = static_cast<CEditUI*>(c->GetInterface("Edit"))) tip = edit->GetPromptText().str();
      if (!tip.empty()) used.insert(tip);
    });
  }
  // Tool tips and menu items, read from the files (tool tips are kept as given).
  for (const auto& entry : fs::recursive_directory_iterator(kSkin)) {
    // The text tables themselves are skipped; any other XML file under the skin is read.
    if (entry.path().extension() != ".xml" || entry.path().filename().string().rfind("lan_", 0) == 0) continue;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(entry.path().c_str())) << entry.path();
    // Every tooltip value in any of the files counts as an id.
    for (pugi::xpath_node n : doc.select_nodes("//*[@tooltip]")) used.insert(n.node().attribute("tooltip").value());
    for (pugi::xpath_node n : doc.select_nodes("//MenuElement")) {
      // Each menu item must be marked resourcetext, and its text is then an id.
      EXPECT_TRUE(n.node().attribute("resourcetext").as_bool()) << entry.path() << ": " << n.node().attribute("name").value();
      used.insert(n.node().attribute("text").value());
    }
  }
  // Every collected id must be in both tables, each missing one reported separately.
  for (const std::string& id : used) {
    EXPECT_TRUE(english.count(id)) << id << " is not in lan_en.xml";
    EXPECT_TRUE(chinese.count(id)) << id << " is not in lan_cn.xml";
  }
  // The macro count message is used as a format with one number.
  for (const auto* table : {&english, &chinese}) {
    // at() is used only after the loop above has required this id in both tables.
    const std::string& format = table->at("message_text_16");
    // Exactly one '%', and it is the %d. "%d macros" passes, but "%d of 100%" fails with two
    // signs.
    EXPECT_EQ(std::count(format.begin(), format.end(), '%'), 1) << format;
    EXPECT_NE(format.find("%d"), std::string::npos) << format;
  }
}

// Styles the macro editor gives the labels of its event rows, which it builds in the main window.
TEST_F(Skin, TheMainWindowDefinesTheStylesTheProgramApplies) {
  for (const char* style : {"macro_label_keyboard_style", "macro_label_mouse_style", "macro_label_down_style",
                            "macro_label_up_style", "macro_label_text_style"}) {
    // The styles exist only in pm_ because XML_MAIN was built into it first; another manager would
    // not have them.
    EXPECT_NE(pm_->GetStyle(style), nullptr) << style;
  }
}

TEST_F(Skin, TheTrayMenuOffersSettingsAboutAndExit) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((kSkin / "menu.xml").c_str()));
  std::set<std::string> names;
  // Only the top-level MenuElement items are read, and the names must be exactly these three; a
  // repeated name counts once.
  for (pugi::xml_node item : doc.child("Menu").children("MenuElement")) names.insert(item.attribute("name").value());
  EXPECT_EQ(names, (std::set<std::string>{"setwnd_menu", "about_menu", "exit"}));
}

}  // namespace
}  // namespace vantor
