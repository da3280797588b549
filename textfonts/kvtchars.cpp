// Character geometry: each character measured on the printer (mils) and on the
// screen (pixels); the cache keys of the letterforms of characters that the screen
// font cannot draw directly (drawn by the display part, kvtglyph), and the choice
// of screen font.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "kvtscreenhooks.h"
#include "xfntwrap.h"
#include "xlt.h"

// Measures characters in mils from printer metrics and in pixels from the screen font, and
// combines both into letterform transforms and cache keys. updateTargetChar and updateScreenChars
// have to run before getLetterformInfo, which reads the corners and screen metrics they store.
// Flags on each character record make the screen and letterform steps skip finished work. The font
// choice finds the nearest raster size, then checks it against the record's tolerances. The last
// two functions measure a revision-2 text and turn its four-corner box into size, angle, shear,
// scale and position.
void* PixGC = nullptr;
void* PixClearGC = nullptr;
void* KvTopWinNeverMapped = nullptr;

namespace {

bool control(unsigned c) { return c == 9 || c == 10 || c == 13; }
bool identity(const Sxrt& m) { return m.flags & kSxrtIdentity; }

Point through(const Sxrt& m, int x, int y) {
  Point p;
  forwardSXRT(x, y, &p.x, &p.y, &m);
  return p;
}

XFontStruct* screenFont(const TxAttr* run) {
  return run->screenMetrics && run->screenMetrics->font ? kvtScreen().screenXFont(run->screenMetrics->font) : nullptr;
}

}  // namespace

void updateTargetChar(Kvtext*, TxAttr* run, PerChar* rec) {
  // Tab, line feed and carriage return take no room. Their corners, offset and spacing are not set
  // here, so other code must not rely on them.
  if (control(rec->ch)) {
    rec->advance = 0;
    rec->advanceVector.x = rec->plainAdvanceVector.x = 0;
    rec->boxWidth = rec->boxHeight = rec->boxX = rec->boxY = 0;
    return;
  }
  int box[4];
  const int adv = WCharWid(uint16_t(rec->ch), run->targetMetrics->font->xfont, box);
  const int size = run->size;
  // The corners start at the box origin and run along the width first. A box of 50, -700, 500, 700
  // gives (50,-700), (550,-700), (550,0), (50,0).
  Point c[4] = {{box[0], box[1]}, {box[0] + box[2], box[1]}, {box[0] + box[2], box[1] + box[3]}, {box[0], box[1] + box[3]}};
  Point av{adv, 0}, pav{adv, 0};
  const bool plain = identity(run->zoomedXform);
  if (!plain) {
    for (Point& p : c) p = through(run->zoomedXform, p.x, p.y);
    av = through(run->zoomedXform, adv, 0);
    pav = through(run->plainXform, adv, 0);
  }
  // This advance stays untransformed; the two vectors below carry the zoomed and the plain
  // transform.
  rec->advance = emToMils(adv, size);
  for (int i = 0; i < 4; i++) {
    rec->corners[2 * i] = emToMils(c[i].x, size);
    rec->corners[2 * i + 1] = emToMils(c[i].y, size);
  }
  rec->advanceVector = {emToMils(av.x, size), emToMils(av.y, size)};
  rec->plainAdvanceVector = {emToMils(pav.x, size), emToMils(pav.y, size)};
  const Point mc[4] = {{rec->corners[0], rec->corners[1]}, {rec->corners[2], rec->corners[3]},
                       {rec->corners[4], rec->corners[5]}, {rec->corners[6], rec->corners[7]}};
  Point lt;
  // The box is taken around the transformed corners, so for a rotated character it is larger than
  // the glyph's own box.
  kvtGetBoxBounder(mc, &rec->boxWidth, &rec->boxHeight, &lt);
  rec->boxX = lt.x;
  rec->boxY = lt.y;
  if (plain) {
    rec->offset = {run->offsetX, run->offsetY};
    rec->spacing = rec->plainSpacing = {run->spacingX, run->spacingY};
  } else {
    rec->offset = through(run->zoomedXform, run->offsetX, run->offsetY);
    rec->spacing = through(run->zoomedXform, run->spacingX, run->spacingY);
    rec->plainSpacing = through(run->plainXform, run->spacingX, run->spacingY);
  }
}

