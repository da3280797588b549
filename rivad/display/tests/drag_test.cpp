// Dragging table edges and frame handles with the pointer.
#include "dscoords.h"
#include "dsdrag.h"
#include "dshit.h"
#include "dspointer.h"
#include "fmmain.h"
#include "wpevent.h"
#include "screenfixture.h"
#include "kvtaskmem.h"
#include "wppara.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

// The tests drive the drag either through its own start, move and end calls or through the button
// events, then judge it by the written document, the undo label and the pixels.
class DragTest : public ScreenTest {
 protected:
  // The whole document is written out as text, so comparing two results catches any change to
  // beads or attributes, including ones a test did not think to check.
  std::string saved() {
    WpDocFile file;
    std::string text;
    EXPECT_EQ(WpWriteDocToBuffer(wp, &file, &text, false), 0);
    return text;
  }
  // Body text around a frame of 1500 by 900 mils at (2000, 3000), shown, with undo.
  void showFramedDocument() {
    readFlow(para("Body text.") + "<text \"boxed\">\n<para \"Normal\" xpos:2000 ypos:3000 width:1500 height:900>\n" +
                 para("More body."),
             "", kLetter);
    show();
    redraw();
    // Undo is switched on only after the document has been read and shown, so the first step it
    // can hold is the drag under test.
    WpUndoActivate(wp, true);
  }
};

// The frame rect shown on the cached pages, or none.
FmRect* shownFrame(WPX* wp) {
  // Returns the first match in cache order, as a pointer into the display cache. Callers copy what
  // they need from it, or call again after the document has been formatted and redrawn.
  DsDisplay* d = DsState(wp);
  for (int p = 0; p < d->dispPageCount; ++p)
    for (int r = 0; r < d->dispPages[p].numRects; ++r)
      if (FmRectKindOf(&d->dispPages[p].rects[r]) == FM_FRAME_RECT) return &d->dispPages[p].rects[r];
  return nullptr;
}

// The labels handed back are owned by the caller: the text is copied into a string before both are
// freed. With nothing to undo the result is empty.
std::string undoLabel(WPX* wp) {
  int undoCount = 0, redoCount = 0, depth = 0;
  char *undo = nullptr, *redo = nullptr;
  WpUndoStatus(wp, &undoCount, &undo, &redoCount, &redo, &depth);
  std::string label = undo ? undo : "";
  TaskFree(0, undo);
  TaskFree(0, redo);
  return label;
}

const std::string kTable = para("Before.") + "<row_start>\n" + para("a1") + "<cell_end width:2000>\n" + para("b1") +
                           "<cell_end width:2000 lastCellInRow>\n" + para("After.");

TEST_F(DragTest, DraggingACellEdgeChangesTheColumnWidthInOneUndoableStep) {
  readFlow(kTable, "", kLetter);
  show();
  redraw();
  WpUndoActivate(wp, true);
  const std::string before = saved();
  const FmRectangle a1 = cellRect("a1");
  // The edge to grab is the last pixel column inside the cell, hence the - 1, at half its height.
  const int edgeX = a1.x + a1.width - 1, midY = a1.y + a1.height / 2;
  // This call decides from the point what a drag would do and leaves it in dragStatus. The release
  // resets that to DS_DRAG_NONE, so the call is made again before the second drag.
  DsSetPointerShapeFromXY(wp, edgeX, midY);
  ASSERT_EQ(ds().dragStatus, DS_DRAG_COLUMN_EDGE);
  // A release without motion changes nothing.
  WpStartCellDragging(wp);
  WpEndCellDragging(wp, edgeX, midY);
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_NONE);
  // Thirty pixels to the right: 400 mils wider at 100 %.
  const Picture plain = grab();
  DsSetPointerShapeFromXY(wp, edgeX, midY);
  WpStartCellDragging(wp);
  WpMoveCellDragging(wp, edgeX + 30, midY);
  const Picture dragging = grab();
  int inverted = 0;
  // Counts the pixels of the new edge's column that differ from the plain picture. The total must
  // equal the cell's height, so a line with gaps or one that is too short fails.
  for (int y = a1.y; y < a1.y + a1.height; ++y) inverted += !(dragging.at(edgeX + 30, y) == plain.at(edgeX + 30, y));
  EXPECT_EQ(inverted, a1.height) << "the feedback line";
  WpEndCellDragging(wp, edgeX + 30, midY);
  const std::string after = saved();
  // Three pixels are 40 mils here, so 30 pixels add 400 to the cell's 2000.
  EXPECT_NE(after.find("width:2400"), std::string::npos) << after;
  int undoCount = 0, redoCount = 0, depth = 0;
  // These locals hide the helper function of the same name, which is why the status call is
  // written out here.
  char *undoLabel = nullptr, *redoLabel = nullptr;
  WpUndoStatus(wp, &undoCount, &undoLabel, &redoCount, &redoLabel, &depth);
  EXPECT_STREQ(undoLabel, "Cell Width");
  TaskFree(0, undoLabel);
  TaskFree(0, redoLabel);
  WpUndo(wp);
  EXPECT_EQ(saved(), before);
}

