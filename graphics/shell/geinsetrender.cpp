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
#include "geaudio.h"
#include "gebuildlist.h"
#include "gebuildtext.h"
#include "geinsetsvc.h"
#include "getextedit.h"
#include "getools.h"
#include "cvt_text.h"
#include "kvtext.h"

namespace {

// taskFlags: placeholders that take part in a build are left out of the page's
// drawing (the build draws them itself).
constexpr uint8_t kBuildItemsHeld = 0x40;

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

// What a build step adds to the page's drawing: the build items as they stand at
// the step, with or without the level the step adds, and where that item lies.
// A pass draws the step's picture (before or after the level it adds), the picture
// with the step's list shown whole, or the item before the step's as the show
// leaves it, alone over the page.
enum class BuildPass { Step, WholeList, PreviousOnly };

struct BuildDraw {
  int step;
  bool withCurrent;
  bool hasBand;
  int32_t band[4];  // the current item's device box, x0, y0, x1, y1
  BuildPass pass = BuildPass::Step;
  bool currentIsList = false;
  int firstStep = 0;     // the build level of the current item's first step
  bool hasPrevious = false;
  int32_t previous[4] = {};  // the device box of the item before, when it is another
};

void drawBuildItems(GE* ge, BuildDraw* build);

// Neither cleared nor given the page's background, an inset's area keeps what lies
// under it: the parts its things leave bare show the document around it.
bool drawsOver(const HostInsetData* inset) { return !inset->clear && !inset->pageBackground; }

// The page drawn as the record asks into the drawable (the widget itself, or a
// pixmap standing for it), the graphic's view given back. A build step draws the
// page without its build items, then the items as the step leaves them.
void drawPage(GE* ge, void* widget, void* drawable, const HostInsetData* inset, const InsetSource* source,
              BuildDraw* build = nullptr) {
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
    const uint8_t taskFlags = ge->taskFlags, drawMode = ge->drawMode;
    if (build) ge->taskFlags |= kBuildItemsHeld;
    // An inset is a picture in another document: what the page holds, without the
    // editor's marks (the page's and margins' frames), as printing draws it.
    ge->drawMode |= kGeDrawShow;
    if (drawsOver(inset)) ge->drawMode |= kGeDrawOver;
    rePicture(ge, 0, visible);
    ge->drawMode = drawMode;
    ge->taskFlags = taskFlags;
    if (build) {
      gsetClip(ge, visible);
      drawBuildItems(ge, build);
    }
  }
  std::memcpy(ge->viewRect, v, sizeof v);
  gBoundDrawable(ge, inset);
  geRestoreOldState(ge, &saved, fit.zoomChanged);
}

void playAudio(GE* ge, const HostInsetData* inset);
void regenerateBuilds(GE* ge, const HostInsetData* inset, const InsetSource* source);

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

// The part of the inset's destination that shows, in `rect` (x, y, width, height), with
// the image's pixmap made for it when it has none; false when nothing is to be drawn
// (an empty source clears the area).
static bool insetImageRect(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                           KvInsetImage* image, int32_t rect[4]) {
  if (!ge || !inset || !source || !widget || !image || degenerate(inset)) return false;
  if (source->width < 1 || source->height < 1) {
    geClearInsetArea(ge, widget, inset);
    return false;
  }
  endEditing(ge);
  const InsetFit fit = geInsetFit(ge, inset, source);
  const int32_t dest[4] = {inset->dest[0], inset->dest[1], inset->dest[0] + inset->dest[2] - 1,
                           inset->dest[1] + inset->dest[3] - 1};
  const int32_t clip[4] = {inset->clip[0], inset->clip[1], inset->clip[0] + inset->clip[2] - 1,
                           inset->clip[1] + inset->clip[3] - 1};
  int32_t v[4], visible[4];
  centred(dest, inset, fit.width, fit.height, v);
  // The image holds all that the page's drawing touches: a cleared or framed viewport
  // reaches past a smaller picture, and its far sides would fall outside the image.
  InsetFit reach = fit;
  if (inset->clear || inset->border) {
    reach.width = std::max<int32_t>(fit.width, v[2] - v[0] + 1);
    reach.height = std::max<int32_t>(fit.height, v[3] - v[1] + 1);
  }
  if (!visibleOf(v, reach, clip, visible)) return false;
  rect[0] = visible[0], rect[1] = visible[1];
  rect[2] = visible[2] - visible[0] + 1, rect[3] = visible[3] - visible[1] + 1;
  return image->pixmap || create_inset_image(widget, rect, image) == 0;
}

