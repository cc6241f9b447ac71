/*
 * Drives the key-assignment panel of a plugged demo mouse through the main window as a user would,
 * then checks where each change lands. Controls are found by name under the panel, and clicks,
 * drop-down choices, edits that lose focus and key presses reported by the input hook are sent as
 * notifications or window messages. Every test starts with OpenWithMouse, which pumps the loop
 * until the mouse's page is active and its profile has filled the key map, then switches to the
 * key tab. Results are read from the page's assignments, the panel's stored assignment, the
 * profile file and the demo mouse's key table.
 */
#include "keys_lighting/key_panel.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "controls/device_key_button.h"
#include "devices/device_page.h"
#include "macros/device_hook.h"
#include "platform/input_hook_records.h"
#include "profiles/model/json_file.h"
#include "tests/app/app_test_util.h"
#include "ui/ui_combo.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_resource.h"
#include "windows/message_box.h"

namespace vantor {

// Lets gtest print a KeyFunctionCode when an EXPECT_EQ fails: type and both bytes in hex, then the
// stream is set back to decimal so later output is not hex. Being in namespace vantor, it is found
// by argument-dependent lookup.
static std::ostream& operator<<(std::ostream& os, const KeyFunctionCode& c) {
  return os << std::hex << int{c.type} << ' ' << int{c.b1} << ' ' << int{c.b2} << std::dec;
}

namespace {

using app_test::MainWindowFixture;

constexpr int kMouseItem = 0;
// The codes keys 0 and 1 hold after the profile is read; kRight is also key 1's factory function,
// as the default-and-apply test shows.
constexpr KeyFunctionCode kLeft{0x10, 0x01, 0x00};
constexpr KeyFunctionCode kRight{0x10, 0x02, 0x00};
// The function switch on which clicks on the picture select keys; on switch 1 they select nothing.
constexpr int kKeyTab = 2;

// Message boxes shown while it lives: their texts, each confirmed.
class MessageBoxes {
 public:
  MessageBoxes() {
    // Runs for each box shown while this object lives. It records the box's text, then presses the
    // confirm button if the box has one, or else closes the box with 0, so the code that showed it
    // carries on without a user.
    SetMessageBoxObserver([this](CMsgWnd& box) {
      texts.push_back(box.GetMessageText().GetData());
      if (ui::CControlUI* control = box.GetPaintManager()->FindControl("confirm_btn")) control->Activate();
      else box.Close(0);
    });
  }
  // Removes the observer so that boxes shown later are not recorded into a destroyed object.
  // Copying is deleted because the observer captures this.
  ~MessageBoxes() { SetMessageBoxObserver(nullptr); }
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  std::vector<std::string> texts;
};

class KeyPanelTest : public MainWindowFixture {
 protected:
  // The window with the mouse plugged, its page shown on the key tab.
  void OpenWithMouse() {
    // The ASSERTs here return only from this helper on failure; the calling test keeps running and
    // fails on its own later checks.
    Open();
    demo.Plug("mouse");
    ASSERT_TRUE(RunUntil([&] { return window->ActivePage() == Page(); }));
    ASSERT_NE(Panel(), nullptr);
    // The profile is read when the mouse is ready.
    ASSERT_TRUE(RunUntil([&] { return !Page()->KeyMapA().empty(); }));
    // The tests use keys 0 and 1.
    ASSERT_GE(Keys().size(), 2u);
    Page()->SetFunctionSwitch(kKeyTab);
  }

  CBrevinUSBDevice* Page() { return window->SelectorItem(kMouseItem)->GetPage(); }
  CKeySetControlUI* Panel() { return Page()->GetKeyPanel(); }
  // Reads a fresh copy of the page's assignments on each call, so Current always sees the latest
  // code; at() throws when k is out of range.
  std::vector<KeyAssignment> Keys() { return Page()->GetKeyAssignments(); }
  KeyFunctionCode Current(size_t k) { return Keys().at(k).current; }

