// The EMF reader on hand-built record lists (units, pens, stock objects, the path
// bracket, Bézier and 16-bit points, bad input) and on a LibreOffice metafile
// beside emf2svg.
#include "mfemf.h"

#include <gtest/gtest.h>

#include <map>

#include "imgfixture.h"
#include "imgpng.h"

namespace {

struct ERec {
  uint32_t type;
  std::vector<uint32_t> words;
};

std::string emf(const std::vector<ERec>& recs, bool signature = true) {
  std::string body;
  for (const ERec& r : recs) {
    le32(body, r.type);
    le32(body, uint32_t(8 + 4 * r.words.size()));
    for (uint32_t w : r.words) le32(body, w);
  }
  body += std::string{14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string h;
  le32(h, 1);
  le32(h, 88);
  for (int i = 0; i < 8; i++) le32(h, 0);
  le32(h, signature ? kEmfSignature : 0x12345678);
  le32(h, 0x10000);
  le32(h, uint32_t(88 + body.size()));
  le32(h, uint32_t(recs.size() + 2));
  le16(h, 8);
  le16(h, 0);
  for (int i = 0; i < 7; i++) le32(h, 0);
  return h + body;
}

uint32_t p16(int x, int y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }

class EmfTest : public PictureTest {
 protected:
  int read(const std::string& bytes) {
    writeFile("x.emf", bytes);
    return readFile(EMFRead, "x.emf");
  }
};

TEST_F(EmfTest, UnitsPensAndStockObjects) {
  ASSERT_EQ(read(emf({{38, {0, 0, 0, 0, 0xFF}}, {37, {0}}, {43, {0, 0, 100, 50}}, {38, {1, 0, 3, 0, 0}},
                      {37, {1}}, {37, {0x80000005}}, {43, {0, 0, 10, 10}}, {37, {0x80000009}}, {43, {0, 0, 10, 10}}})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->extent.right - t[0]->extent.left, 1000) << "10 mils a unit";
  EXPECT_EQ(t[0]->attr.w[TA_THICKNESS], 1) << "a pen of width 0";
  EXPECT_EQ(t[1]->attr.w[TA_THICKNESS], 30);
  EXPECT_EQ(t[1]->attr.w[TA_FILL_TYPE], 0) << "the stock null brush";
  EXPECT_EQ(t[2]->attr.w[TA_FILL_TYPE], 0) << "stock 9 selects nothing";
  EXPECT_EQ(read(emf({}, false)), 1);
  EXPECT_EQ(st->curPart, nullptr);
}

// A null pen (a plain one, an extended one with its geometric and end bits, the
// stock one) draws no line: its record has no line, not a line of width 0, which is
// the thinnest line drawn; the next pen that draws draws a solid line again.
TEST_F(EmfTest, ANullPenDrawsNoLine) {
  const ERec box{43, {0, 0, 10, 10}};
  ASSERT_EQ(read(emf({{38, {0, 5, 0, 0, 0xFF}}, {37, {0}}, box, {95, {1, 0, 0, 0, 0, 0x10205, 10, 0, 0xFF, 0}},
                      {37, {1}}, box, {38, {2, 0, 0, 0, 0xFF}}, {37, {2}}, box, {37, {0x80000008}}, box})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 4u);
  const int want[4][3] = {{0, 0, 0}, {0, 0, 0}, {5, 1000, 1}, {0, 0, 0}};  // line kind, value, width
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i]->attr.w[TA_LINE_TYPE], want[i][0]) << i;
    EXPECT_EQ(t[i]->attr.w[TA_LINE_PAT], want[i][1]) << i;
    EXPECT_EQ(t[i]->attr.w[TA_THICKNESS], want[i][2]) << i;
  }
}

TEST_F(EmfTest, PathBracketBezierAndShortPoints) {
  const ERec bezier7{2, {0, 0, 0, 0, 7, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}};
  ASSERT_EQ(read(emf({{59, {}}, {4, {0, 0, 0, 0, 2, 0, 0, 5, 5}}, {60, {}}, {64, {}},  // replayed by STROKEPATH
                      {59, {}}, {4, {0, 0, 0, 0, 2, 0, 0, 5, 5}}, {68, {}}, {64, {}},  // aborted: nothing
                      bezier7, {27, {10, 10}}, {5, {0, 0, 0, 0, 6, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}},
                      {54, {0, 0}}, {87, {0, 0, 0, 0, 2, p16(0, 0), p16(3300, 0)}},
                      {4, {0, 0, 0, 0, 2, 0, 0, 3300, 0}}})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0]->kind, POLYLINE);
  EXPECT_EQ(t[1]->paths[0].npts, 3) << "7 points: two segments";
  EXPECT_EQ(t[2]->paths[0].npts, 3) << "6 points from the current position: two segments";
  // The Bézier-to left the current position at its last point (6, 6).
  EXPECT_EQ(t[3]->kind, LINE);
  EXPECT_EQ(t[3]->paths[0].pts[0].x - ge.pageOriginX, 60);
  EXPECT_EQ(t[4]->paths[0].pts[1].x - ge.pageOriginX, 33000);
  EXPECT_EQ(t[5]->paths[0].pts[1].x, t[4]->paths[0].pts[1].x);
}

// A filled path bracket fills its curves with the brush as it fills its lines; the
// same curve outside a bracket is an open outline. LibreOffice writes an ellipse
// as such a bracket of Bezier curves (the metafile of the Word filter's fixture).
TEST_F(EmfTest, AFilledPathFillsItsCurves) {
  const ERec bezierTo{5, {0, 0, 0, 0, 6, 100, 0, 100, 100, 0, 100, 0, 100, 0, 0, 0, 0}};
  ASSERT_EQ(read(emf({{39, {1, 0, 0x0000FF, 0}}, {37, {1}}, {59, {}}, {27, {0, 0}}, bezierTo, {60, {}},
                      {62, {0, 0, 100, 100}}, {27, {0, 0}}, bezierTo})),
            0);
  auto t = things();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NE(t[0]->attr.w[TA_FILL_TYPE], 0) << "replayed by FILLPATH";
  EXPECT_EQ(t[1]->attr.w[TA_FILL_TYPE], 0) << "outside a path";

  const std::string file = std::string(KV_TEST_DATA) + "/../../../word/tests/data/pictures-emf.emf";
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", file.c_str());
  st->fileName = st->nameBuf;
  ASSERT_EQ(EMFRead(&ge, st), 0);
  const thing* ellipse = nullptr;
  for (thing* c : things())
    if (c->kind == POLYLINE && c->npaths > 0 && c->paths[0].nctl > 0) ellipse = c;
  ASSERT_NE(ellipse, nullptr);
  EXPECT_NE(ellipse->attr.w[TA_FILL_TYPE], 0);
  int r = 0, g = 0, b = 0;
  ExtractRGBCmapEntry(&ge, nullptr, 0, ellipse->attr.w[TA_FILL_FG], &r, &g, &b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0xE0, 0x40, 0x20})) << "the brush's colour";
}

