// tokv4 run as a program in a conversion chain (convdriver -im fromvif -om tokv4)
// over stream fixtures: the Dedir documents it writes compared with expected
// files, their header, statement syntax and line folding checked line by line,
// graphics in frames, and malformed streams.
#include <filesystem>
#include <set>
#include <sstream>

#include "../../framework/tests/prog_util.h"
#include "kw4.h"
#include "tokv4.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// A working directory with the modules of the chain.
struct Chain : KitChain {
  Chain() : KitChain({"fromvif", "tokv4"}) {}
  // Converts the stream in `name` (in the working directory); the document is returned.
  std::string convert(const std::string& name, int* status = nullptr) const {
    KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromvif", "-om", "tokv4", name}, d.path);
    if (status) *status = r.status;
    else EXPECT_EQ(r.status, 0) << r.err;
    return readFile(d.file(name + ".doc"));
  }
  std::string put(const std::string& name, const std::string& bytes) const {
    writeFile(d.file(name), bytes);
    return name;
  }
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The document without the variables that name the run (date, user, paths).
std::string stable(const std::string& doc) {
  std::string out;
  for (const std::string& l : lines(doc)) {
    if (l.rfind("<V \"Creation", 0) == 0 || l.rfind("<V \"PathName$", 0) == 0 || l.rfind("<V \"DocName$", 0) == 0)
      continue;
    out += l + "\n";
  }
  return out;
}

const std::set<std::string> kKeywords = {
    "CE", "color", "column_break", "Corvex Dedir", "Globals", "end_document", "variable", "S_F", "E_F",
    "FV", "start_flow", "WP400", "end_flow", "start_footnote", "end_footnote", "S_G", "E_G", "graphics",
    "start_hdrftr", "end_hdrftr", "marker", "object", "page_break", "P", "picture", "RS", "section",
    "series", "start_eval_value", "end_eval_value", "style", "start_styles", "end_styles", "T",
    "start_vars", "V", "end_vars", "start_data", "end_data"};

// Checks a document against the format: header and end lines, line lengths and
// continuations, statements of known keywords, the order of the main sections.
void checkSyntax(const std::string& doc, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<std::string> ls = lines(doc);
  ASSERT_GE(ls.size(), 4u);
  EXPECT_EQ(ls.front(), "*BEGIN RIVAD VERSION=420/320 ENCODING=7BIT");
  EXPECT_EQ(ls.back(), "*END RIVAD");
  // Join continued lines into logical lines.
  std::vector<std::string> logical;
  bool inData = false;
  for (size_t i = 1; i + 1 < ls.size(); ++i) {
    const std::string& l = ls[i];
    if (l == "<start_data Corvex >") inData = true;
    if (l == "<end_data >") {
      inData = false;
      continue;
    }
    if (inData) continue;  // the graphics document has its own format
    EXPECT_LE(l.size(), 78u) << l;
    std::string whole = l;
    while (!whole.empty() && whole.back() == '\\' && i + 2 < ls.size()) {
      whole.pop_back();
      ++i;
      ASSERT_FALSE(ls[i].empty());
      EXPECT_EQ(ls[i][0], ' ') << "continuation: " << ls[i];
      EXPECT_LE(ls[i].size(), 78u) << ls[i];
      whole += ls[i].substr(1);
    }
    // A cell end puts its items on the line after the keyword, which may go on
    // in continuation lines of its own.
    if (whole == "<CE" && i + 2 < ls.size() && !ls[i + 1].empty() && ls[i + 1][0] == ' ') {
      whole += ls[++i];
      while (whole.back() == '\\' && i + 2 < ls.size()) {
        whole.pop_back();
        ++i;
        EXPECT_EQ(ls[i][0], ' ') << "continuation: " << ls[i];
        whole += ls[i].substr(1);
      }
    }
    logical.push_back(whole);
  }
  std::vector<std::string> order;
  for (const std::string& l : logical) {
    if (l.empty() || l == " >") continue;  // a closed field head
    ASSERT_EQ(l[0], '<') << l;
    std::string kw;
    for (const std::string& k : kKeywords)
      if (l.compare(1, k.size(), k) == 0 && (l.size() == k.size() + 1 || l[k.size() + 1] == ' ') && k.size() > kw.size())
        kw = k;
    EXPECT_FALSE(kw.empty()) << l;
    bool open = kw == "S_F" && l.back() != '>';
    if (!open) { EXPECT_EQ(l.back(), '>') << l; }
    if (kw == "Corvex Dedir" || kw == "Globals" || kw == "start_styles" || kw == "end_styles" ||
        kw == "start_flow" || kw == "WP400" || kw == "end_flow" || kw == "start_vars" || kw == "end_vars" ||
        kw == "end_document")
      order.push_back(kw);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Corvex Dedir", "Globals", "start_styles", "end_styles", "start_flow",
                                             "WP400", "end_flow", "start_vars", "end_vars", "end_document"}));
}

class Fixture : public ::testing::TestWithParam<const char*> {};

TEST_P(Fixture, DocumentAsExpected) {
  Chain c;
  std::string name = std::string(GetParam()) + ".vif";
  std::filesystem::copy_file(dataFile(name), c.d.file(name));
  // A raster the stream names as the chain's first picture side file.
  std::string raster = dataFile(std::string(GetParam()) + ".ras");
  if (std::filesystem::exists(raster)) std::filesystem::copy_file(raster, c.d.file("vdimage.1"));
  std::string doc = c.convert(name);
  checkSyntax(doc, name);
  EXPECT_EQ(stable(doc), readFile(dataFile(std::string(GetParam()) + ".kw")));
  EXPECT_NE(doc.find("<V \"DocName$\" \"" + name + ".doc\">"), std::string::npos);
  // A graphic's side file is gone once the document holds it.
  for (const std::string& f : dirNames(c.d.path)) EXPECT_EQ(f.find(".kg"), std::string::npos) << f;
}

// unicode: a paragraph that begins with a Unicode run; unirun: a paragraph end
// inside a run, so that the next paragraph begins in the middle of it; anumref:
// number references in numbered paragraphs (replaced by two blanks, a skipped
// attribute record with them), one without the reference bit and one outside;
// links: a cross-reference target and a link whose text (a Unicode run and quotes
// in it) moves into the field, a target without text, and a link whose text holds
// attribute records and so stays in the flow; toc: a mark that keeps its text and
// one that is left out; ftnlate: a footnote whose number follows its start;
// hofpage: a header before the page records, its right tab at their right margin;
// arcs: an arc and a pie with their angles; ftnmargin: two footnotes whose bodies
// take the footnote margin while the flow keeps its one section, the second
// numbered by counting (the stream gives it no number); picture: a frame with a
// drawing and a bitmap (picture.ras as the side file vdimage.1).
INSTANTIATE_TEST_SUITE_P(Streams, Fixture,
                         ::testing::Values("paras", "tabs", "charfmt", "fonts", "footnote", "hofs", "fields", "anum",
                                           "table", "frame", "grsize", "styles", "unicode", "unirun",
                                           "anumref", "links", "toc", "ftnlate",
                                           "hofpage", "arcs", "ftnmargin", "picture"));