int geInsetCreateImage(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                       KvInsetImage* image) {
  int32_t rect[4];
  if (!insetImageRect(ge, widget, inset, source, image, rect)) return 1;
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
    playAudio(ge, inset);
    const int32_t all[4] = {shown->x, shown->y, shown->x + shown->width - 1, shown->y + shown->height - 1};
    KvSlideshow(widget, shown, all);
    return;
  }
  if (source->width < 1 || source->height < 1) {
    geClearInsetArea(ge, widget, inset);
    return;
  }
  endEditing(ge);
  // Drawn over the target, the picture goes straight in: off screen, its whole
  // rectangle would be copied over what lies under it.
  if (inset->drawDirect || drawsOver(inset)) {
    playAudio(ge, inset);
    drawPage(ge, widget, widget, inset, source);
    regenerateBuilds(ge, inset, source);
    return;
  }
  // Off screen first, then the finished picture shown at once.
  KvInsetImage image{};
  if (geInsetCreateImage(ge, widget, inset, source, &image) == 0) {
    playAudio(ge, inset);
    const int32_t all[4] = {image.x, image.y, image.x + image.width - 1, image.y + image.height - 1};
    KvSlideshow(widget, &image, all);
  } else {
    playAudio(ge, inset);
    drawPage(ge, widget, widget, inset, source);
  }
  KvDestroyInsetImage(&image);
  regenerateBuilds(ge, inset, source);
}

// ---- build steps ----------------------------------------------------------------

