// The incremental update of the window after the formatter laid a page out again,
// and the quick redraw of one line while typing.
#include "dsupdate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dsborder.h"
#include "dscache.h"
#include "dscoords.h"
#include "dscursor.h"
#include "dsdraw.h"
#include "dsfit.h"
#include "dsgob.h"
#include "dsmain.h"
#include "dspages.h"
#include "dsregion.h"
#include "fmutils.h"
#include "kvutils.h"
#include "ofruntime.h"
#include "wpapp.h"

namespace {

// While set, eraseArea and moveAreas append what they do to gWatched; switching it either way
// empties the list.
bool gWatch = false;
std::vector<DsAreaCall> gWatched;

// Two gobs overlap when their clip is wider than 0 and at least this many pixels
// high; text lines that merely touch by a pixel of descender stay independent.
int requiredOverlap() {
  // Minus 1 means not read yet. The resource is looked up once per run, so a later change to it
  // has no effect; an absent or empty value gives 1 and a negative one gives 0.
  static int n = -1;
  if (n < 0) {
    const char* v = UPbyName("wpRequiredYOverlap");
    n = v && *v ? std::max(0, int(std::strtol(v, nullptr, 10))) : 1;
  }
  return n;
}

// The result is in window pixels: callers compare it with windowRect and borderWindow without
// converting it.
FmRectangle clearArea(WPX* wp, FmGob* g) {
  int x, y, w, h;
  DsGetGobClearArea(wp, g, &x, &y, &w, &h);
  return {x, y, w, h};
}

// Empty rectangles meet nothing, and edges that only touch do not count: x 0 width 10 and x 10
// width 5 do not meet.
bool meets(const FmRectangle& a, const FmRectangle& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
         a.y < b.y + b.height && b.y < a.y + a.height;
}
// With a required overlap of 3, a line at y 0 height 12 and one at y 10 share 2 rows and stay
// independent. A setting of 0 still asks for one shared row.
bool overlapEnough(const FmRectangle& a, const FmRectangle& b) {
  const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > 0 && h >= std::max(1, requiredOverlap());
}
// Equal rectangles contain each other; borderUpdate relies on this to keep an old line that a new
// one repeats exactly.
bool contains(const FmRectangle& outer, const FmRectangle& in) {
  return in.x >= outer.x && in.y >= outer.y && in.x + in.width <= outer.x + outer.width &&
         in.y + in.height <= outer.y + outer.height;
}
bool sameRect(const FmRectangle& a, const FmRectangle& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Pieces of r outside c (r itself when they do not meet).
std::vector<FmRectangle> minus(WPX* wp, const FmRectangle& r, const FmRectangle& c) {
  // Cutting one rectangle out of another leaves at most four pieces. When c covers r there is
  // nothing left and the result is empty.
  FmRectangle out[4];
  if (!meets(r, c)) return {r};
  const int n = FmSubdivideRectangle(wp, &r, &c, out);
  return std::vector<FmRectangle>(out, out + n);
}

bool sameText(const FmGob* a, const FmGob* b) {
  // Two gobs without text match here; one with text and one without never do.
  if (!a->text || !b->text) return !a->text && !b->text;
  return std::strcmp(a->text, b->text) == 0;
}
// What a gob without text shows: its kind and place in its bead.
bool sameObject(const FmGob* a, const FmGob* b) {
  if (a->text || b->text) return false;
  if (a->kind == FM_BITMAP) return a->start.bead == b->start.bead && a->start.offset == b->start.offset;
  // A missing tab stop counts as leader 0, so two plain gobs match. Kind and size are for the
  // caller to compare.
  const char la = a->tabStop ? a->tabStop->leader[0] : 0, lb = b->tabStop ? b->tabStop->leader[0] : 0;
  return la == lb;
}

template <class Fn>
void eachGob(FmPage* page, Fn fn) {
  DsEachGobOfPage(page, [&](FmGob& g) {
    fn(g);
    return false;
  });
}

// The update's working lists, module-wide and reused.
struct Work {
  // Lists with the same index belong together: entry i of oldArea and of the old flags describes
  // oldGobs[i]. A gob's own index is in its dsWord, a boundary line's in its updateIndex, and -1
  // there means it is not listed.
  WPX* wp = nullptr;
  FmPage *O = nullptr, *N = nullptr;
  DsPageRegions oldRegions, newRegions;
  std::vector<FmGob*> oldGobs, newGobs;
  std::vector<FmRectangle> oldArea, newArea;
  // The first four flags are per old gob, paintGob is per new gob. clearGob is an erase still to
  // be done, gobCleared one already done.
  std::vector<char> clearGob, moveGob, sameGob, gobCleared, paintGob;
  // Index in newGobs of the gob an old one became, or -1 while it has no counterpart.
  std::vector<int> newGob;
  std::vector<DsBoundary*> oldBorders, newBorders;
  // The first two are per old line, paintBorder is per new line. redrawBorder marks an old line
  // that stays but lost pixels.
  std::vector<char> clearBorder, redrawBorder, paintBorder;
  // moveAreas holds source rectangles waiting for one copy with a common offset; damaged holds the
  // areas already copied from, copied to or erased by moveAreas in this update. Both are in window
  // pixels.
  std::vector<FmRectangle> moveAreas, damaged;
};
// One shared instance, so an update must finish before the next one begins.
Work& work() {
  static Work w;
  return w;
}

DsDisplay* disp(WPX* wp) { return DsStateOf(wp); }

// Window rectangle of a page rectangle, and back.
FmRectangle toWindow(WPX* wp, const FmPage* page, FmRectangle r) {
  // With viewLeft 20, viewTop 100 and a page at y 300, page point (50, 10) lands at window (30,
  // 210); toPage turns it back.
  const DsDisplay* d = disp(wp);
  return {r.x - d->viewLeft, r.y + page->y - d->viewTop, r.width, r.height};
}
FmRectangle toPage(WPX* wp, const FmPage* page, FmRectangle r) {
  const DsDisplay* d = disp(wp);
  return {r.x + d->viewLeft, r.y - page->y + d->viewTop, r.width, r.height};
}
FmRectangle windowRect(WPX* wp) { return {0, 0, disp(wp)->winWidth, disp(wp)->winHeight}; }

FmRectangle borderWindow(WPX* wp, const FmPage* page, const DsBoundary* b) {
  FmRectangle r;
  DsBorderToRectangleShifted(wp, b, &r);
  return toWindow(wp, page, r);
}

// Erases a window area and repaints the desk where it reaches off the page.
void eraseArea(WPX* wp, const FmPage* page, const FmRectangle& a) {
  // Empty areas are dropped before the recording, so a watcher does not see them either.
  if (a.width < 1 || a.height < 1) return;
  if (gWatch) gWatched.push_back({false, a, a});
  DsClearArea(wp, a.x, a.y, a.width, a.height);
  const DsDisplay* d = disp(wp);
  if (a.x < -d->viewLeft || a.x + a.width > page->pageWidth - d->viewLeft || a.y < page->y - d->viewTop ||
      a.y + a.height > page->y + page->pageHeight - d->viewTop)
    DsDrawWeeds(wp, page, a.x, a.y, a.width, a.height);
}

void loadGobs(Work& w) {
  WPX* wp = w.wp;
  const FmRectangle win = windowRect(wp);
  auto load = [&](FmPage* page, std::vector<FmGob*>& list, std::vector<FmRectangle>& areas) {
    list.clear();
    areas.clear();
    eachGob(page, [&](FmGob& g) {
      // Reset before the tests below, so that a gob left out does not keep an index from an
      // earlier update.
      g.dsWord = -1;
      const FmRectangle a = clearArea(wp, &g);
      // Gobs outside the window take no part in the update; gobsNear skips them by their dsWord of
      // -1.
      if (!meets(a, win) || !DsGobNeedsDisplay(wp, &g)) return;
      g.dsWord = int32_t(list.size());
      list.push_back(&g);
      areas.push_back(a);
    });
  };
  load(w.O, w.oldGobs, w.oldArea);
  load(w.N, w.newGobs, w.newArea);
  const size_t no = w.oldGobs.size(), nn = w.newGobs.size();
  // The flags are sized to the lists just built, so this has to come after both loads.
  w.clearGob.assign(no, 0), w.moveGob.assign(no, 0), w.sameGob.assign(no, 0), w.gobCleared.assign(no, 0);
  w.newGob.assign(no, -1);
  w.paintGob.assign(nn, 0);
}

void loadBorders(Work& w) {
  WPX* wp = w.wp;
  DsCreateBorders(wp, &w.oldRegions);
  DsCreateBorders(wp, &w.newRegions);
  const FmRectangle win = windowRect(wp);
  auto load = [&](DsPageRegions& g, const FmPage* page, std::vector<DsBoundary*>& list) {
    list.clear();
    for (auto& b : g.borders) {
      // The same scheme as dsWord for gobs: -1 unless the line reaches into the window.
      b->updateIndex = -1;
      if (!meets(borderWindow(wp, page, b.get()), win)) continue;
      b->updateIndex = int32_t(list.size());
      list.push_back(b.get());
    }
  };
  load(w.oldRegions, w.O, w.oldBorders);
  load(w.newRegions, w.N, w.newBorders);
  w.clearBorder.assign(w.oldBorders.size(), 0);
  w.redrawBorder.assign(w.oldBorders.size(), 0);
  // New lines start out as to be painted; borderUpdate takes the mark off those that are already
  // on the screen.
  w.paintBorder.assign(w.newBorders.size(), 1);
}

bool looksSame(Work& w, size_t i, size_t j) {
  const FmGob *a = w.oldGobs[i], *b = w.newGobs[j];
  // The clear areas must agree in place as well as size, so a gob that moved by a single pixel is
  // left to markForMove.
  return a->kind == b->kind && a->attrDex == b->attrDex && a->ascent == b->ascent &&
         sameRect(w.oldArea[i], w.newArea[j]) && (a->text ? sameText(a, b) : sameObject(a, b));
}

void trivialUpdate(Work& w) {
  // Gobs are paired by list index alone. If one gob is inserted at index 3, the pairs from 3 on
  // usually fail the test, and markForMove then looks for their real counterparts among the gobs
  // marked here.
  const size_t n = std::min(w.oldGobs.size(), w.newGobs.size());
  for (size_t i = 0; i < n; ++i)
    if (looksSame(w, i, i)) {
      w.sameGob[i] = 1;
      w.newGob[i] = int(i);
    } else {
      w.clearGob[i] = w.paintGob[i] = 1;
    }
  // Old gobs beyond the shorter list have no partner and are erased; new ones beyond it are
  // painted.
  for (size_t i = n; i < w.oldGobs.size(); ++i) w.clearGob[i] = 1;
  for (size_t j = n; j < w.newGobs.size(); ++j) w.paintGob[j] = 1;
}

// New boundary lines listed in the cells a page rectangle covers, each once.
std::vector<DsBoundary*> newBordersNear(Work& w, const FmRectangle& pageRect) {
  std::vector<DsBoundary*> out;
  // Takes a page rectangle and picks by cell only, so a line returned may still miss the
  // rectangle. Callers test the geometry themselves.
  DsEachRegionCell(w.wp, w.newRegions, pageRect, [&](const DsRegionCell& c) {
    for (DsBoundary* b : c.borders)
      if (b->updateIndex >= 0 && std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  });
  return out;
}

void borderUpdate(Work& w) {
  WPX* wp = w.wp;
  // Page coordinates with the line's own shift added; the stored x and y are without it.
  auto shifted = [&](const DsBoundary* b) {
    FmRectangle r;
    DsBorderToRectangleShifted(wp, b, &r);
    return r;
  };
  // Split old lines where new ones cross them, so that each piece is either wholly
  // kept or wholly erased.
  for (size_t i = 0; i < w.oldBorders.size(); ++i) {
    // The list grows during this loop: pieces appended below are reached later and split against
    // further new lines. That is why it runs by index and reads the size afresh.
    DsBoundary* L = w.oldBorders[i];
    for (DsBoundary* M : newBordersNear(w, shifted(L))) {
      // Worked out again for each new line, since the previous round may have shortened L.
      const FmRectangle l = shifted(L), m = shifted(M);
      FmRectangle cut;
      // A one-pixel crossing, such as a thin vertical line over a thin horizontal one, is not
      // worth a split, and an old line that is wholly covered needs none.
      if (!FmClipRectangle(wp, &l, &m, &cut) || (cut.width == 1 && cut.height == 1) || sameRect(cut, l)) continue;
      FmRectangle pieces[4];
      const int n = FmSubdivideRectangle(wp, &l, &m, pieces);
      // L itself shrinks to the common part and the remainders become new records. An old line
      // from x 0 to 100 under a new one from 40 to 60 becomes 40 to 60, plus pieces 0 to 40 and 60
      // to 100.
      const FmRectangle kept{cut.x - L->xShift, cut.y - L->yShift, cut.width, cut.height};
      DsChangeBorder(wp, &w.oldRegions, L, &kept);
      for (int k = 0; k < n; ++k) {
        // The copy carries over the kind and the shifts; the shift is taken off the piece because
        // drawing adds it again.
        auto b = std::make_unique<DsBoundary>(*L);
        b->x = pieces[k].x - L->xShift, b->y = pieces[k].y - L->yShift;
        b->width = pieces[k].width, b->height = pieces[k].height;
        b->updateIndex = int32_t(w.oldBorders.size());
        DsBoundary* added = DsAddBorderToBorderList(wp, &w.oldRegions, std::move(b));
        DsAddBorderToRegions(wp, &w.oldRegions, added);
        w.oldBorders.push_back(added);
        // The flag lists must grow together with oldBorders, as they are read by the same index.
        w.clearBorder.push_back(0);
        w.redrawBorder.push_back(0);
      }
    }
  }
  for (size_t i = 0; i < w.oldBorders.size(); ++i) {
    const FmRectangle l = shifted(w.oldBorders[i]);
    // An old line goes unless some new line covers it whole.
    w.clearBorder[i] = 1;
    for (DsBoundary* M : newBordersNear(w, l)) {
      const FmRectangle m = shifted(M);
      if (contains(m, l)) w.clearBorder[i] = 0;
      // For equal lines clearBorder has just become 0, so the new one need not be painted. A new
      // line longer than the old piece is not contained in it and keeps its paint mark.
      if (contains(l, m)) w.paintBorder[size_t(M->updateIndex)] = w.clearBorder[i];
    }
  }
  // Erasing an old line also takes the pixels of new lines that cross it, so those are painted
  // again even if they were on the screen already.
  for (size_t i = 0; i < w.oldBorders.size(); ++i) {
    if (!w.clearBorder[i]) continue;
    const FmRectangle l = shifted(w.oldBorders[i]);
    for (DsBoundary* M : newBordersNear(w, l))
      if (!w.paintBorder[size_t(M->updateIndex)] && meets(l, shifted(M))) w.paintBorder[size_t(M->updateIndex)] = 1;
  }
}

// Listed gobs of a grid near a window rectangle, each once.
std::vector<int> gobsNear(Work& w, bool oldPage, const FmRectangle& windowArea) {
  std::vector<int> out;
  DsPageRegions& g = oldPage ? w.oldRegions : w.newRegions;
  // Cells are coarser than the rectangle, so the result holds candidates; callers still test for a
  // real overlap.
  DsEachRegionCell(w.wp, g, toPage(w.wp, oldPage ? w.O : w.N, windowArea), [&](const DsRegionCell& c) {
    for (FmGob* gob : c.gobs)
      if (gob->dsWord >= 0 && std::find(out.begin(), out.end(), gob->dsWord) == out.end()) out.push_back(gob->dsWord);
  });
  // Ascending list indexes, whatever the order of the cells.
  std::sort(out.begin(), out.end());
  return out;
}

// The pieces of boundary lines that cross a gob, relative to its position.
std::vector<FmRectangle> crossings(Work& w, bool oldPage, const FmRectangle& a) {
  std::vector<FmRectangle> out;
  const FmPage* page = oldPage ? w.O : w.N;
  DsPageRegions& g = oldPage ? w.oldRegions : w.newRegions;
  const FmRectangle pa = toPage(w.wp, page, a);
  DsEachRegionCell(w.wp, g, pa, [&](const DsRegionCell& c) {
    for (DsBoundary* b : c.borders) {
      FmRectangle r, cut;
      DsBorderToRectangleShifted(w.wp, b, &r);
      if (!FmClipRectangle(w.wp, &r, &pa, &cut)) continue;
      // Relative to the gob, so that places can be compared: a line at y 120 through a gob at y
      // 100 gives 20, as does a line at y 180 after the gob moved to 160.
      const FmRectangle rel{cut.x - pa.x, cut.y - pa.y, cut.width, cut.height};
      // A line can be listed in several cells. Counting it once matters because
      // gobsIntersectSameBorders compares the sizes of two such lists.
      if (std::none_of(out.begin(), out.end(), [&](const FmRectangle& o) { return sameRect(o, rel); }))
        out.push_back(rel);
    }
  });
  return out;
}

bool gobsIntersectSameBorders(Work& w, size_t i, size_t j) {
  const auto a = crossings(w, true, w.oldArea[i]), b = crossings(w, false, w.newArea[j]);
  // Neither list has duplicates, so with equal sizes it is enough to find each entry of a in b.
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const FmRectangle& r) {
    return std::any_of(b.begin(), b.end(), [&](const FmRectangle& s) { return sameRect(r, s); });
  });
}

// Takes the old gobs marked for erasing and the new ones marked for painting, and pairs those that
// look alike wherever they are. A pair becomes a move, or stays put if the place is the same;
// doubtful moves fall back to erase and paint.
void markForMove(Work& w) {
  WPX* wp = w.wp;
  const FmRectangle win = windowRect(wp);
  const int pageLeft = -disp(wp)->viewLeft, pageRight = w.O->pageWidth - disp(wp)->viewLeft;
  auto inPage = [&](const FmRectangle& a) { return a.x >= pageLeft && a.x + a.width <= pageRight; };
  for (size_t i = 0; i < w.oldGobs.size(); ++i) {
    // A copy takes its pixels from the screen, so the source has to be wholly in the window and
    // must not reach sideways onto the desk.
    if (!w.clearGob[i] || !contains(win, w.oldArea[i]) || !inPage(w.oldArea[i])) continue;
    const FmGob* a = w.oldGobs[i];
    for (size_t j = 0; j < w.newGobs.size(); ++j) {
      if (!w.paintGob[j]) continue;
      const FmGob* b = w.newGobs[j];
      const FmRectangle &oa = w.oldArea[i], &na = w.newArea[j];
      // Unlike in looksSame, the position may differ here; only the size of the area has to agree.
      if (a->kind != b->kind || a->attrDex != b->attrDex || a->ascent != b->ascent || oa.width != na.width ||
          oa.height != na.height || !inPage(na) || !(a->text ? sameText(a, b) : sameObject(a, b)))
        continue;
      // The copied pixels would carry the wrong pieces of boundary lines. The search ends here and
      // the gob stays marked for erasing and painting.
      if (!gobsIntersectSameBorders(w, i, j)) break;
      w.newGob[i] = int(j);
      // This happens when an inserted or removed gob shifted the list indexes but not the place on
      // the page.
      if (oa.x == na.x && oa.y == na.y) w.sameGob[i] = 1;
      else w.moveGob[i] = 1;
      w.clearGob[i] = 0;
      w.paintGob[j] = 0;
      break;
    }
  }
  // A gob that stays whose neighbour is repainted over it is repainted too.
  for (size_t i = 0; i < w.oldGobs.size(); ++i) {
    if (!w.sameGob[i] || w.moveGob[i] || w.newGob[i] < 0 || w.paintGob[size_t(w.newGob[i])]) continue;
    const size_t j = size_t(w.newGob[i]);
    for (int k : gobsNear(w, false, w.newArea[j]))
      if (size_t(k) != j && w.paintGob[size_t(k)] && overlapEnough(w.newArea[size_t(k)], w.newArea[j])) {
        w.paintGob[j] = 1;
        break;
      }
  }
  // A move is only a copy when every gob it overlaps moves by the same offset.
  for (size_t i = 0; i < w.oldGobs.size(); ++i) {
    if (!w.moveGob[i]) continue;
    const FmRectangle& na = w.newArea[size_t(w.newGob[i])];
    // A gob going from y 200 to 214 has dy 14. If an overlapping neighbour goes down by 12, or
    // does not move, its pixels would be carried along to the wrong place.
    const int dx = na.x - w.oldArea[i].x, dy = na.y - w.oldArea[i].y;
    for (int k : gobsNear(w, true, w.oldArea[i])) {
      if (size_t(k) == i || !overlapEnough(w.oldArea[size_t(k)], w.oldArea[i])) continue;
      bool sameOffset = false;
      if (w.moveGob[size_t(k)]) {
        const FmRectangle& nk = w.newArea[size_t(w.newGob[size_t(k)])];
        sameOffset = nk.x - w.oldArea[size_t(k)].x == dx && nk.y - w.oldArea[size_t(k)].y == dy;
      }
      if (!sameOffset) {
        // Back to erase and paint; newGob stays set, but without the move mark nothing is copied.
        w.moveGob[i] = 0;
        w.clearGob[i] = 1;
        w.paintGob[size_t(w.newGob[i])] = 1;
        break;
      }
    }
  }
}

// Lines due to be erased are skipped. The marked ones are drawn at the end of DsUpdatePage, after
// the gobs.
void markOldBordersMet(Work& w, const FmRectangle& windowArea) {
  for (size_t b = 0; b < w.oldBorders.size(); ++b)
    if (!w.clearBorder[b] && meets(borderWindow(w.wp, w.O, w.oldBorders[b]), windowArea)) w.redrawBorder[b] = 1;
}

void clearOldGobs(Work& w) {
  // Erasing can mark further gobs. If erasing gob 5 hits gobs 2 and 7, 7 is still ahead in this
  // pass and 2 asks for another. It ends because gobCleared lets a gob be marked by a neighbour
  // only while it has not been erased.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < w.oldGobs.size(); ++i) {
      if (!w.clearGob[i]) continue;
      w.clearGob[i] = 0;
      w.gobCleared[i] = 1;
      const FmRectangle a = w.oldArea[i];
      eraseArea(w.wp, w.O, a);
      for (int k : gobsNear(w, true, a)) {
        const size_t s = size_t(k);
        if (s == i || w.clearGob[s] || w.gobCleared[s] || !overlapEnough(w.oldArea[s], a)) continue;
        // The neighbour lost pixels, so it can be neither kept nor copied: its move is cancelled
        // and its counterpart painted.
        w.clearGob[s] = 1;
        w.moveGob[s] = 0;
        if (w.newGob[s] >= 0) w.paintGob[size_t(w.newGob[s])] = 1;
        if (s < i) again = true;
      }
      markOldBordersMet(w, a);
    }
  }
}

