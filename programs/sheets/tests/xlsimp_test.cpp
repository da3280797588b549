// The import program's Excel reader on workbooks that Gnumeric's ssconvert and
// LibreOffice wrote and on the worksheets the export program writes: the dump,
// loaded and recalculated by the spreadsheet's own reader, holds every cell as
// python3-xlrd reads it; bad files end with their message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "impfixture.h"
#include "imputil.h"
#include "oleaccess.h"
#include "biffrecords.h"
#include "compoundfiles.h"
#include "stg.h"
#include "xlt.h"
#include "ssconvert.h"
#include "xlrdcells.h"

namespace {

using namespace impfixture;

std::string XlsData(const char* name) { return std::string(KV_XLS_DATA) + "/" + name; }

// The dump of a workbook loaded and recalculated, every cell compared with xlrd's;
// the cells of skip are left out.
void expectXlrdCells(const std::string& book, const std::string& dump, const std::vector<std::string>& skip) {
  EvalSheet sheet;
  ASSERT_EQ(LoadPellum(sheet.ctx, dump.c_str(), 0, 0, 0), 0) << ReadAll(dump);
  sheet.recalc();
  const std::vector<XlrdCell> cells = Xlrd(book);
  ASSERT_GT(cells.size(), 20u) << book;
  for (const XlrdCell& c : cells) {
    const std::string a1 = A1(c.sheet, c.row, c.col);
    if (std::find(skip.begin(), skip.end(), a1) != skip.end()) continue;
    const CellObj* ours = sheet.cell(a1.c_str());
    ASSERT_NE(ours, nullptr) << book << " " << a1;
    switch (c.type) {
      case 1: EXPECT_EQ(Latin1ToUtf8(sheet.text(a1.c_str())), c.text) << book << " " << a1; break;
      case 2:
      case 3:
      case 4: EXPECT_NEAR(ours->value, c.number, 1e-9 * std::max(1.0, std::fabs(c.number))) << book << " " << a1; break;
      case 5: EXPECT_TRUE(ours->kind >= 104 || sheet.text(a1.c_str()) == "ERROR" || sheet.text(a1.c_str()) == "NA")
                  << book << " " << a1 << " " << ours->kind;
              break;
    }
  }
  // ssconvert's texts of the first sheet are the cells' texts.
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", book, dump + ".csv"}), 0);
  const auto csv = ParseCsv(ReadAll(dump + ".csv"));
  ASSERT_FALSE(csv.empty());
  for (const XlrdCell& c : cells)
    if (c.sheet == 0 && c.type == 1 && size_t(c.row) < csv.size() && size_t(c.col) < csv[size_t(c.row)].size()) {
      const std::string a1 = A1(0, c.row, c.col);
      if (std::find(skip.begin(), skip.end(), a1) == skip.end()) {
        EXPECT_EQ(Latin1ToUtf8(sheet.text(a1.c_str())), csv[size_t(c.row)][size_t(c.col)]) << book << " " << a1;
      }
    }
}

TEST(ExcelPeers, WorkbooksOfEveryVersionReadAsXlrdReadsThem) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  TempDir dir;
  // LibreOffice keeps no string result of a formula and writes #N/A and #DIV/0! as
  // formulas (NA(), 1/0), which the spreadsheet computes again.
  const struct { std::string file; std::vector<std::string> skip; } books[] = {
      {dir / "book8.xls", {}}, {dir / "book7.xls", {}}, {XlsData("lo97.xls"), {"A:G7", "A:E2", "A:E1"}},
      {dir / "funcs8.xls", {}}};
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", XlsData("book.gnumeric"), books[0].file}), 0);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff7", XlsData("book.gnumeric"), books[1].file}), 0);
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", XlsData("funcs.gnumeric"), books[3].file}), 0);
  for (const auto& book : books) {
    // The README's command.
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "book.ks", "-G", dir / "book.graph", "-E",
                                    dir / "book.side", "-x", book.file});
    ASSERT_EQ(r.status, 0) << book.file << r.err;
    expectXlrdCells(book.file, dir / "book.ks", book.skip);
  }
  // BIFF4 and BIFF3 worksheets of the export program: the first sheet's cells.
  for (const char* version : {"-x4", "-x3"}) {
    const std::string sheet = dir / (std::string("sheet") + version + ".xls");
    const RunResult e =
        RunProgram({Program("sheetexp"), Strfl(), "-L", "-E", dir / "exp.err", "-a", dir / "book.ks", version, sheet});
    ASSERT_EQ(e.status, 0) << e.err;
    // The worksheet reaches no other sheet: such a formula keeps its value, named;
    // the other sheet's cells are left out, named first.
    EXPECT_NE(e.out.find("The formula B:A1*2 has no form in the target"), std::string::npos) << e.out;
    EXPECT_NE(ReadAll(dir / "exp.err").find("the first on line 212 (row 1, column 1): The cell B!A1 is on a sheet after"),
              std::string::npos)
        << ReadAll(dir / "exp.err");
    Imported imported;
    importInto("-x", sheet, dir / "sheet.ks", &imported);
    expectXlrdCells(sheet, dir / "sheet.ks", {});
  }
}

