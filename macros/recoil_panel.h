#pragma once
// The mouse's recoil panel: four patterns (one per weapon) of 30 bullets, each bullet a
// horizontal and a vertical correction and a delay. The user picks a weapon and a bullet, edits
// the bullet, and sees the path the corrections make; the files are the model's
// (RecoilPatternFiles), the write to the mouse the page's.

#include <string>

#include "devices/panel_notify.h"
#include "macros/model/recoil_patterns.h"
#include "ui/ui_container.h"

namespace vantor {

namespace ui {
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

class CBrevinUSBDevice;
class CRecoilPathUI;

class CShootControlUI : public ui::CHorizontalLayoutUI, public ui::INotifyUI {
 public:
  ~CShootControlUI() override;

  static constexpr const char* kClassName = "ShootControl";
  // The pages of "shoot_image_display_switch" that the patterns' pictures fill, prefix + pattern.
  static constexpr const char* kPathPagePrefix = "shoot_path_page_";

  const char* GetClass() const override { return kClassName; }
  void* GetInterface(const char* name) override;
  // The controls are looked up once, when the layout has built the panel; from then on the panel
  // also hears its window's notifications, for the picture to follow the edits as they are typed.
  void DoInit() override;
  // Text typed into the bullet's edits redraws the picture at once, before anything is stored.
  void Notify(ui::TNotifyUI& msg) override;

  // --- Set up by the page, in this order. ---
  void SetWorkingFolder(const std::string& folder) { files_.SetWorkingFolder(folder); }
  void SetFactoryFolder(const std::string& folder) { files_.SetFactoryFolder(folder); }
  // Finds the controls and makes every working copy that cannot be read again from its factory
  // copy.
  void StartUp();
  // Clamps g into 0-3 and shows that pattern's weapon and picture.
  void SelectPattern(int g);
  // Clamps b into 0-29 (previous and next stop at the ends) and shows that bullet.
  void SelectBullet(int b);

  // --- Routed by the page (the save goes to the page, which writes the mouse). ---
  void OnNotify(CBrevinUSBDevice& page, RecoilAction action, int index, ui::TNotifyUI& msg);
  // The shown bullet, as the edits and checks have it, into the working copy; the picture
  // follows.
  void StoreBullet();
  // The factory copy of pattern g over its working copy; the current bullet shown again.
  void ResetPattern(int g);

  int CurrentPattern() const { return pattern_; }
  int CurrentBullet() const { return bullet_; }
  const RecoilPatternFiles& Files() const { return files_; }
  // The current pattern's picture.
  CRecoilPathUI* PathPicture() const { return pathPictures_[pattern_]; }

 private:
  void Bind();
  // The current bullet's values into the checks and edits, the pattern into the picture.
  void ShowBullet();
  // Pattern g's picture drawn from its working copy, the current bullet marked on the current
  // pattern's.
  void ShowPicture(int g);
  void ShowDirectionTexts();
  RecoilBullet ShownValues() const;
  void Import(CBrevinUSBDevice& page);
  void Export(CBrevinUSBDevice& page);

  RecoilPatternFiles files_;
  ui::CPaintManagerUI* listening_ = nullptr;
  int pattern_ = 0;
  int bullet_ = -1;

  ui::COptionUI* gunOptions_[kRecoilPatternCount] = {};
  ui::COptionUI* bulletOptions_[kRecoilBulletCount] = {};
  ui::CTabLayoutUI* pictures_ = nullptr;
  ui::CControlUI* indexLabel_ = nullptr;
  ui::COptionUI* xCheck_ = nullptr;
  ui::COptionUI* yCheck_ = nullptr;
  ui::CEditUI* xEdit_ = nullptr;
  ui::CEditUI* yEdit_ = nullptr;
  ui::CEditUI* delayEdit_ = nullptr;
  ui::CControlUI* editLayout_ = nullptr;
  CRecoilPathUI* pathPictures_[kRecoilPatternCount] = {};
};

}  // namespace vantor
