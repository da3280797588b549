// Series fields: their numbers in the numbering styles and their values.
#pragma once

#include <cstdint>
#include <string>

#include "wpdoc.h"
#include "wpnumfmt.h"


// The SERIES bead of the name in the style section, or 0.
int EdFindSeriesByName(WPX* wp, const char* name);
// Appends one level's number (with the level's separator first when asked); a
// level not numbered turns the whole text into "???".
void wpNumGen(WPX* wp, std::string* text, int level, const int32_t* values, const int32_t* formats,
              const char (*separators)[31], bool withSeparator);
// The value of a series field: prefix, level text, the number (with the higher
// levels' numbers for a multi-level series), level text and suffix; 0 or 19463
// for a level above 9.
int EdEvalNumberField(WPX* wp, int fieldStart, EdBead*** value);