  ui::CControlUI* PanelControl(const char* name) {
    // Searches only below the panel. A missing control is reported with its name and comes back as
    // null.
    ui::CControlUI* control = window->GetPaintManager()->FindSubControlByName(Panel(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  ui::CComboUI* Combo(const char* name) { return static_cast<ui::CComboUI*>(PanelControl(name)->GetInterface("Combo")); }

  // Builds the notification the control itself would send and hands it to the window's Notify, the
  // same entry that real UI events take.
  void Send(ui::CControlUI* sender, const char* type) {
    ASSERT_NE(sender, nullptr);
    ui::TNotifyUI msg;
    msg.sType = type;
    msg.pSender = sender;
    window->Notify(msg);
  }
  void Click(const char* name) { Send(PanelControl(name), ui::DUI_MSGTYPE_CLICK); }
  void ClickPictureKey(int n) { Send(Page()->GetKeyControl(n), ui::DUI_MSGTYPE_CLICK); }
  // A row chosen in a drop-down by the user.
  void Choose(const char* combo, int index) {
    // The item is selected first and the notification is sent after it, so the panel reads the new
    // current selection when it handles ITEMSELECT.
    ASSERT_TRUE(Combo(combo)->SelectItem(index, false, false)) << combo << ' ' << index;
    Send(Combo(combo), ui::DUI_MSGTYPE_ITEMSELECT);
  }
  // The function drop-down's row of a category.
  int FunctionRow(int category) {
    ui::CComboUI* functions = Combo("keyset_function_combo");
    // Rows are matched by their user data, the category number as text, not by position. Without a
    // match the test fails and -1 is returned, which then makes the SelectItem assertion in Choose
    // fail too.
    for (int i = 0; i < functions->GetCount(); ++i) {
      if (std::string(functions->GetItemAt(i)->GetUserData().GetData()) == std::to_string(category)) return i;
    }
    ADD_FAILURE() << "no row for category " << category;
    return -1;
  }
  void ChooseCategory(int category) { Choose("keyset_function_combo", FunctionRow(category)); }
  // A number typed into an edit, which is then left.
  void Type(const char* edit, const char* text, bool leave = true) {
    // SetText alone raises no notification. The panel acts on KILLFOCUS, and leave=false leaves it
    // out to show that typing alone applies nothing.
    PanelControl(edit)->SetText(text);
    if (leave) Send(PanelControl(edit), ui::DUI_MSGTYPE_KILLFOCUS);
  }
  // A key press (or release) reported by the input hook for the key field.
  void Press(uint32_t scanCode, bool extended, uint32_t message = input::WM_KEYDOWN) {
    // Only the scan code and the extended flag are filled in. The record lives on the stack, which
    // is enough because SendMessage handles it before returning.
    KeyboardHookRecord record{0, scanCode, extended ? input::LLKHF_EXTENDED : 0u, 0, 0};
    window->SendMessage(HookMessageNumbers()[0], message, reinterpret_cast<LParam>(&record));
  }
  bool ButtonsEnabled() {
    // The three buttons are enabled and disabled together; a mismatch is reported, and the result
    // is the save button's state.
    const bool save = PanelControl("key_butt_keysave")->IsEnabled();
    EXPECT_EQ(PanelControl("key_butt_keycancel")->IsEnabled(), save);
    EXPECT_EQ(PanelControl("key_butt_prosave")->IsEnabled(), save);
    return save;
  }
  // Looks up a resource text by id, so the expectations follow whatever language is loaded.
  static std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }
};

// --- choosing a key on the picture ----------------------------------------------------------

TEST_F(KeyPanelTest, TheLastLeftButtonCannotBeChosenUntilAnotherKeyHasOne) {
  OpenWithMouse();
  ASSERT_EQ(Current(0), kLeft);
  ASSERT_EQ(Current(1), kRight);
  EXPECT_FALSE(Panel()->IsVisible());
  {
    // While key 0 holds the only left click, choosing it shows one message box and leaves the
    // selection at -1 with the panel hidden.
    MessageBoxes boxes;
    ClickPictureKey(0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"message_text_6"});
    EXPECT_EQ(Page()->GetSelectedKey(), -1);
    EXPECT_FALSE(Panel()->IsVisible());
  }
  // The right button takes the left click too; then either key can be chosen.
  ClickPictureKey(1);
  EXPECT_EQ(Page()->GetSelectedKey(), 1);
  EXPECT_TRUE(Panel()->IsVisible());
  // A drop-down choice stores the code in the page at once, with no apply.
  ChooseCategory(1);
  Choose("keyset_mousekey_combo", 0);
  ASSERT_EQ(Current(1), kLeft);
  MessageBoxes boxes;
  ClickPictureKey(0);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(Page()->GetSelectedKey(), 0);
  // The panel's stored assignment is the newly chosen key's current code.
  EXPECT_EQ(Panel()->GetStoredAssignment().current, kLeft);
}

TEST_F(KeyPanelTest, PictureKeysSelectOnlyOnTheKeyTab) {
  OpenWithMouse();
  Page()->SetFunctionSwitch(1);
  ClickPictureKey(1);
  EXPECT_EQ(Page()->GetSelectedKey(), -1);
  EXPECT_FALSE(Panel()->IsVisible());
  Page()->SetFunctionSwitch(kKeyTab);
  ClickPictureKey(1);
  EXPECT_EQ(Page()->GetSelectedKey(), 1);
  // A key at its factory function shows the default category.
  EXPECT_EQ(Panel()->GetSelectedCategory(), 0);
  EXPECT_TRUE(PanelControl("keyset_layout")->IsVisible());
}

// --- apply, default, cancel ------------------------------------------------------------------

TEST_F(KeyPanelTest, ChoicesAndLeftNumberEditsReachTheDocument) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(3);
  Choose("keyset_mousewheel_combo", 1);
  Type("keyset_mousewheel_num_edit", "5", false);
  Type("keyset_mousewheel_speed_edit", "1", false);
  // Typing alone applies nothing.
  Type("keyset_mousewheel_delay_edit", "20", false);
  // The category choice has already stored its type, but not the whole code.
  EXPECT_EQ(Current(1).type, 0x12);
  EXPECT_NE(Current(1), (KeyFunctionCode{0x12, 0x41, 0xFB}));
  // 0xFB is -5 as a signed byte.
  Send(PanelControl("keyset_mousewheel_delay_edit"), ui::DUI_MSGTYPE_KILLFOCUS);
  // Delay 20 keeps its low four bits; down 5 is stored as -5.
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x12, 0x41, 0xFB}));
  EXPECT_TRUE(ButtonsEnabled());

  // Each choice replaces the whole code of key 1.
  ChooseCategory(4);
  Choose("keyset_mousedpi_combo", 1);
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x13, 2, 0}));
  ChooseCategory(7);
  Choose("keyset_media_combo", 7);
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x30, 0xE2, 0x00}));
  // Other keys keep theirs.
  EXPECT_EQ(Current(0), kLeft);
}

