#pragma once
// The headset page's voice and sound-effect panels.

#include "controls/panel.h"

namespace vantor {

inline constexpr char kVoice6533ControlClass[] = "Voice6533Control";
inline constexpr char kMagicControlClass[] = "MagicControl";

using CVoice6533ControlUI = CPanelUI<kVoice6533ControlClass>;
using CMagicControlUI = CPanelUI<kMagicControlClass>;

}  // namespace vantor
