// A page of a graphic drawn into a rectangle of another widget as an inset: the
// graphic's own view borrowed for the call (widget, page, zoom, origin, viewport and
// clip retargeted), drawn with the ordinary drawing code, and given back as it was.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gecmds.h"
#include "gecreate.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "getools.h"

namespace {

// What an inset render changes in the graphic, kept to be put back.
struct ViewCopy {
  void* shell;
  void* workWidget;
  int32_t curPage;
  thing* paintList;
  int32_t zoomX, zoomY, viewX, viewY;
  int32_t winRect[4], viewRect[4], workRect[4];
  int32_t* clipRectPtr;
  uint8_t drawFlags;
};

ViewCopy copyOf(const GE* ge) {
  ViewCopy c{ge->shell, ge->workWidget, ge->curPage, ge->paintList, ge->zoomX, ge->zoomY, ge->viewX, ge->viewY,
             {}, {}, {}, ge->clipRectPtr, ge->drawFlags};
  std::memcpy(c.winRect, ge->winRect, sizeof c.winRect);
  std::memcpy(c.viewRect, ge->viewRect, sizeof c.viewRect);
  std::memcpy(c.workRect, ge->workRect, sizeof c.workRect);
  return c;
}

}  // namespace

InsetFit geInsetFit(const GE* ge, const HostInsetData* inset, const InsetSource* source) {
  InsetFit fit{};
  const int32_t dw = inset->dest[2], dh = inset->dest[3];
  const double a = 1000.0 * dw / source->width, b = 1000.0 * dh / source->height;
  int32_t zx = ge->zoomX, zy = ge->zoomY;
  const int32_t gx = inset->xScale > 0 ? inset->xScale : 1000, gy = inset->yScale > 0 ? inset->yScale : 1000;
  switch (inset->scaleMode) {
    case 0:
      zx = gx, zy = gy;
      break;
    case 1:
      zx = int32_t(a), zy = int32_t(b);
      break;
    case 2:
      zx = source->width > dw ? int32_t(a) : gx;
      zy = source->height > dh ? int32_t(b) : gy;
      break;
    default:
      break;
  }
  if ((inset->scaleMode == 1 || inset->scaleMode == 2) && inset->keepAspect) zx = zy = std::min(zx, zy);
  fit.zoomX = std::max<int32_t>(zx, 1), fit.zoomY = std::max<int32_t>(zy, 1);
  if (inset->scaleMode == 3) {
    fit.width = source->width, fit.height = source->height;
  } else {
    fit.width = int32_t(int64_t(source->width) * fit.zoomX / 1000);
    fit.height = int32_t(int64_t(source->height) * fit.zoomY / 1000);
    if (inset->scaleMode == 0) fit.width = std::min(fit.width, dw), fit.height = std::min(fit.height, dh);
  }
  fit.zoomChanged = fit.zoomX != ge->zoomX || fit.zoomY != ge->zoomY;
  return fit;
}

InsetFit geInsetInit(GE* ge, const HostInsetData* inset, void* widget, const InsetSource* source) {
  const InsetFit fit = geInsetFit(ge, inset, source);
  ge->shell = widget;
  ge->workWidget = widget;
  ge->curPage = std::clamp(source->page - 1, 0, std::max(ge->pageCount - 1, 0));
  if (ge->pages) ge->paintList = &ge->pages[ge->curPage].group;
  ge->zoomX = fit.zoomX, ge->zoomY = fit.zoomY;
  if (fit.zoomChanged) rezImages(ge);
  ge->viewX = ge->pageOriginX + source->x;
  ge->viewY = ge->pageOriginY + source->y;
  const int32_t vp[4] = {inset->dest[0], inset->dest[1], inset->dest[0] + inset->dest[2] - 1,
                         inset->dest[1] + inset->dest[3] - 1};
  std::memcpy(ge->viewRect, vp, sizeof vp);
  std::memcpy(ge->winRect, vp, sizeof vp);
  const int32_t clip[4] = {inset->clip[0], inset->clip[1], inset->clip[0] + inset->clip[2] - 1,
                           inset->clip[1] + inset->clip[3] - 1};
  gsetClip(ge, clip);
  ge->clipRectPtr = nullptr;
  return fit;
}

