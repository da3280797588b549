// The ASCII-layout export: the document laid out in one fixed-pitch font and
// written as plain text, each laid-out line one output line, horizontal places as
// spaces, vertical spacing as empty lines, breaks as form feeds and the notes
// after the last page.
#pragma once

#include <cstdint>

#include "wpdoc.h"

// 0, or an error code (the host's for a system error; 1 for a page that still
// needs formatting or a table row that does not fit the line grid).
int16_t WpConvertToAsciiLayout(WPX* wp, const char* path);
// How many characters of the Symbol face the last export wrote as "?".
int WpAscLytSymbolsLeftOut();
int WpAscLytMilsToLines(WPX* wp, int mils);
int WpAscLytLinesToMils(WPX* wp, int lines);
// The text mapped through the code page: a new text on the instance's task heap.
char* WpAscLytApplyCodePage(WPX* wp, const char* text);
