/*
 * Keeps the mouse's DPI stages, report rate, pointer options, key table, macros and recoil data in
 * step between the profile document, the page's controls and the mouse, through MouseController. A
 * profile is read into a fresh document, copied into the page's keys_, stages_ and system_, and
 * drawn by RefreshView. A control edit arrives at OnPerformanceNotify, changes those copies,
 * stores them back into the document, saves the profile and, for DPI and report-rate changes,
 * calls WriteSettings, which builds the block from the document. A change notice from the mouse
 * runs the other way: OnDeviceChanged reads the active settings back into the document and
 * redraws. The free functions above the class hold the page rules apart from any control.
 */
#include "devices/mouse_page.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/device_option.h"
#include "base/folders.h"
#include "controls/device_key_button.h"
#include "controls/indexed_name.h"
#include "keys_lighting/model/key_tables.h"
#include "macros/model/macro_library.h"
#include "macros/model/recoil_patterns.h"
#include "macros/recoil_panel.h"
#include "profiles/model/json_file.h"
#include "profiles/profile_panel.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

// The main window's status message: the first parameter is status byte 4.
constexpr uint32_t kStatusMessage = 0x0D01;

// The active stage's slider gets these two images; every other stage gets the next two (see
// ShowDpiStage).
constexpr const char* kActiveSliderBar = "Control/SliderBar_BK3.png";
constexpr const char* kActiveSliderThumb = "Control/SliderBar2_Thumb.png";
constexpr const char* kSliderBar = "Control/SliderBar_BK1.png";
constexpr const char* kSliderThumb = "Control/SliderBar1_Thumb.png";

// Control names are a prefix plus a number: ("DPI_slider_", 2) gives "DPI_slider_2".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// The language text of a resource id.
std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }

template <class T>
T* FindBelowAs(ui::CContainerUI* container, const char* name, const char* interfaceName) {
  // A null result when no control of that name lies below the container.
  ui::CControlUI* control = ui::FindControlBelowByName(container, name);
  return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

}  // namespace

// --- Page rules. ---

int DpiIndexFromTypedDpi(int dpi) {
  // The highest step at or below the typed value: typing never raises the DPI.
  dpi = std::clamp(dpi, kMinTypedDpi, kMaxTypedDpi);
  // Counts up while the next step is still at or below the clamped value, stopping at
  // kDpiIndexMax, so the result is the last step not above it.
  int index = 0;
  while (index < kDpiIndexMax && DpiFromIndex(index + 1) <= dpi) ++index;
  return index;
}

// Leading spaces are skipped because from_chars does not skip them; text that is not a number
// gives 0, which the clamp then raises to kMinTypedDpi.
int DpiIndexFromTypedText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  // Anything after the digits is ignored: "1600 dpi" reads as 1600.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Out of range for an int means far above the limit.
  if (error == std::errc::result_out_of_range) value = text.front() == '-' ? 0 : kMaxTypedDpi;
  else if (error != std::errc()) value = 0;
  (void)end;
  return DpiIndexFromTypedDpi(value);
}

// An index outside 0..kReportRateCount-1 is shown as rate 0.
int ShownReportRate(int index) { return index >= 0 && index < kReportRateCount ? index : 0; }

// The index of the one switched-on entry, or -1 when none or several are on: {false, true, false}
// gives 1, {true, true} gives -1.
int LastStageToLock(std::span<const bool> switchedOn) {
  int last = -1;
  int count = 0;
  for (size_t i = 0; i < switchedOn.size(); ++i) {
    if (!switchedOn[i]) continue;
    ++count;
    last = static_cast<int>(i);
  }
  return count == 1 ? last : -1;
}

// Grows the list with default stages so a write to stage n always lands: a list of 3 asked for
// stage 5 becomes 6 long.
DpiStage& StageAt(std::vector<DpiStage>& stages, size_t n) {
  if (stages.size() <= n) stages.resize(n + 1);
  return stages[n];
}

// A literal name is used as it is; otherwise the parts are joined with "+", text-id parts
// translated first, so "Ctrl" and "C" give "Ctrl+C".
std::string KeyFunctionText(const KeyFunctionCode& code, std::span<const std::string> macroNames, KeyPage page) {
  const KeyFunctionName name = NameOfKeyFunction(code, page, macroNames);
  if (!name.literal.empty()) return name.literal;
  std::string text;
  for (const KeyFunctionName::Part& part : name.parts) {
    if (!text.empty()) text += "+";
    text += part.isTextId ? Text(part.text.c_str()) : part.text;
  }
  return text;
}

