// fromkv4's pictures run as a program: embedded and linked graphics documents
// turned into VIF frames of graphic objects (coordinates, attributes, drawing
// objects, text), insets, link fields and their notices, EPSI and Sun raster side
// files, and malformed pictures. The streams are listed with tocode.
#include <algorithm>
#include <sstream>

#include "fromkv4_listing.h"
#include "ikw4gr.h"

namespace {

std::vector<std::string> only(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& s : lines)
    if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
  return out;
}

const char* const kHead = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n";
const std::string kNormal = "<style \"Normal\" size:10 face:\"Times\" justifyLeft>\n";

std::string doc(const std::string& flow, const std::string& after = "") {
  return std::string(kHead) + kNormal + "<start_flow>\n" + flow +
         "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750>\n<end_flow>\n" + after +
         "<end_document>\n*END RIVAD\n";
}

std::string graphic(const std::string& body, const std::string& version = "420") {
  return "*START GRAPHICS VERSION=" + version + "/320 ENCODING=7BIT\n\nPICTURE\n" + body +
         "END PICTURE\n\n*END GRAPHICS\n";
}

// An inset field placing object `name`, the picture statement giving size.
std::string inset(const std::string& name, const std::string& size = "width:2000 height:1000", int app = 2,
                  int docType = 201) {
  return "<S_F docType:" + std::to_string(docType) + " appType:" + std::to_string(app) +
         ">\n<T \"local_inset \\\"" + name + "\\\"\">\n<FV>\n<picture \"" + name + "\" " + size +
         ">\n<E_F>\n<T \"after\">\n<P \"Normal\">\n";
}

std::string object(const std::string& name, const std::string& data, const std::string& types = "docType:201 appType:2") {
  return "<object \"" + name + "\" " + types + ">\n<start_data Corvex>\n" + data + "<end_data>\n";
}

// A link field of a document type naming a file, with its picture statement.
std::string link(int docType, const std::string& file, const std::string& pic = "") {
  return "<S_F docType:" + std::to_string(docType) + ">\n<T \"link \\\"" + file + "\\\"\">\n<FV>\n" +
         (pic.empty() ? "" : pic + "\n") + "<E_F>\n<P \"Normal\">\n";
}

// A flow placing object "g", the graphics document of that body.
Listing convertPlaced(const ScratchDir& d, const std::string& flow, const std::string& body) {
  return convertIn(d, doc(flow, object("g", graphic(body))));
}

Listing convertGraphic(const ScratchDir& d, const std::string& body, const std::string& size = "width:2000 height:1000") {
  return convertPlaced(d, inset("g", size), body);
}

TEST(Fromkv4Graphics, FrameAndPointsRelativeToTheFrameOrigin) {
  ScratchDir d;
  Listing l = convertGraphic(d,
                             ".LINE AT (1500,2000)\n PNTS (100,50)(300,450)\n"
                             ".LINE AT (1600,2500)\n THICKNESS 3\n PNTS (0,0)(10,10)\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"g\"}", "{ALIGNTYP = #8}", "{ANCHTYPE = #1}", "{GRPOINT  = X:0, Y:0}",
                          "{GRSIZE   = X:2020, Y:1020}", "{CLIPPING = #1}", "{GROUPTYP = #1}",
                          "{GROBJECT = #1}", "{GRCLOSED = #0}", "{LINEPROP = #1}", "{GRTHICK  = 1L}",
                          "{GRPOINT  = X:110, Y:60}", "{GRPOINT  = X:310, Y:460}", "{GROBJECT = #0}",
                          "{GRTHICK  = 3L}", "{GRPOINT  = X:110, Y:510}", "{GRPOINT  = X:120, Y:520}",
                          "{GROBJECT = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}", "after"}));
  // Without a size the frame is the largest point + 50; GRSIZE adds 20.
  ScratchDir d2;
  Listing m = convertGraphic(d2, ".LINE AT (0,0)\n PNTS (0,0)(400,300)\n", "width:0 height:0");
  EXPECT_TRUE(inOrder(m, {"{FRAMETYP = \"g\"}", "{FRAMPROP = #7}", "{FRAMPROP = #8}", "{GRSIZE   = X:470, Y:370}"}));
}

// A session's attribute lines are defaults for the whole picture (the second pass
// starts at the session); a graphic without a picture segment writes no frame and
// fails with its message.
TEST(Fromkv4Graphics, SessionDefaultsAndAMissingPicture) {
  ScratchDir d;
  const std::string session = "*START GRAPHICS VERSION=420/320 ENCODING=7BIT\nSESSION\n UNITS 1000\n THICKNESS 4\n"
                              "END SESSION\nPICTURE\n.LINE AT (0,0)\n PNTS (0,0)(100,100)\n.LINE AT (0,0)\n"
                              " THICKNESS 2\n PNTS (0,0)(50,50)\nEND PICTURE\n*END GRAPHICS\n";
  Listing l = convertIn(d, doc(inset("g"), object("g", session)));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"g\"}", "{GROBJECT = #1}", "{GRTHICK  = 4L}", "{GROBJECT = #0}",
                          "{GROBJECT = #1}", "{GRTHICK  = 2L}", "{GROBJECT = #0}", "after"}));
  ScratchDir d2;
  Listing none = convertIn(d2, doc(inset("g"), object("g", "*START GRAPHICS VERSION=420/320\nFONTS\nEND FONTS\n"
                                                              "*END GRAPHICS\n")));
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.err.find("Graphic PICTURE segment not found!"), std::string::npos) << none.err;
  EXPECT_FALSE(has(none, "{FRAMETYP = \"g\"}")) << none.text;
}

