// The engine's small records and arithmetic: allocation, unit conversions and
// character metrics, deep copies of fills, colours, indents, bullets and drop
// shadows, and the transforms (Sxrt) of characters, fields and letterforms.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kvtext.h"
#include "kvtunits.h"

// A size of zero or less still asks for one byte, so a null result means that memory ran out. The
// context argument is not used.
void* txloc(void*, long size) { return std::malloc(size_t(size > 0 ? size : 1)); }
// As with realloc, a null result leaves the old block allocated and still owned by the caller.
void* retxloc(void*, void* block, long size) { return std::realloc(block, size_t(size > 0 ? size : 1)); }
void txfree(void* block) { std::free(block); }

// --- Units --------------------------------------------------------------------------

namespace {

// Sizes are in ten-thousandths of a point and must match exactly; for other sizes the null result
// makes mToMilsTable compute the value.
const int32_t* milTable(int size) {
  switch (size) {
    case 100000: return kvtMilTable10_0;
    case 110000: return kvtMilTable11_0;
    case 120000: return kvtMilTable12_0;
    case 132000: return kvtMilTable13_2;
    case 140000: return kvtMilTable14_0;
    case 144000: return kvtMilTable14_4;
    default: return nullptr;
  }
}

char* dupString(const char* s) { return s ? kvStrdup(s) : nullptr; }

}  // namespace

int mToMilsTable(int v, int size, const int32_t* table) {
  // The tables are read for 0 to 999 only, and a negative value is looked up by its magnitude and
  // negated. Larger values use the formula: 1200 thousandths of an em at size 120000 give 120000 *
  // 1200 / 720000 = 200 mils.
  if (table && v <= 999 && v >= -999) return v < 0 ? -table[-v] : table[v];
  return qRound(double(size) * v / 720000.0);
}

int emToMils(int v, int size) { return mToMilsTable(v, size, milTable(size)); }

int milsToPix(int mils, int resolution) { return qRound(double(resolution) * mils / 1000.0); }

// Rounds away from zero, unlike milsToPix, which rounds to the nearest. At 72 pixels per inch, 1
// pixel becomes 1071 / 72 = 14 mils, and milsToPix turns 14 back into 1; -1 gives -14.
int kvtPixToMils(int p, int r) { return p >= 0 ? (p * 1000 + (r - 1)) / r : (p * 1000 - (r - 1)) / r; }

int WCharWid(unsigned short ch, XFontStruct* font, int* box) {
  const XCharStruct* cs = getCharStruct(ch, font);
  if (!box) return cs->width;
  // The box is left, top, width and height with y growing downwards, hence the negated ascent. A
  // glyph without ink takes its advance as width, or 5 if that is zero too, and a glyph without
  // height gets a box 5 high standing on the baseline.
  box[0] = cs->lbearing;
  box[1] = -cs->ascent;
  box[2] = cs->rbearing - cs->lbearing;
  if (box[2] < 1) box[2] = cs->width > 0 ? cs->width : 0;
  box[3] = cs->ascent + cs->descent;
  if (box[3] < 1) box[3] = 0;
  if (box[2] == 0) box[2] = cs->width ? cs->width : 5;
  if (box[3] == 0) {
    box[3] = 5;
    box[1] = -5;
  }
  return cs->width;
}

int milliemCharWid(unsigned short ch, XFontStruct* font, int* left, int* right) {
  const XCharStruct* cs = getCharStruct(ch, font);
  if (left) *left = cs->lbearing;
  if (right) *right = cs->rbearing;
  return cs->width;
}

int milliemFontHeight(XFontStruct* font, int* ascent) {
  // Without a font the result is 0 and *ascent is left untouched.
  if (!font) return 0;
  if (ascent) *ascent = font->max_bounds.ascent;
  return font->max_bounds.ascent + font->max_bounds.descent;
}

int defaultPointsize() { return 12; }

// The line height is 1.2 em of the default attributes, or of 12 points when none are set.
int getDefaultLineHeight(const Kvtext* text) {
  if (text->defaultAttr && text->defaultMask) return emToMils(1200, text->defaultAttr->size);
  return emToMils(1200, 120000);
}

// --- Fills and colours ---------------------------------------------------------------

namespace {

long bitmapBytes(const FillSlot& s) {
  // A depth of 8 takes one byte per pixel, any other depth is counted as one bit per pixel, and
  // rows are padded to an even length. A one-bit row of 17 pixels needs 3 bytes and is stored in
  // 4.
  long row = s.bitmapDepth == 8 ? s.bitmapWidth : (s.bitmapWidth + 7) / 8;
  row += row & 1;
  return row * s.bitmapHeight;
}

// Expects a slot just copied by assignment, whose pointers still belong to the source, and
// replaces them with copies of its own. A bitmap with a zero side, or one that can't be allocated,
// becomes null.
void copySlot(FillSlot& dst, void* context) {
  dst.foreColor.name = dupString(dst.foreColor.name);
  dst.backColor.name = dupString(dst.backColor.name);
  if (dst.bitmap && dst.bitmapHeight && dst.bitmapWidth) {
    const long n = bitmapBytes(dst);
    auto* copy = static_cast<uint8_t*>(txloc(context, n));
    if (copy) std::memcpy(copy, dst.bitmap, size_t(n));
    dst.bitmap = copy;
  } else {
    dst.bitmap = nullptr;
  }
}

void freeSlot(FillSlot& s) {
  txfree(s.bitmap);
  std::free(s.foreColor.name);
  std::free(s.backColor.name);
}

}  // namespace

FillPattern* kvtNewFillPattern(void* context) {
  auto* f = static_cast<FillPattern*>(txloc(context, sizeof(FillPattern)));
  if (f) std::memset(f, 0, sizeof *f);
  return f;
}

void kvtCopyFillPattern(const FillPattern* src, FillPattern** dst, void* context) {
  // The target record must already exist and should be fresh, as in kvtDuplicateFillPattern: its
  // old names and bitmaps are overwritten, not freed.
  if (!src || !dst || !*dst) return;
  FillPattern* d = *dst;
  *d = *src;
  copySlot(d->fill, context);
  copySlot(d->line, context);
  d->shadowColor.name = dupString(d->shadowColor.name);
}

void kvtDuplicateFillPattern(const FillPattern* src, FillPattern** dst, void* context) {
  *dst = kvtNewFillPattern(context);
  // If the allocation failed, *dst is null and the copy returns without doing anything.
  kvtCopyFillPattern(src, dst, context);
}

void kvtFreeFillPattern(FillPattern* fill) {
  if (!fill) return;
  freeSlot(fill->fill);
  freeSlot(fill->line);
  std::free(fill->shadowColor.name);
  txfree(fill);
}

void kvtCopyColor(const NamedColor* src, NamedColor* dst, void*) {
  // The target's name is freed before the source's is duplicated, so the two must be different
  // records and dst->name must be null or a heap string.
  std::free(dst->name);
  dst->key = src->key;
  dst->cyan = src->cyan;
  dst->magenta = src->magenta;
  dst->yellow = src->yellow;
  dst->black = src->black;
  dst->name = dupString(src->name);
}

// Without a fill the answer is 1; otherwise it is bit 5 of the flags.
int useForegroundColorForBlack(const FillPattern* fill) { return fill ? (fill->fillFlags >> 5) & 1 : 1; }

// --- Indents, bullets, drop shadows ----------------------------------------------------

Indent* kvtNewDefaultIndent(void* context) {
  auto* i = static_cast<Indent*>(txloc(context, sizeof(Indent)));
  if (i) std::memset(i, 0, sizeof *i);
  return i;
}

Bullet* kvtNewDefaultBullet(void* context) {
  auto* b = static_cast<Bullet*>(txloc(context, sizeof(Bullet)));
  if (b) std::memset(b, 0, sizeof *b);
  return b;
}

