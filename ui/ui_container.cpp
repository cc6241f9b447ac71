/*
 * Holds an ordered list of child controls, passes visibility and the paint manager down to them,
 * and deletes them on removal when auto-destroy is set. A container places children inside its
 * view rect and can add its own vertical scroll bar, which it draws and drives from its own
 * events. Scrolling works by changing m_nScrollY and running the virtual SetPos again.
 * FinishScrollLayout records the content height at the end of each layout and pulls the offset
 * back when the content has shrunk. The vertical and horizontal layouts stack children and share
 * leftover space among those with no estimated size, the tab layout keeps just the selected child
 * visible, and the free functions at the end search depth-first below a container.
 */
#include "ui/ui_container.h"

#include <algorithm>

#include "ui/ui_manager.h"

namespace vantor::ui {

// Children are deleted only when auto-destroy is on; otherwise whoever added them still owns them
// and only the list is dropped.
CContainerUI::~CContainerUI() {
  if (m_bAutoDestroy) {
    for (CControlUI* item : m_items) delete item;
  }
  m_items.clear();
}

const char* CContainerUI::GetClass() const { return "ContainerUI"; }

void* CContainerUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "IContainer")) return static_cast<IContainerUI*>(this);
  if (EqualsNoCase(name, "Container")) return this;
  return CControlUI::GetInterface(name);
}

// Out-of-range indexes give nullptr, which RemoveAt relies on to reject bad input.
CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(index)];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  const auto it = std::find(m_items.begin(), m_items.end(), control);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

// The target index is the final position after the move, because the erase happens before the
// insert. With A,B,C, moving A to 2 erases it to give B,C, then inserts it at 2 to give B,C,A.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  const int from = GetItemIndex(control);
  if (from < 0 || index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + index, control);
  NeedUpdate();
  return true;
}

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// Null and already-present controls are refused. The index is clamped, so -5 inserts at the front
// and 99 appends. The child inherits the container's combined visibility. Without a manager,
// SetManager with init false still records this container as its parent.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (!control || GetItemIndex(control) >= 0) return false;
  index = std::clamp(index, 0, GetCount());
  m_items.insert(m_items.begin() + index, control);
  control->SetInternVisible(IsVisible());
  if (m_pManager) m_pManager->InitControls(control, this);
  else control->SetManager(nullptr, this, false);
  if (IsVisible()) NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  return RemoveAt(index, doNotDestroy);
}

// The entry is erased before the manager reaps the control. With a manager, deletion goes through
// delayed cleanup instead of an immediate delete; doNotDestroy hands ownership back to the caller.
bool CContainerUI::RemoveAt(int index, bool doNotDestroy) {
  CControlUI* control = GetItemAt(index);
  if (!control) return false;
  m_items.erase(m_items.begin() + index);
  if (m_pManager) {
    m_pManager->ReapObjects(control);
    if (m_bAutoDestroy && !doNotDestroy) m_pManager->AddDelayedCleanup(control);
  } else if (m_bAutoDestroy && !doNotDestroy) {
    delete control;
  }
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  // Swapping into a local empties m_items before any child is reaped or deleted.
  std::vector<CControlUI*> items;
  items.swap(m_items);
  for (CControlUI* control : items) {
    if (m_pManager) {
      m_pManager->ReapObjects(control);
      if (m_bAutoDestroy) m_pManager->AddDelayedCleanup(control);
    } else if (m_bAutoDestroy) {
      delete control;
    }
  }
  // The scroll offset is reset because no content is left to scroll.
  m_nScrollY = 0;
  NeedUpdate();
}

// Inset and child padding are stored unscaled and scaled on every read; negative padding is stored
// as 0.
RECT CContainerUI::GetInset() const { return ScaleRect(m_rcInset); }
void CContainerUI::SetInset(RECT inset) {
  m_rcInset = inset;
  NeedUpdate();
}
int CContainerUI::GetChildPadding() const { return Scale(m_iChildPadding); }
void CContainerUI::SetChildPadding(int padding) {
  m_iChildPadding = std::max(0, padding);
  NeedUpdate();
}

void CContainerUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  CControlUI::SetVisible(visible);
  // Children receive IsVisible(), the combined state, so a hidden parent also hides them.
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (CControlUI* item : m_items) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  CControlUI::SetManager(manager, parent, init);
  for (CControlUI* item : m_items) item->SetManager(manager, this, init);
}

RECT CContainerUI::GetViewRect() const {
  RECT rc = m_rcItem;
  rc.Deflate(GetInset());
  return rc;
}

// Offsets are taken from the top-left of m_rcItem, so the inset does not apply to floating
// children. A fixed size of 0 or less fills the rest: an item 200 wide with xy.cx 50 and no fixed
// width gets cx 150.
void CContainerUI::SetFloatPos(CControlUI* control) {
  const SIZE xy = control->GetFixedXY();
  int cx = control->GetFixedWidth();
  int cy = control->GetFixedHeight();
  if (cx <= 0) cx = std::max(0, m_rcItem.Width() - xy.cx);
  if (cy <= 0) cy = std::max(0, m_rcItem.Height() - xy.cy);
  const RECT rc{m_rcItem.left + xy.cx, m_rcItem.top + xy.cy, m_rcItem.left + xy.cx + cx, m_rcItem.top + xy.cy + cy};
  control->SetPos(rc, false);
}

// The base layout gives every visible non-float child the whole view rect, so children overlap.
// The content height equals the view height, so the base container has no scroll range.
void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT view = GetViewRect();
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) SetFloatPos(item);
    else item->SetPos(view, false);
  }
  FinishScrollLayout(view.Height());
}

void CContainerUI::Shift(int dx, int dy) {
  CControlUI::Shift(dx, dy);
  for (CControlUI* item : m_items) {
    item->Shift(dx, dy);
    // A child that asked to be laid out again in its place is, as the layout pass would have
    // done had its parent not been moved whole.
    if (item->IsVisible() && item->IsUpdateNeeded()) item->SetPos(item->GetPos(), false);
  }
}

// Called at the end of every SetPos. The nested SetPos calls this again, but the offset is then
// within range, so it does not recurse further. For example, content 1000, view 400 and offset
// 600, then content shrinking to 800, gives range 400 and the offset drops to 400.
void CContainerUI::FinishScrollLayout(int contentHeight) {
  m_nContentHeight = contentHeight;
  if (!m_bVScroll) {
    m_nScrollY = 0;
    return;
  }
  const int range = GetScrollRange();
  if (m_nScrollY > range) {
    // The content got shorter: scroll back and place the children again.
    m_nScrollY = range;
    SetPos(m_rcItem, false);
  }
}

int CContainerUI::GetScrollRange() const {
  if (!m_bVScroll) return 0;
  // The range is the content height that does not fit in the view, never negative.
  return std::max(0, m_nContentHeight - GetViewRect().Height());
}

void CContainerUI::EnableScrollBar(bool vertical) {
  if (m_bVScroll == vertical) return;
  m_bVScroll = vertical;
  m_nScrollY = 0;
  NeedUpdate();
}

void CContainerUI::SetScrollPos(int y) {
  // The position is clamped to the range; an unchanged position skips relayout and repaint.
  y = std::clamp(y, 0, GetScrollRange());
  if (y == m_nScrollY) return;
  m_nScrollY = y;
  SetPos(m_rcItem, false);
  Invalidate();
}

void CContainerUI::LineUp() { SetScrollPos(m_nScrollY - Scale(m_nScrollLine)); }
void CContainerUI::LineDown() { SetScrollPos(m_nScrollY + Scale(m_nScrollLine)); }

// The layout is updated first so the child's rect is current. When the child sticks out below, the
// scroll is the smaller of the bottom overshoot and the top offset, so a row taller than the view
// gets its top aligned. With view 0..400 and row 450..900, the candidates are 500 and 450, so it
// scrolls 450.
void CContainerUI::EnsureVisible(CControlUI* control) {
  if (!control || GetItemIndex(control) < 0) return;
  if (m_pManager) m_pManager->UpdateLayout();
  const RECT rc = control->GetPos();
  const RECT view = GetViewRect();
  if (rc.top < view.top) SetScrollPos(m_nScrollY - (view.top - rc.top));
  else if (rc.bottom > view.bottom) SetScrollPos(m_nScrollY + std::min(rc.bottom - view.bottom, rc.top - view.top));
}

