// The partial load: pastes of clipboard texts and link loads of other documents'
// files, read from real files. Each case checks where cells land and that nothing
// else is read; malformed and truncated texts must end the load cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "attrpool.h"
#include "cellput.h"
#include "dumpread.h"
#include "dumpstatus.h"
#include "dumpwrite.h"
#include "entrysvc.h"
#include "formula.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "partload.h"
#include "refparse.h"
#include "revfilt.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "tempfile.h"
#include "tokens.h"
#include "typeface.h"

namespace {

const char* const kHead =
    "*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT\n"
    "Spreadsheet Dump Rev 5.00 Line Length 80\n";
const char* const kTail = "*END SPREADSHEETS\n";

// C3:D4 of a copied sheet: 1 2 / 3 4.
const char* const kClip =
    "ClipBoard File: Range:A:C3..A:D4 Type:Copy\n"
    "(DN||) A!C3: 1\n"
    "(DN||) A!D3: 2\n"
    "(DN||) A!C4: 3\n"
    "(DN||) A!D4: 4\n";

Rng cellRng(int col, int row, int sheet = 0) {
  return Rng{row, row, int16_t(col), int16_t(sheet), int16_t(col), int16_t(sheet)};
}

struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  Doc() { ssLoadVocabulary(ctx); }
  const CellObj* cell(int col, int row, int sheet = 0) { return CellPtr(ctx, GetCell(ctx, col, row, sheet)); }
  double value(int col, int row, int sheet = 0) {
    const CellObj* c = cell(col, row, sheet);
    return c ? c->value : -1;
  }
  int kind(int col, int row, int sheet = 0) {
    const CellObj* c = cell(col, row, sheet);
    return c ? c->kind : -1;
  }
  void typed(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    ASSERT_NE(LoadCell(ctx, text), 0u) << text;
  }
  // Every cell of the sheets: "col,row,sheet=value" in store order.
  std::vector<std::string> cells() {
    std::vector<std::string> out;
    for (int s = 0; s < ctx->doc->nPlates; ++s)
      for (int32_t r = 0; r <= ctx->doc->maxRow; ++r)
        for (int c = 0; c <= ctx->doc->maxCol; ++c)
          if (const CellObj* p = cell(c, r, s))
            out.push_back(std::to_string(c) + "," + std::to_string(r) + "," + std::to_string(s) + "=" +
                          std::to_string(int(p->value)));
    return out;
  }
  std::string formula(int col, int row) {
    const CellObj* c = cell(col, row);
    if (!c || !CellIsFormula(ctx, c->kind)) return "";
    char text[FORM_TEXT_MAX + 1];
    dGetDspForm(ctx, c->content, text, col, row, 0);
    return text;
  }
  std::string text(int col, int row) {
    const CellObj* c = cell(col, row);
    const char* t = c && CellIsText(ctx, c->kind) ? StrText(ctx, c->content) : nullptr;
    return t ? t : "";
  }
  // Pastes the text at the range; the widened range comes back in *at.
  int paste(const std::string& body, Rng* at, int transpose = 0, int valuesOnly = 0) {
    TempFile f(kHead + body + kTail);
    ISRLink link{};
    link.local = *at;
    link.useSourceAttrs = 1;
    std::string path = f.path;
    const int status = SplLoadPellum(ctx, path, &link, 1, transpose, valuesOnly);
    EXPECT_EQ(path, f.path);
    *at = link.local;
    return status;
  }
};

TEST(PartialLoad, PasteMovesCellsByTheInsertionPoint) {
  Doc d;
  Rng at = cellRng(5, 9);   // F10
  ASSERT_EQ(d.paste(kClip, &at), 0);
  EXPECT_EQ(d.cells(), (std::vector<std::string>{"5,9,0=1", "6,9,0=2", "5,10,0=3", "6,10,0=4"}));
  EXPECT_EQ(at.col1, 5);
  EXPECT_EQ(at.row1, 9);
  EXPECT_EQ(at.col2, 6);   // F10:G11
  EXPECT_EQ(at.row2, 10);
  EXPECT_EQ(d.kind(5, 9), SS_KIND_NUMBER);
}

TEST(PartialLoad, TransposedPasteTurnsRowsIntoColumns) {
  Doc d;
  Rng at = cellRng(5, 9);
  ASSERT_EQ(d.paste(kClip, &at, 1), 0);
  EXPECT_EQ(d.value(5, 10), 2);   // D3 at F11
  EXPECT_EQ(d.value(6, 9), 3);    // C4 at G10
  EXPECT_EQ(d.value(5, 9), 1);
  EXPECT_EQ(d.value(6, 10), 4);
  EXPECT_EQ(d.cells().size(), 4u);
  // The cleared area is the transposed one: a row copied into a column clears the
  // column, not the row beside it.
  Doc e;
  e.typed(7, 9, "8");    // H10: beside the pasted column
  e.typed(5, 11, "9");   // F12: under it
  Rng col = cellRng(5, 9);
  ASSERT_EQ(e.paste("ClipBoard File: Range:A:C3..A:E3 Type:Copy\n(DN||) A!C3: 1\n(DN||) A!D3: 2\n", &col, 1), 0);
  EXPECT_EQ(e.value(5, 10), 2);
  EXPECT_EQ(e.value(7, 9), 8);
  EXPECT_EQ(e.cell(5, 11), nullptr);
}

