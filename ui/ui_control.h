#pragma once
// CControlUI: the base of every control. Keeps the attributes every control shares (name, text,
// sizes, colours, images, states), paints them in a fixed order and takes events.
//
// Sizes given by attributes are logical pixels at 96 DPI; the getters return them scaled by the
// paint manager's DPI, and positions (GetPos) are device pixels.

#include <cairo.h>

#include <string>

#include "ui/ui_defs.h"
#include "ui/ui_render.h"

namespace vantor::ui {

class IContainerUI;

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  virtual CDuiString GetName() const { return m_sName; }
  virtual void SetName(const char* name);
  virtual const char* GetClass() const;
  // The named interface of this object ("Control", "Button", ...), or nullptr.
  virtual void* GetInterface(const char* name);
  // The control as a container of others, or null; what GetInterface("IContainer") gives,
  // without comparing names where it is asked often.
  virtual IContainerUI* AsContainer() { return nullptr; }
  virtual unsigned GetControlFlags() const { return 0; }
  virtual bool Activate();
  virtual CControlUI* GetParent() const { return m_pParent; }

  CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

  // Text: in resource-text mode the text is a text id and GetText answers its translation.
  virtual CDuiString GetText() const;
  virtual void SetText(const char* text);
  const CDuiString& GetRawText() const { return m_sText; }
  bool IsResourceText() const { return m_bResourceText; }
  void SetResourceText(bool resource);

  CDuiString GetToolTip() const;
  void SetToolTip(const char* text);
  const CDuiString& GetUserData() const { return m_sUserData; }
  void SetUserData(const char* text) { m_sUserData = text; }
  uintptr_t GetTag() const { return m_pTag; }
  void SetTag(uintptr_t tag) { m_pTag = tag; }

