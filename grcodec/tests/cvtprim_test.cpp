// Stand-alone documents and the constructors of converted documents: defaults,
// the run-time layer's aborts, the paint list, shapes, markers, fonts and text,
// fills, the transparent colour and ellipse polygons.
#include "cvtprim.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

#include "cmaps.h"
#include "cvtstream.h"
#include "docfixture.h"
#include "cvtview.h"

namespace {

using StandAloneTest = DocTest;

// Lengths are in thousandths of an inch, so 8500 by 11000 is a letter page. The page origin lies
// one margin of 500 inside the page: 59750 + 500 = 60250 across and 58000 + 500 = 58500 down.
TEST_F(StandAloneTest, DocumentDefaults) {
  const GeCodecFields& c = ge.cvt;
  EXPECT_EQ(c.defTabSize, 1000);
  EXPECT_EQ(c.dotsPerInch, 1000);
  EXPECT_EQ(c.gridSpacing, 250);
  EXPECT_EQ(c.unitSize, 1000);
  EXPECT_EQ(c.unitDigits, 3);
  EXPECT_STREQ(c.unitName, "in.");
  EXPECT_EQ(c.palLineWidths[0], 28);
  EXPECT_EQ(c.palLineWidths[3], 70);
  EXPECT_EQ(c.slideStyle[1], 5);
  EXPECT_EQ(c.editorSettings[0], -1);
  EXPECT_EQ(c.editorSettings[2], 50);
  EXPECT_EQ(ge.printInfo.pageX, 59750);
  EXPECT_EQ(ge.printInfo.pageY, 58000);
  EXPECT_EQ(ge.printInfo.pageWidth, 8500);
  EXPECT_EQ(ge.printInfo.pageHeight, 11000);
  EXPECT_EQ(ge.printInfo.margins[3], 500);
  EXPECT_EQ(ge.printInfo.scale[1], 100);
  EXPECT_EQ(ge.pageOriginX, 60250);
  EXPECT_EQ(ge.pageOriginY, 58500);
  EXPECT_EQ(c.rezX, 1000);
  EXPECT_EQ(c.rezZeroY, 58500);
  EXPECT_EQ(c.slideShowFlags, 3u);
  ThingAttr defaults;
  // The local structure starts uninitialised, so a match with the document's attributes needs
  // cvtInitAttrs to fill it completely by itself.
  cvtInitAttrs(&ge, &defaults);
  EXPECT_EQ(std::memcmp(&ge.defAttr, &defaults, sizeof defaults), 0);
}

TEST_F(StandAloneTest, FreePagesWithoutPagesStillResetsTheCurrentPage) {
  mlFreePages(&ge);
  EXPECT_EQ(ge.pageCount, 0);
  EXPECT_EQ(ge.paintList, nullptr);
  ge.curPage = 3;
  // The list pointer is deliberately not a thing. With no pages left the call must reset it
  // without following it.
  ge.paintList = reinterpret_cast<thing*>(&ge);
  mlFreePages(&ge);
  EXPECT_EQ(ge.curPage, 0);
  EXPECT_EQ(ge.paintList, nullptr);
}

// These calls end the process, so they run in a child and the parent checks exit code and error
// output. A pattern between ^ and $ demands that the message be the whole output; the empty
// pattern accepts anything.
TEST(RunTime, EditorOnlyServicesAndAssertionsEndTheProgramWithAFailure) {
  EXPECT_EXIT(mlInMatrix(), ::testing::ExitedWithCode(1), "^mlInMatrix called\n$");
  EXPECT_EXIT(badAssert(), ::testing::ExitedWithCode(1), "badAssert called");
  EXPECT_EXIT(GECVT_assert(0, nullptr), ::testing::ExitedWithCode(1), "");
  // A true assertion has to return, which is why it can run in the test's own process.
  GECVT_assert(1, nullptr);
  // The first argument becomes the exit code and the second is the text printed.
  EXPECT_EXIT(HardErrhandler(3, "no room"), ::testing::ExitedWithCode(3), "^no room\n$");
  EXPECT_EXIT(
      {
        std::signal(SIGSEGV, Segvhandler);
        std::raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(11), "Segmentation Violation");
  EXPECT_EXIT(Bushandler(7), ::testing::ExitedWithCode(7), "Bus Error");
  EXPECT_EXIT(Traphandler(5), ::testing::ExitedWithCode(5), "Trace/BPT trap");
}

using PaintListTest = DocTest;

TEST_F(PaintListTest, InsertPositions) {
  struct Case {
    int position;
    const char* order;  // the list after inserting t into [a, b]
  };
  // In a list of two, position 2 equals the count and appends, as -1 does. Position 3 lies past
  // the end and is refused, which leaves the list as it was.
  const Case cases[] = {{0, "tab"}, {1, "atb"}, {2, "abt"}, {3, "ab"}, {-1, "abt"}};
  for (const Case& c : cases) {
    thing* a = makePrim(&ge, POLYLINE);
    thing* b = makePrim(&ge, POLYLINE);
    thing* t = makePrim(&ge, POLYLINE);
    cvtAddToPaintList(&ge, a, -1);
    cvtAddToPaintList(&ge, b, -1);
    const int added = tAddToPaintList(&ge, t, c.position);
    std::string order;
    // Things are told apart by address, and whatever is neither a nor b is taken for the inserted
    // one.
    for (int i = 0; i < count(); i++) order += member(i) == a ? 'a' : member(i) == b ? 'b' : 't';
    EXPECT_EQ(order, c.order) << c.position;
    // A refused thing still belongs to the caller. An accepted one is in the list by now and
    // leaves it in the loop below, so disposing of it here would release it too early.
    if (!added) disposeThing(&ge, t, 1);
    while (count()) cvt_remove_from_plist(&ge, 0);
  }
}

// Parts take their number from a counter in the state, which therefore stands at the next free
// number, 2, after two parts.
TEST_F(PaintListTest, PartsAreNumberedAndRemembered) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
  ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
  EXPECT_EQ(member(0)->id, 0);
  EXPECT_EQ(member(1)->id, 1);
  EXPECT_EQ(st->curPart, member(1));
  EXPECT_EQ(st->partCounter, 2);
  // The constructor ending in Org builds the same kind of thing but leaves the list alone, so the
  // caller has to add it or dispose of it.
  thing* loose = CvtRectOrg(&ge, st, 0, 0, 1, 1);
  EXPECT_EQ(count(), 2) << "made, not added";
  disposeThing(&ge, loose, 1);
}

using ShapeTest = DocTest;

TEST_F(ShapeTest, LinesKeepTheirOrderUntilFixed) {
  ASSERT_EQ(CvtLine(&ge, st, 10, 20, 5, 5), 0);
  thing* t = member(0);
  EXPECT_EQ(t->kind, LINE);
  // The extent holds the start in left and top and the end in right and bottom, so left may exceed
  // right. That keeps the direction of the line until primFix sorts the corners: x from 10 and 5
  // to 5 and 10.
  EXPECT_EQ(t->extent.left, 10 + o().x);
  EXPECT_EQ(t->extent.top, 20 + o().y);
  EXPECT_EQ(t->extent.right, 5 + o().x);
  EXPECT_EQ(t->extent.bottom, 5 + o().y);
  ASSERT_EQ(t->paths[0].npts, 2);
  EXPECT_EQ(t->paths[0].pts[1].x, 5 + o().x);
  primFix(&ge, t, LINE);
  EXPECT_EQ(t->extent.left, 5 + o().x);
  EXPECT_EQ(t->extent.bottom, 20 + o().y);
  CalcBounds(&ge, t);
  EXPECT_EQ(t->extent.right, 10 + o().x);
}

TEST_F(ShapeTest, EllipsesRectanglesPolygonsAndSplines) {
  // Half the size is taken in whole numbers, so a width of 7 reaches 3 to either side and the
  // extent spans 6. The path is the box with its first corner repeated, and point 2 is the corner
  // opposite the first.
  thing* e = CvtCreateEllipse(&ge, st, {0, 0}, 7, 4, 0, 900);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->extent.left, -3 + o().x);
  EXPECT_EQ(e->extent.top, -2 + o().y);
  EXPECT_EQ(e->extent.right, 3 + o().x);
  EXPECT_EQ(e->extent.bottom, 2 + o().y);
  ASSERT_EQ(e->paths[0].npts, 5);
  EXPECT_EQ(e->paths[0].pts[2].x, 3 + o().x);
  EXPECT_EQ(count(), 0);
  // Mirrored boxes mirror the arc: the quarter from 12 to 3 o'clock, mirrored about
  // both axes, runs from 6 to 9 o'clock.
  std::swap(e->extent.left, e->extent.right);
  std::swap(e->extent.top, e->extent.bottom);
  primFix(&ge, e, ELLIPSE);
  const auto* d = static_cast<EllData*>(e->data);
  EXPECT_EQ(d->startAngle, 1800);
  EXPECT_EQ(d->endAngle, 2700);
  int s = 0, t = 900;
  // Mirroring about 1800 replaces an angle by 1800 minus it and swaps the ends, so the arc still
  // runs clockwise: 0 to 900 becomes 900 to 1800. Mirroring that about 3600 gives the 1800 to 2700
  // seen above.
  ellFlip(&ge, &s, &t, 1800);
  EXPECT_EQ(s, 900);
  EXPECT_EQ(t, 1800);
  EXPECT_EQ(e->extent.left, -3 + o().x);
  disposeThing(&ge, e, 1);

