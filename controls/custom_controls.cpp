#include "controls/custom_controls.h"

#include "ui/ui_builder.h"

namespace vantor {

namespace {

template <typename T>
ui::CControlUI* Make() {
  return new T;
}

}  // namespace

void RegisterCustomControls() {
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  factory->RegistControl("CCircleProgressUI", &Make<CCircleProgressUI>);
  factory->RegistControl("CChartViewUI", &Make<CChartViewUI>);
  factory->RegistControl("CWndUI", &Make<CWndUI>);
  factory->RegistControl("CSelectPanelUI", &Make<CSelectPanelUI>);
  factory->RegistControl("CDeviceKeyButtonUI", &Make<CDeviceKeyButtonUI>);
  factory->RegistControl("CCloudShareListItemUI", &Make<CCloudShareListItemUI>);
  factory->RegistControl("CComboEditContainerElementUI", &Make<CComboEditContainerElementUI>);
  factory->RegistControl("CHandImgButtonUI", &Make<CHandImgButtonUI>);
  factory->RegistControl("CHandImgSelectButtonUI", &Make<CHandImgSelectButtonUI>);
  factory->RegistControl("CRedioMacroButtonUI", &Make<CRedioMacroButtonUI>);
}

}  // namespace vantor
