// Cell formats as text: the whole attribute string of one complete format (the
// form the native file, the clipboard and the macro cell descriptions carry), its
// font section, its shade and border section, and the colour and point-size words.
#pragma once

#include <string>

#include "cellattrs.h"
#include "ssx.h"

// Empties the text and writes the attribute string of the set, ending in ") ".
// A negative revision ends the task. A date style with a precision below 1 is
// raised to 1 in the set as well.
void impexpstr(SSX* ctx, double revision, std::string& out, CellAttrs* attrs);
// The shade and border section.
void GetBorderStr(SSX* ctx, const BorderSide sides[4], const ShadeRecord* shade, std::string& out);
// The colour word: "fg" / "bg" for the defaults 253 and 254, else "FG"/"BG" and the index.
void getColorStr(SSX* ctx, int color, std::string& out, bool foreground);
// "P" and the size, without a fraction of zeros.
void getPointSizeStr(SSX* ctx, double size, std::string& out);
// The font section: given font parts, colour and wrap, items joined by ",". Returns 1.
int make_attr_str(SSX* ctx, std::string& out, const FontRecord* font, int color, int wrap);
// Whether the font part gives any of face, size, bold, italic or underline.
bool ssHasAttrs(SSX* ctx, const CellAttrs* attrs);
