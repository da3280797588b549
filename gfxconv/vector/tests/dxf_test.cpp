// The DXF reader on small hand-written drawings (the frame's and the entities'
// rules, bad input) and on R12 drawings written by ezdxf, whose counts, colours
// and bounding box it must agree with.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "vectortest.h"
#include "cvtcmap.h"
#include "dxf.h"
#include "cvt_text.h"
#include "dxfread.h"

// Points compared and printed by the checks.
static bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }
// Both operators stand at global scope, ahead of the unnamed namespace, because the comparison
// inside std::vector and gtest's printer find them by argument-dependent lookup and not by what is
// visible in the tests.
static std::ostream& operator<<(std::ostream& o, const Point& p) { return o << "(" << p.x << "," << p.y << ")"; }

namespace {

// Groups as "code value" pairs, one a line, become the file's two lines each.
std::string groups(const std::string& pairs) {
  // Each line is cut at its first space only, so "1 Top line" becomes the code "1" and the value
  // "Top line". A line without a space, or with nothing after it, gives an empty value, and empty
  // lines are dropped, so a body may hold them without shifting the pairs.
  std::istringstream in(pairs);
  std::string out, line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t space = line.find(' ');
    out += line.substr(0, space) + "\n" + (space == std::string::npos ? "" : line.substr(space + 1)) + "\n";
  }
  return out;
}
// The whole body goes through groups here, so it must still be in "code value" form; text already
// converted would be split again and gain empty value lines. It must also end in a newline, or the
// ENDSEC group would run into its last value.
std::string section(const std::string& name, const std::string& body) {
  return groups("0 SECTION\n2 " + name + "\n" + body + "0 ENDSEC\n");
}
std::string entities(const std::string& body) { return section("ENTITIES", body); }
// Kept apart from the sections so that a test can leave the end marker off.
std::string eof() { return groups("0 EOF\n"); }
// Returns pairs that are not yet converted, to be joined with others inside a section or a block.
// The extra groups go between the layer and the points, and each must end in a newline. The layer
// is 0 here, so tests that need another layer or none write the LINE out by hand.
std::string line(double x1, double y1, double x2, double y2, const std::string& more = "") {
  std::ostringstream s;
  s << "0 LINE\n8 0\n" << more << "10 " << x1 << "\n20 " << y1 << "\n11 " << x2 << "\n21 " << y2 << "\n";
  return s.str();
}
// The count is what group 70 declares, whatever number of records is passed.
std::string layers(const std::string& records, int count) {
  return section("TABLES", "0 TABLE\n2 LAYER\n70 " + std::to_string(count) + "\n" + records + "0 ENDTAB\n");
}

// The tests build a DXF text, pass it to read, and look at the things it left in the document.
// read starts from a fresh document, so it can be called many times in one test, and count, member
// and points then speak of the last drawing only.
class Dxf : public VectorTest {
 protected:
  int read(const std::string& text) {
    freshDocument();
    path = dir + "/in.dxf";
    // Binary mode keeps the carriage returns of a case as written. The stream is a temporary, so
    // the file is flushed and closed at the end of this statement, before the reader opens it.
    std::ofstream(path, std::ios::binary) << text;
    st->fileName = path.data();
    return dxfRead(&ge, st);
  }
  // The points of the i-th thing less the drawing origin.
  std::vector<Point> points(int i) {
    // Only the first path is looked at. Taking the page origin off leaves coordinates that start
    // at 0,0 in the top left corner with y growing downwards, so a DXF point at the bottom of the
    // drawing has the largest y.
    std::vector<Point> out;
    const thing* t = member(i);
    for (int k = 0; k < t->paths[0].npts; k++)
      out.push_back({t->paths[0].pts[k].x - ge.pageOriginX, t->paths[0].pts[k].y - ge.pageOriginY});
    return out;
  }
  // st->fileName points into this string's buffer after read, so it is a member that outlives the
  // call and must not be changed while the document still uses the name.
  std::string path;
};

