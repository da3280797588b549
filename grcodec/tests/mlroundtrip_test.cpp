// Documents written, read back and written again give the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "docfixture.h"
#include "fntcach.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "mlread.h"

namespace {

std::string writeDoc(GE* ge, CvtState* st) {
  // A text written before in this state is released first.
  gfree(ge, st->outStart);
  st->outStart = nullptr;
  cvtInitAttrs(ge, &st->curAttrs);
  uint8_t* buffer = nullptr;
  int length = -1;
  EXPECT_EQ(grWrite(ge, st, &buffer, &length), 0);
  std::string text(reinterpret_cast<const char*>(buffer), size_t(length > 0 ? length : 0));
  st->outStart = buffer;  // released with the fixture
  return text;
}

class RoundTrip : public DocTest {
 protected:
  // Releases the document, reads text into a fresh one and writes that again.
  std::string again(const std::string& text) {
    DocTest::TearDown();
    CvtTest::SetUp();
    st->fileName = nullptr;
    st->inSize = int(text.size());
    EXPECT_EQ(grRead(&ge, st, text.c_str(), 0), 0);
    return writeDoc(&ge, st);
  }
  char* copy(const char* s) {
    auto* out = static_cast<char*>(gloc(&ge, std::strlen(s) + 1));
    std::strcpy(out, s);
    return out;
  }
};

TEST_F(RoundTrip, EmptyDrawing) {
  const std::string first = writeDoc(&ge, st);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(again(first), first);
}

// The window and the zoom of a session are read into what the writer puts out; an
// older ZOOM statement comes back as the REZ it stands for.
TEST_F(RoundTrip, WindowAndZoomOfTheSession) {
  std::string text = writeDoc(&ge, st);
  const std::string rez = " REZ <0 1000 1000 -60250 -58500>\n";
  const size_t at = text.find(rez);
  ASSERT_NE(at, std::string::npos) << text;
  struct Case {
    const char* statements;
    const char* written;
  } const cases[] = {
      {" WIN_SIZE <9000 6500>\n REZ <1 1500 1200 5 7>\n", " WIN_SIZE <9000 6500>\n"},
      {" REZ <1 1500 1200 5 7>\n", " REZ <1 1500 1200 5 7>\n"},
      {" ZOOM <1 150 120 5 7>\n", " REZ <1 1500 1200 5 7>\n"},
      // A resolution of 0 (written by a document that had none) reads as one to one.
      {" REZ <0 0 0 0 0>\n", " REZ <0 1000 1000 0 0>\n"},
      {" DOCDIMENSIONS 4000 3000\n", " WIN_SIZE <4000 3000>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    std::string changed = text;
    changed.replace(at, rez.size(), c.statements);
    const std::string back = again(changed);
    EXPECT_NE(back.find(c.written), std::string::npos) << back;
  }
}

// Points near the ends of the 32-bit range, which the reader takes, are written as
// their true distances from their origins and read back to the same points; a
// point past the range is refused.
TEST_F(RoundTrip, CoordinatesAtTheEndsOfTheirRange) {
  const std::string doc =
      "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n"
      "PICTURE\n"
      ".LINE AT (2147423397,0)\n PNTS (0,0)(-1000,0)\n"
      ".POL AT (-2147483000,-2147483000)\n PNTS (0,0)(1000,1000)(-1000,0)\n"
      ".RECT AT (-2147483648,2147425137)\n PNTS (0,0)(10,0)(10,10)(0,10)(0,0)\n"
      " CTXT CAT (-2147483648,2147425137)\n  CSTR\n   \"x\"\n"
      "END PICTURE\n*END GRAPHICS\n";
  const std::string first = again(doc);
  ASSERT_EQ(count(), 3);
  const Point start = member(1)->paths[0].pts[0];
  EXPECT_EQ(start.x, int32_t(-2147483000 + 60250));
  // The point 1000 to the left of the polyline's start lies beyond the 32-bit word
  // that the page zero point is subtracted from.
  EXPECT_NE(first.find(".POL AT (-2147484000,-2147483000)\n PNTS (1000,0)(2000,1000)(0,0)\n"), std::string::npos)
      << first;
  const std::string second = again(first);
  EXPECT_EQ(second, first);
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(member(1)->paths[0].pts[0].x, start.x);
  EXPECT_EQ(member(1)->paths[0].pts[2].x, int32_t(-2147483000 + 60250 - 1000));
  // One unit further down the rectangle's corner lies past the range.
  std::string past = doc;
  past.replace(past.find("(10,10)(0,10)"), 13, "(10,11)(0,10)");
  DocTest::TearDown();
  CvtTest::SetUp();
  st->fileName = nullptr;
  st->inSize = int(past.size());
  testing::internal::CaptureStderr();
  EXPECT_EQ(grRead(&ge, st, past.c_str(), 0), kCvtOutOfRange);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("beyond the drawing's range"), std::string::npos);
}

TEST_F(RoundTrip, PropertiesHooksAndLinks) {
  ge.comments = static_cast<GeTextPair*>(gloc(&ge, sizeof(GeTextPair)));
  ge.comments[0] = {copy("Subject"), copy("Budget 2026")};
  ge.commentCount = 1;
  ge.hooks = static_cast<GeTextPair*>(gloc(&ge, sizeof(GeTextPair)));
  ge.hooks[0] = {copy("open"), copy("macro1")};
  ge.hookCount = 1;
  ge.links = static_cast<Link*>(gloc(&ge, sizeof(Link)));
  ge.links[0] = Link{};
  ge.links[0].name = copy("report.kv");
  ge.linkCount = 1;
  const std::string first = writeDoc(&ge, st);
  ASSERT_NE(first.find("Budget 2026"), std::string::npos) << first;
  EXPECT_EQ(again(first), first);
}

// Objects of every kind the writer writes, on two pages, with a group, comment
// lines, a text box, a rectangle's text, an inset and images.
class ObjectRoundTrip : public RoundTrip {
 protected:
  // The document written, read back and written again: both texts.
  std::pair<std::string, std::string> twice(int compression, int encoding) {
    st->compression = compression;
    st->encoding = encoding;
    const std::string first = writeDoc(&ge, st);
    EXPECT_EQ(readFresh(first, errors), 0);
    // The writer starts from a fresh state, as it did the first time.
    freshWriter(compression, encoding);
    return {first, writeDoc(&ge, st)};
  }
  thing* image(int depth, int width, int height, bool mask) {
    st->imgWidth = width;
    st->imgHeight = height;
    st->imgDepth = depth;
    st->xRes = st->yRes = 1000;
    thing* t = CvtImage(&ge, st, 100, 200);
    EXPECT_NE(t, nullptr);
    auto* img = static_cast<ImageData*>(t->data);
    for (int i = 0; i < img->rowBytes * height; i++) img->pixels[i] = uint8_t(i % 5 == 0 ? i * 7 : 0x55);
    if (mask) {
      mlCreateImgMask(&ge, t, nullptr, 0);
      for (int i = 0; i < img->maskRowBytes * height; i++) img->mask[i] = uint8_t(i * 3);
    }
    return t;
  }
  std::string errors;
};

TEST_F(ObjectRoundTrip, ShapesGroupsTextsInsetsAndPages) {
  ASSERT_EQ(CvtRoundRect(&ge, st, 0, 0, 300, 200, 20, 30), 0);
  thing* r = st->curPart;
  r->attr.w[TA_FILL_PAT] = 500;
  r->attr.w[TA_CBACK] = 1;
  r->flags[0] |= F0_LOCKED;
  r->flags[2] |= F2_ISA_TITLE;
  r->thingClass = 4;
  thing* child = makePrim(&ge, STXTBOX);
  static_cast<RectData*>(r->data)->textBox = child;
  child->extent = {ge.pageOriginX + 10, ge.pageOriginY + 10, ge.pageOriginX + 290, ge.pageOriginY + 190};
  ASSERT_NE(CvtAddText(&ge, st, child, "Courier", 12, 0, 1, 2, "ok"), nullptr);
  static_cast<TextboxData*>(child->data)->vertPlacement = 1;
  ASSERT_EQ(CvtEllipse(&ge, st, {2000, 2000}, 1000, 600, 0, 900), 0);
  ASSERT_EQ(CvtEllipse(&ge, st, {500, 500}, 200, 200, 0, 3600), 0);
  static_cast<EllData*>(st->curPart->data)->sides = 5;
  const Point pts[] = {{0, 0}, {100, 50}, {200, 0}, {300, 75}};
  const Point ctl[] = {{10, 10}, {20, 20}, {110, 60}, {120, 70}, {210, 10}, {220, 20}};
  ASSERT_EQ(CvtSpline(&ge, st, 4, pts, 6, ctl), 0);
  ASSERT_EQ(CvtLine(&ge, st, 10, 20, 500, 600), 0);
  st->curPart->attr.w[TA_THICKNESS] = 27;
  st->curPart->attr.w[TA_R_ARROW] = 1;
  // A group of two lines and an empty slot; the second line has comment lines.
  ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
  thing* a = st->curPart;
  ASSERT_EQ(CvtLine(&ge, st, 20, 20, 30, 40), 0);
  thing* b = st->curPart;
  GroupData* page = paint();
  page->count -= 2;
  thing* g = makePrim(&ge, GROUP);
  auto* gd = static_cast<GroupData*>(g->data);
  gd->members = static_cast<thing**>(gloc(&ge, 3 * sizeof(thing*)));
  gd->members[0] = a;
  gd->members[1] = nullptr;
  gd->members[2] = b;
  gd->count = 3;
  calcExtents(&ge, g);
  cvtAddToPaintList(&ge, g, -1);
  ge.tags = static_cast<GeTag*>(gloc(&ge, sizeof(GeTag)));
  ge.tagCount = 1;
  ge.tags[0].texts = static_cast<char**>(gloc(&ge, 3 * sizeof(char*)));
  ge.tags[0].texts[0] = copy(" a note");
  ge.tags[0].texts[1] = copy(" and another");
  ge.tags[0].texts[2] = nullptr;
  taSet(b->attr, TA_TAG, 0);
  b->attr.set[6] |= 0x20;
  // A text box with its frame, two strings and tab stops.
  thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 1, 0, 7, "say \"hi\""), nullptr);
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 0, 0, 5, "there"), nullptr);
  auto* bd = static_cast<TextboxData*>(box->data);
  bd->tabSize = 500;
  bd->tabCount = 3;
  bd->tabs = static_cast<int32_t*>(gloc(&ge, 3 * sizeof(int32_t)));
  for (int i = 0; i < 3; i++) bd->tabs[i] = (i + 1) * 100;
  bd->fieldWidth = 4000;
  box->extent = {ge.pageOriginX + 1000, ge.pageOriginY + 3000, ge.pageOriginX + 1000, ge.pageOriginY + 3000};
  // Its frame is the one its text is laid out in.
  calcExtents(&ge, box);
  // Placed at its bottom, and a second box after it at the top again: the reader
  // carries a placement on to the boxes that follow.
  bd->vertPlacement = 2;
  thing* top = CvtPrim(&ge, st, TEXTBOX, 1);
  ASSERT_NE(CvtAddText(&ge, st, top, "Courier", 10, 0, 0, 3, "top"), nullptr);
  top->extent = {ge.pageOriginX + 1000, ge.pageOriginY + 4000, ge.pageOriginX + 1000, ge.pageOriginY + 4000};
  calcExtents(&ge, top);
  // An inset of the document's link.
  ge.links = static_cast<Link*>(gloc(&ge, sizeof(Link)));
  ge.links[0] = Link{};
  ge.links[0].name = copy("report.kv");
  ge.links[0].texts[0] = copy("report.kv");
  ge.links[0].word = 4;
  ge.links[0].flags = 1;
  ge.linkCount = 1;
  thing* in = makePrim(&ge, INSET);
  auto* id = static_cast<InsetData*>(in->data);
  id->area = {ge.pageOriginX + 10, ge.pageOriginY + 20, ge.pageOriginX + 30, ge.pageOriginY + 40};
  id->flags = (1 << 6) | 0x10 | 0x02;
  id->spare[0] = 7;
  in->extent = id->area;
  cvtAddToPaintList(&ge, in, -1);
  // A second page with a stroke.
  ASSERT_NE(cvtAppendPage(&ge, st, &ge.defAttr), nullptr);
  ASSERT_EQ(CvtPoly(&ge, st, pts, 4), 0);
  st->curPart->kind = STROKE;
  ASSERT_EQ(CvtCircle(&ge, st, {700, 700}, 100), 0);

  const auto [first, second] = twice(3, 1);
  for (const char* word : {".RECT", "CTXT", ".ELL", ".RPOL", "CTLS", ".LINE", ".GRP", ".VOID", "# a note", ".TXT",
                           "T_PNTS", "TABSTOPS", ".INS", ".STK"})
    EXPECT_NE(first.find(word), std::string::npos) << word << "\n" << first;
  EXPECT_EQ(second, first);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(ge.pageCount, 2);
  const size_t bottom = first.find("\n V_ALIGN <2>\n"), back = first.find("\n V_ALIGN <0>\n");
  EXPECT_NE(bottom, std::string::npos) << first;
  EXPECT_LT(bottom, back) << first;
  EXPECT_LT(back, first.find("\"top\"")) << first;
  // Cut after any of its lines but the last, the document is a read error and what
  // was read is released whole.
  for (size_t end = first.find('\n'); end + 1 < first.size(); end = first.find('\n', end + 1)) {
    DocTest::TearDown();
    CvtTest::SetUp();
    const std::string cut = first.substr(0, end + 1);
    st->fileName = nullptr;
    st->inSize = int(cut.size());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(grRead(&ge, st, cut.c_str(), 0), kGrReadError) << cut;
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(ObjectRoundTrip, ImagesRawRunAndLzw) {
  image(1, 9, 3, false);
  image(8, 9, 4, true);
  image(1, 64, 32, false);
  for (const auto& [compression, encoding] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{3, 1}, std::pair{3, 0}}) {
    const auto [first, second] = twice(compression, encoding);
    EXPECT_NE(first.find(" DATA "), std::string::npos) << first;
    EXPECT_EQ(second, first) << compression << " " << encoding;
    EXPECT_EQ(errors, "");
    ASSERT_EQ(count(), 3);
    auto* img = static_cast<ImageData*>(member(1)->data);
    EXPECT_EQ(img->rowBytes, 10);
    EXPECT_EQ(img->pixels[5], uint8_t(5 * 7));
    EXPECT_EQ(img->mask[3], 9);
  }
}

