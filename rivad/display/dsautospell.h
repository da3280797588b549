// Autospell: every text gob shown in a Dedir window is spell-checked word by word
// when it is displayed, and each misspelled stretch is marked under the text with
// a red zigzag. A counter in the display state makes every gob stale at once.
#pragma once

#include "fmtypes.h"

bool DsAutospellOn(WPX* wp);
bool DsGobNeedsSpellchecking(WPX* wp, const FmGob* gob);
void DsSpellcheckGob(WPX* wp, FmGob* gob);
void DsAutospellPage(WPX* wp, FmPage* page);
void DsAutospellLine(WPX* wp, FmLine* line);
// Bumps the counter (the previous value out) and redraws the screen with autospell on.
void DsSpellcheckNeeded(WPX* wp);
int DsBumpSpellcheckCounter(WPX* wp);
// The character indexes of a document range within the gob; false when they do
// not meet.
bool DsFindRangeInGob(WPX* wp, const FmGob* gob, WpRange range, int* first, int* last);
void DsAddMisspellingToGob(WPX* wp, FmGob* gob, int first, int last);
bool DsGobStartIsMisspelled(WPX* wp, const FmGob* gob);
bool DsGobEndIsMisspelled(WPX* wp, const FmGob* gob);
void DsDrawMisspellingMark(WPX* wp, FmGob* gob, bool erase);
void DsClearMisspellingMark(WPX* wp, FmGob* gob);
void DsCleanEraseMisspell(WPX* wp, FmGob* gob);
