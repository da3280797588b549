// Colour maps and colour schemes: the default palette of a new document, unique
// names, matching and adding colours (with the undo step it records), deleting maps,
// the HSV conversions and washed-out colours; scheme slots, the distinct colours of a
// scheme in their fixed orders, chart colours, and schemes applied to charts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chartdoc.h"
#include "cmaps.h"
#include "gedoc.h"
#include "ofruntime.h"

namespace {

struct Doc {
  GE ge{};
  Doc() { colormapInit(&ge); }
  ~Doc() {
    setUndo(&ge, 0, 0);  // releases the undo copies
    for (int i = 0; i < ge.cmapCount; i++) freeCmap(&ge, &ge.cmaps[i]);
    gfree(&ge, ge.cmaps);
  }
  cmap* map0() { return &ge.cmaps[0]; }
};

struct PaletteRow {
  int entry;
  const char* name;
  int c, m, y, k;
};

}  // namespace

TEST(ColourMaps, DefaultPalette) {
  Doc d;
  ASSERT_EQ(d.ge.cmapCount, 1);
  ASSERT_EQ(d.map0()->count, kDefaultPaletteSize);
  const PaletteRow rows[] = {
      {0, "Transparent", 0, 0, 0, 0},     {1, "Black", 0, 0, 0, 255},       {2, "White", 0, 0, 0, 0},
      {3, "Grey 95", 0, 0, 0, 13},        {6, "Grey 50", 0, 0, 0, 128},     {7, "Red", 0, 255, 255, 0},
      {11, "Red 50", 128, 255, 255, 0},   {13, "Green 95", 255, 13, 255, 0}, {19, "Blue 87", 255, 255, 33, 0},
      {25, "Yellow 75", 0, 0, 255, 64},   {30, "Magenta 75", 0, 255, 0, 64}, {36, "Cyan 50", 255, 0, 0, 128},
      {37, "Tan", 0, 57, 131, 0},         {38, "Clay", 0, 74, 74, 57},      {39, "Brown", 30, 100, 220, 30},
      {40, "Dark Brown", 60, 135, 190, 65}, {41, "Olive", 90, 65, 190, 65}, {42, "Light Orange", 0, 33, 255, 0},
      {43, "Orange", 0, 90, 255, 0},      {44, "Dark Orange", 0, 132, 255, 0}, {45, "Light Purple", 31, 153, 0, 0},
      {46, "Purple", 80, 208, 0, 15},     {47, "Dark Purple", 25, 126, 0, 44},
  };
  for (const PaletteRow& r : rows) {
    const NamedColor& e = d.map0()->entries[r.entry];
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(e.name, r.name);
    EXPECT_EQ(e.cyan, r.c);
    EXPECT_EQ(e.magenta, r.m);
    EXPECT_EQ(e.yellow, r.y);
    EXPECT_EQ(e.black, r.k);
    EXPECT_EQ(e.key, r.entry == 0 ? kColorTransparent : 0u);
  }
  // Every shade adds its amount to the one channel its full colour leaves at 0.
  const int shades[4] = {13, 33, 64, 128};
  for (int base : {7, 12, 17, 22, 27, 32})
    for (int s = 0; s < 4; s++) {
      const NamedColor &full = d.map0()->entries[base], &shade = d.map0()->entries[base + 1 + s];
      const int diff = (shade.cyan - full.cyan) + (shade.magenta - full.magenta) + (shade.yellow - full.yellow) +
                       (shade.black - full.black);
      EXPECT_EQ(diff, shades[s]) << shade.name;
    }
  colormapInit(&d.ge);  // a second call leaves the map alone
  EXPECT_EQ(d.map0()->count, kDefaultPaletteSize);
}