std::string KeyCodeText(const KeyFunctionCode& code) {
  char text[20];
  // Three bytes as two-digit hex, e.g. "0x01 0x00 0x04".
  std::snprintf(text, sizeof text, "0x%02X 0x%02X 0x%02X", code.type, code.b1, code.b2);
  return text;
}

const std::array<const char*, kMousePageKeyCount>& MouseKeyNameIds() {
  // Text ids by key control index; RefreshKeyInfoList uses them for the row names.
  static const std::array<const char*, kMousePageKeyCount> ids{
      "mouse_key_left",     "mouse_key_right",   "mouse_key_middle",  "mouse_key_forward", "mouse_key_back",
      "mouse_key_DPI_loop", "mouse_key_DPI_add", "mouse_key_DPI_sub", "keyboard_key_GM",   "mouse_key_M8_key"};
  return ids;
}

// --- Binding. ---

void CBrevinMouseDevice::SetFunctionSwitch(int state) {
  CBrevinUSBDevice::SetFunctionSwitch(state);
  // Leaving the key tab drops the page's unsaved edits: the profile is read again.
  if (state != 2) LoadProfile();
  if (ui::CControlUI* hint = FindPageControl("device_tishi_info")) hint->SetVisible(state == 1 || state == 2 || state == 4);
}

void CBrevinMouseDevice::BindDeviceLayout() {
  CBrevinUSBDevice::BindLayout();
  // Cleared before binding so that a layout without a logo or recoil panel leaves no pointer into
  // an earlier layout.
  logo_ = nullptr;
  shootPanel_ = nullptr;
  if (GetLayoutPath().empty()) return;
  BindRecoilPanel();
  auto* settings = FindBelowAs<ui::CContainerUI>(this, "mouse_device_seting_layout", "Container");
  if (!settings) return;
  // The picture is the first select panel of the settings tabs.
  for (int i = 0; i < settings->GetCount(); ++i) {
    ui::CControlUI* child = settings->GetItemAt(i);
    if (!ui::EqualsNoCase(child->GetClass(), "SelectPanel")) continue;
    auto* panel = static_cast<CSelectPanelUI*>(child->GetInterface("SelectPanel"));
    if (!panel) continue;
    BindPicture(panel);
    for (int k = 0; k < panel->GetCount(); ++k) {
      if (ui::EqualsNoCase(panel->GetItemAt(k)->GetName().GetData(), "logo")) logo_ = panel->GetItemAt(k);
    }
    break;
  }
  ShowSettingsTab(0);
}

void CBrevinMouseDevice::BindRecoilPanel() {
  // The recoil panel is found by interface; its folders are set before StartUp, then the first
  // pattern and bullet are picked.
  shootPanel_ = static_cast<CShootControlUI*>(ui::FindControlBelowByInterface(this, CShootControlUI::kClassName));
  if (!shootPanel_) return;
  shootPanel_->SetWorkingFolder(UserDataFolder());
  shootPanel_->SetFactoryFolder(DefaultDataFolder());
  shootPanel_->StartUp();
  shootPanel_->SelectPattern(0);
  shootPanel_->SelectBullet(0);
}

void CBrevinMouseDevice::ShowSettingsTab(int n) {
  auto* tabs = FindBelowAs<ui::CTabLayoutUI>(this, "mouse_device_seting_layout", "TabLayout");
  if (!tabs) return;
  // A tab number out of range shows tab 0.
  if (n < 0 || n >= tabs->GetCount()) n = 0;
  tabs->SelectItem(n, false);
  auto* options = FindBelowAs<ui::CContainerUI>(this, "mouse_option_layout", "Container");
  if (!options) return;
  // The option whose name carries the tab number is selected and every other option is cleared.
  const std::string wanted = Numbered("mouse_device_seting_option_", n);
  for (int i = 0; i < options->GetCount(); ++i) {
    ui::CControlUI* child = options->GetItemAt(i);
    if (!ui::EqualsNoCase(child->GetClass(), "OptionUI")) continue;
    auto* option = static_cast<ui::COptionUI*>(child->GetInterface("Option"));
    if (option) option->Selected(ui::EqualsNoCase(child->GetName().GetData(), wanted.c_str()), false);
  }
}

