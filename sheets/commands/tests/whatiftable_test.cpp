// What-if tables: the formula texts written, and every result equal to the formula
// computed with the inputs put in.
#include <gtest/gtest.h>

#include <string>

#include "dumpbody.h"
#include "dumptext.h"
#include "evalsheet.h"
#include "recalc.h"
#include "undo.h"
#include "whatiftable.h"

namespace {

// The model: E1 = D1 * D1 + F1.
void model(EvalSheet& s) {
  s.put("D1", "2");
  s.put("F1", "10");
  s.put("E1", "=D1*D1+F1");
}

TEST(WhatIfTable, OneInput) {
  EvalSheet s;
  model(s);
  for (int r = 1; r <= 5; ++r) s.put(std::string(1, 'A').append(std::to_string(r)).c_str(), std::to_string(r * 3).c_str());
  s.recalc();
  const Rng range{0, 4, 0, 0, 0, 0};
  const Coord input = EvalSheet::at("D1"), formula = EvalSheet::at("E1");
  Table1(s.ctx, &range, &input, &formula);
  s.recalc();
  const std::string dump = keptDump(s.ctx);
  // The dump writes references on their own sheet without the sheet letter, and the
  // shared formula once.
  EXPECT_NE(dump.find("A!B1; 19  +PREDICT($E$1,$D$1,A1)\n"), std::string::npos) << dump;
  for (int r = 1; r <= 5; ++r) {
    const double x = r * 3;
    EXPECT_EQ(s.kind(std::string(1, 'B').append(std::to_string(r)).c_str()), SS_KIND_FORM_NUM);
    EXPECT_EQ(s.num(std::string(1, 'B').append(std::to_string(r)).c_str()), x * x + 10) << r;
  }
  EXPECT_EQ(s.num("D1"), 2);
  EXPECT_EQ(s.num("E1"), 14);
}

TEST(WhatIfTable, TwoInputs) {
  EvalSheet s;
  model(s);
  // Row inputs (for D1) down column A, column inputs (for F1) along row 1.
  s.put("A2", "1");
  s.put("A3", "5");
  s.put("B1", "100");
  s.put("C1", "200");
  s.recalc();
  const Rng range{0, 2, 0, 0, 2, 0};
  const Coord rowInput = EvalSheet::at("D1"), colInput = EvalSheet::at("F1"), formula = EvalSheet::at("E1");
  Table2(s.ctx, &range, &rowInput, &colInput, &formula);
  s.recalc();
  const std::string dump = keptDump(s.ctx);
  EXPECT_NE(dump.find("+PREDICT($E$1,$D$1,$A2,$F$1,B$1)\n"), std::string::npos) << dump;
  const struct {
    const char* at;
    double want;
  } kCells[] = {{"B2", 1 + 100}, {"C2", 1 + 200}, {"B3", 25 + 100}, {"C3", 25 + 200}};
  for (const auto& c : kCells) EXPECT_EQ(s.num(c.at), c.want) << c.at;
  EXPECT_EQ(s.num("E1"), 14);
}

TEST(WhatIfTable, ATableIsOneUndoStep) {
  EvalSheet s;
  model(s);
  s.put("A1", "3");
  s.put("B1", "'old");
  s.recalc();
  const std::string before = dumpBody(s.ctx);
  const Rng range{0, 1, 0, 0, 0, 0};
  const Coord input = EvalSheet::at("D1"), formula = EvalSheet::at("E1");
  UndoStart(s.ctx, 6);
  Table1(s.ctx, &range, &input, &formula);
  UndoEnd(s.ctx);
  ASSERT_NE(dumpBody(s.ctx), before);
  EXPECT_EQ(Undo(s.ctx), 0);
  s.recalc();
  EXPECT_EQ(dumpBody(s.ctx), before);
}

}  // namespace
