// The cursor, selection and view built-ins: moving the cursor by characters, lines,
// words, paragraphs, screens and pages, growing the selection, reading and setting
// it, named selection markers, scrolling and paging the view, and the display's
// redraw, background colour, rendering into another drawable and spelling marks.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelCursorHandler(int code);
