// The everyday editing commands as built-ins: undo and redo, the clipboard, typing,
// deleting, splits and joins, outline levels, the bold, italic and underline
// toggles, face and size, centring, styles, saved paragraph attributes, case
// changes and undo steps a macro opens and closes itself.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelEditHandler(int code);
