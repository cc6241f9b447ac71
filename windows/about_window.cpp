/*
 * Builds and runs the about window. OpenAboutWindow creates a CAboutWnd over its owner and sets
 * its DPI. It then fills the version, build and data-folder labels once, centres the window, hands
 * it to the auxiliary-window observer and runs it modally. Notify turns title-bar clicks into a
 * close or a system command. OnSysCommand keeps the maximise and restore buttons in step with the
 * maximised state, and HandleCustomMessage takes DPI and language changes. For the whole modal run
 * the caller's kept handle marks the window as open, so a second request returns at once.
 */
#include "windows/about_window.h"

#include <memory>

#include "app/app_messages.h"
#include "base/folders.h"
#include "build_version.h"
#include "windows/auxiliary_window.h"
#include "windows/model/settings_data.h"

namespace vantor {

namespace {

// Control names compare without regard to case, so a layout's "CloseBtn" matches "closebtn".
bool Is(const ui::CDuiString& name, const char* wanted) { return ui::EqualsNoCase(name.GetData(), wanted); }

}  // namespace

std::string AboutVersionLine(const std::string& translatedLabel) { return translatedLabel + kSoftwareVersion; }

const char* BuildVersion() { return VANTOR_BUILD_VERSION; }

const char* CAboutWnd::GetWindowClassName() const { return kAboutWindowClass; }

void CAboutWnd::InitWindow() {
  closeButton_ = m_pm.FindControl("closebtn");
  maxButton_ = m_pm.FindControl("maxbtn");
  restoreButton_ = m_pm.FindControl("restorebtn");
  minButton_ = m_pm.FindControl("minbtn");
  menuButton_ = m_pm.FindControl("menubtn");
}

// Returns an empty string when the layout has no "text_test" control, so the version line then
// shows the bare version alone.
std::string CAboutWnd::Translate(const char* textId) {
  // A hidden label in resource-text mode turns a text id into the current language's text.
  ui::CControlUI* probe = m_pm.FindControl("text_test");
  if (!probe) return "";
  probe->SetResourceText(true);
  probe->SetText(textId);
  return probe->GetText().str();
}

void CAboutWnd::ShowVersions(const std::string& dataFolder) {
  if (ui::CControlUI* line = m_pm.FindControl("software_ver_label")) {
    line->SetText(AboutVersionLine(Translate("software_rev_text")).c_str());
  }
  if (ui::CControlUI* build = m_pm.FindControl("build_ver_label")) build->SetText(BuildVersion());
  if (ui::CControlUI* folder = m_pm.FindControl("data_folder_label")) folder->SetText(dataFolder.c_str());
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != ui::DUI_MSGTYPE_CLICK || !msg.pSender) return;
  const ui::CDuiString name = msg.pSender->GetName();
  if (Is(name, "closebtn")) Close(0);
  else if (Is(name, "minbtn")) SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE);
  else if (Is(name, "maxbtn")) SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
  else if (Is(name, "restorebtn")) SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
  // "menubtn" and "homepage_btn": nothing.
}

ui::LResult CAboutWnd::OnSysCommand(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  bHandled = true;
  // The low four bits of the command are masked off before comparing. A close from the system
  // command posts quit to the shared loop rather than closing this window, and the modal loop then
  // ends with 0.
  if ((wParam & 0xFFF0) == ui::SC_CLOSE) {
    ui::CPaintManagerUI::GetLoop().PostQuit(0);
    return 0;
  }
  // The state is read before and after the base handler so the two buttons are swapped only when
  // the command actually changed it.
  const bool wasMaximised = IsZoomed();
  const ui::LResult result = ui::CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  if (IsZoomed() != wasMaximised) SyncMaximiseButtons(m_pm, IsZoomed());
  return result;
}

ui::LResult CAboutWnd::HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  bHandled = true;
  if (uMsg == ui::WM_DPICHANGED) {
    ApplyDpiChange(*this, m_pm, wParam, lParam);
    return 0;
  }
  if (uMsg == WM_LANGUAGE_CHANGED) {
    // The version line keeps the text it was given when the window opened.
    m_pm.Invalidate();
    if (ui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
    m_pm.NeedUpdate();
    return 0;
  }
  bHandled = false;
  return 0;
}

void OpenAboutWindow(const AboutWindowRequest& request) {
  // Without an owner there is nothing to open over. A kept handle other than kNoWindow means an
  // about window is already open.
  if (!request.owner || (request.kept && *request.kept != kNoWindow)) return;
  const ui::WindowHandle ownerHandle = request.owner->GetHWND();
  auto window = std::make_unique<CAboutWnd>();
  // On a failed Create this returns before kept is written, and the unique_ptr frees the object,
  // so a later request can try again.
  if (!window->Create(ownerHandle, "  ", ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0, kAboutWidth, kAboutHeight)) return;
  window->GetPaintManager()->SetDPI(IsAcceptedDpi(request.dpi) ? request.dpi : 96);
  window->ShowVersions(ApplicationDataFolderPath());
  const ui::WindowHandle handle = window->GetHWND();
  if (request.kept) *request.kept = handle;
  window->CenterWindow();
  NotifyAuxiliaryWindowReady(*window);
  window->ShowModal();
  // Cleared only while it still holds this window's handle, so a handle stored meanwhile for
  // another window is left alone.
  if (request.kept && *request.kept == handle) *request.kept = kNoWindow;
  // Destroyed here only if it still has a handle; the object itself is freed by the unique_ptr
  // when the function returns.
  if (window->GetHWND() != kNoWindow) window->DestroyWindow();
  // The owner is looked up again by handle because it may have gone during the modal run, and it
  // is raised only if still visible.
  if (ui::CWindowWnd* back = ui::CWindowWnd::FromHandle(ownerHandle); back && back->IsWindowVisible()) back->BringToFront();
}

}  // namespace vantor
