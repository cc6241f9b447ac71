/*
 * Declares four device pages built on the common USB page. Each owns a profile document of its own
 * type, returned by Document(), and overrides GetInterface and SetLightTableIndex. BindLayout goes
 * through a protected virtual BindDeviceLayout, which by default calls the base BindLayout. A
 * further subclass can therefore replace the binding step without overriding BindLayout itself.
 * Only the mouse page also overrides SetFunctionSwitch.
 */
#pragma once
// The four device pages. Each kind binds its own picture and adds its document, settings and
// protocol on top of the common page.

#include "app/device_page.h"

namespace vantor {

class CBrevinMouseDevice : public CBrevinUSBDevice {
 public:
  CBrevinMouseDevice();
  // The mouse answers to the base page's class name.
  const char* GetClass() const override { return "BrevinUSBDevice"; }
  void* GetInterface(const char* name) override;
  void BindLayout() override { BindDeviceLayout(); }
  void SetFunctionSwitch(int state) override;
  void SetLightTableIndex(int index) override;
  // Returns a reference to the member, so edits change the page's own document directly.
  CMouseProfiledata& Document() { return document_; }

 protected:
  virtual void BindDeviceLayout() { CBrevinUSBDevice::BindLayout(); }

 private:
  CMouseProfiledata document_;
};

class CBrevinKeyboardDevice : public CBrevinUSBDevice {
 public:
  CBrevinKeyboardDevice();
  const char* GetClass() const override { return "BrevinKeyboardDevice"; }
  void* GetInterface(const char* name) override;
  void BindLayout() override { BindDeviceLayout(); }
  void SetLightTableIndex(int index) override;
  CKeyboardProfiledata& Document() { return document_; }

 protected:
  virtual void BindDeviceLayout() { CBrevinUSBDevice::BindLayout(); }

 private:
  CKeyboardProfiledata document_;
};

class CBrevinMousePadDevice : public CBrevinUSBDevice {
 public:
  CBrevinMousePadDevice();
  const char* GetClass() const override { return "BrevinMousePadDevice"; }
  void* GetInterface(const char* name) override;
  void BindLayout() override { BindDeviceLayout(); }
  void SetLightTableIndex(int index) override;
  CBasicProfiledata& Document() { return document_; }

 protected:
  virtual void BindDeviceLayout() { CBrevinUSBDevice::BindLayout(); }

 private:
  CBasicProfiledata document_;
};

class CBrevinRU6533Device : public CBrevinUSBDevice {
 public:
  CBrevinRU6533Device();
  const char* GetClass() const override { return "BrevinRU6533Device"; }
  void* GetInterface(const char* name) override;
  void BindLayout() override { BindDeviceLayout(); }
  void SetLightTableIndex(int index) override;
  CRu6533Profiledata& Document() { return document_; }

 protected:
  virtual void BindDeviceLayout() { CBrevinUSBDevice::BindLayout(); }

 private:
  CRu6533Profiledata document_;
};

}  // namespace vantor
