// Borders through style chains, the border set the selection addresses and what
// the border dialog shows for it, border boxes, the line that wins where cells
// meet, and the tab stops of paragraphs and styles.
#include <vector>

#include "docfixture.h"
#include "wpborder.h"
#include "wpcolor.h"
#include "wpnames.h"
#include "wpput.h"
#include "wptable.h"

namespace {

// A line value for the tables below; dbl sets line flag 1, which marks a double line. The colour
// pointer is stored as given, so the string must outlive the line.
WpBorderLine line(int width, const char* color = nullptr, bool dbl = false) {
  WpBorderLine l{};
  l.width = int16_t(width);
  l.lineFlags = dbl ? 1 : 0;
  l.color = color;
  return l;
}

constexpr uint32_t bit(int line) { return 1u << line; }

WpTabStop stop(int position, uint8_t kind = 0) {
  WpTabStop t{};
  t.tabKind = kind;
  t.position = position;
  return t;
}

// Two overloads under one name let withTabs pick the right resizing call from the type of the
// record.
WpParaRec* resized(WPX* wp, WpParaRec* rec, int n) { return edNormalizePooledParaAttrsSize(wp, rec, n); }
WpStyleRec* resized(WPX* wp, WpStyleRec* rec, int n) { return edNormalizePooledStyleAttrsSize(wp, rec, n); }

// A private record with these stored stops.
template <class R>
R* withTabs(WPX* wp, R* rec, int16_t local, const std::vector<WpTabStop>& stops) {
  // Room comes first, then the stops. The resized record may be another one than was passed in, so
  // callers must store the returned pointer back into their bead.
  rec = resized(wp, rec, int(stops.size()));
  for (size_t i = 0; i < stops.size(); ++i) WpRecTabs(rec)[i] = stops[i];
  rec->localTabs = local;
  return rec;
}

std::vector<int> positions(const WpTabStop* stops, int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(stops[i].position);
  return out;
}

}  // namespace

// A document whose styles show three things: a line inherited from a parent, a parent's line
// hidden by the child, and a chain of styles that runs in a circle.
class BorderDoc : public DocTest {
protected:
  int para = 0;  // a paragraph of style "Child" with no border of its own
  int childStyle = 0;
  void SetUp() override {
    DocTest::SetUp();
    EdStyleBead* parent = style("Parent", nullptr);
    parent->attrs->border.v.lines[WP_BORDER_LEFT] = line(3);
    parent->attrs->border.v.lines[WP_BORDER_TOP] = line(99);  // hidden by the child's
    parent->attrs->border.borderMask = bit(WP_BORDER_LEFT) | bit(WP_BORDER_TOP);
    EdStyleBead* child = style("Child", "Parent");
    child->attrs->border.v.lines[WP_BORDER_TOP] = line(10);
    child->attrs->border.borderMask = bit(WP_BORDER_TOP);
    // Two styles whose parents name each other.
    EdStyleBead* loopA = style("LoopA", "LoopB");
    EdStyleBead* loopB = style("LoopB", "LoopA");
    loopB->attrs->border.v.lines[WP_BORDER_RIGHT] = line(4);
    loopB->attrs->border.borderMask = bit(WP_BORDER_RIGHT);
    int at = styleEnd();
    // The four styles go in as one run, so Child stands one place after Parent, at at + 1.
    insert(at, {parent, child, loopA, loopB});
    childStyle = at + 1;
    // Added after the styles: inserting them moves the flow, and an index taken earlier would be
    // out of date.
    para = addParagraph(wp->flowStart + 1, "x", "Child") - 1;
  }
};

