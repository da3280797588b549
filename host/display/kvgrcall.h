// kvhost call -m libgraphics -v <document> [-save <path>] <name> [argfile] [+ <name>
// [argfile]]...: the graphics module reads the document into a graphic of the calling
// macro task, which stands as that task's window graphic, so that the graphics
// built-ins and package functions called by name with a null handle work on it. With
// -save the graphic is then written to the path. Results are printed as data-file
// item lines; the first macro error ends the run with "error <code>: <text>" on
// standard error and status 1.
#pragma once

#include <string>
#include <utility>
#include <vector>

// table: the module's export table (GEGetExportTable's); savePath empty: no save.
// The exit status.
int KvGrModuleCall(const void* table, const std::string& document,
                   const std::vector<std::pair<std::string, std::string>>& calls, const std::string& savePath = "");
