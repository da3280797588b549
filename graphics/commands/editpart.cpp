// The pointer's drag of things. Moving and resizing come with the editing commands;
// until then a drag leaves the things where they are.
#include "geedit.h"

void editPart(GE*, int) {}
