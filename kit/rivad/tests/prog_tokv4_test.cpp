// tokv4 run as a program in a conversion chain (convdriver -im fromvif -om tokv4)
// over stream fixtures: the Dedir documents it writes compared with expected
// files, their header, statement syntax and line folding checked line by line,
// graphics in frames, and malformed streams.
#include <filesystem>
#include <set>
#include <sstream>

#include "../../framework/tests/prog_util.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// A working directory with the modules of the chain.
struct Chain {
  ScratchDir d;
  std::string mods;
  Chain() {
    mods = d.file("mods");
    std::filesystem::create_directory(mods);
    for (const char* p : {"fromvif", "tokv4"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  }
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
    // A cell end puts its items on the line after the keyword.
    if (whole == "<CE" && i + 2 < ls.size() && !ls[i + 1].empty() && ls[i + 1][0] == ' ') {
      logical.push_back(whole + ls[++i]);
      continue;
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
  std::string doc = c.convert(name);
  checkSyntax(doc, name);
  EXPECT_EQ(stable(doc), readFile(dataFile(std::string(GetParam()) + ".kw")));
  EXPECT_NE(doc.find("<V \"DocName$\" \"" + name + ".doc\">"), std::string::npos);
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
// arcs: an arc and a pie with their angles.
INSTANTIATE_TEST_SUITE_P(Streams, Fixture,
                         ::testing::Values("paras", "tabs", "charfmt", "fonts", "footnote", "hofs", "fields", "anum",
                                           "table", "frame", "grsize", "styles", "unicode", "unirun",
                                           "anumref", "links", "toc", "ftnlate",
                                           "hofpage", "arcs"));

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

TEST(Graphics, BitmapRowsArePackedAndEncoded) {
  Chain c;
  // A 16 x 4 one-bit raster side file of the chain, rows F0 0F.
  std::string ras;
  for (uint32_t v : {0x59a66a95u, 16u, 4u, 1u, 8u, 1u, 0u, 0u})
    for (int i = 3; i >= 0; --i) ras += char((v >> (8 * i)) & 0xFF);
  for (int i = 0; i < 4; ++i) ras += "\xF0\x0F";
  writeFile(c.d.file("vdimage.1"), ras);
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
      EXPECT_NE(picture.find(".IMG AT (50,0)\n T_PNTS (1200,0)(0,0)(0,200)(1200,200)(1200,0)\n" + k.expected),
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
  }
  EXPECT_EQ(readFile(c.d.file("two.kw")).find("*BEGIN RIVAD"), std::string::npos);
  // The report goes to the message file, or to standard error without the driver.
  std::string msg = readFile(c.d.file("vdErrMsg.333")) + r.err;
  EXPECT_NE(msg.find("A total of 2 two###.kg files were successfully produced."),
            std::string::npos)
      << msg;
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
    int status;  // -1: any status without a crash
  } cases[] = {
      {"empty file", "", 8},
      {"not a stream", "Hello, world\r", 8},
      {"truncated record", head() + kPara + "Text" + std::string("\0\x11\x40Hel", 6), -1},
      {"open frame", head() + kPara + vifByte(0x50, 1) + vifByte(0x51, 1) + vifByte(0x52, 1) + xy(0x56, 1, 1), -1},
      {"open table", head() + vifByte(0x89, 1) + vifByte(0x8B, 1), -1},
      {"footnote end without start", head() + kPara + "x" + vifByte(0x91, 0) + "\r", 24},
      {"header end without start", head() + kPara + "x" + vifByte(0xA1, 0) + "\r", 24},
  };
  for (const Case& k : cases) {
    Chain c;
    c.put("bad.vif", k.bytes);
    KitRun r = runKit("tokv4", {"bad.vif", "bad.kw"}, c.d.path);
    EXPECT_LT(r.status, 128) << k.what << ": ended by a signal";
    if (k.status >= 0) { EXPECT_EQ(r.status, k.status) << k.what << "\n" << r.err; }
    if (r.status != 0) { EXPECT_EQ(readFile(c.d.file("bad.kw")).find("*BEGIN RIVAD"), std::string::npos) << k.what; }
  }
}

TEST(Streams, ProcessErrorsNameTheirCause) {
  struct Case {
    std::string bytes, message;
  } cases[] = {
      {head() + kPara + "x" + vifByte(0x91, 0) + "\r", "Footnote Process Error!"},
      {head() + kPara + "x" + vifByte(0xA1, 0) + "\r", "HDR/FTR Process error!"},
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