// The text between the first line equal to `from` and the next line equal to `to`.
std::string between(const std::string& doc, const std::string& from, const std::string& to) {
  size_t a = doc.find("\n" + from + "\n");
  size_t b = doc.find("\n" + to + "\n", a == std::string::npos ? 0 : a + 1);
  if (a == std::string::npos || b == std::string::npos) return {};
  return doc.substr(a + from.size() + 2, b - a - from.size() - 2);
}

TEST(Graphics, CalloutTextStartsAtItsFirstPrintableCharacter) {
  Chain c;
  std::filesystem::copy_file(dataFile("frame.vif"), c.d.file("frame.vif"));
  std::string picture = between(c.convert("frame.vif"), "PICTURE", "END PICTURE");
  EXPECT_NE(picture.find(" .STR\n \"Hi\"\n"), std::string::npos) << picture;
  EXPECT_EQ(picture.find("\"  Hi\""), std::string::npos);
}

TEST(Graphics, FontSizeInGraphicTextShowsAtTheNextForcedWrite) {
  Chain c;
  std::filesystem::copy_file(dataFile("grsize.vif"), c.d.file("grsize.vif"));
  std::string picture = between(c.convert("grsize.vif"), "PICTURE", "END PICTURE");
  // "ab" keeps the size it began with (12 points); "cd" carries the new one (20).
  size_t ab = picture.find(" \"ab\"\n FONT 0 SIZE 120000\n");
  size_t cd = picture.find(" \"cd\"\n FONT 0 SIZE 200000\n");
  EXPECT_NE(ab, std::string::npos) << picture;
  EXPECT_NE(cd, std::string::npos) << picture;
  EXPECT_LT(ab, cd);
}

// Stream building for the cases made in the test.
std::string head() {
  std::string h = vifHead(5);
  for (int unit : {0, 2, 3, 4, 6, 7}) h += vifByte(unit, 2);
  return h + vifByte(1, 4);
}
std::string xy(int code, int32_t x, int32_t y) {
  std::string a;
  for (int32_t v : {x, y})
    for (int i = 0; i < 4; ++i) a += char((uint32_t(v) >> (8 * i)) & 0xFF);
  return vifRecord(code, a);
}
const std::string kPara = vifByte(0xD6, 1);
// A table's definition: one column 2000 thousandths wide.
const std::string kTable = vifByte(0x89, 1) + vifByte(0x8B, 1) + vifRecord(0x86, std::string("\xD0\x07\0\0", 4)) +
                           vifByte(0x8B, 0);
std::string ext(int code, int v) { return vifRecord(0xFF, std::string{char(code), char(v)}); }
// A frame of one group holding `objects`.
std::string framed(const std::string& objects) {
  return vifByte(0x50, 1) + vifByte(0x51, 1) + objects + vifByte(0x51, 0) + vifByte(0x50, 0);
}
// The picture of the graphics document that a stream of one paragraph, then the
// frame, then a paragraph "After" gives.
std::string pictureOf(const Chain& c, const std::string& name, const std::string& before, const std::string& objects) {
  std::string doc = c.convert(c.put(name, head() + before + kPara + framed(objects) + kPara + "After\r"));
  checkSyntax(doc, name);
  return between(doc, "PICTURE", "END PICTURE");
}

