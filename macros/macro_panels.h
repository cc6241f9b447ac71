#pragma once
// The macro editor and recoil panels of the mouse page.

#include "controls/panel.h"
#include "macros/macro_panel.h"

namespace vantor {

inline constexpr char kShootControlClass[] = "ShootControl";

using CShootControlUI = CPanelUI<kShootControlClass>;

}  // namespace vantor
