// The cursor and the selection on the screen.
#include "dscursor.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "dscache.h"
#include "dscoords.h"
#include "dsfit.h"
#include "dsfonts.h"
#include "dshit.h"
#include "dsmain.h"
#include "fmutils.h"
#include "wpbead.h"
#include "wpnav.h"
#include "kvfont.h"
#include "kvutils.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

// The bar's colour entries: the word processor's, the macro editor's, the
// equation cursor's.
constexpr int kBarColour = 7404, kMacroBarColour = 7405, kEqnColour = 7406;
// Limits for the bar's height in pixels: a wanted height of 3 draws a bar of 6, and anything over
// 1040 is cut to 1040.
constexpr int kMinBar = 6, kMaxBar = 1040;
const char* const kMainFlowMark = "$$MainFlowCursor$$";

// Gate for inverting pixels directly: it needs a window of the instance's own and refuses batch
// work, printing and remote clients.
bool shown(const DsDisplay* d, const WPX* wp) {
  return d && d->ownDisplay && d->xWindow && !d->batch && !wp->printing && !wp->remoteClient;
}

template <class Fn>
void eachDisplayGob(DsDisplay* d, Fn fn) {
  // fn has no say in the walk, since the value handed back is fixed at false. Callers that want
  // the last match simply overwrite their result as they go.
  for (int p = 0; p < d->dispPageCount; ++p)
    DsEachGobOfPage(&d->dispPages[p], [&](FmGob& g) {
      fn(g);
      return false;
    });
}

bool locBefore(WpLoc a, WpLoc b) { return DsLocBefore(a, b); }

// Width of the gob's characters from its start up to the offset in its bead.
int widthTo(WPX* wp, FmGob* g, int offset) {
  // A gob without text is all or nothing: past its start it counts its whole width, otherwise 0.
  if (g->kind != FM_TEXT || !g->text) return offset > g->start.offset ? g->width : 0;
  // Only offsets are compared, so the caller must pass one that belongs to the gob's bead. For a
  // gob from 10 to 15, offset 12 measures 2 characters, 8 gives 0, and 15 or more takes the stored
  // width without measuring.
  const int n = std::clamp(offset - g->start.offset, 0, g->end.offset - g->start.offset);
  return n >= g->end.offset - g->start.offset ? g->width : DsGobCharsWidth(wp, g, 0, n);
}

// The column of a table cell: the cells that come before it in its row.
int cellColumn(WPX* wp, int bead) {
  // Walks back from the bead before this one, counting cell ends until the row start, so columns
  // count from 0: a bead in the second cell meets one cell end and gets 1.
  int column = 0;
  for (int b = bead - 1; b > 0; --b) {
    const int cls = WpClassOf(wp, b);
    if (cls == ED_ROW_START) return column;
    if (cls == ED_CELL_END) ++column;
  }
  return column;
}

// Without a usable profile entry the bar falls back to the display's foreground colour.
unsigned long barColour(WPX* wp, DsDisplay* d) {
  unsigned long pixel;
  if (WpGetPixelFromRGBProfile(wp, wp->macroEditor ? kMacroBarColour : kBarColour, &pixel)) return pixel;
  return d->FGpixel;
}

// The page colour is read back from the GC that clears the window; with no such GC the result is
// pixel 0.
unsigned long pageColour(DsDisplay* d) {
  GdkGCValues v{};
  if (d->clearGC) kvGetGCValues(Dpy, d->clearGC, GDK_GC_FOREGROUND, &v);
  return v.foreground.pixel;
}

// A bar that cannot be made is not drawn: the message goes to the user and the
// task goes on (its unsaved edits stay).
void report(const char* message) { std::fprintf(stderr, "%s\n", message); }