bool isDamaged(Work& w, const FmRectangle& r) {
  return std::any_of(w.damaged.begin(), w.damaged.end(), [&](const FmRectangle& d) { return meets(d, r); });
}
// Recording an area also marks the remaining old lines in it for redrawing.
void addDamaged(Work& w, const FmRectangle& r) {
  w.damaged.push_back(r);
  markOldBordersMet(w, r);
}

// Joins the waiting areas into one box, so that a block of text moves in few copies, and cuts out
// again the gaps whose pixels must not travel or must not be overwritten.
void mergeMoveAreas(Work& w, int dx, int dy) {
  WPX* wp = w.wp;
  if (w.moveAreas.empty()) return;
  // addMoveArea keeps the list in order of y, so the first area has the top edge; only left, right
  // and bottom may need to grow.
  FmRectangle B = w.moveAreas[0];
  for (const FmRectangle& a : w.moveAreas) {
    // The width grows before x moves, because it needs the old x.
    if (a.x < B.x) B.width += B.x - a.x, B.x = a.x;
    if (a.x + a.width > B.x + B.width) B.width = a.x + a.width - B.x;
    if (a.y + a.height > B.y + B.height) B.height = a.y + a.height - B.y;
  }
  // What the box covers beyond the areas. Two lines of height 15 at y 0 and y 20 leave a gap at y
  // 15 of height 5.
  std::vector<FmRectangle> holes{B};
  for (const FmRectangle& a : w.moveAreas) {
    std::vector<FmRectangle> next;
    for (const FmRectangle& h : holes)
      for (const FmRectangle& p : minus(wp, h, a)) next.push_back(p);
    holes.swap(next);
  }
  std::vector<FmRectangle> kept;
  for (const FmRectangle& h : holes) {
    bool keep = false;
    // A gap is cut out if it shows an old gob that is neither erased nor moving, or an old line
    // that stays, or if its destination holds a new gob that nobody is going to paint. Other gaps
    // travel along with the block.
    for (int k : gobsNear(w, true, h))
      if (!w.gobCleared[size_t(k)] && !w.moveGob[size_t(k)] && meets(w.oldArea[size_t(k)], h)) keep = true;
    for (size_t b = 0; b < w.oldBorders.size() && !keep; ++b)
      if (!w.clearBorder[b] && meets(borderWindow(wp, w.O, w.oldBorders[b]), h)) keep = true;
    const FmRectangle moved{h.x + dx, h.y + dy, h.width, h.height};
    for (int k : gobsNear(w, false, moved))
      if (!keep && !w.paintGob[size_t(k)] && meets(w.newArea[size_t(k)], moved)) keep = true;
    if (keep) kept.push_back(h);
  }
  // The box less the gaps to be spared replaces the list of areas.
  std::vector<FmRectangle> areas{B};
  for (const FmRectangle& h : kept) {
    std::vector<FmRectangle> next;
    for (const FmRectangle& a : areas)
      for (const FmRectangle& p : minus(wp, a, h)) next.push_back(p);
    areas.swap(next);
  }
  w.moveAreas.swap(areas);
}

// Carries out the waiting areas, which must share the offset dx, dy, and leaves the list empty for
// the next offset.
void moveAreas(Work& w, int dx, int dy) {
  WPX* wp = w.wp;
  mergeMoveAreas(w, dx, dy);
  for (const FmRectangle& S : w.moveAreas) {
    const FmRectangle D{S.x + dx, S.y + dy, S.width, S.height};
    if (isDamaged(w, S)) {
      // Its pixels were overwritten already: paint the destination afresh.
      std::vector<FmRectangle> rest{S};
      for (const FmRectangle& dmg : w.damaged) {
        std::vector<FmRectangle> next;
        for (const FmRectangle& r : rest)
          for (const FmRectangle& p : minus(wp, r, dmg)) next.push_back(p);
        rest.swap(next);
      }
      // Only the parts not yet touched are erased; the rest may already hold the result of an
      // earlier copy.
      for (const FmRectangle& r : rest) {
        addDamaged(w, r);
        eraseArea(wp, w.O, r);
      }
      for (size_t j = 0; j < w.newGobs.size(); ++j)
        if (meets(w.newArea[j], D)) w.paintGob[j] = 1;
      continue;
    }
    // Both ends are recorded: a later area whose source overlaps either of them finds its pixels
    // gone and takes the branch above.
    addDamaged(w, S);
    addDamaged(w, D);
    if (gWatch) gWatched.push_back({true, S, D});
    DsCopyArea(wp, S.x, S.y, S.width, S.height, D.x, D.y);
    // The overlap now holds the new picture, so only the uncovered part is erased. A block at y
    // 100 of height 50 moved down by 14 leaves y 100 to 114 to erase.
    for (const FmRectangle& r : minus(wp, S, D)) eraseArea(wp, w.O, r);
  }
  w.moveAreas.clear();
}

