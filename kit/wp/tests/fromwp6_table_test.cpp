// fromwp6's tables: the table definition, columns, rows and cells of
// documents that the tests build, as tocode lists them and beside the table
// that libwpd's wpd2html shows for the same file.
#include <regex>

#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;

// A table definition: flags, alignment, left offset, side colour, a word and
// the flag word; with prefix IDs naming its packets.
std::string tableDef(std::vector<int> ids = {}, int align = 0, int leftOffset = 0) {
  return fn(0xD4, 0x2A, bytes({0, align}) + le16(leftOffset) + rgb({}) + le16(0) + le16(0), ids);
}
// The end of the definition that libwpd waits for before the rows.
const std::string kDefOff = fn(0xD4, 0x2B, le16(0));
std::string column(int width, int just = 0) {
  return fn(0xD4, 0x2C, bytes({0}) + le16(width) + le16(100) + le16(100) + le16(0) + le16(0) + bytes({just}));
}
// A row (0x0B) or cell (0x0A) function with its sub-functions.
std::string cell(int sub, const std::string& subs = "", std::vector<int> ids = {}) {
  return fn(0xD0, sub, le16(0) + subs, ids);
}
std::string row(const std::string& subs = "") { return cell(0x0B, subs); }
std::string span(int cols, int rows) { return bytes({0x85, cols, rows, 0}); }
std::string rowAttr(int flags, int height) { return bytes({0x80, flags}) + le16(height) + bytes({0}); }
std::string cellAttr(int flags, int just, int vert = 0) { return bytes({0x84, flags, just, vert, 0, 0, 0, 0, 0}); }
const std::string kTableEnd = fn(0xD0, 0x11, le16(0));

struct Cell {
  std::string text;
  int colSpan, rowSpan;
  bool operator==(const Cell&) const = default;
};
void PrintTo(const Cell& c, std::ostream* os) { *os << c.text << "/" << c.colSpan << "x" << c.rowSpan; }
using Grid = std::vector<std::vector<Cell>>;

// The table of a tocode listing: each written cell with its text (further
// parts after CELBREAK joined with '|'), column and row span; the cells that
// only stand for the columns a cell spans are left out.
Grid streamTable(const std::string& listing) {
  Grid g;
  Cell* cur = nullptr;
  std::regex rec(R"(\{(\w+)\s*= #?(-?\d+)\})");
  for (const std::string& l : lines(listing)) {
    std::smatch m;
    if (std::regex_match(l, m, rec)) {
      std::string name = m[1];
      int v = std::stoi(m[2]);
      if (name == "TBLROW" && v == 1) g.emplace_back();
      if (name == "TBLCELL") cur = v == 1 && !g.empty() ? &g.back().emplace_back(Cell{"", 0, 0}) : nullptr;
      if (name == "HORSTRAD" && cur) cur->colSpan = v;
      if (name == "VERSTRAD" && cur) cur->rowSpan = std::max(1, v);
      if (name == "CELBREAK" && v == 1 && cur) cur->text += "|";
      continue;
    }
    if (cur && !l.empty() && l[0] != '{') cur->text += l;
  }
  for (auto& r : g) std::erase_if(r, [](const Cell& c) { return c.colSpan == 0; });
  return g;
}

// The table of wpd2html's page.
Grid htmlTable(const std::string& html) {
  Grid g;
  std::regex td(R"re(<td[^>]*colspan="(\d+)" rowspan="(\d+)">([\s\S]*?)</td>)re");
  for (size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1)) {
    std::string r = html.substr(at, html.find("</tr>", at) - at);
    g.emplace_back();
    for (std::sregex_iterator it(r.begin(), r.end(), td), end; it != end; ++it) {
      std::string text = std::regex_replace((*it)[3].str(), std::regex("<[^>]*>|\n"), "");
      g.back().push_back({text, std::stoi((*it)[1]), std::stoi((*it)[2])});
    }
  }
  return g;
}