// The bar's image and mask for a height, made again when the height changes.
bool barImage(WPX* wp, DsDisplay* d, int h) {
  // Height is the key of the cached pair, and both pixmaps must exist for it to count.
  if (h == d->cursorShapeHeight && d->cursorImage && d->cursorMask) return true;
  if (d->cursorImage) g_object_unref(d->cursorImage);
  if (d->cursorMask) g_object_unref(d->cursorMask);
  d->cursorImage = d->cursorMask = nullptr;
  // Zeroed before anything is made, so that a failure below leaves no height that claims a valid
  // image.
  d->cursorShapeHeight = 0;
  const int depth = gdk_drawable_get_depth(d->xWindow);
  d->cursorImage = kvCreatePixmap(Dpy, d->xWindow, 5, h, depth);
  if (!d->cursorImage) {
    report(XLT("Internal error. Cannot create pixmap for cursor."));
    return false;
  }
  d->cursorMask = kvCreatePixmap(Dpy, d->xWindow, 5, h, 1);
  if (!d->cursorMask) {
    // The image goes too, so a failure never leaves one pixmap without the other.
    g_object_unref(d->cursorImage);
    d->cursorImage = nullptr;
    report(XLT("Internal error. Cannot create clipmask for cursor."));
    return false;
  }
  // Fills the 5-pixel-wide ground, then draws the stem in column 2 with a serif across the first
  // and last rows. The same strokes serve mask and image, so their shapes agree.
  auto strokes = [&](GdkDrawable* on, unsigned long ink, unsigned long ground) {
    GdkGC* gc = gdk_gc_new(on);
    GdkColor c{};
    c.pixel = guint32(ground);
    gdk_gc_set_foreground(gc, &c);
    gdk_draw_rectangle(on, gc, TRUE, 0, 0, 5, h);
    c.pixel = guint32(ink);
    gdk_gc_set_foreground(gc, &c);
    gdk_draw_line(on, gc, 2, 0, 2, h - 1);
    gdk_draw_line(on, gc, 0, 0, 4, 0);
    gdk_draw_line(on, gc, 0, h - 1, 4, h - 1);
    g_object_unref(gc);
  };
  strokes(d->cursorMask, 1, 0);
  // The ink is the bar colour XORed with the page colour, so that XORing it onto the page yields
  // the bar colour. With page 0xFFFFFF and bar 0x000000 the ink is 0xFFFFFF, and the page pixel
  // becomes 0. A second copy brings the page pixel back.
  strokes(d->cursorImage, barColour(wp, d) ^ pageColour(d), 0);
  gdk_gc_set_function(d->spareGC1, GDK_XOR);
  gdk_gc_set_clip_mask(d->spareGC1, GDK_DRAWABLE(d->cursorMask));
  d->cursorShapeHeight = h;
  return true;
}

// Both draws and erases the bar, because the copy is an XOR. The spot is kept in document pixels
// and converted with the present view origin; taking off 2 puts the stem, column 2 of the image,
// exactly on x. The clip origin must move along with the image or the mask would cut it away.
void copyBar(DsDisplay* d) {
  const int x = d->cursorSpot[4] - d->viewLeft - 2, y = d->cursorSpot[5] - d->viewTop - 2;
  gdk_gc_set_clip_origin(d->spareGC1, x, y);
  gdk_draw_drawable(d->xWindow, d->spareGC1, d->cursorImage, 0, 0, x, y, 5, d->cursorShapeHeight);
}

// The gob that shows the cursor: the last of the gobs holding it whose line is
// on the screen (with orFirst, the first holding it when none is on the screen).
FmGob* cursorGob(WPX* wp, DsDisplay* d, bool orFirst) {
  FmGob *last = nullptr, *first = nullptr;
  const WpLoc c = wp->selStart;
  eachDisplayGob(d, [&](FmGob& g) {
    if (DsBorderGob(wp, &g) || g.kind == FM_FRAME_ANCH) return;
    // The gob's range is half open: with gobs 0 to 5 and 5 to 9 in one bead, offset 5 belongs to
    // the second.
    if (g.start.bead != c.bead || g.start.offset > c.offset || c.offset >= g.end.offset) return;
    if (!first) first = &g;
    if (DsLineOnScreen(wp, g.line)) last = &g;
  });
  return last ? last : orFirst ? first : nullptr;
}

// Gives 0 when the typing attributes are not in the table; both cursor routines then use a height
// from the line or its last gob, or from the cursor's gob.
int fontHeight(WPX* wp, int* ascent) {
  const int dex = WpFindAttsInTable(wp, &wp->typingAttrs);
  return dex >= 0 ? DsFontHeight(wp, dex, ascent) : 0;
}