TEST_F(KeyPanelTest, DefaultShowsTheFactoryFunctionAndApplyStoresIt) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(8);
  Choose("keyset_system_combo", 1);
  ASSERT_EQ(Current(1), (KeyFunctionCode{0x40, 0x02, 0}));
  // Cancel after a choice already stored keeps the code and disables the buttons.
  Click("key_butt_keycancel");
  EXPECT_FALSE(ButtonsEnabled());

  // Default fills the panel with the factory function and enables the buttons, but writes nothing
  // to the page until save.
  Click("key_butt_keydefalut");
  EXPECT_EQ(Panel()->GetSelectedCategory(), 0);
  EXPECT_TRUE(ButtonsEnabled());
  // Showing changes nothing in the document; apply does.
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x40, 0x02, 0}));
  Click("key_butt_keysave");
  EXPECT_EQ(Current(1), kRight);
}

TEST_F(KeyPanelTest, CancelShowsTheStoredFunctionAgain) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(5);
  // Both edits are left, so each change is applied: interval 30 and count 4 end up in the code's
  // two bytes.
  Type("keyset_mousefire_interval_edit", "30");
  Type("keyset_mousefire_num_edit", "4");
  ASSERT_EQ(Current(1), (KeyFunctionCode{0x14, 30, 4}));
  // Edits not yet applied are dropped.
  Type("keyset_mousefire_num_edit", "9", false);
  // The count typed last was never left, so cancel shows the applied 4 again.
  Click("key_butt_keycancel");
  EXPECT_EQ(std::string(PanelControl("keyset_mousefire_num_edit")->GetText().GetData()), "4");
  EXPECT_EQ(Panel()->GetSelectedCategory(), 5);
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x14, 30, 4}));
  EXPECT_FALSE(ButtonsEnabled());
}