MouseController& CBrevinMouseDevice::Controller() {
  // The channel is made once per backend; the sequencer follows it.
  if (!controller_ || controllerChannel_ != &PrimaryChannel()) {
    controller_ = std::make_unique<MouseController>(PrimaryChannel());
    controllerChannel_ = &PrimaryChannel();
  }
  return *controller_;
}

// --- Device forms. ---

void CBrevinMouseDevice::OnDeviceReady() {
  // Without a primary channel, or when the device tables cannot be read, the profile is not loaded
  // and the light thread is not started.
  if (!primary_) return;
  MouseController& mouse = Controller();
  if (!mouse.ReadDeviceTables()) return;
  // The key map is rebuilt from the controller's, entry by entry at the same index.
  KeyMapA().clear();
  const std::vector<uint8_t>& map = mouse.KeyMap();
  for (size_t i = 0; i < map.size(); ++i) KeyMapA()[static_cast<int>(i)] = map[i];
  // The DPI sliders hold a step index (0 to kDpiIndexMax), not a DPI value; DpiFromIndex turns it
  // into DPI.
  for (int n = 0; n < static_cast<int>(kMouseDpiStageCount); ++n) {
    if (auto* slider = static_cast<ui::CSliderUI*>(FindPageControl(Numbered("DPI_slider_", n).c_str()))) {
      slider->SetMinValue(0);
      slider->SetMaxValue(kDpiIndexMax);
    }
  }
  LoadProfile();
  RefreshView();
  StartLightThread();
  PrefetchMacros();
}

void CBrevinMouseDevice::OnDeviceChanged() {
  if (!primary_) return;
  ClearSynchronisedLighting();
  CMouseProfiledata& document = GetDocument();
  // The read-back starts from the document's light info; when it fails nothing in the document
  // changes.
  const std::optional<MouseSettingsReadBack> read = Controller().ReadActiveSettings(document.GetLightInfo());
  if (!read) return;
  document.SetActiveDpiStage(read->activeStage);
  document.SetLightInfo(read->light);
  // The report rate goes into the document as well: the next settings block is built from it
  // and would otherwise set the mouse back to the rate it just left.
  MouseSystemSettings settings = system_;
  settings.reportRate = read->reportRateIndex;
  SetMouseSystemSettings(settings);
  document.Save();
  const LightWords words = read->light.ToWords();
  // The light state takes the read-back words so the animation plays what the mouse now shows.
  SetLightState(LightState{words[0], words[1], words[2]});
  RefreshView();
}

void CBrevinMouseDevice::PollStatus() {
  if (!primary_) return;
  const std::optional<MouseStatus> status = Controller().PollStatus();
  if (!status) return;
  const std::array<uint8_t, 6> record = status->Bytes();
  if (CMpDevicePowerUI* power = GetPowerItem()) power->ShowStatus(record.data(), record.size());
  if (GetMainWindow() != kNoWindow) {
    ui::CPaintManagerUI::GetLoop().Send(GetMainWindow(), kStatusMessage, status->byte4, 0);
  }
}

// firstByte goes through as the block's first byte; a, b and c are ignored. Without a primary
// channel the result is 1.
int CBrevinMouseDevice::WriteSettings(int profileIndex, int firstByte, int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
  if (!primary_) return 1;
  CMouseProfiledata& document = GetDocument();
  // The block is built from the document, not from stages_ or system_, so edits must be stored in
  // the document first.
  const std::vector<DpiStage> stages = document.GetDpiStages();
  const MouseSystemSettings system = document.GetSystemStages();
  return Controller().WriteSettings(document.GetLightInfo(), stages, static_cast<uint8_t>(document.GetActiveDpiStage()),
                                    static_cast<uint8_t>(system.reportRate), profileIndex,
                                    static_cast<uint8_t>(firstByte));
}

int CBrevinMouseDevice::WriteKeyTable(int profileIndex, const std::vector<KeyAssignment>& keys) {
  // 0 without a primary channel, where WriteSettings gives 1.
  if (!primary_) return 0;
  return Controller().WriteKeyTable(profileIndex, keys);
}

// Sends the page's own copy of the key list.
int CBrevinMouseDevice::WriteKeys(int profileIndex) { return WriteKeyTable(profileIndex, keys_); }

