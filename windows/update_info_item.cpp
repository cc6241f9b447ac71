/*
 * Implements the update-list row: it answers to its own class name, finds its check box once and
 * draws a one-pixel frame in the list's line colour when the row is hot and unchecked.
 */
#include "windows/update_info_item.h"

#include "ui/ui_manager.h"
#include "ui/ui_render.h"

namespace vantor {

void* CUpdateInfoListItemUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, kUpdateInfoListItemClass)) return this;
  return ui::CListContainerElementUI::GetInterface(name);
}

ui::COptionUI* CUpdateInfoListItemUI::Check() {
  // Looked up on first use and kept: rows are filled by their layout once.
  if (!looked_ && GetManager()) {
    // Set before the search, so a row without a check box is not searched again; without a manager
    // the lookup waits for a later call.
    looked_ = true;
    if (ui::CControlUI* found = GetManager()->FindSubControlByName(this, "check_name_select")) {
      check_ = static_cast<ui::COptionUI*>(found->GetInterface("Option"));
    }
  }
  return check_;
}

bool CUpdateInfoListItemUI::IsChecked() {
  ui::COptionUI* check = Check();
  return check && check->IsSelected();
}

void CUpdateInfoListItemUI::PaintBorder(cairo_t* cr) {
  ui::CListContainerElementUI::PaintBorder(cr);
  if (!IsHot() || IsChecked() || !m_pOwner) return;
  const ui::TListInfoUI* info = m_pOwner->GetListInfo();
  // A line colour whose top byte is zero (for example 0x00FF0000) gets no frame.
  if (!info || (info->dwLineColor >> 24) == 0) return;
  const ui::RECT rc = GetPos();
  // Corner radii follow the manager's scaling; a row without a manager uses them unscaled.
  const ui::SIZE round = GetManager() ? ui::SIZE{GetManager()->Scale(info->round.cx), GetManager()->Scale(info->round.cy)}
                                      : info->round;
  ui::CRenderEngine::DrawBorder(cr, rc, ui::RECT{1, 1, 1, 1}, info->dwLineColor, round);
}

}  // namespace vantor
