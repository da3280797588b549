// The module form of "kvhost call": "call -m <module> -v <dump> [-save <path>] <name>
// [argfile] [+ <name> [argfile]]...". The module is loaded by its export table and its
// macro packages installed; a task of the module is started on the dump without a
// display, and once it is idle each call runs in turn from a second task. Each result
// is printed as data-file item lines; a macro error is printed on standard error as
// "error <code>: <text>" and ends the run with status 1. With -save the document is
// written to the path after the calls.
#pragma once

// argv holds the words after "call"; the exit status. Looked up by name by the host
// program, which loads this half of the host only when it is asked for.
extern "C" int KvModuleCallMain(int argc, char** argv);
