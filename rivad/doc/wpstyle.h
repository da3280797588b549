// The document's top style: the first STYLE bead of the style section, whose
// attributes are the document defaults that every style chain ends in.
#pragma once

#include "wpdoc.h"

int WpGetTopStyleBead(WPX* wp);
// The top style's interned name, or none when the document has no style.
const char* WpGetTopStyleName(WPX* wp);
