// A document made with the constructors, as a converter makes one, written whole in
// the current and in the revision-2.1 form and compared with the texts it must give.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "cvtpage.h"
#include "cvtprim.h"
#include "kgchartfixture.h"
#include "kgwritefixture.h"

namespace {

class KgConstructed : public KgWriteTest {
 public:
  using KgWriteTest::cleared;
  using KgWriteTest::text;
  uint16_t* wide(const char* s) {
    const size_t n = std::strlen(s);
    auto* w = static_cast<uint16_t*>(gloc(&ge, (n + 1) * 2));
    for (size_t i = 0; i <= n; i++) w[i] = uint8_t(s[i]);
    return w;
  }

 protected:
  // The page offsets of the print set-up.
  Point area{59750 - 500, 58000 - 500};
  // The last thing made, taken off the page.
  thing* takeLast() {
    GroupData* g = paint();
    return g->members[--g->count];
  }

  void build() {
    ge.printInfo.pageX = area.x;
    ge.printInfo.pageY = area.y;
    ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
    cvtInitAttrs(&ge, &st->curAttrs);
    const Point o = this->o();

    // A rectangle holding a text.
    ASSERT_EQ(CvtRect(&ge, st, 100, 100, 2100, 1100), 0);
    thing* rect = st->curPart;
    thing* box = makeThing(&ge, STXTBOX, &rect->attr);
    ASSERT_NE(box, nullptr);
    box->extent = {o.x + 200, o.y + 200, o.x + 2000, o.y + 1000};
    ASSERT_NE(CvtAddText(&ge, st, box, "Times", 12, 1, 0, 14, "Hello \"there\"!"), nullptr);
    static_cast<RectData*>(rect->data)->textBox = box;
    cvtInitAttrs(&ge, &st->curAttrs);

    // An arc, a regular polygon and a curved polyline.
    ASSERT_EQ(CvtEllipse(&ge, st, {3000, 600}, 500, 400, 0, 900), 0);
    st->curPart->attr.w[TA_FILL_PAT] = 500;
    ASSERT_EQ(CvtEllipse(&ge, st, {4500, 600}, 400, 400, 0, 3600), 0);
    static_cast<EllData*>(st->curPart->data)->sides = 6;
    const Point knots[] = {{100, 2000}, {1100, 2000}, {2100, 2500}};
    const Point controls[] = {{300, 1500}, {900, 1500}, {1300, 2500}, {1900, 2500}};
    ASSERT_EQ(CvtSpline(&ge, st, 3, knots, 4, controls), 0);
    st->curPart->attr.w[TA_THICKNESS] = 42;
    st->curPart->attr.w[TA_STYLE] = 1;

    // A group of two lines, and a line with arrows at both ends.
    ASSERT_EQ(CvtLine(&ge, st, 3000, 2000, 4000, 2000), 0);
    ASSERT_EQ(CvtLine(&ge, st, 3000, 2200, 4000, 2200), 0);
    thing* second = takeLast();
    thing* first = takeLast();
    thing* group = makeThing(&ge, GROUP, &ge.defAttr);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(tAddToGroup(&ge, group, first, -1), 1);
    ASSERT_EQ(tAddToGroup(&ge, group, second, -1), 1);
    calcExtents(&ge, group);
    ASSERT_EQ(cvtAddToPaintList(&ge, group, -1), 1);
    ASSERT_EQ(CvtLine(&ge, st, 100, 3000, 2100, 3000), 0);
    st->curPart->attr.w[TA_L_ARROW] = 1;
    st->curPart->attr.w[TA_R_ARROW] = 2;
    // Its text settings run past one line.
    for (int w : {TA_UNDERLINE, TA_THRU, TA_BOLD, TA_ITALICS}) st->curPart->attr.w[w] = 1;
    st->curPart->attr.w[TA_SCALE] = 5000;
    st->curPart->attr.w[TA_SHEAR] = 100;

    // An 8-bit image of 3 by 2 pixels with its mask.
    thing* t = makePrim(&ge, IMAGE);
    ASSERT_NE(t, nullptr);
    auto* img = static_cast<ImageData*>(t->data);
    img->width = 3, img->height = 2, img->depth = 8, img->rowBytes = 4, img->maskRowBytes = 2;
    const uint8_t pixels[8] = {1, 2, 3, 0, 4, 4, 4, 0}, mask[4] = {0xE0, 0, 0xA0, 0};
    img->pixels = static_cast<uint8_t*>(gloc(&ge, 8));
    std::memcpy(img->pixels, pixels, 8);
    img->mask = static_cast<uint8_t*>(gloc(&ge, 4));
    std::memcpy(img->mask, mask, 4);
    img->corners.pts = static_cast<Point*>(gloc(&ge, sizeof(Point) * 5));
    img->corners.npts = 5;
    const Point c[5] = {{5000, 3000}, {5300, 3000}, {5300, 3200}, {5000, 3200}, {5000, 3000}};
    for (int i = 0; i < 5; i++) img->corners.pts[i] = {o.x + c[i].x, o.y + c[i].y};
    t->extent = {o.x + 5000, o.y + 3000, o.x + 5300, o.y + 3200};
    ASSERT_EQ(cvtAddToPaintList(&ge, t, -1), 1);

    // A named fill, a gradient, and a header and a footer on every page.
    ge.fills = cleared<GeNamedFill>();
    ge.fillCount = 1;
    ge.fills[0].name = text("checks");
    ge.fills[0].width = 8;
    ge.fills[0].height = 2;
    ge.fills[0].rows = cleared<uint8_t*>(2);
    for (int r = 0; r < 2; r++) {
      ge.fills[0].rows[r] = cleared<uint8_t>(2);
      ge.fills[0].rows[r][0] = r ? 0x55 : 0xAA;
    }
    ge.grads = cleared<GeGradient>();
    ge.gradCount = 1;
    // Its name folds after the escape that takes it past 63 characters.
    ge.grads[0] = {1, {2, 3, 450}, text("Evening dusk over the harbour, with the lights of the old town\"Quay\"")};
    HdrFtr& hf = ge.hdrFtr;
    for (HdrFtrPage& p : hf.pages) p.headerHeight = p.footerHeight = 0;
    hf.pages[0].headerHeight = 500;
    hf.pages[0].headerCount = 1;
    hf.pages[0].headers = cleared<HdrFtrEntry>();
    for (HdrFtrSlot& s : hf.pages[0].headers[0].slots) s.attr[1] = 120000, s.attr[2] = 1;
    hf.pages[0].headers[0].slots[2].text = text("Page");
    hf.pages[0].headers[0].slots[2].attr[3] = 0x02;
    hf.pages[0].footerHeight = 400;
    hf.pages[0].footerCount = 1;
    hf.pages[0].footers = cleared<HdrFtrEntry>();
    for (HdrFtrSlot& s : hf.pages[0].footers[0].slots) s.attr[1] = 120000, s.attr[2] = 1;
    hf.pages[0].footers[0].slots[0].text = text("Draft");

    // A bar chart with its data sheet.
    cvtInitAttrs(&ge, &st->curAttrs);
    buildSalesChart(&ge, st);
  }
};

// The chart's section of its own fixture, in this document: the blocks that start as
// the document's default attributes have the template's solid fill, pattern 5 at 1000,
// where the fixture's plain document has none.
std::string chartInThisDocument() {
  static const std::regex plainFill(R"((BACKFILL <[0-9] [0-9]) 0 0 (0 0 0>))");
  return std::regex_replace(kBuiltChart, plainFill, "$1 5 1000 $2");
}

// The current form: LZW rows would need the codec to read; raw rows in hexadecimal
// can be read here.
// The gradient and the header set, alike in both forms.
const char kShared[] = R"kg(GRAD
<"Evening dusk over the harbour, with the lights of the old town\"
 Quay\"" 1 450 2 3>
END GRAD

HDRFTR
 BASE
  HEADER OFFSET 500 NLINES 1
  INNER 0
   .STR ""
  END INNER
  CENTER 0
   .STR ""
  END CENTER
  OUTER 0
   .STR "Page"
   ITALICS ON
  END OUTER
  END HEADER
  FOOTER OFFSET 400 NLINES 1
  INNER 0
   .STR "Draft"
   ITALICS OFF
  END INNER
  CENTER 0
   .STR ""
  END CENTER
  OUTER 0
   .STR ""
  END OUTER
  END FOOTER
 END BASE
END HDRFTR
)kg";

