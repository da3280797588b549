// Number texts of the numbering styles: decimal, letters and roman numerals, as
// series fields, page numbers and section numbers show them.
#pragma once

#include <cstdint>
#include <string>

#include "wpdoc.h"

// Appends the text of n in the numbering style to *text: 0 decimal, 1 and 2 letters
// (2 lower case), 3 and 4 roman numerals (4 lower case); any other style "???".
void WpNumFormat(WPX* wp, std::string* text, int n, int format);
std::string wpRomanNumeralString(int n);
std::string wpLetteredListString(int n);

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
