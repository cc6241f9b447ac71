#pragma once
// The profile panel of a device page: the drop-down of the kind's profiles, the name field and
// the menu of less used commands, and the row of function tab options. The list and its files
// are ProfileList's; the panel keeps the drop-down in step with it (a drop-down index is a list
// index) and carries out the buttons the main window routes to the page, asking the page to
// load and send a profile when the one it shows changes.

#include <array>
#include <optional>
#include <string>

#include "devices/panel_notify.h"
#include "profiles/model/profile_list.h"
#include "ui/ui_container.h"

namespace vantor {

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
}  // namespace ui

class CBrevinUSBDevice;

// The function tab options, numbered from 1 in the order the page's function switch counts them.
inline constexpr std::array<const char*, 8> kFunctionTabNames{
    "deng_Op_tab",   "key_Op_tab",        "macro_Op_tab", "system_Op_tab",
    "cursor_Op_tab", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab"};

// A message box's text: a text id of the language table, or a text ready to show.
struct PanelMessage {
  std::string text;
  bool isTextId = true;
};
// What the user is told after the page's macro write: result -1 (failed) names
// "message_text_7"; a positive result means nothing was sent because the image holds that many
// events more than the device's memory, and fills the count into "message_text_16"; 0 says
// nothing.
std::optional<PanelMessage> MacroWriteMessage(int result);

class CDeviceProfileUI : public ui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "DeviceProfile";
  static constexpr int kRowHeight = 30;

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;

  // --- Set up by the page, in this order. ---
  // 1 keyboard, 2 mouse (6 behind a receiver), 3 mouse pad, 4 and 5 other pads, 7 headset.
  void SetDeviceKind(int deviceType);
  int GetDeviceKind() const { return list_.GetDeviceKind(); }
  void SetPaths(const std::string& folder, const std::string& defaultDocumentPath);
  // Reads the list (making it on first use), fills the drop-down, selects the stored entry
  // without notifying and applies the tab rule.
  void InitList();
  // Shows and hides the tab options the kind has; kinds without a rule keep the layout's.
  void ApplyTabRule();
  // Selects tab option n (1-8) and clears the others, without notifying; any other n clears
  // all. Nothing happens unless all eight options are there.
  void SelectTab(int n);

  std::string GetCurrentUuid() const { return list_.GetCurrentUuid(); }
  // The drop-down's selection; -1 when there is none or no drop-down.
  int GetSelectedIndex() const;
  void SelectProfile(int index, bool notify);
  int GetProfileCount() const { return static_cast<int>(list_.Entries().size()); }
  const ProfileList& List() const { return list_; }

  std::string GetNameEditText() const;
  void SetNameEditText(const std::string& text);
  void SetMenuVisible(bool visible);
  bool IsMenuVisible() const;

  // --- Commands; each reports whether it was carried out. ---
  bool AddProfile();
  bool DeleteProfile();
  bool CopyProfile();
  bool ResetProfile();
  bool ImportProfile(const std::string& path);
  bool ExportProfile(const std::string& path);
  // 1 renamed, 0 the name is another entry's, 2 the name is blank, -1 not written.
  int RenameProfile(const std::string& name);

  // --- The page's side. ---
  // One of the panel's buttons or tab options, routed by the main window; page is the page the
  // panel belongs to, index the tab's number for FunctionTab.
  void OnNotify(CBrevinUSBDevice& page, ProfileAction action, int index);
  // The drop-down's choice of a moment ago becomes the page's profile: recorded, loaded, shown
  // and sent to the device.
  void SwitchPage(CBrevinUSBDevice& page);

 private:
  void BindControls();
  ui::CControlUI* FindDescendant(const char* name) const;
  void AppendRow(const std::string& name);
  // Commands act on the entry the drop-down shows, also while its switch is still pending.
  void FollowComboSelection();
  void ImportWithDialog(CBrevinUSBDevice& page);
  void ExportWithDialog(CBrevinUSBDevice& page);
  void ResetWithConfirmation(CBrevinUSBDevice& page);
  void RenameFromEdit(CBrevinUSBDevice& page);

  ProfileList list_;
  bool bound_ = false;
  ui::CComboUI* combo_ = nullptr;
  ui::CEditUI* nameEdit_ = nullptr;
  ui::CControlUI* menu_ = nullptr;
  std::array<ui::COptionUI*, kFunctionTabNames.size()> tabs_{};
};

}  // namespace vantor
