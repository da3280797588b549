// Cell formats as text: the whole attribute string of one complete format (the
// form the native file, the clipboard and the macro cell descriptions carry), its
// shade and border section (the font section and the colour and point-size words
// come with the parser of the strings, attrstr.h).
#pragma once

#include <string>

#include "attrstr.h"
#include "cellattrs.h"
#include "ssx.h"

// Empties the text and writes the attribute string of the set, ending in ") ".
// A negative revision ends the task. A date style with a precision below 1 is
// raised to 1 in the set as well.
void impexpstr(SSX* ctx, double revision, std::string& out, CellAttrs* attrs);
// The shade and border section.
void GetBorderStr(SSX* ctx, const BorderSide sides[4], const ShadeRecord* shade, std::string& out);
