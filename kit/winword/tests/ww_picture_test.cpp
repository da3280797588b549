// Pictures in Word 6 documents: PIC records with metafiles written record by
// record here (each record's parameters as the metafile format stores them), read
// by fromww6 into framed graphic objects that tocode lists; the metafiles kept
// beside the target are read back by wmf2svg.
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <gtest/gtest.h>

#include "commandoutput.h"
#include "kit_test_util.h"
#include "prog_util.h"
#include "ww6.h"
#include "wwbuild.h"
#include "wwcompound.h"
#include "wwpicbuild.h"
#include "wwrun.h"

namespace {

using namespace wwpic;
using wwb::Bytes;



// MM_TEXT maps one unit of the metafile to 1000 graphic units (the window is the
// PIC's goal size, one unit a thousandth of an inch before the window scale).
PicOpts text1() { return PicOpts{.mm = 1}; }


TEST(Pictures, ShapesBecomeGraphicObjects) {
  struct Case {
    const char* name;
    std::function<void(Wmf&)> records;
    std::vector<std::string> want;  // in order
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"rectangle drops its right and bottom edges by one",
       [](Wmf& w) { w.rec(0x041B, {220, 110, 20, 10}); },
       {"{GRCLOSED = #1}", pt(10000, 20000), pt(109000, 20000), pt(109000, 219000), pt(10000, 219000),
        pt(10000, 20000), "{GROBJECT = #0}"}, {}},
      {"a closed polygon writes its points",
       [](Wmf& w) { w.rec(0x0324, {3, 0, 0, 5, 0, 0, 0}); },
       {pt(0, 0), pt(5000, 0), pt(0, 0), "{GROBJECT = #0}"}, {pt(5000, 0) + "\n" + pt(0, 0) + "\n" + pt(0, 0)}},
      {"an open polygon is closed",
       [](Wmf& w) { w.rec(0x0324, {2, 0, 0, 5, 5}); },
       {pt(0, 0), pt(5000, 5000), pt(0, 0), "{GROBJECT = #0}"}, {}},
      {"a polyline of one point and a polypolygon of none draw nothing",
       [](Wmf& w) { w.rec(0x0325, {1, 3, 3}).rec(0x0538, {0}); },
       {"{FRAMPROP = #1}\n{GROUPTYP = #0}"}, {"{GROBJECT"}},
      {"a polypolygon of one polygon is that polygon",
       [](Wmf& w) { w.rec(0x0538, {1, 2, 0, 0, 4, 4}); },
       {"{GRCLOSED = #1}", pt(0, 0), pt(4000, 4000), pt(0, 0), "{GROBJECT = #0}"}, {}},
      {"a polypolygon writes each polygon",
       [](Wmf& w) { w.rec(0x0538, {2, 2, 2, 0, 0, 4, 4, 7, 7, 8, 8}); },
       {pt(0, 0), pt(4000, 4000), pt(0, 0), pt(7000, 7000), pt(8000, 8000), pt(7000, 7000)}, {}},
      {"an ellipse by three corners",
       [](Wmf& w) { w.rec(0x0418, {40, 30, 20, 10}); },
       {"{LINEPROP = #2}", "{GRCLOSED = #1}", pt(10000, 20000), pt(30000, 20000), pt(10000, 40000)}, {}},
      {"an arc from the rightmost point to the topmost is 0 to 90 degrees",
       [](Wmf& w) { w.rec(0x0817, {0, 100, 100, 200, 200, 200, 0, 0}); },
       {"{GRCLOSED = #3}", pt(100000, 100000), "{GRSCALE  = X:0, Y:90}"}, {}},
      {"a pie's start far out on the 45 degree ray comes onto the ellipse",
       [](Wmf& w) { w.rec(0x081A, {100, 200, -100, 300, 200, 200, 0, 0}); },
       {"{GROUPTYP = #2}", "{GRSCALE  = X:45, Y:0}", pt(100000, 100000), pt(170000, 30000), "{GRCLOSED = #5}"}, {}},
      {"a chord's ends lie on the ellipse",
       [](Wmf& w) { w.rec(0x0830, {0, 100, 100, 0, 200, 200, 0, 0}); },
       {"{GRSCALE  = X:180, Y:90}", pt(100000, 0), pt(0, 100000), "{GRCLOSED = #6}"}, {}},
      {"a line from inside the clip rectangle at depth 2 ends on its edge",
       [](Wmf& w) {
         w.rec(0x001E, {}).rec(0x001E, {}).rec(0x0416, {50, 50, 0, 0}).rec(0x0214, {10, 10}).rec(0x0213, {10, 100});
       },
       {pt(10000, 10000), pt(50000, 10000)}, {pt(100000, 10000)}},
      {"the same line at depth 1 is not clipped",
       [](Wmf& w) { w.rec(0x001E, {}).rec(0x0416, {50, 50, 0, 0}).rec(0x0214, {10, 10}).rec(0x0213, {10, 100}); },
       {pt(10000, 10000), pt(100000, 10000)}, {}},
      {"palette and region records leave an empty frame",
       [](Wmf& w) { w.rec(0x00F7, {0, 0}).rec(0x0035, {0}).rec(0x06FF, {0, 0, 0}).rec(0x012C, {0}); },
       {"{FRAMETYP = \"W Metafile\"}", "{FRAMETYP = #0}"}, {"{GROBJECT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wmf w;
    c.records(w);
    std::string l = listOf(pic(w.build(), text1()));
    EXPECT_TRUE(inOrder(l, c.want));
    for (const std::string& a : c.absent) EXPECT_EQ(l.find(a), std::string::npos) << a << "\n" << l;
  }
}

TEST(Pictures, ObjectsPensAndBrushes) {
  struct Case {
    const char* name;
    std::function<void(Wmf&)> records;
    std::vector<std::string> want;
  };
  auto pen = [](Wmf& w, int style, int width, uint32_t rgb) {
    w.rec(0x02FA, {style, width, 0, int(rgb & 0xFFFF), int(rgb >> 16)});
  };
  const Case cases[] = {
      {"a deleted number is taken by the next object",
       [&](Wmf& w) {
         pen(w, 0, 1, 0), pen(w, 0, 2, 0), pen(w, 0, 3, 0);
         w.rec(0x01F0, {1});
         pen(w, 0, 10, 0);
         w.rec(0x012D, {1}).rec(0x041B, {2, 2, 0, 0});
       },
       {"{GRTHICK  = 20}"}},
      {"a null pen draws no line",
       [&](Wmf& w) { pen(w, 5, 4, 0), w.rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{LINEPROP = #0}\n{GRTHICK  = 0}\n{COLOR    = LINE_ Rff, Gff, Bff}\n{BORDER   = #0}"}},
      {"a wide pen is 58 thick, a light one of class 13",
       [&](Wmf& w) { pen(w, 1, 30, 0xC8FFFF), w.rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{LINEPROP = #9}\n{GRTHICK  = 58}\n{COLOR    = LINE_ Rff, Gff, Bc8}\n{BORDER   = #13}"}},
      {"a pen of style past the table draws solid, a negative width by its size",
       [&](Wmf& w) { pen(w, 9, -3, 0xC8C8C8), w.rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{LINEPROP = #8}\n{GRTHICK  = 6}\n{COLOR    = LINE_ Rc8, Gc8, Bc8}\n{BORDER   = #17}"}},
      {"a grey solid brush",
       [](Wmf& w) { w.rec(0x02FC, {0, 0x8080, 0x80, 0}).rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{PATTERN  = #16}\n{COLOR    = FILL_ R80, G80, B80}\n{XFPATTRN = #0}"}},
      {"a cross-hatched brush",
       [](Wmf& w) { w.rec(0x02FC, {2, 0xFF, 0, 4}).rec(0x012D, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{PATTERN  = #11}\n{COLOR    = FILL_ Rff, G00, B00}\n{XFPATTRN = #40}"}},
      {"background mode 0 fills with nothing",
       [](Wmf& w) { w.rec(0x0102, {0}).rec(0x041B, {2, 2, 0, 0}); },
       {"{PATTERN  = #0}\n{XFPATTRN = #13}"}},
      {"selecting an unknown number changes nothing",
       [&](Wmf& w) { pen(w, 0, 4, 0), w.rec(0x012D, {0}).rec(0x012D, {7}).rec(0x041B, {2, 2, 0, 0}); },
       {"{GRTHICK  = 8}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wmf w;
    c.records(w);
    EXPECT_TRUE(inOrder(listOf(pic(w.build(), text1())), c.want));
  }
}

TEST(Pictures, WindowCropBorderAndMeasuringPass) {
  // MM_ANISOTROPIC at 100 %, the window the goal size: a point at the window's
  // origin lands on the border offset less the crop, in thousandths of an inch.
  PicOpts o;
  o.cropL = 144;
  o.brc[1] = 1 | 1 << 3 | 5 << 11;  // left: single, width 1, 5 points from the contents
  o.brc[3] = 1 | 1 << 3;
  Wmf w;
  w.rec(0x020B, {0, 0}).rec(0x020C, {720, 1440}).rec(0x0324, {2, 0, 0, 1440, 720});
  std::string l = listOf(pic(w.build(), o));
  // 1000 * 100 / 1440 - 144 * 1000 / 1440, then 1440 and 720 twips further
  EXPECT_TRUE(inOrder(l, {"{OBJ_BORD = #1}", "{OBJ_BORD = #0}", pt(-31, 0), pt(969, 500)}));
  // The frame: (1440 - 144 + 2 * 100) by (720 + 0) twips.
  EXPECT_NE(l.find("{GRSIZE   = X:1038, Y:500}"), std::string::npos) << l;

  // A window origin after the first drawing record is not taken.
  Wmf late;
  late.rec(0x020C, {720, 1440}).rec(0x041B, {10, 10, 0, 0}).rec(0x020B, {-1000, -1000});
  l = listOf(pic(late.build()));
  EXPECT_TRUE(inOrder(l, {pt(0, 0), pt(6, 0), pt(6, 6)}));
  EXPECT_EQ(l.find("{OBJ_BORD"), std::string::npos) << "no borders, no border group";

  // A window origin of negative x and non-negative y measures y upward from the
  // frame's height.
  Wmf up;
  up.rec(0x020B, {0, -100}).rec(0x020C, {720, 1440}).rec(0x0324, {2, -100, 0, 1340, 720});
  EXPECT_TRUE(inOrder(listOf(pic(up.build())), {pt(0, 500), pt(1000, 0)}));

  // A frame at 1439, 0 twips is at 1000, 0 and 1440 by 720 twips is 1000 by 500.
  wwb::Doc d;
  d.para(0, wwb::sprm16(26, 1439));
  d.picture(pic(w.build()));
  d.end();
  l = listing(d.build()).listing;
  EXPECT_TRUE(inOrder(l, {"{FRAMETYP = \"W Metafile\"}", pt(1000, 0), "{GRSIZE   = X:1000, Y:500}"}));
}

TEST(Pictures, PictureKinds) {
  struct Case {
    const char* name;
    Bytes picture;
    std::vector<std::string> want;
    std::vector<std::string> absent;
  };
  auto mode = [](int mm) {
    PicOpts o;
    o.mm = mm;
    return o;
  };
  const PicOpts linked = mode(102), tiff = mode(98), bitmap = mode(99), other = mode(50);
  Wmf w;
  w.rec(0x041B, {2, 2, 0, 0});
  Wmf cut;  // a rectangle with two of its four coordinates
  cut.rec(0x041B, {2, 2});
  const Case cases[] = {
      {"a linked metafile", pic(linkName("c:\\art\\logo.wmf"), linked),
       {"{FRAMETYP = \"LINK\"}", "{LINKPROP = #26}", "{LINKFILE = \"c:\\art\\logo.wmf\"}", "{FRAMPROP = #26}",
        "{GRFILE   = \"c:\\art\\logo.wmf\"}", "{FRAMETYP = #0}", " after"}, {}},
      {"a linked Sun raster", pic(linkName("FACE.RS"), linked), {"{LINKPROP = #2}", "{FRAMPROP = #2}"}, {}},
      {"a linked text file", pic(linkName("notes.txt"), linked), {"before ", " after"}, {"{FRAMETYP = \"LINK\""}},
      {"TIFF", pic("", tiff), {"** TIFF Graphics Not Supported. **", " after"}, {"{FRAMETYP = \"TIFF\""}},
      {"a bitmap", pic("BM", bitmap), {"{{Unable to process this graphic}}", " after"}, {"{FRAMETYP = \""}},
      {"another mapping mode", pic(w.build(), other), {"before ", " after"}, {"{FRAMETYP = \""}},
      {"another metafile version", pic(w.build(0x100)), {"before ", " after"}, {"{FRAMETYP = \""}},
      {"a record past the picture ends the loop, the frame is ended",
       pic(w.build().substr(0, 18) + Bytes("\xff\xff\x00\x00\x1b\x04", 6)),
       {"{FRAMETYP = \"W Metafile\"}", "{FRAMETYP = #0}", " after"}, {"{GROBJECT"}},
      {"a record too short for its fields gives the picture up, where it once drew with zeros",
       pic(cut.build()), {"{FRAMETYP = #0}", "{{Unable to process this graphic}}", " after"}, {"{GRCLOSED"}},
      {"a PIC longer than the document", Bytes("\xff\xff\xff\x00", 4) + pic(w.build()).substr(4),
       {"{{Unable to process this graphic}}", " after"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string l = listOf(c.picture);
    EXPECT_TRUE(inOrder(l, c.want));
    for (const std::string& a : c.absent) EXPECT_EQ(l.find(a), std::string::npos) << a << "\n" << l;
  }
}

}  // namespace

namespace {


TEST(Pictures, MetafilesKeptBesideTheTarget) {
  Wmf w;
  w.rec(0x020B, {0, 0}).rec(0x020C, {720, 1440}).rec(0x02FA, {0, 2, 0, 0xFF, 0}).rec(0x012D, {0});
  w.rec(0x041B, {600, 1200, 100, 200}).rec(0x0418, {700, 1400, 0, 0});
  const Bytes wmf = w.build();
  PicOpts half;
  half.scaleX = half.scaleY = 500;
  wwb::Doc doc;
  doc.para();
  doc.picture(pic(wmf));
  doc.picture(pic(wmf, half));
  doc.end();
  Direct r;
  // A side file of the first number exists already: it stays, the next are taken.
  writeFile(r.d.file("vdimage.1"), "mine");
  ASSERT_EQ(r.run(doc), 0);
  EXPECT_EQ(readFile(r.d.file("vdimage.1")), "mine");
  std::string l = r.listing();
  EXPECT_TRUE(inOrder(l, {"vdimage.2\"}", "{FRAMETYP = #0}", "vdimage.3\"}", "{FRAMETYP = #0}"})) << l;
  for (auto [name, upi] : {std::pair{"vdimage.2", 1440}, {"vdimage.3", 720}}) {
    SCOPED_TRACE(name);
    std::string kept = readFile(r.d.file(name));
    ASSERT_EQ(kept.size(), 22 + wmf.size());
    EXPECT_EQ(kept.substr(0, 4), Bytes("\xd7\xcd\xc6\x9a", 4));
    EXPECT_EQ(uint8_t(kept[14]) | uint8_t(kept[15]) << 8, upi);
    uint16_t sum = 0;
    for (int k = 0; k < 10; k++) sum ^= uint16_t(uint8_t(kept[2 * k]) | uint8_t(kept[2 * k + 1]) << 8);
    EXPECT_EQ(sum, uint16_t(uint8_t(kept[20]) | uint8_t(kept[21]) << 8));
    EXPECT_EQ(kept.substr(22), wmf);
    // wmf2svg reads the kept metafile: the rectangle and the ellipse in red.
    KitRun svg = runProgram("/usr/bin/wmf2svg", {name}, r.d.path);
    EXPECT_EQ(svg.status, 0) << svg.err;
    EXPECT_NE(svg.out.find("<rect"), std::string::npos) << svg.out;
    EXPECT_NE(svg.out.find("<ellipse"), std::string::npos) << svg.out;
  }
  // LibreOffice's ODT of the document holds each picture at the size of our frame.
  ExpectFramesAsLibreOfficeReadsThem(r, l, 2);
}

// LibreOffice Draw writes a metafile of a drawing (lines and polylines as
// outlines, a polygon, a rectangle, an ellipse), with a placeable header; in a
// PIC of its own size each polygon's first point lands where wmf2svg draws it.
TEST(Pictures, LibreOfficeMetafileLandsWhereWmf2svgDrawsIt) {
  ScratchDir dir;
  writeFile(dir.file("shapes.svg"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4in\" height=\"2in\" viewBox=\"0 0 400 200\">\n"
            "<line x1=\"10\" y1=\"10\" x2=\"150\" y2=\"10\" stroke=\"#ff0000\" stroke-width=\"2\"/>\n"
            "<polyline points=\"10,40 60,80 110,40\" fill=\"none\" stroke=\"#0000ff\"/>\n"
            "<polygon points=\"200,20 260,90 140,90\" fill=\"#00ff00\" stroke=\"#000000\"/>\n"
            "<rect x=\"280\" y=\"20\" width=\"100\" height=\"60\" fill=\"#808080\" stroke=\"#000000\"/>\n"
            "<ellipse cx=\"320\" cy=\"150\" rx=\"60\" ry=\"30\" fill=\"#ffff00\" stroke=\"#000000\"/>\n"
            "</svg>\n");
  KitRun lo = runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + dir.file("profile"), "--headless",
                                              "--convert-to", "wmf", "shapes.svg"}, dir.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  const std::string wmf = readFile(dir.file("shapes.wmf"));
  ASSERT_GT(wmf.size(), 40u);
  ASSERT_EQ(wmf.substr(0, 4), Bytes("\xd7\xcd\xc6\x9a", 4));
  auto le16 = [&](size_t at) { return int(uint8_t(wmf[at]) | uint8_t(wmf[at + 1]) << 8); };
  int wide = le16(10) - le16(6), high = le16(12) - le16(8), upi = le16(14);
  ASSERT_GT(upi, 0);
  PicOpts o;
  o.goalW = wide * 1440 / upi;
  o.goalH = high * 1440 / upi;
  std::string l = listOf(pic(wmf, o));
  // Our frame: the PIC's size in thousandths of an inch.
  EXPECT_NE(l.find("{GRSIZE   = X:" + std::to_string(25 * o.goalW / 36) + ", Y:" + std::to_string(25 * o.goalH / 36) + "}"),
            std::string::npos);

  KitRun svg = runProgram("/usr/bin/wmf2svg", {"shapes.wmf"}, dir.path);
  ASSERT_EQ(svg.status, 0) << svg.err;
  // Each object's first point, ours and wmf2svg's (a polygon, or a path of one
  // polygon), in the metafile's order.
  using Points = std::vector<std::pair<double, double>>;
  auto firsts = [](const std::string& text, const std::regex& re) {
    Points out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
      out.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return out;
  };
  Points ours = firsts(l, std::regex(R"re(\{GROBJECT = #1\}(?:\n\{[^G][^\n]*\}|\n\{GR[^P][^\n]*\})*\n\{GRPOINT  = X:(-?\d+), Y:(-?\d+)\})re"));
  Points theirs = firsts(svg.out, std::regex(R"re((?:<polygon points="|<path d="M)(-?[\d.]+),(-?[\d.]+))re"));
  ASSERT_GE(theirs.size(), 10u) << svg.out;
  ASSERT_EQ(ours.size(), theirs.size()) << l;
  // wmf2svg fits the drawing to its picture: one scale and offset per axis take
  // its points to ours, the same scale on both axes.
  auto fit = [&](auto axis) {
    auto [lo, hi] = std::minmax_element(theirs.begin(), theirs.end(), [&](auto a, auto b) { return axis(a) < axis(b); });
    size_t a = size_t(lo - theirs.begin()), b = size_t(hi - theirs.begin());
    double scale = (axis(ours[b]) - axis(ours[a])) / (axis(theirs[b]) - axis(theirs[a]));
    return std::pair{scale, axis(ours[a]) - scale * axis(theirs[a])};
  };
  auto [sx, ox] = fit([](auto p) { return p.first; });
  auto [sy, oy] = fit([](auto p) { return p.second; });
  EXPECT_NEAR(sx, sy, sx / 50);
  for (size_t i = 0; i < ours.size(); i++) {
    EXPECT_NEAR(ours[i].first, sx * theirs[i].first + ox, 4) << i;
    EXPECT_NEAR(ours[i].second, sy * theirs[i].second + oy, 4) << i;
  }
  // The fills LibreOffice gives the shapes reach our objects.
  for (const char* fill : {"FILL_ R00, Gff, B00", "FILL_ R80, G80, B80", "FILL_ Rff, Gff, B00"})
    EXPECT_NE(l.find(fill), std::string::npos) << fill;
}

}  // namespace

namespace {

// Into a Dedir document and back: tokv4 keeps the picture as a graphic that
// fromkv4 reads again into graphic objects.
TEST(Pictures, ThroughTokv4AndBack) {
  Wmf w;
  w.rec(0x020B, {0, 0}).rec(0x020C, {720, 1440}).rec(0x041B, {600, 1200, 100, 200}).rec(0x0324, {3, 0, 0, 700, 0, 700, 700});
  KitChain c({"fromww6", "tokv4", "fromkv4", "tocode"});
  ASSERT_TRUE(wwb::WriteCompound(c.d.file("in.doc"), withPicture(pic(w.build())).build()));
  KitRun kw = runKit("convdriver", {"-p", c.mods, "-im", "fromww6", "-om", "tokv4", "-o", "pic.kw", "in.doc"}, c.d.path);
  ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
  KitRun back = runKit("convdriver", {"-p", c.mods, "-im", "fromkv4", "-om", "tocode", "-o", "back.txt", "pic.kw"}, c.d.path);
  ASSERT_EQ(back.status, 0) << back.out << back.err;
  std::string l = readFile(c.d.file("back.txt"));
  // The rectangle where the metafile has it (200, 100 to 1199, 599 twips), the
  // polygon after it.
  EXPECT_TRUE(inOrder(l, {"before", "{FRAMETYP", "{GRSIZE   = X:1020, Y:520}", pt(138, 69), pt(832, 69), pt(832, 415),
                          pt(138, 415), "{GROBJECT = #1}", pt(0, 0), pt(486, 0), pt(486, 486), "{FRAMETYP = #0}",
                          "after"}));
}

}  // namespace

namespace {

// A CreateFontIndirect record: height, width, escapement, orientation, weight,
// italic and underline, strike-out and character set, precisions, quality and
// pitch and family, then the face name.
void font(Wmf& w, int height, int weight, int italic, int strike, int pitch) {
  w.rec(0x02FB, {height, 0, 0, 0, weight, italic, strike, 0, pitch << 8, 'A' | 'r' << 8, 'i' | 'a' << 8, 'l'});
}

TEST(Pictures, TextBecomesCallouts) {
  struct Case {
    const char* name;
    std::function<void(Wmf&)> records;
    std::vector<std::string> want;
  };
  // The window ten times the goal size: a font 1440 high is 100 after the map,
  // stored as 100 * 100 / 56 = 178, FONTSIZE 890 taken down to 800.
  auto window = [](Wmf& w) { w.rec(0x020B, {0, 0}).rec(0x020C, {7200, 14400}); };
  const Case cases[] = {
      {"a bold struck-out roman font, then a plain one",
       [&](Wmf& w) {
         window(w);
         font(w, -1440, 700, 0, 1, 0x10);
         font(w, -1440, 400, 0, 0, 0x20);
         w.rec(0x012D, {0}).rec(0x0521, {2, 'H' | 'i' << 8, 100, 100});
         w.rec(0x012D, {1}).rec(0x0521, {2, 'y' | 'o' << 8, 100, 100});
       },
       {"{CALLOUT  = #1}", "{FONTSIZE = 800}", "{FONTNAME = \"Times Roman\"}", "{STRIKOUT = #45}", "{FONTATTR = #2}",
        "{CALLOUT  = #2}", "Hi", "{CALLOUT  = #0}", "{FONTNAME = \"Helvetica\"}", "{STRIKOUT = #0}",
        "{FONTATTR = #0}", "yo", "{CALLOUT  = #0}"}},
      {"characters past 7E by their Windows names, control bytes by the DOS names",
       [&](Wmf& w) {
         window(w);
         w.rec(0x0521, {3, 'e' | 0xE9 << 8, 0x14, 100, 100});
       },
       {"{CALLOUT  = #2}", "e", "eacute", "paragraph", "{CALLOUT  = #0}"}},
      {"the text colour, light and dark",
       [&](Wmf& w) {
         window(w);
         w.rec(0x0209, {0xFFFF, 0xFF}).rec(0x0521, {1, 'a', 100, 100});
         w.rec(0x0209, {0x00FF, 0x00}).rec(0x0521, {1, 'b', 100, 100});
       },
       {"Rff, Gff, Bff}\n{BORDER   = #13}", "a", "Rff, G00, B00}\n{BORDER   = #17}", "b"}},
      {"with TA_UPDATECP the second text follows the first by its length",
       [&](Wmf& w) {
         window(w);
         font(w, -1440, 400, 0, 0, 0);
         w.rec(0x012D, {0}).rec(0x012E, {1 | 24}).rec(0x0214, {1000, 100});
         // Texts at x 0: the current position places them.
         auto ten = [&](char c) {
           std::initializer_list<int> t = {10, c | c << 8, c | c << 8, c | c << 8, c | c << 8, c | c << 8, 1000, 0};
           w.rec(0x0521, t);
         };
         ten('a');
         ten('b');
       },
       // 100 and 100 + 10 * 178 logical units: 6 and 130 thousandths of an inch.
       {pt(6, 69), "aaaaaaaaaa", pt(130, 69), "bbbbbbbbbb"}},
      {"ExtTextOut steps over its clipping rectangle",
       [&](Wmf& w) {
         window(w);
         w.rec(0x0A32, {100, 100, 3, 4, 0, 0, 50, 50, 'x' | 'y' << 8, 'z'});
       },
       {"{CALLOUT  = #2}", "xyz", "{CALLOUT  = #0}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wmf w;
    c.records(w);
    EXPECT_TRUE(inOrder(listOf(pic(w.build())), c.want));
  }
}

// A second document in one process converts as in a fresh one: its side files
// are numbered from 1 again, and no pen or text look of the pictures before
// holds.
TEST(Pictures, EachConversionInAProcessStartsAfresh) {
  Wmf w;
  w.rec(0x020B, {0, 0}).rec(0x020C, {7200, 14400});
  font(w, -1440, 700, 1, 1, 0);
  w.rec(0x012D, {0}).rec(0x02FA, {0, 20, 0, 0xFF, 0}).rec(0x012D, {1});
  w.rec(0x0521, {2, 'a' | 'b' << 8, 1000, 0}).rec(0x041B, {600, 1200, 100, 200});
  for (bool word2 : {false, true}) {
    SCOPED_TRACE(word2 ? "Word 2" : "Word 6");
    ScratchDir d;
    const std::string doc = withPicture(pic(w.build()), "after", word2).build();
    auto read = [&] { return ww::ReadWord(word2 ? ww::Gen::Word2 : ww::Gen::Word6); };
    HereRun first = ConvertHere(d, doc, read);
    EXPECT_EQ(first.status, 0);
    EXPECT_NE(first.stream.find("vdimage.1"), std::string::npos);
    EXPECT_EQ(ConvertHere(d, doc, read).stream, first.stream);
  }
}

}  // namespace
