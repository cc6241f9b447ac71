// The macro editor at its row limit: saving a 2000-row macro as the editor does after every row
// command and delay edit (each row's event text parsed, its delay set, the document written
// through the atomic writer), aimed at well under 20 ms; and recording 2000 events into the
// action list, each of which retimes the row before it. The files live in $TMPDIR (default
// /tmp), so pointing TMPDIR at a tmpfs separates the program's cost from the disk's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "macros/model/macro_actions.h"
#include "macros/model/macro_library.h"

namespace vantor {
namespace {

// A macro library with one macro in a folder removed afterwards.
class MacroRig {
 public:
  MacroRig() {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
              ("bench_macros." + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    library.LoadMacroLibrary(folder_.string());
    ok = !library.AddMacro().empty();
  }
  ~MacroRig() { std::filesystem::remove_all(folder_); }
  MacroRig(const MacroRig&) = delete;
  MacroRig& operator=(const MacroRig&) = delete;

  MacroLibrary library;
  bool ok = false;

 private:
  std::filesystem::path folder_;
};

// Key presses and releases in turn over the letters, as a recording gives them.
MacroEvent RecordedEvent(size_t i) {
  return MacroEvent{i % 2 == 0, static_cast<uint8_t>(4 + (i / 2) % 26), macro_type::kKey, 0};
}

void Record(MacroActionList& list, size_t events) {
  uint16_t gap = 0;
  const auto nextDelay = [&gap] { return gap = static_cast<uint16_t>((gap + 37) % 500); };
  for (size_t i = 0; i < events; ++i) list.PlaceCaptured(CaptureMode::Append, RecordedEvent(i), 0, nextDelay);
}

void BM_SaveFullMacro(benchmark::State& state) {
  MacroRig rig;
  if (!rig.ok) return state.SkipWithError("no macro library");
  MacroActionList list;
  Record(list, kMaxCapturedRows);
  for (auto _ : state) {
    if (!rig.library.WriteMacro(0, list.PrepareSave())) return state.SkipWithError("save failed");
  }
  state.counters["rows"] = static_cast<double>(list.Size());
}
BENCHMARK(BM_SaveFullMacro)->Unit(benchmark::kMillisecond);

void BM_RecordFullMacro(benchmark::State& state) {
  for (auto _ : state) {
    MacroActionList list;
    Record(list, kMaxCapturedRows);
    benchmark::DoNotOptimize(list.Size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kMaxCapturedRows));
}
BENCHMARK(BM_RecordFullMacro)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantor
