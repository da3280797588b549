// The WordPerfect 5 writer's tables: the definition, row, cell and table-off
// codes with their widths, lines, shading, header rows, spans and alignment,
// byte for byte, and table records where no table is open.
#include "wp5_test_util.h"

namespace {

// A table stream: columns of the widths (1/1000 inch), the head's extra records,
// then the rows inside a property group `opener` (none for 0).
std::string table(const std::vector<int>& widths, const std::string& rows, const std::string& head = "",
                  int opener = 7) {
  std::string s = vifByte(TBLOBJ, 1) + head;
  for (size_t i = 0; i < widths.size(); i++) s += vifByte(TBLCOL, int(i + 1)) + vifShort(TBLWIDE, widths[i]);
  s += vifByte(TBLCOL, 0);
  if (opener) s += vifByte(TBLPROP, opener) + rows + vifByte(TBLPROP, 0);
  else s += rows;
  return s + vifByte(TBLOBJ, 0);
}
std::string cell(const std::string& text, const std::string& props = "") {
  return vifByte(TBLCELL, 1) + props + kPar + text + "\r" + vifByte(TBLCELL, 0);
}
std::string row(const std::string& cells, const std::string& props = "") {
  return vifByte(TBLROW, 1) + props + cells + vifByte(TBLROW, 0);
}
std::string fill(int pattern) { return vifByte(TBLFILL, 1) + vifByte(PATTERN, pattern) + vifByte(TBLFILL, 0); }
std::string rule(int side, int width, int style = 7) {
  return vifByte(TBLRULE, 1) + vifByte(RULETYPE, side) + vifByte(RULETYPE, style) + vifRecord(RULEDRAW, le32(width)) +
         vifByte(TBLRULE, 0);
}

// The codes of a kind (D2 0B definition, DC 00 cell, DC 01 row, DC 02 table-off), in order.
std::vector<std::string> codes(const std::string& body, const std::string& head) {
  std::vector<std::string> out;
  for (size_t p = body.find(head); p != std::string::npos; p = body.find(head, p + 1))
    out.push_back(body.substr(p, 4 + rd16(body, p + 2)));
  return out;
}
std::string definition(const Wp5Out& o) {
  auto d = codes(o.body, H("D2 0B"));
  return d.empty() ? std::string() : d[0];
}
// The second block of a definition of n columns.
std::string secondBlock(const std::string& def, int n) { return def.substr(28 + 5 * n, 24); }

std::string run(const std::string& tables, const char* version = "51") {
  return runWp5(wpuHead() + kPar + "Before\r" + tables + kPar + "After\r", version).body;
}

// A right indent in table cells widens the pending right margin by the indent
// and the margin before it at each cell's paragraph, doubling it; the fuzzer's
// stream of many such cells keeps the margin within its 16-bit field, never
// wrapping round.
TEST(Wp5Table, RightIndentsInCellsKeepTheMarginInItsField) {
  Wp5Out o = runWp5(readFile(KV_FUZZ_CORPUS "/vif/huge-right-indents.vif"));
  EXPECT_GE(g5.PagePend.rightMargin, 0);
  EXPECT_LE(g5.PagePend.rightMargin, 0xFFFF);
  EXPECT_NE(o.body.find("After"), std::string::npos);
}

TEST(Wp5Table, TwoColumnsGiveTheDefinitionRowsCellsAndTableOff) {
  std::string rows = row(cell("A1") + cell("B1")) + row(cell("A2") + cell("B2"));
  Wp5Out o = runWp5(wpuHead() + kPar + "Before\r" + table({1000, 2000}, rows) + kPar + "After\r", "51");
  ASSERT_EQ(o.status, 0);
  std::string def = definition(o);
  ASSERT_EQ(def.size(), 78u);
  EXPECT_EQ(rd16(def, 2), 74u);
  EXPECT_EQ(rd16(def, 6), 2u) << "column count in the first block";
  EXPECT_EQ(def.substr(28, 10), std::string(10, '\0'));
  std::string second = secondBlock(def, 2);
  EXPECT_EQ(second, H("40 00 02 00 00 00 B0 04 64 00 64 00 78 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(def.substr(62), le16(1200) + le16(2400) + std::string(4, '\0') + "  " + H("00 00 4A 00 0B D2"));
  auto rowCodes = codes(o.body, H("DC 01"));
  ASSERT_EQ(rowCodes.size(), 2u);
  EXPECT_EQ(rowCodes[0], H("DC 01 16 00 00 00 00 84 00 00 00 00 03 00 00 84 00 00 00 00 00 00 16 00 01 DC"));
  auto cellCodes = codes(o.body, H("DC 00"));
  ASSERT_EQ(cellCodes.size(), 4u);
  EXPECT_EQ(cellCodes[1], H("DC 00 0F 00 01 01 01 01 00 00 00 00 00 00 00 0F 00 00 DC"));
  auto off = codes(o.body, H("DC 02"));
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0], H("DC 02 13 00 00 00 00 84 00 00 00 00 01 00 00 00 00 00 02 13 00 02 DC"));
  // Each cell's text follows its cell code and the justification code; the last
  // paragraph of a cell writes no hard return.
  EXPECT_TRUE(has(o.body, cellCodes[0] + H("D0 06 06 00 00 00 06 00 06 D0")));
  size_t a1 = o.body.find("A1"), b1 = o.body.find("B1");
  ASSERT_NE(a1, std::string::npos);
  EXPECT_EQ(o.body.substr(a1 + 2, 4), H("DC 00 0F 00"));
  EXPECT_LT(o.body.find(off[0]), o.body.find("After"));
  EXPECT_LT(a1, b1);
  EXPECT_FALSE(g5.InTable);
  EXPECT_EQ(g5.wp5Table, nullptr);
  // 5.0 output has no justification codes.
  EXPECT_FALSE(has(run(table({1000, 2000}, rows), "50"), H("D0 06 06 00")));
}

TEST(Wp5Table, FillsGiveTheShading) {
  struct Case {
    std::vector<int> fills;
    int shading;
  } cases[] = {{{15, 17, 16}, 40}, {{17, 15}, 100}, {{15, 14, 16}, 10}, {{0, 18}, 55}, {{}, 0}};
  for (const Case& c : cases) {
    std::string cells;
    for (int f : c.fills) cells += cell("x", fill(f));
    std::string body = run(table(std::vector<int>(std::max<size_t>(c.fills.size(), 1), 500), row(cells)));
    std::string def = codes(body, H("D2 0B")).at(0);
    EXPECT_EQ(uint8_t(secondBlock(def, int(std::max<size_t>(c.fills.size(), 1)))[1]), c.shading) << c.shading;
  }
  // A cell fill above 13 marks its cell as shaded in the row's line words.
  std::string body = run(table({500, 500}, row(cell("a") + cell("b", fill(15)))));
  std::string r = codes(body, H("DC 01")).at(0);
  EXPECT_EQ(rd16(r, 16) & 0x4000, 0u);
  EXPECT_EQ(rd16(r, 18) & 0x4000, 0x4000u);
}

TEST(Wp5Table, HeaderRowsAndFullWidthRows) {
  // Header rows opened by property group 5 end at the first other property group.
  std::string rows = row(cell("h1") + vifByte(TBLPROP, 4) + vifByte(TBLPROP, 0)) + row(cell("h2"));
  std::string def = codes(run(table({800}, rows, "", 5)), H("D2 0B")).at(0);
  EXPECT_EQ(rd16(secondBlock(def, 1), 16), 1u);
  // A full-width row writes its row code and at once one cell across all columns.
  std::string full = vifByte(TBLPROP, 16) + kPar + "Title\r" + vifByte(TBLPROP, 0);
  std::string body = run(table({800, 900, 700}, full + row(cell("a") + cell("b") + cell("c")), "", 0));
  def = codes(body, H("D2 0B")).at(0);
  EXPECT_EQ(rd16(secondBlock(def, 3), 16), 1u) << "counts as a header row";
  size_t r = body.find(H("DC 01"));
  ASSERT_NE(r, std::string::npos);
  std::string after = body.substr(r + 4 + 4 * 3 + 14);
  EXPECT_EQ(after.substr(0, 8), H("DC 00 0F 00 01 00 03 01"));
  EXPECT_EQ(codes(body, H("DC 01")).size(), 2u);
  EXPECT_LT(body.find("Title"), body.find(H("DC 01"), r + 1));
}

TEST(Wp5Table, SpansCoverTheCellsAfterThem) {
  std::string cells = cell("wide", vifByte(STRADCOL, 3)) + cell("") + cell("") + cell("last");
  std::string body = run(table({500, 500, 500, 500}, row(cells), rule(0, 10) + rule(1, 10)));
  auto cellCodes = codes(body, H("DC 00"));
  ASSERT_EQ(cellCodes.size(), 2u) << "the covered cells write nothing";
  EXPECT_EQ(uint8_t(cellCodes[0][6]), 3);
  EXPECT_EQ(uint8_t(cellCodes[1][5]), 3) << "the next cell is column 3";
  std::string r = codes(body, H("DC 01")).at(0);
  // Cell 0 takes the outer left and top lines; the covered cells lose their left lines.
  EXPECT_EQ(rd16(r, 20), 0x0009u);
  EXPECT_EQ(rd16(r, 22), 0x0001u);
  EXPECT_EQ(rd16(r, 24), 0x0001u);
  EXPECT_EQ(rd16(r, 26), 0x0001u);
}

TEST(Wp5Table, AlignmentOfACell) {
  struct Case {
    std::string props;
    int align, just;
  } cases[] = {{vifByte(ALIGNTYP, 1), 1, 3},
               {vifByte(ALIGNTYP, 3), 0, 0},
               {vifByte(ALIGNTYP, 2) + vifByte(ALIGNTYP, 1), 2, 2},
               {vifShort(TABDECIM, 600) + vifByte(ALIGNTYP, 1), 4, 0},
               {vifByte(ALIGNTYP, 5) + vifByte(TBLPROP, 12) + vifByte(TBLPROP, 0), 0, 0}};
  for (const Case& c : cases) {
    std::string body = run(table({1000}, row(cell("x", c.props))));
    auto cellCodes = codes(body, H("DC 00"));
    ASSERT_EQ(cellCodes.size(), 1u);
    EXPECT_EQ(uint8_t(cellCodes[0][14]), c.align);
    size_t at = body.find(cellCodes[0]) + 19;
    EXPECT_EQ(body.substr(at, 10), H("D0 06 06 00 00") + char(c.just) + H("06 00 06 D0"));
  }
  std::string body = run(table({1000}, row(cell("x", vifByte(ALIGNTYP, 5) + vifByte(TBLPROP, 12) + vifByte(TBLPROP, 0)))));
  EXPECT_EQ(uint8_t(codes(body, H("DC 00")).at(0)[4]), 0x15);
}

TEST(Wp5Table, LinesFromTheHeadAndTheCells) {
  // Outer lines: the width gives the value for style 7; style 8 is double.
  struct Case {
    int width, style, value;
  } cases[] = {{30, 7, 5}, {10, 7, 1}, {50, 7, 6}, {0, 7, 0}, {30, 8, 2}, {5, 9, 3}, {5, 10, 4}, {30, 6, 0}};
  for (const Case& c : cases) {
    std::string body = run(table({500, 500}, row(cell("a") + cell("b")), rule(3, c.width, c.style)));
    std::string r = codes(body, H("DC 01")).at(0);
    EXPECT_EQ(rd16(r, 16), unsigned(c.value << 3)) << c.width << " " << c.style;
  }
  // Right and bottom lines of a cell change nothing; the table's own go on the
  // row's last cell and on every cell of the last row.
  std::string outer = rule(4, 10) + rule(5, 30);
  std::string cells = cell("a", rule(5, 50) + rule(4, 50)) + cell("b", rule(1, 10));
  std::string body = run(table({500, 500}, row(cells) + row(cell("c") + cell("d")), outer));
  auto rows = codes(body, H("DC 01"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rd16(rows[0], 16), 0x0000u);
  EXPECT_EQ(rd16(rows[0], 18), 0x2808u) << "b's own left line and the outer right line";
  EXPECT_EQ(rd16(rows[1], 16), 0x0100u);
  EXPECT_EQ(rd16(rows[1], 18), 0x2900u);
}

TEST(Wp5Table, RowCountByteAndRowHeight) {
  for (int n : {256, 257}) {
    std::string rows;
    for (int i = 0; i < n; i++) rows += row(cell("r"));
    std::string body = run(table({500}, rows, ""));
    std::string off = codes(body, H("DC 02")).at(0);
    EXPECT_EQ(uint8_t(off[10]), n == 256 ? 255 : 0);
  }
  std::string body = run(table({500}, row(cell("x"), vifShort(TBLHIGH, 500))));
  EXPECT_EQ(rd16(codes(body, H("DC 01")).at(0), 11), 600u);
  EXPECT_EQ(rd16(codes(body, H("DC 02")).at(0), 5), 600u);
}

TEST(Wp5Table, PositionCodeAndLeftEdge) {
  struct Case {
    std::string before;
    int code;
    int edge, edge22;
  } cases[] = {{"", 0x40, 1200, 0},
               {vifShort(LBLKIND, 2400), 0x44, 2400, 2400},
               {vifByte(ALIGNTYP, 2), 0x42, 1200, 0},
               {vifByte(ALIGNTYP, 1), 0x41, 1200, 0},
               {vifByte(ALIGNTYP, 3), 0xC3, 1200, 0}};
  for (const Case& c : cases) {
    std::string body = run(c.before + table({500}, row(cell("x"))));
    std::string second = secondBlock(codes(body, H("D2 0B")).at(0), 1);
    EXPECT_EQ(uint8_t(second[0]), c.code);
    EXPECT_EQ(rd16(second, 6), unsigned(c.edge));
    EXPECT_EQ(rd16(second, 22), unsigned(c.edge22));
    EXPECT_EQ(g5.tblLeftEdge, c.edge);
  }
}

TEST(Wp5Table, RecordsWithoutATableAndOverlongHeads) {
  // Rows, cells and ends with no table open write nothing and leave no context.
  std::string stray = vifByte(TBLROW, 1) + vifByte(TBLCELL, 1) + vifByte(TBLPROP, 16) + vifByte(TBLOBJ, 0);
  Wp5Out o = runWp5(wpuHead() + kPar + "a" + stray + "b\r");
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(has(o.body, H("DC 00 0F")) || has(o.body, H("DC 01")) || has(o.body, H("DC 02")));
  EXPECT_TRUE(has(o.body, "ab"));
  // A table inside a cell is passed over whole; the outer table goes on.
  std::string inner = table({300}, row(cell("inner")));
  std::string body = run(table({500, 500}, row(cell("a" + inner) + cell("b"))));
  EXPECT_EQ(codes(body, H("D2 0B")).size(), 1u);
  EXPECT_EQ(codes(body, H("DC 00")).size(), 2u);
  EXPECT_FALSE(has(body, "inner"));
  EXPECT_EQ(codes(body, H("DC 02")).size(), 1u);
  // A column number above 32 addresses no slot.
  std::string head = vifByte(TBLCOL, 40) + vifShort(TBLWIDE, 9000);
  body = run(table({500}, row(cell("x")), head));
  std::string def = codes(body, H("D2 0B")).at(0);
  EXPECT_EQ(rd16(def, 2), 64u);
  EXPECT_EQ(rd16(def, 28 + 5 + 24), 600u);
  // The 32nd column stops the head with error 5.
  std::vector<int> widths(32, 100);
  o = runWp5(wpuHead() + kPar + table(widths, row(cell("x"))) + kPar + "After\r", "51");
  EXPECT_EQ(o.status, 5);
  // More cells than columns stay within the context.
  std::string many;
  for (int i = 0; i < 40; i++) many += cell("c", vifByte(STRADCOL, 40) + rule(0, 10) + fill(15));
  o = runWp5(wpuHead() + kPar + table({500}, row(many) + row(many)) + kPar + "After\r", "51");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(has(o.body, "After"));
}

}  // namespace

namespace {

// A table through the conversion chain, read back by the WordPerfect readers:
// rows, cells and their texts, spans and the column widths.
TEST(Wp5TableReaders, ReadBackRowsCellsSpansAndWidths) {
  std::string header = row(cell("H1") + cell("H2") + cell("H3"));
  std::string body = row(cell("Wide", vifByte(STRADCOL, 2)) + cell("") + cell("C2")) +
                     row(cell("A3", rule(0, 30)) + cell("B3", vifByte(ALIGNTYP, 1)) + cell("C3", fill(16)));
  std::string stream = wpuHead() + kPar + "Before\r" + vifByte(TBLOBJ, 1) + vifByte(TBLCOL, 1) +
                       vifShort(TBLWIDE, 2000) + vifByte(TBLCOL, 2) + vifShort(TBLWIDE, 1500) + vifByte(TBLCOL, 3) +
                       vifShort(TBLWIDE, 1000) + vifByte(TBLCOL, 0) + vifByte(TBLPROP, 5) + header +
                       vifByte(TBLPROP, 0) + vifByte(TBLPROP, 7) + body + vifByte(TBLPROP, 0) + vifByte(TBLOBJ, 0) +
                       kPar + "After\r";
  KitChain c({"fromvif", "towp5"});
  writeFile(c.d.file("table.vif"), stream);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp5", "-ov", "51", "table.vif"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string doc = c.d.file("table.vif.doc");
  if (!onPath("wpd2html") || !onPath("wpd2raw") || !onPath("wpd2text") || !onPath("wp2latex"))
    GTEST_SKIP() << "readers missing: scripts/install-deps";
  KitRun html = runProgram("/usr/bin/wpd2html", {doc}, "/");
  ASSERT_EQ(html.status, 0);
  const std::string& h = html.out;
  EXPECT_EQ(countOf(h, "<table>"), 1u);
  EXPECT_EQ(countOf(h, "<tr "), 3u);
  EXPECT_EQ(countOf(h, "<td "), 8u);
  EXPECT_TRUE(has(h, "colspan=\"2\""));
  size_t at = h.find("<table>");
  for (const char* t : {"H1", "H2", "H3", "Wide", "C2", "A3", "B3", "C3"}) {
    size_t p = h.find(std::string(">") + t + "<", at);
    EXPECT_NE(p, std::string::npos) << t;
    if (p != std::string::npos) at = p;
  }
  EXPECT_LT(at, h.find("</table>"));
  EXPECT_GT(h.find("After"), h.find("</table>"));
  KitRun raw = runProgram("/usr/bin/wpd2raw", {doc}, "/");
  ASSERT_EQ(raw.status, 0);
  EXPECT_TRUE(has(raw.out, "(style:column-width: 2.0000in), (style:column-width: 1.5000in), "
                           "(style:column-width: 1.0000in)"));
  EXPECT_EQ(runProgram("/usr/bin/wpd2text", {doc}, "/").status, 0);
  EXPECT_EQ(runProgram("/usr/bin/wp2latex", {"-i", doc, "-o", c.d.file("t.tex")}, c.d.path).status, 0);
  EXPECT_TRUE(has(readFile(c.d.file("t.tex")), "\\begin{tabular}"));
}

}  // namespace
