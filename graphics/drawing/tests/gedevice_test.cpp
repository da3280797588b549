// The device layer through a recording device table: the point buffer and its
// growth, the device attributes, the clip and the calls of a render.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "cvtutl2.h"
#include "gedevice.h"
#include "cmaps.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

namespace {

struct Call {
  std::vector<std::vector<Point>> points, controls;
  GeClipBox clip;
  int outlines;
};
std::vector<Call> polylines, segments;
std::vector<std::vector<int>> handles;
int grabs = 0;

Call callOf(int count, const GePolyRecord* records, const GeClipBox* clip, const GeClipOutline* outline) {
  Call c{{}, {}, *clip, outline ? outline->count : -1};
  for (int i = 0; i < count; i++) {
    c.points.emplace_back(records[i].points, records[i].points + records[i].pointCount);
    c.controls.emplace_back(records[i].controls, records[i].controls + records[i].controlCount);
  }
  return c;
}

class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    GeDevice device{};
    device.polyline = [](GE*, void*, int n, const FillPattern*, const GePolyRecord* r, const GeClipBox* c,
                         const GeClipOutline* o) { polylines.push_back(callOf(n, r, c, o)); };
    device.segment = [](GE*, void*, const FillPattern*, const GePolyRecord* r, const GeClipBox* c) {
      segments.push_back(callOf(1, r, c, nullptr));
    };
    device.drawHandle = [](GE*, void*, int x, int y, int kind, int, int, const GeClipBox*) {
      handles.push_back({x, y, kind});
    };
    device.drawPoints = [](GE*, void*, int count, const GeGridPoint*, const int32_t* clip) {
      handles.push_back({count, clip[1], -1});
    };
    device.getImage = [](GE* ge, void*, int, const int32_t*, int colour, GeImageRecord* image, cmap* map) {
      grabs++;
      static uint8_t pixels[4];
      image->data = pixels;
      if (colour) loadCmapEntry(ge, map, "Grabbed", 0, 0, 0, 0, 0, 0);
    };
    geInstallDevice(device);
    polylines.clear();
    segments.clear();
    handles.clear();
    grabs = 0;
    ge = grMainInit(51, 0, 1);
    initGE(ge, 0);
    grDeviceInit(ge);
    ge->shell = ge;
    const int32_t clip[4] = {0, 0, 999, 499};
    gsetClip(ge, clip);
  }
  void TearDown() override {
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(51), 0u);
    geInstallDevice({});
  }
  GE* ge = nullptr;
};

}  // namespace

TEST_F(Device, PointsAreStoredOnTheDeviceAndTheBufferGrows) {
  gLine(ge, 0, 0, 0, 2);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_TRUE(polylines[0].points.empty()) << "an empty buffer renders no records";
  EXPECT_EQ(polylines[0].clip.width, 1000);
  EXPECT_EQ(polylines[0].clip.height, 500);
  EXPECT_EQ(polylines[0].outlines, -1);
  // A negative coordinate moves out by a pixel less one unit (pixels of 14 units).
  gLine(ge, 0, -1, 0, 0);
  gLine(ge, 0, 5, -3, 1);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[1].points[0], (std::vector<Point>{{-14, 0}, {5, -16}}));
  EXPECT_EQ(ge->pointBufferUsed, 0) << "drawn and emptied";
  // Sub-path 0 holds 256 points at first: the 256th point grows it to 512.
  for (int i = 0; i < 255; i++) gLine(ge, 0, i, i, 0);
  EXPECT_EQ(ge->pointBuffer[0].pointCapacity, 256);
  gLine(ge, 0, 255, 255, 0);
  EXPECT_EQ(ge->pointBuffer[0].pointCapacity, 512);
  EXPECT_EQ(ge->pointBuffer[0].pointCount, 256);
  // A new sub-path gets an entry and arrays of its own; render draws both at once.
  gCurve(ge, 2, 7, 8, 9, 10, 1);
  ASSERT_EQ(polylines.size(), 3u);
  ASSERT_EQ(polylines[2].points.size(), 3u);
  EXPECT_EQ(polylines[2].points[1].size(), 0u);
  EXPECT_EQ(polylines[2].controls[2], (std::vector<Point>{{9, 10}}));
  EXPECT_EQ(ge->pointBufferSlots, 3);
}

