#pragma once
// The device selector's item (one per device kind, shown while its device is linked) and the
// power item that shows a device's battery and charge status.

#include <string>

#include "ui/ui_container.h"
#include "ui/ui_label.h"

namespace vantor {

class CBrevinUSBDevice;

class CDeviceOptionUI : public ui::CHorizontalLayoutUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  // Showing the item links it; hiding unlinks it.
  void SetVisible(bool visible = true) override;
  bool IsLinked() const { return linked_; }

  void SetPage(CBrevinUSBDevice* page);
  CBrevinUSBDevice* GetPage() const { return page_; }
  void SetPreview(ui::CControlUI* preview) { preview_ = preview; }
  ui::CControlUI* GetPreview() const { return preview_; }
  void SetKind(int kind, int subKind) {
    kind_ = kind;
    subKind_ = subKind;
  }
  int GetKind() const { return kind_; }
  int GetSubKind() const { return subKind_; }

  // The synchronisation option: shown or hidden, selected or not (it switches the pictures).
  void ShowSynchro(bool show);
  void SetSynchroSelected(bool selected);
  bool IsSynchroSelected();
  // The item's own option ("device_select").
  void SetItemSelected(bool selected, bool triggerEvent = true);
  bool IsItemSelected();
  void BindTab(const char* tabLayoutName, int index);
  ui::CDuiString GetBindTabName();
  int GetBindTabIndex();
  void SetPowerSwitch(const char* name, int index) {
    powerSwitchName_ = name ? name : "";
    powerIndex_ = index;
  }
  const std::string& GetPowerSwitchName() const { return powerSwitchName_; }
  int GetPowerIndex() const { return powerIndex_; }
  void SetGroup(const char* group);
  // The four pictures and the tool tip by device kind.
  void SetKindImages(int kind, int subKind);
  void SetNameText(const char* textId);
  const std::string& GetNormalImage() const { return normalImage_; }
  const std::string& GetSelectedImage() const { return selectedImage_; }

  ui::COptionUI* SelectOption();
  ui::COptionUI* SynchroOption();
  ui::CLabelUI* NameLabel();

 private:
  void ApplyImages();
  std::string ImageAttribute(const std::string& file) const;

  CBrevinUSBDevice* page_ = nullptr;
  ui::CControlUI* preview_ = nullptr;
  int kind_ = 0;
  int subKind_ = 0;
  bool linked_ = true;
  std::string synchroSelectedImage_;
  std::string synchroNormalImage_;
  std::string selectedImage_;
  std::string normalImage_;
  std::string iconDest_;
  std::string powerSwitchName_;
  int powerIndex_ = -1;
  ui::COptionUI* select_ = nullptr;
  ui::COptionUI* synchro_ = nullptr;
  ui::CLabelUI* name_ = nullptr;
};

class CMpDevicePowerUI : public ui::CHorizontalLayoutUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  void SetKind(int kind, int subKind) {
    kind_ = kind;
    subKind_ = subKind;
  }
  int GetKind() const { return kind_; }
  // Shows a status record (battery level, charge state, receiver flag, phone on the pad); a
  // record shorter than six bytes counts as padded with zeros.
  void ShowStatus(const uint8_t* record, size_t length);
  ui::CControlUI* PowerLayout() { return Child("device_power_Layout"); }

 private:
  ui::CControlUI* Child(const char* name);
  int kind_ = 0;
  int subKind_ = 0;
};

}  // namespace vantor
