/*
 * Declares a horizontal or vertical progress bar, CProgressUI, built on CLabelUI, and CSliderUI
 * built on top of it. The bar keeps a value inside a minimum and maximum (0 to 100 by default) and
 * paints its fore color or fore image only over the rectangle GetValueRect returns. CSliderUI
 * overrides GetValueRect and adds a thumb, a track, a change step and drag state, and handles its
 * own events and painting of background, status image, fore color and text.
 */
#pragma once
// CProgressUI (minimum, maximum, value drawn as a filled part) and CSliderUI, which the user
// drags: "movevaluechanged" while the thumb moves, "valuechanged" when it is let go (or moved by
// wheel or keys). SetValue never notifies.

#include "ui/ui_label.h"

namespace vantor::ui {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  bool IsHorizontal() const { return m_bHorizontal; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int min);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int max);
  int GetValue() const { return m_nValue; }
  virtual void SetValue(int value);
  bool IsStretchForeImage() const { return m_bStretchForeImage; }
  void SetStretchForeImage(bool stretch);

  void SetAttribute(const char* name, const char* value) override;
  void PaintForeColor(cairo_t* cr) override;
  void PaintForeImage(cairo_t* cr) override;

 protected:
  // The part of the control that stands for the value.
  virtual RECT GetValueRect() const;

  // Default orientation is horizontal; the range defaults to 0 to 100 with the value at 0.
  bool m_bHorizontal = true;
  // Defaults to true; read by IsStretchForeImage and changed by SetStretchForeImage.
  bool m_bStretchForeImage = true;
  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
};

class CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  unsigned GetControlFlags() const override;
  void SetEnabled(bool enabled = true) override;

  int GetChangeStep() const { return m_nStep; }
  void SetChangeStep(int step);
  SIZE GetThumbSize() const { return m_szThumb; }
  void SetThumbSize(SIZE size);
  RECT GetThumbRect() const;
  void SetThumbImage(const char* image);
  void SetThumbHotImage(const char* image);
  void SetThumbPushedImage(const char* image);
  bool IsSendMove() const { return m_bSendMove; }
  void SetCanSendMove(bool send) { m_bSendMove = send; }

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintForeColor(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;

 protected:
  // Overrides the progress bar's value rectangle, so the inherited fore painting follows the
  // slider's own geometry.
  RECT GetValueRect() const override;
  RECT GetTrackRect() const;
  int ValueFromPoint(POINT pt) const;
  void StepBy(int steps);

  // Thumb size defaults to 14 by 14, and the change step to 1.
  SIZE m_szThumb{14, 14};
  int m_nStep = 1;
  // Defaults to true; read by IsSendMove and changed by SetCanSendMove.
  bool m_bSendMove = true;
  unsigned m_uButtonState = 0;
  int m_nPressValue = 0;
  int m_nDragOffset = 0;
  CDuiString m_sThumbImage;
  CDuiString m_sThumbHotImage;
  CDuiString m_sThumbPushedImage;
  uint32_t m_dwTrackColor = 0xFF323744;
  uint32_t m_dwThumbColor = 0xFFE8EAF0;
  uint32_t m_dwThumbBorderColor = 0;
  // Track thickness, 4 by default.
  int m_nTrackSize = 4;
};

}  // namespace vantor::ui
