// The object table, generic arrays, the sheet store, puts, shared strings, views and
// the print profile of a document made through the context start-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "cellput.h"
#include "comments.h"
#include "docpos.h"
#include "evalsheet.h"
#include "objtable.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "startup.h"
#include "zarray.h"

namespace {

uint32_t putNumber(SSX* ctx, int col, int row, int sheet, double v) {
  Coord at{row, int16_t(col), int16_t(sheet)};
  return PutCell(ctx, 2, &at, SS_KIND_NUMBER, v, 0, 0, 0);
}

TEST(ObjectTable, FreedIdsComeBackLastFreedFirst) {
  SheetDoc d;
  uint32_t a = objAlloc(d.ctx, 8, SS_TYPE_CELL), b = objAlloc(d.ctx, 8, SS_TYPE_CELL),
           c = objAlloc(d.ctx, 8, SS_TYPE_CELL);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  ASSERT_EQ(objFree(d.ctx, b), 0);
  ASSERT_EQ(objFree(d.ctx, c), 0);
  EXPECT_EQ(objAlloc(d.ctx, 8, SS_TYPE_CELL), c);
  EXPECT_EQ(objAlloc(d.ctx, 8, SS_TYPE_CELL), b);
}

TEST(ObjectTable, InvalidFreesFailWithFault3AndChangeNothing) {
  SheetDoc d;
  uint32_t freed = objAlloc(d.ctx, 8, SS_TYPE_CELL);
  objFree(d.ctx, freed);
  const uint32_t live = objNumObjs(d.ctx);
  for (uint32_t id : {0u, freed, uint32_t(d.ctx->om.nextId), 4000000000u}) {
    memErr = 0;
    EXPECT_EQ(objFree(d.ctx, id), -1) << id;
    EXPECT_EQ(memErr, OM_ERR_BAD_ID) << id;
    EXPECT_EQ(objNumObjs(d.ctx), live);
  }
  memErr = 0;
  EXPECT_EQ(objAlloc(d.ctx, 8, 0), 0u);
  EXPECT_EQ(memErr, OM_ERR_ZERO_TYPE);
  EXPECT_EQ(objAlloc(d.ctx, -1, SS_TYPE_CELL), 0u);
  EXPECT_EQ(memErr, OM_ERR_NEGATIVE_SIZE);
  // At the id limit only freed ids are handed out.
  const int32_t limit = d.ctx->om.idLimit;
  d.ctx->om.idLimit = d.ctx->om.nextId;
  EXPECT_EQ(objAlloc(d.ctx, 8, SS_TYPE_CELL), freed);
  memErr = 0;
  EXPECT_EQ(objAlloc(d.ctx, 8, SS_TYPE_CELL), 0u);
  EXPECT_EQ(memErr, OM_ERR_LIMIT);
  EXPECT_EQ(objNumObjs(d.ctx), live + 1);
  d.ctx->om.idLimit = limit;
}

TEST(ObjectTable, RemovedCellsIdIsTheNextCellsId) {
  SheetDoc d;
  uint32_t first = putNumber(d.ctx, 3, 3, 0, 1);
  Coord at{3, 3, 0};
  EXPECT_EQ(RemoveCell(d.ctx, &at), 0u);
  EXPECT_EQ(GetCell(d.ctx, 3, 3, 0), 0u);
  // The row already exists, so the new cell is the first object allocated.
  EXPECT_EQ(putNumber(d.ctx, 5, 3, 0, 2), first);
}

TEST(SheetStore, CellsOnTheFirstAndLastSheetReadBack) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  uint32_t a = putNumber(ctx, 0, 0, 0, 1.5);
  uint32_t z = putNumber(ctx, SS_LAST_COL, SS_LAST_ROW, SS_LAST_SHEET, -2.25);
  Coord t{7, 4, SS_LAST_SHEET};
  uint32_t text = PutCell(ctx, 2, &t, SS_KIND_TEXT, 0, mkshared(ctx, "last sheet"), 0, 0);
  ASSERT_NE(a, 0u);
  ASSERT_NE(z, 0u);
  ASSERT_NE(text, 0u);
  EXPECT_EQ(GetCell(ctx, 0, 0, 0), a);
  EXPECT_EQ(GetCell(ctx, SS_LAST_COL, SS_LAST_ROW, SS_LAST_SHEET), z);
  EXPECT_EQ(CellPtr(ctx, a)->value, 1.5);
  EXPECT_EQ(CellPtr(ctx, z)->value, -2.25);
  EXPECT_STREQ(StrText(ctx, CellPtr(ctx, text)->content), "last sheet");
  EXPECT_EQ(ObjType(ctx, z), SS_KIND_NUMBER);
  EXPECT_EQ(CellPtr(ctx, z)->col(), SS_LAST_COL);
  EXPECT_EQ(CellPtr(ctx, z)->sheet(), SS_LAST_SHEET);
  // The extent grew to the last cell; every sheet below the last one exists with its
  // view.
  EXPECT_EQ(ctx->doc->maxRow, SS_LAST_ROW);
  EXPECT_EQ(ctx->doc->maxCol, SS_LAST_COL);
  EXPECT_EQ(ctx->doc->maxSheet, SS_LAST_SHEET);
  EXPECT_EQ(ctx->doc->nPlates, SS_LAST_SHEET + 1);
  EXPECT_EQ(ctx->doc->plates[SS_LAST_SHEET].nCells, 2);
  EXPECT_GE(GetView(ctx, "", 128), 0);
  EXPECT_EQ(GetView(ctx, "", 256), -1);
  // Beyond a row's last column and a sheet's last row there is nothing.
  EXPECT_EQ(GetCell(ctx, 1, 0, 0), 0u);
  EXPECT_EQ(GetCell(ctx, 0, 1, 0), 0u);
  EXPECT_EQ(GetCell(ctx, 0, 0, 1), 0u);
}

