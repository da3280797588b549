// The document legality check: one walk over a document's bead array that reports
// every break of the bead grammar (the order of the document's parts, starts and
// ends paired, where text and paragraphs may stand, rows and cells, field nesting
// and, when asked, the inTable and fldLevel flags). It changes nothing.
#pragma once

#include <cstdio>

#include "wpdoc.h"

// One run's state: errors counted, the report lines (null-terminated, on the
// instance's task heap), the wrap width (0: none) and the report file (or none).
struct WpLegalityState {
  int errors;
  int numLines;
  int wrapWidth;
  FILE* report;
  char** lines;
};

// Checks the document. maxErrors 0 means 128; checkFlags adds the flag checks; a
// non-empty reportPath names a file created to receive every report line. count
// gets the number of errors and lines the report lines (the caller frees them with
// WpFreeLegalityLines; either may be null). 0, or the host's code of the system
// error when the report file cannot be made or written.
int WpCheckDocumentLegality(WPX* wp, int maxErrors, bool checkFlags, int wrapWidth,
                            const char* reportPath, int* count, char*** lines);
// Adds one report "<bead>: <message>" (": <message>" for bead 0), wrapped into
// lines, each ending in a newline; isError counts it. 0, or the host's code when
// the report file cannot be written.
int WpCheckDocumentLegalityError(WPX* wp, int bead, const char* message, bool isError,
                                 WpLegalityState* state);
void WpFreeLegalityLines(WPX* wp, char** lines);