const std::string kCurrent = R"kg(*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT

FONT
"Times"
"Helvetica"
END FONT

FILLNAMES
<"checks" 2 8 0 0 0>
 AA00.5500.
END FILLNAMES

)kg" + std::string(kShared) + R"kg(
SESSION
 WIN_SIZE <7500 5500>
 PAGEXY <-500 -500>
 BACKFILL <1 0 5 1000 0 0 0>
 SIZE 180000
 REZ <0 1000 1000 -60250 -58500>
END SESSION

SLIDE_MASTER
 S_EXT1 <-250 -250 6749 1650>
 S_EXT2 <-250 1900 6749 9249>
 T_ATTR0
  BACKFILL <1 0 0 0 0 0 0>
 END T_ATTR0
 T_ATTR1
 END T_ATTR1
 S_ATTR0
 END S_ATTR0
 S_ATTR1
 END S_ATTR1
 S_ATTR2
 END S_ATTR2
 S_ATTR3
 END S_ATTR3
 S_ATTR4
 END S_ATTR4
 S_ATTR5
 END S_ATTR5
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
  PAGE_BACKGD <0 0 1 0>
  C_SCHEME <1 0 1 0 1 2 1 0
            1 1 1 1 1 1 1 1
            1 1 1 1 1 1 1 6>
 END SLIDE_INFO
 .GRP
 END .GRP
END SLIDE_MASTER
HANDOUT_MASTER
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP
 END .GRP
END HANDOUT_MASTER
OUTLINE_MASTER
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP
 END .GRP
END OUTLINE_MASTER
NOTES_MASTER
 N_EXT1 <-250 -250 6749 4375>
 N_EXT2 <-250 4625 6749 9249>
N_ATTR0
END N_ATTR0
N_ATTR1
END N_ATTR1
N_ATTR2
END N_ATTR2
N_ATTR3
END N_ATTR3
N_ATTR4
END N_ATTR4
N_ATTR5
END N_ATTR5
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP
 END .GRP
END NOTES_MASTER

)kg" + chartInThisDocument() + R"kg(
SLIDE_INFO
 SLIDE_STYLE <0 0 1>
END SLIDE_INFO
PICTURE
.RECT AT (100,100)
 BACKFILL <1 0 0 0 0 0 0>
 LINEFILL <1 2 5 1000 0 0 0>
 V_SPACE <0 250 0>
 FONT 0 SIZE 180000 ITALICS OFF HOR_JUST LEFT L_SPACE 250
 PNTS (0,0)(2000,0)(2000,1000)(0,1000)(0,0)
 CTXT CAT (200,200)
  CSTR
   CBACKFILL <1 0 5 1000 0 0 0>
   CSIZE 120000 CBOLD ON
   "Hello \"there\"!"
.ELL AT (2750,400)
 BACKFILL <1 0 0 500 0 0 0>
 END_ANGLE 900
 PNTS (0,0)(500,0)(500,400)(0,400)(0,0)
.RPOL AT (4300,400)
 BACKFILL <1 0 0 0 0 0 0>
 NSIDES 6
 PNTS (0,0)(400,0)(400,400)(0,400)(0,0)
.POL AT (100,1500)
 THICKNESS 42 STYLE 1
 PNTS (0,500)(1000,500)(2000,1000)
 CTLS (200,0)(800,0)(1200,1000)(1800,1000)
.GRP
 BACKFILL <1 0 5 1000 0 0 0>
 THICKNESS 1 STYLE 0
 .LINE AT (3000,2000)
  BACKFILL <1 0 0 0 0 0 0>
  PNTS (0,0)(1000,0)
 .LINE AT (3000,2200)
  PNTS (0,0)(1000,0)
END .GRP
.LINE AT (100,3000)
 L_ARROW 1 R_ARROW 2 UNDERLINE ON THRU ON BOLD ON ITALICS ON SCALE 5000
 SHEAR 100
 PNTS (0,0)(2000,0)
.IMG AT (5000,3000)
 BACKFILL <1 0 5 1000 0 0 0>
 L_ARROW 0 R_ARROW 0 UNDERLINE OFF THRU OFF BOLD OFF ITALICS OFF SCALE 10000
 SHEAR 0
 T_PNTS (0,0)(300,0)(300,200)(0,200)(0,0)
 WIDTH 3 HEIGHT 2 DEPTH 8 COMPRESSION RAW ENCODING HEX
 DATA 01020300.04040400.
 MASK E000.A000.
END PICTURE

*END GRAPHICS
)kg";

