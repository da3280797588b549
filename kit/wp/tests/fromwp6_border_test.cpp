// fromwp6's borders and fills: paragraph, page and column borders built from
// border style, line style and fill style packets and their overrides, as
// tocode lists the border groups.
#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;

// The data of an object-border function after its non-deletable size: 14
// bytes, a word, the override flag word and the override blocks.
std::string borderData(int overrideFlags = 0, const std::string& blocks = "") {
  return std::string(14, '\0') + le16(0) + le16(overrideFlags) + blocks;
}

// The lines of the first border group of kind `kind` ({B_FLAGS = #kind}
// after the shadow colour) from its OBJ_BORD 1 to its OBJ_BORD 0.
std::string borderGroup(const std::string& listing, int kind, int nth = 0) {
  std::string mark = "{B_FLAGS  = #" + std::to_string(kind) + "}";
  size_t at = 0;
  for (int i = 0; i <= nth; i++) {
    at = listing.find(mark, at ? at + 1 : 0);
    if (at == std::string::npos) return "";
  }
  size_t from = listing.rfind("{OBJ_BORD = #1}", at), to = listing.find("{OBJ_BORD = #0}", at);
  return listing.substr(from, to + 15 - from);
}

// One side as written: side code, line type, thicknesses, colour.
std::string side(int code, int type, std::vector<int> thick, const std::string& colour) {
  std::string s = "{B_TYPE   = #" + std::to_string(code) + "}\n{B_TYPE   = #" + std::to_string(type) + "}\n";
  for (int t : thick) s += "{GRTHICK  = " + std::to_string(t) + "L}\n";
  return s + "{COLOR    = " + colour + "}\n{B_TYPE   = #0}\n";
}

TEST(Wp6Borders, ParagraphBorderFromItsPackets) {
  Doc d;
  BorderStyle bs;
  bs.builtIn = 7;
  int border = d.add(0x41, bs.build());
  FillStyle fs;
  fs.fore = {0x10, 0x20, 0x30};
  fs.percent = 85;
  int fill = d.add(0x43, fs.build());
  LineStyle twoLines;
  twoLines.entries = {{30, 8, {0xFF, 0, 0}}, {16, 0, {0xFF, 0, 0}}};
  int dbl = d.add(0x42, twoLines.build());
  LineStyle thin;  // user-defined: its style byte gives the line type
  thin.name = "Thin";
  thin.entries = {{2, 0, {0, 0, 0x80}, 0, 0, 1}};
  int single = d.add(0x42, thin.build());
  d.body = fn(0xD3, 0x0F, borderData(), {border, fill, dbl, single, 0, dbl}) + text("boxed") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  // Written at the function and again at the paragraph start.
  std::string g = borderGroup(l, 3);
  EXPECT_EQ(g, borderGroup(l, 3, 1)) << l;
  EXPECT_EQ(g,
            "{OBJ_BORD = #1}\n{B_SHADOW = #0}\n{XLPATTRN = #13}\n{COLOR    = LINE_ Rff, Gff, Bff}\n{B_FLAGS  = #3}\n"
            "{B_FLAGS  = #32}\n{PATTERN  = #20}\n{COLOR    = FILL_ R10, G20, B30}\n{COLOR    = BKRND R00, G00, B00}\n"
            "{XFPATTRN = #1}\n" +
                side(3, 8, {30, 8, 16}, "LINE_ Rff, G00, B00") + side(2, 6, {0}, "LINE_ Rff, Gff, Bff") +
                side(5, 9, {4}, "LINE_ R00, G00, B80") + side(4, 8, {30, 8, 16}, "LINE_ Rff, G00, B00") +
                "{OBJ_BORD = #0}")
      << l;
  EXPECT_LT(l.find("{OBJ_BORD = #0}\n{PARSTART"), l.find("boxed")) << l;
}

