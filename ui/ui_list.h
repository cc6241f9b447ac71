#pragma once
// Lists: CListUI (a scrolling column of rows with single or, with Ctrl, multiple selection) and
// its rows, CListLabelElementUI (a text row) and CListContainerElementUI (a row holding
// controls). Rows send "itemclick" on release and "itemactivate" on double click or Enter; the
// owner sends "itemselect" when the selection changes through the user or a call that asks
// for it. Combos own the same rows.

#include <vector>

#include "ui/ui_container.h"

namespace vantor::ui {

// How the rows of one list look.
struct TListInfoUI {
  int nFont = -1;
  unsigned uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding{8, 0, 8, 0};
  int nItemHeight = 0;
  uint32_t dwTextColor = 0;
  uint32_t dwBkColor = 0;
  uint32_t dwSelectedTextColor = 0;
  uint32_t dwSelectedBkColor = 0;
  uint32_t dwHotTextColor = 0;
  uint32_t dwHotBkColor = 0;
  uint32_t dwDisabledTextColor = 0;
  uint32_t dwDisabledBkColor = 0;
  uint32_t dwLineColor = 0;
  CDuiString sBkImage;
  CDuiString sSelectedImage;
  CDuiString sHotImage;
  SIZE round;
  // Sets one of the "item..." attributes; false when the name is not one of them.
  bool SetAttribute(std::string_view name, const char* value);
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) = 0;
  virtual bool SelectMultiItem(int index, bool takeFocus = false) = 0;
  virtual bool UnSelectItem(int index, bool others = false) = 0;
  virtual bool IsMultiSelect() const = 0;
  virtual void DoEvent(TEventUI& event) = 0;
  // A row was clicked (released on); a combo closes its drop-down then.
  virtual void OnItemClick(int index) { (void)index; }
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  // Selects (through the owner, which clears the other rows) or clears this row.
  virtual bool Select(bool select = true, bool triggerEvent = true) = 0;
  // Adds this row to or takes it out of a multiple selection.
  virtual bool SelectMulti(bool select = true) = 0;
  virtual bool IsHot() const = 0;
};

// The selection and event logic both row kinds share.
class CListItemBase : public IListItemUI {
 public:
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int index) override { m_iIndex = index; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return m_bSelected; }
  bool IsHot() const override { return (m_uButtonState & UISTATE_HOT) != 0; }

 protected:
  // Handles what a row does with an event; false leaves it to the row's base class.
  bool HandleItemEvent(CControlUI* self, TEventUI& event);
  bool DoSelect(CControlUI* self, bool select, bool triggerEvent);
  bool DoSelectMulti(CControlUI* self, bool select);
  void PaintItemBk(CControlUI* self, cairo_t* cr);

  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
  unsigned m_uButtonState = 0;
};

class CListLabelElementUI : public CControlUI, public CListItemBase {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  bool Activate() override;
  bool Select(bool select = true, bool triggerEvent = true) override;
  bool SelectMulti(bool select = true) override;
  void SetEnabled(bool enabled = true) override;

  SIZE EstimateSize(SIZE szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  bool DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;
};

class CListContainerElementUI : public CHorizontalLayoutUI, public CListItemBase {
 public:
  CListContainerElementUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  bool Activate() override;
  bool Select(bool select = true, bool triggerEvent = true) override;
  bool SelectMulti(bool select = true) override;
  void SetEnabled(bool enabled = true) override;

  SIZE EstimateSize(SIZE szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  void PaintBkColor(cairo_t* cr) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  unsigned GetControlFlags() const override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control, bool doNotDestroy = false) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;

  TListInfoUI* GetListInfo() override { return &m_ListInfo; }
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override;
  bool SelectMultiItem(int index, bool takeFocus = false) override;
  bool UnSelectItem(int index, bool others = false) override;
  void SelectAllItems();
  void UnSelectAllItems();
  bool IsMultiSelect() const override { return m_bMultiSel; }
  void SetMultiSelect(bool multi);
  int GetSelectItemCount() const { return static_cast<int>(m_aSelItems.size()); }
  std::vector<int> GetSelectItems() const;
  void EnsureVisible(int index);

  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;

 protected:
  void Reindex(int from);
  void NotifySelect(int index, int old, bool triggerEvent);

  TListInfoUI m_ListInfo;
  bool m_bMultiSel = false;
  int m_iCurSel = -1;
  std::vector<int> m_aSelItems;
};

}  // namespace vantor::ui