void kvtCopyBullet(const Bullet* src, Bullet* dst, void* context) {
  if (!src || !dst) return;
  // Unlike a fill pattern, a bullet may be copied over one already in use: its old data is
  // released first. The pointer brought over by the assignment is then cleared, so the two bullets
  // never share data, even if the allocation fails.
  txfree(dst->bulletData);
  *dst = *src;
  dst->bulletData = nullptr;
  if (src->bulletData) {
    dst->bulletData = static_cast<ThingAttr*>(txloc(context, sizeof(ThingAttr)));
    if (dst->bulletData) *dst->bulletData = *src->bulletData;
  }
}

void kvtFreeBullet(Bullet* bullet) {
  if (!bullet) return;
  txfree(bullet->bulletData);
  txfree(bullet);
}

void kvtCopyIndent(const Indent* src, Indent* dst, void* context) {
  if (!src || !dst) return;
  kvtFreeBullet(dst->bullet);
  *dst = *src;
  dst->bullet = nullptr;
  if (src->bullet) {
    // The new bullet is zeroed, which kvtCopyBullet needs because it starts by freeing the
    // target's bulletData.
    dst->bullet = kvtNewDefaultBullet(context);
    kvtCopyBullet(src->bullet, dst->bullet, context);
  }
}

void kvtFreeIndent(Indent* indent) {
  if (!indent) return;
  kvtFreeBullet(indent->bullet);
  txfree(indent);
}

void kvtCopyDropShadow(const DropShadow* src, DropShadow* dst, void* context) {
  if (!src || !dst) return;
  // The old fill is released before the assignment overwrites the only pointer to it.
  kvtFreeFillPattern(dst->shadowFill);
  *dst = *src;
  dst->shadowFill = nullptr;
  if (src->shadowFill) kvtDuplicateFillPattern(src->shadowFill, &dst->shadowFill, context);
}

void kvtFreeDropShadow(DropShadow* shadow) {
  if (!shadow) return;
  kvtFreeFillPattern(shadow->shadowFill);
  txfree(shadow);
}

// --- Transforms -------------------------------------------------------------------------

void defaultTransform(Sxrt* x) {
  // Only the identity and rotated bits are changed, so the flags must hold a defined value before
  // the call; callers with a local record zero it first.
  x->flags = (x->flags | kSxrtIdentity) & ~kSxrtRotated;
  x->a = x->d = 1.0f;
  x->b = x->c = 0.0f;
  x->tx = x->ty = 0;
  x->ra = x->a;
  x->rb = x->b;
  x->rc = x->c;
  x->rd = x->d;
  x->rtx = x->rty = 0;
}

void forwardSXRT(int x, int y, int* ox, int* oy, const Sxrt* m) {
  // The identity flag decides alone and the coefficients are then not read, so code that edits
  // them must also clear the flag.
  if (m->flags & kSxrtIdentity) {
    *ox = x;
    *oy = y;
    return;
  }
  const long double X = x, Y = y;
  *ox = qRound(double(X * m->a + Y * m->c + m->tx));
  *oy = qRound(double(X * m->b + Y * m->d + m->ty));
}

// The inverse is not computed here but read from its own set of fields. Whoever changes a to d
// alone, as getCursorPoints does on its copy, must not use that record for reversing.
void reverseSXRT(int x, int y, int* ox, int* oy, const Sxrt* m) {
  if (m->flags & kSxrtIdentity) {
    *ox = x;
    *oy = y;
    return;
  }
  const long double X = x, Y = y;
  *ox = qRound(double(X * m->ra + Y * m->rc + m->rtx));
  *oy = qRound(double(X * m->rb + Y * m->rd + m->rty));
}

