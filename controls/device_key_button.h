#pragma once
// The device picture's key and lamp buttons, and the panel on which the user drags a rectangle
// to select keys.

#include "ui/ui_container.h"
#include "ui/ui_label.h"

namespace vantor {

// A button over one key or lamp of the device picture. Besides the button's pictures it draws
// the lamp (its light image tinted in the preview colour) and, when the key no longer does its
// factory function, the key-set mark.
class CDeviceKeyButtonUI : public ui::CButtonUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoInit() override {}
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintBkColor(cairo_t* cr) override { ui::CButtonUI::PaintBkColor(cr); }
  void PaintStatusImage(cairo_t* cr) override;

  // colour is 0x00BBGGRR, level the brightness 0-255. The pages repaint the picture themselves.
  void SetLight(uint32_t colour, int level, bool on);
  // Repaints only when the value changes.
  void SetKeySetMarkHidden(bool hidden);
  void SetSelected(bool selected) { m_bSelected = selected; }
  bool IsSelected() const { return m_bSelected; }

  const ui::CDuiString& GetLightImage() const { return m_sLightImage; }
  const ui::CDuiString& GetKeySetImage() const { return m_sKeySetImage; }
  bool IsLightOn() const { return m_bLightOn; }
  uint32_t GetLightColour() const { return m_dwLightColour; }
  int GetLightLevel() const { return m_nLightLevel; }
  bool IsKeySetMarkHidden() const { return m_bKeySetMarkHidden; }

 private:
  ui::CDuiString m_sLightImage;
  ui::CDuiString m_sKeySetImage;
  bool m_bLightOn = false;
  uint32_t m_dwLightColour = 255;
  int m_nLightLevel = 200;
  bool m_bKeySetMarkHidden = true;
  bool m_bSelected = false;
};

// A vertical layout over the device picture: a drag across it selects every key button it
// touches and sends "click_select_end" when let go. The rectangle itself is not drawn.
class CSelectPanelUI : public ui::CVerticalLayoutUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoEvent(ui::TEventUI& event) override;

  ui::RECT GetSelectionRect() const { return m_rcSelection; }
  bool IsDragging() const { return m_bDragging; }

 private:
  bool m_bArmed = false;
  bool m_bDragging = false;
  ui::POINT m_ptStart;
  ui::POINT m_ptCurrent;
  ui::RECT m_rcSelection;
};

}  // namespace vantor
