// Geometry read out of a laid-out text: its anchor, where a character lies, the
// bounds of a range, the pen extent, the smallest frame, a font's heights and a
// bullet's box. Values are mils relative to the text's anchor unless said otherwise.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "xlt.h"

namespace {

// Seeds the running minima and maxima. Half the int range, so even the two untouched seeds differ
// by 2147483646, which an int still holds.
constexpr int kBig = 1073741823;

}  // namespace

// For callers that have no way to hand an error on: the message is freed and only success or
// failure is told.
bool kvtEnsureMeasured(Kvtext* text) {
  if (text->stateFlags & kMeasured) return true;
  if (char* err = kvtMeasuredText(text)) {
    freeErrString(err);
    return false;
  }
  return true;
}

// Three outcomes: an error string; null with *empty true and a zero rectangle, for a text of no
// characters; null with *empty false, after which the layout is measured and can be read. A null
// text returns before out is written.
char* kvtStartBounds(Kvtext* text, int32_t out[4], bool* empty) {
  *empty = true;
  if (!text) return getErrString(XLT("The text pointer was null.."), nullptr);
  out[0] = out[1] = out[2] = out[3] = 0;
  if (text->length == 0) return nullptr;
  if (!(text->stateFlags & kMeasured))
    if (char* err = kvtMeasuredText(text)) return err;
  *empty = false;
  return nullptr;
}

