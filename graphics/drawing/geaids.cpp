// The page frame and the drawing aids over the things: the grid, the page-break
// lines and the guides, and snapping to the grid.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "kvgrhost.h"

namespace {

// Zoom is in thousandths, and the product is formed in 64 bits so that a large document coordinate
// does not overflow it. With viewX 100, zoomX 2000 and winRect[0] 10, an x of 150 gives 50 * 2000
// / 1000 + 10 = 110.
int32_t toDeviceX(const GE* ge, int64_t x) { return int32_t((x - ge->viewX) * ge->zoomX / 1000 + ge->winRect[0]); }
int32_t toDeviceY(const GE* ge, int64_t y) { return int32_t((y - ge->viewY) * ge->zoomY / 1000 + ge->winRect[1]); }

void setSystem(GE* ge, int function, int style, int width) {
  ge->sysAttr.w[TA_LINE_JOIN] = function;
  ge->sysAttr.w[TA_STYLE] = style;
  ge->sysAttr.w[TA_THICKNESS] = width;
  gsetSysAttrs(ge);
}

// Draw code 0 only adds a point to sub-path 0; the closing call with code 2 adds none and draws
// the whole path. The first corner comes twice to close the frame.
void outline(GE* ge, const int32_t* r) {
  for (const Point& p : {Point{r[0], r[1]}, Point{r[2], r[1]}, Point{r[2], r[3]}, Point{r[0], r[3]}, Point{r[0], r[1]}})
    gLine(ge, 0, p.x, p.y, 0);
  gLine(ge, 0, 0, 0, 2);
}

void inOrder(int32_t* r) {
  if (r[0] > r[2]) std::swap(r[0], r[2]);
  if (r[1] > r[3]) std::swap(r[1], r[3]);
}

// The printable area of a print set-up in document units, inclusive.
void printable(const GePrintInfo* p, int32_t* out) {
  out[0] = p->pageX + p->margins[0];
  out[1] = p->pageY + p->margins[1];
  // The far sides lose one unit because they are inclusive: pageX 0, pageWidth 1000 and margins of
  // 50 give 50 to 949.
  out[2] = p->pageX + p->pageWidth - p->margins[2] - 1;
  out[3] = p->pageY + p->pageHeight - p->margins[3] - 1;
}

}  // namespace

void snapToRuler(GE* ge, int x, int y, int* outX, int* outY) {
  kvGridToRuler(x, y, ge->pageOriginX, ge->pageOriginY, ge->cvt.gridSpacing, ge->cvt.gridSpacing, outX, outY);
}

// Works on rectangles with inclusive sides, so a shared edge counts: {0,0,10,10} and {10,5,20,20}
// give {10,5,10,10}. The result is built in a local first, which lets out be the same array as a
// or b, as in drawGrid; without an overlap out stays as it was.
int vectorsIntersect(GE*, const int32_t* a, const int32_t* b, int32_t* out) {
  const int32_t r[4] = {std::max(a[0], b[0]), std::max(a[1], b[1]), std::min(a[2], b[2]), std::min(a[3], b[3])};
  if (r[0] > r[2] || r[1] > r[3]) return 0;
  std::copy(r, r + 4, out);
  return 1;
}

GePrintInfo* getPrintInfoFromMode(GE* ge, int mode) {
  auto held = [](GePrintInfo** handle) { return handle ? *handle : nullptr; };
  switch (mode) {
    case 0: case 1: case 2: case 3: case 9: return &ge->printInfo;
    case 4: return held(ge->handoutPrint);
    case 5: case 6: return held(ge->outlinePrint);
    case 7: case 8: return held(ge->notesPrint);
    default: return grGetPrint(ge);
  }
}