// Status and number of things are checked together because a failing read may still leave
// something: without EOF the status is kDxfEndOfFile, yet the line already read stays.
TEST_F(Dxf, GroupScanner) {
  struct Case {
    const char* what;
    std::string text;
    int status;
    int things;
  };
  // The same value is used twice: in extended data, which is skipped, its length does no harm,
  // while as the string of a TEXT it is refused with kDxfTooLong.
  const std::string longValue(120, 'x');
  // The first two texts are written raw, since groups ends every line with a plain newline. The
  // second one mixes a lone carriage return with the two-character ending, and both must count as
  // one line end.
  const Case cases[] = {
      {"two lines", "0\nEOF\n", 0, 0},
      {"carriage returns", "0\r\nSECTION\r2\r\nENTITIES\r\n0\rLINE\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n", 0, 1},
      {"leading spaces before a code", entities("0 LINE\n  10 1\n 20 2\n11 3\n21 4\n") + eof(), 0, 1},
      {"comments and extended data skipped", entities("999 a comment\n" + line(0, 0, 1, 1, "1001 APP\n1000 " + longValue + "\n")) + eof(), 0, 1},
      {"a kept value of 120 characters", entities("0 TEXT\n1 " + longValue + "\n") + eof(), kDxfTooLong, 0},
      {"an unknown section", section("OBJECTS", "0 DICTIONARY\n") + eof(), 0, 0},
      {"a top-level group other than a section", groups("0 LINE\n") + eof(), kDxfSyntax, 0},
      {"no EOF", entities(line(0, 0, 1, 1)), kDxfEndOfFile, 1},
      {"a section without its end", groups("0 SECTION\n2 HEADER\n9 $ACADVER\n1 AC1009\n"), kDxfEndOfFile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), c.status);
    EXPECT_EQ(count(), c.things);
  }
}

TEST_F(Dxf, HeaderAndTables) {
  struct Case {
    const char* what;
    std::string text;
    int status;
  };
  // One layer record, complete with flags and colour, for the case of a table that reads without
  // error.
  const std::string layer = "0 LAYER\n2 L1\n70 0\n62 3\n";
  // Left open, without ENDTAB, so that the case below can add a third record to a table that
  // declares two.
  const std::string ltype2 = "0 TABLE\n2 LTYPE\n70 2\n0 LTYPE\n2 A\n70 0\n0 LTYPE\n2 B\n70 0\n";
  // The third coordinate of a header point may be missing, as in $EXTMAX, but a foreign group
  // between 10 and 20 is a syntax error. The declared count is binding for line types, where 3
  // records in a table of 2 fail, but a STYLE table of 0 that holds one reads with status 0.
  const Case cases[] = {
      {"a point of 10, 20 and 30", section("HEADER", "9 $EXTMIN\n10 0\n20 0\n30 0\n9 $EXTMAX\n10 1\n20 1\n") + eof(), 0},
      {"a point with a 40", section("HEADER", "9 $EXTMIN\n10 0\n40 0\n20 0\n") + eof(), kDxfSyntax},
      {"a string variable given a number", section("HEADER", "9 $ACADVER\n70 1\n") + eof(), kDxfSyntax},
      {"an unknown variable skipped", section("HEADER", "9 $DWGCODEPAGE\n3 ANSI_1252\n9 $ANGDIR;\n70 1\n") + eof(), 0},
      {"a layer table", layers(layer, 1) + eof(), 0},
      {"a layer table without its count", section("TABLES", "0 TABLE\n2 LAYER\n0 LAYER\n2 L\n0 ENDTAB\n") + eof(), kDxfSyntax},
      {"a line type table of 2 holding 3", section("TABLES", ltype2 + "0 LTYPE\n2 C\n70 0\n0 ENDTAB\n") + eof(), kDxfSyntax},
      {"a line type without flags", section("TABLES", "0 TABLE\n2 LTYPE\n70 1\n0 LTYPE\n2 A\n3 x\n0 ENDTAB\n") + eof(), kDxfSyntax},
      {"a table not starting with TABLE", section("TABLES", "0 LAYER\n") + eof(), kDxfSyntax},
      {"a text style table of 0 holding 1", section("TABLES", "0 TABLE\n2 STYLE\n70 0\n0 STYLE\n2 S\n70 0\n0 ENDTAB\n") + eof(), 0},
      {"other tables skipped", section("TABLES", "0 TABLE\n2 VPORT\n70 1\n0 VPORT\n2 *A\n0 ENDTAB\n") + eof(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.text), c.status);
  }
}