  // A circle takes no angles as arguments but reads them from the state, so they have to be set
  // before the call.
  st->startAngle = 100;
  st->endAngle = 200;
  ASSERT_EQ(CvtCircle(&ge, st, {100, 100}, 50), 0);
  EXPECT_EQ(member(0)->extent.left, 50 + o().x);
  EXPECT_EQ(static_cast<EllData*>(member(0)->data)->endAngle, 200);
  ASSERT_EQ(CvtRoundRect(&ge, st, 0, 0, 100, 50, 10, 5), 0);
  EXPECT_EQ(static_cast<RectData*>(member(1)->data)->radiusY, 5);
  const Point pts[3] = {{5, 9}, {-2, 4}, {7, 1}};
  ASSERT_EQ(CvtPoly(&ge, st, pts, 3), 0);
  EXPECT_EQ(member(2)->extent.left, -2 + o().x);
  EXPECT_EQ(member(2)->extent.bottom, 9 + o().y);
  // The extent covers the control points as well as the curve's own points, so it can be larger
  // than the drawn curve: right is 50 and top is -40, both from the first control point.
  const Point ctl[2] = {{50, -40}, {0, 0}};
  ASSERT_EQ(CvtSpline(&ge, st, 2, pts, 2, ctl), 0);
  EXPECT_EQ(member(3)->extent.right, 50 + o().x);
  EXPECT_EQ(member(3)->extent.top, -40 + o().y);
  EXPECT_EQ(member(3)->paths[0].nctl, 2);
  // With a count of zero the path is empty, but the extent still comes from the first point of the
  // array, so the array must hold one.
  thing* none = CvtCreatePoly(&ge, st, pts, 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->extent.right, 5 + o().x);
  EXPECT_EQ(none->paths[0].npts, 0);
  disposeThing(&ge, none, 1);
}

