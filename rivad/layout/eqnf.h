// Equation layout: every template of a bead's tree is given a size, a math axis
// and a baseline, and every visible piece becomes an EQN gob, positioned relative
// to the top left corner of its template, line and pile (mils). The line formatter
// places the root pile's gobs through the pile queries.
#pragma once

#include "eqne.h"

// Gob codes beyond type × 256 + subtype.
constexpr int EQN_CODE_WHOLE = -1, EQN_CODE_EMPTY = 1, EQN_CODE_RIGHT_LEAD = 260, EQN_CODE_ROOT_BAR = 1313;

void EqnFormatBead(WPX* wp, int bead);
void eqnFormatEquation(WPX* wp, int bead, EqnLine* pile, int level);
void EqnTossGobs(WPX* wp, int bead);
void EqnTossAllGobs(WPX* wp);

int EqnPileHeight(WPX* wp, const EqnLine* pile);
int EqnPileWidth(WPX* wp, const EqnLine* pile);
int EqnPileYCenter(WPX* wp, const EqnLine* pile);
int EqnPileBaseline(WPX* wp, const EqnLine* pile);
int EqnPileNumGobs(WPX* wp, const EqnLine* pile);
// x of an alignment point of the line (its x plus the widths before it), 0 when absent.
int eqnXposOfTmpl(WPX* wp, const EqnLine* line, int type, int subtype, int ch);
// Height and ascent of the nominal "Times" font of a level (12, 8, 6 points).
int eqnFontHtBl(WPX* wp, int level, int* height, int* ascent);
// The set's size becomes the level's size of the bead; its font-table index.
int eqnGetAttrDex(WPX* wp, int bead, WpTextAttrs* attrs, int level);
// The horizontal extent of a slash over a height (55 degrees; 75 for the upright one).
int eqnSlashWidth(int height);
int eqnVertSlashWidth(int height);