// A 16 x 4 one-bit raster side file, rows F0 0F.
std::string oneBitRaster() {
  std::string ras;
  for (uint32_t v : {0x59a66a95u, 16u, 4u, 1u, 8u, 1u, 0u, 0u})
    for (int i = 3; i >= 0; --i) ras += char((v >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) ras += "\xF0\x0F";
  return ras;
}

TEST(Graphics, BitmapRowsArePackedAndEncoded) {
  Chain c;
  writeFile(c.d.file("vdimage.1"), oneBitRaster());
  std::string img = vifByte(0x52, 1) + vifByte(0x5E, 2) + xy(0x56, 0, 0) + xy(0x56, 1600, 0) + xy(0x56, 0, 400) +
                    vifString(0x5F, c.d.file("vdimage.1")) + vifByte(0x52, 0);
  std::string s = head() + kPara + "Image:\r" + vifByte(0x50, 1) + vifByte(0x51, 1) + img + vifByte(0x51, 0) +
                  vifByte(0x50, 0) + kPara + "After\r";
  std::string doc = c.convert(c.put("bitmap.vif", s));
  checkSyntax(doc, "bitmap");
  std::string picture = between(doc, "PICTURE", "END PICTURE");
  // Rows are inverted (0F F0), packed as one literal run (01 0F F0) and written
  // six bits a character: 0 @ o ` and the row's end mark.
  EXPECT_NE(picture.find(" WIDTH 16 HEIGHT 4 DEPTH 1\n COMPRESSION RUN\n DATA 0@o`.0@o`.0@o`.0@o`."),
            std::string::npos)
      << picture;
}

// A picture in a frame fitted to a table cell is scaled with the frame (like a
// drawing), its corners in their own order, first corner first, no outline.
TEST(Graphics, PictureInAFittedFrameIsScaledWithIt) {
  Chain c;
  writeFile(c.d.file("vdimage.1"), oneBitRaster());
  std::string img = vifByte(0x52, 1) + vifByte(0x5E, 2) + xy(0x56, 0, 0) + xy(0x56, 4000, 0) + xy(0x56, 0, 1000) +
                    vifString(0x5F, c.d.file("vdimage.1")) + vifByte(0x52, 0);
  std::string s = readFile(dataFile("table.vif"));
  size_t b2 = s.find("B2\r");
  ASSERT_NE(b2, std::string::npos);
  s.insert(b2 + 1, vifByte(0x50, 1) + vifByte(0x51, 1) + img + vifByte(0x51, 0) + vifByte(0x50, 0));
  std::string picture = between(c.convert(c.put("cellpicture.vif", s)), "PICTURE", "END PICTURE");
  // The frame is 4100 wide (the picture + 100), the cell's room 1350: scale 329.
  EXPECT_NE(picture.find(".IMG AT (16,0)\n LINEFILL <0 2 5 1000 0 0 0>\n THICKNESS 0\n"
                         " T_PNTS (0,0)(1316,0)(1316,329)(0,329)(0,0)\n"),
            std::string::npos)
      << picture;
}

TEST(Graphics, EightBitPictureBringsItsColourMap) {
  Chain c;
  // A 4 x 2 eight-bit raster with a colour map: entry 0 red, entry 1 blue, the
  // rest black; the rows 00 01 01 00 and 01 01 01 01 follow the map.
  std::string ras;
  for (uint32_t v : {0x59a66a95u, 4u, 2u, 8u, 8u, 1u, 1u, 768u})
    for (int i = 3; i >= 0; --i) ras += char((v >> (8 * i)) & 0xFF);
  std::string map(768, '\0');
  map[0] = '\xFF';        // red of entry 0
  map[512 + 1] = '\xFF';  // blue of entry 1
  ras += map + std::string("\0\1\1\0\1\1\1\1", 8);
  writeFile(c.d.file("vdimage.2"), ras);
  std::string img = vifByte(0x52, 1) + vifByte(0x5E, 2) + xy(0x56, 0, 0) + xy(0x56, 400, 0) + xy(0x56, 0, 200) +
                    vifString(0x5F, c.d.file("vdimage.2")) + vifByte(0x52, 0);
  std::string s = head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + img + vifByte(0x51, 0) + vifByte(0x50, 0) +
                  kPara + "After\r";
  std::string doc = c.convert(c.put("bitmap8.vif", s));
  checkSyntax(doc, "bitmap8");
  std::string picture = between(doc, "PICTURE", "END PICTURE");
  EXPECT_NE(picture.find(".IMG AT (0,0)\n COLORMAP 1\n"), std::string::npos) << picture;
  // The rows, not the map, as data: a literal run (03 00 01 01 00) and a repeat
  // run (FD 01).
  EXPECT_NE(picture.find(" WIDTH 4 HEIGHT 2 DEPTH 8\n COMPRESSION RUN\n DATA 0`010@0.o@4."), std::string::npos)
      << picture;
  // The picture's map follows the graphic's own, its entries named Color01 on.
  size_t own = doc.find("END COLORMAP\n\nCOLORMAP\n");
  ASSERT_NE(own, std::string::npos) << doc;
  EXPECT_NE(doc.find("< \"Color01\"  0 0 255 255 0 0>\n< \"Color02\"  0 255 255 0 0 0>\n", own), std::string::npos);
  EXPECT_NE(doc.find("< \"Color256\"  0 0 0 0 255 0>\nEND COLORMAP\n", own), std::string::npos);
}

TEST(Graphics, EpsiObjectsCarryTheirTextAndPreview) {
  const std::string ps = "0 0 moveto\r\nshowpage\r";
  struct Case {
    const char* name;
    std::string file;
    std::string expected;  // in the picture; empty: no EPS object
  };
  const std::string withPreview =
      "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BeginPreview: 12 2 1 2\r\n% F0F0\r\n% 0FFF\r\n%%EndPreview\r\n" + ps;
  const std::string noPreview = "%!PS-Adobe-3.0 EPSF-3.0\n" + ps;
  const Case cases[] = {
      // Rows masked to 12 pixels (F0 F0, 0F F0), raw, not inverted.
      {"preview", withPreview,
       " EPS 12 2 " + std::to_string(withPreview.size()) +
           "\n %!PS-Adobe-3.0 EPSF-3.0\n %%BeginPreview: 12 2 1 2\n % F0F0\n % 0FFF\n %%EndPreview\n"
           " 0 0 moveto\n showpage\n\n END EPS\n WIDTH 12 HEIGHT 2 DEPTH 1\n COMPRESSION RAW\n DATA l?0.3o0."},
      {"grey", noPreview,
       " EPS 500 500 " + std::to_string(noPreview.size()) +
           "\n %!PS-Adobe-3.0 EPSF-3.0\n 0 0 moveto\n showpage\n\n END EPS\n WIDTH 500 HEIGHT 500 DEPTH 1\n"},
      // A preview with fewer rows than it announces writes nothing.
      {"short", "%!PS-Adobe-3.0 EPSF-3.0\n%%BeginPreview: 12 2 1 2\n% F0F0\n%%EndPreview\n" + ps, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    writeFile(c.d.file("vdepsi.1"), k.file);
    std::string img = vifByte(0x52, 1) + vifByte(0x5E, 9) + xy(0x56, 0, 0) + xy(0x56, 1200, 0) +
                      xy(0x56, 0, 200) + vifString(0x5F, c.d.file("vdepsi.1")) + vifByte(0x52, 0);
    std::string s = head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + img + vifByte(0x51, 0) +
                    vifByte(0x50, 0) + kPara + "After\r";
    std::string doc = c.convert(c.put("epsi.vif", s));
    checkSyntax(doc, k.name);
    std::string picture = between(doc, "PICTURE", "END PICTURE");
    if (k.expected.empty()) {
      EXPECT_EQ(picture.find(" EPS "), std::string::npos) << picture;
    } else {
      EXPECT_NE(picture.find(".IMG AT (50,0)\n LINEFILL <0 2 5 1000 0 0 0>\n THICKNESS 0\n T_PNTS (0,0)(1200,0)(1200,200)(0,200)(0,0)\n" + k.expected),
                std::string::npos)
          << picture;
    }
  }
}

TEST(Graphics, SeparateGraphicsModeWritesOnlySideFiles) {
  Chain c;
  std::string frame = vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) + vifByte(0x5D, 1) +
                      xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0) + vifByte(0x51, 0) + vifByte(0x50, 0);
  c.put("two.vif", head() + kPara + "A\r" + frame + kPara + "B\r" + frame + kPara + "C\r");
  KitRun r = runKit("tokv4", {"two.vif", "two.kw", "1", "g420"}, c.d.path);
  EXPECT_LT(r.status, 128);
  for (const char* side : {"two001.kg", "two002.kg"}) {
    std::string g = readFile(c.d.file(side));
    EXPECT_EQ(g.rfind("*START GRAPHICS VERSION=420/320 ENCODING=7BIT\n", 0), 0u) << side;
    EXPECT_NE(g.find("\n*END GRAPHICS\n"), std::string::npos) << side;
    EXPECT_EQ(g.find("<end_data >"), std::string::npos) << side;
    EXPECT_NE(g.find("\n** \"Creation Date\" "), std::string::npos) << side;
    EXPECT_NE(g.find("\n** \"Last Modified\" "), std::string::npos) << side;
  }
  EXPECT_EQ(readFile(c.d.file("two.kw")).find("*BEGIN RIVAD"), std::string::npos);
  // The report goes to the message file, or to standard error without the driver.
  std::string msg = readFile(c.d.file("vdErrMsg.333")) + r.err;
  EXPECT_NE(msg.find("A total of 2 two###.kg files were successfully produced."),
            std::string::npos)
      << msg;
}

std::string i16(int code, int v) { return vifRecord(code, std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}); }