TEST(PartialLoad, TargetsPastTheSheetLimitsAreDropped) {
  struct Case { Rng at; size_t kept; };
  const Case cases[] = {
      {cellRng(700, 0), 4},     // ZY1: C and D land on ZY and ZZ
      {cellRng(701, 0), 2},     // ZZ1: column D would pass ZZ
      {cellRng(0, 32766), 2},   // row 32767: row 4 would pass it
      {cellRng(701, 32766), 1}, // only the corner stays
  };
  for (const Case& c : cases) {
    Doc d;
    Rng at = c.at;
    ASSERT_EQ(d.paste(kClip, &at), 0);
    EXPECT_EQ(d.cells().size(), c.kept) << c.at.col1 << "," << c.at.row1;
    EXPECT_LE(at.col2, SS_LAST_COL);
    EXPECT_LE(at.row2, SS_LAST_ROW);
  }
  // Sheet offsets too: a copied range on sheet B pasted on sheet IV keeps sheet IV only.
  Doc d;
  Rng at = cellRng(0, 0, 255);
  ASSERT_EQ(d.paste("ClipBoard File: Range:A:A1..B:A1 Type:Copy\n(DN||) A!A1: 1\n(DN||) B!A1: 2\n", &at), 0);
  EXPECT_EQ(d.value(0, 0, 255), 1);
  EXPECT_EQ(d.cells().size(), 1u);
}

TEST(PartialLoad, PasteClearsTheInsertionRangeOnly) {
  Doc d;
  d.typed(6, 10, "99");   // G11: under the pasted range, whose D4 is empty
  d.typed(7, 10, "98");   // H11: beside it
  Rng at = cellRng(5, 9);
  ASSERT_EQ(d.paste("ClipBoard File: Range:A:C3..A:D4 Type:Copy\n(DN||) A!C3: 1\n", &at), 0);
  EXPECT_EQ(d.value(5, 9), 1);
  EXPECT_EQ(d.cell(6, 10), nullptr);
  EXPECT_EQ(d.value(7, 10), 98);
  // Without a record there is nowhere to paste: nothing is cleared either.
  TempFile f(std::string(kHead) + "ClipBoard File: Range:A:H11 Type:Copy\n" + kTail);
  std::string path = f.path;
  EXPECT_EQ(SplLoadPellum(d.ctx, path, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(d.value(7, 10), 98);
}

TEST(PartialLoad, RefusedClearingEntersNothing) {
  {
    Doc d;
    d.typed(0, 0, "1");
    d.ctx->doc->plates[0].flags |= PLATE_LOCKED;
    Rng at = cellRng(5, 9);
    EXPECT_EQ(d.paste(kClip, &at), 0);
    EXPECT_EQ(d.cells().size(), 1u);
  }
  Doc d;
  d.typed(6, 10, "7");   // G11, inside the insertion range, protected
  ssSetCellProt(d.ctx, CellPtr(d.ctx, GetCell(d.ctx, 6, 10, 0)), 1);
  Rng at = cellRng(5, 9);
  EXPECT_EQ(d.paste(kClip, &at), 0);
  EXPECT_EQ(d.cells(), (std::vector<std::string>{"6,10,0=7"}));
}

TEST(PartialLoad, SourceFormatsAndArrayRanges) {
  const std::string body = "ClipBoard File: Range:A:C3..A:D4 Type:Copy\n"
                           "(F2||) A!C3; 6  ~A:C3..A:D4~  +1+5\n"
                           "(F2||) A!D4: 4\n";
  int kind = 0;
  for (const int copied : {1, 0}) {
    Doc d;
    const int f2 = ssAttrDexFromAttrStr(d.ctx, "(F2||)", &kind, false);
    SSUseCopiedAttrs = int16_t(copied);
    Rng at = cellRng(5, 9);
    ASSERT_EQ(d.paste(body, &at), 0);
    SSUseCopiedAttrs = 1;
    ASSERT_NE(d.cell(6, 10), nullptr);
    EXPECT_EQ(d.cell(6, 10)->attr == f2, copied == 1) << copied;
    const Rng array{9, 10, 5, 0, 6, 0};
    EXPECT_GT(rangeIsArrayFormula(d.ctx, &array), 0);
    EXPECT_GT(d.cell(5, 9)->arrayNum, 0);
  }
  // A values-only paste neither takes formats nor makes array formulas.
  Doc d;
  const int f2 = ssAttrDexFromAttrStr(d.ctx, "(F2||)", &kind, false);
  Rng at = cellRng(5, 9);
  ASSERT_EQ(d.paste(body, &at, 0, 1), 0);
  EXPECT_EQ(d.kind(5, 9), SS_KIND_NUMBER);
  EXPECT_NE(d.cell(6, 10)->attr, f2);
  EXPECT_EQ(d.cell(5, 9)->arrayNum, 0);
}

TEST(PartialLoad, TypefacesAndColoursAreMatchedByName) {
  const std::string body = "TYPEFACE TABLE\nSourceDefault\nTimes\nCourier\nEND TYPEFACE TABLE\n"
                           "(DN|TF2|) A!A1: 1\n"
                           "(DN|FG5|) A!A2: 2\n";
  Doc d;
  // The target names its default face; the source's face goes after it.
  ASSERT_EQ(ssGetAddFontFace(d.ctx, "Helvetica"), 0);
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste(body, &at), 0);
  const TypefaceTable* faces = &d.ctx->doc->faceTable;
  const int face = SS_GET_CELL_FACE_CP(d.ctx, d.cell(0, 0));
  ASSERT_EQ(face, 1);
  EXPECT_STREQ(SSGetFontNameFromIndex(d.ctx, faces, face), "Courier");
  EXPECT_EQ(faces->count, 2);
  // The source keeps no colour map: its colours become the default foreground.
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(d.ctx, d.cell(0, 1)), SS_GET_DEF_FG_COLOR(d.ctx));
  // Pasted again, the face is found, not added twice.
  const int count = faces->count;
  Rng again = cellRng(3, 0);
  ASSERT_EQ(d.paste(body, &again), 0);
  EXPECT_EQ(SS_GET_CELL_FACE_CP(d.ctx, d.cell(3, 0)), face);
  EXPECT_EQ(faces->count, count);
  // Without the copied formats the table is not read and the face is the default.
  Doc e;
  SSUseCopiedAttrs = 0;
  Rng plain = cellRng(0, 0);
  ASSERT_EQ(e.paste(body, &plain), 0);
  SSUseCopiedAttrs = 1;
  EXPECT_EQ(e.cell(0, 0)->attr, e.ctx->defaultAttr);
}

