/*
 * ShowMessageBox allocates a CMsgWnd on the heap and fills its title and text. It then applies a
 * checked DPI, shows the confirm and cancel buttons according to buttons, centres the box, passes
 * it to the message-box observer and runs it modally. The result is 1 for confirm and 0 for
 * cancel, close or failure. Once destroyed, the window deletes itself in OnFinalMessage, so no
 * caller owns it. IsAcceptedDpi allows seven DPI values, from 48 to 192 in steps of 24, and any
 * other falls back to 96.
 */
#include "windows/message_box.h"

#include <array>
#include <string>

#include "base/debug_trace.h"
#include "ui/ui_manager.h"

namespace vantor {

namespace {

std::function<void(CMsgWnd&)>& Observer() {
  static std::function<void(CMsgWnd&)> observer;
  return observer;
}

// Only exact matches pass: 100 is rejected and becomes 96, although it lies between 96 and 120.
bool IsAcceptedDpi(int dpi) {
  static constexpr std::array<int, 7> kAccepted{48, 72, 96, 120, 144, 168, 192};
  for (int accepted : kAccepted) {
    if (dpi == accepted) return true;
  }
  return false;
}

}  // namespace

void SetMessageBoxObserver(std::function<void(CMsgWnd&)> observer) { Observer() = std::move(observer); }

void CMsgWnd::InitWindow() { closeButton_ = m_pm.FindControl("closebtn"); }

void CMsgWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != ui::DUI_MSGTYPE_CLICK || !msg.pSender) return;
  const ui::CDuiString name = msg.pSender->GetName();
  // Confirm gives 1. Cancel and the title-bar close button both give 0, the same value a failed
  // Create returns.
  if (ui::EqualsNoCase(name.GetData(), "confirm_btn")) Close(1);
  else if (ui::EqualsNoCase(name.GetData(), "cancel_btn") || ui::EqualsNoCase(name.GetData(), "closebtn")) Close(0);
}

ui::LResult CMsgWnd::HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  (void)lParam;
  if (uMsg == ui::WM_DPICHANGED) {
    m_pm.SetDPI(static_cast<int>(wParam & 0xFFFF));
    m_pm.ResetDPIAssets();
    if (ui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
    bHandled = true;
    return 0;
  }
  bHandled = false;
  return 0;
}

// The base runs first because after delete this no member may be touched.
void CMsgWnd::OnFinalMessage(ui::WindowHandle hWnd) {
  ui::WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

unsigned ShowMessageBox(ui::WindowHandle owner, const char* title, const char* text, int dpi, bool textIsId,
                        int buttons) {
  auto* box = new CMsgWnd;
  if (!box->Create(owner, "msgwnd", ui::WS_POPUP | ui::WS_CLIPCHILDREN, ui::WS_EX_TOOLWINDOW)) {
    // Create failed before the window existed, so nothing will delete it.
    if (box->GetHWND() == kNoWindow) delete box;
    return 0;
  }
  ui::CPaintManagerUI* pm = box->GetPaintManager();
  if (title && *title) {
    if (ui::CControlUI* label = pm->FindControl("MessageTitle")) label->SetText(title);
  }
  if (text && *text) {
    box->SetMessageText(text);
    if (ui::CControlUI* label = pm->FindControl("MessageText")) {
      label->SetResourceText(textIsId);
      label->SetText(text);
    }
  }
  if (!IsAcceptedDpi(dpi)) {
    DebugTrace("MSG_WND DPI SET ERROR");
    dpi = 96;
  }
  box->SetDpi(dpi);
  ui::CPaintManagerUI::SetAllDPI(dpi);
  ui::CControlUI* confirm = pm->FindControl("confirm_btn");
  ui::CControlUI* cancel = pm->FindControl("cancel_btn");
  // Any other buttons value leaves both buttons as the layout shows them.
  if (buttons == kMessageBoxConfirmOnly) {
    if (cancel) cancel->SetVisible(false);
    if (confirm) confirm->SetVisible(true);
  } else if (buttons == kMessageBoxConfirmCancel) {
    if (cancel) cancel->SetVisible(true);
    if (confirm) confirm->SetVisible(true);
  }
  box->CenterWindow();
  if (Observer()) Observer()(*box);
  // Returns the code given to Close, or 0 when the quit message ended the loop first.
  return box->ShowModal();
}

}  // namespace vantor