// The thumb height is in proportion to the visible part and at least 24 scaled. With track 400 and
// content 1600 it is 100. With offset 600 of range 1200, its top is view.top + 300*600/1200 =
// view.top + 150. When there is nothing to scroll, the rect is empty.
RECT CContainerUI::GetScrollThumbRect() const {
  const int range = GetScrollRange();
  if (range <= 0) return RECT{};
  const RECT view = GetViewRect();
  const int width = Scale(m_nScrollBarWidth);
  const int track = view.Height();
  const int thumb = std::max(Scale(24), track * track / std::max(1, m_nContentHeight));
  const int top = view.top + (track - thumb) * m_nScrollY / range;
  return RECT{m_rcItem.right - width - Scale(2), top, m_rcItem.right - Scale(2), top + thumb};
}

void CContainerUI::PaintScrollBar(cairo_t* cr) {
  const RECT thumb = GetScrollThumbRect();
  if (thumb.IsEmpty()) return;
  const int w = thumb.Width();
  // The hot colour is used while the track is hovered or the thumb is dragged.
  CRenderEngine::DrawColor(cr, thumb, (m_bScrollHot || m_bScrollDrag) ? m_dwScrollThumbHotColor : m_dwScrollThumbColor,
                           SIZE{w, w});
}

void CContainerUI::DoEvent(TEventUI& event) {
  // Scroll handling runs only while there is something to scroll. track is the thumb's column
  // stretched over the full view height. Events it does not consume fall through to CControlUI.
  if (m_bVScroll && GetScrollRange() > 0) {
    const RECT thumb = GetScrollThumbRect();
    RECT track = thumb;
    track.top = GetViewRect().top;
    track.bottom = GetViewRect().bottom;
    switch (event.Type) {
      case UIEVENT_SCROLLWHEEL: {
        const int notches = static_cast<int>(event.lParam / WHEEL_DELTA);
        SetScrollPos(m_nScrollY - (notches == 0 ? (event.lParam > 0 ? 1 : -1) : notches) * Scale(m_nScrollLine) * 3 / 2);
        return;
      }
      case UIEVENT_BUTTONDOWN:
      case UIEVENT_DBLCLICK:
        // A press on the thumb starts a drag from the current offset. A press elsewhere in the
        // column pages by one view height towards the click.
        if (PtInRect(track, event.ptMouse)) {
          if (PtInRect(thumb, event.ptMouse)) {
            m_bScrollDrag = true;
            m_nScrollDragStartY = event.ptMouse.y;
            m_nScrollDragStartPos = m_nScrollY;
          } else {
            const int page = GetViewRect().Height();
            SetScrollPos(m_nScrollY + (event.ptMouse.y < thumb.top ? -page : page));
          }
          return;
        }
        break;
      case UIEVENT_MOUSEMOVE:
        if (m_bScrollDrag) {
          // Mouse travel is mapped onto the scroll range over the thumb's free travel. With track
          // 400 and thumb 100, the free travel is 300; with range 1200, 30 px of mouse movement
          // scrolls 120.
          const int trackSpace = std::max(1, track.Height() - thumb.Height());
          SetScrollPos(m_nScrollDragStartPos + (event.ptMouse.y - m_nScrollDragStartY) * GetScrollRange() / trackSpace);
          return;
        }
        // The hot state flips only when the mouse crosses the column edge, so repaints happen only
        // on change.
        if (PtInRect(track, event.ptMouse) != m_bScrollHot) {
          m_bScrollHot = !m_bScrollHot;
          Invalidate();
        }
        break;
      case UIEVENT_BUTTONUP:
        if (m_bScrollDrag) {
          m_bScrollDrag = false;
          Invalidate();
          return;
        }
        break;
      case UIEVENT_MOUSELEAVE:
        if (m_bScrollHot) {
          m_bScrollHot = false;
          Invalidate();
        }
        break;
      default:
        break;
    }
  }
  CControlUI::DoEvent(event);
}

