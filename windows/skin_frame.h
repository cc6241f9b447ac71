#pragma once
// The skin frame: a small pop-up under the main window's "skinbtn" that changes the main
// window's background to a preset image, a plain colour, a PNG picture of the user's own or back
// to the default. Each choice goes to every receiver of the skin observer at once and is kept in
// "main.ini" of the application data folder, so that the next start shows it again. The frame
// stays open for several tries and closes when it loses the focus; it deletes itself then.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui_window.h"
#include "windows/model/skin_settings.h"

namespace vantor {

struct SkinFrameServices {
  // The open-file dialog for a picture; nothing when the user cancelled.
  std::function<std::optional<std::string>()> choosePicture;
  // Where "main.ini" lives (empty: the application data folder's).
  std::string iniPath;
  int dpi = 96;
};

class CSkinFrame : public ui::WindowImplBase {
 public:
  // Creates the window at once, under anchor (a control of owner's window).
  CSkinFrame(ui::WindowHandle owner, ui::CControlUI* anchor, SkinFrameServices services);
  bool IsCreated() const { return GetHWND() != kNoWindow; }
  void Notify(ui::TNotifyUI& msg) override;

 protected:
  ui::CDuiString GetSkinFile() override { return "skin.xml"; }
  const char* GetWindowClassName() const override;
  ui::LResult HandleCustomMessage(uint32_t uMsg, ui::WParam wParam, ui::LParam lParam, bool& bHandled) override;
  void OnFinalMessage(ui::WindowHandle hWnd) override;

 private:
  void Place();
  void ChooseOwnPicture();
  void ShowTab(int page);
  void Keep(SkinFlag flag, const SkinChangedParam& choice);

  ui::WindowHandle owner_;
  ui::CControlUI* anchor_;
  SkinFrameServices services_;
  int busy_ = 0;         // handlers running (a message box may end the window meanwhile)
  bool finished_ = false;
  std::vector<std::string> presetPictures_;
};

// Opens the frame under anchor; while one is open, closes it instead (at most one at a time).
void ToggleSkinFrame(ui::WindowHandle owner, ui::CControlUI* anchor, SkinFrameServices services);

// The background choice "main.ini" at iniPath keeps; nothing when it keeps none (the layout's
// own background) or the keys do not read as a choice.
std::optional<SkinChangedParam> KeptSkinChoice(const std::string& iniPath);

// The image description a window's background takes for an image choice: the picture scaled
// evenly to fill width x height (the middle kept when the proportions differ). Empty when the
// picture cannot be loaded.
std::string BackgroundImageDescription(const std::string& image, int width, int height);

// The message (a text id) for a picture that cannot be used, or nothing when it can.
std::optional<const char*> PictureProblem(const std::string& path);

}  // namespace vantor
