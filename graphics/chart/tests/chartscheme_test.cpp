// A colour scheme applied to a placeholder's chart: the record's parts take their
// roles, the series the scheme's distinct colours by type, and the built things
// follow by what they are and by the colours they link to the scheme.
#include <gtest/gtest.h>

#include <cstring>

#include "chart.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"

namespace {

// Scheme word w holds colour w + 2: the roles 1, 6, 2, 7, 3, 8 and 10 are 4, 5, 6,
// 7, 8, 9 and 25 and accent k is 9 + k.
constexpr int kText = 4, kTextBack = 5, kLine = 6, kLineBack = 7, kFill = 8, kFillBack = 9, kShadow = 25;
int accent(int k) { return 9 + k; }

// The expectations below fill this by position, so the order of the fields matters.
struct Five {
  int fillFg, fillBg, lineFg, lineBg, shadow;
};
// Uses EXPECT rather than ASSERT, so one run reports each wrong colour of a part, labelled with
// `what`.
void expectColours(const ThingAttr& a, Five f, const char* what) {
  EXPECT_EQ(a.w[TA_FILL_FG], f.fillFg) << what;
  EXPECT_EQ(a.w[TA_FILL_BG], f.fillBg) << what;
  EXPECT_EQ(a.w[TA_LINE_FG], f.lineFg) << what;
  EXPECT_EQ(a.w[TA_LINE_BG], f.lineBg) << what;
  EXPECT_EQ(a.w[TA_SHADOW_COLOR], f.shadow) << what;
}

// Builds a chart record and a sparse set of drawn things by hand, applies the scheme through a
// placeholder, and compares record and things separately, since the two follow different rules.
TEST(ChartScheme, PlaceholderChartTakesTheSchemesRoles) {
  GE* ge = grMainInit(73, 0, 1);
  initGE(ge, 1);
  ColorScheme scheme{};
  // Each word gets its own colour, from 2 to 25, so a result names the role it came from and
  // cannot be mistaken for the 0 of a cleared record or the 1 of an untouched thing.
  for (int w = 0; w < 24; w++) scheme.colors[w] = w + 2;
  scheme.extraFg = 26, scheme.extraBg = 27;

  // The chart list is allocated from ge, unlike the axes and groups below, which live on the stack
  // and must be detached before ge is freed.
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  ge->chartCount = 1;
  Chart& c = ge->charts[0];
  std::memset(static_cast<void*>(&c), 0, sizeof c);
  c.kind = 1;
  ChartAxis axes[3]{};
  c.xAxes = &axes[0], c.yAxes = &axes[1], c.zAxes = &axes[2];
  c.xAxisCount = c.yAxisCount = c.zAxisCount = 1;
  ChartGroup groups[3]{};
  const unsigned types[3] = {0, 6, 2};
  for (int i = 0; i < 3; i++) groups[i].seriesType = types[i];
  c.groups = groups, c.groupCount = 3;

  // All five colours start at 1, so any colour the scheme changes stands out; `links` marks which
  // of them are tied to the scheme.
  auto make = [&](int kind, uint8_t links) {
    thing* t = makeThing(ge, kind, nullptr);
    t->attr.w[TA_FILL_FG] = t->attr.w[TA_FILL_BG] = t->attr.w[TA_LINE_FG] = t->attr.w[TA_LINE_BG] = 1;
    t->attr.w[TA_SHADOW_COLOR] = 1;
    t->attr.spare = links;
    return t;
  };
  constexpr uint8_t kAll = kSchemeLinkFillFg | kSchemeLinkFillBg | kSchemeLinkLineFg | kSchemeLinkLineBg |
                           kSchemeLinkShadow;
  // The content is first filled with empty slots so that things can be placed by position. The
  // member array is fetched after the last add, and nothing is added to content afterwards.
  thing* content = makeThing(ge, GROUP, nullptr);
  for (int i = 0; i < ch_new_size(ge, &c); i++) tAddToGroup(ge, content, nullptr, -1);
  thing** slots = geMembers(content)->members;
  // Neither the series nor its bar links any colour; the series mark alone must bring them under
  // the scheme.
  thing* series = slots[ch_new_datagrp_pos(ge, &c, 0)] = make(GROUP, 0);
  series->flags[3] |= F3_ISA_DATGRP;
  thing* bar = make(RECTANGLE, 0);
  tAddToGroup(ge, series, bar, -1);
  thing* back = slots[0] = make(RECTANGLE, kSchemeLinkFillFg);
  thing* title = slots[ch_new_title_pos(ge, &c)] = make(TEXT, kAll);
  title->flags[2] |= F2_ISA_TITLE;
  // Only the two fill colours are linked, so the legend's own line colour has to stay at 1.
  thing* legend = slots[ch_new_legend_pos(ge, &c)] = make(GROUP, kSchemeLinkFillFg | kSchemeLinkFillBg);
  legend->flags[2] |= F2_ISA_LEGEND;
  for (int k = 0; k < 5; k++) tAddToGroup(ge, legend, make(k == 1 ? TEXT : RECTANGLE, kAll), -1);

  thing* placeholder = makeThing(ge, TEMPLATE, nullptr);
  gePlaceholder(placeholder)->placeholderKind = 4;
  gePlaceholder(placeholder)->part = content;
  // References count from 1: with a single chart, 1 means charts[0] and 2 is out of range. The
  // background would turn to 8 if the scheme were applied here.
  placeholder->chartRef = 2;  // beyond the list: nothing changes
  chartApplyColorScheme(ge, placeholder, &scheme);
  EXPECT_EQ(back->attr.w[TA_FILL_FG], 1);
  placeholder->chartRef = 1;
  chartApplyColorScheme(ge, placeholder, &scheme);

  expectColours(c.defaultAttr, {kFill, kFillBack, kLine, kLineBack, kShadow}, "default");
  expectColours(c.majorVertGridAttr, {kFill, kFillBack, kLine, kLineBack, kShadow}, "grid");
  expectColours(c.titleAttr, {kText, kTextBack, kText, kText, kShadow}, "title record");
  expectColours(axes[1].tickLabelAttr, {kText, kTextBack, kText, kText, kShadow}, "tick labels");
  expectColours(c.legend.boxAttr, {kFill, kFillBack, kLine, kLineBack, kShadow}, "legend box");
  // The accent follows the series' position, giving 10, 11 and 12, and the type decides where it
  // goes: fill and line for the first, back fill and line for the second, front fill alone for the
  // third.
  expectColours(groups[0].dataAttr, {accent(1), kFillBack, accent(1), kLineBack, kShadow}, "line");
  expectColours(groups[1].dataAttr, {kFill, accent(2), accent(2), kLineBack, kShadow}, "high-low");
  expectColours(groups[2].dataAttr, {accent(3), kFillBack, kLine, kLineBack, kShadow}, "bar");
  expectColours(groups[2].dataLabelAttr, {kText, kTextBack, kLine, kLineBack, kShadow}, "data labels");
  // The built series and its members take the series' fill colour.
  expectColours(series->attr, {accent(1), kFillBack, kLine, kLineBack, kShadow}, "series thing");
  // The record of this series has the accent as its line colour too, yet the drawn things are
  // expected to take the plain line role.
  expectColours(bar->attr, {accent(1), kFillBack, kLine, kLineBack, kShadow}, "series member");
  // Unmarked things follow only the colours they link.
  expectColours(back->attr, {kFill, 1, 1, 1, 1}, "background");
  // The title's record uses the text colour for its lines, but the drawn title takes the line
  // roles.
  expectColours(title->attr, {kText, kTextBack, kLine, kLineBack, kShadow}, "title thing");
  const GroupData* entries = geMembers(legend);
  expectColours(entries->members[0]->attr, {kFill, kFillBack, kLine, kLineBack, kShadow}, "legend box thing");
  expectColours(entries->members[1]->attr, {kText, kTextBack, kLine, kLineBack, kShadow}, "legend title thing");
  // These are the same five colours as in the record of the second series, so the sample matches
  // what it stands for.
  expectColours(entries->members[4]->attr, {kFill, accent(2), accent(2), kLineBack, kShadow}, "sample of series 1");
  EXPECT_EQ(legend->attr.w[TA_FILL_FG], kFill);
  EXPECT_EQ(legend->attr.w[TA_LINE_FG], 1) << "not linked";

  disposeThing(ge, placeholder, 1);  // with its content
  // Detaches the stack arrays so that freeing the graphic does not reach them; the axes are then
  // released one by one while ge still exists.
  c.xAxes = c.yAxes = c.zAxes = nullptr;
  c.groups = nullptr, c.groupCount = 0;
  for (ChartAxis& a : axes) geFreeChartAxis(ge, &c, &a);
  grFreeGraphic(ge);
  // Zero blocks left for task 73 shows that the cleanup above released everything allocated under
  // it.
  EXPECT_EQ(KvTaskBlockCount(73), 0u);
}

}  // namespace
