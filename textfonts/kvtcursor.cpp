// The insertion cursor of an edited text and the selection highlight. Both are drawn
// with exclusive-or contexts, so drawing the same shape again removes it. The
// cursor is a marker below the baseline (a triangle when active, a diamond when not)
// or a bar through the line; it turns with rotated or sheared text but keeps its
// pixel size. The highlight is one quadrilateral per stretch of characters sharing a
// line and a character transform, built in the run's own frame and turned into place.
#include <algorithm>
#include <climits>
#include <cstring>

#include "fontlayer.h"
#include "kvtdisplay.h"
#include "kvutils.h"
#include "kvtscreenhooks.h"

namespace {

// A shape with fewer than two points draws nothing, two points make a line (the bar), and three or
// four make a filled polygon (triangle or diamond). The local array holds four points, so used
// must not exceed 4.
void drawShape(GdkDrawable* d, GdkGC* gc, const KvtCursorShape& s) {
  if (!d || !gc || s.used < 2) return;
  if (s.used == 2) {
    kvtScreen().drawLine(Dpy, d, gc, s.points[0][0], s.points[0][1], s.points[1][0], s.points[1][1]);
    return;
  }
  GdkPoint p[4];
  for (int i = 0; i < s.used; i++) p[i] = {s.points[i][0], s.points[i][1]};
  kvtScreen().fillPolygon(Dpy, d, gc, p, s.used, 0, 0);
}

// The clip of a cursor: the caller's, and the shape's own rectangle moved by pos.
void clipCursor(Kvtext* text, GdkGC* gc, const int32_t* clip, const int32_t shapeClip[4]) {
  // A height of zero in shapeClip means the shape brings no rectangle of its own, which is how
  // getCursorPoints leaves it; then only the caller's clip is passed on.
  int32_t moved[4];
  const int32_t* own = nullptr;
  if (shapeClip[3] != 0) {
    moved[0] = shapeClip[0] + text->pos.x, moved[1] = shapeClip[1] + text->pos.y;
    moved[2] = shapeClip[2], moved[3] = shapeClip[3];
    own = moved;
  }
  kvtScreen().setClip(text, gc, clip, own);
}

void unclipCursor(GdkGC* gc, const int32_t* clip, const int32_t shapeClip[4]) {
  kvtScreen().unSetClip(gc, clip ? clip : shapeClip[3] ? shapeClip : nullptr);
}

// Coordinates are narrowed to 16 bits, so values must lie between -32768 and 32767.
void set(int16_t p[4][2], int i, int x, int y) {
  p[i][0] = int16_t(x);
  p[i][1] = int16_t(y);
}

}  // namespace

// --- Cursor shapes -------------------------------------------------------------------

void getTriPoints(int16_t p[4][2], int size) {
  // The order is left base corner, apex, right base corner, with y growing downwards, so the apex
  // at -2 lies above the base at 5. switchCursor relies on this order. The fourth point is left
  // unset.
  if (size < 18) set(p, 0, -3, 5), set(p, 1, 0, -2), set(p, 2, 3, 5);
  else if (size < 48) set(p, 0, -4, 5), set(p, 1, 0, -4), set(p, 2, 4, 5);
  else set(p, 0, -6, 7), set(p, 1, 0, -6), set(p, 2, 6, 7);
}

void switchCursor(int16_t p[4][2], int toDiamond) {
  if (toDiamond) {
    // The corners are read before the writes below replace them. For the small triangle (-3,5),
    // (0,-2), (3,5) half the height is 7 >> 1 = 3, so the side corners rise to y = 2 and the new
    // fourth point is (0,5): a diamond of the same width and height.
    const int lx = p[0][0], ly = p[0][1], ax = p[1][0], ay = p[1][1], rx = p[2][0];
    const int m = ly - ((ly - ay) >> 1);
    set(p, 0, lx, m);
    set(p, 1, ax, ay);
    set(p, 2, rx, m);
    set(p, 3, lx + ((rx - lx) >> 1), ly);
  } else {
    // The diamond's lowest point still holds the triangle's base line, so moving both side corners
    // down to it restores the triangle in the first three points. The fourth point stays in the
    // array and must not be counted.
    const int by = p[3][1];
    set(p, 0, p[0][0], by);
    set(p, 2, p[2][0], by);
  }
}

void getDiamondPoints(int16_t p[4][2], int size) {
  getTriPoints(p, size);
  switchCursor(p, 1);
}

