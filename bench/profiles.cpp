// Loading and saving profile documents as a device page does after every edit: Load reads and
// parses the file, Save reads it again, sets the device object and replaces the file through the
// atomic writer (temporary file, flush to disk, rename). The files live in $TMPDIR (default /tmp),
// so pointing TMPDIR at a tmpfs separates the program's cost from the disk's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "profiles/model/json_file.h"
#include "profiles/model/profile_document.h"

namespace vantor {
namespace {

const std::filesystem::path kDefaultData =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "DefaultData";

// A profile file made from a default document, in a folder removed afterwards.
class ProfileRig {
 public:
  explicit ProfileRig(const std::string& typeName) {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
              ("bench_profiles." + std::to_string(getpid()) + "." + typeName);
    std::filesystem::create_directories(folder_);
    defaultPath = (kDefaultData / (typeName + ".Json")).string();
    profilePath = (folder_ / "2024_03_07_15_04_09_321.Json").string();
    Json::Value doc = JsonFile::Read(defaultPath);
    doc["profilename"] = "bench";
    doc["profileUUID"] = "2024_03_07_15_04_09_321";
    ok = doc.isObject() && JsonFile::Write(profilePath, doc);
  }
  ~ProfileRig() { std::filesystem::remove_all(folder_); }
  ProfileRig(const ProfileRig&) = delete;
  ProfileRig& operator=(const ProfileRig&) = delete;

  template <typename Document>
  void Prepare(Document& doc) const {
    doc.SetDefaultPath(defaultPath);
    doc.SetProfilePath(profilePath);
  }

  std::string defaultPath;
  std::string profilePath;
  bool ok = false;

 private:
  std::filesystem::path folder_;
};

void BM_MouseProfileLoad(benchmark::State& state) {
  ProfileRig rig("mouse");
  if (!rig.ok) return state.SkipWithError("no default mouse document");
  CMouseProfiledata doc;
  rig.Prepare(doc);
  for (auto _ : state) {
    benchmark::DoNotOptimize(doc.Load(rig.profilePath));
    benchmark::DoNotOptimize(doc.GetDpiStages());
  }
}
BENCHMARK(BM_MouseProfileLoad)->Unit(benchmark::kMicrosecond);

// One DPI edit: load, change a stage, save.
void BM_MouseProfileLoadSave(benchmark::State& state) {
  ProfileRig rig("mouse");
  if (!rig.ok) return state.SkipWithError("no default mouse document");
  CMouseProfiledata doc;
  rig.Prepare(doc);
  uint16_t index = 0;
  for (auto _ : state) {
    doc.Load(rig.profilePath);
    std::vector<DpiStage> stages = doc.GetDpiStages();
    stages[2].dpiX = index++ % 74;
    doc.SetDpiStages(stages);
    if (!doc.Save()) return state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_MouseProfileLoadSave)->Unit(benchmark::kMicrosecond);

// The same edit without the disk: parse, change and styled text only.
void BM_MouseProfileInMemory(benchmark::State& state) {
  ProfileRig rig("mouse");
  if (!rig.ok) return state.SkipWithError("no default mouse document");
  const std::string text = JsonFile::readjsonFile(rig.profilePath);
  CMouseProfiledata doc;
  uint16_t index = 0;
  for (auto _ : state) {
    Json::Value root = JsonFile::Parse(text);
    doc.SetDeviceObject(root["Device"][0]);
    std::vector<DpiStage> stages = doc.GetDpiStages();
    stages[2].dpiX = index++ % 74;
    doc.SetDpiStages(stages);
    root["Device"][0] = doc.DeviceObject();
    benchmark::DoNotOptimize(JsonFile::StyledText(root));
  }
}
BENCHMARK(BM_MouseProfileInMemory)->Unit(benchmark::kMicrosecond);

// One key coloured in per-key mode: load, read and write the selected group of 126 colours,
// save, with eight colour groups in the document.
void BM_KeyboardProfileLoadSave(benchmark::State& state) {
  ProfileRig rig("keyboard");
  if (!rig.ok) return state.SkipWithError("no default keyboard document");
  CKeyboardProfiledata doc;
  rig.Prepare(doc);
  doc.Load(rig.profilePath);
  for (int group = 0; group < 8; ++group) {
    std::vector<CustomLightColor> colors = doc.GetCustomLightColors(group, 126);
    for (size_t i = 0; i < colors.size(); ++i) {
      colors[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(group * 30), 200, 255};
    }
    doc.SetCustomLightColors(colors, group);
  }
  if (!doc.Save()) return state.SkipWithError("save failed");
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(rig.profilePath));

  uint8_t red = 0;
  for (auto _ : state) {
    doc.Load(rig.profilePath);
    std::vector<CustomLightColor> colors =
        doc.GetCustomLightColors(doc.GetCustomLightGroupIndex(), 126);
    colors[64].red = red++;
    doc.SetCustomLightColors(colors, doc.GetCustomLightGroupIndex());
    if (!doc.Save()) return state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_KeyboardProfileLoadSave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantor
