// Saved and temporary views: saving the window's view under a name, replacing it,
// loading it back into the window, refusing views that show nothing, and deleting.
#include <gtest/gtest.h>

#include "objtable.h"
#include "sheetdoc.h"
#include "shared.h"
#include "startup.h"
#include "views.h"
#include "viewstrs.h"
#include "zarray.h"

namespace {

// Drives saved and temporary views through the two registries of a document, views and tempViews,
// and through the window that shows one of them. Saving stores a view object under a name, the Get
// functions turn a name into a registry index, and the fixture's view() turns that index into the
// object so tests can inspect or alter it. Loading moves the window's cells, sheet and view id.
// Failures return 0 or -1, or leave a code in ctx->macroError, which stays set until something
// overwrites it. Tests that switch the window's view by hand put the plain one back.
class SavedViews : public ::testing::Test {
 protected:
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  ViewObj* view(uint32_t registry, int index) {
    // The index must be one that was found: GetView and GetTempView give -1 for an unknown name,
    // and nothing here checks for it.
    return static_cast<ViewObj*>(ObjPtr(ctx, zReadArray(ctx, registry, nullptr, index, nullptr)));
  }
};

TEST_F(SavedViews, ASavedViewLoadsBackIntoTheWindow) {
  // The window and its view object each hold the open cell and the top left one, so both are set
  // to agree before the view is saved.
  ctx->curWin->openCell = Coord{40, 3, 0};
  ctx->curWin->topLeft = Coord{30, 2, 0};
  ViewObj* win = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  win->current = ctx->curWin->openCell;
  win->topLeft = ctx->curWin->topLeft;
  int before = zSizeArray(ctx, ctx->doc->views);
  SaveView(ctx, 1, 0, "Summary", 1, 0);
  ASSERT_EQ(zSizeArray(ctx, ctx->doc->views), before + 1);
  int at = GetView(ctx, "Summary", 0);
  ASSERT_GE(at, 0);
  const ViewObj* v = view(ctx->doc->views, at);
  EXPECT_EQ(v->dispFlags & (VIEW_F_WIDTHS | VIEW_F_HEIGHTS | VIEW_F_BREAKS), VIEW_F_WIDTHS | VIEW_F_HEIGHTS);
  EXPECT_NE(v->pageBreaks, win->pageBreaks);   // its own lists
  // Saving again under the name keeps its place.
  SaveView(ctx, 0, 1, "Summary", 0, 0);
  EXPECT_EQ(GetView(ctx, "Summary", 0), at);
  EXPECT_EQ(zSizeArray(ctx, ctx->doc->views), before + 1);

  // Moved away first, so that row 40 can only come from the loaded view.
  ctx->curWin->openCell = Coord{0, 0, 0};
  ASSERT_EQ(LoadView(ctx, "Summary", 0), 1);
  EXPECT_EQ(ctx->curWin->openCell.row, 40);
  EXPECT_EQ(ctx->curWin->topLeft.col, 2);
  EXPECT_EQ(LoadView(ctx, "Nothing", 0), 0);
  EXPECT_EQ(ctx->macroError, VIEW_MSG_MISSING);
}

TEST_F(SavedViews, AViewThatShowsNoRowsIsRefused) {
  SaveView(ctx, 0, 0, "Hidden", 0, 0);
  ViewObj* v = view(ctx->doc->views, GetView(ctx, "Hidden", 0));
  // The first two spans are the first and last row shown; -1 in both means no rows at all.
  v->spans[0] = v->spans[1] = -1;
  EXPECT_EQ(LoadView(ctx, "Hidden", 0), 0);
  EXPECT_EQ(ctx->macroError, VIEW_MSG_EMPTY);
  EXPECT_EQ(ViewOk(ctx, GetView(ctx, "Hidden", 0)), 0);
  DelView(ctx, "Hidden", 0);
  EXPECT_EQ(GetView(ctx, "Hidden", 0), -1);
  // The refused load left its own code here. Clearing it makes sure the next one comes from
  // deleting a name that is gone.
  ctx->macroError = 0;
  DelView(ctx, "Hidden", 0);
  EXPECT_EQ(ctx->macroError, VIEW_MSG_MISSING);
}

TEST_F(SavedViews, TemporaryViewsAndCopies) {
  SaveTempView(ctx, 1, 1, "print", 1, 0, 1);
  int t = GetTempView(ctx, "print", 0);
  ASSERT_GE(t, 0);
  // The name alone is not enough: with 1 in place of 0 as the last argument the view isn't found.
  EXPECT_EQ(GetTempView(ctx, "print", 1), -1);
  SaveTempView(ctx, 0, 0, "print", 0, 0, 0);
  EXPECT_EQ(zSizeArray(ctx, ctx->doc->tempViews), 1);

  uint32_t copy = ssCopyView(ctx, ctx->curWin->view, 3);
  const ViewObj* c = static_cast<const ViewObj*>(ObjPtr(ctx, copy));
  EXPECT_EQ(c->sheet, 3);
  EXPECT_STREQ(StrText(ctx, c->name), "");
  zAppendId(ctx, ctx->doc->views, copy);

  int views = zSizeArray(ctx, ctx->doc->views);
  ssCopyTempViewOnToCurrentView(ctx, "print", 0);
  EXPECT_EQ(GetTempView(ctx, "print", 0), -1);
  EXPECT_EQ(zSizeArray(ctx, ctx->doc->views), views);   // it replaced the current view
  // The copy for sheet 3 was appended last, yet sheet 0's unnamed view now holds the last place.
  // Replacing the current view changes the order, so an index taken before the call may be stale.
  EXPECT_EQ(GetView(ctx, "", 0), views - 1);
  // The temporary view was used up by the copy above, so deleting it reports a missing view.
  DelTempView(ctx, "print", 0);
  EXPECT_EQ(ctx->macroError, VIEW_MSG_MISSING);
}

TEST_F(SavedViews, LoadingPutsTheCellsWhereTheViewShowsThem) {
  const uint32_t plain = ctx->curWin->view;
  const int listed = getViewStrSize(ctx);
  SaveView(ctx, 0, 0, "Part", 0, 0);
  const int at = GetView(ctx, "Part", 0);
  ASSERT_EQ(getViewStrSize(ctx), listed + 1);
  EXPECT_STREQ(getviewstr(ctx, listed), "Part");
  ViewObj* v = view(ctx->doc->views, at);
  v->spans[0] = 10, v->spans[1] = 20;   // rows 11..21
  v->spans[2] = 3, v->spans[3] = 5;     // columns D..F
  const struct {
    // A current cell inside the spans is kept, the last row and column included, as with {20, 5}.
    // If either part lies outside, both go to the view's first cell: {2, 4} becomes row 10, column
    // 3, although column 4 is shown.
    Coord current;
    int row, col;
  } cases[] = {{{12, 4, 0}, 12, 4}, {{2, 4, 0}, 10, 3}, {{12, 9, 0}, 10, 3}, {{20, 5, 0}, 20, 5}};
  for (const auto& c : cases) {
    ctx->curWin->view = plain;   // loading stores the window's cells into its view
    v = view(ctx->doc->views, at);
    v->current = v->topLeft = c.current;
    // A wrong sheet on purpose: loading must bring the window back to the view's sheet 0.
    ctx->curWin->curSheet = 3;
    ASSERT_EQ(LoadView(ctx, "Part", 0), 1);
    EXPECT_EQ(ctx->curWin->openCell.row, c.row) << c.current.row << "," << c.current.col;
    EXPECT_EQ(ctx->curWin->openCell.col, c.col) << c.current.row << "," << c.current.col;
    EXPECT_EQ(ctx->curWin->topLeft.row, c.row);
    EXPECT_EQ(ctx->curWin->curSheet, 0);
    // The window takes the id from the registry itself, not a copy of the view, so later changes
    // reach the saved one.
    EXPECT_EQ(ctx->curWin->view, zReadArray(ctx, ctx->doc->views, nullptr, at, nullptr));
  }
  // The window must leave the view before it is deleted, or it would keep the id of a removed
  // view.
  ctx->curWin->view = plain;
  DelView(ctx, "Part", 0);
  EXPECT_EQ(getViewStrSize(ctx), listed);
}

TEST_F(SavedViews, ATemporaryViewIsTakenFromTheSheetsPlainViewUnlessFromTheWindow) {
  const uint32_t plain = ctx->curWin->view;
  const int listed = getViewStrSize(ctx);
  // Row 5 in the plain view and row 50 in the one the window shows tell the two sources apart.
  view(ctx->doc->views, GetView(ctx, "", 0))->current = Coord{5, 1, 0};
  SaveView(ctx, 0, 0, "Other", 0, 0);
  ViewObj* other = view(ctx->doc->views, GetView(ctx, "Other", 0));
  other->current = Coord{50, 7, 0};
  ctx->curWin->view = zReadArray(ctx, ctx->doc->views, nullptr, GetView(ctx, "Other", 0), nullptr);
  SaveTempView(ctx, 0, 0, "fromPlain", 0, 0, 0);
  // The last argument picks the source: 1 takes the window's view, 0 the sheet's unnamed one,
  // whatever the window shows.
  SaveTempView(ctx, 0, 0, "fromWindow", 0, 0, 1);
  const ViewObj* a = view(ctx->doc->tempViews, GetTempView(ctx, "fromPlain", 0));
  const ViewObj* b = view(ctx->doc->tempViews, GetTempView(ctx, "fromWindow", 0));
  EXPECT_EQ(a->current.row, 5);
  EXPECT_EQ(b->current.row, 50);
  // Saved as a shown view is: with its own work areas, which a copy gets too.
  EXPECT_NE(a->work, nullptr);
  const uint32_t copy = ssCopyView(ctx, zReadArray(ctx, ctx->doc->tempViews, nullptr, 0, nullptr), 0);
  EXPECT_NE(static_cast<ViewObj*>(ObjPtr(ctx, copy))->work, nullptr);
  // The copy was never put into a registry, so it is deleted by its id and not by a name.
  ssDelViewFromVID(ctx, copy);
  EXPECT_EQ(getViewStrSize(ctx), listed + 1);   // temporary views are not listed
  ctx->curWin->view = plain;
}

}  // namespace