// Inserts before the first area that is lower, or level and further right, which is the order
// mergeMoveAreas depends on.
void addMoveArea(Work& w, const FmRectangle& a) {
  auto it = std::find_if(w.moveAreas.begin(), w.moveAreas.end(),
                         [&](const FmRectangle& m) { return m.y > a.y || (m.y == a.y && m.x > a.x); });
  w.moveAreas.insert(it, a);
}

void moveGobs(Work& w) {
  const size_t n = w.oldGobs.size();
  size_t first = n;
  for (size_t i = 0; i < n && first == n; ++i)
    if (w.moveGob[i]) first = i;
  if (first == n) return;
  // Moving down, the lowest block goes first so that no copy lands on a source.
  const bool down = w.newArea[size_t(w.newGob[first])].y > w.oldArea[first].y;
  bool have = false;
  int dx = 0, dy = 0;
  for (size_t k = 0; k < n; ++k) {
    // The direction is taken from the first moving gob and holds for the whole list.
    const size_t i = down ? n - 1 - k : k;
    if (!w.moveGob[i]) continue;
    const FmRectangle& na = w.newArea[size_t(w.newGob[i])];
    const int ox = na.x - w.oldArea[i].x, oy = na.y - w.oldArea[i].y;
    // Consecutive gobs with one offset are gathered; a change of offset carries out the run so
    // far. Offsets 14, 14, 28 give two calls, the second from the end of the function.
    if (have && (ox != dx || oy != dy)) moveAreas(w, dx, dy);
    have = true, dx = ox, dy = oy;
    addMoveArea(w, w.oldArea[i]);
  }
  if (have) moveAreas(w, dx, dy);
}

