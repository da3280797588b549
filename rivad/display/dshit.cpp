// Hit testing over the pages in pixels.
#include "dshit.h"

#include <climits>

#include "dscache.h"
#include "dscoords.h"
#include "dsfit.h"
#include "dsgob.h"
#include "dsmain.h"
#include "wpbead.h"
#include "eqne.h"
#include "fmutils.h"
#include "wppara.h"

namespace {

// These marks give way in DsGetGobFromXY: a gob of another kind under the same point is returned
// first, and a mark is returned only when nothing else holds the point.
bool formatChar(int kind) {
  return kind == FM_PILCRO || kind == FM_PAGE_BRK || kind == FM_SECT_BRK || kind == FM_COLUMN_BRK ||
         kind == FM_NEWLINE;
}

// A frame laid over the text (frame mode 2) takes points only while the cursor is
// in it or it is the selected object; otherwise the text behind it is hit.
bool frameTakesPoints(WPX* wp, const FmRect& rect) {
  if (FmRectKindOf(&rect) != FM_FRAME_RECT || (rect.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT != 2) return true;
  // A mode 2 frame with no bead of its own, or with no starting place, can't be matched to the
  // cursor, so it never takes points.
  if (!rect.bead || !rect.start.bead) return false;
  int first = 0, last = 0;
  // Both bounds count as inside. When the cursor isn't between them, the frame can still qualify
  // below as the selected object.
  if (EdGetFrameBounds(wp, rect.bead, &first, &last) && wp->selStart.bead >= first && wp->selStart.bead <= last)
    return true;
  return wp->frameSelected && DsLocEqual(rect.start, wp->selStart);
}
// Unlike frameTakesPoints this ignores the cursor, so the search over whole pages passes over a
// mode 2 frame even while it is being edited. Such a frame is reached through the direct hit, the
// urect or the rect instead.
bool overlaid(const FmRect& rect) {
  return FmRectKindOf(&rect) == FM_FRAME_RECT && (rect.flags & FM_RECT_WRAP) >> FM_RECT_WRAP_SHIFT == 2;
}

// The notes' separator line is drawn from a glossary outside every flow: it holds
// no place for the cursor, which the legalizer would move to the document's start.
bool inBar(const FmGob& g) {
  return g.line && g.line->urect && g.line->urect->rect && FmRectKindOf(g.line->urect->rect) == FM_BAR_RECT;
}

bool bodyText(const FmRect& rect) {
  const int kind = FmRectKindOf(&rect);
  return kind == FM_FLOW_RECT || kind == FM_ENDDOC_RECT || kind == FM_FRAME_RECT;
}

// Every search by point filters through here, so a border, a change mark or a separator line can't
// become the cursor's gob. A frame anchor counts only while anchors are shown.
bool searchable(WPX* wp, const FmGob& g) {
  return !DsBorderGob(wp, &g) && (g.kind != FM_FRAME_ANCH || DsFrameAnchorsNeedDisplay(wp)) && !inBar(g);
}

struct Box {
  int left, top, width, height;
};
// The box is in window pixels, the same space as the x and y the searches receive. Its right and
// bottom edges lie just outside the gob.
Box boxOf(WPX* wp, const FmGob& g) {
  int x, y;
  DsScreenPosOfGob(wp, &g, &x, &y);
  return {x, y, g.width, g.height};
}

template <class Fn>
void eachLineOfURect(FmURect& u, Fn fn) {
  for (int l = 0; l < u.numLines; ++l) fn(u.lines[l]);
}

// The two nearest-gob searches over a set of gobs: horizontal among the gobs whose
// rows hold y, vertical among all of them. Distances run down strictly, so among
// equal ones the first gob walked wins.
struct Nearest {
  WPX* wp;
  int x, y;
  int hmin = INT_MAX, vmin = INT_MAX;
  FmGob* hbest = nullptr;
  FmGob* vbest = nullptr;
  void offer(FmGob& g) {
    if (!searchable(wp, g)) return;
    const Box b = boxOf(wp, g);
    if (y >= b.top && y < b.top + b.height) {
      // A gob that spans x gives a negative distance and so beats one that merely lies beside it.
      // With left 10 and width 20, x = 15 gives 15 - 30 = -15, while x = 4 gives 6 and x = 35
      // gives 5.
      const int s = b.left > x ? b.left - x : x - (b.left + b.width);
      if (s < hmin) hmin = s, hbest = &g;
    }
    // The vertical winner is kept for every gob offered, but level() uses it only when no gob's
    // rows hold y.
    const int v = b.top > y ? b.top - y : y - (b.top + b.height);
    if (v < vmin) vbest = &g, vmin = v;
  }
};

template <class Fn>
void eachGobOfURect(FmURect& u, Fn fn) {
  eachLineOfURect(u, [&](FmLine& l) {
    for (int g = 0; g < l.numGobs; ++g) fn(l.gobs[g]);
  });
}

// The rect under the point, else, for a point in a page's margin, the rect whose
// rows hold y and whose nearer side is nearest to x: the margin beside a column
// belongs to the column's text, not to a note or a header that lies nearer in a
// straight line.
FmRect* rectUnderOrBeside(WPX* wp, int x, int y, bool flowOnly) {
  // A separator's rect counts as no hit, so the point goes on to the search for a rect beside it.
  // The caller must have checked that the display state exists, as it is used below without a
  // test.
  if (FmRect* r = DsRectFromXY(wp, x, y, flowOnly, true); r && FmRectKindOf(r) != FM_BAR_RECT) return r;
  DsDisplay* d = DsStateOf(wp);
  // Rects are held in display coordinates, so the window point is shifted by the view's origin
  // before comparing.
  const int px = x + d->viewLeft, py = y + d->viewTop;
  FmRect* best = nullptr;
  int bestDistance = INT_MAX;
  for (int p = 0; p < d->dispPageCount; ++p)
    for (int r = 0; r < d->dispPages[p].numRects; ++r) {
      FmRect& rect = d->dispPages[p].rects[r];
      if ((flowOnly && FmRectKindOf(&rect) != FM_FLOW_RECT) || FmRectKindOf(&rect) == FM_BAR_RECT ||
          !frameTakesPoints(wp, rect) || py < rect.y || py >= rect.y + rect.height)
        continue;
      // Distance is zero across the rect's width and on its right edge. For a rect at x = 100 and
      // 200 wide, px = 80 gives 20 and px = 330 gives 30. Equal distances keep the first rect
      // walked.
      const int distance = px < rect.x ? rect.x - px : std::max(0, px - (rect.x + rect.width));
      if (distance < bestDistance) bestDistance = distance, best = &rect;
    }
  return best;
}

}  // namespace

// Change bars and change marks count as borders here: they decorate a line and hold no place for
// the cursor.
bool DsBorderGob(WPX*, const FmGob* g) {
  return FmGobIsBorderKind(g->kind) || g->kind == FM_CHNG_BAR || g->kind == FM_CHNG_DEL || g->kind == FM_CHNG_ADD;
}

// Boxes are half open, so a point on the seam between two adjoining gobs belongs to the right or
// lower one. The first ordinary gob in page, rect and line order wins at once; among format marks
// the last one walked wins, as each overwrites formatHit. Null means no searchable gob holds the
// point.
FmGob* DsGetGobFromXY(WPX* wp, int x, int y, bool flowOnly) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return nullptr;
  FmGob* formatHit = nullptr;
  for (int p = 0; p < d->dispPageCount; ++p) {
    FmPage& page = d->dispPages[p];
    for (int r = 0; r < page.numRects; ++r) {
      FmRect& rect = page.rects[r];
      if (flowOnly && FmRectKindOf(&rect) != FM_FLOW_RECT) continue;
      if (!frameTakesPoints(wp, rect)) continue;
      for (int u = 0; u < rect.numURects; ++u)
        for (int l = 0; l < rect.urects[u].numLines; ++l) {
          FmLine& line = rect.urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g) {
            FmGob& gob = line.gobs[g];
            if (!searchable(wp, gob)) continue;
            const Box b = boxOf(wp, gob);
            if (y < b.top || y >= b.top + b.height || x < b.left || x >= b.left + b.width) continue;
            if (!formatChar(gob.kind)) return &gob;
            formatHit = &gob;
          }
        }
    }
  }
  return formatHit;
}

