/*
 * Runs the settings window. InitWindow caches controls from setwnd.xml and sizes the window, while
 * the file work waits for the window-init notification: the language combo is filled and the
 * update date read or stamped only then, so SetFiles, SetToday and SetLanguageIndex are read at
 * that point. Clicks drive the window buttons and the update tabs, and a language pick is sent to
 * the owner window; a WM_LANGUAGE_CHANGED arriving here only repaints. OpenSettingsWindow creates
 * the window, places it, runs it modally, then destroys it and brings the owner back to the front.
 */
#include "windows/settings_window.h"

#include <memory>

#include "app/app_messages.h"
#include "app/language.h"
#include "base/debug_trace.h"
#include "base/folders.h"
#include "ui/ui_container.h"
#include "ui/ui_list.h"
#include "windows/auxiliary_window.h"
#include "windows/model/settings_data.h"
#include "windows/update_info_item.h"

namespace vantor {

namespace {

using ui::EqualsNoCase;

// Case-insensitive name match used for every control name test below.
bool Is(const ui::CDuiString& name, const char* wanted) { return EqualsNoCase(name.GetData(), wanted); }

}  // namespace

const char* CSetWnd::GetWindowClassName() const { return kSettingsWindowClass; }

void CSetWnd::SetDpi(int dpi) {
  // Falls back to 96 so the paint manager is never given a DPI outside the supported steps.
  if (!IsAcceptedDpi(dpi)) {
    DebugTrace("SET_WND DPI SET ERROR");
    dpi = 96;
  }
  dpi_ = dpi;
  m_pm.SetDPI(dpi);
}

void CSetWnd::SetFiles(std::string languageConfig, std::string updateTimeFile) {
  languageConfig_ = std::move(languageConfig);
  updateTimeFile_ = std::move(updateTimeFile);
}

ui::CControlUI* CSetWnd::CreateControl(const char* pstrClass) {
  // Both spellings of the update row class in the layout build the same item; every other class
  // gets null.
  if (EqualsNoCase(pstrClass, "UpdateInfoListItem") || EqualsNoCase(pstrClass, "CUpdateInfoListItemUI")) {
    return new CUpdateInfoListItemUI;
  }
  return nullptr;
}

void CSetWnd::SetLogicalSize() {
  // The layout is drawn for 630 x 500 logical pixels; at another DPI the window grows with it.
  ResizeClient(m_pm.Scale(kSettingsWidth), m_pm.Scale(kSettingsHeight));
}

void CSetWnd::InitWindow() {
  closeButton_ = m_pm.FindControl("closebtn");
  maxButton_ = m_pm.FindControl("maxbtn");
  restoreButton_ = m_pm.FindControl("restorebtn");
  minButton_ = m_pm.FindControl("minbtn");
  menuButton_ = m_pm.FindControl("menubtn");
  laterButton_ = m_pm.FindControl("laterbtn");
  if (ui::CControlUI* list = m_pm.FindControl("device_update_list_info")) {
    // A control without the Container or Combo interface leaves the pointer null, and every later
    // use checks it.
    updateList_ = static_cast<ui::CContainerUI*>(list->GetInterface("Container"));
  }
  if (ui::CControlUI* combo = m_pm.FindControl("Language_combox_info")) {
    languageCombo_ = static_cast<ui::CComboUI*>(combo->GetInterface("Combo"));
  }
  SetLogicalSize();
}

void CSetWnd::OnWindowInit() {
  // Both steps read files, and both wait for the window-init notification instead of running in
  // InitWindow.
  FillLanguages();
  CheckUpdateDate();
}

void CSetWnd::FillLanguages() {
  if (!languageCombo_) return;
  // An empty path means Language.config in the default data folder.
  const std::string config = languageConfig_.empty() ? DefaultDataFolder() + "Language.config" : languageConfig_;
  for (const LanguageEntry& entry : ReadLanguageList(config)) {
    auto* item = new ui::CListLabelElementUI;
    // Each item's text is a text id rather than literal text.
    item->SetResourceText(true);
    item->SetText(entry.textId.c_str());
    languageCombo_->Add(item);
  }
  // The saved index is selected only after every entry has been added, so it refers to the full
  // list.
  languageCombo_->SelectItem(languageIndex_, true, false);
}

void CSetWnd::CheckUpdateDate() {
  const std::string path = updateTimeFile_.empty() ? ApplicationDataFolder() + kUpdateTimeFile : updateTimeFile_;
  // today_ overrides the clock, which gives tests a fixed date; when the file already holds a
  // date, that stored date is returned instead.
  lastCheckDate_ = ReadOrStampUpdateDate(path, today_.empty() ? TodayUpdateDate() : today_);
  // Without the label, the date is still kept in lastCheckDate_.
  if (ui::CControlUI* label = m_pm.FindControl("update_last_time_label")) label->SetText(lastCheckDate_.c_str());
}

void CSetWnd::OnUpdateRowChecked() {
  ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap");
  if (!button || !updateList_) return;
  bool any = false;
  // Stops at the first checked row; rows that are not update items count as unchecked.
  for (int i = 0; i < updateList_->GetCount() && !any; ++i) {
    ui::CControlUI* row = updateList_->GetItemAt(i);
    auto* item = row ? static_cast<CUpdateInfoListItemUI*>(row->GetInterface(kUpdateInfoListItemClass)) : nullptr;
    any = item && item->IsChecked();
  }
  // The update button is enabled and visible only while at least one row is checked.
  button->SetEnabled(any);
  button->SetVisible(any);
}

void CSetWnd::Notify(ui::TNotifyUI& msg) {
  // Window-init is handled before the sender check, whatever its sender.
  if (msg.sType == ui::DUI_MSGTYPE_WINDOWINIT) {
    OnWindowInit();
    return;
  }
  if (!msg.pSender) return;
  const ui::CDuiString name = msg.pSender->GetName();
  if (msg.sType == ui::DUI_MSGTYPE_CLICK) {
    // The later button closes the window just as the close button does, with result 0.
    if (Is(name, "closebtn") || Is(name, "laterbtn")) {
      Close(0);
    } else if (Is(name, "minbtn")) {
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE);
    } else if (Is(name, "maxbtn")) {
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE);
    } else if (Is(name, "restorebtn")) {
      SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE);
    } else if (Is(name, "set_in_update_wnd_btn")) {
      // Hides the hint layout, then applies the logical size again.
      if (ui::CControlUI* hint = m_pm.FindControl("update_tishi_layout")) hint->SetVisible(false);
      SetLogicalSize();
    } else if (Is(name, "update_fw_and_ap")) {
      // The update button moves the update tab layout to page 1; the OK button below disables the
      // update button and returns to page 0.
      if (auto* tabs = static_cast<ui::CTabLayoutUI*>(
              m_pm.FindControl("get_update_tab_layout") ? m_pm.FindControl("get_update_tab_layout")->GetInterface("TabLayout") : nullptr)) {
        tabs->SelectItem(1);
      }
    } else if (Is(name, "update_OK_btn")) {
      if (ui::CControlUI* button = m_pm.FindControl("update_fw_and_ap")) button->SetEnabled(false);
      if (auto* tabs = static_cast<ui::CTabLayoutUI*>(
              m_pm.FindControl("get_update_tab_layout") ? m_pm.FindControl("get_update_tab_layout")->GetInterface("TabLayout") : nullptr)) {
        tabs->SelectItem(0);
      }
    }
    // "menubtn" and "homepage_btn": nothing.
  } else if (msg.sType == ui::DUI_MSGTYPE_SELECTCHANGED) {
    if (Is(name, "check_name_select")) OnUpdateRowChecked();
  } else if (msg.sType == ui::DUI_MSGTYPE_ITEMSELECT) {
    // Without an owner, the pick is neither sent nor stored in languageIndex_.
    if (Is(name, "Language_combox_info") && languageCombo_ && owner_ != kNoWindow) {
      languageIndex_ = languageCombo_->GetCurSel();
      // The new index travels in wParam, with lParam 0.
      ui::CPaintManagerUI::GetLoop().Send(owner_, WM_LANGUAGE_CHANGED, static_cast<ui::WParam>(languageIndex_), 0);
    }
  }
}