// A date formula's last value counts as its dates do: the values that sheetexp
// writes of LibreOffice's MIN of three dates are its smallest date's, the workbook's
// serial of it (46083, as xlrd reads the cell).
TEST(ExcelPeers, DateResultsAreTheDayOfTheirDates) {
  TempDir dir;
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "book.ks", "-x", XlsData("lobook.xls")});
  ASSERT_EQ(r.status, 0) << r.err;
  const RunResult e = RunProgram({Program("sheetexp"), Strfl(), "-E", dir / "err", "-a", dir / "book.ks",
                                  "-V" + (dir / "book.csv")});
  ASSERT_EQ(e.status, 0) << e.err;
  const std::string csv = ReadAll(dir / "book.csv");
  const std::string first = csv.substr(csv.find('\n') + 1, csv.find(',', csv.find('\n')) - csv.find('\n') - 1);
  EXPECT_EQ(first, "46083") << csv;
  EXPECT_NE(csv.find("\nFirst order," + first + "\n"), std::string::npos) << csv;
}

// A function the spreadsheet lacks, with no one to ask: the cell keeps the value
// LibreOffice stored, recalculated as well, and the filter's line names the cell.
TEST(ExcelPeers, FunctionsTheSpreadsheetLacksKeepTheirValues) {
  TempDir dir;
  const std::string book = XlsData("funcs195.xls");
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "f.ks", "-x", book});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("is not available"), std::string::npos) << r.err;
  EvalSheet sheet;
  ASSERT_EQ(LoadPellum(sheet.ctx, (dir / "f.ks").c_str(), 0, 0, 0), 0) << ReadAll(dir / "f.ks");
  const std::vector<XlrdCell> cells = Xlrd(book);
  const std::pair<const char*, const char*> kept[] = {
      {"B11", "_xlfn.CEILING.MATH"}, {"B12", "COUNTIF"}, {"B13", "SUMIF"}, {"B23", "SEARCH"}};
  for (const auto& [a1, function] : kept) {
    SCOPED_TRACE(a1);
    EXPECT_NE(r.err.find(std::string("A:") + a1 + " Last known value inserted for formula with unknown function " +
                         function + "\n"),
              std::string::npos)
        << r.err;
    const auto stored = std::find_if(cells.begin(), cells.end(), [&](const XlrdCell& c) {
      return c.sheet == 0 && A1(0, c.row, c.col) == std::string("A:") + a1;
    });
    ASSERT_NE(stored, cells.end());
    const uint32_t id = sheet.id(a1);
    ASSERT_NE(id, 0u);
    CellPtr(sheet.ctx, id)->setFlag(CELL_F_OBS);
    CalcCell(sheet.ctx, id, stored->col, stored->row, 0);
    EXPECT_LT(sheet.kind(a1), 104) << "an error state";
    EXPECT_NEAR(sheet.num(a1), stored->number, 1e-9);
  }
}

