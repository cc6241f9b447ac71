#pragma once
// Where the benchmarks find the built program and its skin: $VANTOR_PROGRAM_FOLDER when set,
// else the build folder they were built in, else bin/ beside the benchmark's own folder (a build
// folder that was moved or copied whole). When none holds the program, the benchmark says which
// folders it tried and ends, instead of measuring a window without its skin.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_folders {

inline bool HoldsProgram(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(folder / "vantor-t518", error) &&
         std::filesystem::is_regular_file(folder / "skin" / "res.xml", error);
}

// The program folder, ending with '/'.
inline const std::string& ProgramFolder() {
  static const std::string folder = [] {
    std::vector<std::filesystem::path> tried;
    if (const char* set = std::getenv("VANTOR_PROGRAM_FOLDER"); set != nullptr && *set != '\0') tried.emplace_back(set);
    tried.emplace_back(std::string(VANTOR_BINARY_DIR) + "/bin");
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) tried.push_back(self.parent_path().parent_path() / "bin");
    for (const auto& candidate : tried) {
      if (HoldsProgram(candidate)) return candidate.string() + "/";
    }
    std::fprintf(stderr, "benchmark: the built program (vantor-t518 beside skin/res.xml) is in none of:\n");
    for (const auto& candidate : tried) std::fprintf(stderr, "  %s\n", candidate.c_str());
    std::fprintf(stderr, "build it (./scripts/build.sh) or set VANTOR_PROGRAM_FOLDER to its folder\n");
    std::exit(2);
  }();
  return folder;
}

inline std::string ProgramPath() { return ProgramFolder() + "vantor-t518"; }

}  // namespace bench_folders