// A direct hit returns with pastLineEnd at 0; only a gob chosen by distance is tested against its
// line's right end. pastLineEnd may be null. The result is null when there is no display state or
// no searchable gob is found.
FmGob* DsGetNearestGobFromXY(WPX* wp, int x, int y, bool flowOnly, int16_t* pastLineEnd) {
  DsDisplay* d = DsStateOf(wp);
  int16_t past = 0;
  if (pastLineEnd) *pastLineEnd = 0;
  if (!d) return nullptr;
  bool jumped = false;
  FmGob* chosen = nullptr;
  // Each round looks in the urect, then the rect, then every page under the point;
  // a vertical jump moves y onto the nearest gob's top and looks again, once.
  for (int round = 0; round < 2 && !chosen; ++round) {
    if (FmGob* g = DsGetGobFromXY(wp, x, y, flowOnly)) return g;
    bool restart = false;
    // True means the search ends at this level, with a gob, a jump or nothing; false passes it to
    // the next wider level. As an example, with y = 150 and the nearest gob at top 100 and height
    // 20, y becomes 100, so in the next round that gob's rows hold y and the horizontal search can
    // choose among its neighbours.
    auto level = [&](auto each) {
      Nearest n{wp, x, y};
      each(n);
      if (n.hbest) return chosen = n.hbest, true;
      if (!n.vbest) return false;  // nothing here: the next level
      // Without this stop a second jump could move y again; chosen stays null and the function
      // returns null.
      if (jumped) return true;     // a second miss after a jump: none
      y = boxOf(wp, *n.vbest).top;
      jumped = restart = true;
      return true;
    };
    bool done = false;
    // The narrowest area goes first, so a point in a gap between two lines stays with the urect it
    // lies in rather than going to a nearer line of another column.
    if (FmURect* u = DsURectFromXY(wp, x, y, flowOnly, true))
      done = level([&](Nearest& n) { eachGobOfURect(*u, [&](FmGob& g) { n.offer(g); }); });
    if (!done)
      if (FmRect* r = rectUnderOrBeside(wp, x, y, flowOnly))
        done = level([&](Nearest& n) {
          for (int u = 0; u < r->numURects; ++u) eachGobOfURect(r->urects[u], [&](FmGob& g) { n.offer(g); });
        });
    // Over the pages the body's text (the flow, the notes at the document's end,
    // frames) is looked at first: a point in the empty page below the text goes to
    // its last line, not to a footnote or a footer that lies nearer.
    auto pages = [&](bool bodyOnly) {
      return level([&](Nearest& n) {
        for (int p = 0; p < d->dispPageCount; ++p)
          for (int r = 0; r < d->dispPages[p].numRects; ++r) {
            FmRect& rect = d->dispPages[p].rects[r];
            if (overlaid(rect) || (flowOnly && FmRectKindOf(&rect) != FM_FLOW_RECT) || (bodyOnly && !bodyText(rect)))
              continue;
            for (int u = 0; u < rect.numURects; ++u) eachGobOfURect(rect.urects[u], [&](FmGob& g) { n.offer(g); });
          }
      });
    };
    // The second pass runs only when the first finds no body gob at all. A jump already counts as
    // done, so a footer can't win over body text by being nearer.
    if (!done) done = pages(true) || pages(false);
    if (!done || !restart) break;
  }
  if (!chosen) return nullptr;
  if (x >= DsRightScreenExtentOfLine(wp, chosen->line)) past = 1;
  if (pastLineEnd) *pastLineEnd = past;
  return chosen;
}

