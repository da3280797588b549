// Objects of the sheets' lists found by name and id, new names, the kind and property
// keywords, the attribute letters, and chart series texts read and written back.
#include <gtest/gtest.h>

#include <string>

#include "charts.h"
#include "funcs.h"
#include "objlist.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "ssobj.h"

namespace {

// Each test builds its own Doc, so objects and names from one test cannot affect another. The
// constructor loads the vocabulary that the keyword tests look words up in, then calls mkplate
// with 3, the highest sheet index the tests put objects on.
struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  Doc() {
    ssLoadVocabulary(ctx);
    mkplate(ctx, 3);
  }
};

TEST(ObjList, LookupsSearchTheSheetsInOrder) {
  Doc d;
  // The object on sheet 3 is made before its namesake on sheet 1, so a search in creation order
  // would return the wrong one.
  SSObj* later = SSCreateObj(d.ctx, "Pic", SSOBJ_GRAPHICS, nullptr, 0, 3);
  SSObj* first = SSCreateObj(d.ctx, "Pic", SSOBJ_DEDIR, nullptr, 0, 1);
  SSObj* other = SSCreateObj(d.ctx, "Sales", SSOBJ_CHART, nullptr, 0, 3);
  ASSERT_TRUE(later && first && other);
  EXPECT_EQ(GetNamedObj(d.ctx, "Pic"), first);   // the lower sheet wins
  EXPECT_EQ(GetNamedObj(d.ctx, "Sales"), other);
  EXPECT_EQ(GetNamedObj(d.ctx, "sales"), nullptr);   // case matters
  EXPECT_EQ(ssGetNumObjs(d.ctx, 3), 2);
  EXPECT_EQ(ssGetObjList(d.ctx, 3)[1], other);
  EXPECT_EQ(ssGetNumObjs(d.ctx, 200), 0);
  EXPECT_EQ(ssGetObjList(d.ctx, 200), nullptr);
  EXPECT_TRUE(other->flags[0] & OBJ_F1_RELAYOUT);
  EXPECT_TRUE(other->flags[3] & OBJ_F4_REDRAW);
  // With the same uid on both objects, only the application type argument can decide which one is
  // returned.
  later->uid = 77;
  first->uid = 77;
  EXPECT_EQ(GetObjFromUID(d.ctx, 77, 2), later);   // Graphics is application type 2
  EXPECT_EQ(GetObjFromUID(d.ctx, 77, 1), first);
  EXPECT_EQ(GetObjFromUID(d.ctx, 78, 2), nullptr);
}

TEST(ObjList, NewNamesTakeTheFirstFreeNumber) {
  Doc d;
  // The taken names are on sheets 0 and 2, so a number is free only if no sheet uses it: 1 and 2
  // are taken, which gives Chart3.
  SSCreateObj(d.ctx, "Chart1", SSOBJ_CHART, nullptr, 0, 0);
  SSCreateObj(d.ctx, "Chart2", SSOBJ_CHART, nullptr, 0, 2);
  char name[SSOBJ_NAME_MAX + 1];
  ASSERT_EQ(ssGenNewObjName(d.ctx, "Chart", name), 1);
  EXPECT_STREQ(name, "Chart3");
  ASSERT_EQ(SSGenObjName(d.ctx, SSOBJ_GRAPHICS, name), 1);
  EXPECT_STREQ(name, "Graphics");   // the base name while it is free
}

TEST(ObjList, KindAndPropertyKeywords) {
  Doc d;
  EXPECT_EQ(getObjTypeFromToken(d.ctx, "Chart"), SSOBJ_CHART);
  EXPECT_EQ(getObjTypeFromToken(d.ctx, "Builder"), SSOBJ_BUILDER);
  EXPECT_EQ(getObjTypeFromToken(d.ctx, "Movie"), SSOBJ_GRAPHICS);
  EXPECT_STREQ(getObjTokenStrFromType(d.ctx, SSOBJ_BUILDER2), "Builder");
  EXPECT_STREQ(getObjTokenStrFromType(d.ctx, 4096), "Graphics");
  EXPECT_STREQ(getObjTokenStrFromType(d.ctx, SSOBJ_HTML), "HTML");
  EXPECT_STREQ(getObjPropTokenFromType(d.ctx, 0), "Move and don't resize with cells");
  EXPECT_STREQ(getObjPropTokenFromType(d.ctx, 2), "Don't move or resize with cells");
  EXPECT_EQ(getObjPropertyFromToken(d.ctx, "Don't move or resize with cells"), 2);
  EXPECT_EQ(getObjPropertyFromToken(d.ctx, "other"), 1);
  // The two arrays pair up by index, for example kind 64 with application type 1. The last four
  // kinds all share type 2. The loop bound of 11 must follow the array lengths.
  const int kinds[] = {4, 8, 32, 64, 128, 256, 512, 1, 2, 16, 1024};
  const int apps[] = {6, 5, 3, 1, 7, 9, 11, 2, 2, 2, 2};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(ssAppTypeFromObjType(kinds[i]), apps[i]) << kinds[i];
}

