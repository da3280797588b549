// The ruler's drags: a drag's pixels become mils snapped to the ruler's ticks and go
// to the ruler's macro functions (or, for frames, row heights and top and bottom
// margins, straight to the document), each drag one undo step. The natives behind
// the macro numbers run the editing built-ins on the instance that called them.
#include "wprulrx.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>

#include "dsmain.h"
#include "fmlookup.h"
#include "kvhostsvc.h"
#include "kvregistry.h"
#include "kvruler.h"
#include "kvsched.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "wpbead.h"
#include "wpframe.h"
#include "wpmain.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpfield.h"
#include "wpput.h"
#include "wpruler.h"
#include "wptable.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// The ruler's macro numbers and the names they are bound to, with the editing
// built-in each native runs; the move's built-in takes the old position first, the
// macro function the new one. The frame width's name is the module's own built-in
// (code 2380), which the registry already has.
constexpr WpRulerRole kRoles[] = {
    {480, "WP_SET_TABLE_ROWS_INDENT@", 2358, false},   {481, "WP_SET_TABLE_CELLS_WIDTH@", 2359, false},
    {482, "WP_SET_PARA_FIRST_INDENT@", 2360, false},   {483, "WP_SET_PARA_LEFT_INDENT@", 2361, false},
    {484, "WP_SET_PARA_RIGHT_INDENT@", 2362, false},   {485, "WP_SET_SECTION_GUTTER@", 2363, false},
    {486, "WP_SET_SECTION_LEFT_MARGIN@", 2364, false}, {487, "WP_SET_SECTION_RIGHT_MARGIN@", 2365, false},
    {488, "WP_INSERT_TABSTOP@", 2366, false},          {489, "WP_MOVE_TABSTOP@", 2367, true},
    {490, "WP_DELETE_TABSTOP@", 2368, false},          {494, "WP_SET_FRAME_WIDTH@", 0, false},
};
constexpr int kRoleCount = int(sizeof kRoles / sizeof kRoles[0]);

WPX* gCalling = nullptr;  // the instance a ruler drag calls its macro functions for

// One tick is 62.5 mils, a sixteenth of an inch, unless the ruler is metric. Snapping in
// FindMilposTick and Find16thPix both use it, so a guide and the value it stands for fall on the
// same grid.
double tickOf(WPX* wp) { return WpRulerOf(wp).metric ? WP_RULER_METRIC_TICK : 62.5; }

int scrollOf(WPX* wp) { return wp->display ? wp->display->viewLeft : 0; }

// The drag's instance becomes the running task's while the callback runs.
class InTask {
 public:
  // The old task is read before the switch. An instance without a task of its own (task 0 or less)
  // leaves the running task as it is.
  explicit InTask(WPX* wp) : saved_(THIMpid()) {
    if (wp->task > 0) VfyContext(wp->task);
  }
  ~InTask() { VfyContext(saved_); }
  InTask(const InTask&) = delete;
  InTask& operator=(const InTask&) = delete;

 private:
  int saved_;
};

// Only sets a flag for the loop; nothing is drawn during the callback itself.
void selectionRedraw(WPX* wp) { WpAppOf(wp).loop.cursorRedraw = true; }

// After a drag changed the document the next refresh sends the ruler's portion again,
// whether or not the cursor's paragraph changed.
void afterDrag(WPX* wp) {
  WpRulerOf(wp).pendingPortion = true;
  selectionRedraw(wp);
}

// The caller owns the array; here it goes straight to doKelMacro, which frees it.
KelData ints(std::initializer_list<int> values) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int v : values) a = KvAddIntToArray(a, i++, v);
  return a;
}

// A value the widget or client did not send reads as 0, so the callbacks can read fixed positions
// without checking the count first.
int value(const int* values, int count, int i) { return i < count ? values[i] : 0; }

}  // namespace