// Each line is looked up by itself along the chain, and the nearest bead that specifies it wins.
// The top comes from Child with 10 and not from Parent with 99; the left, which Child leaves open,
// comes from Parent with 3.
TEST_F(BorderDoc, BordersResolveThroughTheStyleChain) {
  WpBorderAttrs b{};
  uint32_t flags = 0;
  ASSERT_EQ(WpResolveBorderAttrs(wp, &b, &flags, para), 1);
  EXPECT_EQ(flags, bit(WP_BORDER_LEFT) | bit(WP_BORDER_TOP));
  EXPECT_EQ(b.lines[WP_BORDER_TOP].width, 10);
  EXPECT_EQ(b.lines[WP_BORDER_LEFT].width, 3);

  // A style resolves from its parent on; the paragraph's own line wins.
  ASSERT_EQ(WpResolveBorderAttrs(wp, &b, &flags, childStyle), 1);
  EXPECT_EQ(b.lines[WP_BORDER_TOP].width, 10);
  // The paragraph's own top line of 1 now hides the 10 of its style, while the left line still
  // arrives from Parent.
  auto* own = static_cast<EdParagraphBead*>(edCopyBead(wp, WpBead(wp, para)));
  own->attrs->border.v.lines[WP_BORDER_TOP] = line(1);
  own->attrs->border.borderMask = bit(WP_BORDER_TOP);
  edReplaceBead(wp, para, own);
  WpResolveBorderAttrs(wp, &b, &flags, para);
  EXPECT_EQ(b.lines[WP_BORDER_TOP].width, 1);
  EXPECT_EQ(b.lines[WP_BORDER_LEFT].width, 3);

  // A looping chain ends at the first style met twice.
  ASSERT_EQ(WpResolveBorderAttrs(wp, &b, &flags, EdFindStyleByName(wp, "LoopA")), 1);
  EXPECT_EQ(flags, bit(WP_BORDER_RIGHT));
  EXPECT_EQ(b.lines[WP_BORDER_RIGHT].width, 4);

  // Beads that carry no borders give 0, so a caller must look at the result before it uses the
  // attributes.
  EXPECT_EQ(WpResolveBorderAttrs(wp, &b, &flags, 0), 0);
  EXPECT_EQ(WpResolveBorderAttrs(wp, &b, &flags, para - 1), 0);  // a TEXT bead
}

// A cell has no style to fall back on: what its own mask does not name stays at 0.
TEST_F(BorderDoc, CellsInheritNothing) {
  std::vector<EdBead*> r = row({"a"});
  // A one-cell row is row start, text and cell end; the borders sit on the cell end, the third
  // bead.
  auto* ce = static_cast<EdCellEndBead*>(r[2]);
  ce->attrs->border.v.lines[WP_BORDER_BOTTOM] = line(2);
  ce->attrs->border.borderMask = bit(WP_BORDER_BOTTOM);
  int at = wp->flowStart + 1;
  insert(at, r);
  WpBorderAttrs b{};
  uint32_t flags = 0;
  ASSERT_EQ(WpResolveBorderAttrs(wp, &b, &flags, at + 2), 1);
  EXPECT_EQ(flags, bit(WP_BORDER_BOTTOM));
  EXPECT_EQ(b.lines[WP_BORDER_LEFT].width, 0);
}

TEST_F(BorderDoc, TheDialogShowsTheFirstParagraphAndMarksDisagreement) {
  int second = addParagraph(para + 1, "y", "Parent") - 1;
  wp->selStart = {para - 1, 0};
  wp->selEnd = {second - 1, 1};
  WpBorderAttrs b{};
  uint32_t flags = 0, ind = 0;
  EXPECT_EQ(WpResolveCurrentBorderAttrs(wp, &b, &flags, &ind), WP_BORDERS_PARAGRAPH);
  EXPECT_EQ(b.lines[WP_BORDER_TOP].width, 10);
  // The paragraphs resolve to tops of 10 and 99 but share the left line of 3, so just the top is
  // marked. The value shown is the first paragraph's 10.
  EXPECT_EQ(ind, bit(WP_BORDER_TOP));
}

