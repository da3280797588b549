// towmf run as a program on streams built here, one kind of object at a time; a
// walker checks every side file's descriptor, header block and records, and the
// tests look at the records each object becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "prog_util.h"
#include "wmfwalk.h"

namespace {

struct Converted {
  KitRun run;
  std::vector<std::string> names;  // every file of the directory after the run
  std::vector<WmfFile> wmf;        // out001.wmf, out002.wmf, ...
  std::vector<std::string> raw;
};

Converted convert(const VifStream& v, const std::string& dir, const std::string& prog = "towmf") {
  writeFile(dir + "/in.vif", v.s);
  Converted c;
  c.run = runKit(prog, {"in.vif", "out.doc"}, dir);
  for (int n = 1;; ++n) {
    char name[32];
    snprintf(name, sizeof name, "/out%03d.wmf", n);
    if (!std::filesystem::exists(dir + name)) break;
    c.raw.push_back(readFile(dir + name));
    c.wmf.push_back(walkWmf(c.raw.back()));
    EXPECT_EQ(c.wmf.back().error, "") << name;
  }
  c.names = dirNames(dir);
  return c;
}

Converted convert(const VifStream& v) {
  ScratchDir d;
  return convert(v, d.path);
}

// The one metafile of a stream of one frame.
WmfFile one(const VifStream& v) {
  Converted c = convert(v);
  EXPECT_EQ(c.run.status, 0) << c.run.out << c.run.err;
  EXPECT_EQ(c.wmf.size(), 1u);
  return c.wmf.empty() ? WmfFile{} : c.wmf[0];
}

int tw(int v) { return (v * 144 + 50) / 100; }

constexpr uint16_t POLYLINE = 0x0325, POLYGON = 0x0324, LINETO = 0x0213, MOVETO = 0x0214, ELLIPSE = 0x0418,
                   ARC = 0x0817, PIE = 0x081A, CHORD = 0x0830, CREATEPEN = 0x02FA, CREATEBRUSH = 0x02FC,
                   TEXTOUT = 0x0521, EXTTEXTOUT = 0x0A32, CREATEFONT = 0x02FB, STRETCHDIB = 0x0F43,
                   ROUNDRECT = 0x061C;

std::vector<std::pair<int, int>> points(const WmfRecord& r) {
  std::vector<std::pair<int, int>> out;
  for (size_t k = 0; k < r.p[0]; ++k) out.push_back({r.s(1 + 2 * k), r.s(2 + 2 * k)});
  return out;
}

TEST(TowmfRecords, EmptyFrameGetsItsWhiteOutline) {
  WmfFile w = one(VifStream().frame(1000, 500).endFrame());
  EXPECT_EQ(w.picSize, 58);
  EXPECT_EQ(w.mapMode, 8);
  EXPECT_EQ(w.xExt, 150);
  EXPECT_EQ(w.yExt, tw(500));
  EXPECT_EQ(w.goalW, 150);
  EXPECT_EQ(w.winW, 150);
  EXPECT_EQ(w.winH, tw(500));
  ASSERT_EQ(w.count(POLYLINE), 1u);
  auto pts = points(*w.all(POLYLINE)[0]);
  std::vector<std::pair<int, int>> want = {{10, 10}, {130, 10}, {130, 700}, {10, 700}, {10, 10}};
  EXPECT_EQ(pts, want);
  ASSERT_EQ(w.count(CREATEPEN), 1u);
  EXPECT_EQ(w.all(CREATEPEN)[0]->l(3), 0xFFFFFFu);  // white
  EXPECT_LE(w.objects, 3);
}

TEST(TowmfRecords, FramesAreNumberedAndDroppedFramesTakeNoNumber) {
  VifStream v;
  v.frame(1000, 1000).object().pt(0, 0).pt(100, 100).pt(200, 0).endObject().endFrame();
  v.frame(1000, 1000, 5).object().pt(0, 0).pt(100, 100).endObject().endFrame();
  v.frame(1000, 1000).object().pt(0, 0).pt(300, 300).endObject().endFrame();
  Converted c = convert(v);
  EXPECT_EQ(c.run.status, 0);
  ASSERT_EQ(c.wmf.size(), 2u);
  EXPECT_EQ(c.wmf[0].count(POLYLINE), 1u);
  EXPECT_EQ(c.wmf[1].count(LINETO), 1u);  // two points: a move and a line
  EXPECT_EQ(c.wmf[1].all(LINETO)[0]->s(1), tw(300));
  std::vector<std::string> want = {"in.vif", "out001.wmf", "out002.wmf"};
  EXPECT_EQ(c.names, want);  // no target of its own
}

TEST(TowmfRecords, PointsRepeatedOrBeyondTheTableAreDropped) {
  VifStream v;
  v.frame(3000, 3000).object().pt(0, 0).pt(0, 0).pt(100, 0).pt(100, 100).pt(100, 100).endObject();
  v.object();
  for (int k = 0; k < 1001; ++k) v.pt(k, k % 2 ? 10 : 0);
  v.endObject().endFrame();
  WmfFile w = one(v);
  auto polys = w.all(POLYLINE);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0]->p[0], 3);
  EXPECT_EQ(polys[1]->p[0], 1000);
}

