/*
 * The headset page's two sound panels tie named layout controls to a HeadsetAudio. Bind keeps the
 * audio, finds the controls once and draws the whole panel from the audio's state. After that,
 * OnNotify hands each user action to the audio and redraws only the parts that action can change.
 * The equaliser panel then shows again whether its setting reaches the headset. A control the
 * layout lacks stays null and is skipped wherever it is used.
 */
#include "devices/headset_panels.h"

#include <string>

#include "ui/ui_combo.h"
#include "ui/ui_container.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_slider.h"

namespace vantor {

namespace {

// Fixed height of each row that ShowUserPresets adds to the user preset combo.
constexpr int kUserPresetRowHeight = 30;

// Looks the control up by name below the panel and casts what its GetInterface returns for
// interfaceName; null when no control has that name.
template <class T>
T* Find(const ui::CContainerUI* panel, const std::string& name, const char* interfaceName) {
  ui::CControlUI* control = ui::FindControlBelowByName(panel, name);
  return control ? static_cast<T*>(control->GetInterface(interfaceName)) : nullptr;
}

void Select(ui::COptionUI* option, bool selected) {
  if (option) option->Selected(selected, false);
}

void SetSlider(ui::CSliderUI* slider, int value) {
  if (slider) slider->SetValue(value);
}

// True only when the sender answers as an option and is now selected. This lets a group's
// deselection notifications be dropped.
bool SenderSelected(const ui::TNotifyUI& msg) {
  auto* option = msg.pSender ? static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option")) : nullptr;
  return option && option->IsSelected();
}

}  // namespace

// ---- Equaliser and microphone ----

void CVoice6533ControlUI::Bind(HeadsetAudio& audio) {
  // Set before RefreshView, which does nothing while audio_ is null; a later Bind to another audio
  // redraws without searching the controls again.
  audio_ = &audio;
  BindControls();
  RefreshView();
}

void CVoice6533ControlUI::BindControls() {
  if (bound_) return;
  bound_ = true;
  // Preset options are numbered from 1, so "6533_eq_option_1" goes into presets_[0].
  for (int n = 1; n <= kUserEqPreset; ++n) {
    presets_[static_cast<size_t>(n - 1)] = Find<ui::COptionUI>(this, "6533_eq_option_" + std::to_string(n), "Option");
  }
  for (int i = 0; i < kEqBandCount; ++i) {
    ui::CSliderUI* slider = Find<ui::CSliderUI>(this, "6533_eq_hz_slider_" + std::to_string(i), "Slider");
    if (slider) {
      // Each band slider gets its range once, at binding.
      slider->SetMinValue(kEqBandMin);
      slider->SetMaxValue(kEqBandMax);
    }
    bands_[static_cast<size_t>(i)] = slider;
  }
  userArea_ = ui::FindControlBelowByName(this, "custom_eq_option_layout");
  combo_ = Find<ui::CComboUI>(this, "custom_eq_name_combo", "Combo");
  nameEdit_ = Find<ui::CEditUI>(this, "custom_eq_name_edit", "Edit");
  micOption_ = Find<ui::COptionUI>(this, "6533_MicIn_option", "Option");
  micSlider_ = Find<ui::CSliderUI>(this, "6533_MicIn_slider", "Slider");
  monitorOption_ = Find<ui::COptionUI>(this, "6533_MicMoniter_option", "Option");
  monitorSlider_ = Find<ui::CSliderUI>(this, "6533_MicMoniter_slider", "Slider");
  note_ = ui::FindControlBelowByName(this, "eq_stored_note");
}

void CVoice6533ControlUI::RefreshView() {
  if (!audio_) return;
  ShowMicrophone();
  ShowPreset();
  ShowUserPresets();
  ShowBands();
  ShowNote();
}

void CVoice6533ControlUI::ShowMicrophone() {
  const HeadsetSystemSettings& s = audio_->Settings();
  Select(micOption_, s.micInSelect != 0);
  SetSlider(micSlider_, s.micInValue);
  Select(monitorOption_, s.micMonitorSelect != 0);
  SetSlider(monitorSlider_, s.micMonitorValue);
}

void CVoice6533ControlUI::ShowPreset() {
  const int eqType = audio_->Settings().eqType;
  // Option n is selected only when eqType equals n: eqType 3 selects presets_[2], and 0 or
  // anything above kUserEqPreset selects none.
  for (int n = 1; n <= kUserEqPreset; ++n) Select(presets_[static_cast<size_t>(n - 1)], n == eqType);
  if (userArea_) userArea_->SetEnabled(audio_->UserPresetAreaEnabled());
}

void CVoice6533ControlUI::ShowUserPresets() {
  if (!combo_) return;
  // The list is rebuilt from scratch each time, with the name as both text and user data, then the
  // audio's shown preset is selected.
  combo_->RemoveAll();
  for (const std::string& name : audio_->UserPresetNames()) {
    auto* row = new ui::CListLabelElementUI;
    row->SetFixedHeight(kUserPresetRowHeight);
    row->SetText(name.c_str());
    row->SetUserData(name.c_str());
    combo_->Add(row);
  }
  combo_->SelectItem(audio_->UserPresetShown(), false, false);
}

void CVoice6533ControlUI::ShowBands() {
  const EqBands& values = audio_->Bands();
  for (size_t i = 0; i < bands_.size(); ++i) SetSlider(bands_[i], values[i]);
}

void CVoice6533ControlUI::ShowNote() {
  if (note_) note_->SetVisible(!audio_->EqualiserReachesHeadset());
}

EqBands CVoice6533ControlUI::ShownBands() const {
  EqBands values{};
  // A band whose slider is missing reads as 0.
  for (size_t i = 0; i < bands_.size(); ++i) values[i] = bands_[i] ? bands_[i]->GetValue() : 0;
  return values;
}

void CVoice6533ControlUI::OnNotify(HeadsetAction action, int index, ui::TNotifyUI& msg) {
  if (!audio_) return;
  switch (action) {
    case HeadsetAction::EqPreset:
      // Only the option that became selected; the group's others fall silent.
      if (!SenderSelected(msg)) return;
      audio_->SelectEqPreset(index);
      ShowPreset();
      ShowUserPresets();
      ShowBands();
      break;
    case HeadsetAction::EqBand: {
      // The index comes from the notification, so it is range-checked before it indexes bands_.
      ui::CSliderUI* slider = index >= 0 && index < kEqBandCount ? bands_[static_cast<size_t>(index)] : nullptr;
      if (!slider) return;
      audio_->SetEqBand(index, slider->GetValue());
      // Moving a band can change which preset and user preset count as shown, so both are redrawn;
      // the slider already shows its own value.
      ShowPreset();
      if (combo_) combo_->SelectItem(audio_->UserPresetShown(), false, false);
      break;
    }
    case HeadsetAction::UserPresetChosen:
      if (!combo_) return;
      // The combo's choice becomes the shown user preset before it is applied, then the sliders
      // take its bands.
      audio_->ShowUserPreset(combo_->GetCurSel());
      audio_->ApplyUserPreset(audio_->UserPresetShown());
      ShowBands();
      break;
    case HeadsetAction::SaveUserPreset: {
      // With no edit field the name is empty; the combo's choice is synced first so the save acts
      // on the preset the user sees.
      const std::string name = nameEdit_ ? nameEdit_->GetText().GetData() : std::string();
      if (combo_) audio_->ShowUserPreset(combo_->GetCurSel());
      if (audio_->SaveUserPreset(name, ShownBands()) == kUserPresetNameTaken) {
        // A taken name is reported through the page, and the list is rebuilt either way.
        audio_->Host().ShowMessage(kUserPresetNameTakenText);
      }
      ShowUserPresets();
      break;
    }
    case HeadsetAction::DeleteUserPreset:
      if (combo_) audio_->ShowUserPreset(combo_->GetCurSel());
      audio_->DeleteUserPreset();
      ShowPreset();
      ShowUserPresets();
      ShowBands();
      break;
    case HeadsetAction::MicSwitch:
      audio_->ToggleMic();
      ShowMicrophone();
      break;
    case HeadsetAction::MicLevel:
      if (micSlider_) audio_->SetMicLevel(micSlider_->GetValue());
      ShowMicrophone();
      break;
    case HeadsetAction::MonitorSwitch:
      audio_->ToggleMonitor();
      ShowMicrophone();
      break;
    case HeadsetAction::MonitorLevel:
      if (monitorSlider_) audio_->SetMonitorLevel(monitorSlider_->GetValue());
      ShowMicrophone();
      break;
    case HeadsetAction::VoiceChanger:
    case HeadsetAction::Voice:
      // These belong to CMagicControlUI and return before ShowNote.
      return;  // the voice changer's panel
  }
  // Reached by every action this panel handles, since each can change whether the equaliser
  // reaches the headset.
  ShowNote();
}

// ---- Voice changer ----

void CMagicControlUI::Bind(HeadsetAudio& audio) {
  audio_ = &audio;
  BindControls();
  RefreshView();
}

void CMagicControlUI::BindControls() {
  if (bound_) return;
  bound_ = true;
  enable_ = Find<ui::COptionUI>(this, "magic_enable_option", "Option");
  voiceArea_ = ui::FindControlBelowByName(this, "magic_option_layout");
  for (int n = 1; n <= kVoiceCount; ++n) {
    voices_[static_cast<size_t>(n - 1)] = Find<ui::COptionUI>(this, "magic_option_" + std::to_string(n), "Option");
  }
  note_ = ui::FindControlBelowByName(this, "magic_stored_note");
}

void CMagicControlUI::RefreshView() {
  if (!audio_) return;
  const HeadsetSystemSettings& s = audio_->Settings();
  Select(enable_, s.magicEnable != 0);
  if (voiceArea_) voiceArea_->SetEnabled(s.magicEnable != 0);
  // A type outside 1-4 shows no voice.
  for (int n = 1; n <= kVoiceCount; ++n) Select(voices_[static_cast<size_t>(n - 1)], n == s.magicType);
  if (note_) note_->SetVisible(!audio_->VoiceChangerReachesHeadset());
}

void CMagicControlUI::OnNotify(HeadsetAction action, int index, ui::TNotifyUI& msg) {
  if (!audio_) return;
  if (action == HeadsetAction::VoiceChanger) {
    // The switch follows the option's state rather than flipping the stored value, so a repeated
    // notification cannot invert it.
    audio_->ToggleVoiceChanger(SenderSelected(msg));
  } else if (action == HeadsetAction::Voice) {
    if (!SenderSelected(msg)) return;
    audio_->SelectVoice(index);
  } else {
    return;
  }
  // One refresh covers the switch, the voice area's enabling, the voice options and the note.
  RefreshView();
}

}  // namespace vantor
