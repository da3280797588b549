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
// Plain stepping by one offset through the bead array; bead 0 past either end.
void WpNextLoc(WPX* wp, WpLoc* loc);
void WpPrevLoc(WPX* wp, WpLoc* loc);