namespace {

struct Quintet {
  float s, c, sx, sy, h;
};

Quintet quintet(const TxXform* q) {
  const float theta = float(q->angle * M_PI / 180) / 10000;
  // Angles come in ten-thousandths of a degree, and scales and shear count 10000 as 1. The sine is
  // negated because y grows downwards: an angle of 900000 gives s = -1, c = 0, so the baseline
  // points up the screen.
  return {float(-std::sin(theta)), float(std::cos(theta)), q->scaleX / 10000.0f, q->scaleY / 10000.0f,
          q->shear / 10000.0f};
}

}  // namespace

void writeForwardCtm(const TxXform* q, int tx, int ty, float out[6]) {
  const Quintet k = quintet(q);
  out[0] = k.sx * k.c;
  out[1] = k.sx * k.s;
  out[2] = (k.h * k.c - k.s) * k.sy;
  out[3] = (k.h * k.s + k.c) * k.sy;
  out[4] = float(tx);
  out[5] = float(ty);
}

// The determinant of the forward matrix is just sx * sy, since the shear cancels out, so each
// column of the inverse needs a division by one scale only. With a scaleX of 20000, no turn and tx
// = 100, x is halved and shifted by -50. A scale of zero yields a zero column instead of a
// division by zero.
void writeReverseCtm(const TxXform* q, int tx, int ty, float out[6]) {
  const Quintet k = quintet(q);
  if (k.sx == 0) {
    out[0] = out[2] = out[4] = 0;
  } else {
    out[0] = (k.h * k.s + k.c) / k.sx;
    out[2] = (k.s - k.h * k.c) / k.sx;
    out[4] = float(int((k.h * (ty * k.c - tx * k.s) - (tx * k.c + ty * k.s)) / k.sx));
  }
  if (k.sy == 0) {
    out[1] = out[3] = out[5] = 0;
  } else {
    out[1] = -k.s / k.sy;
    out[3] = k.c / k.sy;
    out[5] = float(int((k.s * tx - k.c * ty) / k.sy));
  }
}

void kvtWriteTargetCtm(int zx, int zy, const TxXform* ch, const TxXform* field, Sxrt* out) {
  // The short cut needs both transforms marked as identity and a zoom of 1000, which stands for
  // actual size, in both directions.
  if ((ch->flags & 1) && (field->flags & 1) && zx == 1000 && zy == 1000) {
    defaultTransform(out);
    return;
  }
  out->flags &= ~kSxrtIdentity;
  // The rotated flag follows the two angles only; shear or scaling alone doesn't set it.
  if (ch->angle || field->angle) out->flags |= kSxrtRotated;
  else out->flags &= ~kSxrtRotated;
  const float z = zx / 1000.0f, w = zy / 1000.0f;
  float C[6], F[6], Cr[6], Fr[6];
  writeForwardCtm(ch, 0, 0, C);
  writeForwardCtm(field, 0, 0, F);
  writeReverseCtm(ch, 0, 0, Cr);
  writeReverseCtm(field, 0, 0, Fr);
  // A point passes through the character's transform, then the field's, then the zoom, which
  // scales the resulting x and y separately.
  out->a = (C[0] * F[0] + C[1] * F[2]) * z;
  out->b = (C[0] * F[1] + C[1] * F[3]) * w;
  out->c = (C[2] * F[0] + C[3] * F[2]) * z;
  out->d = (C[2] * F[1] + C[3] * F[3]) * w;
  out->tx = out->ty = 0;
  // Unzoom, then the field's reverse, then the character's.
  out->ra = (Fr[0] * Cr[0] + Fr[1] * Cr[2]) / z;
  out->rb = (Fr[0] * Cr[1] + Fr[1] * Cr[3]) / z;
  out->rc = (Fr[2] * Cr[0] + Fr[3] * Cr[2]) / w;
  out->rd = (Fr[2] * Cr[1] + Fr[3] * Cr[3]) / w;
  out->rtx = out->rty = 0;
}

void kvtGetFieldXform(const Kvtext* text, int zx, int zy, Sxrt* out) {
  // An identity character transform at full scale, so that the result holds the field and the zoom
  // alone.
  const TxXform plain = {1, 0, 10000, 10000, 0};
  kvtWriteTargetCtm(zx, zy, &plain, &text->fieldXform, out);
  out->flags |= kSxrtComputed;
}

