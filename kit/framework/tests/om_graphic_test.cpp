// The output manager's graphic frames (objects, groups, call-outs, rasters and
// EPSI side files), its geometry helpers, and its tables, checked through the
// calls a recording module receives.
#include <cmath>

#include "om_test_util.h"

namespace {

// Together with frameEnd this puts one character on each side of the frame, so a recorded text of
// "xy" shows that the frame itself gave no characters and that the text went on after it.
Vif frameStart() {
  Vif v;
  v.units1000().t("x").b1(FRAMETYP, 1).b1(GROUPTYP, 1);
  return v;
}
// Closes the group before the frame, the reverse of the order in frameStart. It returns the
// builder it was given, so a caller can go on chaining or copy it out.
Vif& frameEnd(Vif& v) { return v.b1(GROUPTYP, 0).b1(FRAMETYP, 0).t("y\r"); }

// The closed flag goes in ahead of the points, and each point is a GRPOINT record of its own. The
// manager therefore learns the number of points only when the closing GROBJECT 0 arrives.
Vif& polyline(Vif& v, int closed, std::initializer_list<std::pair<long, long>> points) {
  v.b1(GROBJECT, 1).b1(GRCLOSED, closed);
  for (auto [x, y] : points) v.xy(GRPOINT, x, y);
  return v.b1(GROBJECT, 0);
}

// Catches the rotation while the polygon is being written, because om.graphic is null again once
// the run is over. The call is then passed to the base recorder so that the log stays complete.
struct RotationRecorder : OmRecorder {
  std::vector<int> rotations;
  void OmgrWritePoly(int k, int n) override {
    rotations.push_back(om.graphic->rotation);
    OmRecorder::OmgrWritePoly(k, n);
  }
};

}  // namespace

TEST(OmGraphic, FrameWithoutObjectsWritesNoPicture) {
  OmRecorder rec;
  Vif v = frameStart();
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  // With no object in the frame the picture is never started, yet the terminate call still comes
  // once.
  EXPECT_EQ(rec.count("OmgrStartGraphic()"), 0);
  EXPECT_EQ(rec.count("OmgrTerminateGraphic(1)"), 1);
  EXPECT_EQ(rec.only("OmgrStartGroup").size(), 0u);
  EXPECT_EQ(rec.text(), "xy");
}

TEST(OmGraphic, EqualConsecutivePointsOfAPolylineAreWrittenOnce) {
  OmRecorder rec;
  Vif v = frameStart();
  // Four points go in, with (1000, 0) given twice in a row, so three are expected in the call.
  polyline(v, 0, {{0, 0}, {1000, 0}, {1000, 0}, {2000, 500}});
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmgrStartGraphic()"), 1);
  // The semicolon after the 3 belongs to the prefix: it pins the point count to exactly 3, where
  // "0,3" alone would also match 30 or more.
  auto polys = rec.only("OmgrWritePoly(0,3;");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(rec.count("OmgrTerminateGraphic(1)"), 1);
  // The frame's state is gone again and the text after it is a new paragraph.
  EXPECT_EQ(om.graphic, nullptr);
  EXPECT_EQ(rec.text(), "xy");
}

TEST(OmGraphic, PolygonGroupClosingOnItsFirstPointIsFilled) {
  OmRecorder rec;
  Vif v = frameStart();
  v.b1(GROUPTYP, 2).b1(PATTERN, 5);
  // The closed flag is 0 here; only the last point, equal to the first, makes this a polygon. The
  // two equal points are not neighbours, so both stay and the expected call is kind 1 with 4
  // points.
  polyline(v, 0, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}});
  v.b1(GROUPTYP, 0);
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.only("OmgrWritePoly(1,4;").size(), 1u);
  EXPECT_EQ(rec.count("OmgrDefineGroup(2)"), 1);
  EXPECT_EQ(rec.count("OmgrEndPolyGroup()"), 1);
  EXPECT_EQ(rec.only("OmgrWriteFillAttr").back(), "OmgrWriteFillAttr(0)");
}