// On false, loc is left as it was. In equation mode only a gob whose bead is an equation gives a
// place.
bool DsGetLocationInGobFromX(WPX* wp, WpLoc* loc, FmGob* gob, int x) {
  if (!gob || !loc || !gob->start.bead) return false;
  const int bead = gob->start.bead;
  const int cls = WpClassOf(wp, bead);
  if (wp->eqnMode && cls != ED_EQUATION) return false;
  const Box b = boxOf(wp, *gob);
  loc->bead = bead;
  if (cls == ED_TEXT) {
    // Gobs of other kinds, such as tabs, use offset 0 within the gob, so a click anywhere on them
    // lands at their start. For text, x is clamped to the gob's width, so a point beyond either
    // side gives the nearer end.
    int px = gob->kind == FM_TEXT || gob->kind == FM_NEWLINE ? std::max(0, x - b.left) : 0;
    px = std::min(px, gob->width);
    loc->offset = gob->start.offset + (gob->text ? DsGobOffsetFromXOffset(wp, gob, px) : 0);
  } else if (cls == ED_EQUATION) {
    // The right half of an element means the place after it: with left 100 and width 20, x = 110
    // keeps the start offset and x = 111 adds one. The result is then legalized, since not every
    // offset in an equation can hold the cursor.
    loc->offset = EqnLegalizeOffset(wp, bead, gob->start.offset + (x > b.left + b.width / 2 ? 1 : 0));
  } else {
    loc->offset = 0;
  }
  return true;
}

