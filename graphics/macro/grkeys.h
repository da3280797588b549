// The key, screen and palette functions of the graphics macro surface (codes 7011,
// 7083 to 7098, 7183 and 7316 to 7325): each takes its macro argument array and
// returns null, or an error text.
#pragma once

#include "kvvalue.h"

struct GE;

// Types every byte of the text (an 8-bit character each) where the mouse was last.
char* grType(GE* ge, KelData args, KelData* result);
char* grReturnKey(GE* ge, KelData args, KelData* result);
char* grArrowKey(GE* ge, KelData args, KelData* result);
char* grScreenKey(GE* ge, KelData args, KelData* result);
char* grDeleteTextKey(GE* ge, KelData args, KelData* result);
char* grGoToTextKey(GE* ge, KelData args, KelData* result);
char* grEscapeKey(GE* ge, KelData args, KelData* result);
char* grTabKey(GE* ge, KelData args, KelData* result);
char* grBulletLevel(GE* ge, KelData args, KelData* result);
char* grRegen(GE* ge, KelData args, KelData* result);
char* grLarger(GE* ge, KelData args, KelData* result);
char* grSmaller(GE* ge, KelData args, KelData* result);
// An unreadable tool answers the text "Invalid Tool" as the result.
char* grPaletteEvent(GE* ge, KelData args, KelData* result);
// Codes 7316 to 7325: the remote view's scroll requests.
char* grClientScroll(GE* ge, unsigned code, KelData args, KelData* result);
// A remote view's exposed rectangle (x, y, width, height in its pixels) drawn again,
// and its new size (width, height) taken as the window's.
char* grJvExpose(GE* ge, KelData args, KelData* result);
char* grJvResize(GE* ge, KelData args, KelData* result);