// Steps 1 to 6 of showing the selection; false when nothing more is to be done.
bool showHighlights(WPX* wp, DsDisplay* d) {
  // Cleared before the walk, because DsAdjustGobHighlights may set it again for a gob that has no
  // location yet.
  d->cursorUpdatePending = false;
  d->drawnSelection = {wp->selStart, wp->selEnd};
  // While a frame is selected or a new one is being drawn, text highlights are taken off rather
  // than updated.
  const bool off = wp->frameSelected || d->newFrameMode;
  const WpRange range{wp->selStart, wp->selEnd};
  const bool selection = !DsLocEqual(range.start, range.end);
  eachDisplayGob(d, [&](FmGob& g) {
    if (DsBorderGob(wp, &g) || g.kind == FM_FRAME_ANCH) return;
    auto* e = static_cast<DsGobExtra*>(g.dsPtr);
    // With a collapsed selection only gobs that still carry a highlight need work. The test also
    // avoids making an extra block for every gob just to find it empty.
    if (selection || (e && e->highlightWidth)) DsAdjustGobHighlights(wp, &range, &g, wp->selColumns, off);
  });
  if (selection) {
    if (!d->newFrameMode && wp->frameSelected) DsPaintObjSelection(wp);
    // A real selection is shown by its highlights or frame handles, so the caller draws no bar.
    return false;
  }
  return !d->newFrameMode;
}

void placeAndDraw(WPX* wp, DsDisplay* d, int x, int top, int height, FmGob* gob) {
  // The equation cursor needs both equation mode and an equation gob; a null gob, possible from
  // DsDrawCursorEol, gets the bar.
  if (wp->eqnMode && gob && gob->kind == FM_EQN) {
    int gx, gy;
    DsScreenPosOfGob(wp, gob, &gx, &gy);
    DsDrawEqnCursor(wp, gx, gy, gob);
  } else {
    DsDrawBarCursor(wp, x, top, height);
  }
  // The echo follows x even when the drawing call above returned without painting, for example
  // while a button is down.
  if (d->echoCursorOn && DsEchoCursorHook) DsEchoCursorHook(wp, x);
}

}  // namespace

bool WpGetCMYKFromRGBProfile(WPX*, const char* name, int code, int* c, int* m, int* y, int* k) {
  // A non-empty name wins over the code.
  const char* v = name && *name ? UPbyName(name) : UPbyCode(code);
  if (!v) return false;
  int rgb[3], used = 0;
  char extra;
  // %n records how much was read, trailing blanks included, and the second scan then succeeds only
  // if a character is left. So "10, 20, 30 " is accepted and "10,20,30x" is refused.
  if (std::sscanf(v, " %d , %d , %d %n", &rgb[0], &rgb[1], &rgb[2], &used) != 3 ||
      std::sscanf(v + used, "%c", &extra) == 1)
    return false;
  // Out-of-range numbers are clamped, not refused: 300 becomes 255 and -5 becomes 0. The
  // complements then turn "255,0,0" into c 0, m 255, y 255, with k fixed at 0.
  for (int& n : rgb) n = std::clamp(n, 0, 255);
  *c = 255 - rgb[0], *m = 255 - rgb[1], *y = 255 - rgb[2], *k = 0;
  return true;
}

bool WpGetPixelFromRGBProfile(WPX* wp, int code, unsigned long* pixel) {
  int c, m, y, k;
  // On failure *pixel is left as it was; DsDrawEqnCursor relies on this by presetting its fallback
  // colour.
  if (!WpGetCMYKFromRGBProfile(wp, nullptr, code, &c, &m, &y, &k)) return false;
  *pixel = WpPixelFromCMYK(wp, c, m, y, k);
  return true;
}

void DsInvertArea(WPX* wp, int x, int y, int w, int h) {
  DsDisplay* d = DsStateOf(wp);
  if (!shown(d, wp) || !d->invertGC || w < 1 || h < 1) return;
  kvFillRectangle(Dpy, d->xWindow, d->invertGC, x, y, w, h);
}

bool DsGobInTableRange(WPX* wp, const WpRange* range, FmGob* gob, int blockColumns) {
  if (!gob->line || !gob->line->urect || !FmURectIsCell(gob->line->urect) || !gob->start.bead) return false;
  // Only the column is tested here; the caller checks that the gob lies within the range. The
  // block begins at the column of the range's start: with first 1 and blockColumns 2, columns 1
  // and 2 match.
  const int first = cellColumn(wp, range->start.bead);
  const int column = cellColumn(wp, gob->start.bead);
  return column >= first && column < first + blockColumns;
}