void updateScreenChars(TxAttr* run, PerChar* recs, int first, int last) {
  XFontStruct* xf = screenFont(run);
  for (int i = first; i <= last; i++) {
    PerChar& r = recs[i];
    // A change of screen font has no effect on a record until this flag is cleared.
    if (r.charFlags & kScreenMeasured) continue;
    if (!control(r.ch) && xf) {
      // A euro sign or em dash the font has no glyph for takes its fallback's (as it
      // is drawn).
      XFontStruct* fallback = kvtScreen().fallbackXFont(run->screenMetrics->font, unsigned(r.ch));
      // The fallback font is looked up by the character's Unicode value, the run's own font by the
      // stored code.
      r.screenAdvance = fallback ? WCharWid(uint16_t(kvUnicodeOfSuiteChar(unsigned(r.ch))), fallback, r.screenMetrics)
                                 : WCharWid(uint16_t(r.ch), xf, r.screenMetrics);
    }
    // Set even when there was no font to measure with, so a run that gets one later needs the flag
    // cleared.
    r.charFlags |= kScreenMeasured;
  }
}

int kvtHasOffset(const PerChar* rec, Point expected) {
  // Tested first because updateTargetChar leaves the offset and spacing of control characters
  // unset.
  if (control(rec->ch)) return 1;
  if (rec->penShift.x || rec->penShift.y || rec->spacing.x || rec->spacing.y) return 1;
  return rec->offset.x != expected.x || rec->offset.y != expected.y;
}

int getLetterformInfo(TxAttr* run, PerChar* recs, int first, int last, void* context) {
  if (first > last) return 1;
  XFontStruct* xf = screenFont(run);
  for (int i = first; i <= last; i++) {
    PerChar& r = recs[i];
    if (r.charFlags & kLetterformReady) continue;
    Point px[4];
    for (int k = 0; k < 4; k++)
      px[k] = {milsToPix(r.corners[2 * k], ScreenRes), milsToPix(r.corners[2 * k + 1], ScreenRes)};
    // Some printer characters came without a box, so the screen box takes the font's full height
    // instead of the glyph's. With ascent 12 and descent 3, the top is -12 and the height 15.
    if (run->targetMetrics && (run->targetMetrics->metricsFlags & 1) && xf) {
      r.screenMetrics[1] = -xf->max_bounds.ascent;
      r.screenMetrics[3] = xf->max_bounds.ascent + xf->max_bounds.descent;
    }
    bool server = false;
    // Looks for the font-server mark anywhere in the extension chain; without a font the answer
    // stays false.
    for (XExtData* e = xf ? xf->ext_data : nullptr; e; e = e->next) server |= e->number == kFontServerExtension;
    getTransform(r.screenMetrics, px, &run->charXform, server, &r, context);
    std::free(r.letterformName);
    // The key includes the record's letterform transform, so it is formed after getTransform. The
    // record owns the name, which is why the old one is freed above.
    r.letterformName = formLetterName(run, &r, context);
    r.charFlags |= kLetterformReady;
  }
  return 1;
}

