// Object drawing, shadows and the repaint queues through a recording device table:
// the points each kind hands the device, the shadow copies under a thing, and the
// clips a flush draws within.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gehooks.h"
#include "geinset.h"
#include "kvbuiltins.h"
#include "kvinset.h"
#include "gefilledbox.h"
#include "geshell.h"
#include "getools.h"
#include "kvtaskmem.h"

// Defined with the device tests.
bool operator==(const Point& a, const Point& b);

namespace {

struct Drawn {
  std::vector<Point> points;
  GeClipBox clip;
  int fillColour, lineColour, fillKind;
};
std::vector<Drawn> drawn;
std::vector<GeClipBox> fills;

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    GeDevice device{};
    device.polyline = [](GE* g, void*, int n, const FillPattern*, const GePolyRecord* r, const GeClipBox* c,
                         const GeClipOutline*) {
      for (int i = 0; i < n; i++)
        drawn.push_back({{r[i].points, r[i].points + r[i].pointCount}, *c, g->devAttr.w[TA_FILL_FG],
                         g->devAttr.w[TA_LINE_FG], g->devAttr.w[TA_FILL_TYPE]});
    };
    device.fillRect = [](GE*, void*, int, int x, int y, int w, int h, int, int, const cmap*, int, int, int, int,
                         const GeClipBox*) { fills.push_back({x, y, w, h}); };
    geInstallDevice(device);
    drawn.clear();
    fills.clear();
    ge = grMainInit(52, 0, 1);
    initGE(ge, 1);
    grDeviceInit(ge);
    ge->shell = ge;
    ge->zoomX = ge->zoomY = 1000;
    ge->viewX = ge->viewY = 0;
    const int32_t window[4] = {0, 0, 9999, 9999};
    std::memcpy(ge->winRect, window, sizeof window);
    std::memcpy(ge->viewRect, window, sizeof window);
    gsetClip(ge, window);
    ge->handleSizeX = ge->handleSizeY = 0;
  }
  void TearDown() override {
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(52), 0u);
    geInstallDevice({});
  }
  thing* shape(int kind, Point a, Point b, int fill = 3) {
    ThingAttr attr = ge->defAttr;
    attr.w[TA_FILL_FG] = fill;
    attr.w[TA_SHADOW_TYPE] = 0;
    return boxThing(ge, kind, attr, a, b);
  }
  thing* onPage(thing* t) {
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  void shadowOf(thing* t, int kind, int dx, int dy, int colour) {
    t->attr.w[TA_SHADOW_TYPE] = kind;
    t->attr.w[TA_SHADOW_X] = dx;
    t->attr.w[TA_SHADOW_Y] = dy;
    t->attr.w[TA_SHADOW_COLOR] = colour;
  }
  GE* ge = nullptr;
};

std::vector<Point> box(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

}  // namespace

TEST_F(Drawing, EachKindGoesToTheDeviceAtTheZoom) {
  thing* r = shape(RECTANGLE, {100, 200}, {1100, 700});
  thing* poly = shape(REGULAR_POLY, {0, 0}, {1000, 1000});
  static_cast<EllData*>(poly->data)->sides = 6;
  thing* region = shape(REGION, {0, 0}, {10, 10});
  ge->zoomX = ge->zoomY = 2000;
  EXPECT_EQ(drawPart(ge, r, 1), 1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].points, box(200, 400, 2200, 1400)) << "document units times the zoom";
  EXPECT_EQ(drawn[0].fillColour, 3);
  // A regular polygon is drawn by the ellipse function: its sides and the first point again.
  EXPECT_EQ(drawPart(ge, poly, 1), 1);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].points.size(), 7u);
  // A region passes the clip test and reports 1, but draws nothing.
  EXPECT_EQ(drawPart(ge, region, 1), 1);
  EXPECT_EQ(drawn.size(), 2u);
  // Outside the work area a thing is not drawn; without a window nothing reaches the device.
  const int32_t corner[4] = {5000, 5000, 6000, 6000};
  gsetClip(ge, corner);
  EXPECT_EQ(drawPart(ge, r, 1), 0);
  gsetClip(ge, ge->winRect);
  ge->shell = nullptr;
  drawPart(ge, r, 1);
  EXPECT_EQ(drawn.size(), 2u);
  for (thing* t : {r, poly, region}) disposeThing(ge, t, 1);
}