void paintNewGobs(Work& w) {
  for (size_t j = 0; j < w.newGobs.size(); ++j) {
    if (!w.paintGob[j]) continue;
    // Cleared before the shading check below, which may mark other gobs of the line.
    w.paintGob[j] = 0;
    FmGob* g = w.newGobs[j];
    DsDrawGob(w.wp, g);
    if (g->kind != FM_SHADING) continue;
    // Text is drawn over its shading: what comes after it in its line, and for a
    // border line the lines after it in its urect.
    FmLine* line = g->line;
    auto markLine = [&](FmLine* l) {
      for (int k = 0; k < l->numGobs; ++k)
        if (l->gobs[k].dsWord > int(j)) w.paintGob[size_t(l->gobs[k].dsWord)] = 1;
    };
    markLine(line);
    if (FmLineKindOf(line) == FM_BORDER_LINE && line->urect)
      for (int l = FmLineIndex(line) + 1; l < line->urect->numLines; ++l) markLine(&line->urect->lines[l]);
  }
}

void drawBoundary(WPX* wp, const FmPage* page, const DsBoundary* b) {
  const FmRectangle r = borderWindow(wp, page, b);
  // The end points are inclusive: x 10 with width 5 is drawn from 10 to 14.
  DsDrawBoundaryLine(wp, r.x, r.y, r.x + r.width - 1, r.y + r.height - 1, b->kind);
}