TEST(ColourMaps, NamesAreMadeUnique) {
  Doc d;
  EXPECT_EQ(loadCmapEntry(&d.ge, d.map0(), "Red", 0, 0, 0, 255, 255, 0), 48);
  EXPECT_STREQ(d.map0()->entries[48].name, "Red+");
  EXPECT_EQ(loadCmapEntry(&d.ge, d.map0(), "Red", 0, 0, 0, 255, 255, 0), 49);
  EXPECT_STREQ(d.map0()->entries[49].name, "Red++");
  cmap small{0, nullptr};
  for (int i = 0; i < 5; i++) loadCmapEntry(&d.ge, &small, nullptr, 0, 0, 0, 0, 0, i);
  EXPECT_STREQ(small.entries[0].name, "Color 0");
  loadCmapEntry(&d.ge, &small, nullptr, 0, 0, 0, 0, 0, 9);
  EXPECT_STREQ(small.entries[5].name, "Color 5");
  EXPECT_EQ(getColormapEntryByName(&d.ge, &small, "Color 5"), 5);
  EXPECT_EQ(getColormapEntryByName(&d.ge, &small, "color 5"), -1);
  loadCmapEntry(&d.ge, &small, "Ink", 3, 0x80000007u, 1, 2, 3, 4);  // bit 0 of the flag, low 31 bits
  EXPECT_EQ(small.entries[6].key, kColorTransparent | 7u);
  freeCmap(&d.ge, &small);
  EXPECT_EQ(small.count, 0);
}