namespace {

bool listItem(const TemplateData* td) {
  return td && td->build && td->part && td->placeholderKind == 2 && td->part->kind == TEXTBOX;
}

int dimModeOf(const BuildInfo* b) { return int(b->flags >> 1) & 3; }

// A list's text record for a step drawn in the box's place, then released.
void drawRecord(GE* ge, thing* box, Kvtext* text) {
  if (!text) return;
  geDrawTextRecord(ge, box, text);
  dkvtext(text);
  gfree(ge, text);
}

// An item the show has gone past: hidden, dimmed in the build's dim colour, or as it is.
void drawBuilt(GE* ge, thing* item) {
  const TemplateData* td = gePlaceholder(item);
  const int dim = td && td->build ? dimModeOf(td->build) : 0;
  if (dim == 1) return;
  if (dim == 2 && listItem(td)) {
    // Every level dimmed: the step after the last.
    const int levels = tGetParaLevels(ge, item, td->build->words[kBuildLevelWord]);
    drawRecord(ge, td->part, tDrawBuildText(ge, td->part, td->build, levels + 1));
  } else if (dim == 2 && td->part) {
    drawDimObject(ge, td->part, td->build->words[kBuildDimColourWord]);
  } else {
    drawPart(ge, item, 1);
  }
}

// The bottom (device y) of a list's text up to a character, measured from its
// start; false when nothing of it is measured.
bool bottomOf(Kvtext* text, int32_t end, int32_t* bottom) {
  int32_t rows[4] = {};
  char* error = end > 0 ? geGetTextBounder(text, 0, end, rows) : nullptr;
  const bool measured = end > 0 && !error && rows[3] > 0;
  freeErrString(error);
  if (!measured) return false;
  Point at{};
  kvtGetPos(text, &at);  // the rows are measured from the text's origin
  *bottom = int32_t(int64_t(at.y) + rows[1] + rows[3] - 1);
  return true;
}

// The step's own item: a list shows the levels before the sub-step (dimmed as the
// build says) and, with the current one, that level too; any other item shows
// only with the current one. The band that flies in (device x0, y0, x1, y1 in
// *band, the item's box when it comes): a list's current level across the box,
// from below the levels above it down to its own last row (the box's bottom for
// the lowest level), whichever way the list builds.
void drawStep(GE* ge, thing* item, int subStep, bool withCurrent, int32_t* band) {
  const TemplateData* td = gePlaceholder(item);
  if (!listItem(td)) {
    if (withCurrent) drawPart(ge, item, 1);
    return;
  }
  drawRecord(ge, td->part, tDrawBuildText(ge, td->part, td->build, subStep));
  if (!withCurrent) return;
  Kvtext* level = tDrawBuildText3(ge, td->part, td->build, subStep);
  if (!level) return;
  int32_t s = 0, e = 0;
  int k = 0, n = 0;
  tGetIndicesForCurLevel(ge, level, td->build, subStep, &s, &e, &k, &n);
  if (geDrawTextRecord(ge, td->part, level) && e > s) {
    int32_t top = band[1], bottom = band[3];
    if (bottomOf(level, s, &top)) top++;
    if (k < n) bottomOf(level, e, &bottom);
    if (top >= band[1] && bottom <= band[3] && top <= bottom) band[1] = top, band[3] = bottom;
  }
  dkvtext(level);
  gfree(ge, level);
}

void deviceBox(GE* ge, const thing* item, int32_t* box) {
  const int32_t b[4] = {item->extent.left, item->extent.top, item->extent.right, item->extent.bottom};
  std::memcpy(box, b, sizeof b);
  vectToVp(ge, box);
}

void drawBuildItems(GE* ge, BuildDraw* build) {
  Page* page = geCurrentPage(ge);
  if (!page) return;
  int subStep = 0, previousSub = 0;
  thing* current = grGetThingFromSequenceList(ge, page, build->step, &subStep);
  thing* previous = build->step >= 2 ? grGetThingFromSequenceList(ge, page, build->step - 1, &previousSub) : nullptr;
  if (previous == current) previous = nullptr;
  build->hasBand = build->hasPrevious = false;
  build->currentIsList = current && listItem(gePlaceholder(current));
  build->firstStep = build->step - subStep + 1;
  if (build->pass == BuildPass::PreviousOnly) {
    if (previous) drawBuilt(ge, previous);
    return;
  }
  for (int i = 0; i < page->buildCount; i++) {
    thing* item = page->buildList[i];
    if (!item) continue;
    // Past the last step every item shows as it is.
    if (!current) {
      drawPart(ge, item, 1);
      continue;
    }
    if (item != current) {
      drawBuilt(ge, item);
      if (item == previous) deviceBox(ge, item, build->previous), build->hasPrevious = true;
      continue;
    }
    int32_t box[4];
    deviceBox(ge, item, box);
    if (build->pass == BuildPass::WholeList)
      drawPart(ge, item, 1);
    else
      drawStep(ge, item, subStep, build->withCurrent, box);
    std::memcpy(build->band, box, sizeof box);
    build->hasBand = true;
    break;
  }
}

void playAudio(GE* ge, const HostInsetData* inset) {
  if (inset->audioOn && inset->audioFile[0]) insetPlayAudio(ge->pid, inset->audioFile, inset->volume);
}

// The page's build list made again after a render that asked for build level 0.
void regenerateBuilds(GE* ge, const HostInsetData* inset, const InsetSource* source) {
  if (!(inset->given & kGivenBuildLevel) || inset->buildLevel != 0 || !ge->pages) return;
  const int page = std::clamp(source->page - 1, 0, std::max(ge->pageCount - 1, 0));
  if (page < ge->pageCount) grGenerateBuildList(ge, &ge->pages[page]);
}

}  // namespace

