#pragma once
// Containers: a plain container (every child fills it), vertical and horizontal layouts with
// fixed and stretching children, and the tab layout that shows one child at a time. Containers
// own their children unless told otherwise, and can scroll vertically.

#include <functional>
#include <string_view>
#include <vector>

#include "ui/ui_control.h"

namespace vantor::ui {

class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control, bool doNotDestroy = false) = 0;
  virtual bool RemoveAt(int index, bool doNotDestroy = false) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI() = default;
  ~CContainerUI() override;

  const char* GetClass() const override;
  IContainerUI* AsContainer() override { return this; }
  void* GetInterface(const char* name) override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override { return static_cast<int>(m_items.size()); }
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  // Whether removed children are deleted (RemoveAll, destructor).
  bool IsAutoDestroy() const { return m_bAutoDestroy; }
  void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }

  RECT GetInset() const;  // scaled
  void SetInset(RECT inset);
  int GetChildPadding() const;  // scaled
  void SetChildPadding(int padding);
  unsigned GetChildAlign() const { return m_uChildAlign; }
  unsigned GetChildVAlign() const { return m_uChildVAlign; }
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  void SetMouseChildEnabled(bool enabled = true) { m_bMouseChildEnabled = enabled; }

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void Shift(int dx, int dy) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
  void SetAttribute(const char* name, const char* value) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, unsigned flags) override;

  // Vertical scrolling (attribute vscrollbar="true").
  bool IsVScrollEnabled() const { return m_bVScroll; }
  void EnableScrollBar(bool vertical = true);
  int GetScrollPos() const { return m_nScrollY; }
  int GetScrollRange() const;
  void SetScrollPos(int y);
  void LineUp();
  void LineDown();
  // Scrolls so that the child's rectangle is inside the view.
  void EnsureVisible(CControlUI* control);
  // The part of the container its children are shown in (inset applied, scroll bar excluded).
  RECT GetViewRect() const;

  CControlUI* FindSubControl(const char* name);

 protected:
  // Sets the children of a plain container: each fills rc (floating ones at their places).
  void SetFloatPos(CControlUI* control);
  void PaintScrollBar(cairo_t* cr);
  RECT GetScrollThumbRect() const;
  // After the children were placed: remembers the content height and keeps the scroll
  // position inside its range.
  void FinishScrollLayout(int contentHeight);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  unsigned m_uChildAlign = DT_LEFT;
  unsigned m_uChildVAlign = DT_TOP;
  bool m_bAutoDestroy = true;
  bool m_bMouseChildEnabled = true;

  bool m_bVScroll = false;
  int m_nScrollY = 0;
  int m_nContentHeight = 0;
  int m_nScrollBarWidth = 6;
  uint32_t m_dwScrollThumbColor = 0x80808080;
  uint32_t m_dwScrollThumbHotColor = 0xC0808080;
  bool m_bScrollDrag = false;
  bool m_bScrollHot = false;
  int m_nScrollDragStartY = 0;
  int m_nScrollDragStartPos = 0;
  int m_nScrollLine = 30;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  // Shows child index and hides the others; false for an index outside the children.
  virtual bool SelectItem(int index, bool triggerEvent = true);
  bool SelectItem(CControlUI* control, bool triggerEvent = true);
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(const char* name, const char* value) override;

 protected:
  int m_iCurSel = -1;
  int m_iPendingSel = -1;  // "selectedid" given before the children exist
};

// The first control below container, depth first in layout order, for which match holds. Works
// on trees not yet attached to a window, as pages and panels are while they bind.
CControlUI* FindControlBelow(const CContainerUI* container, const std::function<bool(CControlUI*)>& match);
// The same by name (case ignored), or by an interface the control answers to.
CControlUI* FindControlBelowByName(const CContainerUI* container, std::string_view name);
CControlUI* FindControlBelowByInterface(const CContainerUI* container, const char* interfaceName);

}  // namespace vantor::ui
