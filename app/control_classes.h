#pragma once
// The program's control classes, each listed once with its names: the custom controls, the
// selector and power items, the panels, and one page class per device kind. The control factory
// learns them by class name (layout files and the subtrees the main window builds find them
// that way); the main window makes those that have a tag itself while it builds its layouts.

#include <vector>

#include "controls/custom_controls.h"

namespace vantor {

// In the order they are registered.
const std::vector<ControlClass>& ProgramControlClasses();
// Registers every class that has a class name with the control factory.
void RegisterProgramControls();
// A new control for one of the main window's layout tags (case ignored), or null.
ui::CControlUI* CreateTaggedControl(const char* tag);

}  // namespace vantor