TEST_F(EmfTest, BadInputAndTheEscherEntry) {
  const std::string good = emf({{43, {0, 0, 100, 50}}});
  std::string big = good;
  big[88 + 4] = char(0x7f);
  for (const std::string& c : {good.substr(0, 30), good.substr(0, good.size() - 12), big}) EXPECT_NE(read(c), 0);
  size_t size = good.size() + 64;
  uint8_t* packed = do_zlib_compress(&ge, reinterpret_cast<const uint8_t*>(good.data()), good.size(), &size);
  ASSERT_NE(packed, nullptr);
  st->picRect[0] = 100;
  st->picRect[1] = 100;
  st->picRect[2] = 600;
  st->picRect[3] = 350;
  EXPECT_EQ(emfReadForEscher(&ge, st, packed, int(size), int(good.size()), 1), 0);
  EXPECT_EQ(st->curPart->extent.left, 100 + ge.pageOriginX);
  EXPECT_EQ(emfReadForEscher(&ge, st, packed, int(size) - 4, int(good.size()), 0), 1);
  gfree(&ge, packed);
  EXPECT_EQ(readFile(EMFRead, "none.emf"), kMfNoInput);
}

TEST_F(EmfTest, TextRecords) {
  // EMR_EXTCREATEFONTINDIRECTW: handle, height, width, escapement, orientation,
  // weight, the byte fields, then the face in 16-bit characters.
  std::vector<uint32_t> font = {0, 12, 0, 900, 0, 700, 0, 0};
  const std::string face = "Arial";
  for (size_t i = 0; i < face.size(); i += 2)
    font.push_back(uint32_t(uint8_t(face[i])) | (i + 1 < face.size() ? uint32_t(uint8_t(face[i + 1])) << 16 : 0));
  font.resize(24, 0);
  auto text = [](uint32_t type, const std::string& s) {
    std::vector<uint32_t> w = {0, 0, 0, 0, 1, 0, 0, 100, 200, uint32_t(s.size()), 76, 0, 0, 0, 0, 0, 0};
    std::string bytes;
    for (char c : s) {
      bytes.push_back(c);
      if (type == 84) bytes.push_back(char(0x01));  // characters outside the suite's set
    }
    while (bytes.size() % 4) bytes.push_back(0);
    for (size_t i = 0; i < bytes.size(); i += 4)
      w.push_back(uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                  uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24);
    return ERec{type, w};
  };
  ASSERT_EQ(read(emf({text(83, "none"), {82, font}, {37, {0}}, {22, {24}}, text(83, "abc"), text(84, "wide")})), 0);
  const auto t = things();
  ASSERT_EQ(t.size(), 2u) << "no text without a font";
  EXPECT_EQ(t[0]->attr.w[TA_SIZE], 90000) << "12 units of 10 mils: 9 points";
  EXPECT_EQ(t[0]->attr.w[TA_BOLD], 1);
  EXPECT_EQ(t[0]->attr.w[TA_ANGLE], 900000) << "turned by the font's escapement of 90 degrees";
  EXPECT_EQ(t[0]->extent.left, t[1]->extent.left);
}