// Excel's ISBLANK of a formula giving the empty text, error constants of each kind
// and a sum of another sheet's own name (LibreOffice writes it as the text "tloc"),
// recalculated: blank.xls, err9.xls and multi9.xls hold what Excel and LibreOffice
// give.
TEST(ExcelPeers, IsBlankOfAnEmptyTextAndErrorKindsRecalculateToExcelsValues) {
  TempDir dir;
  Imported blank;
  importInto("-x", std::string(KV_SHEETS_DATA) + "/blank.xls", dir / "blank.ks", &blank);
  EXPECT_EQ(blank.sheet.num("C1"), 0);  // ISBLANK(A1), A1 ="", is FALSE
  EXPECT_EQ(blank.sheet.num("C2"), 1);  // ISBLANK(A2) of an empty cell
  EXPECT_EQ(blank.sheet.text("C4"), "text");
  Imported errors;
  importInto("-x", std::string(KV_SHEETS_DATA) + "/err9.xls", dir / "err9.ks", &errors);
  // The states of #REF! and #NAME? (the kinds ERR#REF and ERR#NAME), beside 1/0 and NA().
  const std::pair<const char*, int> kinds[] = {{"A1", 108}, {"A2", 105}, {"A5", 112}, {"A6", 109}};
  for (const auto& [a1, state] : kinds) EXPECT_EQ(errors.sheet.kind(a1), state) << a1;
  Imported sheets;
  importInto("-x", std::string(KV_SHEETS_DATA) + "/multi9.xls", dir / "multi9.ks", &sheets);
  EXPECT_EQ(sheets.sheet.kind("C8"), 109);  // SUM(TLoc): #NAME?, named
  EXPECT_NE(sheets.run.err.find("A:C8 Last known value inserted"), std::string::npos) << sheets.run.err;
}

// A workbook embedded in a Word document: the cells of its sheet, and each missing
// part of the way to it ends the import with its message.
TEST(ExcelEmbedded, WordDocumentSheetComesThrough) {
  TempDir dir;
  const std::string memo = std::string(KV_SHEETS_DATA) + "/memo.doc";
  // The README's command, with the storage LibreOffice gave the object.
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "memo.ks", "-m", memo, "-e", "_2147483647", "-t",
                                  "Workbook", "-v", "8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EvalSheet sheet;
  ASSERT_EQ(LoadPellum(sheet.ctx, (dir / "memo.ks").c_str(), 0, 0, 0), 0) << ReadAll(dir / "memo.ks");
  sheet.recalc();
  for (const auto& [at, text] : {std::pair{"A1", "item"}, {"B1", "cost"}, {"A2", "pens"}, {"A4", "total"}})
    EXPECT_EQ(sheet.text(at), text) << at;
  EXPECT_DOUBLE_EQ(sheet.num("B2"), 2.5);
  EXPECT_DOUBLE_EQ(sheet.num("B4"), 6.5);
  EXPECT_EQ(sheet.kind("B4"), SS_KIND_FORM_NUM);
  EXPECT_NE(ReadAll(dir / "memo.ks").find("~Costs~"), std::string::npos);
  // The document's first record tells a workbook given in its place (a BIFF3
  // worksheet, a compound workbook) from a compound file that is neither; a file
  // whose first record is no BOF ends as it does for -x.
  WriteFile(dir / "sheet.xls", Rec(0x0209, W({0, 16})) + Eof());
  {
    const std::string neither = dir / "neither.cmp";
    const std::u16string name(neither.begin(), neither.end());
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(name.c_str(), STGM_READWRITE | STGM_CREATE, 0, &root), S_OK);
    WriteCompoundStreams(root, {{u"Contents", "not a workbook"}});
    root->Commit(0);
    root->Release();
  }
  WriteFile(dir / "text.txt", "Plain text, no records.\n");
  const struct { std::string file, storage, stream; int status; const char* message; } bad[] = {
      {memo, "_1", "Workbook", 28676, "Could not find PIC structure."},
      {memo, "_2147483647", "Book", 28676, "Could not find an embedded Excel file."},
      {XlsData("lo97.xls"), "_1", "Workbook", 28676, "Could not find Word Document."},
      {dir / "sheet.xls", "_1", "Workbook", 28676, "Could not find Word Document."},
      {dir / "neither.cmp", "_1", "Workbook", 28676, "Not an Excel Workbook"},
      {dir / "text.txt", "_1", "Workbook", 28679, "out of place"},
  };
  for (const auto& b : bad) {
    const RunResult e = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "bad.ks", "-m", b.file, "-e", b.storage, "-t",
                                    b.stream, "-v", "8"});
    EXPECT_EQ(e.status, b.status & 0xFF) << b.file << e.err;
    EXPECT_NE(e.err.find(b.message), std::string::npos) << b.file << e.err;
  }
}

