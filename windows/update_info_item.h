#pragma once
// A row of the settings window's update list.

#include "controls/panel.h"

namespace vantor {

inline constexpr char kUpdateInfoListItemClass[] = "UpdateInfoListItem";

using CUpdateInfoListItemUI = CPanelUI<kUpdateInfoListItemClass>;

}  // namespace vantor
