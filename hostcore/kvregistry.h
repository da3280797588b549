// The host's registry of functions called by name: the host's built-ins and the
// native functions of the installed macro packages in one table, and a macro layer's
// interpreter when one is installed. An unknown name answers 4106.
#pragma once

#include <cstdint>

#include "kvvalue.h"

constexpr int KEL_NO_SUCH_FUNCTION = 4106;
// A macro layer that embeds an interpreter installs it here; it is asked first, and
// the table when it answers 4106. The result, when asked for, is a new value the
// caller frees.
using KelInterpreter = int (*)(const char* name, uintptr_t* result, uintptr_t args);
KelInterpreter KelSetInterpreter(KelInterpreter interpreter);
int KelCallByNameKelArgArray(const char* name, uintptr_t* result, uintptr_t args);
// count arguments of type KelData (uintptr_t) follow; they stay the caller's.
int KelCallByName(const char* name, uintptr_t* result, int count, ...);
// Runs the start macro a task was given on its command line ("-M name"), once the
// task's document is open: by name, without arguments, in the running task. Nothing
// for a null or empty name; a failure is told on the standard error and the task
// goes on. The call's status.
int KelRunStartMacro(const char* name);
// Whether the table holds the name (built-in or package function).
bool KelRegistryHas(const char* name);
// Runs the registry's function of the name with the argument array (borrowed) as a
// child macro task of the running task, on a stack of its own; 0,
// KEL_NO_SUCH_FUNCTION when the registry has no such name, or the failure code of
// the call (its text in *error when given).
int KelbNewTask(const char* name, KelData args, char* error = nullptr, int errorSize = 0);