// A Word document made here holding a workbook: its "WordDocument" stream, and the
// workbook's stream in a storage of its "ObjectPool".
void WriteWordWithWorkbook(const std::string& file, const std::string& workbook) {
  const std::u16string name(file.begin(), file.end());
  IStorage* root = nullptr;
  ASSERT_EQ(StgCreateDocfile(name.c_str(), STGM_READWRITE | STGM_CREATE, 0, &root), S_OK);
  WriteCompoundStreams(root, {{u"WordDocument", std::string(32, '\0')}});
  IStorage* pool = nullptr;
  IStorage* object = nullptr;
  ASSERT_EQ(root->CreateStorage(u"ObjectPool", STGM_READWRITE, 0, 0, &pool), S_OK);
  ASSERT_EQ(pool->CreateStorage(u"_1", STGM_READWRITE, 0, 0, &object), S_OK);
  WriteCompoundStreams(object, {{u"Workbook", workbook}});
  object->Commit(0);
  object->Release();
  pool->Commit(0);
  pool->Release();
  root->Commit(0);
  root->Release();
}

// The cells an embedded workbook shows (its OLESIZE record) are a view of the side
// file, named "OLE_VIEW" in the dump, unless the workbook holds a chart sheet.
TEST(ExcelEmbedded, ShownCellsAreTheSideFilesView) {
  TempDir dir;
  // Rows 2 to 5, columns B to D; the second sheet is the active one.
  const std::string oleSize = Rec(0x00DE, W({0, 1, 4}) + std::string{1, 3});
  const std::string window1 = Rec(0x003D, W({0, 0, 9000, 4000, 0x38, 1, 0, 1, 600}));
  const std::string sheet = Bof(0x0600, 0x10) + Number(0, 0, 1) + Eof();
  const std::string chart = Bof(0x0600, 0x20) + Number(5, 5, 55) + Eof();
  const struct {
    std::string records;
    int secondType;
    bool view;
  } cases[] = {{oleSize + window1, 0, true}, {window1, 0, false}, {oleSize + window1, 2, false}};
  for (const auto& c : cases) {
    const std::string globals =
        Bof(0x0600, 5) + c.records + BoundSheet("First", 0) + BoundSheet("Second", c.secondType) + Eof();
    WriteWordWithWorkbook(dir / "memo.doc", globals + sheet + (c.secondType ? chart : sheet));
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "memo.ks", "-E", dir / "memo.side", "-m",
                                    dir / "memo.doc", "-e", "_1", "-t", "Workbook", "-v", "8"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string side = ReadAll(dir / "memo.side");
    EXPECT_EQ(side.find("*SSVIEW OLE_VIEW\n") != std::string::npos, c.view) << side;
    if (c.view) {
      const std::string dump = ReadAll(dir / "memo.ks");
      const std::string named = "Named Range, Name: .OLE_VIEW. Coordinate: B:B2..B:D5\n";
      const size_t at = dump.find(named);
      EXPECT_NE(at, std::string::npos) << dump;
      EXPECT_EQ(dump.find("OLE_VIEW", at + named.size()), std::string::npos) << "named twice\n" << dump;
    }
  }
}