void drawPage(GE* ge) {
  const GePrintInfo* p = grGetPrint(ge);
  if (!p || (ge->drawMode & kGeDrawShow)) return;
  const int32_t page[4] = {toDeviceX(ge, p->pageX), toDeviceY(ge, p->pageY), toDeviceX(ge, int64_t(p->pageX) + p->pageWidth - 1),
                           toDeviceY(ge, int64_t(p->pageY) + p->pageHeight - 1)};
  setSystem(ge, 15, 0, 27);
  outline(ge, page);
  setSystem(ge, 15, 4, 1);
  const int32_t margin[4] = {int32_t(page[0] + int64_t(p->margins[0]) * ge->zoomX / 1000),
                             int32_t(page[1] + int64_t(p->margins[1]) * ge->zoomY / 1000),
                             int32_t(page[2] - int64_t(p->margins[2]) * ge->zoomX / 1000),
                             int32_t(page[3] - int64_t(p->margins[3]) * ge->zoomY / 1000)};
  outline(ge, margin);
  ge->sysAttr.w[TA_LINE_JOIN] = 6;
  ge->sysAttr.w[TA_STYLE] = 0;
}

namespace {

constexpr uint32_t kMasterThingsOff = 0x01, kNoBackground = 0x02, kOwnBackground = 0x04;  // Page flags
constexpr uint8_t kStateDeferred = 0x08;                                                  // stateFlags

// The printable area filled with a background setting (fill value, fill kind,
// foreground and background colour) in copy mode and without an outline.
void fillBackground(GE* ge, const GePrintInfo* p, const int32_t* setting) {
  int32_t r[4];
  printable(p, r);
  const Point a{toDeviceX(ge, r[0]), toDeviceY(ge, r[1])}, b{toDeviceX(ge, r[2]), toDeviceY(ge, r[3])};
  const Point corners[5] = {a, {b.x, a.y}, b, {a.x, b.y}, a};
  ThingAttr at = ge->sysAttr;
  const int words[4] = {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG};
  for (int k = 0; k < 4; k++) at.w[words[k]] = setting[k];
  at.w[TA_LINE_PAT] = at.w[TA_LINE_TYPE] = 0;
  at.w[TA_LINE_JOIN] = 3;
  gsetAttrs(ge, &at, 0, 0);
  gRect(ge, corners, 0, 0);
}

}  // namespace

int drawPageBG(GE* ge, int index) {
  Template* tm = ge->tmpl;
  if (!tm || !ge->pages || index < 0 || index >= ge->pageCount) return 0;
  // The bit is held back while the page is drawn and put back before the return. The early return
  // stands above this line, so it leaves the bit alone.
  const uint8_t deferred = ge->stateFlags & kStateDeferred;
  ge->stateFlags &= uint8_t(~kStateDeferred);
  Page& page = ge->pages[index];
  // The title-page layout takes the title master wherever there is one.
  Page* title = page.layoutId[0] == 0 ? tm->extraPage : nullptr;
  const GePrintInfo* p = grGetPrint(ge);
  if ((tm->curView == 1 || tm->curView == 2) && p) {
    // The title master wins over the page's own background, which wins over masters[0].
    // kNoBackground is then read from the winner alone, so that flag on the page itself has no
    // effect unless the page was chosen.
    const Page* from = title ? title : (page.pageFlags & kOwnBackground) ? &page : &tm->masters[0];
    if (!(from->pageFlags & kNoBackground)) fillBackground(ge, p, from->backgroundWords);
  }
  if (tm->curView == 5) {
    // The outline's fold line, a fixed distance right of the page origin.
    const int32_t x = int32_t(int64_t(ge->zoomX) * (int64_t(ge->pageOriginX) + 2000 - ge->viewX) / 1000 + ge->winRect[0]);
    gsetSysAttrs(ge);
    gLine(ge, 0, x, 0, 0);
    gLine(ge, 0, x, ge->winRect[3] - ge->winRect[1] + 1, 0);
    gLine(ge, 0, 0, 0, 2);
  }
  int drawn = 0;
  // This flag holds back only the master's things; the background above is decided apart from it.
  // View 2 can get a background but no group, and view 7 takes its group from masters[3] with no
  // background.
  if (!(page.pageFlags & kMasterThingsOff)) {
    thing* group = nullptr;
    if (tm->curView == 1)
      group = title ? &title->group : &tm->masters[0].group;
    else if (tm->curView == 7)
      group = &tm->masters[3].group;
    if (group && group->kind) drawn = drawObject(ge, group, 1);
  }
  ge->stateFlags |= deferred;
  return drawn;
}