// Does nothing for a text on a path. Otherwise the aligned anchor moves by the same step: with
// pos.x 100, alignPos.x 150 and p.x 130, alignPos.x becomes 180. The step is taken from the old
// pos, so pos must be assigned last.
void setPos(Kvtext* text, Point p) {
  if (text->bounder.pathCount != 0) return;
  if (text->edit.trackEdits) {
    // The snapshot has to come before pos changes, and one that already exists is kept, so a
    // series of moves doesn't replace it.
    if (!text->oldText) kvtSnapshotText(text, 0);
    kvtMoveItems(text);
    text->edit.damageRect[2] = 0;
  }
  text->alignPos.x += p.x - text->pos.x;
  text->alignPos.y += p.y - text->pos.y;
  text->pos = p;
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

// For a fixed-width text on a path the position is worked back from alignPos by half the frame
// width (alignment 1) or all of it (alignment 2). With formatWidth 2000, zoomX 500 and alignment
// 1, W is 1000 and the shift -500. A failed measurement gives (0, 0).
void kvtGetPos(Kvtext* text, Point* out) {
  *out = {0, 0};
  if (!text) return;
  if (kvtFixedWidth(text) && text->bounder.pathCount > 0) {
    if (!kvtEnsureMeasured(text)) return;
    int W = text->formatWidth;
    if (text->zoomX != 1000) W = int(double(text->zoomX) * W / 1000);
    int off = text->alignment == 1 ? -W / 2 : text->alignment == 2 ? -W : 0;
    Point v{off, 0};
    if (!kvtUntransformed(text)) {
      Sxrt fx;
      std::memset(&fx, 0, sizeof fx);
      // W already carries the zoom, so the transform is asked for at 1000 to keep it from being
      // applied twice.
      kvtGetFieldXform(text, 1000, 1000, &fx);
      forwardSXRT(off, 0, &v.x, &v.y, &fx);
    }
    *out = {text->alignPos.x + v.x, text->alignPos.y + v.y};
    return;
  }
  *out = text->pos;
}

// Unlike kvtGetPos, this gives alignPos itself for a fixed-width text on a path, with no shift for
// the alignment.
void kvtGetFixedPos(Kvtext* text, Point* out) {
  *out = text->pos;
  if (kvtFixedWidth(text)) {
    if (!kvtEnsureMeasured(text)) {
      *out = {0, 0};
      return;
    }
    if (text->bounder.pathCount) *out = text->alignPos;
  }
}

// p counts only for a fixed-width text on a path; for other texts alignPos is set back to pos.
void kvtSetFixedPos(Kvtext* text, Point p) {
  if (kvtFixedWidth(text) && text->bounder.pathCount) {
    text->alignPos = p;
    text->stateFlags &= ~(kMeasured | kDisplayable);
    kvtAlignPos(text);
  } else {
    text->alignPos = text->pos;
  }
}

// Sums the whole pen movement of the characters before `to`, then adds what comes before the glyph
// of `to` is placed, but not its advance. When `to` equals the length, the result is the pen after
// the last character.
void getRelativeOffset(Kvtext* text, int from, int to, Point* out) {
  Point s{0, 0};
  const PerChar* pc = text->perChars;
  for (int i = from; i < to; i++) s = kvtHeldSum(kvtHeldSum(kvtHeldSum(s, pc[i].penShift), pc[i].advanceVector), pc[i].spacing);
  if (to < text->length && to >= 0) s = kvtHeldSum(kvtHeldSum(kvtHeldSum(s, pc[to].spacing), pc[to].penShift), pc[to].offset);
  *out = s;
}

// Follows only the vertical pen shifts, from `from` up to but not including `to`, and adds them to
// start.
int kvtGetSimpleOffset(Kvtext* text, int from, int to, int start) {
  for (int i = from; i < to; i++) start = kvtHeld(int64_t(start) + text->perChars[i].penShift.y);
  return start;
}

// The pen and the glyph boxes are summed in 64 bits and held to 32: the glyphs of a
// huge text at the end of the coordinate range stay at that end.
char* getOverallBounder(Kvtext* text, int first, int count, int32_t out[4]) {
  bool empty;
  if (char* err = kvtStartBounds(text, out, &empty)) return err;
  if (empty) return nullptr;
  // A count of -1 means up to the end of the text.
  if (count == -1) count = text->length - first;
  int minX = kBig, minY = kBig, maxX = -kBig, maxY = -kBig;
  bool any = false;
  Point pen{0, 0};
  const PerChar* pc = text->perChars;
  // The run of each character, followed along instead of looked up from the start.
  const TxAttr* run = nullptr;
  const TxAttr* lastRun = text->runs && text->runCount > 0 ? text->runs + text->runCount - 1 : nullptr;
  int runStart = 0;
  for (int i = first; i < first + count && i < text->length; i++) {
    const PerChar& r = pc[i];
    // A range that starts inside the text leaves out its first character's own shift and spacing,
    // so its bounds are relative to that character's pen position. From character 0 they are
    // included.
    if (i != first || first == 0) {
      pen.x = kvtHeld(int64_t(pen.x) + r.penShift.x + r.spacing.x);
      pen.y = kvtHeld(int64_t(pen.y) + r.penShift.y + r.spacing.y);
    }
    if (!run) {
      int off = 0;
      run = attrSegAtPos(text, i, &off);
      // With i = 12 and off = 2 the run starts at 10; if it holds 5 characters, the loop below
      // moves on at i = 15.
      runStart = i - off;
    }
    while (run && run < lastRun && runStart + run->count <= i) runStart += run->count, ++run;
    if (run && run->indent && kvtHasBullet(text, run, i > 0 ? &pc[i - 1] : nullptr, i)) {
      int32_t b[4];
      // The bullet is placed in absolute coordinates, so pos is added here and taken off again
      // below.
      kvtBulletRect(text, run, kvtHeldSum(text->pos, pen), b);
      if (b[2] && b[3]) {
        minX = std::min(minX, kvtHeld(int64_t(b[0]) - text->pos.x));
        minY = std::min(minY, kvtHeld(int64_t(b[1]) - text->pos.y));
        maxX = std::max(maxX, kvtHeld(int64_t(b[0]) - text->pos.x + b[2] - 1));
        maxY = std::max(maxY, kvtHeld(int64_t(b[1]) - text->pos.y + b[3] - 1));
      }
    }
    // An overflowing character adds no box, yet its advance still moves the pen for those after
    // it.
    if (!(r.lineFlags & kOverflow)) {
      int x = kvtHeld(int64_t(pen.x) + r.offset.x + r.boxX), y = kvtHeld(int64_t(pen.y) + r.offset.y + r.boxY);
      int w = r.boxWidth, h = r.boxHeight;
      // Underlines and strike-through lines reach beyond the glyph's own box.
      if (run) adjustRectForRuling(run, &r, &x, &y, &w, &h);
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      // Maxima are the last mil inside the box: x 10 and w 5 give 14, and the + 1 at the end
      // restores the width 5.
      maxX = std::max(maxX, kvtHeld(int64_t(x) + w - 1));
      maxY = std::max(maxY, kvtHeld(int64_t(y) + h - 1));
      any = true;
    }
    pen.x = kvtHeld(int64_t(pen.x) + r.advanceVector.x);
    pen.y = kvtHeld(int64_t(pen.y) + r.advanceVector.y);
  }
  // With no glyph box found, the zeros from kvtStartBounds stand, even if a bullet was met.
  if (any) {
    out[0] = minX;
    out[1] = minY;
    out[2] = kvtHeld(int64_t(maxX) - minX + 1);
    out[3] = kvtHeld(int64_t(maxY) - minY + 1);
  }
  return nullptr;
}

// Joins the largest glyph boxes of the runs as if all were drawn at one origin; the pen plays no
// part, so this isn't the extent of the laid-out range. The walk from a to b relies on the runs
// lying in one array.
char* getMaxBounds(Kvtext* text, int first, int count, int32_t out[4]) {
  bool empty;
  if (char* err = kvtStartBounds(text, out, &empty)) return err;
  if (empty) return nullptr;
  int off;
  const TxAttr* a = attrSegAtPos(text, first, &off);
  const TxAttr* b = attrSegAtPos(text, first + count, &off);
  if (!a || !b) return nullptr;
  int minX = kBig, minY = kBig, maxX = -kBig, maxY = -kBig;
  for (const TxAttr* r = a; r <= b; r++) {
    minX = std::min(minX, r->maxBoxX);
    minY = std::min(minY, r->maxBoxY);
    maxX = std::max(maxX, r->maxBoxX + r->maxBoxWidth - 1);
    maxY = std::max(maxY, r->maxBoxY + r->maxBoxHeight - 1);
  }
  out[0] = minX;
  out[1] = minY;
  out[2] = maxX - minX + 1;
  out[3] = maxY - minY + 1;
  return nullptr;
}

// Extent of the pen's path, without glyph boxes. It reads the layout as it stands, so the text
// must be measured beforehand.
void kvtGetSize(Kvtext* text, int* width, int* height) {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  Point pen{0, 0};
  auto note = [&] {
    minX = std::min(minX, int(pen.x));
    minY = std::min(minY, int(pen.y));
    maxX = std::max(maxX, int(pen.x));
    maxY = std::max(maxY, int(pen.y));
  };
  for (int i = 0; i < text->length; i++) {
    const PerChar& r = text->perChars[i];
    // The starting point 0 is part of the extent, so a first shift of 300 would widen it by 300;
    // for fixed-width text it is left out.
    if (!(i == 0 && kvtFixedWidth(text))) {
      pen.x += r.penShift.x + r.spacing.x;
      pen.y += r.penShift.y + r.spacing.y;
    }
    // Noted before and after the advance, so that both ends of each character count, whichever way
    // the pen runs.
    note();
    pen.x += r.advanceVector.x;
    pen.y += r.advanceVector.y;
    note();
  }
  *width = maxX - minX;
  *height = maxY - minY;
}

// Returns 0 if measuring fails; an empty text succeeds with all corners at 0. Otherwise a box is
// built around the unturned lines, then transformed. Lines of 900 and 1200 with side margins of 50
// give W = 1301; two lines of height 200 and a bottom margin of 30 give H = 431.
int kvtMinimumFormatRectSize(Kvtext* text, int maxWidth, int maxHeight, Point corners[4]) {
  for (int i = 0; i < 4; i++) corners[i] = {0, 0};
  if (!kvtEnsureMeasured(text)) return 0;
  if (text->length == 0) return 1;
  int lines = 1, widest = 0, line = 0;
  for (int i = 0; i < text->length; i++) {
    // A vertical pen shift marks the start of a new line.
    if (i > 0 && text->perChars[i].penShift.y != 0) {
      lines++;
      widest = std::max(widest, line);
      line = 0;
    }
    line += text->perChars[i].advance;
  }
  widest = std::max(widest, line);
  const int W = widest + text->leftMargin + text->rightMargin + 1;
  const int H = lines * text->lineHeight + text->bottomMargin + 1;
  const Point box[4] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  Sxrt fx;
  std::memset(&fx, 0, sizeof fx);
  kvtGetFieldXform(text, text->zoomX, text->zoomY, &fx);
  int minX = kBig, minY = kBig;
  for (int i = 0; i < 4; i++) {
    forwardSXRT(box[i].x, box[i].y, &corners[i].x, &corners[i].y, &fx);
    minX = std::min(minX, int(corners[i].x));
    minY = std::min(minY, int(corners[i].y));
  }
  for (int i = 0; i < 4; i++) {
    // Turning can make corners negative, so the smallest x and y are moved to 0 first. Limits then
    // cut each corner separately, and a limit of 0 or less means none.
    corners[i].x -= minX;
    corners[i].y -= minY;
    if (maxWidth > 0) corners[i].x = std::min(corners[i].x, maxWidth);
    if (maxHeight > 0) corners[i].y = std::min(corners[i].y, maxHeight);
  }
  return 1;
}

// Heights come from the font's overall maxima, not from particular characters. On failure it
// returns 0 and leaves *ascent and *descent untouched.
int getTextHeight(const TextAttr* attr, int* ascent, int* descent) {
  char* name = nullptr;
  FontRecord* record = nullptr;
  TargetMetrics* tm = nullptr;
  if (char* err = kvGetFontRecordName(attr->fontName, attr->bold, attr->italic, &name)) {
    freeErrString(err);
    return 0;
  }
  char* err = kvGetFontRecord(name, &record);
  // Tested only when the lookup succeeded, since record is still null otherwise; name must be
  // freed on this way out too.
  if (!err && (record->metricsFileCount < 1 || !record->metricsFiles[0])) {
    std::free(name);
    return 0;
  }
  if (!err) err = kvGetTargetMetrics(record->metricsFiles[0], record, &tm);
  std::free(name);
  if (err) {
    freeErrString(err);
    return 0;
  }
  *ascent = emToMils(tm->font->xfont->max_bounds.ascent, attr->size);
  *descent = emToMils(tm->font->xfont->max_bounds.descent, attr->size);
  return 1;
}

// If the font can't be found, both heights stay 0 and so does the result.
int ImgTextHeight(const char* family, int pointSize, int bold, int italic, int* ascent) {
  TextAttr a{};
  a.fontName = const_cast<char*>(family);
  a.bold = bold;
  a.italic = italic;
  a.size = pointSize * 10000;
  int asc = 0, desc = 0;
  getTextHeight(&a, &asc, &desc);
  if (ascent) *ascent = asc;
  return asc + desc;
}

// p is the absolute pen position. Before offsetY, the bullet's middle lies emToMils(330,
// run->size) above it. A zero rectangle means there is no bullet to show.
void kvtBulletRect(Kvtext* text, const TxAttr* run, Point p, int32_t out[4]) {
  out[0] = out[1] = out[2] = out[3] = 0;
  const Bullet* b = run && run->indent ? run->indent->bullet : nullptr;
  if (!b || !b->width || !b->height) return;
  const bool zoomed = text->zoomX != 1000 || text->zoomY != 1000;
  // Bullet measures are unzoomed, so p is brought to that scale and the result zoomed at the end:
  // at zoomX 500, p.x 1000 becomes 2000, and an offset of 100 ends at 1050.
  if (zoomed) p = {kvtHeldReal(1000.0 * p.x / text->zoomX), kvtHeldReal(1000.0 * p.y / text->zoomY)};
  // Summed in 64 bits: a bullet of extreme measures is placed at the end of the range.
  int64_t x = p.x, y = int64_t(p.y) - (b->height / 2 + int64_t(emToMils(330, run->size))) + b->offsetY;
  if (text->length) x -= int64_t(firstLeftOffset(text, run)) - run->indent->firstIndent;
  x += b->offsetX;
  int64_t w = b->width, h = b->height;
  if (!kvtUntransformed(text)) {
    Sxrt fx;
    std::memset(&fx, 0, sizeof fx);
    kvtGetFieldXform(text, 1000, 1000, &fx);
    int dx, dy;
    // Only the distance from p is transformed, so the bullet swings around the pen position while
    // its width and height stay as they are.
    forwardSXRT(kvtHeld(x - p.x), kvtHeld(y - p.y), &dx, &dy, &fx);
    x = int64_t(p.x) + dx;
    y = int64_t(p.y) + dy;
  }
  if (zoomed) {
    x = kvtHeldReal(double(x) * text->zoomX / 1000);
    w = kvtHeldReal(double(w) * text->zoomX / 1000);
    y = kvtHeldReal(double(y) * text->zoomY / 1000);
    h = kvtHeldReal(double(h) * text->zoomY / 1000);
  }
  // A margin of 7 mils on every side, added after zooming so that it doesn't scale: x 100 and w 50
  // become 93 and 64.
  out[0] = kvtHeld(x - 7);
  out[1] = kvtHeld(y - 7);
  out[2] = kvtHeld(w + 14);
  out[3] = kvtHeld(h + 14);
}
