/*
 * Drives a macro editor panel: a list of macro names backed by library_, and for the selected
 * macro a list of action rows that mirror the actions_ model index for index. A command first
 * pulls typed delays and the list's selection into the model with TakeUserEdits, then changes the
 * model, patches the matching list rows, and ends with Save, which writes the macro and keeps rows
 * and file aligned. Recording asks the main window for a macro capture and locks the panel; hook
 * messages of that mode become rows until it stops.
 */
#include "macros/macro_panel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/main_window.h"
#include "devices/device_page.h"
#include "keys_lighting/key_panel.h"
#include "keys_lighting/model/key_tables.h"
#include "macros/device_hook.h"
#include "macros/model/macro_keys.h"
#include "platform/input_hook_records.h"
#include "profiles/model/json_file.h"
#include "profiles/profile_panel.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_menu.h"
#include "ui/ui_window.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

// Layout of the menu that OpenRowMenu opens over the action list.
constexpr const char* kRowMenuLayout = "XML/Menus/macro_action_menu.xml";
constexpr const char* kActionRowName = "macro_action";
constexpr const char* kDelayFieldName = "macro_delay";
// Widths of an action row's labels; the name takes the rest.
constexpr int kActionLabelWidth = 92;
constexpr int kDelayFieldWidth = 64;
constexpr uint32_t kDelayTextColour = 0xFFE8EAF0;

// Parallel to kMoveDirections: index 0 reads "mouse_x_left_edit" and inserts a Left move, and so
// on. InsertPointerMove takes this index from the notification.
constexpr std::array<const char*, 4> kMoveEditNames{"mouse_x_left_edit", "mouse_x_right_edit", "mouse_y_up_edit",
                                                    "mouse_y_down_edit"};
constexpr std::array<PointerMove, 4> kMoveDirections{PointerMove::Left, PointerMove::Right, PointerMove::Up,
                                                     PointerMove::Down};

// The row menu's recordings: where the events go and where their delays come from. Delay mode
// "recorded" follows the constant-delay check, as the record button does.
struct MenuRecording {
  std::string_view item;
  CaptureMode mode;
  std::optional<CaptureDelayMode> delayMode;  // none: by the check
};
// Matched case-insensitively by OnMenuCommand, first match wins. Example:
// "redio_later_record_time" inserts after the selection with the delay mode the constant check
// picks, and "macro_action_edit" replaces the selected row with no delay.
constexpr std::array<MenuRecording, 7> kMenuRecordings{{
    {"redio_previous_record_time", CaptureMode::InsertBefore, std::nullopt},
    {"redio_previous_constant_time", CaptureMode::InsertBefore, CaptureDelayMode::Constant},
    {"redio_previous_ignore_time", CaptureMode::InsertBefore, CaptureDelayMode::None},
    {"redio_later_record_time", CaptureMode::InsertAfter, std::nullopt},
    {"redio_later_constant_time", CaptureMode::InsertAfter, CaptureDelayMode::Constant},
    {"redio_later_ignore_time", CaptureMode::InsertAfter, CaptureDelayMode::None},
    {"macro_action_edit", CaptureMode::Replace, CaptureDelayMode::None},
}};

// Returns the button chosen; the callers treat 1 as the confirming answer.
unsigned Ask(const CBrevinUSBDevice& page, const char* textId, int buttons) {
  return page.ShowMessageOver(textId, true, buttons);
}

// Null when the page's main window handle does not belong to a CMainWnd; each caller then does
// nothing.
CMainWnd* MainWindowOf(const CBrevinUSBDevice& page) {
  return dynamic_cast<CMainWnd*>(ui::CWindowWnd::FromHandle(page.GetMainWindow()));
}

}  // namespace

void* CMacroControlUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

// Bind is guarded by bound_, and the other entry points call it too, so whichever comes first does
// the lookups.
void CMacroControlUI::DoInit() {
  ui::CHorizontalLayoutUI::DoInit();
  Bind();
}

void CMacroControlUI::DoEvent(ui::TEventUI& event) {
  // A one-shot timer set by OnCapturedEvent: it kills itself on the first tick and then brings the
  // selected row into view.
  if (event.Type == ui::UIEVENT_TIMER && event.wParam == kScrollTimer) {
    if (m_pManager) m_pManager->KillTimer(this, kScrollTimer);
    if (actionList_ && actions_.Selected() >= 0) actionList_->EnsureVisible(actions_.Selected());
    return;
  }
  ui::CHorizontalLayoutUI::DoEvent(event);
}

