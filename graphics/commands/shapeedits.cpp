// The edit functions of guides, arc ends, vertices, segments, control points, text
// and the presentation views. Reshaping comes with the editing commands; until then a
// drag of one leaves the document as it is.
#include "geedit.h"

void shapeHGuide(GE*, int) {}
void shapeVGuide(GE*, int) {}
void shapeEll(GE*, int) {}
void shapeVertex(GE*, int) {}
void shapeSeg(GE*, int) {}
void shapeCtl(GE*, int) {}
void shapeTextData(GE*, int) {}
void shapeOTextData(GE*, int) {}
void sortSlides(GE*, int) {}
void sortOutline(GE*, int) {}