// Formulas whose arguments the spreadsheet counts otherwise, in a workbook ssconvert
// writes: the formula texts of the dump, and their values after recalculation.
TEST(ExcelPeers, FormulaTranslationsWorkedExamples) {
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  // The value after recalculation where it is a number (-1: not compared).
  const struct { const char* formula; const char* text; double value; } cases[] = {
      {"MID(A1,3,2)", "MID((A:A1)&\"\",2,2)", -1},
      {"VLOOKUP(2,A2:B3,2)", "XVLOOKUP(2,A:A2..A:B3,1)", -1},
      {"INDEX(A1:A3,3)", "INDEX(A:A1..A:A3,0,2)", 3},
      {"OR(A2,B1)", "XLOR(A:A2,A:B1)", 1},
      {"NOT(B1)", "IF(#NOT#(A:B1),TRUE(),FALSE())", 0},
      {"DOLLAR(A2,2)", "XLTEXT(A:A2,\"$#,##0.00;($#,##0.00)\")", -1},
      {"SUMPRODUCT(A2:A3,A2:A3)", "SUMPRODUCT(A:A2..A:A3,A:A2..A:A3)", 13},
  };
  std::string cells = "<gnm:Cell Row=\"0\" Col=\"0\" ValueType=\"60\">abcdef</gnm:Cell>"
                      "<gnm:Cell Row=\"1\" Col=\"0\" ValueType=\"40\">2</gnm:Cell>"
                      "<gnm:Cell Row=\"2\" Col=\"0\" ValueType=\"40\">3</gnm:Cell>"
                      "<gnm:Cell Row=\"0\" Col=\"1\" ValueType=\"40\">1</gnm:Cell>";
  int row = 0;
  for (const auto& c : cases) cells += "<gnm:Cell Row=\"" + std::to_string(row++) + "\" Col=\"2\">=" + c.formula + "</gnm:Cell>";
  TempDir dir;
  WriteFile(dir / "f.gnumeric",
            "<?xml version=\"1.0\"?><gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"><gnm:SheetNameIndex>"
            "<gnm:SheetName>Sheet1</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name>"
            "<gnm:Cells>" + cells + "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>");
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-T", "Gnumeric_Excel:excel_biff8", dir / "f.gnumeric", dir / "f.xls"}), 0);
  Imported imported;
  importInto("-x", dir / "f.xls", dir / "f.ks", &imported);
  const std::string dump = ReadAll(dir / "f.ks");
  row = 0;
  for (const auto& c : cases) {
    const std::string at = "C" + std::to_string(++row);
    EXPECT_NE(dump.find("A!" + at + ";"), std::string::npos) << c.formula;
    EXPECT_NE(dump.find(std::string("  =") + c.text + "\n"), std::string::npos) << c.formula << dump;
    if (c.value >= 0) {
      EXPECT_DOUBLE_EQ(imported.sheet.num(at.c_str()), c.value) << c.formula;
    }
  }
  EXPECT_EQ(imported.sheet.text("C1"), "cd");
  EXPECT_EQ(imported.sheet.text("C6"), "$2.00");
}

// A BIFF3 worksheet built record by record.
struct XlsRecords {
  std::string bytes;
  XlsRecords& rec(int type, const std::string& body) {
    bytes += char(type & 0xFF);
    bytes += char(type >> 8);
    bytes += char(body.size() & 0xFF);
    bytes += char(body.size() >> 8);
    bytes += body;
    return *this;
  }
};
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

std::string le32(long v) { return le16(int(v & 0xFFFF)) + le16(int((v >> 16) & 0xFFFF)); }
std::string bytes8(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}

// A BIFF8 workbook stream in a compound file of its own.
void writeBook(const std::string& path, const std::string& stream) {
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT] = {};
  table[16].func = reinterpret_cast<OleGenericFunc>(&StgCreateDocfile);
  table[17].func = reinterpret_cast<OleGenericFunc>(&WidenLatin1);
  LoadOleExportFuncsC(table);
  OleHandle* h = CreateOle(path.c_str(), "Workbook");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WriteOle(h, uint32_t(stream.size()), stream.data()), int(stream.size()));
  CloseStream(h);
}

