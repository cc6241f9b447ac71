#include "app/device_pages.h"

namespace vantor {

void CBrevinMouseDevice::SetFunctionSwitch(int state) {
  CBrevinUSBDevice::SetFunctionSwitch(state);
  // Leaving the key tab drops the page's unsaved edits: the profile is read again.
  if (state != 2) LoadProfile();
  if (ui::CControlUI* hint = FindPageControl("device_tishi_info")) hint->SetVisible(state == 1 || state == 2 || state == 4);
}

}  // namespace vantor
