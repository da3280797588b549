// The host's macro built-ins, found by name: one table sorted by name, and the entry
// through which every call goes, where macro errors and value errors are caught and
// become the call's error.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kvvalue.h"

// A built-in takes its argument array (borrowed) and returns a new value.
using KelBuiltinFn = KelData (*)(KelData args);

struct KelBuiltin {
  const char* name;
  KelBuiltinFn fn;
};

// Every built-in, sorted by name.
std::span<const KelBuiltin> KelBuiltinTable();
// The built-in of that name, or null: the host's own first, then those the modules
// registered.
const KelBuiltin* KelFindBuiltin(std::string_view name);
// A module enters its built-ins (the table stays the module's); a name entered again
// takes the newer entry.
void KelRegisterBuiltins(std::span<const KelBuiltin> builtins);

struct KelCallError {
  int code = 0;
  std::string text;
  std::string path;
};

// Calls a built-in. True with *result set, or false with the macro error in *error.
bool KelCallBuiltin(const KelBuiltin& builtin, KelData args, KelData* result, KelCallError* error);