// A worksheet with an embedded stacked horizontal bar chart, and a chart sheet: the
// graph file's lines for each; the worksheet's own records around the chart.
TEST(ExcelCharts, EmbeddedChartAndChartSheetLines) {
  TempDir dir;
  const std::string bof8 = le16(0x600) + le16(5) + std::string(12, '\0');
  auto bof = [](int type) { return le16(0x600) + le16(type) + std::string(12, '\0'); };
  auto sheet = [](const std::string& name, int kind) {
    return le32(0) + char(0) + char(kind) + char(name.size()) + char(0) + name;
  };
  // Relative references to column A, rows 1 to 3, and to B1.
  const std::string area = std::string(1, '\x25') + le16(0) + le16(2) + le16(0xC000) + le16(0xC000);
  const std::string cellB1 = std::string(1, '\x24') + le16(0) + le16(0xC001);
  auto ai = [](int id, int type, const std::string& tokens) {
    return std::string{char(id), char(type)} + le16(0) + le16(0) + le16(int(tokens.size())) + tokens;
  };
  std::string anchor = le16(2) + le16(512) + le16(1) + le16(0) + le16(9) + le16(0) + le16(15) + le16(256);
  XlsRecords w;
  w.rec(0x0809, bof8).rec(0x85, sheet("2001 Plan", 0)).rec(0x85, sheet("Graph", 2)).rec(0x0A, "");
  w.rec(0x0809, bof(0x10));
  for (int r = 0; r < 3; ++r) w.rec(0x0203, le16(r) + le16(0) + le16(15) + bytes8(r + 1));
  w.rec(0xFD, le16(5) + le16(0) + le16(15) + le32(7));  // a shared string the workbook has no table for
  w.rec(0xEC, std::string(30, '\0') + anchor + std::string(8, '\0'))
      .rec(0x0809, bof(0x20))
      .rec(0x1002, le32(0) + le32(0) + le32(360L << 16) + le32(216L << 16))  // 5 by 3 inches
      .rec(0x1033, "")
      .rec(0x1003, std::string(12, '\0'))
      .rec(0x1033, "")
      .rec(0x1051, ai(0, 1, ""))
      .rec(0x100D, le16(0) + char(5) + char(0) + "Sales")
      .rec(0x1051, ai(1, 2, area))
      .rec(0x1051, ai(2, 2, area))
      .rec(0x1034, "")
      .rec(0x1034, "")
      .rec(0x1014, std::string(20, '\0'))  // the chart group: the legend texts so far are done
      .rec(0x1017, le16(0) + le16(0) + le16(3))
      .rec(0x1051, ai(0, 2, cellB1))
      .rec(0x1027, le16(1) + le16(0) + le16(0))
      .rec(0x0A, "")
      .rec(0x0A, "");
  w.rec(0x0809, bof(0x20))
      .rec(0x1002, le32(0) + le32(0) + le32(72L << 16) + le32(72L << 16))
      .rec(0x1033, "")
      .rec(0x1003, std::string(12, '\0'))
      .rec(0x1033, "")
      .rec(0x1051, ai(1, 2, area))
      .rec(0x1034, "")
      .rec(0x1034, "")
      .rec(0x1018, le16(0))
      .rec(0x9999 & 0x10FF, "past the chart table")
      .rec(0x0A, "");
  writeBook(dir / "chart.xls", w.bytes);
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "chart.ks", "-G", dir / "chart.graph", "-x",
                                  dir / "chart.xls"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadAll(dir / "chart.graph"),
            "Chart Name:Chart\nChart Top Left:A:C2\nChart Bottom Right:A:J16\nChart Top Left X Position:0.50\n"
            "Chart Top Left Y Position:0.00\nChart Bottom Right X Position:0.00\nChart Bottom Right Y Position:0.25\n"
            "Chart Width:5000\nChart Height:3000\nChart Legend#0:Sales\nChart Group:A:A1..A:A3\n"
            "Chart Axis Labels:A:A1..A:A3\nChart Type:Bar2\nChart Title:A:B1\nChart End\n"
            "Chart Name:Chart1\nChart Top Left:B:A1\nChart Bottom Right:B:I22\nChart Top Left X Position:0.00\n"
            "Chart Top Left Y Position:0.00\nChart Bottom Right X Position:0.00\nChart Bottom Right Y Position:0.00\n"
            "Chart Width:1000\nChart Height:1000\nChart Group:B:A1..B:A3\nChart Type:Line1\nChart End\n");
  // The worksheet's cells are still there; a sheet name beginning with digits gets
  // a prefix; a shared string past the table is an empty text, with a report.
  const std::string dump = ReadAll(dir / "chart.ks");
  EXPECT_NE(dump.find("A!A3: 3"), std::string::npos) << dump;
  EXPECT_NE(dump.find("~___2001 Plan~"), std::string::npos) << dump;
  EXPECT_NE(dump.find("A!A6: \n"), std::string::npos) << dump;
  EXPECT_NE(r.err.find("Shared string missing"), std::string::npos) << r.err;
  // A chart cut short ends the import.
  writeBook(dir / "cut.xls", w.bytes.substr(0, w.bytes.size() - 30));
  EXPECT_EQ(RunProgram({Bin(), "-z", Strfl(), "-a", dir / "cut.ks", "-x", dir / "cut.xls"}).status, 28679 & 0xFF);
}