// Two neighbours share a box when their lines look alike. A line not in the mask counts as none
// whatever width is stored with it, and a specified line of width 0 counts as none as well.
TEST(BorderBoxes, WhenNeighbouringParagraphsShareOneBox) {
  struct Case {
    const char* what;
    WpBorderLine aLeft;
    uint32_t aFlags;
    WpBorderLine bLeft;
    uint32_t bFlags;
    int16_t aHMargin;
    int forMerge;
  } cases[] = {
      {"a line of width 0 against none", line(0), bit(WP_BORDER_LEFT), line(5), 0, 0, 1},
      {"a line of width 1 against none", line(1), bit(WP_BORDER_LEFT), line(0), 0, 0, 0},
      {"equal lines", line(2), bit(WP_BORDER_LEFT), line(2), bit(WP_BORDER_LEFT), 0, 1},
      {"different lines", line(2), bit(WP_BORDER_LEFT), line(3), bit(WP_BORDER_LEFT), 0, 0},
      {"neither specified", line(2), 0, line(3), 0, 0, 1},
      {"horizontal margins differ", line(0), 0, line(0), 0, 4, 0},
      {"drop-shadow flags differ", line(0), WP_BM_DROPSHADOW, line(0), 0, 0, 0},
  };
  for (const Case& c : cases) {
    WpBorderAttrs a{}, b{};
    a.lines[WP_BORDER_LEFT] = c.aLeft;
    b.lines[WP_BORDER_LEFT] = c.bLeft;
    a.horizontalMargin = c.aHMargin;
    EXPECT_EQ(EdSameBorderAttrsForMerge(nullptr, &a, c.aFlags, &b, c.bFlags), c.forMerge) << c.what;
  }
  // Shading and the vertical margin matter only for equal borders.
  WpBorderAttrs a{}, b{};
  a.shadingStyle = 3;
  // The shading differs, 3 against 0, but it counts only when the mask names it: with the bit set
  // the borders are unequal, without it they are equal.
  EXPECT_EQ(EdSameBorderAttrs(nullptr, &a, WP_BM_SHADING, &b, WP_BM_SHADING), 0);
  EXPECT_EQ(EdSameBorderAttrs(nullptr, &a, 0, &b, 0), 1);
  b.verticalMargin = 2;
  // A differing vertical margin still lets the boxes merge, yet the stricter comparison after it
  // reports a difference.
  EXPECT_EQ(EdSameBorderAttrsForMerge(nullptr, &a, 0, &b, 0), 1);
  EXPECT_EQ(EdSameBorderAttrs(nullptr, &a, 0, &b, 0), 0);
}

// Unlike the merge test, this compares stored values and flags as they are: a width that differs
// is marked even when neither mask names the line, and so is a flag set on one side with equal
// values.
TEST(BorderBoxes, IndeterminatePartsAreThoseWhoseFlagOrValueDiffers) {
  WpBorderAttrs a{}, b{};
  uint32_t ind = 0;
  WpSetBorderIndeterminateMask(nullptr, &a, 0, &b, 0, &ind);
  EXPECT_EQ(ind, 0u);
  b.lines[WP_BORDER_VERT].width = 1;  // unspecified, yet different
  b.dropShadow = 7;
  WpSetBorderIndeterminateMask(nullptr, &a, bit(WP_BORDER_LEFT), &b, 0, &ind);
  EXPECT_EQ(ind, bit(WP_BORDER_LEFT) | bit(WP_BORDER_VERT) | WP_BM_DROPSHADOW);
}

