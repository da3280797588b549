// The record-file import: records of real files placed into one row, the document
// recalculated after each, and the distinct values of a field listed down a column.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

#include "cellput.h"
#include "kvmodules.h"
#include "kvvalue.h"
#include "objtable.h"
#include "rq5import.h"
#include "shared.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "tempfile.h"

namespace {

// Each instance owns a fresh document. ctx is initialised from doc, so doc must stay declared
// before it. Helpers take a zero-based column then row, while Coord takes the row first.
struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  const CellObj* cell(int col, int row) { return CellPtr(ctx, GetCell(ctx, col, row, 0)); }
  // "t:text", "n:number" or "" for a missing cell.
  std::string at(int col, int row) {
    const CellObj* c = cell(col, row);
    if (!c) return "";
    if (c->kind == SS_KIND_NUMBER) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "n:%g", c->value);
      return buf;
    }
    // A cell that is neither number nor text gives "t:?", so it can't pass for a missing cell.
    const char* t = CellIsText(ctx, c->kind) ? StrText(ctx, c->content) : nullptr;
    return std::string("t:") + (t ? t : "?");
  }
  // Function 1 takes title, file, range and firstOnly in that order. Each add returns the array to
  // use next, so its result has to be assigned back.
  int import(const std::string& file, const char* range, int firstOnly = 0, const char* title = "") {
    KelData args = KvMakeArray(0);
    args = KvAddStrToArray(args, 0, title);
    args = KvAddStrToArray(args, 1, file.c_str());
    args = KvAddStrToArray(args, 2, range);
    args = KvAddIntToArray(args, 3, firstOnly);
    KelData r = SSKelRQ5Utils(ctx, 1, args);
    // The number is read out before its holder is freed.
    const int result = KvIntFromDataPtr(r);
    KvFreeData(r);
    KvFreeData(args);
    return result;
  }
  void extract(const std::string& file, int field) {
    KelData args = KvMakeArray(0);
    args = KvAddStrToArray(args, 0, file.c_str());
    args = KvAddIntToArray(args, 1, field);
    KvFreeData(SSKelRQ5Utils(ctx, 2, args));
    KvFreeData(args);
  }
};

struct RecordCase {
  const char* line;
  // "t:" expects a cell holding empty text, "" expects no cell at all.
  std::vector<std::string> cells;   // B2, C2, D2, E2
};

TEST(RQ5Import, RecordLinesSplitAsTheFileFormatSays) {
  const RecordCase cases[] = {
      {"a ,  b , 42 \n", {"t:a", "t:b", "n:42", ""}},
      {"x,,y\n", {"t:x", "t:", "t:y", ""}},
      {"p,4x\n", {"t:p", "t:4x", "", ""}},
      // Commas inside quotes still split; a quoted field loses its first and last character.
      {"\"q,r\" ,\"s\"\r\n", {"t:", "t:r\"", "t:s", ""}},
      {"a,b,\n", {"t:a", "t:b", "t:", ""}},
      {"# a comment\n lead blank,1\nlast,7", {"t:last", "n:7", "", ""}},
      {"\n\n9\n", {"n:9", "", "", ""}},
  };
  for (const RecordCase& c : cases) {
    Doc d;
    TempFile f(c.line);
    EXPECT_EQ(d.import(f.path, "B2"), 0);
    std::vector<std::string> got;
    for (int col = 1; col <= 4; ++col) got.push_back(d.at(col, 1));
    EXPECT_EQ(got, c.cells) << c.line;
    // A2 lies left of the start cell and must stay untouched.
    EXPECT_EQ(d.at(0, 1), "") << c.line;
  }
}

TEST(RQ5Import, SeventeenFieldsKeepSixteen) {
  Doc d;
  std::string line;
  for (int i = 1; i <= 17; ++i) line.append(i > 1 ? "," : "").append(std::to_string(i));
  TempFile f(line + "\n");
  d.import(f.path, "A1");
  // Column index 14 is field 15. Its digits are expected as text, while field 16, the last one
  // kept, becomes a number.
  EXPECT_EQ(d.at(14, 0), "t:15");
  EXPECT_EQ(d.at(15, 0), "n:16");
  EXPECT_EQ(d.at(16, 0), "");
}