TEST_F(KeyPanelTest, WriteToDeviceSavesTheProfileFile) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(11);
  Choose("keyset_combokey_combo", 4);
  ASSERT_EQ(Current(1), (KeyFunctionCode{0x20, 0x01, 0x06}));
  Click("key_butt_prosave");
  // The profile file stores the whole code as one integer, ToInt, in key 1's entry of the first
  // device.
  const Json::Value doc = JsonFile::Read(Page()->GetProfileFile());
  ASSERT_TRUE(doc.isObject());
  EXPECT_EQ(doc["Device"][0u]["KeyList"][1u]["Assignment"].asInt(), (KeyFunctionCode{0x20, 0x01, 0x06}.ToInt()));
  EXPECT_FALSE(ButtonsEnabled());
  // The mouse holds it too, in the key table entry of page key 1.
  const size_t entry = static_cast<size_t>(Page()->KeyMapA().at(1));
  // With no region, value_or gives an empty table, so the size assertion fails instead of indexing
  // out of range.
  const std::vector<uint8_t> table = demo.Region("mouse", "keytable").value_or(std::vector<uint8_t>{});
  ASSERT_GT(table.size(), 3 * entry + 2);
  EXPECT_EQ((std::vector<uint8_t>{table[3 * entry], table[3 * entry + 1], table[3 * entry + 2]}),
            (std::vector<uint8_t>{0x20, 0x01, 0x06}));
  // Shown again, the shortcut is a keyboard key with Ctrl.
  ClickPictureKey(1);
  EXPECT_EQ(Panel()->GetSelectedCategory(), 6);
  EXPECT_EQ(Panel()->GetModifierOption(), 1);
  EXPECT_EQ(Panel()->GetKeyText(), Text("keyboard_key_C"));
}

TEST_F(KeyPanelTest, AProfileResetClosesThePanelOnTheCodeItShowed) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(8);
  Choose("keyset_system_combo", 1);
  Click("key_butt_prosave");
  ASSERT_EQ(Current(1), (KeyFunctionCode{0x40, 0x02, 0}));
  ASSERT_TRUE(Panel()->IsVisible());
  {
    MessageBoxes boxes;
    // The reset asks for confirmation in a box; the observer confirms it.
    Send(window->GetPaintManager()->FindSubControlByName(Page(), "device_reset_btn"), ui::DUI_MSGTYPE_CLICK);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"message_text_22"});
  }
  EXPECT_FALSE(Panel()->IsVisible());
  // The reset puts key 1 back to its factory code and hides the panel.
  EXPECT_EQ(Current(1), kRight);
  // What the panel still holds from before the reset goes nowhere, not even by a late apply.
  Click("key_butt_keysave");
  Click("key_butt_prosave");
  EXPECT_EQ(Current(1), kRight);
  const Json::Value doc = JsonFile::Read(Page()->GetProfileFile());
  EXPECT_EQ(doc["Device"][0u]["KeyList"][1u]["Assignment"].asInt(), kRight.ToInt());
  const size_t entry = static_cast<size_t>(Page()->KeyMapA().at(1));
  const std::vector<uint8_t> table = demo.Region("mouse", "keytable").value_or(std::vector<uint8_t>{});
  ASSERT_GT(table.size(), 3 * entry + 2);
  EXPECT_EQ((std::vector<uint8_t>{table[3 * entry], table[3 * entry + 1], table[3 * entry + 2]}),
            (std::vector<uint8_t>{0x10, 0x02, 0x00}));
}

