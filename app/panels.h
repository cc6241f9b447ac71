#pragma once
// The panels of the device pages, as controls of the layout. Each is a container that its
// layout file fills; what a panel does with its controls lives with the panel's own work
// (profiles, key assignment, lighting, macros, recoil, headset) and reaches it through the page.

#include "app/key_panel.h"
#include "app/profile_panel.h"
#include "ui/ui_container.h"

namespace vantor {

// One class per panel, told apart by class name so layouts and pages can find them.
template <const char* kClassName>
class CPanelUI : public ui::CHorizontalLayoutUI {
 public:
  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override {
    if (ui::EqualsNoCase(name, kClassName)) return this;
    return ui::CHorizontalLayoutUI::GetInterface(name);
  }
};

inline constexpr char kLightControlClass[] = "LightControl";
inline constexpr char kMacroControlClass[] = "MacroControl";
inline constexpr char kShootControlClass[] = "ShootControl";
inline constexpr char kVoice6533ControlClass[] = "Voice6533Control";
inline constexpr char kMagicControlClass[] = "MagicControl";
inline constexpr char kUpdateInfoListItemClass[] = "UpdateInfoListItem";

using CLightControlUI = CPanelUI<kLightControlClass>;
using CMacroControlUI = CPanelUI<kMacroControlClass>;
using CShootControlUI = CPanelUI<kShootControlClass>;
using CVoice6533ControlUI = CPanelUI<kVoice6533ControlClass>;
using CMagicControlUI = CPanelUI<kMagicControlClass>;
using CUpdateInfoListItemUI = CPanelUI<kUpdateInfoListItemClass>;

}  // namespace vantor
