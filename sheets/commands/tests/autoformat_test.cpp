// Auto-format: the nine parts of a table, the attribute strings every look gives a
// 4 x 4 table, the options, the banded rows and the raised frame, and the command as
// one undo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrpool.h"
#include "autoformat.h"
#include "colortab.h"
#include "dumpbody.h"
#include "evalsheet.h"
#include "typeface.h"
#include "undo.h"

namespace {

// A document with the default colours, Helvetica as face 1 and "1" in A1..D4 (or
// the given number of rows and columns).
struct FormatSheet : EvalSheet {
  explicit FormatSheet(int rows = 4, int cols = 4) {
    SSSetDefaultColors(ctx, &ctx->doc->colorMap);
    // The order of the two calls matters: Courier goes in first so that Helvetica gets index 1,
    // which the expected strings show as TF1.
    SSAddFontFace(ctx, &ctx->doc->faceTable, "Courier");
    SSAddFontFace(ctx, &ctx->doc->faceTable, "Helvetica");
    for (int r = 1; r <= rows; ++r)
      for (int c = 0; c < cols; ++c) put((std::string(1, char('A' + c)) + std::to_string(r)).c_str(), "1");
  }
  // The attribute strings of the cells, a row a line, blank-separated.
  std::vector<std::string> rows() {
    // A dump line has the attribute string first, then a blank and the cell's name with its sheet,
    // as in "(DN||) A!B2". The loop cuts each line there and gathers the strings of one row into
    // one line of the result.
    const std::string dump = dumpBody(ctx);
    std::vector<std::string> out;
    int lastRow = -1;
    size_t at = 0;
    while (at < dump.size()) {
      size_t end = dump.find('\n', at);
      // The last line may lack a newline; it then ends with the dump.
      if (end == std::string::npos) end = dump.size();
      const std::string line = dump.substr(at, end - at);
      at = end + 1;
      // Lines that name no cell of sheet A are skipped, so other records of the dump do not matter
      // here.
      const size_t cell = line.find(" A!");
      if (cell == std::string::npos) continue;
      // The offset 4 steps over the blank, the sheet letter, the exclamation mark and one column
      // letter: in " A!B2" it lands on the 2. This works for columns A to Z only.
      const int row = std::atoi(line.c_str() + cell + 4);
      // A new row number opens a new string, and any other cell is added after a blank. This
      // relies on the dump listing the cells row by row. Starting at -1 makes the first cell open
      // a row.
      if (row != lastRow) out.emplace_back();
      else out.back() += " ";
      out.back() += line.substr(0, cell);
      lastRow = row;
    }
    return out;
  }
};

// The tests below use entry 2 alone for fonts, entry 3 alone for shading and entry 4 alone for
// alignment. Entries 0 and 5 have no effect.
const int kAll[AUTOFMT_OPTIONS] = {1, 1, 1, 1, 1, 1};
// A1..D4, the whole of the default FormatSheet.
const Rng kTable{0, 3, 0, 0, 3, 0};

// Colour indexes of the default table: 0 White, 1 Black, 4 Grey 75, 5 Grey 50,
// 12 Green 95, 15 Green 50, 20 Blue 50, 21 Yellow, 29 Magenta 75, 31 Cyan,
// 39 Dark Brown, 45 Purple. Size 12 is the default and is not written.
const std::vector<std::string> kLooks[AUTOFMT_NONE] = {
      // Simple
      {"(DN||T3FG1,B1FG1) (DN,2,VB|B,TF1,P14|T3FG1,B1FG1) (DN,2,VB|B,TF1,P14|T3FG1,B1FG1) (DN,2,VB|B,TF1,P14|T3FG1,B1FG1)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14|T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1)"},
      // Classic 1
      {"(DN||T3FG1,B1FG1,R1FG1) (DN,2,VB|I,TF1,P14|T3FG1,B1FG1) (DN,2,VB|I,TF1,P14|T3FG1,B1FG1) (DN,2,VB|B,I,TF1,P14|T3FG1,B1FG1)",
       "(DN,1,VB|TF1,P14|R3FG1) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|R3FG1) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14|T1FG1,B3FG1,R3FG1) (DN,VB|P14|T1FG1,B3FG1) (DN,VB|P14|T1FG1,B3FG1) (DN,VB|P14|T1FG1,B3FG1)"},
      // Classic 2
      {"(DN||SH8FG20BG0,T3FG1,B1FG1) (DN,3,VB|TF1,FG0|SH8FG20BG0,T3FG1,B1FG1) (DN,3,VB|TF1,FG0|SH8FG20BG0,T3FG1,B1FG1) (DN,3,VB|B,TF1,P14,FG0|SH8FG20BG0,T3FG1,B1FG1)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14,FG29|SH8FG4BG0,T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1) (DN,VB|TF1,P14|T1FG1,B3FG1)"},
      // Classic 3
      {"(DN||SH8FG20BG0,T3FG1,B1FG1,L3FG1) (DN,3,VB|B,I,TF1,FG0|SH8FG20BG0,T3FG1,B1FG1) (DN,3,VB|B,I,TF1,FG0|SH8FG20BG0,T3FG1,B1FG1) (DN,3,VB|B,I,TF1,P14,FG0|SH8FG20BG0,T3FG1,B1FG1)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG4BG0,L3FG1) (DN,VB|TF1,P14,FG29|SH8FG4BG0) (DN,VB|TF1,P14,FG29|SH8FG4BG0) (DN,VB|TF1,P14,FG29|SH8FG4BG0,R3FG1)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG4BG0,L3FG1) (DN,VB|TF1,P14,FG29|SH8FG4BG0) (DN,VB|TF1,P14,FG29|SH8FG4BG0) (DN,VB|TF1,P14,FG29|SH8FG4BG0,R3FG1)",
       "(DN,1,VB|B,TF1,P14,FG29|SH8FG0BG0,T3FG1,B3FG1,L3FG1) (DN,VB|TF1,P14,FG29|SH8FG0BG0,T3FG1,B3FG1) (DN,VB|TF1,P14,FG29|SH8FG0BG0,T3FG1,B3FG1) (DN,VB|TF1,P14,FG29|SH8FG0BG0,T3FG1,B3FG1,R3FG1)"},
      // Accounting 1
      {"(DN||B1FG1) (DN,3,VB|B,I,TF1,FG5|B1FG1) (DN,3,VB|B,I,TF1,FG5|B1FG1) (DN,3,VB|B,I,TF1|B1FG1)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|I,TF1,P14|T1FG1,B5FG1) (DN,VB|TF1,P14|T1FG1,B5FG1) (DN,VB|TF1,P14|T1FG1,B5FG1) (DN,VB|TF1,P14|T1FG1,B5FG1)"},
      // Accounting 2
      {"(DN||T3FG29,B1FG29) (DN,3,VB|TF1,P14|T3FG29,B1FG29) (DN,3,VB|TF1,P14|T3FG29,B1FG29) (DN,3,VB|TF1,P14|T3FG29,B1FG29)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|T1FG29,B3FG29) (DN,VB|TF1,P14|T1FG29,B3FG29) (DN,VB|TF1,P14|T1FG29,B3FG29) (DN,VB|TF1,P14|T1FG29,B3FG29)"},
      // Accounting 3
      {"(DN||B3FG29) (DN,3,VB|I,TF1,P14|B3FG29) (DN,3,VB|I,TF1,P14|B3FG29) (DN,3,VB|I,TF1,P14|B3FG29)",
       "(DN,1,VB|I,TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|I,TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14|) (DN,VB|TF1,P14|T1FG1,B5FG1) (DN,VB|TF1,P14|T1FG1,B5FG1) (DN,VB|TF1,P14|T1FG1,B5FG1)"},
      // Accounting 4
      {"(DN||) (DN,3,VB|U,TF1,P14|) (DN,3,VB|U,TF1,P14|) (DN,3,VB|U,TF1,P14|)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|) (DN,VB|TF1,P14|)",
       "(DN,1,VB|B,TF1,P14|) (DN,VB|D,TF1,P14|T1FG1) (DN,VB|D,TF1,P14|T1FG1) (DN,VB|D,TF1,P14|T1FG1)"},
      // Colorful 1
      {"(DN||SH8FG1BG0,T3FG5,B1FG31,L3FG5) (DN,2,VB|B,I,TF1,FG0|SH8FG1BG0,T3FG5,B1FG31) (DN,2,VB|B,I,TF1,FG0|SH8FG1BG0,T3FG5,B1FG31) (DN,2,VB|B,I,TF1,FG0|SH8FG1BG0,T3FG5,B1FG31,R3FG5)",
       "(DN,1,VB|B,I,TF1,P14,FG0|SH8FG20BG0,T1FG31,B1FG31,L3FG5) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31,R3FG5)",
       "(DN,1,VB|B,I,TF1,P14,FG0|SH8FG20BG0,T1FG31,B1FG31,L3FG5) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B1FG31,R3FG5)",
       "(DN,1,VB|B,TF1,P14,FG0|SH8FG20BG0,T1FG31,B3FG5,L3FG5) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B3FG5) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B3FG5) (DN,VB|TF1,P14,FG0|SH8FG5BG0,T1FG31,B3FG5,R3FG5)"},
      // Colorful 2
      {"(DN||SH8FG39BG0,B3FG1) (DN,3,VB|B,I,TF1,P14,FG0|SH8FG39BG0,B3FG1) (DN,3,VB|B,I,TF1,P14,FG0|SH8FG39BG0,B3FG1) (DN,3,VB|B,I,TF1,P14,FG0|SH8FG39BG0,B3FG1)",
       "(DN,1,VB|B,I,TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0)",
       "(DN,1,VB|B,I,TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG21BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG21BG0,T1FG1,B3FG1) (DN,VB|TF1,P14,FG1|SH8FG21BG0,T1FG1,B3FG1) (DN,VB|TF1,P14,FG1|SH8FG21BG0,T1FG1,B3FG1) (DN,VB|TF1,P14,FG1|SH8FG4BG0,T1FG1,B3FG1)"},
      // Colorful 3
      {"(DN||SH8FG1BG0) (DN,3,VB|B,I,TF1,P14,FG5|SH8FG1BG0) (DN,3,VB|B,I,TF1,P14,FG5|SH8FG1BG0) (DN,3,VB|B,I,TF1,P14,FG31|SH8FG1BG0)",
       "(DN,1,VB|B,I,TF1,P14,FG45|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0)",
       "(DN,1,VB|B,I,TF1,P14,FG45|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0)",
       "(DN,1,VB|B,TF1,P14,FG5|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0) (DN,VB|TF1,P14,FG0|SH8FG1BG0)"},
      // List 1
      {"(DN||SH8FG4BG0,T3FG5,B1FG5,L1FG5) (DN,2,VB|B,I,TF1,P14,FG39|SH8FG4BG0,T3FG5,B1FG5) (DN,2,VB|B,I,TF1,P14,FG39|SH8FG4BG0,T3FG5,B1FG5) (DN,2,VB|B,I,TF1,P14,FG39|SH8FG4BG0,T3FG5,B1FG5,R1FG5)",
       "(DN,1,VB|TF1,P14,FG1|SH8FG4BG0,L1FG5) (DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0,R1FG5)",
       "(DN,1,VB|TF1,P14,FG1|SH8FG0BG0,L1FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0) (DN,VB|TF1,P14,FG1|SH8FG0BG0) (DN,VB|TF1,P14,FG1|SH8FG0BG0,R1FG5)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5,L1FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5,R1FG5)"},
      // List 2
      {"(DN||SH8FG15BG0) (DN,2,VB|B,TF1,P14,FG0|SH8FG15BG0) (DN,2,VB|B,TF1,P14,FG0|SH8FG15BG0) (DN,2,VB|B,TF1,P14,FG0|SH8FG15BG0)",
       "(DN,1,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0)",
       "(DN,1,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0) (DN,VB|TF1,P14,FG1|SH8FG12BG0)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5) (DN,VB|TF1,P14,FG1|SH8FG0BG0,T1FG5,B3FG5)"},
      // List 3
      {"(DN||T3FG4,B3FG4) (DN,2,VB|B,TF1,P14,FG20|T3FG4,B3FG4) (DN,2,VB|B,TF1,P14,FG20|T3FG4,B3FG4) (DN,2,VB|B,TF1,P14,FG20|T3FG4,B3FG4)",
       "(DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4)",
       "(DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4) (DN,VB|TF1,P14|T1FG4,B1FG4)",
       "(DN,1,VB|I,TF1,P14,FG20|T3FG4,B3FG4) (DN,VB|TF1,P14|T3FG4,B3FG4) (DN,VB|TF1,P14|T3FG4,B3FG4) (DN,VB|TF1,P14|T3FG4,B3FG4)"},
      // 3D Effects 1
      {"(DN||SH8FG4BG0) (DN,2,VB|B,TF1,FG20|SH8FG4BG0,T1FG0,B1FG5) (DN,2,VB|B,TF1,FG20|SH8FG4BG0,T1FG0,B1FG5) (DN,2,VB|B,TF1,FG20|SH8FG4BG0,T1FG0,R1FG5)",
       "(DN,VB|B,TF1,P14,FG1|SH8FG4BG0,L1FG0,R1FG5) (DN,VB|TF1,P14|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0,L1FG0,R1FG5)",
       "(DN,VB|B,TF1,P14,FG1|SH8FG4BG0,L1FG0,R1FG5) (DN,VB|TF1,P14|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0,L1FG0,R1FG5)",
       "(DN,1,VB|B,TF1,P14,FG20|SH8FG4BG0,B1FG5,L1FG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0,T1FG0,B1FG5) (DN,VB|TF1,P14,FG1|SH8FG4BG0,T1FG0,B1FG5) (DN,VB|TF1,P14,FG1|SH8FG4BG0,B1FG5,R1FG5)"},
      // 3D Effects 2
      {"(DN||SH8FG4BG0) (DN,2,VB|B,TF1,P14,FG1|SH8FG4BG0,B1FG5) (DN,2,VB|B,TF1,P14,FG1|SH8FG4BG0,B1FG5) (DN,2,VB|B,TF1,P14,FG1|SH8FG4BG0,B1FG5)",
       "(DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0,T1FG5,B1FG0,L1FG5) (DN,VB|TF1,P14|SH8FG4BG0,T1FG5,B1FG0) (DN,VB|TF1,P14|SH8FG4BG0,T1FG5,B1FG0)",
       "(DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14|SH8FG4BG0,T1FG0,B1FG5) (DN,VB|TF1,P14|SH8FG4BG0,T1FG0,B1FG5) (DN,VB|TF1,P14|SH8FG4BG0,T1FG0,B1FG5)",
       "(DN,1,VB|B,TF1,P14,FG1|SH8FG4BG0,B1FG5,L1FG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0) (DN,VB|TF1,P14,FG1|SH8FG4BG0)"},
};

TEST(AutoFormat, EveryLookOnAFourByFourTable) {
  // The code is also the index into kLooks, so the table has to stay in the order of the codes.
  // Each look gets a new sheet, because attributes of the look before would otherwise remain where
  // the next one sets none.
  for (int code = 0; code < AUTOFMT_NONE; ++code) {
    FormatSheet s;
    ssAutoFormatRange(s.ctx, &kTable, code, kAll, 0);
    // A string has three sections: style and alignment, font, shade and borders.
    // "(DN,2,VB|B,TF1,P14|T3FG1,B1FG1)" reads as alignment 2, bold face 1 at 14 points, a top line
    // of type 3 and a bottom line of type 1, both in colour 1. SH8FG20BG0 is pattern 8 with
    // foreground 20 and background 0.
    EXPECT_EQ(s.rows(), kLooks[code]) << code;
  }
  FormatSheet s;
  ssAutoFormatRange(s.ctx, &kTable, 99, kAll, 0);   // an unknown code is Simple
  EXPECT_EQ(s.rows(), kLooks[AUTOFMT_SIMPLE]);
}

TEST(AutoFormat, NoneClearsAndNoOptionsChangeNothing) {
  FormatSheet s;
  const std::string fresh = dumpBody(s.ctx);
  // Classic 3 sets fonts, shades and borders all over the table, which gives None something to
  // take away in each section. The check in between makes sure that the dump really changed.
  ssAutoFormatRange(s.ctx, &kTable, AUTOFMT_CLASSIC3, kAll, 0);
  ASSERT_NE(dumpBody(s.ctx), fresh);
  ssAutoFormatRange(s.ctx, &kTable, AUTOFMT_NONE, kAll, 0);
  EXPECT_EQ(dumpBody(s.ctx), fresh);
  const int off[AUTOFMT_OPTIONS] = {1, 0, 0, 0, 0, 1};   // the first and sixth do nothing
  for (int code = 0; code < AUTOFMT_NONE; ++code) {
    // The same sheet serves for all the codes, since none of them may change it.
    ssAutoFormatRange(s.ctx, &kTable, code, off, 0);
    EXPECT_EQ(dumpBody(s.ctx), fresh) << code;
  }
}

TEST(AutoFormat, PartsOfSmallTables) {
  const struct {
    int rows, cols;
    const char* present;   // the parts that exist, in part order
  } kCases[] = {
      {1, 1, "100000000"}, {1, 4, "111000000"}, {4, 1, "100100100"},
      {2, 2, "101000101"}, {3, 3, "111111111"}, {2, 3, "111000111"},
  };
  for (const auto& c : kCases) {
    // The range starts at B3, so parts that were counted from A1 would show up. The last row is
    // the first plus the count less one: 2 x 3 cells are B3..D4.
    const Rng r{2, 2 + c.rows - 1, 1, 0, int16_t(1 + c.cols - 1), 0};
    Rng parts[9];
    ssBreakRngInParts(nullptr, &r, parts, 0);
    std::string got;
    // A part that does not exist has a negative first column. The order is row by row from the top
    // left corner, so 2 x 2 cells have the four corners, "101000101", and a single column has only
    // the left parts, "100100100".
    for (const Rng& p : parts) got += p.col1 >= 0 ? '1' : '0';
    EXPECT_EQ(got, c.present) << c.rows << "x" << c.cols;
  }
  // A one-row table gets the top corners and edge of Simple only.
  FormatSheet s(1, 3);
  // With one row there are no bottom parts, so the line of type 3 that Simple draws below its last
  // row does not appear. The cells look like the first row of the larger table.
  const Rng row{0, 0, 0, 0, 2, 0};
  ssAutoFormatRange(s.ctx, &row, AUTOFMT_SIMPLE, kAll, 0);
  EXPECT_EQ(s.rows(), std::vector<std::string>{"(DN||T3FG1,B1FG1) (DN,2,VB|B,TF1,P14|T3FG1,B1FG1) "
                                               "(DN,2,VB|B,TF1,P14|T3FG1,B1FG1)"});
}

TEST(AutoFormat, OptionsOneByOne) {
  // Font off keeps a cell's font (Helvetica, 20 points, bold); alignment on turns
  // word wrap off.
  FormatSheet s(2, 2);
  CellObj* b2 = CellPtr(s.ctx, s.id("B2"));
  // Face 1 at 20 points, with a flag byte of 1: bold on, italic and underline off. Simple would
  // set 14 points, so a font that was overwritten would show.
  const FontRecord courierBold{1, 20, 1, 0};
  ssSetCellFont(s.ctx, b2, &courierBold);
  ssSetCellAlign(s.ctx, CellPtr(s.ctx, s.id("B2")), 0, 3, 1);
  const Rng r{0, 1, 0, 0, 1, 0};
  const int alignOnly[AUTOFMT_OPTIONS] = {0, 0, 0, 0, 1, 0};
  ssAutoFormatRange(s.ctx, &r, AUTOFMT_SIMPLE, alignOnly, 0);
  // Row 2 holds the bottom left and bottom right corners. A2 takes alignment 1 and no font, as the
  // font option is off. B2 keeps B, TF1 and P20, its alignment 3 gives way to the look's, and the
  // missing WT shows that wrapping is off.
  EXPECT_EQ(s.rows()[1], "(DN,1,VB||) (DN,VB|B,TF1,P20|)");
  // Accounting 1's bottom edge takes its lines with shading alone.
  FormatSheet a;
  const int shadeOnly[AUTOFMT_OPTIONS] = {0, 0, 0, 1, 0, 0};
  ssAutoFormatRange(a.ctx, &kTable, AUTOFMT_ACCOUNTING1, shadeOnly, 0);
  // Only B4 and C4, the bottom edge between the corners, get lines. In the full look A4 and D4
  // have the same lines, but theirs do not come with the shading option.
  EXPECT_EQ(a.rows()[3], "(DN||) (DN||T1FG1,B5FG1) (DN||T1FG1,B5FG1) (DN||)");
}

TEST(AutoFormat, ListOneBandsSixRows) {
  FormatSheet s(6, 3);
  const Rng r{0, 5, 0, 0, 2, 0};
  const int shadeOnly[AUTOFMT_OPTIONS] = {0, 0, 0, 1, 0, 0};
  ssAutoFormatRange(s.ctx, &r, AUTOFMT_LIST1, shadeOnly, 0);
  const std::vector<std::string> rows = s.rows();
  // Stops the test here if rows are missing, before the loop indexes them.
  ASSERT_EQ(rows.size(), 6u);
  // The first and last rows are left out, as they are the top and bottom parts and not bands.
  // Counted from 0, odd rows take shade colour 4 and even rows colour 0, so sheet rows 2 and 4
  // differ from rows 3 and 5.
  for (int row = 1; row < 5; ++row)
    EXPECT_EQ(rows[size_t(row)], row % 2 ? "(DN||SH8FG4BG0) (DN||SH8FG4BG0) (DN||SH8FG4BG0)" : "(DN||SH8FG0BG0) (DN||SH8FG0BG0) (DN||SH8FG0BG0)")
        << row;
}

TEST(AutoFormat, TheCommandIsOneUndoStep) {
  FormatSheet s(5, 5);
  const std::string before = dumpBody(s.ctx);
  // The arguments are an array: element 1 is the range as text, element 2 the look, and elements 3
  // to 8 the six options. This one stops at a text that is no range, so the command has to refuse
  // it before it needs the rest.
  KelData bad = KvMakeArray(0);
  bad = KvWriteArray(bad, 0, KvMakeIntData(0));
  bad = KvWriteArray(bad, 1, KvMakeStrData(-1, "no range"));
  // A refusal comes back as a string value and success as 0, so the caller has to look at the type
  // of the result. The sheet must be untouched after a refusal.
  const KelData error = ssAutoFormatSS(s.ctx, bad);
  ASSERT_TRUE(KvIsString(error));
  EXPECT_STREQ(KvStrPtrFromDataPtr(error), "Invalid range passed");
  EXPECT_EQ(dumpBody(s.ctx), before);
  // The error is a value of its own, freed apart from the arguments.
  KvFreeData(error);
  KvFreeData(bad);

  KelData args = KvMakeArray(0);
  args = KvWriteArray(args, 0, KvMakeIntData(0));
  args = KvWriteArray(args, 1, KvMakeStrData(-1, "A1..D4"));
  args = KvWriteArray(args, 2, KvMakeIntData(AUTOFMT_COLORFUL2));
  // Each write gives back the array to go on with, and its result has to be kept.
  for (int i = 0; i < AUTOFMT_OPTIONS; ++i) args = KvWriteArray(args, 3 + i, KvMakeIntData(1));
  EXPECT_EQ(ssAutoFormatSS(s.ctx, args), KelData(0));
  // The state left by the command is its own number, 11; auto-fill leaves 5 or 32.
  EXPECT_EQ(s.ctx->doc->undoState, 11);
  const std::vector<std::string> rows = s.rows();
  // The sheet has five columns but the look covers four. Cutting at the last blank drops column E,
  // since the attribute strings contain no blanks themselves, and leaves the four cells that
  // kLooks describes.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[size_t(r)].substr(0, rows[size_t(r)].rfind(' ')), kLooks[AUTOFMT_COLORFUL2][size_t(r)]) << r;
  // A single undo must bring back the whole table, though the command set fonts, shades, borders
  // and alignment in sixteen cells.
  EXPECT_EQ(Undo(s.ctx), 0);
  EXPECT_EQ(dumpBody(s.ctx), before);
  KvFreeData(args);

  const KelData names = ssGetAutoFormatStrings();
  // The list is indexed by look code and includes None, which has no entry in kLooks.
  ASSERT_EQ(KvArraySize(names), AUTOFMT_COUNT);
  EXPECT_STREQ(KvStrPtrFromArray(names, AUTOFMT_ACCOUNTING4), "Accounting 4");
  EXPECT_STREQ(KvStrPtrFromArray(names, AUTOFMT_NONE), "None");
  KvFreeData(names);
}

TEST(AutoFormat, ATaskTargetLosesItsFrameAndGetsLargeType) {
  FormatSheet s(5, 5);
  const Rng r{0, 4, 0, 0, 4, 0};
  const int fontOnly[AUTOFMT_OPTIONS] = {0, 0, 1, 0, 0, 0};
  // The last argument marks the range as a task's target. The outer ring of A1..E5 is then left
  // alone and Simple is applied to B2..D4, with 24 points in place of 14.
  ssAutoFormatRange(s.ctx, &r, AUTOFMT_SIMPLE, fontOnly, 1);
  const std::vector<std::string> rows = s.rows();
  EXPECT_EQ(rows[0], "(DN||) (DN||) (DN||) (DN||) (DN||)");
  // B2 is plain because it is the top left corner of the inner table, to which Simple gives no
  // font. C2 and D2 are its bold headings, and A2 and E2 belong to the ring.
  EXPECT_EQ(rows[1], "(DN||) (DN||) (DN|B,TF1,P24|) (DN|B,TF1,P24|) (DN||)");
  // Row 4 is the bottom of the inner table: B4 is the bold bottom left corner, C4 and D4 have the
  // same type without bold.
  EXPECT_EQ(rows[3], "(DN||) (DN|B,TF1,P24|) (DN|TF1,P24|) (DN|TF1,P24|) (DN||)");
}

}  // namespace

