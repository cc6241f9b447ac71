#pragma once
// The lighting panel of a device page: shows the page's light state (mode, brightness, speed,
// direction, multi-colour flag, colour; on the keyboard its custom colour group and ZZCC mode)
// and switches its groups on and off by the mode's rule. Like the key panel it holds no files
// and talks to no device: the notifications the main window routes to it change the page's
// light state, and the page stores and sends it. The rules and colour forms are
// keys_lighting/model/light_effects.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "devices/panel_notify.h"
#include "keys_lighting/model/light_effects.h"
#include "profiles/model/light_library.h"
#include "profiles/model/profile_records.h"
#include "ui/ui_container.h"

namespace vantor {

namespace ui {
class CColorPaletteUI;
class CComboUI;
class CEditUI;
class COptionUI;
class CSliderUI;
}  // namespace ui

class CBrevinUSBDevice;

class CLightControlUI : public ui::CHorizontalLayoutUI {
 public:
  static constexpr const char* kClassName = "LightControl";
  static constexpr int kModeRowHeight = 30;
  // What getters give when their control is missing.
  static constexpr uint32_t kNoPaletteColour = 0xFF000000;

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;

  // --- Set up by the page. ---
  // The page's device type (1 keyboard, 2 mouse, 6 mouse behind a receiver, 3 mouse pad,
  // 7 headset): it chooses the enabling rules.
  void SetPanelKind(int deviceType) { deviceType_ = deviceType; }
  int GetPanelKind() const { return deviceType_; }
  // Fills the mode drop-down (entry n is mode n; hidden entries keep their numbers) and sets the
  // slider maxima.
  void SetModeList(std::span<const LightModeEntry> entries, int brightnessMax, int speedMax);
  // Shows light words 0 and 1 in every control. The ZZCC drop-down keeps its entry.
  void ShowLightSetting(uint32_t word0, uint32_t word1);

  // --- Controls. Setters send no notification unless said; a missing control makes a setter do
  // nothing and a getter give its default. ---
  // Selects mode entry n, then applies the mode's rule. -1 when nothing is selected.
  void SelectMode(int n);
  int GetSelectedMode() const;
  void SelectCustomMode(int group);
  int GetCustomMode() const;
  void SelectZzccMode(int n);
  int GetZzccMode() const;
  void SetBrightness(int value);
  int GetBrightness() const;
  void SetSpeed(int value);
  int GetSpeed() const;
  // component: 0 red, 1 green, 2 blue.
  void SetColorEdit(int component, std::string_view text);
  std::string GetColorEdit(int component) const;
  // Colours are 0xFFRRGGBB (see ColourValue). Setting the palette's colour also shows it as the
  // current colour.
  void SetPaletteColor(uint32_t colour);
  uint32_t GetPaletteColor() const;
  void SetPreviewColor(uint32_t colour);
  uint32_t GetPreviewColor() const;
  // Preset n's colour, 0 when there is no preset n.
  uint32_t GetOptionColor(int n) const;
  // Without notification: the check only shows what the light state already holds (notifying
  // would store and send the same values once more from inside the change that set them).
  void SetMultiColor(bool on);
  bool GetMultiColor() const;
  // True: the left direction check, false: the right one.
  void SetDirection(bool left);
  // The sync button is shown exactly when syncing is allowed and shown is true.
  void ShowSyncButton(bool shown);
  // At least two devices are connected; the rule of the selected mode is applied again.
  void SetSyncAllowed(bool allowed);
  bool IsSyncAllowed() const { return syncAllowed_; }
  // Enables and disables the groups for mode by the panel kind's rule.
  void ApplyModeRule(int mode);

  // --- Routed by the page. ---
  // index: the control's number (preset n, component n, direction 1 left / 0 right, fill 1 / 0).
  void OnNotify(CBrevinUSBDevice& page, LightingAction action, int index, ui::TNotifyUI& msg);

 private:
  struct Controls {
    ui::CComboUI* mode = nullptr;
    ui::CComboUI* customGroup = nullptr;
    ui::CComboUI* zzcc = nullptr;
    ui::CSliderUI* brightness = nullptr;
    ui::CSliderUI* speed = nullptr;
    std::array<ui::CEditUI*, 3> components{};
    ui::CColorPaletteUI* palette = nullptr;
    ui::CControlUI* preview = nullptr;
    ui::COptionUI* multiColour = nullptr;
    ui::COptionUI* left = nullptr;
    ui::COptionUI* right = nullptr;
    ui::CControlUI* sync = nullptr;
    ui::CControlUI* effectArea = nullptr;
    std::array<ui::CControlUI*, kLightGroupCount> groups{};
    ui::CControlUI* customArea = nullptr;
    ui::CControlUI* zzccArea = nullptr;
  };

  // The controls, looked up below the panel the first time they are needed.
  const Controls& C() const;
  ui::CControlUI* FindDescendant(std::string_view name) const;

  // The page's light state with one change made by the panel.
  static LightSetting SettingOf(const CBrevinUSBDevice& page);
  static void StoreSetting(CBrevinUSBDevice& page, const LightSetting& setting);
  // Store, save, apply and send: a change takes effect at once.
  static void Update(CBrevinUSBDevice& page, const LightSetting& setting);
  // A colour chosen in the palette, a preset or an edit.
  enum class ColourSource { Palette, Preset, Edit };
  void ChooseColour(CBrevinUSBDevice& page, RgbColour rgb, ColourSource source);
  void ComponentTyped(CBrevinUSBDevice& page, int component);

  int deviceType_ = 0;
  bool syncAllowed_ = false;
  mutable bool bound_ = false;
  mutable Controls controls_;
};

}  // namespace vantor
