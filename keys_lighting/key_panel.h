#pragma once
// The key assignment panel of a device page: shows the function of the key chosen on the
// device picture in a category drop-down and one tab per category, and hands the function the
// user gives it back to the page, which keeps the profile's key list. The mapping between codes
// and control states is keys_lighting/model/key_assignment_form; the panel moves its values in
// and out of the controls and carries out the notifications the main window routes to it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "devices/panel_notify.h"
#include "keys_lighting/model/key_assignment_form.h"
#include "profiles/model/profile_records.h"
#include "ui/ui_container.h"

namespace vantor {

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
}  // namespace ui

class CBrevinUSBDevice;

class CKeySetControlUI : public ui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "KeySetControl";
  static constexpr int kMacroRowHeight = 30;

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;

  // --- Set up by the page. ---
  // Finds the controls by name and fills the table drop-downs from the code tables.
  void InitPanel();
  // 1 keyboard: the DPI and recoil categories are not offered.
  void SetPanelDeviceKind(int kind);
  int GetPanelDeviceKind() const { return deviceKind_; }
  void SetMacroNames(const std::vector<std::string>& names);
  void AddMacroName(const std::string& name);
  void RemoveMacroAt(int index);
  void RenameMacroAt(int index, const std::string& name);
  // Fills the macro drop-down again only when its names differ from names.
  void SyncMacroNames(const std::vector<std::string>& names);
  std::vector<std::string> GetMacroNames() const;

  // --- The edited key. ---
  void SetKeyAssignment(const KeyAssignment& assignment);
  const KeyAssignment& GetStoredAssignment() const { return assignment_; }
  void ShowDefaultCode() { ShowCode(assignment_.defaultCode); }
  void ShowCurrentCode() { ShowCode(assignment_.current); }
  void SetCurrentCode(const KeyFunctionCode& code) { assignment_.current = code; }
  // Decoder: all controls from a code.
  void ShowCode(const KeyFunctionCode& code);
  // Encoder: the current code from the controls, stored and returned with the default.
  KeyAssignment GetKeyAssignment();
  // The category of the selected function entry; -1 without one.
  int GetSelectedCategory() const;

  // 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win; -1 unselects all.
  void SetModifierOption(int n);
  int GetModifierOption() const;
  // Shows the language text of id in the key field ("" clears it).
  void SetKeyText(const std::string& id);
  std::string GetKeyText() const;
  void SetButtonsEnabled(bool enabled);

  // --- Routed by the page. ---
  // index: the picture key's number for PictureKey.
  void OnNotify(CBrevinUSBDevice& page, KeyAction action, int index);
  // A key captured by the input hook while the key field has the focus.
  void OnHookMessage(uint32_t message, WParam wParam, LParam lParam);

 private:
  ui::CControlUI* FindDescendant(const char* name) const;
  ui::CComboUI* FindCombo(const char* name) const;
  ui::CEditUI* FindEdit(const char* name) const;
  void FillTableCombos();
  void RefreshCombinationTexts();
  void AppendMacroRow(const std::string& name);
  void SelectSilently(ui::CComboUI* combo, int index);
  void SetNumber(ui::CEditUI* edit, int value);
  int ReadNumber(const ui::CEditUI* edit) const;
  void ShowMacroCountArea(bool shown);
  KeyFormState ReadForm() const;
  // Apply: the encoded assignment becomes the page's entry for its selected key.
  void Apply(CBrevinUSBDevice& page);
  void WriteToDevice(CBrevinUSBDevice& page);
  void OnPictureKey(CBrevinUSBDevice& page, int keyIndex);

  KeyAssignment assignment_;
  int deviceKind_ = 0;
  bool bound_ = false;

  ui::CControlUI* layout_ = nullptr;
  ui::CComboUI* function_ = nullptr;
  ui::CTabLayoutUI* tabs_ = nullptr;
  ui::CComboUI* mouseKey_ = nullptr;
  ui::CComboUI* swing_ = nullptr;
  ui::CEditUI* swingCount_ = nullptr;
  ui::CEditUI* swingDelay_ = nullptr;
  ui::CEditUI* swingSpeed_ = nullptr;
  ui::CComboUI* wheel_ = nullptr;
  ui::CEditUI* wheelCount_ = nullptr;
  ui::CEditUI* wheelDelay_ = nullptr;
  ui::CEditUI* wheelSpeed_ = nullptr;
  ui::CComboUI* dpi_ = nullptr;
  ui::CEditUI* fireInterval_ = nullptr;
  ui::CEditUI* fireCount_ = nullptr;
  ui::CEditUI* keyText_ = nullptr;
  std::array<ui::COptionUI*, kModifierOptionCount> modifiers_{};
  ui::CControlUI* textTest_ = nullptr;
  ui::CComboUI* media_ = nullptr;
  ui::CComboUI* system_ = nullptr;
  ui::CComboUI* macro_ = nullptr;
  ui::CComboUI* macroRepeat_ = nullptr;
  ui::CControlUI* macroCycleLayout_ = nullptr;
  ui::CEditUI* macroCycle_ = nullptr;
  ui::CComboUI* recoil_ = nullptr;
  ui::CComboUI* combination_ = nullptr;
  std::array<ui::CControlUI*, 3> changeButtons_{};  // apply, cancel, write to device
};

}  // namespace vantor