// The panel's own write path: what a page that leaves the button to the panel gets.
TEST_F(KeyPanelTest, ThePanelsWriteKeepsTheProfileAndDisablesTheButtons) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(10);
  Choose("keyset_gunkey_combo", 2);
  ASSERT_TRUE(ButtonsEnabled());
  // Index -1 is passed because this action concerns no single key.
  Panel()->OnNotify(*Page(), KeyAction::WriteToDevice, -1);
  EXPECT_FALSE(ButtonsEnabled());
  const Json::Value doc = JsonFile::Read(Page()->GetProfileFile());
  EXPECT_EQ(doc["Device"][0u]["KeyList"][1u]["Assignment"].asInt(), (KeyFunctionCode{0x72, 2, 0}.ToInt()));
}

TEST_F(KeyPanelTest, ShortcutRowsNameCtrlAndTheKey) {
  OpenWithMouse();
  ClickPictureKey(1);
  ui::CComboUI* shortcuts = Combo("keyset_combokey_combo");
  // The shortcut drop-down has one row per CombinationKeyTable entry, and the media drop-down one
  // per MediaTable entry.
  ASSERT_EQ(static_cast<size_t>(shortcuts->GetCount()), CombinationKeyTable().size());
  // Row texts are built from resource texts, so they follow the loaded language.
  EXPECT_EQ(std::string(shortcuts->GetItemAt(4)->GetText().GetData()), Text("modifier_ctrl") + " + " + Text("keyboard_key_C"));
  EXPECT_EQ(static_cast<size_t>(Combo("keyset_media_combo")->GetCount()), MediaTable().size());
}

// --- macros ------------------------------------------------------------------------------------

TEST_F(KeyPanelTest, MacroChoicesAndTheRepeatCountField) {
  OpenWithMouse();
  ClickPictureKey(1);
  Panel()->SetMacroNames({"Reload", "Burst"});
  ChooseCategory(9);
  Choose("keyset_macro_combo", 1);
  Choose("keyset_macro_over_combo", 4);
  // Choosing row 4 of the repeat drop-down shows the repeat-count field; choosing row 2 hides it
  // again.
  EXPECT_TRUE(PanelControl("keyset_macro_cycle_layout")->IsVisible());
  Type("keyset_macro_cycle_edit", "12");
  // A count typed and then left is stored in the code's last byte, with a different type byte.
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x71, 1, 12}));
  Choose("keyset_macro_over_combo", 2);
  EXPECT_FALSE(PanelControl("keyset_macro_cycle_layout")->IsVisible());
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x70, 1, 2}));

  // A macro the list no longer has: nothing chosen, and apply keeps the code.
  Panel()->RemoveMacroAt(1);
  Panel()->RenameMacroAt(0, "Reload 2");
  // An empty name is not added, as the next check shows.
  Panel()->AddMacroName("");
  EXPECT_EQ(Panel()->GetMacroNames(), std::vector<std::string>{"Reload 2"});
  // Key 1 still refers to macro 1, which the one-name list no longer has, so neither drop-down
  // selects a row.
  Panel()->ShowCurrentCode();
  EXPECT_EQ(Combo("keyset_macro_combo")->GetCurSel(), -1);
  EXPECT_EQ(Combo("keyset_macro_over_combo")->GetCurSel(), -1);
  Click("key_butt_keysave");
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x70, 1, 2}));
}