TEST_F(Drawing, TransformMirrorsAndRoundsHalfAwayFromZero) {
  GeTransform& x = ge->cvt.xform;
  x.flags = kXformX | kXformY;
  x.fromX = x.toX = 100;
  x.scaleNumX = -1, x.scaleDenX = 1;
  x.fromY = x.toY = 0;
  x.scaleNumY = 1, x.scaleDenY = 2;
  struct Case {
    int32_t x, y, wantX, wantY;
  } cases[] = {{100, 0, 100, 0}, {130, 3, 70, 2}, {40, -3, 160, -2}, {0, 1, 200, 1}};
  for (const Case& c : cases) {
    int32_t vx = c.x, vy = c.y;
    skaleX(ge, &vx);
    skaleY(ge, &vy);
    EXPECT_EQ(vx, c.wantX) << c.x;
    EXPECT_EQ(vy, c.wantY) << c.y;
  }
  // With the transform off a thing is drawn where it is and apply stores it unchanged.
  x.flags = 0;
  thing* r = shape(RECTANGLE, {10, 20}, {30, 40});
  scaleRect(ge, r, 0, 1);
  EXPECT_EQ(std::vector<Point>(r->paths[0].pts, r->paths[0].pts + 5), box(10, 20, 30, 40));
  // A rounded rectangle doubled in width doubles its x radius.
  auto* d = static_cast<RectData*>(r->data);
  d->radiusX = 5, d->radiusY = 4;
  x.flags = kXformX;
  x.fromX = x.toX = 10;
  x.scaleNumX = 2, x.scaleDenX = 1;
  scaleRect(ge, r, 0, 1);
  EXPECT_EQ(r->paths[0].pts[2].x, 50);
  EXPECT_EQ(d->radiusX, 10);
  EXPECT_EQ(d->radiusY, 4);
  x.flags = 0;
  disposeThing(ge, r, 1);
}

TEST_F(Drawing, AThingQueuedForErasingWaitsForTheFlush) {
  thing* a = onPage(shape(RECTANGLE, {0, 0}, {100, 100}));
  setUNSHOWN(ge, a);
  setUNSHOWN(ge, a);
  EXPECT_EQ(ge->eraseCount, 1) << "counted once";
  // Drawing any thing flushes the erase queue first: the area is repainted without
  // the erased thing, which is drawn again only once the flush is over.
  thing* other = shape(RECTANGLE, {500, 500}, {600, 600});
  drawObject(ge, other, 1);
  EXPECT_EQ(ge->eraseCount, 0);
  EXPECT_FALSE(a->flags[2] & kThingUnshown);
  ASSERT_EQ(drawn.size(), 3u) << "page frame, margin frame, then the other thing";
  EXPECT_EQ(drawn[0].clip.width, 101) << "the page repainted within the erased area";
  EXPECT_EQ(drawn[2].points, box(500, 500, 600, 600));
  EXPECT_EQ(drawPart(ge, a, 1), 1);
  // A ghost is erased by drawing it again; deferred drawing only queues.
  drawn.clear();
  other->flags[0] |= kThingGhost;
  ge->stateFlags |= 0x08;
  hidePart(ge, other);
  EXPECT_EQ(drawn.size(), 1u) << "hiding a ghost draws it even while drawing is deferred";
  EXPECT_EQ(drawPart(ge, a, 1), 0);
  EXPECT_TRUE(a->flags[1] & kThingQueued);
  EXPECT_EQ(ge->drawCount, 1);
  ge->stateFlags &= uint8_t(~0x08);
  disposeThing(ge, other, 1);
}