// Only x matters here; the caller has already settled on the line. A gob that spans x wins,
// otherwise the one with the closest edge. The right edge is the last pixel inside, so a gob at 50
// and 10 wide is measured from 50 and 59.
bool DsGetLocationInLineFromX(WPX* wp, WpLoc* loc, FmLine* line, int x) {
  if (!line || !loc) return false;
  FmGob* best = nullptr;
  int bestDistance = INT_MAX;
  for (int g = 0; g < line->numGobs; ++g) {
    FmGob& gob = line->gobs[g];
    if (DsBorderGob(wp, &gob) || gob.kind == FM_FRAME_ANCH) continue;
    const Box b = boxOf(wp, gob);
    if (x >= b.left && x < b.left + b.width) {
      best = &gob;
      break;
    }
    for (int edge : {b.left, b.left + b.width - 1}) {
      const int dist = std::abs(edge - x);
      if (dist < bestDistance) bestDistance = dist, best = &gob;
    }
  }
  return best && DsGetLocationInGobFromX(wp, loc, best, x);
}

FmGob* DsGetGobAndLocationFromXY(WPX* wp, WpLoc* loc, int x, int y, int16_t* pastLineEnd) {
  FmGob* g = DsGetNearestGobFromXY(wp, x, y, false, pastLineEnd);
  if (!g || !g->start.bead) return nullptr;
  if (wp->eqnMode) {
    const int cls = WpClassOf(wp, g->start.bead);
    // In equation mode a point that lands on a paragraph's gob, such as the space beside an
    // equation, is taken to the last equation gob of that line. Any other class of bead gives
    // null, as does a line without an equation.
    if (cls == ED_PARAGRAPH) {
      FmGob* eqn = nullptr;
      for (int i = g->line->numGobs - 1; i >= 0 && !eqn; --i)
        if (g->line->gobs[i].kind == FM_EQN) eqn = &g->line->gobs[i];
      g = eqn;
    } else if (cls != ED_EQUATION) {
      g = nullptr;
    }
    if (!g) return nullptr;
  }
  return DsGetLocationInGobFromX(wp, loc, g, x) ? g : nullptr;
}

namespace {

// The gobs the searches look at: every cached gob but borders and frame anchors.
template <class Fn>
void eachDisplayGob(WPX* wp, Fn fn) {
  DsEachCachedGob(wp, [&](FmGob& g) { return !DsBorderGob(wp, &g) && g.kind != FM_FRAME_ANCH && fn(g); });
}

}  // namespace

// The end offset is excluded, so a place between two gobs belongs to the later one: with gobs
// covering 0 to 5 and 5 to 9, offset 5 finds the second.
FmGob* DsFindGobOfLocation(WPX* wp, const WpLoc* loc) {
  FmGob* found = nullptr;
  eachDisplayGob(wp, [&](FmGob& g) {
    if (g.start.bead == loc->bead && g.start.offset <= loc->offset && loc->offset < g.end.offset) found = &g;
    return found != nullptr;
  });
  return found;
}
FmGob* DsFindGobOfCursor(WPX* wp) { return DsFindGobOfLocation(wp, &wp->selStart); }

