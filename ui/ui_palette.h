#pragma once
// CColorPaletteUI: a colour chooser. The large area picks hue (across) and saturation (down),
// the bar below it the brightness. "colorchanged" comes when the user lets go after picking;
// SetSelectColor sends nothing.

#include "ui/ui_control.h"

namespace vantor::ui {

class CColorPaletteUI : public CControlUI {
 public:
  CColorPaletteUI();
  ~CColorPaletteUI() override;
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  // 0xFFRRGGBB.
  uint32_t GetSelectColor() const;
  void SetSelectColor(uint32_t argb);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintStatusImage(cairo_t* cr) override;

 private:
  RECT GetAreaRect() const;
  RECT GetBarRect() const;
  void PickAt(POINT pt);
  void BuildArea(int width, int height);

  double m_hue = 0;         // 0..360
  double m_saturation = 1;  // 0..1
  double m_value = 1;       // 0..1
  int m_nBarHeight = 12;
  int m_nGap = 10;
  enum class Drag { None, Area, Bar } m_drag = Drag::None;
  uint32_t m_dwPressColor = 0;
  cairo_surface_t* m_area = nullptr;
};

// HSV (h 0..360, s and v 0..1) to 0xFFRRGGBB and back.
uint32_t HsvToArgb(double h, double s, double v);
void ArgbToHsv(uint32_t argb, double* h, double* s, double* v);

}  // namespace vantor::ui