TEST(SheetStore, PutsOutsideTheLimitsAreRefusedWithStatusMinus1) {
  struct Case {
    int col, row, sheet;
  };
  const Case cases[] = {{SS_LAST_COL + 1, 0, 0}, {0, SS_LAST_ROW + 1, 0}, {0, 0, SS_SHEET_TABLE},
                        {-1, 0, 0}, {0, -1, 0}, {SS_LAST_COL + 1, SS_LAST_ROW + 1, 3}};
  for (const Case& c : cases) {
    SheetDoc d;
    const uint32_t objects = objNumObjs(d.ctx);
    d.ctx->putStatus = 0;
    EXPECT_EQ(putNumber(d.ctx, c.col, c.row, c.sheet, 1), 0u) << c.col << "," << c.row << "," << c.sheet;
    EXPECT_EQ(d.ctx->putStatus, PUT_OUTSIDE);
    EXPECT_EQ(objNumObjs(d.ctx), objects);
    EXPECT_EQ(d.ctx->doc->maxRow, 0);
  }
}

TEST(SheetStore, PutLockRefusesChangesWithStatusMinus3) {
  SheetDoc d;
  uint32_t id = putNumber(d.ctx, 1, 1, 0, 7);
  d.ctx->putLock = 1;
  EXPECT_EQ(putNumber(d.ctx, 1, 1, 0, 8), 0u);
  EXPECT_EQ(d.ctx->putStatus, PUT_LOCKED);
  EXPECT_EQ(CellPtr(d.ctx, id)->value, 7);
}

TEST(SheetStore, InternalSheetsExistAndSheetCreationFillsTheGap) {
  SheetDoc d;
  for (int s = SS_CHART_SHEET; s <= SS_SORT_SHEET; ++s) EXPECT_NE(d.ctx->doc->sheets[s], 0u) << s;
  EXPECT_EQ(d.ctx->doc->nPlates, 1);
  mkplate(d.ctx, 5);
  EXPECT_EQ(d.ctx->doc->nPlates, 6);
  for (int s = 1; s <= 5; ++s) EXPECT_GE(GetView(d.ctx, "", s), 0) << s;
}

