// The ruler's refresh: after the cursor or the document changed, the ruler widgets
// get the scale, the section's margins, the paragraph's indents and tabs, the table
// row's edges and the frame's edges of the place the cursor is at. Nothing is
// recomputed while nothing relevant changed; a refresh that finds the cursor's line
// not laid out yet is remembered and done on a later idle pass.
#include "wpruler.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dscursor.h"
#include "dsmain.h"
#include "fmlookup.h"
#include "kvhostsvc.h"
#include "kvjava.h"
#include "kvtasks.h"
#include "kvappframe.h"
#include "kvruler.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpfield.h"
#include "wpkel2.h"
#include "wpframe.h"
#include "wpmain.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wprulrx.h"
#include "wpstatus.h"
#include "wptable.h"
#include "xlt.h"

namespace {

bool sameLoc(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }


// Ruler pixels of a document x in mils.
int rulerX(WPX* wp, int32_t mils) { return DsMilsToPixX(wp, mils) - (wp->display ? wp->display->viewLeft : 0); }

// Looks for the document start bead among beads 1 to 7 only, so the search stays short on a long
// document. A document without one there gets a step of 0, which leaves indents and tabs unshifted
// whatever the paragraph's level.
int32_t nestingStep(WPX* wp) {
  for (int b = 1; b < wp->numBeads && b < 8; ++b)
    if (WpClassOf(wp, b) == ED_DOCUMENT_START) return WpBead<EdDocumentStartBead>(wp, b)->levelIndent;
  return 0;
}



// A remote client is sent the ruler's values through WpJavaRulerNotifier; the widget calls run as
// well wherever a widget exists.
bool remote(WPX* wp) { return wp->remoteClient; }

// The frame's ruler widgets become the instance's; new widgets get the callbacks
// at the next refresh.
void takeFrameRuler(WPX* wp, int kind, GtkWidget* ruler) {
  WpRuler& r = WpRulerOf(wp);
  (kind == KV_WIDGET_HRULER ? r.hRuler : r.vRuler) = ruler;
  // Bit 0 marks the callbacks as set. Clearing it makes the next RWChanged call
  // WpRulerSetCallbacks for the new widget.
  r.flags &= uint8_t(~1u);
  // Without this, RWChanged could find the view, selection and change count as before and return
  // early, leaving the new widget empty.
  r.shown = false;
  // The horizontal ruler echoes the cursor's x while it is there.
  if (kind == KV_WIDGET_HRULER)
    if (DsDisplay* d = DsStateOf(wp)) d->echoCursorOn = ruler != nullptr;
}

// Assigns the three hooks during static initialization, through the comma operator; the constant
// itself only carries the initializer.
const bool kFramed = (WpRulerInitializeHook = WpRulerInitialize, WpFrameRulerHook = takeFrameRuler,
                      DsEchoCursorHook = WpDrawEchoCursor, true);

// A paragraph bead replaced by an edit keeps its index but not its number.
uint32_t paraNumber(WPX* wp, int para) { return para > 0 && para < wp->numBeads ? wp->beads[para]->beadNum : 0; }

// Packs the values from index 0 up and puts the tail, when given, right after the last one. The
// array is reassigned after each call because the helpers return the array to go on with.
void notify(WPX* wp, std::initializer_list<int> values, KelData tail = KV_NULL) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (int v : values) a = KvAddIntToArray(a, i++, v);
  if (tail) a = KvWriteArray(a, i, tail);
  WpJavaRulerNotifier(wp, 1, a);
}

// The place of the work area on the horizontal ruler and on the vertical one.
void alignRulers(WPX* wp, WpRuler& r) {
  const DsDisplay* d = wp->display;
  if (!d || !d->workWidget) return;
  int x = 0, y = 0;
  // The translation fails when the two widgets share no toplevel, and the ruler then keeps its
  // previous origin. The horizontal ruler takes only x and the vertical one only y.
  if (r.hRuler && GTK_WIDGET_REALIZED(r.hRuler) && GTK_WIDGET_REALIZED(d->workWidget) &&
      gtk_widget_translate_coordinates(d->workWidget, r.hRuler, 0, 0, &x, &y))
    gtk_appruler_set_origin(r.hRuler, x);
  if (r.vRuler && GTK_WIDGET_REALIZED(r.vRuler) && GTK_WIDGET_REALIZED(d->workWidget) &&
      gtk_widget_translate_coordinates(d->workWidget, r.vRuler, 0, 0, &x, &y))
    gtk_appruler_set_origin(r.vRuler, y);
}

}  // namespace


void WpRulerHeight() { KvExitWithData(1, KvAddStrToArray(KvMakeArray(0), 0, "WpRulerHeight called")); }

void DsUpdateRuler(WPX* wp, int force) {
  RWChanged(wp, force);
  // The status line follows the same refresh.
  if (wp->display && wp->display->ownDisplay && !wp->display->batch) WpRefreshStatusLine(wp);
}

// Works in stages: wait for layout, leave early if nothing changed, read the attributes at the
// selection's start, then choose between a full redraw and the paragraph's portion alone. Values
// kept in WpRuler serve both as the drawing input and as the memory for the next comparison, so
// each must be compared before it is overwritten.
void RWChanged(WPX* wp, int force) {
  DsDisplay* d = wp->display;
  if (!d || d->batch || (!d->ownDisplay && !remote(wp))) return;
  WpRuler& r = WpRulerOf(wp);
  const WpRange sel = WpRulerSelection(wp);
  const FmLine* line = FmQuickLineFromLocation(wp, sel.start);
  if (!line || !line->urect || !line->urect->rect) {
    r.pending = true;
    // The force is accumulated over postponed calls: a forced request followed by an unforced one
    // must still end in a full redraw.
    r.pendingForce = r.pendingForce || force;
    return;
  }
  bool forced = force || r.pendingForce;
  r.pending = r.pendingForce = false;
  // Tested again after the call, since the bit may still be clear; the callbacks are then tried
  // again at the next refresh.
  if (!(r.flags & 1)) {
    // Widgets just taken from the frame are drawn whole.
    WpRulerSetCallbacks(wp);
    if (r.flags & 1) forced = true;
  }
  if (wp->stylesOnRulerDue) {
    wp->stylesOnRulerDue = false;
    std::fill(std::begin(r.styleStates), std::end(r.styleStates), -1);
  }
  const bool viewSame = r.scroll == d->viewLeft && r.vScroll == d->viewTop && r.zoom == d->zoom;
  const bool selSame = sameLoc(r.selection.start, sel.start) && sameLoc(r.selection.end, sel.end);
  if (!forced && r.shown && viewSame && selSame && r.changeCount == wp->changeCount && !wp->rulerChanged[0]) return;
  if (!viewSame || !r.shown) {
    forced = true;
    r.scroll = d->viewLeft;
    r.vScroll = d->viewTop;
    r.zoom = d->zoom;
  }
  if (!selSame) {
    forced = true;
    r.selection = sel;
  }
  // A new change count does not force a redraw by itself. It only gets past the early return, so
  // that typing within one paragraph costs the attribute lookups but redraws nothing unless the
  // row, text edges, frame or paragraph differ.
  r.changeCount = wp->changeCount;
  if (wp->rulerChanged[0]) {
    wp->rulerChanged[0] = false;
    forced = true;
  }
  r.shown = true;

  uint32_t flags = 0;
  WpTextAttrs attrs{};
  WpResolveSelectedTextAttrs(wp, &flags, &attrs);
  const char* face = flags & WP_TM_FACE ? attrs.face : nullptr;
  const int32_t size = flags & WP_TM_SIZE ? attrs.size : 0;

  const int para = WpFindSafeParaBeadOfPara(wp, sel.start.bead);
  // Stays zeroed when no paragraph is found, which gives indents of 0 and no frame.
  WpParaAttrs pa{};
  if (para) WpResolveParaAttrs(wp, &pa, para);
  // The shift moves the first and left indents here and the tabs in FixRulerPortion, but not the
  // right indent. At level 2 with a step of 250 mils, a left indent of 100 becomes 600.
  r.nestShift = (pa.paraFlags & WP_PF_INDENTTOLEVEL) ? pa.level * nestingStep(wp) : 0;
  r.firstIndent = pa.firstIndent + r.nestShift;
  r.leftIndent = pa.leftIndent + r.nestShift;
  r.rightIndent = pa.rightIndent;

  const FmURect* u = line->urect;
  const int row = WpBeadInRow(wp, sel.start.bead) ? WpRowOfBead(wp, sel.start.bead) : 0;
  const int rowLast = row ? WpLastCellOfRow(wp, row) : 0;
  int32_t leftMils = u->x + u->leftInset, rightMils = u->x + u->width - u->rightInset;
  // Inside a table row the text edges come from the enclosing rect and not from the cell's own
  // urect, so they stay the same as the cursor moves from cell to cell with equal insets.
  if (row) {
    leftMils = u->rect->x + u->leftInset;
    rightMils = u->rect->x + u->rect->width - u->rightInset;
  }
  const int textLeft = rulerX(wp, leftMils), textRight = rulerX(wp, rightMils);
  // Indents and tabs are placed relative to these edges, so a moved edge makes every drawn
  // position stale.
  if (row != r.rowFirst || rowLast != r.rowLast || textLeft != r.textLeft || textRight != r.textRight) forced = true;
  r.rowFirst = row;
  r.rowLast = rowLast;
  r.textLeft = textLeft;
  r.textRight = textRight;

  WpFrameAttrs fa{};
  const bool inFrame = para && WpResolveFrameAttrs(wp, &fa, para);
  if (inFrame) {
    const FmRect* rect = u->rect;
    if (FmRectKindOf(rect) != FM_FRAME_RECT) {
      r.pending = true;
      return;
    }
    r.frameLeft = rulerX(wp, rect->x);
    r.frameRight = rulerX(wp, rect->x + rect->width);
  }
  if (inFrame != r.inFrame) forced = true;
  r.inFrame = inFrame;

  if (forced) {
    // Must come before FixRulerPortion: it resets the remembered indent pixels, which makes the
    // portion send the indents again.
    DrawRule(wp);
    FixRulerPortion(wp, para);
  } else if (para != r.paraBead || paraNumber(wp, para) != r.paraBeadNum || r.pendingPortion) {
    FixRulerPortion(wp, para);
  }
  r.pendingPortion = false;
  r.paraBead = para;
  // The number is kept beside the index because an edit can put a new bead at the same index; the
  // index alone would miss it.
  r.paraBeadNum = paraNumber(wp, para);
  r.face = face;
  r.size = size;
}

