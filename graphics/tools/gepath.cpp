// The path tools: polylines, freehand strokes and curves.
#include "gecreate.h"

void doPoly(GE*, int) {}
void doStrok(GE*, int) {}
void doCurve(GE*, int) {}
