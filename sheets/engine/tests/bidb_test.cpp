// The database built-ins over small tables: the criteria grammar (operators, texts,
// numbers, dates, references, wildcards, computed criteria), the selection statuses,
// the X variants' field numbering and case-blind names, the aggregates' empty cases,
// and the record selection called directly; the X variants beside Gnumeric.
#include <gtest/gtest.h>

#include "dbrows.h"
#include "formtable.h"
#include "sidebyside.h"
#include "recalc.h"

namespace {

constexpr int N = 100;

const std::vector<std::pair<const char*, const char*>> kTable = {
    {"A1", "Name"}, {"B1", "Amount"}, {"C1", "Region"},
    {"A2", "ann"},  {"B2", "100"},    {"C2", "east"},
    {"A3", "bob"},  {"B3", "200"},    {"C3", "west"},
    {"A4", "cid"},  {"B4", "none"},   {"C4", "east"},
    {"A5", "dan"},                    {"C5", "west"},
    {"A6", "eve"},  {"B6", "50"},     {"C6", "east"},
    // criteria ranges
    {"E1", "Region"}, {"E2", "east"},
    {"F1", "Amount"}, {"F2", ">=100"},
    {"G1", "Region"}, {"G2", "west"}, {"G3", "east"},
    {"H1", "Name"},   {"H2", "a*"},
    {"I1", "region"}, {"I2", "EAST"},
    {"J1", "Name"},   {"J2", "nobody"},
    {"K1", "Amount"}, {"K2", "<abc"},
    {"L1", "Region"}, {"L2", "east"}, {"M1", "Amount"}, {"M2", ">60"},
    // computed criteria, written for the first record (row 2)
    {"N1", "Big"},  {"N2", "=B2>150"},
    {"O1", "Far"},  {"O2", "=E5>1"},
    {"P1", "None"}, {"P2", "=$Y$1+1"},
    {"Q1", "Text"}, {"Q2", "=A2"},
    {"R1", "Both"}, {"R2", "=C2=\"east\""}, {"S1", "Amount"}, {"S2", "<100"},
};

TEST(Database, SelectionAndFields) {
  checkFormulas(kTable, {
      {"=DSUM(A1..C6,1,E1..E2)", 150, N},   // the text in the field is ignored
      {"=XDSUM(A1..C6,2,E1..E2)", 150, N},
      {"=XDSUM(A1..C6,1,E1..E2)", 0, N},    // the first field holds texts only
      {"=DSUM(A1..C6,\"Amount\")", 350, N},
      {"=DSUM(A1..C6,\"amount\")", 0, SS_STATE_NUM},
      {"=XDSUM(A1..C6,\"amount\")", 0, SS_STATE_NUM},
      {"=DSUM(A1..C6,3)", 0, SS_STATE_NUM},
      {"=DSUM(A1..C6,-1)", 0, SS_STATE_NUM},
      {"=DSUM(A1..C6,1,F1..F2)", 300, N},
      {"=DSUM(A1..C6,1,G1..G3)", 350, N},   // criteria rows combine with OR
      {"=DSUM(A1..C6,1,L1..M2)", 100, N},   // cells of a row with AND
      {"=DSUM(A1..C6,1,H1..H2)", 100, N},   // a wildcard text
      {"=DSUM(A1..C6,1,I1..I2)", 0, SS_STATE_DB1},   // no field "region" here
      {"=XDSUM(A1..C6,2,I1..I2)", 150, N},
      {"=DSUM(A1..C6,1,K1..K2)", 0, N},   // texts are ordered too; numbers fail
      {"=DSUM(A1..C1,1)", 0, SS_STATE_DB1},          // no records
      {"=DSUM(A1..C6,1,E1..F1)", 0, SS_STATE_DB1},    // no criteria rows
      {"=DSUM(A1..C6,1,E1)", 0, SS_STATE_NUM},       // a cell is no criteria range
      {"=DSUM(A1..C6,1,E1..E2,1)", 0, SS_STATE_NUM},
      {"=DSUM(A1..C6,1,N1..N2)", 200, N},
      {"=DCOUNT(A1..C6,0,N1..N2)", 2, N},          // a text ranks above the numbers
      {"=DSUM(A1..C6,1,R1..S2)", 50, N},          // computed AND plain
      {"=DSUM(A1..C6,1,O1..O2)", 0, SS_STATE_DB1},   // a relative reference outside
      {"=DSUM(A1..C6,1,P1..P2)", 0, SS_STATE_DB1},   // no field read
      {"=DSUM(A1..C6,1,Q1..Q2)", 0, SS_STATE_DB1},   // a text result
      {"=DSUM(5,1)", 0, SS_STATE_NUM},
  });
}

TEST(Database, Aggregates) {
  checkFormulas(kTable, {
      {"=DCOUNT(A1..C6,1,E1..E2)", 3, N},   // a text counts, an empty cell does not
      {"=DCOUNT(A1..C6,1)", 4, N},
      {"=DAVG(A1..C6,1,E1..E2)", 75, N},
      {"=DAVG(A1..C6,0,E1..E2)", 0, SS_STATE_DIVZERO},
      {"=DMIN(A1..C6,1,E1..E2)", 50, N},
      {"=DMAX(A1..C6,1,E1..E2)", 100, N},
      {"=DMIN(A1..C6,0,E1..E2)", 0, SS_STATE_ERROR},
      {"=XDMIN(A1..C6,1,E1..E2)", 0, SS_STATE_ERROR},
      {"=DMAX(A1..C6,0,E1..E2)", 0, SS_STATE_NUM},
      {"=XDMAX(A1..C6,1,E1..E2)", 0, N},
      {"=DVAR(A1..C6,1,E1..E2)", 625, N},
      {"=DSTD(A1..C6,1,E1..E2)", 25, N},
      {"=DVARS(A1..C6,1,E1..E2)", 1250, N},
      {"=DSTDS(A1..C6,1,E1..E2)", 35.35533905932738, N},
      {"=DVAR(A1..C6,1,H1..H2)", 0, N},
      {"=DVARS(A1..C6,1,H1..H2)", 0, SS_STATE_DIVZERO},
      {"=DGET(A1..C6,1,H1..H2)", 100, N},
      {"=DGET(A1..C6,1,J1..J2)", 0, SS_STATE_FAIL},
      {"=DGET(A1..C6,1,E1..E2)", 0, SS_STATE_NUM},
      {"=DGET(A1..C6,0,H1..H2)", 0, 101},   // a text result
  });
  EvalSheet s;
  for (const auto& [at, entry] : kTable) s.put(at, entry);
  s.put("Z1", "=XDGET(A1..C6,1,H1..H2)");
  s.recalc();
  EXPECT_EQ(s.text("Z1"), "ann");
}

// Records whose Bit field is a power of two, so that a DSUM of Bit names the records
// a criteria range selects.
const std::vector<std::pair<const char*, const char*>> kPeople = {
    // Joined holds day serials: 5 January 2020 and 1 March 2021.
    {"A1", "Name"},     {"B1", "Age"},  {"C1", "City"},   {"D1", "Bit"}, {"E1", "Joined"},
    {"A2", "Smith"},    {"B2", "35"},   {"C2", "Paris"},  {"D2", "1"},   {"E2", "43835"},
    {"A3", "Smithers"}, {"B3", "25"},   {"C3", "Paris"},  {"D3", "2"},   {"E3", "44256"},
    {"A4", "Jones"},    {"B4", "42"},   {"C4", "London"}, {"D4", "4"},
                        {"B5", "18"},   {"C5", "Paris"},  {"D5", "8"},
    {"A6", "smith"},    {"B6", "31"},   {"C6", "Rome"},   {"D6", "16"},
    {"A7", "a"},        {"B7", "50"},   {"C7", "Oslo"},   {"D7", "32"},
    {"A8", "b"},        {"B8", "60"},   {"C8", "Oslo"},   {"D8", "64"},
    {"A9", "B"},        {"B9", "70"},   {"C9", "Oslo"},   {"D9", "128"},
    {"A10", "cid"},     {"B10", "none"},                  {"D10", "256"},
    {"A11", "'<="},                     {"C11", "Paris"}, {"D11", "512"},
    // criteria: headers in row 1, criteria rows 2 and 3
    {"G1", "Age"}, {"H1", "City"}, {"G2", ">30"}, {"H2", "Paris"}, {"G3", "<20"},
    {"I1", "City"}, {"I2", "Oslo"}, {"AO1", "City"},
    {"J1", "Name"}, {"J2", "Sm?th*"},
    {"K1", "Name"}, {"K2", "<>Sm*"},
    {"L1", "Name"}, {"L2", "<b"},
    {"M1", "Name"}, {"M2", "<B"},
    {"N1", "Name"}, {"N2", "'="},
    {"O1", "Name"}, {"O2", "'<>"},
    {"P1", "Name"}, {"P2", "'<="},
    {"Q1", "Age"},  {"Q2", "<>35"},
    {"R1", "Age"},  {"R2", "<>none"},
    {"S1", "Joined"}, {"S2", ">1/1/2021"}, {"S3", "'=1/5/2020"},
    {"T1", "Age"},  {"T2", ">12abc"},
    {"U1", "Age"},  {"U2", "'35"},
    {"V1", "Name"}, {"V2", "'=\"Sm"},
    {"AM1", "Age"}, {"AM2", "'>B4"},   // a cell reference: its value
    {"AN1", "Name"}, {"AN2", "'=A7"},
    // formulas under field names: their values are the criteria
    {"X1", "City"}, {"X2", "=\"Par\"&\"is\""},
    {"AA1", "Age"}, {"AA2", "=30+5"},
    {"AB1", "Name"}, {"AB2", "=\"<=\""},   // no valid criterion: matched as it stands
    // computed criteria under headings that name no field, written for the first record
    {"AC1", "Calc"}, {"AC2", "=10/(B2-25)>0"},
    {"AD1", "Calc"}, {"AD2", "=1/(B2-35)"},
    {"AE1", "Calc"}, {"AE2", "=B2>AZ$1"},
    {"AF1", "Calc"}, {"AF2", "=B2>$AZ$1"},
    {"AG1", "Calc"}, {"AG2", "=SUM($AZ$1..$AZ$2)+B2>0"},
    {"AH1", "Calc"}, {"AH2", "=SUM(AZ$1..AZ$2)+B2>0"},
    {"AI1", "Calc"}, {"AI2", "=$AZ$1+1"},
    {"AJ1", "Calc"}, {"AJ2", "=A2"},
    {"AK1", "5"}, {"AK2", "x"},
    {"AL1", "Nope"}, {"AL2", "x"},
    {"G20", "Age"},
};

TEST(Database, CriteriaGrammar) {
  checkFormulas(kPeople, {
      {"=DSUM(A1..E11,\"Bit\",G1..H3)", 9, N},     // (>30 and Paris) or <20
      {"=DSUM(A1..E11,\"Bit\",H1..H2)", 523, N},
      {"=DSUM(A1..E11,\"Bit\",AO1..AO2)", 1023, N},  // an empty only row: every record
      {"=DSUM(A1..E11,\"Bit\",I1..I3)", 224, N},   // an empty later row adds nothing
      {"=DSUM(A1..E11,\"Bit\",I1..I2)", 224, N},
      {"=DSUM(A1..E11,\"Bit\",W1..W2)", 0, SS_STATE_DB1},   // blank criteria header
      {"=DSUM(A1..E11,\"Bit\",J1..J2)", 3, N},     // Sm?th*: Smith, Smithers
      {"=XDSUM(A1..E11,\"Bit\",J1..J2)", 19, N},   // and smith
      {"=DSUM(A1..E11,\"Bit\",K1..K2)", 1020, N},  // the empty name too
      {"=DSUM(A1..E11,\"Bit\",L1..L2)", 544, N},   // a and <=, neither b nor B
      {"=DSUM(A1..E11,\"Bit\",M1..M2)", 512, N},   // both comparisons must hold
      {"=XDSUM(A1..E11,\"Bit\",M1..M2)", 544, N},  // without regard to case
      {"=DSUM(A1..E11,\"Bit\",N1..N2)", 8, N},     // = alone: an empty field
      {"=DSUM(A1..E11,\"Bit\",O1..O2)", 1015, N},  // <> alone: a filled field
      {"=DSUM(A1..E11,\"Bit\",P1..P2)", 0, SS_STATE_DB1},
      {"=DSUM(A1..E11,\"Bit\",Q1..Q2)", 766, N},   // a text fails, a blank passes <>
      {"=DSUM(A1..E11,\"Bit\",R1..R2)", 512, N},   // a number fails a text <>
      {"=DSUM(A1..E11,\"Bit\",S1..S2)", 2, N},     // dates compare as serials
      {"=DSUM(A1..E11,\"Bit\",S1..S3)", 3, N},
      {"=DSUM(A1..E11,\"Bit\",T1..T2)", 0, SS_STATE_NUM},   // a malformed number
      {"=DSUM(A1..E11,\"Bit\",U1..U2)", 0, N},     // no operator: compared as a text
      {"=DSUM(A1..E11,\"Bit\",V1..V2)", 0, SS_STATE_DB1},   // no closing quote
      {"=DSUM(A1..E11,\"Bit\",AM1..AM2)", 224, N},
      {"=DSUM(A1..E11,\"Bit\",AN1..AN2)", 32, N},
  });
}

TEST(Database, FormulaCriteria) {
  checkFormulas(kPeople, {
      {"=DSUM(A1..E11,\"Bit\",X1..X2)", 523, N},
      {"=DSUM(A1..E11,\"Bit\",AA1..AA2)", 1, N},
      {"=DSUM(A1..E11,\"Bit\",AB1..AB2)", 512, N},
      {"=DSUM(A1..E11,\"Bit\",AC1..AC2)", 245, N},   // a record giving an error is left out
      {"=DSUM(A1..E11,\"Bit\",AF1..AF2)", 511, N},   // outside, but absolute
      {"=DSUM(A1..E11,\"Bit\",AG1..AG2)", 255, N},   // 0 + "none" is an error
  });
}

// The database status a formula's cell help explains (19 to 34), else its explanation.
int dbStatus(const char* formula) {
  EvalSheet s;
  for (const auto& [at, entry] : kPeople) s.put(at, entry);
  s.put("Z1", formula);
  s.recalc();
  Coord at = EvalSheet::at("Z1");
  HelpOnStatus(s.ctx, &at);
  return s.ctx->calcErr.kind;
}

TEST(Database, SelectionStatuses) {
  const struct {
    const char* formula;
    int status;
  } kCases[] = {
      {"=DSUM(A1..E1,\"Bit\")", 19},
      {"=DSUM(A1..E11,\"Bit\",G1..H1)", 20},
      {"=DSUM(A1..E11,\"Bit\",G20..JC21)", 22},   // 257 columns
      {"=DSUM(A1..E11,\"Bit\",G20..JB21)", 24},   // 256: H20 is blank
      {"=DSUM(A1..E11,\"Bit\",AK1..AK2)", 26},
      {"=DSUM(A1..E11,\"Bit\",AL1..AL2)", 27},
      {"=DSUM(A1..E11,\"Bit\",P1..P2)", 28},
      {"=DSUM(A1..E11,\"Bit\",V1..V2)", 29},
      {"=DSUM(A1..E11,\"Bit\",AE1..AE2)", 32},   // a relative column outside
      {"=DSUM(A1..E11,\"Bit\",AH1..AH2)", 32},
      {"=DSUM(A1..E11,\"Bit\",AI1..AI2)", 33},
      {"=DSUM(A1..E11,\"Bit\",AD1..AD2)", 34},   // an error for the first record
      {"=DSUM(A1..E11,\"Bit\",AJ1..AJ2)", 34},
  };
  for (const auto& c : kCases) EXPECT_EQ(dbStatus(c.formula), c.status) << c.formula;
}

// The variant's lenient headings, and extremes beyond the starting bounds of DMIN and
// DMAX.
TEST(Database, HeadingsAndExtremes) {
  const std::vector<std::pair<const char*, const char*>> odd = {
      {"A1", "V"}, {"B1", "7"}, {"C1", "W"}, {"E1", "U"},
      {"A2", "5e38"}, {"C2", "-5e38"}, {"E2", "3"},
      {"G1", "W"}, {"G2", "<0"},
  };
  checkFormulas(odd, {
      {"=DMIN(A1..A2,0)", 5e38, N},
      {"=DMAX(C1..C2,0)", -5e38, N},
      {"=XDMAX(C1..C2,1)", -5e38, N},
      {"=DSUM(A1..C2,0)", 0, SS_STATE_NUM},       // a heading that is no text
      {"=XDSUM(A1..C2,3)", -5e38, N},
      {"=XDSUM(A1..C2,\"V\")", 5e38, N},
      {"=XDSUM(A1..C2,\"W\")", 0, SS_STATE_NUM},   // the name search stops at 7
      {"=XDSUM(D1..E2,\"U\")", 3, N},             // and steps over a blank
      {"=XDSUM(D1..E2,2)", 3, N},
      {"=XDSUM(A1..C2,3,G1..G2)", -5e38, N},
  });
}

// The record selection itself, as the database commands call it: a database heading
// that is no text stops the plain variant only while it looks for a criteria heading
// to the right of it.
TEST(Database, RowListHeadings) {
  EvalSheet s;
  for (const auto& [at, entry] : std::vector<std::pair<const char*, const char*>>{
           {"A1", "Name"}, {"B1", "7"}, {"C1", "City"},
           {"A2", "x"}, {"C2", "P"}, {"A3", "y"}, {"C3", "Q"},
           {"E1", "Name"}, {"E2", "y"}, {"F1", "City"}, {"F2", "P"}, {"G1", "CITY"}, {"G2", "Q"}})
    s.put(at, entry);
  s.recalc();
  const Rng db{0, 2, 0, 0, 2, 0};
  const Rng byName{0, 1, 4, 0, 4, 0}, byCity{0, 1, 5, 0, 5, 0}, byCaps{0, 1, 6, 0, 6, 0};
  const struct {
    const Rng* criteria;
    int variant;
    int error;
    std::vector<int32_t> rows;
  } kCases[] = {
      {nullptr, 0, 0, {1, 2}},
      {&byName, 0, 0, {-1, 2}},
      {&byCity, 0, DB_FIELD_NOT_TEXT, {-1, -1}},
      {&byCity, 1, 0, {1, -1}},
      {&byCaps, 0, DB_FIELD_NOT_TEXT, {-1, -1}},
      {&byCaps, 1, 0, {-1, 2}},
  };
  for (const auto& c : kCases) {
    std::vector<int32_t> rows;
    DbSelection sel{};
    EXPECT_EQ(GetRowList(s.ctx, &db, c.criteria, &rows, c.variant, &sel), c.error ? 0 : 1);
    EXPECT_EQ(sel.error, c.error);
    EXPECT_EQ(sel.records, 2);
    EXPECT_EQ(rows, c.rows);
  }
}

// The X variants count fields from 1 and compare names and texts without regard to
// case, as Gnumeric's database functions do; on a table without blank fields both
// agree. DSTD and DVAR are the population forms (Gnumeric's DSTDEVP and DVARP),
// DSTDS and DVARS the sample forms; DCOUNT counts what DCOUNTA counts.
TEST(Database, AgreesWithGnumeric) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  const char* table[7][4] = {
      {"Name", "Age", "City", "Amount"}, {"ann", "35", "Paris", "100"}, {"bob", "25", "Paris", "250"},
      {"cid", "42", "London", "75"},     {"dan", "18", "Paris", "300"}, {"eve", "31", "Rome", "20"},
      {"fay", "50", "Oslo", "60"},
  };
  const GnumericCell criteria[] = {
      {0, 5, "Age"}, {1, 5, ">30"}, {2, 5, "<20"}, {0, 6, "City"}, {1, 6, "Paris"},
      {0, 7, "City"}, {1, 7, "Paris"}, {2, 7, "Oslo"},
      {0, 8, "Name"}, {1, 8, "cid"}, {0, 9, "Amount"}, {1, 9, ">280"},
      {0, 10, "city"}, {1, 10, "ROME"}, {0, 11, "Amount"}, {1, 11, ">=75"}, {2, 11, "<30"},
  };
  const struct {
    const char* ours;
    const char* theirs;
  } kFormulas[] = {
      {"=XDSUM(A1..D7,4,F1..G2)", "=DSUM(A1:D7,4,F1:G2)"},
      {"=DSUM(A1..D7,3,F1..G2)", "=DSUM(A1:D7,4,F1:G2)"},
      {"=XDSUM(A1..D7,\"Amount\",F1..F3)", "=DSUM(A1:D7,\"Amount\",F1:F3)"},
      {"=XDCOUNT(A1..D7,1,H1..H3)", "=DCOUNTA(A1:D7,1,H1:H3)"},
      {"=XDAVG(A1..D7,4,H1..H3)", "=DAVERAGE(A1:D7,4,H1:H3)"},
      {"=XDMIN(A1..D7,4,H1..H3)", "=DMIN(A1:D7,4,H1:H3)"},
      {"=XDMAX(A1..D7,4,H1..H3)", "=DMAX(A1:D7,4,H1:H3)"},
      {"=XDSTD(A1..D7,4,H1..H3)", "=DSTDEVP(A1:D7,4,H1:H3)"},
      {"=XDSTDS(A1..D7,4,H1..H3)", "=DSTDEV(A1:D7,4,H1:H3)"},
      {"=XDVAR(A1..D7,2,L1..L3)", "=DVARP(A1:D7,2,L1:L3)"},
      {"=XDVARS(A1..D7,2,L1..L3)", "=DVAR(A1:D7,2,L1:L3)"},
      {"=XDGET(A1..D7,4,I1..I2)", "=DGET(A1:D7,4,I1:I2)"},
      {"=XDGET(A1..D7,1,J1..J2)", "=DGET(A1:D7,1,J1:J2)"},
      {"=XDSUM(A1..D7,4,K1..K2)", "=DSUM(A1:D7,4,K1:K2)"},
      {"=XDSUM(A1..D7,4)", "=SUM(D2:D7)"},
  };
  SideBySide both;
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 4; ++c) both.input(r, c, table[r][c]);
  for (const GnumericCell& c : criteria) both.input(c.row, c.col, c.entry);
  constexpr int kCol = 13;
  for (int i = 0; i < int(std::size(kFormulas)); ++i)
    ASSERT_NE(both.formula(i, kCol, kFormulas[i].ours, kFormulas[i].theirs), 0u) << kFormulas[i].ours;
  GnumericResult g = both.run();
  ASSERT_TRUE(g.ok) << g.error;
  for (int i = 0; i < int(std::size(kFormulas)); ++i)
    ExpectSameValue(both.s, g, i, kCol, kFormulas[i].ours, 1e-9);
}

}  // namespace