TEST_F(KeyPanelTest, SelectingAKeyFollowsThePagesMacroNames) {
  OpenWithMouse();
  // Selecting a key replaces whatever names the panel held with the page's.
  Panel()->SetMacroNames({"stale"});
  ClickPictureKey(1);
  EXPECT_EQ(Panel()->GetMacroNames(), Page()->MacroNames());
}

TEST_F(KeyPanelTest, KeyboardPagesAreNotOfferedDpiAndRecoil) {
  OpenWithMouse();
  ui::CComboUI* functions = Combo("keyset_function_combo");
  // IsOwnVisible reads the row's own flag, which does not depend on whether the drop-down list is
  // open.
  for (int i = 0; i < functions->GetCount(); ++i) EXPECT_TRUE(functions->GetItemAt(i)->IsOwnVisible()) << i;
  // Kind 1 hides only the rows of categories 4 and 10; every other row stays visible.
  Panel()->SetPanelDeviceKind(1);
  for (int i = 0; i < functions->GetCount(); ++i) {
    const std::string category = functions->GetItemAt(i)->GetUserData().GetData();
    EXPECT_EQ(functions->GetItemAt(i)->IsOwnVisible(), category != "4" && category != "10") << category;
  }
}

TEST_F(KeyPanelTest, KeyboardPagesNameKeysWhereMousePagesNameButtons) {
  OpenWithMouse();
  ui::CControlUI* title = ui::FindControlBelowByName(Panel(), "keyset_title_label");
  ui::CControlUI* hint = ui::FindControlBelowByName(Panel(), "keyset_default_hint_label");
  ASSERT_TRUE(title && hint);
  EXPECT_EQ(title->GetText().GetData(), Text("keyset_title"));
  EXPECT_EQ(hint->GetText().GetData(), Text("keyset_default_hint"));
  Panel()->SetPanelDeviceKind(1);
  EXPECT_EQ(title->GetText().GetData(), Text("keyset_title_keyboard"));
  EXPECT_EQ(hint->GetText().GetData(), Text("keyset_default_hint_keyboard"));
  EXPECT_NE(Text("keyset_default_hint_keyboard"), Text("keyset_default_hint"));  // the texts tell the two apart
}

// --- key capture -------------------------------------------------------------------------------

TEST_F(KeyPanelTest, CapturedKeysFillTheKeyFieldAndApplyLater) {
  OpenWithMouse();
  ClickPictureKey(1);
  ChooseCategory(6);
  EXPECT_EQ(Panel()->GetModifierOption(), -1);
  EXPECT_EQ(Panel()->GetKeyText(), "");

  // A modifier press alone already sets the stored code's modifier byte, with no key yet.
  Press(0x38, true);  // right Alt
  EXPECT_EQ(Panel()->GetModifierOption(), 3);
  EXPECT_EQ(Panel()->GetStoredAssignment().current, (KeyFunctionCode{0x20, 0x40, 0}));
  Press(0x2E, false);                     // C
  // Key releases and scan codes missing from the key table are ignored, so C stays the captured
  // key.
  Press(0x1E, false, input::WM_KEYUP);    // releasing A changes nothing
  Press(0x7F, true);                      // not in the table
  EXPECT_EQ(Panel()->GetKeyText(), Text("keyboard_key_C"));
  EXPECT_EQ(Panel()->GetStoredAssignment().current, (KeyFunctionCode{0x20, 0x04, 0x06}));
  // The capture itself gives the page nothing.
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x20, 0, 0}));
  Click("key_butt_keysave");
  EXPECT_EQ(Current(1), (KeyFunctionCode{0x20, 0x04, 0x06}));
}

}  // namespace
}  // namespace vantor
