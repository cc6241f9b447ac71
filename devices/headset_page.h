#pragma once
// The headset's page: thirteen LEDs (six round each ear cup, one on the band) and no keys. The
// page animates the LEDs with the profile's effect and sends every frame, whatever the effect, as
// the headset's LED output reports; it keeps the headset's 21-byte settings block (its lighting)
// in a mirror. The sound settings have panels of their own (headset_panels.h).

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "devices/device_pages.h"
#include "devices/protocol/audio_conf_lib.h"
#include "devices/protocol/headset_audio.h"
#include "devices/protocol/headset_controller.h"

namespace vantor {

class CVoice6533ControlUI;
class CMagicControlUI;

class CBrevinRU6533Device : public CDevicePage<CRu6533Profiledata, kHeadsetPageClass>, public HeadsetAudioHost {
 public:
  // The container of the headset's picture in the layout.
  static constexpr const char* kPictureName = "ru6533_device_key_light";

  ~CBrevinRU6533Device() override { StopThreads(); }
  std::optional<LightForm> GetLightForm() const override { return LightForm::Headset; }
  // The headset shows what it is sent, wave and static included.
  bool StreamsEffect(int effect) const override {
    (void)effect;
    return true;
  }

  // The profile's lighting goes to the animation (as on every page) and into the mirror.
  bool ApplyLightState() override;

  // --- Device forms. ---
  // The profile loaded, shown and animated; the settings block is not read here.
  void OnDeviceReady() override;
  // The active profile's block read back; the animation follows the headset's effect and speed.
  void OnDeviceChanged() override;
  // The mirror at profileIndex x 64 (the further arguments are not used). 1 in any case.
  int WriteSettings(int profileIndex, int firstByte, int a, int b, int c) override;
  // The twelve LED reports of the frame (light thread). Their results are not looked at.
  bool PushLightFrame(std::span<const LedColor> frame) override;

  // --- Profile. ---
  bool LoadProfile() override;
  void ReloadProfile() override;
  // The defaults, then the settings block to the headset.
  void ResetToDefaults() override;
  void RefreshView() override;

  // The settings block and the LED reports over the primary channel (there is one once the page
  // has a backend); it holds the mirror.
  HeadsetController& Controller();

  // --- Sound: the equaliser, microphone, monitoring and voice changer. ---
  HeadsetAudio& Audio() { return audio_; }
  CRu6533Profiledata& AudioDocument() override { return GetDocument(); }
  void SaveProfile() override { CDevicePage::SaveProfile(); }
  void ShowMessage(const std::string& text) override;
  void OnPanelNotify(const PanelNotify& notify) override;

 protected:
  void BindDeviceLayout() override;

 private:
  // The sound library of the headset the page serves: a simulated headset gets one in memory,
  // a real one the sound card of the same USB device. Made when the headset is ready.
  void UseAudioLibraryOfDevice();

  std::unique_ptr<HeadsetController> controller_;
  const ReportChannel* controllerChannel_ = nullptr;
  HeadsetAudio audio_{*this};
  std::unique_ptr<AudioConfLib> audioLibrary_;
  std::string audioLibraryPath_;
  CVoice6533ControlUI* voicePanel_ = nullptr;
  CMagicControlUI* magicPanel_ = nullptr;
};

}  // namespace vantor
