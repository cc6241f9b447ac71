#pragma once
// The macro editor and recoil panels of the mouse page.

#include "controls/panel.h"

namespace vantor {

inline constexpr char kMacroControlClass[] = "MacroControl";
inline constexpr char kShootControlClass[] = "ShootControl";

using CMacroControlUI = CPanelUI<kMacroControlClass>;
using CShootControlUI = CPanelUI<kShootControlClass>;

}  // namespace vantor
