// Characters at and around locations, the word around a location, the spaces after
// a selection, and the plain text of a range in its variants (paragraph ends as
// blanks, runs of characters outside the standard encoding as one blank).
#pragma once

#include <string>

#include "wpdoc.h"

// The byte at the location of a TEXT bead; 0 for any other bead.
int EdGetCharAtLocation(WPX* wp, WpLoc loc);
// The next, or previous, character in reading order, *loc moved onto it. Markers and
// "-" fields are passed over; any other bead without characters gives 0 (with *loc
// resting on it), as does the end of the walk.
int WpGetCharAtNextLocation(WPX* wp, WpLoc* loc);
int WpGetCharAtPrevLocation(WPX* wp, WpLoc* loc);

// Word delimiters: the normal set, and the mail editor's, which keeps addresses whole.
extern const char* const WpWordDelimiters;
extern const char* const WpMailWordDelimiters;
// Whether c belongs to a word: a letter or digit in letters-and-digits mode, else any
// character outside the delimiters; 0 never does.
int WpInWord(WPX* wp, int c, bool lettersAndDigits, const char* delimiters);
int WpIsWhitespace(WPX* wp, int c);
// The word around loc (the empty range at loc when there is none); with trailing
// spaces the spaces after it; with look-back a location just after a word finds it.
void EdGetRangeOfWord(WPX* wp, WpLoc loc, bool trailingSpaces, bool lettersAndDigits, bool lookBack,
                      WpRange* out);
// Moves the selection end over (include) or back before the spaces at its end.
void WpSelectTrailingSpaces(WPX* wp, bool include);

// The plain text of a range without face codes: paragraph ends as newlines with
// newlines, and as blanks in edGetRawText.
std::string edGetRawTextNewliner(WPX* wp, WpRange range, bool values, bool evaluate, bool newlines);
std::string edGetRawText(WPX* wp, WpRange range, bool values, bool evaluate);
// The plain text with each run of characters outside the standard encoding as one blank.
std::string WpGetRawTextLatin(WPX* wp, WpRange range, bool values, bool evaluate);
// The face code of a face: 1 standard encoding, 2 a symbol face, 3 another.
char wpRawTextFaceCode(WPX* wp, const char* face);
// Appends n face codes for the face.
void wpGetRawTextFaces(WPX* wp, std::string* codes, const char* face, size_t n);
// The plain text of a range with one face code per character (1 standard
// encoding, 2 a symbol face, 3 another encoding), in *faces when asked. With
// values a field contributes its value, else its method; with evaluate an
// out-of-date field is evaluated first; paragraph ends give a newline with
// newlines, else a blank.
std::string WpGetRawTextFaceArray(WPX* wp, WpRange range, bool values, bool evaluate, bool newlines,
                                  std::string* faces);
// The font layer's encoding name of a face (none: the standard encoding); a build
// without the font layer has no hook, and every face counts as standard.
extern const char* (*WpFontEncodingNameHook)(const char* face);
int WpFontIsStandardEncoding(WPX* wp, const char* face);
// The offset past the end of bead i in a plain text: a text bead's length, 1 for any other.
int wpRawTextBeadEnd(WPX* wp, int i);
// WpFontIsStandardEncoding through a process-wide memo by interned face pointer.
int WpCachedFontIsStandardEncoding(WPX* wp, const char* face);
