#pragma once
// A row of the settings window's update list: a list row holding a check box named
// "check_name_select" whose state is the row's checked state. A hot row that is not checked
// shows a one-pixel frame in the list's line colour ("itemlinecolor").

#include "ui/ui_label.h"
#include "ui/ui_list.h"

namespace vantor {

inline constexpr char kUpdateInfoListItemClass[] = "UpdateInfoListItemUI";

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
 public:
  const char* GetClass() const override { return kUpdateInfoListItemClass; }
  void* GetInterface(const char* name) override;
  // The row's check box is selected; a row without one counts as unchecked.
  bool IsChecked();
  void PaintBorder(cairo_t* cr) override;

 private:
  ui::COptionUI* Check();
  ui::COptionUI* check_ = nullptr;
  bool looked_ = false;
};

}  // namespace vantor