ui::CControlUI* CMacroControlUI::Find(const char* name) const { return ui::FindControlBelowByName(this, name); }

ui::CEditUI* CMacroControlUI::FindEdit(const char* name) const {
  ui::CControlUI* control = Find(name);
  return control ? static_cast<ui::CEditUI*>(control->GetInterface("Edit")) : nullptr;
}

// Resolves the named children once. Any that is missing stays null, and every use checks for null.
void CMacroControlUI::Bind() {
  if (bound_) return;
  bound_ = true;
  auto list = [this](const char* name) {
    ui::CControlUI* control = Find(name);
    return control ? static_cast<ui::CListUI*>(control->GetInterface("List")) : nullptr;
  };
  macroList_ = list("macro_name_list");
  if (ui::CControlUI* tab = Find("macro_name_tab")) nameTab_ = static_cast<ui::CContainerUI*>(tab->GetInterface("Container"));
  nameEdit_ = FindEdit("macro_edit_macroname");
  actionLayout_ = Find("macro_action_layout");
  actionList_ = list("macro_action_list");
  actionEditRow_ = Find("macro_tab_macroaction_edit");
  delayEditRow_ = Find("macro_tab_macrodelay_edit");
  startButton_ = Find("macro_btn_starredio");
  stopButton_ = Find("macro_btn_stopredio");
  if (ui::CControlUI* check = Find("macro_check_time")) constantCheck_ = static_cast<ui::COptionUI*>(check->GetInterface("Option"));
  constantEdit_ = FindEdit("macro_fixed_time_edit");
  for (size_t i = 0; i < moveEdits_.size(); ++i) moveEdits_[i] = FindEdit(kMoveEditNames[i]);
}

void CMacroControlUI::ApplyNamedStyle(ui::CControlUI* control, std::string_view style) const {
  // An empty style name, no manager or a style the manager does not know leaves the control
  // untouched.
  if (style.empty() || !m_pManager) return;
  if (const char* attributes = m_pManager->GetStyle(std::string(style).c_str())) control->ApplyAttributeList(attributes);
}

// --- Library and macro list. ---

void CMacroControlUI::SetFolder(const std::string& folder) {
  // Loads the library without refilling the name list; LoadLibrary does both.
  Bind();
  library_.LoadMacroLibrary(folder);
}

void CMacroControlUI::LoadLibrary() {
  Bind();
  library_.LoadMacroLibrary(library_.Folder());
  if (macroList_) {
    macroList_->RemoveAll();
    for (const MacroEntry& entry : library_.Entries()) AppendMacroRow(entry);
  }
  // A snapshot of the names as they were at this load.
  namesAtLoad_ = library_.Names();
}

void CMacroControlUI::AppendMacroRow(const MacroEntry& entry) {
  if (!macroList_) return;
  auto* row = new ui::CListLabelElementUI;
  row->SetFixedHeight(kRowHeight);
  row->SetText(entry.name.c_str());
  row->SetUserData(entry.identifier.c_str());
  // The list owns the row once added; only a refused row is deleted here.
  if (!macroList_->Add(row)) delete row;
}

int CMacroControlUI::SelectedMacro() const { return macroList_ ? macroList_->GetCurSel() : -1; }

std::string CMacroControlUI::SelectedIdentifier() const {
  const int selected = SelectedMacro();
  // The name list's rows and library_.Entries() share indexes, so a selection outside the entries
  // gives an empty identifier.
  if (selected < 0 || static_cast<size_t>(selected) >= library_.Entries().size()) return "";
  return library_.Entries()[static_cast<size_t>(selected)].identifier;
}

void CMacroControlUI::SelectMacro(int index) {
  if (macroList_) macroList_->SelectItem(index, false, false);
  ShowSelectedMacro();
}

// --- Action rows. ---