namespace {

// Looks for the document start bead among beads 1 to 7 only, and answers false when none of them
// is one.
bool facingPages(WPX* wp) {
  for (int b = 1; b < wp->numBeads && b < 8; ++b)
    if (WpClassOf(wp, b) == ED_DOCUMENT_START) return WpBead<EdDocumentStartBead>(wp, b)->facingPages != 0;
  return false;
}

// Null when the start of the selection has no laid-out line; getRulerMarginData then takes the
// page size from the section bead.
FmPage* cursorPage(WPX* wp) {
  const FmLine* line = FmQuickLineFromLocation(wp, WpRulerSelection(wp).start);
  return line && line->urect && line->urect->rect ? line->urect->rect->page : nullptr;
}

}  // namespace

// The selection may have been made backwards, so the ends are put in order: a start of bead 9 and
// an end of bead 4 come back as 4 to 9. Within one bead the offset decides.
WpRange WpRulerSelection(WPX* wp) {
  WpRange r{wp->selStart, wp->selEnd};
  if (r.end.bead < r.start.bead || (r.end.bead == r.start.bead && r.end.offset < r.start.offset))
    std::swap(r.start, r.end);
  return r;
}

WpRuler& WpRulerOf(WPX* wp) {
  WpAppState& a = WpAppOf(wp);
  if (!a.ruler) a.ruler = std::make_shared<WpRuler>();
  return *a.ruler;
}

void WpRulerInitialize(WPX* wp) {
  WpRuler& r = WpRulerOf(wp);
  // The widgets belong to the frame and must survive the reset. The flags do not, so
  // WpRulerSetCallbacks installs the callbacks again afterwards. Assigning into the same object
  // keeps references from WpRulerOf valid.
  GtkWidget* h = r.hRuler;
  GtkWidget* v = r.vRuler;
  r = WpRuler{};
  r.hRuler = h;
  r.vRuler = v;
  WpJavaRulerEventHook = WpRulerRemoteDrag;
}

// Values come from the laid-out page first and are then overridden by the section bead, whose
// margins, columns and gap win. With neither, everything is 0 except a column count of 1.
void getRulerMarginData(WPX* wp, WpRulerMargins* out) {
  *out = {};
  const FmPage* page = cursorPage(wp);
  out->columns = 1;
  if (page) {
    out->left = page->leftMargin;
    out->right = page->rightMargin;
    out->top = page->topMargin;
    out->bottom = page->bottomMargin;
    out->pageWidth = page->pageWidth;
    out->pageHeight = page->pageHeight;
    out->binding = page->bindingMargin;
    out->pageY = page->y;
    // With facing pages, even page numbers are left-hand pages. WpRulerSectionMarginsCB relies on
    // this to choose the margin and the side of the binding.
    out->leftHandPage = facingPages(wp) && page->pageNum % 2 == 0;
  }
  if (const int s = EdGetSectionOfBead(wp, WpRulerSelection(wp).start.bead)) {
    const auto* sb = WpBead<EdSectionBead>(wp, s);
    out->left = sb->leftMargin;
    out->right = sb->rightMargin;
    out->top = sb->topMargin;
    out->bottom = sb->bottomMargin;
    out->columns = std::max(1, sb->columns);
    out->gap = sb->gutterWidth;
    // The section's page size and binding only stand in when no page is laid out; pageY and
    // leftHandPage then stay 0 and false.
    if (!page) {
      out->pageWidth = sb->pageWidth;
      out->pageHeight = sb->pageHeight;
      out->binding = sb->bindingMargin;
    }
  }
}

int32_t WpRulerMilsX(WPX* wp, int pixels) { return DsPixToMilsX(wp, pixels); }

// For pixels from 0 up this rounds a fraction up: at 300/4000, 10 pixels are 133.3 mils and give
// 134. Without a display the same 300/4000 scale is assumed.
int32_t WpRulerMilsY(WPX* wp, int pixels) {
  const DsDisplay* d = wp->display;
  const double num = d ? d->yScaleNum : 300, den = d ? d->yScaleDen : 4000;
  return int32_t((pixels * den + num - 1) / num);
}