  // Position and size.
  const RECT& GetPos() const { return m_rcItem; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  // Moves the control and everything in it by (dx, dy) without laying it out again: what a
  // layout does for children that keep their size, such as the rows of a long list that scrolls.
  virtual void Shift(int dx, int dy);
  // Whether the control may be moved to rc by Shift: same size, laid out under the manager's
  // current layout generation, and nothing asked for a new layout since.
  bool CanShiftTo(const RECT& rc) const;
  int GetWidth() const { return m_rcItem.Width(); }
  int GetHeight() const { return m_rcItem.Height(); }
  int GetX() const { return m_rcItem.left; }
  int GetY() const { return m_rcItem.top; }
  RECT GetPadding() const;  // scaled
  void SetPadding(RECT padding);
  SIZE GetFixedXY() const;  // scaled offset of a floating control from its parent
  void SetFixedXY(SIZE xy);
  int GetFixedWidth() const;
  void SetFixedWidth(int cx);
  int GetFixedHeight() const;
  void SetFixedHeight(int cy);
  int GetMinWidth() const;
  void SetMinWidth(int cx);
  int GetMaxWidth() const;
  void SetMaxWidth(int cx);
  int GetMinHeight() const;
  void SetMinHeight(int cy);
  int GetMaxHeight() const;
  void SetMaxHeight(int cy);
  bool IsFloat() const { return m_bFloat; }
  void SetFloat(bool isFloat);
  // The size this control wants inside szAvailable; 0 in a dimension means "stretch".
  virtual SIZE EstimateSize(SIZE szAvailable);

  // States.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  bool IsOwnVisible() const { return m_bVisible; }
  virtual void SetVisible(bool visible = true);
  virtual void SetInternVisible(bool visible = true);
  // Enabled means enabled itself and inside enabled parents.
  virtual bool IsEnabled() const;
  bool IsOwnEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool enabled = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool enabled = true) { m_bMouseEnabled = enabled; }
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool enabled = true) { m_bKeyboardEnabled = enabled; }
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  bool IsContextMenuUsed() const { return m_bMenuUsed; }
  void SetContextMenuUsed(bool used) { m_bMenuUsed = used; }
  Cursor GetCursor() const { return m_cursor; }
  void SetCursor(Cursor cursor) { m_cursor = cursor; }
  bool HasCursor() const { return m_bHasCursor; }

  // Looks.
  uint32_t GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(uint32_t argb);
  const CDuiString& GetBkImage() const { return m_sBkImage; }
  void SetBkImage(const char* image);
  const CDuiString& GetForeImage() const { return m_sForeImage; }
  void SetForeImage(const char* image);
  uint32_t GetForeColor() const { return m_dwForeColor; }
  void SetForeColor(uint32_t argb);
  uint32_t GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(uint32_t argb);
  uint32_t GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(uint32_t argb);
  int GetBorderSize() const;
  void SetBorderSize(int size);
  void SetBorderSize(RECT sizes);
  SIZE GetBorderRound() const;
  void SetBorderRound(SIZE round);

  // Repainting and layout requests.
  void Invalidate();
  // For a control whose own look changes often over still surroundings (a device's lamps):
  // repaints it alone over the pixels that were under it when it was last painted whole,
  // instead of everything under it. Where that cannot be right (something else changed there,
  // something lies over it) the window repaints the place as Invalidate would.
  void InvalidateOwnLook();
  // Paints the control over its kept backdrop; false when none fits its place.
  bool PaintOverBackdrop(cairo_t* cr);
  bool KeepsBackdrop() const { return m_bKeepsBackdrop; }
  bool HasBackdrop() const { return m_pBackdrop && m_rcBackdrop == m_rcItem; }
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  void NeedUpdate();
  void NeedParentUpdate();
  void ClearUpdateNeeded() { m_bUpdateNeeded = false; }

  // Attributes from layouts. Unknown names are ignored.
  virtual void SetAttribute(const char* name, const char* value);
  // name="value" pairs separated by spaces (values in double quotes, or &quot; escaped).
  void ApplyAttributeList(const char* list);
  CControlUI* ApplyStyle(const char* styleName);

  // Walks this control (and, for containers, its children) with proc; the first non-null
  // answer wins. Used for hit tests, name lookup and updates.
  virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, unsigned flags);

  void Init();
  virtual void DoInit() {}
  void Event(TEventUI& event) { DoEvent(event); }
  virtual void DoEvent(TEventUI& event);

  // Painting, in this order: background colour, background image, state image, text, border.
  // Returns false to stop painting further (nothing of the toolkit does).
  virtual bool DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl = nullptr);
  virtual void PaintBkColor(cairo_t* cr);
  virtual void PaintBkImage(cairo_t* cr);
  virtual void PaintStatusImage(cairo_t* cr);
  virtual void PaintText(cairo_t* cr);
  virtual void PaintBorder(cairo_t* cr);
  virtual void PaintForeColor(cairo_t* cr) { (void)cr; }
  virtual void PaintForeImage(cairo_t* cr);

  // Draws an image description over the control (dest relative to it). modify is a second
  // description whose keys override the first ("dest='...'"). False when the picture is missing.
  bool DrawImage(cairo_t* cr, const char* description, const char* modify = nullptr,
                 const TDrawExtra& extra = {});
  // Scales a logical value by the DPI of the control's window.
  int Scale(int value) const;
  RECT ScaleRect(RECT rc) const;

 protected:
  void SendNotify(const char* type, WParam wParam = 0, LParam lParam = 0, bool async = false);
  // The part of the last paint request that lies on this control.
  RECT m_rcPaint;

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  uintptr_t m_pTag = 0;
  bool m_bResourceText = false;

  RECT m_rcItem;
  RECT m_rcPadding;
  SIZE m_cXY;
  SIZE m_cxyFixed;
  SIZE m_cxyMin;
  SIZE m_cxyMax{9999, 9999};
  bool m_bFloat = false;

  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bUpdateNeeded = true;
  uint64_t m_nLayoutGeneration = 0;  // of the manager at the last SetPos; 0 before
  bool m_bMenuUsed = false;
  bool m_bHasCursor = false;
  bool m_bInited = false;
  Cursor m_cursor = Cursor::Arrow;

  uint32_t m_dwBackColor = 0;
  uint32_t m_dwForeColor = 0;
  uint32_t m_dwBorderColor = 0;
  uint32_t m_dwFocusBorderColor = 0;
  RECT m_rcBorderSize;
  SIZE m_cxyBorderRound;
  CDuiString m_sBkImage;
  CDuiString m_sForeImage;

 private:
  void KeepBackdrop(cairo_t* cr);
  void DropBackdrop();

  // What lay under the control when it was last painted whole, once InvalidateOwnLook was used.
  bool m_bKeepsBackdrop = false;
  bool m_bPaintingOverBackdrop = false;
  cairo_surface_t* m_pBackdrop = nullptr;
  RECT m_rcBackdrop;
};

// Attribute helpers shared by the controls.
bool ParseCursorName(std::string_view name, Cursor* cursor);
unsigned ParseAlign(std::string_view value, unsigned current, bool vertical);

}  // namespace vantor::ui