bool windowShown(const DsDisplay* d) { return d && d->ownDisplay && d->xWindow && !d->batch; }

}  // namespace

// The three hooks may stay null; the code tests each one before calling it.
void (*DsUpdatePointerHook)(WPX* wp) = nullptr;
void (*DjUpdatePageHook)(WPX* wp, FmPage* held, FmPage* now) = nullptr;
void (*DjQuickLineHook)(WPX* wp, FmLine* held, FmLine* now, int page, int rect, int urect, int line) = nullptr;

void DsWatchAreas(bool on) {
  // The list is emptied when watching stops as well, so it has to be read before that.
  gWatch = on;
  gWatched.clear();
}
const std::vector<DsAreaCall>& DsWatchedAreas() { return gWatched; }

int DsLineHasBorderGob(WPX*, const FmLine* line) {
  for (int g = 0; g < line->numGobs; ++g) {
    const int k = line->gobs[g].kind;
    // Change marks count too, not just the border kinds.
    if (FmGobIsBorderKind(k) || k == FM_CHNG_BAR || k == FM_CHNG_DEL || k == FM_CHNG_ADD) return 1;
  }
  return 0;
}

void DsClearAllHilights(WPX* wp, FmPage* page) {
  DsDisplay* d = disp(wp);
  if (!d || wp->remoteClient || !DsPageOnScreen(wp, page)) return;
  eachGob(page, [&](FmGob& g) {
    auto* e = static_cast<DsGobExtra*>(g.dsPtr);
    if (!e || e->highlightWidth == 0) return;
    int sx, sy;
    DsScreenPosOfGob(wp, &g, &sx, &sy);
    // Inverting a second time restores the pixels. The extent is then set to 0, or the next call
    // would put the highlight back.
    DsInvertArea(wp, sx + e->highlightX, sy, e->highlightWidth, g.height);
    e->highlightX = e->highlightWidth = 0;
    d->cursorUpdatePending = true;
  });
}

void DsExposeNewPage(WPX* wp, FmPage* O, FmPage* N) {
  // Must come before the copy below, while O still has the extents of the highlights on the
  // screen.
  DsClearAllHilights(wp, O);
  FmRectangle before{}, after{};
  // Measured before the copy, because afterwards O holds the new layout and the old place on the
  // screen is lost.
  const bool had = DsPageClipsScreen(wp, O, &before);
  // With one record for both there is nothing to copy, and the page is simply exposed.
  if (O != N) DsCopyDisplayPage(wp, N, O);
  const bool has = DsPageClipsScreen(wp, O, &after);
  // The expose erases what it draws and paints the desk beside the page.
  if (had) DsExpose(wp, before.x, before.y, before.width, before.height, nullptr);
  if (has && !(had && sameRect(before, after))) DsExpose(wp, after.x, after.y, after.width, after.height, nullptr);
}

void DsUpdatePage(WPX* wp, FmPage* O, FmPage* N) {
  DsDisplay* d = disp(wp);
  if (!d || wp->remoteClient) return;
  // A gob by gob comparison needs both pictures in the same frame; with another size or position
  // the page is replaced as a whole.
  if (O->pageWidth != N->pageWidth || O->pageHeight != N->pageHeight || O->y != N->y) {
    DsExposeNewPage(wp, O, N);
    return;
  }
  Work& w = work();
  w.wp = wp, w.O = O, w.N = N;
  w.damaged.clear();
  w.moveAreas.clear();
  DsClearAllHilights(wp, O);
  // The grids have to exist before loadBorders adds the boundary lines to them.
  DsCreateRegions(wp, N, &w.newRegions);
  DsCreateRegions(wp, O, &w.oldRegions);
  loadGobs(w);
  loadBorders(w);
  trivialUpdate(w);
  borderUpdate(w);
  markForMove(w);
  // The order from here on matters: erasing can still cancel moves, moving can still ask for gobs
  // to be painted, and painting comes after the copies so that they do not overwrite it.
  clearOldGobs(w);
  for (size_t b = 0; b < w.oldBorders.size(); ++b)
    if (w.clearBorder[b]) eraseArea(wp, O, borderWindow(wp, O, w.oldBorders[b]));
  moveGobs(w);
  paintNewGobs(w);
  // Lines come after the gobs, whose erasing and drawing may have gone over them.
  for (size_t b = 0; b < w.oldBorders.size(); ++b)
    if (w.redrawBorder[b] && !w.clearBorder[b]) drawBoundary(wp, O, w.oldBorders[b]);
  for (size_t b = 0; b < w.newBorders.size(); ++b)
    if (w.paintBorder[b]) drawBoundary(wp, N, w.newBorders[b]);
  // The grids point into the pages: they go with this update.
  DsCleanRegionsAndBorders(wp, &w.oldRegions);
  DsCleanRegionsAndBorders(wp, &w.newRegions);
  // These too point into the pages, and the caller's new page does not outlive the call to
  // DsUpdate.
  w.oldGobs.clear(), w.newGobs.clear();
}

namespace {
// The initializer runs at program start: the assignment hooks DsUpdate into the formatter and the
// comma expression yields the value of the constant.
[[maybe_unused]] const bool gUpdateInstalled = (FmUpdateDisplayCopyHook = DsUpdate, true);
}  // namespace

