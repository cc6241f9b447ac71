/*
 * Builds, once, the single list of control classes: custom controls, then the fixed app controls,
 * then one page class per device-kind row. Registration and tag lookup both walk it.
 */
#include "app/control_classes.h"

#include "app/device_kinds.h"
#include "app/device_option.h"
#include "devices/device_page.h"
#include "devices/headset_panels.h"
#include "keys_lighting/key_panel.h"
#include "keys_lighting/light_panel.h"
#include "macros/macro_panels.h"
#include "profiles/profile_panel.h"
#include "ui/ui_string.h"
#include "windows/update_info_item.h"

namespace vantor {

namespace {

constexpr ControlClass kAppControls[] = {
    {"CUpdateInfoListItemUI", nullptr, &MakeControl<CUpdateInfoListItemUI>},
    {"CDeviceOptionUI", nullptr, &MakeControl<CDeviceOptionUI>},
    {"CMpDevicePowerUI", nullptr, &MakeControl<CMpDevicePowerUI>},
    {"CLightControlUI", "LightControl", &MakeControl<CLightControlUI>},
    {"CMacroControlUI", nullptr, &MakeControl<CMacroControlUI>},
    {"CKeySetControlUI", "KeySetControl", &MakeControl<CKeySetControlUI>},
    {"CDeviceProfileUI", "DeviceProfile", &MakeControl<CDeviceProfileUI>},
    {"CShootControlUI", "ShootControl", &MakeControl<CShootControlUI>},
    {"CMagicControlUI", "MagicControl", &MakeControl<CMagicControlUI>},
    {"CVoice6533ControlUI", "Voice6533Control", &MakeControl<CVoice6533ControlUI>},
    {"CBrevinUSBDevice", nullptr, &MakeControl<CBrevinUSBDevice>},
};

}  // namespace

const std::vector<ControlClass>& ProgramControlClasses() {
  // A function-local static is initialised once, even under concurrent first calls, so every
  // caller gets the same vector.
  static const std::vector<ControlClass> classes = [] {
    std::vector<ControlClass> all(CustomControlClasses().begin(), CustomControlClasses().end());
    all.insert(all.end(), std::begin(kAppControls), std::end(kAppControls));
    for (const DeviceKindRow& row : DeviceKindTable()) all.push_back({row.pageClassName, row.pageTag, row.makePage});
    return all;
  }();
  return classes;
}

void RegisterProgramControls() {
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  for (const ControlClass& c : ProgramControlClasses()) {
    // Entries without a class name, such as the mouse and keyboard pages, can be made only through
    // CreateTaggedControl.
    if (c.className) factory->RegistControl(c.className, c.make);
  }
}

ui::CControlUI* CreateTaggedControl(const char* tag) {
  for (const ControlClass& c : ProgramControlClasses()) {
    // The first entry whose tag matches wins, and entries without a tag are skipped. Each match
    // makes a new control that the caller then holds.
    if (c.tag && ui::EqualsNoCase(tag, c.tag)) return c.make();
  }
  return nullptr;
}

}  // namespace vantor