// Line styles by line type name, and colours by layer, number and insert.
TEST_F(Dxf, LineStylesAndColours) {
  // Layer 0 is blue (5) with the HIDDEN type, so a line on it that names neither gets style 2 and
  // colour 5. Layer OFF has the negative colour by which DXF marks a layer switched off; its line
  // is still made, but in colour 1 and not 4.
  const std::string tables = section("TABLES",
      "0 TABLE\n2 LTYPE\n70 2\n0 LTYPE\n5 1A\n2 HIDDEN\n70 0\n0 LTYPE\n2 FANCY\n70 0\n0 ENDTAB\n"
      "0 TABLE\n2 LAYER\n70 2\n0 LAYER\n5 1B\n2 0\n70 0\n62 5\n6 HIDDEN\n0 LAYER\n2 OFF\n70 0\n62 -4\n6 NONE\n0 ENDTAB\n");
  // Colour 0 means "by block", so this line takes the 62 3 of the INSERT that places it. Its line
  // type still comes from layer 0, hence style 2 and colour 3 for the sixth thing.
  const std::string blocks = section("BLOCKS", "0 BLOCK\n2 B\n10 0\n20 0\n" + line(0, 0, 1, 1, "62 0\n") + "0 ENDBLK\n");
  ASSERT_EQ(read(tables + blocks +
                 entities(line(0, 0, 1, 1) + line(0, 0, 1, 1, "6 FANCY\n62 11\n") +
                          "0 LINE\n8 OFF\n11 1\n21 1\n" + "0 LINE\n8 NOWHERE\n11 1\n21 1\n" + line(0, 0, 1, 1, "62 256\n") +
                          "0 INSERT\n2 B\n62 3\n10 0\n20 0\n" + line(0, 0, 1, 1, "62 0\n")) +
                 eof()),
            0);
  // The order of the things is that of the entities, with the block's line in the place of its
  // INSERT, and the table below is matched to them by index.
  ASSERT_EQ(count(), 7);
  struct Expect {
    const char* what;
    int style, colour;
  };
  const Expect expect[] = {
      {"by layer: HIDDEN and blue", 2, 5},     {"own type outside the table, own colour", 0, 11},
      {"a layer switched off", 0, 1},         {"a layer not in the table: black, not red or transparent 0", 0, 7},
      {"colour 256 (by layer) as a number", 2, 5}, {"by block: the insert's colour", 2, 3},
      {"by block outside a block: black", 2, 7},
  };
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(expect[i].what);
    EXPECT_EQ(member(i)->attr.w[TA_STYLE], expect[i].style);
    EXPECT_EQ(member(i)->attr.w[TA_LINE_FG], expect[i].colour);
  }
  int r, g, b;
  // The three parts are packed into one number to be compared in a single check. Half of 255 is
  // 127.5, which is expected cut down to 127.
  ExtractRGBCmapEntry(&ge, st, 0, 11, &r, &g, &b);
  EXPECT_EQ(r * 65536 + g * 256 + b, 255 * 65536 + 127 * 256 + 127) << "colour 11 is (1, 0.5, 0.5)";
}

// Without any layer table an entity that takes its layer's colour is black.
TEST_F(Dxf, NoLayerTableGivesBlack) {
  // The four ways to ask for the layer's colour: no layer at all, a layer that no table defines,
  // an explicit 256, and both together. The LINE is written out below because the helper would add
  // a layer 0.
  const char* const mores[] = {"", "8 FOO\n", "62 256\n", "8 FOO\n62 256\n"};
  for (const char* more : mores) {
    SCOPED_TRACE(more);
    ASSERT_EQ(read(entities("0 LINE\n" + std::string(more) + "10 0\n20 0\n11 100\n21 50\n") + eof()), 0);
    ASSERT_EQ(count(), 1);
    int r, g, b;
    ExtractRGBCmapEntry(&ge, st, 0, member(0)->attr.w[TA_LINE_FG], &r, &g, &b);
    // The colour value alone would not tell entry 7 from another entry that also gives 0, so the
    // index is checked as well.
    EXPECT_EQ(r * 65536 + g * 256 + b, 0);
    EXPECT_EQ(member(0)->attr.w[TA_LINE_FG], 7) << "black, and not the transparent entry 0";
  }
}

// The scale is the smaller of 7500 / width and 9000 / height. For 100 by 50 that is min(75, 180) =
// 75, and the start point at the bottom lands on y = 50 x 75 = 3750. For 100 by 200 it is min(75,
// 45) = 45, so the height fills 9000 and the width only 4500.
TEST_F(Dxf, ScaleIntoDrawingUnits) {
  ASSERT_EQ(read(entities(line(0, 0, 100, 50)) + eof()), 0);
  EXPECT_EQ(points(0), (std::vector<Point>{{0, 3750}, {7500, 0}})) << "s = 75";
  ASSERT_EQ(read(entities(line(0, 0, 100, 200)) + eof()), 0);
  EXPECT_EQ(points(0), (std::vector<Point>{{0, 9000}, {4500, 0}})) << "s = 45";
  // Zero extents: a vertical line, and a single point, scale as if the side were one unit.
  ASSERT_EQ(read(entities(line(5, 0, 5, 10)) + eof()), 0);
  // The width of 0 counts as 1, so the scale is min(7500, 9000 / 10) = 900 and the height of 10
  // fills 9000.
  EXPECT_EQ(points(0), (std::vector<Point>{{0, 9000}, {0, 0}}));
  ASSERT_EQ(read(entities(line(5, 5, 5, 5)) + eof()), 0);
  EXPECT_EQ(points(0), (std::vector<Point>{{0, 0}, {0, 0}}));
}

