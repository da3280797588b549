// The text attributes of the selected part of the equation being edited.
#pragma once

#include "wpdoc.h"

// Fills out with the attributes of the first selected token and flags with those
// on which every selected token agrees; nothing selected gives zeros.
void EqnResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* out);
