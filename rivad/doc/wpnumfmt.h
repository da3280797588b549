// Number texts of the numbering styles: decimal, letters and roman numerals, as
// series fields, page numbers and section numbers show them.
#pragma once

#include <string>

#include "wpdoc.h"

// Appends the text of n in the numbering style to *text: 0 decimal, 1 and 2 letters
// (2 lower case), 3 and 4 roman numerals (4 lower case); any other style "???".
void WpNumFormat(WPX* wp, std::string* text, int n, int format);
std::string wpRomanNumeralString(int n);
std::string wpLetteredListString(int n);
// The text of a number that cannot be shown ("???").
const char* wpBadFieldValue();