// The key holds everything the bitmap depends on, within a 500-byte buffer.
char* formLetterName(const TxAttr* run, const PerChar* rec, void*) {
  constexpr size_t kKey = 500;
  char key[kKey];
  size_t n = size_t(std::snprintf(key, kKey, "%s %d ", run->fontRecord && run->fontRecord->name ? run->fontRecord->name : "",
                                  int(rec->ch)));
  // snprintf returns the length it wanted, not the length written, so n is cut back to stay inside
  // the buffer. The append step below does the same.
  n = std::min(n, kKey - 1);
  const char* xn = run->screenFontName ? run->screenFontName : "";
  // Skips eight dashes to reach the point-size field of an X font name:
  // "-adobe-times-medium-r-normal--14-100-..." adds "100" to the key. A name with fewer dashes
  // adds "0".
  int dashes = 0;
  const char* p = xn;
  while (*p && dashes < 8) dashes += *p++ == '-';
  if (dashes < 8) {
    if (n < kKey - 1) key[n++] = '0';
  } else {
    while (*p && *p != '-' && n < kKey - 1) key[n++] = *p++;
  }
  key[n] = 0;
  auto append = [&](const char* fmt, auto... v) {
    if (n < kKey - 1) n += size_t(std::snprintf(key + n, kKey - n, fmt, v...));
    n = std::min(n, kKey - 1);
  };
  append(" %d %d", milsToPix(rec->boxWidth, ScreenRes), milsToPix(rec->boxHeight, ScreenRes));
  const Sxrt* m = rec->letterformXform;
  // An identity transform adds nothing to the key.
  if (m && !(m->flags & kSxrtIdentity)) {
    const float v[4] = {m->ra, m->rb, m->rc, m->rd};
    const float same[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < 4; k++) {
      // Entries equal to the identity's are shortened to "u": 1, 0, 0.5, 1 becomes " u u 0.50000
      // u".
      if (v[k] == same[k]) append(" u");
      else append(" %.5f", v[k] > 100000 ? 0.0 : double(v[k]));
    }
  }
  return kvStrdup(key);
}

int copyLetterform(const char*, void**, int*, void*) { return 0; }

// Returns a name that still belongs to the record, or null when it lists none, with the size
// difference in tenths of a point in diff.
char* kvtGetClosestRasterName(const FontRecord* fr, double pointSize, double yScale, int* diff) {
  *diff = 0;
  // The target is in tenths of a point, so 12 points at scale 1 give 120.
  int target = int(float(pointSize) * float(yScale) * 10);
  target = std::min(target, 10000);
  int above = -1, below = -1, dAbove = 0, dBelow = 0;
  for (int i = 0; i < fr->screenNameCount; i++) {
    const int d = kvtDecipointSize(fr->screenNames[i]) - target;
    // The early exit is for unscaled text only; a scaled exact match competes below with a
    // difference of 0.
    if (float(yScale) == 1.0f && d == 0) return fr->screenNames[i];
    if (d >= 0 && (above < 0 || d < dAbove)) above = i, dAbove = d;
    if (d < 0 && (below < 0 || -d < dBelow)) below = i, dBelow = -d;
  }
  int pick;
  if (above < 0 && below < 0) return nullptr;
  if (above < 0) pick = below;
  else if (below < 0) pick = above;
  else pick = (dAbove < dBelow && dAbove <= fr->rasterTolerance) ? above : below;
  *diff = pick == above ? dAbove : dBelow;
  return fr->screenNames[pick];
}

char* getClosestRasterName(const FontRecord* fr, const TxAttr* run, int* diff) {
  float ys;
  extractYscale(&run->zoomedXform, &ys);
  // The absolute value gives vertically mirrored text the same font size as upright text.
  return kvtGetClosestRasterName(fr, run->pointSize, std::fabs(ys), diff);
}

int foundMatchingScreenfont(const FontRecord* fr, double size, int diff) {
  if (diff > fr->rasterTolerance) return 0;
  // The size is cut to whole points before the inclusive cutoff test, so 12.9 counts as 12.
  const int s = int(size);
  return s >= fr->toleranceLowCutoff && s <= fr->toleranceHighCutoff;
}

