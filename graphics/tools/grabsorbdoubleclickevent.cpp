// The click count is used up: the next release is not part of a double click.
#include "gedoc.h"
#include "geclicks.h"

void grAbsorbDoubleClickEvent(GE* ge) { ge->clickFlags &= uint8_t(~kClickCount); }