// The extents hold what is drawn: a circle's whole disc, and a text's box (its
// ascent above the insertion point, its length from the justified side, turned),
// where they held the circle's centre and the insertion point, so that a circle or
// a text at the drawing's edge was cut.
TEST_F(Dxf, ExtentsHoldCirclesAndTextBoxes) {
  ASSERT_EQ(read(entities(line(0, 0, 100, 0) + "0 CIRCLE\n10 0\n20 0\n40 50\n") + eof()), 0);
  EXPECT_EQ(points(0), (std::vector<Point>{{2500, 2500}, {7500, 2500}})) << "x -50 to 100, y -50 to 50: s = 50";
  // The text's point stands an em inside the picture on the side its ascent takes
  // (up, or left when turned a quarter), where it stood on the edge.
  struct Case {
    const char* what;
    std::string text;
    bool turned;
  };
  const Case cases[] = {
      {"left", "0 TEXT\n1 Top line\n10 0\n20 50\n40 5\n", false},
      {"right", "0 TEXT\n1 Top line\n10 0\n20 50\n11 100\n21 50\n40 5\n72 2\n", false},
      {"centred", "0 TEXT\n1 Top line\n10 0\n20 50\n11 50\n21 50\n40 5\n72 1\n", false},
      {"turned", "0 TEXT\n1 Top line\n10 0\n20 10\n40 5\n50 90\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The line comes first, so it is thing 0 and the text is thing 1. It also fixes the frame of
    // 100 by 50 that the text's box may widen.
    ASSERT_EQ(read(entities(line(0, 0, 100, 50) + c.text) + eof()), 0);
    const thing* t = member(1);
    ASSERT_EQ(t->kind, TEXTBOX);
    // The size is held in ten-thousandths of a point, and a drawing unit is a thousandth of an
    // inch. A size of 150000 is 15 points, or 15 x 1000 / 72 = 208 units.
    const double em = static_cast<const TextboxData*>(t->data)->children[0]->attr.w[TA_SIZE] / 10000.0 * 1000 / 72;
    EXPECT_GE(c.turned ? t->extent.left - ge.pageOriginX : t->extent.top - ge.pageOriginY, em * 0.9);
    // A box reckoned too long would push the right side of the extents past x = 100 and shrink the
    // scale, and the line's end would then fall well short of 7500.
    EXPECT_GE(points(0)[1].x, 7000) << "the box's length is not overrated past the line's end";
  }
}

TEST_F(Dxf, Arcs) {
  struct Case {
    double start, end;
    int first, last;
  };
  // DXF measures counter-clockwise from the right in degrees, while the expected values are tenths
  // of a degree clockwise from the top, so start and end change places: first is 90 - end and last
  // is 90 - start. For 270 to 360 that gives -270 and -180, which a full turn brings to 90 and
  // 180, or 900 and 1800. Angles outside 0 to 360 are brought in first: -90 to 450 is the right
  // half, 0 to 1800.
  const Case cases[] = {{0, 90, 0, 900}, {270, 0, 900, 1800}, {90, 0, 900, 3600}, {-90, 450, 0, 1800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
    ASSERT_EQ(read(entities(line(0, 0, 10, 10) + "0 ARC\n10 5\n20 5\n40 2\n50 " + std::to_string(c.start) + "\n51 " +
                            std::to_string(c.end) + "\n") +
                   eof()),
              0);
    ASSERT_EQ(count(), 2);
    const auto* e = static_cast<const EllData*>(member(1)->data);
    EXPECT_EQ(e->startAngle, c.first);
    EXPECT_EQ(e->endAngle, c.last);
  }
}

TEST_F(Dxf, PolylinesSolidsAndFaces) {
  // The polyline is closed by its flag 70 1. The vertex with 70 16 lies at y = 80, above the
  // others, so if it counted for the extents the first point would come out at y = 80 x 75 = 6000
  // and not at 3750.
  const std::string pline =
      "0 POLYLINE\n66 1\n70 1\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 100\n20 0\n0 VERTEX\n70 16\n10 50\n20 80\n"
      "0 VERTEX\n10 100\n20 50\n0 SEQEND\n";
  ASSERT_EQ(read(entities(pline + "0 SOLID\n10 0\n20 0\n11 100\n21 0\n12 0\n22 50\n13 100\n23 50\n" +
                          "0 3DFACE\n10 0\n20 0\n11 100\n21 0\n12 100\n22 50\n13 100\n23 50\n") +
                 eof()),
            0);
  ASSERT_EQ(count(), 3);
  EXPECT_EQ(points(0), (std::vector<Point>{{0, 3750}, {7500, 3750}, {7500, 0}, {0, 3750}}))
      << "closed, the spline frame point left out";
  EXPECT_EQ(member(0)->attr.w[TA_THICKNESS], 1);
  // A SOLID lists its corners in zigzag order, so joining them as given would draw a bow tie. The
  // 3DFACE after it goes round its outline already, and its equal third and fourth corners make a
  // triangle.
  EXPECT_EQ(points(1), (std::vector<Point>{{0, 3750}, {7500, 3750}, {7500, 0}, {0, 0}, {0, 3750}}))
      << "corners 3 and 4 exchanged";
  EXPECT_EQ(member(1)->attr.w[TA_FILL_PAT], 1000);
  EXPECT_EQ(points(2), (std::vector<Point>{{0, 3750}, {7500, 3750}, {7500, 0}, {0, 3750}})) << "three corners";
  // The next entity comes where the first VERTEX should be, and this is an error rather than an
  // empty polyline.
  EXPECT_EQ(read(entities("0 POLYLINE\n70 0\n0 LINE\n") + eof()), kDxfSyntax) << "a polyline without vertices";
}

TEST_F(Dxf, BlocksAndInserts) {
  // A circle inserted with scales 2 and 1 is an ellipse twice as wide as high.
  const std::string circle = section("BLOCKS", "0 BLOCK\n2 C\n10 0\n20 0\n0 CIRCLE\n10 0\n20 0\n40 1\n0 ENDBLK\n");
  ASSERT_EQ(read(circle + entities(line(0, 0, 20, 20) + "0 INSERT\n2 C\n10 10\n20 10\n41 2\n42 1\n") + eof()), 0);
  ASSERT_EQ(count(), 2);
  const Extent& e = member(1)->extent;
  // At s = 7500 / 20 = 375 the radii are 750 and 375, so the ratio of the box is exact and needs
  // no tolerance.
  EXPECT_EQ(e.right - e.left, 2 * (e.bottom - e.top));
  // B in A at (1, 0); A at (10, 0) turned 90 degrees: B's point lands on (10, 1).
  const std::string nested = section("BLOCKS",
      "0 BLOCK\n2 B\n10 0\n20 0\n" + line(0, 0, 0, 0) + "0 ENDBLK\n" +
      "0 BLOCK\n2 A\n10 0\n20 0\n0 INSERT\n2 B\n10 1\n20 0\n0 ENDBLK\n");
  ASSERT_EQ(read(nested + entities(line(0, 0, 20, 20) + "0 INSERT\n2 A\n10 10\n20 0\n50 90\n") + eof()), 0);
  ASSERT_EQ(count(), 2);
  // The point goes through both inserts, innermost first: (1, 0) in A, turned to (0, 1), then
  // moved by (10, 0). With y downwards from 20 it lands on (20 - 1) x 375 = 7125.
  EXPECT_EQ(points(1)[0], (Point{3750, 7125})) << "(10, 1) at s = 375";
  // An insert of a block not defined, and a dimension, draw nothing.
  ASSERT_EQ(read(nested + entities(line(0, 0, 20, 20) + "0 INSERT\n2 NONE\n0 DIMENSION\n2 A\n") + eof()), 0);
  // An unknown block name is no error, and the status stays 0. The second thing is the line of B,
  // reached through block A that the DIMENSION names.
  EXPECT_EQ(count(), 2) << "the dimension draws its block";
}

TEST_F(Dxf, InsertsThatNeverEnd) {
  // A block inserting itself, and two inserting each other, end at the nesting limit.
  const std::string self = section("BLOCKS", "0 BLOCK\n2 S\n" + line(0, 0, 1, 1) + "0 INSERT\n2 S\n0 ENDBLK\n");
  ASSERT_EQ(read(self + entities("0 INSERT\n2 S\n") + eof()), 0);
  // Each level draws its one line before it inserts itself again, so the number of lines is the
  // number of levels. Reaching the limit is not an error; the deeper inserts are left out.
  EXPECT_EQ(count(), kDxfMaxNesting);
  // P names Q before Q is defined, so block names must be looked up when an insert is drawn and
  // not while the blocks are read. Only Q holds a line, so every second level draws one.
  const std::string pair = section("BLOCKS", "0 BLOCK\n2 P\n0 INSERT\n2 Q\n0 ENDBLK\n0 BLOCK\n2 Q\n" + line(0, 0, 1, 1) +
                                                 "0 INSERT\n2 P\n0 ENDBLK\n");
  ASSERT_EQ(read(pair + entities("0 INSERT\n2 P\n") + eof()), 0);
  EXPECT_EQ(count(), kDxfMaxNesting / 2);
  // Each of 30 blocks inserting the next twice would make 2^30 lines: refused as beyond memory.
  std::string chain;
  // No block here comes back to itself; the number of inserts doubles with each block, 2 from B0,
  // 4 from B1 and so on, until B30 holds the only line.
  for (int i = 0; i < 30; i++)
    chain += "0 BLOCK\n2 B" + std::to_string(i) + "\n0 INSERT\n2 B" + std::to_string(i + 1) + "\n0 INSERT\n2 B" +
             std::to_string(i + 1) + "\n0 ENDBLK\n";
  chain += "0 BLOCK\n2 B30\n" + line(0, 0, 1, 1) + "0 ENDBLK\n";
  EXPECT_EQ(read(section("BLOCKS", chain) + entities("0 INSERT\n2 B0\n") + eof()), kDxfNoMemory);
}

TEST_F(Dxf, AFileEndingInTheEntitiesKeepsWhatWasDrawn) {
  // The first ENTITIES section is complete and the second breaks off. The error is reported, but
  // the line of the first section stays in the document.
  EXPECT_EQ(read(entities(line(0, 0, 1, 1)) + groups("0 SECTION\n2 ENTITIES\n") + line(0, 0, 1, 1).substr(0, 9)),
            kDxfEndOfFile);
  EXPECT_EQ(count(), 1);
}

TEST(DxfText, ControlSequences) {
  // Results are single-byte characters. Three digits are a character code, cut to 8 bits: 321 -
  // 256 = 65 is "A". With only two digits, as in %%32, the first is dropped like any unknown
  // letter and "2" remains. The literals are split because a hex escape would take a following
  // digit as its own.
  const std::pair<std::string, std::string> cases[] = {
      {"50%%d", "50\xB0"}, {"%%065", "A"},       {"%%%", "%"},       {"%%c1%%p2", "\xD8" "1\xB1" "2"},
      {"%%uU%%o", "U"},    {"%%x5", "5"},        {"%%32", "2"},       {"5%", "5%"},
      {"%%321", "A"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(dxf::decodeText(in), out) << in;
}

}  // namespace

namespace {

// The drawing ezdxf writes (tests/data/ezdxfdrawing.py) read by us, by ezdxf and by
// LibreOffice Draw: the same primitives in the same colours, the extents of
// ezdxf's bounding box at the reader's scale, the same text.
TEST_F(Dxf, EzdxfDrawingAgreesWithEzdxfAndLibreOffice) {
  const std::string file = dir + "/drawing.dxf";
  // The script writes the drawing to the path it is given and prints one line for each primitive,
  // its kind and colour, and a "bbox" line with the two corners.
  std::istringstream expected(CommandOutput("/usr/bin/python3 " + std::string(KV_TEST_DATA) + "/ezdxfdrawing.py " + file));
  std::vector<std::string> theirs;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (std::string l; std::getline(expected, l);) {
    if (l.rfind("bbox ", 0) == 0) std::istringstream(l.substr(5)) >> x0 >> y0 >> x1 >> y1;
    else theirs.push_back(l);
  }
  // Stops the test when the script failed or printed next to nothing, since the comparisons after
  // it would then say little.
  ASSERT_GT(theirs.size(), 10u);
  // read would put a text of its own into the file, so its steps are repeated here on the file the
  // script wrote.
  st->fileName = nullptr;
  freshDocument();
  path = file;
  st->fileName = path.data();
  ASSERT_EQ(dxfRead(&ge, st), 0);

  static const std::map<int, const char*> kKinds = {{LINE, "LINE"}, {ELLIPSE, "ELLIPSE"}, {POLYLINE, "POLYLINE"},
                                                    {TEXTBOX, "TEXTBOX"}};
  std::vector<std::string> ours, strokes;
  std::string text;
  for (int i = 0; i < count(); i++) {
    const thing* t = member(i);
    const int colour = t->kind == TEXTBOX ? t->attr.w[TA_FILL_FG] : t->attr.w[TA_LINE_FG];
    // A kind that is not in the map becomes "?", so it shows up as a difference in the comparison
    // below, where at() alone would throw.
    ours.push_back(std::string(kKinds.count(t->kind) ? kKinds.at(t->kind) : "?") + " " + std::to_string(colour));
    int r, g, b;
    ExtractRGBCmapEntry(&ge, st, 0, colour, &r, &g, &b);
    const std::string rgb = "rgb(" + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b) + ")";
    // Only the outlines are collected as strokes, because the SVG is searched for stroked shapes;
    // a text is compared by its characters instead.
    if (t->kind != TEXTBOX) {
      strokes.push_back(rgb);
      continue;
    }
    const auto* box = static_cast<const TextboxData*>(t->data);
    for (int k = 0; k < box->childCount; k++) {
      const auto* d = static_cast<const TextData*>(box->children[k]->data);
      for (int c = 0; c < d->length; c++) {
        const uint16_t ch = d->chars[c];
        // Writes the 16-bit characters as UTF-8, which two bytes can do up to 0x7FF. The degree
        // sign 0xB0 gives 0xC0 | 2 = 0xC2 and 0x80 | 0x30 = 0xB0.
        if (ch < 0x80) text += char(ch);
        else text += {char(0xC0 | ch >> 6), char(0x80 | (ch & 0x3F))};
      }
    }
  }
  // The two sides need not list the primitives in the same order. Sorted lists still compare the
  // number of equal entries, so a primitive lost or drawn twice is noticed.
  std::sort(ours.begin(), ours.end());
  std::sort(theirs.begin(), theirs.end());
  EXPECT_EQ(ours, theirs);

  const double s = std::min(7500 / (x1 - x0), 9000 / (y1 - y0));
  // Brings the extent of the whole list up to date before it is read. The sides may differ by 1
  // because drawing coordinates are whole numbers.
  calcExtents(&ge, ge.paintList);
  const Extent& e = ge.paintList->extent;
  EXPECT_NEAR(e.right - e.left, (x1 - x0) * s, 1);
  EXPECT_NEAR(e.bottom - e.top, (y1 - y0) * s, 1);
  EXPECT_EQ(e.left, ge.pageOriginX);
  EXPECT_EQ(e.top, ge.pageOriginY);

  // LibreOffice Draw, in a profile of its own, writes what it made of the file as SVG.
  const std::string svg = dir + "/drawing.svg";
  // The exit status is not looked at: a missing program, a timeout or a failed conversion all show
  // as an empty SVG at the check below.
  std::system(("cd " + dir + " && timeout 180 soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --convert-to svg --outdir " + dir + " " + file + " >/dev/null 2>&1")
                  .c_str());
  const std::string out = CommandOutput("cat " + svg);
  ASSERT_FALSE(out.empty()) << "LibreOffice wrote no SVG";
  // What comes before the first Graphic element is left out of the search, so shapes in the head
  // of the SVG are not counted as drawn.
  const size_t graphic = out.find("class=\"Graphic\"");
  ASSERT_NE(graphic, std::string::npos);
  std::vector<std::string> drawn;
  // The raw string needs its own delimiter because the pattern contains a bracket followed by a
  // quote, which would end a plain one. The second group is the colour, and [^>]* keeps the match
  // inside one tag.
  const std::regex shape(R"re(<(path|line|ellipse)[^>]*stroke="(rgb\([0-9,]+\))")re");
  for (std::sregex_iterator i(out.begin() + std::ptrdiff_t(graphic), out.end(), shape), end; i != end; ++i)
    drawn.push_back((*i)[2]);
  std::sort(drawn.begin(), drawn.end());
  std::sort(strokes.begin(), strokes.end());
  EXPECT_EQ(strokes, drawn);
  // All characters of our text boxes are run together in one string, so this holds only as long as
  // the SVG has them in a single tspan.
  EXPECT_NE(out.find(">" + text + "</tspan>"), std::string::npos) << text;
}

}  // namespace

namespace {

// The program converts a drawing to the native document, and says so when it
// cannot (25610 leaves it as its status less 25600).
TEST_F(Dxf, ProgramConvertsToTheNativeDocument) {
  // The command changes into the test's directory first, so the files can be given by bare names,
  // and the error message is expected to quote just that name.
  const std::string run = "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " +
                          KV_GFXCONV_SUITE + " -i dxf -o kg ";
  std::ofstream(dir + "/part.dxf") << entities(line(0, 0, 100, 50) + "0 CIRCLE\n62 1\n10 50\n20 25\n40 10\n") + eof();
  EXPECT_EQ(std::system((run + "part.dxf part.kg").c_str()), 0);
  const std::string kg = CommandOutput("cat " + dir + "/part.kg");
  EXPECT_NE(kg.find(".LINE AT (0,0)\n LINEFILL <7 2 5 1000 0 0 0>\n PNTS (0,3750)(7500,0)"), std::string::npos)
      << "on a layer no table holds: black, colour 7\n" << kg;
  // The circle's box starts at x = (50 - 10) x 75 = 3000 and y = (50 - 35) x 75 = 1125.
  EXPECT_NE(kg.find(".ELL AT (3000,1125)"), std::string::npos) << kg;
  std::ofstream(dir + "/bad.dxf") << groups("0 LINE\n") + eof();
  const int s = std::system((run + "bad.dxf bad.kg >/dev/null 2>err.txt").c_str());
  // A process hands back only the low 8 bits of its exit status, and 25600 is 100 x 256, so just
  // the remainder arrives.
  EXPECT_EQ(WEXITSTATUS(s), kDxfSyntax % 256);
  EXPECT_EQ(CommandOutput("cat " + dir + "/err.txt"), "Error reading DXF file bad.dxf\n");
}

}  // namespace

namespace {

// Texts in Times at the scaled height, justified by their alignment point, and the
// attributes of an insert in its colour.
TEST_F(Dxf, TextsAndAttributes) {
  const std::string blocks = section("BLOCKS", "0 BLOCK\n2 B\n10 0\n20 0\n" + line(0, 0, 1, 1) + "0 ENDBLK\n");
  const std::string texts = "0 TEXT\n62 2\n1 50%%d\n10 10\n20 10\n40 2\n50 30\n" +
                            std::string("0 TEXT\n1 right\n10 10\n20 20\n11 90\n21 20\n40 2\n72 2\n") +
                            "0 TEXT\n1 \n10 10\n20 20\n" +
                            "0 INSERT\n66 1\n2 B\n62 4\n10 50\n20 25\n0 ATTRIB\n1 ID%%065\n10 60\n20 30\n40 1\n0 SEQEND\n";
  // The text with an empty string must not take a place in the list, as the indices below depend
  // on it: 1 and 2 are the texts, 3 is the block's line and 4 the attribute.
  ASSERT_EQ(read(blocks + entities(line(0, 0, 100, 50) + texts) + eof()), 0);
  ASSERT_EQ(count(), 5) << "the frame, two texts, the block's line and the attribute; an empty text makes nothing";
  const thing* degrees = member(1);
  ASSERT_EQ(degrees->kind, TEXTBOX);
  const auto* d = static_cast<const TextData*>(static_cast<const TextboxData*>(degrees->data)->children[0]->data);
  // Compared by its stored length, so nothing is assumed about a terminator after the last
  // character.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(d->chars), size_t(d->length)), u"50\u00B0");
  EXPECT_EQ(degrees->attr.w[TA_FILL_FG], 2);
  EXPECT_EQ(degrees->attr.w[TA_ANGLE], 300000) << "30 degrees";
  EXPECT_EQ(static_cast<const TextboxData*>(degrees->data)->children[0]->attr.w[TA_ANGLE], 300000)
      << "its text turns with it";
  EXPECT_EQ(degrees->attr.w[TA_FONT], GetFontIndex(&ge, "Times"));
  EXPECT_EQ(static_cast<const TextboxData*>(degrees->data)->children[0]->attr.w[TA_SIZE], 150000)
      << "2 units at s = 75: trunc(2 x 1.4 x 75 x 72 / 1000) = 15 points";
  const thing* right = member(2);
  EXPECT_EQ(right->attr.w[TA_HOR_JUST], 2);
  // Ending at 90 x 75 = 6750, five characters of 15 points start well beyond 3000, while a text
  // placed at x 10 would start at 750.
  EXPECT_GT(right->extent.left - ge.pageOriginX, 3000) << "placed by its alignment point x 90, not 10";
  const thing* attrib = member(4);
  ASSERT_EQ(attrib->kind, TEXTBOX);
  // The ATTRIB has no colour group of its own, so the 4 can only come from its INSERT.
  EXPECT_EQ(attrib->attr.w[TA_FILL_FG], 4) << "the insert's colour";
  EXPECT_EQ(attrib->attr.w[TA_ANGLE], 0);
}

// Info mode dumps the tables and entities once and makes nothing.
TEST_F(Dxf, InfoModeDumps) {
  std::ofstream(dir + "/part.dxf") << layers("0 LAYER\n2 L1\n70 0\n62 3\n", 1) +
                                          section("BLOCKS", "0 BLOCK\n2 B\n70 0\n10 1\n20 2\n0 ENDBLK\n") +
                                          entities("0 INSERT\n66 1\n2 B\n8 L1\n0 ATTRIB\n1 v\n0 SEQEND\n" +
                                                   line(0, 0, 1, 2)) +
                                          eof();
  const std::string dump = CommandOutput("cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) +
                                         "/gfxconv -s " + KV_GFXCONV_SUITE + " -i dxf -d 1 part.dxf part.kg");
  // The whole output is compared, so a section dumped twice would fail. The INSERT gives no point,
  // scale or angle, and the dump shows the values used instead: 0, 1 and 0. The layer names no
  // line type, hence the index -1.
  EXPECT_EQ(dump, "\n\n\nFileName: part.dxf\n"
                  "\nLAYER Table\nLAYER: L1 Flags: 0 Color: 3 LTYPE index: -1 "
                  "\nBLOCKS Section\nStart BLOCK: B Flags: 0 Base: (1.0000, 2.0000) \nEnd BLOCK: B "
                  "\nENTITIES Section\nINSERT: B Layer: L1 At: (0.0000, 0.0000) Scale X: 1.0000 Scale Y: 1.0000 "
                  "Rotate: 0.0000 \n  ATTRIB: v At: (0.0000, 0.0000) Height: 0.0000 H. Just.: 0 "
                  "\nLINE  Layer:  From: (0.0000, 0.0000) To: (1.0000, 2.0000) ") << "layer 0 is not in the table";
  // An output name is given on the command line, and even so no file may be written in this mode.
  EXPECT_FALSE(std::ifstream(dir + "/part.kg").good());
}

}  // namespace