// A curved open path is a spline: written as a Bezier object whose points are
// the spline's own, each followed by its two tangent control points.
TEST(Graphics, SplineIsWrittenAsItsBezierForm) {
  Chain c;
  std::string obj = vifByte(0x52, 1) + vifByte(0x5C, 2) + xy(0x56, 0, 0) + xy(0x56, 400, 400) +
                    xy(0x56, 800, 0) + vifByte(0x5D, 0) + vifByte(0x52, 0);
  std::string picture = pictureOf(c, "spline.vif", "", obj);
  // Tangents (100,100), (200,0) and (100,-100); the reference point is the
  // smallest corner (-100,-100) of the points and controls.
  EXPECT_NE(picture.find(".POL AT (0,0)\n"), std::string::npos) << picture;
  EXPECT_NE(picture.find(" PNTS (100,100)(500,500)(900,100)\n CTLS (200,200)(0,0)(700,500)(300,500)(1000,0)(800,200)"),
            std::string::npos)
      << picture;
}

// Graphic text: bold and italic show in the attribute lines of the string they
// apply to; a rotated call-out is sheared, its box turned about its centre.
TEST(Graphics, CalloutTextAttributesAndRotation) {
  Chain c;
  std::string callout = vifByte(0x53, 1) + i16(0x59, 90) + xy(0x56, 1000, 1000) + vifByte(0x53, 2) +
                        vifByte(0x10, 3) + "Hi" + vifByte(0x53, 0);
  std::string upright =
      vifByte(0x53, 1) + xy(0x56, 100, 100) + vifByte(0x4F, 2) + vifByte(0x53, 2) + "Up" + vifByte(0x53, 0);
  std::string picture = pictureOf(c, "rotated.vif", "", callout + upright);
  EXPECT_NE(picture.find(" SHR_ANG <0 2700000>\n"), std::string::npos) << picture;
  EXPECT_NE(picture.find(" .STR\n  SHR_ANG <0 0> TXTXYOFF <0 0>\n \"Hi\"\n FONT 0 SIZE 120000\n BOLD ON ITALICS ON"),
            std::string::npos)
      << picture;
  EXPECT_NE(picture.find(" T_PNTS "), std::string::npos) << picture;
  // The upright call-out after it ends the shear; it is centred.
  EXPECT_NE(picture.find(" VER_JUST TOP\n HOR_JUST CENTER\n .STR\n \"Up\"\n"), std::string::npos) << picture;
}

// A footnote's body is marked as such only while it runs: a text block in a frame
// after it keeps its box and text.
TEST(Graphics, TextBlockAfterAFootnoteIsWritten) {
  Chain c;
  std::string note = kPara + "Text" + i16(0x90, 1) + vifByte(0x91, 1) + kPara + "Note.\r" + vifByte(0x91, 0) + "\r";
  std::string block = vifByte(0x53, 3) + xy(0x56, 1000, 500) + xy(0x57, 1000, 400) + vifByte(0x53, 2) + "One" +
                      vifByte(0x53, 0);
  std::string picture = pictureOf(c, "ftnframe.vif", note, block);
  EXPECT_NE(picture.find(" PNTS (0,0)(1150,0)(1150,775)(0,775)(0,0)\n"), std::string::npos) << picture;
  EXPECT_NE(picture.find(" \"One\"\n"), std::string::npos) << picture;
}

// A text block: a box of its size widened by 150 and heightened by 375, its
// reference point 50 left of its anchor, margins of 25, one string per line.
TEST(Graphics, TextBlockIsABoxWithMargins) {
  Chain c;
  std::string block = vifByte(0x53, 3) + xy(0x56, 1000, 500) + xy(0x57, 1000, 400) + vifByte(0x53, 2) + "One\rTwo" +
                      vifByte(0x53, 0);
  std::string picture = pictureOf(c, "block.vif", "", block);
  EXPECT_NE(picture.find(" PNTS (0,0)(1150,0)(1150,775)(0,775)(0,0)\n"), std::string::npos) << picture;
  EXPECT_NE(picture.find(" MARGINS <25 25 25 25>\n .STR\n \"One\"\n"), std::string::npos) << picture;
  EXPECT_NE(picture.find(" .STR\n \"Two\"\n"), std::string::npos) << picture;
}

// A frame in a header: the picture keeps its size within the header's text
// width, its paragraph is placed at the header's top without a size item.
TEST(Graphics, FrameInAHeader) {
  Chain c;
  std::string rect = vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  std::string s = head() + vifByte(0xA1, 5) + kPara + "Logo" + vifByte(0x50, 1) + xy(0x57, 2000, 800) +
                  vifByte(0x51, 1) + rect + vifByte(0x51, 0) + vifByte(0x50, 0) + "\r" + vifByte(0xA1, 0) + kPara +
                  "Body\r";
  std::string doc = c.convert(c.put("hofgr.vif", s));
  checkSyntax(doc, "hofgr");
  EXPECT_NE(doc.find("<picture \"object1\" yOffset:0 width:2000 height:800 proportional >"), std::string::npos) << doc;
  EXPECT_NE(doc.find("<P \"kvNormal\" jumpOver xposMarginRelative ypos:150 lineSpacing:100 >"), std::string::npos)
      << doc;
  // A header graphic 725 or more high brings the header margin down to 100.
  EXPECT_NE(doc.find("<Globals levelIndent:0 footerMargin:250 headerMargin:100 "), std::string::npos) << doc;
}

// A clipped frame draws its own outline first: the frame's corners as a closed
// polygon without colour.
TEST(Graphics, ClippedFrameDrawsItsOutline) {
  Chain c;
  std::string rect = vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  std::string s = head() + kPara + vifByte(0x50, 1) + ext(0x58, 1) + xy(0x57, 2000, 1000) + vifByte(0x51, 1) + rect +
                  vifByte(0x51, 0) + vifByte(0x50, 0) + kPara + "After\r";
  std::string doc = c.convert(c.put("clip.vif", s));
  std::string picture = between(doc, "PICTURE", "END PICTURE");
  EXPECT_EQ(picture.rfind(".POL AT (0,0)\n LINEFILL <0 2 5 1000 0 0 0>\n", 0), 0u) << picture;
  EXPECT_NE(picture.find(" PNTS (0,0)(2000,0)(2000,1000)(0,1000)(0,0)\n"), std::string::npos) << picture;
}

