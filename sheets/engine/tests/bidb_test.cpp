// The database built-ins over a small table: criteria rows, wildcards, the X
// variants' field numbering and case-blind names, and the aggregates' empty cases.
#include <gtest/gtest.h>

#include "formtable.h"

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
      {"=DSUM(A1..C6,1,K1..K2)", 0, SS_STATE_DB1},   // an ordering before a text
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

}  // namespace