TEST(OmGraphic, RotationIsBroughtIntoAFullTurn) {
  // The sign is kept: 400 - 360 = 40 and -400 + 360 = -40, while 90 is already within a turn. The
  // negative case also needs the two-byte argument to be read as signed, since -400 taken as
  // unsigned is 65136, which would leave 336.
  for (auto [in, want] : {std::pair{400, 40}, {-400, -40}, {90, 90}}) {
    RotationRecorder rec;
    Vif v = frameStart();
    v.b1(GROBJECT, 1).b1(GRCLOSED, 1).i2(GRROTATE, in);
    for (auto [x, y] : {std::pair{0L, 0L}, {500L, 0L}, {500L, 500L}}) v.xy(GRPOINT, x, y);
    v.b1(GROBJECT, 0);
    frameEnd(v);
    ASSERT_EQ(runOm(v.b, rec), 0);
    // One polygon means one recorded rotation; the check must stop the test here because the next
    // line reads element 0.
    ASSERT_EQ(rec.rotations.size(), 1u);
    EXPECT_EQ(rec.rotations[0], want) << in;
  }
}

TEST(OmGraphic, CalloutTextReachesTheModuleBetweenItsContentCalls) {
  OmRecorder rec;
  Vif v = frameStart();
  // The call-out is opened with 1, placed by a point, switched to its text with 2 and closed with
  // 0.
  v.b1(CALLOUT, 1).xy(GRPOINT, 100, 100).b1(CALLOUT, 2).t("  Hi").b1(CALLOUT, 0);
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_LT(rec.at("OmgrInitTextString()"), rec.at("OmgrStartGrTextContent()"));
  // at() gives the log's size for an entry that is not there, so a missing OmgrStartGrTextContent
  // fails this comparison.
  EXPECT_LT(rec.at("OmgrStartGrTextContent()"), rec.at("OmgrEndGrTextContent()"));
  std::string inside;
  // Only text logged between the two content calls is gathered, so the "x" and "y" around the
  // frame cannot satisfy the check. It searches for "Hi" and leaves open what becomes of the two
  // leading spaces.
  for (auto i = rec.at("OmgrStartGrTextContent()"); i < rec.at("OmgrEndGrTextContent()"); i++)
    if (rec.log[size_t(i)].rfind("T:", 0) == 0) inside += rec.log[size_t(i)].substr(2);
  EXPECT_NE(inside.find("Hi"), std::string::npos);
  EXPECT_EQ(rec.count("OmgrTerminateGraphic(1)"), 1);
}

TEST(OmGraphic, CalloutWithoutTextIsSkipped) {
  OmRecorder rec;
  Vif v = frameStart();
  // The text part is opened and closed with nothing between. The polyline after it gives the frame
  // an ordinary object, so the run also covers going on after a skipped call-out.
  v.b1(CALLOUT, 1).xy(GRPOINT, 100, 100).b1(CALLOUT, 2).b1(CALLOUT, 0);
  polyline(v, 0, {{0, 0}, {100, 100}});
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmgrInitTextString()"), 0);
  EXPECT_EQ(rec.count("OmgrStartGrTextContent()"), 0);
}

TEST(OmGraphic, FrameWiderThanTheTextAreaNarrowsTheMargins) {
  OmRecorder rec;
  Vif v;
  // The paragraph ahead of the frame has the page's usual margins written first, which is why the
  // narrowed set is looked for at index 1.
  v.units1000().t("a\r").b1(FRAMETYP, 1).b1(GROUPTYP, 1);
  // The recorder's page is 8500 wide with side margins of 1000, which leaves 6500 for text, so
  // 7900 does not fit. The margins wanted are (8500 - 8000) / 2 = 250.
  polyline(v, 0, {{0, 0}, {7900, 100}});
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  auto margins = rec.only("OmWriteMargins(");
  ASSERT_GE(margins.size(), 2u);
  // The frame of 8000 takes the page width less 500; the side margins centre it.
  EXPECT_EQ(margins[1], "OmWriteMargins(0,250,0,250,1000,1000,3)");
}

// ---- Rasters and EPSI -------------------------------------------------------------------