TEST(TowmfRecords, PensFollowThicknessAndColour) {
  VifStream v;
  v.frame(2000, 2000);
  auto line = [&](int thick) { v.i(0x5A, thick).object().pt(0, 0).pt(10, 10).pt(20, 0).endObject(); };
  v.l(0x19, int32_t(0x42000000 | 4));  // line colour index 4
  line(200);
  v.l(0x19, int32_t(0x42000000 | 32));  // no such index: the colour stays
  line(1);
  v.endFrame();
  WmfFile w = one(v);
  auto pens = w.all(CREATEPEN);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[0]->p[1], 29);  // thickness above 58 gives a 29-twip pen
  EXPECT_EQ(pens[1]->p[1], 0);   // thickness 1: the thinnest pen
  EXPECT_EQ(pens[0]->l(3), 0x0000AAu);
  EXPECT_EQ(pens[1]->l(3), 0x0000AAu);
  EXPECT_EQ(w.count(0x01F0), 2u);  // the first pen deleted before the second, then at the end
}

TEST(TowmfRecords, BrushesAreReusedOnlyForASetColour) {
  auto shapes = [](bool setColour) {
    VifStream v;
    v.frame(2000, 2000).b(0x55, setColour ? 1 : 15);
    if (setColour) v.l(0x19, int32_t(0x810000FF));
    for (int k = 0; k < 2; ++k) v.object().b(0x5D, 1).pt(0, 0).pt(100, 0).pt(100, 100).pt(0, 0).endObject();
    return one(v.endFrame());
  };
  WmfFile set = shapes(true), unset = shapes(false);
  EXPECT_EQ(set.count(POLYGON), 2u);
  EXPECT_EQ(set.count(CREATEBRUSH), 1u);
  EXPECT_EQ(unset.count(CREATEBRUSH), 2u);
  EXPECT_EQ(set.all(CREATEBRUSH)[0]->l(1), 0x0000FFu);
  // pattern 15 in the normal mode: solid grey A2A2A2
  EXPECT_EQ(unset.all(CREATEBRUSH)[0]->l(1), 0xA2A2A2u);
  // the second filled shape gets the default outline of thickness 4
  auto pens = unset.all(CREATEPEN);
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens[1]->p[1], 2);
  EXPECT_LE(set.objects, 3);
}

TEST(TowmfRecords, ClosedShapeWithoutFillIsAPolyline) {
  VifStream v;
  v.frame(2000, 2000).xb(0x00, 6).b(0x55, 0);
  v.object().b(0x5D, 1).pt(0, 0).pt(100, 0).pt(100, 100).pt(0, 0).endObject().endFrame();
  WmfFile w = one(v);
  EXPECT_EQ(w.count(POLYGON), 0u);
  EXPECT_EQ(w.count(POLYLINE), 1u);
}

