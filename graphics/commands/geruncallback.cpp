// A thing's click macro. Macros run in the macro layer, which takes the callback
// when it is wired to the pointer; until then a click runs nothing.
#include "gedoc.h"
#include "geedit.h"

void geRunCallback(GE*, GeCallback*, Point, Point, int32_t, int) {}
