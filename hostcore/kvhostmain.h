// The host program's process entry and its process-level calls: the main entry
// `kvmain` that the kvhost program and kvmainrun hand their command line to, and
// the environment look-up and process exit that loaded libraries call.
#pragma once

// Runs the host on a command line; the result is the process's exit status.
extern "C" int kvmain(int argc, char** argv);

// The "call -m <module> ..." form runs in a task of the module (kvmodcall.h), above
// this layer: the program installs that entry before kvmain. Without it the form is
// refused with the usage, as any form the host does not know.
void KvSetModuleCallMain(int (*moduleCallMain)(int argc, char** argv));

// The environment as the host sees it.
extern "C" const char* THIMgetenv(const char* name);

// Ends the process through the host; inside a task that the host runs (kvhost run)
// it ends that task with the status instead.
extern "C" [[noreturn]] void THIMexit(int status);

// Runs a program with its argument vector (argv[0] is the program's path, a null
// ends the list), without a shell, and waits for it: its exit status, 127 when a
// signal ended it, or the system error number when it could not be run.
extern "C" int THIMpexec(const char* const* argv);

// "kvhost run <module> [<task main>] [task options...]": loads the module by its
// absolute or relative path, takes its export table from the entry its library
// name gives (libsheet: SSGetExportTable), and runs one task of the module's kind
// with the task main (SSthimble by default for the spreadsheet) on the argument
// list {module, options...}. 0 when the task ended with 0; else 1, with the code
// and the texts the task handed over on standard error.
int KvRunMain(int argc, char** argv);