TEST(PartialLoad, ColoursAreMatchedByNameInTheTargetsTable) {
  Doc d;
  for (const char* name : {"White", "Red", "Grey 95"})
    ASSERT_TRUE(SSAddColorDefToTable(d.ctx, &d.ctx->doc->colorMap, name, 0, 0, 0, 0, 0, 0));
  const std::string body = "COLORMAP\nBlue 255 255 0 0 0 0 \nGrey 95 15790320 0 0 0 10 0 \nRed 16711680 0 255 255 0 0 \n"
                           "END COLORMAP\n"
                           "(DN|FG1|) A!A1: 1\n"   // "Grey 95" is the target's 2
                           "(DN|FG2|) A!A2: 2\n"   // "Red" is the target's 1
                           "(DN|FG0|) A!A3: 3\n"   // "Blue" the target does not know
                           "(DN|FG9|) A!A4: 4\n";  // outside the source's map
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste(body, &at), 0);
  const int fg = SS_GET_DEF_FG_COLOR(d.ctx);
  ASSERT_NE(fg, 1);
  ASSERT_NE(fg, 2);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(d.ctx, d.cell(0, 0)), 2);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(d.ctx, d.cell(0, 1)), 1);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(d.ctx, d.cell(0, 2)), fg);
  EXPECT_EQ(SS_GET_CELL_COLOR_CP(d.ctx, d.cell(0, 3)), fg);
  // The source's map is the load's own: the target's table is left as it was.
  EXPECT_EQ(d.ctx->doc->colorMap.count, 3);
}

TEST(PartialLoad, FormatsBelongToTheDocumentPastedInto) {
  // The same attribute string names another index in a document whose pool grew
  // differently; nothing of one load's parsed strings may reach the next.
  Doc a, b;
  Rng at = cellRng(0, 0);
  ASSERT_EQ(a.paste("(C2||) A!A1: 1\n(P1||) A!A2: 1\n(F3||) A!A3: 1\n", &at), 0);
  for (Doc* d : {&a, &b}) {
    Rng cell = cellRng(1, 0);
    ASSERT_EQ(d->paste("(F2||) A!A1: 2\n", &cell), 0);
    int kind = 0;
    EXPECT_EQ(d->cell(1, 0)->attr, processAttrStr(d->ctx, "(F2||)", 0, &kind));
  }
  EXPECT_NE(a.cell(1, 0)->attr, b.cell(1, 0)->attr);
}

TEST(PartialLoad, FoldedLinesAtTheFilesLineLength) {
  // The revision line sets the fold: a 30-character line continues on the next.
  Doc d;
  const std::string text = std::string(40, 't');
  const std::string body = "Spreadsheet Dump Rev 5.00 Line Length 30\nA!A1: " + text.substr(0, 24) + "\n " +
                           text.substr(24) + "\n";
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste(body, &at), 0);
  EXPECT_EQ(d.text(0, 0), text);
}

TEST(PartialLoad, TheRevisionLineDecidesOldDateFormats) {
  // Below revision 4 the date format numbers follow the old table.
  Doc d;
  Rng old = cellRng(0, 0), current = cellRng(1, 0);
  ASSERT_EQ(d.paste("Spreadsheet Dump Rev 3.00 Line Length 80\n(D1||) A!A1: 100\n", &old), 0);
  ASSERT_EQ(d.paste("(D1||) A!A1: 100\n", &current), 0);
  ASSERT_NE(d.cell(0, 0), nullptr);
  ASSERT_NE(d.cell(1, 0), nullptr);
  EXPECT_NE(d.cell(0, 0)->attr, d.cell(1, 0)->attr);
  EXPECT_EQ(d.value(0, 0), 101);   // both date styled
  EXPECT_EQ(d.value(1, 0), 101);
}

