/*
 * A horizontal layout that runs the recoil panel: it finds its named child controls, shows the
 * chosen pattern's chosen bullet from its RecoilPatternFiles, stores edits back, and draws each
 * pattern's path in a CRecoilPathUI it adds to that pattern's page. It also subscribes to its
 * manager's notifications, so that typing in a number edit redraws the path with the unsaved
 * values. The page forwards user actions to OnNotify, which dispatches them. StartUp rebuilds
 * unreadable working copies before any picture is drawn from them.
 */
#include "macros/recoil_panel.h"

#include <algorithm>
#include <string>

#include "app/main_window.h"
#include "devices/device_page.h"
#include "macros/recoil_path.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_window.h"
#include "windows/message_box.h"

namespace vantor {
namespace {

// Text keys set on the direction checks, chosen by whether each check is selected.
constexpr const char* kLeftText = "mouse_move_to_left_text";
constexpr const char* kRightText = "mouse_move_to_right_text";
constexpr const char* kUpText = "mouse_move_to_up_text";
constexpr const char* kDownText = "mouse_move_to_down_text";
// What the user is told when a file is not imported; the pattern is left as it was.
constexpr const char* kNotAPatternText = "recoil_import_not_pattern";
constexpr const char* kNotIntegersText = "recoil_import_not_integers";

// "bullet_op_" and 7 give "bullet_op_7".
std::string Numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

// Null when the page's main window handle does not belong to a CMainWnd; Import and Export then do
// nothing.
CMainWnd* MainWindowOf(const CBrevinUSBDevice& page) {
  return dynamic_cast<CMainWnd*>(ui::CWindowWnd::FromHandle(page.GetMainWindow()));
}

}  // namespace

void* CShootControlUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kClassName)) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

// Leaves the manager it registered with, so that no notification reaches a destroyed control.
CShootControlUI::~CShootControlUI() {
  if (listening_) listening_->RemoveNotifier(this);
}

// Binding happens after the base initialisation, when the children exist. listening_ keeps a
// repeated DoInit from registering a second time.
void CShootControlUI::DoInit() {
  ui::CHorizontalLayoutUI::DoInit();
  Bind();
  if (m_pManager && !listening_) {
    listening_ = m_pManager;
    listening_->AddNotifier(this);
  }
}

// Acts only on text changes from the three number edits while a bullet is chosen (bullet_ is not
// negative). The bullet is written into a copy of the file's document, not into the file, so the
// picture previews unsaved values.
void CShootControlUI::Notify(ui::TNotifyUI& msg) {
  if (msg.sType != ui::DUI_MSGTYPE_TEXTCHANGED || !msg.pSender || bullet_ < 0) return;
  const ui::CControlUI* sender = msg.pSender;
  if (sender != xEdit_ && sender != yEdit_ && sender != delayEdit_) return;
  CRecoilPathUI* picture = pathPictures_[pattern_];
  if (!picture) return;
  Json::Value preview = files_.Read(pattern_);
  WriteRecoilBullet(preview, bullet_, ShownValues());
  picture->SetPath(RecoilPath(preview));
}

// Each call looks every control up again, so a control missing the first time can still be found.
// A null means the control is absent or is not of the kind asked for.
void CShootControlUI::Bind() {
  // Looked up again when asked again: the layout may not have been complete the first time.
  auto find = [this](const std::string& name) { return ui::FindControlBelowByName(this, name); };
  auto option = [&](const std::string& name) {
    ui::CControlUI* c = find(name);
    return c ? static_cast<ui::COptionUI*>(c->GetInterface("Option")) : nullptr;
  };
  auto edit = [&](const char* name) {
    ui::CControlUI* c = find(name);
    return c ? static_cast<ui::CEditUI*>(c->GetInterface("Edit")) : nullptr;
  };
  for (int g = 0; g < kRecoilPatternCount; ++g) gunOptions_[g] = option(Numbered("shoot_gun_op_", g));
  for (int b = 0; b < kRecoilBulletCount; ++b) bulletOptions_[b] = option(Numbered("bullet_op_", b));
  if (ui::CControlUI* c = find("shoot_image_display_switch")) {
    pictures_ = static_cast<ui::CTabLayoutUI*>(c->GetInterface("TabLayout"));
  }
  indexLabel_ = find("bullet_select_index");
  xCheck_ = option("bullet_x_check");
  yCheck_ = option("bullet_y_check");
  xEdit_ = edit("bullet_x_eidt");
  yEdit_ = edit("bullet_y_eidt");
  delayEdit_ = edit("bullet_delay_eidt");
  editLayout_ = find("bullet_edit_layout");
  // A picture is created only for a page that is found and only once per pattern, so a repeated
  // Bind adds no duplicates.
  for (int g = 0; g < kRecoilPatternCount; ++g) {
    ui::CControlUI* c = find(Numbered(kPathPagePrefix, g));
    auto* page = c ? static_cast<ui::CContainerUI*>(c->GetInterface("Container")) : nullptr;
    if (!page || pathPictures_[g]) continue;
    pathPictures_[g] = new CRecoilPathUI;
    pathPictures_[g]->SetName(Numbered("shoot_path_picture_", g).c_str());
    pathPictures_[g]->SetMouseEnabled(false);
    page->Add(pathPictures_[g]);
  }
}