// Insets place their object: the natural size of the field's evaluated picture
// scales it, and the Word filter's inset (statements by their long names, a
// picture statement with "appId:0", which names no application and leaves the
// field's own) places its picture as the suite's own does.
TEST(Fromkv4Graphics, InsetsPlaceTheirPictureScaledFromTheNaturalSize) {
  struct Case {
    const char* what;
    std::string flow, body;
    std::vector<std::string> want;
  } cases[] = {
      {"natural size",
       "<S_F docType:201 appType:2\n<start_eval_value>\n<picture \"g\" width:1500 height:1000>\n"
       "<end_eval_value>\n>\n<T \"local_inset \\\"g\\\"\">\n<FV>\n<picture \"g\" width:3000 "
       "height:1000>\n<E_F>\n<P \"Normal\">\n",
       ".LINE AT (0,0)\n PNTS (0,0)(100,100)\n",
       // x scale 2.0: a point 100 is 200 from the frame.
       {"{GRPOINT  = X:0, Y:0}", "{GRPOINT  = X:200, Y:100}"}},
      {"Word filter",
       "<start_field fieldType:7 docType:201 appType:2 outDated>\n<text \"local_inset g\">\n<field_value>\n"
       "<picture \"g\" appId:0 clipMode:1 xScale:1.5 yScale:1.5 width:1000 height:500>\n<end_field>\n"
       "<text \" after\">\n<para \"Normal\">\n",
       ".LINE AT (0,0)\n PNTS (0,0)(500,500)\n", {"{FRAMETYP = \"g\"}", "{GROBJECT = #1}", "{FRAMETYP = #0}", " after"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir d;
    Listing l = convertPlaced(d, c.flow, c.body);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(inOrder(l, c.want)) << l.text;
    EXPECT_FALSE(has(l, "docType: 201"));
  }
}

TEST(Fromkv4Graphics, DrawingObjects) {
  ScratchDir d;
  const std::string box = "(0,0)(1000,0)(1000,1000)(0,1000)(0,0)";
  Listing l = convertGraphic(d,
                             ".RPOL AT (0,0)\n NSIDES 4\n PNTS " + box + "\n"
                             ".RPOL AT (0,0)\n NSIDES 3\n PNTS " + box + "\n"
                             ".RECT AT (0,0)\n XYRAD <100 100>\n PNTS " + box + "\n"
                             ".ELL AT (0,0)\n START_ANGLE 0 END_ANGLE 3600\n PNTS " + box + "\n"
                             ".ELL AT (0,0)\n START_ANGLE 0 END_ANGLE 900\n PNTS " + box + "\n"
                             ".LINE AT (0,0)\n PNTS (0,0)(500,500)\n CTLS (1,1)(2,2)(3,3)\n"
                             ".POL AT (0,0)\n BACKFILL <1 0 0 5 0 0 0>\n PNTS " + box + "\n"
                             ".POL AT (0,0)\n BACKFILL <1 0 5 25 0 0 0>\n PNTS " + box + "\n");
  ASSERT_EQ(l.status, 0) << l.err;
  std::vector<std::string> pts = only(l.lines, "{GRPOINT");
  auto P = [](int x, int y) { return "{GRPOINT  = X:" + std::to_string(x) + ", Y:" + std::to_string(y) + "}"; };
  // Points gain no margin here: the origin is (0, 0).
  std::vector<std::string> want = {P(0, 0),                                          // frame
                                   P(500, 0), P(1000, 500), P(500, 1000), P(0, 500), P(500, 0),  // 4 sides
                                   P(0, 0), P(1000, 0), P(500, 1000), P(0, 0),                   // 3 sides
                                   P(0, 0),                                                      // rounded
                                   P(0, 0), P(1000, 0), P(0, 1000),                              // ellipse
                                   P(500, 500),                                                  // arc centre
                                   P(1, 1), P(0, 0), P(1, 1), P(2, 2), P(500, 500), P(3, 3)};    // curve
  ASSERT_GE(pts.size(), want.size()) << l.text;
  EXPECT_EQ(std::vector<std::string>(pts.begin(), pts.begin() + long(want.size())), want);
  EXPECT_TRUE(inOrder(l, {"{GRCLOSED = #4}", "{GRSIZE   = X:1000, Y:1000}", "{GRSIZE   = X:100, Y:100}",
                          "{GRROTATE = 0}"}));
  EXPECT_TRUE(inOrder(l, {"{GRCLOSED = #3}", "{GRSIZE   = X:500, Y:500}", "{GRSCALE  = X:0, Y:90}"}));
  EXPECT_TRUE(inOrder(l, {"{GRCLOSED = #7}", "{LINEPROP = #2}"}));
  // Pattern 5 is solid; a tint of 25 is an empty fill, so that polygon is open.
  EXPECT_TRUE(inOrder(l, {"{GRCLOSED = #1}", "{XFPATTRN = #0}", "{PATTERN  = #17}", "{GROBJECT = #0}",
                          "{GROBJECT = #1}", "{GRCLOSED = #0}", "{LINEPROP = #1}", "{COLOR    = LINE_ R00, G00, B00}"}));
}

// A group ends after its last member, whatever object that is, and a group the
// drawing leaves open ends with the drawing: every frame's groups balance.
TEST(Fromkv4Graphics, GroupsEndWhereTheyEndAndBalanceInTheirFrame) {
  ScratchDir d;
  const std::string box = " PNTS (0,0)(1000,0)(1000,1000)(0,1000)(0,0)\n";
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> order;
  } cases[] = {
      {"closed", ".GRP AT (0,0)\n.RECT AT (0,0)\n XYRAD <100 100>\n" + box + "END .GRP\n.ELL AT (0,0)\n" + box,
       {"{GROUPTYP = #1}", "{GROUPTYP = #1}", "{GRCLOSED = #4}", "{GROUPTYP = #0}", "{GRCLOSED = #1}",
        "{GROUPTYP = #0}", "{FRAMETYP = #0}"}},
      {"left open", ".GRP AT (0,0)\n.RECT AT (0,0)\n" + box,
       {"{GROUPTYP = #1}", "{GROUPTYP = #1}", "{GRCLOSED = #1}", "{GROUPTYP = #0}", "{GROUPTYP = #0}",
        "{FRAMETYP = #0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing l = convertGraphic(d, c.body);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_TRUE(inOrder(l, c.order)) << l.text;
    EXPECT_EQ(only(l.lines, "{GROUPTYP = #1}").size(), only(l.lines, "{GROUPTYP = #0}").size()) << l.text;
  }
  // The Dedir fixture of every kind of object.
  Listing objects = convert(readFile(std::string(KV_TEST_DATA) + "/objects.kw"));
  ASSERT_EQ(objects.status, 0) << objects.err;
  EXPECT_EQ(only(objects.lines, "{GROUPTYP = #1}").size(), only(objects.lines, "{GROUPTYP = #0}").size());
}

TEST(Fromkv4Graphics, AttributesColourMapsFontsAndText) {
  ScratchDir d;
  std::string body =
      ".LINE AT (0,0)\n LINEFILL <3 2 5 20 0 0 0>\n STYLE 2\n PNTS (0,0)(10,10)\n"
      ".TXT AT (0,0)\n BOLD YES\n PNTS (1000,1000)(2000,1000)(3000,2000)(1000,2000)(1000,1000)\n .STR\n"
      " \"Hi\\nthere\"\n FONT 1 SIZE 120000\n";
  std::string g = "*START GRAPHICS VERSION=420/320 ENCODING=7BIT\nCOLORMAP\n< \"Transparent\" 0 0 0 0 0 1>\n"
                  "< \"Black\" 0 0 0 0 255 0>\n< \"White\" 0 0 0 0 0 0>\n< \"Cyan\" 0 255 0 0 0 0>\n"
                  "END COLORMAP\nFONTS\n \"Courier\"\n \"Helvetica\"\nEND FONT\nPICTURE\n" + body +
                  "END PICTURE\n*END GRAPHICS\n";
  Listing l = convertIn(d, doc(inset("g"), object("g", g)));
  ASSERT_EQ(l.status, 0) << l.err;
  // Line colour from map entry 3 (cyan 255: red 0); a tint of 20 draws no line.
  EXPECT_TRUE(inOrder(l, {"{GROBJECT = #1}", "{COLOR    = LINE_ R00, Gff, Bff}", "{XLPATTRN = #13}",
                          "{BORDER   = #0}", "{GRTHICK  = 1L}", "{LINEPROP = #18}"}));
  // The text with 5 points is a box of the first and third corners.
  EXPECT_TRUE(inOrder(l, {"{CALLOUT  = #3}", "{GRPOINT  = X:1000, Y:1000}", "{XFPATTRN = #13}", "{PAGEHIGH = 1150}",
                          "{PAGEWIDE = 2200}", "{CALLOUT  = #2}", "Hi"}));
  EXPECT_TRUE(has(l, "{FONTNAME = \"Helvetica\"}")) << l.text;
  EXPECT_TRUE(inOrder(l, {"{FONTATTR = #2}", "{LF$$$$$$}there", "{CALLOUT  = #0}"}));
}

// A drawing's long string is folded at a line end and one blank, inside a
// word as well (tokv4 writes a call-out's text so): the blank is no text, and a
// string that went through tokv4 comes back whole.
TEST(Fromkv4Graphics, AStringFoldedOverLinesIsOneText) {
  ScratchDir d;
  Listing l = convertGraphic(d, ".TXT AT (0,0)\n PNTS (1000,1000)\n .STR\n \"SMALLPROD SQCA\n P BIGSQCAP\"\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_NE(l.text.find("SMALLPROD SQCAP BIGSQCAP"), std::string::npos) << l.text;
  std::string words;
  for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
  ScratchDir t;
  Listing first = convertGraphic(t, ".TXT AT (0,0)\n PNTS (1000,1000)\n .STR\n \"" + words + "\"\n");
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(runKit("tokv4", {"out.vif", "back.kw"}, t.path).status, 0);
  ASSERT_NE(readFile(t.file("back.kw")).find("word1"), std::string::npos);
  Listing back = convertIn(t, readFile(t.file("back.kw")));
  ASSERT_EQ(back.status, 0) << back.err;
  std::string text;
  for (const std::string& line : back.lines)
    if (line[0] != '{') text += line;
  EXPECT_NE(text.find(words.substr(0, words.size() - 1)), std::string::npos) << back.text;
}

TEST(Fromkv4Graphics, UnRotateAndIntersections) {
  Kw4Point a{0, 0}, b{200, 100};
  Ikw4grUnRotate(180, &a, &b);
  EXPECT_EQ(a.x, 200);
  EXPECT_EQ(a.y, 99);
  EXPECT_EQ(b.x, 0);
  EXPECT_EQ(b.y, 1);
  Kw4Point r{};
  EXPECT_EQ(Ikw4grFindIntersectPt({0, 0}, {100, 100}, {0, 100}, {100, 0}, &r), 1);
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 50);
  EXPECT_EQ(Ikw4grFindIntersectPt({0, 0}, {100, 0}, {50, 0}, {150, 0}, &r), 2);  // on one line
  EXPECT_EQ(Ikw4grFindIntersectPt({0, 0}, {100, 0}, {0, 10}, {100, 10}, &r), 0);  // parallel
  EXPECT_EQ(Ikw4grFindIntersectPt({0, 0}, {10, 10}, {50, 0}, {50, 10}, &r), 0);
}

TEST(Fromkv4Objects, InsetsVersionsAndNotices) {
  struct Case {
    const char* what;
    std::string flow, after, want;
    bool bold;
  } cases[] = {
      {"old version", inset("g"), object("g", graphic(".LINE AT (0,0)\n PNTS (0,0)(1,1)\n", "300")),
       "Unsupported Graphic Version: 300!", true},
      {"graphic version line", inset("g"),
       object("g", "*START GRAPHICS VERSION=420\n*START GRAPHICS VERSION=311\nPICTURE\nEND PICTURE\n"),
       "g: Version 3.11 graphic not supported!", true},
      {"application type", inset("g", "width:10 height:10", 3, 0), "", "appType: 3", true},
      {"document type", inset("g", "width:10 height:10", 9, 206), "", "docType: 206", true},
      {"Dedir link", link(200, "other.kw"), "", "other.kw", true},
      {"missing text file", link(0, "missing.txt"), "", "missing.txt", true},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    Listing l = convertIn(d, doc(c.flow, c.after));
    EXPECT_EQ(l.status, 0) << c.what << l.err;
    EXPECT_TRUE(inOrder(l, {"{FONTATTR = #2}", "{PARSTART = #0}", c.want})) << c.what;  // bold
    EXPECT_FALSE(has(l, "{FRAMETYP = \"g\"}")) << c.what;
  }
  // An object without a document type is not listed: its inset writes nothing.
  ScratchDir d;
  Listing l = convertIn(d, doc(inset("g"), object("g", graphic(".LINE AT (0,0)\n PNTS (0,0)(1,1)\n"), "appType:2")));
  EXPECT_EQ(l.status, 0);
  EXPECT_FALSE(has(l, "{FRAMETYP = \"g\"}"));
  EXPECT_TRUE(has(l, "after"));
}


TEST(Fromkv4Objects, BinaryObjectAndLinkedGraphic) {
  ScratchDir d;
  std::string g = graphic(".LINE AT (0,0)\n PNTS (0,0)(100,100)\n");
  std::string hex;
  char b[3];
  for (unsigned char c : g) {
    snprintf(b, sizeof b, "%02X", c);
    hex += b;
    if (hex.size() % 65 == 64) hex += "\n";
  }
  writeFile(d.file("pic.kg"), g);
  std::string flow = inset("bin") + link(201, "pic.kg", "<picture \"dir/logo.kg\" width:500 height:500>") +
                     link(201, "pic.kg", "<picture \"pic.kg\" width:500 height:500>") +
                     link(201, "../pic.kg", "<picture \"x\" builtIn width:500 height:500>");
  Listing l = convertIn(d, doc(flow, "<object \"bin\" docType:201 appType:2>\n<start_data binary>\n" + hex +
                                         "\n<end_data>\n"));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"binary\"}", "{GRPOINT  = X:100, Y:100}", "{FRAMETYP = #0}", "after",
                          "{FRAMETYP = \"logo.kg\"}", "{GRPOINT  = X:100, Y:100}", "{FRAMETYP = \"unknown\"}",
                          "{GRPOINT  = X:100, Y:100}", "../pic.kg not found or access denied!"}));
}

