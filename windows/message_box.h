#pragma once
// The program's one message box: modal, built from the skin's "XML_MSG" layout, texts normally
// text ids of the language table. Result 1 when the user confirmed, 0 otherwise.

#include <functional>

#include "ui/ui_window.h"

namespace vantor {

inline constexpr int kMessageBoxConfirmOnly = 0;
inline constexpr int kMessageBoxConfirmCancel = 1;

class CMsgWnd : public ui::WindowImplBase {
 public:
  void SetDpi(int dpi) { dpi_ = dpi; }
  int GetDpi() const { return dpi_; }
  // The text shown (a text id when it was given as one).
  const ui::CDuiString& GetMessageText() const { return text_; }
  void SetMessageText(const ui::CDuiString& text) { text_ = text; }

 protected:
  ui::CDuiString GetSkinFile() override { return "XML_MSG"; }
  const char* GetWindowClassName() const override { return "MsgWnd"; }
  void InitWindow() override;
  void Notify(ui::TNotifyUI& msg) override;
  ui::LResult HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;

 private:
  int dpi_ = 96;
  ui::CDuiString text_;
  ui::CControlUI* closeButton_ = nullptr;
};

// owner: the window it is shown over and disables while open (kNoWindow: none). Empty title or
// text keep the layout's. buttons: kMessageBoxConfirmOnly or kMessageBoxConfirmCancel; other
// values leave the layout's buttons. dpi outside 48, 72, ..., 192 is taken as 96, and it
// applies to every window of the program.
unsigned ShowMessageBox(ui::WindowHandle owner, const char* title, const char* text, int dpi, bool textIsId,
                        int buttons);

// Called with each box once it is built and before it waits for the user: automation and
// tests answer it from here (by activating one of its buttons).
void SetMessageBoxObserver(std::function<void(CMsgWnd&)> observer);

}  // namespace vantor