void CShootControlUI::StartUp() {
  Bind();
  // The restore runs before the pictures are drawn, so they show the rebuilt files.
  files_.RestoreUnreadable();
  for (int g = 0; g < kRecoilPatternCount; ++g) ShowPicture(g);
}

void CShootControlUI::SelectPattern(int g) {
  for (ui::COptionUI* gun : gunOptions_) {
    if (gun) gun->Selected(false, false);
  }
  // Out-of-range numbers are clamped: 7 selects pattern 3.
  pattern_ = std::clamp(g, 0, kRecoilPatternCount - 1);
  if (ui::COptionUI* gun = gunOptions_[pattern_]) gun->Selected(true, false);
  if (pictures_) pictures_->SelectItem(pattern_, false);
  ShowPicture(pattern_);
}

void CShootControlUI::SelectBullet(int b) {
  for (ui::COptionUI* bullet : bulletOptions_) {
    if (bullet) bullet->Selected(false, false);
  }
  // Clamping keeps Previous at bullet 0 and Next at bullet 29 where they are. The label shows the
  // bullet counted from 1.
  bullet_ = std::clamp(b, 0, kRecoilBulletCount - 1);
  if (ui::COptionUI* bullet = bulletOptions_[bullet_]) bullet->Selected(true, false);
  if (indexLabel_) indexLabel_->SetText(std::to_string(bullet_ + 1).c_str());
  ShowBullet();
}

void CShootControlUI::ShowBullet() {
  const RecoilBullet shown = files_.Bullet(pattern_, bullet_);
  if (xCheck_) xCheck_->Selected(shown.left, false);
  if (yCheck_) yCheck_->Selected(shown.up, false);
  // Runs after the checks are set, so the direction texts follow the values from the file.
  ShowDirectionTexts();
  if (xEdit_) xEdit_->SetText(std::to_string(shown.x).c_str());
  if (yEdit_) yEdit_->SetText(std::to_string(shown.y).c_str());
  if (delayEdit_) delayEdit_->SetText(std::to_string(shown.delay).c_str());
  ShowPicture(pattern_);
}

void CShootControlUI::ShowPicture(int g) {
  CRecoilPathUI* picture = pathPictures_[g];
  if (!picture) return;
  picture->SetPath(RecoilPath(files_.Read(g)));
  // Only the current pattern's picture marks a bullet; the others get -1.
  picture->SetSelected(g == pattern_ ? bullet_ : -1);
}

void CShootControlUI::ShowDirectionTexts() {
  if (xCheck_) xCheck_->SetText(xCheck_->IsSelected() ? kLeftText : kRightText);
  if (yCheck_) yCheck_->SetText(yCheck_->IsSelected() ? kUpText : kDownText);
}

RecoilBullet CShootControlUI::ShownValues() const {
  // A missing control reads as not selected or 0. Typed text is cut to its leading digits and held
  // to the mouse's limit.
  auto number = [](const ui::CEditUI* edit, int limit) {
    return edit ? TypedRecoilNumber(edit->GetText().GetData(), limit) : 0;
  };
  RecoilBullet values;
  values.left = xCheck_ && xCheck_->IsSelected();
  values.up = yCheck_ && yCheck_->IsSelected();
  values.x = number(xEdit_, kMaxRecoilDistance);
  values.y = number(yEdit_, kMaxRecoilDistance);
  values.delay = number(delayEdit_, kMaxRecoilDelay);
  return values;
}

