// Category-value series and their pieces: data label texts and placement, bubbles,
// drawing order seen from the left, face shading by the host's colour state; bar
// widths and places, lines on the axis start until a bar joins, gaps, spans and
// substitutes, league bar shapes, stacks across zero, percentage stacks, bubbles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartfixture.h"
#include "ofruntime.h"
#include "series.h"

namespace {

constexpr int kSeriesData = 12, kSeriesLabels = 13;

class CatVal : public ChartDoc {
 protected:
  // A flat cat-val chart of 4000 x 3000 with fixed value range 0..100.
  Chart& chart(double min = 0, double max = 100) {
    return fixedCatVal(addChart(4000, 3000), min, max);
  }
  thing* marks(Chart& c, thing* g, int series) { return slot(c, g, kSeriesData, series); }
  static std::vector<Point> points(const thing* t) {
    return t && t->npaths ? std::vector<Point>(t->paths[0].pts, t->paths[0].pts + t->paths[0].npts)
                          : std::vector<Point>{};
  }
};

TEST_F(CatVal, LabelTextsByKind) {
  Chart& c = chart();
  ChartGroup& g = addSeries(c, 0, {-25});
  ChartDatum& d = g.data[0];
  d.label = text("north");
  struct Case {
    int kind, chartKind;
    double total;
    const char* text;
  } cases[] = {
      {1, 1, 50, "-25.00"},
      {2, 1, 50, "-0.50"},
      {2, 0, 50, "0.50"},  // a percent chart counts a negative value as positive
      {2, 1, 0, "0.00"},   // no total, no share
      {3, 1, 50, "north"},
      {4, 1, 50, "-25.00\n-50.00%"},
      {5, 1, 50, "-25.00\nnorth"},
      {6, 1, 50, "-50.00%\nnorth"},
  };
  g.numberFormat.formatKind = 3, g.numberFormat.decimals = 2;
  for (const Case& k : cases) {
    g.dataLabelKind = unsigned(k.kind);
    c.kind = unsigned(k.chartKind);
    thing* t = create_bg_lab(ge, 500, 700, k.total, &d, &g, &c);
    ASSERT_NE(t, nullptr) << k.kind;
    std::string all;
    const auto* bd = static_cast<const TextboxData*>(t->data);
    for (int i = 0; i < bd->childCount; i++) {
      const auto* td = static_cast<const TextData*>(bd->children[i]->data);
      for (int j = 0; td && j < td->length; j++) all += char(td->chars[j]);
    }
    std::string expect = k.text;  // the lines of the box, read one after the other
    std::erase(expect, '\n');
    std::erase(all, '\n');
    EXPECT_EQ(all, expect) << k.kind;
    EXPECT_EQ(t->extent.left, 500);
    EXPECT_EQ(t->extent.top, 700);
    EXPECT_EQ(g.numberFormat.formatKind, 3) << "the series keeps its format";
    disposeThing(ge, t, 1);
  }
  g.dataLabelKind = 0;
  EXPECT_EQ(create_bg_lab(ge, 0, 0, 1, &d, &g, &c), nullptr);
  g.dataLabelKind = 7;
  EXPECT_EQ(create_bg_lab(ge, 0, 0, 1, &d, &g, &c), nullptr) << "an empty text";
  // A percent label of a pie being rebuilt leaves the series in percentages.
  c.kind = 0, c.needsRebuild = 1, g.dataLabelKind = 2;
  disposeThing(ge, create_bg_lab(ge, 0, 0, 1, &d, &g, &c), 1);
  EXPECT_EQ(g.numberFormat.formatKind, 6);
  EXPECT_EQ(g.numberFormat.decimals, 2);
  c.needsRebuild = 0;
}

TEST_F(CatVal, SmallPieces) {
  Chart& c = chart();
  ChartGroup& g = addSeries(c, 0, {-3, 7, 5});
  g.data[1].pointType = 4;
  c.nullFormat = 1;
  EXPECT_EQ(ch_get_grp_max(ge, &c, &g), 5) << "a null point counts only while nulls plot";
  c.nullFormat = 0;
  EXPECT_EQ(ch_get_grp_max(ge, &c, &g), 7);
  for (double& v : {std::ref(g.data[0].y[0]), std::ref(g.data[1].y[0]), std::ref(g.data[2].y[0])}) v = -1;
  EXPECT_EQ(ch_get_grp_max(ge, &c, &g), 0);
  for (int t = 0; t < 20; t++) EXPECT_EQ(ch_is_stacked(ge, t), t == 8 || t == 10 || t == 12 || t == 18 || t == 19);
  struct Bubble {
    int32_t d, r;
  } bubbles[] = {{5, 2}, {-5, -2}, {100, 50}};
  for (const Bubble& b : bubbles) {
    thing* t = create_bg_bubble(ge, 1000, 2000, b.d, ge->curAttr);
    EXPECT_EQ(t->extent.left, 1000 - b.r) << b.d;
    EXPECT_EQ(t->extent.bottom, 2000 + b.r) << b.d;
    EXPECT_EQ(static_cast<EllData*>(t->data)->endAngle, 3600);
    disposeThing(ge, t, 1);
  }
  // Seen from the left the order turns round, whole blocks at a time for stacks.
  thing* parent = makeThing(ge, GROUP, nullptr);
  GroupData* pg = geMembers(parent);
  pg->count = 6;
  pg->members = static_cast<thing**>(gloc(ge, sizeof(thing*) * 6));
  std::vector<thing*> made;
  for (int i = 0; i < 6; i++) made.push_back(pg->members[i] = makeThing(ge, LINE, nullptr));
  reorder_for_3D(ge, &c, parent, 0);
  EXPECT_EQ(pg->members[0], made[0]) << "a flat chart keeps its order";
  c.threeD = 1, c.rotation = 30;
  reorder_stack_for_3D(ge, &c, parent, 3, 2);
  EXPECT_EQ(std::vector<thing*>(pg->members, pg->members + 6),
            (std::vector<thing*>{made[4], made[5], made[2], made[3], made[0], made[1]}));
  reorder_for_3D(ge, &c, parent, 0);
  EXPECT_EQ(pg->members[0], made[1]);
  c.threeD = 0;
  disposeThing(ge, parent, 1);
  // Shaded faces: 375 in place of the shade while the host's colour state is 1.
  thing* face = makeThing(ge, POLYLINE, nullptr);
  ch_set_3d_shades(ge, face, 500, 7, 0);
  EXPECT_EQ(face->attr.w[TA_FILL_PAT], 500);
  EXPECT_EQ(face->attr.w[TA_FILL_FG], 7);
  UPSetByName("kvColorState", "1");
  ch_set_3d_shades(ge, face, 500, 7, 0);
  UPSetByName("kvColorState", nullptr);
  EXPECT_EQ(face->attr.w[TA_FILL_PAT], 375);
  disposeThing(ge, face, 1);
}

TEST_F(CatVal, BarsShareTheirCategory) {
  for (int bars : {1, 2, 3}) {
    Chart& c = chart();
    for (int i = 0; i < bars; i++) addSeries(c, 2, {50, 80});
    thing* g = build(c);
    ASSERT_NE(g, nullptr);
    const ChartAxis& x = c.xAxes[0];
    const int32_t C = int32_t(x.majorSpacing * 100 / (100.0 * bars + 50));
    const int32_t slot = ch_get_coord(ge, &c, 0, 0, 0, -0.5);
    for (int s = 0; s < bars; s++) {
      const std::vector<Point> p = points(member(marks(c, g, s), 0));
      ASSERT_EQ(p.size(), 5u) << bars;
      EXPECT_EQ(p[1].x - p[0].x, C) << bars;
      // The first series at the left, after the gap of 25 hundredths of a bar.
      EXPECT_EQ(p[0].x, slot + int32_t(25 * x.majorSpacing / (100.0 * bars + 50) + s * C)) << bars << "/" << s;
      EXPECT_EQ(p[0].y, c.body[3]) << "from the minimum";
      EXPECT_EQ(p[2].y, ch_get_coord(ge, &c, 1, 0, 0, 50));
    }
  }
  // Hanging from the maximum on a category axis at the secondary side.
  Chart& c = chart();
  addSeries(c, 2, {50});
  c.xAxes[0].position = 1;
  EXPECT_EQ(points(member(marks(c, build(c), 0), 0))[0].y, c.body[1]);
}

TEST_F(CatVal, LinesStartOnTheAxisUntilABarJoins) {
  Chart& c = chart();
  addSeries(c, 0, {10, 20, 30});
  thing* g = build(c);
  const std::vector<Point> alone = points(member(marks(c, g, 0), 0));
  ASSERT_EQ(alone.size(), 3u);
  EXPECT_EQ(alone[0].x, c.body[0]);
  EXPECT_EQ(alone[0].y, ch_get_coord(ge, &c, 1, 0, 0, 10));
  EXPECT_NE(member(marks(c, g, 0), 0)->clip, nullptr) << "cut at the body";
  Chart& mixed = chart();
  addSeries(mixed, 0, {10, 20, 30});
  addSeries(mixed, 2, {5, 5, 5});
  thing* m = build(mixed);
  const int32_t middle = ch_get_coord(ge, &mixed, 0, 0, 0, 0);
  EXPECT_EQ(points(member(marks(mixed, m, 0), 0))[0].x, middle);
  EXPECT_GT(middle, mixed.body[0]);
}

TEST_F(CatVal, GapsBreakSpansJoinSubstitutesDropToZero) {
  Chart& c = chart();
  ChartGroup& s = addSeries(c, 0, {10, 20, 30, 40, 50, 60, 70});
  s.data[1].pointType = 3;  // gap
  s.data[2].pointType = 3;  // a second gap: one break
  s.data[4].pointType = 2;  // span
  s.data[5].pointType = 1;  // substitute
  ChartGroup& bars = addSeries(c, 2, {10, 20});
  bars.data[1].pointType = 1;
  thing* g = build(c);
  const thing* lines = marks(c, g, 0);
  ASSERT_EQ(memberCount(lines), 2);
  EXPECT_EQ(points(member(lines, 0)).size(), 1u);
  const std::vector<Point> rest = points(member(lines, 1));
  ASSERT_EQ(rest.size(), 3u) << "points 3, 5 and 6; 4 spanned";
  EXPECT_EQ(rest[1].y, ch_get_coord(ge, &c, 1, 0, 0, 0)) << "a substitute at 0";
  EXPECT_EQ(memberCount(marks(c, g, 1)), 1) << "a substitute draws no bar";
}

TEST_F(CatVal, LeagueBarShapesByLength) {
  Chart& c = chart();
  struct Case {
    int32_t base, value;
    int bodyPoints, capPoints;
  } cases[] = {
      {3000, 2000, 7, 5},  // longer than its width: a chevron and a diamond
      {3000, 2920, 0, 6},  // between half and whole width: a cut diamond
      {3000, 2970, 0, 4},  // shorter than half: a triangle
      {2000, 3000, 7, 5},  // pointing down
  };
  for (const Case& k : cases) {
    thing* bar = create_bg_lbar(ge, &c, 1000, k.base, 1100, k.value, 100, ge->curAttr, 0);
    ASSERT_EQ(memberCount(bar), 2);
    EXPECT_EQ(points(member(bar, 0)).size(), size_t(k.bodyPoints)) << k.value;
    const std::vector<Point> cap = points(member(bar, 1));
    ASSERT_EQ(cap.size(), size_t(k.capPoints)) << k.value;
    EXPECT_EQ(cap[0].x, 1050);
    EXPECT_EQ(cap[0].y, k.value) << "the tip at the value";
    disposeThing(ge, bar, 1);
  }
}

TEST_F(CatVal, CustomBarsStretchOrTileTheirPicture) {
  // A picture of one box 100 by 200 mils, named "tile".
  thing* picture = makeThing(ge, GROUP, nullptr);
  GroupData* pg = geMembers(picture);
  pg->count = 1;
  pg->members = static_cast<thing**>(gloc(ge, sizeof(thing*)));
  pg->members[0] = create_bg_bar(ge, 0, 0, 99, 199, ge->curAttr);
  calcExtents(ge, picture);
  ge->udos = static_cast<UserObject*>(gloc(ge, sizeof(UserObject)));
  ge->udoCount = 1;
  ge->udos[0].obj = picture, ge->udos[0].nameLength = 4;
  ge->udos[0].name = static_cast<uint16_t*>(gloc(ge, 5 * sizeof(uint16_t)));
  for (int i = 0; i < 5; i++) ge->udos[0].name[i] = uint16_t("tile"[i]);
  EXPECT_EQ(extractUDOThing(ge, "tile"), picture);
  EXPECT_EQ(extractUDOThing(ge, "til"), nullptr);
  // 3.5 tile lengths: two full tiles and a last one of 1.5.
  thing* stack = create_bg_cbar(ge, 1000, 3000, 1099, 2301, "tile", 1, 0);
  ASSERT_EQ(memberCount(stack), 3);
  const int32_t bottoms[3] = {3000, 2800, 2600};
  for (int k = 0; k < 3; k++) {
    const Extent& e = member(stack, k)->extent;
    EXPECT_EQ(e.bottom, bottoms[k]) << k;
    EXPECT_EQ(e.left, 1000) << k;
    EXPECT_NEAR(e.bottom - e.top, k < 2 ? 200 : 300, 2) << k;
  }
  EXPECT_TRUE(stack->flags[1] & F1_TOP_ATTR) << "keeps its own attributes";
  disposeThing(ge, stack, 1);
  // One picture stretched over the bar, and hanging from the base when it runs down.
  thing* one = create_bg_cbar(ge, 1000, 3000, 1099, 2301, "tile", 0, 0);
  EXPECT_EQ(one->extent.bottom, 3000);
  EXPECT_EQ(one->extent.top, 3000 - int32_t(199 * 700 / 200.0)) << "scaled from 200 mils (its extents and one) to 700";
  disposeThing(ge, one, 1);
  thing* down = create_bg_cbar(ge, 1000, 2000, 1099, 2499, "tile", 0, 0);
  EXPECT_EQ(down->extent.top, 2000);
  EXPECT_EQ(down->extent.bottom, 2000 + int32_t(199 * 500 / 200.0));
  disposeThing(ge, down, 1);
  // The legend shows the picture in a square of its sample size.
  Chart& c = chart();
  ChartGroup& custom = addSeries(c, 4, {10});
  custom.pictureName = text("tile");
  thing* sample = createLegSample(ge, &c, 0, 120);
  ASSERT_EQ(memberCount(sample), 1);
  EXPECT_EQ(sample->extent.left, 0);
  EXPECT_EQ(sample->extent.top, 0);
  EXPECT_NEAR(sample->extent.bottom, 120, 1);
  disposeThing(ge, sample, 1);
  // No such picture: a plain bar in the document's current attributes.
  thing* plain = create_bg_cbar(ge, 1000, 3000, 1099, 2301, "none", 0, 0);
  EXPECT_EQ(plain->kind, RECTANGLE);
  disposeThing(ge, plain, 1);
}

TEST_F(CatVal, StacksGrowAwayFromZeroOnBothSides) {
  Chart& c = chart(-100, 100);
  addSeries(c, 10, {40});
  addSeries(c, 10, {-30});
  addSeries(c, 10, {500});  // beyond the body: cut at its edge
  thing* g = build(c);
  const int32_t zero = ch_get_coord(ge, &c, 1, 0, 0, 0.0);
  const std::vector<Point> last = points(member(marks(c, g, 2), 0));
  const std::vector<Point> neg = points(member(marks(c, g, 1), 0));
  const std::vector<Point> first = points(member(marks(c, g, 0), 0));
  ASSERT_TRUE(!last.empty() && !neg.empty() && !first.empty());
  EXPECT_EQ(last[0].y, zero) << "the last series next to the zero line";
  EXPECT_EQ(last[2].y, c.body[1]);
  EXPECT_EQ(neg[0].y, zero) << "a negative value from zero the other way";
  EXPECT_EQ(neg[2].y, ch_get_coord(ge, &c, 1, 0, 0, -30.0));
  EXPECT_EQ(first[0].y, c.body[1]) << "beyond the cut segment";
}

TEST_F(CatVal, PercentageStacksShareTheirTotal) {
  Chart& c = chart(0, 100);
  for (double v : {1.0, 1.0, 2.0}) addSeries(c, 18, {v}).data[0].stackTotal = 4;
  thing* g = build(c);
  const double unit = double(c.body[3] - c.body[1] + 1) / 100;
  const double shares[] = {25, 25, 50};
  for (int s = 0; s < 3; s++) {
    const std::vector<Point> p = points(member(marks(c, g, s), 0));
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(std::abs(p[2].y - p[0].y), shares[s] * unit, 2) << s;
  }
}

TEST_F(CatVal, BubblesNeedASize) {
  Chart& c = chart();
  ChartGroup& b = addSeries(c, 5, {40, 60});
  b.data[0].yCount = 2, b.data[0].y[1] = 10;  // the second point has one value only
  thing* g = build(c);
  const thing* m = marks(c, g, 0);
  ASSERT_EQ(memberCount(m), 1);
  EXPECT_EQ(member(m, 0)->kind, ELLIPSE);
  EXPECT_TRUE(m->flags[3] & F3_ISA_DATGRP);
}

TEST_F(CatVal, BarLabelsStandOverTheirBars) {
  Chart& c = chart();
  ChartGroup& s = addSeries(c, 2, {50});
  s.dataLabelKind = 1, s.dataLabelPos = 1;
  thing* g = build(c);
  const thing* bar = member(marks(c, g, 0), 0);
  const thing* label = member(slot(c, g, kSeriesLabels, 0), 0);
  ASSERT_TRUE(bar && label);
  EXPECT_EQ(boxText(label), "50");
  const int32_t h = label->extent.bottom - label->extent.top;
  EXPECT_EQ(label->extent.bottom, bar->extent.top - h) << "one box height above the bar's end";
  EXPECT_NEAR((label->extent.left + label->extent.right) / 2, (bar->extent.left + bar->extent.right) / 2, 1);
}

}  // namespace