// An angle a becomes 90 - a, in tenths of a degree, and start and end change places because the
// sense of rotation turns round. The start is brought into one turn and the end is then raised
// above it: 90 to 0 gives 900 and 0, so the end becomes 3600. Equal angles make a full turn, 450
// to 4050.
TEST(Angles, CounterClockwiseFromThreeToClockwiseFromTwelve) {
  struct Case {
    int start, end, newStart, newEnd;
  };
  const Case cases[] = {{0, 90, 0, 900},     {90, 0, 900, 3600},    {45, 45, 450, 4050},
                        {-90, 0, 900, 1800}, {360, 450, 0, 900},    {180, 270, 1800, 2700}};
  for (const Case& c : cases) {
    int s = c.start, e = c.end;
    CvtAngles(&s, &e);
    EXPECT_EQ(s, c.newStart) << c.start << " " << c.end;
    EXPECT_EQ(e, c.newEnd) << c.start << " " << c.end;
  }
}

TEST(Sizes, FontSizesAndFillPercents) {
  GE ge{};
  // The nearest available size is taken, and a tie goes to the smaller one: 16 lies midway between
  // 14 and 18 and gives 14, while 17 gives 18.
  const int sizes[][2] = {{7, 6}, {8, 8}, {9, 8}, {11, 10}, {13, 12}, {16, 14}, {17, 18}, {30, 24}, {31, 36}};
  for (const auto& s : sizes) EXPECT_EQ(GetKvFontSize(&ge, s[0]), s[1]) << s[0];
  // Fills are in thousandths, in steps of 125, and the two functions are inverse to each other
  // over this table.
  const int fills[][2] = {{5, 1000}, {14, 875}, {4, 750}, {22, 625}, {3, 500},
                          {11, 375}, {2, 250},  {13, 125}, {1, 0}};
  for (const auto& f : fills) {
    EXPECT_EQ(CvtGetPercentFill(&ge, f[0]), f[1]);
    EXPECT_EQ(CvtGetPatnFromPercent(nullptr, f[1]), f[0]);
  }
  // Outside the table they differ: an unknown pattern passes through unchanged, while an unknown
  // fill such as 600 falls back to pattern 1, the empty one.
  EXPECT_EQ(CvtGetPercentFill(&ge, 7), 7);
  EXPECT_EQ(CvtGetPatnFromPercent(nullptr, 600), 1);
}