namespace {

float probeScale(const Sxrt* m, int x, int y) {
  int ox, oy;
  // The scale is the length of a transformed probe vector 100000 long, so a turn doesn't affect it
  // and a mirrored axis still reads as positive. A translation would be counted in the length, so
  // the transform should have none.
  forwardSXRT(x, y, &ox, &oy, m);
  return float(std::sqrt(double(ox) * ox + double(oy) * oy) / 100000.0);
}

}  // namespace

void extractXscale(const Sxrt* m, float* out) { *out = probeScale(m, 100000, 0); }
void extractYscale(const Sxrt* m, float* out) { *out = probeScale(m, 0, 100000); }

int kvtGetAngle(double sd, double cd) {
  const float s = float(sd), c = float(cd);
  if (s == 0 && c == 1.0f) return 0;
  // Undoes the negated sine of quintet: sd = -1, cd = 0 gives t0 = 90 degrees, then 180 - 90 = 90,
  // returned as 900000. The sign of the cosine picks the half of the circle, which the arcsine
  // alone can't tell.
  const float t0 = float(std::atan2(-double(s), std::sqrt(1 - double(s) * s)));
  double theta;
  if (c > 0) theta = t0 > 0 ? t0 : 2 * M_PI + t0;
  else theta = M_PI - t0;
  return int(float(theta * 180 / M_PI) * 10000.0);
}

// Projects a vector on a baseline with sine ad and cosine bd, and on its normal; both results are
// cut to whole numbers.
void kvtScaleInvR(int x, int y, int* along, int* across, double ad, double bd) {
  const float a = float(ad), b = float(bd);
  *along = int(y * a + x * b);
  *across = int(b * y - a * x);
}

// The top edge must be level and the fourth corner straight below the first. A box mirrored left
// to right still passes, and getTransform then negates its horizontal scale.
int nonrotated(const Point p[4]) { return p[0].y == p[1].y && p[0].y < p[3].y && p[0].x == p[3].x; }

int kvtHypot(int x0, int y0, int x1, int y1) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  // An estimate of the distance, the longer side plus half the shorter: 30 by 40 gives 70 - 15 =
  // 55, where the true length is 50.
  return dx + dy - ((dx < dy ? dx : dy) >> 1);
}

// Sizes count both end points, so four equal corners give a box of 1 by 1. The differences are
// taken in 64 bits because corners far apart could overflow an int.
void kvtGetBoxBounder(const Point p[4], int* width, int* height, Point* leftTop) {
  int minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < 4; i++) {
    minX = std::min(minX, int(p[i].x));
    maxX = std::max(maxX, int(p[i].x));
    minY = std::min(minY, int(p[i].y));
    maxY = std::max(maxY, int(p[i].y));
  }
  *width = kvtHeld(int64_t(maxX) - minX + 1);
  *height = kvtHeld(int64_t(maxY) - minY + 1);
  *leftTop = {minX, minY};
}

namespace {

// Scales closer to zero than 0.00002 count as degenerate and are not used as divisors.
bool degenerate(double scale) { return std::abs(scale * 100000) < 2; }

// The box's baseline vector, its length and direction, and the shear and height of
// its fourth corner across it.
struct BoxFrame {
  float length, cos, sin, shear, across;
};

// A baseline from (0,0) to (300,400) has length 500, cos 0.6 and sin 0.8; a fourth corner at
// (-800,600) then lies 0 along and 1000 across, so the shear is 0. The sine is not negated here,
// unlike in quintet. A baseline of no length counts as level.
BoxFrame boxFrame(const Point corners[4]) {
  BoxFrame f{};
  const double vx = corners[1].x - corners[0].x, vy = corners[1].y - corners[0].y;
  f.length = float(std::sqrt(vx * vx + vy * vy));
  f.cos = f.length ? float(vx / f.length) : 1.0f;
  f.sin = f.length ? float(vy / f.length) : 0.0f;
  int u, t;
  kvtScaleInvR(corners[3].x - corners[0].x, corners[3].y - corners[0].y, &u, &t, f.sin, f.cos);
  f.shear = (u && t) ? float(u) / t : 0.0f;
  f.across = float(t);
  return f;
}

}  // namespace