TEST_F(Device, SegmentModeDrawsEachSegmentApart) {
  for (int i = 0; i < 4; i++) gLine(ge, 0, i * 10, 0, 0);
  const Point bezier[2][4] = {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{3, 3}, {4, 4}, {5, 5}, {6, 6}}};
  drawBezier(ge, 1, 0, 0, bezier[0], 0);
  drawBezier(ge, 1, 0, 0, bezier[1], 0);
  gDrawPath(ge, 1);
  ASSERT_EQ(segments.size(), 5u) << "three straight segments and two curves";
  EXPECT_EQ(segments[0].points[0], (std::vector<Point>{{0, 0}, {10, 0}}));
  EXPECT_EQ(segments[3].points[0], (std::vector<Point>{{0, 0}, {3, 3}}));
  EXPECT_EQ(segments[3].controls[0], (std::vector<Point>{{1, 1}, {2, 2}}));
  EXPECT_TRUE(polylines.empty());
}

TEST_F(Device, ClipOutlineAndAnEmptyClip) {
  ge->clipPaths = static_cast<ClipPath*>(gloc(ge, sizeof(ClipPath)));
  ge->clipPaths->npaths = 1;
  ge->clipPaths->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  Point* pts = static_cast<Point*>(gloc(ge, 2 * sizeof(Point)));
  pts[0] = {0, 0}, pts[1] = {5, 5};
  ge->clipPaths->paths[0] = {2, 0, pts, nullptr};
  const int32_t line[4] = {20, 30, 20, 90};
  gsetClip(ge, line);
  EXPECT_TRUE(zipClip(ge));
  gLine(ge, 0, 1, 1, 1);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0].outlines, 1);
  EXPECT_EQ(polylines[0].clip.width, 1);
  gResetClipPath(ge);
  EXPECT_EQ(ge->clipPaths, nullptr);
  const int32_t box[4] = {0, 0, 10, 10};
  gsetClip(ge, box);
  EXPECT_FALSE(zipClip(ge));
  // Without a window nothing reaches the device.
  ge->shell = nullptr;
  gLine(ge, 0, 1, 1, 1);
  EXPECT_EQ(polylines.size(), 1u);
}

TEST_F(Device, PathAttributesAreMadeAgainOnlyWhenWhatTheyAreMadeFromChanged) {
  ThingAttr a = ge->sysAttr, b = ge->sysAttr;
  a.w[TA_FILL_FG] = 5, b.w[TA_FILL_FG] = 9;
  a.w[TA_FILL_TYPE] = b.w[TA_FILL_TYPE] = 5;
  auto made = [&](const ThingAttr& attr) {
    gsetAttrs(ge, &attr, 0, 0);
    gsetWin(ge);
    return ge->pathAttr;
  };
  // Things drawn in turns of two colours take the two records again.
  const FillPattern* first = made(a);
  const FillPattern* second = made(b);
  EXPECT_NE(first, second);
  EXPECT_EQ(made(a), first);
  EXPECT_EQ(made(b), second);
  // A colour changed in its map, a new line scale or the override mode make it again.
  NamedColor& colour = ge->cmaps[0].entries[9];
  colour.cyan = uint8_t(colour.cyan + 40);
  const FillPattern* recoloured = made(b);
  EXPECT_EQ(recoloured->fill.foreColor.cyan, colour.cyan);
  const int32_t factor = ge->deviceFactor;
  ge->deviceFactor = factor * 2;
  b.w[TA_THICKNESS] = 41;
  EXPECT_EQ(made(b)->lineWidth, rez_line(ge, 41));
  ge->deviceFactor = factor;
  ge->drawMode |= 0x04;
  EXPECT_TRUE(made(b)->fillFlags & 0xe0) << "drawn in the system colour";
  ge->drawMode &= uint8_t(~0x04);
  EXPECT_FALSE(made(b)->fillFlags & 0xe0);
}

