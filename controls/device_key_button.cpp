/*
 * Implements the key button drawn over the device picture and the panel that selects keys by
 * dragging. The panel passes every event to its layout base first, then tracks a press, the drag
 * rectangle and the release. On release it sets the selected flag of each DeviceKeyButton child
 * against the rectangle. The key button adds two image attributes, draws a lamp tinted from
 * SetLight's values and a key-set mark, and treats a double click as a press.
 */
#include "controls/device_key_button.h"

#include <algorithm>

#include "ui/ui_manager.h"

namespace vantor {

using namespace vantor::ui;

const char* CDeviceKeyButtonUI::GetClass() const { return "DeviceKeyButton"; }

void* CDeviceKeyButtonUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "DeviceKeyButton")) return this;
  return CButtonUI::GetInterface(name);
}

void CDeviceKeyButtonUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_DBLCLICK) {
    // A double click outside the button, or on a disabled one, is swallowed without reaching the
    // base.
    if (PtInRect(m_rcItem, event.ptMouse) && IsEnabled()) {
      // As a press: the release that follows gives the usual click.
      m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
      SendNotify("dbclick");
      Invalidate();
    }
    return;
  }
  CButtonUI::DoEvent(event);
}

void CDeviceKeyButtonUI::SetAttribute(const char* name, const char* value) {
  if (EqualsNoCase(name ? name : "", "lightimage")) {
    m_sLightImage = value;
    Invalidate();
  } else if (EqualsNoCase(name ? name : "", "keysetimage")) {
    m_sKeySetImage = value;
    Invalidate();
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void CDeviceKeyButtonUI::PaintStatusImage(cairo_t* cr) {
  // The order sets the layers: the base's pictures first, then the lamp tinted with the stored
  // colour and level, then the key-set mark on top.
  CButtonUI::PaintStatusImage(cr);
  if (m_bLightOn && !m_sLightImage.IsEmpty()) {
    DrawImage(cr, m_sLightImage, nullptr, TDrawExtra{m_dwLightColour, m_nLightLevel, m_bLightOn});
  }
  if (!m_bKeySetMarkHidden && !m_sKeySetImage.IsEmpty()) DrawImage(cr, m_sKeySetImage);
}

void CDeviceKeyButtonUI::SetLight(uint32_t colour, int level, bool on) {
  m_dwLightColour = colour;
  m_nLightLevel = level;
  m_bLightOn = on;
}

void CDeviceKeyButtonUI::SetKeySetMarkHidden(bool hidden) {
  if (m_bKeySetMarkHidden == hidden) return;
  m_bKeySetMarkHidden = hidden;
  Invalidate();
}

const char* CSelectPanelUI::GetClass() const { return "SelectPanel"; }

void* CSelectPanelUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "SelectPanel")) return this;
  return CVerticalLayoutUI::GetInterface(name);
}

void CSelectPanelUI::DoEvent(TEventUI& event) {
  CVerticalLayoutUI::DoEvent(event);
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
      if (IsEnabled()) {
        m_bArmed = true;
        m_ptStart = event.ptMouse;
      }
      break;
    case UIEVENT_MOUSEMOVE:
      // A pointer that has not moved from the press is no drag: a plain click selects nothing.
      if (m_bArmed && !(event.ptMouse == m_ptStart)) m_bDragging = true;
      if (m_bDragging) {
        m_ptCurrent = event.ptMouse;
        // The corners are sorted so that a drag in any direction gives a well-formed rectangle. A
        // drag from (50,40) to (20,60) gives left 20, top 40, right 50, bottom 60.
        m_rcSelection = RECT{std::min(m_ptStart.x, m_ptCurrent.x), std::min(m_ptStart.y, m_ptCurrent.y),
                             std::max(m_ptStart.x, m_ptCurrent.x), std::max(m_ptStart.y, m_ptCurrent.y)};
        NeedUpdate();
      }
      break;
    case UIEVENT_BUTTONUP:
      m_bArmed = false;
      if (m_bDragging) {
        m_bDragging = false;
        m_ptStart = m_ptCurrent;
        // Only direct children are checked. Every key button is set: selected if its position
        // meets the rectangle, cleared if not. Each drag therefore replaces the earlier selection.
        for (int i = 0; i < GetCount(); ++i) {
          CControlUI* child = GetItemAt(i);
          if (!EqualsNoCase(child->GetClass(), "DeviceKeyButton")) continue;
          auto* key = static_cast<CDeviceKeyButtonUI*>(child->GetInterface("DeviceKeyButton"));
          if (key) key->SetSelected(IntersectRect(nullptr, child->GetPos(), m_rcSelection));
        }
        NeedUpdate();
        SendNotify("click_select_end");
      }
      break;
    default:
      break;
  }
}

}  // namespace vantor