TEST(Fromkv4Objects, PlainTextTableAndFieldValueLinks) {
  ScratchDir d;
  writeFile(d.file("note.txt"), "Linked words");
  std::string fv = "<S_F docType:208>\n<T \"link \\\"x\\\"\">\n<FV>\n<T \"kept\">\n<E_F>\n<P \"Normal\">\n";
  Listing l = convertIn(d, doc(link(0, "note.txt") + fv + link(0, "/dev/null")));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(has(l, "Linked words")) << l.text;
  EXPECT_FALSE(has(l, "kept"));
  // A device is not opened: the notice holds its name.
  EXPECT_TRUE(has(l, "/dev/null")) << l.text;
}

TEST(Fromkv4Pictures, EpsiLinksAndSideFileNumbers) {
  ScratchDir d;
  writeFile(d.file("a.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
  writeFile(d.file("vdepsi.2"), "not ours");
  std::string pic = "<picture \"a.eps\" width:720 height:360>";
  Listing l = convertIn(d, doc(link(53, "missing.eps", pic) + link(53, "a.eps", pic) + link(53, "a.eps", pic)));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(has(l, "missing.eps not found or access denied!"));
  EXPECT_EQ(readFile(d.file("vdepsi.1")), readFile(d.file("a.eps")));
  EXPECT_EQ(readFile(d.file("vdepsi.2")), "not ours");
  EXPECT_EQ(readFile(d.file("vdepsi.3")), readFile(d.file("a.eps")));
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"a.eps\"}", "{GRSIZE   = X:720, Y:360}", "{CLIPPING = #0}",
                          "{FRAMPROP = #9}", "{GRPOINT  = X:720, Y:0}", "{GRPOINT  = X:0, Y:360}",
                          "{GRFILE   = \"vdepsi.1\"}", "{FRAMETYP = #0}", "{GRFILE   = \"vdepsi.3\"}"}));
}

