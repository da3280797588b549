// Shown rows and columns of the window's view, and its manual page breaks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvtaskmem.h"
#include "objtable.h"
#include "startup.h"
#include "sheetdoc.h"
#include "refparse.h"
#include "marks.h"
#include "viewspans.h"
#include "views.h"
#include "zarray.h"

namespace {

constexpr int R = SS_LAST_ROW;

struct ViewDoc : SheetDoc {
  uint32_t view() { return ctx->curWin->view; }
  SpanList rows() { return ssViewSpans(ctx, view(), true); }
  ViewObj* obj() { return static_cast<ViewObj*>(ObjPtr(ctx, view())); }
  std::vector<uint32_t> breaks() {
    std::vector<uint32_t> out;
    const uint32_t list = obj()->pageBreaks;
    for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) out.push_back(zReadArray(ctx, list, nullptr, i, nullptr));
    return out;
  }
};

struct HideCase {
  const char* what;
  SpanList start;
  bool hide;
  int first, last;
  int result;
  SpanList after;
};

TEST(ViewSpans, HideAndRevealRows) {
  const HideCase cases[] = {
      {"a run inside", {{0, R}}, true, 5, 9, 1, {{0, 4}, {10, R}}},
      {"revealed again", {{0, 4}, {10, R}}, false, 5, 9, 1, {{0, R}}},
      {"the first row", {{0, R}}, true, 0, 0, 1, {{1, R}}},
      {"to the end", {{0, R}}, true, 10, R, 1, {{0, 9}}},
      {"everything", {{0, R}}, true, 0, R, 0, {{0, R}}},
      {"all but row 7", {{7, 12}}, true, 8, 12, 1, {{7, 7}}},
      {"the last shown row", {{7, 7}}, true, 7, 7, 0, {{7, 7}}},
      {"over a hidden gap", {{0, 4}, {10, 20}}, true, 3, 12, 1, {{0, 2}, {13, 20}}},
      {"a reveal joins three", {{0, 4}, {10, 20}, {30, R}}, false, 5, 29, 1, {{0, R}}},
      {"a touching reveal", {{0, 4}, {10, R}}, false, 5, 5, 1, {{0, 5}, {10, R}}},
  };
  for (const HideCase& c : cases) {
    ViewDoc d;
    ssSetViewSpans(d.ctx, d.view(), true, c.start);
    d.ctx->quiet = 0;
    d.ctx->macroError = 0;
    int result = 1;
    if (c.hide) result = HideRows(d.ctx, c.first, c.last);
    else RvlRows(d.ctx, c.first, c.last);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(d.rows(), c.after) << c.what;
    EXPECT_EQ(d.ctx->macroError, c.result ? 0 : 20564) << c.what;
  }
}

TEST(ViewSpans, RefusalsAreQuietWhenAskedAndColumnsHaveTheirOwnMessage) {
  ViewDoc d;
  d.ctx->quiet = 1;
  d.ctx->macroError = 0;
  EXPECT_EQ(HideRows(d.ctx, 0, R), 0);
  EXPECT_EQ(d.ctx->macroError, 0);
  d.ctx->quiet = 0;
  EXPECT_EQ(HideCols(d.ctx, 0, SS_LAST_COL), 0);
  EXPECT_EQ(d.ctx->macroError, 20563);
  EXPECT_EQ(AnyHidden(d.ctx, 1), 0);
}

TEST(ViewSpans, TopLeftLeavesHiddenLines) {
  ViewDoc d;
  d.ctx->curWin->topLeft = Coord{7, 3, 0};
  ASSERT_EQ(HideRows(d.ctx, 5, 9), 1);
  EXPECT_EQ(d.ctx->curWin->topLeft.row, 10);
  ASSERT_EQ(HideCols(d.ctx, 2, 4), 1);
  EXPECT_EQ(d.ctx->curWin->topLeft.col, 5);
  // Hidden to the end of the sheet: the last shown row before the range.
  d.ctx->curWin->topLeft.row = 200;
  ASSERT_EQ(HideRows(d.ctx, 100, R), 1);
  EXPECT_EQ(d.ctx->curWin->topLeft.row, 99);
}