void DrawRule(WPX* wp) {
  WpRuler& r = WpRulerOf(wp);
  const DsDisplay* d = wp->display;
  const char* metric = UPbyName(WP_METRIC_RULER_KEY);
  // A setting that is absent, 0 or not a number selects the non-metric scale.
  r.metric = metric && std::atoi(metric) != 0;
  int pattern[8] = {0, 2, 2, 2, 6, 2, 2, 2};
  const double major = r.metric ? WP_RULER_METRIC_TICK : 125.0, minor = r.metric ? WP_RULER_METRIC_TICK : 62.5;
  const int marks = r.metric ? 4 : 8;
  // With eight marks the long one at index 4 is halfway; with four marks halfway is index 2.
  if (r.metric) pattern[2] = 6;
  const int zoom = d ? d->zoom : 100;
  alignRulers(wp, r);
  if (r.hRuler) {
    gtk_appruler_set_scale(r.hRuler, major, minor, marks, pattern, zoom);
    gtk_apphruler_set_scroll(r.hRuler, d ? d->viewLeft : 0);
  }
  if (r.vRuler) gtk_appruler_set_scale(r.vRuler, major, minor, marks, pattern, zoom);
  if (remote(wp)) {
    KelData a = KvMakeArray(7);
    a = KvAddIntToArray(a, 0, zoom);
    a = KvAddIntToArray(a, 1, d ? d->viewLeft : 0);
    a = KvAddIntToArray(a, 2, r.metric ? 1 : 0);
    WpJavaRulerNotifier(wp, 3, a);
  }
  // A value the indents are not expected to have, so that the comparison in FixRulerPortion fails
  // and they are drawn again on the new scale.
  r.pixFirst = r.pixLeft = r.pixRight = -99;
  ++r.scaleDraws;
}


