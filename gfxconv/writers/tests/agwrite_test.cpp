// The revision-3.11 and 4.00 writers: texts they must give for small documents,
// documents of every object kind read back by the codec's reader (which reads both
// revisions), the memory and file forms, and the converter's -n, -A and -k.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "agwrite.h"
#include "cmaps.h"
#include "commandoutput.h"
#include "cvtimage.h"
#include "docfixture.h"
#include "filecontents.h"
#include "gedoc.h"
#include "kgchartfixture.h"
#include "kgwrite.h"

namespace {

char* copyText(GE* ge, const char* s) { return chartText(ge, s); }

// What the reader must give back of an object, its coordinates counted from the
// drawing origin; groups are followed by their members and an end mark.
struct Shape {
  int kind;
  // Widened to 64 bits before the page origin is subtracted, so the difference cannot overflow.
  // Counting from the origin lets shapes be compared between documents whose origins differ.
  int64_t left, top, right, bottom;
  std::vector<int64_t> points;
  std::string text;
  int foreground;
  // Compares every field, so a field added to Shape takes part in the read-back checks at once.
  bool operator==(const Shape&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails; without it a
// differing shape would show as raw bytes.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << "{" << s.kind << " (" << s.left << "," << s.top << ")-(" << s.right << "," << s.bottom << ") " << s.text
      << " fg " << s.foreground << " points";
  for (int64_t v : s.points) *os << " " << v;
  *os << "}";
}

// Walks depth first: a group gives its own shape, then its members' shapes, then an end mark of
// kind -1. The mark keeps nesting visible in the flat list: a group of one line followed by a line
// differs from a group of two lines. A null thing adds nothing.
void shapesOf(GE* ge, const thing* t, std::vector<Shape>& out) {
  if (!t) return;
  Shape s{t->kind, int64_t(t->extent.left) - ge->pageOriginX, int64_t(t->extent.top) - ge->pageOriginY,
          int64_t(t->extent.right) - ge->pageOriginX, int64_t(t->extent.bottom) - ge->pageOriginY, {}, {},
          t->attr.w[TA_FILL_FG]};
  // A text box's extent is its laid-out text's, which the reader works out anew.
  if (t->kind == TEXTBOX) s.left = s.top = s.right = s.bottom = 0;
  // The points of all paths run into one list in path order, with nothing to mark where one path
  // ends and the next begins.
  for (int p = 0; t->paths && p < t->npaths; p++)
    for (int i = 0; i < t->paths[p].npts; i++) {
      s.points.push_back(int64_t(t->paths[p].pts[i].x) - ge->pageOriginX);
      s.points.push_back(int64_t(t->paths[p].pts[i].y) - ge->pageOriginY);
    }
  if (t->kind == TEXTBOX && t->data) {
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int i = 0; i < box->childCount; i++) {
      const auto* d = static_cast<const TextData*>(box->children[i]->data);
      for (int c = 0; d && c < d->length; c++) s.text.push_back(char(d->chars[c]));
      // A bar closes each text object, so the split between them is compared too: "ab" and "c"
      // give "ab|c|", while "a" and "bc" give "a|bc|". A child without data still adds its bar.
      s.text.push_back('|');
    }
  }
  out.push_back(s);
  if (const GroupData* g = geMembers(t)) {
    for (int i = 0; i < g->count; i++) shapesOf(ge, g->members[i], out);
    out.push_back(Shape{-1, 0, 0, 0, 0, {}, {}, 0});
  }
}

// Starts from the page group's members, so the page's own group gives no shape or end mark; a page
// without members gives an empty list.
std::vector<Shape> shapesOfPage(GE* ge, int page) {
  std::vector<Shape> out;
  const GroupData* g = geMembers(&ge->pages[page].group);
  for (int i = 0; g && i < g->count; i++) shapesOf(ge, g->members[i], out);
  return out;
}

// Tests build a document in ge, write it to text, and may read that text back, after which ge
// holds what was read. Expected shapes and pixels must therefore be collected before readBack is
// called.
class OldForms : public DocTest {
 protected:
  // The writer's text in memory, from a fresh writing state.
  std::string write31(thing* picture) { return written(ag31Write(&ge, fresh(), picture, &buffer, &length)); }
  // Takes no picture, unlike write31: the 4.00 writer works on the whole document, the 3.11 writer
  // on the one picture it is handed.
  std::string write400() { return written(ag400Write(&ge, fresh(), &buffer, &length)); }

  // Compression and encoding are handed over here, so a test that changes them must do so before
  // the write it wants to affect.
  CvtState* fresh() {
    freshWriter(compression, encoding);
    return st;
  }
  // The text, its buffer released (the state's output is that buffer).
  std::string written(int status) {
    EXPECT_EQ(status, 0);
    // A length still at -1 would turn into a huge size_t, so anything not above 0, or a null
    // buffer, counts as no bytes.
    std::string text(reinterpret_cast<const char*>(buffer), size_t(length > 0 && buffer ? length : 0));
    gfree(&ge, buffer);
    // The writing state may still point at the memory just freed; clearing it keeps later use of
    // the state from touching that memory.
    if (st->outStart == buffer) st->outStart = nullptr;
    buffer = nullptr;
    return text;
  }