TEST_F(DragTest, ResizingAndMovingAFrameChangeItsAttributesInOneUndoableStepEach) {
  showFramedDocument();
  const int boxed = textBead("boxed");
  const std::string before = saved();
  FmRect* f = shownFrame(wp);
  ASSERT_NE(f, nullptr);
  // The box is copied by value because the calls below change the document, after which the cached
  // rect may no longer describe the frame.
  const FmRectangle old{f->x, f->y, f->width, f->height};
  // At 100 % 3 pixels are 40 mils: the left edge 15 pixels on, 60 wider, as tall.
  WpResizeFrameFromDocXY(wp, old.x, old.y, old.width, old.height, old.x + 15, old.y, old.width + 60, old.height, boxed);
  WpFrameAttrs a{};
  // The bead is looked up again since the edit may have renumbered it. The frame attributes are
  // asked for at its neighbours, and the second is tried only if the first has none.
  ASSERT_TRUE(WpResolveFrameAttrs(wp, &a, textBead("boxed") - 1) || WpResolveFrameAttrs(wp, &a, textBead("boxed") + 1));
  // 15 pixels are 200 mils, so the left edge goes from 2000 to 2200.
  EXPECT_EQ(a.xpos, 2200);
  EXPECT_EQ(a.ypos, 3000);
  // The original 1500 mils are 112.5 pixels, which no whole pixel width can hold. The expected
  // value is therefore converted from the new pixel width, not computed as 1500 plus 800.
  EXPECT_EQ(a.width, DsPixToMilsX(wp, old.width + 60));
  // 900 mils are 67.5 pixels, so converting the unchanged height back would have altered it.
  // Getting exactly 900 shows that a size that was not dragged keeps its stored value.
  EXPECT_EQ(a.height, 900) << "the height was not dragged";
  EXPECT_TRUE(a.frameBits & (1u << 11));
  EXPECT_EQ(undoLabel(wp), "Resize Frame");
  WpUndo(wp);
  EXPECT_EQ(saved(), before);

  // A zero size or a bead outside every frame changes nothing.
  WpResizeFrameFromDocXY(wp, old.x, old.y, old.width, old.height, old.x, old.y, 0, old.height, boxed);
  WpResizeFrameFromDocXY(wp, 0, 0, 10, 10, 5, 5, 20, 20, textBead("Body"));
  WpMoveFrameFromXY(wp, 0, 0, boxed, true);
  EXPECT_EQ(saved(), before);

  // A move by location: 30 pixels right and 6 down.
  WpMoveFrameFromXY(wp, 30, 6, boxed, true);
  ASSERT_TRUE(WpResolveFrameAttrs(wp, &a, textBead("boxed") - 1) || WpResolveFrameAttrs(wp, &a, textBead("boxed") + 1));
  // 30 pixels are 400 mils and 6 pixels are 80, which gives 2400 and 3080. A move leaves the width
  // at exactly 1500, with no rounding through pixels.
  EXPECT_EQ((std::vector<int>{a.xpos, a.ypos, a.width}), (std::vector<int>{2400, 3080, 1500}));
  EXPECT_EQ(undoLabel(wp), "Move Frame");
  WpUndo(wp);
  EXPECT_EQ(saved(), before);
}

