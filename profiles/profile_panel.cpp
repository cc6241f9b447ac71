/*
 * Carries the profile panel's commands between the drop-down and its ProfileList. Commands that
 * act on the selected entry first bring the list's selection up to the drop-down's. Then they let
 * the list change its files, and only on success mirror the change in the drop-down rows. OnNotify
 * dispatches the routed buttons; the dialog and confirmation wrappers get a path or an answer
 * before calling the plain commands. SwitchPage hands the chosen profile to the page to load and
 * send. Control pointers are looked up once by BindControls and checked for null where they are
 * used.
 */
#include "profiles/profile_panel.h"

#include <algorithm>
#include <optional>

#include "app/main_window.h"
#include "devices/device_page.h"
#include "ui/ui_combo.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"
#include "ui/ui_window.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

// Kept leaves a tab option's visibility as the layout set it; Shown and Hidden force it.
enum class Tab { Shown, Hidden, Kept };

// Which tab options a kind shows; kinds not listed keep what their layout says.
struct TabRule {
  int kind;
  std::array<Tab, kFunctionTabNames.size()> tabs;
};

constexpr Tab S = Tab::Shown;
constexpr Tab H = Tab::Hidden;
constexpr Tab K = Tab::Kept;
// Columns follow kFunctionTabNames. For example, kind 7 hides keys, macros, system and cursor,
// shows voice, magic and virtual, and leaves lighting as laid out.
constexpr std::array<TabRule, 5> kTabRules{{
    //   lighting keys macros system cursor voice magic virtual
    {1, {K, K, K, K, H, K, K, K}},
    {3, {K, H, H, H, H, K, K, K}},
    {4, {K, H, H, K, H, K, K, K}},
    {5, {K, H, H, H, H, K, K, K}},
    {7, {K, H, H, H, H, S, S, S}},
}};

// Falls back to 96 when the page has no manager.
int MessageDpi(const CBrevinUSBDevice& page) { return page.GetManager() ? page.GetManager()->GetDPI() : 96; }

void ShowTextId(const CBrevinUSBDevice& page, const char* id) {
  ShowMessageBox(page.GetMainWindow(), "", id, MessageDpi(page), true, kMessageBoxConfirmOnly);
}

void ShowMacroResult(const CBrevinUSBDevice& page, int result) {
  if (const std::optional<PanelMessage> message = MacroWriteMessage(result)) {
    ShowMessageBox(page.GetMainWindow(), "", message->text.c_str(), MessageDpi(page), message->isTextId,
                   kMessageBoxConfirmOnly);
  }
}

CMainWnd* MainWindowOf(const CBrevinUSBDevice& page) {
  return dynamic_cast<CMainWnd*>(ui::CWindowWnd::FromHandle(page.GetMainWindow()));
}

}  // namespace

std::optional<PanelMessage> MacroWriteMessage(int result) {
  if (result == -1) return PanelMessage{"message_text_7", true};
  // Any non-positive result other than -1, including 0, gives no message.
  if (result <= 0) return std::nullopt;
  // The count message is a translated text with one "%d"; it is filled in here rather than
  // handed to printf, so a translation can never read arguments that are not there.
  std::string text = ui::CResourceManager::GetInstance()->GetText("message_text_16").GetData();
  // Only the first "%d" is replaced. For example, result 3 with "Too many events: %d" gives "Too
  // many events: 3". A text without "%d" is shown as it is.
  if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(result));
  return PanelMessage{std::move(text), false};
}

void* CDeviceProfileUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceProfileUI::SetDeviceKind(int deviceType) { list_.SetDeviceKind(deviceType); }

void CDeviceProfileUI::SetPaths(const std::string& folder, const std::string& defaultDocumentPath) {
  list_.SetPaths(folder, defaultDocumentPath);
}

ui::CControlUI* CDeviceProfileUI::FindDescendant(const char* name) const {
  return ui::FindControlBelowByName(this, name);
}

// bound_ is set before the lookups, so a control missing at the first call stays null for good.
void CDeviceProfileUI::BindControls() {
  if (bound_) return;
  bound_ = true;
  if (ui::CControlUI* c = FindDescendant("device_profile_combo")) combo_ = static_cast<ui::CComboUI*>(c->GetInterface("Combo"));
  if (ui::CControlUI* c = FindDescendant("device_profile_name_edit")) nameEdit_ = static_cast<ui::CEditUI*>(c->GetInterface("Edit"));
  menu_ = FindDescendant("profile_menu_layout");
  for (size_t i = 0; i < kFunctionTabNames.size(); ++i) {
    if (ui::CControlUI* c = FindDescendant(kFunctionTabNames[i])) tabs_[i] = static_cast<ui::COptionUI*>(c->GetInterface("Option"));
  }
}