TEST(EllipsePolygons, DirectionsOfAngles) {
  struct Case {
    int angle, minusCosine, sine, step, onStep;
  };
  // Cosine and sine are scaled by 16384, and a turn has 60 steps of 6 degrees. Angle 30, three
  // degrees, lies halfway between steps 0 and 1, and its values are the mean of theirs: 1712 / 2 =
  // 856. Steps are not wrapped, so 3600 gives 60 and not 0.
  const Case cases[] = {{900, 0, 16384, 15, 1},    {30, -16339, 856, 0, 0},     {0, -16384, 0, 0, 1},
                        {1800, 16384, 0, 30, 1},   {2700, 0, -16384, 45, 1},    {3600, -16384, 0, 60, 1},
                        {4500, 0, 16384, 75, 1}};
  for (const Case& c : cases) {
    int mc, s, step;
    EXPECT_EQ(KvEndArc(c.angle, &mc, &s, &step), c.onStep) << c.angle;
    EXPECT_EQ(mc, c.minusCosine) << c.angle;
    EXPECT_EQ(s, c.sine) << c.angle;
    EXPECT_EQ(step, c.step) << c.angle;
  }
}

TEST(EllipsePolygons, FullEllipsesAndSlices) {
  Point pts[kEllipseMaxPoints];
  const int box[4] = {0, 0, 100, 100};
  // Sixty steps and a closing point make 61. Step 0 is at twelve o'clock and the steps run
  // clockwise with y growing downward, so step 15 is the rightmost point.
  ASSERT_EQ(ellipse(box, 0, 3600, pts), 61);
  EXPECT_EQ(pts[0].x, 50);
  EXPECT_EQ(pts[0].y, 0);
  EXPECT_EQ(pts[60].x, 50);
  EXPECT_EQ(pts[60].y, 0);
  EXPECT_EQ(pts[15].x, 100) << "three o'clock";
  EXPECT_EQ(pts[15].y, 50);
  EXPECT_EQ(pts[30].y, 100);
  // A smaller radius of 5 takes every seventh step: 0, 7, ... 56, then closed.
  const int small[4] = {0, 0, 10, 100};
  EXPECT_EQ(ellipse(small, 0, 3600, pts), 1 + 8 + 1);
  // Step 7 is 42 degrees. For x, 54815 >> 14 is 3, giving 8. For y, -608800 >> 14 is -38, giving
  // 12; a division would cut to -37 and move the point down by one.
  EXPECT_EQ(pts[1].x, 5 + ((10963 * 5) >> 14));
  EXPECT_EQ(pts[1].y, 50 + ((-12176 * 50) >> 14)) << "negative products round toward minus infinity";
  // A quarter slice from 12 to 3 o'clock: centre, start, steps 1..14, end, centre.
  EXPECT_EQ(ellipse(box, 0, 900, pts), 1 + 1 + 14 + 1 + 1);
  // Unlike the full ellipse, a slice begins and ends at the centre, so its outline includes both
  // straight sides.
  EXPECT_EQ(pts[0].x, 50);
  EXPECT_EQ(pts[0].y, 50);
  EXPECT_EQ(pts[1].y, 0);
  EXPECT_EQ(pts[16].x, 100);
  EXPECT_EQ(pts[17].x, 50);
  // The largest slice stays within the points the caller provides.
  EXPECT_LE(ellipse(box, 3599, 3599, pts), kEllipseMaxPoints);
}

using MarkerTest = DocTest;

