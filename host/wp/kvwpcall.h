// kvhost call -m libwords -v <document> [-save <path>] <name> [argfile] [+ <name>
// [argfile]]...: the word processor's task is started on the document without a
// display and, once it is idle, each call runs by name from a macro task under it:
// the names of the module's built-ins call their codes on the task's document. With
// -save the document is then written to the path. Last the caller asks the task to
// end (request 2237). Results are printed as data-file item lines; the first macro
// error ends the run with "error <code>: <text>" on standard error and status 1.
#pragma once

#include <string>
#include <utility>
#include <vector>

// table: the module's export table (WPGetExportTable's); savePath empty: no save.
// The exit status.
int KvWpModuleCall(const void* table, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls, const std::string& savePath = "");
