// Macros' direct access to the document model: the bead array and its classes,
// searches by class, visibility and flow, paragraphs, words, characters and the text
// of ranges, inserting, replacing, splitting and deleting beads, markers, error
// beads, the pages and rects of locations, and the two text slots macros keep in the
// instance.
#pragma once

#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelLocHandler(int code);
