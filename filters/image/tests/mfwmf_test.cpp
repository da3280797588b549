// The WMF reader on hand-built record lists: units, the object table, the DC stack,
// pens, brushes and hatches, shapes, clipping, bad sizes; and the colour helpers.
#include "mfwmf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "imgfixture.h"
#include "imgpng.h"

namespace {

struct Rec {
  int function;
  std::vector<int> words;
};

// A metafile of the records (and the end record), with a placeable header of the
// given units per inch when that is non-zero.
std::string wmf(const std::vector<Rec>& recs, int unitsPerInch = 0, int objects = 4) {
  std::string body;
  uint32_t words = 9;
  for (const Rec& r : recs) {
    le32(body, uint32_t(3 + r.words.size()));
    le16(body, r.function);
    for (int w : r.words) le16(body, w);
    words += uint32_t(3 + r.words.size());
  }
  body += std::string{3, 0, 0, 0, 0, 0};
  words += 3;
  std::string out;
  if (unitsPerInch) {
    le32(out, kMfPlaceableKey);
    for (int v : {0, 0, 0, 1000, 1000, unitsPerInch}) le16(out, v);
    le32(out, 0);
    le16(out, 0);
  }
  for (int v : {1, 9, 0x300}) le16(out, v);
  le32(out, words);
  le16(out, objects);
  le32(out, 100);
  le16(out, 0);
  return out + body;
}

std::vector<int> colour(uint32_t c) { return {int(c & 0xFFFF), int(c >> 16)}; }
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Rec mapMode8{0x0103, {8}}, windowExt{0x020C, {1000, 1000}};
Rec pen(int style, int width, uint32_t c) { return {0x02FA, std::vector<int>{style, width, 0} + colour(c)}; }
Rec brush(int style, uint32_t c, int hatch) { return {0x02FC, std::vector<int>{style} + colour(c) + std::vector<int>{hatch}}; }
Rec select(int slot) { return {0x012D, {slot}}; }
Rec rect(int l, int t, int r, int b) { return {0x041B, {b, r, t, l}}; }

class WmfTest : public PictureTest {
 protected:
  int read(const std::string& bytes) {
    return wmfReadForEscher(&ge, st, reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), 0, 0, 0);
  }
};

TEST(MfColours, ConversionsBothWays) {
  uint32_t out = 0;
  Mfrgb2cmyk(0x0000FF, &out);
  EXPECT_EQ(out, 0x00FFFF00u);
  uint32_t back = 0;
  Mfcmyk2rgb(out, &back);
  EXPECT_EQ(back, 0x0000FFu);
  Mfrgb2cmyk(0x808080, &out);
  EXPECT_EQ(out, 0x7F000000u);
  Mfcmyk2rgb(0xFF00FF00u, &back);  // sums past 255 give 0
  EXPECT_EQ(back, 0u);
  Mfrgb2cmyk(0, nullptr);
}

TEST_F(WmfTest, UnitsAndPenWidths) {
  // Without a placeable header a unit is 1.7638 mils: a pen of 10 units is 18 mils,
  // one of 8 (14 mils) becomes 1; with 1440 units per inch 1440 units are 1000 mils.
  ASSERT_EQ(read(wmf({pen(0, 10, 0), select(0), {0x0214, {0, 0}}, {0x0213, {0, 100}}, pen(0, 8, 0), select(1),
                      {0x0213, {50, 100}}})),
            0);
  auto t = things();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->attr.w[TA_THICKNESS], 18);
  EXPECT_EQ(t[0]->extent.right - t[0]->extent.left, 176);  // 100 x 1.7638
  EXPECT_EQ(t[1]->attr.w[TA_THICKNESS], 1);
  ASSERT_EQ(read(wmf({rect(0, 0, 1440, 720)}, 1440)), 0);
  t = things();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]->extent.right - t[0]->extent.left, 1000);
  EXPECT_EQ(t[0]->extent.bottom - t[0]->extent.top, 500);
}

