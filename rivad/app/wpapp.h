// What the document model asks of the Dedir application: creating an instance,
// the module's instance table, whether there is a selection, the attributes that
// typing would take, and marks for the ruler and the graphics assertion hook.
#pragma once

#include "wpdoc.h"

// A zero-filled instance with the magic word, owned by the task; registered in the
// module's table when the flag is set.
WPX* WpAllocGlobalStuct(int task, int registerFlag);
int WpNumWPX();
WPX* WpFetchWPX(int index);

int WpHaveSelection(WPX* wp);
void WpCalculateTypingAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags);
void WpNeedNewStylesOnRuler(WPX* wp);
void badAssert(const char* file, int line);