TEST(RQ5Import, EveryRecordLandsInTheSameRowAndIsRecalculated) {
  Doc d;
  // LoadCell writes at openCell, so this row 5, column 0 puts the formula in A6.
  d.ctx->curWin->openCell = Coord{5, 0, 0};
  ASSERT_NE(LoadCell(d.ctx, "=B1*2"), 0u);   // A6 follows the row's value
  std::string text;
  for (int i = 1; i <= 250; ++i) text += std::string(1, 'k').append(std::to_string(i)) + "," + std::to_string(i) + "\n";
  TempFile f(text);
  d.import(f.path, "A1", 0);
  EXPECT_EQ(d.at(0, 0), "t:k250");
  EXPECT_EQ(d.at(1, 0), "n:250");
  // The last record leaves 250 in B1, so 250 * 2 = 500 shows that the formula followed it.
  EXPECT_EQ(d.cell(0, 5)->value, 500);
  EXPECT_EQ(d.at(0, 1), "");

  Doc once;
  once.import(f.path, "A1", 1, "Title");
  // A title takes the start cell and moves the record one column right.
  EXPECT_EQ(once.at(0, 0), "t:Title");
  EXPECT_EQ(once.at(1, 0), "t:k1");
  EXPECT_EQ(once.at(2, 0), "n:1");
  EXPECT_EQ(once.at(1, 1), "");
  EXPECT_EQ(once.ctx->curWin->openCell.row, 0);
}

TEST(RQ5Import, LongLinesAreReadInPieces) {
  Doc d;
  // The first piece is the 1,096 letters a; "bb,5" then overwrites it in the same row.
  TempFile f(std::string(1096, 'a') + "bb,5\n");
  d.import(f.path, "A1");
  EXPECT_EQ(d.at(0, 0), "t:bb");   // the second piece is the last record
  EXPECT_EQ(d.at(1, 0), "n:5");
}

TEST(RQ5Import, AnUnreadableFileChangesNothing) {
  Doc d;
  // Success returns 0 too, so the checks below, not the result, show that neither title nor record
  // was written.
  EXPECT_EQ(d.import("/nonexistent/records.csv", "A1", 0, "T"), 0);
  EXPECT_EQ(d.at(0, 0), "");
  EXPECT_EQ(d.ctx->doc->modified, 0);
  KelData r = SSKelRQ5Utils(d.ctx, 3, 0);
  EXPECT_EQ(KvIntFromDataPtr(r), 0);
}

TEST(RQ5Import, DistinctValuesOfAFieldGoDownItsColumn) {
  Doc d;
  TempFile f("p,q\nr,Q\ns\nt,a\n");
  d.extract(f.path, 2);
  // The values come out sorted, a before q, although a is last in the file. Record "s" has no
  // second field and adds nothing.
  EXPECT_EQ(d.at(1, 0), "t:a");
  EXPECT_EQ(d.at(1, 1), "t:q");   // q and Q are one value, the first kept
  EXPECT_EQ(d.at(1, 2), "");
  EXPECT_EQ(d.ctx->curWin->openCell.row, 1);

  Doc none;
  // Fields count from 1, so field 0 lists nothing.
  none.extract(f.path, 0);
  EXPECT_EQ(none.at(0, 0), "");
}

TEST(RQ5Import, AtMostOneSheetOfDistinctValues) {
  Doc d;
  std::string text;
  // Equal-width numbers sort alike as text or as numbers. Rows 0 to 32766 hold 32,767 of the
  // 40,000, the last being 100000 + 32766 = 132766.
  for (int i = 0; i < 40000; ++i) text += "x," + std::to_string(100000 + i) + "\n";
  TempFile f(text);
  d.extract(f.path, 2);
  EXPECT_EQ(d.at(1, 0), "n:100000");   // typed entries: numbers become numbers
  EXPECT_EQ(d.at(1, 32766), "n:132766");
  EXPECT_EQ(d.ctx->doc->maxRow, 32766);
}

}  // namespace