TEST_F(Drawing, GhostGroupsAndPlaceholders) {
  thing* g = makeThing(ge, GROUP, nullptr);
  ge->dragDetailLimit = 2;
  for (int i = 0; i < 3; i++) tAddToGroup(ge, g, shape(RECTANGLE, {i * 100, 0}, {i * 100 + 50, 50}), -1);
  calcExtents(ge, g);
  g->flags[0] |= kThingGhost;
  drawPart(ge, g, 1);
  ASSERT_EQ(drawn.size(), 1u) << "more members than the drag detail shows its boundary only";
  EXPECT_EQ(drawn[0].points, box(0, 0, 250, 50));
  EXPECT_EQ(drawn[0].lineColour, ge->sysAttr.w[TA_LINE_FG]);
  drawn.clear();
  ge->dragDetailLimit = 3;
  drawPart(ge, g, 1);
  EXPECT_EQ(drawn.size(), 3u) << "at the limit every member is drawn as a ghost";
  // Dimmed, every member is drawn in the one colour.
  drawn.clear();
  g->flags[0] &= uint8_t(~kThingGhost);
  EXPECT_EQ(drawDimObject(ge, g, 7), 1);
  ASSERT_EQ(drawn.size(), 3u);
  for (const Drawn& d : drawn) EXPECT_TRUE(d.fillColour == 7 && d.lineColour == 7);
  EXPECT_EQ(static_cast<GroupData*>(g->data)->members[0]->attr.w[TA_FILL_FG], 3) << "the thing keeps its colours";
  disposeThing(ge, g, 1);
  // A placeholder without content is not printed, unless it is a slide picture (kind 5).
  thing* p = makeThing(ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(p->data);
  td->area = {0, 0, 100, 100};
  p->extent = p->bounds = td->area;
  ge->textFlags |= 0x01;
  drawn.clear();
  EXPECT_EQ(drawPart(ge, p, 1), 0);
  td->placeholderKind = 5;
  EXPECT_EQ(drawPart(ge, p, 1), 1);
  EXPECT_EQ(drawn.size(), 1u);
  ge->textFlags &= uint8_t(~0x01);
  disposeThing(ge, p, 1);
}

TEST_F(Drawing, ShadowsLieUnderTheirThing) {
  thing* r = shape(RECTANGLE, {100, 100}, {200, 200}, 3);
  r->attr.w[TA_FILL_TYPE] = 2;
  shadowOf(r, 2, 0, 0, 5);
  drawPart(ge, r, 1);
  EXPECT_EQ(drawn.size(), 1u) << "offsets 0, 0 cast no shadow";
  drawn.clear();
  shadowOf(r, 2, 30, 20, 5);
  drawPart(ge, r, 1);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].points, box(130, 120, 230, 220));
  EXPECT_EQ(drawn[0].fillColour, 5);
  EXPECT_EQ(drawn[0].fillKind, 5) << "solid";
  EXPECT_EQ(drawn[1].points, box(100, 100, 200, 200));
  EXPECT_EQ(drawn[1].fillColour, 3);
  // A local emboss: the shadow at (+dx, +dy), the washed-out copy at (-dx, -dy).
  drawn.clear();
  shadowOf(r, 4, 30, 20, 5);
  drawPart(ge, r, 1);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].points, box(130, 120, 230, 220));
  EXPECT_EQ(drawn[1].points, box(70, 80, 170, 180));
  EXPECT_NE(drawn[1].fillColour, 5);
  EXPECT_EQ(drawn[2].fillColour, 3);
  // A polyline's shadow at zoom 500 with an offset of 15 mils moves 7 device units.
  drawn.clear();
  thing* line = shape(POLYLINE, {100, 100}, {200, 200});
  shadowOf(line, 2, 15, 15, 5);
  ge->zoomX = ge->zoomY = 500;
  drawPart(ge, line, 1);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].points[0], (Point{57, 57}));
  EXPECT_EQ(drawn[1].points[0], (Point{50, 50}));
  EXPECT_EQ(ge->shadowShiftOn, 0);
  disposeThing(ge, r, 1);
  disposeThing(ge, line, 1);
}

TEST_F(Drawing, AFlushRepaintsOnlyTheQueuedArea) {
  onPage(shape(RECTANGLE, {0, 0}, {100, 100}));
  thing* b = onPage(shape(RECTANGLE, {1000, 1000}, {1100, 1100}));
  // The thing moves: its old place is erased, its new one drawn.
  setUNSHOWN(ge, b);
  shiftThing(ge, b, 200, 0);
  setSHOWN(ge, b);
  doPicture(ge, 0);
  ASSERT_FALSE(drawn.empty());
  for (const Drawn& d : drawn) {
    const bool erase = d.clip.x == 1000 && d.clip.width == 101;
    const bool draw = d.clip.x == 1200 && d.clip.width == 101;
    EXPECT_TRUE(erase || draw) << d.clip.x << " " << d.clip.width;
  }
  EXPECT_EQ(drawn.back().points, box(1200, 1000, 1300, 1100));
  EXPECT_EQ(ge->eraseCount + ge->drawCount, 0);
  // While drawing is suspended nothing is drawn, the queues stay and the request is kept.
  drawn.clear();
  ge->drawFlags |= 0x02;
  ge->eraseCount = 1;
  doPicture(ge, 1);
  EXPECT_TRUE(drawn.empty());
  EXPECT_EQ(ge->eraseCount, 1);
  EXPECT_TRUE(ge->drawFlags & 0x04);
  ge->drawFlags = 0;
  ge->eraseCount = 0;
  // A caller's clip rectangle is the repaint area as it is, not limited to the window.
  int32_t mine[4] = {-50, -50, 20000, 30};
  ge->clipRectPtr = mine;
  setUNSHOWN(ge, b);
  doPicture(ge, 1);
  EXPECT_EQ(drawn.back().clip.x, -50);
  EXPECT_EQ(drawn.back().clip.width, 20051);
  ge->clipRectPtr = nullptr;
  // A pixel-image document has no screen to draw.
  drawn.clear();
  fills.clear();
  ge->docKind = 1;
  drawScreen(ge);
  EXPECT_TRUE(drawn.empty() && fills.empty());
  ge->docKind = 0;
  drawScreen(ge);
  EXPECT_FALSE(fills.empty()) << "the page and desk are cleared";
  EXPECT_EQ(drawn.size(), 4u) << "page frame, margin frame and the two things";
}

