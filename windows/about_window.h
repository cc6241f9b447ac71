#pragma once
// The about window: the program's information page from its layout, the software version line,
// and beside it the version of this build and the folder of the user's data, so that a problem
// can be reported precisely. Modal over the main window.

#include <string>

#include "ui/ui_window.h"

namespace vantor {

// The maker's version of the software, shown after the translated "software_rev_text".
inline constexpr const char* kSoftwareVersion = "V0.1.0.0";
inline constexpr int kAboutWidth = 800;
inline constexpr int kAboutHeight = 572;

// The version line: the translated label text followed directly by the version.
std::string AboutVersionLine(const std::string& translatedLabel);
// The build's own version (from the build system).
const char* BuildVersion();

class CAboutWnd : public ui::WindowImplBase {
 public:
  // Fills the version line, the build version and the data folder (texts of the current
  // language); done once when the window opens.
  void ShowVersions(const std::string& dataFolder);
  void Notify(ui::TNotifyUI& msg) override;

 protected:
  ui::CDuiString GetSkinFile() override { return "AboutWnd.xml"; }
  const char* GetWindowClassName() const override;
  void InitWindow() override;
  ui::LResult OnSysCommand(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;
  ui::LResult HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;

 private:
  std::string Translate(const char* textId);

  ui::CControlUI* closeButton_ = nullptr;
  ui::CControlUI* maxButton_ = nullptr;
  ui::CControlUI* restoreButton_ = nullptr;
  ui::CControlUI* minButton_ = nullptr;
  ui::CControlUI* menuButton_ = nullptr;
};

struct AboutWindowRequest {
  ui::CWindowWnd* owner = nullptr;
  int dpi = 96;
  // The main window's handle of its open about window (see SettingsWindowRequest).
  ui::WindowHandle* kept = nullptr;
};

// Opens the window and returns when it has closed; does nothing while one is open.
void OpenAboutWindow(const AboutWindowRequest& request);

}  // namespace vantor