// Where two cells meet one line is drawn. The weightier one wins, a double line of 2 counting for
// more than a single of 5; at equal weight the darker colour decides, and if that is equal too the
// second argument is taken.
TEST_F(DocTest, TheThickerThenTheDarkerLineWinsWhereCellsMeet) {
  WpColorDef black{"Black", 0, 0, 0, 255}, yellow{"Yellow", 0, 0, 255, 0};
  WpAddColor(wp, &black);
  WpAddColor(wp, &yellow);
  const char* k = WpColorName(wp, "Black");
  const char* y = WpColorName(wp, "Yellow");
  struct Case {
    const char* what;
    WpBorderLine a, b;
    bool aWins;
  } cases[] = {
      {"a double line of 2 over a single of 5", line(2, y, true), line(5, k), true},
      {"a single of 5 under a double of 2", line(5, k), line(2, y, true), false},
      {"black over yellow", line(3, k), line(3, y), true},
      {"yellow under black", line(3, y), line(3, k), false},
      {"equal lines: the second", line(3, k), line(3, k), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WpEffectiveBorderLine(wp, &c.a, &c.b), c.aWins ? &c.a : &c.b) << c.what;
}

// A 2 x 2 table whose cells all have the same six lines and shading.
class CellBorderDoc : public DocTest {
protected:
  // Indexes of the two row start beads, from which the cells are looked up.
  int rowA = 0, rowB = 0;
  void SetUp() override {
    DocTest::SetUp();
    int at = wp->flowStart + 1;
    rowA = at;
    at = insert(at, row({"a", "b"}));
    // insert returns the index after the last new bead, which is where the second row begins.
    rowB = at;
    insert(at, row({"c", "d"}));
    // The empty change is enough to give a cell its default lines, because change fills them in
    // for a cell that has no border mask yet.
    for (int r : {rowA, rowB})
      for (int k = 0; k < 2; ++k) change(r, k, [](WpBorderGroup&) {});
  }
  // Asks for the cell's last bead by row and cell number on each call, so tests need not count
  // beads themselves.
  int cellEnd(int r, int k) {
    int first, last;
    WpFindNthCellBeads(wp, r, k, &first, &last);
    return last;
  }
  // Holds because each cell here contains exactly one text bead, right before its end.
  int cellText(int r, int k) { return cellEnd(r, k) - 1; }
  template <class Fn>
  void change(int r, int k, Fn fn) {
    int i = cellEnd(r, k);
    // Works on a copy that then replaces the cell end. The defaults, width 1 throughout and
    // shading 1, are filled in only while the mask is 0, so a second change to a cell keeps what
    // the first one set.
    auto* ce = static_cast<EdCellEndBead*>(edCopyBead(wp, WpBead(wp, i)));
    WpBorderGroup& g = ce->attrs->border;
    if (!g.borderMask) {
      for (WpBorderLine& l : g.v.lines) l = line(1);
      g.v.shadingStyle = 1;
      g.borderMask = 0x7F;
    }
    fn(g);
    edReplaceBead(wp, i, ce);
  }
  // Selects from the start of one cell's text to the end bead of another, so that whole cells are
  // covered. The column count is not worked out here and has to match the cells given.
  void select(int r1, int k1, int r2, int k2, int columns) {
    wp->selStart = {cellText(r1, k1), 0};
    wp->selEnd = {cellEnd(r2, k2), 0};
    wp->selColumns = columns;
  }
};

// Reaching the cell end bead is what makes a selection one of cells: stopping inside the text
// addresses the paragraph instead. With several cells, the rows and columns they span choose
// between row, column and block.
TEST_F(CellBorderDoc, TheSelectionAddressesOneBorderSet) {
  struct Case {
    const char* what;
    WpLoc start, end;
    // The two-cell cases both end at the last cell of the second row: starting in that same row
    // with 2 columns gives row cells, starting a row higher with 1 column gives column cells.
    int columns, kind;
  } cases[] = {
      {"a cursor in a cell", {cellText(rowA, 0), 0}, {cellText(rowA, 0), 0}, 0, WP_BORDERS_CELL},
      {"a cursor in a paragraph", {wp->flowEnd - 2, 0}, {wp->flowEnd - 2, 0}, 0, WP_BORDERS_PARAGRAPH},
      {"one whole cell", {cellText(rowA, 1), 0}, {cellEnd(rowA, 1), 0}, 0, WP_BORDERS_CELL},
      {"part of one cell", {cellText(rowA, 1), 0}, {cellText(rowA, 1), 1}, 0, WP_BORDERS_PARAGRAPH},
      {"two cells of a row", {cellText(rowB, 0), 0}, {cellEnd(rowB, 1), 0}, 2, WP_BORDERS_ROW_CELLS},
      {"two cells of a column", {cellText(rowA, 1), 0}, {cellEnd(rowB, 1), 0}, 1, WP_BORDERS_COLUMN_CELLS},
      {"a 2 x 2 block", {cellText(rowA, 0), 0}, {cellEnd(rowB, 1), 0}, 2, WP_BORDERS_BLOCK},
      {"from a cell into the text after", {cellText(rowB, 1), 0}, {wp->flowEnd - 2, 0}, 0, WP_BORDERS_PARAGRAPH},
  };
  for (const Case& c : cases) {
    wp->selStart = c.start;
    wp->selEnd = c.end;
    wp->selColumns = c.columns;
    EXPECT_EQ(WpBorderTypeFromCursor(wp), c.kind) << c.what;
  }
}

TEST_F(CellBorderDoc, TheBlockShowsItsOuterAndInnerLines) {
  change(rowA, 0, [](WpBorderGroup& g) {
    g.v.lines[WP_BORDER_BOTTOM] = line(7);
    g.v.lines[WP_BORDER_RIGHT] = line(8);
  });
  change(rowB, 1, [](WpBorderGroup& g) { g.v.lines[WP_BORDER_BOTTOM] = line(9); });
  select(rowA, 0, rowB, 1, 2);
  WpBorderAttrs b{};
  uint32_t flags = 0, ind = 0;
  ASSERT_EQ(WpResolveCurrentBorderAttrs(wp, &b, &flags, &ind), WP_BORDERS_BLOCK);
  EXPECT_EQ(b.lines[WP_BORDER_HORIZ].width, 7);  // between the rows: a's bottom
  EXPECT_EQ(b.lines[WP_BORDER_VERT].width, 8);   // between the columns: a's right
  // The lower left cell still has a bottom of 1, so the 9 shows that the last cell of the block
  // supplies the bottom line.
  EXPECT_EQ(b.lines[WP_BORDER_BOTTOM].width, 9);
  EXPECT_EQ(b.lines[WP_BORDER_RIGHT].width, 1);
  EXPECT_EQ(flags, 0x7Fu);
}

// One cell at a time gets a different colour on one part. A side on the rim of the block marks the
// outer line of that name, and a side facing another cell marks the inner line between them: the
// top of the second row marks the horizontal one.
TEST_F(CellBorderDoc, EachDifferingCellMarksOnlyThePartItBelongsTo) {
  const char* red = WpColorName(wp, "Red");
  struct Case {
    const char* what;
    // Row and column count from 0 within the 2 x 2 table.
    int row, col, line;  // line -1: the shading
    uint32_t ind;
  } cases[] = {
      {"top of the first row", 0, 1, WP_BORDER_TOP, bit(WP_BORDER_TOP)},
      {"top of the second row", 1, 0, WP_BORDER_TOP, bit(WP_BORDER_HORIZ)},
      {"right of the first column", 0, 0, WP_BORDER_RIGHT, bit(WP_BORDER_VERT)},
      {"left of the second column", 1, 1, WP_BORDER_LEFT, bit(WP_BORDER_VERT)},
      {"left of the last row's first cell", 1, 0, WP_BORDER_LEFT, bit(WP_BORDER_LEFT)},
      {"right of the first row's last cell", 0, 1, WP_BORDER_RIGHT, bit(WP_BORDER_RIGHT)},
      {"shading", 1, 1, -1, WP_BM_SHADING},
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly built table, otherwise the cells changed by earlier cases
    // would be marked too.
    TearDown();
    SetUp();
    change(c.row ? rowB : rowA, c.col, [&](WpBorderGroup& g) {
      if (c.line < 0)
        g.v.fgColor = red;
      else
        g.v.lines[c.line].color = red;
    });
    select(rowA, 0, rowB, 1, 2);
    WpBorderAttrs b{};
    uint32_t flags = 0, ind = 0;
    WpResolveCurrentBorderAttrs(wp, &b, &flags, &ind);
    EXPECT_EQ(ind, c.ind) << c.what;
  }
}

// Styles for looking up tab stops: List has local stops and an indent, Body has neither and hangs
// under the top style.
class TabDoc : public DocTest {
protected:
  int para = 0;
  void SetUp() override {
    DocTest::SetUp();
    // The top style keeps two stored stops without marking them local.
    auto* top = static_cast<EdStyleBead*>(edCopyBead(wp, WpBead(wp, 3)));
    top->attrs = withTabs(wp, top->attrs, 0, {stop(100), stop(200)});
    edReplaceBead(wp, 3, top);
    EdStyleBead* body = style("Body", "Normal");
    EdStyleBead* list = style("List", "Body");
    // The stop at 500 is stored as deleted: it belongs to the list but must not appear among the
    // resolved stops.
    list->attrs = withTabs(wp, list->attrs, 1, {stop(360), stop(500, WP_TAB_DELETED), stop(1440)});
    list->attrs->para.v.leftIndent = 720;
    list->attrs->para.v.level = 2;
    list->attrs->para.v.paraFlags = WP_PF_INDENTTOLEVEL;
    list->attrs->para.paraMask = WP_PM_LEFTINDENT | WP_PM_LEVEL | WP_PM_INDENTTOLEVEL;
    insert(styleEnd(), {body, list});
    auto* first = static_cast<EdDocumentStartBead*>(edCopyBead(wp, WpBead(wp, 1)));
    // The indent for one level. List is at level 2 with indent-to-level on, which shifts its stops
    // by 2 x 100 = 200.
    first->levelIndent = 100;
    edReplaceBead(wp, 1, first);
    para = addParagraph(wp->flowStart + 1, "x", "Body") - 1;
  }
};

// The three functions build on each other: the first gives the stops of the nearest local list,
// the second adds a stop at the left indent, and the third shifts the result by the level. For
// List, 360 becomes 560, 720 becomes 920 and 1440 becomes 1640.
TEST_F(TabDoc, StopsComeFromTheBeadOrItsStyleChain) {
  WpTabStop out[WP_MAX_TABS];
  struct Case {
    const char* what;
    const char* style;
    int (*resolve)(WPX*, WpTabStop*, int);
    std::vector<int> positions;
  } cases[] = {
      {"no local stops anywhere: the top style's", "Body", WpResolveParaTabs, {100, 200}},
      {"a style's local stops, the deleted one left out", "List", WpResolveParaTabs, {360, 1440}},
      {"with the left-indent stop", "List", WpResolveStyleTabs, {360, 720, 1440}},
      {"shifted by level x levelIndent", "List", WpResolveAllParaTabs, {560, 920, 1640}},
  };
  for (const Case& c : cases) {
    auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, WpBead(wp, para)));
    p->attrs->styleName = WpStyleName(wp, c.style);
    edReplaceBead(wp, para, p);
    // The resolver returns the number of stops and fills out before positions starts to read it;
    // entries beyond that number are left from earlier cases.
    EXPECT_EQ(positions(out, c.resolve(wp, out, para)), c.positions) << c.what;
  }
  // The paragraph still has the style List from the last case, so the stops are 360, 720 and 1440,
  // and the middle one is the stop made from the indent.
  WpResolveStyleTabs(wp, out, para);
  EXPECT_EQ(out[1].tabKind, WP_TAB_INDENT);
  EXPECT_EQ(WpResolveStyleTabs(wp, out, para - 1), 0);  // a TEXT bead
}

