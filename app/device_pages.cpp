#include "app/device_pages.h"

namespace vantor {

namespace {

void* PageInterface(CBrevinUSBDevice* page, const char* asked, const char* own) {
  return ui::EqualsNoCase(asked, own) ? page : nullptr;
}

}  // namespace

// Every kind keeps its document's device index at 0: one device of a kind at a time.

CBrevinMouseDevice::CBrevinMouseDevice() = default;

void* CBrevinMouseDevice::GetInterface(const char* name) {
  if (void* self = PageInterface(this, name, "BrevinMouseDevice")) return self;
  return CBrevinUSBDevice::GetInterface(name);
}

void CBrevinMouseDevice::SetLightTableIndex(int index) {
  CBrevinUSBDevice::SetLightTableIndex(index);
  document_.SetLightTableIndex(index);
  document_.SetDeviceIndex(0);
}

void CBrevinMouseDevice::SetFunctionSwitch(int state) {
  CBrevinUSBDevice::SetFunctionSwitch(state);
  // Leaving the key tab drops the page's unsaved edits: the profile is read again.
  if (state != 2) LoadProfile();
  if (ui::CControlUI* hint = FindPageControl("device_tishi_info")) hint->SetVisible(state == 1 || state == 2 || state == 4);
}

CBrevinKeyboardDevice::CBrevinKeyboardDevice() = default;

void* CBrevinKeyboardDevice::GetInterface(const char* name) {
  if (void* self = PageInterface(this, name, "BrevinKeyboardDevice")) return self;
  return CBrevinUSBDevice::GetInterface(name);
}

void CBrevinKeyboardDevice::SetLightTableIndex(int index) {
  CBrevinUSBDevice::SetLightTableIndex(index);
  document_.SetLightTableIndex(index);
  document_.SetDeviceIndex(0);
}

CBrevinMousePadDevice::CBrevinMousePadDevice() = default;

void* CBrevinMousePadDevice::GetInterface(const char* name) {
  if (void* self = PageInterface(this, name, "BrevinMousePadDevice")) return self;
  return CBrevinUSBDevice::GetInterface(name);
}

void CBrevinMousePadDevice::SetLightTableIndex(int index) {
  CBrevinUSBDevice::SetLightTableIndex(index);
  document_.SetLightTableIndex(index);
  document_.SetDeviceIndex(0);
}

CBrevinRU6533Device::CBrevinRU6533Device() = default;

void* CBrevinRU6533Device::GetInterface(const char* name) {
  if (void* self = PageInterface(this, name, "BrevinRU6533Device")) return self;
  return CBrevinUSBDevice::GetInterface(name);
}

void CBrevinRU6533Device::SetLightTableIndex(int index) {
  CBrevinUSBDevice::SetLightTableIndex(index);
  document_.SetLightTableIndex(index);
  document_.SetDeviceIndex(0);
}

}  // namespace vantor
