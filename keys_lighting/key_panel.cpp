/*
 * Binds the panel's named child controls once, either when the page calls InitPanel or lazily on
 * first use, and fills the fixed drop-downs from the key tables. ShowCode turns a function code
 * into control states through ShowKeyFunction, then picks the matching category entry and tab.
 * GetKeyAssignment reads the controls back and encodes them through BuildKeyFunction. assignment_
 * holds the current and default codes that both directions share. OnNotify carries out the page's
 * routed actions (apply, cancel, default, write, picture key), and OnHookMessage turns captured
 * key presses into the key field's text and the current code.
 */
#include "keys_lighting/key_panel.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "controls/indexed_name.h"
#include "devices/device_page.h"
#include "keys_lighting/model/key_tables.h"
#include "macros/device_hook.h"
#include "platform/input_hook_records.h"
#include "profiles/model/json_file.h"
#include "profiles/profile_panel.h"
#include "ui/ui_combo.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

// The key tab of a page's function switch.
constexpr int kKeyFunctionSwitch = 2;
// Pages of mice: only there the last left button is protected.
constexpr int kMouseDeviceType = 2;
constexpr int kKeyboardDeviceType = 1;
constexpr KeyFunctionCode kLeftClick{key_type::kMouseButton, 0x01, 0x00};
// Categories a keyboard cannot carry out.
constexpr std::array<int, 2> kMouseOnlyCategories{4, 10};

// The category an entry of the function drop-down carries; -1 when its user data is no number.
int CategoryOf(const ui::CControlUI* entry) {
  // An entry's user data counts as a category only when it is all digits: "7" gives 7, while "",
  // "-3" and "4a" give -1.
  if (!entry) return -1;
  const std::string data = entry->GetUserData().GetData();
  if (data.empty() || !std::all_of(data.begin(), data.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
    return -1;
  }
  return ParseEditNumber(data);
}

// Falls back to 96 when the page has no manager.
int MessageDpi(const CBrevinUSBDevice& page) { return page.GetManager() ? page.GetManager()->GetDPI() : 96; }

}  // namespace