TEST(ViewSpans, InvertAndAskWhatIsShown) {
  ViewDoc d;
  ssSetViewSpans(d.ctx, d.view(), true, {{0, 4}, {10, R}});
  EXPECT_EQ(AnyHidden(d.ctx, 0), 1);
  HideReverse(d.ctx, 0);
  EXPECT_EQ(d.rows(), (SpanList{{5, 9}}));
  EXPECT_EQ(RowVisible(d.ctx, 5, d.view()), 1);
  EXPECT_EQ(RowVisible(d.ctx, 4, d.view()), 0);
  EXPECT_EQ(RowVisible(d.ctx, 10, d.view()), 0);
  ASSERT_EQ(HideCols(d.ctx, 1, 1), 1);
  const Coord shown{6, 2, 0}, hiddenCol{6, 1, 0}, hiddenRow{2, 2, 0};
  EXPECT_EQ(CellVisible(d.ctx, &shown), 1);
  EXPECT_EQ(CellVisible(d.ctx, &hiddenCol), 0);
  EXPECT_EQ(CellVisible(d.ctx, &hiddenRow), 0);
  // Inverting a fully shown axis leaves it shown: hiding everything is refused.
  d.ctx->quiet = 1;
  RvlCols(d.ctx, 0, SS_LAST_COL);
  HideReverse(d.ctx, 1);
  EXPECT_EQ(AnyHidden(d.ctx, 1), 0);

  struct { int a, b, c, e, result; } xs[] = {{1, 5, 5, 9, 1}, {1, 4, 5, 9, 0}, {3, 3, 0, 9, 1}, {6, 9, 1, 5, 0}};
  for (const auto& x : xs) EXPECT_EQ(Xsects(d.ctx, x.a, x.b, x.c, x.e), x.result) << x.a << ".." << x.b;
}

// Range texts hide and reveal whole rows and columns, a text that names no lines
// stops the reading; the marks of the ranges go; a reveal can select what it shows.
TEST(ViewSpans, HideAndRevealByRangeTexts) {
  ViewDoc d;
  const Rng marked{2, 4, -1, 0, SS_LAST_COL, 0};  // rows 3 to 5, as the range text reads
  PutMark(d.ctx, &marked);
  EXPECT_EQ(HideSome(d.ctx, "3..5, B..C"), PROMPT_NOTHING);
  EXPECT_EQ(HideSome(d.ctx, "A1..B2"), PROMPT_INVALID);  // a cell range is no line range
  EXPECT_EQ(d.rows(), (SpanList{{0, 1}, {5, R}}));
  EXPECT_EQ(ColVisible(d.ctx, 1, d.view()), 0);
  EXPECT_EQ(ColVisible(d.ctx, 2, d.view()), 0);
  EXPECT_EQ(ColVisible(d.ctx, 3, d.view()), 1);
  EXPECT_EQ(InfoMarks(d.ctx, 0), 0);
  EXPECT_EQ(RvlSome(d.ctx, "B..C", 1), PROMPT_NOTHING);
  EXPECT_EQ(ColVisible(d.ctx, 1, d.view()), 1);
  EXPECT_EQ(InfoMarks(d.ctx, 0), 1);
  EXPECT_EQ(RvlSome(d.ctx, "3..5 ???", 0), PROMPT_INVALID);
  EXPECT_EQ(d.rows(), (SpanList{{0, R}}));
}

