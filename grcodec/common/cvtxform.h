// Transforming converted objects: a thing, with everything inside it, scaled into
// a target box, and the outlines of presentation shapes rotated about their
// centre. Every point is taken into device units by the document's resolution,
// moved by the document's transform record, and taken back.
#pragma once

#include "cvtstate.h"
#include "shaperot.h"

struct GE;

// Document units to device units and back (truncated toward zero).
int cvtDevX(GE* ge, int x);
int cvtDevY(GE* ge, int y);
int cvtDocX(GE* ge, int x);
int cvtDocY(GE* ge, int y);

void cvt_shearer(GE* ge, int* x, int* y);
void ppt_shearer(GE* ge, int* x, int* y);
void cvtSkaleX(GE* ge, void* unused, int* x);
void cvtSkaleY(GE* ge, void* unused, int* y);
void cvtSubScalePoly(GE* ge, CvtState* st, int count, path* paths);
void cvtScalePart(GE* ge, CvtState* st, path* paths, int count, int ownBox);
// A text box's frame and text offset scaled, its text scales or wrap width and its
// turn taken from the new frame, and its text laid out again.
void cvtScaleText(GE* ge, CvtState* st, thing* box);
void cvtUpdatePart(GE* ge, CvtState* st, thing* t, int ownBox);
void cvtScaleObject(GE* ge, CvtState* st, thing* t, const Extent* target, int ownBox);
void escher_rotate_path(GE* ge, ShapeRotation* shape, path* paths, int count, int angle);
void escher_rotate_obj(GE* ge, ShapeRotation* shape, thing* t, int angle);
// Every point of the thing and of all it holds turned by the angle (degrees) about
// one centre in document units, as a group turns as a whole: its members move
// around the centre, not each about its own.
void escher_rotate_about(GE* ge, thing* t, int angle, const Point& centre);
void pptAngleToPath(GE* ge, ShapeRotation* shape, path* p);
void escher_rotate_extent(GE* ge, const ShapeRotation* shape, const Extent* in, Extent* out);
// A new five-point path (gloc) around the box as the shape's rotation leaves it.
path* ppt_path_from_extents(GE* ge, const ShapeRotation* shape, const Extent* box);
