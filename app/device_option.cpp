/*
 * Implements the device selector item and the power item. The selector item finds its select
 * option, synchronisation option and name label among its children on first use and caches them.
 * It builds four picture paths and a tool tip from a device kind, and rebuilds the option's normal
 * and selected images whenever the pictures, the icon placement or the synchronisation state
 * change. Timer events go to the linked page. The power item turns a status record of up to six
 * bytes into a bar value, a percentage text, a charge picture and, for kind 3, a phone picture.
 */
#include "app/device_option.h"

#include <array>
#include <cstdio>

#include "devices/device_page.h"
#include "ui/ui_manager.h"
#include "ui/ui_slider.h"

namespace vantor {

namespace {

// A file-name stem under the icon folder, and the text id that becomes the option's tool tip.
struct KindPictures {
  const char* prefix;
  const char* toolTip;
};

constexpr const char* kDeviceIconFolder = "common/device_ico/";

// Sub-kind -1 matches any; nullptr keeps the pictures as they are.
const KindPictures* PicturesForKind(int kind, int subKind) {
  static constexpr KindPictures kKeyboard{"kb_device", "kb_device_name_text"};
  static constexpr KindPictures kMouse{"ms_device", "ms_device_name_text"};
  static constexpr KindPictures kHardPad{"hard_mp_device", "hard_mp_device_name_text"};
  static constexpr KindPictures kSoftPad{"soft_mp_device", "soft_mp_device_name_text"};
  static constexpr KindPictures kHeadset{"hd_device", "hd_device_name_text"};
  static constexpr KindPictures kHub{"hub_device", "hub_device_name_text"};
  static constexpr KindPictures kUnknown{"unknow_device", "unknow_device_name_text"};
  // Kinds 4 and 7 share the headset pictures. Kind 3 with a sub-kind other than 0 or 1 yields
  // nullptr. Any unlisted kind, including 0 and 6, gets the unknown pictures.
  switch (kind) {
    case 1:
      return &kKeyboard;
    case 2:
      return &kMouse;
    case 3:
      if (subKind == 0) return &kHardPad;
      if (subKind == 1) return &kSoftPad;
      return nullptr;
    case 4:
    case 7:
      return &kHeadset;
    case 5:
      return &kHub;
    default:
      return &kUnknown;
  }
}

}  // namespace

// --- CDeviceOptionUI ------------------------------------------------------------------------

const char* CDeviceOptionUI::GetClass() const { return "DeviceOption"; }

// Answers "DeviceOption", in any case, with this object so that a found control can be cast. Every
// other name goes to the layout.
void* CDeviceOptionUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, "DeviceOption")) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

void CDeviceOptionUI::DoEvent(ui::TEventUI& event) {
  // With a page set, timer events go to its OnItemTimer with the timer id from wParam and stop
  // here. Without a page they reach the layout as usual.
  if (event.Type == ui::UIEVENT_TIMER && page_) {
    page_->OnItemTimer(event.wParam);
    return;
  }
  ui::CHorizontalLayoutUI::DoEvent(event);
}

void CDeviceOptionUI::SetAttribute(const char* name, const char* value) {
  // Where the device picture sits inside the item's option, as the skin lays it out.
  if (ui::EqualsNoCase(name, "icondest")) {
    iconDest_ = value ? value : "";
    // Pictures already chosen are applied again with the new dest. Before SetKindImages runs,
    // normalImage_ is empty and ApplyImages does nothing.
    ApplyImages();
    return;
  }
  ui::CHorizontalLayoutUI::SetAttribute(name, value);
}

void CDeviceOptionUI::SetVisible(bool visible) {
  linked_ = visible;
  ui::CHorizontalLayoutUI::SetVisible(visible);
}

void CDeviceOptionUI::SetPage(CBrevinUSBDevice* page) {
  page_ = page;
  // Links back so that the page knows its selector item. A null page only clears page_.
  if (page) page->SetSelectorItem(this);
}

