#pragma once
// The mouse's page: DPI stages, report rate and pointer options over the mouse profile, and
// everything the page says to the mouse (through MouseController). The rules that need no
// controls are free functions below so they can be checked on their own.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "devices/device_pages.h"
#include "devices/protocol/mouse_controller.h"
#include "keys_lighting/model/key_tables.h"

namespace vantor {

// --- Page rules, without controls. ---

inline constexpr int kMinTypedDpi = 200;
inline constexpr int kMaxTypedDpi = 10000;
inline constexpr int kReportRateCount = 5;

// The slider index for a DPI typed into an edit: the text's number (0 when it is none) limited
// to 200-10000, then rounded down onto the index steps (9999 -> 72, which shows 9800).
int DpiIndexFromTypedText(std::string_view text);
int DpiIndexFromTypedDpi(int dpi);
// The report rate option shown for a stored index: indexes outside 0-4 show option 0.
int ShownReportRate(int index);
// After a stage was switched off: the one stage still switched on, whose check must then be
// locked, or -1 when more (or none) remain.
int LastStageToLock(std::span<const bool> switchedOn);
// Stage n of the list, the list grown with empty stages when it is shorter.
DpiStage& StageAt(std::vector<DpiStage>& stages, size_t n);
// The name a key's function is shown by on a page's key list (its parts in the current language,
// joined with "+").
std::string KeyFunctionText(const KeyFunctionCode& code, std::span<const std::string> macroNames,
                            KeyPage page = KeyPage::Mouse);
// A key function's three bytes in hex ("0x10 0x01 0x00"), shown beside its name in tool tips.
std::string KeyCodeText(const KeyFunctionCode& code);
// The language ids of the ten page keys' names.
const std::array<const char*, kMousePageKeyCount>& MouseKeyNameIds();

class CShootControlUI;

class CBrevinMouseDevice : public CDevicePage<CMouseProfiledata, kMousePageClass> {
 public:
  // The mouse answers to the base page's class name.
  ~CBrevinMouseDevice() override { StopThreads(); }
  const char* GetClass() const override { return "BrevinUSBDevice"; }
  void SetFunctionSwitch(int state) override;
  std::optional<LightForm> GetLightForm() const override { return LightForm::Mouse; }

  // --- Device forms. ---
  void OnDeviceReady() override;
  void OnDeviceChanged() override;
  void PollStatus() override;
  int WriteSettings(int profileIndex, int firstByte, int a, int b, int c) override;
  int WriteKeyTable(int profileIndex, const std::vector<KeyAssignment>& keys) override;
  int WriteKeys(int profileIndex) override;
  int WriteMacros() override;
  int WriteRecoilData();
  void RepairMacroKeys() override;

  // --- Profile. ---
  bool LoadProfile() override;
  void ReloadProfile() override;
  // The defaults, then the key table and the settings block to the mouse.
  void ResetToDefaults() override;
  void RefreshView() override;
  void RefreshLanguageTexts() override;

  void OnPanelNotify(const PanelNotify& notify) override;

  // --- The DPI panel, report rate and pointer options (each does nothing without its control). ---
  void SetDpiStageEnabled(int n, bool on);
  bool IsDpiStageEnabled(int n) const;
  void ShowDpiStage(int n, int index);
  int GetDpiSliderIndex(int n) const;
  int GetDpiEditValue(int n) const;
  void SelectActiveDpiStage(int n);
  void SelectReportRate(int index);
  const std::vector<DpiStage>& GetDpiStageList() const { return stages_; }
  void SetDpiStageList(const std::vector<DpiStage>& stages);
  const MouseSystemSettings& GetMouseSystemSettings() const { return system_; }
  void SetMouseSystemSettings(const MouseSystemSettings& settings);
  const std::vector<KeyAssignment>& GetKeyList() const { return keys_; }
  // The key assignment panel edits the page's key list, which the key table is written from.
  std::vector<KeyAssignment> GetKeyAssignments() override { return keys_; }
  void StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) override;
  void ShowSettingsTab(int n);
  // The recoil panel, found while binding; null when the layout has none.
  CShootControlUI* GetShootPanel() const { return shootPanel_; }

  // The sequencer over the primary channel (its tables survive between calls).
  MouseController& Controller();

 protected:
  void BindDeviceLayout() override;

 private:
  void StartFreshDocument();
  // Gives the recoil panel its folders, lets it restore unreadable patterns and shows pattern 1,
  // bullet 1.
  void BindRecoilPanel();
  // n: the stage or report rate option the action names.
  void OnPerformanceNotify(PerformanceAction action, int n, ui::TNotifyUI& msg);
  void ShowPointerOptions();
  void RefreshKeyInfoList();
  void RefreshLogoTooltip();
  // The document takes the page's list and settings; the file follows; the mouse gets the block.
  void StoreStagesAndWrite();

  std::unique_ptr<MouseController> controller_;
  const ReportChannel* controllerChannel_ = nullptr;
  std::vector<KeyAssignment> keys_;
  std::vector<DpiStage> stages_;
  MouseSystemSettings system_;
  ui::CControlUI* logo_ = nullptr;
  CShootControlUI* shootPanel_ = nullptr;
};

}  // namespace vantor
