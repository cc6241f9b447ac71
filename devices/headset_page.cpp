#include "devices/headset_page.h"

#include "app/app_messages.h"
#include "controls/device_key_button.h"
#include "ui/ui_manager.h"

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
  ui::CControlUI* found = ui::FindControlBelowByName(this, kPictureName);
  auto* picture = found ? static_cast<CSelectPanelUI*>(found->GetInterface("SelectPanel")) : nullptr;
  if (picture && picture != GetSelectPanel()) BindPicture(picture);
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
  LoadProfile();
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
  ApplyLightState();
  return true;
}

void CBrevinRU6533Device::ReloadProfile() {
  // The kind's defaults replace the device object; the profile file takes them below.
  const Json::Value device = DefaultDeviceObject();
  if (!device.isObject()) return;
  UpdateProfilePaths();
  GetDocument().SetDeviceObject(device);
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
}

}  // namespace vantor