bool CContainerUI::DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl) {
  // m_rcPaint becomes the dirty part of this control; true is returned even when nothing overlaps.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintForeColor(cr);
  PaintForeImage(cr);
  PaintText(cr);
  if (!m_items.empty()) {
    RECT view = m_rcItem;
    // Children are clipped to the inset view only when scrolling is on; otherwise they may paint
    // over the inset.
    if (m_bVScroll) view = GetViewRect();
    RECT clip;
    if (IntersectRect(&clip, m_rcPaint, view)) {
      cairo_save(cr);
      cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
      cairo_clip(cr);
      for (CControlUI* item : m_items) {
        // Painting stops at stopControl here, and stopControl is also passed down to nested
        // containers.
        if (item == stopControl) break;
        if (!item->IsVisible()) continue;
        RECT overlap;
        // Floating children are limited by the dirty rect instead of the clip, so they can draw
        // outside the view.
        const RECT& limit = item->IsFloat() ? m_rcPaint : clip;
        if (!IntersectRect(&overlap, limit, item->GetPos())) continue;
        item->DoPaint(cr, limit, stopControl);
      }
      cairo_restore(cr);
    }
  }
  // The border and scroll bar are drawn after the children so they sit on top.
  PaintBorder(cr);
  if (m_bVScroll) PaintScrollBar(cr);
  return true;
}

// A null name or value is read as empty. Rect and colour values that fail to parse leave the
// current setting unchanged.
void CContainerUI::SetAttribute(const char* pname, const char* value) {
  const std::string_view name = pname ? pname : "";
  RECT rc;
  uint32_t colour = 0;
  if (EqualsNoCase(name, "inset")) {
    if (ParseRect(value ? value : "", &rc, true)) SetInset(rc);
  } else if (EqualsNoCase(name, "childpadding")) {
    SetChildPadding(ParseInt(value ? value : ""));
  } else if (EqualsNoCase(name, "childalign")) {
    // Only the horizontal alignment bits are kept for childalign, and only the vertical ones for
    // childvalign.
    m_uChildAlign = ParseAlign(value ? value : "", DT_LEFT, false) & (DT_CENTER | DT_RIGHT);
    NeedUpdate();
  } else if (EqualsNoCase(name, "childvalign")) {
    m_uChildVAlign = ParseAlign(value ? value : "", DT_TOP, true) & (DT_VCENTER | DT_BOTTOM);
    NeedUpdate();
  } else if (EqualsNoCase(name, "mousechild")) {
    SetMouseChildEnabled(ParseBool(value ? value : ""));
  } else if (EqualsNoCase(name, "vscrollbar")) {
    EnableScrollBar(ParseBool(value ? value : ""));
  } else if (EqualsNoCase(name, "autodestroy")) {
    SetAutoDestroy(ParseBool(value ? value : ""));
  } else if (EqualsNoCase(name, "scrollthumbcolor")) {
    if (ParseColor(value ? value : "", &colour)) m_dwScrollThumbColor = colour;
  } else if (EqualsNoCase(name, "scrollthumbhotcolor")) {
    if (ParseColor(value ? value : "", &colour)) m_dwScrollThumbHotColor = colour;
  } else if (EqualsNoCase(name, "scrollline")) {
    // The scroll line is kept at least 1, so wheel and line steps always move.
    m_nScrollLine = std::max(1, ParseInt(value ? value : "", 30));
  } else {
    CControlUI::SetAttribute(pname, value);
  }
}

// In a hit test, the point is read from data. Points outside m_rcItem miss entirely, and with
// mouse-child off only the container itself can match.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, unsigned flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  if (flags & UIFIND_HITTEST) {
    const POINT pt = *static_cast<POINT*>(data);
    if (!PtInRect(m_rcItem, pt)) return nullptr;
    if (!m_bMouseChildEnabled) return CControlUI::FindControl(proc, data, flags);
    // The scroll bar belongs to the container itself.
    if (m_bVScroll && GetScrollRange() > 0 && IsMouseEnabled()) {
      // The thumb column, widened 2 px to the left, is hit-tested to the container so clicks there
      // reach its scroll handling instead of a child.
      RECT track = GetScrollThumbRect();
      track.top = GetViewRect().top;
      track.bottom = GetViewRect().bottom;
      track.left -= Scale(2);
      if (PtInRect(track, pt)) return proc(this, data);
    }
  }
  // UIFIND_ME_FIRST tests the container before its children; otherwise it is tested after them.
  if (flags & UIFIND_ME_FIRST) {
    if (CControlUI* found = CControlUI::FindControl(proc, data, flags)) return found;
  }
  const RECT view = GetViewRect();
  auto visit = [&](CControlUI* item) -> CControlUI* {
    // Non-float children are skipped for points outside the view rect, so the inset and
    // scrolled-out area never hit a child.
    if ((flags & UIFIND_HITTEST) && !item->IsFloat() && !PtInRect(view, *static_cast<POINT*>(data))) {
      return nullptr;
    }
    return item->FindControl(proc, data, flags);
  };
  // UIFIND_TOP_FIRST walks the children in reverse, matching the paint order in which later
  // children cover earlier ones.
  if (flags & UIFIND_TOP_FIRST) {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
      if (CControlUI* found = visit(*it)) return found;
    }
  } else {
    for (CControlUI* item : m_items) {
      if (CControlUI* found = visit(item)) return found;
    }
  }
  if (!(flags & UIFIND_ME_FIRST)) return CControlUI::FindControl(proc, data, flags);
  return nullptr;
}

CControlUI* CContainerUI::FindSubControl(const char* name) {
  // Without a manager there is nothing to search, and nullptr is returned.
  return m_pManager ? m_pManager->FindSubControlByName(this, name) : nullptr;
}

// ---------------------------------------------------------------------------------------------

const char* CVerticalLayoutUI::GetClass() const { return "VerticalLayoutUI"; }

void* CVerticalLayoutUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "VerticalLayout")) return this;
  return CContainerUI::GetInterface(name);
}

// Two passes. The first collects estimated heights: a height of 0 or less marks a child that
// stretches, and a fixed height is clamped to min/max, with a max below the min lifted to the min.
// Padding and gaps go into fixedTotal. Example: view 301, child A fixed at 100, B and C
// stretching, gap 10 gives fixedTotal 120 and remaining 181; B gets 90 and C gets 91.
void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT view = GetViewRect();
  const SIZE avail{view.Width(), view.Height()};
  const int childPadding = GetChildPadding();

  std::vector<SIZE> sizes(m_items.size());
  int adjustables = 0, fixedTotal = 0, placed = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible() || item->IsFloat()) continue;
    const RECT pad = item->GetPadding();
    SIZE sz = item->EstimateSize(avail);
    if (sz.cy <= 0) {
      sz.cy = 0;
      ++adjustables;
    } else {
      sz.cy = std::clamp(sz.cy, item->GetMinHeight(), std::max(item->GetMinHeight(), item->GetMaxHeight()));
      fixedTotal += sz.cy;
    }
    fixedTotal += pad.top + pad.bottom;
    sizes[i] = sz;
    ++placed;
  }
  if (placed > 1) fixedTotal += (placed - 1) * childPadding;
  const int remaining = std::max(0, avail.cy - fixedTotal);
  const int expand = adjustables > 0 ? remaining / adjustables : 0;

  // Children start above the view by the scroll offset. Vertical alignment applies only when
  // nothing stretches and scrolling is off.
  int y = view.top - m_nScrollY;
  if (adjustables == 0 && !m_bVScroll) {
    if (m_uChildVAlign & DT_VCENTER) y += remaining / 2;
    else if (m_uChildVAlign & DT_BOTTOM) y += remaining;
  }
  const int top = y;
  int adjusted = 0;
  bool first = true;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(item);
      continue;
    }
    // The gap goes between placed children only, never before the first.
    if (!first) y += childPadding;
    first = false;
    const RECT pad = item->GetPadding();
    int cy = sizes[i].cy;
    if (cy == 0) {
      ++adjusted;
      // The last stretching child absorbs the division remainder so the space is filled exactly.
      cy = adjusted == adjustables ? remaining - expand * (adjustables - 1) : expand;
      cy = std::clamp(cy, item->GetMinHeight(), std::max(item->GetMinHeight(), item->GetMaxHeight()));
    }
    const int room = std::max(0, avail.cx - pad.left - pad.right);
    int cx = sizes[i].cx;
    // A width of 0 or less fills the room left beside the padding; alignment then offsets the
    // child within that room.
    if (cx <= 0) cx = room;
    cx = std::clamp(cx, item->GetMinWidth(), std::max(item->GetMinWidth(), item->GetMaxWidth()));
    int x = view.left + pad.left;
    if (m_uChildAlign & DT_CENTER) x += (room - cx) / 2;
    else if (m_uChildAlign & DT_RIGHT) x += room - cx;
    const RECT place{x, y + pad.top, x + cx, y + pad.top + cy};
    // A child that keeps its size is only moved: scrolling a list of thousands of rows, or
    // adding one, must not lay out every row again.
    if (const RECT now = item->GetPos(); item->CanShiftTo(place)) {
      if (!(now == place)) item->Shift(place.left - now.left, place.top - now.top);
    } else {
      item->SetPos(place, false);
    }
    // Both paddings count towards the running height, so the content height includes them.
    y += pad.top + cy + pad.bottom;
  }
  // Subtracting top cancels the scroll offset, leaving the true content height.
  FinishScrollLayout(y - top);
}