// Returns 1 when the screen font can draw the run directly. That needs no rotation or shear, equal
// positive scales and equal zoom on both axes; force skips only the size check, not these
// conditions.
int setDrawMethod(Kvtext* text, TxAttr* run, int force, int diff, double scale) {
  const TxXform& f = text->fieldXform;
  const TxXform& c = run->charXform;
  const bool upright = f.angle == 0 && f.shear == 0 && c.angle == 0 && c.shear == 0 && f.scaleX == f.scaleY &&
                       f.scaleX > 0 && c.scaleX == c.scaleY && c.scaleX > 0 && text->zoomX == text->zoomY;
  if (!upright) return 0;
  return force ? 1 : foundMatchingScreenfont(run->fontRecord, scale * run->pointSize, diff);
}

// A null result means no error, but name may still be null when no font fits. owned tells whether
// the caller must free name (a built scalable name) or leave it alone (a raster name held by the
// record).
char* kvtDirectScreenfont(const char* family, double pointSize, int bold, int italic, char** name, int* owned, void*) {
  *name = nullptr;
  *owned = 0;
  FontRecord *base = nullptr, *screen = nullptr;
  if (char* err = kvGetFontRecordForScreen(family, bold, italic, int(pointSize), &base, &screen)) return err;
  // A record specific to the screen takes precedence over the base record.
  FontRecord* fr = screen ? screen : base;
  if (!fr) return nullptr;
  if (fr->flags & kFlagScalable) {
    char* buf = static_cast<char*>(std::malloc(kXlfdBufferSize));
    if (!buf) return nullptr;
    kvtFormScalableName(fr->scalableName, int(pointSize), ScreenRes, nullptr, buf);
    *name = buf;
    *owned = 1;
    return nullptr;
  }
  int diff = 0;
  char* n = kvtGetClosestRasterName(fr, pointSize, 1.0, &diff);
  if (n && foundMatchingScreenfont(fr, pointSize, diff)) *name = n;
  return nullptr;
}

// --- Text boxes of revision-2 documents ------------------------------------------------

char* getKv2Bounder(Kvtext* text, int start, int count, double pointSize, int32_t out[4], float* frac) {
  bool empty;
  if (char* err = kvtStartBounds(text, out, &empty)) return err;
  if (empty) return nullptr;
  int off;
  TxAttr* run = attrSegAtPos(text, start, &off);
  if (!run || !run->targetMetrics) return nullptr;
  // Each width is rounded to pixels before it is added, so the sum can differ from rounding the
  // total once.
  auto px = [&](int v) { return mToPix(v, pointSize, TargetRes); };
  XFontStruct* xf = run->targetMetrics->font->xfont;
  // y grows downward and bottom is the last row inside the box, hence the -1 here and the +1 in
  // the height. With top -30 and bottom 9 the height is 40 and frac, the baseline's share from the
  // top, is 0.75.
  int top = px(-xf->max_bounds.ascent), bottom = px(xf->max_bounds.descent - 1);
  int sum = 0, left = run->count - off;
  if (count > text->length - start) count = text->length - start;
  // Stops before the last character, whose width is worked out separately below.
  for (int i = start; i < start + count - 1; i++) {
    // A loop rather than a single step, so that empty runs are passed over.
    while (left <= 0 && run + 1 < text->runs + text->runCount) {
      run++;
      left = run->count;
      // A later run's font widens the box in pixels, like the first run's.
      xf = run->targetMetrics ? run->targetMetrics->font->xfont : xf;
      top = std::min(top, px(-xf->max_bounds.ascent));
      bottom = std::max(bottom, px(xf->max_bounds.descent - 1));
    }
    sum += px(WCharWid(text->chars[i], xf, nullptr));
    left--;
  }
  if (count > 0) {
    while (left <= 0 && run + 1 < text->runs + text->runCount) {
      run++;
      left = run->count;
      xf = run->targetMetrics ? run->targetMetrics->font->xfont : xf;
    }
    int lb, rb;
    const int adv = milliemCharWid(text->chars[start + count - 1], xf, &lb, &rb);
    // The last character counts to its right edge if that overhangs the advance: with advance 500
    // and right bearing 560, 560 is used.
    sum += (rb - adv > 0) ? px(rb) : px(adv);
  }
  *frac = float(-top) / float(bottom - top + 1);
  out[0] = 0;
  out[1] = kvtPixToMils(top, TargetRes);
  out[2] = kvtPixToMils(sum, TargetRes) + 1;
  out[3] = kvtPixToMils(bottom - top + 1, TargetRes) + 1;
  return nullptr;
}

