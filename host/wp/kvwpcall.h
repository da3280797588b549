// kvhost call -m libwords -v <document> <name> [argfile] [+ <name> [argfile]]...: the
// word processor's task is started on the document without a display and, once it is
// idle, each call runs by name from a macro task under it: the names of the module's
// built-ins call their codes on the task's document. Results are printed as data-file
// item lines; the first macro error ends the run with "error <code>: <text>" on
// standard error and status 1.
#pragma once

#include <string>
#include <utility>
#include <vector>

// table: the module's export table (WPGetExportTable's). The exit status.
int KvWpModuleCall(const void* table, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls);