TEST(PartialLoad, DateNumbersGetTheOldCorrection) {
  struct Case { const char* extra; const char* value; double stored; };
  const Case cases[] = {
      {"", "60", 61}, {"", "59", 59}, {"Date Numbers Standard\n", "60", 60},
  };
  for (const Case& c : cases) {
    Doc d;
    Rng at = cellRng(0, 0);
    ASSERT_EQ(d.paste(std::string(c.extra) + "(D1||) A!A1: " + c.value + "\n", &at), 0);
    EXPECT_EQ(d.value(0, 0), c.stored) << c.extra << c.value;
  }
}

TEST(PartialLoad, FormulasKeepTheirDistancesAtTheTarget) {
  Doc d;
  Rng at = cellRng(5, 9);   // F10
  ASSERT_EQ(d.paste("ClipBoard File: Range:A:C3 Type:Copy\n(DN||) A!C3; 0  +A1+$A$1\n", &at), 0);
  EXPECT_EQ(d.kind(5, 9), SS_KIND_FORM_NUM);
  EXPECT_EQ(d.formula(5, 9), "+D8+$A$1");
  EXPECT_EQ(d.ctx->curWin->openCell.col, 0);   // the window's cell is given back
}

TEST(PartialLoad, ReferencesPastTheSheetEdgeBecomeErrors) {
  const std::string body = "(DN||) A!C3; 0  +A1+SUM(A1..B2)+C3+\"t\"+{1,2}\n";
  Doc d;
  // The same formula typed at C3 shares its compiled form with the pasted one, which
  // must be copied before its references change.
  d.ctx->curWin->openCell = Coord{2, 2, 0};
  ASSERT_NE(LoadCell(d.ctx, "+A1+SUM(A1..B2)+C3+\"t\"+{1,2}"), 0u);
  const std::string before = d.formula(2, 2);
  SSRefsLost = 0;
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste("ClipBoard File: Range:A:C3 Type:Copy\n" + body, &at), 0);
  EXPECT_EQ(SSRefsLost, 1);
  const std::string bad = ZtkStrings[ZTK_BADCELL];
  EXPECT_EQ(d.formula(0, 0), "+" + bad + "+SUM(" + ZtkStrings[ZTK_BADRANGE] + ")+A1+\"t\"+{1,2}");
  EXPECT_EQ(d.formula(2, 2), before);
  EXPECT_NE(d.cell(2, 2)->content, d.cell(0, 0)->content);
  // A cut moves the cells: its formulas are entered without the check.
  SSRefsLost = 0;
  Doc e;
  ASSERT_EQ(e.paste("ClipBoard File: Range:A:C3 Type:Cut\n" + body, &at), 0);
  EXPECT_EQ(SSRefsLost, 0);
  EXPECT_EQ(e.formula(0, 0).find(bad), std::string::npos);
}

TEST(PartialLoad, ValuesOnlyEntersTheCachedValues) {
  Doc d;
  const std::string na = NaStr ? NaStr : "NA";
  const std::string body = "ClipBoard File: Range:A:A1..A:A5 Type:Copy\n"
                           "(DN||) A!A1; 7  +1+6\n"
                           "(DN||) A!A2; " + na + "  +NA()\n"
                           "(DN||) A!A3; what  +1/0\n"
                           "(DN||) A!A4; \"text\"  +\"text\"\n"
                           "(DN||) A!A5; \"\"  +\"\"\n";
  Rng at = cellRng(1, 0);
  ASSERT_EQ(d.paste(body, &at, 0, 1), 0);
  EXPECT_EQ(d.kind(1, 0), SS_KIND_NUMBER);
  EXPECT_EQ(d.value(1, 0), 7);
  EXPECT_EQ(d.formula(1, 1), "+NA()");
  EXPECT_EQ(d.formula(1, 2), "+ERROR()");
  EXPECT_EQ(d.kind(1, 3), SS_KIND_TEXT);
  EXPECT_EQ(d.text(1, 3), "text");
  EXPECT_EQ(d.cell(1, 4), nullptr);   // an empty text result skips the line
}

TEST(PartialLoad, LabelsAndEmptyFormattedCells) {
  Doc d;
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste("A!A1: no attribute means text\n('G||) A!A2: 12\n(DN||) A!A3: \n"
                    "A!A4; 3  +1+2\n",
                    &at),
            0);
  EXPECT_EQ(d.text(0, 0), "no attribute means text");
  EXPECT_EQ(d.text(0, 1), "12");
  EXPECT_EQ(d.kind(0, 2), SS_KIND_BLANK);
  EXPECT_EQ(d.text(0, 3), "+1+2");   // a formula line without attributes: its text
}

