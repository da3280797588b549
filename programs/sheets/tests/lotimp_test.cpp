// The import program's Lotus readers: files built record by record for what the
// export program does not write, the export program's own files read back, and the
// same files read by Gnumeric's ssconvert and libwps's wks2csv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "impfixture.h"
#include "ssconvert.h"

namespace {

using namespace impfixture;

// A Lotus file made record by record: 16-bit opcode and length, then the body.
struct LotFile {
  std::string bytes;
  LotFile& rec(int opcode, const std::string& body) {
    put16(opcode);
    put16(int(body.size()));
    bytes += body;
    return *this;
  }
  void put16(int v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  }
};

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string real(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}
std::string text(const std::string& s, size_t size) {
  std::string b = s;
  b.resize(size, '\0');
  return b;
}
// A cell's head: format byte, column, row.
std::string cell(int format, int column, int row) { return std::string(1, char(format)) + le16(column) + le16(row); }
std::string range(int c1, int r1, int c2, int r2) { return le16(c1) + le16(r1) + le16(c2) + le16(r2); }
std::string bytes(std::initializer_list<int> values) {
  std::string b;
  for (int v : values) b += char(v);
  return b;
}
// The start of every record of a file, the EOF record's last.
std::vector<size_t> recordStarts(const std::string& file) {
  std::vector<size_t> records;
  for (size_t at = 0; at + 4 <= file.size(); at += 4 + (uint8_t(file[at + 2]) | uint8_t(file[at + 3]) << 8))
    records.push_back(at);
  return records;
}
// The file with the record at `at` cut to the first kept bytes of its body.
std::string cutRecord(const std::string& file, size_t at, size_t kept) {
  const size_t length = uint8_t(file[at + 2]) | uint8_t(file[at + 3]) << 8;
  return file.substr(0, at) + LotFile().rec(uint8_t(file[at]), file.substr(at + 4, kept)).bytes +
         file.substr(at + 4 + length);
}

RunResult importLotus(const TempDir& dir, const std::string& bytes, const std::string& extra = "") {
  WriteFile(dir / "in.wk1", bytes);
  std::vector<std::string> argv{Bin(), "-z", Strfl(), "-a", dir / "out.ks"};
  if (!extra.empty()) argv.push_back(extra);
  argv.push_back("-l");
  argv.push_back(dir / "in.wk1");
  return RunProgram(argv);
}

// Settings, a width before any window, hidden columns, bounds, names, cells of
// every kind, a formula, a named graph and a record of no kind read here.
std::string wk1File() {
  LotFile f;
  std::string hidden(32, '\0');
  hidden[0] = char(0x0C);  // columns 2 and 3
  std::string graph = text("sales", 16) + range(0, 0, 0, 4);
  for (int i = 0; i < 6; ++i) graph += range(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
  graph.resize(448, '\0');
  graph[120] = 1;
  std::memcpy(graph.data() + 168, "\\Totals", 7);
  graph[208] = 10;  // no subtitle: the titles stop here
  f.rec(0, le16(0x406))
      .rec(0x24, std::string(1, '\1'))
      .rec(0x08, le16(1) + "\x0c")  // a width before any window: the default view first
      .rec(0x64, hidden)
      .rec(0x06, range(0, 0, 5, 9))
      .rec(0x0B, text("total", 16) + range(0, 0, 0, 4))
      .rec(0x0B, text("a b", 16) + range(1, 1, 1, 1))
      .rec(0x0E, cell(0x72, 0, 0) + real(60))   // a date past the missing leap day
      .rec(0x0E, cell(0x72, 0, 1) + real(59))
      .rec(0x0E, cell(0x02, 1, 0) + real(2.5))  // fixed, two decimals
      .rec(0x0E, cell(0x82, 1, 1) + real(3))    // protected
      .rec(0x0D, cell(0x75, 1, 2) + le16(-7))
      .rec(0x0F, cell(0x75, 0, 2) + "^Total" + std::string(1, '\0'))
      .rec(0x0F, cell(0x75, 0, 3) + "\\-" + std::string(1, '\0'))
      .rec(0x0E, cell(0x75, 2, 0) + std::string(6, '\0') + "\xf0\x7f")   // ERR
      .rec(0x0E, cell(0x75, 2, 1) + std::string(6, '\0') + "\xf0\xff")   // NA
      .rec(0x10, cell(0x02, 2, 2) + real(1) + le16(4) + bytes({5, 1, 0, 3}))  // the formula 1
      .rec(0x2E, graph)
      .rec(0x99, "ignored")
      .rec(1, "");
  return f.bytes;
}

TEST(LotusWk1, RecordsWorkedExamples) {
  TempDir dir;
  const RunResult r = importLotus(dir, wk1File(), "-G" + (dir / "out.graph"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "out.ks");
  for (const char* line : {"Open Cell: A1\nDefault Number Style Gf \nView Start, Name: ~A:~\nView Default Column Width 8\n",
                           "View Rows Visible: 1-32767\nView Columns Visible: A-B\nView Columns Visible: E-ZZ\n",
                           "Top Left: A:A1\nBottom Right Corner A:F10\n",
                           "Named Range, Name: .total. Coordinate: A:A1..A:A5\n", "(D4||) A!A1: 59\n",
                           "(D4||) A!A2: 59\n", "(F2||) A!B1: 2.5\n", "P (F2||) A!B2: 3\n", "(Gf||) A!B3: -7\n",
                           "(',^^||) A!A3: Total\n" /* the caret escaped */, "(',4||) A!A4: -\n",
                           "(F2||) A!C3; 1  +1\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
  EXPECT_EQ(dump.find(".a b."), std::string::npos) << dump;
  EXPECT_NE(r.err.find("A range name was replaced by a valid one: a b, "), std::string::npos) << r.err;
  EXPECT_EQ(ReadAll(dir / "out.graph"),
            "Chart Name:sales\nChart Type:Column1\nChart Title:Totals\nChart Top Left X Position:0\n"
            "Chart Top Left Y Position:0\nChart Bottom Right X Position:0\nChart Bottom Right Y Position:0\n"
            "Chart Range:A1\nChart Top Left:A1\nChart Bottom Right:E11\nChart Width:5000\nChart Height:3000\n"
            "Chart End\n");
  // The dump loads: the error and not-available cells are those values, not 0.
  EvalSheet sheet;
  ASSERT_EQ(LoadPellum(sheet.ctx, (dir / "out.ks").c_str(), 0, 0, 0), 0) << dump;
  EXPECT_EQ(sheet.cell("C1")->kind, SS_KIND_ERROR);
  EXPECT_EQ(sheet.cell("C2")->kind, SS_KIND_NA);
  EXPECT_EQ(sheet.text("A3"), "Total");
}

TEST(LotusWk1, GraphsAndWindow) {
  TempDir dir;
  std::string xy = text("xy", 16) + range(0, 0, 0, 4) + range(1, 0, 1, 4);
  for (int i = 0; i < 5; ++i) xy += range(0xFFFF, 0, 0, 0);
  xy.resize(448, '\0');
  xy[120] = 0;
  std::memcpy(xy.data() + 328, "first", 5);
  std::string onlyX = xy;
  std::memcpy(onlyX.data(), "bars\0", 5);
  onlyX.replace(24, 8, range(0xFFFF, 0, 0, 0));
  onlyX[120] = 5;
  std::string empty = text("none", 16);
  for (int i = 0; i < 7; ++i) empty += range(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
  empty.resize(448, '\0');
  LotFile f;
  f.rec(0, le16(0x404))
      .rec(0x02, std::string(1, '\0'))
      .rec(0x03, std::string(1, '\xff'))
      .rec(0x07, le16(2) + le16(4) + "\x02" + std::string(1, '\0') + le16(11) + std::string(20, '\0'))
      .rec(0x08, le16(3) + "\x14")
      .rec(0x2E, xy)
      .rec(0x2E, onlyX)
      .rec(0x2E, empty)
      .rec(1, "");
  const RunResult r = importLotus(dir, f.bytes, "-G" + (dir / "out.graph"));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "out.ks");
  EXPECT_NE(dump.find("Calculation On Command\nCalculation Style R1\nOpen Cell: A:C5\nDefault Number Style F2 \n"
                      "View Start, Name: ~A:~\nView Default Column Width 11\nView Column Widths: D:20 \n"),
            std::string::npos)
      << dump;
  const std::string graph = ReadAll(dir / "out.graph");
  EXPECT_NE(graph.find("Chart Name:xy\nChart Type:XY1\nChart X Group:A:A1..A:A5\nChart Group:A:B1..A:B5\n"
                       "Chart Legend#0:first\n"),
            std::string::npos)
      << graph;
  // The X range of a chart that is not an XY chart is no group.
  EXPECT_NE(graph.find("Chart Name:bars\nChart Type:Column2\nChart Top Left X Position:0\n"), std::string::npos) << graph;
  EXPECT_EQ(graph.find("Chart Name:none"), std::string::npos) << graph;
}

TEST(LotusWk1, BadFilesEndWithTheirMessage) {
  TempDir dir;
  const std::string bof = LotFile().rec(0, le16(0x406)).bytes;
  std::string cut = bof + LotFile().rec(0x0E, cell(0, 0, 0) + real(1)).bytes;
  cut.resize(cut.size() - 3);
  std::string past = bof;
  past += "\x0f";
  past += '\0';
  past += le16(20000);  // longer than the reader's buffer
  past += std::string(20000, 'x');
  // A real worksheet cut after its fifth record: at a record boundary, before its EOF.
  const std::string old = ReadAll(std::string(KV_SHEETS_DATA) + "/old.wk1");
  size_t boundary = 0;
  for (int i = 0; i < 5 && boundary + 4 <= old.size(); ++i)
    boundary += 4 + (uint8_t(old[boundary + 2]) | uint8_t(old[boundary + 3]) << 8);
  const struct { std::string bytes; int status; const char* message; } cases[] = {
      {cut, 27894, "Unexpected end of the Lotus file"},
      {past, 27894, "Unexpected end of the Lotus file"},
      {old.substr(0, boundary), 27894, "Unexpected end of the Lotus file"},
      {bof, 27894, "Unexpected end of the Lotus file"},
      {bof + LotFile().rec(0x4B, "secret").bytes, 28686, "password-protected"},
      {LotFile().rec(0, le16(0x405)).bytes, 28681, "not supported"},
      {"not a lotus file", 27892, "is not a Lotus worksheet"},
      {LotFile().rec(0, le16(0x406)).rec(0x0F, "\x75").rec(0x10, cell(0, 0, 0)).rec(0x06, "\1").rec(0x01, "").bytes, 28679,
       "A record is shorter than its header says"},
      {old, 0, ""},
  };
  for (const auto& c : cases) {
    const RunResult r = importLotus(dir, c.bytes);
    EXPECT_EQ(r.status, c.status & 0xFF) << c.message << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Each record cut short, to no body, one byte and all but its last byte: the run ends
// with the short-record message, the dump is whole (its end written) and keeps every
// other record's cells (here the cell B2 of value 3, whose record is keptCell). Only
// a cut that takes nothing the reader reads goes by.
void expectCutsReported(const std::string& whole, const std::string& keptCell, const std::string& extra,
                        bool (*unseen)(int opcode, size_t kept, size_t length)) {
  TempDir dir;
  const std::vector<size_t> records = recordStarts(whole);
  ASSERT_GT(records.size(), 10u);
  for (size_t i = 1; i + 1 < records.size(); ++i) {
    const size_t at = records[i], length = uint8_t(whole[at + 2]) | uint8_t(whole[at + 3]) << 8;
    for (size_t kept : {size_t(0), size_t(1), length - 1}) {
      if (kept >= length) continue;
      SCOPED_TRACE("record " + std::to_string(i) + " kept " + std::to_string(kept));
      const std::string cut = cutRecord(whole, at, kept);
      const RunResult r = importLotus(dir, cut, extra);
      const std::string dump = ReadAll(dir / "out.ks");
      EXPECT_NE(dump.find("*END SPREADSHEETS"), std::string::npos) << dump;
      if (whole.substr(at + 4, length) != keptCell) {
        EXPECT_NE(dump.find("A!B2: 3\n"), std::string::npos) << dump;
      }
      if (unseen(uint8_t(whole[at]), kept, length)) {
        EXPECT_EQ(r.status, 0) << r.err;
      } else {
        EXPECT_EQ(r.status, 28679 & 0xFF) << r.err;
        EXPECT_NE(r.err.find("A record is shorter than its header says"), std::string::npos) << r.err;
      }
    }
  }
}

TEST(LotusWk1, RecordsCutShortAreReported) {
  TempDir graphs;
  // A record of no kind read here, and the graph's legends past the last one used.
  expectCutsReported(wk1File(), cell(0x82, 1, 1) + real(3), "-G" + (graphs / "out.graph"), [](int opcode, size_t kept, size_t length) {
    return opcode == 0x99 || (opcode == 0x2E && kept == length - 1);
  });
}

// A 10-byte extended real of the three-dimensional files.
std::string treal(double v) {
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);
  const uint64_t mantissa = v == 0 ? 0 : uint64_t(std::ldexp(m, 64));
  const int exponent = v == 0 ? 0 : (e - 1 + 16383) | (v < 0 ? 0x8000 : 0);
  std::string b;
  for (int i = 0; i < 8; ++i) b += char((mantissa >> (8 * i)) & 0xFF);
  return b + le16(exponent);
}
// Row, sheet, column.
std::string coord(int sheet, int column, int row) { return le16(row) + char(sheet) + char(column); }

std::string wk3File(bool sealed) {
  LotFile f;
  f.rec(0, le16(0x1000) + le16(0) + coord(0, 0, 0) + coord(0, 7, 9) + std::string(14, '\0'));
  if (sealed) f.rec(0x0D, std::string(16, 'k') + le16(0) + std::string(4, '\0'));
  std::string xf14000 = le16(14000) + le16(0) + "Plan" + std::string(1, '\0');
  f.rec(0x04, "")
      .rec(0x08, std::string(4, '\0') + "\3\4\5")
      .rec(0x07, std::string(4, '\0') + "\1\x0c")
      .rec(0x13, bytes({0, 0}) + le16(1) + bytes({0x02, 0, 0, 0, 0x82, 0, 0, 0}))
      .rec(0x13, bytes({0, 2}) + le16(2) + le16(0) + le16(1))  // row 3 repeats row 2
      .rec(0x13, bytes({0, 0}) + le16(3) + bytes({0x72, 0, 0, 0x80, 1}))
      .rec(0x1B, xf14000)
      .rec(0x09, le16(0) + text("total", 16) + coord(0, 0, 0) + coord(0, 0, 4))
      .rec(0x16, coord(0, 0, 0) + "^Total" + std::string(1, '\0'))
      .rec(0x17, coord(0, 0, 1) + treal(2.5))
      .rec(0x17, coord(0, 1, 1) + treal(3))
      .rec(0x18, coord(0, 0, 2) + le16(4 << 1))
      .rec(0x17, coord(0, 0, 3) + treal(60))
      .rec(0x17, coord(0, 1, 3) + treal(59))
      .rec(0x14, coord(0, 2, 0))
      .rec(0x15, coord(0, 2, 1))
      .rec(0x19, coord(0, 2, 2) + treal(1) + bytes({5, 2, 0, 3}))  // the formula 1
      .rec(0x01, "");
  return f.bytes;
}

TEST(LotusWk3, RecordsWorkedExamples) {
  TempDir dir;
  for (bool sealed : {true, false}) {
    const RunResult r = importLotus(dir, wk3File(sealed));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string dump = ReadAll(dir / "out.ks");
    for (const char* line : {"Top Left: A:A1\nBottom Right Corner A:H10\n", "TYPEFACE TABLE\nHelvetica\nEND TYPEFACE TABLE\n",
                             "SHEETS TABLE\nSheet A ~Plan~\nEND SHEETS TABLE\n",
                             "View Columns Visible: A-C\nView Columns Visible: G-ZZ\n", "View Column Widths: B:12 \n",
                             "Named Range, Name: .total. Coordinate: A:A1..A:A5\n", "(',3||) A!A1: Total\n",
                             "(F2||) A!A2: 2.5\n", "(F2||) A!A3: 4\n", "(D3||) A!A4: 59\n", "(D3||) A!B4: 59\n"})
      EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
    // Protection marks only in a sealed file.
    EXPECT_NE(dump.find(sealed ? "P (F2||) A!B2: 3\n" : "\n(F2||) A!B2: 3\n"), std::string::npos) << dump;
    EvalSheet sheet;
    ASSERT_EQ(LoadPellum(sheet.ctx, (dir / "out.ks").c_str(), 0, 0, 0), 0) << dump;
    EXPECT_EQ(sheet.cell("C1")->kind, SS_KIND_ERROR);
    EXPECT_EQ(sheet.cell("C2")->kind, SS_KIND_NA);
  }
}

// A run of cells formatted by an extended attribute entry: its font (typeface, size,
// bold, colour), shading and left border come into the attribute text, and the
// typeface into the typeface table.
TEST(LotusWk3, ExtendedAttributesOfARun) {
  TempDir dir;
  std::string font = le16(4080) + le16(1) + bytes({12, 0}) + std::string(10, '\0') + bytes({1, 0, 0, 0, 2}) + "Arial";
  font += '\0';
  std::string entry = bytes({3}) + le16(1) + le16(0x0102) + bytes({0x07}) + le16(0) + le16(0) + le16(0) +
                      bytes({2, 0, 0});  // 15 bytes
  LotFile f;
  f.rec(0, le16(0x1000) + le16(0) + coord(0, 0, 0) + coord(0, 0, 4) + std::string(14, '\0'))
      .rec(0x1B, font)
      .rec(0x1B, le16(4070) + std::string(10, '\0') + entry)
      .rec(0x13, bytes({0, 0}) + le16(4) + bytes({0x02, 0xC0, 0, 0x40}))
      .rec(0x17, coord(0, 0, 4) + treal(7))
      .rec(0x01, "");
  const RunResult r = importLotus(dir, f.bytes);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string dump = ReadAll(dir / "out.ks");
  EXPECT_NE(dump.find("TYPEFACE TABLE\nArial\nEND TYPEFACE TABLE\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("(F2|B,P12,TF0,FG21|SH8,FG21,BG36,L5FG1) A!A5: 7\n"), std::string::npos) << dump;
}

// Graph records: a chart's name, type and place, its ranges by their keys and its
// texts; charts 0 and 1 and texts before the graph file is open are left out.
TEST(LotusWk3, GraphsGoToTheGraphFile) {
  TempDir dir;
  auto graphRange = [](int chart, char letter, int n, int column, int lastRow) {
    return le16(0) + bytes({25, chart, 'G', letter, n}) + std::string(11, '\0') + coord(0, column, 0) +
           coord(0, column, lastRow);
  };
  auto graphMain = [](int chart, const char* name, int type, int horizontal) {
    std::string b = std::string(1, char(chart)) + text(name, 43);
    b.resize(80, '\0');
    b[44] = char(type);
    b[79] = char(horizontal);
    return b;
  };
  LotFile f;
  f.rec(0, le16(0x1000) + le16(0) + coord(0, 0, 0) + coord(0, 3, 2) + std::string(14, '\0'))
      .rec(0x12, bytes({2, 13}) + "early" + std::string(1, '\0'))
      .rec(0x11, graphMain(2, "sales", 3, 1))
      .rec(0x0A, graphRange(2, '9', 0, 0, 2))
      .rec(0x0A, graphRange(2, '?', 0, 1, 2))
      .rec(0x0A, graphRange(2, 'G', 0, 2, 0))
      .rec(0x0A, graphRange(2, 'G', 29, 3, 2))
      .rec(0x0A, graphRange(1, '9', 0, 0, 2))
      .rec(0x12, bytes({2, 12}) + "Totals" + std::string(1, '\0'))
      .rec(0x11, graphMain(1, "ignored", 0, 0))
      .rec(0x11, graphMain(3, "second", 4, 0))
      .rec(0x01, "");
  const RunResult r = importLotus(dir, f.bytes, "-G" + (dir / "out.graph"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(dir / "out.graph"),
            "Chart Name:sales\nChart Type:Bar2\nChart Top Left:A:A1\nChart Bottom Right:A:G14\n"
            "Chart Group Num#0:A:A1..A:A3\nChart X Group:A:B1..A:B3\nChart Legend#1:A:C1..A:C1\n"
            "Chart Group Num#6:A:D1..A:D3\nChart Title:Totals\nChart End\n"
            "Chart Name:second\nChart Type:Pie\nChart Top Left:A:H1\nChart Bottom Right:A:N14\nChart End\n");
  EXPECT_EQ(importLotus(dir, f.bytes, "-G" + (dir / "missing") + "/out.graph").status, 28680 & 0xFF);
}

TEST(LotusWk3, BadFilesEndWithTheirMessage) {
  TempDir dir;
  const std::string whole = wk3File(false);
  const std::string bof = whole.substr(0, 4 + 26);
  std::string past = bof + "\x16" + std::string(1, '\0') + le16(30000) + std::string(30000, 'x');
  const struct { std::string bytes; int status; const char* message; } cases[] = {
      {bof + LotFile().rec(0x02, "pw").bytes, 28686, "password-protected"},
      {past, 28679, ""},
      {whole.substr(0, whole.size() - 6), 28679, ""},
      {whole.substr(0, whole.size() - 4), 27879, "Unexpected end of the Lotus file"},
  };
  for (const auto& c : cases) {
    const RunResult r = importLotus(dir, c.bytes);
    EXPECT_EQ(r.status, c.status & 0xFF) << c.status << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(LotusWk3, RecordsCutShortAreReported) {
  // The seal's last bytes and the last hidden column cannot be told from a whole record.
  expectCutsReported(wk3File(true), coord(0, 1, 1) + treal(3), "", [](int opcode, size_t kept, size_t length) {
    return (opcode == 0x0D || opcode == 0x08) && kept == length - 1;
  });
}

// Labels keep every letter through a WK3 file: the export program writes them in
// the code page its file header names, and the import program reads them back by it.
TEST(LotusWk3, LabelsInTheFilesCodePage) {
  TempDir dir;
  WriteFile(dir / "in.ks", "*BEGIN SPREADSHEETS VERSION=500/320 ENCODING=NONE\nSpreadsheet Dump Rev 5.00 Line Length 80\n"
                           "('DN||) A!A1: Caf\xe9 Stra\xdf" "e\n");
  const RunResult exp = RunProgram({Program("sheetexp"), Strfl(), "-a", dir / "in.ks", "-3", dir / "out.wk3"});
  ASSERT_EQ(exp.status, 0) << exp.err;
  ASSERT_NE(ReadAll(dir / "out.wk3").find("Caf\x82 Stra\xe1" "e"), std::string::npos);
  const RunResult imp = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "back.ks", "-3", dir / "out.wk3"});
  ASSERT_EQ(imp.status, 0) << imp.err;
  // The dump escapes 8-bit characters by their nibbles: ^oj is 0xE9, ^np 0xDF.
  EXPECT_NE(ReadAll(dir / "back.ks").find("A!A1: Caf^oj Stra^npe\n"), std::string::npos) << ReadAll(dir / "back.ks");
}

// A workbook of numbers, texts and formulas goes to SYLK through ssconvert, into a
// dump, out as WK1 and WK3 through the export program, and back in: every cell
// equals what ssconvert and wks2csv read in the Lotus files.
TEST(LotusPeers, ExportedFilesReadBackAsThePeersReadThem) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  WriteFile(dir / "book.gnumeric", kWorkbook);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", dir / "book.gnumeric", dir / "book.slk"}), 0);
  ASSERT_EQ(RunProgram({Bin(), "-z", Strfl(), "-a", dir / "book.ks", "-s", dir / "book.slk"}).status, 0);
  for (const char* kind : {"-l", "-3"}) {
    const std::string lotus = dir / (std::string("book") + kind + ".wk");
    const RunResult exp = RunProgram({Program("sheetexp"), Strfl(), "-a", dir / "book.ks", kind, lotus});
    ASSERT_EQ(exp.status, 0) << exp.err;
    // The README's command.
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "old.ks", "-l", lotus});
    ASSERT_EQ(r.status, 0) << kind << r.err;
    Imported imported;
    importInto("-l", lotus, dir / "back.ks", &imported);
    const RunResult csv = RunProgram({"/usr/bin/ssconvert", "-I", "Gnumeric_lotus:lotus", lotus, dir / "lotus.csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    expectSameValues(imported, csvOf(dir / "lotus.csv", dir / "lotus2.csv"), kind);
    if (std::string(kind) == "-l") {
      const RunResult w = RunProgram({"/usr/bin/wks2csv", lotus});
      if (w.status == 0) {
        // Its first line names the columns.
        WriteFile(dir / "wks.csv", w.out.substr(w.out.find('\n') + 1));
        // It prints six significant digits.
        expectSameValues(imported, csvOf(dir / "wks.csv", dir / "wks2.csv"), "wks2csv", 1e-5);
      }
    }
    // And out again: every value survives a second trip.
    const std::string again = dir / (std::string("again") + kind + ".wk");
    ASSERT_EQ(RunProgram({Program("sheetexp"), Strfl(), "-a", dir / "back.ks", kind, again}).status, 0);
    Imported twice;
    importInto("-l", again, dir / "twice.ks", &twice);
    expectSameValues(twice, csvOf(dir / "lotus.csv", dir / "lotus3.csv"), kind);
  }
}

}  // namespace