// A clip side's distance is the second of two four-byte values, or the four
// bytes after its side's byte. A Dedir frame that no side cuts draws no outline,
// one that a side cuts draws it; a side record too short for its distance is a
// damaged stream (error 4), not a side that cuts nothing.
TEST(Graphics, ClipSidesTakeTheirDistanceAfterTheSide) {
  Chain c;
  // The side's byte (or four bytes), then the distance, cut to keep bytes.
  auto side = [](int which, int32_t distance, size_t keep = std::string::npos, int sideBytes = 1) {
    std::string a{char(0x59), char(which)};
    a.resize(size_t(1 + sideBytes));
    for (int i = 0; i < 4; ++i) a += char((uint32_t(distance) >> (8 * i)) & 0xFF);
    return vifRecord(0xFF, a.substr(0, keep));
  };
  auto xySide = [&](int which, int32_t distance) { return side(which, distance, std::string::npos, 4); };
  std::string rect = vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  const std::string outline = ".POL AT (0,0)\n LINEFILL <0 2 5 1000 0 0 0>\n";
  struct Case {
    const char* what;
    std::string sides;
    int status;
    bool outline;
  } cases[] = {
      {"no side cut", side(1, 0) + side(2, 0) + side(4, 0) + side(8, 0), 0, false},
      {"bottom cut by 256", side(1, 0) + side(2, 0) + side(4, 0) + side(8, 256), 0, true},
      {"left cut by 2^24", side(1, 1 << 24) + side(2, 0) + side(4, 0) + side(8, 0), 0, true},
      {"two values, none cut", xySide(1, 0) + xySide(2, 0) + xySide(4, 0) + xySide(8, 0), 0, false},
      {"two values, top cut by 256", xySide(1, 0) + xySide(2, 0) + xySide(4, 256) + xySide(8, 0), 0, true},
      {"distance cut to three bytes", side(1, 0) + side(2, 0) + side(4, 0) + side(8, 256, 5), 4, false},
      {"side without distance", side(1, 0) + side(2, 0) + side(4, 0, 2) + side(8, 0), 4, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::string s = head() + kPara + vifByte(0x50, 1) + ext(0x58, 1) + k.sides + xy(0x57, 2000, 1000) +
                    vifByte(0x51, 1) + rect + vifByte(0x51, 0) + vifByte(0x50, 0) + kPara + "After\r";
    s[3] = char(kVifProgDedir);
    int status = -1;
    std::string doc = c.convert(c.put("clipside.vif", s), &status);
    EXPECT_EQ(status, k.status);
    if (k.status != 0) continue;
    std::string picture = between(doc, "PICTURE", "END PICTURE");
    EXPECT_EQ(picture.rfind(outline, 0) == 0, k.outline) << picture;
  }
}

// A frame in a table cell is fitted to the cell: scaled to its width less 150.
TEST(Graphics, FrameInATableCellFitsTheCell) {
  Chain c;
  std::string rect = vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  std::string s = readFile(dataFile("table.vif"));
  size_t b2 = s.find("B2\r");
  ASSERT_NE(b2, std::string::npos);
  s.insert(b2 + 1, vifByte(0x50, 1) + xy(0x57, 9000, 1000) + vifByte(0x51, 1) + rect + vifByte(0x51, 0) +
                       vifByte(0x50, 0));
  std::string doc = c.convert(c.put("cellframe.vif", s));
  checkSyntax(doc, "cellframe");
  // The second column is 1500 wide.
  EXPECT_NE(doc.find("<picture \"object1\" xOffset:0 yOffset:0 width:1350 height:150 proportional >"),
            std::string::npos)
      << doc;
}

// A line-cap group is passed over with what it holds; the object after it is not.
TEST(Graphics, LineCapGroupIsSkipped) {
  Chain c;
  auto line = [&](int x) {
    return vifByte(0x52, 1) + vifByte(0x5D, 0) + xy(0x56, x, 0) + xy(0x56, x + 100, 100) + vifByte(0x52, 0);
  };
  std::string picture = pictureOf(c, "lcap.vif", "", ext(0x55, 1) + line(777) + ext(0x55, 0) + line(300));
  size_t first = picture.find(".POL AT ");
  EXPECT_NE(first, std::string::npos) << picture;
  EXPECT_EQ(picture.find(".POL AT ", first + 1), std::string::npos) << picture;
}

// Fill records: the pattern kind and number from the stream's pattern code, or
// from its extended code when the stream declares extended patterns (SUPPORT 6);
// the colour only when it declares colour support (SUPPORT 2), else black.
TEST(Graphics, FillPatternsAndColours) {
  auto l32 = [](int code, uint32_t v) {
    std::string a;
    for (int i = 0; i < 4; ++i) a += char((v >> (8 * i)) & 0xFF);
    return vifRecord(code, a);
  };
  const std::string red = l32(0x19, 0x810000FFu);
  struct Case {
    const char* name;
    std::string support, attrs, backfill;
  } cases[] = {
      {"hatch", "", vifByte(0x55, 5) + red, " BACKFILL <1 2 0 6 0 0 0>"},
      {"density in red", ext(0, 2), vifByte(0x55, 18) + red, " BACKFILL <7 2 5 500 0 0 0>"},
      {"extended density", ext(0, 6), ext(0x51, 3), " BACKFILL <1 2 5 700 0 0 0>"},
      {"extended none", ext(0, 6), vifByte(0x55, 5) + ext(0x51, 13), " BACKFILL <0 0 0 0 0 0 0>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    std::string obj = vifByte(0x52, 1) + vifByte(0x5D, 1) + k.attrs + xy(0x56, 0, 0) + xy(0x56, 500, 0) +
                      xy(0x56, 500, 500) + xy(0x56, 0, 0) + vifByte(0x52, 0);
    std::string picture = pictureOf(c, "fill.vif", k.support, obj);
    EXPECT_NE(picture.find(k.backfill + "\n"), std::string::npos) << picture;
  }
}

// The paragraph statement of a graphic places its frame: a frame anchored to the
// page by its position and alignment, an inline one in a paragraph of its own
// (the text before it ending its own paragraph), one anchored in the line in the
// text of its paragraph, with no paragraph statement of its own.
TEST(Graphics, GraphicParagraphPlacesTheFrame) {
  const std::string rect = vifByte(0x51, 1) + vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) +
                           xy(0x56, 500, 500) + vifByte(0x52, 0) + vifByte(0x51, 0);
  const std::string size = xy(0x57, 2000, 1000);
  struct Case {
    const char* name;
    std::string frame;  // records before the first group
    std::string expected;
  } cases[] = {
      {"page", ext(0x57, 3) + vifByte(0x4F, 10) + vifByte(0x4F, 1) + vifByte(0x4F, 5) + ext(0x4E, 1) +
                   ext(0x4F, 1) + xy(0x56, 1500, 2000) + size + ext(0x53, 1) + ext(0x53, 3) + ext(0x53, 0),
       "<T \"Before\" >\n<P \"kvNormal\" >\n<S_F"},
      {"inline", size, "<T \"Before\" >\n<P \"kvNormal\" >\n<S_F"},
      {"in line", ext(0x57, 1) + size, "<T \"Before\" >\n<S_F"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Chain c;
    std::string s = head() + kPara + "Before" + vifByte(0x50, 1) + k.frame + rect + vifByte(0x50, 0) + "after\r";
    std::string doc = c.convert(c.put("placed.vif", s));
    checkSyntax(doc, k.name);
    EXPECT_NE(doc.find(k.expected), std::string::npos) << doc;
    std::string flow = between(doc, "<E_F >", "<end_flow >");
    // Continued lines joined: the backslash and the continuation's blank go.
    std::string logical;
    bool continued = false;
    for (const std::string& l : lines(flow)) {
      std::string part = continued && !l.empty() ? l.substr(1) : l;
      continued = !part.empty() && part.back() == '\\';
      logical += continued ? part.substr(0, part.size() - 1) : part + "\n";
    }
    if (std::string(k.name) == "page") {
      EXPECT_EQ(logical.rfind("<P \"kvNormal\" jumpOver xposTypeRight xposMarginRelative xpos:1500 yposMarginRelative "
                              "yposTypeBottom ypos:2000 width:2050 height:1050 lineSpacing:100 >\n<T \"after\" >\n",
                              0),
                0u)
          << logical;
    } else if (std::string(k.name) == "inline") {
      EXPECT_EQ(logical.rfind("<P \"kvNormal\" jumpOver yposMarginRelative xposMarginRelative yposTypeCenter "
                              "width:2050 height:1050 lineSpacing:100 >\n<T \"after\" >\n",
                              0),
                0u)
          << logical;
    } else {
      EXPECT_EQ(logical.rfind("<T \"after\" >\n<P \"kvNormal\" >\n", 0), 0u) << logical;
    }
  }
}

// Tab stops in character columns (tab unit code 0) count less the stream's tab
// offset (COLSUNIT): a stop 30 columns in, with an offset of 500, stands at 2500.
TEST(Tabs, ColumnTabsCountFromTheTabOffset) {
  Chain c;
  std::string s = head() + vifByte(0x04, 0) + vifRecord(0x09, std::string("\x02\xF4\x01", 3)) + vifByte(0x78, 1) +
                  vifRecord(0x70, std::string("\x1E\x00", 2)) + vifByte(0x78, 0) + kPara + "a" +
                  vifRecord(0x70, std::string("\x1E\x00", 2)) + "b\r";
  std::string doc = c.convert(c.put("coltabs.vif", s));
  EXPECT_NE(doc.find("tabStop localTabs lT:500:\" \" lT:1000:\" \" lT:1500:\" \" lT:2500:"), std::string::npos) << doc;
}

// A frame nearly as high as the page fills it: a page break right after it is
// not written; after a smaller frame it is.
TEST(Graphics, PageBreakAfterAPageHighFrameIsSkipped) {
  const std::string rect =
      vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  for (int height : {9000, 1000}) {
    SCOPED_TRACE(height);
    Chain c;
    std::string s = head() + kPara + "A\r" + vifByte(0x50, 1) + xy(0x57, 2000, height) + vifByte(0x51, 1) + rect +
                    vifByte(0x51, 0) + vifByte(0x50, 0) + vifByte(0xD5, 1) + kPara + "B\r";
    std::string doc = c.convert(c.put("tall.vif", s));
    EXPECT_EQ(doc.find("<page_break >") == std::string::npos, height == 9000) << doc;
  }
}

// The writer run in the manager's positioned-frame mode: a paragraph-property
// record after a positioned frame, in text that went on after it, ends that
// paragraph first; the record is read again for the next one. Without the mode
// the text after the frame stays one paragraph.
struct PositionedFrameMode : Tokv4 {
  void OmInitialize(long* units) override {
    Tokv4::OmInitialize(units);
    om.endsParaFirst = 1;
  }
};

std::string runInProcess(Tokv4& module, const std::string& stream) {
  Kw4Reset();
  OmResetState();
  std::string doc;
  {
    SourceOf src(Bytes(stream.begin(), stream.end()));
    TargetOf dst;
    EXPECT_EQ(OmReadInput(module), 0);
    Bytes out = dst.take();
    doc.assign(out.begin(), out.end());
  }
  Kw4Reset();
  OmResetState();
  return doc;
}

TEST(Graphics, PropertiesAfterAPositionedFrameStartTheNextParagraph) {
  const std::string rect =
      vifByte(0x52, 1) + vifByte(0x5D, 1) + xy(0x56, 0, 0) + xy(0x56, 500, 500) + vifByte(0x52, 0);
  const std::string s = head() + kPara + "Before" + vifByte(0x50, 1) + ext(0x57, 3) + xy(0x57, 2000, 1000) +
                        vifByte(0x51, 1) + rect + vifByte(0x51, 0) + vifByte(0x50, 0) + "more" +
                        vifRecord(0x24, std::string("\x64\x00", 2)) + "after\r";
  PositionedFrameMode positioned;
  std::string doc = runInProcess(positioned, s);
  EXPECT_NE(doc.find("<T \"more\" >\n<P \"kvNormal\" >\n<T \"after\" >\n<P \"kvNormal\" preParaSpacing:100 >"),
            std::string::npos)
      << doc;
  Tokv4 plain;
  doc = runInProcess(plain, s);
  EXPECT_NE(doc.find("<T \"moreafter\" >\n<P \"kvNormal\" >"), std::string::npos) << doc;
}

// The writer taking the manager's runs of text writes what it writes when it
// is given the characters one by one: escapes, line folds and the runs' fonts.
struct CharByChar : Tokv4 {
  size_t OmWriteTextRun(const uint8_t*, size_t) override { return 0; }
};

TEST(Text, RunsOfTextAreWrittenAsTheirCharacters) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "words back\\slash^caret ";
    if (i % 10 == 9) text += vifByte(0x10, 2) + "bold" + vifByte(0x10, 0) + " tail-end ";
  }
  const std::string s = head() + kPara + text + "\r" + kPara + std::string(300, 'x') + "\r";
  // Apart from the date and the target's path, which differ from run to run.
  auto stable = [](std::string doc) {
    for (const char* name : {"CreationDate$", "PathName$"}) {
      size_t at = doc.find(name);
      if (at != std::string::npos) doc.erase(at, doc.find('\n', at) - at);
    }
    return doc;
  };
  Tokv4 runs;
  CharByChar single;
  const std::string doc = stable(runInProcess(runs, s));
  EXPECT_EQ(doc, stable(runInProcess(single, s)));
  EXPECT_NE(doc.find("back\\\\slash^^caret"), std::string::npos) << doc;
}