namespace {

// The horizontal margins in ruler pixels: left, right, gap and column width.
struct HMargins {
  int left, right, gap, columnWidth, columns;
};
// On a left-hand page the margins are mirrored and the binding moves to the right. With a page of
// 8500 mils, left 1000, right 750 and binding 250, a right-hand page has its text from 1250 to
// 7750, a left-hand page from 750 to 7250.
HMargins hMargins(WPX* wp, const WpRulerMargins& m) {
  HMargins h{};
  if (m.leftHandPage) {
    h.left = rulerX(wp, m.right);
    h.right = rulerX(wp, m.pageWidth - (m.left + m.binding));
  } else {
    h.left = rulerX(wp, m.left + m.binding);
    h.right = rulerX(wp, m.pageWidth - m.right);
  }
  // A column count of 0 is taken as 1, which also keeps the division below from dividing by zero.
  h.columns = std::max(1, m.columns);
  h.gap = h.columns > 1 ? DsMilsToPixX(wp, m.gap) : 0;
  // Edges at 100 and 700 with three columns and a gap of 30 give (600 - 60) / 3 = 180 pixels; a
  // remainder is dropped.
  h.columnWidth = (h.right - h.left - (h.columns - 1) * h.gap) / h.columns;
  return h;
}

}  // namespace

// The width in pixels at the current zoom. The scroll position cancels out, being subtracted from
// both edges.
int wpColumnWidth(WPX* wp) {
  WpRulerMargins m;
  getRulerMarginData(wp, &m);
  return hMargins(wp, m).columnWidth;
}

// Sends margins, tabs, indents, table and frame in turn. It relies on RWChanged having stored the
// text edges, shifted indents, row and frame edges for the current cursor place. Indents are the
// only group skipped when unchanged.
void FixRulerPortion(WPX* wp, int para) {
  WpRuler& r = WpRulerOf(wp);
  const DsDisplay* d = wp->display;
  WpRulerMargins m;
  getRulerMarginData(wp, &m);
  const HMargins h = hMargins(wp, m);
  if (r.hRuler) gtk_apphruler_set_margins(r.hRuler, h.left, h.right, h.columns, h.columnWidth, h.gap);
  if (remote(wp)) notify(wp, {1, h.left, h.right, h.columns, h.columnWidth, h.gap});

  // Only the page's top takes the scroll into account; the two margins are passed as distances
  // from that top.
  const int pageTop = DsMilsToPixY(wp, m.pageY) - (d ? d->viewTop : 0);
  if (r.vRuler)
    gtk_appvruler_set_margins(r.vRuler, pageTop, DsMilsToPixY(wp, m.top), DsMilsToPixY(wp, m.pageHeight - m.bottom));

  std::vector<WpTabStop> stops(WP_MAX_TABS);
  // A negative result from the resolver counts as no tabs, and without a paragraph the tabs are
  // cleared.
  const int n = para ? std::max(0, WpResolveParaTabs(wp, stops.data(), para)) : 0;
  std::vector<int> positions, kinds;
  for (int i = 0; i < n; ++i) {
    // Skipped stops leave no hole, so an index into positions is not an index into stops.
    if (stops[size_t(i)].tabKind & WP_TAB_DELETED) continue;
    positions.push_back(Find16thPix(wp, r.textLeft + DsMilsToPixX(wp, stops[size_t(i)].position + r.nestShift)));
    kinds.push_back(stops[size_t(i)].tabKind & WP_TAB_KIND);
  }
  if (r.hRuler) gtk_apphruler_set_tabs(r.hRuler, int(positions.size()), positions.data(), kinds.data());
  if (remote(wp)) {
    // Two tabs are sent as 4, 2, position, kind, position, kind.
    KelData a = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 4), 1, int(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
      a = KvAddIntToArray(a, int(2 + 2 * i), positions[i]);
      a = KvAddIntToArray(a, int(3 + 2 * i), kinds[i]);
    }
    WpJavaRulerNotifier(wp, 1, a);
  }

  // The right indent is measured inward from the right text edge, the other two from the left one.
  const int first = r.textLeft + DsMilsToPixX(wp, r.firstIndent), left = r.textLeft + DsMilsToPixX(wp, r.leftIndent),
            right = r.textRight - DsMilsToPixX(wp, r.rightIndent);
  if (first != r.pixFirst || left != r.pixLeft || right != r.pixRight) {
    r.pixFirst = first;
    r.pixLeft = left;
    r.pixRight = right;
    if (r.hRuler) gtk_apphruler_set_indents(r.hRuler, first, left, right);
    if (remote(wp)) notify(wp, {0, first, left, right});
  }

  // The call fills the cells, row heights and origins read below, so it must come before them; it
  // is not made outside a row.
  if (r.rowFirst && GetRulerTableInfo(wp)) {
    std::vector<int> edges;
    int at = r.rowIndent;
    // Each edge is a running total from the row indent: an indent of 10 and widths of 100 and 50
    // pixels give 110 and 160.
    for (const WpRulerCell& c : r.cells) edges.push_back(at += DsMilsToPixX(wp, c.width));
    if (r.hRuler) gtk_apphruler_set_table(r.hRuler, r.rowOrigin, r.rowIndent, int(edges.size()), edges.data());
    std::vector<int> bottoms;
    int y = 0;
    // Bottoms are counted from the top of the first row. The vertical widget gets that top
    // separately, while the remote client gets it already added to each bottom.
    for (int32_t hgt : r.rowHeights) bottoms.push_back(y += DsMilsToPixY(wp, hgt));
    const int rowsTop = DsMilsToPixY(wp, r.rowsTop) - (d ? d->viewTop : 0);
    if (r.vRuler) gtk_appvruler_set_rows(r.vRuler, rowsTop, int(bottoms.size()), bottoms.data());
    if (remote(wp)) {
      KelData rows = KvAddIntToArray(KvMakeArray(0), 0, int(bottoms.size()));
      rows = KvAddIntToArray(rows, 1, rowsTop);
      for (size_t i = 0; i < bottoms.size(); ++i) rows = KvAddIntToArray(rows, int(2 + i), rowsTop + bottoms[i]);
      KelData a = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 3), 1, r.rowIndent), 2,
                                  int(edges.size()));
      for (size_t i = 0; i < edges.size(); ++i) a = KvAddIntToArray(a, int(3 + i), edges[i]);
      // The rows travel as a nested array behind the last cell edge, so their index depends on the
      // edge count.
      a = KvWriteArray(a, int(3 + edges.size()), rows);
      WpJavaRulerNotifier(wp, 1, a);
    }
  } else {
    // Zero counts take the previous table's marks off the widgets once the cursor has left it.
    if (r.hRuler) gtk_apphruler_set_table(r.hRuler, 0, 0, 0, nullptr);
    if (r.vRuler) gtk_appvruler_set_rows(r.vRuler, 0, 0, nullptr);
  }

  if (r.hRuler) gtk_apphruler_set_frame(r.hRuler, r.inFrame, r.frameLeft, r.frameRight);
  if (r.inFrame && remote(wp)) notify(wp, {2, r.frameLeft, r.frameRight});
  ++r.portions;
}