ui::LResult CSetWnd::OnSysCommand(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  // The low four bits of wParam are masked off before comparing, as system command values require.
  if ((wParam & 0xFFF0) == ui::SC_CLOSE) {
    // Alt+F4 here ends the whole program, as it does on the main window.
    ui::CPaintManagerUI::GetLoop().PostQuit(0);
    bHandled = true;
    return 0;
  }
  // The maximised state is sampled before and after the base handling, so the max and restore
  // buttons are swapped only on a real change.
  const bool wasMaximised = IsZoomed();
  const ui::LResult result = ui::CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  if (IsZoomed() != wasMaximised) SyncMaximiseButtons(m_pm, IsZoomed());
  bHandled = true;
  return result;
}

ui::LResult CSetWnd::HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) {
  // Every message counts as handled unless a later assignment says otherwise.
  bHandled = true;
  if (uMsg == ui::WM_DPICHANGED) {
    ApplyDpiChange(*this, m_pm, wParam, lParam);
    // dpi_ follows the paint manager after a monitor change, without SetDpi's check against the
    // accepted values.
    dpi_ = m_pm.GetDPI();
    return 0;
  }
  if (uMsg == WM_LANGUAGE_CHANGED) {
    // Invalidates the window and marks the root and the manager for layout, so the text ids are
    // drawn again in the new language.
    m_pm.Invalidate();
    if (ui::CControlUI* root = m_pm.GetRoot()) root->NeedUpdate();
    m_pm.NeedUpdate();
    return 0;
  }
  // The relay from the main window changes nothing here.
  bHandled = uMsg == RegisteredMessages().setWndRelay && uMsg != 0;
  return 0;
}