// Snaps to the nearest tick, then drops the fraction: with 62.5 mil ticks, 100 is 1.6 ticks,
// rounds to 2 and gives 125, while 190 rounds to 3 ticks, 187.5, and gives 187.
int32_t FindMilposTick(WPX* wp, int32_t mils) {
  if (mils == 0) return 0;
  const double tick = tickOf(wp);
  return int32_t(std::trunc(std::round(mils / tick) * tick));
}

// Same rounding as FindMilposTick, but the caller chooses the unit, no instance is needed, and the
// metric tick is the exact constant.
int32_t RoundoffMils(int32_t mils, bool metric) {
  const double tick = metric ? WP_RULER_METRIC_TICK_EXACT : 62.5;
  return int32_t(std::trunc(std::round(mils / tick) * tick));
}

// Snaps in document pixels, so the scroll is added before rounding and taken off after. At
// 300/4000 a tick is 4.6875 pixels: x 10 with scroll 100 is 110, nearest tick 23, pixel 108,
// result 8.
int Find16thPix(WPX* wp, int x) {
  const DsDisplay* d = wp->display;
  const double num = d ? d->xScaleNum : 300, den = d ? d->xScaleDen : 4000;
  const double step = tickOf(wp) * num / den;
  if (step <= 0) return x;
  const int scroll = scrollOf(wp);
  const double k = std::floor((x + scroll) / step + 0.5);
  // A tick left of the document or beyond its width is not used; x comes back unsnapped. A
  // docWidth of 0 sets no right limit.
  if (k < 0 || (wp->docWidth > 0 && k * tickOf(wp) > wp->docWidth)) return x;
  return int(std::lround(k * step)) - scroll;
}

const WpRulerRole* WpRulerRoles(int* count) {
  *count = kRoleCount;
  return kRoles;
}

// The natives ask here which instance to edit. The one set by doKelMacro comes first; outside such
// a call the running task's instance is used. The magic number is checked in both cases, and null
// means there is none.
WPX* WpRulerCallingInstance() {
  if (gCalling && gCalling->magic == WPX_MAGIC) return gCalling;
  auto* wp = static_cast<WPX*>(KvGetTaskWPXData(THIMpid()));
  return wp && wp->magic == WPX_MAGIC ? wp : nullptr;
}

const char* WpRulerMacroName(int number) {
  for (const WpRulerRole& r : kRoles)
    if (r.number == number) return r.name;
  return nullptr;
}

// Takes over args and frees them on each path, so callers must not use the array afterwards. An
// unknown number makes no call, yet still counts, rings the bell and returns KEL_NO_SUCH_FUNCTION.
int doKelMacro(WPX* wp, int number, KelData args) {
  const char* name = WpRulerMacroName(number);
  // The previous instance is put back after the call, so a macro that leads to another doKelMacro
  // does not lose the outer one.
  WPX* outer = gCalling;
  gCalling = wp;
  ++WpRulerOf(wp).macroCalls;
  const int status = name ? KelCallByNameKelArgArray(name, nullptr, args) : KEL_NO_SUCH_FUNCTION;
  gCalling = outer;
  KvFreeData(args);
  // A drag the document refuses (view only, a bad value) changes nothing but the bell.
  if (status) WpRingTheBell(wp);
  return status;
}

// ---------------------------------------------------------------------------
// The horizontal ruler's callbacks.

void WpRulerIndentsCB(GtkWidget*, int action, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  WpRuler& r = WpRulerOf(wp);
  // The nesting shift comes off before snapping, so the indent itself lands on a tick: 1030 mils
  // from the text's left with a shift of 500 leaves 530, which snaps to 500.
  auto fromLeft = [&](int p) { return FindMilposTick(wp, WpRulerMilsX(wp, p - r.textLeft) - r.nestShift); };
  switch (action) {
    case 0:
      doKelMacro(wp, 482, ints({fromLeft(value(v, n, 0))}));
      break;
    case 1:
      // Dragging the left indent also carries the first-line indent, as two macro calls; the undo
      // pair makes them one step.
      WpUndoStart(wp, XLT("Indents"));
      doKelMacro(wp, 483, ints({fromLeft(value(v, n, 0))}));
      doKelMacro(wp, 482, ints({fromLeft(value(v, n, 1))}));
      WpUndoEnd(wp, XLT("Indents"));
      break;
    case 2:
      // The right indent is measured leftwards from the text's right edge, so it grows as the
      // marker moves left.
      doKelMacro(wp, 484, ints({FindMilposTick(wp, WpRulerMilsX(wp, r.textRight - value(v, n, 0)))}));
      break;
    default: break;
  }
  afterDrag(wp);
}