TEST(ObjList, AttributeLettersAndProperties) {
  Doc d;
  SSObj* o = SSCreateObj(d.ctx, "B", SSOBJ_BUTTON, nullptr, 0, 0);
  // Creation already sets bits in this byte, such as OBJ_F1_RELAYOUT, which would break the exact
  // comparison below.
  o->flags[0] = 0;
  setObjAttrs(d.ctx, o, "AHLMPRxz");
  EXPECT_EQ(o->flags[0], OBJ_F1_BIT6 | OBJ_F1_HIDDEN | OBJ_F1_LOCKED | (3 << OBJ_F1_PROP_SHIFT));
  EXPECT_EQ(o->flags[1], OBJ_F2_PRINT);
  // As the reader does after the letters: property 1, the other flags kept.
  SSSetProperties(d.ctx, o, 1, 0, 0, 0, 0, 0);
  // The property field must be cleared before the new value is stored: OR-ing 1 into the 3 left by
  // the letters would still give 3.
  EXPECT_EQ(o->flags[0], OBJ_F1_BIT6 | OBJ_F1_HIDDEN | OBJ_F1_LOCKED | (1 << OBJ_F1_PROP_SHIFT));
  SSSetProperties(d.ctx, o, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ((o->flags[0] & OBJ_F1_PROP_MASK) >> OBJ_F1_PROP_SHIFT, 3);
}

struct SeriesCase {
  const char* text;
  int entries;          // -1: no list
  int invalidAt;        // index of the invalid entry, -1 when none
  const char* written;  // the list written back
};

TEST(ObjList, SeriesTextsReadAndWriteBack) {
  Doc d;
  // Written texts gain the sheet letter, and empty items between commas disappear. One unreadable
  // item rejects the whole text, while ERR#REF is kept as an invalid entry.
  const SeriesCase cases[] = {
      {"A1..A3, B1..B3 ,ERR#REF,C1", 4, 2, "A:A1..A:A3,A:B1..A:B3,ERR#REF,A:C1"},
      {"A1..A3,,B1..B3", 2, -1, "A:A1..A:A3,A:B1..A:B3"},
      {",D:B2,", 1, -1, "D:B2"},
      {"", -1, -1, ""},
      {" , ,", -1, -1, ""},
      {"A1,nonsense!,B1", -1, -1, ""},
  };
  for (const SeriesCase& c : cases) {
    SeriesRangeList* list = ssSeriesFromRngStr(d.ctx, c.text);
    if (c.entries < 0) {
      EXPECT_EQ(list, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(list, nullptr) << c.text;
    EXPECT_EQ(list->count, c.entries) << c.text;
    // An invalidAt of -1 matches no index, so every entry must then be valid.
    for (int i = 0; i < list->count; ++i)
      EXPECT_EQ((list->entries[i].flags & SERIES_INVALID) != 0, i == c.invalidAt) << c.text << " " << i;
    char* back = ssSeriesRngStr(d.ctx, list);
    EXPECT_STREQ(back, c.written) << c.text;
    TaskFree(d.ctx->om.heap, back);
    ssFreeSeries(list);
  }
}

TEST(ObjList, LeftOutEntriesAndTheLengthLimit) {
  Doc d;
  SeriesRangeList* list = ssSeriesFromRngStr(d.ctx, "A1,B1,C1");
  ASSERT_NE(list, nullptr);
  // The flag hides an entry from the written text without changing count. The results fit a comma
  // after each kept entry that is not last by index, so hiding entry 2 leaves a trailing comma and
  // hiding entry 1 does not.
  list->entries[2].flags |= SERIES_LEFT_OUT;
  char* text = ssSeriesRngStr(d.ctx, list);
  EXPECT_STREQ(text, "A:A1,A:B1,");   // a left-out last entry leaves its comma
  TaskFree(d.ctx->om.heap, text);
  list->entries[2].flags = 0;
  list->entries[1].flags |= SERIES_LEFT_OUT;
  text = ssSeriesRngStr(d.ctx, list);
  EXPECT_STREQ(text, "A:A1,A:C1");
  TaskFree(d.ctx->om.heap, text);
  ssFreeSeries(list);
  std::string longText;
  // Each entry is written as A:A1..A:ZZ32767, 15 characters plus a comma, so 500 of them need
  // 7,999.
  for (int i = 0; i < 500; ++i) longText += "A1..ZZ32767,";
  list = ssSeriesFromRngStr(d.ctx, longText.c_str());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ssSeriesRngStr(d.ctx, list), nullptr);   // past 4,103 characters
  ssFreeSeries(list);
  // A null list gives an allocated empty string that must be freed, unlike the null returned for a
  // text that is too long.
  char* empty = ssSeriesRngStr(d.ctx, nullptr);
  EXPECT_STREQ(empty, "");
  TaskFree(d.ctx->om.heap, empty);
}

TEST(ObjList, ChartSeriesOfANamedChart) {
  Doc d;
  const uint32_t id = SSInitBG(d.ctx, "Sales", "bar");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(SSGetChartId(d.ctx, "Sales"), id);
  EXPECT_EQ(SSGetChartId(d.ctx, "Other"), 0u);
  // A chart without series and an unknown name both give KelData(0), so a caller cannot tell them
  // apart from this result.
  EXPECT_EQ(ssChartGetSeries(d.ctx, "Sales"), KelData(0));   // no series yet
  SSChart* chart = ChartPtr(d.ctx, id);
  SeriesRangeList* a = ssSeriesFromRngStr(d.ctx, "A1..A4");
  SeriesRangeList* b = ssSeriesFromRngStr(d.ctx, "B1,ERR#REF");
  ChartRangeList series[2] = {*a, *b};
  // The chart only borrows this local array. It is detached again below because the array goes out
  // of scope before the document is destroyed.
  chart->series = series;
  chart->seriesCount = 2;
  KelData texts = ssChartGetSeries(d.ctx, "Sales");
  ASSERT_EQ(KvArraySize(texts), 2);
  EXPECT_STREQ(KvStrPtrFromArray(texts, 0), "A:A1..A:A4");
  EXPECT_STREQ(KvStrPtrFromArray(texts, 1), "A:B1,ERR#REF");
  KvFreeData(texts);
  chart->series = nullptr;
  chart->seriesCount = 0;
  ssFreeSeries(a);
  ssFreeSeries(b);
  EXPECT_EQ(ssChartGetSeries(d.ctx, "Nope"), KelData(0));
}

}  // namespace