TEST(Wp6Tables, RowsColumnsSpansAndTextsMatchWpd2html) {
  Doc d;
  d.body = text("before") + kHardReturn + tableDef() + column(1200) + column(2400, 3) + column(1200, 1) + kDefOff +
           row(rowAttr(4, 0)) + text("Head") + cell(0x0A, span(2, 1)) + text("Wide head") +
           row() + text("A1") + cell(0x0A) + text("B1") + cell(0x0A) + text("C1") +
           row() + cell(0x0A, span(2, 1)) + text("B2 and C2") +
           kTableEnd + text("after") + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  Grid ours = streamTable(l);
  EXPECT_EQ(ours, htmlTable(w.tool("wpd2html", d.build())));
  EXPECT_EQ(ours, (Grid{{{"Head", 1, 1}, {"Wide head", 2, 1}},
                        {{"A1", 1, 1}, {"B1", 1, 1}, {"C1", 1, 1}},
                        {{"", 1, 1}, {"B2 and C2", 2, 1}}}));
  // Widths in thousandths of an inch; the header row before the body rows.
  EXPECT_TRUE(has(l, "{TBLCOL   = #1}\n{TBLWIDE  = 1000}\n{TBLCOL   = #0}\n{TBLCOL   = #2}\n{TBLWIDE  = 2000}")) << l;
  EXPECT_LT(l.find("{TBLPROP  = #5}\n{TBLROW   = #1}"), l.find("{TBLPROP  = #0}\n{TBLPROP  = #7}\n{TBLROW   = #1}"));
  // The empty cell ends with a paragraph start and a hard return.
  EXPECT_TRUE(has(l, "{PARSTART = #0}\n{CR$$$$$$}\n{TBLCELL  = #0}")) << l;
  EXPECT_TRUE(has(l, "{TBLOBJ   = #0}")) << l;
  // The text after the table reaches the stream as a paragraph of its own.
  EXPECT_TRUE(has(after(l, "{TBLOBJ   = #0}", 80), "after")) << l;
}

// A cell spanning two rows: one VIF row for both, whose other cells gather
// the text of the cell below as a CELBREAK part; the folded row is skipped.
TEST(Wp6Tables, RowSpanFoldsRowsIntoOneVifRow) {
  Doc d;
  d.body = tableDef() + column(1200) + column(1200) + column(1200) + kDefOff +
           row(rowAttr(2, 1200)) + text("A1") + cell(0x0A, span(1, 2)) + text("B1") + cell(0x0A) + text("C1") +
           row(rowAttr(2, 1200)) + text("A2") + cell(0x0A) + cell(0x0A) + text("C2") +
           row() + text("A3") + cell(0x0A) + text("B3") + cell(0x0A) + text("C3") + kTableEnd;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  EXPECT_EQ(streamTable(l), (Grid{{{"A1|A2", 1, 1}, {"B1", 1, 2}, {"C1|C2", 1, 1}},
                                  {{"A3", 1, 1}, {"B3", 1, 1}, {"C3", 1, 1}}}))
      << l;
  // Two rows of a fixed height of 1200 (1000 thousandths each).
  EXPECT_TRUE(has(l, "{TBLPROP  = #4}\n{TBLHIGH  = 2000}")) << l;
  EXPECT_TRUE(has(l, "{TBLPROP  = #7}\n{TBLROW   = #1}")) << l;
  EXPECT_FALSE(has(l, "{TBLPROP  = #5}")) << l;
}

