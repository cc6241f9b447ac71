#pragma once
// Buttons that carry a picture of their own: one drawn over the button, one larger than the
// button that the user pans by dragging, and one that only keeps an image attribute.

#include "ui/ui_label.h"

namespace vantor {

// A button that also draws its "handimage" over itself; "msenter" / "msleave" as the pointer
// comes and goes.
class CHandImgButtonUI : public ui::CButtonUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoInit() override {}
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintStatusImage(cairo_t* cr) override;
  const ui::CDuiString& GetHandImage() const { return m_sHandImage; }

 private:
  ui::CDuiString m_sHandImage;
};

// A window onto a picture larger than the button: dragging moves the view so that the picture
// follows the pointer, stopping at the picture's left and top edges. Sends no "click".
class CHandImgSelectButtonUI : public ui::CButtonUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoInit() override {}
  void DoEvent(ui::TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintStatusImage(cairo_t* cr) override;

  const ui::CDuiString& GetDrawDescription() const { return m_sDraw; }
  ui::RECT GetSourceRect() const { return m_rcSource; }

 private:
  void SetHandImage(const char* file);
  void UpdateDescription();

  ui::CDuiString m_sFile;
  ui::CDuiString m_sDraw;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  ui::RECT m_rcSource;
  bool m_bDragging = false;
  ui::POINT m_ptLast;
};

// A button with one more image attribute, "redioimage", kept but not drawn.
class CRedioMacroButtonUI : public ui::CButtonUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void DoInit() override {}
  void SetAttribute(const char* name, const char* value) override;
  const ui::CDuiString& GetRedioImage() const { return m_sRedioImage; }

 private:
  ui::CDuiString m_sRedioImage;
};

}  // namespace vantor
