#pragma once
// CComboUI: shows the selected row's text; a press opens its rows as a drop-down drawn over the
// window (an overlay of the paint manager). Choosing a row sends "itemselect" (wParam = new
// index, lParam = old) and closes the drop-down. Rows are list rows (CListLabelElementUI, ...)
// and can be hidden one by one.

#include "ui/ui_list.h"

namespace vantor::ui {

class CComboBodyUI;

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  unsigned GetControlFlags() const override;

  CDuiString GetText() const override;
  void SetEnabled(bool enabled = true) override;

  // While the list is open the rows live in the drop-down; these still find them.
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  TListInfoUI* GetListInfo() override { return &m_ListInfo; }
  int GetCurSel() const override { return m_iCurSel; }
  // -1 clears the selection. Removing the selected row selects the row that takes its place
  // (or the new last one) and notifies.
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
  bool SelectMultiItem(int index, bool takeFocus = false) override { return SelectItem(index, takeFocus); }
  bool UnSelectItem(int index, bool others = false) override;
  bool IsMultiSelect() const override { return false; }
  void OnItemClick(int index) override;

  bool Activate() override;
  bool IsDropped() const { return m_pBody != nullptr; }
  void CloseDropDown();
  SIZE GetDropBoxSize() const { return m_szDropBox; }
  void SetDropBoxSize(SIZE size) { m_szDropBox = size; }

  RECT GetTextPadding() const;
  void SetTextPadding(RECT padding);
  int GetFont() const { return m_iFont; }

  SIZE EstimateSize(SIZE szAvailable) override { return CControlUI::EstimateSize(szAvailable); }
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void Shift(int dx, int dy) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
  void SetAttribute(const char* name, const char* value) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, unsigned flags) override;

  void PaintBkColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void PaintBorder(cairo_t* cr) override;

 private:
  friend class CComboBodyUI;
  void OpenDropDown();
  void OnDropDownClosed();
  int NextSelectable(int from, int step) const;
  void Reindex(int from);

  TListInfoUI m_ListInfo;
  int m_iCurSel = -1;
  CComboBodyUI* m_pBody = nullptr;
  SIZE m_szDropBox{0, 240};
  CDuiString m_sDropBoxAttributes;
  unsigned m_uButtonState = 0;
  int m_iFont = -1;
  uint32_t m_dwTextColor = 0;
  uint32_t m_dwDisabledTextColor = 0;
  uint32_t m_dwHotBkColor = 0;
  uint32_t m_dwPushedBkColor = 0;
  uint32_t m_dwHotBorderColor = 0;
  uint32_t m_dwArrowColor = 0;
  unsigned m_uTextStyle = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  RECT m_rcTextPadding{10, 0, 30, 0};
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sDisabledImage;
  CDuiString m_sArrowImage;
};

}  // namespace vantor::ui