// The chart's blocks are the last attributes written before the pages, so the first
// object states what it has other than the chart's footer block.
TEST_F(KgConstructed, CurrentForm) {
  build();
  st->compression = 1;
  st->encoding = 0;
  const std::string doc = toMemory();
  EXPECT_EQ(doc, kCurrent);
}

const std::string kRev21 = R"kg(VERSION 1.1 PELLUM GRAPHICS EDITOR

FILLNAMES
<"checks" 2 8 0 1 0>
 ZP0.E@0.
END FILLNAMES

)kg" + std::string(kShared) + R"kg(
SLIDE_MASTER
 S_EXT1 <-250 -250 6749 1650>
 S_EXT2 <-250 1900 6749 9249>
 T_ATTR0
 SIZE PT18

 END T_ATTR0
 T_ATTR1
 END T_ATTR1
 S_ATTR0
 END S_ATTR0
 S_ATTR1
 END S_ATTR1
 S_ATTR2
 END S_ATTR2
 S_ATTR3
 END S_ATTR3
 S_ATTR4
 END S_ATTR4
 S_ATTR5
 END S_ATTR5
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
  PAGE_BACKGD <0 0 1 0>
  C_SCHEME <1 0 1 0 1 2 1 0
            1 1 1 1 1 1 1 1
            1 1 1 1 1 1 1 6>
 END SLIDE_INFO
 .GRP  ORIGIN (-60250,-58500) CORNER (-60250,-58500)

 END .GRP
END SLIDE_MASTER
HANDOUT_MASTER
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP  ORIGIN (-60250,-58500) CORNER (-60250,-58500)

 END .GRP
END HANDOUT_MASTER
OUTLINE_MASTER
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP  ORIGIN (-60250,-58500) CORNER (-60250,-58500)

 END .GRP
END OUTLINE_MASTER
NOTES_MASTER
 N_EXT1 <-250 -250 6749 4375>
 N_EXT2 <-250 4625 6749 9249>
N_ATTR0
END N_ATTR0
N_ATTR1
END N_ATTR1
N_ATTR2
END N_ATTR2
N_ATTR3
END N_ATTR3
N_ATTR4
END N_ATTR4
N_ATTR5
END N_ATTR5
 SLIDE_INFO
  SLIDE_STYLE <0 0 1>
 END SLIDE_INFO
 .GRP  ORIGIN (-60250,-58500) CORNER (-60250,-58500)

 END .GRP
END NOTES_MASTER

SLIDE_INFO
 SLIDE_STYLE <0 0 1>
END SLIDE_INFO
PICTURE
.RECT ORIGIN (100,100) CORNER (2100,1100)
 FONT SERIF1 SIZE PT18

.ELL ORIGIN (2750,400) CORNER (3250,800)
 PATTERN 3

 END_ANGLE 900
.POL ORIGIN (4300,400) CORNER (4700,800)
 PATTERN OFF

 (4500,400)(4672,499)(4672,700)(4500,800)(4327,700)(4327,499)(4500,400)
.POL ORIGIN (100,1500) CORNER (2100,2500)
 THICKNESS THICK
 STYLE DASHED

 (100,2000)(125,1942)(155,1889)(187,1841)(223,1798)(261,1760)(302,1726)
      (344,1697)(388,1673)(434,1654)(480,1640)(528,1630)(576,1625)
      (623,1625)(671,1630)(719,1640)(765,1654)(811,1673)(855,1697)
      (897,1726)(938,1760)(976,1798)(1012,1841)(1044,1889)(1074,1942)
      (1100,2000)(1100,2000)(1125,2057)(1155,2110)(1187,2159)(1223,2203)
      (1261,2244)(1302,2280)(1344,2313)(1388,2342)(1434,2368)(1480,2392)
      (1528,2412)(1576,2429)(1623,2444)(1671,2457)(1719,2468)(1765,2476)
      (1811,2483)(1855,2489)(1897,2493)(1938,2496)(1976,2497)(2012,2499)
      (2044,2499)(2074,2499)(2100,2500)
.GRP ORIGIN (3000,2000) CORNER (4000,2200)
 THICKNESS VERY_THIN
 STYLE SOLID
 PATTERN 7

 .LINE  ORIGIN (3000,2000) CORNER (4000,2000)
 PATTERN OFF

 .LINE  ORIGIN (3000,2200) CORNER (4000,2200)

END .GRP
.LINE ORIGIN (100,3000) CORNER (2100,3000)
 ARROW BOTH-ENDS
 ARROW-STYLE ARROW2

.IMG ORIGIN (5000,3000) CORNER (5300,3200)
 MARKER OFF
 PATTERN 7

 OUTLINE (5000,3000)(5300,3000)(5300,3200)(5000,3200)(5000,3000)
 FORMAT 1 WIDTH 3 HEIGHT 2 DEPTH 8
 COMPRESSION RAW ENCODING BIT6
 DATA 07alO0.O7alO0.

END PICTURE

)kg";

