// A full repaint of an 800 x 572 window showing the gallery: into an image in memory, and into
// a real SDL window surface (offscreen driver) the way the program paints. Target: median
// under 8 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "ui_bench_util.h"

namespace vantor::ui::bench {
namespace {

void Lights(CPaintManagerUI& pm) {
  for (const char* name : {"light_0", "light_1", "light_2"}) {
    if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(pm.FindControl(name))) key->SetLight(0x1F5AFF, 255, true);
  }
}

void BM_FullRepaintToImage(benchmark::State& state) {
  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  CPaintManagerUI::SetResourcePath(GallerySkin().c_str());
  RegisterCustomControls();
  CPaintManagerUI pm;
  pm.SetClientSize(SIZE{800, 572});
  CDialogBuilder builder;
  pm.AttachDialog(builder.Create("gallery.xml", nullptr, nullptr, &pm));
  // Lights three lamp buttons before the layout pass, so each repaint also draws lit keys; names
  // that are not found, or are not key buttons, are skipped.
  Lights(pm);
  // Layout runs once here, so the loop times painting alone.
  pm.UpdateLayout();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 572);
  for (auto _ : state) {
    // The image surface is reused; only the drawing context is new each iteration. The flush below
    // makes sure the drawing is finished before the iteration's time is taken.
    cairo_t* cr = cairo_create(surface);
    pm.PaintTo(cr, RECT{0, 0, 800, 572});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  cairo_surface_destroy(surface);
  CPaintManagerUI::SetMessageLoop(nullptr);
}
// Five repetitions reporting only aggregates, so the median can be compared with the 8 ms target.
BENCHMARK(BM_FullRepaintToImage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullRepaintToWindow(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  vantor::MessageLoop loop;
  CPaintManagerUI::SetMessageLoop(&loop);
  CPaintManagerUI::SetResourcePath(GallerySkin().c_str());
  RegisterCustomControls();
  if (!CWindowWnd::InitDisplay()) {
    state.SkipWithError("no SDL video");
    return;
  }
  {
    LayoutWindow window("gallery.xml");
    window.Create(kNoWindow, "bench", UI_WNDSTYLE_FRAME, 0);
    window.ResizeClient(800, 572);
    Lights(window.PM());
    // Runs the messages left by creating the window before timing starts.
    loop.RunPending();
    for (auto _ : state) {
      // Marks the whole client area dirty; without it PaintNow might repaint nothing.
      window.PM().Invalidate();
      window.PM().PaintNow();
    }
    // The window is destroyed before ShutdownDisplay below.
    window.DestroyWindow();
  }
  CWindowWnd::ShutdownDisplay();
  CPaintManagerUI::SetMessageLoop(nullptr);
}
BENCHMARK(BM_FullRepaintToWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vantor::ui::bench