// The row is handed to the drop-down. Text and user data both carry the name, and RenameProfile
// updates both.
void CDeviceProfileUI::AppendRow(const std::string& name) {
  if (!combo_) return;
  auto* row = new ui::CListLabelElementUI;
  row->SetFixedHeight(kRowHeight);
  row->SetText(name.c_str());
  row->SetUserData(name.c_str());
  combo_->Add(row);
}

// The drop-down is rebuilt from scratch, so its row i is always the list's entry i.
void CDeviceProfileUI::InitList() {
  BindControls();
  list_.InitList();
  if (combo_) {
    combo_->RemoveAll();
    for (const ProfileEntry& entry : list_.Entries()) AppendRow(entry.name);
  }
  // The list has recorded its selection already; only the controls follow it.
  if (const int sel = list_.GetSelectedIndex(); sel >= 0) {
    if (combo_) combo_->SelectItem(sel, false, false);
    SetNameEditText(list_.Entries()[static_cast<size_t>(sel)].name);
  }
  ApplyTabRule();
}

void CDeviceProfileUI::ApplyTabRule() {
  BindControls();
  const int kind = GetDeviceKind();
  const auto rule = std::find_if(kTabRules.begin(), kTabRules.end(), [kind](const TabRule& r) { return r.kind == kind; });
  if (rule == kTabRules.end()) return;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    if (tabs_[i] && rule->tabs[i] != Tab::Kept) tabs_[i]->SetVisible(rule->tabs[i] == Tab::Shown);
  }
}

void CDeviceProfileUI::SelectTab(int n) {
  BindControls();
  if (std::any_of(tabs_.begin(), tabs_.end(), [](const ui::COptionUI* t) { return t == nullptr; })) return;
  // Option i counts as tab i + 1. For example, n = 3 selects macro_Op_tab, and n = 0 clears all
  // eight.
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->Selected(static_cast<int>(i) + 1 == n, false);
}

int CDeviceProfileUI::GetSelectedIndex() const { return combo_ ? combo_->GetCurSel() : -1; }

// An out-of-range index is ignored. The drop-down and name field change before the list records
// the entry as "profileselect".
void CDeviceProfileUI::SelectProfile(int index, bool notify) {
  if (index < 0 || index >= GetProfileCount()) return;
  if (combo_) combo_->SelectItem(index, false, notify);
  SetNameEditText(list_.Entries()[static_cast<size_t>(index)].name);
  list_.SelectProfile(index);
}

// The drop-down may already show another entry whose switch has not run. This moves the list to it
// so the command acts on what the user sees.
void CDeviceProfileUI::FollowComboSelection() {
  const int shown = GetSelectedIndex();
  if (shown >= 0 && shown != list_.GetSelectedIndex()) list_.SelectProfile(shown);
}

std::string CDeviceProfileUI::GetNameEditText() const { return nameEdit_ ? nameEdit_->GetText().GetData() : ""; }

void CDeviceProfileUI::SetNameEditText(const std::string& text) {
  if (nameEdit_) nameEdit_->SetText(text.c_str());
}

void CDeviceProfileUI::SetMenuVisible(bool visible) {
  if (menu_) menu_->SetVisible(visible);
}

bool CDeviceProfileUI::IsMenuVisible() const { return menu_ && menu_->IsOwnVisible(); }

// The list keeps the selection shown, so only a row is added and the drop-down stays where it is.
bool CDeviceProfileUI::AddProfile() {
  if (!list_.AddProfile()) return false;
  AppendRow(list_.Entries().back().name);
  return true;
}

bool CDeviceProfileUI::DeleteProfile() {
  if (GetSelectedIndex() < 0) return false;
  FollowComboSelection();
  // The index is taken before the delete, because the list moves its selection afterward; the
  // drop-down row to remove has the same index.
  const int sel = list_.GetSelectedIndex();
  if (!list_.DeleteProfile()) return false;
  // The drop-down moves to the entry that took the removed one's place and notifies; the main
  // window's switch then makes it the page's profile.
  if (combo_) combo_->RemoveAt(sel);
  return true;
}

bool CDeviceProfileUI::CopyProfile() {
  if (GetSelectedIndex() < 0) return false;
  FollowComboSelection();
  if (!list_.CopyProfile()) return false;
  AppendRow(list_.Entries().back().name);
  return true;
}

// Import appends without reading the selection, so it does not follow the drop-down.
bool CDeviceProfileUI::ImportProfile(const std::string& path) {
  if (GetSelectedIndex() < 0) return false;
  if (!list_.ImportProfile(path)) return false;
  AppendRow(list_.Entries().back().name);
  return true;
}

bool CDeviceProfileUI::ExportProfile(const std::string& path) {
  if (GetSelectedIndex() < 0) return false;
  FollowComboSelection();
  return list_.ExportProfile(path);
}

bool CDeviceProfileUI::ResetProfile() {
  if (GetSelectedIndex() < 0) return false;
  FollowComboSelection();
  return list_.ResetProfile();
}