TEST(SheetStore, RangeTextFitsOnlyWithinTheSize) {
  SheetDoc d;
  struct Case {
    Rng r;
    int longForm;
    const char* text;
  };
  const Case cases[] = {
      {{0, 4, 0, 0, 2, 0}, 1, "A:A1..A:C5"},
      {{0, 4, 0, 0, 2, 0}, 0, "A1..C5"},
      {{-1, -1, 1, 0, 3, 0}, 1, "A:B-D"},
      {{9, 9, -1, 1, -1, 1}, 0, "10"},
      {{4, 11, -1, 0, -1, 0}, 0, "5-12"},
  };
  for (const Case& c : cases) {
    char buf[64];
    const int len = int(std::strlen(c.text));
    std::strcpy(buf, "untouched");
    EXPECT_EQ(xDspOneRange(d.ctx, &c.r, buf, len - 1, c.longForm), 0) << c.text;
    EXPECT_STREQ(buf, "untouched");
    EXPECT_EQ(xDspOneRange(d.ctx, &c.r, buf, len, c.longForm), 1) << c.text;
    EXPECT_STREQ(buf, c.text);
  }
}

TEST(SheetStore, TouchingARangeLeavesBlankCellsAlone) {
  SheetDoc d;
  uint32_t num = putNumber(d.ctx, 0, 0, 0, 1);
  Coord b{1, 0, 0};
  uint32_t blank = PutCell(d.ctx, 2, &b, SS_KIND_BLANK, 0, 0, 0, 0);
  ResetChanged(d.ctx, num, -1);
  ResetChanged(d.ctx, blank, -1);
  d.ctx->changedKind = 2;
  Rng r{0, 5, 0, 0, 5, 0};
  SSTouchRng(d.ctx, &r);
  EXPECT_EQ(GetChanged(d.ctx, num, 2), 1);
  EXPECT_EQ(GetChanged(d.ctx, num, 1), 0);
  EXPECT_EQ(GetChanged(d.ctx, blank, -1), 0);
  EXPECT_EQ(GetRowChanged(d.ctx, 0, 0, 2), 1);
}

TEST(ZArray, IdArrayWritesGrowWithZeros) {
  SheetDoc d;
  uint32_t a = xMakeArray(d.ctx, 4, 0, 10, 10, 1, 0);
  uint32_t v = 42;
  zWriteArray(d.ctx, a, 5, &v);
  ASSERT_EQ(zSizeArray(d.ctx, a), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zReadArray(d.ctx, a, nullptr, i, nullptr), 0u);
  EXPECT_EQ(zReadArray(d.ctx, a, nullptr, 5, nullptr), 42u);
  EXPECT_EQ(zReadArray(d.ctx, a, nullptr, 6, nullptr), 0u);
}

TEST(ZArray, SortedArraysKeepOrderAndRefuseDuplicates) {
  SheetDoc d;
  uint32_t a = xMakeArray(d.ctx, 4, 0, 0, 0, 1, 1);
  for (uint32_t v : {7u, 3u, 9u, 5u, 5u}) zAppendId(d.ctx, a, v);
  ASSERT_EQ(zSizeArray(d.ctx, a), 4);
  const uint32_t want[] = {3, 5, 7, 9};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zReadArray(d.ctx, a, nullptr, i, nullptr), want[i]);
  uint32_t key = 7, missing = 6;
  EXPECT_EQ(zSrchArray(d.ctx, a, &key), 2);
  EXPECT_EQ(zSrchArray(d.ctx, a, &missing), -1);
  EXPECT_EQ(RmvElement(d.ctx, a, 0), 3);
  EXPECT_EQ(RmvElement(d.ctx, a, 9), 3);
  EXPECT_EQ(RmvElement(d.ctx, a, -1), 0);
  uint32_t one = xMakeArray(d.ctx, 4, 0, 0, 0, 1, 0);
  zAppendId(d.ctx, one, 8);
  EXPECT_EQ(RmvElement(d.ctx, one, 0), 0);
  EXPECT_EQ(zSizeArray(d.ctx, one), 0);
}

