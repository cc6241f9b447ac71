#include "devices/mouse_pad_page.h"

#include <array>

#include "app/app_messages.h"
#include "app/device_option.h"
#include "controls/device_key_button.h"
#include "profiles/model/json_file.h"
#include "ui/ui_manager.h"

namespace vantor {

bool CBrevinMousePadDevice::ApplyLightState() {
  const bool applied = CDevicePage::ApplyLightState();
  if (primary_) {
    const LightState& state = GetLightState();
    Controller().ApplyLightState(LightSetting::FromWords({state.word0, state.word1, state.word2}));
  }
  return applied;
}

void CBrevinMousePadDevice::BindDeviceLayout() {
  // The profile and lighting panels, and the picture when it is the page's first select panel.
  CBrevinUSBDevice::BindLayout();
  if (GetLayoutPath().empty()) return;
  // The picture is the panel of this name wherever the layout puts it; it is also what the frame
  // timer repaints.
  BindPictureNamed(kPictureName);
}

PadController& CBrevinMousePadDevice::Controller() {
  // The channel is made once per backend; the controller, and its mirror, follow it.
  if (!controller_ || controllerChannel_ != &PrimaryChannel()) {
    controller_ = std::make_unique<PadController>(PrimaryChannel());
    controllerChannel_ = &PrimaryChannel();
  }
  return *controller_;
}

// --- Device forms. ---

void CBrevinMousePadDevice::OnDeviceReady() {
  // The settings block is not read here: the mirror is filled from the profile, and read back
  // only when the pad says it changed.
  if (primary_) Controller().ReadDeviceInfo();
  LoadProfile();
  RefreshView();
  StartLightThread();
}

void CBrevinMousePadDevice::OnDeviceChanged() {
  ClearSynchronisedLighting();
  uint8_t activeProfile = 0;
  if (primary_) {
    PadController& pad = Controller();
    // The profile and the panel keep what the user chose; only the animation plays what the pad
    // now shows.
    if (pad.ReadActiveSettings()) FollowDeviceEffect(pad.Effect(), pad.SpeedLevel());
    activeProfile = pad.Settings()[0];
  }
  // The main window hears of every notice, whether the block could be read or not.
  if (GetMainWindow() != kNoWindow) {
    ui::CPaintManagerUI::GetLoop().Send(GetMainWindow(), WM_DEVICE_SETTINGS_REREAD, activeProfile, 0);
  }
}

void CBrevinMousePadDevice::PollStatus() {
  if (!primary_) return;
  const std::optional<MouseStatus> status = Controller().ReadStatus();
  if (!status) return;
  const std::array<uint8_t, 6> record = status->Bytes();
  if (CMpDevicePowerUI* power = GetPowerItem()) power->ShowStatus(record.data(), record.size());
  if (GetMainWindow() != kNoWindow) {
    ui::CPaintManagerUI::GetLoop().Send(GetMainWindow(), WM_DEVICE_STATUS_READ, status->byte4, 0);
  }
}

int CBrevinMousePadDevice::WriteSettings(int profileIndex, int firstByte, int a, int b, int c) {
  (void)firstByte;
  (void)a;
  (void)b;
  (void)c;
  if (!primary_) return 1;
  return Controller().WriteSettings(profileIndex);
}

void CBrevinMousePadDevice::OpenEventChannel(const std::string& path) {
  if (IsEventChannelOpen()) return;
  CBrevinUSBDevice::OpenEventChannel(path);
}

// --- Profile. ---

bool CBrevinMousePadDevice::LoadProfile() {
  UpdateProfilePaths();
  // Without a profile there is no file to read (nor one to make).
  if (GetProfileId().empty()) return false;
  GetDocument().Load(ProfileFilePath());
  ApplyLightState();
  return true;
}

void CBrevinMousePadDevice::ReloadProfile() {
  // The kind's defaults replace the device object; the profile file takes them below.
  const Json::Value device = DefaultDeviceObject();
  if (!device.isObject()) return;
  UpdateProfilePaths();
  GetDocument().SetDeviceObject(device);
  ApplyLightState();
  SaveProfile();
  RefreshView();
}

void CBrevinMousePadDevice::ResetToDefaults() {
  ReloadProfile();
  WriteSettings(0, 0, 0, 0, 0);
}

void CBrevinMousePadDevice::RefreshView() {
  LoadNameLists();
  ShowLightPanel();
}

}  // namespace vantor