// The look-ahead for the last row steps over Unicode runs: the characters 8A00
// and 0101 in the last row's text hold the bytes of a row start (00 8A 01 01).
TEST(Tables, UnicodeRunInTheLastRowIsNoRowStart) {
  Chain c;
  std::string s = readFile(dataFile("table.vif"));
  size_t b2 = s.find("B2\r");
  ASSERT_NE(b2, std::string::npos);
  s.insert(b2 + 1, vifByte(0x16, 1) + std::string("\x00\x8A\x01\x01\x00\x00", 6));
  std::string doc = c.convert(c.put("unitable.vif", s));
  checkSyntax(doc, "unitable");
  EXPECT_NE(doc.find("<RS leftIndent:0 justifyLeft bottomRowMargin:115 >"), std::string::npos) << doc;
}

// Two named characters where a paragraph starts: starting it reads ahead, which
// must not take the first character's name from it.
TEST(Text, NamedCharactersAtAParagraphStartKeepTheirNames) {
  struct Case {
    const char* fixture;
    const char* holds;
  } cases[] = {
      {"named-pair.vif", "<T \"a\" face:\"Symbol\" >\n<T \"b\" face:\"Symbol\" >"},
      {"named-pair-latin.vif", "<T \"^oj^oi rest\" >"},  // e acute, e grave
  };
  for (const Case& k : cases) {
    Chain c;
    std::filesystem::copy_file(dataFile(k.fixture), c.d.file(k.fixture));
    std::string doc = c.convert(k.fixture);
    EXPECT_NE(doc.find(k.holds), std::string::npos) << k.fixture << "\n" << doc;
  }
}