// An image keeps the fill words and the colour map its document gave it: the reader
// makes a map of fewer than 256 colours whole for the drawers, and the writer leaves
// the added entries out again.
TEST_F(ObjectRoundTrip, AnImageKeepsItsFillAndItsShortColourMap) {
  if (ge.cmapCount == 0) mlKvColormap(&ge);
  const int map = MakeNewCmap(&ge);
  ASSERT_EQ(map, 1);
  for (int i = 0; i < 3; i++) mlLoadCmapEntry(&ge, map, ("c" + std::to_string(i)).c_str(), 0, 0, 80 * i, 0, 0, 0);
  thing* t = image(8, 9, 4, true);
  static_cast<ImageData*>(t->data)->cmapNumber = map;
  t->attr.w[TA_FILL_TYPE] = 5;
  t->attr.w[TA_FILL_PAT] = 1000;
  const auto [first, second] = twice(3, 1);
  EXPECT_NE(first.find(" BACKFILL <1 0 5 1000 0 0 0>\n"), std::string::npos) << first;
  EXPECT_NE(first.find("<\"c2\" 0 0 160 0 0 0>\nEND COLORMAP"), std::string::npos) << first;
  EXPECT_EQ(second, first);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(member(0)->attr.w[TA_FILL_TYPE], 5);
  EXPECT_EQ(member(0)->attr.w[TA_FILL_PAT], 1000);
  ASSERT_EQ(ge.cmapCount, 2);
  EXPECT_EQ(ge.cmaps[1].count, 256);
  // A document saved before, with the added entries written out, comes back short.
  const size_t end = second.find("END COLORMAP", second.find("\"c2\""));
  std::string padded = second;
  std::string filler;
  for (int i = 3; i < 256; i++) filler += "<\"User" + std::to_string(i) + "\" 0 0 0 0 0 0>\n";
  padded.insert(end, filler);
  ASSERT_EQ(readFresh(padded, errors), 0);
  freshWriter(3, 1);
  EXPECT_EQ(writeDoc(&ge, st), first);
}

