#pragma once
// The program's own control classes in one include, and their registration with the control
// factory under their class names, so that layout tags find them ("DeviceKeyButton" finds
// "CDeviceKeyButtonUI").

#include "controls/circle_progress.h"
#include "controls/device_key_button.h"
#include "controls/image_buttons.h"

namespace vantor {

// Registers CCircleProgressUI, CChartViewUI, CWndUI, CSelectPanelUI, CDeviceKeyButtonUI,
// CCloudShareListItemUI, CComboEditContainerElementUI, CHandImgButtonUI,
// CHandImgSelectButtonUI and CRedioMacroButtonUI, in the program's order.
void RegisterCustomControls();

}  // namespace vantor