TEST_F(MarkerTest, SquareMarkerAroundAPoint) {
  // The document origin is subtracted because CvtPoly adds it again, which puts the point at 100,
  // 100. The count passed below is 1, so the second point is not used.
  const Point pts[2] = {{100 - o().x, 100 - o().y}, {0, 0}};
  ASSERT_EQ(CvtPoly(&ge, st, pts, 1), 0);
  thing* line = member(0);
  line->attr.w[TA_THICKNESS] = 10;
  line->attr.w[TA_MARKER] = 1;
  thing* m = CvtMarker(&ge, line);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->npaths, 1);
  ASSERT_EQ(m->paths[0].npts, 5);
  const Point want[5] = {{64, 58}, {136, 58}, {136, 142}, {64, 142}, {64, 58}};
  for (int i = 0; i < 5; i++) {
    // The outline is stored in the reverse of the order written above. Its first and last points
    // coincide, so the square is closed.
    EXPECT_EQ(m->paths[0].pts[4 - i].x, want[i].x) << i;
    EXPECT_EQ(m->paths[0].pts[4 - i].y, want[i].y) << i;
  }
  EXPECT_EQ(m->kind, POLYLINE);
  EXPECT_EQ(m->attr.w[TA_THICKNESS], 1);
  EXPECT_EQ(m->attr.w[TA_LINE_BG], 2);
  EXPECT_EQ(count(), 1) << "not added";
  disposeThing(&ge, m, 1);
  line->attr.w[TA_MARKER] = 40;  // beyond the table: the last marker
  m = CvtMarker(&ge, line);
  EXPECT_EQ(m->paths[0].npts, 21);
  disposeThing(&ge, m, 1);
}

using TextTest = DocTest;

TEST_F(TextTest, TextRunsOfATextBox) {
  thing* box = makePrim(&ge, TEXTBOX);
  cvtAddToPaintList(&ge, box, -1);
  // The length is passed separately and the characters are kept as unsigned bytes, so 0xE9 stays
  // 233 and does not turn negative. A zero byte is stored after them but is not counted.
  thing* run = CvtAddText(&ge, st, box, "Helvetica", 12, 1, 0, 3, "ab\xE9");
  ASSERT_NE(run, nullptr);
  const auto* data = static_cast<TextData*>(run->data);
  EXPECT_EQ(data->length, 3);
  EXPECT_EQ(data->chars[2], 0xE9);
  EXPECT_EQ(data->chars[3], 0);
  // Sizes are stored in ten-thousandths of a point, so 12 becomes 120000.
  EXPECT_EQ(run->attr.w[TA_SIZE], 120000);
  EXPECT_EQ(run->attr.w[TA_BOLD], 1);
  EXPECT_EQ(run->attr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(run->attr.w[TA_FILL_TYPE], 5);
  EXPECT_STREQ(ge.fonts[run->attr.w[TA_FONT]], "Helvetica");
  EXPECT_EQ(static_cast<TextboxData*>(box->data)->childCount, 1);
  // A null name stands for Times, which is appended behind Helvetica. Asking for a font that is
  // already listed returns its index without adding another, so the count stays at 2.
  EXPECT_EQ(CvtGetIndexToKvFonts(&ge, st, nullptr), 1);
  EXPECT_STREQ(ge.fonts[1], "Times");
  EXPECT_EQ(CvtAddFont(&ge, nullptr, "Helvetica"), 0);
  EXPECT_EQ(ge.fontCount, 2);
}

TEST_F(TextTest, TransparentColour) {
  InitTokens();
  // The attribute to change is chosen by the index of a keyword, so the test looks the index up by
  // name and does not depend on the order of the table. The table ends with a null pointer.
  auto index = [](const char* keyword) {
    for (int i = 0; tok[i]; i++)
      if (std::strcmp(tok[i], keyword) == 0) return i;
    return -1;
  };
  ThingAttr a = ge.defAttr;
  SetToTransparent(&ge, st, &a, index("LINE_FORE_COLOR"));
  EXPECT_EQ(a.w[TA_LINE_FG], 0) << "the palette's first entry is transparent";
  SetToTransparent(&ge, st, &a, index("BACK_COLOR"));
  EXPECT_EQ(a.w[TA_FILL_BG], 0);
  // Thickness is not a colour, so it gets the value 1 where the colour attributes get the index of
  // the transparent entry.
  SetToTransparent(&ge, st, &a, index("THICKNESS"));
  EXPECT_EQ(a.w[TA_THICKNESS], 1);
  // Without a transparent entry one is appended.
  ge.cmaps[0].entries[0].key &= ~kColorTransparent;
  // The count before the call is the index the appended entry will have, which is the value the
  // attribute must then hold.
  const int n = ge.cmaps[0].count;
  SetToTransparent(&ge, st, &a, index("FOREGROUND_COLOR"));
  EXPECT_EQ(a.w[TA_FILL_FG], n);
  EXPECT_TRUE(ge.cmaps[0].entries[n].key & kColorTransparent);
  EXPECT_STREQ(ge.cmaps[0].entries[n].name, "Transparent+");
}

}  // namespace