TEST(PartialLoad, RowAndColumnFormatsOfAPaste) {
  const std::string formats =
      "ClipBoard File: Range:A:A1..A:C2 Type:Copy\n"
      "Attr Table Start\n<(C2||) >\n<(F3||) >\nAttr Table End\n"
      "Format Row A !1:(F2||)  \n"
      "Row List A !1: 2-2:2 \n"
      "Row List A !2: 0-2:2 \n"   // row 2 has no "Format Row": nothing
      "Format Col A !B:(P1||)  \n";
  {
    // Without any cell line no formats are applied.
    Doc d;
    Rng at = cellRng(3, 4);
    ASSERT_EQ(d.paste(formats, &at), 0);
    for (int col = 3; col <= 5; ++col)
      for (int row = 4; row <= 5; ++row) {
        const Coord c{row, int16_t(col), 0};
        EXPECT_EQ(getEmptyCellListItem(d.ctx, &c), 0);
      }
  }
  Doc d;
  Rng at = cellRng(3, 4);   // D5
  ASSERT_EQ(d.paste(formats + "(DN||) A!A2: 5\n", &at), 0);
  auto item = [&](int col, int row) {
    const Coord c{row, int16_t(col), 0};
    return getEmptyCellListItem(d.ctx, &c);
  };
  EXPECT_NE(item(3, 4), 0);   // D5: the row's format
  EXPECT_NE(item(5, 4), 0);   // F5: the row list's column entry
  EXPECT_NE(item(5, 4), item(3, 4));
  EXPECT_EQ(item(3, 5), 0);   // D6: no row format, no column format
  EXPECT_NE(item(4, 5), 0);   // E6: column B's format moved to E
  EXPECT_EQ(item(6, 4), 0);   // outside the insertion range
}

// ---- link loads ------------------------------------------------------------------

struct Links {
  std::vector<ISRLink> records;
  void add(const char* name, Rng local, int attrs = 0) {
    ISRLink l{};
    l.local = local;
    l.sourceName = name;
    l.useSourceAttrs = uint8_t(attrs);
    records.push_back(l);
  }
};

const char* const kSource =
    "ClipBoard File: Range:A:A1 Type:Copy\n"   // ignored by a link load
    "Named Range, Name: .Prices. Coordinate: A:B2..A:C3\n"
    "Named Range, Name: .Corner. Coordinate: A:C3\n"
    "Shadow Name, Spreadsheet: ~other.ks~ DocId: 3 Name: .Far. Alias: .Local. Coordinate: A:A1..A:B2 "
    "UseExtAttrs: 1\n"
    "Format Row A !2:(F2||)  \n"
    "(DN||) A!A1: 1\n"
    "(DN||) A!B2: 22\n"
    "(DN||) A!C2: 32\n"
    "(DN||) A!B3: 23\n"
    "(DN||) A!C3: 33\n"
    "(DN||) A!D4: 44\n";

int linkLoad(Doc& d, Links& links, const std::string& body) {
  TempFile f(kHead + body + kTail);
  std::string path = f.path;
  SSLoadingLinks = 1;
  const int status = SplLoadPellum(d.ctx, path, links.records.data(), int(links.records.size()), 0, 0);
  SSLoadingLinks = 0;
  return status;
}

TEST(PartialLoad, LinkRecordsReceiveTheirNamedRanges) {
  Doc d;
  Links links;
  links.add("Prices", cellRng(10, 20));
  links.add("Corner", cellRng(0, 0, 1));
  links.add("Local", cellRng(0, 30));
  links.add("Missing", cellRng(0, 40));
  ASSERT_EQ(linkLoad(d, links, kSource), 0);
  EXPECT_EQ(d.value(10, 20), 22);
  EXPECT_EQ(d.value(11, 21), 33);
  EXPECT_EQ(d.value(0, 0, 1), 33);   // overlapping ranges both receive C3
  EXPECT_EQ(d.value(0, 30), 1);
  EXPECT_EQ(d.value(1, 31), 22);
  EXPECT_EQ(d.cell(0, 40), nullptr);
  EXPECT_EQ(d.cell(0, 0), nullptr);   // the clipboard line means nothing here
  EXPECT_EQ(d.cells().size(), 4u + 1u + 2u);
  for (const ISRLink& l : links.records) {
    if (std::string(l.sourceName) == "Prices") {
      EXPECT_TRUE(l.found);
      EXPECT_EQ(l.local.col2, 11);
      EXPECT_EQ(l.local.row2, 21);
      EXPECT_EQ(l.source.col1, 1);
    }
    if (std::string(l.sourceName) == "Missing") {
      EXPECT_FALSE(l.found);
    }
  }
}

TEST(PartialLoad, OneCellNamesOfBothKindsAreFound) {
  // The writer gives a one-cell range as the cell alone, on either name line.
  Doc d;
  Links links;
  links.add("Corner", cellRng(5, 5));
  links.add("Single", cellRng(6, 6));
  const std::string source =
      "Shadow Name, Spreadsheet: ~other.ks~ DocId: 3 Name: .Far. Alias: .Single. Coordinate: A:D4 "
      "UseExtAttrs: 0\n" + std::string(kSource);
  ASSERT_EQ(linkLoad(d, links, source), 0);
  EXPECT_EQ(d.value(5, 5), 33);
  EXPECT_EQ(d.value(6, 6), 44);
  for (const ISRLink& l : links.records) EXPECT_TRUE(l.found) << l.sourceName;
}

