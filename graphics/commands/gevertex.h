// Reshaping a path by the mouse: the interactive modes that put a selection into
// reshape, rotation and text editing, on the tools' working copy of a path.
#pragma once

#include "gepathcopy.h"

struct GE;
struct thing;

// Interactive modes: rotate (nothing selected: 1 after noObjs), outline (1) or
// ellipse (0) reshape with the mark count as result, and editing the text of the
// first marked text box, placeholder or shape.
int setRot(GE* ge);
int subShape(GE* ge, int outline);
int polyShape(GE* ge);
int ellShape(GE* ge);
void textboxEdit(GE* ge, int create);
// Fits a shape's attached text box into the shape's text rectangle, placed by the
// text's vertical alignment and justification.
void modify_text_extent_from_parent(GE* ge, thing* shape, thing* box);
