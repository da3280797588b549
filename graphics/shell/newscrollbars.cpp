// The scroll bars follow the zoom and the view. They are the window's: a document
// without one has none to reset.
#include "geshell.h"

void newScrollBars(GE*, int, int) {}
