// The window's list of view names, as its view menu shows them: one name per saved
// view, in the order of the document's view registry.
#pragma once

#include "ssx.h"

// Inserts a copy of the name at the index (at the end when the index is beyond it).
void addViewNameToViewStrs(SSX* ctx, int index, const char* name);
// Takes the first entry equal to the name out of the list.
void remViewNameFromViewStrs(SSX* ctx, const char* name);
int getViewStrSize(SSX* ctx);
// The name at the index, null beyond the list.
const char* getviewstr(SSX* ctx, int index);
// Frees a window's list.
void ssFreeViewStrs(SSX* ctx, SSWin* win);