TEST(TowmfRecords, Curves) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> pts;
    int topology;
    bool smooth;
    uint16_t fn;
    size_t records, firstCount;
  } cases[] = {
      {"two-point B-spline", {{0, 0}, {1000, 0}}, 0, true, POLYLINE, 1, 21},
      {"closed spline of three points", {{0, 0}, {1000, 0}, {500, 800}}, 1, true, POLYLINE, 3, 0},
      {"Bezier of four points", {{0, 0}, {100, 100}, {700, 400}, {0, 0}}, 7, true, POLYLINE, 1, 11},
      {"closed Bezier", {{0, 0}, {100, 100}, {700, 400}, {900, 100}, {0, 0}}, 8, true, POLYLINE, 1, 0},
  };
  for (const Case& c : cases) {
    VifStream v;
    v.frame(3000, 3000).object().b(0x5C, 2);
    // the spline flag needs points before GRCLOSED; the other curves take it first
    if (c.topology == 1) {
      v.pt(c.pts[0].first, c.pts[0].second).b(0x5D, c.topology);
      for (size_t k = 1; k < c.pts.size(); ++k) v.pt(c.pts[k].first, c.pts[k].second);
    } else {
      v.b(0x5D, c.topology);
      for (auto [x, y] : c.pts) v.pt(x, y);
    }
    WmfFile w = one(v.endObject().endFrame());
    auto recs = w.all(c.fn);
    ASSERT_EQ(recs.size(), c.records) << c.name;
    if (c.firstCount) {
      EXPECT_EQ(recs[0]->p[0], c.firstCount) << c.name;
    }
    if (std::string(c.name) == "Bezier of four points") {
      // degree 1 over points 1 and 2: every sample on that segment
      for (auto [x, y] : points(*recs[0])) {
        double t = double(x - tw(100)) / (tw(700) - tw(100));
        EXPECT_NEAR(y, tw(100) + t * (tw(400) - tw(100)), 2) << x;
      }
      EXPECT_EQ(points(*recs[0]).front(), std::make_pair(tw(100), tw(100)));
      EXPECT_EQ(points(*recs[0]).back(), std::make_pair(tw(700), tw(400)));
    }
    if (std::string(c.name) == "closed spline of three points") {
      // each segment from its point to the next, the last one back to the start
      EXPECT_EQ(points(*recs[2]).back(), std::make_pair(0, 0));
      EXPECT_EQ(points(*recs[0]).front(), std::make_pair(0, 0));
      EXPECT_EQ(points(*recs[0]).back(), std::make_pair(tw(1000), 0));
      // the first segment's midpoint, of tangents with the coefficient 0.3333 of a
      // closed curve of three points; the open curves' 0.2679 would give (715, -223)
      auto first = points(*recs[0]);
      EXPECT_NE(std::find(first.begin(), first.end(), std::make_pair(698, -251)), first.end());
      EXPECT_EQ(std::find(first.begin(), first.end(), std::make_pair(715, -223)), first.end());
    }
  }
}