namespace {

// Shared by the dotted and the solid grid. The corners first and last are snapped and in document
// units, while clip is already in device units.
struct GridLayout {
  int32_t clip[4];  // device
  Point first, last;
  int columns, rows;
};

GridLayout layOut(GE* ge, const int32_t* area, const int32_t* printArea) {
  int32_t a[4] = {area[0], area[1], area[2], area[3]};
  // A side on the printable area's edge moves in, so that the grid keeps off the frame.
  if (a[0] == printArea[0]) a[0] += 20;
  // The exact comparison works because vectorsIntersect copies the frame's own value into the area
  // wherever the frame is the tighter side.
  if (a[1] == printArea[1]) a[1] += 20;
  if (a[2] == printArea[2]) a[2] -= 20;
  if (a[3] == printArea[3]) a[3] -= 20;
  GridLayout g{};
  std::copy(a, a + 4, g.clip);
  vectToVp(ge, g.clip);
  const int spacing = std::max(1, ge->cvt.gridSpacing);
  snapToRuler(ge, a[0], a[1], &g.first.x, &g.first.y);
  snapToRuler(ge, a[2], a[3], &g.last.x, &g.last.y);
  // One step further than the snapped corner, so the grid still covers the area's far sides if
  // snapping moved the corner inwards; the clip cuts off the excess.
  g.last.x += spacing;
  g.last.y += spacing;
  // Both ends count: first 0, last 100 and spacing 10 give 101 / 10 + 1 = 11 columns, at 0 to 100.
  g.columns = (g.last.x - g.first.x + 1) / spacing + 1;
  g.rows = (g.last.y - g.first.y + 1) / spacing + 1;
  return g;
}

// A grid point on the device, which takes 16-bit coordinates: a coordinate beyond
// them is held at the range's end (a grid line then still runs along its edge).
GeGridPoint gridPoint(const GE* ge, int64_t x, int64_t y) {
  // Clamped before the narrowing, since a plain cast would wrap 40000 round to -25536.
  auto fit = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
  return {fit(toDeviceX(ge, x)), fit(toDeviceY(ge, y))};
}
bool inDeviceRange(const GE* ge, int64_t x, int64_t y) {
  const int32_t dx = toDeviceX(ge, x), dy = toDeviceY(ge, y);
  return dx >= INT16_MIN && dx <= INT16_MAX && dy >= INT16_MIN && dy <= INT16_MAX;
}

}  // namespace

void drawDottedGrid(GE* ge, const int32_t* area, const int32_t* printArea) {
  const GridLayout g = layOut(ge, area, printArea);
  if (g.columns <= 0 || g.rows <= 0) return;
  const int spacing = std::max(1, ge->cvt.gridSpacing);
  std::vector<GeGridPoint> points;
  points.reserve(size_t(g.columns) * size_t(g.rows));
  for (int r = 0; r < g.rows; r++)
    for (int c = 0; c < g.columns; c++) {
      // A dot beyond the device's range is not drawn at all.
      const int64_t x = int64_t(g.first.x) + int64_t(c) * spacing, y = int64_t(g.first.y) + int64_t(r) * spacing;
      // Clamping would pile the outlying dots up on the range's edge, so they are dropped before
      // gridPoint could clamp them.
      if (inDeviceRange(ge, x, y)) points.push_back(gridPoint(ge, x, y));
    }
  if (points.empty()) return;
  gDrawGrid(ge, 0, int(points.size()), points.data(), g.clip);
}