int getBarPoints(Kvtext* text, const TxAttr* run, int16_t p[4][2], int32_t rect[4]) {
  // One em in pixels is split into eight tenths above the baseline and the rest below. With em =
  // 12, a is 96 / 10 = 9 and the bar runs from y = -9 to y = 3.
  const int em = mToPix(1000, run->pointSize, ScreenRes);
  const int a = 8 * em / 10;
  set(p, 0, 0, -a);
  set(p, 1, 0, em - a);
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  // The rectangle stays all zero for an empty text, for a text in a shape and when measuring
  // fails.
  if (text->length > 0 && text->bounder.pathCount == 0) {
    if (char* err = getOverallBounder(text, 0, -1, rect)) {
      freeErrString(err);
      rect[0] = rect[1] = rect[2] = rect[3] = 0;
    } else if (!(run->charXform.flags & 4)) {
      rect[0] -= 1000, rect[1] -= 1000, rect[2] += 2000, rect[3] += 2000;
    }
  }
  return 2;
}

int getCursorPoints(Kvtext* text, int kind, int active, const TxAttr* run, int16_t p[4][2], int32_t clip[4]) {
  int count;
  if (kind == 1) {
    // The marker follows the point size as scaled on screen: a 12 point run with a vertical scale
    // of 2 counts as 24 and takes the middle triangle.
    int size = int(run->pointSize);
    if (!(run->zoomedXform.flags & kSxrtIdentity)) {
      float ys = 1.0f;
      extractYscale(&run->zoomedXform, &ys);
      size = int(ys * size);
    }
    if (active) {
      getTriPoints(p, size);
      count = 3;
    } else {
      getDiamondPoints(p, size);
      count = 4;
    }
  } else {
    int32_t ignored[4];
    count = getBarPoints(text, run, p, ignored);
  }
  clip[0] = clip[1] = clip[2] = clip[3] = 0;
  if (!(run->zoomedXform.flags & kSxrtIdentity)) {
    // Turned and sheared with the text, but not stretched.
    Sxrt m = run->zoomedXform;
    float xs = 1.0f, ys = 1.0f;
    extractXscale(&m, &xs);
    extractYscale(&m, &ys);
    if (xs != 0) m.a /= xs, m.c /= xs;
    if (ys != 0) m.b /= ys, m.d /= ys;
    // The points are offsets from the cursor position, which kvtDrawTextCursor adds in pixels
    // later, so a translation left in here would push the marker off its place.
    m.tx = m.ty = 0;
    for (int i = 0; i < count; i++) {
      int x, y;
      forwardSXRT(p[i][0], p[i][1], &x, &y, &m);
      set(p, i, x, y);
    }
  }
  return count;
}

void activateCursor(Kvtext* text) {
  // Nothing is redrawn. Bit 4, the record of which context drew the visible cursor, is left alone
  // so that liftCursor can still remove it.
  if (text) text->edit.editFlags |= 2;
}

void deactivateCursor(Kvtext* text) {
  if (text) text->edit.editFlags &= ~2u;
}

void liftCursor(void* display, GdkDrawable* drawable, Kvtext* text, const int32_t* clip) {
  if (!text || !(text->edit.editFlags & 1)) return;
  // Exclusive-or removes the cursor only with the same context and the same points. The context is
  // therefore chosen by bit 4, set at drawing time, and not by bit 2, which activateCursor and
  // deactivateCursor may have changed since.
  GdkGC* gc = (text->edit.editFlags & 4) ? kvTextCursorGC : kvInactiveTextCursorGC;
  const KvtCursorShape& s = text->edit.cursor;
  clipCursor(text, gc, clip, s.clip);
  drawShape(kvtTargetDrawable(display, drawable), gc, s);
  unclipCursor(gc, clip, s.clip);
  text->edit.editFlags &= ~1u;
}

void kvtLiftTextCursor(void* display, GdkDrawable* drawable, Kvtext* text) { liftCursor(display, drawable, text, nullptr); }