// The older form has no fonts section and no chart sections.
TEST_F(KgConstructed, Revision21Form) {
  build();
  cvtSet(st, kRev21Form);
  const std::string doc = toMemory();
  EXPECT_EQ(doc, kRev21);
}

// What the constructors leave unset but the document keeps: a callback's flags, an
// 8-bit fill, a page's own footer, outline text and build record, the session's view
// settings and macro, and a title master.
void addKeptFields(KgConstructed& t, GE& ge) {
  ge.callbacks = t.cleared<GeCallback>();
  ge.callbackCount = 1;
  ge.callbacks[0].name = t.text("onOpen");
  ge.callbacks[0].texts = t.cleared<char*>(2);
  ge.callbacks[0].texts[0] = t.text("first");
  ge.callbacks[0].flags = 5;
  // The depth of a fill is its own: a byte fill on colour map 0, a bit fill with a
  // colour word.
  auto* fills = static_cast<GeNamedFill*>(regloc(&ge, ge.fills, sizeof(GeNamedFill) * 4));
  ge.fills = fills;
  fills[1] = GeNamedFill{t.text("dots"), 3, 1, 1, t.cleared<uint8_t*>(), 8, 0};
  fills[1].rows[0] = t.cleared<uint8_t>(4);
  fills[1].rows[0][1] = 2;
  fills[2] = GeNamedFill{t.text("tiles"), 3, 1, 0, t.cleared<uint8_t*>(), 8, 0};
  fills[2].rows[0] = t.cleared<uint8_t>(4);
  fills[2].rows[0][0] = 0x0A, fills[2].rows[0][2] = 0xC0;
  fills[3] = GeNamedFill{t.text("stripes"), 9, 2, 3, t.cleared<uint8_t*>(2), 0, 0};
  for (int r = 0; r < 2; r++) {
    fills[3].rows[r] = t.cleared<uint8_t>(2);
    fills[3].rows[r][0] = uint8_t(0x81 + r), fills[3].rows[r][1] = 0x80;
  }
  ge.fillCount = 4;
  // The slots of the set that carry no lines keep the offsets a new document has,
  // which are all the text can give back.
  for (int i : {1, 3, 4}) ge.hdrFtr.pages[i].headerHeight = ge.hdrFtr.pages[i].footerHeight = 250;
  Page& page = ge.pages[0];
  page.hdrFtrPage = t.cleared<HdrFtrPage>();
  page.hdrFtrPage->headerHeight = 250;
  page.hdrFtrPage->footerHeight = 300;
  page.hdrFtrPage->footerCount = 1;
  page.hdrFtrPage->footers = t.cleared<HdrFtrEntry>();
  for (HdrFtrSlot& c : page.hdrFtrPage->footers[0].slots) c.attr[1] = 120000, c.attr[2] = 1;
  page.hdrFtrPage->footers[0].slots[1].text = t.text("Own page");
  page.outline = t.wide("Sales by quarter");
  page.pageFlags |= 0x20;
  page.build.flags = 3;
  page.build.words[2] = 7;
  page.build.words[8] = 5;
  ge.session.viewByte = 0xC0;
  ge.session.viewWord = 0x24F;
  ge.session.imageFormat = 0x08;
  ge.session.slideCycle = 1;
  ge.session.macro = t.wide("Start");
  ge.session.window = {0, 0, 9000, 6500};
  ge.cvt.rezFlag = 0x20;
  ge.cvt.rezX = ge.cvt.rezY = 1500;
  Template* tm = ge.tmpl;
  tm->extraPage = t.cleared<Page>();
  cvtInitPage(&ge, nullptr, tm->extraPage, &ge.defAttr, 0);
  tm->titleExt[0] = {ge.pageOriginX + 100, ge.pageOriginY + 200, ge.pageOriginX + 900, ge.pageOriginY + 400};
  // A page made once the document has its masters has notes.
  page.notes = makeThing(&ge, GROUP, &ge.defAttr);
  tm->titleMasterAttr[0] = ge.defAttr;
  tm->titleMasterAttr[1] = ge.defAttr;
  tm->titleMasterAttr[1].w[TA_SIZE] = 360000;
}