TEST(Fromkv4Pictures, EmbeddedEpsiLinesLoseTheirIndentation) {
  ScratchDir d;
  Listing l = convertGraphic(d, ".IMG AT (0,0)\n PNTS (0,0)(100,0)(100,50)(0,50)(0,0)\n EPS\n   %!PS-Adobe\n   "
                                "showpage\n END EPS\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_EQ(readFile(d.file("vdepsi.1")), "%!PS-Adobe\nshowpage\n");
  EXPECT_TRUE(inOrder(l, {"{FRAMPROP = #9}", "{GRFILE   = \"vdepsi.1\"}", "{GROUPTYP = #0}"}));
}

// The pixel bytes of a Sun raster side file (after header and colour map).
std::string rasterPixels(const std::string& file, int* height = nullptr) {
  std::string r = readFile(file);
  if (r.size() < 32) return "";
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(r[at])) << 24 | uint32_t(uint8_t(r[at + 1])) << 16 | uint32_t(uint8_t(r[at + 2])) << 8 |
           uint8_t(r[at + 3]);
  };
  if (height) *height = int(be(8));
  return r.substr(32 + be(28));
}

TEST(Fromkv4Raster, SixBitRunLengthAndRawRows) {
  struct Case {
    const char* data;
    int width, depth;
    const char* compression;
    std::string pixels;
  } cases[] = {
      {"0000.", 3, 8, "RAW", std::string(3, '\0') + '\0'},                    // padded to 16 bits
      {"oooo.", 3, 8, "RAW", std::string(3, '\xff') + '\0'},
      {"0T52@`.", 3, 8, "RUN", std::string("ABC") + '\0'},                   // 02 41 42 43
      {"oT4.", 3, 8, "RUN", std::string("AAA") + '\0'},                        // FE 41
      {"P44.", 129, 8, "RUN", std::string(129, 'A') + '\0'},  // 80 41
      {"00\\\n  0.", 3, 8, "RAW", std::string("\0\x0b\0\0", 4)},  // a backslash ending a line is data
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::string body = ".IMG AT (0,0)\n PNTS (0,0)(100,0)(100,50)(0,50)(0,0)\n WIDTH " + std::to_string(c.width) +
                       " HEIGHT 1 DEPTH " + std::to_string(c.depth) + "\n COMPRESSION " + c.compression +
                       "\n DATA " + c.data + "\n";
    Listing l = convertGraphic(d, body);
    ASSERT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(rasterPixels(d.file("vdimage.1")), c.pixels) << c.data;
    EXPECT_TRUE(has(l, "{GRFILE   = \"vdimage.1\"}")) << c.data;
  }
}