ui::CControlUI* CMacroControlUI::MakeActionRow(size_t index) const {
  // Children go in the order name, action, delay. ShowDelay and TakeUserEdits read the delay edit
  // as child 2, so this order must not change.
  const MacroRowView view = actions_.View(index);
  auto* row = new ui::CListContainerElementUI;
  row->SetName(kActionRowName);
  row->SetFixedHeight(kRowHeight);
  row->SetAttribute("childvalign", "vcenter");
  row->SetAttribute("inset", "8,0,8,0");
  row->SetAttribute("childpadding", "8");

  auto* name = new ui::CLabelUI;
  ApplyNamedStyle(name, view.nameStyle);
  // The name text is a resource key, shown in the current language.
  name->SetResourceText(true);
  name->SetText(view.nameKey.c_str());
  name->SetMouseEnabled(false);
  row->Add(name);

  auto* action = new ui::CLabelUI;
  ApplyNamedStyle(action, view.actionStyle);
  action->SetFixedWidth(kActionLabelWidth);
  action->SetText(view.actionText.c_str());
  action->SetMouseEnabled(false);
  row->Add(action);

  auto* delay = new ui::CEditUI;
  delay->SetName(kDelayFieldName);
  ApplyNamedStyle(delay, macro_style::kText);
  delay->SetBkColor(kDelayFieldColour);
  // The digits must stand out from the field's grey.
  delay->SetTextColor(kDelayTextColour);
  delay->SetFixedHeight(kDelayFieldHeight);
  delay->SetFixedWidth(kDelayFieldWidth);
  delay->SetAttribute("align", "right");
  delay->SetAttribute("textpadding", "6,0,8,0");
  delay->SetAttribute("borderround", "6,6");
  // Delays are typed as digits only, within kDelayFieldChars characters.
  delay->SetMaxChar(kDelayFieldChars);
  delay->SetNumberOnly(true);
  delay->SetText(view.delayText.c_str());
  row->Add(delay);
  return row;
}

// The model row at index must already exist; the list owns the row after AddAt, and a refused one
// is deleted.
void CMacroControlUI::InsertActionRow(size_t index) {
  if (!actionList_) return;
  ui::CControlUI* row = MakeActionRow(index);
  if (!actionList_->AddAt(row, static_cast<int>(index))) delete row;
}

void CMacroControlUI::RebuildActionRow(size_t index) {
  if (!actionList_) return;
  // Removing and inserting at the same index redraws one row from the model after it changed in
  // place.
  actionList_->RemoveAt(static_cast<int>(index));
  InsertActionRow(index);
}

void CMacroControlUI::ShowDelay(size_t index) {
  if (!actionList_ || index >= static_cast<size_t>(actionList_->GetCount())) return;
  auto* row = static_cast<ui::CContainerUI*>(actionList_->GetItemAt(static_cast<int>(index))->GetInterface("Container"));
  // Only the delay text is rewritten; rows without three children are skipped.
  if (row && row->GetCount() >= 3) row->GetItemAt(2)->SetText(actions_.Row(index).delayText.c_str());
}

void CMacroControlUI::RemoveAllActionRows() {
  if (actionList_) actionList_->RemoveAll();
}

void CMacroControlUI::ShowSelection(bool takeFocus) {
  if (!actionList_) return;
  const int selected = actions_.Selected();
  // A negative model selection clears the list's selection.
  if (selected < 0) actionList_->UnSelectAllItems();
  else actionList_->SelectItem(selected, takeFocus, false);
}

// Runs before each model change, so delays typed into the edits are not lost when rows are
// rebuilt. Example: 5 list rows and a 4-row model read only the first 4 edits.
void CMacroControlUI::TakeUserEdits() {
  if (!actionList_) return;
  const int rows = std::min(actionList_->GetCount(), static_cast<int>(actions_.Size()));
  for (int i = 0; i < rows; ++i) {
    auto* row = static_cast<ui::CContainerUI*>(actionList_->GetItemAt(i)->GetInterface("Container"));
    if (row && row->GetCount() >= 3) actions_.SetDelayText(static_cast<size_t>(i), row->GetItemAt(2)->GetText().GetData());
  }
  actions_.Select(actionList_->GetCurSel());
}

// --- Commands. ---