// The callback answers false throughout, so a later gob can still replace the best one. With the
// place at offset 10 of a bead and gobs ending at 3 and 8, the first seeds the search and the
// second replaces it. Equal ends keep the first gob met, and gobs without an end bead are passed
// over.
FmGob* DsFindBestPrevGobOfLocation(WPX* wp, const WpLoc* loc) {
  FmGob* best = nullptr;
  eachDisplayGob(wp, [&](FmGob& g) {
    if (!g.end.bead) return false;
    if (!best) {
      if (g.end.bead <= loc->bead) best = &g;
    } else if (!DsLocBefore(*loc, g.end) && DsLocBefore(best->end, g.end)) {
      best = &g;
    }
    return false;
  });
  return best;
}
FmGob* DsFindBestPrevGobOfCursor(WPX* wp) { return DsFindBestPrevGobOfLocation(wp, &wp->selStart); }

// The mirror of the previous search, comparing starts: a candidate replaces the best when it
// starts at or after the place but earlier than the best so far.
FmGob* DsFindBestNextGobOfLocation(WPX* wp, const WpLoc* loc) {
  FmGob* best = nullptr;
  eachDisplayGob(wp, [&](FmGob& g) {
    if (!g.end.bead) return false;
    if (!best) {
      if (g.start.bead >= loc->bead) best = &g;
    } else if (!DsLocBefore(g.start, *loc) && DsLocBefore(g.start, best->start)) {
      best = &g;
    }
    return false;
  });
  return best;
}
FmGob* DsFindBestNextGobOfCursor(WPX* wp) { return DsFindBestNextGobOfLocation(wp, &wp->selStart); }

// ---------------------------------------------------------------------------
// Walking.

FmPage* DsPrevPage(WPX*, FmPage*) { return nullptr; }
FmPage* DsNextPage(WPX*, FmPage*) { return nullptr; }

// The index comes from pointer subtraction, so r must be the element in its page's own array and
// not a copy; the urect, line and gob walkers below need the same. The walk stops at the page's
// edge, and so do all the walkers built on it.
FmRect* DsPrevRect(WPX*, FmRect* r) {
  const int i = int(r - r->page->rects);
  return i > 0 ? &r->page->rects[i - 1] : nullptr;
}
FmRect* DsNextRect(WPX*, FmRect* r) {
  const int i = int(r - r->page->rects);
  return i + 1 < r->page->numRects ? &r->page->rects[i + 1] : nullptr;
}
// Rects without urects are stepped over, so null means that nothing precedes u on this page. The
// rect's kind isn't looked at, so the walk can pass from one kind of area to another.
FmURect* DsPrevUrect(WPX* wp, FmURect* u) {
  const int i = int(u - u->rect->urects);
  if (i > 0) return &u->rect->urects[i - 1];
  for (FmRect* r = DsPrevRect(wp, u->rect); r; r = DsPrevRect(wp, r))
    if (r->numURects) return &r->urects[r->numURects - 1];
  return nullptr;
}
FmURect* DsNextUrect(WPX* wp, FmURect* u) {
  const int i = int(u - u->rect->urects);
  if (i + 1 < u->rect->numURects) return &u->rect->urects[i + 1];
  for (FmRect* r = DsNextRect(wp, u->rect); r; r = DsNextRect(wp, r))
    if (r->numURects) return &r->urects[0];
  return nullptr;
}
FmLine* DsPrevLine(WPX* wp, FmLine* l) {
  const int i = int(l - l->urect->lines);
  if (i > 0) return &l->urect->lines[i - 1];
  for (FmURect* u = DsPrevUrect(wp, l->urect); u; u = DsPrevUrect(wp, u))
    if (u->numLines) return &u->lines[u->numLines - 1];
  return nullptr;
}
FmLine* DsNextLine(WPX* wp, FmLine* l) {
  const int i = int(l - l->urect->lines);
  if (i + 1 < l->urect->numLines) return &l->urect->lines[i + 1];
  for (FmURect* u = DsNextUrect(wp, l->urect); u; u = DsNextUrect(wp, u))
    if (u->numLines) return &u->lines[0];
  return nullptr;
}

