/*
 * Implements the base control: it stores the shared attributes, scales logical sizes through the
 * paint manager, paints in a fixed order and passes unhandled events up to the parent. Setters
 * that change looks call Invalidate. Setters that change size or place call NeedParentUpdate so
 * the parent lays out again. The manager's layout generation, recorded in SetPos, decides whether
 * Shift may stand in for a new layout. InvalidateOwnLook turns on backdrop keeping: DoPaint copies
 * the pixels under the control on a whole, untransformed paint, and PaintOverBackdrop later
 * restores them before repainting the control alone.
 */
#include "ui/ui_control.h"

#include <cmath>
#include <cstring>

#include "ui/ui_manager.h"
#include "ui/ui_resource.h"

namespace vantor::ui {

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  if (m_pManager) m_pManager->ReapObjects(this);
  // The backdrop surface belongs to the control and is destroyed here.
  DropBackdrop();
}

void CControlUI::SetName(const char* name) {
  // The old name is copied before the assignment so the manager can be given both names, and it is
  // told only on a real change.
  const CDuiString old = m_sName;
  m_sName = name;
  if (m_pManager && old != m_sName) m_pManager->NameChanged(this, old);
}

const char* CControlUI::GetClass() const { return "ControlUI"; }

void* CControlUI::GetInterface(const char* name) {
  if (EqualsNoCase(name, "Control")) return this;
  return nullptr;
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Only a different manager clears the init flag, so re-attaching a subtree to the same window
  // does not run DoInit twice.
  if (manager != m_pManager) m_bInited = false;
  m_pManager = manager;
  m_pParent = parent;
  // Without a manager nothing is initialised; DoInit waits for a later SetManager with init.
  if (init && manager) Init();
}

void CControlUI::Init() {
  // DoInit once per window: layouts re-attach subtrees as they are built.
  if (m_pManager && !m_bInited) {
    m_bInited = true;
    DoInit();
  }
}

CDuiString CControlUI::GetText() const {
  // In resource mode m_sText is the text id, and the answer is its translation.
  if (m_bResourceText) return CResourceManager::GetInstance()->GetText(m_sText);
  return m_sText;
}

void CControlUI::SetText(const char* text) {
  // A null text compares as empty, and an unchanged text returns early so nothing is repainted.
  if (m_sText == (text ? text : "")) return;
  m_sText = text;
  Invalidate();
}

void CControlUI::SetResourceText(bool resource) {
  if (m_bResourceText == resource) return;
  m_bResourceText = resource;
  Invalidate();
}

CDuiString CControlUI::GetToolTip() const {
  // Tool tips of the skin are text ids when the language table knows them.
  CResourceManager* res = CResourceManager::GetInstance();
  // An empty tool tip is never looked up; any other is translated in resource mode or when the
  // table knows it as an id.
  if (!m_sToolTip.IsEmpty() && (m_bResourceText || res->HasText(m_sToolTip))) return res->GetText(m_sToolTip);
  return m_sToolTip;
}

void CControlUI::SetToolTip(const char* text) { m_sToolTip = text; }

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // Inverted rectangles collapse to zero size; for example left 50 and right 40 become 50..50.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  // The old place is invalidated before m_rcItem changes and the new one after it, so a moved
  // control repaints both areas.
  if (needInvalidate && !(rc == m_rcItem)) Invalidate();
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  // CanShiftTo compares this generation with the manager's current one.
  m_nLayoutGeneration = m_pManager ? m_pManager->GetLayoutGeneration() : 0;
  if (needInvalidate) Invalidate();
}

void CControlUI::Shift(int dx, int dy) {
  // Only m_rcItem moves: there is no invalidation and the update flag is untouched.
  m_rcItem = RECT{m_rcItem.left + dx, m_rcItem.top + dy, m_rcItem.right + dx, m_rcItem.bottom + dy};
}

bool CControlUI::CanShiftTo(const RECT& rc) const {
  // False without a manager, after NeedUpdate, or once the manager's generation has moved on. For
  // example, a control laid out at 100x20 may shift to another 100x20 rectangle but not to 100x21.
  return !m_bUpdateNeeded && m_pManager && m_nLayoutGeneration == m_pManager->GetLayoutGeneration() &&
         rc.Width() == m_rcItem.Width() && rc.Height() == m_rcItem.Height();
}

// Without a manager, logical values pass through unscaled.
int CControlUI::Scale(int value) const { return m_pManager ? m_pManager->Scale(value) : value; }

RECT CControlUI::ScaleRect(RECT rc) const {
  return RECT{Scale(rc.left), Scale(rc.top), Scale(rc.right), Scale(rc.bottom)};
}

RECT CControlUI::GetPadding() const { return ScaleRect(m_rcPadding); }
void CControlUI::SetPadding(RECT padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}
SIZE CControlUI::GetFixedXY() const { return SIZE{Scale(m_cXY.cx), Scale(m_cXY.cy)}; }
void CControlUI::SetFixedXY(SIZE xy) {
  m_cXY = xy;
  NeedParentUpdate();
}
int CControlUI::GetFixedWidth() const { return Scale(m_cxyFixed.cx); }
void CControlUI::SetFixedWidth(int cx) {
  // Negative sizes are ignored, and the previous value stays.
  if (cx < 0) return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetFixedHeight() const { return Scale(m_cxyFixed.cy); }
void CControlUI::SetFixedHeight(int cy) {
  if (cy < 0) return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMinWidth() const { return Scale(m_cxyMin.cx); }
void CControlUI::SetMinWidth(int cx) {
  if (cx < 0) return;
  m_cxyMin.cx = cx;
  NeedParentUpdate();
}
// A stored maximum of 9999 or more, the default, means no limit; it is answered as 9999999 and not
// scaled.
int CControlUI::GetMaxWidth() const { return m_cxyMax.cx >= 9999 ? 9999999 : Scale(m_cxyMax.cx); }
void CControlUI::SetMaxWidth(int cx) {
  if (cx < 0) return;
  m_cxyMax.cx = cx;
  NeedParentUpdate();
}
int CControlUI::GetMinHeight() const { return Scale(m_cxyMin.cy); }
void CControlUI::SetMinHeight(int cy) {
  if (cy < 0) return;
  m_cxyMin.cy = cy;
  NeedParentUpdate();
}
int CControlUI::GetMaxHeight() const { return m_cxyMax.cy >= 9999 ? 9999999 : Scale(m_cxyMax.cy); }
void CControlUI::SetMaxHeight(int cy) {
  if (cy < 0) return;
  m_cxyMax.cy = cy;
  NeedParentUpdate();
}
void CControlUI::SetFloat(bool isFloat) {
  if (m_bFloat == isFloat) return;
  m_bFloat = isFloat;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE szAvailable) {
  (void)szAvailable;
  // The base control wants only its scaled fixed size.
  return SIZE{GetFixedWidth(), GetFixedHeight()};
}

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible) return;
  // was is the effective visibility, own and intern together. A change of the own flag while
  // intern-hidden neither repaints nor asks for a new layout.
  const bool was = IsVisible();
  m_bVisible = visible;
  // A hidden control gives up focus, so keys do not go to something not shown.
  if (m_bFocused && !visible && m_pManager) m_pManager->SetFocus(nullptr);
  if (IsVisible() != was) {
    if (was) Invalidate();  // the area it left
    NeedParentUpdate();
  }
}

void CControlUI::SetInternVisible(bool visible) {
  // Neither repaint nor layout is requested here; the container that sets it does the layout.
  m_bInternVisible = visible;
  if (!visible && m_bFocused && m_pManager) m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const {
  if (!m_bEnabled) return false;
  // Climbs the parent chain, so disabling a container disables everything inside it.
  return m_pParent ? m_pParent->IsEnabled() : true;
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled) return;
  m_bEnabled = enabled;
  if (!enabled && m_bFocused && m_pManager) m_pManager->SetFocus(nullptr);
  Invalidate();
}

void CControlUI::SetFocus() {
  if (m_pManager) m_pManager->SetFocus(this);
}

void CControlUI::SetBkColor(uint32_t argb) {
  if (m_dwBackColor == argb) return;
  m_dwBackColor = argb;
  Invalidate();
}
void CControlUI::SetBkImage(const char* image) {
  if (m_sBkImage == (image ? image : "")) return;
  m_sBkImage = image;
  Invalidate();
}
void CControlUI::SetForeImage(const char* image) {
  if (m_sForeImage == (image ? image : "")) return;
  m_sForeImage = image;
  Invalidate();
}
void CControlUI::SetForeColor(uint32_t argb) {
  m_dwForeColor = argb;
  Invalidate();
}
void CControlUI::SetBorderColor(uint32_t argb) {
  m_dwBorderColor = argb;
  Invalidate();
}
void CControlUI::SetFocusBorderColor(uint32_t argb) {
  m_dwFocusBorderColor = argb;
  Invalidate();
}
int CControlUI::GetBorderSize() const { return Scale(m_rcBorderSize.left); }
void CControlUI::SetBorderSize(int size) { SetBorderSize(RECT{size, size, size, size}); }
void CControlUI::SetBorderSize(RECT sizes) {
  m_rcBorderSize = sizes;
  Invalidate();
}
SIZE CControlUI::GetBorderRound() const { return SIZE{Scale(m_cxyBorderRound.cx), Scale(m_cxyBorderRound.cy)}; }
void CControlUI::SetBorderRound(SIZE round) {
  m_cxyBorderRound = round;
  Invalidate();
}

void CControlUI::Invalidate() {
  // Hidden or unattached controls have nothing on screen to repaint.
  if (!IsVisible() || !m_pManager) return;
  RECT rc = m_rcItem;
  // Parts scrolled or clipped out of the parents are not on screen.
  for (CControlUI* parent = m_pParent; parent; parent = parent->GetParent()) {
    // The rectangle is clipped against every ancestor in turn. For example, a row at y 500..530
    // inside a list spanning 0..400 gets an empty overlap, so nothing is invalidated.
    if (!IntersectRect(&rc, rc, parent->GetPos())) return;
  }
  m_pManager->Invalidate(rc);
}

void CControlUI::InvalidateOwnLook() {
  if (!IsVisible() || !m_pManager) return;
  // The manager decides how to repaint; the flag makes the next whole paint in DoPaint capture the
  // backdrop.
  m_bKeepsBackdrop = true;
  m_pManager->InvalidateOwnLook(this);
}

void CControlUI::DropBackdrop() {
  if (m_pBackdrop) cairo_surface_destroy(m_pBackdrop);
  m_pBackdrop = nullptr;
  m_rcBackdrop = RECT{};
}

void CControlUI::KeepBackdrop(cairo_t* cr) {
  // Only a paint that covers the whole control, straight onto the window's pixels, shows
  // everything under it.
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_matrix_t matrix;
  cairo_get_matrix(cr, &matrix);
  cairo_surface_t* target = cairo_get_group_target(cr);
  double dx = 0, dy = 0;
  cairo_surface_get_device_offset(target, &dx, &dy);
  // The clip must cover the whole control, or part of the copy would be stale pixels.
  const bool whole = x1 <= m_rcItem.left && y1 <= m_rcItem.top && x2 >= m_rcItem.right && y2 >= m_rcItem.bottom;
  // An identity matrix and zero device offset mean user coordinates are the target's pixel
  // coordinates, so m_rcItem addresses the right pixels.
  const bool plain = matrix.xx == 1 && matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == 0 &&
                     matrix.y0 == 0 && dx == 0 && dy == 0;
  if (!whole || !plain || m_rcItem.IsEmpty() || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
    DropBackdrop();
    return;
  }
  const int w = m_rcItem.Width(), h = m_rcItem.Height();
  const cairo_format_t format = cairo_image_surface_get_format(target);
  // A new surface is made only when the size or pixel format changed; otherwise the old one is
  // reused.
  if (!m_pBackdrop || cairo_image_surface_get_width(m_pBackdrop) != w ||
      cairo_image_surface_get_height(m_pBackdrop) != h || cairo_image_surface_get_format(m_pBackdrop) != format) {
    DropBackdrop();
    m_pBackdrop = cairo_image_surface_create(format, w, h);
  }
  // Pending drawing is flushed so the copy reads the finished pixels.
  cairo_surface_flush(target);
  cairo_t* copy = cairo_create(m_pBackdrop);
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  // The negative offset maps the control's corner to 0,0. For example, a 20x20 control at (40,10)
  // copies target pixels 40..60 by 10..30.
  cairo_set_source_surface(copy, target, -m_rcItem.left, -m_rcItem.top);
  cairo_paint(copy);
  cairo_destroy(copy);
  m_rcBackdrop = m_rcItem;
}

namespace {

// Copies source whole to (x, y) of cr's target, row by row where both are images of one format:
// for a lamp's few pixels, cairo's general paint costs more than the copy itself.
void PutPixels(cairo_t* cr, cairo_surface_t* source, int x, int y) {
  cairo_surface_t* target = cairo_get_target(cr);
  const int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
  double ox = 0, oy = 0;
  cairo_surface_get_device_offset(target, &ox, &oy);
  // The direct copy needs an image target without offset, the same format, and the whole source
  // inside the target; otherwise cairo paints it.
  if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE && ox == 0 && oy == 0 &&
      cairo_image_surface_get_format(target) == cairo_image_surface_get_format(source) && x >= 0 && y >= 0 &&
      x + w <= cairo_image_surface_get_width(target) && y + h <= cairo_image_surface_get_height(target)) {
    cairo_surface_flush(target);
    cairo_surface_flush(source);
    const int stride = cairo_image_surface_get_stride(target), sourceStride = cairo_image_surface_get_stride(source);
    unsigned char* to = cairo_image_surface_get_data(target) + y * stride + x * 4;
    const unsigned char* from = cairo_image_surface_get_data(source);
    for (int row = 0; row < h; ++row) std::memcpy(to + row * stride, from + row * sourceStride, static_cast<size_t>(w) * 4);
    // Cairo is told the pixels changed behind its back, for the rectangle written.
    cairo_surface_mark_dirty_rectangle(target, x, y, w, h);
    return;
  }
  cairo_save(cr);
  // SOURCE replaces the pixels instead of blending, so the old look of the control is wiped, not
  // drawn over.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, x, y);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

bool CControlUI::PaintOverBackdrop(cairo_t* cr) {
  // The backdrop is only valid at the rectangle it was taken for.
  if (!m_pBackdrop || !(m_rcBackdrop == m_rcItem) || !IsVisible()) return false;
  PutPixels(cr, m_pBackdrop, m_rcItem.left, m_rcItem.top);
  cairo_save(cr);
  cairo_rectangle(cr, m_rcItem.left, m_rcItem.top, m_rcItem.Width(), m_rcItem.Height());
  // The clip keeps the repaint inside the control, over the restored pixels.
  cairo_clip(cr);
  // While set, DoPaint skips KeepBackdrop, which would otherwise capture the control's own pixels
  // as its backdrop.
  m_bPaintingOverBackdrop = true;
  DoPaint(cr, m_rcItem, nullptr);
  m_bPaintingOverBackdrop = false;
  cairo_restore(cr);
  return true;
}

void CControlUI::NeedUpdate() {
  // Hidden controls take no part in layout, so they do not ask for it.
  if (!IsVisible()) return;
  m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager) m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  // A child's place is set by its parent's layout, so the parent is marked; a root marks itself.
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager) m_pManager->NeedUpdate();
}

bool ParseCursorName(std::string_view name, Cursor* cursor) {
  static const struct {
    const char* name;
    Cursor cursor;
  } kCursors[] = {{"arrow", Cursor::Arrow},       {"ibeam", Cursor::IBeam},       {"wait", Cursor::Wait},
                  {"cross", Cursor::Cross},       {"uparrow", Cursor::UpArrow},   {"size", Cursor::Size},
                  {"icon", Cursor::Icon},         {"sizenwse", Cursor::SizeNWSE}, {"sizenesw", Cursor::SizeNESW},
                  {"sizewe", Cursor::SizeWE},     {"sizens", Cursor::SizeNS},     {"sizeall", Cursor::SizeAll},
                  {"no", Cursor::No},             {"hand", Cursor::Hand}};
  // The match ignores case. An unknown name leaves *cursor untouched and returns false.
  for (const auto& c : kCursors) {
    if (EqualsNoCase(name, c.name)) {
      *cursor = c.cursor;
      return true;
    }
  }
  return false;
}

unsigned ParseAlign(std::string_view value, unsigned current, bool vertical) {
  unsigned style = current;
  size_t i = 0;
  // Tokens are split on space, comma or bar, and later ones override earlier ones. Empty tokens
  // from doubled separators match nothing.
  while (i < value.size()) {
    size_t j = value.find_first_of(" ,|", i);
    if (j == std::string_view::npos) j = value.size();
    const std::string_view token = value.substr(i, j - i);
    i = j + 1;
    // Horizontal words are ignored for a vertical alignment, where "center" means vcenter instead.
    if (!vertical) {
      if (EqualsNoCase(token, "left")) style &= ~(DT_CENTER | DT_RIGHT);
      else if (EqualsNoCase(token, "center")) style = (style & ~DT_RIGHT) | DT_CENTER;
      else if (EqualsNoCase(token, "right")) style = (style & ~DT_CENTER) | DT_RIGHT;
    }
    // Vertical words apply in both modes. For example, "right, bottom" on DT_LEFT | DT_TOP gives
    // DT_RIGHT | DT_BOTTOM.
    if (EqualsNoCase(token, "top")) style &= ~(DT_VCENTER | DT_BOTTOM);
    else if (EqualsNoCase(token, "vcenter") || (vertical && EqualsNoCase(token, "center"))) {
      style = (style & ~DT_BOTTOM) | DT_VCENTER;
    } else if (EqualsNoCase(token, "bottom")) {
      style = (style & ~DT_VCENTER) | DT_BOTTOM;
    }
  }
  return style;
}

void CControlUI::SetAttribute(const char* pname, const char* pvalue) {
  // A null name or value counts as empty, so no branch reads a null pointer.
  const std::string_view name = pname ? pname : "";
  const char* value = pvalue ? pvalue : "";
  RECT rc;
  SIZE sz;
  uint32_t colour = 0;
  if (EqualsNoCase(name, "pos")) {
    // pos gives both the floating offset and the fixed size, with negative sizes clamped to 0. For
    // example, "10,20,110,50" gives offset (10,20) and size 100x30.
    if (ParseRect(value, &rc)) {
      m_cXY = SIZE{rc.left, rc.top};
      m_cxyFixed = SIZE{std::max(0, rc.Width()), std::max(0, rc.Height())};
      NeedParentUpdate();
    }
  } else if (EqualsNoCase(name, "padding")) {
    if (ParseRect(value, &rc, true)) SetPadding(rc);
  } else if (EqualsNoCase(name, "float")) {
    SetFloat(ParseBool(value));
  } else if (EqualsNoCase(name, "width")) {
    SetFixedWidth(ParseInt(value));
  } else if (EqualsNoCase(name, "height")) {
    SetFixedHeight(ParseInt(value));
  } else if (EqualsNoCase(name, "minwidth")) {
    SetMinWidth(ParseInt(value));
  } else if (EqualsNoCase(name, "maxwidth")) {
    SetMaxWidth(ParseInt(value));
  } else if (EqualsNoCase(name, "minheight")) {
    SetMinHeight(ParseInt(value));
  } else if (EqualsNoCase(name, "maxheight")) {
    SetMaxHeight(ParseInt(value));
  } else if (EqualsNoCase(name, "name")) {
    SetName(value);
  } else if (EqualsNoCase(name, "text")) {
    SetText(value);
  } else if (EqualsNoCase(name, "resourcetext")) {
    SetResourceText(ParseBool(value));
  } else if (EqualsNoCase(name, "tooltip")) {
    SetToolTip(value);
  } else if (EqualsNoCase(name, "userdata")) {
    SetUserData(value);
  } else if (EqualsNoCase(name, "tag")) {
    // Negative tags become 0.
    SetTag(static_cast<uintptr_t>(std::max(0, ParseInt(value))));
  } else if (EqualsNoCase(name, "visible")) {
    SetVisible(ParseBool(value));
  } else if (EqualsNoCase(name, "enabled")) {
    SetEnabled(ParseBool(value));
  } else if (EqualsNoCase(name, "mouse")) {
    SetMouseEnabled(ParseBool(value));
  } else if (EqualsNoCase(name, "keyboard")) {
    SetKeyboardEnabled(ParseBool(value));
  } else if (EqualsNoCase(name, "menu")) {
    SetContextMenuUsed(ParseBool(value));
  } else if (EqualsNoCase(name, "cursor")) {
    Cursor cursor;
    // An unknown cursor name keeps the current cursor and leaves HasCursor as it was.
    if (ParseCursorName(value, &cursor)) {
      m_cursor = cursor;
      m_bHasCursor = true;
    }
  } else if (EqualsNoCase(name, "bkcolor") || EqualsNoCase(name, "bkcolor1")) {
    // Colours are applied only when they parse; a bad value leaves the old colour.
    if (ParseColor(value, &colour)) SetBkColor(colour);
  } else if (EqualsNoCase(name, "forecolor")) {
    if (ParseColor(value, &colour)) SetForeColor(colour);
  } else if (EqualsNoCase(name, "bordercolor")) {
    if (ParseColor(value, &colour)) SetBorderColor(colour);
  } else if (EqualsNoCase(name, "focusbordercolor")) {
    if (ParseColor(value, &colour)) SetFocusBorderColor(colour);
  } else if (EqualsNoCase(name, "bordersize")) {
    if (ParseRect(value, &rc, true)) SetBorderSize(rc);
  } else if (EqualsNoCase(name, "borderround")) {
    if (ParseSize(value, &sz)) SetBorderRound(sz);
  } else if (EqualsNoCase(name, "bkimage")) {
    SetBkImage(value);
  } else if (EqualsNoCase(name, "foreimage")) {
    SetForeImage(value);
  } else if (EqualsNoCase(name, "style")) {
    ApplyStyle(value);
  }
}

void CControlUI::ApplyAttributeList(const char* plist) {
  const std::string_view list = plist ? plist : "";
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (list[i] == ' ' || list[i] == '\t' || list[i] == '\n' || list[i] == '\r')) ++i;
    const size_t eq = list.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name(list.substr(i, eq - i));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    size_t v = eq + 1;
    while (v < list.size() && list[v] == ' ') ++v;
    // The value must be in double quotes. Pairs before a malformed one are already applied; for
    // example, a="1" b=2 sets a and stops at b.
    if (v >= list.size() || list[v] != '"') break;  // a malformed list stops here
    const size_t close = list.find('"', v + 1);
    if (close == std::string_view::npos) break;
    const std::string value(list.substr(v + 1, close - v - 1));
    SetAttribute(name.c_str(), value.c_str());
    i = close + 1;
  }
}

CControlUI* CControlUI::ApplyStyle(const char* styleName) {
  // Without a manager or a name, no style can be found and nothing changes; this is returned for
  // chaining.
  if (m_pManager && styleName && *styleName) {
    if (const char* list = m_pManager->GetStyle(styleName)) ApplyAttributeList(list);
  }
  return this;
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC proc, void* data, unsigned flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  // For a hit test, data must point to a POINT; the filters are checked in order and the first
  // failing one excludes the control.
  if ((flags & UIFIND_HITTEST) && (!IsMouseEnabled() || !PtInRect(m_rcItem, *static_cast<POINT*>(data)))) {
    return nullptr;
  }
  // The update test keeps only controls that still wait for a layout.
  if ((flags & UIFIND_UPDATETEST) && !m_bUpdateNeeded) return nullptr;
  return proc(this, data);
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      // The cursor event stops here and is not passed to the parent.
      return;
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      SendNotify(DUI_MSGTYPE_TIMER, event.wParam, event.lParam);
      return;
    case UIEVENT_CONTEXTMENU:
      // With the menu turned off, the context-menu event falls through and goes to the parent.
      if (m_bMenuUsed) {
        SendNotify(DUI_MSGTYPE_MENU, event.wParam, event.lParam);
        return;
      }
      break;
    default:
      break;
  }
  // What a control does not handle goes to its parent (wheel over a label scrolls the list).
  if (m_pParent) m_pParent->DoEvent(event);
}

bool CControlUI::DoPaint(cairo_t* cr, const RECT& rcPaint, CControlUI* stopControl) {
  (void)stopControl;
  // m_rcPaint becomes the overlap with the request. No overlap skips painting but still returns
  // true so siblings are painted.
  if (!IntersectRect(&m_rcPaint, rcPaint, m_rcItem)) return true;
  // The backdrop is taken before the control draws anything, so it holds only what lies under it.
  if (m_bKeepsBackdrop && !m_bPaintingOverBackdrop) KeepBackdrop(cr);
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintForeColor(cr);
  PaintForeImage(cr);
  PaintText(cr);
  PaintBorder(cr);
  return true;
}

void CControlUI::PaintBkColor(cairo_t* cr) { CRenderEngine::DrawColor(cr, m_rcItem, m_dwBackColor, GetBorderRound()); }

void CControlUI::PaintBkImage(cairo_t* cr) {
  if (!m_sBkImage.IsEmpty()) DrawImage(cr, m_sBkImage);
}

void CControlUI::PaintStatusImage(cairo_t* cr) { (void)cr; }
void CControlUI::PaintText(cairo_t* cr) { (void)cr; }

void CControlUI::PaintForeImage(cairo_t* cr) {
  if (!m_sForeImage.IsEmpty()) DrawImage(cr, m_sForeImage);
}

void CControlUI::PaintBorder(cairo_t* cr) {
  const RECT widths = ScaleRect(m_rcBorderSize);
  // The focus border takes priority over the normal one and is uniform, using the left width with
  // a minimum of 1. For example, bordersize 0 still gives a 1-pixel focus frame.
  if (m_bFocused && m_dwFocusBorderColor != 0) {
    const int w = std::max(1, widths.left);
    CRenderEngine::DrawBorder(cr, m_rcItem, RECT{w, w, w, w}, m_dwFocusBorderColor, GetBorderRound());
    return;
  }
  if (m_dwBorderColor == 0) return;
  // A border colour without any positive width draws nothing.
  if (widths.left <= 0 && widths.top <= 0 && widths.right <= 0 && widths.bottom <= 0) return;
  CRenderEngine::DrawBorder(cr, m_rcItem, widths, m_dwBorderColor, GetBorderRound());
}

bool CControlUI::DrawImage(cairo_t* cr, const char* description, const char* modify, const TDrawExtra& extra) {
  if (!description || !*description) return false;
  std::string full = description;
  // A bare file name is wrapped as a description; for example, "a.png" becomes "file='a.png'".
  if (full.find('=') == std::string::npos) full = "file='" + full + "'";
  // The modifier is appended after the description, so its keys are parsed later than those of the
  // description.
  if (modify && *modify) full += std::string(" ") + modify;
  const TDrawInfo info = ParseImageDescription(full);
  const TImageInfo* image = CPaintManagerUI::GetImageEx(info.file.c_str(), info.mask, info.hasMask);
  if (!image) return false;
  RECT paint = m_rcPaint;
  // Before any DoPaint, m_rcPaint is empty, and the whole control is used as the paint area.
  if (paint.IsEmpty()) paint = m_rcItem;
  return CRenderEngine::DrawImage(cr, *image, m_rcItem, paint, info, m_pManager ? m_pManager->GetScale() : 1.0, extra);
}

void CControlUI::SendNotify(const char* type, WParam wParam, LParam lParam, bool async) {
  // Without a manager no notification is sent.
  if (m_pManager) m_pManager->SendNotify(this, type, wParam, lParam, async);
}

}  // namespace vantor::ui