  // Makes an image with its top at 100 and fills it with a repeatable pattern. CvtImage is given
  // only a position, so size, depth and resolution have to be in the state first.
  thing* image(int depth, int width, int height, bool mask, int x) {
    st->imgWidth = width;
    st->imgHeight = height;
    st->imgDepth = depth;
    st->xRes = st->yRes = 1000;
    thing* t = CvtImage(&ge, st, x, 100);
    EXPECT_NE(t, nullptr);
    auto* img = static_cast<ImageData*>(t->data);
    // Each seventh byte varies and the six after it are 0x5A, so a row offers the packer both runs
    // and literals: bytes 0, 7 and 14 are 0, 91 and 182, and byte 21 wraps from 273 to 17. The
    // row's full rowBytes are filled, any padding included.
    for (int i = 0; i < img->rowBytes * height; i++) img->pixels[i] = uint8_t(i % 7 == 0 ? i * 13 : 0x5A);
    if (mask) {
      // The mask has its own row length, which is read only after the mask has been made.
      mlCreateImgMask(&ge, t, nullptr, 0);
      for (int i = 0; i < img->maskRowBytes * height; i++) img->mask[i] = uint8_t(i * 3);
    }
    return t;
  }

  // A document of every kind of object on its first page, a stroke on a second
  // page, and a chart in its chart list.
  void everyKind() {
    thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
    ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 1, 0, 7, "say \"hi\""), nullptr);
    ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 12, 0, 1, 5, "there"), nullptr);
    // An extent with no width or height, at (1000,3000) from the origin: the 3.11 test looks for
    // exactly that position.
    box->extent = {ge.pageOriginX + 1000, ge.pageOriginY + 3000, ge.pageOriginX + 1000, ge.pageOriginY + 3000};
    image(1, 20, 3, false, 50);
    image(8, 9, 4, true, 400);
    const Point pts[] = {{0, 0}, {100, 50}, {200, 0}, {300, 75}};
    ASSERT_EQ(CvtPoly(&ge, st, pts, 4), 0);
    // curPart is the object made last, so each change to it must directly follow the call that
    // made the object; here it colours the four-point polyline.
    st->curPart->attr.w[TA_FILL_FG] = 7;
    ASSERT_EQ(CvtPoly(&ge, st, pts, 3), 0);
    // A stroke is made as a polyline and then given its kind; its points stay as they are.
    st->curPart->kind = STROKE;
    ASSERT_EQ(CvtLine(&ge, st, 10, 20, 500, 600), 0);
    st->curPart->attr.w[TA_THICKNESS] = 27;
    ASSERT_EQ(CvtRoundRect(&ge, st, 0, 0, 300, 200, 20, 30), 0);
    ASSERT_EQ(CvtEllipse(&ge, st, {2000, 2000}, 1000, 600, 0, 900), 0);
    // A group of two lines.
    ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
    thing* a = st->curPart;
    ASSERT_EQ(CvtLine(&ge, st, 20, 20, 30, 40), 0);
    thing* b = st->curPart;
    // The two lines are the last entries of the paint list, so lowering the count takes them off
    // without freeing them. The group then holds them; left on the list as well, they would be
    // reached twice.
    paint()->count -= 2;
    thing* g = makePrim(&ge, GROUP);
    auto* gd = static_cast<GroupData*>(g->data);
    gd->members = static_cast<thing**>(gloc(&ge, 2 * sizeof(thing*)));
    gd->members[0] = a;
    gd->members[1] = b;
    gd->count = 2;
    // The extent is worked out from the members, so they and the count have to be in place first.
    calcExtents(&ge, g);
    cvtAddToPaintList(&ge, g, -1);
    // An inset and a placeholder, which neither revision can hold.
    thing* in = makePrim(&ge, INSET);
    static_cast<InsetData*>(in->data)->area = {ge.pageOriginX, ge.pageOriginY, ge.pageOriginX + 30, ge.pageOriginY + 40};
    in->extent = static_cast<InsetData*>(in->data)->area;
    cvtAddToPaintList(&ge, in, -1);
    cvtAddToPaintList(&ge, makePrim(&ge, TEMPLATE), -1);
    Chart& c = buildSalesChart(&ge, st);
    // Type 12 tells the revisions apart: 4.00 keeps it, while 3.11 writes 7 and changes the chart
    // in the document too.
    c.groups[0].seriesType = 12;
    // The chart's drawing: a group that is the chart, of one line.
    ASSERT_EQ(CvtLine(&ge, st, 40, 40, 90, 90), 0);
    thing* l = st->curPart;
    paint()->count -= 1;
    thing* cg = makePrim(&ge, GROUP);
    auto* cd = static_cast<GroupData*>(cg->data);
    cd->members = static_cast<thing**>(gloc(&ge, sizeof(thing*)));
    cd->members[0] = l;
    cd->count = 1;
    // Chart references count from 1: this value comes out as "CHART 0" in the 3.11 text.
    cg->chartRef = 1;
    calcExtents(&ge, cg);
    cvtAddToPaintList(&ge, cg, -1);
    ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
    ASSERT_EQ(CvtPoly(&ge, st, pts, 4), 0);
    st->curPart->kind = STROKE;
    // Appending the page moved the drawing to it, so the page number and the paint list are set
    // back together. Tests pass ge.paintList to the 3.11 writer, which would otherwise be given
    // the second page's single stroke.
    ge.curPage = 0;
    ge.paintList = &ge.pages[0].group;
  }

  // The shapes of each page, the inset and placeholder left out.
  std::vector<std::vector<Shape>> writable() {
    // Works on the flattened lists, so an inset or placeholder inside a group is dropped as well,
    // while the group's end mark stays. Used on both sides of a comparison, it leaves only the
    // kinds that must survive.
    std::vector<std::vector<Shape>> pages;
    for (int p = 0; p < ge.pageCount; p++) {
      std::vector<Shape> s = shapesOfPage(&ge, p);
      std::erase_if(s, [](const Shape& x) { return x.kind == INSET || x.kind == TEMPLATE; });
      pages.push_back(s);
    }
    return pages;
  }

  // The pixel and mask bytes of the images of the first page.
  std::vector<std::string> pixels() {
    // Looks only at images lying directly on the page, not inside groups. An image's mask follows
    // its pixels as a string of its own, so a lost mask changes the number of strings: the two
    // images of everyKind give three.
    std::vector<std::string> out;
    const GroupData* g = paint();
    for (int i = 0; i < g->count; i++)
      if (const auto* img = g->members[i]->kind == IMAGE ? static_cast<ImageData*>(g->members[i]->data) : nullptr) {
        out.emplace_back(reinterpret_cast<char*>(img->pixels), size_t(img->rowBytes * img->height));
        if (img->mask) out.emplace_back(reinterpret_cast<char*>(img->mask), size_t(img->maskRowBytes * img->height));
      }
    return out;
  }

  // A failed ASSERT leaves only this helper, not the test that called it; callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that they stop too. Any message from the reader counts as a
  // failure, even when its status is 0.
  void readBack(const std::string& text) {
    std::string errors;
    ASSERT_EQ(readFresh(text, errors), 0) << text;
    EXPECT_EQ(errors, "");
  }

  // With these values an image record names neither item. Compression 1 is written as RAW and 2 as
  // RUN; encoding 0 is written as HEX.
  int compression = 3, encoding = 1;
  uint8_t* buffer = nullptr;
  int length = -1;
};

