// An add-in shared library built with the tests: the host loads it from the add-in
// setting, its table comes through addEntryToFuncTable, and formulas call its
// functions by either name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "biref.h"
#include "evalsheet.h"
#include "ssaddins.h"

namespace {

// The setting is in place before the program's first context exists: whichever test
// makes that context, its start-up installs the add-ins, as a host does it.
const bool kAddinSetting = setenv("KV_SS_ADDINS", KV_TEST_ADDIN, 1) == 0;

// Each test makes a context, so the program's first one is made by whichever test
// runs first (every test when each runs in a process of its own).
class Addin : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kAddinSetting); }
  EvalSheet s;
};

TEST_F(Addin, TheFirstContextInstallsThemOnce) {
  s.put("B1", "=HYPOT(3, 4)");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 5);
  // Installed already: a second call registers nothing again.
  EXPECT_EQ(ssInstallAddinFuncs(s.ctx), 0);
  EXPECT_EQ(ssAddinFunctions().size(), 2u);
}

TEST_F(Addin, TableEntriesArriveWithBothNames) {
  const auto& fs = ssAddinFunctions();
  ASSERT_EQ(fs.size(), 2u);
  EXPECT_EQ(fs[0].localName, "HYPOTENUSE");
  EXPECT_EQ(fs[0].name, "HYPOT");
  EXPECT_EQ(fs[0].category, "Math");
  EXPECT_EQ(fs[0].help, "HYPOT(a, b)");
  EXPECT_EQ(fs[0].flag, 1);
  std::string error;
  EXPECT_EQ(ssAddinLoadLibrary("relative/lib.so", &error), -1);
  EXPECT_EQ(ssAddinLoadLibrary("/nonexistent/lib.so", &error), -1);
  EXPECT_FALSE(error.empty());
}

TEST_F(Addin, FormulasCallTheFunctions) {
  s.put("A1", "3");
  s.put("B1", "=HYPOT(A1, 4)");
  s.put("B2", "=HYPOTENUSE(5, 12) + 1");
  s.put("B3", "=REFUSE()");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("B1"), 5);
  EXPECT_EQ(s.num("B2"), 14);
  EXPECT_GE(s.kind("B3"), 104);   // the raised error is the cell's error state
  s.put("A1", "6");
  s.put("A2", "=HYPOT(A1, 8)");
  s.recalc();
  EXPECT_EQ(s.num("A2"), 10);
}

TEST_F(Addin, CallsByNameReportUnknownFunctionsAndRaisedErrors) {
  KelData args = KvMakeArray(0);
  args = KvAddFloatToArray(args, 0, 6);
  args = KvAddFloatToArray(args, 1, 8);
  uintptr_t result = 0;
  EXPECT_EQ(ssAddinCall("hypot", &result, args), 0);
  EXPECT_EQ(KvFloatFromDataPtr(result), 10);
  KvFreeData(result);
  EXPECT_EQ(ssAddinCall("NOSUCH", &result, args), 4106);
  EXPECT_EQ(ssAddinCall("REFUSE", &result, args), 1);
  EXPECT_STREQ(KvStrPtrFromArray(result, 0), "Calculation Error");
  KvFreeData(result);
  KvFreeData(args);
}

}  // namespace