// A null pen draws no line (a width of 0 alone would be the thinnest line drawn),
// also with join bits above its style; the next pen draws a solid line again.
TEST_F(WmfTest, ANullPenDrawsNoLine) {
  ASSERT_EQ(read(wmf({brush(0, 0xFF0000, 0), select(0), pen(5, 10, 0xFF), select(1), rect(0, 0, 10, 10),
                      pen(0x1005, 10, 0xFF), select(2), rect(0, 0, 10, 10), pen(0, 10, 0xFF), select(3),
                      rect(0, 0, 10, 10)})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 3u);
  const int want[3][3] = {{0, 0, 0}, {0, 0, 0}, {5, 1000, 18}};  // line kind, value, width
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i]->attr.w[TA_LINE_TYPE], want[i][0]) << i;
    EXPECT_EQ(t[i]->attr.w[TA_LINE_PAT], want[i][1]) << i;
    EXPECT_EQ(t[i]->attr.w[TA_THICKNESS], want[i][2]) << i;
    EXPECT_EQ(t[i]->attr.w[TA_FILL_TYPE], 5) << i;
  }
}

TEST_F(WmfTest, BrushesAndHatches) {
  struct Case {
    int style, hatch, kind, value;
  };
  const Case cases[] = {{0, 0, 5, 1000}, {2, 12, 5, 375}, {2, 5, 0, 21}, {2, 0, 0, 7}, {1, 0, 0, 0}, {2, 17, 5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hatch);
    ASSERT_EQ(read(wmf({brush(c.style, 0x0000FF, c.hatch), select(0), rect(0, 0, 10, 10)})), 0);
    ASSERT_EQ(things().size(), 1u);
    const ThingAttr& a = things()[0]->attr;
    EXPECT_EQ(a.w[TA_FILL_TYPE], c.kind);
    EXPECT_EQ(a.w[TA_FILL_PAT], c.value);
    int r, g, b;
    ExtractRGBCmapEntry(&ge, nullptr, 0, a.w[TA_FILL_FG], &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
  }
}

TEST_F(WmfTest, ObjectSlotsAndTheDcStack) {
  // Create A, B; delete A; C takes A's slot 0, so selecting 0 selects C's pen.
  EXPECT_EQ(read(wmf({pen(0, 100, 0), pen(0, 200, 0), {0x01F0, {0}}, pen(0, 300, 0), select(0), rect(0, 0, 9, 9)})), 0);
  ASSERT_EQ(things().size(), 1u);
  EXPECT_EQ(things()[0]->attr.w[TA_THICKNESS], 529);
  EXPECT_EQ(read(wmf({select(7)})), kMfBadSlot);
  EXPECT_EQ(read(wmf({select(2)})), kMfEmptySlot);
  EXPECT_EQ(read(wmf({pen(0, 1, 0), pen(0, 1, 0)}, 0, 1)), kMfBadSlot);
  EXPECT_EQ(read(wmf(std::vector<Rec>(19, Rec{0x001E, {}}))), 0);
  EXPECT_EQ(read(wmf(std::vector<Rec>(20, Rec{0x001E, {}}))), kMfDcStackLimit);
  EXPECT_EQ(read(wmf({{0x0127, {-1}}})), kMfDcStackLimit);
  // A record larger than the words left, and one shorter than its parameters.
  std::string bad = wmf({rect(0, 0, 9, 9)});
  bad[18] = char(200);
  EXPECT_EQ(read(bad), kMfBadRecordSize);
  EXPECT_EQ(read(wmf({{0x041B, {5}}, rect(0, 0, 9, 9)})), 0);
  EXPECT_EQ(things().size(), 1u);
}

TEST_F(WmfTest, ShapesPolygonsAndArcs) {
  ASSERT_EQ(read(wmf({brush(0, 0xFF00, 0), select(0),
                      {0x0324, {3, 0, 0, 100, 0, 100, 100}},         // gets a closing point
                      {0x0324, {4, 0, 0, 100, 0, 100, 100, 0, 0}},   // already closed
                      {0x0324, {3, 0, 0, 50, 0, 100, 0}},            // flat: dropped
                      {0x0538, {2, 3, 4, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30, 20, 20}},
                      {0x0817, {0, 100, 100, 0, 100, 100, 0, 0}},
                      {0x081A, {0, 100, 100, 0, 100, 100, 0, 0}},
                      {0x0830, {0, 100, 100, 0, 100, 100, 0, 0}},
                      {0x0418, {100, 100, 0, 0}},
                      {0x061C, {10, 10, 100, 100, 0, 0}},
                      {0x0325, {2, 0, 0, 5, 5}}})),
            0);
  const auto t = things();
  EXPECT_EQ(kinds(), (std::map<int, int>{{POLYLINE, 4}, {ELLIPSE, 4}, {LINE, 3}, {RECTANGLE, 1}}));
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[0]->paths[0].npts, 4);
  EXPECT_EQ(t[1]->paths[0].npts, 4);
  EXPECT_EQ(t[2]->npaths, 2);
  // The arc is unfilled; the pie's ellipse keeps the brush.
  std::vector<thing*> ellipses;
  for (thing* x : t)
    if (x->kind == ELLIPSE) ellipses.push_back(x);
  ASSERT_EQ(ellipses.size(), 4u);
  EXPECT_EQ(ellipses[0]->attr.w[TA_FILL_TYPE], 0);
  EXPECT_EQ(ellipses[1]->attr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(t.back()->attr.w[TA_FILL_TYPE], 0) << "polylines are unfilled";
}

TEST_F(WmfTest, WindowOriginClippingAndScaling) {
  // SetWindowOrg counts only in map modes 7 and 8.
  ASSERT_EQ(read(wmf({windowExt, {0x020B, {100, 100}}, {0x0214, {0, 0}}, {0x0213, {10, 10}}, mapMode8,
                      {0x020B, {100, 100}}, {0x0214, {100, 100}}, {0x0213, {110, 110}}})),
            0);
  auto t = things();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->extent.left, t[1]->extent.left);
  // A clip equal to the window clips nothing; a smaller one clips; all zero resets.
  ASSERT_EQ(read(wmf({windowExt, {0x0416, {1000, 1000, 0, 0}}, rect(0, 0, 10, 10), {0x0416, {500, 500, 0, 0}},
                      {0x0416, {800, 300, 0, 0}}, rect(0, 0, 10, 10), {0x0416, {0, 0, 0, 0}}, rect(0, 0, 10, 10)})),
            0);
  t = things();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->clip, nullptr);
  ASSERT_NE(t[1]->clip, nullptr);
  EXPECT_EQ(t[1]->clip->paths[0].npts, 5);
  EXPECT_EQ(t[1]->clip->paths[0].pts[2].x - t[1]->clip->paths[0].pts[0].x, 529);  // 300 x 1.7638
  EXPECT_EQ(t[1]->clip->paths[0].pts[2].y - t[1]->clip->paths[0].pts[0].y, 882);
  EXPECT_EQ(t[2]->clip, nullptr);
  // ScaleWindowExt 1/2 halves the extent; a zero denominator leaves it. A negative
  // extent flips: the line runs the other way.
  ASSERT_EQ(read(wmf({{0x020C, {-1000, 1000}}, {0x0400, {2, 1, 0, 1}}, {0x0214, {0, 0}}, {0x0213, {100, 0}}})), 0);
  t = things();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_GT(t[0]->paths[0].pts[0].y, t[0]->paths[0].pts[1].y);
}