void OpenSettingsWindow(const SettingsWindowRequest& request) {
  // Without an owner, or while kept already names a window, nothing happens, so one kept handle
  // allows only one window at a time.
  if (!request.owner || (request.kept && *request.kept != kNoWindow)) return;
  ui::CWindowWnd& owner = *request.owner;
  // The handle is saved so the window to return to can be found again through FromHandle after the
  // modal loop.
  const ui::WindowHandle ownerHandle = owner.GetHWND();
  auto window = std::make_unique<CSetWnd>();
  // If Create fails, kept is left unchanged and unique_ptr frees the object.
  if (!window->Create(owner.GetHWND(), "SetWnd", ui::WS_POPUP, ui::WS_EX_TOOLWINDOW, 0, 0, kSettingsWidth,
                      kSettingsHeight)) {
    return;
  }
  window->SetDpi(request.dpi);
  const ui::WindowHandle handle = window->GetHWND();
  // Recorded before the modal loop, so a second request made while this one runs returns at once.
  if (request.kept) *request.kept = handle;
  window->SetOwnerWindow(owner.GetHWND());
  window->SetLanguageIndex(request.languageIndex);
  if (request.centred) {
    window->CenterWindow();
  } else {
    const ui::RECT main = owner.GetWindowRect();
    const ui::RECT own = window->GetWindowRect();
    ui::CPaintManagerUI* ownerPm = owner.GetPaintManager();
    auto scale = [ownerPm](int v) { return ownerPm ? ownerPm->Scale(v) : v; };
    // The window's right edge sits the scaled right gap inside the owner's right edge, and its top
    // the scaled top gap below the owner's top; without the owner's paint manager the gaps stay
    // unscaled.
    window->MoveWindow(main.right - own.Width() - scale(kSettingsRightGap), main.top + scale(kSettingsTopGap));
  }
  NotifyAuxiliaryWindowReady(*window);
  window->ShowModal();
  // kept is cleared only while it still names this window, so a handle stored meanwhile by someone
  // else is kept.
  if (request.kept && *request.kept == handle) *request.kept = kNoWindow;
  // Destroys the window if closing did not; unique_ptr frees the object when the function returns.
  if (window->GetHWND() != kNoWindow) window->DestroyWindow();
  // Back to the window it was opened from.
  if (ui::CWindowWnd* back = ui::CWindowWnd::FromHandle(ownerHandle); back && back->IsWindowVisible()) back->BringToFront();
}

}  // namespace vantor