TEST(ColourMaps, MatchingAndAdding) {
  Doc d;
  int index = -1;
  // Opaque colours match on value, flag and C, M, Y, K; the name only when asked.
  EXPECT_EQ(geCheckForColorMatch(&d.ge, d.map0(), nullptr, 0, 0, 0, 255, 255, 0, &index), 1);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(geCheckForColorMatch(&d.ge, d.map0(), "White", 0, 0, 0, 0, 0, 0, &index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(geCheckForColorMatch(&d.ge, d.map0(), nullptr, 0, 5, 0, 255, 255, 0, &index), 0);
  // A transparent entry matches whatever its C, M, Y, K.
  EXPECT_EQ(geCheckForColorMatch(&d.ge, d.map0(), nullptr, 1, 0, 9, 9, 9, 9, &index), 1);
  EXPECT_EQ(index, 0);

  // Found: no entry added, no undo step.
  EXPECT_EQ(getColormapEntry(&d.ge, &d.ge, 0, nullptr, 0, 0, 0, 0, 0, 255), 1);
  EXPECT_EQ(d.ge.undoKind, 0);
  // Missing: added, with the colour-map undo step holding a copy of the map before.
  EXPECT_EQ(getColormapEntry(&d.ge, &d.ge, 0, "Mine", 0, 0, 10, 20, 30, 40), 48);
  EXPECT_EQ(d.map0()->count, 49);
  EXPECT_EQ(d.ge.undoKind, kUndoColormap);
  ASSERT_EQ(d.ge.undoCount, 1);
  EXPECT_EQ(d.ge.undoNodes[0].pos, 0);
  ASSERT_NE(d.ge.undoNodes[0].cmapCopies, nullptr);
  EXPECT_EQ(d.ge.undoNodes[0].cmapCopies[0].count, 48);
  EXPECT_EQ(getColormapEntry(&d.ge, &d.ge, 0, "Mine", 0, 0, 10, 20, 30, 40), 48);  // now found

  // Recording off: nothing recorded.
  Doc other;
  other.ge.prefFlags |= kGeUndoOff;
  EXPECT_EQ(getColormapEntry(&other.ge, &other.ge, 0, nullptr, 0, 0, 1, 2, 3, 4), 48);
  EXPECT_EQ(other.ge.undoCount, 0);

  // Temporary colours: names not compared.
  EXPECT_EQ(grGetTempColor(&d.ge, 0, 0, 0, 255, 0, 0, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(grGetTempColor(&d.ge, 1, 1, 1, 1, 0, 0, &index), 1);
  EXPECT_EQ(index, 49);
  EXPECT_STREQ(d.map0()->entries[49].name, "");
  EXPECT_EQ(grGetTempColor(&d.ge, 2, 2, 2, 2, 0, 0, &index), 1);
  EXPECT_STREQ(d.map0()->entries[50].name, "+");
}

TEST(ColourMaps, CopyCompareDeleteAndMaps) {
  Doc d;
  cmap copy{0, nullptr};
  copyCmap(&d.ge, d.map0(), &copy);
  EXPECT_EQ(foundCmap(&d.ge, d.map0(), &copy), 1);
  EXPECT_NE(copy.entries[5].name, d.map0()->entries[5].name);  // own names
  gDeleteColor(&d.ge, &copy, 1);
  EXPECT_EQ(copy.count, 47);
  EXPECT_STREQ(copy.entries[1].name, "White");
  EXPECT_EQ(foundCmap(&d.ge, d.map0(), &copy), 0);
  cmap a{0, nullptr}, b{0, nullptr};
  EXPECT_EQ(foundCmap(&d.ge, &a, &b), 1);

  EXPECT_EQ(addCmap(&d.ge, &copy), 1);  // taken over
  cmap third{0, nullptr};
  loadCmapEntry(&d.ge, &third, "Only", 0, 0, 1, 2, 3, 4);
  EXPECT_EQ(addCmap(&d.ge, &third), 2);
  ASSERT_EQ(d.ge.cmapCount, 3);
  deleteCMap(&d.ge, 0);  // map 0 stays
  deleteCMap(&d.ge, 3);  // past the count
  EXPECT_EQ(d.ge.cmapCount, 3);
  deleteCMap(&d.ge, 1);
  ASSERT_EQ(d.ge.cmapCount, 2);
  EXPECT_STREQ(d.ge.cmaps[1].entries[0].name, "Only");
  EXPECT_EQ(d.ge.cmaps[0].count, 48);
  EXPECT_EQ(readColormap(), 1);
}

TEST(ColourMaps, HsvConversionsAndWashout) {
  struct Rgb {
    int r, g, b, h, s, v;
  } const cases[] = {
      {255, 0, 0, 0, 255, 255},   {0, 255, 0, 84, 255, 255},  {0, 0, 255, 168, 255, 255},
      {255, 255, 0, 42, 255, 255}, {0, 255, 255, 126, 255, 255}, {255, 0, 255, 210, 255, 255},
      {128, 128, 128, 0, 0, 128},  {200, 100, 50, 14, 191, 200},
  };
  for (const Rgb& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    int h, s, v;
    rgb_to_hsv(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(v, c.v);
  }
  int r, g, b;
  hsv_to_rgb(0, 255, 255, &r, &g, &b);
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  hsv_to_rgb(255, 255, 255, &r, &g, &b);  // a full turn is hue 0
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);
  hsv_to_rgb(84, 255, 200, &r, &g, &b);  // just short of sector 2
  EXPECT_EQ(r, 4);
  EXPECT_EQ(g, 200);
  hsv_to_rgb(0, 0, 77, &r, &g, &b);
  EXPECT_EQ(r, 77);
  EXPECT_EQ(b, 77);

  Doc d;
  NamedColor out;
  grWashoutColor(&d.ge, 0, 1, &out);  // Black
  EXPECT_EQ(out.cyan, 32);
  EXPECT_EQ(out.magenta, 32);
  EXPECT_EQ(out.yellow, 32);
  EXPECT_EQ(out.black, 32);
  EXPECT_EQ(out.name, nullptr);
  EXPECT_EQ(out.key, 0u);
  grWashoutColor(&d.ge, 0, 2, &out);  // White stays white
  EXPECT_EQ(out.cyan + out.magenta + out.yellow + out.black, 0);
  grWashoutColor(&d.ge, 0, 6, &out);  // Grey 50: 127 grey brightened to 223
  EXPECT_EQ(out.cyan, 16);
  EXPECT_EQ(out.black, 16);
  grWashoutColor(&d.ge, 0, 7, &out);  // Red is already at full brightness
  EXPECT_EQ(out.magenta, 255);
  EXPECT_EQ(out.yellow, 255);
  EXPECT_EQ(out.black, 0);
}

TEST(ColourMaps, SavedPrintSetupIsReadFromTheProfile) {
  GePrintInfo p{};
  p.paperWidth = 8500;
  p.paperHeight = 11000;
  p.margins[0] = 500;
  UPSetByName("5300", "8.25");
  UPSetByName("5304", "9");  // not below the paper width: left as it is
  UPSetByName("5302", "0.75");
  UPSetByName("5306", "0.5");
  readPrintSetup(nullptr, &p);
  EXPECT_EQ(p.paperWidth, 8250);
  EXPECT_EQ(p.paperHeight, 11000);
  EXPECT_EQ(p.margins[0], 500);
  EXPECT_EQ(p.margins[1], 750);
  EXPECT_EQ(p.hdrFtr.pages[0].headerHeight, 500);
  EXPECT_EQ(p.hdrFtr.pages[3].headerHeight, 500);
  for (const char* k : {"5300", "5304", "5302", "5306"}) UPSetByName(k, nullptr);
}

// --- Colour schemes ---------------------------------------------------------------------

namespace {

// A scheme whose slots hold distinct colours unless a case says otherwise.
ColorScheme distinctScheme() {
  ColorScheme s{};
  for (int w = 0; w < 24; w++) s.colors[w] = 10 + w;
  s.extraFg = 40;
  s.extraBg = 41;
  return s;
}

std::vector<int> listed(const SchemeSlotList& l, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; i++)
    if (l.slots[i] >= 0) out.push_back(l.slots[i]);
  return out;
}

}  // namespace

TEST(ColourSchemes, SlotsAddressTheirWords) {
  Doc d;
  ColorScheme s = distinctScheme();
  int32_t custom[2] = {44, 45};
  s.custom = custom;
  s.colors[24] = 2;
  struct Slot {
    int slot, color, message;
  } const slots[] = {
      {0, 10, 23653}, {5, 11, 23658}, {1, 12, 23654}, {6, 13, 23659}, {2, 14, 23655}, {7, 15, 23660},
      {3, 16, 23656}, {8, 17, 23661}, {11, 18, 23664}, {25, 32, 23678}, {10, 33, 23663}, {4, 40, 23657},
      {9, 41, 23662}, {26, 44, 23626}, {27, 45, 23626}, {28, -1, 23679}, {30, -1, 23679}, {-1, -1, 23679},
  };
  for (const Slot& c : slots) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    int color, customIndex;
    EXPECT_EQ(grGetColorFromScheme(&d.ge, &s, c.slot, &color, &customIndex), c.message);
    EXPECT_EQ(color, c.color);
  }
  int color, customIndex;
  getCustomSchemeColor(&d.ge, &s, 27, &color, &customIndex);
  EXPECT_EQ(customIndex, 1);
  EXPECT_EQ(getCSchemeColor(&d.ge, &s, 26, &color), 23679);  // custom slots only through the custom look-up
}

TEST(ColourSchemes, UniqueColoursInTheirOrders) {
  Doc d;
  ColorScheme s = distinctScheme();
  s.colors[2] = s.colors[0];  // text foreground = title foreground
  SchemeSlotList l{0, nullptr};
  ASSERT_EQ(g_unique_colors_from_scheme(&d.ge, &s, &l, 0, 0), 1);
  EXPECT_EQ(l.slots[0], 0);
  EXPECT_EQ(l.slots[1], -1);
  EXPECT_EQ(l.count, 25);
  // Accents first: accent 3 (slot 13) equal to the title foreground wins over slot 0.
  s = distinctScheme();
  s.colors[8 + 2] = s.colors[0];
  ASSERT_EQ(g_unique_colors_from_scheme(&d.ge, &s, &l, 1, 0), 1);
  EXPECT_EQ(l.slots[13], 13);
  EXPECT_EQ(l.slots[0], -1);
  // The further pair left out without comparing.
  s = distinctScheme();
  int count = 0;
  EXPECT_EQ(unique_colors_from_scheme(&d.ge, &s, &l, &count, 1), 24);
  EXPECT_EQ(count, 24);
  EXPECT_EQ(l.slots[4], -1);
  EXPECT_EQ(l.slots[9], -1);
  // Custom colours come last and repeat nothing listed before them.
  int32_t custom[2] = {12, 99};
  s.custom = custom;
  s.colors[24] = 2;
  ASSERT_EQ(g_unique_colors_from_scheme(&d.ge, &s, &l, 0, 0), 1);
  const auto all = listed(l, 28);
  EXPECT_EQ(all.back(), 27);
  EXPECT_EQ(l.slots[26], -1);
  EXPECT_EQ(g_unique_colors_from_scheme(&d.ge, nullptr, &l, 0, 0), 0);
  EXPECT_EQ(l.count, 0);
  gfree(&d.ge, l.slots);
}

TEST(ColourSchemes, ChartColoursLeaveOutThePairAndTransparentEntries) {
  Doc d;
  ColorScheme s = distinctScheme();
  s.colors[8 + 4] = 0;  // accent 5 (slot 15) is the transparent entry
  s.colors[1] = 0;      // and the title background (slot 5)
  int32_t *accents, *others;
  int accentCount, otherCount;
  unique_chart_colors_from_scheme(&d.ge, &s, &accents, &accentCount, &others, &otherCount);
  std::vector<int> a(accents, accents + accentCount), o(others, others + otherCount);
  EXPECT_EQ(accentCount, 14);
  for (int slot : a) {
    EXPECT_GE(slot, 11);
    EXPECT_LE(slot, 25);
    EXPECT_NE(slot, 15);
  }
  EXPECT_EQ(o, (std::vector<int>{0, 1, 2, 3, 6, 7, 8, 10}));
  gfree(&d.ge, accents);
  gfree(&d.ge, others);
}

TEST(ColourSchemes, AppliedToAChart) {
  Doc d;
  ColorScheme s = distinctScheme();
  Chart c{};
  ChartAxis x[1]{}, y[2]{};
  for (ChartAxis* a : {&x[0], &y[0], &y[1]}) {
    a->lineAttr.w[TA_FILL_TYPE] = 5;
    a->lineAttr.w[TA_FILL_PAT] = 1000;
  }
  c.xAxes = x;
  c.xAxisCount = 1;
  c.yAxes = y;
  c.yAxisCount = 2;
  c.legend.boxAttr.w[TA_FILL_TYPE] = 1;
  kvisApplyColorScheme(&d.ge, &c, &s);
  legendApplyColorScheme(&d.ge, &c, &s);
  for (ChartAxis* a : {&x[0], &y[0], &y[1]}) {
    EXPECT_EQ(a->lineAttr.w[TA_FILL_TYPE], 0);
    EXPECT_EQ(a->lineAttr.w[TA_FILL_PAT], 0);
    EXPECT_EQ(a->lineAttr.w[TA_LINE_FG], 14);    // line foreground slot
    EXPECT_EQ(a->tickAttr.w[TA_FILL_FG], 16);    // fill foreground slot
    EXPECT_EQ(a->tickAttr.w[TA_LINE_BG], 15);
    EXPECT_EQ(a->titleAttr.w[TA_FILL_FG], 12);   // text foreground
    EXPECT_EQ(a->tickLabelAttr.w[TA_FILL_BG], 13);  // text background
    EXPECT_EQ(a->tickLabelAttr.w[TA_SHADOW_COLOR], 33);
  }
  EXPECT_EQ(c.legend.boxAttr.w[TA_FILL_TYPE], 0);
  EXPECT_EQ(c.legend.boxAttr.w[TA_FILL_BG], 17);
  EXPECT_EQ(c.legend.labelAttr.w[TA_LINE_BG], 12);
}

TEST(ChartList, DeleteFromTheList) {
  Doc d;
  d.ge.charts = static_cast<Chart*>(gloc(&d.ge, sizeof(Chart) * 3));
  std::memset(d.ge.charts, 0, sizeof(Chart) * 3);
  d.ge.chartCount = 3;
  for (int i = 0; i < 3; i++) {
    Chart& c = d.ge.charts[i];
    c.title = static_cast<char*>(gloc(&d.ge, 8));
    std::snprintf(c.title, 8, "chart %d", i);
    c.xAxes = static_cast<ChartAxis*>(gloc(&d.ge, sizeof(ChartAxis)));
    std::memset(c.xAxes, 0, sizeof(ChartAxis));
    c.xAxisCount = 1;
    c.xAxes->title = static_cast<char*>(gloc(&d.ge, 4));
  }
  grDeleteChartFromList(&d.ge, 1);
  ASSERT_EQ(d.ge.chartCount, 2);
  EXPECT_STREQ(d.ge.charts[0].title, "chart 0");
  EXPECT_STREQ(d.ge.charts[1].title, "chart 2");
  grDeleteChartFromList(&d.ge, 5);
  EXPECT_EQ(d.ge.chartCount, 2);
  grDeleteChartFromList(&d.ge, 0);
  grDeleteChartFromList(&d.ge, 0);
  EXPECT_EQ(d.ge.chartCount, 0);
  EXPECT_EQ(d.ge.charts, nullptr);
}
