#pragma once
// The program's own control classes in one include, and their registration with the control
// factory under their class names, so that layout tags find them ("DeviceKeyButton" finds
// "CDeviceKeyButtonUI").

#include <span>

#include "controls/circle_progress.h"
#include "controls/device_key_button.h"
#include "controls/image_buttons.h"
#include "ui/ui_builder.h"

namespace vantor {

// One of the program's control classes: the name the control factory knows it by (null: it is
// made by its tag only), the layout tag the main window makes it for itself (null: none), and
// how one is made.
struct ControlClass {
  const char* className;
  const char* tag;
  ui::CreateControlFn make;
};

// The factory function of a control class, for the tables of ControlClass.
template <typename T>
ui::CControlUI* MakeControl() {
  return new T;
}

// CCircleProgressUI, CChartViewUI, CWndUI, CSelectPanelUI, CDeviceKeyButtonUI,
// CCloudShareListItemUI, CComboEditContainerElementUI, CHandImgButtonUI,
// CHandImgSelectButtonUI and CRedioMacroButtonUI, in the program's order.
std::span<const ControlClass> CustomControlClasses();
// Registers them under their class names.
void RegisterCustomControls();

}  // namespace vantor
