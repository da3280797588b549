// A table of formulas and what each gives, checked one by one in a fresh sheet that
// may hold some fixture cells: a number result (to 1e-9 relative) or a cell state.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "calcvalue.h"
#include "evalsheet.h"

struct FormCase {
  const char* formula;
  double value;       // for kind 100
  int kind;           // 100 a number result, else the state expected (SS_STATE_*)
};

inline void expectNear(double got, double want, const std::string& what) {
  double tol = 1e-9 * std::max(1.0, std::fabs(want));
  EXPECT_NEAR(got, want, tol) << what;
}

// Enters the fixture cells, then each formula in the cell "Z1", and checks it.
inline void checkFormulas(const std::vector<std::pair<const char*, const char*>>& fixture,
                          const std::vector<FormCase>& cases) {
  for (const FormCase& c : cases) {
    EvalSheet s;
    for (const auto& [at, entry] : fixture) s.put(at, entry);
    s.put("Z1", c.formula);
    s.recalc();
    EXPECT_EQ(s.kind("Z1"), c.kind) << c.formula;
    if (c.kind == 100 && s.kind("Z1") == 100) expectNear(s.num("Z1"), c.value, c.formula);
  }
}