TEST_F(Device, AttributesChangeOnlyWhereTheyDifferAndStylesOnlyInRange) {
  ThingAttr attr = ge->sysAttr;
  std::fill(std::begin(attr.set), std::end(attr.set), 0);
  attr.w[TA_THICKNESS] = 40;
  attr.set[TA_THICKNESS / 8] |= 1u << (TA_THICKNESS % 8);
  attr.w[TA_LINE_FG] = 9;  // not present: kept
  ge->styles = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  ge->styles[0] = ge->sysAttr;
  ge->styles[0].w[TA_LINE_FG] = 7;
  ge->styleCount = 1;
  ge->viewFlags &= uint8_t(~kGePathAttrStale);
  const int lineColour = ge->devAttr.w[TA_LINE_FG];
  for (int index : {1, -1}) {
    gsetAttrs(ge, &attr, 1, index);
    EXPECT_EQ(ge->devAttr.w[TA_THICKNESS], 40);
    EXPECT_EQ(ge->devAttr.w[TA_LINE_FG], lineColour) << index;
  }
  EXPECT_TRUE(ge->viewFlags & kGePathAttrStale);
  // In range, an absent attribute whose value differs takes the style's.
  gsetAttrs(ge, &attr, 1, 0);
  EXPECT_EQ(ge->devAttr.w[TA_LINE_FG], 7);
  // Attributes 24 to 27 and 43 to 46 never reach the device.
  attr.w[25] = 1234;
  attr.set[25 / 8] |= 1u << (25 % 8);
  gsetAttrs(ge, &attr, 0, 0);
  EXPECT_NE(ge->devAttr.w[25], 1234);
  gsetWin(ge);
  EXPECT_FALSE(ge->viewFlags & kGePathAttrStale);
}

TEST(DeviceMath, BernsteinWeights) {
  struct Case {
    int i, n;
    long double t, weight;
  } cases[] = {{0, 3, 0.5L, 0.125L}, {1, 3, 0.5L, 0.375L}, {2, 3, 0.25L, 0.140625L}, {3, 3, 1.0L, 1.0L},
               {4, 3, 0.5L, 0.0L}};
  for (const Case& c : cases) EXPECT_NEAR(double(blendingFunc(nullptr, c.i, c.n, c.t)), double(c.weight), 1e-12);
}

namespace {

void drawPolyline(GE* ge, std::initializer_list<Point> points, int marker, int startArrow, int endArrow, int width) {
  ThingAttr a = ge->devAttr;
  a.w[TA_MARKER] = marker;
  a.w[TA_L_ARROW] = startArrow;
  a.w[TA_R_ARROW] = endArrow;
  a.w[TA_THICKNESS] = width;
  initAttrFlags(ge, &a);
  gsetAttrs(ge, &a, 0, 0);
  for (const Point& p : points) gLine(ge, 0, p.x, p.y, 0);
  gRenderPath(ge, 0);
}

}  // namespace

TEST_F(Device, MarkersOnEveryVertexAndTheBufferKept) {
  drawPolyline(ge, {{100, 100}, {200, 100}, {300, 150}}, -1, 0, 0, 1);
  ASSERT_EQ(polylines.size(), 4u) << "the path and a symbol at each of its three vertices";
  // Width 1 stays 1, so the grid units are 12 across and 14 down.
  EXPECT_EQ(polylines[1].points[0], (std::vector<Point>{{64, 58}, {136, 58}, {136, 142}, {64, 142}, {64, 58}}));
  EXPECT_EQ(polylines[3].points[0][0], (Point{264, 108}));
  EXPECT_EQ(ge->pointBufferUsed, 1);
  EXPECT_EQ(std::vector<Point>(ge->pointBuffer[0].points, ge->pointBuffer[0].points + ge->pointBuffer[0].pointCount),
            (std::vector<Point>{{100, 100}, {200, 100}, {300, 150}}));
  EXPECT_EQ(ge->devAttr.w[TA_MARKER], 0);
  EXPECT_EQ(ge->sysAttr.w[TA_LINE_JOIN], 6);
  gResetCounter(ge);
  // Marker 14 has no symbol: nothing more is drawn.
  polylines.clear();
  drawPolyline(ge, {{100, 100}, {200, 100}}, 14, 0, 0, 1);
  EXPECT_EQ(polylines.size(), 1u);
  EXPECT_EQ(ge->devAttr.w[TA_MARKER], 14);
}

