// Placed objects in the spreadsheet dump: each object of every sheet written as a
// block of "Object" lines (with its embedded document when it is not linked) and read
// back into a record, also from the older one-line form. The lines are outside
// input: sizes are read in 64 bits and clamped, anchors clamped to the sheet, and a
// malformed block is reported among the load's bad lines.
#pragma once

#include <string>

#include "ssx.h"

struct SSObj;

// Starts and ends the object state of a load; the end completes an object whose end
// line never came.
void ssObjLoadStart(SSX* ctx);
void ssObjLoadEnd(SSX* ctx);
// One line of an object block or the one-line form; false when it is none.
bool ssObjLoadLine(SSX* ctx, const std::string& line);
// The object an embedded document that follows belongs to; null when none.
SSObj* ssObjLoadCurrent();
// The embedded document's text, header to ender, becomes the current object's bytes.
void ssObjLoadTakeEmbedded(SSX* ctx, const std::string& text);
// Writes every object block.
void DumpAllGrObjs(SSX* ctx);