// The piece from the first "from" through the next "to", both marks included. A missing "from"
// gives an empty string, a missing "to" gives the rest of the text.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return "";
  const size_t b = text.find(to, a);
  // The length runs past the end mark: in "x DATA ab" plus a newline, " DATA " starts at 1 and the
  // newline is at 9, so 9 + 1 - 1 = 9 characters are taken.
  return text.substr(a, b == std::string::npos ? std::string::npos : b + to.size() - a);
}

// --- Revision 3.11 ----------------------------------------------------------------------

TEST_F(OldForms, Rev311WithoutColourMapsGetsTheDefaultMapAndWritesNone) {
  mlFreeCMap(&ge);
  ASSERT_EQ(ge.cmapCount, 0);
  const std::string text = write31(ge.paintList);
  EXPECT_EQ(text.find("COLORMAP"), std::string::npos) << text;
  // The default map is made in the document itself, so writing changes ge and not just the text.
  EXPECT_EQ(ge.cmapCount, 1);
  EXPECT_TRUE(text.starts_with("*START GRAPHICS VERSION=311 ENCODING=7BIT\n\n")) << text;
  EXPECT_EQ(text.substr(text.size() - 14), "*END GRAPHICS\n");
}

TEST_F(OldForms, Rev311FontSection) {
  // The expected text holds the whole section from FONT to END FONT, so the faces already present
  // are removed first.
  mlFreeFaces(&ge);
  CvtAddFont(&ge, nullptr, "Helvetica");
  EXPECT_NE(write31(ge.paintList).find("FONT\n\"Helvetica\"\nEND FONT\n\n"), std::string::npos);
}

TEST_F(OldForms, Rev311SessionSizesGridAndPrintSetUp) {
  struct Case {
    Extent window;
    const char* line;
  } const windows[] = {
      {{0, 0, 0, 0}, " DOCDIMENSIONS 5500 7500\n"},
      {{100, 100, 6100, 3100}, " DOCDIMENSIONS 6000 5900\n"},
      {{0, 0, 4000, 8000}, " DOCDIMENSIONS 5500 8000\n"},
  };
  // A window width below 5500 is raised to it (4000 gives 5500) and a height of 3000 comes out as
  // 5900; larger values pass unchanged, as 6000 and 8000 do. An empty window gives 5500 by 7500.
  // The session is written even when there is no picture.
  for (const Case& c : windows) {
    ge.session.window = c.window;
    EXPECT_NE(write31(nullptr).find(c.line), std::string::npos) << c.line;
  }
  // Grid and line widths at which 3.11 writes neither item. The widths differ from the 28, 42 and
  // 56 that the 4.00 test uses for the same purpose.
  ge.cvt.dotsPerInch = 1000, ge.cvt.gridSpacing = 250, ge.cvt.unitSize = 1000;
  ge.cvt.palLineWidths[0] = 27, ge.cvt.palLineWidths[1] = 40, ge.cvt.palLineWidths[2] = 54;
  ge.printInfo.pageWidth = ge.printInfo.pageHeight = 0;
  // Set after the loop because a 3.11 write raises the top margin in the document. One write makes
  // 700 into 1200, which is the distance from 58000 in PAGEXY to 59200 in PAGEZEROS.
  ge.printInfo.margins[0] = 300, ge.printInfo.margins[1] = 700;
  std::string text = write31(nullptr);
  EXPECT_EQ(text.find("GRID_DPI"), std::string::npos);
  EXPECT_EQ(text.find(" WIDTH "), std::string::npos);
  // The top margin was raised by 500 for the older readers.
  EXPECT_NE(text.find(" PAGEXY 59750 58000\n PAGEWID 8500  PAGEHYT 11000\n PAGEZEROS 60000 59200\n"), std::string::npos)
      << text;
  // One width off its default is enough to have all three written.
  ge.cvt.palLineWidths[0] = 28;
  ge.cvt.gridSpacing = 100;
  text = write31(nullptr);
  EXPECT_NE(text.find(" WIDTH 28 40 54\n"), std::string::npos);
  EXPECT_NE(text.find(" GRID_DPI 1000 GRID_FACTOR 100 UNITS 1000 "), std::string::npos);
}

// A string's line breaks after its 63rd byte; an escape is never split from what it
// escapes.
TEST_F(OldForms, Rev311StringsFoldAfterTheirSixtyThirdByte) {
  // Seventy bytes split into 63 and 7. Exactly 63 still break, leaving the closing quote alone on
  // the next line. In the third case the backslash is the 63rd byte, so the break waits until the
  // quote it escapes has been written.
  struct Case {
    std::string text, written;
  } const cases[] = {
      {std::string(70, 'a'), std::string(1, '"').append(63, 'a').append("\n ").append(7, 'a').append(1, '"')},
      {std::string(63, 'a'), std::string(1, '"').append(63, 'a').append("\n \"")},
      {std::string(62, 'a') + "\"b", std::string(1, '"').append(62, 'a').append("\\\"\n b\"")},
  };
  for (const Case& c : cases) {
    // Each case starts from a single new page, so a string from the case before cannot satisfy the
    // search.
    mlFreePages(&ge);
    ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
    thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
    ASSERT_NE(CvtAddText(&ge, st, box, "Times", 12, 0, 0, int(c.text.size()), c.text.c_str()), nullptr);
    EXPECT_NE(write31(ge.paintList).find(" TEXT\n") , std::string::npos);
    EXPECT_NE(write31(ge.paintList).find(c.written), std::string::npos) << c.written;
  }
}

// A header part's text follows its keyword's opening quote, its line counted from
// after that quote; the codec reads the header back.
TEST_F(OldForms, Rev311HeaderTextsAndTheirFold) {
  HdrFtrPage& base = ge.hdrFtr.pages[0];
  base.headerCount = 1;
  base.headers = static_cast<HdrFtrEntry*>(gloc(&ge, sizeof(HdrFtrEntry)));
  // The allocated entry is assigned as a whole, so the slots and fields not set below have defined
  // values.
  base.headers[0] = HdrFtrEntry{};
  const std::string long70(70, 'h');
  base.headers[0].slots[1] = HdrFtrSlot{copyText(&ge, long70.c_str()), {0, 120000, 1, 1}};
  // The two outer slots have no text but share these two values with the middle one, which differs
  // in its last attribute: bit 0 there is written as BOLD ON and checked again after reading.
  base.headers[0].slots[0].attr[1] = base.headers[0].slots[2].attr[1] = 120000;
  base.headers[0].slots[0].attr[2] = base.headers[0].slots[2].attr[2] = 1;
  const std::string text = write31(ge.paintList);
  EXPECT_NE(text.find(" BASE\n  HEADER OFFSET 250 NLINES 1\n  INNER 0\n"), std::string::npos) << text;
  // Here 64 bytes precede the break and 6 follow. A text box string breaks after 63 because its
  // opening quote takes up one byte of the line.
  EXPECT_NE(text.find("   TEXT \"" + std::string(64, 'h') + "\n " + std::string(6, 'h') + "\"\n   BOLD ON\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   TEXT \"\"\n"), std::string::npos) << text;
  ASSERT_NO_FATAL_FAILURE(readBack(text));
  ASSERT_EQ(ge.hdrFtr.pages[0].headerCount, 1);
  EXPECT_STREQ(ge.hdrFtr.pages[0].headers[0].slots[1].text, long70.c_str());
  EXPECT_EQ(ge.hdrFtr.pages[0].headers[0].slots[1].attr[3] & 1, 1);
}