// A view narrowed to the rows and columns a text names; an axis it does not name
// stays shown; the top-left moves to the first shown cell; titles leave the scroll.
TEST(ViewSpans, ViewSelectShowsWhatTheTextNames) {
  struct {
    const char* text;
    SpanList rows, cols;
  } const rows[] = {
      {"2-4", {{1, 3}}, {{0, SS_LAST_COL}}},
      {"5-5,B-C", {{4, 4}}, {{1, 2}}},
      {"A-A, 7..9", {{6, 8}}, {{0, 0}}},
  };
  for (const auto& r : rows) {
    ViewDoc d;
    d.ctx->curWin->topLeft = Coord{0, 0, 0};
    EXPECT_EQ(ViewSelect(d.ctx, r.text), 1);
    EXPECT_EQ(d.rows(), r.rows) << r.text;
    EXPECT_EQ(ssViewSpans(d.ctx, d.view(), false), r.cols) << r.text;
    EXPECT_EQ(d.ctx->curWin->topLeft.row, r.rows[0].first) << r.text;
    EXPECT_EQ(d.ctx->curWin->topLeft.col, r.cols[0].first) << r.text;
  }
  ViewDoc d;
  const Coord title{2, -1, 0};
  SetATitle(d.ctx, &title);
  ViewSelect(d.ctx, "2-4");
  EXPECT_EQ(d.rows(), (SpanList{{1, 1}, {3, 3}}));
  EXPECT_EQ(isMainView(d.ctx, d.view()), 1);
  Rng wild{40000, -3, -1, 300, 900, -2};
  limitTheRange(d.ctx, &wild);
  EXPECT_EQ(wild.row1, SS_LAST_ROW);
  EXPECT_EQ(wild.row2, 0);
  EXPECT_EQ(wild.col1, 0);
  EXPECT_EQ(wild.col2, SS_LAST_COL);
  EXPECT_EQ(wild.sheet1, SS_LAST_SHEET);
  EXPECT_EQ(wild.sheet2, 0);
}

Rng wholeRows(int a, int b) { return Rng{a, b, 0, 0, int16_t(SS_LAST_COL), 0}; }
Rng wholeCols(int a, int b) { return Rng{0, R, int16_t(a), 0, int16_t(b), 0}; }

TEST(PageBreaks, SetClearAndSort) {
  ViewDoc d;
  d.obj()->dispFlags |= VIEW_F_BREAKS;
  for (const Rng& r : {wholeRows(10, 10), wholeRows(10, 12), wholeRows(3, 3), wholeCols(0, 0), wholeCols(2, 4),
                       wholeRows(30, 30)})
    SetRstPageBrks(d.ctx, 2, &r, PAGEBRK_SET);
  EXPECT_EQ(d.breaks(), (std::vector<uint32_t>{10, 3, 0xFFFF, 0xFFFD, 30}));   // row 10 once
  SetRstPageBrks(d.ctx, 3, nullptr, PAGEBRK_SET);
  EXPECT_EQ(d.breaks(), (std::vector<uint32_t>{3, 10, 30, 0xFFFD, 0xFFFF}));
  const Rng middle = wholeRows(5, 20), firstCols = wholeCols(0, 1);
  SetRstPageBrks(d.ctx, 2, &middle, PAGEBRK_CLEAR);
  EXPECT_EQ(d.breaks(), (std::vector<uint32_t>{3, 30, 0xFFFD, 0xFFFF}));
  SetRstPageBrks(d.ctx, 2, &firstCols, PAGEBRK_CLEAR);
  EXPECT_EQ(d.breaks(), (std::vector<uint32_t>{3, 30, 0xFFFD}));
  SetRstPageBrks(d.ctx, 1, nullptr, PAGEBRK_SET);   // setting never clears
  EXPECT_EQ(d.breaks().size(), 3u);
  SetRstPageBrks(d.ctx, 1, nullptr, PAGEBRK_CLEAR);
  EXPECT_TRUE(d.breaks().empty());
  // A view whose breaks do not apply keeps its list.
  d.obj()->dispFlags &= ~VIEW_F_BREAKS;
  const Rng one = wholeRows(1, 1);
  SetRstPageBrks(d.ctx, 2, &one, PAGEBRK_SET);
  EXPECT_TRUE(d.breaks().empty());
}

