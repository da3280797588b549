// Field geometry: the bounder a text flows in (the caller's outline or the engine's
// rectangle for a fixed field width), margins, line height, zoom, the field
// transform, alignment and tabs, with what each change invalidates; and the
// rectangle helpers of the layout.
#include <algorithm>
#include <cstring>

#include "imgpath.h"
#include "kvtext.h"

namespace {

constexpr int kDefaultFieldBox = 1020000;

void snapshotAndMark(Kvtext* text, uint8_t mark) {
  if (!text->edit.trackEdits) return;
  if (!text->oldText) kvtSnapshotText(text, 0);
  for (int i = 0; i < text->length && text->perChars; i++) text->perChars[i].charFlags |= mark;
}

// The smallest and largest y of a path's points, from its first point.
void yRange(const BounderPath& p, int32_t* top, int32_t* bottom) {
  if (p.pointCount < 1) return;
  for (int i = 0; i < p.pointCount; i++) {
    *top = std::min(*top, p.points[i].y);
    *bottom = std::max(*bottom, p.points[i].y);
  }
}

}  // namespace

void freeBounder(TxBounder* b) {
  for (int i = 0; i < b->pathCount && b->paths; i++) {
    txfree(b->paths[i].points);
    txfree(b->paths[i].points2);
  }
  txfree(b->paths);
  b->paths = nullptr;
  b->pathCount = 0;
}

