#pragma once
// The macro editor of the keyboard and mouse pages: the page's macro library as a list on one
// side, the chosen macro's events as rows on the other, with the commands that record, insert,
// reorder, retime, save, import and export them. The rules are the model's (MacroLibrary for the
// files, MacroActionList for the rows); the panel mirrors every change into its controls, asks
// the page for what concerns keys and the device, and asks the main window for file dialogs and
// for the input hooks while it records.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/message_loop.h"
#include "devices/panel_notify.h"
#include "macros/model/macro_actions.h"
#include "macros/model/macro_capture.h"
#include "macros/model/macro_library.h"
#include "ui/ui_container.h"

namespace vantor {

namespace ui {
class CEditUI;
class CListUI;
class COptionUI;
}  // namespace ui

class CBrevinUSBDevice;

class CMacroControlUI : public ui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "MacroControl";
  static constexpr int kRowHeight = 30;
  static constexpr int kDelayFieldHeight = 25;
  static constexpr int kDelayFieldChars = 6;
  static constexpr uint32_t kDelayFieldColour = 0xFF444444;
  // After a captured row the list scrolls to the selection once the layout has caught up.
  static constexpr uintptr_t kScrollTimer = 4101;
  static constexpr unsigned kScrollDelayMs = 50;

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;
  // The controls are looked up once, when the layout has built the panel.
  void DoInit() override;
  void DoEvent(ui::TEventUI& event) override;

  // --- Set up by the page, in this order. ---
  // The page's user data folder, which holds the library and the macro files.
  void SetFolder(const std::string& folder);
  // Reads the library into the macro list, nothing selected, and keeps the names as loaded.
  void LoadLibrary();
  // The names as loaded: the key assignment panel fills its macro choices from them once.
  const std::vector<std::string>& NamesAtLoad() const { return namesAtLoad_; }

  const MacroLibrary& Library() const { return library_; }
  const MacroActionList& Actions() const { return actions_; }
  // The macro list's selection; -1 for none.
  int SelectedMacro() const;

  // --- Routed by the page. ---
  void OnNotify(CBrevinUSBDevice& page, MacroAction action, int index);
  // An item of the row menu (a recording into the selected row's place, or a mouse action).
  void OnMenuCommand(CBrevinUSBDevice& page, const std::string& item);
  // A hook message the main window handed on; only recording modes' messages concern the editor.
  void OnHookMessage(uint32_t message, WParam wParam, LParam lParam);

  // --- Recording. ---
  // Starts a recording in mode: the main window installs the hooks and locks the rest of the
  // window; the editor locks its lists. Nothing when the hooks cannot be installed (the main
  // window says why) or a recording runs.
  void StartRecording(CBrevinUSBDevice& page, CaptureMode mode, CaptureDelayMode delayMode);
  // Ends the recording, whatever its mode, and saves.
  void StopRecording(CBrevinUSBDevice& page);
  bool IsRecording() const { return recording_.has_value(); }
  std::optional<CaptureMode> RecordingMode() const { return recording_; }
  // The delay mode and constant delay the recording started with.
  CaptureDelayMode DelayMode() const { return captureClock_.DelayMode(); }
  uint16_t ConstantDelay() const { return captureClock_.ConstantDelay(); }

  // One captured event for the list, placed by mode's rules (MacroActionList::PlaceCaptured).
  // nextDelay gives the gap before this event and is asked once, only when a row is added.
  void OnCapturedEvent(CaptureMode mode, const MacroEvent& event, const std::function<uint16_t()>& nextDelay);

 private:
  void Bind();
  ui::CControlUI* Find(const char* name) const;
  ui::CEditUI* FindEdit(const char* name) const;
  void ApplyNamedStyle(ui::CControlUI* control, std::string_view style) const;

  // Macro list.
  void AppendMacroRow(const MacroEntry& entry);
  // Selects row index of the macro list without notifying and shows it.
  void SelectMacro(int index);
  std::string SelectedIdentifier() const;

  // Action list: the controls mirror actions_.
  ui::CControlUI* MakeActionRow(size_t index) const;
  void InsertActionRow(size_t index);
  void RebuildActionRow(size_t index);
  void ShowDelay(size_t index);
  void RemoveAllActionRows();
  // The list's selection as the model has it (with focus when asked).
  void ShowSelection(bool takeFocus = false);
  // What the user changed in the controls (the selected row, typed delays) goes to the model.
  void TakeUserEdits();

  // Commands.
  void ShowSelectedMacro();
  void Save();
  void AddMacro(CBrevinUSBDevice& page);
  void RenameMacro(CBrevinUSBDevice& page);
  void DeleteMacro(CBrevinUSBDevice& page);
  void ImportMacro(CBrevinUSBDevice& page);
  void ExportMacro(CBrevinUSBDevice& page);
  // A new macro (added or imported) joins the list, is selected and shown, and the key panel and
  // the page learn its name.
  void TakeNewMacro(CBrevinUSBDevice& page, const std::string& name);
  void MoveRow(MacroAction action);
  void InsertPointerMove(int direction);
  void InsertMouseActions(const std::string& item);
  void OpenRowMenu();
  // Locks (false) or frees the lists and the edit rows while recording.
  void SetEditable(bool editable);
  CaptureDelayMode RecordDelayMode() const;
  // Ends the recording of the page this panel sits on (the row limit was reached).
  void StopOwnRecording();

  MacroLibrary library_;
  MacroActionList actions_;
  std::vector<std::string> namesAtLoad_;
  std::optional<CaptureMode> recording_;
  // The delays of recorded rows; the held-key and button memories are the process's.
  CaptureClock captureClock_;
  bool bound_ = false;

  ui::CListUI* macroList_ = nullptr;
  ui::CContainerUI* nameTab_ = nullptr;
  ui::CEditUI* nameEdit_ = nullptr;
  ui::CControlUI* actionLayout_ = nullptr;
  ui::CListUI* actionList_ = nullptr;
  ui::CControlUI* actionEditRow_ = nullptr;
  ui::CControlUI* delayEditRow_ = nullptr;
  ui::CControlUI* startButton_ = nullptr;
  ui::CControlUI* stopButton_ = nullptr;
  ui::COptionUI* constantCheck_ = nullptr;
  ui::CEditUI* constantEdit_ = nullptr;
  // Distances of the pointer moves, left, right, up, down.
  std::array<ui::CEditUI*, 4> moveEdits_{};
};

}  // namespace vantor