TEST(Fromkv4Raster, RunLengthRowsUnpack) {
  struct Case {
    std::vector<uint8_t> packed;
    int width;
    std::string out;
  } cases[] = {
      {{2, 0x41, 0x42, 0x43}, 3, "ABC"},
      {{0xFE, 0x41}, 3, "AAA"},
      {{0x80, 0x41}, 3, std::string(129, 'A')},  // the run crossing the width is whole
      {{5, 0x41}, 3, "A"},                        // a literal cut by the end of the row
      {{0xFE}, 3, ""},
  };
  for (const Case& c : cases) {
    FILE* f = tmpfile();
    ASSERT_TRUE(f);
    Ikw4extUnpackRLE(c.packed.data(), int(c.packed.size()), c.width, f);
    std::string got(size_t(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(got.data(), 1, got.size(), f), got.size());
    fclose(f);
    EXPECT_EQ(got, c.out);
  }
}

// The LZW decoder over bytes in memory.
struct Bytes {
  std::string s;
  size_t at = 0;
  static int next(void* p) {
    auto* b = static_cast<Bytes*>(p);
    return b->at < b->s.size() ? uint8_t(b->s[b->at++]) : -1;
  }
};
std::string lzw(const std::string& in, int depth, bool shift, int* status) {
  Bytes b{in};
  FILE* f = tmpfile();
  *status = Ikw4extDecodeLZW(Bytes::next, &b, f, depth, shift);
  std::string got(size_t(ftell(f)), '\0');
  rewind(f);
  if (fread(got.data(), 1, got.size(), f) != got.size()) got.clear();
  fclose(f);
  return got;
}

TEST(Fromkv4Raster, LzwOfTheCompressUtility) {
  ScratchDir d;
  std::string plain;
  for (int i = 0; i < 70000; ++i) plain += char((i * 7 / 3) % 251);
  writeFile(d.file("p"), plain);
  for (int bits : {9, 12, 16}) {
    KitRun r = runProgram("/bin/sh", {"-c", "compress -c -b " + std::to_string(bits) + " p > p.Z"}, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    int status = -1;
    std::string got = lzw(readFile(d.file("p.Z")), 8, false, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(got == plain) << bits << " bits: " << got.size();
  }
  int status = -1;
  // Depth 1 complements; a white first and third map entry shifts 8-bit values.
  std::string z = readFile(d.file("p.Z"));
  std::string one = lzw(z, 1, false, &status);
  ASSERT_EQ(one.size(), plain.size());
  EXPECT_EQ(uint8_t(one[5]), uint8_t(~plain[5]));
  std::string shifted = lzw(z, 8, true, &status);
  EXPECT_EQ(uint8_t(shifted[0]), 1);  // plain[0] == 0
  EXPECT_EQ(uint8_t(shifted[3]), uint8_t(plain[3] - 1));
  // No signature, a width above 18 bits, a code past the table: given up.
  EXPECT_EQ((lzw("plain", 8, false, &status), status), 1);
  EXPECT_EQ((lzw(std::string("\x1f\x9d\x93", 3) + "abc", 8, false, &status), status), 1);
  EXPECT_EQ((lzw(std::string("\x1f\x9d\x90\x41\xff\xff\x01", 7), 8, false, &status), status), 1);
}

TEST(Fromkv4Raster, RasterLinksAndHeaderlessFiles) {
  ScratchDir d;
  writeFile(d.file("r.ras"), "*BEGIN RASTER VERSION=1\nWIDTH 16 HEIGHT 2 DEPTH 1\nDATA\nF00F 0FF0\n*END RASTER\n");
  writeFile(d.file("bad.ras"), "WIDTH 16 HEIGHT 2 DEPTH 1\nDATA\nF00F\n");
  std::string pic = "<picture \"r.ras\" width:1000 height:125>";
  Listing l = convertIn(d, doc(link(206, "bad.ras", pic) + link(206, "r.ras", pic)));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(has(l, "bad.ras not found or access denied!"));
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"r.ras\"}", "{GRSIZE   = X:1000, Y:125}", "{FRAMPROP = #2}",
                          "{GRPOINT  = X:15, Y:1}", "{GRSIZE   = X:16, Y:2}", "{GRSIZE   = X:1, Y:4}",
                          "{GRFILE   = \"vdimage.1\"}", "{FRAMETYP = #0}"}));
  // The default map's first entry has pattern 0: 1-bit rows are complemented.
  EXPECT_EQ(rasterPixels(d.file("vdimage.1")), std::string("\x0f\xf0\xf0\x0f", 4));
}