namespace {

void centred(const int32_t* v, const HostInsetData* inset, int32_t width, int32_t height, int32_t* out) {
  if (!inset->centre) {
    std::memcpy(out, v, 4 * sizeof(int32_t));
    return;
  }
  out[0] = v[0] + (v[2] - v[0] + 1) / 2 - width / 2;
  out[1] = v[1] + (v[3] - v[1] + 1) / 2 - height / 2;
  out[2] = out[0] + width;
  out[3] = out[1] + height;
}

// The part of the page's picture that shows: within the viewport's picture and the clip.
bool visibleOf(const int32_t* v, const InsetFit& fit, const int32_t* clip, int32_t* out) {
  out[0] = std::max(v[0], clip[0]), out[1] = std::max(v[1], clip[1]);
  out[2] = std::min(v[0] + fit.width - 1, clip[2]), out[3] = std::min(v[1] + fit.height - 1, clip[3]);
  return out[0] <= out[2] && out[1] <= out[3];
}

// The page drawn as the record asks into the drawable (the widget itself, or a
// pixmap standing for it), the graphic's view given back.
void drawPage(GE* ge, void* widget, void* drawable, const HostInsetData* inset, const InsetSource* source) {
  const ViewCopy saved = copyOf(ge);
  const InsetFit fit = geInsetInit(ge, inset, widget, source);
  ge->workWidget = drawable;
  int32_t v[4], visible[4];
  gGetDrawableVP(ge, inset, fit.width, fit.height, v);
  gClearDrawable(ge, inset, v);
  // The page drawn from the viewport's corner, inside both the viewport and the clip.
  std::memcpy(ge->winRect, v, sizeof v);
  if (visibleOf(v, fit, ge->workRect, visible)) {
    std::memcpy(ge->viewRect, visible, sizeof visible);
    gsetClip(ge, visible);
    rePicture(ge, 0, visible);
  }
  std::memcpy(ge->viewRect, v, sizeof v);
  gBoundDrawable(ge, inset);
  geRestoreOldState(ge, &saved, fit.zoomChanged);
}

bool degenerate(const HostInsetData* inset) {
  return inset->dest[2] < 1 || inset->dest[3] < 1 || inset->clip[2] < 1 || inset->clip[3] < 1;
}

// Editing ends before the view is copied, so that putting the copy back never
// brings back an edit that ending it let go of.
void endEditing(GE* ge) {
  doPoly(ge, 4);
  geSnapshotTextEdit(ge, 1);
  ge->activeText = nullptr;
}

}  // namespace

void gGetDrawableVP(GE* ge, const HostInsetData* inset, int32_t width, int32_t height, int32_t* out) {
  centred(ge->viewRect, inset, width, height, out);
}

void gClearDrawable(GE* ge, const HostInsetData* inset, const int32_t* r) {
  if (!inset->clear) return;
  // The paper, or the desk's grey for a widget's own background.
  const int pattern = inset->widgetBackground ? 1 : 0;
  GrFillRect(ge, 1, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, 3, pattern, ge->cmaps, 0, 0, 0, 0, nullptr);
}

void gBoundDrawable(GE* ge, const HostInsetData* inset) {
  if (!inset->border) return;
  const int32_t* v = ge->viewRect;
  const Point p[5] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}, {v[0], v[1]}};
  FillPattern a{};
  a.fillFlags = 1 << 2;
  a.lineJoin = 3;
  a.lineStyle = inset->border == 2 ? 2 : 0;
  a.line.foreColor.black = 255;
  GePolyRecord record{5, 0, const_cast<Point*>(p), nullptr};
  // Within the viewport and the inset's clip: drawn straight into a print stream or
  // a window, a frame cut by the page or the window's edge stops there.
  const int64_t x0 = std::max<int64_t>(v[0], inset->clip[0]), y0 = std::max<int64_t>(v[1], inset->clip[1]);
  const int64_t x1 = std::min<int64_t>(v[2], int64_t(inset->clip[0]) + inset->clip[2] - 1);
  const int64_t y1 = std::min<int64_t>(v[3], int64_t(inset->clip[1]) + inset->clip[3] - 1);
  if (x1 < x0 || y1 < y0) return;
  const GeClipBox clip{int32_t(x0), int32_t(y0), int32_t(x1 - x0 + 1), int32_t(y1 - y0 + 1)};
  GrPolyline(ge, 1, &a, &record, &clip, nullptr);
}