// A picture drawn XOR, a shape filled black, the picture drawn XOR again: what is
// left on the device is the picture inside the shape, and that is what the reader
// keeps. Without the black shape and the second pass the picture stays as drawn.
TEST_F(WmfTest, APictureClippedByRasterOperations) {
  const Rec xorOp{0x0104, {7}}, copyOp{0x0104, {13}};
  const Rec top{0x0324, {4, 0, 0, 100, 0, 100, 50, 0, 50}}, bottom{0x0324, {4, 0, 50, 100, 50, 100, 100, 0, 100}};
  const Rec triangle{0x0324, {3, 0, 0, 100, 0, 50, 100}};
  const std::vector<Rec> pass{select(0), top, bottom};
  auto records = [&](uint32_t shape, const std::vector<Rec>& second) {
    std::vector<Rec> r{brush(0, 0xFF, 0), brush(0, shape, 0), xorOp};
    r.insert(r.end(), pass.begin(), pass.end());
    r.insert(r.end(), {copyOp, select(1), triangle});
    if (!second.empty()) {
      r.push_back(xorOp);
      r.insert(r.end(), second.begin(), second.end());
      r.push_back(copyOp);
    }
    return r;
  };
  struct Case {
    const char* what;
    std::vector<Rec> records;
    size_t things;
    bool clipped;
  };
  const Case cases[] = {
      {"the idiom", records(0x000000, pass), 2, true},
      {"a shape that is not black", records(0x0000FF, pass), 5, false},
      {"no second pass", records(0x000000, {}), 3, false},
      {"a second pass of another picture", records(0x000000, {select(0), top, rect(0, 0, 10, 10)}), 5, false},
      {"no shape", {brush(0, 0xFF, 0), xorOp, select(0), top, bottom, copyOp, rect(0, 0, 10, 10)}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read(wmf(c.records)), 0);
    const auto t = things();
    ASSERT_EQ(t.size(), c.things);
    // The lower half of the picture is 100 units (176 mils) wide; inside the
    // triangle it is 50 units wide at its top and comes to a point.
    const Extent& lower = t[1]->extent;
    EXPECT_EQ(lower.right - lower.left, c.clipped ? 88 : 176);
    EXPECT_EQ(lower.bottom - lower.top, 88);
    if (c.clipped) {
      for (thing* x : t) EXPECT_EQ(x->attr.w[TA_FILL_FG], t[0]->attr.w[TA_FILL_FG]) << "no black shape is left";
    }
  }
}