TEST_F(Device, ArrowheadsAtBothEnds) {
  struct Case {
    int width, baseX;
  } cases[] = {{0, 820}, {15, 792}};  // 180 mils for width 0 (drawn as width 1), 208 for width 15
  for (const Case& c : cases) {
    polylines.clear();
    drawPolyline(ge, {{0, 1000}, {1000, 1000}}, 1, 1, 1, c.width);
    ASSERT_EQ(polylines.size(), 3u) << "no marker at either end, two arrowheads";
    const std::vector<Point>& end = polylines[2].points[0];
    ASSERT_EQ(end.size(), 4u);
    EXPECT_EQ(end[1], (Point{1000, 1000}));
    EXPECT_EQ(end[0].x, c.baseX) << c.width;
    EXPECT_EQ(polylines[1].points[0][1], (Point{0, 1000}));
    EXPECT_GE(ge->devAttr.w[TA_THICKNESS], 1);
    gResetCounter(ge);
  }
  // No point of the path lies far enough from its start: no start arrowhead.
  polylines.clear();
  drawPolyline(ge, {{0, 1000}, {40, 1000}, {60, 1010}}, 0, 1, 0, 1);
  EXPECT_EQ(polylines.size(), 1u);
  gResetCounter(ge);
  // Kind 0 draws nothing.
  const ArrowRef ref{0, 0, 10, 0, 10};
  EXPECT_EQ(gDrawArrow(ge, 0, 180, 180, &ref), 0);
}

TEST_F(Device, HandlesGridsAndGrabs) {
  gDot(ge, 10, 20, 3, 0, 0);
  ge->renderFlags |= 0x40;  // printing
  gDot(ge, 30, 40, 3, 0, 0);
  ge->renderFlags = 0;
  ge->drawFlags |= 0x02;  // drawing suspended
  gDot(ge, 50, 60, 3, 0, 0);
  ge->drawFlags = 0;
  const GeGridPoint grid[3] = {{1, 2}, {3, 4}, {5, 6}};
  const int32_t clip[4] = {0, 10, 100, 200};
  gDrawGrid(ge, 0, 3, grid, clip);
  gDrawGrid(ge, 1, 3, grid, clip);  // no line device: nothing
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0], (std::vector<int>{10, 20, 3}));
  EXPECT_EQ(handles[1], (std::vector<int>{3, 100, -1})) << "the clip goes as x0, x1, y0, y1";
  // Grabbing: nothing for a rectangle without width; a colour grab adds its map.
  GeImageRecord image{};
  int map = -1;
  const int32_t flat[4] = {5, 5, 5, 50}, box[4] = {5, 5, 50, 50};
  EXPECT_EQ(gDigitize(ge, flat, &image, &map), 0);
  EXPECT_EQ(grabs, 0);
  const int maps = ge->cmapCount;
  EXPECT_EQ(gDigitize(ge, box, &image, &map), 1);
  EXPECT_EQ(map, maps);
  EXPECT_EQ(ge->cmapCount, maps + 1);
  ge->tool = 7;  // the first image tool grabs in black and white
  image = {};
  EXPECT_EQ(gDigitize(ge, box, &image, &map), 1);
  EXPECT_EQ(map, 0);
  EXPECT_EQ(ge->cmapCount, maps + 1);
  // The grey area is one closed outline of the document rectangle on the device.
  ge->viewX = ge->viewY = 0;
  const int32_t area[4] = {100, 200, 300, 400};
  grFillGreyArea(ge, area);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0].points[0], (std::vector<Point>{{100, 200}, {300, 200}, {300, 400}, {100, 400}, {100, 200}}));
  // A stroked area gives the system attributes back.
  const int colour = ge->sysAttr.w[TA_LINE_FG];
  geStrokeArea(ge, 5, area, 1, 30);
  EXPECT_EQ(ge->sysAttr.w[TA_LINE_FG], colour);
  EXPECT_EQ(ge->devAttr.w[TA_THICKNESS], 30);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[1].points[0].size(), 5u);
}