TEST(PartialLoad, SectionsWhoseLinesLookLikeCellsAreSkipped) {
  // A whole document's real-time values and named expressions come before its cells.
  Doc d;
  d.typed(0, 0, "1");
  ASSERT_NE(NameGen(d.ctx, "Name", 1), 0u);   // a one-cell name of the target, C2
  Rng c2 = cellRng(2, 1);
  RRng rr{};
  RngToRRng(d.ctx, &c2, &rr);
  RedefName(d.ctx, GetNameID(d.ctx, "Name"), &rr);
  Links links;
  links.add("Prices", cellRng(10, 20));
  const std::string source =
      "Named Range, Name: .Prices. Coordinate: A:B2..A:D3\n"
      "RT VALUES START\nRtSheetStart:0\nA!B2: 99\nA!D3: 98\nRtSheetEnd:0\nRT VALUES END\n"
      "Named Expression Table Start\nName: ~x~ Coordinate: ~A:A1~ Formula: ~+1~\n"
      "Named Expression Table End\n(DN||) A!C3: 33\n";
  ASSERT_EQ(linkLoad(d, links, source), 0);
  EXPECT_EQ(d.value(11, 21), 33);
  EXPECT_EQ(d.cell(10, 20), nullptr);
  EXPECT_EQ(d.cell(12, 21), nullptr);
  EXPECT_EQ(d.cell(11, 20), nullptr);
  EXPECT_EQ(d.cells().size(), 2u);
}

TEST(PartialLoad, LinkLoadOfASavedDocumentFindsNumberedFormulas) {
  // A saved document writes a shared formula in full once; its other cells carry
  // only the number. Here the full text lies outside the linked range.
  Doc d;
  Links links;
  links.add("Sums", cellRng(4, 0));
  const std::string body = "Named Range, Name: .Sums. Coordinate: A:B1..A:B2\n"
                           "(DN||) A!A1; 3  +A3*3\n"
                           "Formula: 12\n"
                           "(DN||) A!B1. 3  12\n"
                           "(DN||) A!B2. 3  99\n";   // an unknown number: skipped
  ASSERT_EQ(linkLoad(d, links, body), 0);
  EXPECT_EQ(d.formula(4, 0), "+E3*3");   // B1 read B3: at E1 it reads E3
  EXPECT_EQ(d.cell(4, 1), nullptr);
}

TEST(PartialLoad, LinkLoadWithoutAnyNameFails) {
  Doc d;
  Links links;
  links.add("Nothing", cellRng(0, 0));
  links.add("Else", cellRng(5, 5));
  EXPECT_EQ(linkLoad(d, links, kSource), SPL_NO_LINK_FOUND);
  EXPECT_TRUE(d.cells().empty());
  Links none;
  none.add("Nothing", cellRng(0, 0));
  EXPECT_EQ(linkLoad(d, none, "Named Range, Name: .Other. Coordinate: A:A1\n"), SPL_NO_LINK_FOUND);
}

TEST(PartialLoad, LinkLoadCarriesFormattedEmptyCells) {
  Doc d;
  Links links;
  links.add("Prices", cellRng(10, 20), 1);
  const std::string body = std::string("Attr Table Start\n<(C2||) >\n<(F3||) >\nAttr Table End\n") +
                           "Named Range, Name: .Prices. Coordinate: A:B2..A:D3\n"
                           "Row List A !3: 3-3:2 0-0:2 \n"
                           "(DN||) A!B2: 22\n";
  ASSERT_EQ(linkLoad(d, links, body), 0);
  const Coord inside{21, 12, 0}, outside{21, 9, 0};
  EXPECT_NE(getEmptyCellListItem(d.ctx, &inside), 0);   // D3 at M22
  EXPECT_EQ(getEmptyCellListItem(d.ctx, &outside), 0);  // A3 lies outside the source range
  EXPECT_EQ(links.records[0].local.col2, 12);
  EXPECT_EQ(links.records[0].local.row2, 21);
}

// ---- files and malformed texts -------------------------------------------------------

TEST(PartialLoad, MalformedLinesAreSkipped) {
  const char* const lines[] = {
      "(DN||  A!A1: 1",      // no closing paren
      "(DN||)A!A1: 1",       // no blank after the attributes
      "(DN||) A!!1: 1",      // no cell
      "(DN||) A!A1:1",       // no blank after the separator
      "(DN||) A!A1; 3",      // no formula
      "(DN||) A!A1; \"open",
      "(DN||) A!A1; 3  +1+*",
      "Row List A !0: 1-2:1 ",
      "Row List A !5: 9-3:1 -5--1:1 0-99999:1 ",
      "Format Row A !99999:(G||) ",
      "Format Col A !ZZZZ:(G||) ",
      "ClipBoard File: Range:nowhere Type:Copy",
      "Named Range, Name: .x. Coordinate: A:A1",
  };
  for (const char* line : lines) {
    Doc d;
    Rng at = cellRng(0, 0);
    ASSERT_EQ(d.paste(std::string(line) + "\n", &at), 0) << line;
    EXPECT_TRUE(d.cells().empty()) << line;
  }
}

TEST(PartialLoad, CommentsAndHooksOfThePastedTextAreSkipped) {
  Doc d;
  const int before = d.ctx->doc->nComments;
  Rng at = cellRng(0, 0);
  ASSERT_EQ(d.paste("** \"Pasted\" comment\n*HOOK open macro\n(DN||) A!A1: 1\n", &at), 0);
  EXPECT_EQ(d.ctx->doc->nComments, before);
  EXPECT_EQ(d.value(0, 0), 1);
}

