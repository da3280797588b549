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

// ---------------------------------------------------------------------------
// Spelling, over the system's dictionaries (language 1: American English).
// Characters are fed one at a time to a tokenizer, which gathers words and
// checks each when it ends.
struct SpTokenizer;
constexpr int SP_ERR_NO_DICTIONARY = 7324;
// Forgets the errors reported so far.
void spClearErrors();
// Chooses the language (the dictionary list names no further dictionaries here);
// 0, or SP_ERR_NO_DICTIONARY when the language has none.
int spSetState(const char* const* dicts, int language, int, int);
// The tokenizer of the current state; tokinit starts it (mode 0), restarts it (1)
// or ends it (2); 0 on failure.
SpTokenizer* pub_token();
int tokinit(SpTokenizer* tokenizer, int mode);
// The character in the library's set (Latin-1 here, so the table is the identity).
int spXlateChar(int c, const unsigned char* table);
extern const unsigned char KvToProx[256];
// Feeds one character. *result: 0 inside a word or between words, 3 a word
// ended, 4 a word ended that also ends a sentence, 1 a word ended that is
// misspelled (then *errors is 1 and *errStart, *errEnd are the offsets of its
// first character and one past its last among the characters fed since the
// tokenizer started, when started was set for its first character).
int spCheckChar(int c, int started, int mask, SpTokenizer* tokenizer, int, int* result, int* errors, int* errStart,
                int* errEnd);
// Whether the errors of words in fields of a kind are reported: the mask's bit.
int SpGetErrMaskValue(int mask, int bit);
// 1 when every word of the text is spelled right in the language.
int SpCheckString(const char* text, int language);
// The language code of a language name ("english"), 0 for none.
int SpGetLanguageCode(const char* name);
int SpIsLanguageOK(int language);