void kvtDrawTextCursor(void* display, GdkDrawable* drawable, Kvtext* text, const int32_t* clip, int index, int kind,
                       int active) {
  if (!text || index < 0 || index > text->length) return;
  // If the layout fails nothing is drawn, but the index is still recorded as the cursor's place.
  if (char* err = constructForDisplay(text)) {
    freeErrString(err);
    text->edit.cursorIndex = index;
    return;
  }
  if (text->length == 0 && text->bounder.pathCount > 0) {
    // An empty text in a shape: the cursor sits at the start of the first line.
    const bool turned = !kvtUntransformed(text) || text->zoomX != 1000 || text->zoomY != 1000;
    // For a turned or zoomed text the line start is sought in a copy of the shape made with the
    // field transform, and the zoom is applied to the result: a pos.x of 300 at zoomX 2000 becomes
    // 600. The record is zeroed first because defaultTransform keeps the other flag bits.
    Sxrt fx;
    std::memset(&fx, 0, sizeof fx);
    defaultTransform(&fx);
    if (turned) kvtGetFieldXform(text, text->zoomX, text->zoomY, &fx);
    TxBounder* copy = turned ? dexformedBounderCopy(text, &fx) : nullptr;
    TxBounder* b = copy ? copy : &text->bounder;
    int32_t rect[4] = {};
    getTxBounderRect(b, rect);
    setPosFromBounder(text, text->lineHeight, defaultGetIntercepts, b, rect, nullptr);
    text->pos = {int(double(text->pos.x) * text->zoomX / 1000), int(double(text->pos.y) * text->zoomY / 1000)};
    text->alignPos = {int(double(text->alignPos.x) * text->zoomX / 1000),
                      int(double(text->alignPos.y) * text->zoomY / 1000)};
    // Only the copy is released; without one, b points at the text's own bounder, which must
    // survive.
    if (copy) {
      freeBounder(copy);
      txfree(copy);
    }
  }
  const Point base = text->length == 0 && kvtFixedWidth(text) ? text->alignPos : text->pos;
  // The old cursor must go before getCursorPoints overwrites the stored points, or it could no
  // longer be drawn over and would stay on the screen.
  if (text->edit.editFlags & 1) kvtLiftTextCursor(display, drawable, text);
  const PerChar* pc = text->perChars;
  // A cursor next to a character that overflowed, on either side, is not shown; only its index is
  // kept.
  if (pc && ((index < text->length && (pc[index].lineFlags & kOverflow)) ||
             (index > 0 && (pc[index - 1].lineFlags & kOverflow)))) {
    text->edit.editFlags &= ~1u;
    text->edit.cursorIndex = index;
    return;
  }
  // The cursor takes its look from the character before it, and from the first run at the start of
  // the text.
  TxAttr* run = index > 0 ? kvtAttrAtPos(text, index - 1) : (text->runCount > 0 ? text->runs : nullptr);
  if (!run) return;
  KvtCursorShape& s = text->edit.cursor;
  int32_t shapeClip[4];
  s.used = getCursorPoints(text, kind, active, run, s.points, shapeClip);
  Point at = base;
  // An empty text has no characters to carry the indent, so the first line's left offset is turned
  // and zoomed here and added by hand.
  if (!pc && text->length == 0 && run->indent) {
    Sxrt ctm;
    std::memset(&ctm, 0, sizeof ctm);
    kvtWriteTargetCtm(text->zoomX, text->zoomY, &run->charXform, &text->fieldXform, &ctm);
    Point o;
    forwardSXRT(firstLeftOffset(text, run), 0, &o.x, &o.y, &ctm);
    at = {at.x + o.x, at.y + o.y};
  }
  if (pc && text->length > 0) {
    if (index == 0) {
      at = {at.x + pc[0].penShift.x, at.y + pc[0].penShift.y};
    } else {
      // Past the start, the place is the end of the preceding character: its offset from the first
      // character plus its own advance.
      Point rel;
      getRelativeOffset(text, 0, index - 1, &rel);
      at = {at.x + rel.x + pc[index - 1].advanceVector.x, at.y + rel.y + pc[index - 1].advanceVector.y};
    }
  }
  const int px = milsToPix(at.x, ScreenRes), py = milsToPix(at.y, ScreenRes);
  for (int i = 0; i < s.used; i++) set(s.points, i, s.points[i][0] + px, s.points[i][1] + py);
  GdkGC* gc = active ? kvTextCursorGC : kvInactiveTextCursorGC;
  clipCursor(text, gc, clip, shapeClip);
  drawShape(kvtTargetDrawable(display, drawable), gc, s);
  text->edit.editFlags |= 1;
  unclipCursor(gc, clip, shapeClip);
  text->edit.cursorOn = kind;
  // Bits 2 and 4 are set together here: 2 is the current state, 4 the context just used for
  // drawing. Bit 1, set above, marks the shape as visible.
  text->edit.editFlags = (text->edit.editFlags & ~6u) | (active ? 6u : 0u);
  std::memcpy(s.clip, shapeClip, sizeof s.clip);
  text->edit.cursorIndex = index;
}

// --- Selection highlight ---------------------------------------------------------------