void DsAdjustGobHighlights(WPX* wp, const WpRange* range, FmGob* gob, int blockColumns, bool off) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  // A gob with no start bead cannot be compared with the range, so the update is left pending.
  if (!gob->start.bead && !DsLocEqual(range->start, range->end)) {
    d->cursorUpdatePending = true;
    return;
  }
  DsGobExtra* e = DsGobExtraOf(wp, gob);
  // The wanted span starts out empty, so every case that fails the tests below removes whatever
  // highlight the gob has.
  int wantX = 0, wantW = 0;
  const bool formCell = wp->formMode && gob->line && gob->line->urect && (gob->line->urect->flags & FM_URECT_CELLFLAG);
  // Both ranges are half open, so a selection ending at offset 7 does not touch a gob that starts
  // there.
  const bool overlaps = locBefore(range->start, gob->end) && locBefore(gob->start, range->end);
  if (!DsLocEqual(range->start, range->end) && !formCell && overlaps && !off &&
      !(blockColumns && !DsGobInTableRange(wp, range, gob, blockColumns))) {
    // These tests must come before widthTo, which looks at offsets alone and would misread one
    // from another bead. For a gob at bead 8, offsets 0 to 10, and a range from 8/4 to 9/2, s is
    // the width of 4 characters and t the full gob width.
    const bool fromStart = !locBefore(gob->start, range->start);
    const bool toEnd = !locBefore(range->end, gob->end);
    const int s = fromStart ? 0 : widthTo(wp, gob, range->start.offset);
    const int t = toEnd ? gob->width : widthTo(wp, gob, range->end.offset);
    wantX = s, wantW = std::max(0, t - s);
  }
  // An unchanged span must not be inverted again, since that would erase it.
  if (wantX == e->highlightX && wantW == e->highlightWidth) return;
  int sx, sy;
  DsScreenPosOfGob(wp, gob, &sx, &sy);
  // The old span is inverted back using the recorded values, so the record may change only after
  // this.
  if (e->highlightWidth) DsInvertArea(wp, sx + e->highlightX, sy, e->highlightWidth, gob->height);
  if (wantW) DsInvertArea(wp, sx + wantX, sy, wantW, gob->height);
  // An empty span is stored with x 0, matching the defaults above, so the next comparison finds no
  // change.
  e->highlightX = wantW ? wantX : 0;
  e->highlightWidth = wantW;
}

// Null until installed, so placeAndDraw tests it before the call.
void (*DsEchoCursorHook)(WPX* wp, int x) = nullptr;

void (*DsRemoteCursorHook)(WPX* wp) = nullptr;

void DsDrawCursor(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->ownDisplay || wp->printing || !wp->selStart.bead) return;
  // The old cursor must come off first: drawing the new one overwrites the spot that the erase
  // needs.
  if (d->cursorPainted) DsUnDrawUnaryCursor(wp);
  if (wp->eolRequest) {
    DsDrawCursorEol(wp);
    return;
  }
  // A remote client draws the cursor itself: it is told where the cursor went.
  if (wp->remoteClient) {
    if (DsRemoteCursorHook) DsRemoteCursorHook(wp);
    const bool selection = wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
    // For a remote client the rest runs only to find x for the echo cursor, and only when the
    // selection is collapsed.
    if (!d->echoCursorOn || d->newFrameMode || selection) return;
  }
  if (!showHighlights(wp, d)) return;
  FmGob* g = cursorGob(wp, d, false);
  if (!g) return;
  int x, y;
  DsScreenPosOfGob(wp, g, &x, &y);
  if (wp->selStart.offset > g->start.offset) {
    // Inside text the bar stands before the cursor's character; past the start of an equation it
    // stands at the right edge.
    if (g->kind == FM_TEXT) x += widthTo(wp, g, wp->selStart.offset);
    else if (g->kind == FM_EQN) x += g->width;
  }
  int ascent = 0;
  int height = fontHeight(wp, &ascent);
  if (height <= 0) height = g->height, ascent = g->ascent;
  // Sets the bar on the gob's baseline: with y 100, gob ascent 20 and typing font ascent 12, the
  // top is 108. When the gob's own measures are used, this is just y.
  const int top = y + g->ascent - ascent;
  // Three x,y pairs: window pixels, then document x with y within the page, then document pixels.
  // The drawing routines replace some of them: the bar sets the last pair from its own top, and
  // the equation cursor reuses the first four for its strokes.
  d->cursorSpot[0] = x, d->cursorSpot[1] = g->line->y - d->viewTop;
  d->cursorSpot[2] = x + d->viewLeft, d->cursorSpot[3] = g->line->y - g->line->urect->rect->page->y;
  d->cursorSpot[4] = x + d->viewLeft, d->cursorSpot[5] = g->line->y;
  placeAndDraw(wp, d, x, top, height, g);
}

