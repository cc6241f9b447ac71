#pragma once
// Pop-up menus built from a menu layout, drawn over their window as an overlay:
//
//   <Menu width="200" itemheight="32" ...list item attributes...>
//     <MenuElement name="about_menu" text="about_menu_text" resourcetext="true" icon="..."/>
//     <MenuSeparator/>
//   </Menu>
//
// Choosing an item closes the menu and posts WM_MENU_CLICK to the target window with wParam a
// new MenuCmd that the receiver deletes. A press outside or Escape closes it with no message.
// One menu per window: opening another replaces it.

#include "ui/ui_list.h"

namespace vantor::ui {

struct MenuCmd {
  CDuiString szName;
  CDuiString szUserData;
  CDuiString szText;
  bool bChecked = false;
};

// Which corner of the menu sits at the point given.
enum MenuAlignment : unsigned {
  eMenuAlignment_Left = 1 << 1,
  eMenuAlignment_Top = 1 << 2,
  eMenuAlignment_Right = 1 << 3,
  eMenuAlignment_Bottom = 1 << 4,
};

class CMenuUI;

class CMenuElementUI : public CListLabelElementUI {
 public:
  const char* GetClass() const override;
  void* GetInterface(const char* name) override;
  bool IsSeparator() const { return m_bLine; }
  bool IsChecked() const { return m_bChecked; }
  void SetChecked(bool checked);
  SIZE EstimateSize(SIZE szAvailable) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(const char* name, const char* value) override;
  bool DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl = nullptr) override;

 private:
  bool m_bLine = false;
  bool m_bChecked = false;
  CDuiString m_sIcon;
};

class CMenuWnd {
 public:
  // Opens xml (a file of the skin, a res.xml name or the text itself) in the window of owner
  // at pt (client pixels). target receives WM_MENU_CLICK (kNoWindow: owner's window). Returns
  // nullptr when the menu cannot be built.
  static CMenuWnd* CreateMenu(CPaintManagerUI* owner, const char* xml, POINT pt,
                              unsigned align = eMenuAlignment_Left | eMenuAlignment_Top,
                              WindowHandle target = kNoWindow);
  // The open menu of a window, or nullptr.
  static CMenuWnd* GetMenu(CPaintManagerUI* owner);

  void Close();
  CControlUI* GetRoot() const;
  CMenuElementUI* FindItem(const char* name) const;
  // Chooses an item as a click would.
  void Choose(CMenuElementUI* item);
  RECT GetPos() const { return m_rc; }

 private:
  CMenuWnd() = default;
  friend class CMenuUI;

  CPaintManagerUI* m_pOwner = nullptr;
  CMenuUI* m_pRoot = nullptr;
  WindowHandle m_hTarget = kNoWindow;
  RECT m_rc;
};

class CMenuUI : public CListUI {
 public:
  explicit CMenuUI(CMenuWnd* menu) : m_pMenu(menu) { m_bVScroll = true; }
  const char* GetClass() const override { return "MenuUI"; }
  void* GetInterface(const char* name) override;
  void DoEvent(TEventUI& event) override;
  void OnItemClick(int index) override;
  CMenuWnd* GetMenuWnd() const { return m_pMenu; }
  int GetMenuWidth() const { return m_nWidth; }
  void SetAttribute(const char* name, const char* value) override;

 private:
  CMenuWnd* m_pMenu;
  int m_nWidth = 0;
};

}  // namespace vantor::ui
