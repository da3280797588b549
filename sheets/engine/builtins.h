// The binding of built-in implementations to the function table: each group file
// (bimath.cpp, bidate.cpp, ...) defines one table of {function number, handler} pairs,
// and InstallBuiltins writes every handler into Zbuiltins[number].handler.
#pragma once

#include <cstddef>

#include "funcs.h"

struct BltBinding {
  int number;
  BltHandler handler;
};

// One pair of lines per group; the group's file defines them, for instance
//   extern const BltBinding kMathBindings[];
//   extern const size_t kMathBindingsCount;
extern const BltBinding kDateBindings[];
extern const size_t kDateBindingsCount;
extern const BltBinding kFinanceBindings[];
extern const size_t kFinanceBindingsCount;
extern const BltBinding kFitBindings[];
extern const size_t kFitBindingsCount;
extern const BltBinding kDbBindings[];
extern const size_t kDbBindingsCount;
extern const BltBinding kMacroBindings[];
extern const size_t kMacroBindingsCount;
extern const BltBinding kWhatIfBindings[];
extern const size_t kWhatIfBindingsCount;
extern const BltBinding kMathBindings[]; extern const size_t kMathBindingsCount;
extern const BltBinding kLogicBindings[]; extern const size_t kLogicBindingsCount;
extern const BltBinding kStringBindings[]; extern const size_t kStringBindingsCount;
extern const BltBinding kRefBindings[]; extern const size_t kRefBindingsCount;
extern const BltBinding kMatrixBindings[]; extern const size_t kMatrixBindingsCount;
extern const BltBinding kRealTimeBindings[]; extern const size_t kRealTimeBindingsCount;

// Installs every group's handlers; a number outside the table or bound twice is a
// fault of the group tables and is reported (returns the number of such entries).
int InstallBuiltins();