int CBrevinMouseDevice::WriteMacros() {
  if (!primary_) return 0;
  // A missing library sends nothing, as an empty one does: the mouse keeps its macros.
  const auto macros = ReadMacroLibraryEvents(UserDataFolder(), MacroLibraryFileName(GetTypeName()));
  return Controller().WriteMacros(macros ? std::span<const std::vector<MacroEvent>>(*macros)
                                         : std::span<const std::vector<MacroEvent>>());
}

int CBrevinMouseDevice::WriteRecoilData() {
  if (!primary_) return 0;
  // The recoil patterns are read from the user data folder each time.
  return Controller().WriteRecoilData(ReadRecoilPatterns(UserDataFolder()));
}

void CBrevinMouseDevice::RepairMacroKeys() {
  // The name lists are loaded first so the repair checks against the current macro count; the keys
  // are stored and redrawn only when it changed something.
  LoadNameLists();
  if (!RepairMacroAssignments(keys_, MacroNames().size())) return;
  GetDocument().SetKeyList(keys_);
  RefreshKeyInfoList();
}

// --- Profile. ---

void CBrevinMouseDevice::StartFreshDocument() {
  // The document keeps the stages of whatever it read before and merges the next file's over
  // them; a profile with fewer stages would then carry the previous profile's extra ones.
  CMouseProfiledata fresh;
  // The fresh document keeps the page's light table index and takes device index 0.
  fresh.SetLightTableIndex(GetLightTableIndex());
  fresh.SetDeviceIndex(0);
  GetDocument() = fresh;
  UpdateProfilePaths();
}

bool CBrevinMouseDevice::LoadProfile() {
  StartFreshDocument();
  CMouseProfiledata& document = GetDocument();
  // The document is fresh in either case; without a profile id the page's keys_, stages_ and
  // system_ keep their previous values.
  if (GetProfileId().empty()) return false;
  document.Load(ProfileFilePath());
  keys_ = document.GetKeyList();
  ApplyLightState();
  stages_ = document.GetDpiStages();
  system_ = document.GetSystemStages();
  return true;
}

void CBrevinMouseDevice::ReloadProfile() {
  // The kind's defaults replace the device object; the profile file takes them below.
  const Json::Value device = DefaultDeviceObject();
  if (!device.isObject()) return;
  // Starts from a fresh document so no stage of the earlier profile survives the defaults.
  StartFreshDocument();
  CMouseProfiledata& document = GetDocument();
  document.SetDeviceObject(device);
  keys_ = document.GetKeyList();
  ApplyLightState();
  stages_ = document.GetDpiStages();
  system_ = document.GetSystemStages();
  SaveProfile();
  RefreshView();
}

void CBrevinMouseDevice::ResetToDefaults() {
  ReloadProfile();
  // Keys, then the settings block, both as profile 0.
  WriteKeys(0);
  WriteSettings(0, 0, 0, 0, 0);
}