TEST(TowmfRecords, EllipsesAndArcs) {
  auto ellipse = [](int rotation) {
    VifStream v;
    v.frame(3000, 3000).object().b(0x5C, 2).b(0x5D, 1);
    if (rotation) v.i(0x59, rotation);
    v.pt(0, 0).pt(1000, 0).pt(0, 500);
    return one(v.endObject().endFrame());
  };
  WmfFile upright = ellipse(0), tilted = ellipse(30);
  ASSERT_EQ(upright.count(ELLIPSE), 1u);
  const WmfRecord& e = *upright.all(ELLIPSE)[0];
  std::vector<int> corners = {e.s(0), e.s(1), e.s(2), e.s(3)};
  std::vector<int> want = {tw(500), tw(1000), 0, 0};  // bottom, right, top, left
  EXPECT_EQ(corners, want);
  EXPECT_EQ(tilted.count(ELLIPSE), 0u);
  ASSERT_EQ(tilted.count(POLYGON), 1u);
  EXPECT_EQ(tilted.all(POLYGON)[0]->p[0], 125);  // four quarters of 31 points, closed

  auto arc = [](int topology, int rotation) {
    VifStream v;
    v.frame(3000, 3000).object().b(0x5C, 2).b(0x5D, topology).i(0x59, rotation);
    v.pt(1000, 1000).xy(0x57, 500, 200).xy(0x58, 0, 90);
    return one(v.endObject().endFrame());
  };
  WmfFile a90 = arc(3, 90);
  ASSERT_EQ(a90.count(ARC), 1u);
  const WmfRecord& r = *a90.all(ARC)[0];
  // the bounding box with the radii swapped
  EXPECT_EQ(r.s(5), tw(1000) + tw(200));
  EXPECT_EQ(r.s(7), tw(1000) - tw(200));
  EXPECT_EQ(r.s(4), tw(1000) + tw(500));
  EXPECT_EQ(r.s(6), tw(1000) - tw(500));
  EXPECT_EQ(arc(5, 0).count(PIE), 1u);
  EXPECT_EQ(arc(6, 180).count(CHORD), 1u);
  WmfFile a45 = arc(5, 45);
  EXPECT_EQ(a45.count(PIE), 0u);
  ASSERT_EQ(a45.count(POLYGON), 1u);
  auto pie = points(*a45.all(POLYGON)[0]);
  EXPECT_EQ(pie.front(), pie.back());
}

TEST(TowmfRecords, RoundedRectanglesOnlyUpright) {
  auto rect = [](int rotation) {
    VifStream v;
    v.frame(3000, 3000).object().b(0x5C, 2).b(0x5D, 4).i(0x59, rotation);
    v.pt(100, 100).xy(0x57, 1000, 500).xy(0x57, 50, 40);
    return one(v.endObject().endFrame());
  };
  WmfFile up = rect(0);
  ASSERT_EQ(up.count(ROUNDRECT), 1u);
  const WmfRecord& r = *up.all(ROUNDRECT)[0];
  std::vector<int> got(r.p.begin(), r.p.end()), want = {2 * tw(40), 2 * tw(50), tw(100) + tw(500),
                                                         tw(100) + tw(1000), tw(100), tw(100)};
  EXPECT_EQ(got, want);
  EXPECT_EQ(rect(45).count(ROUNDRECT), 0u);
}

TEST(TowmfRecords, PolygonGroupsJoinTheirObjects) {
  VifStream v;
  v.frame(3000, 3000).b(0x55, 15).b(0x51, 2);
  v.object().pt(0, 0).pt(1000, 0).endObject();
  v.object().pt(1000, 0).pt(1000, 1000).endObject();
  v.object().pt(1000, 1000).pt(0, 0).endObject();
  v.b(0x51, 0).endFrame();
  WmfFile w = one(v);
  ASSERT_EQ(w.count(POLYGON), 1u);
  EXPECT_EQ(w.all(POLYGON)[0]->p[0], 4);
  // groups nested deeper than 49 levels do not end the polyline held so far
  VifStream deep;
  deep.frame(3000, 3000).object().pt(0, 0).pt(10, 10).pt(20, 0);
  for (int k = 0; k < 60; ++k) deep.b(0x51, 1);
  for (int k = 0; k < 11; ++k) deep.b(0x51, 0);
  deep.pt(30, 30);
  for (int k = 0; k < 49; ++k) deep.b(0x51, 0);
  WmfFile d = one(deep.endObject().endFrame());
  ASSERT_EQ(d.count(POLYLINE), 1u);
  EXPECT_EQ(d.all(POLYLINE)[0]->p[0], 4);
}