void WpRulerTabCB(GtkWidget*, int action, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  const WpRuler& r = WpRulerOf(wp);
  const int kind = value(v, n, 0);
  const int32_t at = FindMilposTick(wp, WpRulerMilsX(wp, value(v, n, 1) - r.textLeft) - r.nestShift);
  const int32_t to = WpRulerMilsX(wp, value(v, n, 2) - r.textLeft) - r.nestShift;
  switch (action) {
    case 0: {
      // A one-character string for the macro's third argument, with a point when the instance has
      // no decimal character set.
      const char decimal[2] = {wp->decimalChar ? wp->decimalChar : '.', 0};
      KelData args = ints({at, kind});
      args = KvAddStrToArray(args, 2, decimal);
      args = KvAddStrToArray(args, 3, "");
      // A new tab is inserted where the drag began and then moved to where it ended. If the insert
      // is refused there is no tab to move, so the second call is skipped.
      if (doKelMacro(wp, 488, args) == 0 && to != at) doKelMacro(wp, 489, ints({to, at}));
      break;
    }
    case 1:
      doKelMacro(wp, 489, ints({to, at}));
      break;
    case 2:
      doKelMacro(wp, 490, ints({at}));
      break;
    default: break;
  }
  afterDrag(wp);
}

void WpRulerSectionMarginsCB(GtkWidget*, int action, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  WpRulerMargins m;
  getRulerMarginData(wp, &m);
  const int p = value(v, n, 0), scroll = scrollOf(wp);
  switch (action) {
    case 0: {
      // The left edge of a left-hand page is the section's right margin, hence macro 487 there.
      // The binding lies on the other side of that page, so it is deducted only on right-hand
      // pages: an edge at 1500 mils with a binding of 500 gives a left margin of 1000.
      int32_t margin = FindMilposTick(wp, WpRulerMilsX(wp, p + scroll));
      if (!m.leftHandPage) margin -= m.binding;
      doKelMacro(wp, m.leftHandPage ? 487 : 486, ints({margin}));
      break;
    }
    case 1: {
      // Mirror of the left edge, measured from the page's right side. On a left-hand page the
      // binding is here: a page 8500 wide with the edge at 7500 gives 1000, less a binding of 500,
      // so 500 goes to macro 486.
      int32_t margin = FindMilposTick(wp, m.pageWidth - WpRulerMilsX(wp, p + scroll));
      if (m.leftHandPage) margin -= m.binding;
      doKelMacro(wp, m.leftHandPage ? 486 : 487, ints({margin}));
      break;
    }
    case 2:
      // The gutter is a width, not a position, so the scroll is not added.
      doKelMacro(wp, 485, ints({FindMilposTick(wp, WpRulerMilsX(wp, p))}));
      break;
    default: break;
  }
  afterDrag(wp);
}

void WpRulerFrameMarginsCB(GtkWidget*, int action, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  const int left = value(v, n, 0), right = value(v, n, 1), scroll = scrollOf(wp);
  if (action == 0) {
    // The width is taken from the unsnapped left edge, so the rounding of the left does not leak
    // into it. Edges at 1030 and 3040 give x 1000 and width 2010, snapped to 2000; from the
    // snapped left it would be 2040 and become 2062.
    const int32_t rawLeft = WpRulerMilsX(wp, left + scroll);
    const int32_t x = FindMilposTick(wp, rawLeft);
    const int32_t width = FindMilposTick(wp, WpRulerMilsX(wp, right + scroll) - rawLeft);
    WpUndoStart(wp, XLT("Set Frame Left"));
    WpSetFrameWidth(wp, width);
    WpSetFrameX(wp, 0, 0, x);
    WpUndoEnd(wp, XLT("Set Frame Left"));
  } else if (action == 1) {
    doKelMacro(wp, 494, ints({FindMilposTick(wp, WpRulerMilsX(wp, right - left))}));
  }
  afterDrag(wp);
}

void WpRulerTableMarginsCB(GtkWidget*, int action, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  // A column or row the row shown does not have (a remote client may send any) is
  // left alone.
  const int index = value(v, n, 0);
  // For action 0 the first value is an indent in pixels; for 1 and 2 it is a column or row counted
  // from 0. The upper limit for rows is checked in WpRulerSetRowHeight.
  const WpRuler& r = WpRulerOf(wp);
  if (action == 0)
    doKelMacro(wp, 480, ints({FindMilposTick(wp, WpRulerMilsX(wp, index))}));
  else if (action == 1 && index >= 0 && (r.cells.empty() || index < int(r.cells.size())))
    doKelMacro(wp, 481, ints({index, FindMilposTick(wp, WpRulerMilsX(wp, value(v, n, 1)))}));
  else if (action == 2 && index >= 0)
    WpRulerSetRowHeight(wp, index, FindMilposTick(wp, WpRulerMilsY(wp, value(v, n, 1))));
  WpRulerOf(wp).pendingPortion = true;
}

// ---------------------------------------------------------------------------
// Guide lines: drawn in exclusive-or, so drawing the same line again restores the
// pixels under it.

namespace {

void guideLine(WPX* wp, bool vertical, int at, int length) {
  DsDisplay* d = wp->display;
  if (!d || !d->xWindow || !d->xorDashGC || length <= 0) return;
  if (vertical)
    gdk_draw_line(d->xWindow, d->xorDashGC, at, 0, at, length - 1);
  else
    gdk_draw_line(d->xWindow, d->xorDashGC, 0, at, length - 1, at);
}

// The display's stored size is used only when the work window reports 0 for both sides. The cap
// limits the length of the guide.
int workExtent(WPX* wp, bool height) {
  int w = 0, h = 0;
  getSizeFromWPWorkWindow(wp, &w, &h);
  if (!w && !h && wp->display) {
    w = wp->display->winWidth;
    h = wp->display->winHeight;
  }
  return std::min(height ? h : w, WP_RULER_GUIDE_MAX);
}

}  // namespace

void WpRulerHMotionCB_removeVerticalGuideLine(WPX* wp) {
  WpRulerGuide& g = WpRulerOf(wp).vGuide;
  if (!g.drawn) return;
  // Uses the stored position and length, not the present window size, since only the identical
  // line cancels the one on screen.
  guideLine(wp, true, g.position, g.length);
  g.drawn = false;
}

// Any earlier guide must be removed first: its position is overwritten here, and without it the
// old line could not be erased.
void WpRulerHMotionCB_drawVerticalGuideLine(WPX* wp, int x) {
  WpRulerGuide& g = WpRulerOf(wp).vGuide;
  const int length = workExtent(wp, true);
  if (length <= 0) return;
  guideLine(wp, true, x, length);
  g = {true, x, length};
}

void WpRulerVMotionCB_removeHorizontalGuideLine(WPX* wp) {
  WpRulerGuide& g = WpRulerOf(wp).hGuide;
  if (!g.drawn) return;
  guideLine(wp, false, g.position, g.length);
  g.drawn = false;
}

void WpRulerVMotionCB_drawHorizontalGuideLine(WPX* wp, int y) {
  WpRulerGuide& g = WpRulerOf(wp).hGuide;
  const int length = workExtent(wp, false);
  if (length <= 0) return;
  guideLine(wp, false, y, length);
  g = {true, y, length};
}

void WpRulerHMotionCB(GtkWidget*, int, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  // Erases before drawing, on each motion. States 3 and 4 put up a new line; any other state just
  // leaves the old one erased.
  WpRulerHMotionCB_removeVerticalGuideLine(wp);
  const int state = value(v, n, 0);
  if (state == 3 || state == 4) WpRulerHMotionCB_drawVerticalGuideLine(wp, value(v, n, 1));
  selectionRedraw(wp);
}

void WpRulerVMotionCB(GtkWidget*, int, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  WpRulerVMotionCB_removeHorizontalGuideLine(wp);
  const int state = value(v, n, 0);
  if (state == 3 || state == 4) WpRulerVMotionCB_drawHorizontalGuideLine(wp, value(v, n, 1));
  selectionRedraw(wp);
}

// ---------------------------------------------------------------------------
// The vertical ruler.

void WPVRulerMarginsCB(GtkWidget*, int, const int* v, int n, void* wpx) {
  auto* wp = static_cast<WPX*>(wpx);
  if (!wp) return;
  InTask in(wp);
  const int which = value(v, n, 0);
  // The second value is a distance moved, not a position, and downwards is positive: a move of 125
  // mils turns a top margin of 1000 into 1125, or a bottom margin of 1000 into 875.
  const int32_t moved = WpRulerMilsY(wp, value(v, n, 1));
  WpRange sel{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, sel.end, sel.start)) std::swap(sel.start, sel.end);
  // Each section is changed once: the walk goes on after the section's own bead,
  // which follows the section's text.
  WpUndoStart(wp, XLT("Formatting"));
  // With section beads at 20 and 45 and a selection from 5 to 30, bead 5 leads to section 20, the
  // next visible bead leads to section 45, and the walk ends past 30. Sections touched only in
  // part are changed whole.
  for (int b = sel.start.bead; b > 0 && b <= sel.end.bead;) {
    const int s = EdGetSectionOfBead(wp, b);
    if (!s) break;
    auto* copy = static_cast<EdSectionBead*>(edCopyBead(wp, wp->beads[s]));
    if (which == 0)
      copy->topMargin = FindMilposTick(wp, moved + copy->topMargin);
    else
      copy->bottomMargin = FindMilposTick(wp, copy->bottomMargin - moved);
    edReplaceBead(wp, s, copy);
    const int next = WpNextVisibleBead(wp, s);
    // The walk must move forward; without this a next bead at or before the section bead would
    // repeat the same section for ever.
    if (next <= s) break;
    b = next;
  }
  WpUndoEnd(wp, XLT("Formatting"));
  if (KvInTask()) KvAllowReschedule(wp->task);
  afterDrag(wp);
}

void WpVRulerTableMarginsCB(GtkWidget* w, int action, const int* v, int n, void* wpx) {
  WpRulerTableMarginsCB(w, action, v, n, wpx);
}

void WpRulerSetRowHeight(WPX* wp, int row, int32_t height) {
  const WpRuler& r = WpRulerOf(wp);
  if (!r.rowFirst || row < 0) return;
  // The rows counted are those laid out from the first cell of the shown row's rect.
  int first = r.rowFirst;
  // The rect may also hold cells of other tables, so the first cell whose row is in the shown
  // row's table is taken. Without a layout, counting starts at the shown row.
  if (const FmURect* u = FmQuickURectFromLocation(wp, WpLoc{r.rowFirst, 0}); u && u->rect) {
    const FmRect* rect = u->rect;
    for (int i = 0; i < rect->numURects; ++i) {
      const FmURect& c = rect->urects[i];
      if (!FmURectIsCell(&c) || !c.start.bead) continue;
      const int rowOf = WpRowOfBead(wp, c.start.bead);
      if (rowOf && WpBeadsInSameTable(wp, rowOf, r.rowFirst)) {
        first = rowOf;
        break;
      }
    }
  }
  int target = first;
  const int limit = std::max<int>(int(r.rowHeights.size()), 1);
  // Steps are limited to the rows whose heights are known. With 3 heights, row 2 is reached in two
  // steps, while row 3 sets target to 0 and nothing changes. With no heights only row 0 can be
  // set.
  for (int k = 0; k < row && target; ++k) target = k + 1 < limit ? WpFindNextRowInTable(wp, target) : 0;
  if (!target || WpClassOf(wp, target) != ED_ROW_START) return;
  WpUndoStart(wp, XLT("Row Height"));
  // The change is made on a copy that then replaces the bead, between the undo start and end,
  // rather than in the bead itself.
  auto* copy = static_cast<EdRowStartBead*>(edCopyBead(wp, wp->beads[target]));
  copy->heightMode = 2;  // at least that high, growing with the contents
  copy->height = height;
  edReplaceBead(wp, target, copy);
  WpUndoEnd(wp, XLT("Row Height"));
}

void WpRulerSetCallbacks(WPX* wp) {
  WpRuler& r = WpRulerOf(wp);
  // Installed once there is a widget to install them on: a frame may give its
  // rulers after the first refresh.
  if ((r.flags & 1) || (!r.hRuler && !r.vRuler)) return;
  r.flags |= 1;
  if (GtkWidget* h = r.hRuler) {
    // The instance passed as data is what each callback casts back from its last parameter.
    gtk_appruler_set_callback(h, KV_RULER_TABS, WpRulerTabCB, wp);
    gtk_appruler_set_callback(h, KV_RULER_INDENTS, WpRulerIndentsCB, wp);
    gtk_appruler_set_callback(h, KV_RULER_SECTION, WpRulerSectionMarginsCB, wp);
    gtk_appruler_set_callback(h, KV_RULER_FRAME, WpRulerFrameMarginsCB, wp);
    gtk_appruler_set_callback(h, KV_RULER_TABLE, WpRulerTableMarginsCB, wp);
    gtk_appruler_set_callback(h, KV_RULER_MOTION, WpRulerHMotionCB, wp);
  }
  if (GtkWidget* v = r.vRuler) {
    gtk_appruler_set_callback(v, KV_RULER_VMARGINS, WPVRulerMarginsCB, wp);
    gtk_appruler_set_callback(v, KV_RULER_VTABLE, WpVRulerTableMarginsCB, wp);
    gtk_appruler_set_callback(v, KV_RULER_VMOTION, WpRulerVMotionCB, wp);
  }
}

// ---------------------------------------------------------------------------
// The remote client's drags: [kind, [subkind, values...]], only kind 1.

void WpRulerRemoteDrag(WPX* wp, KelData event) {
  // Events of another shape or kind are dropped silently, without the bell.
  if (!wp || !KvIsArray(event) || KvArraySize(event) < 2 || KvIntFromArray(event, 0) != 1) return;
  KelData body = KvArrayElement(event, 1);
  if (!KvIsArray(body) || KvArraySize(body) < 1) return;
  const int sub = KvIntFromArray(body, 0);
  // Zero-filled, so values missing from a short message read as 0; more than five are ignored. For
  // example [1, [3, 1, 2, 40]] asks for subkind 3, action 1: column 2 dragged to a width of 40
  // pixels.
  int v[5] = {};
  const int n = std::min(KvArraySize(body) - 1, 5);
  for (int i = 0; i < n; ++i) v[i] = KvIntFromArray(body, i + 1);
  const int action = v[0];
  switch (sub) {
    case 0: {
      const int values[] = {v[1], v[2]};
      WpRulerIndentsCB(nullptr, action, values, 2, wp);
      break;
    }
    case 1: {
      const int values[] = {v[1]};
      WpRulerSectionMarginsCB(nullptr, action, values, 1, wp);
      break;
    }
    case 2: {
      const int values[] = {v[1], v[2], v[3]};
      WpRulerFrameMarginsCB(nullptr, action, values, 3, wp);
      break;
    }
    case 3: {
      const int values[] = {v[1], v[2]};
      WpRulerTableMarginsCB(nullptr, action, values, 2, wp);
      break;
    }
    case 4: {
      const int values[] = {v[1], v[2], v[3]};
      WpRulerTabCB(nullptr, action, values, 3, wp);
      break;
    }
    case 5: {
      // This subkind has no action: its first value already says which margin, 0 for the top, and
      // the second how far it moved.
      const int values[] = {v[0], v[1]};
      WPVRulerMarginsCB(nullptr, 0, values, 2, wp);
      break;
    }
    default: break;
  }
}