TEST_F(DragTest, PressDragAndReleaseMoveAndResizeAFrameAndThenSelectIt) {
  showFramedDocument();
  wp->selStart = wp->selEnd = {textBead("Body"), 0};
  const std::string before = saved();
  // Reads position and width afresh at each call, because every drag changes them. If neither
  // neighbour belongs to a frame the values stay 0 and the comparison fails.
  auto attrs = [&] {
    WpFrameAttrs a{};
    if (!WpResolveFrameAttrs(wp, &a, textBead("boxed") + 1)) WpResolveFrameAttrs(wp, &a, textBead("boxed") - 1);
    return std::vector<int>{a.xpos, a.ypos, a.width};
  };
  FmRect* f = shownFrame(wp);
  ASSERT_NE(f, nullptr);
  // On the frame's left edge, the cursor outside it: the press takes the frame.
  const int x = f->x - ds().viewLeft + 1, y = f->y - ds().viewTop + f->height / 2;
  WpButtonDown(wp, x, y, 0);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_MOVE_FRAME);
  WpButtonUp(wp, x, y, 0);
  EXPECT_EQ(saved(), before) << "a release without motion";
  EXPECT_EQ(ds().dragStatus, DS_DRAG_NONE);

  const Picture plain = grab();
  WpButtonDown(wp, x, y, 0);
  // Two motions are sent, so the second also has to take off the outline the first one drew.
  WpMouseDrag(wp, x + 10, y + 3, 0, 0);
  WpMouseDrag(wp, x + 30, y + 6, 0, 0);
  const FmRectangle outline = DsDragRectangle();
  // The outline's last column and row. The samples are taken two pixels above the corner, on the
  // right edge.
  const int edgeX = outline.x + outline.width - 1, edgeY = outline.y + outline.height - 1;
  EXPECT_FALSE(grab().at(edgeX, edgeY - 2) == plain.at(edgeX, edgeY - 2)) << "the outline follows the pointer";
  EXPECT_TRUE(grab().at(x - 1, y) == plain.at(x - 1, y)) << "no outline where the frame was";
  WpButtonUp(wp, x + 30, y + 6, 0);
  // The release, at the last motion's point, takes the outline off.
  EXPECT_TRUE(grab().at(edgeX, edgeY - 2) == plain.at(edgeX, edgeY - 2));
  EXPECT_EQ(attrs(), (std::vector<int>{2400, 3080, 1500}));
  EXPECT_TRUE(wp->frameSelected);
  EXPECT_EQ(undoLabel(wp), "Move Frame");

  // The selected frame's bottom-right handle, 30 pixels to the right.
  FmFormatDoc(wp);
  redraw();
  f = shownFrame(wp);
  ASSERT_NE(f, nullptr);
  const int rx = f->x - ds().viewLeft + f->width - 1, ry = f->y - ds().viewTop + f->height - 1;
  // Kept before the drag, because the expected width is computed after the release, when f may no
  // longer be valid.
  const int width = f->width;
  WpButtonDown(wp, rx, ry, 0);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_BOTTOM_RIGHT);
  WpMouseDrag(wp, rx + 30, ry, 0, 0);
  WpButtonUp(wp, rx + 30, ry, 0);
  EXPECT_EQ(attrs(), (std::vector<int>{2400, 3080, DsPixToMilsX(wp, width + 30)}));
  EXPECT_EQ(undoLabel(wp), "Resize Frame");
  // The resize is undone first and the move second. The earlier release without motion must not
  // have added a step, or two would not bring the document back.
  WpUndo(wp);
  WpUndo(wp);
  EXPECT_EQ(saved(), before);
}

TEST_F(DragTest, DraggingFromAboveAColumnSelectsWholeColumnsThenTextOutsideTheTable) {
  auto cells = [](const std::string& row) {
    return "<row_start>\n" + para("a" + row) + "<cell_end width:2000>\n" + para("b" + row) + "<cell_end width:2000>\n" +
           para("c" + row) + "<cell_end width:2000 lastCellInRow>\n";
  };
  readFlow(para("Before.") + cells("1") + cells("2") + para("After."), "", kLetter);
  show();
  redraw();
  const FmRectangle a1 = cellRect("a1"), c2 = cellRect("c2"), b1 = cellRect("b1");
  // One pixel below the top of the cell is close enough to its upper edge for the press to start a
  // column selection instead of placing the cursor.
  const int x = a1.x + a1.width / 2, y = a1.y + 1;
  WpButtonDown(wp, x, y, 0);
  ASSERT_EQ(ds().dragStatus, DS_DRAG_SELECT_COLUMN);
  int first = 0, last = 0;
  WpFindBeadsOfCol(wp, textBead("a1"), &first, &last);
  EXPECT_EQ((std::vector<int>{wp->selStart.bead, wp->selStart.offset, wp->selEnd.bead, wp->selColumns}),
            (std::vector<int>{first, 0, last, 1}));
  // Across to the third column: three whole columns.
  WpMouseDrag(wp, c2.x + c2.width / 2, c2.y + c2.height / 2, 0, 0);
  WpFindBeadsOfCol(wp, textBead("c2"), &first, &last);
  EXPECT_EQ(wp->selStart.bead, textBead("a1"));
  // The pointer is in the second row, but the selection ends at the last bead of the third column,
  // as it would from any row.
  EXPECT_EQ(wp->selEnd.bead, last);
  EXPECT_EQ(wp->selColumns, 3);
  // Back to the middle column, then below the table: text from the table's start.
  WpMouseDrag(wp, b1.x + b1.width / 2, b1.y + b1.height / 2, 0, 0);
  // The selection shrinks again when the pointer goes back, so the count follows the pointer and
  // not the farthest column reached.
  EXPECT_EQ(wp->selColumns, 2);
  const WpLoc after{textBead("After."), 3};
  FmGob* g = DsFindGobOfLocation(wp, &after);
  ASSERT_NE(g, nullptr);
  WpMouseDrag(wp, g->x - ds().viewLeft + g->width / 2, g->y - ds().viewTop + g->height / 2, 0, 0);
  int tableFirst = 0, tableLast = 0;
  WpFindBeadsOfTable(wp, textBead("a1"), &tableFirst, &tableLast);
  // Outside the table the column block becomes a text selection. Its start goes to the table's
  // first bead, so the whole table is included, and selColumns returns to 0.
  EXPECT_EQ(wp->selStart.bead, tableFirst);
  EXPECT_EQ(wp->selEnd.bead, textBead("After."));
  EXPECT_EQ(wp->selColumns, 0);
  WpButtonUp(wp, g->x, g->y, 0);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_NONE);
}