TEST(Fields, CrossReferenceTargetKeepsItsWholeName) {
  Chain c;
  std::filesystem::copy_file(dataFile("xref-name.vif"), c.d.file("xref-name.vif"));
  std::string doc = c.convert("xref-name.vif");
  EXPECT_NE(doc.find("<T \"hyper_target \\\"Target\\\" -text \\\"\\\"\" >"), std::string::npos) << doc;
}

// A frame is a picture, which holds no table: a table in a text box's text is
// written as the box's text, and a box whose text is never closed is closed at
// its frame's end; the run says what it did (status 24) and writes the document.
TEST(Graphics, TextBoxWithATableOrLeftOpenIsWrittenWithANote) {
  struct Case {
    const char* fixture;
    std::vector<std::string> inPicture;  // none: the box holds no object, so no picture
    const char* note;
  } cases[] = {
      {"table-in-textbox.vif", {" \"Testing TextBox2\"", " .STR\n \"1\""}, "A table inside a frame was written"},
      {"textbox-callout-unclosed.vif", {}, "A text box's text was not closed"},
  };
  for (const Case& k : cases) {
    Chain c;
    std::filesystem::copy_file(dataFile(k.fixture), c.d.file(k.fixture));
    KitRun r = runKit("tokv4", {k.fixture, "box.kw"}, c.d.path);
    EXPECT_EQ(r.status, 24) << k.fixture << "\n" << r.err;
    EXPECT_NE((readFile(c.d.file("vdErrMsg.333")) + r.err).find(k.note), std::string::npos) << k.fixture;
    std::string doc = readFile(c.d.file("box.kw"));
    checkSyntax(doc, k.fixture);
    EXPECT_EQ(doc.find("local_inset \\\"object1\\\"") != std::string::npos, !k.inPicture.empty()) << k.fixture;
    std::string picture = between(doc, "PICTURE", "END PICTURE");
    for (const std::string& t : k.inPicture) EXPECT_NE(picture.find(t), std::string::npos) << k.fixture << ": " << t;
  }
}