int DsUpdate(WPX* wp, FmPage* page) {
  DsDisplay* d = disp(wp);
  // A page the window shows keeps the layout's copy too, which quick formatting
  // re-lays lines on.
  if (windowShown(d) && FmPageOnScreen(wp, page)) FmPageOnScreen(wp, page->pageNum, true);
  // Kept apart from result and joined to it on return, so either copy is enough for the answer 1.
  const int layoutCopy = DsUpdateScreenCopy(wp, page);
  if (!d) return layoutCopy;
  FmPage* C = DsPageFromCache(wp, page);
  FmPage T{};
  auto build = [&] {
    // T is a private copy, so the conversion to display coordinates does not touch the formatter's
    // page.
    FmCopyPage(wp, page, &T);
    T.status |= FM_PAGE_DISPLAYCOPY;
    DsConvertPageCoords(wp, &T);
  };
  int result = 0;
  // With a remote client the window is never drawn in, whether it exists or not.
  if (!windowShown(d) || wp->remoteClient) {
    build();
    if (DsPageNeedsCached(wp, &T)) {
      // A remote client hears what changed from the copy it holds.
      if (C && wp->remoteClient && !wp->printing && DjUpdatePageHook) DjUpdatePageHook(wp, C, &T);
      if (!C) {
        // Each page is the last one when it is laid out: the copies no longer needed
        // make room first, as in the window, or every page would stay.
        DsVerifyCache(wp);
        C = DsAddPage(wp);
      }
      // Without a free record the page is not held, and result stays 0.
      if (C) DsCopyDisplayPage(wp, &T, C), result = 1;
    }
  } else if (C) {
    const int n = int(C - d->dispPages);
    // The old picture is in another place on the screen, so a comparison in place would not help.
    if (page->flags & FM_PAGE_MOVED) {
      build();
      DsExposeNewPage(wp, C, &T);
    } else if (!DsPageOnScreen(wp, C) && !FmPageOnScreen(wp, page)) {
      // Neither the held copy nor the new page is on the screen: the record is replaced and
      // nothing is drawn.
      build();
      DsCopyDisplayPage(wp, &T, C);
    } else {
      build();
      if (C->pageWidth != T.pageWidth || C->pageHeight != T.pageHeight || C->y != T.y) {
        // This already copies T into the record; DsUpdatePage does not, hence the separate copy in
        // the other branch.
        DsExposeNewPage(wp, C, &T);
      } else {
        DsUpdatePage(wp, C, &T);
        // Only now, since DsUpdatePage compares against the old picture and needs it intact until
        // it is done.
        DsCopyDisplayPage(wp, &T, &d->dispPages[n]);
      }
    }
    result = 1;
    if (DsPageOnScreen(wp, &d->dispPages[n])) if (DsUpdatePointerHook) DsUpdatePointerHook(wp);
  } else if (FmPageCanBeCached(wp, page)) {
    build();
    if (FmPage* added = DsAddPageToCache(wp, &T)) {
      if (DsPageOnScreen(wp, added)) {
        // The record was just added and holds the new layout, so it serves as both old and new
        // page.
        DsExposeNewPage(wp, added, added);
        if (DsUpdatePointerHook) DsUpdatePointerHook(wp);
      }
      result = 1;
    }
  }
  // Reached on each path past the early return, also with T still empty when nothing was built.
  FmCleanPage(wp, &T);
  return result | layoutCopy;
}

// ---------------------------------------------------------------------------
// Quick update of one line.

int DsGobsLookTheSame(WPX* wp, FmGob* a, FmGob* b, int* x) {
  const auto* ea = static_cast<const DsGobExtra*>(a->dsPtr);
  // Called for its effect on the gob's extra record, which is read again after it; clearX from
  // there is the starting value of x.
  clearArea(wp, a);
  ea = static_cast<const DsGobExtra*>(a->dsPtr);
  *x = ea->clearX;
  if (a->kind != b->kind) return 0;
  if (!a->text && a->kind != FM_PILCRO && !b->text && sameObject(a, b) && a->x == b->x && a->y == b->y &&
      a->width == b->width && a->height == b->height)
    return 1;
  bool same = false;
  if (a->x == b->x && a->y == b->y) {
    if (a->kind == FM_PILCRO) {
      // A paragraph mark has its size compared through the clear area rather than its text.
      const FmRectangle ca = clearArea(wp, a), cb = clearArea(wp, b);
      same = ca.width == cb.width && ca.height == cb.height;
    } else if (a->text && b->text && a->attrDex == b->attrDex) {
      if (std::strcmp(a->text, b->text) == 0 && a->width == b->width) {
        same = true;
      } else if (a->spellWord == 0 && b->spellWord == 0) {
        // Both gobs are prepared before the character widths are measured below.
        DsBustUpGob(wp, a);
        DsBustUpGob(wp, b);
        // The common leading characters stay; the erase starts after them.
        int n = 0;
        while (a->text[n] && a->text[n] == b->text[n]) ++n;
        while (n > 0 && DsGobCharsWidth(wp, a, 0, n) != DsGobCharsWidth(wp, b, 0, n)) --n;
        // From "format" to "forget" the first 3 characters agree. If "for" is equally wide in
        // both, x becomes the gob's x plus that width; if not, the common part is shortened until
        // the widths agree. The result is still 0, but less has to be erased.
        if (n > 0) *x = std::max(*x, a->x + DsGobCharsWidth(wp, a, 0, n));
      }
    }
  }
  if (!same) return 0;
  if (a->spellWord != b->spellWord) return 0;
  // A highlight starting left of x pulls the start of the erase back to it.
  if (a->text && ea->highlightWidth && a->x + ea->highlightX != *x) {
    *x = std::min(*x, a->x + ea->highlightX);
    return 0;
  }
  return 1;
}