// Gathers the row's cells and the heights of the table's rows into the WpRuler. On false the
// stored values are left as they were, so callers must not read them as current.
bool GetRulerTableInfo(WPX* wp) {
  WpRuler& r = WpRulerOf(wp);
  if (!r.rowFirst) return false;
  const FmURect* u = FmQuickURectFromLocation(wp, WpRulerSelection(wp).start);
  if (!u || !u->rect) return false;
  const FmRect* rect = u->rect;
  // The row's first cell urect gives the row indent; the rows of the table laid out
  // in this rect give their heights.
  const FmURect* firstCell = nullptr;
  std::vector<int32_t> heights;
  int lastRow = -1;
  int32_t rowsTop = 0;
  for (int i = 0; i < rect->numURects; ++i) {
    const FmURect& c = rect->urects[i];
    if (!FmURectIsCell(&c) || !c.start.bead) continue;
    const int row = WpRowOfBead(wp, c.start.bead);
    // A rect can hold several tables; cells of the others must not add rows.
    if (!row || !WpBeadsInSameTable(wp, row, r.rowFirst)) continue;
    if (row == r.rowFirst && !firstCell) firstCell = &c;
    // A new row is recognised by a change of row bead, which counts on the cells of a row
    // following each other in the rect.
    if (row != lastRow) {
      if (heights.empty()) rowsTop = c.y;
      heights.push_back(c.height);
      lastRow = row;
    } else {
      // The tallest cell sets the row's height: cells of 200 and 350 give 350.
      heights.back() = std::max(heights.back(), c.height);
    }
  }
  r.rowIndent = firstCell ? DsMilsToPixX(wp, firstCell->x - rect->x) : 0;
  r.rowOrigin = rulerX(wp, rect->x);
  r.rowsTop = rowsTop;
  const int cells = WpNumCellsInRow(wp, r.rowFirst);
  if (int(r.cells.size()) != cells) r.cells.resize(size_t(std::max(0, cells)));
  for (int k = 0; k < cells; ++k) {
    int first = 0, end = 0;
    WpFindNthCellBeads(wp, r.rowFirst, k, &first, &end);
    // The widths come from the cell's end bead. A cell without that record still gets a zeroed
    // entry, so the index of a cell keeps matching its column.
    const WpCellRec* rec = end && WpClassOf(wp, end) == ED_CELL_END ? WpBead<EdCellEndBead>(wp, end)->attrs : nullptr;
    r.cells[size_t(k)] = rec ? WpRulerCell{rec->width, rec->leftCellMargin, rec->rightCellMargin} : WpRulerCell{};
  }
  if (r.rowHeights.size() != heights.size()) r.rowHeights.resize(heights.size());
  std::copy(heights.begin(), heights.end(), r.rowHeights.begin());
  return true;
}