void CBrevinMouseDevice::RefreshView() {
  LoadNameLists();
  RefreshKeyInfoList();
  RefreshLogoTooltip();
  const int active = GetDocument().GetActiveDpiStage();
  const size_t shown = std::min(stages_.size(), kMouseDpiStageCount);
  for (size_t i = 0; i < shown; ++i) {
    const int n = static_cast<int>(i);
    // Every listed stage is shown switched on, whatever the profile stored for it.
    SetDpiStageEnabled(n, true);
    ShowDpiStage(n, stages_[i].dpiX);
    if (n == active) {
      if (auto* model = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_model_", n).c_str()))) model->Selected(true, true);
    }
  }
  // Rows the profile has no stage for are shown switched off, so that the last-stage rule
  // counts only the profile's stages.
  for (size_t i = shown; i < kMouseDpiStageCount; ++i) {
    const int n = static_cast<int>(i);
    // The row is disabled and its check cleared, but the check stays usable so the stage can be
    // switched on.
    if (ui::CControlUI* row = FindPageControl(Numbered("DPI_layout_", n).c_str())) row->SetEnabled(false);
    if (auto* check = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_enable_check_", n).c_str()))) {
      check->Selected(false, false);
      check->SetEnabled(true);
    }
  }
  // A profile of a single stage: its check cannot be used either.
  std::array<bool, kMouseDpiStageCount> on{};
  // Read back from the checks after both loops, so the lock sees the rows just set on and off.
  for (size_t i = 0; i < kMouseDpiStageCount; ++i) on[i] = IsDpiStageEnabled(static_cast<int>(i));
  if (const int last = LastStageToLock(on); last >= 0) {
    if (ui::CControlUI* check = FindPageControl(Numbered("DPI_enable_check_", last).c_str())) check->SetEnabled(false);
  }
  ShowPointerOptions();
  SelectReportRate(system_.reportRate);
  ShowLightPanel();
}

void CBrevinMouseDevice::RefreshLanguageTexts() {
  RefreshKeyInfoList();
  RefreshLogoTooltip();
}

// --- DPI panel. ---

void CBrevinMouseDevice::SetDpiStageEnabled(int n, bool on) {
  // Switching a stage on re-enables every locked check; switching one off locks the check of the
  // only stage left on. With stages 0 and 1 on and 1 switched off, check 0 is disabled.
  if (ui::CControlUI* row = FindPageControl(Numbered("DPI_layout_", n).c_str())) row->SetEnabled(on);
  auto* check = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_enable_check_", n).c_str()));
  if (check) check->Selected(on, false);
  std::array<ui::COptionUI*, kMouseDpiStageCount> checks{};
  std::array<bool, kMouseDpiStageCount> selected{};
  for (size_t i = 0; i < kMouseDpiStageCount; ++i) {
    checks[i] = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_enable_check_", static_cast<int>(i)).c_str()));
    selected[i] = checks[i] && checks[i]->IsSelected();
  }
  if (on) {
    for (ui::COptionUI* c : checks) {
      if (c && !c->IsEnabled()) c->SetEnabled(true);
    }
    return;
  }
  // The last stage switched on cannot be switched off.
  if (const int last = LastStageToLock(selected); last >= 0) checks[static_cast<size_t>(last)]->SetEnabled(false);
}

bool CBrevinMouseDevice::IsDpiStageEnabled(int n) const {
  auto* check = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_enable_check_", n).c_str()));
  return check && check->IsSelected();
}

void CBrevinMouseDevice::ShowDpiStage(int n, int index) {
  // The slider's images follow whether this is the document's active stage, so they must be
  // redrawn whenever the active stage moves.
  if (auto* slider = static_cast<ui::CSliderUI*>(FindPageControl(Numbered("DPI_slider_", n).c_str()))) {
    slider->SetValue(index);
    const bool active = n == GetDocument().GetActiveDpiStage();
    const char* thumb = active ? kActiveSliderThumb : kSliderThumb;
    slider->SetForeImage(active ? kActiveSliderBar : kSliderBar);
    slider->SetThumbImage(thumb);
    slider->SetThumbHotImage(thumb);
    slider->SetThumbPushedImage(thumb);
  }
  if (ui::CControlUI* edit = FindPageControl(Numbered("DPI_edit_", n).c_str())) {
    // The edit shows the DPI of the step, not the step index.
    edit->SetText(std::to_string(DpiFromIndex(index)).c_str());
  }
}

int CBrevinMouseDevice::GetDpiSliderIndex(int n) const {
  auto* slider = static_cast<ui::CSliderUI*>(FindPageControl(Numbered("DPI_slider_", n).c_str()));
  // 0 when the slider is missing.
  return slider ? slider->GetValue() : 0;
}

int CBrevinMouseDevice::GetDpiEditValue(int n) const {
  ui::CControlUI* edit = FindPageControl(Numbered("DPI_edit_", n).c_str());
  // The edit's text is parsed as typed DPI and snapped down to a step, so the result is always a
  // step's DPI; a missing edit gives the step of an empty text.
  return DpiFromIndex(DpiIndexFromTypedText(edit ? edit->GetText().GetData() : ""));
}

void CBrevinMouseDevice::SelectActiveDpiStage(int n) {
  for (int i = 0; i < static_cast<int>(kMouseDpiStageCount); ++i) {
    auto* model = static_cast<ui::COptionUI*>(FindPageControl(Numbered("DPI_model_", i).c_str()));
    // The loop stops at the first missing option. A stage number with no option leaves every
    // option cleared and the document's active stage unchanged.
    if (!model) break;
    model->Selected(false, false);
    if (i != n) continue;
    model->Selected(true, false);
    GetDocument().SetActiveDpiStage(n);
    const size_t shown = std::min(stages_.size(), kMouseDpiStageCount);
    // Every shown slider is redrawn so the active images move to the new stage.
    for (size_t s = 0; s < shown; ++s) ShowDpiStage(static_cast<int>(s), stages_[s].dpiX);
  }
}

void CBrevinMouseDevice::SelectReportRate(int index) {
  // An index out of range selects rate 0.
  index = ShownReportRate(index);
  for (int i = 0; i < kReportRateCount; ++i) {
    if (auto* option = static_cast<ui::COptionUI*>(FindPageControl(Numbered("polling_rate_option_", i).c_str()))) {
      option->Selected(i == index, false);
    }
  }
}

void CBrevinMouseDevice::SetDpiStageList(const std::vector<DpiStage>& stages) {
  // The page copy and the document are set together so they stay the same.
  stages_ = stages;
  GetDocument().SetDpiStages(stages_);
}

void CBrevinMouseDevice::SetMouseSystemSettings(const MouseSystemSettings& settings) {
  system_ = settings;
  GetDocument().SetSystemStages(system_);
}

void CBrevinMouseDevice::StoreStagesAndWrite() {
  // Stores the stages, saves, then writes; WriteSettings reads the document, so this order is
  // needed.
  SetDpiStageList(stages_);
  SaveProfile();
  WriteSettings(0, 0, 0, 0, 0);
}

void CBrevinMouseDevice::ShowPointerOptions() {
  auto setSlider = [this](const char* name, int value) {
    if (auto* slider = static_cast<ui::CSliderUI*>(FindPageControl(name))) slider->SetValue(value);
  };
  auto setCheck = [this](const char* name, bool on) {
    if (auto* check = static_cast<ui::COptionUI*>(FindPageControl(name))) check->Selected(on, false);
  };
  // Each control is set only when it exists on the page.
  setSlider("pointer_speed_slider", system_.mouseSpeed);
  setCheck("pointer_precision_check", system_.pointerPrecision != 0);
  setSlider("double_click_slider", system_.doubleClickTime);
  setCheck("scrolls_page_check", system_.scrollPage != 0);
  setSlider("scroll_speed_slider", system_.wheelScrollLines);
}

// --- Notifications of the performance controls. ---

void CBrevinMouseDevice::OnPanelNotify(const PanelNotify& notify) {
  // Performance actions are handled here, recoil actions go to the recoil panel (and SendToDevice
  // also writes the recoil data afterwards), and anything else goes to the base.
  if (const auto* performance = std::get_if<PerformanceAction>(&notify.action)) {
    OnPerformanceNotify(*performance, notify.index, notify.msg);
  } else if (const auto* recoil = std::get_if<RecoilAction>(&notify.action)) {
    if (shootPanel_) shootPanel_->OnNotify(*this, *recoil, notify.index, notify.msg);
    if (*recoil == RecoilAction::SendToDevice) WriteRecoilData();
  } else {
    CBrevinUSBDevice::OnPanelNotify(notify);
  }
}

void CBrevinMouseDevice::OnPerformanceNotify(PerformanceAction action, int n, ui::TNotifyUI& msg) {
  if (!msg.pSender) return;
  auto* option = static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option"));
  auto* slider = static_cast<ui::CSliderUI*>(msg.pSender->GetInterface("Slider"));
  // A sender that is not an option counts as not selected.
  const bool selected = option && option->IsSelected();
  const bool stageN = n >= 0 && n < static_cast<int>(kMouseDpiStageCount);
  // Clamped so a negative n cannot become a huge size_t; each case that uses it checks stageN
  // first.
  const auto stage = static_cast<size_t>(std::max(n, 0));
  // A copy that each case changes and then stores through SetMouseSystemSettings.
  MouseSystemSettings settings = system_;

  switch (action) {
    case PerformanceAction::StageEnabled:
      if (!stageN) return;
      SetDpiStageEnabled(n, selected);
      // The stage's stored flag follows the check, though RefreshView later shows every listed
      // stage on.
      StageAt(stages_, stage).stageActive = selected ? 1 : 0;
      StoreStagesAndWrite();
      return;
    case PerformanceAction::ActiveStage:
      // Only a selection acts; the deselection of the previous option is ignored.
      if (!stageN || !selected) return;
      SelectActiveDpiStage(n);
      WriteSettings(0, 0, 0, 0, 0);
      return;
    case PerformanceAction::ReportRate:
      if (n < 0 || n >= kReportRateCount || !selected) return;
      SelectReportRate(n);
      settings.reportRate = static_cast<uint16_t>(n);
      SetMouseSystemSettings(settings);
      SaveProfile();
      WriteSettings(0, 0, 0, 0, 0);
      return;
    // Saved in the profile only; no settings block is sent.
    case PerformanceAction::PointerPrecision:
      settings.pointerPrecision = selected ? 1 : 0;
      SetMouseSystemSettings(settings);
      SaveProfile();
      return;
    case PerformanceAction::ScrollsPage:
      settings.scrollPage = selected ? 1 : 0;
      if (auto* lines = static_cast<ui::CSliderUI*>(FindPageControl("scroll_speed_slider"))) {
        // The lines count is taken from the current slider so it is kept alongside the page-scroll
        // choice.
        settings.wheelScrollLines = static_cast<uint16_t>(lines->GetValue());
      }
      SetMouseSystemSettings(settings);
      ShowPointerOptions();
      SaveProfile();
      return;
    case PerformanceAction::DpiSliderMoving:
      // While dragging only the display changes; the stage is stored and sent when the drag ends.
      if (stageN && slider) ShowDpiStage(n, slider->GetValue());
      return;
    case PerformanceAction::DpiSlider:
      if (!stageN || !slider) return;
      ShowDpiStage(n, slider->GetValue());
      StageAt(stages_, stage).dpiX = static_cast<uint16_t>(slider->GetValue());
      StoreStagesAndWrite();
      return;
    case PerformanceAction::PointerSpeed:
    case PerformanceAction::ScrollSpeed:
    case PerformanceAction::DoubleClickTime:
      if (!slider) return;
      if (action == PerformanceAction::PointerSpeed) {
        settings.mouseSpeed = static_cast<uint16_t>(slider->GetValue());
      } else if (action == PerformanceAction::ScrollSpeed) {
        // Lines per notch and page scrolling exclude each other.
        settings.wheelScrollLines = static_cast<uint16_t>(slider->GetValue());
        settings.scrollPage = 0;
      } else {
        settings.doubleClickTime = static_cast<uint16_t>(slider->GetValue());
      }
      SetMouseSystemSettings(settings);
      ShowPointerOptions();
      SaveProfile();
      return;
    case PerformanceAction::DpiTyped: {
      if (!stageN) return;
      // The typed text is snapped down to a step index before it is stored, so the edit then shows
      // the step's DPI.
      const int index = DpiIndexFromTypedText(msg.pSender->GetText().GetData());
      ShowDpiStage(n, index);
      StageAt(stages_, stage).dpiX = static_cast<uint16_t>(index);
      StoreStagesAndWrite();
      return;
    }
  }
}

// --- Key information. ---

void CBrevinMouseDevice::StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) {
  // An index outside the key list is ignored.
  if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= keys_.size()) return;
  keys_[static_cast<size_t>(keyIndex)] = assignment;
  GetDocument().SetKeyList(keys_);
  RefreshKeyInfoList();
}