void DsQuickUpdate(WPX* wp, const FmLine* oldLine, FmLine* newLine, int rectIndex, int urectIndex, int lineIndex) {
  DsDisplay* d = disp(wp);
  if (wp->remoteClient) {
    // The client redraws the line from its difference.
    if (!d || !newLine || !oldLine || !oldLine->urect || !oldLine->urect->rect || !DjQuickLineHook) return;
    const FmPage* page = oldLine->urect->rect->page;
    DjQuickLineHook(wp, const_cast<FmLine*>(oldLine), newLine, page ? page->pageNum : 0, rectIndex, urectIndex,
                    lineIndex);
    return;
  }
  if (!windowShown(d) || !oldLine || !oldLine->urect) return;
  FmPage* page = oldLine->urect->rect->page;
  auto unite = [](FmRectangle& u, const FmRectangle& a) {
    // Empty areas are ignored and an empty union takes over the first real one, so the initial
    // rectangle at 0, 0 does not stretch the result.
    if (a.width < 1 || a.height < 1) return;
    if (u.width < 1 || u.height < 1) {
      u = a;
      return;
    }
    const int r = std::max(u.x + u.width, a.x + a.width), b = std::max(u.y + u.height, a.y + a.height);
    u.x = std::min(u.x, a.x), u.y = std::min(u.y, a.y);
    u.width = r - u.x, u.height = b - u.y;
  };
  FmLine* old = const_cast<FmLine*>(oldLine);
  FmRectangle oldUnion{0, 0, 0, 0}, erase{0, 0, 0, 0};
  for (int g = 0; g < old->numGobs; ++g) unite(oldUnion, clearArea(wp, &old->gobs[g]));
  if (newLine && newLine->numGobs == old->numGobs) {
    // The leftmost window x at which a pair of gobs differs; if it keeps this value the line looks
    // as before and nothing is drawn.
    int from = INT32_MAX;
    for (int g = 0; g < old->numGobs; ++g) {
      int x;
      // x comes back in document pixels, whereas the clear areas are in window pixels.
      if (!DsGobsLookTheSame(wp, &old->gobs[g], &newLine->gobs[g], &x)) from = std::min(from, x - d->viewLeft);
    }
    if (from == INT32_MAX) return;
    erase = oldUnion;
    // A line from x 100 of width 300 that differs from 180 on is erased from 180 with width 220.
    // The width has to be reduced before x changes.
    if (from > erase.x) erase.width -= from - erase.x, erase.x = from;
  } else {
    // With another number of gobs, or no new line, the pairs mean nothing and the whole old line
    // is erased.
    erase = oldUnion;
  }
  // Covers the erased part and the whole new line, which may be longer than the old one.
  FmRectangle draw = erase;
  if (newLine)
    for (int g = 0; g < newLine->numGobs; ++g) unite(draw, clearArea(wp, &newLine->gobs[g]));
  // Another line reaching into the area is drawn again there, clipped to it.
  bool others = false;
  eachGob(page, [&](FmGob& g) {
    if (!others && g.line != newLine && g.line != old && DsGobNeedsDisplay(wp, &g) && meets(clearArea(wp, &g), draw))
      others = true;
  });
  eraseArea(wp, page, erase);
  if (others) {
    DsUnPaintCursor(wp);
    DsSetClip(wp, draw.x, draw.y, draw.width, draw.height);
    eachGob(page, [&](FmGob& g) {
      // The old line's gobs are left out; the new line is drawn by this walk along with its
      // neighbours, in page order.
      if (g.line != old && meets(clearArea(wp, &g), draw)) DsDrawGob(wp, &g);
    });
    DsUnsetClip(wp);
  } else if (newLine) {
    for (int g = 0; g < newLine->numGobs; ++g) DsDrawGob(wp, &newLine->gobs[g]);
  }
  // Erasing and drawing may have cut boundary lines in this area, whichever branch was taken.
  DsRepairBoundaries(wp, draw.x, draw.y, draw.width, draw.height);
}

void DsQuickPixmapUpdate(WPX* wp, FmPage* page, int x, int y, int w, int h) {
  DsDisplay* d = disp(wp);
  if (!windowShown(d) || w < 1 || h < 1) return;
  // Done before the clip is set, so that the whole cursor is taken away and not just the part
  // inside the rectangle.
  DsUnPaintCursor(wp);
  // Drawn into the window under a clip: the expose erases, paints the desk and
  // the gobs that meet the rectangle, and the boundary lines are repaired after.
  DsSetClip(wp, x, y, w, h);
  DsClearArea(wp, x, y, w, h);
  DsExposePage(wp, page, x, y, w, h);
  DsUnsetClip(wp);
  DsRepairBoundaries(wp, x, y, w, h);
}

void DsRepairBoundaries(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = disp(wp);
  if (!windowShown(d) || !DsAnyBoundaryShown(wp)) return;
  const FmRectangle area{x, y, w, h};
  for (int p = 0; p < d->dispPageCount; ++p) {
    // A throwaway list for one page, built with the boundary lines alone since no gobs are looked
    // up.
    DsPageRegions g;
    g.page = &d->dispPages[p];
    DsCreateBorders(wp, &g);
    for (auto& b : g.borders) {
      const FmRectangle r = borderWindow(wp, g.page, b.get());
      FmRectangle cut;
      if (!FmClipRectangle(wp, &r, &area, &cut)) continue;
      // Only the piece inside the rectangle is drawn; the ends are inclusive, hence the minus 1.
      DsDrawBoundaryLine(wp, cut.x, cut.y, cut.x + cut.width - 1, cut.y + cut.height - 1, b->kind);
    }
  }
}

void DsDrawBoundaryLine(WPX* wp, int x1, int y1, int x2, int y2, int kind) {
  DsDisplay* d = disp(wp);
  if (!windowShown(d) || wp->remoteClient) return;
  // A pixel value set in the resources wins over a colour name, and the name over the fallback. A
  // null result tells the code below to draw with pixel.
  auto colour = [&](const char* pixelKey, const char* nameKey, const char* fallback, unsigned long* pixel) {
    if (const char* p = UPbyName(pixelKey); p && *p) {
      *pixel = std::strtoul(p, nullptr, 10);
      return (const char*)nullptr;
    }
    const char* n = UPbyName(nameKey);
    return n && *n ? n : fallback;
  };
  unsigned long pixel = 0;
  const char* name = nullptr;
  switch (kind) {
    case DS_BOUNDARY_TEXT: name = colour("wpBoundaryColorPixel", "wpBoundaryColorName", "Grey 50", &pixel); break;
    case DS_BOUNDARY_CELL:
      name = colour("wpCellBoundaryColorPixel", "wpCellBoundaryColorName", "Blue 50", &pixel);
      break;
    case DS_BOUNDARY_PAGE: name = "Black"; break;
    // Kinds without a colour of their own are drawn as a fine line and skip the choice below.
    default: DsDrawFineLine(wp, x1, y1, x2, y2); return;
  }
  if (name) DsDrawLine(wp, x1, y1, x2, y2, 1, name);
  else DsDrawLinePixelScreen(wp, x1, y1, x2, y2, 1, pixel);
}