// An unsorted id array holding 10, 20, 30, 40, 50.
uint32_t fiveIds(SSX* ctx) {
  uint32_t a = xMakeArray(ctx, 4, 0, 0, 0, 1, 0);
  for (uint32_t v : {10u, 20u, 30u, 40u, 50u}) zAppendId(ctx, a, v);
  return a;
}

TEST(ZArray, CompactionNeverDropsLiveElements) {
  // An element marked twice counts once; an element too long to mark is not dropped.
  SheetDoc d;
  uint32_t ids = fiveIds(d.ctx);
  EXPECT_EQ(FFRmvElement(d.ctx, ids, 1), 4);
  EXPECT_EQ(FFRmvElement(d.ctx, ids, 1), 4);
  DenseArray(d.ctx, ids);
  ASSERT_EQ(zSizeArray(d.ctx, ids), 4);
  const uint32_t want[] = {10, 30, 40, 50};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zReadArray(d.ctx, ids, nullptr, i, nullptr), want[i]);

  struct Wide {
    unsigned char bytes[60];
  };
  uint32_t wide = xMakeArray(d.ctx, sizeof(Wide), 0, 0, 0, 0, 0);
  for (unsigned char i = 1; i <= 3; ++i) {
    Wide w;
    std::memset(w.bytes, i, sizeof w.bytes);
    zWriteArray(d.ctx, wide, -1, &w);
  }
  FFRmvElement(d.ctx, wide, 0);
  DenseArray(d.ctx, wide);
  ASSERT_EQ(zSizeArray(d.ctx, wide), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(static_cast<Wide*>(ReadArrayP(d.ctx, wide, i))->bytes[59], i + 1) << i;
}

TEST(ZArray, FreedElementsAreSkippedAndCompactionKeepsTheId) {
  SheetDoc d;
  uint32_t a = fiveIds(d.ctx);
  EXPECT_EQ(FFRmvElement(d.ctx, a, 0), 4);
  EXPECT_EQ(FFRmvElement(d.ctx, a, 3), 3);
  uint32_t gone = 40, first = 0;
  EXPECT_EQ(zSrchArray(d.ctx, a, &gone), -1);
  EXPECT_EQ(zSizeArray(d.ctx, a), 5);
  EXPECT_EQ(InvSrchArray(d.ctx, a, 0, 0xFFFFFFFFu, &first), 1);
  EXPECT_EQ(first, 20u);
  // The array is listed once among those with freed elements.
  EXPECT_EQ(zSrchArray(d.ctx, d.ctx->doc->freedArrays, &a), 0);
  DenseArray(d.ctx, a);
  ASSERT_EQ(zSizeArray(d.ctx, a), 3);
  const uint32_t want[] = {20, 30, 50};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zReadArray(d.ctx, a, nullptr, i, nullptr), want[i]);
}

TEST(ZArray, RecordArraysCompactBackToFrontInOrder) {
  SheetDoc d;
  uint32_t a = xMakeArray(d.ctx, 6, 0, 0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    RowHeightEntry e{int16_t(i), int16_t(10 * i), 0};
    zWriteArray(d.ctx, a, -1, &e);
  }
  FFRmvElement(d.ctx, a, 1);
  DenseArray(d.ctx, a);
  ASSERT_EQ(zSizeArray(d.ctx, a), 3);
  const int16_t rows[] = {0, 2, 3};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<RowHeightEntry*>(ReadArrayP(d.ctx, a, i))->row, rows[i]);
}

