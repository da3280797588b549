// The drawable of a display widget. The conversion library has no widgets: the
// value a caller passes as its widget is the drawable itself.
#pragma once

void* KvGetDrawableFromWidget(void* widget, int* width, int* height);
