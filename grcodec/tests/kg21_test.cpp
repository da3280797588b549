// The revision-2.1 form: its header, the older attribute words and colours, text
// boxes as one string, curves and turned ellipses as polylines, and images in the
// 125-colour palette with the image itself left unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "kgwritefixture.h"
#include "setpxval.h"

namespace {

// Every test here writes with kRev21Form set. The helpers cut the written document down to the
// part under test: picture() to the objects of the page, attrs() to the statements that one
// changed object adds.
class Kg21 : public KgWriteTest {
 protected:
  // The flag is set after the base class has prepared the state.
  void SetUp() override {
    KgWriteTest::SetUp();
    cvtSet(st, kRev21Form);
  }
  // The page's objects as written: the text between "PICTURE" and its end.
  std::string picture() {
    const std::string s = section(toMemory(), "PICTURE");
    // The 8 characters cut from the front are "PICTURE" and its newline, and the 12 cut from the
    // end are "END PICTURE" and its newline.
    return s.substr(8, s.size() - 8 - 12);
  }
  // The statements of a rectangle written after a default one.
  std::string attrs(const std::function<void(ThingAttr&)>& change) {
    // An object after the first is written with just the attributes that differ from what was
    // written before it. Each call therefore starts a new page with a default rectangle, and the
    // second rectangle shows the change alone. Without the new page, objects from earlier calls
    // would come first and the search below would find the wrong one.
    mlFreePages(&ge);
    cvtAppendPage(&ge, st, &ge.defAttr);
    cvtInitAttrs(&ge, &st->curAttrs);  // what new things receive
    EXPECT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
    EXPECT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
    // curPart is the rectangle made last, so the first one keeps the defaults.
    change(st->curPart->attr);
    const std::string all = picture();
    // The search starts at 1 to step over the first ".RECT", which stands at position 0. The
    // result begins after the second rectangle's own line.
    const size_t second = all.find(".RECT", 1);
    return all.substr(all.find('\n', second) + 1);
  }
};

TEST_F(Kg21, DocumentHasTheOldHeadingAndNoEnder) {
  // A font and a window are set up on purpose: neither may leave a trace in this form, and the
  // comparison covers the whole text.
  ASSERT_GE(CvtAddFont(&ge, nullptr, "Courier"), 0);
  ge.session.window = {0, 0, 100, 100};
  const std::string doc = toMemory();
  EXPECT_EQ(doc, "VERSION 1.1 PELLUM GRAPHICS EDITOR\n\n"
                 "SLIDE_INFO\n SLIDE_STYLE <0 0 1>\nEND SLIDE_INFO\n"
                 "PICTURE\nEND PICTURE\n\n");
}

TEST_F(Kg21, AttributesInTheOlderWords) {
  // The colour map's entry 3 made pure cyan: the nearest old colour is 5.
  colormapInit(&ge);
  ASSERT_GT(ge.cmapCount, 0);
  ASSERT_GT(ge.cmaps[0].count, 3);
  NamedColor& e = ge.cmaps[0].entries[3];
  e.cyan = 255, e.magenta = e.yellow = e.black = 0;
  // Ranges of values fall into a few words: thickness 13 is VERY_THIN, 40 MEDIUM and 70
  // VERY_THICK, and 0 is NONE. A fill pattern of 1000 gives PATTERN 7, but a fill type without a
  // pattern gives PATTERN OFF. Sizes are in ten-thousandths of a point, so 100000 is PT10. An
  // arrow value of 9 writes no arrow statement. A font without a new size ends after one newline,
  // where the other cases end with a blank line.
  const struct {
    const char* name;
    std::function<void(ThingAttr&)> change;
    const char* expected;
  } cases[] = {
      {"medium", [](ThingAttr& a) { a.w[TA_THICKNESS] = 40; }, " THICKNESS MEDIUM\n\n"},
      {"very thick", [](ThingAttr& a) { a.w[TA_THICKNESS] = 70; }, " THICKNESS VERY_THICK\n\n"},
      {"none", [](ThingAttr& a) { a.w[TA_THICKNESS] = 0; }, " THICKNESS NONE\n\n"},
      {"thin", [](ThingAttr& a) { a.w[TA_THICKNESS] = 13; }, " THICKNESS VERY_THIN\n\n"},
      {"cyan", [](ThingAttr& a) { a.w[TA_FILL_FG] = 3; }, " FOREGROUND-COLOR 5\n\n"},
      {"white back", [](ThingAttr& a) { a.w[TA_FILL_BG] = 3, a.w[TA_FILL_FG] = 0; },
       " FOREGROUND-COLOR 0\n BACKGROUND-COLOR 5\n\n"},
      {"dashed", [](ThingAttr& a) { a.w[TA_STYLE] = 6; }, " STYLE DASHED\n\n"},
      {"dotted", [](ThingAttr& a) { a.w[TA_STYLE] = 4; }, " STYLE DOTTED\n\n"},
      {"dash dot", [](ThingAttr& a) { a.w[TA_STYLE] = 3; }, " STYLE DASH_DOT\n\n"},
      {"solid", [](ThingAttr& a) { a.w[TA_STYLE] = 9; }, " STYLE SOLID\n\n"},
      {"start arrow", [](ThingAttr& a) { a.w[TA_L_ARROW] = 5; }, " ARROW FIRST-END\n ARROW-STYLE ARROW3\n\n"},
      {"both arrows", [](ThingAttr& a) { a.w[TA_L_ARROW] = 1, a.w[TA_R_ARROW] = 8; },
       " ARROW BOTH-ENDS\n ARROW-STYLE ARROW2\n\n"},
      {"no arrow kind", [](ThingAttr& a) { a.w[TA_R_ARROW] = 9; }, "\n"},
      {"fill", [](ThingAttr& a) { a.w[TA_FILL_PAT] = 1000; }, " PATTERN 7\n\n"},
      {"pattern only", [](ThingAttr& a) { a.w[TA_FILL_TYPE] = 3; }, " PATTERN OFF\n\n"},
      {"font", [](ThingAttr& a) { a.w[TA_FONT] = 2, a.w[TA_SIZE] = 100000; }, " FONT SERIF1 SIZE PT10\n\n"},
      {"font alone", [](ThingAttr& a) { a.w[TA_FONT] = 2; }, " FONT SERIF1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(attrs(c.change), c.expected) << c.name;
  // The page's first object names its font and size whatever was remembered.
  attrs([](ThingAttr&) {});
  const std::string first = picture();
  EXPECT_EQ(first.substr(0, first.find("\n\n") + 2), ".RECT ORIGIN (0,0) CORNER (10,10)\n FONT SERIF1 SIZE PT18\n\n");
}

TEST_F(Kg21, NearestOldColours) {
  // The inks run from 0 to 255, and the result is the number of the nearest old colour. Black
  // alone already separates several entries: 0 gives 0, 100 gives 12, 127 gives 10 and 255 gives
  // 1.
  const struct {
    int c, m, y, k, expected;
  } cases[] = {{255, 0, 0, 0, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 255, 1}, {0, 0, 0, 100, 12}, {0, 0, 0, 127, 10},
               {0, 255, 200, 0, 4}, {250, 150, 0, 0, 8}};
  for (const auto& c : cases) EXPECT_EQ(mlGetClosest21Color(c.c, c.m, c.y, c.k), c.expected) << c.k;
}

TEST_F(Kg21, ShapesInTheOlderForm) {
  // An axis-parallel ellipse stays one; a turned one and a regular polygon are
  // written as their points.
  ASSERT_EQ(CvtEllipse(&ge, st, {500, 500}, 500, 300, 0, 3600), 0);
  ASSERT_EQ(CvtEllipse(&ge, st, {500, 500}, 500, 500, 0, 3600), 0);
  thing* turned = st->curPart;
  const Point o = this->o();
  Point* f = turned->paths[0].pts;
  // The frame becomes a square standing on its corner, its points at the middles of the sides of a
  // 1000 by 1000 box. Its side is about 707, so the circle inside has a radius of about 354, and
  // the outline starts at (250,250), which is that far from (500,500).
  f[0] = {o.x + 0, o.y + 500}, f[1] = {o.x + 500, o.y + 0}, f[2] = {o.x + 1000, o.y + 500};
  f[3] = {o.x + 500, o.y + 1000}, f[4] = f[0];
  // The points were changed directly, so the extent has to be computed again before the object is
  // written.
  calcExtents(&ge, turned);
  ASSERT_EQ(CvtEllipse(&ge, st, {2000, 2000}, 400, 400, 0, 3600), 0);
  // Four sides make the ellipse a polygon on its quarter points: top (2000,1800), right, bottom,
  // left, and the top again to close it.
  static_cast<EllData*>(st->curPart->data)->sides = 4;
  ASSERT_EQ(CvtLine(&ge, st, 10, 20, 500, 600), 0);
  const Point spline[] = {{0, 0}, {1000, 0}};
  const Point controls[] = {{200, 300}, {800, 300}};
  ASSERT_EQ(CvtSpline(&ge, st, 2, spline, 2, controls), 0);
  const std::string pic = picture();
  EXPECT_NE(pic.find(".ELL ORIGIN (250,350) CORNER (750,650)\n FONT SERIF1 SIZE PT18\n\n"), std::string::npos) << pic;
  EXPECT_EQ(pic.find("NSIDES"), std::string::npos);
  EXPECT_EQ(pic.find("PNTS"), std::string::npos);
  EXPECT_EQ(pic.find("CTLS"), std::string::npos);
  // The turned frame's circle, from the first corner of its outline on.
  EXPECT_NE(pic.find("CORNER (1000,1000)\n\n (250,250)(266,234)"), std::string::npos) << pic;
  EXPECT_NE(pic.find(".POL ORIGIN (1800,1800) CORNER (2200,2200)\n\n (2000,1800)(2200,2000)(2000,2200)(1800,2000)(2000,1800)\n"),
            std::string::npos)
      << pic;
  // The line is written by its two corners alone: the next object follows the blank line at once,
  // with no point list between.
  EXPECT_NE(pic.find(".LINE ORIGIN (10,20) CORNER (500,600)\n\n.POL"), std::string::npos) << pic;
  // The curve is flattened into 26 points.
  const size_t stroke = pic.find(".POL ORIGIN (0,0) CORNER (1000,300)");
  ASSERT_NE(stroke, std::string::npos);
  // The curve is the last object on the page, so the rest of the text holds its points and no
  // others, and counting the opening brackets counts the points.
  const std::string points = pic.substr(pic.find("\n\n", stroke) + 2);
  size_t n = 0;
  for (char c : points) n += c == '(';
  EXPECT_EQ(n, 26u) << points;
  // rfind with position 0 tests whether the text starts with the curve's first point.
  EXPECT_EQ(points.rfind(" (0,0)(", 0), 0u) << points;
}

TEST_F(Kg21, TextBoxesAreOneStringAndTheirFrame) {
  thing* box = makePrim(&ge, TEXTBOX);
  auto* data = static_cast<TextboxData*>(box->data);
  const Point o = this->o();
  data->bounder.pts = static_cast<Point*>(gloc(&ge, sizeof(Point) * 7));
  data->bounder.npts = 7;
  // The seven points are all different, so the output shows which ones are used: points 1 to 5 are
  // written, and the first and last are left out.
  for (int i = 0; i < 7; i++) data->bounder.pts[i] = {o.x + 10 * i, o.y + i};
  for (const char* s : {"Hello, ", "wor\"ld"}) {
    thing* text = makePrim(&ge, TEXT);
    auto* d = static_cast<TextData*>(text->data);
    d->length = int(std::strlen(s));
    d->chars = static_cast<uint16_t*>(gloc(&ge, size_t(d->length + 1) * 2));
    // The loop runs to the length itself so that the terminating zero is copied too. It has its
    // own unit in the allocation but isn't counted in length.
    for (int i = 0; i <= d->length; i++) d->chars[i] = uint8_t(s[i]);
    data->children = static_cast<thing**>(regloc(&ge, data->children, sizeof(thing*) * size_t(data->childCount + 1)));
    data->children[data->childCount++] = text;
  }
  box->extent = {o.x, o.y, o.x + 60, o.y + 6};
  ASSERT_EQ(cvtAddToPaintList(&ge, box, -1), 1);
  // The two texts are joined without a separator, and the quote inside the second is escaped with
  // a backslash so that it doesn't end the string.
  EXPECT_EQ(picture(), ".STR ORIGIN (0,0) CORNER (60,6)\n FONT SERIF1 SIZE PT18\n\n"
                       " \"Hello, wor\\\"ld\"\n"
                       " (10,1)(20,2)(30,3)(40,4)(50,5)\n");
}

TEST_F(Kg21, EightBitImagesGoOutInThePaletteAndStayUnchanged) {
  // A map of red, a transparent entry and white; pixels using all three.
  const int map = MakeNewCmap(&ge);
  ASSERT_GE(map, 0);
  ASSERT_GE(mlLoadCmapEntry(&ge, map, "red", 0, 0, 255, 255, 0, 0), 0);
  // The last argument marks the entry as transparent. Its pixels map to 124, whatever its inks
  // are.
  ASSERT_GE(mlLoadCmapEntry(&ge, map, "clear", 1, 0, 0, 0, 0, 1), 0);
  ASSERT_GE(mlLoadCmapEntry(&ge, map, "white", 2, 0, 0, 0, 0, 0), 0);
  thing* t = makePrim(&ge, IMAGE);
  auto* img = static_cast<ImageData*>(t->data);
  // Rows are 4 bytes long for 3 pixels, so the last byte of each row is padding. It is mapped like
  // a pixel: the 0 that ends each row comes out as red.
  img->width = 3, img->height = 2, img->depth = 8, img->rowBytes = 4, img->cmapNumber = map;
  const std::vector<uint8_t> pixels = {0, 1, 2, 0, 2, 2, 1, 0};
  img->pixels = static_cast<uint8_t*>(gloc(&ge, pixels.size()));
  std::memcpy(img->pixels, pixels.data(), pixels.size());
  uint8_t mapped[8];
  mlMapTo125(&ge, img, mapped);
  uint8_t red = 0, white = 0;
  KvSet125PixVal(nullptr, 0, 0, 0, 0, 16, 1);
  // The expected values for red and white are asked of the palette function rather than written
  // down, so just the transparent 124 is a fixed number here.
  KvSet125PixVal(&red, 0, 255, 0, 0, 0, 0);
  KvSet125PixVal(&white, 0, 255, 255, 255, 0, 0);
  EXPECT_EQ(std::vector<uint8_t>(mapped, mapped + 8), (std::vector<uint8_t>{red, 124, white, red, white, white, 124, red}));
  EXPECT_NE(red, white);

  const Point o = this->o();
  img->corners.pts = static_cast<Point*>(gloc(&ge, sizeof(Point) * 5));
  img->corners.npts = 5;
  const Point c[5] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}, {0, 0}};
  for (int i = 0; i < 5; i++) img->corners.pts[i] = {o.x + c[i].x, o.y + c[i].y};
  t->extent = {o.x, o.y, o.x + 30, o.y + 20};
  ASSERT_EQ(cvtAddToPaintList(&ge, t, -1), 1);
  const std::string pic = picture();
  EXPECT_NE(pic.find("\n OUTLINE (0,0)(30,0)(30,20)(0,20)(0,0)\n FORMAT 1 WIDTH 3 HEIGHT 2 DEPTH 8\n"
                     " COMPRESSION RAW ENCODING BIT6\n DATA "),
            std::string::npos)
      << pic;
  // The pixels are already in the fixed palette, so no colour map goes with them.
  EXPECT_EQ(pic.find("COLORMAP"), std::string::npos) << pic;
  EXPECT_EQ(pic.substr(pic.size() - 2), "\n\n");
  // The mapping must go to a separate buffer. Written in place, it would change the document and a
  // second write would map the pixels twice.
  EXPECT_EQ(std::vector<uint8_t>(img->pixels, img->pixels + 8), pixels);
  // The rows are the mapped bytes, each through the 6-bit encoder.
  writeToMemory();
  int column = 7;
  WriteRAW(&ge, st, column, 2, 4, mapped, mailOutBit6);
  const std::string rows = written();
  EXPECT_NE(pic.find(" DATA " + rows + "\n\n"), std::string::npos) << pic << "\n" << rows;
}

TEST_F(Kg21, OtherImagesGoOutInPackedRows) {
  thing* t = makePrim(&ge, IMAGE);
  auto* img = static_cast<ImageData*>(t->data);
  // At one bit per pixel, 16 pixels take 2 bytes, and rows are packed by WriteRUN straight from
  // the image's own bytes, without the palette step that 8-bit images go through.
  img->width = 16, img->height = 2, img->depth = 1, img->rowBytes = 2;
  const uint8_t pixels[4] = {0xFF, 0xFF, 0x0F, 0xF0};
  img->pixels = static_cast<uint8_t*>(gloc(&ge, 4));
  std::memcpy(img->pixels, pixels, 4);
  t->extent = {o().x, o().y, o().x + 16, o().y + 2};
  ASSERT_EQ(cvtAddToPaintList(&ge, t, -1), 1);
  const std::string pic = picture();
  writeToMemory();
  WriteRUN(&ge, st, 7, 2, 2, pixels, mailOutBit6);
  const std::string rows = written();
  // The image has no corner points, so OUTLINE is written with nothing after it.
  EXPECT_NE(pic.find(" OUTLINE \n FORMAT 1 WIDTH 16 HEIGHT 2 DEPTH 1\n COMPRESSION RUN ENCODING BIT6\n DATA " + rows +
                     "\n\n"),
            std::string::npos)
      << pic;
}

// A drawing in the older form, read and written again in it, gives the same bytes:
// every kind of object with the values the form keeps (a text box read from it is
// filled solid, so it is given that fill here).
TEST_F(Kg21, ReadBackWritesTheSameText) {
  cvtInitAttrs(&ge, &st->curAttrs);
  ASSERT_EQ(CvtRect(&ge, st, 100, 100, 2100, 1100), 0);
  st->curPart->attr.w[TA_SIZE] = 240000;
  st->curPart->attr.w[TA_THICKNESS] = 14;
  st->curPart->attr.w[TA_STYLE] = 2;
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 600}, 500, 400, 0, 3600), 0);
  // Angles are in tenths of a degree: 0 to 900 is a quarter arc, where the ellipses around it run
  // the full 3600.
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 2000}, 500, 400, 0, 900), 0);
  ASSERT_EQ(CvtEllipse(&ge, st, {2000, 2000}, 400, 400, 0, 3600), 0);
  static_cast<EllData*>(st->curPart->data)->sides = 4;
  ASSERT_EQ(CvtLine(&ge, st, 100, 3000, 2100, 3000), 0);
  st->curPart->attr.w[TA_L_ARROW] = 2;
  st->curPart->attr.w[TA_R_ARROW] = 3;
  ASSERT_EQ(CvtLine(&ge, st, 100, 3500, 2100, 3500), 0);
  st->curPart->attr.w[TA_R_ARROW] = 4;
  const Point pts[] = {{0, 0}, {100, 50}, {200, 0}, {300, 75}};
  ASSERT_EQ(CvtPoly(&ge, st, pts, 4), 0);
  st->curPart->attr.w[TA_STYLE] = 3;
  st->curPart->attr.w[TA_THICKNESS] = 0;
  // A group of two lines.
  ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
  ASSERT_EQ(CvtLine(&ge, st, 20, 20, 30, 40), 0);
  GroupData* page = static_cast<GroupData*>(ge.paintList->data);
  thing* g = makePrim(&ge, GROUP);
  // CvtLine has already put both lines on the page, so the group takes the page's last two
  // members. Lowering the page's count afterwards takes them off the page; otherwise they would
  // belong to both and be written twice. The index uses the old count, so the order of these steps
  // matters.
  for (int i = 0; i < 2; i++) tAddToGroup(&ge, g, page->members[page->count - 2 + i], -1);
  page->count -= 2;
  calcExtents(&ge, g);
  cvtAddToPaintList(&ge, g, -1);
  thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
  ASSERT_NE(CvtAddText(&ge, st, box, "Times", 12, 0, 0, 7, "one two"), nullptr);
  box->extent = {o().x + 1000, o().y + 3000, o().x + 1000, o().y + 3000};
  calcExtents(&ge, box);
  box->attr.w[TA_FILL_PAT] = 1000;
  box->attr.w[TA_FILL_TYPE] = 5;
  // The two depths take different ways out: 1 as packed rows, 8 as raw rows in the palette.
  for (int depth : {1, 8}) {
    thing* t = newPicture(9, 3, depth, 1000, 100, 200);
    ASSERT_NE(t, nullptr);
    auto* img = static_cast<ImageData*>(t->data);
    // Every fifth byte breaks the runs of 0x55, so the rows hold both repeated and single bytes.
    // The loop covers the padding of the three rows as well.
    for (int i = 0; i < img->rowBytes * 3; i++) img->pixels[i] = uint8_t(i % 5 == 0 ? i * 7 : 0x55);
    t->attr.w[TA_FILL_PAT] = t->attr.w[TA_FILL_TYPE] = 0;
  }
  const std::string first = toMemory();
  // Each kind of object is looked for first. Otherwise the comparison below would also pass if the
  // writer left one out both times.
  for (const char* word : {"SIZE PT24", "ARROW-STYLE ARROW3", "STYLE DOTTED", ".POL", ".GRP", ".STR", "DEPTH 1",
                           "DEPTH 8"})
    EXPECT_NE(first.find(word), std::string::npos) << word << "\n" << first;
  EXPECT_EQ(readAndWrite21(first), first);
}

}  // namespace
