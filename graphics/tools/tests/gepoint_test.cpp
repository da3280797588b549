// The pointer's search at a press and the press, drag and release of the pointer
// tool on a document without a window.
#include <gtest/gtest.h>

#include "gecreate.h"
#include "geedit.h"
#include "gemarks.h"
#include "gepoint.h"
#include "toolsfixture.h"

namespace {

class Pointer : public ToolsTest {
 protected:
  int handleAt(Point p, thing** hit = nullptr) {
    int h = -1, index = 0, sub = 0;
    thing* t = pointSub(ge, ge->paintList, &h, &index, &sub, &p, 1);
    if (hit) *hit = t;
    return t ? h : 0;
  }
  void press(Point p) {
    ge->dragStart = ge->dragPoint = ge->prevPoint = p;
    doPoint(ge, 1);
  }
  void release(Point p) {
    ge->prevPoint = ge->dragPoint;
    ge->dragPoint = p;
    doPoint(ge, 0);
  }
};

TEST_F(Pointer, TheSearchFromTheTop) {
  thing* below = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* above = onPage(box(RECTANGLE, 500, 500, 1500, 1500, 1));
  calcExtents(ge, ge->paintList);
  thing* hit = nullptr;
  // Two things under the point: the one drawn on top.
  EXPECT_EQ(handleAt({700, 700}, &hit), kHandleMove);
  EXPECT_EQ(hit, above);
  // A marked thing's handle wins over the thing above it, unless it cannot move.
  markPart(ge, below, 1, 0);
  EXPECT_EQ(handleAt({1000, 1000}, &hit), kHandleRight | kHandleBottom);
  EXPECT_EQ(hit, below);
  below->flags[0] |= F0_LOCKED;
  EXPECT_EQ(handleAt({1000, 1000}, &hit), kHandleMove);
  EXPECT_EQ(hit, above);
  below->flags[0] &= uint8_t(~F0_LOCKED);
  // A forced handle replaces whatever was hit.
  ge->forcedHandle = 10;
  EXPECT_EQ(handleAt({1000, 1000}), 10);
  ge->forcedHandle = 0;
  // Several marked things on a page without height keep the horizontal bits only.
  markPart(ge, above, 1, 0);
  ge->paintList->extent.bottom = ge->paintList->extent.top;
  EXPECT_EQ(handleAt({1000, 1000}, &hit), kHandleRight);
  EXPECT_EQ(hit, below);
  EXPECT_EQ(handleAt({1500, 1000}), kHandleRight);
  EXPECT_EQ(handleAt({1000, 1500}), kHandleMove);  // a bottom handle has no bit left
  calcExtents(ge, ge->paintList);
  // Hidden things are never hit.
  above->flags[0] |= F0_HIDDEN;
  EXPECT_EQ(handleAt({1200, 1200}), 0);
}

TEST_F(Pointer, UnfilledInsidesAndPlaceholders) {
  onPage(box(RECTANGLE, 0, 0, 2000, 2000));
  EXPECT_EQ(handleAt({1000, 1000}), 0);
  EXPECT_EQ(handleAt({1000, 2030}), kHandleMove);
  thing* holder = makeThing(ge, TEMPLATE, &ge->defAttr);
  gePlaceholder(holder)->area = {5000, 5000, 6000, 6000};
  onPage(holder);
  calcExtents(ge, holder);
  EXPECT_EQ(handleAt({5500, 5500}), kHandleMove);
  EXPECT_EQ(handleAt({5950, 6050}), kHandleMove);  // within the tolerance and the handle
}

TEST_F(Pointer, PressDragAndRelease) {
  thing* r = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* other = onPage(box(RECTANGLE, 3000, 0, 4000, 1000, 1));
  markPart(ge, other, 1, 0);
  // A press on an unmarked thing moves it: the drag belongs to the edit function.
  press({500, 500});
  EXPECT_EQ(ge->downThing, r);
  EXPECT_EQ(ge->downHandle, kHandleMove);
  EXPECT_TRUE(grIsDragging(ge));
  EXPECT_EQ(ge->textCursor[0], 500);
  release({600, 600});
  EXPECT_EQ(ge->editFunc, nullptr);
  EXPECT_EQ(ge->downThing, nullptr);
  // A press on nothing clears the selection and the release selects the area.
  press({-500, -500});
  EXPECT_EQ(ge->downHandle, 0);
  EXPECT_EQ(ge->markCount, 0);
  EXPECT_EQ(ge->aidFlags & 0x08, 0);
  release({1500, 1500});
  EXPECT_TRUE(r->flags[0] & F0_SELECTED);
  EXPECT_FALSE(other->flags[0] & F0_SELECTED);
  EXPECT_EQ(ge->downFlags2 & 0x08, 0);
  // In the outliner a press on nothing does nothing.
  ge->docKind = 2;
  ge->presView = 5;
  press({-500, -500});
  release({1500, 1500});
  EXPECT_TRUE(r->flags[0] & F0_SELECTED);
}

TEST_F(Pointer, EditFunctionsByHandleAndView) {
  const struct {
    int handle, docKind, view;
    GeToolFn fn;
  } rows[] = {
      {kHandleHGuide, 0, 0, shapeHGuide}, {kHandleVGuide, 0, 0, shapeVGuide}, {kHandleArcEnd, 0, 0, shapeEll},
      {kHandleVertex, 0, 0, shapeVertex}, {kHandleSegment, 0, 0, shapeSeg},  {kHandleControl, 0, 0, shapeCtl},
      {kHandleText, 0, 0, shapeTextData}, {3, 0, 0, editPart},              {15, 2, 3, sortSlides},
      {kHandleText, 2, 5, shapeOTextData}, {15, 2, 5, sortOutline},
  };
  for (const auto& r : rows) {
    ge->downHandle = r.handle;
    ge->docKind = r.docKind;
    ge->presView = r.view;
    grLoadEditFunction(ge);
    EXPECT_EQ(ge->editFunc, r.fn) << r.handle;
  }
  for (int h : {1, 2, 3, 4, 6, 8, 9, 12, 4096, 8192, 0x4000, 0x8000}) EXPECT_TRUE(is_a_handle(ge, h)) << h;
  for (int h : {0, 5, 10, 15, 512, 1024, 2048}) EXPECT_FALSE(is_a_handle(ge, h)) << h;
}

TEST_F(Pointer, ChartPartTypes) {
  thing* t = box(RECTANGLE, 0, 0, 10, 10);
  const struct {
    uint8_t a, b;
    int type;
  } rows[] = {{0x04, 0, 2}, {0x0C, 0, 2}, {0x80, 0x01, 6}, {0, 0x08, 11}, {0x10, 0, 10}, {0x10, 0x01, 7}, {0, 0, 0}};
  for (auto r : rows) {
    t->flags[2] = r.a, t->flags[3] = r.b;
    EXPECT_EQ(getSmallestChartType(ge, t), r.type);
  }
  EXPECT_EQ(getSmallestChartType(ge, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(Pointer, ClickActionsFromTheBottom) {
  thing* plain = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* button = onPage(box(RECTANGLE, 0, 0, 1000, 1000, 1));
  thing* silent = onPage(box(RECTANGLE, 2000, 0, 3000, 1000, 1));
  ge->callbacks = static_cast<GeCallback*>(gloc(ge, 2 * sizeof(GeCallback)));
  ge->callbacks[0] = {nullptr, nullptr, 0x04};
  ge->callbacks[1] = {nullptr, nullptr, 0};
  ge->callbackCount = 2;
  taSet(button->attr, TA_CBACK, 1);
  taSet(silent->attr, TA_CBACK, 2);
  (void)plain;
  // The bottom thing has no action; the one above it runs its callback.
  EXPECT_EQ(geExecSlideshowButton(ge, {500, 500}, 1), 1);
  EXPECT_EQ(geExecSingleClick(ge, plain, plain, {500, 500}), 0);
  // A record with neither flag runs nothing; a double click needs the inset flag.
  EXPECT_EQ(geExecSlideshowButton(ge, {2500, 500}, 1), 0);
  EXPECT_EQ(geExecSlideshowButton(ge, {500, 500}, 2), 0);
  ge->callbacks[0].flags = 0x02;
  EXPECT_EQ(geExecSlideshowButton(ge, {500, 500}, 2), 1);
  // Nothing at the point.
  EXPECT_EQ(geExecSlideshowButton(ge, {9000, 9000}, 1), 0);
  EXPECT_EQ(ge->dragPoint.x, 0);
}

}  // namespace