// A corner handle that crosses keeps the far edge: the bottom-right one pulled to x 80 gives 80 to
// 149, width 70. A side handle turns about the edge it crossed: the right one pulled to 90 gives
// 90 to 100, width 11.
TEST(DragRectangle, HandlesFlipWhenThePointerCrossesAndSizesStayPositive) {
  struct Case {
    int status;
    int px, py;
    int wantStatus;
    FmRectangle want;
  } cases[] = {
      // A box at (100, 100), 50 by 40: right 149, bottom 139.
      {DS_DRAG_BOTTOM_RIGHT, 170, 150, DS_DRAG_BOTTOM_RIGHT, {100, 100, 71, 51}},
      {DS_DRAG_BOTTOM_RIGHT, 80, 150, DS_DRAG_BOTTOM_LEFT, {80, 100, 70, 51}},
      {DS_DRAG_BOTTOM_RIGHT, 80, 90, DS_DRAG_TOP_LEFT, {80, 90, 70, 50}},
      {DS_DRAG_TOP_LEFT, 120, 110, DS_DRAG_TOP_LEFT, {120, 110, 30, 30}},
      {DS_DRAG_TOP_LEFT, 160, 110, DS_DRAG_TOP_RIGHT, {100, 110, 61, 30}},
      {DS_DRAG_TOP, 125, 160, DS_DRAG_BOTTOM, {100, 139, 50, 22}},
      {DS_DRAG_RIGHT, 90, 120, DS_DRAG_LEFT, {90, 100, 11, 40}},
      {DS_DRAG_LEFT, 149, 120, DS_DRAG_LEFT, {149, 100, 0, 40}},
  };
  for (const Case& c : cases) {
    // Each case begins with a fresh box and status, because the call changes both in place and a
    // flipped handle would otherwise carry over into the next case.
    FmRectangle r{100, 100, 50, 40};
    int status = c.status;
    DsResizeDragRect(&status, &r, c.px, c.py);
    EXPECT_EQ(status, c.wantStatus) << c.status << " to " << c.px << "," << c.py;
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
              (std::vector<int>{c.want.x, c.want.y, c.want.width, c.want.height}))
        << c.status << " to " << c.px << "," << c.py;
  }
}

TEST_F(DragTest, ANewFrameDraggedUpAndLeftHasAPositiveSize) {
  readFlow(para("Text."), "", kLetter);
  show();
  redraw();
  const Picture plain = grab();
  WpStartNewFrame(wp);
  // A new frame has no rect yet, so null is passed and the press point becomes the fixed corner.
  ASSERT_TRUE(WpStartDragging(wp, nullptr, 300, 300));
  WpMoveDragging(wp, 250, 260);
  WpMoveDragging(wp, 200, 250);
  const FmRectangle r = DsDragRectangle();
  // Both corners count as part of the box: 200 to 300 is 101 pixels and 250 to 300 is 51. The
  // pointer is up and left of the press point, so the handle has become the top-left one.
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{200, 250, 101, 51}));
  EXPECT_EQ(ds().dragStatus, DS_DRAG_TOP_LEFT);
  // One outline on the screen, and none after the release.
  const Picture outlined = grab();
  EXPECT_FALSE(outlined.at(200, 270) == plain.at(200, 270));
  EXPECT_TRUE(outlined.at(250, 251) == plain.at(250, 251)) << "the first outline was erased";
  WpEndDragging(wp, 200, 250);
  // The mode set by WpStartNewFrame is switched off by hand before the last picture is taken.
  ds().newFrameMode = false;
  const Picture done = grab();
  for (int y = 250; y < 301; ++y) ASSERT_EQ(done.at(200, y), plain.at(200, y)) << y;
}

}  // namespace

