#include "devices/headset_page.h"

#include "app/app_messages.h"
#include "controls/device_key_button.h"
#include "devices/headset_panels.h"
#include "devices/protocol/audio_conf_memory.h"
#include "platform/audio_control.h"
#include "ui/ui_manager.h"
#include "windows/message_box.h"

namespace vantor {

bool CBrevinRU6533Device::ApplyLightState() {
  const bool applied = CDevicePage::ApplyLightState();
  if (primary_) {
    const LightState& state = GetLightState();
    Controller().ApplyLightState(LightSetting::FromWords({state.word0, state.word1, state.word2}));
  }
  return applied;
}

void CBrevinRU6533Device::BindDeviceLayout() {
  // The profile and lighting panels, and the picture when it is the page's first select panel.
  CBrevinUSBDevice::BindLayout();
  if (GetLayoutPath().empty()) return;
  BindPictureNamed(kPictureName);
  // The sound panels show the profile's values until a headset is ready.
  voicePanel_ = static_cast<CVoice6533ControlUI*>(ui::FindControlBelowByInterface(this, kVoice6533ControlClass));
  magicPanel_ = static_cast<CMagicControlUI*>(ui::FindControlBelowByInterface(this, kMagicControlClass));
  if (voicePanel_) voicePanel_->Bind(audio_);
  if (magicPanel_) magicPanel_->Bind(audio_);
}

void CBrevinRU6533Device::UseAudioLibraryOfDevice() {
  const DeviceIdentity& identity = GetDeviceIdentity();
  if (audioLibrary_ && identity.path == audioLibraryPath_) return;
  if (identity.path.starts_with(kSimulatedNodePrefix)) {
    audioLibrary_ = std::make_unique<MemoryAudioConfLib>();
  } else {
    audioLibrary_ = std::make_unique<AlsaAudioConfLib>(identity.vendorId, identity.productId, MakeAlsaMixer());
  }
  audioLibraryPath_ = identity.path;
  audio_.SetLibrary(audioLibrary_.get());
  audio_.StartUp();
}

void CBrevinRU6533Device::ShowMessage(const std::string& text) {
  // The library's start-up failure comes as its own text, everything else as a text id.
  ShowMessageOver(text.c_str(), text != kConfLibInitFailedText, kMessageBoxConfirmOnly);
}

void CBrevinRU6533Device::OnPanelNotify(const PanelNotify& notify) {
  if (const auto* action = std::get_if<HeadsetAction>(&notify.action)) {
    // Each panel acts on its own controls' actions and leaves the other's.
    if (voicePanel_) voicePanel_->OnNotify(*action, notify.index, notify.msg);
    if (magicPanel_) magicPanel_->OnNotify(*action, notify.index, notify.msg);
    return;
  }
  CDevicePage::OnPanelNotify(notify);
}

HeadsetController& CBrevinRU6533Device::Controller() {
  // The channel is made once per backend; the controller, and its mirror, follow it. The light
  // thread only sends through a controller made before it started.
  if (!controller_ || controllerChannel_ != &PrimaryChannel()) {
    controller_ = std::make_unique<HeadsetController>(PrimaryChannel());
    controllerChannel_ = &PrimaryChannel();
  }
  return *controller_;
}

// --- Device forms. ---

void CBrevinRU6533Device::OnDeviceReady() {
  if (primary_) Controller();  // made here, on the UI thread, before the light thread uses it
  UseAudioLibraryOfDevice();
  LoadProfile();
  // What the headset's sound holds now wins over the profile's values.
  audio_.ReadAudioState();
  RefreshView();
  StartLightThread();
}

void CBrevinRU6533Device::OnDeviceChanged() {
  ClearSynchronisedLighting();
  uint8_t activeProfile = 0;
  if (primary_) {
    HeadsetController& headset = Controller();
    if (headset.ReadActiveSettings()) FollowDeviceEffect(headset.Effect(), headset.SpeedLevel());
    activeProfile = headset.Settings()[0];
  }
  if (GetMainWindow() != kNoWindow) {
    ui::CPaintManagerUI::GetLoop().Send(GetMainWindow(), WM_DEVICE_SETTINGS_REREAD, activeProfile, 0);
  }
}

int CBrevinRU6533Device::WriteSettings(int profileIndex, int firstByte, int a, int b, int c) {
  (void)firstByte;
  (void)a;
  (void)b;
  (void)c;
  if (!primary_) return 1;
  return Controller().WriteSettings(profileIndex);
}

bool CBrevinRU6533Device::PushLightFrame(std::span<const LedColor> frame) {
  // The controller exists: the light thread runs only after ready made it.
  if (controller_) controller_->SendLedFrame(frame);
  return true;
}

// --- Profile. ---

bool CBrevinRU6533Device::LoadProfile() {
  UpdateProfilePaths();
  if (GetProfileId().empty()) return false;
  GetDocument().Load(ProfileFilePath());
  audio_.LoadFromProfile();
  ApplyLightState();
  return true;
}

void CBrevinRU6533Device::ReloadProfile() {
  // The kind's defaults replace the device object; the profile file takes them below.
  const Json::Value device = DefaultDeviceObject();
  if (!device.isObject()) return;
  UpdateProfilePaths();
  GetDocument().SetDeviceObject(device);
  audio_.LoadFromProfile();
  ApplyLightState();
  SaveProfile();
  RefreshView();
}

void CBrevinRU6533Device::ResetToDefaults() {
  ReloadProfile();
  WriteSettings(0, 0, 0, 0, 0);
}

void CBrevinRU6533Device::RefreshView() {
  LoadNameLists();
  ShowLightPanel();
  if (voicePanel_) voicePanel_->RefreshView();
  if (magicPanel_) magicPanel_->RefreshView();
}

}  // namespace vantor