void drawSolidGrid(GE* ge, const int32_t* area, const int32_t* printArea) {
  const GridLayout g = layOut(ge, area, printArea);
  if (g.columns <= 0 || g.rows <= 0) return;
  const int spacing = std::max(1, ge->cvt.gridSpacing);
  std::vector<GeGridPoint> points;
  // The horizontal lines down from the first, crossed in turn left to right and back.
  for (int r = 0; r < g.rows; r++) {
    const int64_t y = int64_t(g.first.y) + int64_t(r) * spacing;
    const bool forward = r % 2 == 0;
    points.push_back(gridPoint(ge, forward ? g.first.x : g.last.x, y));
    points.push_back(gridPoint(ge, forward ? g.last.x : g.first.x, y));
  }
  // The vertical lines from the side where the last one ended, bottom to top and back.
  const bool endedLeft = g.rows % 2 == 0;
  // Without its end point the last row leaves the path standing where that row starts, and the
  // columns go on from there. With 4 rows, row 3 runs right to left, so the point kept is at
  // last.x and the first column is drawn at last.x too.
  points.pop_back();
  for (int c = 0; c < g.columns; c++) {
    const int64_t x = endedLeft ? int64_t(g.last.x) - int64_t(c) * spacing : int64_t(g.first.x) + int64_t(c) * spacing;
    const bool up = c % 2 == 0;
    points.push_back(gridPoint(ge, x, up ? g.last.y : g.first.y));
    points.push_back(gridPoint(ge, x, up ? g.first.y : g.last.y));
  }
  gDrawGrid(ge, 1, int(points.size()), points.data(), g.clip);
}

void drawGrid(GE* ge) {
  const GePrintInfo* p = grGetPrint(ge);
  if (!p) return;
  const int64_t width = int64_t(ge->winRect[2]) - ge->winRect[0] + 1, height = int64_t(ge->winRect[3]) - ge->winRect[1] + 1;
  const int32_t visible[4] = {ge->viewX, ge->viewY, int32_t(ge->viewX + width * 1000 / std::max(1, ge->zoomX)),
                              int32_t(ge->viewY + height * 1000 / std::max(1, ge->zoomY))};
  int32_t printArea[4], area[4];
  printable(p, printArea);
  if (!vectorsIntersect(ge, visible, printArea, area)) return;
  int32_t clip[4] = {ge->workRect[0], ge->workRect[1], ge->workRect[2], ge->workRect[3]};
  vectToWin(ge, clip);
  // vectorsIntersect takes unordered corners for an empty rectangle.
  inOrder(clip);
  if (!vectorsIntersect(ge, area, clip, area)) return;
  if (ge->aidFlags & 0x04)
    drawDottedGrid(ge, area, printArea);
  else
    drawSolidGrid(ge, area, printArea);
}

// Shows where the page splits over sheets, one line per step of a sheet's printable size. The
// page's printable area replaces workRect as the clip meanwhile, and the old clip is put back at
// the end.
void drawPrintGrid(GE* ge) {
  const GePrintInfo* p = grGetPrint(ge);
  if (!p || p->paperWidth <= 0 || p->paperHeight <= 0) return;
  int32_t saved[4];
  std::copy(ge->workRect, ge->workRect + 4, saved);
  int32_t area[4];
  printable(p, area);
  vectToVp(ge, area);
  gsetClip(ge, area);
  setSystem(ge, 15, 1, 27);
  const int64_t across = int64_t(ge->zoomX) * (int64_t(p->paperWidth) - p->margins[0] - p->margins[2]) / 1000;
  const int64_t down = int64_t(ge->zoomY) * (int64_t(p->paperHeight) - p->margins[1] - p->margins[3]) / 1000;
  if (across > 0 && down > 0) {
    bool upward = false;
    // Starts one sheet in and stops short of the far side, so a page of one sheet gets no line.
    // With an area from 0 to 2500 and a step of 1000, lines fall at 1000 and 2000.
    for (int64_t x = area[0] + across; x < area[2]; x += across, upward = !upward) {
      // Both ends lie a full sheet beyond the area, so the strokes joining neighbouring lines of
      // this one path fall outside the clip.
      gLine(ge, 0, int32_t(x), int32_t(upward ? area[3] + down : area[1] - down), 0);
      gLine(ge, 0, int32_t(x), int32_t(upward ? area[1] - down : area[3] + down), 0);
    }
    bool back = false;
    for (int64_t y = area[1] + down; y < area[3]; y += down, back = !back) {
      gLine(ge, 0, int32_t(back ? area[2] + across : area[0] - across), int32_t(y), 0);
      gLine(ge, 0, int32_t(back ? area[0] - across : area[2] + across), int32_t(y), 0);
    }
    if (ge->pointBufferUsed > 0) gLine(ge, 0, 0, 0, 2);
  }
  setSystem(ge, 6, 0, 1);
  gsetClip(ge, saved);
}