void CMacroControlUI::OnNotify(CBrevinUSBDevice& page, MacroAction action, int index) {
  // Bind first, as a notification may arrive before DoInit.
  Bind();
  switch (action) {
    case MacroAction::AddMacro:
      AddMacro(page);
      break;
    case MacroAction::DeleteMacro:
      DeleteMacro(page);
      break;
    case MacroAction::RenameMacro:
      RenameMacro(page);
      break;
    case MacroAction::ImportMacro:
      ImportMacro(page);
      break;
    case MacroAction::ExportMacro:
      ExportMacro(page);
      break;
    case MacroAction::ShowSelected:
      ShowSelectedMacro();
      break;
    case MacroAction::Save:
    case MacroAction::DelayTyped:
      Save();
      break;
    case MacroAction::MoveRowUp:
    case MacroAction::MoveRowDown:
    case MacroAction::MoveRowToTop:
    case MacroAction::MoveRowToBottom:
      MoveRow(action);
      break;
    case MacroAction::DeleteRow:
      // The model's selection is taken from the list first, so the row deleted is the one the user
      // sees chosen.
      TakeUserEdits();
      if (const std::optional<size_t> removed = actions_.DeleteSelected(); removed && actionList_) {
        actionList_->RemoveAt(static_cast<int>(*removed));
      }
      ShowSelection();
      Save();
      break;
    case MacroAction::DeleteAllRows:
      actions_.DeleteAll();
      RemoveAllActionRows();
      Save();
      break;
    case MacroAction::StartRecording:
      StartRecording(page, CaptureMode::Append, RecordDelayMode());
      break;
    case MacroAction::StopRecording:
      StopRecording(page);
      break;
    case MacroAction::InsertMove:
      InsertPointerMove(index);
      break;
    case MacroAction::OpenRowMenu:
      OpenRowMenu();
      break;
  }
}

void CMacroControlUI::OnMenuCommand(CBrevinUSBDevice& page, const std::string& item) {
  Bind();
  for (const MenuRecording& recording : kMenuRecordings) {
    if (!ui::EqualsNoCase(item, recording.item)) continue;
    // An item without a delay mode of its own takes the one the constant check gives; any item not
    // in the table is tried as a mouse-action menu item.
    StartRecording(page, recording.mode, recording.delayMode.value_or(RecordDelayMode()));
    return;
  }
  InsertMouseActions(item);
}

void CMacroControlUI::ShowSelectedMacro() {
  // Rows are cleared first, so with no macro chosen the action list stays empty and its layout
  // keeps its state.
  actions_.Clear();
  RemoveAllActionRows();
  const std::string identifier = SelectedIdentifier();
  if (identifier.empty()) return;
  if (actionLayout_) actionLayout_->SetEnabled(true);
  actions_.Load(library_.ReadMacroEvents(identifier));
  for (size_t i = 0; i < actions_.Size(); ++i) InsertActionRow(i);
}

// Nothing is saved without a selected macro. When the write fails, the rows are left as they are.
void CMacroControlUI::Save() {
  const int macro = SelectedMacro();
  if (SelectedIdentifier().empty()) return;
  TakeUserEdits();
  const std::vector<Json::Value> events = actions_.PrepareSave();
  if (!library_.WriteMacro(macro, events)) return;
  // The delays are shown again as the model holds them after PrepareSave.
  for (size_t i = 0; i < actions_.Size(); ++i) ShowDelay(i);
  if (events.size() == actions_.Size()) return;
  // Rows without an event are not in the file: the list drops them too, so that its rows stay
  // the file's events one for one.
  int selected = actions_.Selected();
  // Walks backwards so the indexes still to be visited stay valid. Example: selection 3, rows 4
  // and 1 without an event: row 4 leaves the selection at 3, row 1 moves it to 2.
  for (size_t i = actions_.Size(); i-- > 0;) {
    if (JsonFile::Parse(actions_.Row(i).eventText).isObject()) continue;
    actions_.Select(static_cast<int>(i));
    actions_.DeleteSelected();
    if (actionList_) actionList_->RemoveAt(static_cast<int>(i));
    if (selected == static_cast<int>(i)) selected = -1;
    else if (selected > static_cast<int>(i)) --selected;
  }
  actions_.Select(selected);
  ShowSelection();
}