// The 32-bit words of a bottom-up DIB with a grey colour table.
std::vector<uint32_t> dibWords(int width, int height, int bits, const std::string& rows) {
  std::string b = dibBytes(width, height, bits, rows);
  while (b.size() % 4) b.push_back(0);
  std::vector<uint32_t> w;
  for (size_t i = 0; i < b.size(); i += 4)
    w.push_back(uint32_t(uint8_t(b[i])) | uint32_t(uint8_t(b[i + 1])) << 8 | uint32_t(uint8_t(b[i + 2])) << 16 |
                uint32_t(uint8_t(b[i + 3])) << 24);
  return w;
}

TEST_F(EmfTest, PicturesPatternCopiesAndPatternBrushes) {
  auto stretchDib = [](uint32_t rop, const std::vector<uint32_t>& dib) {
    std::vector<uint32_t> w = {0, 0, 0, 0, 10, 20, 0, 0, 4, 2, 0, 0, 0, 0, 0, rop, 100, 50};
    w.insert(w.end(), dib.begin(), dib.end());
    return ERec{81, w};
  };
  const auto grey = dibWords(4, 2, 8, std::string{0, 1, 2, 3, 4, 5, 6, 7});
  std::vector<uint32_t> mono = {0, 0, 0, 0, 0, 0};
  const auto monoDib = dibWords(8, 2, 1, std::string{char(0xA0), 0, 0, 0, char(0x50), 0, 0, 0});
  mono.insert(mono.end(), monoDib.begin(), monoDib.end());
  const int fills = ge.fillCount;
  ASSERT_EQ(read(emf({stretchDib(0xCC0020, grey), stretchDib(0xF00021, grey), {94, mono}, {37, {0}},
                      {43, {0, 0, 10, 10}}})),
            0);
  const auto t = things();
  ASSERT_EQ(t.size(), 3u);
  ASSERT_EQ(t[0]->kind, IMAGE);
  const auto* im = static_cast<const ImageData*>(t[0]->data);
  EXPECT_EQ(im->depth, 8);
  EXPECT_EQ(im->width, 4);
  EXPECT_EQ(im->pixels[0], 4) << "the bottom row comes last";
  EXPECT_EQ(t[1]->kind, RECTANGLE) << "a pattern copy";
  EXPECT_EQ(t[1]->attr.w[TA_THICKNESS], 0);
  ASSERT_EQ(ge.fillCount, fills + 1);
  EXPECT_EQ(ge.fills[fills].rows[0][0], 0xA0) << "rows in file order";
  EXPECT_EQ(t[2]->attr.w[TA_FILL_TYPE], 1);
  EXPECT_EQ(t[2]->attr.w[TA_FILL_PAT], fills);
}