TEST(SharedStrings, EqualTextsShareAndTheLastReleaseFrees) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  uint32_t a = mkshared(ctx, "abc");
  EXPECT_EQ(mkshared(ctx, "abc"), a);
  // "abc" and "bbb" have equal byte sums: one bucket, two objects.
  uint32_t b = mkshared(ctx, "bbb");
  ASSERT_EQ(HashStr(ctx, "abc"), HashStr(ctx, "bbb"));
  EXPECT_NE(a, b);
  EXPECT_NE(mkshared(ctx, ""), 0u);
  Coord c1{0, 0, 0}, c2{1, 0, 0};
  PutCell(ctx, 2, &c1, SS_KIND_TEXT, 0, a, 0, 0);
  PutCell(ctx, 2, &c2, SS_KIND_TEXT, 0, a, 0, 0);
  EXPECT_EQ(static_cast<StrObj*>(ObjPtr(ctx, a))->refs, 2);
  // Putting the same text again keeps it alive.
  PutCell(ctx, 2, &c1, SS_KIND_TEXT, 0, a, 0, 0);
  EXPECT_EQ(static_cast<StrObj*>(ObjPtr(ctx, a))->refs, 2);
  PutCell(ctx, 2, &c1, SS_KIND_NUMBER, 3, 0, 0, 0);
  RemoveCell(ctx, &c2);
  EXPECT_EQ(IsValidObj(ctx, a), 0);
  EXPECT_EQ(mkshared(ctx, "bbb"), b);
  // A freed text is made anew when it comes back.
  uint32_t again = mkshared(ctx, "abc");
  ASSERT_NE(StrText(ctx, again), nullptr);
  EXPECT_STREQ(StrText(ctx, again), "abc");
  EXPECT_EQ(strfree(ctx, mkstr(ctx, "outside")), -1);
}

// A formula of one array constant and one text constant: tokens of kind 38 and 33
// (8 bytes each: the kind, a pad word and a 32-bit reference), then the end token.
uint32_t constantsFormula(SSX* ctx, uint32_t arrayNumber, uint32_t textId) {
  const int size = 16 + 8 + 8 + 4;
  uint32_t id = objAlloc(ctx, size, SS_TYPE_FORM);
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, id));
  f->size = size;
  unsigned char* t = reinterpret_cast<unsigned char*>(f) + 16;
  const int16_t array = 38, text = 33;
  std::memcpy(t, &array, 2);
  std::memcpy(t + 4, &arrayNumber, 4);
  std::memcpy(t + 8, &text, 2);
  std::memcpy(t + 12, &textId, 4);
  return shareform(ctx, id);
}

TEST(SharedFormulas, TheLastReleaseFreesTheConstantsTheFormulaHolds) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  KelData array = KvMakeArray(2);
  array = KvAddStrToArray(array, 0, "kept by the formula");
  const uint32_t number = ssAddArrayConst(ctx, array);
  EXPECT_EQ(ssArrayConst(ctx, number), array);
  const uint32_t text = strcopy(ctx, mkshared(ctx, "label"));
  const uint32_t form = constantsFormula(ctx, number, text);
  Coord a1{0, 0, 0}, a2{1, 0, 0};
  PutCell(ctx, 2, &a1, SS_KIND_FORM_NUM, 0, form, 0, 0);
  PutCell(ctx, 2, &a2, SS_KIND_FORM_NUM, 0, form, 0, 0);
  RemoveCell(ctx, &a1);
  EXPECT_EQ(IsValidObj(ctx, form), 1);
  EXPECT_EQ(ssArrayConst(ctx, number), array);
  RemoveCell(ctx, &a2);
  EXPECT_EQ(IsValidObj(ctx, form), 0);
  EXPECT_EQ(IsValidObj(ctx, text), 0);
  EXPECT_EQ(ssArrayConst(ctx, number), 0u);
  // The freed number is handed out again; what the document still holds at its end is
  // freed with it.
  EXPECT_EQ(ssAddArrayConst(ctx, KvMakeArray(1)), number);
}