// Goes forward to the table's last row and takes its number, which counts from 0: a last row
// numbered 4 means 5 rows. Returns 0 for a bead outside any row.
int WpNumRowsInTable(WPX* wp, int rowBead) {
  int last = WpRowOfBead(wp, rowBead);
  if (!last) return 0;
  for (int next = WpFindNextRowInTable(wp, last); next; next = WpFindNextRowInTable(wp, next)) last = next;
  return WpRowNumOfBead(wp, last) + 1;
}

void WpDrawEchoCursor(WPX* wp, int x) {
  if (GtkWidget* h = WpRulerOf(wp).hRuler) gtk_apphruler_set_cursor_pos(h, x);
}

// Wraps the values as a pair of part and array. Part 3 is the scale; part 1 arrays open with their
// kind: 0 indents, 1 margins, 2 frame, 3 table, 4 tabs.
void WpJavaRulerNotifier(WPX* wp, int part, KelData array) {
  KelData v = KvMakeArray(2);
  v = KvAddIntToArray(v, 0, part);
  v = KvWriteArray(v, 1, array);
  KvJavaNotifier(wp, 618, v);
}

// ---------------------------------------------------------------------------
// The natives: each runs its editing built-in on the instance of the drag (or of the
// running task) as one undo step; a view-only document refuses them.

namespace {

int rulerNative(uintptr_t args, const void* context) {
  const WpRulerRole& role = *static_cast<const WpRulerRole*>(context);
  WPX* wp = WpRulerCallingInstance();
  // The code below uses the instance at once, so it depends on the abort not returning.
  if (!wp) KelStrAbort(4135, XLT("No document for the ruler"), role.name);
  if (wp->viewOnly) KelStrAbort(19480, role.name, nullptr);
  // A column number is checked before the table is walked for it.
  if (role.number == 481 && KvIsArray(args) && KvArraySize(args) > 0 && KvIntFromArray(args, 0) < 0)
    KelStrAbort(4135, XLT("No such column"), role.name);
  // An argument the caller left out becomes KV_NULL, so a command can be run with fewer than four.
  auto arg = [&](int i) { return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL; };
  // A swapped role passes its first two arguments in reverse order and drops the rest.
  if (role.swapped)
    KvFreeData(WpKelDoIt2(wp, role.code, arg(1), arg(0), KV_NULL, KV_NULL, KV_NULL));
  else
    KvFreeData(WpKelDoIt2(wp, role.code, arg(0), arg(1), arg(2), arg(3), KV_NULL));
  // The built-in's own result was freed above; the command yields no value.
  KelRetData = KV_NULL;
  return 0;
}

struct Natives {
  std::vector<KelPackageMacro> macros;
  std::vector<const char*> names;
  Natives() {
    int n = 0;
    const WpRulerRole* roles = WpRulerRoles(&n);
    for (int i = 0; i < n; ++i) {
      // A role bound to one of the module's built-ins by its name has no native here.
      if (!roles[i].code) continue;
      // The entry keeps a pointer to its role, which rulerNative gets back as context, so the role
      // table must outlive this list. Names are added in step, giving both lists the same order
      // and length.
      macros.push_back({roles[i].name, rulerNative, &roles[i]});
      names.push_back(roles[i].name);
    }
  }
};
const Natives& natives() {
  // Built at the first call and kept, so the pointers handed out below stay valid while the
  // program runs.
  static const Natives n;
  return n;
}

}  // namespace

const KelPackageMacro* WpRulerNatives(int* count) {
  *count = int(natives().macros.size());
  return natives().macros.data();
}

const char* const* WpRulerNativeNames(int* count) {
  *count = int(natives().names.size());
  return natives().names.data();
}