TEST(Wp6Borders, EdgeCasesOfBordersAndFills) {
  struct Case {
    const char* name;
    int kind;           // the border group looked at
    int nth;
    std::vector<std::string> lines;  // lines the group holds
    std::vector<std::string> absent;
  };
  Doc d;
  BorderStyle builtIn7;
  builtIn7.builtIn = 7;
  int bs7 = d.add(0x41, builtIn7.build());
  LineStyle solid;
  solid.entries = {{12, 0, {}}};
  int line = d.add(0x42, solid.build());
  FillStyle shade85;
  shade85.percent = 85;
  int fill85 = d.add(0x43, shade85.build());
  FillStyle solidFill;  // shading 100: extended pattern 0, pattern 17
  solidFill.percent = 100;
  int fill100 = d.add(0x43, solidFill.build());
  // A fill override with shading 85 (extended pattern 2, pattern 19) and one with 100.
  auto fillOverride = [](int percent) { return borderData(0x4000, le16(12) + le16(0x8000) + rgb({}, percent) + rgb({})); };
  LineStyle cut;  // its second entry runs past the declared size
  cut.entries = {{20, 0, {}}, {40, 0, {}}};
  cut.declaredSize = 9;
  int cutLine = d.add(0x42, cut.build());
  d.body = fn(0xD3, 0x0F, borderData(), {bs7, 0}) + text("p1") + kHardReturn +
           fn(0xD3, 0x0F, fillOverride(85), {bs7, fill100}) + text("p2") + kHardReturn +
           fn(0xD3, 0x0F, fillOverride(100), {bs7, fill85}) + text("p3") + kHardReturn +
           fn(0xD1, 0x10, borderData(), {0, 0, line, line, line, line}) + text("p4") + kHardReturn +
           fn(0xD2, 0x03, borderData(), {0, 0, cutLine, line}) + text("p5") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  std::vector<Case> cases = {
      // Built-in style 7 without line style packets: no line on any side.
      {"built-in 7, no sides", 3, 0, {side(3, 6, {0}, "LINE_ Rff, Gff, Bff"), "{B_SHADOW = #0}\n{XLPATTRN = #13}\n"},
       {}},
      {"fill override 85", 3, 2, {"{PATTERN  = #19}", "{XFPATTRN = #2}"}, {}},
      {"override 100 keeps the packet's", 3, 4, {"{PATTERN  = #20}", "{XFPATTRN = #1}"}, {}},
      {"page border", 4, 0, {side(3, 7, {12}, "LINE_ R00, G00, B00")}, {}},
      // The paragraph border in force is written again at the next paragraph.
      {"paragraph border after the page border", 3, 6, {"{PATTERN  = #20}"}, {}},
      // The cut line style: the first entry is read, the later sides keep
      // what the border reset gave them.
      {"entries past the size", 5, 0, {side(3, 8, {20, 0, 0}, "LINE_ R00, G00, B00"), side(5, 6, {0}, "LINE_ Rff, Gff, Bff")},
       {"{GRTHICK  = 40}"}},
  };
  for (const Case& c : cases) {
    std::string g = borderGroup(l, c.kind, c.nth);
    ASSERT_NE(g, "") << c.name << "\n" << l;
    for (const std::string& x : c.lines) EXPECT_TRUE(has(g, x)) << c.name << ": " << x << "\n" << g;
    for (const std::string& x : c.absent) EXPECT_FALSE(has(g, x)) << c.name << ": " << x << "\n" << g;
  }
}

TEST(Wp6Borders, MissingPacketIsAReadError) {
  Doc d;
  d.body = fn(0xD3, 0x0F, borderData(), {7}) + text("x") + kHardReturn;
  Wp6Run w;
  EXPECT_EQ(w.run(d.build()).status, 4);
}

// A border whose packets or overrides stop before their fields is drawn from
// what is there, with a note and status 24 (it was drawn from zeros with
// status 0); the text goes on. A function that stops before its override word
// has no overrides, and a border that has all its fields is no loss.
TEST(Wp6Borders, StylesAndOverridesCutShortAreNoted) {
  const std::string style = "A border or fill style is cut short: it is drawn without the fields it lacks.";
  const std::string overrides = "A border's overrides are cut short by their function: it is drawn without the fields it lacks.";
  BorderStyle bs;
  bs.builtIn = 7;
  FillStyle fs;
  fs.percent = 85;
  LineStyle ls;
  ls.entries = {{30, 8, {0xFF, 0, 0}}};
  struct Case {
    const char* name;
    std::string borderPacket, fillPacket, linePacket, data;
    std::string note;  // empty: status 0
  };
  const std::string whole = borderData();
  const std::string border = bs.build(), fill = fs.build(), line = ls.build();
  std::vector<Case> cases = {
      {"whole", border, fill, line, whole, ""},
      // A paragraph border's style ends with its colour (the shadow after it
      // is read for boxes and tables only).
      {"border style cut in its colour", border.substr(0, border.size() - 9), fill, line, whole, style},
      {"fill style cut in its colours", border, fill.substr(0, 14), line, whole, style},
      {"line style cut in its entry", border, fill, line.substr(0, line.size() - 6), whole, style},
      // The nested flag word asks for line styles, flags, corners and spacings
      // that the function does not hold.
      {"override past its function", border, fill, line, borderData(0xC000, le16(4) + le16(0xFF00)), overrides},
      {"function without its override word", border, fill, line, std::string(14, '\0'), ""},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Doc d;
    int b = d.add(0x41, c.borderPacket), f = d.add(0x43, c.fillPacket), l = d.add(0x42, c.linePacket);
    d.body = fn(0xD3, 0x0F, c.data, {b, f, l, l, l, l}) + text("after") + kHardReturn;
    Wp6Result r = w.run(d.build());
    EXPECT_EQ(r.status, c.note.empty() ? 0 : 24) << c.name << ": " << r.err;
    if (!c.note.empty()) {
      EXPECT_TRUE(has(r.err, c.note)) << c.name << ": " << r.err;
    }
    std::string listing = w.listing(r.vif);
    EXPECT_TRUE(has(listing, "{OBJ_BORD = #1}")) << c.name;
    EXPECT_TRUE(has(listing, "after")) << c.name;
  }
}

}  // namespace