TEST_F(WmfTest, BadInputAndCompressedInput) {
  const std::string good = wmf({rect(0, 0, 100, 100)});
  const std::string cases[] = {good.substr(0, 10), good.substr(0, good.size() - 8), std::string(40, '\xff')};
  for (const std::string& c : cases) EXPECT_NE(read(c), 0) << c.size();
  EXPECT_EQ(wmfReadForEscher(&ge, st, nullptr, 0, 0, 0, 0), 1);
  size_t size = good.size() + 64;
  uint8_t* packed = do_zlib_compress(&ge, reinterpret_cast<const uint8_t*>(good.data()), good.size(), &size);
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(wmfReadForEscher(&ge, st, packed, int(size), 1, int(good.size()), 0), 0);
  EXPECT_EQ(things().size(), 1u);
  EXPECT_EQ(wmfReadForEscher(&ge, st, packed, int(size), 1, 300 << 20, 0), 1) << "stated size refused";
  gfree(&ge, packed);
  // From a file: the group's corner goes to the conversion origin.
  writeFile("x.wmf", good);
  ASSERT_EQ(readFile(WMFRead, "x.wmf"), 0);
  EXPECT_EQ(st->curPart->kind, GROUP);
  EXPECT_EQ(std::min(st->curPart->extent.left, st->curPart->bounds.left), ge.pageOriginX);
  EXPECT_EQ(std::min(st->curPart->extent.top, st->curPart->bounds.top), ge.pageOriginY);
  EXPECT_EQ(readFile(WMFRead, "none.wmf"), kMfNoInput);
}

}  // namespace

