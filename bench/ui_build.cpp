// Building the program's largest page from its layout text: parsing, creating the controls,
// applying attributes and laying it out once. Target: under 20 ms for a few hundred controls.
#include <benchmark/benchmark.h>

#include <memory>

#include "ui_bench_util.h"

namespace vantor::ui::bench {
namespace {

void BM_BuildLargestPage(benchmark::State& state) {
  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  CPaintManagerUI::SetResourcePath(GallerySkin().c_str());
  RegisterCustomControls();
  const std::string xml = LargestPage();
  if (xml.empty()) {
    state.SkipWithError("gallery layout not found");
    return;
  }
  size_t controls = 0;
  for (auto _ : state) {
    auto pm = std::make_unique<CPaintManagerUI>();
    pm->SetClientSize(SIZE{1000, 700});
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml.c_str(), nullptr, nullptr, pm.get());
    pm->AttachDialog(root);
    pm->UpdateLayout();
    state.PauseTiming();
    controls = pm->FindSubControlsByClass(nullptr, "DeviceKeyButton").size();
    pm.reset();  // tearing down is not part of building
    loop.RunPending();
    state.ResumeTiming();
  }
  state.counters["key_buttons"] = static_cast<double>(controls);
  CPaintManagerUI::SetMessageLoop(nullptr);
}
BENCHMARK(BM_BuildLargestPage)->Unit(benchmark::kMillisecond);

// Counted once: how many controls the page holds.
void BM_LargestPageControlCount(benchmark::State& state) {
  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  CPaintManagerUI::SetResourcePath(GallerySkin().c_str());
  RegisterCustomControls();
  CPaintManagerUI pm;
  CDialogBuilder builder;
  pm.AttachDialog(builder.Create(LargestPage().c_str(), nullptr, nullptr, &pm));
  size_t count = 0;
  for (auto _ : state) {
    count = 0;
    pm.GetRoot()->FindControl([](CControlUI*, void* n) -> CControlUI* {
      ++*static_cast<size_t*>(n);
      return nullptr;
    }, &count, UIFIND_ALL);
  }
  state.counters["controls"] = static_cast<double>(count);
  CPaintManagerUI::SetMessageLoop(nullptr);
}
BENCHMARK(BM_LargestPageControlCount)->Iterations(1);

}  // namespace
}  // namespace vantor::ui::bench
