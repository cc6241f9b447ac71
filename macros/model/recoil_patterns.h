#pragma once
// The mouse's recoil patterns: four files "ShootData_0.Shoot" ... "ShootData_3.Shoot" in the
// mouse's user data folder, each holding the events of one pattern in its "Events" array, as a
// macro file does.

#include <string>
#include <vector>

#include "macros/model/macro_event.h"

namespace vantor {

inline constexpr int kRecoilPatternCount = 4;

// The file name of pattern n.
std::string RecoilPatternFileName(int n);

// The events of the four patterns of folder (ending in '/'), in pattern order; a pattern whose
// file is missing or unreadable has none. Always four entries.
std::vector<std::vector<MacroEvent>> ReadRecoilPatterns(const std::string& folder);

}  // namespace vantor