// Inserts the text with default attributes, measures it, then derives the attributes that fit the
// measured box to the corners c. c[0] to c[1] is the width edge and c[0] to c[3] the height edge.
// Returns 0 when a step fails, which can leave the text already inserted.
int getXformFromRev2BBox(Kvtext* text, const uint16_t* chars, int count, double pointSize, const Point c[4],
                         Point* pos, TextAttr* attr, uint32_t* mask) {
  // Sizes are stored in ten-thousandths of a point, so 12 points become 120000.
  attr->size = int(pointSize * 10000);
  *mask |= TA_SIZE_BIT;
  if (!setDefaultTextAttrs(text, attr, *mask) || !insChars(text, chars, 0, count)) return 0;
  int32_t r[4];
  // getKv2Bounder does not set this on its early returns, so it needs a starting value.
  float frac = 0;
  if (char* err = getKv2Bounder(text, 0, count, pointSize, r, &frac)) {
    freeErrString(err);
    return 0;
  }
  int width, height;
  if (!nonrotated(c)) {
    const Point rel[4] = {{0, 0}, {c[1].x - c[0].x, c[1].y - c[0].y}, {c[2].x - c[0].x, c[2].y - c[0].y},
                          {c[3].x - c[0].x, c[3].y - c[0].y}};
    const double vx = rel[1].x, vy = rel[1].y, L = std::sqrt(vx * vx + vy * vy);
    // A width edge of zero length counts as unrotated, which avoids dividing by zero.
    const double cs = L ? vx / L : 1, sn = L ? vy / L : 0;
    int u, t;
    kvtScaleInvR(rel[3].x, rel[3].y, &u, &t, sn, cs);
    // With the rotation taken out, u is the lean of the height edge and t its height. A u of 5 and
    // a t of 20 give a shear of 2500; a zero t gives none.
    const double h = (u && t) ? double(u) / t : 0;
    attr->shear = int(10000 * h);
    attr->angle = kvtGetAngle(sn, cs);
    *mask |= TA_ANGLE_BIT | TA_SHEAR_BIT;
    width = int(L);
    height = t;
  } else {
    width = c[1].x - c[0].x + 1;
    height = c[3].y - c[0].y + 1;
  }
  if (!(width == r[2] && std::abs(height) == r[3])) {
    // 10000 stands for unscaled, so a width of 300 over a measured 200 gives 15000. The sign is
    // put back afterwards, so a mirrored box gives a negative scale.
    attr->scaleX = int(std::abs(width) / double(r[2]) * 10000) * (width < 0 ? -1 : 1);
    attr->scaleY = int(std::abs(height) / double(r[3]) * 10000) * (height < 0 ? -1 : 1);
    *mask |= TA_SCALEX | TA_SCALEY;
  }
  if (!setTextAttrs(text, attr, *mask, 0, -1)) return 0;
  int bw, bh;
  Point lt;
  kvtGetBoxBounder(c, &bw, &bh, &lt);
  // The position is the baseline point on the height edge, relative to the bounding box's corner.
  // With c[0].y 100, c[3].y 140, frac 0.75 and lt.y 100, y is 130 - 100 = 30.
  pos->x = c[0].x + int(frac * (c[3].x - c[0].x)) - lt.x;
  pos->y = c[0].y + int(frac * (c[3].y - c[0].y)) - lt.y;
  return 1;
}