void CShootControlUI::StoreBullet() {
  if (bullet_ < 0) return;
  const RecoilBullet values = ShownValues();
  // The values are stored first and then read back for display, so typing 300 shows 255. If the
  // store failed, the file's old values come back.
  files_.StoreBullet(pattern_, bullet_, values);
  // A number beyond what the mouse keeps is shown as the one stored.
  ShowBullet();
}

void CShootControlUI::ResetPattern(int g) {
  files_.Reset(g);
  // Reloads the edits and the picture from the reset file; a negative bullet_ is clamped to bullet
  // 0 here.
  SelectBullet(bullet_);
}

void CShootControlUI::OnNotify(CBrevinUSBDevice& page, RecoilAction action, int index, ui::TNotifyUI& msg) {
  // Of an option group, only the option being chosen acts (not the one giving way).
  auto chosen = [&msg] {
    // A sender that is not an option counts as chosen.
    auto* option = msg.pSender ? static_cast<ui::COptionUI*>(msg.pSender->GetInterface("Option")) : nullptr;
    return !option || option->IsSelected();
  };
  switch (action) {
    case RecoilAction::SelectPattern:
      if (!chosen() || index < 0 || index >= kRecoilPatternCount) return;
      SelectPattern(index);
      // SelectPattern draws only the picture; ShowBullet loads the chosen bullet's values of the
      // new pattern into the edits.
      ShowBullet();
      return;
    case RecoilAction::SelectBullet:
      if (!chosen() || index < 0 || index >= kRecoilBulletCount) return;
      SelectBullet(index);
      return;
    case RecoilAction::XDirection:
    case RecoilAction::YDirection:
      // The direction is kept at once, so that the picture, a save and the file agree with
      // what the check shows.
      ShowDirectionTexts();
      // Stores every shown value, the edit texts included, not only the direction.
      StoreBullet();
      return;
    case RecoilAction::PreviousBullet:
      SelectBullet(bullet_ - 1);
      return;
    case RecoilAction::NextBullet:
      SelectBullet(bullet_ + 1);
      return;
    case RecoilAction::StoreBullet:
      StoreBullet();
      return;
    case RecoilAction::ResetPattern:
      ResetPattern(pattern_);
      return;
    case RecoilAction::ImportPattern:
      Import(page);
      return;
    case RecoilAction::ExportPattern:
      Export(page);
      return;
    case RecoilAction::SendToDevice:
      // The page writes the mouse; the bullet being edited goes into its file first.
      StoreBullet();
      return;
  }
}

void CShootControlUI::Import(CBrevinUSBDevice& page) {
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  const std::optional<std::string> path = window->ChooseFileToOpen(FileKind::Recoil);
  // A cancelled dialog or an empty path does nothing.
  if (!path || path->empty()) return;
  if (const std::optional<RecoilFileProblem> problem = files_.Import(pattern_, *path)) {
    // The user is told why a file is not taken; a working copy that cannot be written is a file
    // error, which goes to the debug trace only, as every other.
    if (*problem == RecoilFileProblem::WriteFailed) return;
    // Unreadable shares the not-a-pattern message, since only NotIntegers has its own text.
    const char* text = *problem == RecoilFileProblem::NotIntegers ? kNotIntegersText : kNotAPatternText;
    page.ShowMessageOver(text, true, kMessageBoxConfirmOnly);
    return;
  }
  // Reloads the shown bullet and picture from the imported file.
  SelectBullet(bullet_);
}

void CShootControlUI::Export(CBrevinUSBDevice& page) {
  CMainWnd* window = MainWindowOf(page);
  if (!window) return;
  // The dialog suggests the pattern's own file name; a failed export is not reported to the user.
  const std::optional<std::string> path = window->ChooseFileToSave(FileKind::Recoil, RecoilPatternFileName(pattern_));
  if (path && !path->empty()) files_.Export(pattern_, *path);
}

}  // namespace vantor