const char* CHorizontalLayoutUI::GetClass() const { return "HorizontalLayoutUI"; }

void* CHorizontalLayoutUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "HorizontalLayout")) return this;
  return CContainerUI::GetInterface(name);
}

// The horizontal counterpart distributes widths. Alignment applies whenever no child stretches,
// and x ignores the scroll offset.
void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT view = GetViewRect();
  const SIZE avail{view.Width(), view.Height()};
  const int childPadding = GetChildPadding();

  std::vector<SIZE> sizes(m_items.size());
  int adjustables = 0, fixedTotal = 0, placed = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible() || item->IsFloat()) continue;
    const RECT pad = item->GetPadding();
    SIZE sz = item->EstimateSize(avail);
    if (sz.cx <= 0) {
      sz.cx = 0;
      ++adjustables;
    } else {
      sz.cx = std::clamp(sz.cx, item->GetMinWidth(), std::max(item->GetMinWidth(), item->GetMaxWidth()));
      fixedTotal += sz.cx;
    }
    fixedTotal += pad.left + pad.right;
    sizes[i] = sz;
    ++placed;
  }
  if (placed > 1) fixedTotal += (placed - 1) * childPadding;
  const int remaining = std::max(0, avail.cx - fixedTotal);
  const int expand = adjustables > 0 ? remaining / adjustables : 0;

  int x = view.left;
  if (adjustables == 0) {
    if (m_uChildAlign & DT_CENTER) x += remaining / 2;
    else if (m_uChildAlign & DT_RIGHT) x += remaining;
  }
  int adjusted = 0;
  bool first = true;
  for (size_t i = 0; i < m_items.size(); ++i) {
    CControlUI* item = m_items[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(item);
      continue;
    }
    if (!first) x += childPadding;
    first = false;
    const RECT pad = item->GetPadding();
    int cx = sizes[i].cx;
    if (cx == 0) {
      ++adjusted;
      cx = adjusted == adjustables ? remaining - expand * (adjustables - 1) : expand;
      cx = std::clamp(cx, item->GetMinWidth(), std::max(item->GetMinWidth(), item->GetMaxWidth()));
    }
    const int room = std::max(0, avail.cy - pad.top - pad.bottom);
    int cy = sizes[i].cy;
    if (cy <= 0) cy = room;
    cy = std::clamp(cy, item->GetMinHeight(), std::max(item->GetMinHeight(), item->GetMaxHeight()));
    int y = view.top + pad.top;
    if (m_uChildVAlign & DT_VCENTER) y += (room - cy) / 2;
    else if (m_uChildVAlign & DT_BOTTOM) y += room - cy;
    item->SetPos(RECT{x + pad.left, y, x + pad.left + cx, y + cy}, false);
    x += pad.left + cx + pad.right;
  }
  // Passing the view height keeps the scroll range at 0.
  FinishScrollLayout(view.Height());
}