TEST(Fromkv4Malformed, PicturesFailCleanly) {
  std::string colours = "COLORMAP\n";
  for (int i = 0; i < 300; ++i) colours += "< \"c\" 0 0 0 0 255 0>\n";
  colours += "END COLORMAP\n";
  struct Case {
    const char* what;
    std::string object;
  } cases[] = {
      {"no picture", object("g", "*START GRAPHICS VERSION=420\n.LINE AT (0,0)\n*END GRAPHICS\n")},
      {"truncated hexadecimal", "<object \"g\" docType:201 appType:2>\n<start_data binary>\n2A53544152"},
      {"truncated 6-bit", object("g", graphic(".IMG AT (0,0)\n PNTS (0,0)(1,0)(1,1)(0,1)\n WIDTH 40 HEIGHT 9 "
                                               "DEPTH 8\n COMPRESSION RUN ENCODING BIT6\n DATA 0`E"))},
      {"huge picture", object("g", graphic(".IMG AT (0,0)\n PNTS (0,0)(1,0)(1,1)(0,1)\n WIDTH 2000000000 "
                                            "HEIGHT 2000000000 DEPTH 8\n COMPRESSION RAW\n DATA 0000.\n"))},
      {"long run-length row", object("g", graphic(".IMG AT (0,0)\n PNTS (0,0)(1,0)(1,1)(0,1)\n WIDTH 2 HEIGHT 1 "
                                                   "DEPTH 8\n COMPRESSION RUN\n DATA " + std::string(400, 'o') +
                                                   ".\n"))},
      {"truncated LZW", object("g", graphic(".IMG AT (0,0)\n PNTS (0,0)(1,0)(1,1)(0,1)\n WIDTH 8 HEIGHT 8 "
                                             "DEPTH 8\n COMPRESSION LZW ENCODING HEX\n DATA 1F9D90"))},
      {"300 colours", object("g", "*START GRAPHICS VERSION=420\n" + colours + "PICTURE\n.LINE AT (0,0)\n PNTS "
                                  "(0,0)(1,1)\nEND PICTURE\n*END GRAPHICS\n")},
      {"cut coordinate", object("g", graphic(".TXT AT (0,0)\n .STR\n \"a\"\n.STR AT (5,.)\n \"b\"\n"
                                              ".IMG AT (0,0)\n T_PNTS (0,0)\n"))},
      {"unclosed chart", object("g", "*START GRAPHICS VERSION=420\nCHART\nPICTURE\n.LINE AT (0,0)\n PNTS "
                                     "(0,0)(1,1)\nEND PICTURE\n*END GRAPHICS\n")},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    Listing l = convertIn(d, doc(inset("g"), c.object));
    EXPECT_LT(l.status, 128) << c.what << l.err;
    // A failing run makes no stream; one that only notes how the picture's data
    // runs out writes the rest.
    const bool noted = l.err.find("The document is cut short") != std::string::npos ||
                       l.err.find("A picture's data runs on to the end") != std::string::npos;
    EXPECT_EQ(std::filesystem::exists(d.file("out.vif")), l.status == 0 || noted) << c.what << l.err;
  }
}

}  // namespace