TEST(Wp6Tables, EdgeCasesOfDefinitionsAndCells) {
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> present;
  };
  auto table = [](const std::string& cells) {
    return tableDef() + column(1200) + column(1200) + kDefOff + row() + cells + kTableEnd;
  };
  std::string whiteRule = "{RULETYPE = #6}\n{COLOR    = LINE_ Rff, Gff, Bff}\n{PATTERN  = #0}\n{XLPATTRN = #13}\n";
  std::vector<Case> cases = {
      {"no prefix IDs: four white rules",
       table(text("x")),
       {"{TBLOBJ   = #1}\n{TBLRULE  = #1}\n{RULETYPE = #2}\n{RULEDRAW = 0}\n" + whiteRule +
        "{TBLRULE  = #0}\n{TBLRULE  = #1}\n{RULETYPE = #3}"}},
      {"decimal alignment", table(cell(0x0A, cellAttr(2, 5)) + text("1.5")), {"{ALIGNTYP = #4}\n{ALIGNTYP = #1}"}},
      {"bottom alignment", table(cell(0x0A, cellAttr(0, 0, 1)) + text("low")), {"{ALIGNTYP = #5}"}},
      {"column justification 3 gives 1", tableDef() + column(1200, 3) + kDefOff + row() + text("r") + kTableEnd,
       {"{ALIGNTYP = #4}\n{ALIGNTYP = #1}"}},
      {"one-byte end of table", tableDef() + column(600) + kDefOff + row() + text("t") + "\xBD" + text("z"),
       {"{TBLOBJ   = #0}", "{TBLWIDE  = 500}"}},
      {"table never ended", tableDef() + column(600) + kDefOff + row() + text("open"), {"open"}},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Doc d;
    d.body = c.body;
    Wp6Result r = w.run(d.build());
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string l = w.listing(r.vif);
    for (const std::string& p : c.present) EXPECT_TRUE(has(l, p)) << c.name << ": " << p << "\n" << l;
  }
}

// Cell borders from the table's line style packets: the outer rules take the
// default cells' line style, and a cell's own packets name its sides.
TEST(Wp6Tables, CellBordersFromPackets) {
  Doc d;
  LineStyle thick;
  thick.entries = {{40, 0, {0, 0, 0xFF}}};
  int line = d.add(0x42, thick.build());
  FillStyle shade;
  shade.percent = 50;
  shade.fore = {0x20, 0x40, 0x60};
  int fill = d.add(0x43, shade.build());
  LineStyle thin;
  thin.entries = {{8, 0, {0xFF, 0, 0}}};
  int red = d.add(0x42, thin.build());
  d.body = tableDef({0, 0, line, fill}) + column(1200) + column(1200) + kDefOff + row() + text("a") +
           cell(0x0A, "", {red, 0, 0, 0, 0}) + text("b") + kTableEnd;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  // The outer top rule: the default cells' line style.
  EXPECT_TRUE(has(l, "{TBLOBJ   = #1}\n{TBLRULE  = #1}\n{RULETYPE = #2}\n{RULEDRAW = 40}\n{RULETYPE = #7}\n"
                     "{COLOR    = LINE_ R00, G00, Bff}"))
      << l;
  // Cell fills from the fill style (shading 50: extended pattern 5, pattern 18).
  EXPECT_TRUE(has(l, "{TBLFILL  = #1}\n{PATTERN  = #18}\n{XFPATTRN = #5}\n{COLOR    = FILL_ R20, G40, B60}")) << l;
  // The second cell's top side is its own red line.
  EXPECT_TRUE(has(l, "{TBLCELL  = #0}\n{TBLCELL  = #1}\n{TBLRULE  = #1}\n{RULETYPE = #2}\n{RULEDRAW = 8}\n"
                     "{RULETYPE = #7}\n{COLOR    = LINE_ Rff, G00, B00}"))
      << l;
}