// crossed becomes 1 only when the gob returned lies in another line; it stays 0 for a neighbour in
// the same line and when there is none. Empty lines are skipped without ending the walk.
FmGob* DsPrevGob(WPX* wp, FmGob* g, int* crossed) {
  if (crossed) *crossed = 0;
  const int i = int(g - g->line->gobs);
  if (i > 0) return &g->line->gobs[i - 1];
  for (FmLine* l = DsPrevLine(wp, g->line); l; l = DsPrevLine(wp, l))
    if (l->numGobs) {
      if (crossed) *crossed = 1;
      return &l->gobs[l->numGobs - 1];
    }
  return nullptr;
}
FmGob* DsNextGob(WPX* wp, FmGob* g, int* crossed) {
  if (crossed) *crossed = 0;
  const int i = int(g - g->line->gobs);
  if (i + 1 < g->line->numGobs) return &g->line->gobs[i + 1];
  for (FmLine* l = DsNextLine(wp, g->line); l; l = DsNextLine(wp, l))
    if (l->numGobs) {
      if (crossed) *crossed = 1;
      return &l->gobs[0];
    }
  return nullptr;
}
// Steps before testing, so the gob passed in is never the answer even when it is text itself. It
// must not be null.
FmGob* DsPrevTextGob(WPX* wp, FmGob* g) {
  do g = DsPrevGob(wp, g, nullptr);
  while (g && g->kind != FM_TEXT);
  return g;
}
FmGob* DsNextTextGob(WPX* wp, FmGob* g) {
  do g = DsNextGob(wp, g, nullptr);
  while (g && g->kind != FM_TEXT);
  return g;
}

// Start and end are compared as whole places, bead and offset together, with the end excluded.
// Null means the place falls in no gob of the line, which includes the place just after its last
// one.
FmGob* DsGobInLineFromLocation(WPX* wp, FmLine* line, const WpLoc* loc) {
  for (int g = 0; g < line->numGobs; ++g) {
    FmGob& gob = line->gobs[g];
    if (DsBorderGob(wp, &gob) || gob.kind == FM_FRAME_ANCH) continue;
    if (!DsLocBefore(*loc, gob.start) && DsLocBefore(*loc, gob.end)) return &gob;
  }
  return nullptr;
}

// Takes a formatter's line, whose positions are in mils, and not one from the display's pages. A
// result of 0 can mean either the window's left edge or a place the line doesn't hold, so a caller
// that must tell them apart has to check the place itself.
int DsScreenXInFmLineFromLocation(WPX* wp, FmLine* fmLine, const WpLoc* loc) {
  FmGob* fg = DsGobInLineFromLocation(wp, fmLine, loc);
  if (!fg) return 0;
  const int index = int(fg - fmLine->gobs);
  // The character widths are measured on a converted copy, which leaves the formatter's line in
  // mils. The index taken above finds the same gob in the copy.
  FmLine copy{};
  copy.urect = fmLine->urect;
  FmCopyLine(wp, fmLine, &copy);
  DsConvertLineCoords(wp, &copy);
  const DsDisplay* d = DsStateOf(wp);
  FmGob& g = copy.gobs[index];
  // A place in a later bead than the gob's start has no usable offset into its text, so it falls
  // back to the gob's left edge.
  const int chars = g.text && loc->bead == g.start.bead ? DsGobCharsWidth(wp, &g, 0, loc->offset - g.start.offset) : 0;
  // The gob's position comes from the original line, since DsMilsToPixX needs mils and the copy's
  // coordinates have been converted already.
  const int x = chars + DsMilsToPixX(wp, fg->x) - (d ? d->viewLeft : 0);
  // This must follow the last use of g, which points into the copy.
  FmCleanLine(wp, &copy);
  return x;
}
