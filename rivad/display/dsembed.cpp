// Embedded rendering. The view's objects are found as beads or pages, measured in
// the layout (the trimmed ink box of the lines between them, or whole pages),
// fitted into the target by a temporary zoom, and the expose pass draws the pages
// into the target drawable with the instance's view moved so that the source lands
// at the target's origin. The instance's own view, size and zoom come back after.
#include "dsembed.h"
#include "wpinset.h"
#include "wputils.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "dscache.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmlookup.h"
#include "fmmain.h"
#include "kvfont.h"
#include "kvutils.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wppara.h"
#include "wptable.h"

namespace {

// The arrays of an object and its target are read with defaults for whatever is absent, and the
// results go into the render state kept with the instance's display, through which the steps pass
// their data. DsRenderWpInstance fills in the target, clip and fit settings,
// DsCalcWpInstanceSource then sets the source rectangle, and DsAdjWpInstanceSource turns both into
// zoom, view and origin for the expose. The order matters: the document must be formatted before
// it is measured, and the source known before it is fitted. Apart from this, a list of parent
// document names is kept in a session variable.
bool present(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) && !KvIsNullWord(KvArrayElement(a, i)); }
// Numbers of the arrays, the absent value for what is not given or not a number.
int intAt(KelData a, int i, int absent) {
  return present(a, i) && KvIsFloatable(KvArrayElement(a, i)) ? KvIntFromArray(a, i) : absent;
}
double realAt(KelData a, int i, double absent) {
  return present(a, i) && KvIsFloatable(KvArrayElement(a, i)) ? KvFloatFromArray(a, i) : absent;
}
bool boolAt(KelData a, int i, bool absent) {
  return present(a, i) && KvIsFloatable(KvArrayElement(a, i)) ? KvIntFromArray(a, i) != 0 : absent;
}

// A mode given as its name or its number (names outside the list: the default).
int modeAt(KelData a, int i, int absent, std::initializer_list<const char*> names, int other, int highest) {
  if (!present(a, i)) return absent;
  const KelData v = KvArrayElement(a, i);
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    int k = 0;
    // The place in the list is the mode's number: "scale if clips" stands third and gives 2, just
    // as the number 2 does.
    for (const char* n : names) {
      if (s && std::strcmp(s, n) == 0) return k;
      ++k;
    }
    return other;
  }
  if (!KvIsFloatable(v)) return other;
  const int n = KvIntFromDataPtr(v);
  // A number out of range is not clamped to the nearest mode but gives the same fallback as an
  // unknown name.
  return n < 0 || n > highest ? other : n;
}

// [x, y, width, height] of an array; false when it has not four numbers.
bool rectAt(KelData a, int i, int32_t out[4]) {
  if (!present(a, i)) return false;
  const KelData r = KvArrayElement(a, i);
  if (!KvIsArray(r) || KvArraySize(r) < 4) return false;
  for (int k = 0; k < 4; ++k) {
    // A bad number midway leaves the entries before it written, so out must not be relied on after
    // false.
    if (!KvIsFloatable(KvArrayElement(r, k))) return false;
    out[k] = KvIntFromArray(r, k);
  }
  return true;
}

void unitsAt(KelData a, int i, int* perInch, int* multiplier) {
  *perInch = 1000, *multiplier = 1;
  // Units are a pair, counts per inch and a multiplier that divides them; the defaults of 1000 and
  // 1 mean mils.
  if (!present(a, i)) return;
  const KelData u = KvArrayElement(a, i);
  if (!KvIsArray(u)) return;
  *perInch = intAt(u, 0, 1000);
  *multiplier = intAt(u, 1, 1);
}

// Works on corner and size. Rectangles that merely touch do not meet: x 0 to 10 and x 10 to 15
// give l = r = 10 and false. Since out is written last, it may be one of the inputs.
bool intersect(const int32_t a[4], const int32_t b[4], int32_t out[4]) {
  const int l = std::max(a[0], b[0]), t = std::max(a[1], b[1]);
  const int r = std::min(a[0] + a[2], b[0] + b[2]), bt = std::min(a[1] + a[3], b[1] + b[3]);
  if (r <= l || bt <= t) return false;
  out[0] = l, out[1] = t, out[2] = r - l, out[3] = bt - t;
  return true;
}

// Here a box holds four edges, not a corner and a size. It grows from an inverted start, so the
// first call sets all four.
void addBox(int box[4], int l, int t, int r, int b) {
  box[0] = std::min(box[0], l), box[1] = std::min(box[1], t);
  box[2] = std::max(box[2], r), box[3] = std::max(box[3], b);
}

// Tabs, breaks, anchors and line ends take up room in a line but must not widen the trimmed box.
bool notCounted(const FmGob& g) {
  switch (g.kind) {
    case FM_LEFT_TAB: case FM_RIGHT_TAB: case FM_CENTER_TAB: case FM_DECIMAL_TAB: case FM_PILCRO:
    case FM_PAGE_BRK: case FM_SECT_BRK: case FM_COLUMN_BRK: case FM_FRAME_ANCH: case FM_NEWLINE:
      return true;
    case FM_EQN: return g.gobFlags == 0;
    default: return false;
  }
}

// The n-th bead of a class in the main flow (1-based, n below 1 counts as 1);
// tables count their first rows only.
int nthBead(WPX* wp, int beadClass, int n, bool tables) {
  n = std::max(n, 1);
  int seen = 0;
  for (int b = wp->flowStart + 1; b < wp->flowEnd && b < wp->numBeads; ++b) {
    if (WpClassOf(wp, b) != beadClass) continue;
    if (++seen == n) return b;
    // Moves b to the table's last row, and the outer loop goes on after it. Without this a table
    // of three rows would count as three tables.
    if (tables) {
      // The rest of this table is not counted.
      for (int r = WpFindNextRowInTable(wp, b); r; r = WpFindNextRowInTable(wp, r)) b = r;
    }
  }
  // Callers take 0 as not found.
  return 0;
}

int markerBead(WPX* wp, const char* name) {
  // Names are compared over their first 32 characters at most, so longer ones that differ only
  // after that match the same marker. A null name finds nothing.
  for (int b = wp->flowStart + 1; name && b < wp->flowEnd && b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_MARKER && std::strncmp(WpBead<EdMarkerBead>(wp, b)->name, name, 32) == 0) return b;
  return 0;
}

// The beads of a table (from its first row to its last row's end).
void tableBeads(WPX* wp, int row, int* first, int* last) {
  // Any row of the table will do: the walk goes back to the first row, then forward to the last
  // one.
  int r = row;
  for (int p; (p = WpFindPrevRowInTable(wp, r));) r = p;
  *first = r;
  int end = r;
  for (int n = r; n; n = WpFindNextRowInTable(wp, n)) end = n;
  int f = 0, l = 0;
  // The huge cell number asks for the last cell of the row; if no cell end comes back, the row's
  // own bead closes the range.
  WpFindNthCellBeads(wp, end, INT_MAX / 2, &f, &l);
  *last = l ? l : end;
}

}  // namespace

DsRenderState& DsRenderStateOf(WPX* wp) { return DsState(wp)->render; }

void DsConvertInstanceRectToMils(int32_t rect[4], int unitsPerInch, int multiplier) {
  // Units that already come to 1000 per inch are left alone, as are zero or negative ones, which
  // would otherwise divide by zero or turn the rectangle round.
  if (multiplier <= 0 || unitsPerInch <= 0 || unitsPerInch == multiplier * 1000) return;
  const float perInch = float(unitsPerInch) / float(multiplier);
  // Units of 1440 with multiplier 20 are 72 per inch, so 36 becomes 500 mils.
  for (int i = 0; i < 4; ++i) rect[i] = int32_t(0.5f + float(rect[i]) * 1000.0f / perInch);
}

int DsMaxLineXpos(const FmLine* line) {
  // A line without gobs gives -32000, which callers have to expect.
  int most = -32000;
  for (int g = 0; g < line->numGobs; ++g) most = std::max(most, line->gobs[g].x + line->gobs[g].width);
  return most;
}

// The box covers the counted gobs of the line. With none it returns false and leaves the four
// results unset, so they may be read only after true.
bool DsMeasureWpxLine(WPX* wp, const FmLine* line, int* left, int* right, int* top, int* bottom) {
  const DsDisplay* d = DsStateOf(wp);
  const bool own = d && d->ownDisplay;
  // Away from an own display, a border is measured as at least one pixel thick; on one the minimum
  // is 0 and changes nothing.
  const int onePixelX = own ? 0 : DsPixToMilsX(wp, 1), onePixelY = own ? 0 : DsPixToMilsY(wp, 1);
  bool any = false;
  for (int i = 0; i < line->numGobs; ++i) {
    const FmGob& g = line->gobs[i];
    if (notCounted(g)) continue;
    int w = g.width, h = g.height;
    if (g.kind == FM_LEFT_BRDR || g.kind == FM_RIGHT_BRDR) w = std::max(w, onePixelX);
    // The range test relies on the horizontal border kinds standing together in the enum, from
    // FM_TOP_BRDR to FM_HORIZ_BRDR.
    if (g.kind >= FM_TOP_BRDR && g.kind <= FM_HORIZ_BRDR) h = std::max(h, onePixelY);
    if (!any) *left = g.x, *right = g.x + w, *top = g.y, *bottom = g.y + h;
    *left = std::min(*left, g.x), *right = std::max(*right, g.x + w);
    *top = std::min(*top, g.y), *bottom = std::max(*bottom, g.y + h);
    any = true;
  }
  return any;
}

// Extends the box by the lines of one page and never resets it, so a caller can gather several
// pages in one box. With whole set the two beads are ignored.
bool DsCalcTrimmedPage(WPX* wp, const FmPage* page, bool whole, int startBead, int endBead, int box[4]) {
  bool any = false;
  for (int r = 0; r < page->numRects; ++r) {
    const FmRect& rect = page->rects[r];
    // A record holds the start when its end lies after the start bead.
    auto endsBefore = [&](WpLoc end) { return end.bead < startBead || (end.bead == startBead && end.offset == 0); };
    // With start bead 7, a record ending at (7, 0) holds nothing of that bead and is skipped,
    // while one ending at (7, 3) is kept.
    if (!whole && (endsBefore(rect.end) || rect.start.bead > endBead)) continue;
    for (int u = 0; u < rect.numURects; ++u) {
      const FmURect& ur = rect.urects[u];
      if (!whole && (endsBefore(ur.end) || ur.start.bead > endBead)) continue;
      for (int l = 0; l < ur.numLines; ++l) {
        const FmLine& line = ur.lines[l];
        // Lines within one such rectangle follow the document's order, so the first one past the
        // end bead ends the loop; the outer loops only skip, and go on to later rectangles.
        if (!whole && line.start.bead > endBead) break;
        if (!whole && endsBefore(line.end)) continue;
        int left, right, top, bottom;
        if (!DsMeasureWpxLine(wp, &line, &left, &right, &top, &bottom)) continue;
        // Line positions count from the page's top, so page->y is added to place them in the
        // document; x needs no such shift.
        addBox(box, left, page->y + top, right, page->y + bottom);
        any = true;
      }
    }
  }
  return any;
}

// Resolves one or two objects to beads or pages, leaving -1 in the pair not used. Kind 0 is the
// whole document, 1 the first page, 2 the last, 3 a page by number, 4 a section, 5 a paragraph, 7
// a table row, and other values a table. Mode 0 looks up by number and mode 2 by marker name;
// other modes find nothing.
bool DsFindWpInstanceObjects(WPX* wp, bool single, int kind1, int kind2, int mode1, int mode2, int number1,
                             int number2, const char* text1, const char* text2, int* startBead, int* endBead,
                             int* firstPage, int* lastPage) {
  *startBead = *endBead = *firstPage = *lastPage = -1;
  const int lastFm = wp->numPages - 1;
  if (kind1 == 0) {
    // The whole document: nothing to measure while it has no pages.
    *firstPage = 0, *lastPage = lastFm;
    return lastFm >= 0;
  }
  int kinds[2] = {kind1, single ? kind1 : kind2};
  const int modes[2] = {mode1, single ? mode1 : mode2}, numbers[2] = {number1, single ? number1 : number2};
  const char* texts[2] = {text1, single ? text1 : text2};
  int beads[2] = {-1, -1}, pages[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    int bead = 0, page = -1;
    if (modes[k] == 2) {
      bead = markerBead(wp, texts[k]);
    } else if (modes[k] == 0) {
      const int n = std::max(numbers[k], 1);
      switch (kinds[k]) {
        case 1: page = 0; break;
        case 2: page = lastFm; break;
        case 3: page = n - 1; break;
        case 4: bead = nthBead(wp, ED_SECTION, n, false); break;
        case 5: bead = nthBead(wp, ED_PARAGRAPH, n, false); break;
        case 7: bead = nthBead(wp, ED_ROW_START, n, false); break;
        default: bead = nthBead(wp, ED_ROW_START, n, true); break;
      }
    }
    // A first object that is not found fails the search. A second one that is not found is no
    // failure: the first one's bead and page are used again.
    if (!bead && page < 0) {
      if (k == 0) return false;
      kinds[1] = kinds[0], beads[1] = beads[0], pages[1] = pages[0];
      single = true;
      break;
    }
    // Found beads become the object's range.
    int first = bead, last = bead;
    if (bead && (kinds[k] == 3)) {
      // A marker asked for as a page stands for the page it lies on. Clearing bead afterwards
      // makes the result a page and not a bead range.
      page = FmPageFromLocation(wp, WpLoc{bead, 0});
      if (page < 0) page = 0;
      bead = 0;
    } else if (bead && kinds[k] == 4) {
      // A section's bead closes it, so its content starts after the previous section bead: with
      // section beads at 40 and 90, the second section is 41 to 90.
      int before = bead - 1;
      while (before > wp->flowStart && WpClassOf(wp, before) != ED_SECTION) --before;
      first = before + 1;
      last = bead;
    } else if (bead && kinds[k] == 5) {
      WpRange r;
      WpFindRangeOfPara(wp, bead, &r);
      first = r.start.bead, last = r.end.bead;
    } else if (bead && kinds[k] == 7) {
      int f = 0, l = 0;
      WpFindNthCellBeads(wp, bead, INT_MAX / 2, &f, &l);
      first = bead, last = l ? l : bead;
    } else if (bead && modes[k] == 0) {
      tableBeads(wp, bead, &first, &last);
    }
    // The first object gives the start of the range and the second its end, so two paragraphs take
    // in all that lies between them.
    if (bead) beads[k] = k == 0 ? first : last;
    if (bead && single) beads[1] = last;
    pages[k] = page;
    if (single) {
      pages[1] = pages[0];
      break;
    }
  }
  *startBead = beads[0], *endBead = beads[1], *firstPage = pages[0], *lastPage = pages[1];
  // Page 3 of a two-page document fails here, and so does page 0 of a document without pages,
  // where lastFm is -1.
  if (*firstPage > lastFm || *lastPage > lastFm) return false;
  if (*startBead > 0 && *endBead > 0 && *endBead < *startBead) std::swap(*startBead, *endBead);
  // Pages 5 and 2 come back as 2 and 5, since callers loop upwards from the first to the last.
  if (*firstPage >= 0 && *lastPage >= 0 && *lastPage < *firstPage) std::swap(*firstPage, *lastPage);
  return true;
}

// Leaves the source as corner and size in mils in the render state; it is valid only when the
// result is true.
bool DsCalcWpInstanceSource(WPX* wp, KelData view, bool measuring) {
  DsRenderState& st = DsRenderStateOf(wp);
  std::fill(st.source, st.source + 4, 0);
  // A rectangle in the view wins over its objects, except when measuring, which goes by the
  // objects alone.
  if (!measuring && rectAt(view, 0, st.source)) {
    int perInch, multiplier;
    unitsAt(view, 1, &perInch, &multiplier);
    if (present(view, 1)) DsConvertInstanceRectToMils(st.source, perInch, multiplier);
    return true;
  }
  const bool single = !present(view, 5);
  const KelData v = view;
  // Slots 4 and 7 hold either a number or a marker name. Each reader takes the type it knows: for
  // a name, intAt falls back to 1, and for a number this gives an empty text.
  auto text = [&](int i) { return present(v, i) && KvIsString(KvArrayElement(v, i)) ? KvStrPtrFromArray(v, i) : ""; };
  int start, end, first, last;
  if (!DsFindWpInstanceObjects(wp, single, intAt(v, 2, 0), intAt(v, 5, 0), intAt(v, 3, 0), intAt(v, 6, 0),
                               intAt(v, 4, 1), intAt(v, 7, 1), text(4), text(7), &start, &end, &first, &last))
    return false;
  // Inverted to begin with, so that the first line measured sets all four edges.
  int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  // The exact flag counts only for objects found as pages; a bead range is trimmed to its lines
  // whatever the flag says.
  if (boolAt(v, 8, false) && first >= 0 && last >= 0) {
    // Exact: whole pages.
    box[0] = 0, box[1] = wp->pages[first].y, box[3] = wp->pages[last].y + wp->pages[last].pageHeight;
    // Pages may differ in width, and the widest one sets the right edge.
    for (int p = first; p <= last; ++p) box[2] = std::max(box[2], wp->pages[p].pageWidth);
  } else if (first >= 0) {
    DsCalcTrimmedPage(wp, &wp->pages[first], true, 0, 0, box);
    for (int p = first + 1; p <= last; ++p) DsCalcTrimmedPage(wp, &wp->pages[p], true, 0, 0, box);
  } else {
    bool started = false;
    for (int p = 0; p < wp->numPages; ++p) {
      // The range covers consecutive pages, so once a page has added something, the first one that
      // adds nothing ends the search and spares the rest of a long document.
      const bool added = DsCalcTrimmedPage(wp, &wp->pages[p], false, start, end, box);
      if (added) started = true;
      else if (started) break;
    }
  }
  // A box still inverted means nothing was measured. It must be caught here, as the subtractions
  // below would overflow on INT_MIN and INT_MAX.
  if (box[2] < box[0] || box[3] < box[1]) return false;
  st.source[0] = box[0], st.source[1] = box[1], st.source[2] = box[2] - box[0], st.source[3] = box[3] - box[1];
  return true;
}