void CMacroControlUI::MoveRow(MacroAction action) {
  TakeUserEdits();
  std::optional<RowMove> move;
  switch (action) {
    case MacroAction::MoveRowUp:
      move = actions_.MoveUp();
      break;
    case MacroAction::MoveRowDown:
      move = actions_.MoveDown();
      break;
    case MacroAction::MoveRowToTop:
      move = actions_.MoveToTop();
      break;
    default:
      move = actions_.MoveToBottom();
      break;
  }
  // The model has already moved the row, so the row built at move->to reads its new place.
  if (move && actionList_) {
    actionList_->RemoveAt(static_cast<int>(move->from));
    InsertActionRow(move->to);
    ShowSelection();
  }
  // Save runs even when no move happened.
  Save();
}

void CMacroControlUI::InsertPointerMove(int direction) {
  // A direction outside the four is ignored.
  if (direction < 0 || static_cast<size_t>(direction) >= kMoveDirections.size()) return;
  uint8_t distance = 0;
  if (ui::CEditUI* edit = moveEdits_[static_cast<size_t>(direction)]) {
    // A distance travels in one byte: the field shows the largest one instead of a wrapped value.
    const std::string text = edit->GetText().GetData();
    // Without the direction's edit the distance stays 0. The text is read before the field is
    // rewritten, and the field changes only when the limit alters its text.
    distance = ParseMoveDistance(text);
    const std::string shown = LimitedNumberText(text, kMaxMoveDistance);
    if (shown != text) edit->SetText(shown.c_str());
  }
  TakeUserEdits();
  // The new move gets the constant delay of the capture clock, and its row goes in where the model
  // placed it.
  const size_t index = actions_.InsertPointerMove(kMoveDirections[static_cast<size_t>(direction)], distance, captureClock_.ConstantDelay());
  InsertActionRow(index);
  ShowSelection(true);
  Save();
}

void CMacroControlUI::InsertMouseActions(const std::string& item) {
  const std::span<const size_t> rows = MouseMenuItemRows(item);
  // An item that names no mouse actions does nothing.
  if (rows.empty()) return;
  TakeUserEdits();
  for (size_t row : rows) {
    // An action the model declines gives no index and no row.
    if (const std::optional<size_t> index = actions_.InsertMouseAction(row, captureClock_.ConstantDelay())) InsertActionRow(*index);
  }
  ShowSelection(true);
  Save();
}

void CMacroControlUI::OpenRowMenu() {
  if (!m_pManager) return;
  ui::POINT at = m_pManager->GetMousePos();
  // Before the pointer has been over the window there is no cursor position: the menu opens
  // under the chosen row instead.
  if ((at.x < 0 || at.y < 0) && actionList_ && actionList_->GetCurSel() >= 0) {
    const ui::RECT row = actionList_->GetItemAt(actionList_->GetCurSel())->GetPos();
    at = ui::POINT{row.left, row.bottom};
  }
  ui::CMenuWnd::CreateMenu(m_pManager, kRowMenuLayout, at);
}

void CMacroControlUI::AddMacro(CBrevinUSBDevice& page) {
  const std::string name = library_.AddMacro();
  // An empty name means the library could not add a macro.
  if (name.empty()) return;
  TakeNewMacro(page, name);
}

void CMacroControlUI::TakeNewMacro(CBrevinUSBDevice& page, const std::string& name) {
  // Assumes the new macro is the last entry: its row is appended and selected, then the key panel
  // and the page's name lists learn its name.
  AppendMacroRow(library_.Entries().back());
  SelectMacro(static_cast<int>(library_.Entries().size()) - 1);
  if (CKeySetControlUI* keys = page.GetKeyPanel()) keys->AddMacroName(name);
  page.LoadNameLists();
}

void CMacroControlUI::RenameMacro(CBrevinUSBDevice& page) {
  const int selected = SelectedMacro();
  if (selected < 0) return;
  const std::string text = nameEdit_ ? nameEdit_->GetText().GetData() : "";
  // Blank and Duplicate tell the user why; Failed changes nothing, without a message.
  switch (library_.RenameMacro(selected, text)) {
    case RenameResult::Blank:
      Ask(page, "message_text_25", kMessageBoxConfirmOnly);
      return;
    case RenameResult::Duplicate:
      Ask(page, "message_text_5", kMessageBoxConfirmOnly);
      return;
    case RenameResult::Failed:
      return;
    case RenameResult::Changed:
      break;
  }
  // The row text, the key panel, the page's lists and its language texts all take the new name.
  if (macroList_) macroList_->GetItemAt(selected)->SetText(text.c_str());
  if (nameEdit_) nameEdit_->SetText("");
  if (CKeySetControlUI* keys = page.GetKeyPanel()) keys->RenameMacroAt(selected, text);
  page.LoadNameLists();
  page.RefreshLanguageTexts();
}

