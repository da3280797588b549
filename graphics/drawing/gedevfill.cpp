// Handles, grid points, grey areas and images on the device, and grabbing the
// window back into an image.
#include <algorithm>

#include "cmaps.h"
#include "gedevice.h"
#include "gedoc.h"
#include "kvtext.h"

// rect is in document units and is copied because vectToVp converts in place. The polyline goes
// straight to the device, so the point buffer and pathAttr stay as they were.
void grFillGreyArea(GE* ge, const int32_t* rect) {
  int32_t r[4] = {rect[0], rect[1], rect[2], rect[3]};
  vectToVp(ge, r);
  Point corners[5] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}, {r[0], r[1]}};
  // A record of its own: grey pattern 10 in copy mode and no outline.
  FillPattern* grey = kvtNewFillPattern(nullptr);
  if (!grey) return;
  grey->fill.patternKind = 0;
  grey->fill.patternIndex = 10;
  grey->lineJoin = 3;
  grey->fillFlags = 0x02;
  const GePolyRecord record{5, 0, corners, nullptr};
  const GeClipBox clip = geClipBox(ge->workRect);
  GrPolyline(ge, 1, grey, &record, &clip, nullptr);
  // The record was made for this one call, so it is freed here, after the device has drawn with
  // it.
  kvtFreeFillPattern(grey);
}

void geStrokeArea(GE* ge, int colour, const int32_t* rect, int style, int width) {
  ThingAttr& sys = ge->sysAttr;
  const int savedColour = sys.w[TA_LINE_FG], savedStyle = sys.w[TA_STYLE], savedWidth = sys.w[TA_THICKNESS];
  sys.w[TA_LINE_FG] = colour;
  sys.w[TA_STYLE] = style;
  sys.w[TA_THICKNESS] = width;
  // Passed on before the path is drawn, so that the frame is stroked with the new words and not
  // the saved ones.
  gsetSysAttrs(ge);
  const int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
  for (const Point& p : {Point{x0, y0}, Point{x1, y0}, Point{x1, y1}, Point{x0, y1}, Point{x0, y0}})
    gLine(ge, 0, p.x, p.y, 0);
  gLine(ge, 0, 0, 0, 2);
  sys.w[TA_LINE_FG] = savedColour;
  sys.w[TA_STYLE] = savedStyle;
  sys.w[TA_THICKNESS] = savedWidth;
}

void gDot(GE* ge, int x, int y, int kind, int alignX, int alignY) {
  if ((ge->renderFlags & 0x40) || (ge->drawFlags & 0x02) || !ge->shell || !geDevice().drawHandle) return;
  const GeClipBox clip = geClipBox(ge->workRect);
  geDevice().drawHandle(ge, getDrawableFromGEWorkWindow(ge), x, y, kind, alignX, alignY, &clip);
}

void gDrawGrid(GE* ge, int lines, int count, const GeGridPoint* points, const int32_t* clip) {
  if (!ge->shell) return;
  const int32_t box[4] = {clip[0], clip[2], clip[1], clip[3]};  // x0, x1, y0, y1
  if (auto draw = lines ? geDevice().drawLines : geDevice().drawPoints)
    draw(ge, getDrawableFromGEWorkWindow(ge), count, points, box);
}

void gImage(GE* ge, const uint8_t* data, const GeImageRecord* image, const ImageData* thingData, const cmap* map) {
  // A recording device takes images without a window; the drawable handed over is then null.
  if (!ge->shell && !(geDevice().recording && geDevice().recording())) return;
  // pathAttr goes to the device below, so a stale one is remade first.
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  const GeClipBox clip = geClipBox(ge->workRect);
  if (geDevice().putImage)
    geDevice().putImage(ge, getDrawableFromGEWorkWindow(ge), ge->pid, data, image, ge->pathAttr, thingData, ge->zoomX,
                        ge->zoomY, map, &clip);
}

// mapIndex is written only on success, and is 0 when no colour map was asked for.
int gDigitize(GE* ge, const int32_t* rect, GeImageRecord* image, int* mapIndex) {
  if (rect[0] == rect[2] || rect[1] == rect[3] || !ge->shell) return 0;
  gSetHourglass(ge);
  constexpr int kFirstImageTool = 7;
  const int colour = ge->tool == kFirstImageTool ? 0 : 1;
  cmap map{0, nullptr};
  if (geDevice().getImage)
    geDevice().getImage(ge, getDrawableFromGEWorkWindow(ge), ge->pid, rect, colour, image, colour ? &map : nullptr);
  // image->data is the sign of success. The device table may have no getImage, so the caller must
  // pass a record whose data is null beforehand.
  if (!image->data) {
    // Without an image nothing will use the map, so it is released here; on success it is handed
    // to loadCmap instead.
    freeCmap(ge, &map);
    return 0;
  }
  *mapIndex = colour ? loadCmap(ge, &map) : 0;
  return 1;
}