ui::COptionUI* CDeviceOptionUI::SelectOption() {
  // The child is looked up lazily and cached once found. With no manager, or no such child yet,
  // this returns null and the next call searches again.
  if (!select_ && m_pManager) {
    if (ui::CControlUI* c = m_pManager->FindSubControlByName(this, "device_select")) {
      select_ = static_cast<ui::COptionUI*>(c->GetInterface("Option"));
    }
  }
  return select_;
}

ui::COptionUI* CDeviceOptionUI::SynchroOption() {
  if (!synchro_ && m_pManager) {
    if (ui::CControlUI* c = m_pManager->FindSubControlByName(this, "synchro_device_select")) {
      synchro_ = static_cast<ui::COptionUI*>(c->GetInterface("Option"));
    }
  }
  return synchro_;
}

ui::CLabelUI* CDeviceOptionUI::NameLabel() {
  if (!name_ && m_pManager) {
    if (ui::CControlUI* c = m_pManager->FindSubControlByName(this, "device_select_name")) {
      name_ = static_cast<ui::CLabelUI*>(c->GetInterface("Label"));
    }
  }
  return name_;
}

void CDeviceOptionUI::ShowSynchro(bool show) {
  if (ui::COptionUI* o = SynchroOption()) o->SetVisible(show);
}

void CDeviceOptionUI::SetSynchroSelected(bool selected) {
  // Passes false so that no event fires. ApplyImages then switches between the synchronisation
  // pair and the plain pair.
  if (ui::COptionUI* o = SynchroOption()) o->Selected(selected, false);
  ApplyImages();
}

bool CDeviceOptionUI::IsSynchroSelected() {
  ui::COptionUI* o = SynchroOption();
  // A missing option counts as not selected.
  return o && o->IsSelected();
}

void CDeviceOptionUI::SetItemSelected(bool selected, bool triggerEvent) {
  if (ui::COptionUI* o = SelectOption()) o->Selected(selected, triggerEvent);
}

bool CDeviceOptionUI::IsItemSelected() {
  ui::COptionUI* o = SelectOption();
  return o && o->IsSelected();
}

void CDeviceOptionUI::BindTab(const char* tabLayoutName, int index) {
  if (ui::COptionUI* o = SelectOption()) {
    o->SetBindTabLayoutName(tabLayoutName);
    o->SetBindTabLayoutIndex(index);
  }
}

ui::CDuiString CDeviceOptionUI::GetBindTabName() {
  ui::COptionUI* o = SelectOption();
  return o ? o->GetBindTabLayoutName() : ui::CDuiString();
}

int CDeviceOptionUI::GetBindTabIndex() {
  ui::COptionUI* o = SelectOption();
  // Without the option the result is -1, and GetBindTabName returns an empty string.
  return o ? o->GetBindTabLayoutIndex() : -1;
}

void CDeviceOptionUI::SetGroup(const char* group) {
  if (ui::COptionUI* o = SelectOption()) o->SetGroup(group);
}

void CDeviceOptionUI::SetKindImages(int kind, int subKind) {
  const KindPictures* pictures = PicturesForKind(kind, subKind);
  if (!pictures) return;
  // Example: kind 2 gives the base "common/device_ico/ms_device", so the normal picture is
  // "common/device_ico/ms_device_normal.png" and the synchronisation selected picture is
  // "common/device_ico/ms_device_synchro_selected.png".
  const std::string base = std::string(kDeviceIconFolder) + pictures->prefix;
  normalImage_ = base + "_normal.png";
  selectedImage_ = base + "_selected.png";
  synchroNormalImage_ = base + "_synchro_normal.png";
  synchroSelectedImage_ = base + "_synchro_selected.png";
  if (ui::COptionUI* o = SelectOption()) {
    o->SetToolTip(pictures->toolTip);
  }
  ApplyImages();
}

std::string CDeviceOptionUI::ImageAttribute(const std::string& file) const {
  // No file gives an empty attribute. Otherwise "a.png" becomes "file='a.png'", followed by "
  // dest='…'" when icondest was set.
  if (file.empty()) return {};
  std::string attribute = "file='" + file + "'";
  if (!iconDest_.empty()) attribute += " dest='" + iconDest_ + "'";
  return attribute;
}

