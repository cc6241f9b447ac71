/*
 * Keeps one process-wide observer for auxiliary windows in a function-local static, which
 * SetAuxiliaryWindowObserver replaces and NotifyAuxiliaryWindowReady calls. It also holds the
 * title-bar and DPI helpers those windows share.
 */
#include "windows/auxiliary_window.h"

namespace vantor {

namespace {

std::function<void(ui::CWindowWnd&)>& Observer() {
  static std::function<void(ui::CWindowWnd&)> observer;
  return observer;
}

}  // namespace

void SetAuxiliaryWindowObserver(std::function<void(ui::CWindowWnd&)> observer) { Observer() = std::move(observer); }

void NotifyAuxiliaryWindowReady(ui::CWindowWnd& window) {
  // An empty observer is skipped.
  if (Observer()) Observer()(window);
}

void SyncMaximiseButtons(ui::CPaintManagerUI& pm, bool maximised) {
  if (ui::CControlUI* max = pm.FindControl("maxbtn")) max->SetVisible(!maximised);
  if (ui::CControlUI* restore = pm.FindControl("restorebtn")) restore->SetVisible(maximised);
}

void ApplyDpiChange(ui::CWindowWnd& window, ui::CPaintManagerUI& pm, ui::WParam wParam, ui::LParam lParam) {
  // Only the low 16 bits carry the DPI: wParam 0x00780078 gives 120.
  pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
  pm.ResetDPIAssets();
  // A zero lParam skips the move and resize, leaving the window where it is.
  if (const auto* rc = reinterpret_cast<const ui::RECT*>(lParam)) {
    window.MoveWindow(rc->left, rc->top);
    window.ResizeClient(rc->Width(), rc->Height());
  }
  if (ui::CControlUI* root = pm.GetRoot()) root->NeedUpdate();
}

}  // namespace vantor