TEST_F(EmfTest, LibreOfficeMetafileBesideEmf2svg) {
  const std::string file = std::string(KV_TEST_DATA) + "/shapes.emf";
  ASSERT_EQ(run("emf2svg-conv -i '" + file + "' -o shapes.svg 2>/dev/null"), 0);
  const std::string svg = readWhole(at("shapes.svg"));
  int paths = 0;
  for (size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) paths++;
  std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", file.c_str());
  st->fileName = st->nameBuf;
  ASSERT_EQ(EMFRead(&ge, st), 0);
  // emf2svg draws one path for each of the 29 polygons, the polypolygon and the 25
  // filled path brackets, and one for the clip; the reader makes the same shapes:
  // each bracket's lines and curves are one figure, filled as one.
  EXPECT_EQ(paths, 29 + 1 + 25 + 1);
  EXPECT_EQ(kinds(), (std::map<int, int>{{POLYLINE, 29 + 1 + 25}}));

  // No fitting rectangle: a device pixel takes the size the header's frame
  // (9855 x 7209 hundredths of a millimetre over 373 x 273 pixels) gives it, the
  // size emf2svg gives its page. The line of shapes.svg, from (10,10) to
  // (200,40) at 96 pixels an inch, keeps its width; the drawing as a whole
  // reaches 2 % beyond the frame LibreOffice writes, as in shapes.svg.
  const size_t w = svg.find("width=\""), h = svg.find("height=\"");
  ASSERT_NE(h, std::string::npos);
  const double svgMilsX = std::stod(svg.substr(w + 7)) * 1000 / 96, svgMilsY = std::stod(svg.substr(h + 8)) * 1000 / 96;
  EXPECT_NEAR(svgMilsX, 9855 / 2.54, 9855 / 2.54 * 0.01);
  EXPECT_NEAR(svgMilsY, 7209 / 2.54, 7209 / 2.54 * 0.01);
  Extent box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  const thing* line = nullptr;
  for (thing* t : things()) {
    if (!line && t->kind == POLYLINE) line = t;
    box.left = std::min(box.left, t->extent.left), box.top = std::min(box.top, t->extent.top);
    box.right = std::max(box.right, t->extent.right), box.bottom = std::max(box.bottom, t->extent.bottom);
  }
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->extent.right - line->extent.left, 190 * 1000 / 96.0, 190 * 1000 / 96.0 * 0.01);
  EXPECT_NEAR(box.right - box.left, svgMilsX, svgMilsX * 0.025);
  EXPECT_NEAR(box.bottom - box.top, svgMilsY, svgMilsY * 0.035);
}

}  // namespace
