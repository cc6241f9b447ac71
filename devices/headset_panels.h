#pragma once
// The headset page's sound panels: the equaliser with its presets, the user's own presets, the
// microphone and its monitoring (CVoice6533ControlUI), and the voice changer (CMagicControlUI).
// They show the state of the page's HeadsetAudio and hand the user's choices to it; the page
// binds them once, shows them again after each profile load, and routes their controls'
// notifications to OnNotify.

#include <array>

#include "controls/panel.h"
#include "devices/panel_notify.h"
#include "devices/protocol/headset_audio.h"

namespace vantor {

namespace ui {
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
}  // namespace ui

inline constexpr char kVoice6533ControlClass[] = "Voice6533Control";
inline constexpr char kMagicControlClass[] = "MagicControl";

class CVoice6533ControlUI : public CPanelUI<kVoice6533ControlClass> {
 public:
  // Finds the controls (once) and shows audio's state; from then on the panel acts on audio.
  void Bind(HeadsetAudio& audio);
  // Microphone, monitoring, the preset, the user presets with the selected one, the bands, and
  // whether the equaliser reaches the headset.
  void RefreshView();
  void OnNotify(HeadsetAction action, int index, ui::TNotifyUI& msg);

  // The ten band sliders as they stand.
  EqBands ShownBands() const;

 private:
  void BindControls();
  void ShowPreset();
  void ShowUserPresets();
  void ShowBands();
  void ShowMicrophone();
  void ShowNote();

  HeadsetAudio* audio_ = nullptr;
  bool bound_ = false;
  std::array<ui::COptionUI*, kUserEqPreset> presets_{};
  std::array<ui::CSliderUI*, kEqBandCount> bands_{};
  ui::CControlUI* userArea_ = nullptr;
  ui::CComboUI* combo_ = nullptr;
  ui::CEditUI* nameEdit_ = nullptr;
  ui::COptionUI* micOption_ = nullptr;
  ui::CSliderUI* micSlider_ = nullptr;
  ui::COptionUI* monitorOption_ = nullptr;
  ui::CSliderUI* monitorSlider_ = nullptr;
  ui::CControlUI* note_ = nullptr;
};

class CMagicControlUI : public CPanelUI<kMagicControlClass> {
 public:
  void Bind(HeadsetAudio& audio);
  // On or off, the voice, and whether the voice changer reaches the headset.
  void RefreshView();
  void OnNotify(HeadsetAction action, int index, ui::TNotifyUI& msg);

 private:
  void BindControls();

  HeadsetAudio* audio_ = nullptr;
  bool bound_ = false;
  ui::COptionUI* enable_ = nullptr;
  ui::CControlUI* voiceArea_ = nullptr;
  std::array<ui::COptionUI*, kVoiceCount> voices_{};
  ui::CControlUI* note_ = nullptr;
};

}  // namespace vantor