void CDeviceOptionUI::ApplyImages() {
  ui::COptionUI* o = SelectOption();
  // Waits until the option exists and SetKindImages has chosen pictures. Later calls of
  // SetSynchroSelected or icondest apply them again.
  if (!o || normalImage_.empty()) return;
  // When the synchronisation option is selected, its pair replaces both the normal and the
  // selected image.
  const bool synchro = IsSynchroSelected();
  o->SetNormalImage(ImageAttribute(synchro ? synchroNormalImage_ : normalImage_).c_str());
  o->SetSelectedImage(ImageAttribute(synchro ? synchroSelectedImage_ : selectedImage_).c_str());
}

void CDeviceOptionUI::SetNameText(const char* textId) {
  if (ui::CLabelUI* label = NameLabel()) {
    // The text is treated as a resource id looked up in the language's text table, not as literal
    // text.
    label->SetResourceText(true);
    label->SetText(textId);
  }
}

// --- CMpDevicePowerUI -----------------------------------------------------------------------

const char* CMpDevicePowerUI::GetClass() const { return "MpDevicePower"; }

void* CMpDevicePowerUI::GetInterface(const char* name) {
  if (ui::EqualsNoCase(name, "MpDevicePower")) return this;
  return ui::CHorizontalLayoutUI::GetInterface(name);
}

ui::CControlUI* CMpDevicePowerUI::Child(const char* name) {
  // Null until a manager is attached, so each caller checks its lookup.
  return m_pManager ? m_pManager->FindSubControlByName(this, name) : nullptr;
}

void CMpDevicePowerUI::ShowStatus(const uint8_t* record, size_t length) {
  std::array<uint8_t, 6> r{};
  // Copies at most six bytes. With a shorter or null record the rest stays zero. Example: length 2
  // leaves r[3] and r[5] at 0, so the item shows not wireless and the "no device" phone picture.
  for (size_t i = 0; i < r.size() && i < length && record; ++i) r[i] = record[i];
  // Kinds 2 and 6 get the receiver logo.
  const bool mouse = kind_ == 2 || kind_ == 6;

  auto* progress = Child("device_Power_progress");
  auto* bar = progress ? static_cast<ui::CProgressUI*>(progress->GetInterface("Progress")) : nullptr;
  // Example: r[0] = 80 gives the bar the value 20 and the text "80%".
  if (bar) bar->SetValue(100 - r[0]);
  if (ui::CControlUI* value = Child("device_power_value")) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%s", r[0], "%");
    value->SetText(text);
  }

  const bool wireless = r[3] != 0;
  if (mouse) {
    if (ui::CControlUI* logo = Child("device_wuxian_logo")) logo->SetVisible(wireless);
  }
  ui::CControlUI* status = Child("device_power_status");
  auto show = [&](bool barVisible, const char* image) {
    if (progress) progress->SetVisible(barVisible);
    if (status) status->SetBkImage(image);
  };
  // r[1] selects the charge picture. Values above 2 leave the bar and the picture as they were.
  // Charge state 1 on a wireless device hides the bar.
  switch (r[1]) {
    case 0:
      show(true, "file='power/powered.png'");
      break;
    case 1:
      if (wireless) show(false, "file='power/wuxian_powering.png'");
      else show(true, "file='power/powering.png'");
      break;
    case 2:
      show(true, "file='power/power.png'");
      break;
    default:
      break;
  }

  if (kind_ == 3) {
    struct Phone {
      const char* toolTip;
      const char* image;
    };
    static constexpr std::array<Phone, 4> kPhones{{
        {"Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
        {"Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
        {"Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
        {"Phone_type_other", "file='power/Phone_type_other.png'"},
    }};
    // r[5] from 1 to 3 picks its own row. 0, or any larger value, picks row 0.
    const Phone& phone = r[5] >= 1 && r[5] <= 3 ? kPhones[r[5]] : kPhones[0];
    if (ui::CControlUI* icon = Child("device_phone_type")) {
      icon->SetToolTip(phone.toolTip);
      icon->SetBkImage(phone.image);
    }
  }
}

}  // namespace vantor
