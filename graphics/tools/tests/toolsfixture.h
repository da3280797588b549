// A document without a window at zoom 1000, the pick aperture 90 and handles 70
// device units, and things made from a frame or a point list.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"

class ToolsTest : public ::testing::Test {
 protected:
  static constexpr int kTask = 61;
  void SetUp() override {
    ge = grMainInit(kTask, 0, 1);
    initGE(ge, 1);
    grDeviceInit(ge);
    ge->zoomX = ge->zoomY = 1000;
    ge->viewX = ge->viewY = 0;
    const int32_t window[4] = {0, 0, 9999, 9999};
    std::memcpy(ge->winRect, window, sizeof window);
    std::memcpy(ge->workRect, window, sizeof window);
    ge->pickAperture = 90;
    ge->handleSizeX = ge->handleSizeY = 70;
  }
  void TearDown() override {
    if (ge->shell) {
      ge->shell = nullptr;
      geInstallDevice({});
    }
    for (thing* t : made)
      if (t) disposeThing(ge, t, 1);
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(kTask), 0u);
  }
  // The document gets a window whose drawing goes to the device given.
  void windowOn(const GeDevice& device) {
    geInstallDevice(device);
    ge->shell = ge;
  }
  // A thing of a kind through the points given; fill kind 0 leaves it unfilled.
  thing* make(int kind, std::vector<Point> pts, int fillKind = 0, std::vector<Point> ctl = {}) {
    ThingAttr attr = ge->defAttr;
    attr.w[TA_FILL_TYPE] = fillKind;
    attr.w[TA_FILL_PAT] = 0;
    attr.w[TA_SHADOW_TYPE] = 0;
    thing* t = makeThing(ge, kind, &attr);
    initAttrFlags(ge, &t->attr);
    t->attr.set[TA_THICKNESS / 8] &= uint8_t(~(1u << (TA_THICKNESS % 8)));
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {int32_t(pts.size()), int32_t(ctl.size()), copy(pts), ctl.empty() ? nullptr : copy(ctl)};
    t->npaths = 1;
    calcExtents(ge, t);
    made.push_back(t);
    return t;
  }
  thing* box(int kind, int x0, int y0, int x1, int y1, int fillKind = 0) {
    return make(kind, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}, fillKind);
  }
  Point* copy(const std::vector<Point>& v) {
    auto* p = static_cast<Point*>(gloc(ge, sizeof(Point) * v.size()));
    std::memcpy(p, v.data(), sizeof(Point) * v.size());
    return p;
  }
  // Gives a thing to the paint list, which then owns it.
  thing* onPage(thing* t) {
    for (thing*& m : made)
      if (m == t) m = nullptr;
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  GE* ge = nullptr;
  std::vector<thing*> made;
};