static std::string sunRaster(uint32_t mapLength) {
  std::string s;
  // The eight header words of a Sun raster file: magic number, width 16, height 8, depth 8, data
  // length 16 * 8 = 128, type, map type and map length. The format stores them with the most
  // significant byte first, hence k running from 3 down to 0.
  for (uint32_t v : {0x59A66A95u, 16u, 8u, 8u, 128u, 1u, 1u, mapLength})
    for (int k = 3; k >= 0; k--) s += char(v >> (8 * k) & 0xFF);
  // The colour map and the pixels follow as one run of filler, so the file is as long as its
  // header says: for a map of 768 that is 32 + 768 + 128 = 928 bytes.
  s += std::string(mapLength + 128, '\x11');
  return s;
}

static Vif rasterFrame(const std::string& file) {
  Vif v = frameStart();
  v.b1(FRAMPROP, 2).b1(GROBJECT, 1).s(GRFILE, file);
  // A corner and the ends of the two sides that meet there. The sides lie along the axes, which
  // goes with the rotation of 0 checked below, and 1600 by 800 has the same shape as the 16 by 8
  // picture.
  for (auto [x, y] : {std::pair{0L, 0L}, {1600L, 0L}, {0L, 800L}}) v.xy(GRPOINT, x, y);
  v.b1(GROBJECT, 0);
  return frameEnd(v);
}

TEST(OmRaster, SideFileHeaderIsReadAndPassedOn) {
  struct Case {
    std::string bytes;
    // Null means that no OmgrProcessRaster call may be logged. The first two cases differ only in
    // the map length: 768 is 3 * 256, a full map for 8-bit pixels, and gives map kind 1, while 300
    // gives 0. The third is a PPM picture, which is passed over without failing the run.
    const char* want;
  } cases[] = {
      {sunRaster(768), "OmgrProcessRaster(16,8,8,1)"},
      {sunRaster(300), "OmgrProcessRaster(16,8,8,0)"},
      {"P6\n16 8\n255\n" + std::string(384, 'x'), nullptr},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string file = dir.file("pic.ras");
    // The stream holds only the path, so the file has to be on disk before the run starts.
    writeFile(file, c.bytes);
    OmRecorder rec;
    ASSERT_EQ(runOm(rasterFrame(file).b, rec), 0);
    auto calls = rec.only("OmgrProcessRaster");
    if (c.want) {
      EXPECT_EQ(calls, std::vector<std::string>{c.want});
      // These two fields are not in the log entry and are read from the copy that the recorder
      // keeps.
      EXPECT_EQ(rec.lastRaster.dataLength, 128);
      EXPECT_EQ(rec.lastRaster.rotation, 0);
    } else {
      EXPECT_TRUE(calls.empty());
    }
  }
}

