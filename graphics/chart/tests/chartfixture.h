// A graphics document with the test font layer for building charts, charts of its
// list with their defaults, and readers of what a build made.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "chart.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

class ChartDoc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  void SetUp() override {
    ge = grMainInit(72, 0, 1);
    initGE(ge, 1);
  }
  void TearDown() override {
    for (KelData v : ownedValues) KvFreeData(v);
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(72), 0u);
  }
  // A chart of the list with its defaults over a frame of that size at (1000, 1000).
  Chart& addChart(int32_t width, int32_t height) {
    ge->charts = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
    Chart& c = ge->charts[ge->chartCount++];
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    const int32_t frame[4] = {1000, 1000, 1000 + width - 1, 1000 + height - 1};
    std::memcpy(c.frame, frame, sizeof frame);
    c.defaultAttr = ge->curAttr;
    setChartDefaults(ge, &c);
    return c;
  }
  char* text(const char* s) {
    char* t = static_cast<char*>(gloc(ge, std::strlen(s) + 1));
    std::strcpy(t, s);
    return t;
  }
  // A series of the chart with first y values (and first x values when given), in the
  // document's memory like every series.
  ChartGroup& addSeries(Chart& c, int type, std::initializer_list<double> ys, std::initializer_list<double> xs = {}) {
    c.groups = static_cast<ChartGroup*>(regloc(ge, c.groups, sizeof(ChartGroup) * size_t(c.groupCount + 1)));
    ChartGroup& g = c.groups[c.groupCount++];
    std::memset(static_cast<void*>(&g), 0, sizeof g);
    g.seriesType = unsigned(type);
    g.dataAttr = c.defaultAttr;
    g.dataCount = int32_t(ys.size());
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum) * ys.size()));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum) * ys.size());
    int i = 0;
    for (double y : ys) g.data[i].yCount = 1, g.data[i++].y[0] = y;
    i = 0;
    for (double x : xs) g.data[i].xCount = 1, g.data[i++].x[0] = x;
    std::snprintf(g.name, sizeof g.name, "Series %d", c.groupCount);
    return g;
  }
  // Category labels of an axis (copies in the document's memory).
  void setLabels(ChartAxis& a, std::initializer_list<const char*> texts) {
    a.labelCount = int32_t(texts.size());
    a.labels = static_cast<char**>(gloc(ge, sizeof(char*) * texts.size()));
    int i = 0;
    for (const char* t : texts) a.labels[i++] = t ? text(t) : nullptr;
  }
  // Builds the last chart of the list and keeps its group thing off the page.
  thing* build(Chart& c) {
    c.sheet = nullptr;
    EXPECT_EQ(createChart(ge, &c, ge->chartCount - 1, nullptr, nullptr), 0);
    GroupData* list = geMembers(ge->paintList);
    thing* t = list && list->count ? list->members[list->count - 1] : nullptr;
    return t;
  }
  thing* slot(Chart& c, thing* group, int code, int index = 0) {
    const GroupData* g = geMembers(group);
    const int at = ch_new_pos(ge, &c, code, index);
    return g && at < g->count ? g->members[at] : nullptr;
  }
  // A macro value the test owns, freed when it ends.
  KelData keep(KelData v) {
    ownedValues.push_back(v);
    return v;
  }
  GE* ge = nullptr;
  std::vector<KelData> ownedValues;
};

// Page points compared and shown whole.
inline bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

// A category-value chart of the list with a fixed value range.
inline Chart& fixedCatVal(Chart& c, double min, double max) {
  c.kind = 1;
  c.legend.hidden = 1;
  ChartAxis& y = c.yAxes[0];
  y.autoMin = y.autoMax = 0, y.min = min, y.max = max;
  return c;
}
// A high-low point: its y values and their count.
inline void setHighLow(ChartDatum& d, std::initializer_list<double> ys) {
  d.yCount = int32_t(ys.size());
  int i = 0;
  for (double v : ys) d.y[i++] = v;
}

// The characters of a text box's first text.
inline std::string boxText(const thing* box) {
  if (!box || box->kind != TEXTBOX) return "";
  const auto* bd = static_cast<const TextboxData*>(box->data);
  if (!bd || bd->childCount < 1 || !bd->children[0]) return "";
  const auto* td = static_cast<const TextData*>(bd->children[0]->data);
  std::string s;
  for (int i = 0; td && i < td->length; i++) s += char(td->chars[i]);
  return s;
}
inline int memberCount(const thing* t) {
  const GroupData* g = geMembers(t);
  return g ? g->count : 0;
}
inline thing* member(const thing* t, int i) {
  const GroupData* g = geMembers(t);
  return g && i >= 0 && i < g->count ? g->members[i] : nullptr;
}