TEST(TowmfRecords, CalloutsAndFonts) {
  struct Case {
    const char* font;
    const char* face;
    uint8_t pitch;
  } cases[] = {{"Helvetica-Narrow", "Helv", 0x20}, {"Palatino", "Courier", 0x30},
               {"Optima", "Helv", 0x20},          {"ZapfChancery", "Corsiva", 0x40},
               {"timesfoo", "Tms Rmn", 0x10},     {"x", "Tms Rmn", 0x10}};
  for (const Case& c : cases) {
    VifStream v;
    v.frame(2000, 2000).str(0x11, c.font).i(0x12, 1200).b(0x53, 1).pt(100, 200).b(0x53, 2);
    v.text("ab").str(0xD1, "eacute").b(0x53, 0).endFrame();
    WmfFile w = one(v);
    ASSERT_EQ(w.count(CREATEFONT), 1u) << c.font;
    const WmfRecord& f = *w.all(CREATEFONT)[0];
    std::string face;
    for (size_t k = 9; k < f.p.size(); ++k)
      for (int b : {f.p[k] & 0xFF, f.p[k] >> 8})
        if (b && face.size() == (k - 9) * 2 + (b == (f.p[k] >> 8) ? 1 : 0)) face += char(b);
    EXPECT_EQ(face.substr(0, strlen(c.face)), c.face) << c.font;
    EXPECT_EQ(f.p[8] >> 8, c.pitch) << c.font;
    EXPECT_EQ(f.p[0], 1200 / 5) << c.font;
    ASSERT_EQ(w.count(TEXTOUT), 1u);
    const WmfRecord& t = *w.all(TEXTOUT)[0];
    EXPECT_EQ(t.words, 8u);  // three characters, one pad byte
    EXPECT_EQ(t.p[0], 3);
    EXPECT_EQ(t.p[1], 'a' | 'b' << 8);
    EXPECT_EQ(t.p[2], 'e');
    EXPECT_EQ(t.s(3), tw(200));
    EXPECT_EQ(t.s(4), tw(100));
  }
}

TEST(TowmfRecords, NamedCharacters) {
  struct Case {
    const char* name;
    char want;
  } cases[] = {{"eacute", 'e'}, {"ccedilla", 'c'}, {"bullet", '?'}, {"ampersand", '&'}, {"space", ' '}};
  VifStream v;
  v.frame(2000, 2000).b(0x53, 1).pt(100, 200).b(0x53, 2);
  for (const Case& c : cases) v.str(0xD1, c.name);
  WmfFile w = one(v.b(0x53, 0).endFrame());
  ASSERT_EQ(w.count(TEXTOUT), 1u);
  const WmfRecord& t = *w.all(TEXTOUT)[0];
  std::string got;
  for (size_t k = 0; k < std::size(cases); ++k) got += char(t.p[1 + k / 2] >> (8 * (k % 2)) & 0xFF);
  EXPECT_EQ(got, "ec?& ");
  // a run of Unicode characters: plain ones by their low byte, named ones by name
  VifStream u;
  u.frame(2000, 2000).b(0x53, 1).pt(100, 200).b(0x53, 2).b(0x16, 1);
  u.text(std::string("A\0\xE9\0\x20\0B\0\0\0", 10)).b(0x53, 0).endFrame();
  WmfFile uw = one(u);
  ASSERT_EQ(uw.count(TEXTOUT), 1u);
  const WmfRecord& ut = *uw.all(TEXTOUT)[0];
  EXPECT_EQ(ut.p[0], 4);
  EXPECT_EQ(ut.p[1], 'A' | 'e' << 8);
  EXPECT_EQ(ut.p[2], ' ' | 'B' << 8);
}

// A text box that holds a table, which the Word writer writes after the
// picture: the box's text before and after the table and its second call-out
// (a caption) are drawn, the table's cells are not.
TEST(TowmfRecords, TheTextAroundATableInATextBoxIsDrawn) {
  VifStream v;
  v.frame(5000, 3000).b(0x53, 3).pt(0, 0).xy(0x57, 2000, 1000).i(0x12, 625);
  v.i(0x64, 0).i(0x65, 1000).b(0x53, 2).text("Above\r");
  v.b(0x89, 1).b(0x8A, 1).b(0x8C, 1).text("cell").b(0x8C, 0).b(0x8A, 0).b(0x89, 0);
  v.text("Below").b(0x53, 0);
  v.b(0x53, 1).pt(100, 2500).b(0x53, 2).text("Caption").b(0x53, 0);
  WmfFile w = one(v.endFrame());
  std::string drawn;
  for (uint16_t fn : {TEXTOUT, EXTTEXTOUT})
    for (const WmfRecord* r : w.all(fn))
      for (uint16_t word : r->p) drawn += {char(word & 0xFF), char(word >> 8)};
  for (const char* text : {"Above", "Below", "Caption"}) EXPECT_NE(drawn.find(text), std::string::npos) << text;
  EXPECT_EQ(drawn.find("cell"), std::string::npos);
}

