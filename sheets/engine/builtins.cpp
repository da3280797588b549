// Walks the groups of built-in bindings into the function table.
#include "builtins.h"

#include <cstdio>

namespace {

struct BindingGroup {
  const BltBinding* table;
  size_t count;
};

// One line per group, e.g. {kMathBindings, kMathBindingsCount}; the first entry only
// keeps the list non-empty.
const BindingGroup kGroups[] = {
    {nullptr, 0},
    {kDateBindings, kDateBindingsCount},
    {kFinanceBindings, kFinanceBindingsCount},
    {kFitBindings, kFitBindingsCount},
    {kDbBindings, kDbBindingsCount},
    {kMacroBindings, kMacroBindingsCount},
    {kWhatIfBindings, kWhatIfBindingsCount},
    {kMathBindings, kMathBindingsCount},
    {kLogicBindings, kLogicBindingsCount},
    {kStringBindings, kStringBindingsCount},
    {kRefBindings, kRefBindingsCount},
    {kMatrixBindings, kMatrixBindingsCount},
    {kRealTimeBindings, kRealTimeBindingsCount},
};

}  // namespace

int InstallBuiltins() {
  int faults = 0;
  for (const BindingGroup& g : kGroups)
    for (size_t i = 0; i < g.count; ++i) {
      const BltBinding& b = g.table[i];
      if (b.number < 0 || b.number >= SS_BUILTINS || !b.handler ||
          (Zbuiltins[b.number].handler && Zbuiltins[b.number].handler != b.handler)) {
        std::fprintf(stderr, "built-in %d: bad or duplicate binding\n", b.number);
        ++faults;
        continue;
      }
      Zbuiltins[b.number].handler = b.handler;
    }
  return faults;
}