// Written, read into a fresh document and written again: the same bytes.
TEST_F(KgConstructed, ReadBackWritesTheSameText) {
  build();
  addKeptFields(*this, ge);
  // The spline constructor bounds the curve with its control points; a document read
  // bounds it by its knots, as calcExtents does.
  ASSERT_EQ(member(3)->kind, POLYLINE);
  calcExtents(&ge, member(3));
  // An image read has no fill.
  thing* image = member(count() - 1);
  ASSERT_EQ(image->kind, IMAGE);
  image->attr.w[TA_FILL_PAT] = image->attr.w[TA_FILL_TYPE] = 0;
  st->compression = 1;
  st->encoding = 0;
  const std::string first = toMemory();
  for (const char* kept : {"MACRO <\"onOpen\" 1 1 0>", "<\"dots\" 1 3 8 0 1>", "<\"tiles\" 1 3 8 0 0>",
                           "<\"stripes\" 2 9 0 0 3>", "PHDRFTR", "BUILD_INFO", "SLIDE_OUTLINE", "STICKY ON",
                           "RUN_MACRO", "TITLE_MASTER", "WIN_SIZE <9000 6500>", "REZ <1 1500 1500 "})
    EXPECT_NE(first.find(kept), std::string::npos) << kept;
  std::string errors;
  EXPECT_EQ(readFresh(first, errors), 0);
  EXPECT_EQ(errors, "");
  freshWriter(1, 0);
  EXPECT_EQ(toMemory(), first);
}