// LibreOffice's bar chart: its place, size and type, and the series ranges that
// ssconvert reads in the same file.
TEST(ExcelCharts, LibreOfficeChartHasTheRangesSsconvertReads) {
  TempDir dir;
  const std::string book = std::string(KV_SHEETS_DATA) + "/lochart.xls";
  const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "c.ks", "-G", dir / "c.graph", "-x", book});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string graph = ReadAll(dir / "c.graph");
  for (const char* line : {"Chart Name:Chart\nChart Top Left:A:B3\nChart Bottom Right:A:G16\n", "Chart Width:3944\n",
                           "Chart Height:2361\n", "Chart Type:Column1\n"})
    EXPECT_NE(graph.find(line), std::string::npos) << line << graph;
  if (runTool({"/usr/bin/ssconvert", "--version"}) != 0) GTEST_SKIP() << "no ssconvert";
  ASSERT_EQ(runTool({"/usr/bin/ssconvert", "-T", "Gnumeric_XmlIO:sax:0", book, dir / "c.xml"}), 0);
  // ssconvert's series: dimension 0 the categories, 1 the values, as Sheet1!$B$1:$B$3.
  const std::string xml = ReadAll(dir / "c.xml");
  auto dimension = [&](const char* id) {
    const size_t at = xml.find(std::string("<dimension id=\"") + id + "\"");
    if (at == std::string::npos) return std::string();
    const size_t from = xml.find('>', at) + 1;
    std::string range = xml.substr(from, xml.find('<', from) - from), out;
    for (char c : range.substr(range.find('!') + 1))
      if (c != '$') out += c;
    const size_t colon = out.find(':');
    return "A:" + out.substr(0, colon) + "..A:" + out.substr(colon + 1);
  };
  EXPECT_NE(graph.find("Chart Group:" + dimension("1") + "\n"), std::string::npos) << graph << xml;
  EXPECT_NE(graph.find("Chart Axis Labels:" + dimension("0") + "\n"), std::string::npos) << graph;
}

TEST(Excel, BadFilesEndWithTheirMessage) {
  TempDir dir;
  const std::string bof3 = XlsRecords().rec(0x0209, le16(0) + le16(16)).bytes;
  const std::string number = XlsRecords().rec(0x0203, le16(0) + le16(0) + le16(15) + std::string(8, '\0')).bytes;
  const struct { std::string bytes; int status; const char* message; } cases[] = {
      {bof3 + XlsRecords().rec(0x2F, "key").bytes + number, 28686, "password-protected"},
      {XlsRecords().rec(0x0809, le16(0x0500) + le16(5) + std::string(4, '\0')).bytes, 28679, ""},
      {XlsRecords().rec(0x0009, le16(0) + le16(16)).bytes, 28683, "oldest version"},
      {XlsRecords().rec(0x0209, le16(0) + le16(0x20)).bytes, 28673, ""},
      {XlsRecords().rec(0x0209, le16(0) + le16(0x40)).bytes, 28674, ""},
      {std::string("\xd0\xcf\x11\xe0 not a compound file"), 28676, "Not an Excel Workbook"},
      // Cut short, and a body past the end: reported, and the cells before it are kept.
      {bof3 + number + number.substr(0, 9), 28695, "ends before its last sheet does"},
      {bof3 + number + "\x03\x02\xff\x7f" + "xx", 28695, "ends before its last sheet does"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "bad.xls", c.bytes);
    const RunResult r = RunProgram({Bin(), "-z", Strfl(), "-a", dir / "bad.ks", "-x", dir / "bad.xls"});
    EXPECT_EQ(r.status, c.status & 0xFF) << c.status << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.status << r.err;
    if (c.status == 28686) {
      EXPECT_EQ(ReadAll(dir / "bad.ks").find("A!A1"), std::string::npos);
    }
    if (c.status == 28695) {
      EXPECT_NE(ReadAll(dir / "bad.ks").find("A!A1: 0\n"), std::string::npos) << ReadAll(dir / "bad.ks");
    }
  }
}

}  // namespace