void CMacroControlUI::DeleteMacro(CBrevinUSBDevice& page) {
  // The first confirmation is asked before anything is checked; a second one only when some key
  // uses the macro.
  if (Ask(page, "message_text_4", kMessageBoxConfirmCancel) != 1) return;
  const int removed = SelectedMacro();
  if (removed < 0 || library_.Entries().empty()) return;
  const std::vector<KeyAssignment> keys = page.GetKeyAssignments();
  if (AnyKeyUsesMacro(keys, removed) && Ask(page, "message_text_2", kMessageBoxConfirmCancel) != 1) return;
  // The macro goes first: when the library cannot be written the keys keep their macros.
  if (library_.RemoveMacro(removed) < 0) return;
  const KeysAfterMacroRemoval renumbered = RenumberKeysForRemovedMacro(keys, removed);
  // Only keys whose assignment changed are stored, and none when the renumbering changed nothing.
  for (size_t k = 0; k < keys.size() && renumbered.changed; ++k) {
    if (renumbered.keys[k] != keys[k]) page.StoreKeyAssignment(static_cast<int>(k), renumbered.keys[k]);
  }

  if (macroList_) macroList_->RemoveAt(removed);
  actions_.Clear();
  RemoveAllActionRows();
  // Shows the first macro; when none is left, nothing is shown and the action layout is disabled
  // below.
  SelectMacro(0);
  if (library_.Entries().empty() && actionLayout_) actionLayout_->SetEnabled(false);

  if (CKeySetControlUI* keyPanel = page.GetKeyPanel()) keyPanel->RemoveMacroAt(removed);
  page.LoadNameLists();
  if (!renumbered.changed) return;
  // The keys' texts name their macros by the library as it is now.
  page.RefreshLanguageTexts();
  // The keys that named the removed macro or a later one go to the device with the macros they
  // now name, as the key panel's write does it.
  if (CKeySetControlUI* keyPanel = page.GetKeyPanel()) {
    keyPanel->OnNotify(page, KeyAction::WriteToDevice, -1);
  } else {
    // Without a key panel, the macros, then the keys, then the profile are written here, and any
    // message of the macro write is shown.
    if (const std::optional<PanelMessage> message = MacroWriteMessage(page.WriteMacros())) {
      page.ShowMessageOver(message->text.c_str(), message->isTextId, kMessageBoxConfirmOnly);
    }
    page.WriteKeys(0);
    page.SaveProfile();
  }
}

void CMacroControlUI::ImportMacro(CBrevinUSBDevice& page) {
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  const std::optional<std::string> path = window->ChooseFileToOpen(FileKind::Macro);
  // A cancelled or empty choice does nothing, as does an import that gives no name.
  if (!path || path->empty()) return;
  const std::string name = library_.ImportMacro(*path);
  if (name.empty()) return;
  TakeNewMacro(page, name);
}

void CMacroControlUI::ExportMacro(CBrevinUSBDevice& page) {
  const int selected = SelectedMacro();
  if (selected < 0 || static_cast<size_t>(selected) >= library_.Entries().size()) return;
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  // The suggested file name is the macro's name followed by kMacroFileExtension.
  const std::string suggested = library_.Entries()[static_cast<size_t>(selected)].name + kMacroFileExtension;
  const std::optional<std::string> path = window->ChooseFileToSave(FileKind::Macro, suggested);
  if (path && !path->empty()) library_.ExportMacro(selected, *path);
}

// --- Recording. ---

CaptureDelayMode CMacroControlUI::RecordDelayMode() const {
  // Without the check control the delays are recorded.
  return constantCheck_ && constantCheck_->IsSelected() ? CaptureDelayMode::Constant : CaptureDelayMode::Recorded;
}

