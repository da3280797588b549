// The host program's process entry and its process-level calls: the main entry
// `kvmain` that the kvhost program and kvmainrun hand their command line to, and
// the environment look-up and process exit that loaded libraries call.
#pragma once

// Runs the host on a command line; the result is the process's exit status.
extern "C" int kvmain(int argc, char** argv);

// The environment as the host sees it.
extern "C" const char* THIMgetenv(const char* name);

// Ends the process through the host.
extern "C" [[noreturn]] void THIMexit(int status);