// There is no selection check here; the list itself returns 0 when nothing is selected.
int CDeviceProfileUI::RenameProfile(const std::string& name) {
  FollowComboSelection();
  const int sel = list_.GetSelectedIndex();
  const int result = list_.RenameProfile(name);
  if (result != 1) return result;
  if (combo_) {
    // The row is updated in place at the list index captured before the rename.
    if (ui::CControlUI* row = combo_->GetItemAt(sel)) {
      row->SetText(name.c_str());
      row->SetUserData(name.c_str());
    }
    // Invalidating repaints the drop-down, which shows the changed row text.
    combo_->Invalidate();
  }
  SetNameEditText(name);
  return 1;
}

// --- the page's side --------------------------------------------------------------------------

void CDeviceProfileUI::OnNotify(CBrevinUSBDevice& page, ProfileAction action, int index) {
  BindControls();
  switch (action) {
    case ProfileAction::FunctionTab:
      SelectTab(index);
      break;
    case ProfileAction::Add:
      AddProfile();
      break;
    case ProfileAction::Delete:
      DeleteProfile();
      break;
    case ProfileAction::Copy:
      CopyProfile();
      break;
    case ProfileAction::Import:
      ImportWithDialog(page);
      break;
    case ProfileAction::Export:
      ExportWithDialog(page);
      break;
    case ProfileAction::Reset:
      ResetWithConfirmation(page);
      break;
    case ProfileAction::Rename:
      RenameFromEdit(page);
      break;
    case ProfileAction::ToggleMenu:
      SetMenuVisible(!IsMenuVisible());
      break;
  }
}

// SelectProfile passes notify false, so recording the choice does not start another switch. The
// page gets the UUID and its paths before it loads the profile, and the device writes come after
// the view is refreshed.
void CDeviceProfileUI::SwitchPage(CBrevinUSBDevice& page) {
  const int index = GetSelectedIndex();
  if (index < 0) return;
  SelectProfile(index, false);
  page.SetProfileId(GetCurrentUuid());
  page.UpdateProfilePaths();
  page.LoadProfile();
  page.RepairMacroKeys();
  page.RefreshView();
  page.WriteSettings(0, 0, 0, 0, 0);
  // A macro image too large for the device is reported with the count of surplus events.
  ShowMacroResult(page, page.WriteMacros());
  page.WriteKeys(0);
}

void CDeviceProfileUI::ImportWithDialog(CBrevinUSBDevice& page) {
  if (GetSelectedIndex() < 0) return;
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  // A file that is not a profile document is passed over without a message.
  if (const std::optional<std::string> path = window->ChooseFileToOpen(FileKind::Profile)) ImportProfile(*path);
}

void CDeviceProfileUI::ExportWithDialog(CBrevinUSBDevice& page) {
  const int sel = GetSelectedIndex();
  if (sel < 0 || sel >= GetProfileCount()) return;
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  // For example, an entry named "Game" suggests "Game.json".
  const std::string suggested = list_.Entries()[static_cast<size_t>(sel)].name + ".json";
  const std::optional<std::string> path = window->ChooseFileToSave(FileKind::Profile, suggested);
  // An empty path from the save dialog is treated like a cancel.
  if (path && !path->empty()) ExportProfile(*path);
}

void CDeviceProfileUI::ResetWithConfirmation(CBrevinUSBDevice& page) {
  if (GetSelectedIndex() < 0) return;
  // Any answer other than 1 from the confirm/cancel box leaves the profile untouched.
  if (ShowMessageBox(page.GetMainWindow(), "", "message_text_22", MessageDpi(page), true, kMessageBoxConfirmCancel) != 1) {
    return;
  }
  // On a failed reset the page is not reloaded, so what it shows and what was sent stay as they
  // were.
  if (!ResetProfile()) return;
  page.LoadProfile();
  page.RefreshView();
  page.WriteSettings(0, 0, 0, 0, 0);
  // Only the keyboard and the wired mouse keep macros and a key table on the device. The key
  // panel still shows a code of the old profile: it closes before the keys go out.
  const int type = page.GetDeviceType();
  if (type == 1 || type == 2) {
    page.HideKeyPanel();
    ShowMacroResult(page, page.WriteMacros());
    page.WriteKeys(0);
  }
}

void CDeviceProfileUI::RenameFromEdit(CBrevinUSBDevice& page) {
  const std::string name = GetNameEditText();
  // An empty field is caught before the list is touched. A blank but non-empty name comes back as
  // 2 and gets the same message.
  if (name.empty()) {
    ShowTextId(page, "message_text_25");
    return;
  }
  // Results 1 and -1 show nothing here.
  switch (RenameProfile(name)) {
    case 0:
      ShowTextId(page, "message_text_5");
      break;
    case 2:
      ShowTextId(page, "message_text_25");
      break;
    default:
      break;
  }
}

}  // namespace vantor