TEST_F(TabDoc, TheIndentStopGoesAfterStopsAtItsPosition) {
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, WpBead(wp, para)));
  p->attrs = withTabs(wp, p->attrs, 1, {stop(0, 1), stop(300, 2)});
  p->attrs->para.v.leftIndent = 0;
  // The mask bit makes the left indent of 0 a specified value of the paragraph itself.
  p->attrs->para.paraMask = WP_PM_LEFTINDENT;
  edReplaceBead(wp, para, p);
  WpTabStop out[WP_MAX_TABS];
  // Two stored stops and the indent stop make three. Both the kind 1 stop and the indent are at 0;
  // the stored one comes first, then the indent, then 300.
  ASSERT_EQ(WpResolveStyleTabs(wp, out, para), 3);
  EXPECT_EQ(out[0].tabKind, 1);
  EXPECT_EQ(out[1].tabKind, WP_TAB_INDENT);
  EXPECT_EQ(out[2].position, 300);
}

TEST_F(TabDoc, AListLongerThanTheWorkingSetIsCut) {
  std::vector<WpTabStop> many;
  // Sixty stops are more than WP_MAX_TABS, the size of out, so the resolvers have to stop at that
  // limit. All lie at 10000 or beyond, far to the right of the indent.
  for (int i = 0; i < 60; ++i) many.push_back(stop(10000 + i));
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, WpBead(wp, para)));
  p->attrs = withTabs(wp, p->attrs, 1, many);
  edReplaceBead(wp, para, p);
  WpTabStop out[WP_MAX_TABS];
  EXPECT_EQ(WpResolveParaTabs(wp, out, para), WP_MAX_TABS);
  // The indent stop is sorted in at the front and the count stays at the limit, so room for it is
  // made at the end of the list.
  EXPECT_EQ(WpResolveStyleTabs(wp, out, para), WP_MAX_TABS);
  EXPECT_EQ(out[0].tabKind, WP_TAB_INDENT);
}