TEST(SharedFormulas, EqualTypedFormulasShareOneObjectUntilTheLastCellGoes) {
  EvalSheet s;
  SSX* ctx = s.ctx;
  ASSERT_NE(s.put("A1", "=1+2&\"ab\""), 0u);
  ASSERT_NE(s.put("B1", "=1+2&\"ab\""), 0u);
  const uint32_t form = s.cell("A1")->content;
  EXPECT_EQ(s.cell("B1")->content, form);
  EXPECT_EQ(static_cast<FormObj*>(ObjPtr(ctx, form))->refs, 2);
  const uint32_t text = mkshared(ctx, "ab");
  EXPECT_EQ(static_cast<StrObj*>(ObjPtr(ctx, text))->refs, 1);
  Coord a1 = EvalSheet::at("A1"), b1 = EvalSheet::at("B1");
  RemoveCell(ctx, &a1);
  ASSERT_EQ(formIsShared(ctx, form), 1);
  EXPECT_EQ(static_cast<FormObj*>(ObjPtr(ctx, form))->refs, 1);
  RemoveCell(ctx, &b1);
  // The formula went, and the text it held with it.
  EXPECT_EQ(IsValidObj(ctx, form), 0);
  EXPECT_EQ(IsValidObj(ctx, text), 0);
}

TEST(ObjectTable, ACellLeavingItsTextResultReleasesTheResultString) {
  EvalSheet s;
  SSX* ctx = s.ctx;
  s.put("A1", "=\"ab\"&\"cd\"");
  s.recalc();
  ASSERT_EQ(s.kind("A1"), SS_KIND_FORM_TEXT);
  const uint32_t result = uint32_t(s.num("A1"));
  ASSERT_STREQ(StrText(ctx, result), "abcd");
  SetType(ctx, s.id("A1"), SS_KIND_FORM_NUM, 1);
  EXPECT_EQ(s.kind("A1"), SS_KIND_FORM_NUM);
  EXPECT_EQ(s.num("A1"), 0);
  EXPECT_EQ(StrText(ctx, result), nullptr);
  // Not a cell: only the type word changes.
  uint32_t arr = xMakeArray(ctx, 4, 0, 0, 0, 1, 0);
  SetType(ctx, arr, SS_TYPE_STRING, 0);
  EXPECT_EQ(ObjType(ctx, arr), SS_TYPE_STRING);
  SetType(ctx, arr, SS_TYPE_ARRAY, 0);
}

TEST(SharedStrings, RealTimeNamesKeepTheirNumber) {
  SheetDoc d;
  int n = mksharedRtName(d.ctx, "feed", "IBM");
  EXPECT_EQ(n, zSizeArray(d.ctx, d.ctx->doc->sheets[SS_RT_SHEET]));
  EXPECT_EQ(mksharedRtName(d.ctx, "feed", "IBM"), n);
  mkrow(d.ctx, SS_RT_SHEET, n);
  EXPECT_EQ(mksharedRtName(d.ctx, "feed", "SUN"), n + 1);
}

TEST(Views, RowHeightsKeepOnlyRowsThatDiffer) {
  SheetDoc d;
  uint32_t v = zReadArray(d.ctx, d.ctx->doc->views, nullptr, 0, nullptr);
  auto rows = [&] { return zSizeArray(d.ctx, static_cast<ViewObj*>(ObjPtr(d.ctx, v))->rowHeights); };
  const int def = static_cast<ViewObj*>(ObjPtr(d.ctx, v))->defRowHeight;
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 4, def, 0), 0);
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 9, 30, 0), 1);
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 2, 20, 0), 1);
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 9, 30, 0), 0);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(static_cast<RowHeightEntry*>(ReadArrayP(d.ctx, static_cast<ViewObj*>(ObjPtr(d.ctx, v))->rowHeights, 0))->row, 2);
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 9, def, 0), 1);
  EXPECT_EQ(SSSetRowHeight(d.ctx, v, 2, def, 0), 1);
  EXPECT_EQ(rows(), 0);
}