TEST_F(Drawing, AShadowDrawnRedrawsEverythingAboveIt) {
  thing* a = onPage(shape(RECTANGLE, {0, 0}, {100, 100}, 3));
  thing* b = onPage(shape(RECTANGLE, {50, 50}, {150, 150}, 4));
  thing* c = onPage(shape(RECTANGLE, {80, 80}, {180, 180}, 6));
  shadowOf(b, 1, 10, 10, 5);
  shadowOf(c, 1, 10, 10, 5);
  setSHOWN(ge, b);
  doPicture(ge, 0);
  std::vector<int> colours;
  for (const Drawn& d : drawn) colours.push_back(d.fillColour);
  // b's shadow and then c's (stacked above it), then every thing from the first.
  EXPECT_EQ(colours, (std::vector<int>{5, 5, 3, 4, 6}));
  (void)a;
  (void)c;
}

TEST_F(Drawing, APageBackgroundIsItsOwnOrItsMastersWithTheMastersThings) {
  Template tm{};
  Page pages[1]{}, title{};
  Page* const ownPages = ge->pages;
  const int32_t ownCount = ge->pageCount;
  ge->tmpl = &tm;
  ge->pages = pages;
  ge->pageCount = 1;
  ge->curPage = 0;
  tm.curView = 1;
  thing* masterThings = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, masterThings, shape(RECTANGLE, {0, 0}, {10, 10}, 4), -1);
  tm.masters[0].group = *masterThings;
  const GePrintInfo* p = grGetPrint(ge);
  ASSERT_NE(p, nullptr);
  const std::vector<Point> printable = box(p->pageX + p->margins[0], p->pageY + p->margins[1],
                                           p->pageX + p->pageWidth - 1 - p->margins[2],
                                           p->pageY + p->pageHeight - 1 - p->margins[3]);
  tm.masters[0].backgroundWords[2] = 7;
  pages[0].backgroundWords[2] = 8;
  title.backgroundWords[2] = 9;
  struct Case {
    const char* what;
    uint32_t pageFlags, masterFlags;
    int layout, view;
    bool titleMaster;
    int fill;  // the background's foreground colour, 0 for none
    int result;
  } cases[] = {
      {"the slide master's", 0, 0, 1, 1, true, 7, 1},
      {"its own", 0x04, 0, 1, 1, true, 8, 1},
      {"the title master's for a title page", 0x04, 0, 0, 1, true, 9, 0},
      {"the slide master's for a title page without a title master", 0, 0, 0, 1, false, 7, 1},
      {"none when the master hides it", 0, 0x02, 1, 1, true, 0, 1},
      {"master things off", 0x01, 0, 1, 1, true, 7, 0},
      {"the slide master view fills but draws no things", 0, 0, 1, 2, true, 7, 0},
      {"notes: the notes master's things only", 0, 0, 1, 7, true, 0, 0},
  };
  for (const Case& c : cases) {
    drawn.clear();
    pages[0].pageFlags = c.pageFlags;
    tm.masters[0].pageFlags = c.masterFlags;
    pages[0].layoutId[0] = c.layout;
    tm.curView = c.view;
    tm.extraPage = c.titleMaster ? &title : nullptr;
    ge->stateFlags |= 0x08;  // deferred: master things are drawn all the same
    EXPECT_EQ(drawPageBG(ge, 0), c.result) << c.what;
    EXPECT_TRUE(ge->stateFlags & 0x08) << c.what;
    ge->stateFlags &= uint8_t(~0x08);
    size_t next = 0;
    if (c.fill) {
      ASSERT_FALSE(drawn.empty()) << c.what;
      EXPECT_EQ(drawn[0].points, printable) << c.what;
      EXPECT_EQ(drawn[0].fillColour, c.fill) << c.what;
      next = 1;
    }
    EXPECT_EQ(drawn.size(), next + size_t(c.result)) << c.what;
    if (c.result) {
      EXPECT_EQ(drawn.back().fillColour, 4) << c.what;
    }
  }
  // The outline view's fold line runs the window's height 2000 mils right of the page origin.
  drawn.clear();
  tm.curView = 5;
  ge->pageOriginX = 500;
  drawPageBG(ge, 0);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].points, (std::vector<Point>{{2500, 0}, {2500, 10000}}));
  // No page to draw for an index out of range or without a Template.
  drawn.clear();
  EXPECT_EQ(drawPageBG(ge, 1), 0);
  ge->tmpl = nullptr;
  EXPECT_EQ(drawPageBG(ge, 0), 0);
  EXPECT_TRUE(drawn.empty());
  *masterThings = tm.masters[0].group;
  disposeThing(ge, masterThings, 1);
  ge->pages = ownPages;
  ge->pageCount = ownCount;
}

TEST_F(Drawing, TextBoxFramesAndTheirFills) {
  thing* framed = shape(TEXTBOX, {100, 100}, {300, 200});
  thing* free = makeThing(ge, TEXTBOX, nullptr);
  auto* d = static_cast<TextboxData*>(free->data);
  const Point outline[7] = {{0, 80}, {0, 0}, {400, 0}, {400, 100}, {0, 100}, {0, 80}, {400, 80}};
  d->bounder = {7, 0, static_cast<Point*>(gloc(ge, sizeof outline)), nullptr};
  std::memcpy(d->bounder.pts, outline, sizeof outline);
  const ThingAttr system = ge->sysAttr;
  struct Case {
    const char* what;
    thing* box;
    int fill, result;
    size_t points;
    int fillKind;
  } cases[] = {
      {"a frame: its path", framed, 0, 1, 5, system.w[TA_FILL_TYPE]},
      {"a filled frame", framed, 1, 1, 5, 5},
      {"no path, no fill: nothing", free, 0, 0, 0, 0},
      {"a free text filled through six of its seven points", free, 1, 1, 6, 5},
  };
  for (const Case& c : cases) {
    drawn.clear();
    EXPECT_EQ(drawTextBounder(ge, c.box, c.fill), c.result) << c.what;
    ASSERT_EQ(drawn.size(), size_t(c.result)) << c.what;
    if (c.result) {
      EXPECT_EQ(drawn[0].points.size(), c.points) << c.what;
      EXPECT_EQ(drawn[0].fillKind, c.fillKind) << c.what;
    }
    EXPECT_EQ(std::memcmp(&ge->sysAttr, &system, sizeof system), 0) << c.what << ": the system attributes are put back";
    EXPECT_EQ(ge->renderFlags & 0x04, 0) << c.what;
  }
  EXPECT_EQ(free->npaths, 0) << "the outline was the box's path only for the fill";
  // A shadow copy's bullets take the shadow colour as colour bullets.
  thing* r = shape(RECTANGLE, {0, 0}, {100, 100});
  shadowOf(r, 2, 10, 10, 5);
  r->attr.w[kBulletKindWord] = 1;
  r->attr.w[kBulletColourWord] = 3;
  drawShadowObject(ge, r, 9, 0);
  EXPECT_EQ(r->attr.w[kBulletKindWord], 2);
  EXPECT_EQ(r->attr.w[kBulletColourWord], 9);
  for (thing* t : {framed, free, r}) disposeThing(ge, t, 1);
}

TEST_F(Drawing, ApplyModeMovesTextsAndGroups) {
  // A free text 1000 wide and 400 high at (1000, 1000), baseline 300 down.
  auto freeText = [&](bool placeholder) {
    thing* t = makeThing(ge, TEXTBOX, nullptr);
    auto* d = static_cast<TextboxData*>(t->data);
    const Point outline[7] = {{1000, 1300}, {1000, 1000}, {2000, 1000}, {2000, 1400},
                              {1000, 1400}, {1000, 1300}, {2000, 1300}};
    d->bounder = {7, 0, static_cast<Point*>(gloc(ge, sizeof outline)), nullptr};
    std::memcpy(d->bounder.pts, outline, sizeof outline);
    d->textOffsetX = 50, d->textOffsetY = 300;
    d->fieldWidth = 1000;
    t->attr.w[TA_FLD_XSCALE] = t->attr.w[TA_FLD_YSCALE] = 1000;
    if (placeholder) t->flags[1] |= F1_TEMPLATED;
    t->flags[3] |= F3_TEXT_LAID_OUT;  // as read: its frame is the laid-out text's
    calcExtents(ge, t);
    return t;
  };
  GeTransform& x = ge->cvt.xform;
  x = {};
  x.flags = kXformX;
  x.fromX = x.toX = 1000;
  x.scaleNumX = 2, x.scaleDenX = 1;
  // Twice as wide: a text's characters widen, a placeholder's text wraps wider instead.
  thing* text = freeText(false);
  thing* held = freeText(true);
  for (thing* t : {text, held}) scaleText(ge, t, 0, 1);
  EXPECT_EQ(text->extent.right, 3000);
  EXPECT_EQ(text->attr.w[TA_FLD_XSCALE], 2000);
  EXPECT_EQ(text->attr.w[TA_FLD_YSCALE], 1000);
  EXPECT_EQ(text->attr.w[TA_SHR_ANG1], 0) << "still horizontal";
  EXPECT_EQ(static_cast<TextboxData*>(text->data)->textOffsetX, 100) << "the origin keeps its share";
  EXPECT_EQ(held->attr.w[TA_FLD_XSCALE], 1000);
  EXPECT_EQ(static_cast<TextboxData*>(held->data)->fieldWidth, 2000);
  // Turned about its corner, a text takes an angle inside the circle.
  x = {};
  x.flags = kXformRotate;
  x.fromX = x.toX = x.fromY = x.toY = 1000;
  x.rotA = 0.8660254f, x.rotB = 0.5f, x.rotD = 1;
  scaleText(ge, text, 0, 1);
  const int32_t angle = text->attr.w[TA_SHR_ANG1];
  EXPECT_TRUE(angle > 0 && angle < 3600000) << angle;
  EXPECT_NEAR(angle == 0 ? 0 : (angle < 1800000 ? angle : 3600000 - angle), 300000, 200) << "30 degrees";
  // A group applies the transform to every member.
  x = {};
  x.flags = kXformX | kXformY;
  x.fromX = x.fromY = 0;
  x.toX = 100, x.toY = 50;
  x.scaleNumX = x.scaleDenX = x.scaleNumY = x.scaleDenY = 1;
  thing* g = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, g, shape(RECTANGLE, {0, 0}, {100, 100}), -1);
  tAddToGroup(ge, g, shape(POLYLINE, {200, 0}, {300, 100}), -1);
  calcExtents(ge, g);
  geScaleKind(ge, g, 0, 1);
  EXPECT_EQ(g->extent.left, 100);
  EXPECT_EQ(g->extent.top, 50);
  EXPECT_EQ(g->extent.right, 400);
  EXPECT_EQ(geMembers(g)->members[1]->paths[0].pts[0], (Point{300, 50}));
  EXPECT_EQ(scaleChildren(), 0);
  x = {};
  for (thing* t : {text, held, g}) disposeThing(ge, t, 1);
}