// A table style: the default cells' line and fill, a header-row group whose
// top side has its own line style, and alternating row fills.
TEST(Wp6Tables, TableStyleGivesHeaderDefaultAndAlternateLooks) {
  Doc d;
  auto lineOf = [&](int thick) {
    LineStyle ls;
    ls.entries = {{thick, 0, {}}};
    return d.add(0x42, ls.build());
  };
  auto fillOf = [&](int grey) {
    FillStyle fs;
    fs.percent = 100;
    fs.fore = {grey, grey, grey};
    return d.add(0x43, fs.build());
  };
  int lineA = lineOf(20), lineHdr = lineOf(60), fillB = fillOf(0x11), fillAlt = fillOf(0x22);
  int f1 = 0x2 | 0x4 | 0x8;
  std::string style = le16(4) + le16(lineA) + le16(lineHdr) + le16(fillB) + le16(fillAlt) + std::string(6, '\0') +
                      le16(0) + le16(0) + le16(f1) + le16(0) + le16(1) + le16(0) + bytes({1}) + std::string(4, '\0') +
                      le16(1) + le16(0x4);  // header group 1: a sides word with its top bit
  int st = d.add(0x69, style);
  d.body = tableDef({0, 0, 0, 0, st}) + column(1200) + kDefOff + row() + text("h") + row() + text("odd") + row() +
           text("even") + kTableEnd;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string l = w.listing(r.vif);
  auto cellOf = [&](const std::string& t) {
    size_t end = l.find("\n" + t + "\n");
    size_t start = l.rfind("{TBLCELL  = #1}", end);
    return start == std::string::npos || end == std::string::npos ? "" : l.substr(start, end - start);
  };
  EXPECT_TRUE(has(cellOf("h"), "{RULETYPE = #2}\n{RULEDRAW = 60}")) << l;
  EXPECT_TRUE(has(cellOf("h"), "{RULETYPE = #4}\n{RULEDRAW = 20}")) << l;
  EXPECT_TRUE(has(cellOf("h"), "{COLOR    = FILL_ R11, G11, B11}")) << l;
  EXPECT_TRUE(has(cellOf("odd"), "{COLOR    = FILL_ R22, G22, B22}")) << l;
  EXPECT_TRUE(has(cellOf("even"), "{COLOR    = FILL_ R11, G11, B11}")) << l;
}

TEST(Wp6Tables, MalformedTablesFailOrAreContained) {
  std::string many;
  for (int i = 0; i < 300; i++) many += column(100);
  struct Case {
    const char* name;
    std::string body;
    std::vector<Packet> packets;
    int status;
  };
  std::vector<Case> cases = {
      {"missing line style packet", tableDef({0, 0, 9}) + kDefOff + row() + kTableEnd, {}, 4},
      {"missing cell packet", tableDef() + column(600) + kDefOff + row() + cell(0x0A, "", {7}) + kTableEnd, {}, 4},
      {"300 columns", tableDef() + many + kDefOff + row() + text("x") + kTableEnd, {}, 0},
      {"absurd spans", tableDef() + column(600) + kDefOff + row(span(127, 127)) + text("x") + cell(0x0A, span(200, 90)) +
                           kTableEnd, {}, 0},
      {"sub-function longer than its function", tableDef() + column(600) + kDefOff + row(bytes({0x81, 0xFF, 0x7F})) +
                                                     kTableEnd, {}, 0},
      {"row code 0xC0 inside a row group", tableDef() + column(600) + column(600) + kDefOff + row() +
                                                cell(0x0A, span(1, 3)) + "\xC0" + text("y") + kTableEnd, {}, 0},
      // Fields that a cut leaves out (it was drawn from zeros with status 0):
      // the table is written with a note, status 24. A cell's fill colours
      // that run past its function:
      {"cell fill cut by its function", tableDef() + column(600) + kDefOff + row() +
                                            cell(0x0A, bytes({0x86, 1, 2, 3})) + text("x") + kTableEnd, {}, 24},
      // A table style whose header group word is missing:
      {"table style cut short", tableDef({0, 0, 0, 0, 1}) + column(600) + kDefOff + row() + text("x") + kTableEnd,
       {{0x69, le16(0) + std::string(6, '\0') + le16(0) + le16(0) + le16(0) + le16(0) + le16(1) + le16(0) +
                   std::string(5, '\0')}}, 24},
      {"table style whole", tableDef({0, 0, 0, 0, 1}) + column(600) + kDefOff + row() + text("x") + kTableEnd,
       {{0x69, le16(0) + std::string(6, '\0') + le16(0) + le16(0) + le16(0) + le16(0) + le16(1) + le16(0) +
                   std::string(5, '\0') + le16(0)}}, 0},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Doc d;
    d.packets = c.packets;
    d.body = c.body;
    EXPECT_EQ(w.run(d.build()).status, c.status) << c.name;
  }
}

}  // namespace
