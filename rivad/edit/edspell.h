// Spelling over ranges: the characters of a range are fed to the linguistic
// library in reading order (field methods hidden, other beads as blanks,
// paragraphs marked not to be checked passed over), and its reports are turned
// back into document ranges.
#pragma once

#include "wpdoc.h"

constexpr int SP_ERR_TOKENIZER = 7323;

// Checks the range; on a misspelling *errors is 1, *misspelled its range and
// *next the location after it (bead 0 past the range's end). 0, or the library's
// status, or SP_ERR_TOKENIZER.
int SpCheckRangeReport(WPX* wp, WpRange range, const char* const* dicts, int language, int mask, int* errors,
                       WpLoc* next, WpRange* misspelled);
// As SpCheckRangeReport; a misspelling becomes the selection.
int SpCheckRange(WPX* wp, WpRange range, const char* const* dicts, int language, int mask, int* errors,
                 WpLoc* next);
// The texts of the last failed check, for the macro's error: what failed and the
// object it failed on (empty after a check that worked).
extern const char* SpErrorOverrideStr;
extern const char* SpErrorObject;

// The error categories a check reports: bit i set reports category i (8 dates, 9
// times, 16 numbers and footnotes, as SpGetErrMaskValue reads them). Init clears
// them; Profile sets those the user's preference "kvSpellErrorMask" names, a string
// whose i-th digit, when not 0, sets category i.
void SpInitErrMask(int* mask);
void SpSetErrMaskValue(int* mask, int category, int on);
void SpSetErrMaskProfile(int* mask);
// The categories of a string of digits as the profile's are read.
void SpSetErrMaskDigits(int* mask, const char* digits);
// 1 when the run of text beads that begins with the first text bead at or after
// the range's start (not past its end bead) is spelled right in English, else 0
// with the first misspelled word selected.
int SpCheckSimple(WPX* wp, WpRange range);
// The character at a location (0 for a bead that is not text) and whether its
// face uses the standard encoding (0 for a symbol face; 0 for other beads).
int WpCharAndFaceAtLoc(WPX* wp, WpLoc loc, int* standard);
// One visible location forward as a reader sees it: a field's hidden part is
// passed (with methods hidden, a page number, an optional hyphen and a cross
// reference in a header or footer are passed whole), and in form mode a locked
// cell. The character there, or bead 0 and 0 when nothing follows.
int WpCharAndFaceAtNextVisibleLoc(WPX* wp, WpLoc* loc, int* standard);
// The next (or previous) visible character: characters in symbol faces are passed
// over when skipSymbols is set (and *skippedSymbol set), markers and optional
// hyphens silently. Another bead ends the step with 0 unless reportNonText is set;
// then a paragraph mark sets *passedPara, a column break, page break or section
// gives a space when breakAsSpace is set, and any other bead is passed and sets
// *skippedNonText. Backwards the step ends (0) at a flow's or header's start.
int WpGetNextVisibleChar(WPX* wp, WpLoc* loc, bool skipSymbols, bool reportNonText, bool breakAsSpace,
                         int* skippedSymbol, int* skippedNonText, int* passedPara, int* standard);
int WpGetPrevVisibleChar(WPX* wp, WpLoc* loc, bool skipSymbols, bool reportNonText, bool breakAsSpace,
                         int* skippedSymbol, int* skippedNonText, int* passedPara, int* standard);
// Plain stepping by one offset through the bead array; bead 0 past either end.
void WpNextLoc(WPX* wp, WpLoc* loc);
void WpPrevLoc(WPX* wp, WpLoc* loc);
