// What the import program's tests share: the programs, and an import whose dump
// the spreadsheet's own reader loads and recalculates, compared cell by cell with
// another reader's CSV.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dumpread.h"
#include "evalsheet.h"
#include "nettesting.h"

namespace impfixture {

inline std::string Bin() { return Program("sheetimp"); }
inline std::string Strfl() { return std::string("-X") + KV_STRFL; }

// Runs sheetimp on the file and loads its dump into a recalculated sheet.
struct Imported {
  EvalSheet sheet;
  RunResult run;
  int load = -1;
};

inline void importInto(const std::string& option, const std::string& input, const std::string& dump, Imported* out) {
  out->run = RunProgram({Bin(), "-z", Strfl(), "-a", dump, option, input});
  ASSERT_EQ(out->run.status, 0) << out->run.err;
  out->load = LoadPellum(out->sheet.ctx, dump.c_str(), 0, 0, 0);
  ASSERT_EQ(out->load, 0) << ReadAll(dump);
  out->sheet.recalc();
}

// Every non-empty field of the CSV equals the cell: texts as texts, numbers (and
// TRUE/FALSE) as numbers, to the relative tolerance.
inline void expectSameValues(Imported& imported, const std::vector<std::vector<std::string>>& csv, const char* what,
                             double tolerance = 1e-9) {
  int compared = 0;
  for (size_t r = 0; r < csv.size(); ++r)
    for (size_t c = 0; c < csv[r].size(); ++c) {
      const std::string& theirs = csv[r][c];
      if (theirs.empty()) continue;
      const std::string a1 = std::string(1, char('A' + c)) + std::to_string(r + 1);
      const CellObj* cell = imported.sheet.cell(a1.c_str());
      ASSERT_NE(cell, nullptr) << what << " " << a1;
      ++compared;
      if (cell->kind == SS_KIND_TEXT || cell->kind == SS_KIND_FORM_TEXT) {
        EXPECT_EQ(imported.sheet.text(a1.c_str()), theirs) << what << " " << a1;
        continue;
      }
      const double want = theirs == "TRUE" ? 1 : theirs == "FALSE" ? 0 : std::strtod(theirs.c_str(), nullptr);
      EXPECT_TRUE(cell->kind == SS_KIND_NUMBER || cell->kind == SS_KIND_FORM_NUM) << what << " " << a1 << " kind " << cell->kind;
      EXPECT_NEAR(cell->value, want, tolerance * std::max(1.0, std::fabs(want))) << what << " " << a1;
    }
  EXPECT_GE(compared, 10) << what;
}

// A Gnumeric workbook with numbers, labels, a boolean, relative and absolute
// references, a range name and formats, written by ssconvert as SYLK and as DIF.
inline const char* const kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">
<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName></gnm:SheetNameIndex>
<gnm:Names><gnm:Name><gnm:name>total</gnm:name><gnm:value>Sheet1!$A$1:$A$3</gnm:value><gnm:position>A1</gnm:position></gnm:Name></gnm:Names>
<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name><gnm:MaxCol>3</gnm:MaxCol><gnm:MaxRow>5</gnm:MaxRow>
<gnm:Styles><gnm:StyleRegion startCol="1" startRow="0" endCol="1" endRow="0"><gnm:Style Format="0.00"/></gnm:StyleRegion></gnm:Styles>
<gnm:Cells>
<gnm:Cell Row="0" Col="0" ValueType="40">1.5</gnm:Cell>
<gnm:Cell Row="1" Col="0" ValueType="40">2</gnm:Cell>
<gnm:Cell Row="2" Col="0" ValueType="40">3</gnm:Cell>
<gnm:Cell Row="0" Col="1">=A1*2+$A$2</gnm:Cell>
<gnm:Cell Row="1" Col="1">=sum(total)</gnm:Cell>
<gnm:Cell Row="2" Col="1" ValueType="60">hello world</gnm:Cell>
<gnm:Cell Row="3" Col="1" ValueType="20">TRUE</gnm:Cell>
<gnm:Cell Row="3" Col="0">=IF(A1&gt;1,A2,A3)</gnm:Cell>
<gnm:Cell Row="4" Col="0">=AVERAGE(A1:A3)</gnm:Cell>
<gnm:Cell Row="4" Col="2">=A5-B$1</gnm:Cell>
<gnm:Cell Row="5" Col="3">=MAX(A1:A3)*MIN(A1:A3)-ABS(-4)</gnm:Cell>
</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>
)";

// The rows of a CSV text, a quoted field taken whole over its line breaks.
inline std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') field += c;
      else if (i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(field), field.clear();
    } else if (c == '\n') {
      row.push_back(field), field.clear();
      rows.push_back(row), row.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) row.push_back(field), rows.push_back(row);
  return rows;
}

}  // namespace impfixture