namespace {

std::string shell(const ScratchDir& d, const std::string& command) {
  KitRun r = runProgram("/bin/sh", {"-c", command}, d.path);
  EXPECT_EQ(r.status, 0) << command << ": " << r.err;
  return r.out;
}

std::string xyRecord(int code, int32_t x, int32_t y) {
  std::string a;
  for (int32_t v : {x, y})
    for (int i = 0; i < 4; ++i) a += char((uint32_t(v) >> (8 * i)) & 0xFF);
  return vifRecord(code, a);
}

// A frame holding one picture object that names a Sun raster file.
std::string rasterFrame(const std::string& file) {
  return vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) + vifByte(0x5E, 2) + xyRecord(0x56, 0, 0) +
         xyRecord(0x56, 2100, 0) + xyRecord(0x56, 0, 500) + vifString(0x5F, file) + vifByte(0x52, 0) +
         vifByte(0x51, 0) + vifByte(0x50, 0);
}

// 1-bit and 8-bit Sun rasters made by netpbm go through tokv4 as packed images and
// come back from fromkv4 as side files that netpbm decodes to the same pixels.
TEST(Fromkv4Raster, NetpbmRoundTripThroughTokv4) {
  KitChain c({"fromvif", "tokv4"});
  const ScratchDir& d = c.d;
  std::string pbm = "P1\n21 5\n";
  for (int r = 1; r <= 5; ++r) {
    for (int col = 1; col <= 21; ++col) pbm += (r * col + r) % 3 == 0 ? "1 " : "0 ";
    pbm += "\n";
  }
  std::string pgm = "P2\n7 3\n255\n";
  for (int i = 0; i < 21; ++i) pgm += std::to_string(i * 12) + " ";
  // Runs of 12 equal pixels in rows of 16: pnmtorast's run-length data (type 2,
  // its default) has runs that go on into the next row.
  std::string runs = "P2\n16 6\n255\n";
  for (int i = 0; i < 96; ++i) runs += std::to_string(i / 12 * 30) + " ";
  // Enough 6-bit data lines that some of them end with a backslash.
  std::string noise = "P2\n120 90\n255\n";
  for (uint32_t i = 0, x = 7; i < 120 * 90; ++i, x = x * 1103515245u + 12345u) noise += std::to_string(x >> 24) + " ";
  writeFile(d.file("a.pbm"), pbm);
  writeFile(d.file("b.pgm"), pgm + "\n");
  writeFile(d.file("c.pgm"), runs + "\n");
  writeFile(d.file("d.pgm"), noise + "\n");
  shell(d, "pnmtorast a.pbm > one.ras && pnmtorast b.pgm > eight.ras && pnmtorast c.pgm > runs.ras && "
           "pnmtorast -standard d.pgm > noise.ras");
  ASSERT_EQ(readFile(d.file("runs.ras"))[23], 2);  // the run-length type
  std::string head = vifHead(5);
  for (int unit : {0, 2, 3, 4, 6, 7}) head += vifByte(unit, 2);
  head += vifByte(1, 4);
  const std::string para = vifByte(0xD6, 1);
  writeFile(d.file("pics.vif"), head + para + "Pictures:\r" + rasterFrame(d.file("one.ras")) + para +
                                    rasterFrame(d.file("eight.ras")) + para + rasterFrame(d.file("runs.ras")) +
                                    para + rasterFrame(d.file("noise.ras")) + para + "After\r");
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "tokv4", "pics.vif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string kw = readFile(d.file("pics.vif.doc"));
  ASSERT_NE(kw.find(".IMG"), std::string::npos) << kw;
  ASSERT_NE(kw.find("\\\n"), std::string::npos) << "no data line ends with a backslash";
  Listing l = convertIn(d, kw);
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(inOrder(l, {"{GRFILE   = \"vdimage.1\"}", "{GRFILE   = \"vdimage.2\"}", "{GRFILE   = \"vdimage.3\"}",
                          "{GRFILE   = \"vdimage.4\"}", "After"}));
  // The document carries the width made even (tokv4 writes it so): the pictures
  // come back one column wider, that column cut off they are the originals.
  auto plain = [&](const std::string& file, const std::string& cut) {
    return shell(d, "rasttopnm " + file + " | ppmtoppm " + cut + "| pnmtoplainpnm");
  };
  EXPECT_NE(plain("vdimage.1", "").find("\n22 5\n"), std::string::npos);
  EXPECT_EQ(plain("vdimage.1", "| pamcut -left 0 -width 21 "), plain("one.ras", ""));
  EXPECT_EQ(plain("vdimage.2", "| pamcut -left 0 -width 7 "), plain("eight.ras", ""));
  EXPECT_EQ(plain("vdimage.3", ""), plain("runs.ras", ""));
  EXPECT_EQ(plain("vdimage.4", ""), plain("noise.ras", ""));
}

}  // namespace

