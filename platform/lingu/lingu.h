// The linguistic library's hyphenation calls: the hyphenation points of a word in
// a language, and the preference and special code of one point.
#pragma once

// Fills *points with one point byte per character of the word (a point marks a
// possible hyphen after its character; the array is the library's, valid until
// the next call) and *count with the number of points found. Non-zero when the
// language has no patterns or the word cannot be hyphenated.
int SpHyphenateWord(const char* word, int language, const char* const* dicts, int flag, int method,
                    int* count, unsigned char** points);
// The preference of a point (0: none; pattern points are 4).
int pub_sahypref(unsigned char point);
// The special code of a point (0: a plain hyphen).
int pub_sahyspcl(unsigned char point);
// The pattern file used for a language, for tests; none without one.
const char* SpHyphenPatternFile(int language);
