// The data of embedded objects and graphics beads written to files, and the new
// temporary files they go through.
#pragma once

#include <string>

#include "wpdoc.h"

// The status a system error code answers as.
int WpErrnoStatus(int e);

// A new empty temporary file "<prefix>%%%%%%%%%%%%.<suffix>" (exclusive, owner
// only) in path; 0, or the system error code.
int WpNewTempFile(const char* prefix, const char* suffix, std::string* path);

// The bead's data into the file; 0 or a code (the system error code of the file;
// the path that could not be opened in errorContext).
int WpWriteObjectBeadToFile(WPX* wp, const EdObjectBead* object, const char* path);
int WpWriteGraphicsBeadToFile(WPX* wp, const EdGraphicsBead* graphics, const char* path);

// The object bead of a name, or 0.
int WpObjectNamed(WPX* wp, const char* name);
