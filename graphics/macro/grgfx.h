// The module's table of graphics documents: each graphic, in a window or not, has a
// unique id (its GFX handle) that macros hold as an integer value.
#pragma once

#include "kvvalue.h"

struct GE;

// A new graphic of a task (grMainInit with the next id, from 1; ids are never
// reused), appended to the table; returns its id, 0 when memory ran out.
int GrCreateGFX(int task, int mainGraphic);
// 0 and the graphic of an id; 23623 when no entry has it, 23618 when it was freed.
int GrRetrieveGFX(int id, int* position, GE** ge);
// Takes the graphic at a position out of the table and frees it.
int GrFreeGFX(GE* ge, int position);
// The handle of a graphic as a macro value (null for none), and back: 0 and the
// graphic, or GrRetrieveGFX's code; a null handle means the running task's main graphic.
KelData KvMakeGFXData(GE* ge);
int extractGraphicFromDataPtr(KelData handle, GE** ge);

// The macro built-in: [0] a graphic handle (null: the running task's graphic), [1] a
// task uid (null: the running task). Hands the graphic to that task when another
// owns it. Raises 23620 for fewer than two elements and a handle's code.
int KelbAssignGraphic(KelData args);
