// The writers of the older graphics text documents that earlier releases of the
// suite read: revision 3.11 (one picture, flat records, positional charts) and
// revision 4.00 (every page, nested records, values in angle brackets).
//
// Both write to the state's fileName (replaced safely: no partial file is left) or,
// given buffer, into a new memory text that the caller frees with gfree; *length is
// its byte count. The state comes from mlInit: its remembered attributes and
// values are the starting point, and it keeps them as they stand at the end.
#pragma once

#include <cstdint>

struct GE;
struct CvtState;
struct thing;

// 0, or 1 when the output cannot be opened or written.
int ag31Write(GE* ge, CvtState* st, thing* picture, uint8_t** buffer, int* length);
int ag400Write(GE* ge, CvtState* st, uint8_t** buffer, int* length);

// Revision 3.11: the attribute items of a record that differ from the remembered
// ones, the remembered record taking them (cmap: the colour map number of the
// record's object); 1 when it ended a line.
struct ThingAttr;
int ag31OutAttrs(GE* ge, CvtState* st, ThingAttr* a, int cmap);
// One object record (null: "EMPTY").
void ag31OutPart(GE* ge, CvtState* st, thing* t);
// The CHART section of the document's charts.
void ag31OutChart(GE* ge, CvtState* st);
