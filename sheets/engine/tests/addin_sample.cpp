// A small add-in library for the tests: it describes two functions through the
// spreadsheet's addEntryToFuncTable, which it binds when it is loaded, as the
// suite's add-ins do.
#include <cmath>
#include <cstdlib>

#include "biref.h"

namespace {

KelData hypotenuse(KelData args) {
  double a = KvFloatFromArray(args, 0), b = KvFloatFromArray(args, 1);
  return KvMakeFloatData(std::sqrt(a * a + b * b));
}

KelData refuse(KelData) { KvError(1, "Calculation Error", "sample"); }

}  // namespace

extern "C" SSAddinFuncEntry* KvGetCallInfo() {
  auto* table = static_cast<SSAddinFuncEntry*>(std::calloc(SS_ADDIN_TABLE_ENTRIES, sizeof(SSAddinFuncEntry)));
  addEntryToFuncTable(table, 0, "Math", hypotenuse, "HYPOTENUSE", "HYPOT", "HYPOT(a, b)", 1);
  addEntryToFuncTable(table, 1, "Math", refuse, "REFUSE", "REFUSE", "REFUSE()", 1);
  addEntryToFuncTable(table, 2, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  return table;
}
