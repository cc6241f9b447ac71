#pragma once
// The settings window: the interface language and the update panel its layout defines. Modal
// over the main window; the language choice takes effect at once (the owner applies it and tells
// this window to show the new texts). The first opening records the date in "updatetime.config".
// The update panel only shows what its layout holds: the program makes no network connection.

#include <string>

#include "ui/ui_combo.h"
#include "ui/ui_window.h"

namespace vantor {

inline constexpr int kSettingsWidth = 630;
inline constexpr int kSettingsHeight = 500;
// Where "setbtn" puts the window: this far (scaled) from the main window's right edge and top.
inline constexpr int kSettingsRightGap = 30;
inline constexpr int kSettingsTopGap = 60;

class CSetWnd : public ui::WindowImplBase {
 public:
  // The window the language choice is reported to (none until set).
  void SetOwnerWindow(ui::WindowHandle owner) { owner_ = owner; }
  void SetLanguageIndex(int index) { languageIndex_ = index; }
  int GetLanguageIndex() const { return languageIndex_; }
  // A DPI outside the accepted values is taken as 96 (with a debug trace); only this window.
  void SetDpi(int dpi);
  int GetDpi() const { return dpi_; }
  // Where "Language.config" and "updatetime.config" are read (tests point them elsewhere).
  void SetFiles(std::string languageConfig, std::string updateTimeFile);
  const std::string& LastCheckDate() const { return lastCheckDate_; }
  // The date used when the file holds none ("%d-%d-%d"); today's unless set.
  void SetToday(std::string date) { today_ = std::move(date); }

  void Notify(ui::TNotifyUI& msg) override;

 protected:
  ui::CDuiString GetSkinFile() override { return "setwnd.xml"; }
  const char* GetWindowClassName() const override;
  void InitWindow() override;
  ui::CControlUI* CreateControl(const char* pstrClass) override;
  ui::LResult OnSysCommand(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;
  ui::LResult HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;

 private:
  void OnWindowInit();
  void FillLanguages();
  void CheckUpdateDate();
  void OnUpdateRowChecked();
  void SetLogicalSize();

  ui::WindowHandle owner_ = kNoWindow;
  int languageIndex_ = 0;
  int dpi_ = 96;
  std::string languageConfig_;
  std::string updateTimeFile_;
  std::string today_;
  std::string lastCheckDate_;
  ui::CControlUI* closeButton_ = nullptr;
  ui::CControlUI* maxButton_ = nullptr;
  ui::CControlUI* restoreButton_ = nullptr;
  ui::CControlUI* minButton_ = nullptr;
  ui::CControlUI* menuButton_ = nullptr;
  ui::CControlUI* laterButton_ = nullptr;
  ui::CContainerUI* updateList_ = nullptr;
  ui::CComboUI* languageCombo_ = nullptr;
};

// How the main window opens the settings window.
struct SettingsWindowRequest {
  ui::CWindowWnd* owner = nullptr;
  int dpi = 96;
  int languageIndex = 0;
  bool centred = false;
  // The main window's handle of its open settings window: none means none is open. Set while
  // the window is open and cleared when it has gone.
  ui::WindowHandle* kept = nullptr;
};

// Opens the window and returns when it has closed; does nothing while one is open.
void OpenSettingsWindow(const SettingsWindowRequest& request);

}  // namespace vantor