namespace {

// An EPSI picture made by ghostscript, linked: the side file holds its bytes and
// ghostscript renders it.
TEST(Fromkv4Pictures, GhostscriptEpsiLink) {
  ScratchDir d;
  writeFile(d.file("box.ps"), "%!PS\nnewpath 10 10 moveto 60 10 lineto 60 40 lineto closepath fill\nshowpage\n");
  shell(d, "ps2epsi box.ps box.epsi");
  Listing l = convertIn(d, doc(link(53, "box.epsi", "<picture \"box.epsi\" width:720 height:720>")));
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_TRUE(has(l, "{GRFILE   = \"vdepsi.1\"}"));
  EXPECT_EQ(readFile(d.file("vdepsi.1")), readFile(d.file("box.epsi")));
  shell(d, "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage vdepsi.1");
}

}  // namespace

namespace {

// Pictures placed by their paragraph's frame properties: anchor, position, size,
// crop and wrap.
TEST(Fromkv4Pictures, AnchoredFrames) {
  struct Case {
    const char* props;
    std::vector<std::string> want;
  } cases[] = {
      {"jumpOver yposParaRelative width:720 height:360",
       {"{ANCHTYPE = #2}", "{GRSIZE   = X:720, Y:360}", "{CLIPPING = #0}", "{WRAP     = #3}"}},
      {"xposTypeOutside xpos:100 ypos:200 width:1000 height:360",
       {"{ANCHTYPE = #3}", "{ALIGNTYP = #18}", "{GRPOINT  = X:100, Y:200}", "{GRSIZE   = X:1000, Y:360}",
        "{CLIPPING = #1}", "{WRAP     = #1}", "{WRAP     = #5}", "{WRAP     = #0}", "{GROUPTYP = #1}"}},
      {"xposTypeCenter width:720 height:360", {"{ALIGNTYP = #2}", "{WRAP     = #4}"}},
      {"xposTypeRight width:720 height:360", {"{ALIGNTYP = #1}", "{WRAP     = #6}"}},
      {"width:720 height:360", {"{ALIGNTYP = #0}", "{WRAP     = #7}"}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    writeFile(d.file("a.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n");
    std::string flow = "<S_F docType:53>\n<T \"link \\\"a.eps\\\"\">\n<FV>\n<picture \"a.eps\" width:720 "
                       "height:360>\n<E_F>\n<P \"Normal\" " + std::string(c.props) + ">\n";
    Listing l = convertIn(d, doc(flow));
    ASSERT_EQ(l.status, 0) << l.err;
    std::vector<std::string> want = {"{FRAMETYP = \"a.eps\"}", "{ALIGNTYP = #10}"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    want.push_back("{GRFILE   = \"vdepsi.1\"}");
    EXPECT_TRUE(inOrder(l, want)) << c.props;
  }
  // A graphics document in an anchored frame: 20 more in each direction, and its
  // crop sides always written.
  ScratchDir d;
  std::string flow = "<S_F docType:201 appType:2>\n<T \"local_inset \\\"g\\\"\">\n<FV>\n<picture \"g\" width:2000 "
                     "height:1000>\n<E_F>\n<P \"Normal\" width:2000 height:1000>\n";
  Listing l = convertIn(d, doc(flow, object("g", graphic(".LINE AT (0,0)\n PNTS (0,0)(1,1)\n"))));
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"g\"}", "{ALIGNTYP = #10}", "{GRSIZE   = X:2020, Y:1020}", "{CLIPPING = #1}",
                          "{WRAP     = #7}"}));
  EXPECT_EQ(std::count_if(l.lines.begin(), l.lines.end(), [](const std::string& s) { return s.rfind("{CLIPSIDE", 0) == 0; }),
            4);
}

}  // namespace

namespace {

// An image of a depth other than 1 and 8 writes nothing; its data is passed over
// and the next object is converted.
TEST(Fromkv4Raster, OtherDepthsArePassedOver) {
  ScratchDir d;
  Listing l = convertGraphic(d, ".IMG AT (0,0)\n PNTS (0,0)(1,0)(1,1)(0,1)\n WIDTH 4 HEIGHT 1 DEPTH 4\n COMPRESSION RAW\n"
                                " DATA 0000.\n  LINE 0000.\n.LINE AT (0,0)\n PNTS (0,0)(5,5)\n");
  ASSERT_EQ(l.status, 0) << l.err;
  EXPECT_FALSE(has(l, "{FRAMPROP = #2}"));
  EXPECT_FALSE(std::filesystem::exists(d.file("vdimage.1")));
  EXPECT_TRUE(inOrder(l, {"{GRCLOSED = #0}", "{GRPOINT  = X:5, Y:5}"}));
}

}  // namespace