// The same document in the older form, written, read into a fresh document and
// written again: the same bytes. It is built to keep what that form cannot give
// back: its page lies at the old drawing area, which an older document is read into;
// its fills are none or solid off (an old fill number reads back as another
// percentage); and it has no regular polygon or curve, whose extents a document read
// takes from their points, and so no thickness of more than THIN (an old thickness
// reads back as another width).
TEST_F(KgConstructed, Revision21ReadBackWritesTheSameText) {
  area = {59750, 58000};
  build();
  addKeptFields(*this, ge);
  GroupData* page = paint();
  for (int i : {3, 2}) {
    disposeThing(&ge, page->members[i], 1);
    std::memmove(page->members + i, page->members + i + 1, sizeof(thing*) * size_t(page->count - i - 1));
    page->count--;
  }
  auto noFill = [](ThingAttr& a) { a.w[TA_FILL_PAT] = a.w[TA_FILL_TYPE] = 0; };
  for (int i = 0; i < count(); i++) noFill(member(i)->attr);
  noFill(ge.pages[0].notes->attr);
  for (ThingAttr& a : ge.tmpl->titleMasterAttr) noFill(a);
  noFill(ge.tmpl->extraPage->group.attr);
  cvtSet(st, kRev21Form);
  const std::string first = toMemory();
  for (const char* kept : {"MACRO <\"onOpen\" 1 1 0>", "<\"dots\" 1 3 8 1 1>", "PHDRFTR", "SLIDE_OUTLINE",
                           "TITLE_MASTER", "HDRFTR", "NOTES\n", "ARROW BOTH-ENDS", "DEPTH 8"})
    EXPECT_NE(first.find(kept), std::string::npos) << kept << "\n" << first;
  EXPECT_EQ(readAndWrite21(first), first);
}

}  // namespace