TEST(TowmfRecords, TextBlockLinesBreakAtTheirCapacity) {
  // font height 125 twips gives characters 72 twips wide; the right margin lies
  // 1440 twips right of the left one: 1440 / 72 + 4 = 24 characters a line
  auto block = [](const std::string& text) {
    VifStream v;
    v.frame(5000, 3000).b(0x53, 3).pt(0, 0).xy(0x57, 2000, 1000).i(0x12, 625);
    v.i(0x64, 0).i(0x65, 1000).b(0x53, 2).text(text).b(0x53, 0);
    return one(v.endFrame());
  };
  WmfFile fits = block("aaaa bbbb cccc dddd eee");  // 23 characters
  EXPECT_EQ(fits.count(EXTTEXTOUT), 1u);
  WmfFile fits21 = block("aaaa bbbb cccc dddd e");
  ASSERT_EQ(fits21.count(EXTTEXTOUT), 1u);
  EXPECT_EQ(fits21.all(EXTTEXTOUT)[0]->p[2], 21);
  WmfFile broken = block("aaaa bbbb cccc dddd eeee ffff gggg");
  auto lines = broken.all(EXTTEXTOUT);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->p[2], 19);  // up to the last blank before the 24th character
  EXPECT_GT(lines[1]->s(0), lines[0]->s(0));  // the next line lies below
  WmfFile paras = block("one\rtwo\r\rthree");
  auto p = paras.all(EXTTEXTOUT);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1]->s(0) - p[0]->s(0), 125 * 95 / 100);
  EXPECT_EQ(p[2]->s(0) - p[1]->s(0), 2 * (125 * 95 / 100));
}

TEST(TowmfRecords, EstimatedFrames) {
  // a frame with only a call-out at one point encloses the estimated text
  VifStream c;
  c.b(0x50, 1).b(0x5E, 1).xy(0x57, 100, 100).b(0x51, 1);
  c.b(0x53, 1).pt(1000, 1000).b(0x53, 2).text("a label").b(0x53, 0).endFrame();
  WmfFile w = one(c);
  EXPECT_EQ(w.count(POLYLINE), 0u);  // no invisible default frame
  EXPECT_GE(w.xExt, 9 * 135);
  EXPECT_GE(w.yExt, 250);
  // a frame wider than the page less 500 twips gets that width; 12 inches of
  // page width count as 15840 twips, as 11 inches do
  for (int page : {12000, 11000}) {
    VifStream v;
    v.i(0x61, page).b(0x50, 1).b(0x5E, 1).xy(0x57, 1000, 1000).b(0x51, 1);
    v.object().pt(0, 0).pt(14000, 0).pt(14000, 100).endObject().endFrame();
    EXPECT_EQ(one(v).xExt, 15840 - 500) << page;
  }
  // with the clipping byte set the frame keeps its size
  VifStream k;
  k.frame(1000, 700).object().pt(0, 0).pt(5000, 5000).pt(0, 100).endObject().endFrame();
  WmfFile kept = one(k);
  EXPECT_EQ(kept.xExt, tw(1000));
  EXPECT_EQ(kept.yExt, tw(700));
  // inside a header or footer the height is at most 4320 twips
  VifStream h;
  h.b(0xA1, 1).b(0x50, 1).b(0x5E, 1).xy(0x57, 1000, 1000).b(0x51, 1);
  h.object().pt(0, 0).pt(100, 6000).pt(0, 100).endObject().endFrame().b(0xA1, 0);
  EXPECT_EQ(one(h).yExt, 4320);
}

}  // namespace
