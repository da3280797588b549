// Opening an inset in its owner application. The owner is reached through the
// window's host; a document without one opens nothing.
#include "geedit.h"

void doInsetDoubleClick(GE*, thing*) {}
