// Names, location texts and the back pointers of formula cells: defining, renaming
// and deleting names as the cells that use them see it, the name and sheet-name rules,
// the location parsers, and the dependencies that putting formulas registers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "attrpool.h"
#include "cellput.h"
#include "formula.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "rangegrid.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "shared.h"
#include "ssutil.h"
#include "verify.h"
#include "zarray.h"

namespace {

// Fixture for the tests below: each gets a fresh document, enters formulas through putFormula,
// reads them back as text, and ends many steps with faults(), which runs the engine's whole
// consistency check. The helpers take column before row, while Coord and Rng put rows first, so
// the order swaps inside them.
class Sheet : public ::testing::Test {
 protected:
  SheetDoc doc;
  // Initialised from doc, so it has to be declared after it.
  SSX* ctx = doc.ctx;
  void SetUp() override { ssLoadVocabulary(ctx); }

  // PutForm writes to the current window's open cell, so the position is set there first. The
  // result is the id of the cell, or 0 when the text does not compile, in which case
  // ctx->macroError and formErrPos tell why.
  uint32_t putFormula(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    return PutForm(ctx, text, 0);
  }
  // Prints the formula as the cell at this position shows it; the position is passed along because
  // relative references are printed from it. The cell must hold a formula, since its content is
  // taken as one.
  std::string text(int col, int row) {
    uint32_t id = GetCell(ctx, col, row, 0);
    char out[FORM_TEXT_MAX + 1];
    GetDspForm(ctx, CellPtr(ctx, id)->content, out, col, row, 0);
    return out;
  }
  uint32_t cell(int col, int row) { return GetCell(ctx, col, row, 0); }
  // Corners are 0-based: absRange(1, 0, 1, 2) is B1..B3 on sheet 0.
  RRng absRange(int c1, int r1, int c2, int r2) {
    Rng r{r1, r2, int16_t(c1), 0, int16_t(c2), 0};
    RRng rr;
    RngToRRng(ctx, &r, &rr);
    return rr;
  }
  // 0 means the document is consistent. The report goes to a temporary file and is copied to
  // stderr only when something was found, so passing tests stay quiet.
  int faults() {
    FILE* f = std::tmpfile();
    int n = VerifySS(ctx, f);
    if (n) {   // show the report of a failing check
      std::rewind(f);
      char line[256];
      while (std::fgets(line, sizeof line, f)) std::fputs(line, stderr);
    }
    std::fclose(f);
    return n;
  }
};

// Follows one name through undefined, defined, renamed and deleted. The formulas hold the name's
// id rather than its text, so the id stays the same throughout and only the printed text changes.
TEST_F(Sheet, DefiningRenamingAndDeletingANameUpdatesTheCellsThatUseIt) {
  ASSERT_NE(putFormula(0, 0, "+Total*2"), 0u);
  ASSERT_NE(putFormula(0, 1, "+SUM(Total)"), 0u);
  // The formulas already created the name by mentioning it. NameLookup finds it though it is
  // undefined, whereas GetNameID gives 0 until it has a definition. An undefined name prints with
  // a leading question mark.
  uint32_t id = NameLookup(ctx, " total ");
  EXPECT_EQ(GetNameID(ctx, "Total"), 0u);
  EXPECT_EQ(NameLookup(ctx, "TOTAL"), id);
  EXPECT_EQ(ctx->macroError, FWARN_UNDEFINED_NAME);
  EXPECT_EQ(text(0, 0), "+?Total*2");

  // Each step is preceded by clearing the flags; otherwise a flag left from an earlier step would
  // make bothObsolete() pass without the step having marked anything.
  auto clearObsolete = [&] {
    for (int r = 0; r < 2; ++r) CellPtr(ctx, cell(0, r))->clearFlag(CELL_F_OBS);
  };
  auto bothObsolete = [&] {
    return CellPtr(ctx, cell(0, 0))->hasFlag(CELL_F_OBS) && CellPtr(ctx, cell(0, 1))->hasFlag(CELL_F_OBS);
  };
  // B1 gets a value before the name is defined over B1..B3, so the range has a real cell in it.
  // Putting it may touch flags, hence the clearing after it.
  Coord b1{0, 1, 0};
  PutCell(ctx, 0, &b1, SS_KIND_NUMBER, 4, 0, 0, 0);
  clearObsolete();
  RRng def = absRange(1, 0, 1, 2);
  RedefName(ctx, id, &def);
  EXPECT_EQ(GetNameID(ctx, "total"), id);   // the same object the formulas hold
  EXPECT_TRUE(bothObsolete());
  EXPECT_EQ(text(0, 0), "+Total*2");
  Rng defRange{0, 2, 1, 0, 1, 0};
  // The name's block takes the range and stands in the grid for it.
  EXPECT_TRUE(rngEqual(ctx, &ssGetNameHashBlock(ctx, "Total")->blk.rng, &defRange));
  EXPECT_TRUE(ssVfyNameGridCellPtrs(ctx, NamePtr(ctx, id), &defRange));
  EXPECT_EQ(faults(), 0);

  clearObsolete();
  CngName(ctx, id, "Sales");
  EXPECT_TRUE(bothObsolete());
  EXPECT_EQ(text(0, 0), "+Sales*2");
  EXPECT_EQ(text(0, 1), "+SUM(Sales)");
  EXPECT_EQ(GetNameID(ctx, "Total"), 0u);

  clearObsolete();
  // Deleting takes the definition away but leaves the name object, since formulas still use it:
  // they go back to printing ?Sales. A second DelName finds no definition and returns 0.
  EXPECT_EQ(DelName(ctx, "sales"), 1);
  EXPECT_TRUE(bothObsolete());
  EXPECT_EQ(text(0, 0), "+?Sales*2");
  // B1 was in the deleted range and must no longer point back to the name.
  EXPECT_FALSE(check_for_bkptr(ctx, cell(1, 0), id));
  EXPECT_EQ(DelName(ctx, "sales"), 0);
  // The printed text compiles back to the same name.
  ASSERT_NE(putFormula(2, 0, "+?Sales*2"), 0u);
  // Equal formulas share one object, so equal content ids prove that the question mark was read as
  // a mark and not as part of the name.
  EXPECT_EQ(CellPtr(ctx, cell(2, 0))->content, CellPtr(ctx, cell(0, 0))->content);
  EXPECT_EQ(faults(), 0);

  // A cell that stops using the name leaves its dependents.
  ctx->curWin->openCell = Coord{0, 0, 0};
  Coord a1{0, 0, 0};
  PutCell(ctx, 0, &a1, SS_KIND_NUMBER, 1, 0, 0, 0);
  // C1 joined the users above and A1 has just left, which leaves A2 and C1, in this order.
  const NameBlock* nb = ssGetNameHashBlock(ctx, NamePtr(ctx, id)->text);
  ASSERT_NE(nb, nullptr);
  std::vector<uint32_t> deps(nb->blk.deps, nb->blk.deps + nb->blk.count);
  EXPECT_EQ(deps, (std::vector<uint32_t>{cell(0, 1), cell(2, 0)}));
}

TEST_F(Sheet, NameLookupCutsTrimsAndIgnoresCase) {
  uint32_t a = NameLookup(ctx, "  Profit  ");
  EXPECT_EQ(NameGen(ctx, "PROFIT", 0), a);
  // Both texts have 31 characters and differ in the last one only; they give the same name, so the
  // 31st character does not count.
  std::string base(30, 'n');
  uint32_t b = NameLookup(ctx, (base + "x").c_str());
  EXPECT_EQ(NameLookup(ctx, (base + "y").c_str()), b);
  char out[40];
  EXPECT_EQ(SSGenNewName(ctx, "Fresh", out), 1);
  EXPECT_STREQ(out, "Fresh");
  // With Profit and Profit1 both taken, the first free number is 2. A text not in use, such as
  // Fresh above, comes back unchanged.
  NameLookup(ctx, "Profit1");
  ASSERT_EQ(SSGenNewName(ctx, "Profit", out), 1);
  EXPECT_STREQ(out, "Profit2");
}

TEST_F(Sheet, NameRules) {
  // The refused texts start with a digit, resemble a cell or a column (ab3, ab), are words of the
  // formula language (pi, TRUE, rand), contain an operator, or are too long. Spaces inside are
  // allowed.
  const struct {
    const char* text;
    int sheetOk;
  } sheets[] = {{"Sales", 1}, {"Qtr 2", 1}, {"Sales 2024", 1}, {"1st", 0}, {"a1b", 0}, {"ab3", 0},
                {"ab", 0},   {"pi", 0},  {"Error", 0},      {"TRUE", 0}, {"rand", 0}, {"a+b", 0},
                {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0}};
  for (const auto& s : sheets) EXPECT_EQ(VfyPName(ctx, s.text), s.sheetOk) << s.text;
  EXPECT_EQ(VfyVName(ctx, "My view"), 1);
  EXPECT_EQ(VfyVName(ctx, "a{b"), 0);
  EXPECT_EQ(VfyChartName(ctx, "Chart 1"), 1);
  EXPECT_EQ(VfyChartName(ctx, "a:b"), 0);

  char buf[64];
  // A non-zero result says the text had to be altered. A leading digit gets three underscores in
  // front, and characters such as + and . become q, while the space stays. The buffer is filled in
  // either case.
  EXPECT_NE(AssureValidRangeName(ctx, "1st total+x", buf, 40), 0);
  EXPECT_STREQ(buf, "___1st totalqx");
  EXPECT_EQ(AssureValidRangeName(ctx, "abc", buf, 40), 0);
  EXPECT_STREQ(buf, "abc");
  EXPECT_NE(AssureValidRangeName(ctx, "abc.d", buf, 40), 0);
  EXPECT_STREQ(buf, "abcqd");
}

TEST_F(Sheet, LocationTexts) {
  // Sheet 1 is now reachable both by its letter B and by the name Sales. There is no third sheet,
  // which is why C:A1 fails below.
  mkplate(ctx, 1);
  ctx->doc->plates[1].name = ssTaskCopyText(ctx, "Sales");
  // Columns count letters in base 26 from 0: AA is 26 and ZZ is 26*26+26-1 = 701. Rows run from 1
  // to 32767 in text and from 0 to 32766 inside, so A0 and A32768 fall just outside. This parser
  // takes no $ signs.
  const struct {
    const char* text;
    int ok;
    Rng want;
  } cells[] = {
      {"B7", 1, {6, 6, 1, 0, 1, 0}},         {"b7", 1, {6, 6, 1, 0, 1, 0}},
      {"AA1", 1, {0, 0, 26, 0, 26, 0}},      {"ZZ32767", 1, {32766, 32766, 701, 0, 701, 0}},
      {"Sales:B7", 1, {6, 6, 1, 1, 1, 1}},   {"B:C2", 1, {1, 1, 2, 1, 2, 1}},
      {"A0", 0, {}}, {"A32768", 0, {}}, {"$A1", 0, {}}, {"C:A1", 0, {}},
  };
  for (const auto& c : cells) {
    Rng r{};
    EXPECT_EQ(ssPrsCell(ctx, c.text, &r, 0), c.ok) << c.text;
    if (c.ok) {
      // The whole struct is compared, so the sheets and both corners count, not just the first
      // cell.
      EXPECT_EQ(std::memcmp(&r, &c.want, sizeof r), 0) << c.text;
    }
  }
  Rng r;
  // The corners come out ordered whichever way they are written.
  ASSERT_TRUE(ssPrsRng(ctx, "C9..A1", &r, 0));
  EXPECT_EQ(r.row1, 0);
  EXPECT_EQ(r.row2, 8);
  EXPECT_EQ(r.col2, 2);
  // The sheet belongs to the first corner only; the second takes the default sheet 0 passed as the
  // last argument. Ordering then gives sheets 0 to 1.
  ASSERT_TRUE(ssPrsRng(ctx, "Sales:A1..B2", &r, 0));
  EXPECT_EQ(r.sheet1, 0);
  EXPECT_EQ(r.sheet2, 1);
  EXPECT_FALSE(ssPrsRng(ctx, "A1...B9", &r, 0));
  for (const char* cols : {"C-F", "C..F", "F-C"}) {
    ASSERT_TRUE(ssPrsCols(ctx, cols, &r, 0)) << cols;
    EXPECT_EQ(r.col1, 2);
    EXPECT_EQ(r.col2, 5);
    // Row -1 marks whole columns; whole rows have column -1 in the same way.
    EXPECT_EQ(r.row1, -1);
    EXPECT_EQ(r.row2, 32766);
  }
  ASSERT_TRUE(ssPrsRows(ctx, "3..9", &r, 0));
  EXPECT_EQ(r.row1, 2);
  EXPECT_EQ(r.row2, 8);
  EXPECT_EQ(r.col1, -1);
  EXPECT_FALSE(ssPrsRows(ctx, "1234567", &r, 0));
  EXPECT_FALSE(ssPrsRows(ctx, "0", &r, 0));

  RRng rr;
  ASSERT_TRUE(ssPrsRCell(ctx, "$A1", &rr, 0));
  EXPECT_EQ(rr.colAAbs, 1);
  EXPECT_EQ(rr.rowAAbs, 0);
  ASSERT_TRUE(ssPrsRCell(ctx, "$Sales:A$1", &rr, 0));
  EXPECT_EQ(rr.sheetAAbs, 1);
  EXPECT_EQ(rr.sheetA, 1);
  EXPECT_EQ(rr.colAAbs, 0);
  EXPECT_EQ(rr.rowAAbs, 1);
  // A relative column is an offset from the base cell and wraps at the sheet's edge: from B1
  // (column 1), -3 gives -2, and with 702 columns that is 700. One relative part is enough for
  // rngIsRelative.
  RRng off{};
  off.colA = off.colB = -3;
  off.rowAAbs = off.rowBAbs = off.sheetAAbs = off.sheetBAbs = 1;
  Coord base{0, 1, 0};
  RRngToRng(ctx, &off, &r, &base);
  EXPECT_EQ(r.col1, 700);
  EXPECT_EQ(rngIsRelative(ctx, &off), 1);

  // ReadPrompt takes one location and leaves rest at the start of the next, past the separator.
  // Blank input is PROMPT_NOTHING, while a separator with nothing before it is PROMPT_EMPTY.
  const char* rest = nullptr;
  EXPECT_EQ(ReadPrompt(ctx, 1, "A1 B2", &r, &rest), PROMPT_OK);
  EXPECT_STREQ(rest, "B2");
  EXPECT_EQ(ReadPrompt(ctx, 1, "", &r, &rest), PROMPT_NOTHING);
  EXPECT_EQ(ReadPrompt(ctx, 1, "   ", &r, &rest), PROMPT_NOTHING);
  EXPECT_EQ(ReadPrompt(ctx, 1, ",A1", &r, &rest), PROMPT_EMPTY);
  EXPECT_EQ(ReadPrompt(ctx, 2, "A1", &r, &rest), PROMPT_INVALID);
  EXPECT_EQ(ReadPrompt(ctx, 0, std::string(600, 'A').c_str(), &r, &rest), PROMPT_TOO_LONG);
  // The text holds two locations: it passes with 2 as the last argument and gives 20576 with 1.
  EXPECT_EQ(VfyPrompt(ctx, 1, "A1, B2..C3", 2), 0);
  EXPECT_EQ(VfyPrompt(ctx, 1, "A1, B2..C3", 1), 20576);
  EXPECT_EQ(VfyPrompt(ctx, 3, "A", 0), 20578);
  // Sheet letters count like columns, from A as 0, so AB is 27; a text that is not letters alone
  // gives -1.
  EXPECT_EQ(IsDefPlateStr(ctx, "AB"), 27);
  EXPECT_EQ(IsDefPlateStr(ctx, "A1"), -1);
}

// In a chain of column or row texts only the other text's first column or row counts,
// and that is the smallest of all that follow; a chain of any length is read.
TEST_F(Sheet, ColumnAndRowChains) {
  mkplate(ctx, 1);
  // In A-F-C the part after A starts at C (2), so the result is A..C and F is lost; in F-C-A that
  // part starts at A, giving A..F. A sheet prefix covers only its own link, so B:C..F spans sheets
  // 0 to 1. Trailing spaces pass, but spaces around the dash, a dangling dash, a single dot or a
  // row 0 anywhere fail the whole text.
  const struct {
    bool cols;
    const char* text;
    int ok, lo, hi, s1, s2;
  } spans[] = {
      {true, "F-C-A", 1, 0, 5, 0, 0},  {true, "A-F-C", 1, 0, 2, 0, 0},   {true, "B:C..F", 1, 2, 5, 0, 1},
      {true, "C..B:F", 1, 2, 5, 0, 1}, {true, "C - F", 0, 0, 0, 0, 0},   {true, "C  ", 1, 2, 2, 0, 0},
      {true, "C-", 0, 0, 0, 0, 0},     {true, "C-F-", 0, 0, 0, 0, 0},    {true, "C.F", 0, 0, 0, 0, 0},
      {false, "9-3-5", 1, 2, 8, 0, 0}, {false, "B:3..9", 1, 2, 8, 0, 1}, {false, "3-9-0", 0, 0, 0, 0, 0},
  };
  for (const auto& c : spans) {
    Rng r{};
    int ok = c.cols ? ssPrsCols(ctx, c.text, &r, 0) : ssPrsRows(ctx, c.text, &r, 0);
    ASSERT_EQ(ok, c.ok) << c.text;
    if (!ok) continue;
    EXPECT_EQ(c.cols ? r.col1 : r.row1, c.lo) << c.text;
    EXPECT_EQ(c.cols ? r.col2 : r.row2, c.hi) << c.text;
    EXPECT_EQ(r.sheet1, c.s1) << c.text;
    EXPECT_EQ(r.sheet2, c.s2) << c.text;
  }
  // Hundreds of thousands of links, as a macro argument or a file may hold them.
  std::string cols, rows;
  // The comma joins both appends into the loop body, so the two chains grow together to 300000
  // links each.
  for (int i = 0; i < 300000; ++i) cols += "ZZ-", rows += "32767..";
  Rng r{};
  ASSERT_EQ(ssPrsCols(ctx, (cols + "A").c_str(), &r, 0), 1);
  EXPECT_EQ(r.col1, 0);
  EXPECT_EQ(r.col2, 701);
  // The last link is no column, so the whole chain fails despite the valid links before it.
  EXPECT_EQ(ssPrsCols(ctx, (cols + "1").c_str(), &r, 0), 0);
  ASSERT_EQ(ssPrsRows(ctx, (rows + "1").c_str(), &r, 0), 1);
  EXPECT_EQ(r.row1, 0);
  EXPECT_EQ(r.row2, 32766);
}

// Names stand in for cells and ranges where the location texts allow them.
TEST_F(Sheet, NamesInLocationTexts) {
  // Corner is C5 on sheet 0 with every part absolute; Block is B2..D10.
  RRng one{};
  one.rowA = one.rowB = 4;
  one.colA = one.colB = 2;
  one.colAAbs = one.colBAbs = one.rowAAbs = one.rowBAbs = one.sheetAAbs = one.sheetBAbs = 1;
  RedefName(ctx, NameLookup(ctx, "Corner"), &one);
  RRng block = absRange(1, 1, 3, 9);
  RedefName(ctx, NameLookup(ctx, "Block"), &block);
  NameLookup(ctx, "Later");   // made by a reference, not defined

  Rng r{};
  ASSERT_EQ(ssPrsCell(ctx, "corner", &r, 0), 1);
  EXPECT_EQ(r.row1, 4);
  EXPECT_EQ(r.col2, 2);
  EXPECT_EQ(ssPrsCell(ctx, "Block", &r, 0), 0);   // not a single cell
  EXPECT_EQ(ssPrsCell(ctx, "Later", &r, 0), 0);
  EXPECT_EQ(ssPrsCell(ctx, "1Corner", &r, 0), 1);   // the text after a first non-letter
  ASSERT_EQ(ssPrsRng(ctx, "Block", &r, 0), 1);
  EXPECT_EQ(r.row2, 9);
  // A name can be one corner of a range: A1 and C5 give rows 0 to 4 and columns 0 to 2.
  ASSERT_EQ(ssPrsRng(ctx, "A1..Corner", &r, 0), 1);
  EXPECT_EQ(r.row2, 4);
  EXPECT_EQ(r.col2, 2);

  RRng rr{};
  EXPECT_EQ(ssPrsRCell(ctx, "Corner", &rr, 0), 1);
  EXPECT_EQ(rr.rowA, 4);
  EXPECT_EQ(ssPrsRCell(ctx, "Block", &rr, 0), 0);
  EXPECT_EQ(rr.rowB, 9);   // copied out all the same
  ASSERT_EQ(ssPrsRRng(ctx, "Block", &rr, 0), 1);
  EXPECT_EQ(rr.colB, 3);
  ASSERT_EQ(ssPrsRRng(ctx, "C$9..$A1", &rr, 0), 1);   // corners as written, not ordered
  EXPECT_EQ(rr.colA, 2);
  EXPECT_EQ(rr.rowA, 8);
  EXPECT_EQ(rr.rowAAbs, 1);
  EXPECT_EQ(rr.colAAbs, 0);
  EXPECT_EQ(rr.colB, 0);
  EXPECT_EQ(rr.colBAbs, 1);
  EXPECT_EQ(rr.rowBAbs, 0);

  // A kind the prompt does not know is taken as it stands.
  r = Rng{7, 7, 7, 0, 7, 0};
  const char* rest = nullptr;
  // The range keeps the values it had before the call, yet the word is still consumed, so rest
  // stands at B2.
  EXPECT_EQ(ReadPrompt(ctx, 9, "whatever B2", &r, &rest), PROMPT_OK);
  EXPECT_EQ(r.row1, 7);
  EXPECT_STREQ(rest, "B2");
}

// A formula is registered in two ways: single cells carry back pointers to it, while a range gets
// a block in the grid. Taking the formula away must undo both.
TEST_F(Sheet, FormulasRegisterAsDependentsOfWhatTheyRead) {
  Coord c1{0, 2, 0};
  PutCell(ctx, 0, &c1, SS_KIND_NUMBER, 3, 0, 0, 0);
  uint32_t a1 = putFormula(0, 0, "+B1+C1..C2");
  ASSERT_NE(a1, 0u);
  // The empty cell the formula reads became a blank holding the back pointer.
  ASSERT_NE(cell(1, 0), 0u);
  EXPECT_EQ(CellPtr(ctx, cell(1, 0))->kind, SS_KIND_BLANK);
  EXPECT_TRUE(check_for_bkptr(ctx, cell(1, 0), a1));
  Rng c1c2{0, 1, 2, 0, 2, 0};
  EXPECT_TRUE(ssRngHasBackPtr(ctx, &c1c2, a1));   // the range's one block
  EXPECT_EQ(text(0, 0), "+B1+C1..C2");
  // Removing the blank keeps it while the formula reads it.
  Coord b1{0, 1, 0};
  // The call succeeds, but B1 has to remain as the place where the back pointer is kept.
  EXPECT_NE(RemoveCell(ctx, &b1), 0u);
  EXPECT_NE(cell(1, 0), 0u);
  uint32_t d1 = putFormula(3, 0, "+B1*2");
  // B1's readers are numbered from 0, here A1 and then D1.
  EXPECT_EQ(GetBkptr(ctx, cell(1, 0), 0), int64_t(a1));
  EXPECT_EQ(GetBkptr(ctx, cell(1, 0), 1), int64_t(d1));
  EXPECT_EQ(faults(), 0);

  // Text put over the formula takes its back pointers away and releases it.
  uint32_t form = CellPtr(ctx, a1)->content;
  Coord a{0, 0, 0};
  PutCell(ctx, 0, &a, SS_KIND_TEXT, 0, mkshared(ctx, "plain"), 0, 0);
  EXPECT_FALSE(check_for_bkptr(ctx, cell(1, 0), a1));
  EXPECT_TRUE(check_for_bkptr(ctx, cell(1, 0), d1));
  // A1 was the formula's only user, so its object is gone; the id was saved beforehand because the
  // cell's content now holds the text. D1's back pointer stays untouched.
  EXPECT_FALSE(IsValidObj(ctx, form));
  EXPECT_EQ(faults(), 0);

  // The formula sits in E5 itself, and a cell is not entered as its own dependent.
  uint32_t self = putFormula(4, 4, "+E5+1");
  EXPECT_FALSE(have_bkptrs(ctx, self));
  // Cells using RAND, TODAY or a macro are listed in registries by cell id. One formula can be in
  // several, and removing the cell must take it out. zSrchArray gives a negative result when the
  // id is absent.
  uint32_t rnd = putFormula(5, 5, "+RAND*TODAY()");
  EXPECT_GE(zSrchArray(ctx, ctx->doc->registries[REG_RAND], &rnd), 0);
  EXPECT_GE(zSrchArray(ctx, ctx->doc->registries[REG_TODAY], &rnd), 0);
  Coord f6{5, 5, 0};
  RemoveCell(ctx, &f6);
  EXPECT_LT(zSrchArray(ctx, ctx->doc->registries[REG_RAND], &rnd), 0);
  uint32_t mac = putFormula(6, 6, "+MYMAC(1)");
  EXPECT_GE(zSrchArray(ctx, ctx->doc->registries[REG_MACRO], &mac), 0);
}

TEST_F(Sheet, ALoadRegistersEveryFormulaOnce) {
  // The reader stores cells without registration, then registers them all.
  ctx->noRegister = 1;
  // With noRegister set, neither B1 nor the name Rate learns of its readers.
  uint32_t a1 = putFormula(0, 0, "+B1*2");
  uint32_t a2 = putFormula(0, 1, "+B1+Rate");
  ctx->noRegister = 0;
  Coord b1{0, 1, 0};
  PutCell(ctx, 0, &b1, SS_KIND_NUMBER, 2, 0, 0, 0);
  // Putting B1 afterwards does not find the waiting formulas either; LoadAddBackPtrs has to do
  // that.
  EXPECT_FALSE(have_bkptrs(ctx, cell(1, 0)));
  LoadAddBackPtrs(ctx);
  EXPECT_TRUE(check_for_bkptr(ctx, cell(1, 0), a1));
  EXPECT_TRUE(check_for_bkptr(ctx, cell(1, 0), a2));
  // Only A2 reads Rate, so a count of 2 would mean it was registered twice.
  EXPECT_EQ(ssGetNameHashBlock(ctx, "Rate")->blk.count, 1u);
  EXPECT_EQ(faults(), 0);
}

TEST_F(Sheet, TextEntryTakesTheLabelPrefixes) {
  const struct {
    const char* typed;
    const char* stored;
    int align;   // 0: left as the cell had it
  } cases[] = {{"^abc", "abc", 3}, {"'left", "left", 1}, {"\"right", "right", 2},
               {"\\-", "-", 4},   {"\\", "", 0},       {"plain", "plain", 0}};
  ctx->curWin->openCell = Coord{20, 0, 0};
  // The alignment of a text without prefix is measured in A21, clear of the rows used below, so
  // the test does not depend on what the default is.
  const int plain = SS_GET_CELL_HALIGN_CP(ctx, CellPtr(ctx, PutStr(ctx, "x")));
  int row = 0;
  for (const auto& c : cases) {
    // Each case goes into its own row of column A, so no alignment carries over from the case
    // before.
    ctx->curWin->openCell = Coord{row++, 0, 0};
    uint32_t id = PutStr(ctx, c.typed);
    ASSERT_NE(id, 0u) << c.typed;
    EXPECT_STREQ(StrText(ctx, CellPtr(ctx, id)->content), c.stored);
    EXPECT_EQ(SS_GET_CELL_HALIGN_CP(ctx, CellPtr(ctx, id)), c.align ? c.align : plain) << c.typed;
  }
  ctx->curWin->openCell = Coord{0, 0, 0};
  // A1 held abc from the first case. Empty text returns 0 like a failure, yet it does clear the
  // cell, which stays as a blank.
  EXPECT_EQ(PutStr(ctx, ""), 0u);
  EXPECT_EQ(CellPtr(ctx, cell(0, 0))->kind, SS_KIND_BLANK);
}

TEST_F(Sheet, APutFormulaWithASyntaxErrorLeavesTheCellAlone) {
  EXPECT_EQ(putFormula(0, 0, "+1+"), 0u);
  EXPECT_EQ(ctx->macroError, FERR_MISSING_OPERAND);
  // The position is 0-based and points just past the last +, where the operand was expected.
  EXPECT_EQ(ctx->formErrPos, 3);
  // No cell was created, so a failed entry leaves nothing to clean up.
  EXPECT_EQ(cell(0, 0), 0u);
}

}  // namespace
