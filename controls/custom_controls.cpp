#include "controls/custom_controls.h"

#include "ui/ui_builder.h"

namespace vantor {

namespace {

template <typename T>
ui::CControlUI* Make() {
  return new T;
}

constexpr ControlClass kCustomControls[] = {
    {"CCircleProgressUI", "CircleProgress", &Make<CCircleProgressUI>},
    {"CChartViewUI", nullptr, &Make<CChartViewUI>},
    {"CWndUI", nullptr, &Make<CWndUI>},
    {"CSelectPanelUI", "SelectPanel", &Make<CSelectPanelUI>},
    {"CDeviceKeyButtonUI", "DeviceKeyButton", &Make<CDeviceKeyButtonUI>},
    {"CCloudShareListItemUI", nullptr, &Make<CCloudShareListItemUI>},
    {"CComboEditContainerElementUI", "ComboEditContainerElement", &Make<CComboEditContainerElementUI>},
    {"CHandImgButtonUI", "HandImgButton", &Make<CHandImgButtonUI>},
    {"CHandImgSelectButtonUI", "HandImgSelectButton", &Make<CHandImgSelectButtonUI>},
    {"CRedioMacroButtonUI", "RedioMacroButton", &Make<CRedioMacroButtonUI>},
};

}  // namespace

std::span<const ControlClass> CustomControlClasses() { return kCustomControls; }

void RegisterCustomControls() {
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  for (const ControlClass& c : kCustomControls) factory->RegistControl(c.className, c.make);
}

}  // namespace vantor
