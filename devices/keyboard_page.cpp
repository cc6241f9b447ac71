/*
 * The keyboard page drives a KeyboardController over the primary channel: device tables, settings,
 * key tables, macros, custom colours and streamed light frames. It keeps keys_ and system_ as
 * working copies of the document's key list and system stages. TakeDocument and the setters keep
 * those copies and the document in step. The light thread and key events reach the controller only
 * through the atomic threadController_, which Controller() publishes. Ready must read the device
 * tables before the profile loads and the light thread starts. Custom colours load only on
 * entering the custom colour effect, so edits made while it plays are not overwritten.
 */
#include "devices/keyboard_page.h"

#include <algorithm>

#include "app/device_option.h"
#include "controls/device_key_button.h"
#include "devices/mouse_page.h"
#include "keys_lighting/light_panel.h"
#include "keys_lighting/model/key_tables.h"
#include "macros/model/macro_library.h"
#include "profiles/model/json_file.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"

namespace vantor {
namespace {

// The Fn key: it chooses the keyboard's second layer and takes no function of its own.
constexpr int kFnPageKey = 110;
// Function switch states: 1 is the lighting tab and 2 the key tab.
constexpr int kLightingTab = 1;
constexpr int kKeyTab = 2;
// Each repeat delay option adds 250 ms.
constexpr int kRepeatDelayStepMs = 250;

std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// Resource text for an id, in the current language.
std::string Text(const char* id) { return ui::CResourceManager::GetInstance()->GetText(id).GetData(); }

LightSetting SettingOf(const LightState& state) { return LightSetting::FromWords({state.word0, state.word1, state.word2}); }

}  // namespace

// Option 1 gives caption + "500ms" (250 × 2); an out-of-range option shows as 0, giving "250ms".
std::string RepeatDelayLabel(std::string_view caption, int option) {
  option = ShownKeyboardOption(option, CBrevinKeyboardDevice::kRepeatDelayCount);
  return std::string(caption) + std::to_string(kRepeatDelayStepMs * (option + 1)) + "ms";
}

// Any index outside [0, count) shows as the first option: (5, 4) gives 0.
int ShownKeyboardOption(int index, int count) { return index >= 0 && index < count ? index : 0; }

std::optional<LightForm> CBrevinKeyboardDevice::GetLightForm() const { return LightForm::Keyboard; }

// --- Binding. ---

void CBrevinKeyboardDevice::BindDeviceLayout() {
  // The profile, lighting, macro and key panels, then the key buttons wherever the layout puts
  // their container.
  CBrevinUSBDevice::BindLayout();
  // Without a layout there is no picture to bind.
  if (GetLayoutPath().empty()) return;
  BindPictureNamed(kPictureName);
}

void CBrevinKeyboardDevice::SetFunctionSwitch(int state) {
  CBrevinUSBDevice::SetFunctionSwitch(state);
  // The Fn key can be chosen for colouring on the lighting tab, but not for assignment on the key
  // tab; other states leave it as it is.
  CDeviceKeyButtonUI* fn = GetKeyControl(kFnPageKey);
  if (!fn) return;
  if (state == kLightingTab) fn->SetEnabled(true);
  else if (state == kKeyTab) fn->SetEnabled(false);
}

KeyboardController& CBrevinKeyboardDevice::Controller() {
  // The channel is made once per backend; the sequencer follows it.
  if (!controller_ || controllerChannel_ != &PrimaryChannel()) {
    controller_ = std::make_unique<KeyboardController>(PrimaryChannel());
    controllerChannel_ = &PrimaryChannel();
    // Published with release order, so the light thread's acquire load sees a fully built
    // controller.
    threadController_.store(controller_.get(), std::memory_order_release);
  }
  return *controller_;
}

// --- Device forms. ---

void CBrevinKeyboardDevice::OnDeviceReady() {
  // If the device tables cannot be read, no profile loads and the light thread is not started.
  if (!primary_ || !IsChannelOpen()) return;
  KeyboardController& keyboard = Controller();
  if (!keyboard.ReadDeviceTables()) return;
  const KeyboardKeyMaps maps = keyboard.Maps();
  // The device's two key maps become the page's before the profile loads and the view is drawn.
  KeyMapA() = maps.a;
  KeyMapB() = maps.b;
  LoadProfile();
  RefreshView();
  StartLightThread();
  PrefetchMacros();
}

void CBrevinKeyboardDevice::OnDeviceChanged() {
  ClearSynchronisedLighting();
  if (!primary_ || !IsChannelOpen()) return;
  CKeyboardProfiledata& document = GetDocument();
  // The read is given the page's light setting and system_; nullopt leaves page and document
  // unchanged.
  const std::optional<KeyboardSettingsReadBack> read =
      Controller().ReadActiveSettings(SettingOf(GetLightState()), system_);
  if (!read) return;
  SetKeyboardSystemSettings(read->system);
  // Keys held in the effect that is left must not light up in the next one.
  if (read->light.selectItem != GetLightState().Effect()) {
    if (LightAnimator* animator = Animator()) animator->ResetReactiveState();
  }
  const LightWords words = read->light.ToWords();
  // The light state with the document: a changed effect is prepared as any applied one.
  SetLightState(LightState{words[0], words[1], words[2]});
  ApplyLightState();
  document.Save();
  RefreshView();
}

int CBrevinKeyboardDevice::WriteSettings(int profileIndex, int firstByte, int a, int b, int c) {
  (void)a;
  (void)b;
  (void)c;
  if (!primary_) return 1;
  CKeyboardProfiledata& document = GetDocument();
  // firstByte is narrowed to a byte: 300 becomes 44.
  return Controller().WriteSettings(document.GetLightInfo(), document.GetSystemStages(), profileIndex,
                                    static_cast<uint8_t>(firstByte));
}

int CBrevinKeyboardDevice::WriteKeyTable(int profileIndex, const std::vector<KeyAssignment>& keys) {
  // Without the primary device this returns 0, where WriteSettings returns 1.
  if (!primary_) return 0;
  return Controller().WriteKeyTable(profileIndex, keys);
}

// The page's working copy is sent, not the document's list.
int CBrevinKeyboardDevice::WriteKeys(int profileIndex) { return WriteKeyTable(profileIndex, keys_); }

int CBrevinKeyboardDevice::WriteMacros() {
  if (!primary_) return 0;
  // A missing library sends nothing, as an empty one does: the keyboard keeps its macros.
  const auto macros = ReadMacroLibraryEvents(UserDataFolder(), MacroLibraryFileName(GetTypeName()));
  // Returns the controller's result for the macro write.
  return Controller().WriteMacros(macros ? std::span<const std::vector<MacroEvent>>(*macros)
                                         : std::span<const std::vector<MacroEvent>>());
}

void CBrevinKeyboardDevice::RepairMacroKeys() {
  // Macro names are reloaded first so the repair counts the macros the library holds now; the
  // document changes only when something was repaired.
  LoadNameLists();
  if (!RepairMacroAssignments(keys_, MacroNames().size())) return;
  GetDocument().SetKeyList(keys_);
  RefreshKeyInfoList();
}

bool CBrevinKeyboardDevice::PushLightFrame(std::span<const LedColor> frame) {
  // Runs on the light thread, so it uses the published pointer rather than Controller(). It
  // returns false before any controller exists or while the channel is in receiver mode.
  KeyboardController* keyboard = threadController_.load(std::memory_order_acquire);
  if (!keyboard || PrimaryChannel().ReceiverMode()) return false;
  return keyboard->StreamFrame(frame);
}

void CBrevinKeyboardDevice::OnDeviceUsage(uint16_t usage) {
  // A usage that decodes as a key event goes to the animator; any other goes to the common page.
  if (const std::optional<KeyboardKeyUsage> key = DecodeKeyboardKeyUsage(usage)) {
    OnKeyEvent(key->entry, key->state);
    return;
  }
  CBrevinUSBDevice::OnDeviceUsage(usage);
}

void CBrevinKeyboardDevice::OnKeyEvent(int entry, int state) {
  // Keys pressed before the first ready have no page keys yet.
  const KeyboardController* keyboard = threadController_.load(std::memory_order_acquire);
  if (!keyboard) return;
  const std::optional<int> key = keyboard->EntryToPageKey(entry);
  if (!key) return;
  // The animator takes the key without waiting; the light thread draws it with the next frame.
  if (LightAnimator* animator = Animator()) {
    animator->KeyEvent(*key, state);
    WakeLightThread();
  }
}

void CBrevinKeyboardDevice::OnStreamingResumed() {
  // Only the keyboard itself knows this command.
  if (primary_ && IsChannelOpen() && GetDeviceType() == static_cast<int>(DeviceKind::Keyboard)) {
    Controller().StartLighting();
  }
}

// --- Profile. ---

void CBrevinKeyboardDevice::StartFreshDocument() {
  // Members of the previous profile that the next one lacks must not carry over.
  CKeyboardProfiledata fresh;
  fresh.SetLightTableIndex(GetLightTableIndex());
  fresh.SetDeviceIndex(0);
  GetDocument() = fresh;
  UpdateProfilePaths();
}

void CBrevinKeyboardDevice::TakeDocument() {
  CKeyboardProfiledata& document = GetDocument();
  keys_ = document.GetKeyList();
  system_ = document.GetSystemStages();
  // The document's custom colours, not the previous profile's, if it plays effect 8.
  appliedEffect_ = -1;
  ApplyLightState();
}

bool CBrevinKeyboardDevice::LoadProfile() {
  StartFreshDocument();
  // Without a profile the document stays empty, and keys_ and system_ keep their previous values.
  if (GetProfileId().empty()) return false;
  GetDocument().Load(ProfileFilePath());
  TakeDocument();
  return true;
}

void CBrevinKeyboardDevice::ReloadProfile() {
  // The kind's defaults replace the device object; the profile file takes them below.
  const Json::Value device = DefaultDeviceObject();
  // Without a default device object, the profile and page stay as they are.
  if (!device.isObject()) return;
  StartFreshDocument();
  GetDocument().SetDeviceObject(device);
  TakeDocument();
  // Writes only when there is a profile identifier.
  SaveProfile();
  RefreshView();
}

void CBrevinKeyboardDevice::ResetToDefaults() {
  // Slot 0 gets the keys and settings the page holds, even if ReloadProfile left early.
  ReloadProfile();
  WriteKeys(0);
  WriteSettings(0, 0, 0, 0, 0);
}

bool CBrevinKeyboardDevice::ApplyLightState() {
  const bool applied = CDevicePage::ApplyLightState();
  // ApplyToAnimation has stored the state without a light form too.
  if (!applied) {
    const LightWords words = GetDocument().GetLightInfo().ToWords();
    // Without a light form the base returns false, so the light state is taken from the document
    // here. Effect() below then reflects the profile.
    CBrevinUSBDevice::SetLightState(LightState{words[0], words[1], words[2]});
  }
  const int effect = GetLightState().Effect();
  // Only a change into the custom colour effect reloads the stored group. While it keeps playing,
  // the user's edits stay.
  const bool entering = effect == kKeyboardCustomColourEffect && appliedEffect_ != kKeyboardCustomColourEffect;
  appliedEffect_ = effect;
  if (entering) {
    LoadCustomGroup();
    if (CLightControlUI* panel = GetLightPanel()) panel->SelectCustomMode(GetDocument().GetCustomLightGroupIndex());
  }
  return applied;
}

void CBrevinKeyboardDevice::RefreshView() {
  LoadNameLists();
  RefreshKeyInfoList();
  ShowLightPanel();
  if (CLightControlUI* panel = GetLightPanel()) {
    // The drop-downs show what the profile holds, though the light words do not carry them.
    panel->SelectZzccMode(SettingOf(GetLightState()).zzccLedMode);
    panel->SelectCustomMode(GetDocument().GetCustomLightGroupIndex());
  }
  ShowSystemSettings();
}

void CBrevinKeyboardDevice::RefreshLanguageTexts() {
  RefreshKeyInfoList();
  // After a language change the delay label is rebuilt with the new caption, and the test field
  // gets its new prompt.
  SelectRepeatDelay(system_.repeatDelay);
  ResetRepeatTestField();
}

void CBrevinKeyboardDevice::StoreKeyAssignment(int keyIndex, const KeyAssignment& assignment) {
  // The page's copy is edited and written to the document; unlike the template, language texts are
  // not refreshed.
  if (keyIndex < 0 || static_cast<size_t>(keyIndex) >= keys_.size()) return;
  keys_[static_cast<size_t>(keyIndex)] = assignment;
  GetDocument().SetKeyList(keys_);
  RefreshKeyInfoList();
}

void CBrevinKeyboardDevice::RefreshKeyInfoList() {
  std::vector<KeyInfoRow> rows;
  const auto& factory = KeyboardPageKeyFactoryCodes();
  // Rows stop at the smaller of the shown key buttons and the page key table, which the factory
  // codes are indexed by.
  const int count = std::min(GetKeyControlCount(), static_cast<int>(kKeyboardPageKeyCount));
  for (int k = 0; k < count; ++k) {
    const auto key = static_cast<size_t>(k);
    KeyInfoRow row;
    row.name = KeyFunctionText(factory[key], MacroNames(), KeyPage::Keyboard);
    std::string code;
    // A key beyond keys_ gets only its name, with empty function and code.
    if (key < keys_.size()) {
      const KeyAssignment& assignment = keys_[key];
      row.function = KeyFunctionText(assignment.current, MacroNames(), KeyPage::Keyboard);
      code = KeyCodeText(assignment.current);
      // A key that does something else than it did from the factory is marked.
      const std::string byDefault = KeyFunctionText(assignment.defaultCode, MacroNames(), KeyPage::Keyboard);
      if (CDeviceKeyButtonUI* button = GetKeyControl(k)) {
        // The mark is hidden when the current and factory function texts match, ignoring case.
        button->SetKeySetMarkHidden(ui::EqualsNoCase(row.function, byDefault));
      }
    }
    // A tooltip looks like "name\nfunction  (code)".
    row.toolTip = row.name + "\n" + row.function + "  (" + code + ")";
    rows.push_back(std::move(row));
  }
  ShowKeyInfoList(rows);
}

// --- Keyboard settings. ---

void CBrevinKeyboardDevice::SetKeyboardSystemSettings(const KeyboardSystemSettings& settings) {
  system_ = settings;
  GetDocument().SetSystemStages(system_);
}

void CBrevinKeyboardDevice::SelectKeyboardReportRate(int n) {
  n = ShownKeyboardOption(n, kReportRateCount);
  for (int i = 0; i < kReportRateCount; ++i) {
    // Options are named from 0; after clamping, only option n is selected.
    if (auto* option = static_cast<ui::COptionUI*>(FindPageControl(Numbered("polling_rate_option_", i).c_str()))) {
      option->Selected(i == n, false);
    }
  }
}

void CBrevinKeyboardDevice::SelectRepeatDelay(int n) {
  n = ShownKeyboardOption(n, kRepeatDelayCount);
  for (int i = 0; i < kRepeatDelayCount; ++i) {
    if (auto* option = static_cast<ui::COptionUI*>(FindPageControl(Numbered("repeat_delay_check_", i).c_str()))) {
      option->Selected(i == n, false);
    }
  }
  if (ui::CControlUI* label = FindPageControl("repeat_delay_time_label1")) {
    // The label takes the built text itself, e.g. caption + "500ms", not a resource id.
    label->SetResourceText(false);
    label->SetText(RepeatDelayLabel(Text("Repeat_Delay_Time"), n).c_str());
  }
}

void CBrevinKeyboardDevice::ResetRepeatTestField() {
  ui::CControlUI* control = FindPageControl("repeat_input_richedit");
  auto* field = control ? static_cast<ui::CEditUI*>(control->GetInterface("Edit")) : nullptr;
  if (!field) return;
  // The test field is emptied and its prompt shown again.
  field->SetText("");
  field->SetPromptText(Text("Repeat_input_text").c_str());
}

void CBrevinKeyboardDevice::ShowSystemSettings() {
  auto check = [this](const char* name, bool on) {
    if (auto* option = static_cast<ui::COptionUI*>(FindPageControl(name))) option->Selected(on, false);
  };
  check("winlockflag_option", system_.winFlag != 0);
  check("wflag_option", system_.wFlag != 0);
  check("6flag_option", system_.key6Flag != 0);
  if (auto* slider = static_cast<ui::CSliderUI*>(FindPageControl("repeat_rate_slider"))) slider->SetValue(system_.repeat);
  SelectRepeatDelay(system_.repeatDelay);
  ResetRepeatTestField();
  SelectKeyboardReportRate(system_.pollingRate);
}

// The document is saved first; the settings go to slot 0 only when send is set.
void CBrevinKeyboardDevice::StoreSystemSettings(const KeyboardSystemSettings& settings, bool send) {
  SetKeyboardSystemSettings(settings);
  SaveProfile();
  if (send) WriteSettings(0, 0, 0, 0, 0);
}

void CBrevinKeyboardDevice::OnKeyboardNotify(KeyboardAction action, int n, ui::TNotifyUI& msg) {
  if (!msg.pSender) return;
  auto* option = static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option"));
  auto* slider = static_cast<ui::CSliderUI*>(msg.pSender->GetInterface("Slider"));
  const bool selected = option && option->IsSelected();
  // A copy is edited, so system_ changes only through StoreSystemSettings. The three flags are
  // sent at once, while repeat rate and delay are only saved.
  KeyboardSystemSettings settings = system_;
  switch (action) {
    case KeyboardAction::WinLockFlag:
      settings.winFlag = selected ? 1 : 0;
      StoreSystemSettings(settings, true);
      return;
    case KeyboardAction::WFlag:
      settings.wFlag = selected ? 1 : 0;
      StoreSystemSettings(settings, true);
      return;
    case KeyboardAction::SixKeyFlag:
      settings.key6Flag = selected ? 1 : 0;
      StoreSystemSettings(settings, true);
      return;
    case KeyboardAction::RepeatDelay:
      // Kept and shown; the keyboard's block has no place for it.
      if (n < 0 || n >= kRepeatDelayCount || !selected) return;
      SelectRepeatDelay(n);
      settings.repeatDelay = static_cast<uint16_t>(n);
      StoreSystemSettings(settings, false);
      return;
    case KeyboardAction::RepeatRate:
      if (!slider) return;
      // A negative slider value is stored as 0.
      settings.repeat = static_cast<uint16_t>(std::max(0, slider->GetValue()));
      StoreSystemSettings(settings, false);
      return;
    case KeyboardAction::ResetRepeat:
      ResetRepeatTestField();
      return;
  }
}

void CBrevinKeyboardDevice::OnReportRateChosen(int n, ui::TNotifyUI& msg) {
  auto* option = msg.pSender ? static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option")) : nullptr;
  // Only a newly selected option within range is stored and sent.
  if (n < 0 || n >= kReportRateCount || !option || !option->IsSelected()) return;
  SelectKeyboardReportRate(n);
  KeyboardSystemSettings settings = system_;
  settings.pollingRate = static_cast<uint16_t>(n);
  StoreSystemSettings(settings, true);
}

void CBrevinKeyboardDevice::OnPanelNotify(const PanelNotify& notify) {
  if (const auto* keyboard = std::get_if<KeyboardAction>(&notify.action)) {
    OnKeyboardNotify(*keyboard, notify.index, notify.msg);
    return;
  }
  if (const auto* performance = std::get_if<PerformanceAction>(&notify.action)) {
    if (*performance == PerformanceAction::ReportRate) OnReportRateChosen(notify.index, notify.msg);
    return;
  }
  if (const auto* key = std::get_if<KeyAction>(&notify.action); key && *key == KeyAction::PictureKey) {
    // On the lighting tab a key is coloured, on the key tab it is chosen for the key panel.
    if (GetFunctionSwitch() == kLightingTab) {
      SetCustomKeyColor(notify.index);
      return;
    }
  }
  if (const auto* light = std::get_if<LightingAction>(&notify.action); light && *light == LightingAction::PictureSelection) {
    std::vector<int> selected;
    for (int k = 0; k < GetKeyControlCount(); ++k) {
      CDeviceKeyButtonUI* button = GetKeyControl(k);
      // Only buttons that are selected, visible and enabled count. On the key tab the first of
      // them is forwarded as a picture key; on other tabs nothing happens.
      if (button && button->IsSelected() && button->IsVisible() && button->IsEnabled()) selected.push_back(k);
    }
    if (GetFunctionSwitch() == kLightingTab) SetCustomKeyColors(selected);
    else if (GetFunctionSwitch() == kKeyTab && !selected.empty()) {
      PanelNotify chosen{KeyAction::PictureKey, selected.front(), notify.msg};
      CBrevinUSBDevice::OnPanelNotify(chosen);
    }
    return;
  }
  CBrevinUSBDevice::OnPanelNotify(notify);
}

// --- Custom colours. ---

int CBrevinKeyboardDevice::SelectedCustomGroup() const {
  const CLightControlUI* panel = GetLightPanel();
  // -1 when there is no light panel.
  return panel ? panel->GetCustomMode() : -1;
}

std::vector<Rgb>& CBrevinKeyboardDevice::CustomColours() {
  // Resized to the LED count on every access: new entries are value-initialised, and extra entries
  // are dropped.
  customColours_.resize(static_cast<size_t>(GetLedCount()));
  return customColours_;
}

std::vector<CustomLightColor> CBrevinKeyboardDevice::CustomColoursAsRecords() const {
  std::vector<CustomLightColor> records;
  for (size_t i = 0; i < customColours_.size(); ++i) {
    const Rgb& c = customColours_[i];
    // Each record keeps the LED's current brightness.
    records.push_back({c.red, c.green, c.blue, GetLedColor(static_cast<int>(i)).brightness});
  }
  return records;
}

void CBrevinKeyboardDevice::ShowCustomColours() {
  const std::vector<Rgb>& colours = CustomColours();
  for (size_t i = 0; i < colours.size(); ++i) {
    // Only the RGB of each LED is replaced; its brightness stays.
    LedColor c = GetLedColor(static_cast<int>(i));
    c.red = colours[i].red;
    c.green = colours[i].green;
    c.blue = colours[i].blue;
    SetLedColor(static_cast<int>(i), c);
  }
  if (LightAnimator* animator = Animator()) {
    animator->SetLedColours(colours);
    WakeLightThread();
  }
  ShowLightFrame();
}

void CBrevinKeyboardDevice::SelectCustomGroup(int group) {
  // A negative group is ignored.
  if (group < 0) return;
  if (CLightControlUI* panel = GetLightPanel()) panel->SelectCustomMode(group);
  GetDocument().SetCustomLightGroupIndex(group);
}

void CBrevinKeyboardDevice::LoadCustomGroup() {
  CKeyboardProfiledata& document = GetDocument();
  const std::vector<CustomLightColor> records =
      document.GetCustomLightColors(document.GetCustomLightGroupIndex(), GetLedCount());
  std::vector<Rgb>& colours = CustomColours();
  // Stops at the shorter of the stored records and the LED count.
  for (size_t i = 0; i < records.size() && i < colours.size(); ++i) {
    const CustomLightColor& r = records[i];
    colours[i] = {r.red, r.green, r.blue};
    // The stored brightness shows until the effect sets its own.
    SetLedColor(static_cast<int>(i), LedColor{r.red, r.green, r.blue, r.alpha});
  }
  ShowCustomColours();
}

void CBrevinKeyboardDevice::FillCustomColors(bool on) {
  const LightSetting setting = SettingOf(GetLightState());
  // On fills every LED with the setting's colour; off fills them with Rgb{}.
  const Rgb colour = on ? Rgb{setting.red, setting.green, setting.blue} : Rgb{};
  std::vector<Rgb>& colours = CustomColours();
  std::fill(colours.begin(), colours.end(), colour);
  ShowCustomColours();
  const int group = SelectedCustomGroup();
  // Without a selected group the colours are shown but not stored.
  if (group < 0) return;
  GetDocument().SetCustomLightColors(CustomColoursAsRecords(), group);
  SaveProfile();
}

void CBrevinKeyboardDevice::SetCustomKeyColor(int index) { SetCustomKeyColors(std::span<const int>(&index, 1)); }

void CBrevinKeyboardDevice::SetCustomKeyColors(std::span<const int> indexes) {
  // Keys are coloured only while the custom colour effect plays. Out-of-range indexes are skipped,
  // and with none valid nothing changes.
  if (GetLightState().Effect() != kKeyboardCustomColourEffect) return;
  const LightSetting setting = SettingOf(GetLightState());
  std::vector<Rgb>& colours = CustomColours();
  bool coloured = false;
  for (int i : indexes) {
    if (i < 0 || static_cast<size_t>(i) >= colours.size()) continue;
    colours[static_cast<size_t>(i)] = {setting.red, setting.green, setting.blue};
    coloured = true;
  }
  if (!coloured) return;
  ShowCustomColours();
  const int group = SelectedCustomGroup();
  if (group < 0) return;
  // The keyboard gets the colours only from the primary device and outside receiver mode; the
  // document stores them either way.
  if (primary_ && !PrimaryChannel().ReceiverMode()) {
    std::vector<LedColor> leds;
    for (const Rgb& c : colours) leds.push_back({c.red, c.green, c.blue, 0});
    Controller().WriteCustomColours(group, leds);
  }
  GetDocument().SetCustomLightColors(CustomColoursAsRecords(), group);
  SaveProfile();
}

}  // namespace vantor
