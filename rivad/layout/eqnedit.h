// Typing and attribute changes inside the equation being edited: the cursor's
// offset in an EQUATION bead counts its tokens.
#pragma once

#include "wpdoc.h"

// Inserts one symbol token per character of the text at the cursor's offset of the
// EQUATION bead under the cursor; the new tokens take the style and attributes of
// the token before them. The cursor moves after them.
void EqnInsertText(WPX* wp, const char* text);
// Gives the selected tokens of the equation the values of the attributes in mask.
void EqnApplyAttrs(WPX* wp, uint32_t mask, const WpTextAttrs* values);
