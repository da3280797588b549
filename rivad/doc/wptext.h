// Text queries shared by layout, typing and spelling: the word around a location,
// which beads end words, the document's language and the dictionaries to use.
#pragma once

#include "wpdoc.h"

// The word around range->start, written back into *range (end exclusive); with
// stopAtPunctuation the word also ends before .,!?;:()[]{}<> and the double quote.
void WpGetWordBoundaries(WPX* wp, WpRange* range, int stopAtPunctuation);
void WpGetWordBoundariesCustom(WPX* wp, WpRange* range, const char* stops);
int WpWordBoundaryBead(WPX* wp, int bead);
// The document's language: its variable "Language@", else the profile's (5143),
// else 1 (English).
int WpGetDocLanguage(WPX* wp);
// The session's dictionary list (WpGetDicts) and the document's language.
void WpGetDictsAndLanguage(WPX* wp, const char*** dicts, int* language);