void DsDrawCursorEol(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->ownDisplay || wp->printing || !wp->selStart.bead) return;
  if (d->cursorPainted) DsUnDrawUnaryCursor(wp);
  if (!showHighlights(wp, d)) return;
  // Here a gob off the screen will do, and with no gob at all the line is looked up by location.
  FmGob* g = cursorGob(wp, d, true);
  FmLine* line = g ? g->line : DsLineInDocFromLocation(wp, wp->selStart, false, nullptr);
  if (!line) return;
  const int request = int(wp->eolRequest);
  const int cls = WpClassOf(wp, wp->selStart.bead);
  const bool ownLine = cls == ED_PARAGRAPH || cls == ED_COLUMN_BREAK || cls == ED_PAGE_BREAK || cls == ED_CELL_END ||
                       cls == ED_FIELD_START || cls == ED_SECTION || (g && g->kind == FM_NEWLINE);
  // Requests 1 and 3 want the end of a line. A place at a line's start may equally be the end of
  // the line above, except where the cursor's bead or a newline gob ties it to this line.
  if ((request == 1 || request == 3) && !ownLine && line->start.bead) {
    // The bar belongs at the end of the line before, where the same place ends it.
    WpLoc back = line->start;
    // Steps back one place from the line's start: 12/40 becomes 12/39, while 12/0 becomes the last
    // offset of bead 11. At the first bead of the flow there is no earlier place, and the location
    // stays.
    if (back.offset > 0) {
      --back.offset;
    } else if (back.bead > WpStartOfFlow(wp, back.bead) + 1) {
      --back.bead;
      back.offset = std::max(0, edGenericBeadEnd(wp, back.bead) - 1);
    }
    // Outside the main flow's rects the search keeps to the rect's own page.
    const FmPage* limit = FmRectKindOf(line->urect->rect) == FM_FLOW_RECT ? nullptr : line->urect->rect->page;
    if (FmLine* before = limit ? DsLineInPageFromLocation(wp, limit, back) : DsLineInDocFromLocation(wp, back, false, nullptr))
      line = before;
  }
  const int before = int(wp->eolShown);
  int x;
  // eolShown records which end was used: 1 for the right end, 2 for the left.
  if (request == 1 || request == 3) {
    x = DsRightScreenExtentOfLine(wp, line);
    wp->eolShown = 1;
  } else {
    x = line->x - d->viewLeft;
    wp->eolShown = 2;
  }
  int ascent = 0;
  int height = fontHeight(wp, &ascent);
  const FmGob* lastGob = line->numGobs ? &line->gobs[line->numGobs - 1] : nullptr;
  if (height <= 0) height = lastGob ? lastGob->height : line->height, ascent = lastGob ? lastGob->ascent : 0;
  // The line's y cancels out when there is a gob, which leaves the last gob's baseline less the
  // font ascent. With gob y 500, gob ascent 20, font ascent 12 and viewTop 300, top is 208.
  const int top = line->y + (lastGob ? lastGob->y - line->y + lastGob->ascent : 0) - ascent - d->viewTop;
  d->cursorSpot[0] = x, d->cursorSpot[1] = top;
  d->cursorSpot[2] = x + d->viewLeft, d->cursorSpot[3] = line->y;
  d->cursorSpot[4] = x + d->viewLeft, d->cursorSpot[5] = top + d->viewTop;
  placeAndDraw(wp, d, x, top, height, g);
  (void)before;
}

void DsDrawBarCursor(WPX* wp, int x, int top, int height) { DsDrawBarCursorPixmap(wp, x, top, height); }