void geClearInsetArea(GE* ge, void* widget, const HostInsetData* inset) {
  const ViewCopy saved = copyOf(ge);
  HostInsetData forced = *inset;
  forced.clear = true;
  forced.pageBackground = false;
  ge->shell = ge->workWidget = widget;
  const int32_t vp[4] = {inset->dest[0], inset->dest[1], inset->dest[0] + inset->dest[2] - 1,
                         inset->dest[1] + inset->dest[3] - 1};
  std::memcpy(ge->viewRect, vp, sizeof vp);
  const int32_t clip[4] = {inset->clip[0], inset->clip[1], inset->clip[0] + inset->clip[2] - 1,
                           inset->clip[1] + inset->clip[3] - 1};
  gsetClip(ge, clip);
  gClearDrawable(ge, &forced, vp);
  gBoundDrawable(ge, &forced);
  geRestoreOldState(ge, &saved, false);
}

void geRestoreOldState(GE* ge, const void* copy, bool zoomChanged) {
  const auto& c = *static_cast<const ViewCopy*>(copy);
  ge->shell = c.shell;
  ge->workWidget = c.workWidget;
  ge->curPage = c.curPage;
  ge->paintList = c.paintList;
  ge->zoomX = c.zoomX, ge->zoomY = c.zoomY, ge->viewX = c.viewX, ge->viewY = c.viewY;
  std::memcpy(ge->winRect, c.winRect, sizeof c.winRect);
  std::memcpy(ge->viewRect, c.viewRect, sizeof c.viewRect);
  gsetClip(ge, c.workRect);
  ge->clipRectPtr = c.clipRectPtr;
  ge->drawFlags = c.drawFlags;
  if (zoomChanged) rezImages(ge);
}

int geInsetCreateImage(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                       KvInsetImage* image) {
  if (!ge || !inset || !source || !widget || !image || degenerate(inset)) return 1;
  if (source->width < 1 || source->height < 1) {
    geClearInsetArea(ge, widget, inset);
    return 1;
  }
  endEditing(ge);
  const InsetFit fit = geInsetFit(ge, inset, source);
  const int32_t dest[4] = {inset->dest[0], inset->dest[1], inset->dest[0] + inset->dest[2] - 1,
                           inset->dest[1] + inset->dest[3] - 1};
  const int32_t clip[4] = {inset->clip[0], inset->clip[1], inset->clip[0] + inset->clip[2] - 1,
                           inset->clip[1] + inset->clip[3] - 1};
  int32_t v[4], visible[4];
  centred(dest, inset, fit.width, fit.height, v);
  if (!visibleOf(v, fit, clip, visible)) return 1;
  const int32_t rect[4] = {visible[0], visible[1], visible[2] - visible[0] + 1, visible[3] - visible[1] + 1};
  if (!image->pixmap && create_inset_image(widget, rect, image) != 0) return 1;
  image->x = rect[0], image->y = rect[1], image->width = rect[2], image->height = rect[3];
  // The pixmap's corner is the visible part's: everything drawn shifted by it.
  HostInsetData shifted = *inset;
  shifted.dest[0] -= rect[0], shifted.dest[1] -= rect[1];
  shifted.clip[0] -= rect[0], shifted.clip[1] -= rect[1];
  drawPage(ge, widget, image->pixmap, &shifted, source);
  return 0;
}

void GERenderInset(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                   const KvInsetImage* shown) {
  if (!ge || !inset || !source || !widget || degenerate(inset)) return;
  if (shown && shown->pixmap) {
    const int32_t all[4] = {shown->x, shown->y, shown->x + shown->width - 1, shown->y + shown->height - 1};
    KvSlideshow(widget, shown, all);
    return;
  }
  if (source->width < 1 || source->height < 1) {
    geClearInsetArea(ge, widget, inset);
    return;
  }
  endEditing(ge);
  if (inset->drawDirect) {
    drawPage(ge, widget, widget, inset, source);
    return;
  }
  // Off screen first, then the finished picture shown at once.
  KvInsetImage image{};
  if (geInsetCreateImage(ge, widget, inset, source, &image) == 0) {
    const int32_t all[4] = {image.x, image.y, image.x + image.width - 1, image.y + image.height - 1};
    KvSlideshow(widget, &image, all);
  } else {
    drawPage(ge, widget, widget, inset, source);
  }
  KvDestroyInsetImage(&image);
}