namespace {

// The elements of each kind that libwmf's wmf2svg writes for a metafile.
std::map<std::string, int> svgElements(const std::string& svg) {
  std::map<std::string, int> n;
  for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    size_t end = at + 1;
    while (end < svg.size() && std::isalpha(static_cast<unsigned char>(svg[end]))) end++;
    if (end > at + 1) n[svg.substr(at + 1, end - at - 1)]++;
  }
  return n;
}

TEST_F(WmfTest, VerboseTraceOfALibreOfficeMetafile) {
  const std::string file = std::string(KV_TEST_DATA) + "/shapes.wmf";
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", file.c_str());
  st->fileName = st->nameBuf;
  st->verbose = 1;
  testing::internal::CaptureStdout();
  const int result = WMFRead(&ge, st);
  const std::string trace = testing::internal::GetCapturedStdout();
  st->verbose = 0;
  ASSERT_EQ(result, 0);
  // Lines as the records of shapes.wmf hold them (x after y, colours low word first).
  for (const char* line : {"function: Escape -> 15(number), 8226(count), ",
                           "function: SetWindowOrg -> 0(x),0(y)\n", "function: SetWindowExt -> 9856(x),7210(y)\n",
                           "function: SetROP2 -> 13(mode)\n", "function: SetTextColor -> 0xFFFFFF(color)\n",
                           "function: IntersectClipRect -> 0(x1),0(y1), 9856(x2),7210(y2)\n",
                           "function: CreatePenIndirect -> 5(style), 0(x),0(y), 0xFFFFFF(color)\n",
                           "function: CreateBrushIndirect -> 0(style), 0xC06030(color), 0(hatch)\n",
                           "function: SaveDC -> \n", "function: RestoreDC -> -1(nSavedDC)\n",
                           "function: Polygon -> 7(count),-103(x),-72(y) -99(x),-99(y) ",
                           "function: CreateFontIndirect -> "})
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  EXPECT_EQ(trace.find("Wrong rec size"), std::string::npos);
  // The only function the table does not name is the closing record.
  const std::string end = "function: Unknown -> (0)\n";
  EXPECT_EQ(trace.find("Unknown"), trace.size() - end.size() + 10);

  // The table's end, a wrong size, and an arc whose parameters follow its wrong size.
  auto record = [](uint32_t size, int function, std::initializer_list<int> words) {
    MfRecord rec{size, function, {}};
    for (int w : words) {
      rec.params.push_back(uint8_t(w));
      rec.params.push_back(uint8_t(w >> 8));
    }
    return rec;
  };
  EXPECT_EQ(MfTrace(record(4, 0x0999, {7})), "function: Unknown -> (2457)\n");
  EXPECT_EQ(MfTrace(record(5, 0x0103, {1, 2})), "function: SetMapMode -> Wrong rec size (5), expecting (4)\n");
  EXPECT_EQ(MfTrace(record(12, 0x0817, {8, 7, 6, 5, 4, 3, 2, 1, 0})),
            "function: Arc -> Wrong rec size (12), expecting (11)1(x1),2(y1), 3(x2),4(y2), 5(x3),6(y3), 7(x4),8(y4)\n");
}

TEST_F(WmfTest, LibreOfficeMetafileAgainstWmf2svg) {
  const std::string file = std::string(KV_TEST_DATA) + "/shapes.wmf";
  ASSERT_EQ(run("wmf2svg -o shapes.svg '" + file + "' 2>/dev/null"), 0);
  std::map<std::string, int> svg = svgElements(readWhole(at("shapes.svg")));
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", file.c_str());
  st->fileName = st->nameBuf;
  ASSERT_EQ(WMFRead(&ge, st), 0);
  // Polygons and polypolygons (paths) are POLYLINE things.
  const std::map<int, int> n = kinds();
  EXPECT_EQ(n.count(POLYLINE) ? n.at(POLYLINE) : 0, svg["polygon"] + svg["polyline"] + svg["path"]);
  EXPECT_EQ(n.count(LINE) ? n.at(LINE) : 0, svg["line"]);
  EXPECT_EQ(n.count(RECTANGLE) ? n.at(RECTANGLE) : 0, svg["rect"]);
  EXPECT_EQ(n.count(ELLIPSE) ? n.at(ELLIPSE) : 0, svg["ellipse"]);
  // The group spans the placeable header's box, 9856 x 7210 units of 1/2540 inch,
  // and the stroke outlines LibreOffice draws up to about 100 units past each side
  // of it (points from -103 to 9954 and -126 to 7308): 2 and 3 per cent.
  const Extent& e = st->curPart->extent;
  EXPECT_NEAR(e.right - e.left, 9856 * 1000.0 / 2540, 9856 * 25.0 / 2540);
  EXPECT_NEAR(e.bottom - e.top, 7210 * 1000.0 / 2540, 7210 * 35.0 / 2540);
  EXPECT_EQ(e.bottom - e.top, (7308 + 126) * 1000 / 2540 + 1);
  EXPECT_EQ(e.right - e.left, (9954 + 103) * 1000 / 2540 + 1);
}

}  // namespace

