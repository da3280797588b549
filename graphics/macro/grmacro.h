// Calls from the graphics library into the macro layer that owns inset data.
#pragma once

struct GE;

// Lets the owner release an inset's data ("gr_kill_ins$"), then frees the data, a
// KEL value held as a pointer. Nothing for null.
void grDestroyInsetData(GE* ge, void* insetData);