// ---------------------------------------------------------------------------------------------

const char* CTabLayoutUI::GetClass() const { return "TabLayoutUI"; }

void* CTabLayoutUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "TabLayout")) return this;
  return CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// first is decided before insertion: a visible child added while nothing is selected becomes the
// selection, and any other child is hidden. Inserting at or before the selection shifts its index
// up. A selection requested by selectedid before its child existed is applied when a child lands
// at that index.
bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!control) return false;
  const bool first = m_iCurSel < 0 && control->IsOwnVisible();
  if (!CContainerUI::AddAt(control, index)) return false;
  const int at = GetItemIndex(control);
  if (first) {
    m_iCurSel = at;
  } else {
    if (m_iCurSel >= at) ++m_iCurSel;
    control->SetVisible(false);
  }
  if (m_iPendingSel >= 0 && m_iPendingSel == at) {
    m_iPendingSel = -1;
    SelectItem(at, false);
  }
  return true;
}

// Removing the selected child selects the one that takes its place, or the new last one, without
// notifying. Removing an earlier child shifts the index down.
bool CTabLayoutUI::Remove(CControlUI* control, bool doNotDestroy) {
  const int index = GetItemIndex(control);
  if (index < 0) return false;
  const bool wasSelected = index == m_iCurSel;
  if (!CContainerUI::RemoveAt(index, doNotDestroy)) return false;
  if (wasSelected) {
    m_iCurSel = -1;
    if (GetCount() > 0) SelectItem(std::min(index, GetCount() - 1), false);
  } else if (index < m_iCurSel) {
    --m_iCurSel;
  }
  return true;
}

void CTabLayoutUI::RemoveAll() {
  m_iCurSel = -1;
  CContainerUI::RemoveAll();
}

// Every child's visibility is rewritten, and both the parent and this control are relaid out.
// "tabselect" carries the new index in wParam and the old one in lParam, and is sent only on a
// real change with a manager attached.
bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
  if (index < 0 || index >= GetCount()) return false;
  const int old = m_iCurSel;
  m_iCurSel = index;
  for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
  NeedParentUpdate();
  NeedUpdate();
  if (triggerEvent && old != index && m_pManager) SendNotify("tabselect", static_cast<WParam>(index), old);
  return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* control, bool triggerEvent) {
  const int index = GetItemIndex(control);
  return index >= 0 && SelectItem(index, triggerEvent);
}

// Each visible child gets the full view rect; no scroll bookkeeping happens here.
void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  const RECT view = GetViewRect();
  for (CControlUI* item : m_items) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) SetFloatPos(item);
    else item->SetPos(view, false);
  }
}

void CTabLayoutUI::SetAttribute(const char* name, const char* value) {
  if (EqualsNoCase(name ? name : "", "selectedid")) {
    const int index = ParseInt(value ? value : "", -1);
    // An index that cannot be selected yet is kept as pending for AddAt. -1 is stored too, but
    // AddAt never matches it.
    if (!SelectItem(index, false)) m_iPendingSel = index;
  }
  else CContainerUI::SetAttribute(name, value);
}

// The search is depth-first, testing each child before descending into it. Descent happens only
// through children that answer the "Container" interface, and the first match wins.
CControlUI* FindControlBelow(const CContainerUI* container, const std::function<bool(CControlUI*)>& match) {
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    if (!child) continue;
    if (match(child)) return child;
    if (auto* inner = static_cast<const CContainerUI*>(child->GetInterface("Container"))) {
      if (CControlUI* found = FindControlBelow(inner, match)) return found;
    }
  }
  return nullptr;
}

CControlUI* FindControlBelowByName(const CContainerUI* container, std::string_view name) {
  // Names are compared without regard to case.
  return FindControlBelow(container, [name](CControlUI* c) { return EqualsNoCase(c->GetName().GetData(), name); });
}

CControlUI* FindControlBelowByInterface(const CContainerUI* container, const char* interfaceName) {
  return FindControlBelow(container, [interfaceName](CControlUI* c) { return c->GetInterface(interfaceName) != nullptr; });
}

}  // namespace vantor::ui
