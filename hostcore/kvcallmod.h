// kvhost call -m <module> without a document: the module is loaded with its macro
// packages and each call runs, by name, in a macro task of the host (built-ins of the
// host, functions of the installed packages, or the module's own "Kelb" built-ins).
// Results are printed as data-file item lines; the first macro error ends the run
// with "error <code>: <text>" on standard error and status 1.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kvbuiltins.h"

// calls: {name, argument file or empty}. 0, 1 after a macro error, 2 when the
// module cannot be loaded.
int KvCallInModule(const std::string& module, const std::vector<std::pair<std::string, std::string>>& calls);

// The pieces both call forms share. The macro error on standard error, after the
// results printed so far; 1.
int KvCallReport(const KelCallError& e);
// A call's arguments: the value of the data file, or an empty array without one;
// false with the reader's error.
bool KvCallReadArgs(const std::string& argFile, KelData* args, KelCallError* error);
// One call by name (a host built-in, a package's function, or a "Kelb" entry of the
// module's export table when one is given): its result printed, or its error
// reported; 0 or 1.
int KvCallOne(const std::string& name, const std::string& argFile, const struct KvShlibEntry* table);
// The function of a module's export table by name, or null; and a call of that
// built-in with an argument array (borrowed): false with the error, a missing entry
// among them.
struct KvShlibEntry;
void* KvModuleEntry(const KvShlibEntry* table, const char* name);
bool KvCallModuleEntry(const KvShlibEntry* table, const char* name, KelData args, KelData* result, KelCallError* error);
// The calls' main run in a macro task of the host (started once) under a task of its
// own: the status main leaves in *status, or the report of the error that ended the
// task (1 when no slot is free).
int KvCallInCallerTask(void (*main)(int, char**), const int* status);
// A call's result on standard output as data-file item lines.
void KvCallPrintResult(KelData result);
// The tasks a call on a document runs in: the host's own (once), the module's task of
// the kind under the main's name, and the calling macro task, a child of the
// module's task when callerUnderModule. The module's task id, or -1 when a slot is
// missing (said on standard error); *callerPid the caller's.
int KvCallStartTasks(int32_t appKind, const char* mainName, bool callerUnderModule, int* callerPid);