// An inset follows the transform like a rectangle: a drag stores its new rectangle
// (a page miniature and a fold control keep theirs); drawing hands the device box
// to the painter of its own kind, and shows the outline when none paints it (no
// painter, or a miniature of no page); a dragged slide icon shows as a line across
// the window.
TEST_F(Drawing, InsetsFollowTheTransformAndTheirPainters) {
  thing* t = makeThing(ge, INSET, &ge->defAttr);
  auto* in = static_cast<InsetData*>(t->data);
  auto kind = [&](int self) { in->flags = self << 6; };
  in->area = {100, 100, 1100, 600};
  kind(1);
  calcExtents(ge, t);
  ASSERT_EQ(drawPart(ge, t, 1), 1);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].points, box(100, 100, 1100, 600));
  static std::vector<std::vector<int32_t>> painted;
  painted.clear();
  GeInsetPainters& p = geInsetPainters();
  const GeInsetPainters saved = p;
  auto record = [](GE*, thing*, const int32_t* b) {
    painted.push_back({b[0], b[1], b[2], b[3]});
    return 1;
  };
  p.otherInset = record;
  p.miniature = record;
  ge->zoomX = ge->zoomY = 2000;
  drawPart(ge, t, 1);
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (std::vector<int32_t>{200, 200, 2200, 1200}));
  EXPECT_EQ(drawn.size(), 1u) << "a painted inset draws no outline";
  // A miniature of a page the document has is painted; of one it lacks, outlined.
  kind(3);
  in->index = 0;
  drawPart(ge, t, 1);
  EXPECT_EQ(painted.size(), 2u);
  in->index = ge->pageCount;
  drawPart(ge, t, 1);
  EXPECT_EQ(painted.size(), 2u);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].points, box(200, 200, 2200, 1200));
  // The rubber band of a slide icon: a line across the window at its top.
  kind(4);
  t->flags[0] |= 0x40;
  scaleInset(ge, t, 0x40, 0);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[2].points, (std::vector<Point>{{0, 200}, {9999, 200}}));
  t->flags[0] &= uint8_t(~0x40);
  // Apply mode: doubled in width about x 100; a miniature and a fold control keep
  // their rectangles.
  ge->zoomX = ge->zoomY = 1000;
  GeTransform& x = ge->cvt.xform;
  x.flags = kXformX;
  x.fromX = x.toX = 100;
  x.scaleNumX = 2, x.scaleDenX = 1;
  for (const int self : {3, 6}) {
    kind(self);
    scaleInset(ge, t, 0, 1);
    EXPECT_EQ(in->area.right, 1100) << self;
  }
  kind(2);
  updatePart(ge, t, 0);
  EXPECT_EQ(in->area.left, 100);
  EXPECT_EQ(in->area.right, 2100);
  EXPECT_EQ(in->area.bottom, 600);
  x.flags = 0;
  p = saved;
  disposeThing(ge, t, 1);
}

// The simple transform of a drawn copy: mirrored, its corners come back in order
// and an arc's angles are mirrored with them; while dragging with read-outs on, the
// size read-out is shown.
TEST_F(Drawing, SimpleTransformOrdersCornersAndShowsTheReadOut) {
  thing* e = shape(ELLIPSE, {100, 100}, {300, 200});
  auto* d = static_cast<EllData*>(e->data);
  d->startAngle = 0, d->endAngle = 900;
  e->bounds = e->extent;
  GeTransform& x = ge->cvt.xform;
  x.flags = kXformX;
  x.fromX = x.toX = 100;
  x.scaleNumX = -1, x.scaleDenX = 1;
  scaleSimple(ge, e, ELLIPSE);
  EXPECT_EQ(e->extent.left, -100);
  EXPECT_EQ(e->extent.right, 100);
  EXPECT_EQ(e->bounds.left, -100);
  EXPECT_EQ(e->bounds.right, 100);
  EXPECT_EQ(d->startAngle, 2700);
  EXPECT_EQ(d->endAngle, 3600);
  EXPECT_FALSE(ge->readOutShown);
  ge->modeFlags |= 0x04;
  ge->textBoxPrefs |= 0x04;
  scaleSimple(ge, e, 6);
  EXPECT_TRUE(ge->readOutShown);
  EXPECT_NE(ge->readOutSizeText[0], 0);
  EXPECT_EQ(e->extent.left, 300) << "kind 6 leaves the mirrored corners as they came";
  ge->modeFlags &= uint8_t(~0x04);
  x.flags = 0;
  disposeThing(ge, e, 1);
}

TEST_F(Drawing, AutoShapesDrawTheirOutlineAndFollowTheTransform) {
  // A diamond draws the shape table's outline, not its box.
  thing* d = shape(RECTANGLE, {0, 0}, {1000, 600});
  auto* rd = static_cast<RectData*>(d->data);
  rd->shape[0] = 5;
  EXPECT_EQ(drawPart(ge, d, 1), 1);
  ASSERT_EQ(drawn.size(), 1u);
  const std::vector<Point>& p = drawn[0].points;
  ASSERT_GE(p.size(), 4u);
  for (const Point& q : p) EXPECT_TRUE(q.x == 500 || q.y == 300) << q.x << "," << q.y << " is a corner of the diamond";
  // Doubled in width about x 0: the box follows and the text wraps at the new width;
  // a shape fitting its text keeps its height while its x doubles.
  thing* box = makeThing(ge, STXTBOX, nullptr);
  static_cast<TextboxData*>(box->data)->fieldWidth = 1;
  rd->textBox = box;
  GeTransform& x = ge->cvt.xform;
  x.flags = kXformX | kXformY;
  x.fromX = x.toX = x.fromY = x.toY = 0;
  x.scaleNumX = 2, x.scaleDenX = 1, x.scaleNumY = 2, x.scaleDenY = 1;
  for (int fits : {0, 1}) {
    rd->shape[11] = fits;
    const int32_t h = d->extent.bottom - d->extent.top, w = d->extent.right - d->extent.left;
    scaleRect(ge, d, 0, 1);
    EXPECT_EQ(d->extent.right - d->extent.left, 2 * w) << fits;
    EXPECT_EQ(d->extent.bottom - d->extent.top, fits ? h : 2 * h) << fits;
    EXPECT_EQ(static_cast<TextboxData*>(box->data)->fieldWidth, 2 * w) << fits;
  }
  x.flags = 0;
  disposeThing(ge, d, 1);
}

