// The second switch of the module's macro built-ins: the codes the first one
// hands on (change bars, the legality check, indents, section margins, tab stops,
// row indents, a replace, counting and small queries).
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// The result of the built-in of the code (null for none, and for a code it does
// not know); failures raise macro errors through WpKelAbort.
KelData WpKelDoIt2(WPX* wp, int code, KelData a1, KelData a2, KelData a3, KelData a4, KelData a5);
// Counts of the range: characters, words, spaces, tabs, paragraphs and laid-out lines.
void WpCountThings(WPX* wp, WpRange range, int* chars, int* words, int* spaces, int* tabs, int* paras, int* lines);
