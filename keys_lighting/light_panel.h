#pragma once
// The lighting panel of a device page.

#include "controls/panel.h"

namespace vantor {

inline constexpr char kLightControlClass[] = "LightControl";

using CLightControlUI = CPanelUI<kLightControlClass>;

}  // namespace vantor