void getTransform(const int32_t screenBox[4], const Point corners[4], const TxXform*, int fontServer,
                  PerChar* rec, void* context) {
  // The record is created on first use and reused later. It must start zeroed, since the code
  // below changes single flag bits and may leave the forward fields unset.
  if (!rec->letterformXform) {
    rec->letterformXform = static_cast<Sxrt*>(txloc(context, sizeof(Sxrt)));
    if (!rec->letterformXform) return;
    std::memset(rec->letterformXform, 0, sizeof(Sxrt));
  }
  Sxrt* m = rec->letterformXform;
  const int W = screenBox[2], H = screenBox[3];
  const int bw = milsToPix(rec->boxWidth, ScreenRes), bh = milsToPix(rec->boxHeight, ScreenRes);
  const int dx = milsToPix(rec->corners[0] - rec->boxX, ScreenRes);
  const int dy = milsToPix(rec->corners[1] - rec->boxY, ScreenRes);
  double cs, sn, h, sx, sy;
  if (nonrotated(corners)) {
    m->flags &= ~kSxrtRotated;
    cs = 1;
    sn = 0;
    h = 0;
    // The scale is the size of the character's box over that of the letterform, both in pixels; an
    // empty letterform counts as scale 1.
    sx = W ? double(bw) / W : 1.0;
    if (corners[1].x < corners[0].x) sx = -sx;
    sy = H ? double(bh) / H : 1.0;
    if (corners[3].y < corners[0].y) sy = -sy;
  } else {
    m->flags |= kSxrtRotated;
    const BoxFrame f = boxFrame(corners);
    sx = W ? f.length / W : 1.0;
    cs = f.cos;
    sn = f.sin;
    h = f.shear;
    sy = H ? f.across / H : 1.0;
  }
  if (sx == 1 && sy == 1 && cs == 1 && sn == 0 && h == 0) m->flags |= kSxrtIdentity;
  else m->flags &= ~kSxrtIdentity;
  // The reverse fields lead from the box back to the letterform. A box 20 pixels wide for a
  // letterform of 10 has sx = 2, so ra = 0.5, and with dx = 4 rtx is -2: pixel 4 maps to 0. A
  // degenerate scale gets a tiny fixed coefficient instead of a division.
  if (degenerate(sx)) {
    m->ra = m->rc = 0.001f;
    m->rtx = 0;
  } else {
    m->ra = float((cs + h * sn) / sx);
    m->rc = float((sn - h * cs) / sx);
    m->rtx = int((h * (dy * cs - dx * sn) - (dx * cs + dy * sn)) / sx);
  }
  if (degenerate(sy)) {
    m->rb = m->rd = 0.001f;
    m->rty = 0;
  } else {
    m->rb = float(-sn / sy);
    m->rd = float(cs / sy);
    m->rty = int((dx * sn - dy * cs) / sy);
  }
  // The forward fields are written only when fontServer is set; otherwise they keep what the
  // record held before.
  if (fontServer) {
    if (degenerate(sx)) {
      m->a = m->c = 0.001f;
      m->tx = 0;
    } else {
      m->a = float(sx * cs);
      m->c = float(sy * (sn - h * cs));
      m->tx = int((-h * (sx * sn + sy * cs) - (dx * cs - dy * sn)) / sx);
    }
    if (degenerate(sy)) {
      m->b = m->d = 0.001f;
      m->ty = 0;
    } else {
      m->b = float(-sx * sn);
      m->d = float(sy * (cs + h * sn));
      m->ty = int(-(dy * cs + dx * sn) / sy);
    }
  }
}