TEST(PageBreaks, PageOfALine) {
  const int16_t ends[] = {49, 99, 149};
  struct { int line, count, page; } cases[] = {
      {75, 3, 1}, {99, 3, 1}, {0, 3, 0}, {49, 3, 0}, {50, 3, 1}, {500, 3, 2}, {500, 1, 0}, {7, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(findKeyShort(nullptr, c.line, ends, c.count), c.page) << c.line;
}

}  // namespace

namespace {

TEST(ViewTitles, SetHideAndLimit) {
  ViewDoc d;
  SSX* ctx = d.ctx;
  const Rng firstRows = wholeRows(0, 2);
  EXPECT_EQ(SetRstTitles(ctx, &firstRows, 1), 3);
  EXPECT_EQ(d.rows(), (SpanList{{3, R}}));   // out of the scrolled area
  for (int col : {0, 5}) {
    const Coord c{1, int16_t(col), 0};
    EXPECT_EQ(IsCellInTitleArea(ctx, &c, d.view()), 1);
  }
  const Coord below{3, 0, 0};
  EXPECT_EQ(IsCellInTitleArea(ctx, &below, d.view()), 0);
  // Ten title rows at most: the eleventh is refused and the ten stay.
  const Rng more = wholeRows(10, 20);
  ctx->macroError = 0;
  EXPECT_EQ(SetRstTitles(ctx, &more, 1), 0);
  EXPECT_EQ(ctx->macroError, 20550);
  EXPECT_EQ(d.obj()->nTitleRows, 10);
  EXPECT_EQ(IsTitleRow(ctx, 16, d.view()), 1);
  EXPECT_EQ(IsTitleRow(ctx, 17, d.view()), 0);
  EXPECT_EQ(RowVisible(ctx, 17, d.view()), 1);
  const Coord twelve{12, -1, 0};
  RstATitle(ctx, &twelve);
  EXPECT_EQ(IsTitleRow(ctx, 12, d.view()), 0);
  EXPECT_EQ(d.obj()->titleRows[2], 2);   // still in order
  EXPECT_EQ(d.obj()->titleRows[3], 10);
  const Coord colB{0, 1, 0};
  EXPECT_EQ(SetATitle(ctx, &colB), 1);
  EXPECT_EQ(IsTitleCol(ctx, 1, d.view()), 1);
}

TEST(ViewTitles, ARangeViewShowsOnlyTheRange) {
  ViewDoc d;
  SSX* ctx = d.ctx;
  d.obj()->dispFlags |= VIEW_F_BREAKS;
  const Coord colC{0, 2, 0};
  SetATitle(ctx, &colC);
  const Rng b2d9{1, 8, 1, 0, 3, 0};
  ViewRange(ctx, &b2d9);
  EXPECT_EQ(d.rows(), (SpanList{{1, 8}}));
  EXPECT_EQ(ssViewSpans(ctx, d.view(), false), (SpanList{{1, 3}}));
  EXPECT_EQ(d.obj()->nTitleCols, 0);
  EXPECT_EQ(d.obj()->dispFlags & VIEW_F_BREAKS, 0u);
  int first = -1, last = -1;
  getViewRowBounds(ctx, d.view(), &first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 8);

  // Hidden rows inside the range stay hidden when the range is cut out by hiding.
  ViewDoc s;
  ASSERT_EQ(HideRows(s.ctx, 4, 5), 1);
  SplViewRange(s.ctx, &b2d9);
  EXPECT_EQ(s.rows(), (SpanList{{1, 3}, {6, 8}}));
  getViewColBounds(s.ctx, s.view(), &first, &last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 3);
}

// The view override, named views, views from range texts, titles of every view, and a
// narrowed view that keeps its breaks while a macro prints.
TEST(ViewTitles, NamedViewsRangeTextsAndEveryViewsTitles) {
  ViewDoc d;
  SSX* ctx = d.ctx;
  const uint32_t main = d.view();
  const uint32_t zed = ssfmkview(ctx, "Zed", 2), alpha = ssfmkview(ctx, "Alpha", 0), beta = ssfmkview(ctx, "Beta", 0);
  int n = -1;
  EXPECT_EQ(getJustNamedViews(ctx, 1, &n, 1), nullptr);
  EXPECT_EQ(n, 3);
  char** names = getJustNamedViews(ctx, 1, &n, 0);
  ASSERT_NE(names, nullptr);
  std::vector<std::string> got(names, names + n);
  for (int i = 0; i < n; ++i) TaskFree(ctx->task, names[i]);
  TaskFree(ctx->task, names);
  EXPECT_EQ(got, (std::vector<std::string>{"A:Alpha", "A:Beta", "C:Zed"})) << "sheet first, then name";
  names = getJustNamedViews(ctx, 0, &n, 0);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(names[0], "A:");
  for (int i = 0; i < n; ++i) TaskFree(ctx->task, names[i]);
  TaskFree(ctx->task, names);

  // With the override the view operations work on the named view, not the window's.
  ctx->viewOverride = beta;
  EXPECT_EQ(ssGetCurView(ctx), beta);
  HideRows(ctx, 4, 6);
  EXPECT_EQ(ssViewSpans(ctx, beta, true), (SpanList{{0, 3}, {7, R}}));
  EXPECT_EQ(ssViewSpans(ctx, main, true), (SpanList{{0, R}}));
  ctx->viewOverride = 0;
  EXPECT_EQ(ssGetCurView(ctx), main);

  struct {
    std::vector<const char*> texts;
    int result;
    SpanList rows, cols;
  } const lists[] = {
      {{"B2..D9"}, 1, {{1, 8}}, {{1, 3}}},
      {{"3..5", "C..C"}, 1, {{2, 4}}, {{2, 2}}},
      {{"A1..B2", "E5"}, 1, {{0, 1}, {4, 4}}, {{0, 1}, {4, 4}}},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(ViewAnyRanges(ctx, l.texts.data(), int(l.texts.size())), l.result) << l.texts[0];
    EXPECT_EQ(d.rows(), l.rows) << l.texts[0];
    EXPECT_EQ(ssViewSpans(ctx, main, false), l.cols) << l.texts[0];
  }
  const char* bad[] = {"A1", "no..such"};
  EXPECT_EQ(ViewAnyRanges(ctx, bad, 2), 0);
  EXPECT_EQ(ctx->macroError, 20575);
  EXPECT_STREQ(ctx->macroErrorText, "no..such");
  const char* empty[] = {""};
  EXPECT_EQ(ViewAnyRanges(ctx, empty, 1), 0);
  EXPECT_EQ(ctx->macroError, 0);
  EXPECT_STREQ(ctx->macroErrorText, "");

  // Every view's titles leave its scrolled rows; the window keeps its own view.
  ssSetViewSpans(ctx, main, true, {{0, R}});
  for (uint32_t v : {main, zed, alpha}) {
    ctx->curWin->view = v;
    const Coord title{2, -1, 0};
    SetATitle(ctx, &title);
    ssSetViewSpans(ctx, v, true, {{0, R}});
  }
  ctx->curWin->view = main;
  SSHideTitlesAllViews(ctx);
  EXPECT_EQ(d.view(), main);
  for (uint32_t v : {main, zed, alpha}) EXPECT_EQ(ssViewSpans(ctx, v, true), (SpanList{{0, 1}, {3, R}}));

  // A view narrowed to a range keeps its page breaks only while a macro prints.
  const Rng block{1, 8, 1, 0, 3, 0};
  for (int printing : {0, 1}) {
    d.obj()->dispFlags |= VIEW_F_BREAKS;
    ctx->macroPrinting = printing;
    ViewRange(ctx, &block);
    EXPECT_EQ((d.obj()->dispFlags & VIEW_F_BREAKS) != 0, printing == 1);
  }
}

}  // namespace
