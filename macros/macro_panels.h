#pragma once
// The macro editor and recoil panels of the mouse page.

#include "macros/macro_panel.h"
#include "macros/recoil_panel.h"