// Formats the document itself before measuring, and hands back zeros with false when the objects
// are not found.
bool DsCalcWpInstanceSourceFromObj(WPX* wp, KelData object, int* x, int* y, int* w, int* h) {
  *x = *y = *w = *h = 0;
  FmFormatDoc(wp);
  // Without a view the settings take their defaults, and kind 0 then measures the whole document.
  const KelData view = present(object, 2) ? KvArrayElement(object, 2) : KelData(0);
  if (!DsCalcWpInstanceSource(wp, view, true)) return false;
  const DsRenderState& st = DsRenderStateOf(wp);
  *x = st.source[0], *y = st.source[1], *w = st.source[2], *h = st.source[3];
  return true;
}

// Fits the source into the target and sets the view to match. Needs source, target, fit mode,
// aspect and centring in the render state; the result tells the caller whether it has to put the
// old zoom back.
bool DsAdjWpInstanceSource(WPX* wp, double sx, double sy) {
  DsDisplay* d = DsState(wp);
  DsRenderState& st = DsRenderStateOf(wp);
  // The size in mils at the zoom asked for: a source 2000 wide at 50 percent is 1000.
  const int W = int(sx * st.source[2] / 100 + 0.5), H = int(sy * st.source[3] / 100 + 0.5);
  double fx = 1, fy = 1;
  bool scaleX = false, scaleY = false;
  if (st.fitMode == 1 || st.fitMode == 2) {
    const bool shrinkOnly = st.fitMode == 2;
    // With W 1000, sx 50 and a target of 1500, fx is 1.5 and the zoom becomes 75. Mode 2 would
    // leave this one alone, since the source already fits.
    if (W > 0 && st.target[2] != W && (!shrinkOnly || st.target[2] < W)) fx = double(st.target[2]) / W, scaleX = true;
    if (H > 0 && st.target[3] != H && (!shrinkOnly || st.target[3] < H)) fy = double(st.target[3]) / H, scaleY = true;
  }
  if ((scaleX || scaleY) && st.keepAspect) {
    // The smaller factor goes to both axes: 1.5 across and 0.8 down give 0.8 for both. The 1e30
    // keeps an axis without a factor of its own out of the choice.
    const double f = std::min(scaleX ? fx : 1e30, scaleY ? fy : 1e30);
    fx = fy = f;
    scaleX = scaleY = true;
  }
  const int zx = scaleX ? int(0.5 + fx * sx) : int(sx), zy = scaleY ? int(0.5 + fy * sy) : int(sy);
  bool changed = false;
  if (zx != d->zoomX || zy != d->zoomY) {
    DsChangeZoomFactor(wp, zx, zy);
    changed = true;
  }
  // The products are taken in 64 bits or as doubles, because positions counted in mils from the
  // top of a long document can pass the int range once multiplied.
  d->viewLeft = int(int64_t(st.source[0]) * d->xScaleNum / d->xScaleDen);
  d->viewTop = int(double(st.source[1]) * d->yScaleNum / d->yScaleDen);
  d->winWidth = int(int64_t(st.source[2]) * d->xScaleNum / d->xScaleDen);
  d->winHeight = int(double(st.source[3]) * d->yScaleNum / d->yScaleDen);
  st.originX = st.target[0], st.originY = st.target[1];
  // Centring moves the origin only where room is left: 1000 mils shown in a target of 1500 start
  // 250 further in. A larger source stays at the target's corner.
  if (st.center) {
    const int shownW = int(double(st.source[2]) * zx / 100 + 0.5), shownH = int(double(st.source[3]) * zy / 100 + 0.5);
    if (shownW < st.target[2]) st.originX += (st.target[2] - shownW) / 2;
    if (shownH < st.target[3]) st.originY += (st.target[3] - shownH) / 2;
  }
  return changed;
}