namespace {

TEST(AutoFormat, TheMacroCommandListsAndAppliesToTheFirstRangeOfAList) {
  FormatSheet s(5, 5);
  // The second argument chooses the work: 1 lists the names and needs no arguments, 2 applies a
  // look. Another number such as 3 gives 0, which is also what a successful 2 returns.
  const KelData names = SSKelAutoFormatUtils(s.ctx, 1, 0);
  ASSERT_EQ(KvArraySize(names), AUTOFMT_COUNT);
  EXPECT_STREQ(KvStrPtrFromArray(names, AUTOFMT_3DEFFECTS2), "3D Effects 2");
  KvFreeData(names);
  EXPECT_EQ(SSKelAutoFormatUtils(s.ctx, 3, 0), KelData(0));
  KelData args = KvMakeArray(0);
  args = KvWriteArray(args, 0, KvMakeIntData(0));
  // The range text is a list here, and only its first item, A1..D4, is formatted. The fifth row
  // and column of the sheet show whether anything went further.
  args = KvWriteArray(args, 1, KvMakeStrData(-1, "A1..D4,E5"));
  args = KvWriteArray(args, 2, KvMakeIntData(AUTOFMT_COLORFUL2));
  for (int i = 0; i < AUTOFMT_OPTIONS; ++i) args = KvWriteArray(args, 3 + i, KvMakeIntData(1));
  EXPECT_EQ(SSKelAutoFormatUtils(s.ctx, 2, args), KelData(0));
  KvFreeData(args);
  const std::vector<std::string> rows = s.rows();
  for (int r = 0; r < 4; ++r)
    EXPECT_EQ(rows[size_t(r)].substr(0, rows[size_t(r)].rfind(' ')), kLooks[AUTOFMT_COLORFUL2][size_t(r)]) << r;
  EXPECT_EQ(rows[4], "(DN||) (DN||) (DN||) (DN||) (DN||)");   // E5, the list's second item, untouched
}

// The banded sets without banding apply the set alone; 3D Effects 1's set frames
// its range.
TEST(AutoFormat, TheBandedSetsAndTheRaisedFrame) {
  // Only the font is marked as given, so the set must leave alignment, shade and borders alone.
  // The font is face 0 at 12 points in bold; face and size are the defaults and are not written,
  // which leaves just B in the expected strings.
  AttrSet bold{};
  bold.given = ASET_FONT;
  bold.font = FontRecord{0, 12, 1, 0};
  const Rng r{0, 2, 0, 0, 2, 0};
  for (int which = 0; which < 3; ++which) {
    FormatSheet s(3, 3);
    // The 0 after the set switches the banding off, so all nine cells must come out alike, with no
    // shade or line that changes from row to row.
    if (which == 0) ssSetRngAllAttrsForList1(s.ctx, &r, &bold, 0);
    else if (which == 1) ssSetRngAllAttrsForList2(s.ctx, &r, &bold, 0);
    else ssSetRngAllAttrs3DEffects2(s.ctx, &r, &bold, 0, 1);
    for (const std::string& row : s.rows()) EXPECT_EQ(row, "(DN|B|) (DN|B|) (DN|B|)") << which;
  }
  FormatSheet s(3, 3);
  // The frame follows the edge of the range: top and left lines in colour 5, bottom and right
  // lines in colour 0. A corner cell gets two lines, an edge cell one, and the middle cell B2 only
  // the font of the set.
  ssSetRngAllAttrs3DEffects1(s.ctx, &r, &bold, 1);
  const std::vector<std::string> rows = s.rows();
  ASSERT_EQ(rows.size(), 3u);
  // The top right corner C1 shows both colours: T1FG5 from the top side and R1FG0 from the right
  // side.
  EXPECT_EQ(rows[0], "(DN|B|T1FG5,L1FG5) (DN|B|T1FG5) (DN|B|T1FG5,R1FG0)");
  EXPECT_EQ(rows[1], "(DN|B|L1FG5) (DN|B|) (DN|B|R1FG0)");
  EXPECT_EQ(rows[2], "(DN|B|B1FG0,L1FG5) (DN|B|B1FG0) (DN|B|B1FG0,R1FG0)");
}

}  // namespace
