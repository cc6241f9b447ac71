/*
 * Keeps the program's control classes in one constant table, which CustomControlClasses hands out
 * and RegisterCustomControls walks. Registration uses only the class name and the factory, so
 * entries with a null tag are registered too. The tag column is there for callers that read the
 * table through CustomControlClasses.
 */
#include "controls/custom_controls.h"

#include "ui/ui_builder.h"

namespace vantor {

namespace {

constexpr ControlClass kCustomControls[] = {
    {"CCircleProgressUI", "CircleProgress", &MakeControl<CCircleProgressUI>},
    {"CChartViewUI", nullptr, &MakeControl<CChartViewUI>},
    {"CWndUI", nullptr, &MakeControl<CWndUI>},
    {"CSelectPanelUI", "SelectPanel", &MakeControl<CSelectPanelUI>},
    {"CDeviceKeyButtonUI", "DeviceKeyButton", &MakeControl<CDeviceKeyButtonUI>},
    {"CCloudShareListItemUI", nullptr, &MakeControl<CCloudShareListItemUI>},
    {"CComboEditContainerElementUI", "ComboEditContainerElement", &MakeControl<CComboEditContainerElementUI>},
    {"CHandImgButtonUI", "HandImgButton", &MakeControl<CHandImgButtonUI>},
    {"CHandImgSelectButtonUI", "HandImgSelectButton", &MakeControl<CHandImgSelectButtonUI>},
    {"CRedioMacroButtonUI", "RedioMacroButton", &MakeControl<CRedioMacroButtonUI>},
};

}  // namespace

std::span<const ControlClass> CustomControlClasses() { return kCustomControls; }

void RegisterCustomControls() {
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  for (const ControlClass& c : kCustomControls) factory->RegistControl(c.className, c.make);
}

}  // namespace vantor