TEST(PartialLoad, FilesThatAreNoDumpAreRefused) {
  Doc d;
  struct Header { const char* line; int accepted; };
  const Header headers[] = {
      {"*BEGIN SPREADSHEETS VERSION=430/320 ENCODING=7BIT", 1},
      {"*BEGIN SPREADSHEETS VERSION=400/600 ENCODING=7BIT", 1},   // needs the revision filter
      {"*END SPREADSHEETS", 0},
      {"Spreadsheet Dump Rev 5.00 Line Length 80", 0},
      {"", 0},
  };
  for (const Header& h : headers) EXPECT_EQ(CheckDocForFutureRev(d.ctx, h.line), h.accepted) << h.line;
  ISRLink link{};
  std::string missing = "/nonexistent/dir/clip.ks";
  EXPECT_NE(SplLoadPellum(d.ctx, missing, &link, 1, 0, 0), 0);
  for (const char* text : {"", "not a dump\n(DN||) A!A1: 1\n"}) {
    TempFile f(text);
    std::string path = f.path;
    EXPECT_NE(SplLoadPellum(d.ctx, path, &link, 1, 0, 0), 0) << text;
    EXPECT_TRUE(d.cells().empty());
  }
}

TEST(PartialLoad, OlderRevisionsAreReadThroughAConvertedCopy) {
  namespace fs = std::filesystem;
  char dir[] = "/tmp/sspartrevXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string root = dir, suite = root + "/suite", temp = root + "/tmp";
  fs::create_directories(suite + "/filters");
  fs::create_directories(temp);
  const std::string filter = suite + "/filters/ss400500";
  // The filter is a service that runs the script beside it.
  fs::copy_file(KV_SCRIPT_FILTER, filter);
  std::ofstream(filter + ".sh") << "sed '1s|VERSION=400/600|VERSION=430/320|' \"$1\" > \"$2\"\n";
  RuveCorvexDir = const_cast<char*>(suite.c_str());
  RuveTempDir = const_cast<char*>(temp.c_str());
  const std::string old = root + "/old.ks";
  std::ofstream(old) << "*BEGIN SPREADSHEETS VERSION=400/600 ENCODING=7BIT\n(DN||) A!A1: 8\n" << kTail;
  Doc d;
  ISRLink link{};
  link.local = cellRng(1, 1);
  std::string path = old;
  EXPECT_EQ(SplLoadPellum(d.ctx, path, &link, 1, 0, 0), 0);
  EXPECT_EQ(path, old);
  EXPECT_EQ(d.value(1, 1), 8);   // A1 at B2
  EXPECT_TRUE(fs::is_empty(temp));
  // Without a filter the old file loads nothing.
  fs::remove(filter);
  fs::remove(filter + ".sh");
  Doc e;
  EXPECT_EQ(SplLoadPellum(e.ctx, path, &link, 1, 0, 0), 0);
  EXPECT_EQ(path, old);
  EXPECT_TRUE(e.cells().empty());
  // A filter that fails loads nothing and says so.
  fs::copy_file(KV_SCRIPT_FILTER, filter);
  std::ofstream(filter + ".sh") << "exit 3\n";
  Doc g;
  EXPECT_NE(SplLoadPellum(g.ctx, path, &link, 1, 0, 0), 0);
  EXPECT_EQ(path, old);
  EXPECT_TRUE(g.cells().empty());
  EXPECT_TRUE(fs::is_empty(temp));
  RuveCorvexDir = nullptr;
  RuveTempDir = nullptr;
  fs::remove_all(root);
}

TEST(PartialLoad, TruncatedTextsEndCleanly) {
  const std::string full = std::string(kHead) + kClip + "(DN||) A!C5; \"" + std::string(300, 'x') +
                           "\"  +\"x\"\nRow List A !1: 0-1:1 \n" + kTail;
  for (size_t cut = 1; cut < full.size(); cut += 5) {
    Doc d;
    TempFile f(full.substr(0, cut));
    ISRLink link{};
    link.local = cellRng(5, 9);
    std::string path = f.path;
    SplLoadPellum(d.ctx, path, &link, 1, 0, 0);
    EXPECT_LE(d.cells().size(), 5u);
  }
}