namespace {

// Any pixel of an anchor's box (14 by 13 from its corner) that is not white.
bool inkInAnchorBox(const Picture& p, int x, int y) {
  // Anything but pure white counts as ink, so the test means something only where the page is
  // blank. The caller checks that by asking the same box in the plain picture.
  for (int j = 0; j < 13; ++j)
    for (int i = 0; i < 14; ++i)
      if (!(p.at(x + i, y + j) == kWhite)) return true;
  return false;
}

}  // namespace

// While a frame is dragged, an anchor left of its start line and one left of the
// line it would go to show; the release takes both off.
TEST_F(DragTest, ADraggedFrameShowsWhereItWouldBeAnchored) {
  std::string body;
  // Twelve short paragraphs give the frame separate lines to be anchored to, and its own text
  // comes after them in the flow.
  for (int i = 0; i < 12; ++i) body += para("Line " + std::to_string(i));
  readFlow(body + "<text \"boxed\">\n<para \"Normal\" xpos:4000 ypos:3000 width:1500 height:900>\n" + para("End."),
           "", kLetter);
  show();
  redraw();
  WpUndoActivate(wp, true);
  FmRect* f = shownFrame(wp);
  ASSERT_NE(f, nullptr);
  const int frameBead = textBead("boxed");
  const FmLine* line2 = DsLineInFlowFromLocation(wp, {textBead("Line 2"), 0});
  const FmLine* line5 = DsLineInFlowFromLocation(wp, {textBead("Line 5"), 0});
  ASSERT_TRUE(line2 && line5);
  // A frame put at a line's top is anchored to it; nothing outside the main flow is.
  EXPECT_EQ(DsBestLineForFrame(wp, f->x - ds().viewLeft, line5->y - ds().viewTop + 1, frameBead), line5);
  EXPECT_EQ(DsBestLineForFrame(wp, f->x - ds().viewLeft, line5->y - ds().viewTop + 1, 1), nullptr);

  const Picture plain = grab();
  wp->selStart = wp->selEnd = {frameBead, 0};
  const int x = f->x - ds().viewLeft + 1, y = f->y - ds().viewTop + f->height / 2;
  WpButtonDown(wp, x, y, 0);
  ASSERT_EQ(ds().dragStatus, DS_DRAG_MOVE_FRAME);
  ASSERT_TRUE(ds().startAnchor.shown);
  // Copied because the release clears the anchor's state, while its position is needed afterwards
  // to check that the pixels are gone.
  const DsDisplay::TransientAnchor start = ds().startAnchor;
  EXPECT_TRUE(inkInAnchorBox(grab(), start.x, start.y));
  EXPECT_FALSE(inkInAnchorBox(plain, start.x, start.y));
  // The frame's top moved up to line 2: a second anchor there, the first stays.
  const int dy = line2->y - f->y;
  const WpLoc line2Start = line2->start;
  const int line2Y = line2->y - ds().viewTop;
  // The stop halfway makes the second anchor follow the frame over more than one position before
  // it settles.
  WpMouseDrag(wp, x, y + dy / 2, 0, 0);
  WpMouseDrag(wp, x, y + dy, 0, 0);
  ASSERT_TRUE(ds().newAnchor.shown);
  EXPECT_EQ(ds().newAnchor.line.bead, line2Start.bead);
  EXPECT_EQ(ds().newAnchor.y, line2Y);
  // Both anchors stand left of lines that begin at the same margin, so they share one x and differ
  // only in height.
  EXPECT_EQ(ds().newAnchor.x, start.x);
  const DsDisplay::TransientAnchor moved = ds().newAnchor;
  Picture during = grab();
  EXPECT_TRUE(inkInAnchorBox(during, moved.x, moved.y));
  EXPECT_TRUE(inkInAnchorBox(during, start.x, start.y));
  WpButtonUp(wp, x, y + dy, 0);
  EXPECT_FALSE(ds().startAnchor.shown || ds().newAnchor.shown);
  const Picture after = grab();
  EXPECT_FALSE(inkInAnchorBox(after, moved.x, moved.y));
  EXPECT_FALSE(inkInAnchorBox(after, start.x, start.y));
}