TEST(Views, SettingUpAViewMarksAllItsDocumentPositionsStale) {
  SheetDoc d;
  uint32_t v = ssfmkview(d.ctx, "second", 0);
  auto* view = static_cast<ViewObj*>(ObjPtr(d.ctx, v));
  ASSERT_NE(view->docPosTable, nullptr);
  EXPECT_EQ(view->docPosTable[0], 0u);
  ssInitView(d.ctx, v, 0);
  view = static_cast<ViewObj*>(ObjPtr(d.ctx, v));
  // Rows 0..32766 fill row groups 0..455, columns 0..701 column groups 0..35.
  for (int g : {0, 455, 462, 462 + 35}) EXPECT_EQ(view->docPosTable[g], DOC_POS_STALE) << g;
  for (int g : {456, 462 + 36}) EXPECT_EQ(view->docPosTable[g], 0u) << g;
  EXPECT_EQ(view->viewFlags, VIEW_ROWS_STALE | VIEW_COLS_STALE);
  EXPECT_EQ(GetView(d.ctx, "second", 0), 1);
}

TEST(SheetStore, ANewDocumentCarriesItsSixRevisionComments) {
  SheetDoc d;
  const SSDoc* doc = d.ctx->doc;
  const char* names[] = {"Creator", "Creation Date", "Creation Version",
                         "Revisor", "Last Modified", "Last Modified Version"};
  ASSERT_EQ(doc->nComments, 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(doc->comments[2 * i], names[i]);
  EXPECT_STREQ(doc->comments[2 * 2 + 1], "5 (1416005)");
  EXPECT_STREQ(doc->comments[2 * 0 + 1], doc->comments[2 * 3 + 1]);
  EXPECT_STREQ(doc->comments[2 * 1 + 1], doc->comments[2 * 4 + 1]);
  EXPECT_NE(doc->comments[2 * 1 + 1][0], '\0');
  // A comment of a known name has its value replaced.
  ssDoAddCommentLine(d.ctx, "Revisor", "someone else");
  EXPECT_EQ(doc->nComments, 6);
  EXPECT_STREQ(doc->comments[2 * 3 + 1], "someone else");
}

TEST(Views, SecondWindowCopiesTheFirstWindowsEditLineSwitches) {
  SheetDoc d;
  d.ctx->wins[0].showEditLine = 0;
  SSShowEditline = 1;
  ssInitWindow(d.ctx, 1);
  ASSERT_EQ(d.ctx->nWins, 2);
  EXPECT_EQ(d.ctx->wins[1].showEditLine, 0);
  EXPECT_NE(d.ctx->wins[1].markList, 0u);
}

TEST(PrintProfile, InchesBecomeMilsAndWordsAreIgnored) {
  char path[] = "/tmp/ssprofileXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const std::string text = "5300: 8.5\n5301: word\n5302: 0\n5303: 2in\n5304: 0.75\n5305: 0.4999\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
  close(fd);
  ASSERT_EQ(standaloneReadProfile(path), 0);
  ssSetPrintProfiles();
  unlink(path);
  EXPECT_EQ(SSPrintPageWidth, 8500);
  EXPECT_EQ(SSPrintPageHeight, SSLangIsEnglish != 0 ? 11000 : 11693);
  EXPECT_EQ(SSPrintTopMargin, 0);
  EXPECT_EQ(SSPrintBottomMargin, 2000);
  EXPECT_EQ(SSPrintLeftMargin, 750);
  EXPECT_EQ(SSPrintRightMargin, 499);
  SheetDoc d;
  EXPECT_EQ(d.ctx->doc->page.left, 750);
  EXPECT_EQ(d.ctx->doc->hdrsFtrs.pages[4].footerMargin, SSPrintFooterMargin);
  standaloneReadProfile("/nonexistent");
}

}  // namespace