// guideX is an offset from the middle of the page, not a position: pageX 100, pageWidth 801 and
// guideX 5 make 505.5, cut to 505. Without a print set-up the result is 0.
int gr_get_x_guide(GE* ge) {
  const GePrintInfo* p = grGetPrint(ge);
  return p ? int(p->pageX + p->pageWidth * 0.5 + p->guideX) : 0;
}

int gr_get_y_guide(GE* ge) {
  const GePrintInfo* p = grGetPrint(ge);
  return p ? int(p->pageY + p->pageHeight * 0.5 + p->guideY) : 0;
}

void gr_set_guides(GE* ge, int dx, int dy) {
  if (GePrintInfo* p = grGetPrint(ge)) {
    p->guideX += dx;
    p->guideY += dy;
  }
}

void gr_init_guides(GE* ge) {
  // The middle of the visible part in document units: with viewX 1000, a window span of 500 at
  // zoom 500 reaches to 2000, so cx is 1500.
  const int cx = int((int64_t(ge->viewX) + ((int64_t(ge->winRect[2]) - ge->winRect[0]) * 1000 / std::max(1, ge->zoomX) + ge->viewX)) / 2);
  const int cy = int((int64_t(ge->viewY) + ((int64_t(ge->winRect[3]) - ge->winRect[1]) * 1000 / std::max(1, ge->zoomY) + ge->viewY)) / 2);
  const int x = gr_get_x_guide(ge), y = gr_get_y_guide(ge);
  // gr_set_guides adds to the stored offsets, so it is given the distance still to go, not the new
  // position.
  if (x != cx || y != cy) gr_set_guides(ge, cx - x, cy - y);
}

void drawGuides(GE* ge, const int32_t* rect, int vertical, int horizontal, int dx, int dy) {
  if (ge->docKind == 2 && (ge->presView == 3 || ge->presView == 5)) return;
  ge->sysAttr.w[TA_LINE_JOIN] = 6;
  ge->sysAttr.w[TA_STYLE] = 4;
  gsetSysAttrs(ge);
  int32_t saved[4];
  std::copy(ge->workRect, ge->workRect + 4, saved);
  gsetClip(ge, rect);
  if (vertical) {
    const int32_t x = toDeviceX(ge, int64_t(dx) + gr_get_x_guide(ge));
    gLine(ge, 0, x, ge->winRect[1], 0);
    // Code 1 adds the point and draws at once, so the two guides are separate paths with no stroke
    // between them.
    gLine(ge, 0, x, ge->winRect[3], 1);
  }
  if (horizontal) {
    const int32_t y = toDeviceY(ge, int64_t(dy) + gr_get_y_guide(ge));
    gLine(ge, 0, ge->winRect[0], y, 0);
    gLine(ge, 0, ge->winRect[2], y, 1);
  }
  ge->sysAttr.w[TA_STYLE] = 0;
  gsetClip(ge, saved);
}

// The guides come last and so lie over the grid and the page-break lines. Only they are clipped to
// area; the two grids work out their own extent.
void drawForeground(GE* ge, const int32_t* area) {
  if (ge->docKind == 2 && (ge->presView == 3 || ge->presView == 5)) return;
  if (ge->textBoxPrefs & 0x02) drawGrid(ge);
  if (ge->textBoxPrefs & 0x08) drawPrintGrid(ge);
  if (ge->aidFlags & 0x02) drawGuides(ge, area, 1, 1, 0, 0);
}
