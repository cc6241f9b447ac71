#include "macros/model/recoil_patterns.h"

#include "profiles/model/json_file.h"

namespace vantor {

std::string RecoilPatternFileName(int n) { return "ShootData_" + std::to_string(n) + ".Shoot"; }

std::vector<std::vector<MacroEvent>> ReadRecoilPatterns(const std::string& folder) {
  std::vector<std::vector<MacroEvent>> patterns;
  patterns.reserve(kRecoilPatternCount);
  for (int n = 0; n < kRecoilPatternCount; ++n) {
    patterns.push_back(ReadMacroEvents(JsonFile::Read(folder + RecoilPatternFileName(n))));
  }
  return patterns;
}

}  // namespace vantor