void CBrevinMouseDevice::RefreshKeyInfoList() {
  std::vector<KeyInfoRow> rows;
  for (int k = 0; k < GetKeyControlCount(); ++k) {
    // Key controls beyond the name table get an empty text id.
    const char* nameId = static_cast<size_t>(k) < kMousePageKeyCount ? MouseKeyNameIds()[static_cast<size_t>(k)] : "";
    KeyInfoRow row;
    row.name = Text(nameId);
    std::string code;
    if (static_cast<size_t>(k) < keys_.size()) {
      const KeyFunctionCode& current = keys_[static_cast<size_t>(k)].current;
      row.function = KeyFunctionText(current, MacroNames());
      code = KeyCodeText(current);
    }
    // The tooltip is the name, a new line, then the function and its three code bytes in brackets;
    // a key without an assignment gets an empty function and "()".
    row.toolTip = row.name + "\n" + row.function + "  (" + code + ")";
    rows.push_back(std::move(row));
  }
  ShowKeyInfoList(rows);
}

void CBrevinMouseDevice::RefreshLogoTooltip() {
  // Without a logo control there is nothing to label.
  if (!logo_) return;
  // Named by the numbering the light thread plays it by.
  const EffectName name = NameOfEffect(LightNames(), GetLightTableIndex(), GetLightState().Effect());
  const std::string effectName = name.isTextId ? Text(name.text.c_str()) : name.text;
  logo_->SetToolTip(("Logo\n" + Text("Light_Set") + "\n" + Text("Overall_Light_Set") + " " + effectName).c_str());
}

}  // namespace vantor
