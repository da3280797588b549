// The pointer tool: presses, drags and releases go to the editing commands' drag of
// things.
#include "gecmds.h"
#include "gecreate.h"
#include "geedit.h"

void doPoint(GE* ge, int mode) { editPart(ge, mode); }