void CMacroControlUI::SetEditable(bool editable) {
  // The name tab and the action list stop taking the pointer, while only the edit rows are
  // disabled; start and stop buttons swap visibility.
  for (ui::CContainerUI* locked : {nameTab_, static_cast<ui::CContainerUI*>(actionList_)}) {
    if (!locked) continue;
    locked->SetMouseEnabled(editable);
    locked->SetMouseChildEnabled(editable);
  }
  if (actionEditRow_) actionEditRow_->SetEnabled(editable);
  if (delayEditRow_) delayEditRow_->SetEnabled(editable);
  if (startButton_) startButton_->SetVisible(editable);
  if (stopButton_) stopButton_->SetVisible(!editable);
}

void CMacroControlUI::StartRecording(CBrevinUSBDevice& page, CaptureMode mode, CaptureDelayMode delayMode) {
  // A second start while recording is ignored.
  if (recording_) return;
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  TakeUserEdits();
  // A constant typed beyond 16 bits is shown as the largest, with the caret at its end.
  const std::string typed = constantEdit_ ? constantEdit_->GetText().GetData() : std::string();
  if (const std::optional<std::string> shown = captureClock_.Start(delayMode, typed); shown && constantEdit_) {
    constantEdit_->SetText(shown->c_str());
    constantEdit_->SetSel(static_cast<int>(shown->size()), static_cast<int>(shown->size()));
  }
  // Only when the main window starts the capture is the mode kept and the panel locked; the mode
  // goes across as its number.
  if (!window->StartMacroCapture(page, static_cast<uint32_t>(mode))) return;
  recording_ = mode;
  SetEditable(false);
}

void CMacroControlUI::StopRecording(CBrevinUSBDevice& page) {
  if (!recording_) return;
  // Reset before the capture stops, so hook messages still arriving are ignored; Save then writes
  // what was recorded.
  recording_.reset();
  SetEditable(true);
  if (CMainWnd* window = MainWindowOf(page)) window->StopMacroCapture();
  Save();
}

// A hook message becomes a row by the capture rules: keys of the capture table and mouse buttons
// only, a held key's repeats dropped, the left click that ends the recording left out.
void CMacroControlUI::OnHookMessage(uint32_t message, WParam wParam, LParam lParam) {
  if (!recording_) return;
  const std::optional<HookMessageKind> kind = DescribeHookMessage(message);
  // Messages of any other mode than the one recorded are ignored.
  if (!kind || kind->mode != static_cast<uint32_t>(*recording_)) return;
  const std::optional<CapturedEvent> captured =
      CaptureHookMessage(message, wParam, lParam, stopButton_ ? ScreenRectOfControl(*stopButton_) : std::nullopt);
  if (!captured) return;
  // The delay of each row comes from the capture clock, asked only when placement needs it.
  OnCapturedEvent(*recording_, captured->event, [this] { return captureClock_.NextDelay(); });
  // A recording ends by itself when the list can take no more.
  if (recording_ && !actions_.AcceptsCapture(*recording_)) StopOwnRecording();
}

void CMacroControlUI::StopOwnRecording() {
  // Walks up the parents to the first that answers "BrevinUSBDevice"; without one the recording
  // goes on.
  for (ui::CControlUI* c = this; c; c = c->GetParent()) {
    if (auto* page = static_cast<CBrevinUSBDevice*>(c->GetInterface("BrevinUSBDevice"))) {
      StopRecording(*page);
      return;
    }
  }
}

void CMacroControlUI::OnCapturedEvent(CaptureMode mode, const MacroEvent& event,
                                      const std::function<uint16_t()>& nextDelay) {
  // The selection is the user's until the recording locked the list.
  if (actionList_) actions_.Select(actionList_->GetCurSel());
  const uint16_t newRowDelay = captureClock_.NewRowDelay();
  const std::optional<CapturePlacement> placed = actions_.PlaceCaptured(mode, event, newRowDelay, nextDelay);
  if (!placed) return;
  // The placement tells whether a row was added or an existing one changed, and which other row's
  // delay it changed.
  if (placed->inserted) InsertActionRow(placed->row);
  else RebuildActionRow(placed->row);
  if (placed->retimed) ShowDelay(*placed->retimed);
  ShowSelection();
  if (m_pManager) m_pManager->SetTimer(this, kScrollTimer, kScrollDelayMs);
}

}  // namespace vantor