int geInsetCreateBuildImage(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                            KvInsetImage* image) {
  int32_t rect[4];
  if (!insetImageRect(ge, widget, inset, source, image, rect)) return 1;
  // An image made for another step keeps nothing of it.
  KvClearFinalPmap(image);
  image->x = rect[0], image->y = rect[1], image->width = rect[2], image->height = rect[3];
  HostInsetData shifted = *inset;
  shifted.dest[0] -= rect[0], shifted.dest[1] -= rect[1];
  shifted.clip[0] -= rect[0], shifted.clip[1] -= rect[1];
  // The image holds the picture before the step; its finished picture the step's
  // level added, and the band of the item that flies in.
  BuildDraw before{std::max(inset->buildLevel, 1), false, false, {}};
  drawPage(ge, widget, image->pixmap, &shifted, source, &before);
  if (!before.hasBand) return 0;  // past the last step: every item shown, nothing flies
  if (create_final_pmap(widget, image) != 0) return 0;
  BuildDraw after{before.step, true, false, {}};
  drawPage(ge, widget, image->finalMap, &shifted, source, &after);
  // A list's band is cut from the picture of the whole list, drawn on its first
  // step and kept by the image for the steps after it.
  if (!after.currentIsList) KvClearTxbxPmap(image);
  if (after.currentIsList && (!image->txbxMap || image->txbxStep != after.firstStep) &&
      create_txbx_pmap(widget, image, after.firstStep) == 0) {
    BuildDraw whole{before.step, true, false, {}, BuildPass::WholeList};
    drawPage(ge, widget, image->txbxMap, &shifted, source, &whole);
  }
  // The item before the step's, as the show leaves it, alone over the page.
  if (after.hasPrevious) {
    const int32_t* p = after.previous;
    const int32_t rect[4] = {p[0] + image->x, p[1] + image->y, p[2] - p[0] + 1, p[3] - p[1] + 1};
    if (create_dimbullet_pmap(widget, image, rect) == 0) {
      HostInsetData onDim = shifted;
      onDim.dest[0] -= image->dim[0] - image->x, onDim.dest[1] -= image->dim[1] - image->y;
      onDim.clip[0] -= image->dim[0] - image->x, onDim.clip[1] -= image->dim[1] - image->y;
      onDim.clear = true, onDim.border = 0;
      BuildDraw dim{before.step, false, false, {}, BuildPass::PreviousOnly};
      drawPage(ge, widget, image->dimMap, &onDim, source, &dim);
    }
  }
  if (after.hasBand) {
    const int32_t* b = after.band;
    const int32_t band[4] = {b[0] + rect[0], b[1] + rect[1], b[2] - b[0] + 1, b[3] - b[1] + 1};
    create_flyin_pmap(widget, image, band);
  }
  return 0;
}

void GERenderBuildInset(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                        const KvInsetImage* shown) {
  if (!ge || !inset || !source || !widget || degenerate(inset)) return;
  if (shown && shown->pixmap) {
    // A step made before: the picture before it, the item flying in, the finished picture.
    playAudio(ge, inset);
    KvAnimateObject(widget, shown, inset->transitionEffect, inset->transitionSpeed);
    return;
  }
  if (source->width < 1 || source->height < 1) {
    geClearInsetArea(ge, widget, inset);
    return;
  }
  endEditing(ge);
  if (inset->drawDirect) {
    playAudio(ge, inset);
    BuildDraw step{std::max(inset->buildLevel, 1), true, false, {}};
    drawPage(ge, widget, widget, inset, source, &step);
    return;
  }
  KvInsetImage image{};
  if (geInsetCreateBuildImage(ge, widget, inset, source, &image) == 0) {
    playAudio(ge, inset);
    KvAnimateObject(widget, &image, inset->transitionEffect, inset->transitionSpeed);
  }
  KvDestroyInsetImage(&image);
}
