// The current tool shown in the tool palette. The palette is the window's: a
// document without one has nothing to show.
#include "geshell.h"

void setPaletteTool(GE*, int) {}