void DsDrawBarCursorPixmap(WPX* wp, int x, int top, int height) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || d->buttonDown || d->batch) return;
  // A selected frame shows its handles in place of a bar.
  if (wp->frameSelected) {
    DsPaintObjSelection(wp);
    return;
  }
  if (d->helpWindow && !d->helpModeCursor) return;
  if (wp->remoteClient) {
    // Nothing is drawn here for a remote client; the flag alone is kept, and DsUnPaintCursorNow
    // clears it the same way.
    d->cursorPainted = true;
    return;
  }
  if (!d->xWindow || !d->spareGC1) return;
  const int h = std::clamp(height, kMinBar, kMaxBar);
  if (!barImage(wp, d, h)) return;
  // The erase box: the bar and its serifs, kept inside the window.
  FmRectangle r{x - 2, top - 2, 5, height + 2};
  // With x 1 the box would cover columns -1 to 3; the part inside is 0 to 3, a width of 4, which
  // is x + 3.
  if (r.x < 0) r.width = x + 3, r.x = 0;
  if (r.x + r.width > d->winWidth) r.width = d->winWidth - r.x;
  if (r.y < 0) r.height += r.y, r.y = 0;
  if (r.y + r.height > d->winHeight) r.height = d->winHeight - r.y;
  // A bar wholly outside the window would give a negative size, so the box becomes empty instead.
  r.width = std::max(r.width, 0), r.height = std::max(r.height, 0);
  d->cursorRect = r;
  // copyBar takes its position from this pair, so it must be set before the copy, and it must stay
  // unchanged until the erase.
  d->cursorSpot[4] = x + d->viewLeft;
  d->cursorSpot[5] = top + d->viewTop;
  d->cursorPainted = true;
  copyBar(d);
}

void DsDrawEqnCursor(WPX* wp, int x, int y, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  // An already painted cursor ends the call, since drawing the strokes twice would erase them.
  if (!d || d->cursorPainted || wp->printing || d->buttonDown || d->batch || !d->xWindow) return;
  if (wp->frameSelected) {
    DsPaintObjSelection(wp);
    return;
  }
  // The L of the equation cursor runs down the gob's left edge and along its foot.
  int left = x, topY = y, w = gob->width, h = gob->height;
  // With this flag value the L moves in by one pixel, and its sides never shrink below 2.
  if (gob->gobFlags == 1) ++left, ++topY, w = std::max(2, w - 1), h = std::max(2, h - 2);
  unsigned long colour = d->FGpixel;
  WpGetPixelFromRGBProfile(wp, kEqnColour, &colour);
  GdkColor c{};
  c.pixel = guint32(pageColour(d) ^ colour);
  gdk_gc_set_function(d->spareGC2, GDK_XOR);
  gdk_gc_set_foreground(d->spareGC2, &c);
  gdk_draw_line(d->xWindow, d->spareGC2, left, topY, left, topY + h - 1);
  gdk_draw_line(d->xWindow, d->spareGC2, left, topY + h - 1, left + w - 1, topY + h - 1);
  d->cursorRect = {left - 1, topY - 1, w + 2, h + 2};
  // The exact strokes are kept in window pixels so that the erase can repeat them. The bar, by
  // contrast, is remembered in document pixels.
  d->cursorSpot[0] = left, d->cursorSpot[1] = topY, d->cursorSpot[2] = w, d->cursorSpot[3] = h;
  // No bar has this height, so barImage also rebuilds its pixmaps the next time a bar is drawn.
  d->cursorShapeHeight = -1;  // the strokes, not the bar
  d->cursorPainted = true;
}

void DsUnPaintCursorNow(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  if (wp->remoteClient) {
    d->cursorPainted = false;
    return;
  }
  if (wp->printing || !d->cursorPainted || d->batch) return;
  // Frame handles share the cursorPainted flag but have their own erase, which resets both flags.
  if (d->objHandlesShown) {
    DsUnPaintObjSelection(wp);
    return;
  }
  if (d->helpWindow && !d->helpModeCursor) return;
  bool clipRemoved = false;
  if (d->clipSet) {
    FmRectangle cut;
    const FmRectangle clip = d->clipRect;
    if (!FmClipRectangle(wp, &d->cursorRect, &clip, &cut)) return;
    // A clip that cuts the cursor would let the XOR erase only part of it, so the clip is lifted
    // for the erase. clipRect is written back because the last line sets the clip again from it.
    if (cut.width != d->cursorRect.width || cut.height != d->cursorRect.height) {
      DsUnsetClip(wp);
      clipRemoved = true;
      d->clipRect = clip;
    }
  }
  d->cursorPainted = false;
  if (d->cursorShapeHeight == -1) {
    const int left = d->cursorSpot[0], top = d->cursorSpot[1], w = d->cursorSpot[2], h = d->cursorSpot[3];
    gdk_draw_line(d->xWindow, d->spareGC2, left, top, left, top + h - 1);
    gdk_draw_line(d->xWindow, d->spareGC2, left, top + h - 1, left + w - 1, top + h - 1);
    // Leaves the stroke marker behind, so a later erase does not take a bar for an equation
    // cursor.
    d->cursorShapeHeight = 0;
  } else if (d->cursorImage && d->xWindow) {
    copyBar(d);
  }
  if (clipRemoved) DsSetClip(wp, d->clipRect.x, d->clipRect.y, d->clipRect.width, d->clipRect.height);
}

