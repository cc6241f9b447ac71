/*
 * The three classes form one inheritance chain, each deriving from the one before. Each class
 * keeps plain colour and image fields, where zero or empty means "not set", and its paint
 * overrides choose among them from the current state. The protected members here are read directly
 * by the subclasses.
 */
#pragma once
// Text controls: the label, the button (states, state images and colours, "click") and the
// option (selected state, groups of exclusive options, check boxes, tabs bound to a tab layout).

#include "ui/ui_control.h"

namespace vantor::ui {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  void SetText(const char* text) override;
  void SetTextStyle(unsigned style);
  unsigned GetTextStyle() const { return m_uTextStyle; }
  void SetTextColor(uint32_t argb);
  uint32_t GetTextColor() const { return m_dwTextColor; }
  void SetDisabledTextColor(uint32_t argb);
  uint32_t GetDisabledTextColor() const { return m_dwDisabledTextColor; }
  void SetFont(int id);
  int GetFont() const { return m_iFont; }
  RECT GetTextPadding() const;  // scaled
  void SetTextPadding(RECT padding);
  bool IsAutoCalcWidth() const { return m_bAutoCalcWidth; }
  void SetAutoCalcWidth(bool autoCalc);

  SIZE EstimateSize(SIZE szAvailable) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintText(cairo_t* cr) override;

 protected:
  // Draws text in the text rectangle with a colour; shared by the subclasses.
  void DrawLabelText(cairo_t* cr, const CDuiString& text, uint32_t colour);
  // Maps a requested colour to the one to draw, falling back through the label's and the manager's
  // colours when disabled or unset.
  uint32_t ResolveTextColor(uint32_t colour) const;

  // Zero means no colour of its own, so the manager's default is used.
  uint32_t m_dwTextColor = 0;
  uint32_t m_dwDisabledTextColor = 0;
  // -1 selects the manager's default font.
  int m_iFont = -1;
  unsigned m_uTextStyle = DT_VCENTER | DT_SINGLELINE;
  // Unscaled; read it through GetTextPadding.
  RECT m_rcTextPadding;
  // When set, EstimateSize takes the width from the measured text.
  bool m_bAutoCalcWidth = false;
};

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  unsigned GetControlFlags() const override;
  bool Activate() override;
  void SetEnabled(bool enabled = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;

  unsigned GetButtonState() const { return m_uButtonState; }
  bool IsHot() const { return (m_uButtonState & UISTATE_HOT) != 0; }
  bool IsPushed() const { return (m_uButtonState & UISTATE_PUSHED) != 0; }

  const CDuiString& GetNormalImage() const { return m_sNormalImage; }
  void SetNormalImage(const char* image);
  void SetHotImage(const char* image);
  void SetPushedImage(const char* image);
  void SetFocusedImage(const char* image);
  void SetDisabledImage(const char* image);
  void SetHotForeImage(const char* image);
  void SetHotBkColor(uint32_t argb);
  void SetPushedBkColor(uint32_t argb);
  void SetHotTextColor(uint32_t argb);
  void SetPushedTextColor(uint32_t argb);

  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintForeImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 protected:
  // A bit mask of UISTATE flags (hot, pushed, captured and, for options, selected), driven by
  // DoEvent and read by the paint methods.
  unsigned m_uButtonState = 0;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  CDuiString m_sHotForeImage;
  CDuiString m_sPushedForeImage;
  // Each colour here is used only when nonzero; otherwise painting falls back to the plain colour.
  uint32_t m_dwHotBkColor = 0;
  uint32_t m_dwPushedBkColor = 0;
  uint32_t m_dwDisabledBkColor = 0;
  uint32_t m_dwHotTextColor = 0;
  uint32_t m_dwPushedTextColor = 0;
  uint32_t m_dwFocusedTextColor = 0;
  uint32_t m_dwHotBorderColor = 0;
};

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  // Also joins the manager's option group when initialising with a group name.
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;
  void SetAttribute(const char* name, const char* value) override;

  const CDuiString& GetGroup() const { return m_sGroupName; }
  void SetGroup(const char* group);
  bool IsSelected() const { return m_bSelected; }
  // Selects or clears; in a group, selecting clears the others (they send nothing). Sends
  // "selectchanged" only when triggerEvent.
  virtual void Selected(bool selected, bool triggerEvent = true);

  void SetSelectedImage(const char* image);
  void SetSelectedHotImage(const char* image);
  void SetSelectedTextColor(uint32_t argb);
  void SetSelectedBkColor(uint32_t argb);
  void SetSelectedForeImage(const char* image);
  // The tab layout page this option shows when selected.
  void SetBindTabLayoutName(const char* name);
  const CDuiString& GetBindTabLayoutName() const { return m_sBindTabLayoutName; }
  // A negative index disables the tab binding.
  void SetBindTabLayoutIndex(int index) { m_iBindTabIndex = index; }
  int GetBindTabLayoutIndex() const { return m_iBindTabIndex; }

  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintForeImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 protected:
  void SelectBoundTab();

  // Changed through Selected so that group members, the bound tab and notifications stay in step.
  bool m_bSelected = false;
  // Empty means the option is not in a group and toggles on activation.
  CDuiString m_sGroupName;
  CDuiString m_sSelectedImage;
  CDuiString m_sSelectedHotImage;
  CDuiString m_sSelectedPushedImage;
  CDuiString m_sSelectedForeImage;
  uint32_t m_dwSelectedTextColor = 0;
  uint32_t m_dwSelectedBkColor = 0;
  uint32_t m_dwSelectedHotBkColor = 0;
  uint32_t m_dwSelectedBorderColor = 0;
  // Unscaled widths of the selected border, scaled when painted.
  RECT m_rcSelectedBorderSize;
  CDuiString m_sBindTabLayoutName;
  int m_iBindTabIndex = -1;
};

}  // namespace vantor::ui
