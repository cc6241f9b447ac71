#pragma once
// The mouse pad's page: fifteen LEDs round the rim and no keys. The page animates the LEDs with
// the profile's effect, streams the frames to the pad, and keeps the pad's 21-byte settings block
// (its lighting) in a mirror that PadController reads and writes. Key tables, macros and
// performance settings do not exist on the pad: their operations keep the base's do-nothing forms.

#include <memory>
#include <optional>
#include <string>

#include "devices/device_pages.h"
#include "devices/protocol/pad_controller.h"

namespace vantor {

class CBrevinMousePadDevice : public CDevicePage<CBasicProfiledata, kMousePadPageClass> {
 public:
  // The container of the pad's picture in the layout.
  static constexpr const char* kPictureName = "mousepad_device_key_light";

  ~CBrevinMousePadDevice() override { StopThreads(); }
  std::optional<LightForm> GetLightForm() const override { return LightForm::Pad; }

  // The profile's lighting goes to the animation (as on every page) and into the mirror.
  bool ApplyLightState() override;

  // --- Device forms. ---
  void OnDeviceReady() override;
  void OnDeviceChanged() override;
  void PollStatus() override;
  // The mirror at profileIndex x 64 (the further arguments are not used). 1 in any case.
  int WriteSettings(int profileIndex, int firstByte, int a, int b, int c) override;
  // The pad's notifications arrive on one interface that stays open: opening it again while it
  // is open changes nothing.
  void OpenEventChannel(const std::string& path) override;

  // --- Profile. ---
  bool LoadProfile() override;
  void ReloadProfile() override;
  // The defaults, then the settings block to the pad.
  void ResetToDefaults() override;
  void RefreshView() override;

  // The settings block over the primary channel (there is one once the page has a backend); it
  // holds the mirror.
  PadController& Controller();

 protected:
  void BindDeviceLayout() override;

 private:
  std::unique_ptr<PadController> controller_;
  const ReportChannel* controllerChannel_ = nullptr;
};

}  // namespace vantor