void DsPaintObjSelection(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || d->objHandlesShown) return;
  d->cursorPainted = true;
  FmRect* r = DsRectFromLocation(wp, wp->selStart);
  if (!r || FmRectKindOf(r) != FM_FRAME_RECT) return;
  // Kept in document pixels; the handles are placed with the view origin at the time of each
  // inversion.
  d->objSelRect = {r->x, r->y, r->width, r->height};
  // While this is set, a second paint returns early; inverting again would remove the handles.
  d->objHandlesShown = true;
  DsInvertObjSelectionHandles(wp);
}

void DsUnPaintObjSelection(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || wp->printing || !d->objHandlesShown) return;
  // Uses the rectangle saved at painting, not a new lookup, so the same handles are inverted back
  // even if the frame has since moved.
  DsInvertObjSelectionHandles(wp);
  d->objHandlesShown = false;
  d->cursorPainted = false;
}

void DsInvertObjSelectionHandles(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || d->batch) return;
  const FmRectangle& s = d->objSelRect;
  const int x = s.x - d->viewLeft, y = s.y - d->viewTop;
  bool clipRemoved = false;
  FmRectangle clip = d->clipRect;
  if (d->clipSet) {
    // Handles are 6 pixels square and centred on the frame's edges, so they reach 3 pixels beyond
    // it on each side.
    const FmRectangle all{x - 3, y - 3, s.width + 6, s.height + 6};
    FmRectangle cut;
    if (!FmClipRectangle(wp, &all, &clip, &cut)) return;
    if (cut.width != all.width || cut.height != all.height) DsUnsetClip(wp), clipRemoved = true;
  }
  // Three positions each way give nine points, and the centre one is skipped, leaving eight
  // handles. A frame at x 50 with width 100 has them at 50, 100 and 150.
  const int xs[3] = {x, x + s.width / 2, x + s.width}, ys[3] = {y, y + s.height / 2, y + s.height};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (i != 1 || j != 1) DsInvertArea(wp, xs[i] - 3, ys[j] - 3, 6, 6);
  if (clipRemoved) DsSetClip(wp, clip.x, clip.y, clip.width, clip.height);
}

void DsSetUnaryCursor(WPX* wp, const WpLoc* loc) {
  wp->selStart = wp->selEnd = *loc;
  wp->savedSelection = {*loc, *loc};
  wp->selColumns = 0;
  DsDisplay* d = DsStateOf(wp);
  if (wp->frameSelected || (d && d->objSelected)) {
    // The handles or cursor are erased before the frame flags are dropped.
    DsUnPaintCursor(wp);
    wp->frameSelected = false;
    if (d) d->objSelected = false;
  }
}

void DsTagLocation(WPX* wp, const WpLoc* loc) {
  // The bounds themselves are excluded; a location outside the main flow leaves the earlier mark
  // in place.
  if (loc->bead <= wp->flowStart || loc->bead >= wp->flowEnd) return;
  // The old mark is deleted first, so that the name stands for a single place.
  WpDeleteNamedMark(wp, kMainFlowMark);
  WpAddNamedMark(wp, kMainFlowMark, loc->bead, loc->offset);
}

bool DsTaggedLocation(WPX* wp, WpLoc* loc) {
  const WpNamedMark* m = WpGetNamedMark(wp, kMainFlowMark);
  // With no mark stored, *loc is left untouched.
  if (!m) return false;
  *loc = m->loc;
  return true;
}
