// The DXF reader: a drawing interchange file in its text form (groups of a code
// line and a value line) becomes things on the current page: lines, circles,
// arcs, polylines, solids, faces and texts, with block definitions expanded where
// they are inserted, in the colours of the drawing's colour numbers.
#pragma once

struct GE;
struct CvtState;

// dxfRead's statuses beside 0 (the group 0 "EOF" reached) and 1 (the input cannot be
// opened). What was drawn before an error stays on the page.
constexpr int kDxfEndOfFile = 25608;  // the file ends inside the reading
constexpr int kDxfNoMemory = 25609;   // beyond memory, or beyond the ceiling of expanded entities
constexpr int kDxfSyntax = 25610;     // the file does not follow the DXF structure
constexpr int kDxfTooLong = 25663;    // a kept line of 100 or more characters

// Inserts nest at most this deep; deeper levels (a block inserting itself) draw nothing.
constexpr int kDxfMaxNesting = 32;

int dxfRead(GE* ge, CvtState* st);

// The current page's outlines and texts as a DXF drawing; what DXF does not hold here
// (pictures, fills, other things) is named on standard error. 0, or 1 when the
// output cannot be written.
int dxfWrite(GE* ge, CvtState* st);