namespace {

// CreateFontIndirect of a height, weight, italic byte and face.
Rec font(int height, int weight, int italic, const std::string& face) {
  std::vector<int> w = {height, 0, 0, 0, weight, italic, 0, 0, 0};
  std::string f = face;
  f.push_back('\0');
  if (f.size() % 2) f.push_back('\0');
  for (size_t i = 0; i < f.size(); i += 2) w.push_back(uint8_t(f[i]) | uint8_t(f[i + 1]) << 8);
  return {0x02FB, w};
}
std::vector<int> chars(const std::string& s) {
  std::vector<int> w;
  for (size_t i = 0; i < s.size(); i += 2) w.push_back(uint8_t(s[i]) | (i + 1 < s.size() ? uint8_t(s[i + 1]) << 8 : 0));
  return w;
}
Rec textOut(const std::string& s, int x, int y) {
  return {0x0521, std::vector<int>{int(s.size())} + chars(s) + std::vector<int>{y, x}};
}

TEST_F(WmfTest, TextRecords) {
  ASSERT_EQ(read(wmf({textOut("none", 5, 5), font(12, 400, 0, "Helvetica"), select(0), {0x012E, {24}},
                      {0x0214, {200, 100}}, textOut("abc", 0, 0), textOut("abc", 100, 200), font(0, 401, 1, "Times"),
                      select(1), {0x0A32, std::vector<int>{50, 60, 2, 0} + chars("xy")},
                      {0x0A32, std::vector<int>{50, 60, 2, 4, 0, 0, 9, 9} + chars("zw")},
                      {0x062F, std::vector<int>{0, 2, 0, 0, 1000, 200} + chars("ok")}, textOut("end", 7, 7)})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 6u) << "no text without a font";
  // The current position turned back into units draws where the explicit point does.
  EXPECT_EQ(t[0]->extent.left, t[1]->extent.left);
  EXPECT_EQ(t[0]->extent.top, t[1]->extent.top);
  // 12 units of 1.7638 mils: 21 mils, 2 points; a height of 0 gives 18 points.
  EXPECT_EQ(t[0]->attr.w[TA_SIZE], 20000);
  EXPECT_EQ(t[0]->attr.w[TA_BOLD], 0);
  EXPECT_EQ(t[2]->attr.w[TA_SIZE], 180000);
  EXPECT_EQ(t[2]->attr.w[TA_BOLD], 1);
  EXPECT_EQ(t[2]->attr.w[TA_ITALICS], 1);
  EXPECT_EQ(t[4]->attr.w[TA_HOR_JUST], 1) << "DrawText centres";
  EXPECT_EQ(t[5]->attr.w[TA_HOR_JUST], 0) << "and leaves the alignment as it was";
}

}  // namespace

namespace {

// The words of a bottom-up DIB with a colour table of grey levels.
std::vector<int> dib(int width, int height, int bits, const std::string& rows) {
  return chars(dibBytes(width, height, bits, rows));
}
Rec stretchDib(uint32_t rop, int x, int y, int w, int h, const std::vector<int>& bits) {
  return {0x0F43, std::vector<int>{int(rop & 0xFFFF), int(rop >> 16), 0, 0, 0, 0, 0, h, w, y, x} + bits};
}

TEST_F(WmfTest, StretchedPicturesMasksAndPatternBrushes) {
  const auto grey = dib(4, 2, 8, std::string{0, 1, 2, 3, 4, 5, 6, 7});
  const auto mask = dib(4, 2, 1, std::string{char(0xA0), 0, 0, 0, char(0x50), 0, 0, 0});
  ASSERT_EQ(read(wmf({stretchDib(0xCC0020, 0, 0, 100, 50, grey)})), 0);
  auto t = things();
  ASSERT_EQ(t.size(), 1u);
  const auto* im = static_cast<const ImageData*>(t[0]->data);
  EXPECT_EQ(im->depth, 8);
  EXPECT_EQ(im->pixels[0], 4) << "the bottom row comes last";
  EXPECT_EQ(im->corners.pts[2].x - im->corners.pts[0].x, 176);
  EXPECT_EQ(im->corners.pts[2].y - im->corners.pts[0].y, 88);

  // A 1-bit mask (0x8800C6) and the picture (0x660046): one masked picture.
  ASSERT_EQ(read(wmf({stretchDib(0x8800C6, 0, 0, 100, 50, mask), stretchDib(0x660046, 0, 0, 100, 50, grey)})), 0);
  t = things();
  ASSERT_EQ(t.size(), 1u);
  im = static_cast<const ImageData*>(t[0]->data);
  EXPECT_EQ(im->depth, 8);
  // The top row comes from the mask's last row 0x50, read as 0xAF (a set bit is
  // colour 0, black): its black pixels 0 and 2 are painted, the white ones 1 and
  // 3 left out; no colour of the picture becomes transparent, so a black pixel
  // of the picture stays black where it is painted.
  EXPECT_EQ(im->mask[0] & 0xF0, 0xA0);
  const cmap& map = ge.cmaps[im->cmapNumber];
  for (int i = 0; i < map.count; i++) EXPECT_EQ(map.entries[i].key & kColorTransparent, 0u) << i;

  // Equal depths: the second is dropped unless the operation is a plain copy.
  ASSERT_EQ(read(wmf({stretchDib(0x8800C6, 0, 0, 100, 50, grey), stretchDib(0x660046, 0, 0, 100, 50, grey)})), 0);
  EXPECT_EQ(things().size(), 1u);
  ASSERT_EQ(read(wmf({stretchDib(0xCC0020, 0, 0, 100, 50, grey), stretchDib(0xCC0020, 0, 0, 100, 50, grey)})), 0);
  EXPECT_EQ(things().size(), 2u);
  EXPECT_EQ(read(wmf({{0x0F43, std::vector<int>(20, 0)}})), kMfBadDibRecord);

  // A monochrome pattern brush takes the background colour as its fore colour.
  const int fills = ge.fillCount;
  ASSERT_EQ(read(wmf({{0x0201, colour(0xFFFFFF)}, {0x0209, colour(0)}, {0x0142, std::vector<int>{0, 0} + mask},
                      select(0), rect(0, 0, 10, 10)})),
            0);
  ASSERT_EQ(ge.fillCount, fills + 1);
  EXPECT_EQ(std::string(ge.fills[fills].name), "Fill " + std::to_string(fills + 1));
  EXPECT_EQ(ge.fills[fills].rows[0][0], 0x50) << "the DIB's top row first";
  t = things();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]->attr.w[TA_FILL_TYPE], 1);
  EXPECT_EQ(t[0]->attr.w[TA_FILL_PAT], fills);
  int r, g, b;
  ExtractRGBCmapEntry(&ge, nullptr, 0, t[0]->attr.w[TA_FILL_FG], &r, &g, &b);
  EXPECT_GE(r, 254);
}

}  // namespace
