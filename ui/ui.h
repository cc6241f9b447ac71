#pragma once
// The UI toolkit in one include.

#include "ui/ui_builder.h"
#include "ui/ui_combo.h"
#include "ui/ui_container.h"
#include "ui/ui_control.h"
#include "ui/ui_defs.h"
#include "ui/ui_edit.h"
#include "ui/ui_label.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_menu.h"
#include "ui/ui_palette.h"
#include "ui/ui_render.h"
#include "ui/ui_resource.h"
#include "ui/ui_slider.h"
#include "ui/ui_string.h"
#include "ui/ui_window.h"