TEST(PartialLoad, MutatedTextsNeverBreakTheLoad) {
  // A rich text with every kind of line, cut and changed byte by byte: each load must
  // end cleanly, enter only cells inside the sheet and leave the document whole.
  const std::string rich = std::string(kHead) +
      "ClipBoard File: Range:A:A1..B:C4 Type:Copy\n"
      "TYPEFACE TABLE\nDefault\nTimes\nEND TYPEFACE TABLE\n"
      "Attr Table Start\n<(C2|TF1|) >\n<(F3|FG4|) >\nAttr Table End\n"
      "Named Range, Name: .N. Coordinate: A:A1..B:C4\n"
      "Format Row A !1:(F2||)  \nRow List A !1: 0-2:1 3-3:2 \nFormat Col A !B:(P1||)  \n"
      "(DN|TF1|) A!A1; 3  ~A:A1..A:B2~  +B1+SUM(A1..C3)+\"x\"\nFormula: 5\n(DN||) A!B1. 3  5\n"
      "('DN||) A!C1: text\n(D1||) A!A2: 60\n(DN||) B!C4: \n" + kTail;
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::string text = rich;
    for (int edits = 1 + int(next() % 4); edits > 0 && !text.empty(); --edits) {
      const size_t at = next() % text.size();
      switch (next() % 3) {
        case 0: text.erase(at, 1 + next() % 8); break;
        case 1: text.insert(at, 1, "!:;.()~\" -0123456789AZ\n "[next() % 23]); break;
        default: text[at] = char(next() % 256); break;
      }
    }
    Doc d;
    TempFile f(text);
    ISRLink link{};
    link.local = cellRng(int(next() % 702), int(next() % 32767), int(next() % 3));
    link.sourceName = "N";
    link.useSourceAttrs = 1;
    std::string path = f.path;
    SSLoadingLinks = round % 2;
    SplLoadPellum(d.ctx, path, &link, 1, round % 3 == 0, round % 5 == 0);
    SSLoadingLinks = 0;
    EXPECT_EQ(path, f.path);
    EXPECT_LE(link.local.col2, SS_LAST_COL);
    EXPECT_LE(link.local.row2, SS_LAST_ROW);
    EXPECT_LE(link.local.sheet2, SS_LAST_SHEET);
  }
}

TEST(PartialLoad, CopyAndPasteThroughTheClipboardWriter) {
  // The clipboard text as the writer makes it, pasted into another document.
  Doc src;
  src.typed(2, 2, "1.5");
  src.typed(3, 2, "words");
  src.typed(2, 3, "+C3*2");
  src.typed(3, 3, "+C4+D10");   // six rows below D4: past the last row at the target
  CellPtr(src.ctx, GetCell(src.ctx, 2, 3, 0))->value = 3;
  const StyleRecord fixed2{3, 2, 0, 0};   // "F" with two decimals
  ssSetCellStyle(src.ctx, CellPtr(src.ctx, GetCell(src.ctx, 2, 2, 0)), &fixed2);
  const Rng copied{2, 3, 2, 0, 3, 0};   // C3:D4
  char name[512] = "";
  ASSERT_EQ(SSWriteToClipBoard(src.ctx, nullptr, name, sizeof name, &copied), 0);
  Doc dst;
  dst.typed(0, 0, "keep me");
  ISRLink link{};
  link.local = cellRng(0, 32760);   // A32761
  link.useSourceAttrs = 1;
  std::string path = name;
  SSRefsLost = 0;
  EXPECT_EQ(SplLoadPellum(dst.ctx, path, &link, 1, 0, 0), 0);
  unlink(name);
  EXPECT_EQ(dst.value(0, 32760), 1.5);
  EXPECT_EQ(SS_GET_CELL_STYLE_CP(dst.ctx, dst.cell(0, 32760)), 3);
  EXPECT_EQ(SS_GET_CELL_PREC_CP(dst.ctx, dst.cell(0, 32760)), 2);
  EXPECT_EQ(dst.text(1, 32760), "words");
  EXPECT_EQ(dst.formula(0, 32761), "+A32761*2");
  EXPECT_EQ(dst.formula(1, 32761), std::string("+A32762+") + ZtkStrings[ZTK_BADCELL]);
  EXPECT_EQ(SSRefsLost, 1);
  EXPECT_EQ(dst.text(0, 0), "keep me");
  EXPECT_EQ(link.local.col2, 1);
  EXPECT_EQ(link.local.row2, 32761);
}

// A saved document read as the source of a link: names, shared formulas and all.
TEST(PartialLoad, LinkLoadOfAWholeSavedDocument) {
  Doc src;
  for (int row = 0; row < 6; ++row) {
    src.typed(0, row, std::to_string(row + 1).c_str());
    src.typed(1, row, ("+A" + std::to_string(row + 1) + "*10").c_str());
  }
  RRng def{};
  Rng part{2, 4, 0, 0, 1, 0};   // A3:B5
  RngToRRng(src.ctx, &part, &def);
  RedefName(src.ctx, NameGen(src.ctx, "Middle", 1), &def);
  char file[] = "/tmp/sspartsrcXXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(DumpPellum(src.ctx, 5.0, file, 1, SS_DUMP_LINE_LENGTH, 0), 0);
  Doc dst;
  Links links;
  links.add("Middle", cellRng(4, 0));
  ASSERT_EQ(linkLoad(dst, links, std::string()), SPL_NO_LINK_FOUND);   // an empty text has no names
  std::string path = file;
  SSLoadingLinks = 1;
  EXPECT_EQ(SplLoadPellum(dst.ctx, path, links.records.data(), 1, 0, 0), 0);
  SSLoadingLinks = 0;
  unlink(file);
  EXPECT_EQ(dst.value(4, 0), 3);
  EXPECT_EQ(dst.value(4, 2), 5);
  EXPECT_EQ(dst.formula(5, 0), "+E1*10");   // numbered in the file: found by its number
  EXPECT_EQ(dst.formula(5, 2), "+E3*10");
  EXPECT_EQ(dst.cell(4, 3), nullptr);
  EXPECT_EQ(links.records[0].local.row2, 2);
}

}  // namespace
