// Whether the press being handled is a double or further click.
#include "gedoc.h"
#include "geclicks.h"

int isDoubleClickEvent(GE* ge) { return (ge->clickFlags & kClickCount) != 0; }