namespace {

int gridCount = 0, gridLines = -1, gridMinX = 0;

}  // namespace

TEST_F(Device, PageAids) {
  EXPECT_EQ(getPrintInfoFromMode(ge, 9), &ge->printInfo);
  EXPECT_EQ(getPrintInfoFromMode(ge, 4), nullptr) << "a drawing has no handout set-up";
  GeDevice device = geDevice();
  device.drawPoints = [](GE*, void*, int count, const GeGridPoint* points, const int32_t*) {
    gridCount = count, gridLines = 0;
    gridMinX = count ? std::min_element(points, points + count, [](auto a, auto b) { return a.x < b.x; })->x : 0;
  };
  device.drawLines = [](GE*, void*, int count, const GeGridPoint*, const int32_t*) { gridCount = count, gridLines = 1; };
  geInstallDevice(device);
  GePrintInfo& p = ge->printInfo;
  p.pageX = p.pageY = 0;
  p.pageWidth = p.pageHeight = 100000;
  p.paperWidth = p.paperHeight = 100000;
  std::fill(std::begin(p.margins), std::end(p.margins), 0);
  ge->pageOriginX = ge->pageOriginY = 0;
  ge->viewX = ge->viewY = 1000;
  ge->zoomX = ge->zoomY = 1000;
  ge->cvt.gridSpacing = 250;
  const int32_t window[4] = {0, 0, 999, 999};
  std::copy(window, window + 4, ge->winRect);
  gsetClip(ge, window);
  // The area 1000 to 1999 snaps to 1000 and 2000: six columns and six rows.
  ge->aidFlags |= 0x04;
  drawGrid(ge);
  EXPECT_EQ(gridLines, 0);
  EXPECT_EQ(gridCount, 36);
  // Dots beyond the 16-bit device range are left out, not wrapped round: of the
  // columns at 32000 to 33250 only four are in range.
  const int32_t far[4] = {32000, 0, 32999, 999};
  std::copy(far, far + 4, ge->winRect);
  gsetClip(ge, far);
  drawGrid(ge);
  EXPECT_EQ(gridCount, 24);
  EXPECT_GE(gridMinX, 32000);
  std::copy(window, window + 4, ge->winRect);
  gsetClip(ge, window);
  ge->aidFlags &= uint8_t(~0x04);
  drawGrid(ge);
  EXPECT_EQ(gridLines, 1);
  EXPECT_EQ(gridCount, (6 + 6) * 2 - 1);
  // No page-break lines on a page that fits on the paper; one each way on a page
  // twice the paper's size.
  polylines.clear();
  drawPrintGrid(ge);
  EXPECT_TRUE(polylines.empty());
  p.paperWidth = p.paperHeight = 50000;
  ge->viewX = ge->viewY = 0;
  drawPrintGrid(ge);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0].points[0].size(), 4u);
  EXPECT_EQ(polylines[0].points[0][0].x, 50000);
  EXPECT_EQ(std::vector<int>(ge->workRect, ge->workRect + 4), std::vector<int>(window, window + 4));
  // The guides at the page's centre, drawn in xor: the same lines twice.
  polylines.clear();
  drawGuides(ge, window, 1, 1, 0, 0);
  drawGuides(ge, window, 1, 1, 0, 0);
  ASSERT_EQ(polylines.size(), 4u);
  EXPECT_EQ(polylines[0].points, polylines[2].points);
  EXPECT_EQ(polylines[0].points[0][0].x, 50000);
  EXPECT_EQ(ge->sysAttr.w[TA_LINE_JOIN], 6);
  gr_set_guides(ge, 10, -20);
  EXPECT_EQ(gr_get_x_guide(ge), 50010);
  EXPECT_EQ(gr_get_y_guide(ge), 49980);
  gr_init_guides(ge);
  EXPECT_EQ(gr_get_x_guide(ge), 499);
  // The page frame and the margin frame.
  polylines.clear();
  drawPage(ge);
  EXPECT_EQ(polylines.size(), 2u);
}

TEST_F(Device, RepaintQueuesCountEachThingOnceAndKeepToTheWindow) {
  thing* a = makeThing(ge, RECTANGLE, &ge->curAttr);
  thing* b = makeThing(ge, RECTANGLE, &ge->curAttr);
  a->extent = a->bounds = {100, 100, 200, 200};
  b->extent = b->bounds = {300, 50, 400, 150};
  setUNSHOWN(ge, a);
  setUNSHOWN(ge, a);
  EXPECT_EQ(ge->eraseCount, 1) << "queued once";
  setUNSHOWN(ge, b);
  EXPECT_EQ(ge->eraseCount, 2);
  EXPECT_EQ(std::vector<int>({ge->eraseArea.left, ge->eraseArea.top, ge->eraseArea.right, ge->eraseArea.bottom}),
            std::vector<int>({100, 50, 400, 200}));
  EXPECT_LE(ge->eraseBounds.left, 100);
  EXPECT_GE(ge->eraseBounds.bottom, 200);
  setSHOWN(ge, b);
  setSHOWN(ge, b);
  EXPECT_EQ(ge->drawCount, 1);
  // Suspended drawing queues nothing.
  thing* c = makeThing(ge, RECTANGLE, &ge->curAttr);
  ge->drawFlags |= 0x02;
  setUNSHOWN(ge, c);
  setSHOWN(ge, c);
  EXPECT_EQ(ge->eraseCount, 2);
  EXPECT_EQ(ge->drawCount, 1);
  ge->drawFlags = 0;
  // The repaint area: widened by two handles, limited to the window.
  ge->viewX = ge->viewY = 0;
  ge->zoomX = ge->zoomY = 1000;
  const int32_t window[4] = {0, 0, 999, 999};
  std::copy(window, window + 4, ge->winRect);
  struct Case {
    Extent area;
    uint8_t renderFlags;
    std::vector<int> out;
  } cases[] = {
      {{100, 100, 200, 200}, 0, {100 - 140, 100 - 140, 200 + 140, 200 + 140}},
      {{100, 100, 200, 200}, 0x40, {100, 100, 200, 200}},  // printing: no handles
      {{5000, 5000, 6000, 6000}, 0, {999, 999, 999, 999}},  // outside the window: empty
  };
  for (const Case& c : cases) {
    ge->renderFlags = c.renderFlags;
    int32_t out[4];
    geRepaintArea(ge, &c.area, out);
    std::vector<int> want = c.out;
    for (int i = 0; i < 2; i++) want[size_t(i)] = std::max(want[size_t(i)], window[i]);
    EXPECT_EQ(std::vector<int>(out, out + 4), want) << c.area.left;
  }
  ge->renderFlags = 0;
  int32_t given[4] = {-50, -60, 5000, 6000}, out[4];
  ge->clipRectPtr = given;
  const Extent any{0, 0, 1, 1};
  geRepaintArea(ge, &any, out);
  EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(given, given + 4)) << "exactly the caller's rectangle";
  ge->clipRectPtr = nullptr;
  for (thing* t : {a, b, c}) disposeThing(ge, t, 1);
}