// Text boxes laid out with the engine tests' font layer.
class LaidOutRoundTrip : public ObjectRoundTrip {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  static void TearDownTestSuite() { FreeFontCache(); }
  // The text read into a fresh document and written again by a fresh writer.
  std::string rewritten(const std::string& text) {
    EXPECT_EQ(readFresh(text, errors), 0);
    freshWriter(3, 1);
    return writeDoc(&ge, st);
  }
};

// The frame list of the document's first text box replaced by another.
std::string withFrame(const std::string& doc, const std::string& frame) {
  const size_t at = doc.find("T_PNTS ");
  EXPECT_NE(at, std::string::npos) << doc;
  size_t end = doc.find('\n', at);
  while (doc.compare(end + 1, 7, "       ") == 0 && doc[doc.find_first_not_of(' ', end + 1)] == '(')
    end = doc.find('\n', end + 1);
  return doc.substr(0, at) + "T_PNTS " + frame + doc.substr(end);
}

TEST_F(LaidOutRoundTrip, BoxesOfTheirOwnWidthAreLaidOutInOlderDocuments) {
  thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
  ASSERT_NE(CvtAddText(&ge, st, box, "Times", 12, 1, 0, 7, "one two"), nullptr);
  ASSERT_NE(CvtAddText(&ge, st, box, "Times", 18, 0, 0, 5, "three"), nullptr);
  static_cast<TextboxData*>(box->data)->fieldWidth = 1500;
  box->extent = {ge.pageOriginX + 1000, ge.pageOriginY + 3000, ge.pageOriginX + 1000, ge.pageOriginY + 3000};
  calcExtents(&ge, box);
  const auto [first, second] = twice(3, 1);
  ASSERT_EQ(second, first);
  const std::string stale = withFrame(first, "(0,0)(0,0)(9,0)(9,9)(0,9)(0,0)(9,0)");
  auto older = [](std::string doc) { return doc.replace(doc.find("VERSION=500/420"), 15, "VERSION=420"); };
  // Every document lays out a box's frame when it computes its extents; one of version
  // 420 or older lays out the whole box as well, so that its texts and attributes are
  // the laid-out text's: the frame written before comes back, and the box takes the
  // margins of its text, which has no frame path to keep them from.
  std::string expected = first;
  expected.insert(expected.find(" TXTXYOFF"), " MARGINS <0 0 0 0>\n");
  expected.insert(expected.find("\n", expected.find("BOLD ON")), " MARGINS <125 125 250 62>");
  EXPECT_EQ(rewritten(older(stale)), expected);
  EXPECT_EQ(rewritten(older(first)), expected);
  EXPECT_EQ(rewritten(stale), first);
}

}  // namespace