void kvHiliteRect(GdkDrawable* drawable, Kvtext* text, const Sxrt* xform, Point start, int minX, int minY, int maxX,
                  int maxY) {
  start = {start.x + text->pos.x, start.y + text->pos.y};
  // The box is padded by 2 mils in the run's frame, so the padding turns with the text. The
  // corners go round in order, which keeps the polygon from crossing itself.
  const Point c[4] = {{minX - 2, minY - 2}, {maxX + 2, minY - 2}, {maxX + 2, maxY + 2}, {minX - 2, maxY + 2}};
  GdkPoint p[4];
  for (int i = 0; i < 4; i++) {
    int x, y;
    forwardSXRT(c[i].x, c[i].y, &x, &y, xform);
    p[i] = {milsToPix(start.x + x, ScreenRes), milsToPix(start.y + y, ScreenRes)};
  }
  kvtScreen().fillPolygon(Dpy, drawable, kvTextCursorGC, p, 4, 0, 0);
}

namespace {

bool sameTransform(const Sxrt& a, const Sxrt& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

struct Stretch {
  Point start;
  Sxrt xform;
  int minX, minY, maxX, maxY;
  int count;
  int advance;
  void open(Point at, const Sxrt& m) {
    start = at;
    xform = m;
    // The extremes start inverted so that the first character replaces them; kvtHiliteText skips a
    // stretch whose count is still zero.
    minX = minY = INT_MAX;
    maxX = maxY = -INT_MAX;
    count = advance = 0;
  }
};

}  // namespace

void kvtHiliteText(void* display, GdkDrawable* drawable, Kvtext* text, int first, int count) {
  if (!text || !text->perChars || first < 0 || count < 0 || first + count > text->length) return;
  GdkDrawable* d = kvtTargetDrawable(display, drawable);
  // The test for an empty range must come before perChars[first] is read, since first may equal
  // the text length when count is 0.
  if (!kvtEnsureMeasured(text) || count == 0) return;
  int off = 0;
  TxAttr* run = attrSegAtPos(text, first, &off);
  if (!run) return;
  int left = run->count - off;
  Point pen;
  getRelativeOffset(text, 0, first, &pen);
  // The first character's own offset is taken out of the pen, because the loop adds each
  // character's offset to its box again.
  pen = {pen.x - text->perChars[first].offset.x, pen.y - text->perChars[first].offset.y};
  Stretch s;
  s.open(pen, run->zoomedXform);
  bool newStretch = false;
  auto close = [&] {
    if (s.count > 0) kvHiliteRect(d, text, &s.xform, s.start, s.minX, s.minY, s.maxX, s.maxY);
  };
  for (int i = first; i < first + count; i++) {
    const PerChar& c = text->perChars[i];
    if (c.lineFlags & kOverflow) break;
    if (i > first) pen = {pen.x + c.penShift.x + c.spacing.x, pen.y + c.penShift.y + c.spacing.y};
    // A pen shift or a changed transform ends the stretch: the finished one is drawn and a new one
    // starts at the present pen.
    if (c.penShift.x || c.penShift.y || newStretch) {
      close();
      s.open(pen, run->zoomedXform);
      newStretch = false;
    }
    Point k[4], o;
    // The corners are stored already turned, so they are brought back to the run's frame, where
    // the boxes line up along x. After a first character with an advance of 100, the next box
    // starts 100 further on.
    for (int q = 0; q < 4; q++) reverseSXRT(c.corners[2 * q], c.corners[2 * q + 1], &k[q].x, &k[q].y, &s.xform);
    reverseSXRT(c.offset.x, c.offset.y, &o.x, &o.y, &s.xform);
    const int x0 = k[0].x + o.x + s.advance, x1 = x0 + (k[1].x - k[0].x);
    const int y0 = k[0].y + o.y, y1 = y0 + (k[3].y - k[0].y);
    // Both ends go into the minimum and the maximum, since x1 or y1 may be the smaller one.
    s.minX = std::min({s.minX, x0, x1}), s.maxX = std::max({s.maxX, x0, x1});
    s.minY = std::min({s.minY, y0, y1}), s.maxY = std::max({s.maxY, y0, y1});
    s.advance += c.advance;
    s.count++;
    pen = {pen.x + c.advanceVector.x, pen.y + c.advanceVector.y};
    // The next run is looked up only while characters remain to be highlighted, and runs without
    // characters are skipped. A differing transform takes effect at the next character, through
    // newStretch.
    if (--left == 0 && i + 1 < first + count) {
      TxAttr* next = run + 1;
      while (next < text->runs + text->runCount && next->count <= 0) next++;
      if (next >= text->runs + text->runCount) break;
      if (!sameTransform(next->zoomedXform, s.xform)) newStretch = true;
      run = next;
      left = run->count;
    }
  }
  close();
}