// Slots of the target array: 0 units, 1 rectangle, 2 clip, 6 and 7 scales in percent, 8 fit mode,
// 9 keep aspect, 10 centre, 13 erase, 15 border. Without a valid rectangle nothing is drawn.
void DsRenderWpInstance(WPX* wp, GdkDrawable* drawable, KelData object, KelData target) {
  if (!drawable) return;
  DsDisplay* d = DsState(wp);
  DsRenderState& st = DsRenderStateOf(wp);
  int perInch, multiplier;
  unitsAt(target, 0, &perInch, &multiplier);
  if (!rectAt(target, 1, st.target)) return;
  DsConvertInstanceRectToMils(st.target, perInch, multiplier);
  // Without a clip the target serves as its own. It is copied after its conversion to mils and so
  // must not be converted again.
  st.hasClip = rectAt(target, 2, st.clip);
  if (st.hasClip) DsConvertInstanceRectToMils(st.clip, perInch, multiplier);
  else std::copy(st.target, st.target + 4, st.clip);
  const double sx = realAt(target, 6, 100), sy = realAt(target, 7, 100);
  // A missing or unknown mode means "scale to fit".
  st.fitMode = modeAt(target, 8, 1, {"clip to fit", "scale to fit", "scale if clips"}, 1, 2);
  st.keepAspect = boolAt(target, 9, true);
  st.center = boolAt(target, 10, false);
  st.erase = boolAt(target, 13, true);
  st.border = modeAt(target, 15, 0, {"none", "solid", "dashed", "screen dashed"}, 0, 3);

  FmFormatDoc(wp);
  DsLoadInstanceParents(wp, object);
  const KelData view = present(object, 2) ? KvArrayElement(object, 2) : KelData(0);
  const bool haveSource = DsCalcWpInstanceSource(wp, view, false);
  // The instance draws into the target as into its own window for the duration.
  GdkDrawable* ownWindow = d->xWindow;
  // These values are overwritten below and put back at the end. A return added in between would
  // leave the instance drawing into the target, with the wrong view.
  const bool own = d->ownDisplay;
  const int viewLeft = d->viewLeft, viewTop = d->viewTop, winWidth = d->winWidth, winHeight = d->winHeight;
  const int zoomX = d->zoomX, zoomY = d->zoomY;
  // Contexts made here for an instance that had none stay with it after the rendering.
  if (!d->drawGC) DsCreateGCs(wp, drawable);
  d->xWindow = drawable;
  d->ownDisplay = true;
  // The target is taken as 75 pixels per inch. Near edges round down and far edges round up, so
  // partly covered pixels are included: 10 mils give 0 with px and 1 with pxUp.
  auto px = [](int mils) { return int(int64_t(mils) * 75 / 1000); };
  auto pxUp = [](int mils) { return int((int64_t(mils) * 75 + 999) / 1000); };
  int32_t visible[4];
  const bool meets = intersect(st.target, st.clip, visible);
  // Only the part of the target inside the clip is cleared.
  if (meets && st.erase && d->clearGC)
    kvFillRectangle(Dpy, drawable, d->clearGC, px(visible[0]), px(visible[1]),
                    pxUp(visible[0] + visible[2]) - px(visible[0]), pxUp(visible[1] + visible[3]) - px(visible[1]));
  bool zoomChanged = false;
  // Without a source the target is still erased and given its border; only the content is left
  // out.
  if (haveSource && meets) {
    zoomChanged = DsAdjWpInstanceSource(wp, sx, sy);
    // The source's top-left pixel at the origin; the visible part of the target
    // is what the expose draws.
    const int vx = px(visible[0]), vy = px(visible[1]);
    const int vw = pxUp(visible[0] + visible[2]) - vx, vh = pxUp(visible[1] + visible[3]) - vy;
    // Window pixel x shows view pixel viewLeft + x. With a source starting at 300 and an origin of
    // 40, viewLeft becomes 260, so pixel 40 shows 300.
    d->viewLeft -= px(st.originX);
    d->viewTop -= px(st.originY);
    // Replaces the size set by the fit: the window must reach from the drawable's own corner to
    // the far edge of the visible part.
    d->winWidth = vx + vw, d->winHeight = vy + vh;
    DsExpose(wp, vx, vy, vw, vh, nullptr);
  }
  if (st.border && meets && d->drawGC) {
    const int x = px(st.target[0]), y = px(st.target[1]);
    // The outline GDK draws is one pixel larger each way than the size given, hence the -1: a
    // target from pixel 75 up to 150 gets w 74 and covers 75 to 149.
    const int w = pxUp(st.target[0] + st.target[2]) - x - 1, h = pxUp(st.target[1] + st.target[3]) - y - 1;
    if (st.border >= 2) {
      static gint8 dashes[] = {4, 4};
      gdk_gc_set_line_attributes(d->drawGC, 0, GDK_LINE_ON_OFF_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
      gdk_gc_set_dashes(d->drawGC, 0, dashes, 2);
    }
    gdk_draw_rectangle(drawable, d->drawGC, FALSE, x, y, w, h);
    // drawGC belongs to the instance, so the dashes must not stay in it for later drawing.
    gdk_gc_set_line_attributes(d->drawGC, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
  }
  d->xWindow = ownWindow;
  d->ownDisplay = own;
  d->viewLeft = viewLeft, d->viewTop = viewTop, d->winWidth = winWidth, d->winHeight = winHeight;
  if (zoomChanged) DsChangeZoomFactor(wp, zoomX, zoomY);
}

namespace {

constexpr const char* kParents = "InsetParents$";

KelData appended(KelData list, const char* name) {
  // Works on a copy, so the list passed in stays as it was and the caller owns the result.
  // Anything but an array counts as an empty list.
  KelData out = KvIsArray(list) ? KvCopyData(list) : KvMakeArray(0);
  return KvAddStrToArray(out, KvArraySize(out), name ? name : "");
}

void store(WPX* wp, KelData list) {
  WpSetSessionVar(wp, kParents, list);
  // The list is used up here, so callers must pass one they own; DsSetInstanceParents copies the
  // object's array for this reason.
  KvFreeData(list);
}

}  // namespace

// Stores the object's own list with this document's parent name added at its end.
void DsLoadInstanceParents(WPX* wp, KelData object) {
  const KelData given = present(object, 4) ? KvArrayElement(object, 4) : KelData(0);
  store(wp, appended(given, WpGetParentDocNameForChild(wp).c_str()));
}

// Stores the object's list unchanged, or an empty one when it has none.
void DsSetInstanceParents(WPX* wp, KelData object) {
  const KelData given = present(object, 4) ? KvArrayElement(object, 4) : KelData(0);
  store(wp, KvIsArray(given) ? KvCopyData(given) : KvMakeArray(0));
}

// Starts afresh: whatever was stored is replaced by a list of this one name.
void DsResetInstanceParents(WPX* wp, const char* name) { store(wp, appended(KelData(0), name)); }

// The result goes back through WpFreeSessionVar, as the two functions below do.
KelData DsGetInstanceParents(WPX* wp) { return WpGetSessionVar(wp, kParents); }

bool DsCheckInstanceParents(WPX* wp, const char* name) {
  KelData list = DsGetInstanceParents(wp);
  bool found = false;
  for (int i = 0; name && KvIsArray(list) && i < KvArraySize(list) && !found; ++i) {
    const KelData e = KvArrayElement(list, i);
    // Names must match exactly, including case; elements that are not strings are passed over.
    found = KvIsString(e) && std::strcmp(KvStrPtrFromDataPtr(e), name) == 0;
  }
  WpFreeSessionVar(wp, list);
  return found;
}

// Builds the longer list without storing it: the session's own list is unchanged, and the new one
// belongs to the caller.
KelData DsAddInstanceParents(WPX* wp, const char* name) {
  KelData list = DsGetInstanceParents(wp);
  KelData out = appended(list, name);
  WpFreeSessionVar(wp, list);
  return out;
}