// Records of a rectangle and an ellipse on a layer, against remembered values.
TEST_F(OldForms, Rev311ObjectRecords) {
  ASSERT_EQ(CvtRoundRect(&ge, st, 100, 200, 400, 300, 20, 30), 0);
  ASSERT_EQ(CvtRoundRect(&ge, st, 0, 0, 10, 10, 20, 30), 0);
  // Centre, width and height: 1000 less and plus half of 200 and of 100 give the corners (900,950)
  // and (1100,1050) expected below.
  ASSERT_EQ(CvtEllipse(&ge, st, {1000, 1000}, 200, 100, 0, 900), 0);
  st->curPart->layer = 2;
  // The second rectangle lies on a layer whose flag bit 0 is set.
  Page& page = ge.pages[0];
  // Objects name their layer by index, so the page needs three entries before 1 and 2 can be used.
  // Entries already there are kept; of those added, only index 1 gets the flag.
  page.layers = static_cast<GeLayer*>(regloc(&ge, page.layers, 3 * sizeof(GeLayer)));
  for (int i = page.layerCount; i < 3; i++) page.layers[i] = GeLayer{copyText(&ge, "L"), uint32_t(i == 1)};
  page.layerCount = 3;
  member(1)->layer = 1;
  // With equal attributes on all objects and in the document's defaults, no attribute items come
  // between the lines that the expected texts join.
  for (int i = 0; i < count(); i++) member(i)->attr = member(0)->attr;
  ge.defAttr = member(0)->attr;
  const std::string text = write31(ge.paintList);
  EXPECT_NE(text.find("PICTURE\nRECTANGLE \n ORIGIN (100,200) CORNER (400,300)\n XYRAD 20 30\n OUTLINE\n"
                      " POINTS (100,200)(400,200)(400,300)(100,300)(100,200)\n"),
            std::string::npos)
      << text;
  // The second rectangle's radii equal the first's: no XYRAD; the ellipse's layer
  // shares the line its outline item ends.
  EXPECT_NE(text.find("\nRECTANGLE HIDDEN \n ORIGIN (0,0) CORNER (10,10)\n LAYERS 1 OUTLINE\n"), std::string::npos)
      << text;
  // The writer sets the hidden flag on the object itself, derived from its layer, and does not
  // just print HIDDEN.
  EXPECT_TRUE(member(1)->flags[0] & F0_HIDDEN);
  EXPECT_NE(text.find("\nELLIPSE \n ORIGIN (900,950) CORNER (1100,1050)\n LAYERS 2 OUTLINE\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" END_ANGLE 900\n"), std::string::npos) << text;
}

TEST_F(OldForms, Rev311ChartSectionWritesType12As7) {
  Chart& c = buildSalesChart(&ge, st);
  c.groups[0].seriesType = 12;
  const std::string text = write31(ge.paintList);
  EXPECT_NE(text.find("CHART \"Chart\"\n TYPE \"CAT-VAL\" HORZ\n TITLE \"Sales\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  DATATYPE 7 "), std::string::npos) << text;
  // The change from 12 to 7 is made in the document, so a later write of the same chart would
  // start from 7.
  EXPECT_EQ(c.groups[0].seriesType, 7u);
  EXPECT_NE(text.find("  DAT PLOT \"\" X Y\n"), std::string::npos) << text;
  EXPECT_NE(text.find("END CHART\n\n"), std::string::npos);
  // The codec reads the section back.
  ASSERT_NO_FATAL_FAILURE(readBack(text));
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_STREQ(ge.charts[0].title, "Sales");
  ASSERT_EQ(ge.charts[0].groupCount, 1);
  EXPECT_EQ(ge.charts[0].groups[0].seriesType, 7u);
  EXPECT_EQ(ge.charts[0].groups[0].dataCount, 2);
}

// --- Images of both revisions --------------------------------------------------------------

TEST(RunPacker, RowsOfRunsAndLiterals) {
  struct Case {
    const char* what;
    std::vector<uint8_t> row, packed;
  };
  std::vector<uint8_t> different(200);
  for (int i = 0; i < 200; i++) different[size_t(i)] = uint8_t(i);
  // A literal block starts with its count less one and holds at most 128 bytes: 0x7F for the first
  // 128, then 71 for the remaining 72 of the 200.
  std::vector<uint8_t> literals{0x7F};
  literals.insert(literals.end(), different.begin(), different.begin() + 128);
  literals.push_back(71);
  literals.insert(literals.end(), different.begin() + 128, different.end());
  // A run starts with 257 less its length: 0x81 for 128, 0xFE for 3, 0xFF for 2. After literals,
  // two equal bytes stay in the block, as a separate run would save nothing (five bytes either
  // way); three are worth a run, five bytes against six. The 129th equal byte becomes a literal of
  // one.
  const Case cases[] = {
      {"128 equal", std::vector<uint8_t>(128, 9), {0x81, 9}},
      {"129 equal", std::vector<uint8_t>(129, 9), {0x81, 9, 0x00, 9}},
      {"2 equal and 1", {5, 5, 6}, {0xFF, 5, 0x00, 6}},
      {"2 different and 2 equal", {1, 2, 3, 3}, {0x03, 1, 2, 3, 3}},
      {"2 different and 3 equal", {1, 2, 3, 3, 3}, {0x01, 1, 2, 0xFE, 3}},
      {"200 different", different, literals},
  };
  for (const Case& c : cases) {
    // Twice the row is enough room, since an input byte costs at most a header and itself.
    std::vector<uint8_t> out(c.row.size() * 2 + 2);
    int n = -1;
    // The result is the number of row bytes used up; the packed length comes back through n.
    EXPECT_EQ(packRUN(c.row.data(), int(c.row.size()), out.data(), &n), int(c.row.size())) << c.what;
    out.resize(size_t(std::max(n, 0)));
    EXPECT_EQ(out, c.packed) << c.what;
  }
}

// Every pixel row and mask row ends with the row-end mark; a 1-bit image has no
// MASK; the defaults name neither compression nor encoding.
TEST_F(OldForms, ImageRecordsRowEndsAndItems) {
  image(1, 16, 3, false, 0);
  image(8, 4, 3, true, 100);
  // Hex data holds no dots of its own, so each dot counted below is a row end; both images have
  // three rows.
  compression = 1, encoding = 0;
  for (const std::string& text : {write31(ge.paintList), write400()}) {
    const std::string data = between(text, " DATA ", "\n");
    EXPECT_EQ(std::count(data.begin(), data.end(), '.'), 3) << data;
    // The first DATA belongs to the 1-bit image. Searching from one past it finds the 8-bit
    // image's, and the mask is looked for after that.
    const size_t second = text.find(" DATA ", text.find(" DATA ") + 1);
    const std::string mask = between(text.substr(second + 1), "MASK ", "\n");
    EXPECT_EQ(std::count(mask.begin(), mask.end(), '.'), 3) << text;
    // First and last occurrence being the same means a single MASK; that there is one at all
    // follows from the three row ends counted above.
    EXPECT_EQ(text.find("MASK"), text.rfind("MASK")) << text;
    EXPECT_NE(text.find(" COMPRESSION RAW ENCODING HEX"), std::string::npos) << text;
  }
  compression = 3, encoding = 1;
  for (const std::string& text : {write31(ge.paintList), write400()}) {
    EXPECT_EQ(text.find("COMPRESSION"), std::string::npos);
    EXPECT_EQ(text.find("ENCODING HEX"), std::string::npos);
  }
}

// --- Revision 4.00 -----------------------------------------------------------------------

TEST_F(OldForms, Rev400DefaultSessionAndDocument) {
  // Everything from here to the layer is set to a value that 4.00 leaves out, so the session
  // shrinks to the window size. The empty window gives the same two numbers as in 3.11, in the
  // opposite order.
  GeSession& s = ge.session;
  s.window = {};
  s.viewByte = 0, s.viewWord = 0x40, s.imageFormat = 0;
  ge.cvt.dotsPerInch = 1000, ge.cvt.gridSpacing = 250, ge.cvt.unitSize = 1000;
  ge.cvt.palLineWidths[0] = 28, ge.cvt.palLineWidths[1] = 42, ge.cvt.palLineWidths[2] = 56;
  GePrintInfo& p = ge.printInfo;
  p.pageWidth = p.pageHeight = 0, p.paperWidth = 8500, p.paperHeight = 11000, p.flags = 0, p.bleed = 0;
  p.margins[0] = 500, p.margins[1] = 1000, p.margins[2] = 500, p.margins[3] = 1000;
  ge.curPage = 0;
  // The session's attributes are the writer's starting ones.
  cvtInitAttrs(&ge, &ge.defAttr);
  mlFreeFaces(&ge);
  CvtAddFont(&ge, nullptr, "Times");
  Page& page = ge.pages[0];
  page.layers = static_cast<GeLayer*>(gloc(&ge, sizeof(GeLayer)));
  // A lone layer with this name and flag value, like the lone Times face, gets no section.
  page.layers[0] = GeLayer{copyText(&ge, "Default"), 4};
  page.layerCount = 1;
  const std::string text = write400();
  EXPECT_NE(text.find("SESSION\n WIN_SIZE <7500 5500>\nEND SESSION\n\n"), std::string::npos) << text;
  EXPECT_TRUE(text.starts_with("*BEGIN GRAPHICS VERSION=400/320/420 ENCODING=7BIT\n\n")) << text;
  for (const char* none : {"COLORMAP", "FONT", "LAYERS"}) EXPECT_EQ(text.find(none), std::string::npos) << none;
  EXPECT_NE(text.find("PICTURE\nEND PICTURE\n\n*END GRAPHICS\n"), std::string::npos) << text;
}

TEST_F(OldForms, Rev400RecordsAndGradientFills) {
  ASSERT_EQ(CvtRect(&ge, st, 100, 200, 300, 400), 0);
  ge.grads = static_cast<GeGradient*>(gloc(&ge, sizeof(GeGradient)));
  ge.grads[0] = GeGradient{1, {0, 0, 0}, copyText(&ge, "g")};
  ge.gradCount = 1;
  // Fill type 6 with pattern 0 refers to the gradient made above. 4.00 writes it as type 3, and
  // the document's attribute is changed to match, which the check after the write relies on.
  member(0)->attr.w[TA_FILL_TYPE] = 6;
  member(0)->attr.w[TA_FILL_PAT] = 0;
  ASSERT_EQ(CvtEllipse(&ge, st, {1000, 1000}, 200, 200, 0, 3600), 0);
  // A side count turns the ellipse into a regular polygon, written as .RPOL. Both get the same
  // count, to show that NSIDES is repeated.
  static_cast<EllData*>(st->curPart->data)->sides = 6;
  ASSERT_EQ(CvtEllipse(&ge, st, {1000, 1000}, 200, 200, 0, 3600), 0);
  static_cast<EllData*>(st->curPart->data)->sides = 6;
  const std::string text = write400();
  EXPECT_NE(text.find(".RECT AT (100,200)\n"), std::string::npos) << text;
  // Points count from the AT corner: (300,400) less (100,200) gives (200,200), and the first point
  // is repeated to close the outline.
  EXPECT_NE(text.find(" PNTS (0,0)(200,0)(200,200)(0,200)(0,0)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("BACKFILL <"), std::string::npos);
  EXPECT_EQ(member(0)->attr.w[TA_FILL_TYPE], 3);
  const std::string backfill = between(text, "BACKFILL <", ">");
  EXPECT_NE(backfill.find(" 3 0 0 0 0>"), std::string::npos) << backfill;
  // NSIDES on every regular polygon, even when it equals the last one.
  size_t n = 0;
  for (size_t at = text.find(".RPOL"); at != std::string::npos; at = text.find(".RPOL", at + 1)) n++;
  EXPECT_EQ(n, 2u);
  EXPECT_NE(text.find("NSIDES 6", text.find("NSIDES 6") + 1), std::string::npos) << text;
  for (const char* none : {"SSHAPE", "CLIPPATH", "PARA", "V_SPACE", "SLIDE_INFO", "REZ"})
    EXPECT_EQ(text.find(none), std::string::npos) << none;
}

TEST_F(OldForms, Rev400ChartRecords) {
  Chart& c = buildSalesChart(&ge, st);
  c.subtitle = copyText(&ge, "sub");
  c.groups[0].seriesType = 15;  // a trend, which 4.00 has no statement for
  const std::string text = write400();
  // Only the chart's section is searched, so matching words elsewhere in the text cannot affect
  // the result.
  const std::string chart = between(text, "CHART \"Chart\"", "END CHART\n");
  for (const char* line : {"\n  SUBTITLE \"sub\"\n", "\n MISC_CHART_INFO <1>\n",
                           "\n  AXIS_FMT <0 1 1 1 1 1 2 2 2 0.000000 0.000000 0.000000 0.000000 0.000000 0 0 0>\n",
                           "\n  LABEL_FILTER 0\n", "\n  LABEL <\"Q1\" 1>\n", "\n  DATATYPE <15 0 \"\" 0 0 0>\n",
                           "\n  DAT <0 \"\" \"\" \"\">\n   X <1.000000>\n   Y <10.000000>\n"})
    EXPECT_NE(chart.find(line), std::string::npos) << line << "\n" << chart;
  // The sheet, the trend and the buffer have no 4.00 statements.
  for (const char* none : {"ROWDAT", "SH_", "TREND", "GRPBUF"}) EXPECT_EQ(chart.find(none), std::string::npos) << none;
}

// --- Both revisions: every kind read back ---------------------------------------------------

TEST_F(OldForms, EveryKindReadBackFromBothRevisions) {
  everyKind();
  // Collected before any reading back, which replaces the document they describe.
  const auto pages = writable();
  const auto images = pixels();
  ASSERT_EQ(pages.size(), 2u);

  // The 3.11 writer changes the chart's data type 12 in the document: 4.00 first.
  const std::string v400 = write400();
  const std::string v311 = write31(ge.paintList);
  for (const char* word : {"TEXTBOX", "IMAGE", "POLYLINE", "STROKE", "LINE", "RECTANGLE", "ELLIPSE", "GROUP"})
    EXPECT_NE(v311.find(std::string("\n") + word + " "), std::string::npos) << word;
  EXPECT_EQ(v311.find("INSET"), std::string::npos);
  // The chart's group, announced by its number.
  EXPECT_NE(v311.find("\nCHART 0 \nGROUP \n ORIGIN (40,40) CORNER (90,90)\n"), std::string::npos) << v311;
  // The text box is a single point.
  EXPECT_NE(v311.find("\nTEXTBOX \n POSITION (1000,3000)\n"), std::string::npos) << v311;

  ASSERT_NO_FATAL_FAILURE(readBack(v311));
  // 3.11 holds one picture, so only the first page can be compared; 4.00 is compared page by page
  // below.
  EXPECT_EQ(writable()[0], pages[0]);
  EXPECT_EQ(pixels(), images);
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_EQ(ge.charts[0].groups[0].seriesType, 7u);

  ASSERT_NO_FATAL_FAILURE(readBack(v400));
  ASSERT_EQ(ge.pageCount, 2);
  EXPECT_EQ(writable(), pages);
  EXPECT_EQ(pixels(), images);
  ASSERT_EQ(ge.chartCount, 1);
  EXPECT_EQ(ge.charts[0].groups[0].seriesType, 12u);
}

TEST_F(OldForms, CompressionsGiveTheSamePixels) {
  image(1, 40, 5, false, 0);
  image(8, 9, 4, true, 100);
  // Taken once, before the loop: from the second pass on, the document written is the one read
  // back in the pass before, so a pixel lost in any pass would still show.
  const auto images = pixels();
  const struct {
    int compression;
    const char* item;
  } cases[] = {{1, " COMPRESSION RAW"}, {2, " COMPRESSION RUN"}, {3, ""}};
  for (const auto& c : cases) {
    compression = c.compression;
    const std::string text = write400();
    if (c.item[0]) {
      EXPECT_NE(text.find(c.item), std::string::npos) << text;
    }
    ASSERT_NO_FATAL_FAILURE(readBack(text));
    EXPECT_EQ(pixels(), images) << c.compression;
  }
}

TEST_F(OldForms, MemoryAndFileGiveTheSameBytes) {
  // The process number in the name keeps test runs going on at the same time from overwriting each
  // other's file.
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_agwrite311.kg";
  // Writing changes the document (a colour map made, margins raised): each write
  // starts from a document made anew.
  auto remade = [&] {
    // Runs the fixture's own tear-down and set-up in mid-test, so that everyKind starts from an
    // empty document again.
    DocTest::TearDown();
    DocTest::SetUp();
    everyKind();
  };
  for (int form = 0; form < 2; form++) {
    remade();
    const std::string memory = form == 0 ? write31(ge.paintList) : write400();
    remade();
    CvtState* s = fresh();
    // The name has to live in the state, so the pointer is aimed at the state's own buffer and the
    // path copied there.
    s->fileName = s->nameBuf;
    std::strcpy(s->fileName, path.c_str());
    // Null for the buffer and the length selects writing to the file named in the state.
    EXPECT_EQ(form == 0 ? ag31Write(&ge, s, ge.paintList, nullptr, nullptr) : ag400Write(&ge, s, nullptr, nullptr), 0);
    EXPECT_EQ(FileContents(path), memory) << form;
  }
  // An output that cannot be made.
  CvtState* s = fresh();
  s->fileName = s->nameBuf;
  // The directory does not exist, so the file cannot be created and both writers must return 1.
  std::strcpy(s->fileName, "/nonexistent/dir/out.kg");
  EXPECT_EQ(ag31Write(&ge, s, ge.paintList, nullptr, nullptr), 1);
  EXPECT_EQ(ag400Write(&ge, s, nullptr, nullptr), 1);
}

// --- The converter ---------------------------------------------------------------------------

TEST_F(OldForms, ConverterWritesBothRevisions) {
  // The converter is started as a child process and inherits this; a display already set is kept.
  if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
  everyKind();
  const std::string dir = ::testing::TempDir();
  uint8_t* current = nullptr;
  int n = 0;
  ASSERT_EQ(grWrite(&ge, fresh(), &current, &n), 0);
  const std::string source(reinterpret_cast<char*>(current), size_t(n));
  gfree(&ge, current);
  // As in written(): the state must not keep pointing at the buffer just freed.
  st->outStart = nullptr;
  std::FILE* f = std::fopen((dir + "/drawing.kg").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(source.data(), 1, source.size(), f);
  std::fclose(f);
  const std::string bin = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE + " ";
  // The inset has no record in either revision, nor the placeholder in 3.11 (4.00
  // writes what it holds, here nothing), nor the second page in 3.11: the converter
  // says so.
  const std::string v311 = "Warning: 2 objects have no version-3.11 form and are left out\n"
                           "Warning: the version-3.11 form holds one page; 1 other pages are left out\n";
  const std::string v400 = "Warning: 1 objects have no version-4.00 form and are left out\n";
  const struct {
    const char* options;
    const char* header;
    const char* item;
    const std::string& warnings;
  } cases[] = {
      {"-n 1", "*START GRAPHICS VERSION=311", "", v311},
      {"-A 1 -k 1", "*BEGIN GRAPHICS VERSION=400/320/420", " COMPRESSION RAW", v400},
      {"-A 1 -k 2", "*BEGIN GRAPHICS VERSION=400/320/420", " COMPRESSION RUN", v400},
      {"-A 1 -k 3", "*BEGIN GRAPHICS VERSION=400/320/420", "", v400},
  };
  // The converter starts from the saved file, so the expected shapes and pixels come from reading
  // that same text, not from the document as built.
  ASSERT_NO_FATAL_FAILURE(readBack(source));
  const auto pages = writable();
  const auto images = pixels();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = dir + "/drawing-old.kg";
    // Removed first, so a run that writes nothing cannot pass on the file left by the case before.
    std::remove(out.c_str());
    // Error output is joined to the normal output and the exit status appended, so one comparison
    // covers the warnings, their order and the result.
    EXPECT_EQ(CommandOutput(bin + c.options + " " + dir + "/drawing.kg " + out + " 2>&1; echo status $?"), c.warnings + "status 0\n");
    const std::string text = FileContents(out);
    EXPECT_EQ(text.compare(0, std::strlen(c.header), c.header), 0) << text.substr(0, 80);
    if (c.item[0]) {
      EXPECT_NE(text.find(c.item), std::string::npos);
    }
    ASSERT_NO_FATAL_FAILURE(readBack(text));
    EXPECT_EQ(writable()[0], pages[0]);
    EXPECT_EQ(pixels(), images);
    // The older form is scan-converted as the drawing itself is: its page zero point
    // read as it was written.
    // (A picture holds the first page; the run says the other is left out, where the
    // older form kept it.)
    const std::string onePage = "Warning: PPM output holds one page; 1 other page is left out\nstatus 0\n";
    // The 3.11 file has already lost its second page, so turning it into a picture gives no
    // warning; a 4.00 file still has both pages and gives the same one as the drawing itself.
    const bool kept = c.warnings.find("holds one page") == std::string::npos;
    EXPECT_EQ(CommandOutput(bin + "-z 20 " + out + " " + dir + "/old.ppm 2>&1; echo status $?"),
              kept ? onePage : "status 0\n");
    EXPECT_EQ(CommandOutput(bin + "-z 20 " + dir + "/drawing.kg " + dir + "/new.ppm 2>&1; echo status $?"), onePage);
    EXPECT_EQ(FileContents(dir + "/old.ppm"), FileContents(dir + "/new.ppm"));
  }
}

}  // namespace