TEST(OmRaster, EpsiPreviewGivesWidthHeightAndDepth) {
  struct Case {
    const char* text;
    // The depth of 1 can only come from the preview line, as the bounding box has none. A file
    // without a preview still reaches the module, with zeros for all three values.
    const char* want;
  } cases[] = {
      {"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 80 24\n%%BeginPreview: 80 24 1 24\n", "OmgrWriteEpsi(80,24,1)"},
      {"%!PS-Adobe-3.0 EPSF-3.0\n\nnewpath\n", "OmgrWriteEpsi(0,0,0)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    std::string file = dir.file("pic.eps");
    writeFile(file, c.text);
    OmRecorder rec;
    Vif v = frameStart();
    // The object holds just the file name and no points, unlike the one in rasterFrame.
    v.b1(FRAMPROP, 9).b1(GROBJECT, 1).s(GRFILE, file).b1(GROBJECT, 0);
    frameEnd(v);
    ASSERT_EQ(runOm(v.b, rec), 0);
    EXPECT_EQ(rec.only("OmgrWriteEpsi"), std::vector<std::string>{c.want});
  }
}

// ---- Geometry ------------------------------------------------------------------------------

TEST(OmGeometry, EllipseBecomesAClosedPolygonOf124Points) {
  OmResetState();
  OmGraphic g;
  // The box of the ellipse as a corner and the ends of two sides, which puts the centre at (1000 /
  // 2, 500 / 2) = (500, 250). The call replaces these three points with the polygon.
  g.points = {{0, 0}, {1000, 0}, {0, 500}};
  // The function takes its input through om.graphic. The pointer is set back to null straight
  // after the call because g is a local and must not be reachable once the test ends.
  om.graphic = &g;
  Omgr_EllipseToPolygon();
  om.graphic = nullptr;
  ASSERT_EQ(g.pointIndex, 124);
  // The outline starts at x = 500, y = 250 - 250 = 0 and ends on the same point, so the polygon is
  // closed by a repeated point.
  EXPECT_EQ(g.points[0], (OmPoint{500, 0}));
  EXPECT_EQ(g.points[123], (OmPoint{500, 0}));
  for (int i = 0; i < 124; i++) {
    // Every point lies near the ellipse around (500, 250) with radii 500 and 250
    // (the chords step 3 degrees with a slightly damped turn).
    double dx = (g.points[size_t(i)].x - 500) / 500.0, dy = (g.points[size_t(i)].y - 250) / 250.0;
    // The sum is 1 on the exact ellipse, as for (500, 0), where dx is 0 and dy is -1. A limit of
    // 0.06 on the squared value allows about 3 percent in radius.
    EXPECT_NEAR(dx * dx + dy * dy, 1.0, 0.06) << i;
  }
}

TEST(OmGeometry, ArcPointsOnTheAxesAreExact) {
  struct Case {
    int angle;
    // The centre is (1000, 200) and the radii are 300 and 200, so 0 degrees gives 1000 + 300 and
    // 90 degrees gives y = 200 + 200. Angles turn towards growing y, and 360 must give the same
    // point as 0.
    OmPoint want;
  } cases[] = {{0, {1300, 200}}, {90, {1000, 400}}, {180, {700, 200}}, {270, {1000, 0}}, {360, {1300, 200}}};
  for (const Case& c : cases) {
    OmPoint p{};
    Omgr_GetEllArcPoint(&p, 1000, 200, c.angle, 300, 200);
    EXPECT_EQ(p, c.want) << c.angle;
  }
  OmPoint p{};
  // Off the axes only the quadrant is checked, by the signs of the coordinates.
  Omgr_GetEllArcPoint(&p, 0, 0, 45, 300, 200);
  EXPECT_GT(p.x, 0);
  EXPECT_GT(p.y, 0);
  Omgr_GetEllArcPoint(&p, 0, 0, 225, 300, 200);
  EXPECT_LT(p.x, 0);
  EXPECT_LT(p.y, 0);
}

TEST(OmGeometry, RotationMidpointAndDistance) {
  // A turn by 0 must give the point back whatever the centre is. The 90 degree case fixes the
  // direction, from the x axis towards growing y, as for the arc points.
  EXPECT_EQ(Omgr_RotatePoint({120, -40}, 0, {7, 9}), (OmPoint{120, -40}));
  EXPECT_EQ(Omgr_RotatePoint({100, 0}, 90, {0, 0}), (OmPoint{0, 100}));
  // The half is dropped, 31 / 2 = 15, and the order of the two ends makes no difference.
  EXPECT_EQ(Omgr_GetMidPoint(10, 21), 15);
  EXPECT_EQ(Omgr_GetMidPoint(21, 10), 15);
  EXPECT_EQ(Omgr_GetMidPoint(-7, 7), 0);
  EXPECT_EQ(Omgr_GetDistance({0, 0}, {3, 4}), 5);
}

// ---- Tables ---------------------------------------------------------------------------------

static Vif table(std::initializer_list<long> widths, int value = 1) {
  Vif v;
  // With value 1 the table carries no name, and the manager is expected to supply one such as
  // TBL_0001; other values bring the name "Prices". The table is left open: the caller adds the
  // rows and the closing TBLOBJ 0.
  v.units1000().t("before\r").bs(TBLOBJ, value, value == 1 ? "" : "Prices");
  int c = 1;
  // Columns are numbered from 1, and each is opened, given its width and closed with 0 before the
  // next.
  for (long w : widths) v.i2(TBLCOL, c++).l4(TBLWIDE, w).i2(TBLCOL, 0);
  return v;
}

TEST(OmTable, RowsAndCellsInOrder) {
  OmRecorder rec;
  Vif v = table({2000, 2000});
  for (int r = 0; r < 2; r++) {
    v.b1(TBLROW, 1);
    for (int c = 0; c < 2; c++) v.b1(TBLCELL, 1).t("c" + std::to_string(r) + std::to_string(c)).b1(TBLCELL, 0);
    v.b1(TBLROW, 0);
  }
  v.bs(TBLOBJ, 0, "").t("after\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  std::vector<std::string> seq;
  // The prefix "T:c" keeps the cells' text and drops "T:before" and "T:after". Each cell has a
  // text entry of its own because the cell calls logged in between break up the run of characters.
  for (const auto& e : rec.log)
    if (e.rfind("OmInitializeTbl", 0) == 0 || e.rfind("OmStartTbl", 0) == 0 || e.rfind("OmEndTbl", 0) == 0 ||
        e.rfind("OmProcessTblEnd", 0) == 0 || e.rfind("T:c", 0) == 0)
      seq.push_back(e);
  EXPECT_EQ(seq, (std::vector<std::string>{
                     "OmInitializeTbl(TBL_0001)", "OmStartTblRow()", "OmStartTblCell(1)", "T:c00",
                     "OmEndTblCell(1)", "OmStartTblCell(1)", "T:c01", "OmEndTblCell(1)", "OmEndTblRow()",
                     "OmStartTblRow()", "OmStartTblCell(1)", "T:c10", "OmEndTblCell(1)", "OmStartTblCell(1)",
                     "T:c11", "OmEndTblCell(1)", "OmEndTblRow()", "OmProcessTblEnd()"}));
  EXPECT_EQ(rec.count("OmWriteMargins(0,1000,0,1000,1000,1000,15)"), 1);  // the page was left alone
}

TEST(OmTable, NamedTableTakesItsText) {
  OmRecorder rec;
  Vif v = table({1000}, 2);
  v.b1(TBLROW, 1).b1(TBLCELL, 1).t("a").b1(TBLCELL, 0).b1(TBLROW, 0).bs(TBLOBJ, 0, "");
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmInitializeTbl(Prices)"), 1);
}

TEST(OmTable, RowStartStraddleOverThreeColumns) {
  OmRecorder rec;
  Vif v = table({1000, 1000, 1000});
  // No row or cell records are written; the straddle property alone has to bring about the cell
  // calls. The two columns it covers beyond the first appear as start and end pairs with flag 0.
  v.b1(TBLPROP, 16).t("").b1(TBLPROP, 0).bs(TBLOBJ, 0, "");
  ASSERT_EQ(runOm(v.b, rec), 0);
  std::vector<std::string> cells;
  for (const auto& e : rec.log)
    if (e.rfind("OmStartTblCell", 0) == 0 || e.rfind("OmEndTblCell", 0) == 0) cells.push_back(e);
  EXPECT_EQ(cells, (std::vector<std::string>{"OmEndTblCell(1)", "OmStartTblCell(0)", "OmEndTblCell(0)",
                                             "OmStartTblCell(0)", "OmEndTblCell(0)"}));
}

TEST(OmTable, WideTablesNarrowTheMarginsOrTurnThePage) {
  struct Case {
    long width;
    const char* want;
  } cases[] = {
      {7000, "OmWriteMargins(0,800,0,800,1000,1000,3)"},
      {9000, "OmWritePageSize(11000,8500)"},
  };
  for (const Case& c : cases) {
    OmRecorder rec;
    Vif v = table({c.width / 2, c.width / 2});
    v.b1(TBLROW, 1).b1(TBLCELL, 1).t("a").b1(TBLCELL, 0).b1(TBLROW, 0).bs(TBLOBJ, 0, "");
    ASSERT_EQ(runOm(v.b, rec), 0);
    EXPECT_EQ(rec.count(c.want), 1) << c.width;
  }
}

TEST(OmTable, TableAsWideAsALandscapePageIsError4) {
  OmRecorder rec;
  // The columns add up to 12000, more than even the 11000 of the turned page, so the run must give
  // an error.
  Vif v = table({6000, 6000});
  v.bs(TBLOBJ, 0, "");
  EXPECT_EQ(runOm(v.b, rec), VD_ERR_READ);
}

// Text before a row's first cell belongs to no cell: it is left out with a note
// (a code-0 report), and the row and its cell are written.
TEST(OmTable, TextAmongRowPropertiesIsLeftOut) {
  OmRecorder rec;
  Vif v = table({1000});
  v.b1(TBLROW, 1).t("stray").b1(TBLCELL, 1).t("in").b1(TBLCELL, 0).b1(TBLROW, 0).bs(TBLOBJ, 0, "");
  EXPECT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.count("OmStartTblRow()"), 1);
  EXPECT_EQ(rec.text().find("stray"), std::string::npos) << rec.text();
  EXPECT_NE(rec.text().find("in"), std::string::npos) << rec.text();
}

TEST(OmGraphic, FrameWithAnExtensionWritesItsOwnSideFile) {
  struct SideRecorder : OmRecorder {
    std::string side;
    long length = -1;
    // The starting values of -1 show up in the checks if the callbacks never run.
    int channelAtStart = -1;
    // A non-empty extension is what makes the manager open a side file; the base recorder answers
    // with an empty one.
    void OmgrGetFileExt(OmGraphic* g) override { strcpy(g->ext, "kg"); }
    void OmgrStartGraphic(OmGraphic*) override {
      channelAtStart = om.channels.current;
      Om_PutOutString("picture");
    }
    void OmgrTerminateGraphic(int r) override {
      // Name and length are taken inside the callback, while om.graphic still exists and the side
      // file's channel can be asked for its length.
      side = om.graphic->sideName;
      length = Om_GetOutFileLength(1);
      OmRecorder::OmgrTerminateGraphic(r);
    }
  } rec;
  Vif v = frameStart();
  polyline(v, 0, {{0, 0}, {100, 100}});
  frameEnd(v);
  ASSERT_EQ(runOm(v.b, rec), 0);
  EXPECT_EQ(rec.channelAtStart, 1);
  // Seven is the length of "picture". The recorder's polygon and attribute callbacks only log, so
  // they add nothing to the file.
  EXPECT_EQ(rec.length, 7);
  // Stops the test on a short name, where size() - 13 would wrap round and substr would throw.
  ASSERT_GE(rec.side.size(), 13u);
  EXPECT_EQ(rec.side.substr(rec.side.size() - 13), "/target001.kg");
  // The text after the frame goes to the target again.
  EXPECT_EQ(om.channels.current, 0);
}

TEST(OmTable, CellBreaksWriteTheRowInTwoPasses) {
  OmRecorder rec;
  // Has to be set before the run, because OmInitialize copies it into om.
  rec.cellBreaks = 1;
  Vif v = table({2000, 2000});
  v.b1(TBLROW, 1).b1(TBLCELL, 1).t("one").b1(TBLCELL, 0);
  v.b1(TBLCELL, 1).t("two").b1(CELBREAK, 1).b1(CELBREAK, 0).t("more").b1(TBLCELL, 0).b1(TBLROW, 0);
  v.bs(TBLOBJ, 0, "").t("after\r");
  ASSERT_EQ(runOm(v.b, rec), 0);
  std::vector<std::string> seq;
  for (const auto& e : rec.log)
    if (e.rfind("OmStartTbl", 0) == 0 || e.rfind("OmEndTbl", 0) == 0 || e.rfind("T:", 0) == 0) seq.push_back(e);
  // The part after the break goes into a second row: the first pass writes "one" and "two", the
  // second an empty first cell and "more". The cell without a break still gets its start and end
  // calls, which keeps the columns in step.
  EXPECT_EQ(seq, (std::vector<std::string>{"T:before", "OmStartTblRow()", "OmStartTblCell(1)", "T:one",
                                           "OmEndTblCell(1)", "OmStartTblCell(1)", "T:two", "OmEndTblCell(1)",
                                           "OmEndTblRow()", "OmStartTblRow()", "OmStartTblCell(1)",
                                           "OmEndTblCell(1)", "OmStartTblCell(1)", "T:more", "OmEndTblCell(1)",
                                           "OmEndTblRow()", "T:after"}));
}