void kvtSetBounder(Kvtext* text, const TxOutline* outline, int left, int right, int top, int bottom,
                   LineFormatterFunc formatter, GetInterceptsFunc intercepts) {
  if (!text) return;
  snapshotAndMark(text, kCharMoved);
  if (outline && text->bounder.pathCount) {
    freeBounder(&text->bounder);
    text->bounder = {};
  }
  text->leftMargin = left;
  text->rightMargin = right;
  text->topMargin = top;
  text->bottomMargin = bottom;
  if (outline && outline->pathCount > 0) {
    const int n = outline->pathCount;
    auto* src = static_cast<BounderPath*>(txloc(text->heap, sizeof(BounderPath) * n));
    auto* fixed = static_cast<BounderPath*>(txloc(text->heap, sizeof(BounderPath) * n));
    auto* counts = static_cast<int*>(txloc(text->heap, sizeof(int) * n));
    auto* lists = static_cast<Point**>(txloc(text->heap, sizeof(Point*) * n));
    auto* paths = static_cast<BounderPath*>(txloc(text->heap, sizeof(BounderPath) * n));
    if (src && fixed && counts && lists && paths) {
      for (int i = 0; i < n; i++) {
        const path& p = outline->paths[i];
        src[i] = {p.npts, p.nctl, p.pts, p.ctl};
      }
      kvtFixPaths(n, src, fixed, text->heap);
      auto* flat = static_cast<path*>(txloc(text->heap, sizeof(path) * n));
      if (flat) {
        for (int i = 0; i < n; i++) flat[i] = {fixed[i].pointCount, fixed[i].pointCount2, fixed[i].points, fixed[i].points2};
        convertPols(n, flat, counts, lists);
        txfree(flat);
      } else {
        for (int i = 0; i < n; i++) counts[i] = 0, lists[i] = nullptr;
      }
      TxBounder fresh{0, 0, nullptr};
      int used = 0;
      for (int i = 0; i < n; i++) {
        txfree(fixed[i].points);
        txfree(fixed[i].points2);
        const int c = counts[i];
        if (c < 1 || !lists[i]) continue;
        const bool open = lists[i][c - 1].x != lists[i][0].x || lists[i][c - 1].y != lists[i][0].y;
        const int m = c + (open ? 1 : 0);
        auto* pts = static_cast<Point*>(txloc(text->heap, sizeof(Point) * m));
        if (!pts) continue;
        std::memcpy(pts, lists[i], sizeof(Point) * size_t(c));
        if (open) pts[c] = lists[i][0];
        paths[used++] = {m, 0, pts, nullptr};
      }
      kvFreePolylinePoints(lists, n);
      if (used) {
        fresh.pathCount = used;
        fresh.paths = paths;
        text->bounderTop = paths[0].points[0].y;
        text->bounderBottom = paths[0].points[0].y;
        for (int i = 0; i < used; i++) yRange(paths[i], &text->bounderTop, &text->bounderBottom);
        text->bounder = fresh;
        paths = nullptr;
      }
    }
    txfree(src);
    txfree(fixed);
    txfree(counts);
    txfree(lists);
    txfree(paths);
  }
  text->bounder.bounderFlags &= ~1u;
  text->lineFormatter = formatter;
  text->getIntercepts = intercepts;
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

// The bounds follow the points, so that the first-line search starts at the moved top.
void kvtUpdateBounder(Kvtext* text, int dx, int dy) {
  if (!text || kvtFixedWidth(text) || !text->bounder.pathCount) return;
  for (int i = 0; i < text->bounder.pathCount; i++) {
    BounderPath& p = text->bounder.paths[i];
    for (int k = 0; k < p.pointCount; k++) p.points[k].x += dx, p.points[k].y += dy;
    for (int k = 0; k < p.pointCount2 && p.points2; k++) p.points2[k].x += dx, p.points2[k].y += dy;
  }
  text->bounderTop += dy;
  text->bounderBottom += dy;
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

void kvtSetFieldWidth(Kvtext* text, int width) {
  // A width read from a document is held to 2^24 mils, so that the field's corners
  // stay in 32 bits.
  text->fieldWidth = std::clamp(width, -(1 << 24), 1 << 24);
  text->fieldFlags |= 1;
}

void kvtGetFieldWidth(Kvtext* text, int* width) { *width = text->fieldWidth; }

void kvtRemoveFieldWidth(Kvtext* text) {
  text->fieldFlags &= ~1u;
  if (text->bounder.pathCount) {
    freeBounder(&text->bounder);
    text->bounder = {};
  }
}

int kvtResetFieldWidth(Kvtext* text, int* width) {
  const int was = text->fieldFlags & 1;
  text->fieldFlags &= ~1u;
  *width = text->fieldWidth;
  return was;
}

void kvtIntSetFieldWidth(Kvtext* text, int width, const Sxrt* xform) {
  text->formatWidth = width;
  if (text->bounder.pathCount) return;
  // The corners are worked out in 64 bits and held to 32: a text placed near the
  // end of the coordinate range must not wrap to the other end.
  const int64_t h = text->lineHeight ? text->lineHeight : getDefaultLineHeight(text);
  int32_t x = text->pos.x, y = text->pos.y;
  if (text->zoomX != 1000 || text->zoomY != 1000) {
    x = kvtHeldReal(x * 1000.0 / text->zoomX);
    y = kvtHeldReal(y * 1000.0 / text->zoomY);
  }
  const int64_t W = text->fieldWidth ? text->fieldWidth : kDefaultFieldBox, H = kDefaultFieldBox;
  int64_t L = x;
  if (text->alignment == 1) L = x + int64_t(width) / 2 - W / 2;
  else if (text->alignment == 2) L = x + int64_t(width) - W;
  int64_t R = L + W;
  const int64_t T = y - h - 1;
  int64_t B = T + H;
  if (!(text->fieldXform.flags & 1)) {
    float sy, sx;
    extractYscale(xform, &sy);
    extractXscale(xform, &sx);
    if (sy > 500.0f) B = T + int64_t(double(H) / sy);
    if (sx > 500.0f) R = L + int64_t(double(W) / sx);
  }
  auto* pts = static_cast<Point*>(txloc(text->heap, sizeof(Point) * 5));
  auto* path0 = static_cast<BounderPath*>(txloc(text->heap, sizeof(BounderPath)));
  if (!pts || !path0) {
    txfree(pts);
    txfree(path0);
    return;
  }
  pts[0] = {kvtHeldReal(double(L)), kvtHeldReal(double(T))};
  pts[1] = {kvtHeldReal(double(R)), kvtHeldReal(double(T))};
  pts[2] = {kvtHeldReal(double(R)), kvtHeldReal(double(B))};
  pts[3] = {kvtHeldReal(double(L)), kvtHeldReal(double(B))};
  pts[4] = pts[0];
  if (!(text->fieldXform.flags & 1))
    for (int i = 0; i < 5; i++) {
      int ox, oy;
      forwardSXRT(kvtHeldReal(double(pts[i].x) - x), kvtHeldReal(double(pts[i].y) - y), &ox, &oy, xform);
      pts[i] = {kvtHeldReal(double(ox) + x), kvtHeldReal(double(oy) + y)};
    }
  *path0 = {5, 0, pts, nullptr};
  TxBounder record{1, 1, path0};
  kvtIntSetRectBounder(text, &record);
}

void kvtIntSetRectBounder(Kvtext* text, TxBounder* record) {
  if (record->pathCount > 0 && record->paths[0].pointCount > 0) {
    text->bounderTop = text->bounderBottom = record->paths[0].points[0].y;
    yRange(record->paths[0], &text->bounderTop, &text->bounderBottom);
  }
  if (text->bounder.pathCount) freeBounder(&text->bounder);
  text->bounder = *record;
  text->bounder.bounderFlags |= 1;
}

void kvtSetLineHeight(Kvtext* text, int height) {
  if (!text || text->lineHeight == height) return;
  snapshotAndMark(text, kCharMoved);
  text->lineHeight = height;
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

namespace {

// A fixed-width text keeps its place while its rectangle is rebuilt: the rectangle
// goes first, since a text with a bounder is not moved by its anchor.
void rebuildFixedWidth(Kvtext* text, Point at) {
  kvtRemoveFieldWidth(text);
  setPos(text, at);
  kvtSetFieldWidth(text, text->fieldWidth);
}

}  // namespace

void kvtSetZoom(Kvtext* text, int zx, int zy) {
  if (text->zoomX == zx && text->zoomY == zy) return;
  Point at{};
  const bool fixed = kvtFixedWidth(text);
  if (fixed) kvtGetPos(text, &at);
  text->zoomX = zx;
  text->zoomY = zy;
  if (fixed) rebuildFixedWidth(text, at);
  kvtTransformChanged(text);
}

void kvtGetZoom(Kvtext* text, int* zx, int* zy) {
  *zx = text->zoomX;
  *zy = text->zoomY;
}

void kvtZoomBounder(Kvtext* text, int32_t rect[4]) {
  if (text->zoomX != 1000) {
    const double k = 1000.0 / text->zoomX;
    const int l = int(rect[0] * k), r = int((rect[0] + rect[2] - 1) * k);
    rect[0] = l;
    rect[2] = r - l + 1;
  }
  if (text->zoomY != 1000) {
    const double k = 1000.0 / text->zoomY;
    const int t = int(rect[1] * k), b = int((rect[1] + rect[3] - 1) * k);
    rect[1] = t;
    rect[3] = b - t + 1;
  }
}

void kvtSetFieldTransform(Kvtext* text, const TextAttr* attr, uint32_t mask) {
  if (!text || !attr) return;
  TxXform q = text->fieldXform;
  bool differs = false;
  auto take = [&](uint32_t bit, int32_t TxXform::*f, int32_t value) {
    if ((mask & bit) && q.*f != value) {
      q.*f = value;
      differs = true;
    }
  };
  take(TA_ANGLE_BIT, &TxXform::angle, attr->angle);
  take(TA_SCALEX, &TxXform::scaleX, attr->scaleX);
  take(TA_SCALEY, &TxXform::scaleY, attr->scaleY);
  take(TA_SHEAR_BIT, &TxXform::shear, attr->shear);
  if (!differs) return;
  Point at{};
  const bool fixed = kvtFixedWidth(text);
  if (fixed) kvtGetPos(text, &at);
  if (q.scaleX == 0 || q.scaleY == 0) return;
  if (text->edit.trackEdits && !text->oldText) kvtSnapshotText(text, 0);
  const bool plain = q.angle == 0 && q.shear == 0 && q.scaleX == 10000 && q.scaleY == 10000;
  q.flags = plain ? (q.flags | 1) : (q.flags & ~1u);
  text->fieldXform = q;
  if (q.angle || q.shear) text->edit.layoutFlags |= kFieldRotated;
  if (fixed) rebuildFixedWidth(text, at);
  kvtTransformChanged(text);
}

void kvtGetFieldTransform(Kvtext* text, TextAttr* attr) {
  attr->angle = text->fieldXform.angle;
  attr->scaleX = text->fieldXform.scaleX;
  attr->scaleY = text->fieldXform.scaleY;
  attr->shear = text->fieldXform.shear;
}

void kvtTransformChanged(Kvtext* text) {
  if (text->edit.trackEdits && !text->oldText) kvtSnapshotText(text, 0);
  for (int i = 0; i < text->length && text->perChars; i++) {
    PerChar& r = text->perChars[i];
    r.charFlags &= uint8_t(~(kLetterformReady | kScreenMeasured | kTargetMeasured));
    if (text->edit.trackEdits) r.charFlags |= kAttrChanged;
  }
  text->stateFlags &= ~(kMeasured | kDisplayable);
  int covered = 0;
  for (int i = 0; i < text->runCount; i++) {
    TxAttr& run = text->runs[i];
    run.zoomedXform.flags &= ~kSxrtComputed;
    std::free(run.screenFontName);
    run.screenFontName = nullptr;
    covered += run.count;
    if (covered >= text->length) break;
  }
}

void kvtSetAlignment(Kvtext* text, int a) {
  if (!text) return;
  Point at{};
  const bool fixed = kvtFixedWidth(text);
  if (fixed) kvtGetPos(text, &at);
  if (a == text->alignment) return;
  snapshotAndMark(text, kCharMoved);
  if (!text->bounder.pathCount && a >= 0 && a <= 3) {
    if (a == 0 || a == 3) {
      text->alignPos = text->pos;
    } else {
      text->alignPos.y = text->pos.y;
      int32_t r[4];
      if (char* err = getOverallBounder(text, 0, -1, r)) {
        freeErrString(err);
        text->alignPos.x = text->pos.x;
      } else {
        text->alignPos.x = text->pos.x + r[0] + (a == 1 ? r[2] / 2 : r[2]);
      }
    }
  }
  text->alignment = a;
  if (fixed) rebuildFixedWidth(text, at);
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

int kvtGetAlignment(Kvtext* text) { return text ? text->alignment : 0; }

void kvtSetTabInfo(Kvtext* text, int width, int count, const int32_t* stops) {
  text->tabWidth = width;
  text->tabCount = count;
  if (count >= 1 && stops) {
    auto* copy = static_cast<int32_t*>(txloc(text->heap, sizeof(int32_t) * count));
    if (copy) {
      std::memcpy(copy, stops, sizeof(int32_t) * size_t(count));
      txfree(text->tabStops);
      text->tabStops = copy;
    }
  }
  text->stateFlags &= ~(kMeasured | kDisplayable);
}

void getTxBounderRect(const TxBounder* record, int32_t out[4]) {
  bool any = false;
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  auto take = [&](const Point* pts, int n) {
    for (int k = 0; k < n; k++) {
      if (!any) {
        minX = maxX = pts[k].x;
        minY = maxY = pts[k].y;
        any = true;
      }
      minX = std::min(minX, int(pts[k].x));
      maxX = std::max(maxX, int(pts[k].x));
      minY = std::min(minY, int(pts[k].y));
      maxY = std::max(maxY, int(pts[k].y));
    }
  };
  for (int i = 0; i < record->pathCount; i++) {
    take(record->paths[i].points, record->paths[i].pointCount);
    if (record->paths[i].points2) take(record->paths[i].points2, record->paths[i].pointCount2);
  }
  out[0] = minX;
  out[1] = minY;
  out[2] = maxX - minX + 1;
  out[3] = maxY - minY + 1;
}

TxBounder* dexformedBounderCopy(Kvtext* text, const Sxrt* xform) {
  auto* b = static_cast<TxBounder*>(txloc(text->heap, sizeof(TxBounder)));
  if (!b) return nullptr;
  const int n = text->bounder.pathCount;
  *b = {0, n, static_cast<BounderPath*>(txloc(text->heap, sizeof(BounderPath) * (n ? n : 1)))};
  if (!b->paths) {
    txfree(b);
    return nullptr;
  }
  auto back = [&](const Point* src, int count) -> Point* {
    if (count == 0 || !src) return nullptr;
    auto* dst = static_cast<Point*>(txloc(text->heap, sizeof(Point) * count));
    for (int k = 0; dst && k < count; k++) reverseSXRT(src[k].x, src[k].y, &dst[k].x, &dst[k].y, xform);
    return dst;
  };
  for (int i = 0; i < n; i++) {
    const BounderPath& s = text->bounder.paths[i];
    b->paths[i] = {s.pointCount, s.pointCount2, back(s.points, s.pointCount), back(s.points2, s.pointCount2)};
  }
  return b;
}

void intersectRects(const int32_t a[4], const int32_t b[4], int32_t out[4]) {
  const int left = std::max(a[0], b[0]), right = std::min(a[0] + a[2] - 1, b[0] + b[2] - 1);
  const int top = std::max(a[1], b[1]), bottom = std::min(a[1] + a[3] - 1, b[1] + b[3] - 1);
  if (left < right && top < bottom) {
    out[0] = left;
    out[1] = top;
    out[2] = right - left + 1;
    out[3] = bottom - top + 1;
  } else {
    out[0] = out[1] = out[2] = out[3] = 0;
  }
}