// Text that stands in a table row before its first cell belongs to no cell: it
// is left out with a note, and the rest of the document is written.
TEST(Tables, RowTextBeforeItsFirstCellIsLeftOutWithANote) {
  Chain c;
  std::filesystem::copy_file(dataFile("row-text-before-cell.vif"), c.d.file("row.vif"));
  KitRun r = runKit("tokv4", {"row.vif", "row.kw"}, c.d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  const std::string said = readFile(c.d.file("vdErrMsg.333")) + r.err;
  EXPECT_NE(said.find("A table row holds text before its first cell: the text was left out."), std::string::npos)
      << said;
  std::string doc = readFile(c.d.file("row.kw"));
  checkSyntax(doc, "row.kw");
  for (const char* t : {"<T \"TEST\"", "header for even pages", "Text box with table"})
    EXPECT_NE(doc.find(t), std::string::npos) << t;
}

// Graphics-only mode's count of side files joins the run's other notes, where
// it was written over them.
TEST(Graphics, SideFileCountKeepsTheRunsOtherNotes) {
  Chain c;
  std::filesystem::copy_file(dataFile("table-in-textbox.vif"), c.d.file("box.vif"));
  KitRun r = runKit("tokv4", {"box.vif", "box.kw", "0", "g420"}, c.d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  const std::string said = readFile(c.d.file("vdErrMsg.333")) + r.err;
  EXPECT_NE(said.find("A table inside a frame was written"), std::string::npos) << said;
  EXPECT_NE(said.find("A total of 1 box###.kg files were successfully produced."), std::string::npos) << said;
}

// The output of a shell command, without its line end.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(Fields, DateIsPacificWhileTheRunKeepsItsZone) {
  Chain c;
  // Date form 9 with "-": an ISO date, dated in US Pacific time.
  c.put("date.vif", head() + vifByte(0xC1, 9) + vifByte(0xC6, '-') + kPara + "Today " + vifByte(0xC0, 1) + "\r");
  std::string pacific = shell("TZ=PST8PDT date +%Y-%m-%d");
  std::string utcDay = shell("TZ=UTC date '+%a %b %e'");
  KitRun r = runKit("tokv4", {"date.vif", "date.kw"}, c.d.path, {"TZ=UTC"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string doc = readFile(c.d.file("date.kw"));
  EXPECT_NE(doc.find("<T \"date 5 -format \\\"yyyy-Mm-dd\\\" -saveEval\" >\n<FV >\n<T \"" + pacific + "\" >"),
            std::string::npos)
      << doc;
  // The creation date that follows is in the run's own zone, not Pacific time.
  EXPECT_NE(doc.find("<V \"CreationDate$\" \"" + utcDay), std::string::npos) << doc;
}

TEST(Streams, EmptyStreamGivesACompleteDocument) {
  Chain c;
  std::string doc = c.convert(c.put("empty.vif", head()));
  checkSyntax(doc, "empty");
  int colours = 0;
  for (const std::string& l : lines(doc)) colours += l.rfind("<color ", 0) == 0;
  EXPECT_EQ(colours, 77);  // 76 colours and the link colour
  EXPECT_NE(doc.find("<style \"kvNormal\""), std::string::npos);
}

TEST(Streams, MalformedStreamsFailWithAKitErrorCode) {
  struct Case {
    const char* what;
    std::string bytes;
    int status;  // 0: the stream's end closes what is open, the document is complete
    const char* holds = nullptr;  // what a complete document must hold besides its section
    bool kept = false;  // a stream cut short: the document is complete, the status 24 with the note
    const char* note = nullptr;  // status 24: the document is complete, with this note
  } cases[] = {
      {"empty file", "", 8},
      {"not a stream", "Hello, world\r", 8},
      {"truncated record", head() + kPara + "Text" + std::string("\0\x11\x40Hel", 6), 4},
      // A frame whose only object never ends is empty: no picture.
      {"open frame", head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) + xy(0x56, 1, 1), 0},
      {"open frame after an object",
       head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) + xy(0x56, 1, 1) + xy(0x56, 500, 500) +
           vifByte(0x52, 0),
       0, "END PICTURE"},
      {"open table", head() + vifByte(0x89, 1) + vifByte(0x8B, 1), 24, nullptr, true},
      // tokv4-rc5.vif: cut inside the column definitions, after a column past
      // those a table holds.
      {"cut inside the columns", head() + kPara + "Before\r" + vifByte(0x89, 1) + vifByte(0x8B, 1) + i16(0x86, 2000) +
           vifByte(0x8B, 2) + i16(0x86, 1500) + vifByte(0x8B, 127), 24, "<T \"Before\" >", true},
      {"row without a cell", head() + kTable + vifByte(0x8A, 1) + vifByte(0x8A, 0) + vifByte(0x89, 0) + kPara + "x\r", 24},
      {"row without a cell ending the stream", head() + kTable + vifByte(0x8A, 1), 24},
      {"text where a row's cells begin", head() + kTable + vifByte(0x8A, 1) + "x" + vifByte(0x8A, 0) + vifByte(0x89, 0), 24},
      // Points at the ends of the 32-bit range in a spline, an arc, a call-out and
      // a picture (its side file missing).
      {"extreme coordinates",
       head() + kPara +
           framed(vifByte(0x52, 1) + vifByte(0x5C, 2) + xy(0x56, INT32_MIN, INT32_MAX) + xy(0x56, INT32_MAX, 0) +
                  xy(0x56, INT32_MIN, INT32_MIN) + xy(0x56, INT32_MAX, INT32_MAX) + vifByte(0x5D, 1) +
                  vifByte(0x52, 0) + vifByte(0x52, 1) + vifByte(0x5C, 2) + vifByte(0x5D, 3) +
                  xy(0x56, INT32_MAX, INT32_MIN) + xy(0x57, INT32_MAX, INT32_MAX) + vifByte(0x52, 0) +
                  vifByte(0x53, 1) + i16(0x59, 45) + xy(0x56, INT32_MAX, INT32_MAX) + vifByte(0x53, 2) + "Hi" +
                  vifByte(0x53, 0) + vifByte(0x52, 1) + vifByte(0x5E, 2) + xy(0x56, INT32_MAX, INT32_MIN) +
                  xy(0x56, INT32_MIN, INT32_MAX) + xy(0x56, INT32_MAX, INT32_MAX) + vifString(0x5F, "vdimage.9") +
                  vifByte(0x52, 0)) +
           "x\r",
       24, "END PICTURE", false,
       "The picture file vdimage.9 is missing: the picture's place was written without it."},
      {"record cut off inside a frame", head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) +
           std::string("\0\x56\x08\1\0", 5), 4},
      {"record cut off inside a footnote", head() + kPara + "x" + vifByte(0x91, 1) + kPara + "n" + std::string("\0\x11\x40H", 4), 4},
      {"record cut off inside a table", head() + vifByte(0x89, 1) + vifByte(0x8B, 1) + std::string("\0\x8C\x10\1", 4), 4},
      {"Unicode run cut off", head() + kPara + "x" + vifByte(0x16, 1) + std::string("A\0B", 3), 4},
      {"Unicode run without its end", head() + kPara + "x" + vifByte(0x16, 1) + std::string("A\0", 2), 4},
      {"Unicode run ending the stream", head() + kPara + "x" + vifByte(0x16, 1) + std::string("A\0\0\0", 4), 0},
      {"head cut off", std::string("\0\xF0", 2), 8},
      {"extended record cut off", head() + kPara + "x" + std::string("\0\xFF\x05\x53", 4), 4},
      // A damaged record before them took the group's opening: the end is named
      // and read over, the document written (towp6-byte8946.vif).
      {"footnote end without start", head() + kPara + "x" + vifByte(0x91, 0) + "\r", 24, nullptr, false,
       "The stream ends a note it never opened at offset 37 (a damaged record before it): the end was read over."},
      {"header end without start", head() + kPara + "x" + vifByte(0xA1, 0) + "\r", 24, nullptr, false,
       "The stream ends a header or footer it never opened at offset 37"},
  };
  for (const Case& k : cases) {
    Chain c;
    c.put("bad.vif", k.bytes);
    KitRun r = runKit("tokv4", {"bad.vif", "bad.kw"}, c.d.path);
    EXPECT_LT(r.status, 128) << k.what << ": ended by a signal";
    EXPECT_EQ(r.status, k.status) << k.what << "\n" << r.err;
    std::string doc = readFile(c.d.file("bad.kw"));
    if (k.kept) {
      EXPECT_NE(r.err.find("The document is cut short: it ends inside a table."), std::string::npos) << r.err;
    }
    if (k.note) {
      EXPECT_NE(r.err.find(k.note), std::string::npos) << r.err;
    }
    if (r.status != 0 && !k.kept && !k.note) {
      EXPECT_EQ(doc.find("*BEGIN RIVAD"), std::string::npos) << k.what;
    } else {
      checkSyntax(doc, k.what);
      // The last section statement closes every document, and a document that
      // holds no picture holds no inset either.
      EXPECT_NE(doc.find("\n<section "), std::string::npos) << k.what;
      EXPECT_EQ(doc.find("\n<T \" \" >"), std::string::npos) << k.what << ": a stray blank";
      if (k.holds) EXPECT_NE(doc.find(k.holds), std::string::npos) << k.what;
      else EXPECT_EQ(doc.find("local_inset"), std::string::npos) << k.what;
    }
    // Whatever the stream left open, no side file of a frame stays behind.
    for (const std::string& f : dirNames(c.d.path)) EXPECT_EQ(f.find(".kg"), std::string::npos) << k.what << ": " << f;
  }
}

TEST(Streams, ProcessErrorsNameTheirCause) {
  struct Case {
    std::string bytes, message;
  } cases[] = {
      {head() + kTable + vifByte(0x8A, 1) + vifByte(0x8A, 0) + vifByte(0x89, 0), "Error: Table Cell Not Found!!"},
      {head() + kPara + vifString(0x38, "Nowhere") + vifByte(0x38, 0) + "x\r",
       "Use of Autonumber stream: Nowhere without definition."},
  };
  for (const Case& k : cases) {
    Chain c;
    c.put("bad.vif", k.bytes);
    KitRun r = runKit("tokv4", {"bad.vif", "bad.kw"}, c.d.path);
    EXPECT_EQ(r.status, 24);
    EXPECT_NE((readFile(c.d.file("vdErrMsg.333")) + r.err).find(k.message), std::string::npos) << k.message;
  }
}

}  // namespace