void* CKeySetControlUI::GetInterface(const char* name) {
  // The class name is matched without regard to case; any other name is answered by the base
  // layout.
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CKeySetControlUI::FindDescendant(const char* name) const {
  return ui::FindControlBelowByName(this, name);
}

ui::CComboUI* CKeySetControlUI::FindCombo(const char* name) const {
  ui::CControlUI* c = FindDescendant(name);
  // Null when no descendant has this name.
  return c ? static_cast<ui::CComboUI*>(c->GetInterface("Combo")) : nullptr;
}

ui::CEditUI* CKeySetControlUI::FindEdit(const char* name) const {
  ui::CControlUI* c = FindDescendant(name);
  return c ? static_cast<ui::CEditUI*>(c->GetInterface("Edit")) : nullptr;
}

void CKeySetControlUI::InitPanel() {
  // Any control missing from the layout leaves its pointer null, so every other method checks
  // before use. Calling this again looks the controls up anew and refills the table drop-downs.
  layout_ = FindDescendant("keyset_layout");
  function_ = FindCombo("keyset_function_combo");
  if (ui::CControlUI* c = FindDescendant("function_switch_tablayout")) tabs_ = static_cast<ui::CTabLayoutUI*>(c->GetInterface("TabLayout"));
  mouseKey_ = FindCombo("keyset_mousekey_combo");
  swing_ = FindCombo("keyset_mouseswing_combo");
  swingCount_ = FindEdit("keyset_mouseswing_num_edit");
  swingDelay_ = FindEdit("keyset_mouseswing_delay_edit");
  swingSpeed_ = FindEdit("keyset_mouseswing_speed_edit");
  wheel_ = FindCombo("keyset_mousewheel_combo");
  wheelCount_ = FindEdit("keyset_mousewheel_num_edit");
  wheelDelay_ = FindEdit("keyset_mousewheel_delay_edit");
  wheelSpeed_ = FindEdit("keyset_mousewheel_speed_edit");
  dpi_ = FindCombo("keyset_mousedpi_combo");
  fireInterval_ = FindEdit("keyset_mousefire_interval_edit");
  fireCount_ = FindEdit("keyset_mousefire_num_edit");
  keyText_ = FindEdit("keyset_keyboard_text_edit");
  // Option i is named with suffix i, so an array index is the modifier option number that
  // SetModifierOption and GetModifierOption use.
  for (size_t i = 0; i < modifiers_.size(); ++i) {
    const std::string name = "key_ComBox_check_" + std::to_string(i);
    ui::CControlUI* c = FindDescendant(name.c_str());
    modifiers_[i] = c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
  }
  textTest_ = FindDescendant("text_test");
  media_ = FindCombo("keyset_media_combo");
  system_ = FindCombo("keyset_system_combo");
  macro_ = FindCombo("keyset_macro_combo");
  macroRepeat_ = FindCombo("keyset_macro_over_combo");
  macroCycleLayout_ = FindDescendant("keyset_macro_cycle_layout");
  macroCycle_ = FindEdit("keyset_macro_cycle_edit");
  recoil_ = FindCombo("keyset_gunkey_combo");
  combination_ = FindCombo("keyset_combokey_combo");
  // Kept in the order apply, cancel, write to device; SetButtonsEnabled switches all three
  // together.
  changeButtons_ = {FindDescendant("key_butt_keysave"), FindDescendant("key_butt_keycancel"),
                    FindDescendant("key_butt_prosave")};
  // Set before filling so that the lazy InitPanel calls elsewhere never run the lookup twice.
  bound_ = true;
  FillTableCombos();
}

void CKeySetControlUI::FillTableCombos() {
  // A drop-down index is a table index: the rows are the tables' entries in table order.
  auto fill = [](ui::CComboUI* combo, std::span<const KeyTableEntry> table, auto&& textOf) {
    if (!combo) return;
    combo->RemoveAll();
    for (const KeyTableEntry& entry : table) {
      auto* row = new ui::CListLabelElementUI;
      textOf(*row, entry);
      // A row that Add refuses is deleted here; an accepted row is left to the combo.
      if (!combo->Add(row)) delete row;
    }
  };
  auto named = [](ui::CListLabelElementUI& row, const KeyTableEntry& entry) {
    row.SetResourceText(true);
    row.SetText(entry.nameKey);
  };
  fill(mouseKey_, MouseButtonTable(), named);
  fill(dpi_, DpiFunctionTable(), named);
  fill(media_, MediaTable(), named);
  fill(system_, SystemTable(), named);
  // The combination rows are added blank; RefreshCombinationTexts gives them their texts just
  // after.
  fill(combination_, CombinationKeyTable(), [](ui::CListLabelElementUI&, const KeyTableEntry&) {});
  RefreshCombinationTexts();
}

void CKeySetControlUI::RefreshCombinationTexts() {
  // Combination entries are named by their key; the row says which modifier comes with it, in
  // the language in use.
  if (!combination_) return;
  const ui::CResourceManager* texts = ui::CResourceManager::GetInstance();
  const std::span<const KeyTableEntry> table = CombinationKeyTable();
  // The loop is bounded by both the row count and the table size, so a combo with more or fewer
  // rows than the table never reads past either one. Each row reads as the "modifier_ctrl" text,
  // then " + ", then the entry's key text.
  for (int i = 0; i < combination_->GetCount() && static_cast<size_t>(i) < table.size(); ++i) {
    const std::string text = std::string(texts->GetText("modifier_ctrl").GetData()) + " + " +
                             texts->GetText(table[static_cast<size_t>(i)].nameKey).GetData();
    combination_->GetItemAt(i)->SetText(text.c_str());
  }
}

void CKeySetControlUI::SetPanelDeviceKind(int kind) {
  deviceKind_ = kind;
  // The kind is always stored, but only a keyboard kind with a function combo relabels the panel.
  // Entries hidden here are not shown again by a later call with another kind.
  if (!function_ || kind != kKeyboardDeviceType) return;
  // The panel's own texts speak of mouse buttons; a keyboard's page names keys instead.
  if (ui::CControlUI* title = FindDescendant("keyset_title_label")) title->SetText("keyset_title_keyboard");
  if (ui::CControlUI* hint = FindDescendant("keyset_default_hint_label")) hint->SetText("keyset_default_hint_keyboard");
  for (int i = 0; i < function_->GetCount(); ++i) {
    ui::CControlUI* entry = function_->GetItemAt(i);
    const int category = CategoryOf(entry);
    // Only entries whose category is listed are hidden; entries whose data is no number (-1) stay
    // visible.
    if (std::find(kMouseOnlyCategories.begin(), kMouseOnlyCategories.end(), category) != kMouseOnlyCategories.end()) {
      entry->SetVisible(false);
    }
  }
}

void CKeySetControlUI::AppendMacroRow(const std::string& name) {
  auto* row = new ui::CListLabelElementUI;
  row->SetFixedHeight(kMacroRowHeight);
  row->SetText(name.c_str());
  // The caller must make sure macro_ is not null; every caller here checks it first.
  if (!macro_->Add(row)) delete row;
}

void CKeySetControlUI::SetMacroNames(const std::vector<std::string>& names) {
  if (!macro_) return;
  macro_->RemoveAll();
  for (const std::string& name : names) AppendMacroRow(name);
  // After a refill no macro is selected until ShowCode selects one.
  SelectSilently(macro_, -1);
}

void CKeySetControlUI::AddMacroName(const std::string& name) {
  // Empty names are skipped here, although SetMacroNames appends them.
  if (!macro_ || name.empty()) return;
  AppendMacroRow(name);
}

void CKeySetControlUI::RemoveMacroAt(int index) {
  if (!macro_ || index < 0 || index >= macro_->GetCount()) return;
  // The selection follows its row without a notification: a removal applies nothing.
  int selected = macro_->GetCurSel();
  SelectSilently(macro_, -1);
  macro_->RemoveAt(index);
  // Example: with row 3 selected, removing row 1 leaves the selection on row 2, and removing row 3
  // clears it.
  if (selected == index) selected = -1;
  else if (selected > index) --selected;
  SelectSilently(macro_, selected);
}

void CKeySetControlUI::RenameMacroAt(int index, const std::string& name) {
  if (!macro_ || index < 0 || index >= macro_->GetCount() || name.empty()) return;
  macro_->GetItemAt(index)->SetText(name.c_str());
}

std::vector<std::string> CKeySetControlUI::GetMacroNames() const {
  std::vector<std::string> names;
  if (!macro_) return names;
  for (int i = 0; i < macro_->GetCount(); ++i) names.emplace_back(macro_->GetItemAt(i)->GetText().GetData());
  return names;
}

void CKeySetControlUI::SyncMacroNames(const std::vector<std::string>& names) {
  // The comparison avoids a refill, which would drop the current macro selection.
  if (macro_ && GetMacroNames() != names) SetMacroNames(names);
}

void CKeySetControlUI::SetKeyAssignment(const KeyAssignment& assignment) {
  if (!bound_) InitPanel();
  // The texts are rebuilt on each new key so that they follow the language in use.
  RefreshCombinationTexts();
  assignment_ = assignment;
  ShowCode(assignment_.current);
}

void CKeySetControlUI::SelectSilently(ui::CComboUI* combo, int index) {
  if (combo) combo->SelectItem(index, false, false);
}

void CKeySetControlUI::SetNumber(ui::CEditUI* edit, int value) {
  if (edit) edit->SetText(std::to_string(value).c_str());
}

int CKeySetControlUI::ReadNumber(const ui::CEditUI* edit) const {
  // A missing edit reads as 0.
  return edit ? ParseEditNumber(edit->GetText().GetData()) : 0;
}

void CKeySetControlUI::ShowMacroCountArea(bool shown) {
  if (macroCycleLayout_) macroCycleLayout_->SetVisible(shown);
}

void CKeySetControlUI::ShowCode(const KeyFunctionCode& code) {
  if (!bound_) InitPanel();
  const size_t macroEntries = macro_ ? static_cast<size_t>(macro_->GetCount()) : 0;
  // Each field of the view is optional, and only the controls whose field is set are changed
  // below. Controls of other categories keep their earlier values.
  const KeyFormView view = ShowKeyFunction(code, assignment_.defaultCode, macroEntries);
  auto select = [this](ui::CComboUI* combo, const std::optional<int>& index) {
    if (index) SelectSilently(combo, *index);
  };
  auto number = [this](ui::CEditUI* edit, const std::optional<int>& value) {
    if (value) SetNumber(edit, *value);
  };
  select(mouseKey_, view.mouseButton);
  select(swing_, view.swingDirection);
  number(swingCount_, view.swingCount);
  number(swingDelay_, view.swingDelay);
  number(swingSpeed_, view.swingSpeed);
  select(wheel_, view.wheelDirection);
  number(wheelCount_, view.wheelCount);
  number(wheelDelay_, view.wheelDelay);
  number(wheelSpeed_, view.wheelSpeed);
  select(dpi_, view.dpiFunction);
  number(fireInterval_, view.fireInterval);
  number(fireCount_, view.fireCount);
  if (view.modifierOption) SetModifierOption(*view.modifierOption);
  if (view.keyTextId) SetKeyText(*view.keyTextId);
  select(media_, view.media);
  select(system_, view.system);
  select(macro_, view.macro);
  select(macroRepeat_, view.macroRepeat);
  if (view.macroCountShown) ShowMacroCountArea(*view.macroCountShown);
  number(macroCycle_, view.macroCount);
  select(recoil_, view.recoil);
  select(combination_, view.combinationKey);
  // The decoder may replace the stored current code, for example when it adjusts the code it was
  // given.
  if (view.newCurrent) assignment_.current = *view.newCurrent;

  int entry = -1;
  // Takes the first function entry that carries the view's category; hidden entries still match.
  if (function_ && view.category >= 0) {
    for (int i = 0; i < function_->GetCount() && entry < 0; ++i) {
      if (CategoryOf(function_->GetItemAt(i)) == view.category) entry = i;
    }
  }
  if (entry < 0) {
    // With no matching entry the whole form is hidden, and the function combo and tabs keep their
    // last state.
    if (layout_) layout_->SetVisible(false);
    return;
  }
  if (layout_) layout_->SetVisible(true);
  SelectSilently(function_, entry);
  // The tab index is the category number, so the tab layout must hold one tab per category, in
  // category order.
  if (tabs_) tabs_->SelectItem(view.category, false);
}

int CKeySetControlUI::GetSelectedCategory() const {
  // -1 without a combo, without a selection, or when the selected entry's data is no number.
  if (!function_ || function_->GetCurSel() < 0) return -1;
  return CategoryOf(function_->GetItemAt(function_->GetCurSel()));
}

KeyFormState CKeySetControlUI::ReadForm() const {
  // A missing combo reads as -1, and a missing edit reads as 0 through ReadNumber.
  auto sel = [](const ui::CComboUI* combo) { return combo ? combo->GetCurSel() : -1; };
  KeyFormState s;
  s.category = GetSelectedCategory();
  s.mouseButton = sel(mouseKey_);
  s.swingDirection = sel(swing_);
  s.swingCount = ReadNumber(swingCount_);
  s.swingDelay = ReadNumber(swingDelay_);
  s.swingSpeed = ReadNumber(swingSpeed_);
  s.wheelDirection = sel(wheel_);
  s.wheelCount = ReadNumber(wheelCount_);
  s.wheelDelay = ReadNumber(wheelDelay_);
  s.wheelSpeed = ReadNumber(wheelSpeed_);
  s.dpiFunction = sel(dpi_);
  s.fireInterval = ReadNumber(fireInterval_);
  s.fireCount = ReadNumber(fireCount_);
  s.modifierOption = GetModifierOption();
  // Only whether the key field is empty is passed on; the key itself comes from the previous
  // current code given to BuildKeyFunction.
  s.keyTextEmpty = GetKeyText().empty();
  s.media = sel(media_);
  s.system = sel(system_);
  s.macro = sel(macro_);
  s.macroRepeat = sel(macroRepeat_);
  s.macroCount = ReadNumber(macroCycle_);
  s.macroEntries = macro_ ? static_cast<size_t>(macro_->GetCount()) : 0;
  s.recoil = sel(recoil_);
  s.combinationKey = sel(combination_);
  return s;
}

KeyAssignment CKeySetControlUI::GetKeyAssignment() {
  if (!bound_) InitPanel();
  // The encoded code is stored as well as returned, so GetStoredAssignment sees it afterwards.
  assignment_.current = BuildKeyFunction(ReadForm(), assignment_.current, assignment_.defaultCode);
  return assignment_;
}

void CKeySetControlUI::SetModifierOption(int n) {
  // Every option is cleared first, so at most one stays selected. Any n outside 0 to
  // kModifierOptionCount-1, such as -1, leaves none selected.
  for (ui::COptionUI* option : modifiers_) {
    if (option) option->Selected(false, false);
  }
  if (n < 0 || n >= kModifierOptionCount) return;
  if (ui::COptionUI* option = modifiers_[static_cast<size_t>(n)]) option->Selected(true, false);
}

int CKeySetControlUI::GetModifierOption() const {
  // Returns the lowest selected index.
  for (size_t i = 0; i < modifiers_.size(); ++i) {
    if (modifiers_[i] && modifiers_[i]->IsSelected()) return static_cast<int>(i);
  }
  return -1;
}

void CKeySetControlUI::SetKeyText(const std::string& id) {
  std::string text;
  // An empty id clears the field but leaves the hidden label holding the previous id.
  if (!id.empty()) {
    // The hidden label holds the id; the field gets the text of the language in use.
    if (textTest_) textTest_->SetText(id.c_str());
    text = ui::CResourceManager::GetInstance()->GetText(id.c_str()).GetData();
    // A key id with no text in the language resources is shown as the id itself.
    if (text.empty()) text = id;
  }
  if (keyText_) keyText_->SetText(text.c_str());
}

std::string CKeySetControlUI::GetKeyText() const { return keyText_ ? keyText_->GetText().GetData() : ""; }

void CKeySetControlUI::SetButtonsEnabled(bool enabled) {
  for (ui::CControlUI* button : changeButtons_) {
    if (button) button->SetEnabled(enabled);
  }
}

void CKeySetControlUI::Apply(CBrevinUSBDevice& page) {
  const KeyAssignment assignment = GetKeyAssignment();
  page.StoreKeyAssignment(page.GetSelectedKey(), assignment);
  // The buttons are enabled because the page now holds a change that has not been written.
  SetButtonsEnabled(true);
}

void CKeySetControlUI::WriteToDevice(CBrevinUSBDevice& page) {
  // The keys go to the device with the macros they may name, then the profile is kept.
  if (const std::optional<PanelMessage> message = MacroWriteMessage(page.WriteMacros())) {
    ShowMessageBox(page.GetMainWindow(), "", message->text.c_str(), MessageDpi(page), message->isTextId,
                   kMessageBoxConfirmOnly);
  }
  page.WriteKeys(0);
  page.SaveProfile();
  SetButtonsEnabled(false);
}

void CKeySetControlUI::OnPictureKey(CBrevinUSBDevice& page, int keyIndex) {
  // Picture clicks count only while the key tab is active and the profile file reads as a JSON
  // object.
  if (page.GetFunctionSwitch() != kKeyFunctionSwitch) return;
  if (!JsonFile::Read(page.GetProfileFile()).isObject()) return;
  if (page.GetDeviceType() == kMouseDeviceType) {
    // The last key that clicks the left button cannot be given another function.
    const std::vector<KeyAssignment> keys = page.GetKeyAssignments();
    // Example: if keys 0 and 2 both left-click, clicking key 0 finds key 2 and is allowed. If only
    // key 0 left-clicks, the message is shown and the key is not selected.
    if (keyIndex >= 0 && static_cast<size_t>(keyIndex) < keys.size() &&
        keys[static_cast<size_t>(keyIndex)].current == kLeftClick) {
      const bool another = std::any_of(keys.begin(), keys.end(), [&](const KeyAssignment& k) {
        // The comparison by address excludes the clicked key itself from the search.
        return &k != &keys[static_cast<size_t>(keyIndex)] && k.current == kLeftClick;
      });
      if (!another) {
        ShowMessageBox(page.GetMainWindow(), "", "message_text_6", MessageDpi(page), true, kMessageBoxConfirmOnly);
        return;
      }
    }
  }
  page.SelectKey(keyIndex);
}

void CKeySetControlUI::OnNotify(CBrevinUSBDevice& page, KeyAction action, int index) {
  if (!bound_) InitPanel();
  switch (action) {
    case KeyAction::Apply:
      Apply(page);
      break;
    case KeyAction::ShowDefault:
      // The default is only shown, not stored; the buttons are enabled so the user can apply or
      // cancel it.
      ShowDefaultCode();
      SetButtonsEnabled(true);
      break;
    case KeyAction::Cancel:
      // The stored current code is shown again, and with nothing to keep the buttons are disabled.
      ShowCurrentCode();
      SetButtonsEnabled(false);
      break;
    case KeyAction::WriteToDevice:
      WriteToDevice(page);
      break;
    case KeyAction::PictureKey:
      OnPictureKey(page, index);
      break;
    case KeyAction::FunctionChosen: {
      const int category = GetSelectedCategory();
      // The tab follows the new category before Apply encodes the form.
      if (tabs_ && category >= 0) tabs_->SelectItem(category, false);
      if (category == static_cast<int>(KeyCategory::KeyboardKey)) {
        // A keyboard key is chosen afresh: by pressing it in the key field.
        SetKeyText("");
        SetModifierOption(-1);
      }
      Apply(page);
      break;
    }
    case KeyAction::RepeatChosen:
      // The count field is shown only when the repeat entry kRepeatCountEntry is selected.
      ShowMacroCountArea(macroRepeat_ && macroRepeat_->GetCurSel() == kRepeatCountEntry);
      Apply(page);
      break;
    case KeyAction::ValueChosen:
    case KeyAction::NumberTyped:  // typed numbers reach the page when their edit is left, not at every keystroke
      Apply(page);
      break;
    case KeyAction::ModifierCheck:
      // Checking a modifier applies nothing by itself.
      break;
  }
}

void CKeySetControlUI::OnHookMessage(uint32_t message, WParam wParam, LParam lParam) {
  // Only the first hook message number is handled, and lParam must point to a keyboard hook
  // record.
  if (message != HookMessageNumbers()[0] || lParam == 0) return;
  // Presses only; releasing the key changes nothing.
  if (wParam != input::WM_KEYDOWN && wParam != input::WM_SYSKEYDOWN) return;
  const auto* record = reinterpret_cast<const KeyboardHookRecord*>(lParam);
  // Scan codes above 0xFF are dropped because FindCapturedKey takes a single byte.
  if (record->scanCode > 0xFF) return;
  const std::optional<size_t> entry =
      FindCapturedKey(static_cast<uint8_t>(record->scanCode), (record->flags & input::LLKHF_EXTENDED) != 0);
  if (!entry) return;
  if (!bound_) InitPanel();
  // The current modifier option is passed in so CaptureKey can combine it with the pressed key.
  const std::optional<CapturedKeyForm> form = CaptureKey(*entry, GetModifierOption());
  if (!form) return;
  SetModifierOption(form->modifierOption);
  SetKeyText(form->keyTextId);
  // The captured code only becomes the stored current code. The page gets it on the next Apply,
  // which encodes the form with this code as the previous one.
  SetCurrentCode(form->code);
}

}  // namespace vantor