namespace {

// The owner's painter: what it was given, and what it answers.
struct OwnerCall {
  void* widget;
  std::string data;
  HostInsetData record;
};
std::vector<OwnerCall> ownerCalls;
int ownerAnswer = 0;

KelData paintInsetObject(KelData args) {
  OwnerCall c{geWidgetFromHandle(KvArrayElement(args, 0)), KvStrPtrFromArray(args, 1), {}};
  EXPECT_EQ(KvExtractInsetFromKEL(KvArrayElement(args, 2), &c.record), 0) << "the host's record, whole";
  ownerCalls.push_back(c);
  return KvMakeIntData(ownerAnswer);
}

}  // namespace

TEST_F(Drawing, AnInsetOfAnotherApplicationIsPaintedByItsOwner) {
  static const KelBuiltin painter[] = {{"paint_inset_object$", paintInsetObject}};
  KelRegisterBuiltins(painter);
  // A linked inset whose entry holds the owner's data.
  ge->links = static_cast<Link*>(gloc(ge, sizeof(Link)));
  std::memset(static_cast<void*>(ge->links), 0, sizeof(Link));
  const KelData data = KvMakeStrData(6, "sheet1");
  ge->links[0].insetData = reinterpret_cast<void*>(data);
  ge->links[0].flags = 0x02;  // the data stays the test's
  ge->linkCount = 1;
  thing* t = makeThing(ge, INSET, &ge->defAttr);
  auto* in = static_cast<InsetData*>(t->data);
  in->area = {100, 100, 1100, 600};
  in->flags = 1 << 6;
  in->index = 0;
  calcExtents(ge, t);
  ownerCalls.clear();
  ownerAnswer = 0;
  drawPart(ge, t, 1);
  ASSERT_EQ(ownerCalls.size(), 1u);
  EXPECT_EQ(ownerCalls[0].widget, ge->shell);
  EXPECT_EQ(ownerCalls[0].data, "sheet1");
  EXPECT_EQ(ownerCalls[0].record.dest[0], 100);
  EXPECT_EQ(ownerCalls[0].record.dest[2], 1001);
  EXPECT_FALSE(ownerCalls[0].record.showAsIcon);
  EXPECT_TRUE(drawn.empty()) << "painted by its owner: no outline";
  // The entry is brought up to date before each drawing, and the owner is told
  // when it shows as its icon.
  static int validated = 0;
  GeEditorHooks hooks{};
  hooks.grValidateInset = [](GE*, InsetData*) { return ++validated, 1; };
  geInstallHooks(hooks);
  drawPart(ge, t, 1);
  geInstallHooks(geNoEditorHooks());
  EXPECT_EQ(validated, 2) << "once as the thing is drawn, once as its owner paints it";
  ASSERT_EQ(ownerCalls.size(), 2u);
  EXPECT_TRUE(ownerCalls[1].record.showAsIcon);
  ownerCalls.pop_back();
  // The owner's failure is the answer, and the outline shows instead.
  ownerAnswer = 7;
  EXPECT_EQ(GERenderOtherInset(ge, 100, 100, 1100, 600, in), 7);
  drawPart(ge, t, 1);
  EXPECT_EQ(drawn.size(), 1u);
  // Without a window there is nothing to paint into.
  ge->shell = nullptr;
  EXPECT_EQ(GERenderOtherInset(ge, 100, 100, 1100, 600, in), -1);
  EXPECT_EQ(ownerCalls.size(), 3u);
  ge->shell = ge;
  disposeThing(ge, t, 1);
  KvFreeData(data);
}
