// The suite's internal ("wide") string form and the multibyte form of files and the
// system. In this single-byte build both are the same 8-bit text: conversions copy
// and the counts of wide characters are 0; callers are written against this
// interface so that they also serve multibyte builds.
#pragma once

// The next of 50 reusable buffers, at least size bytes (and at least 1). A buffer
// stays valid until 50 further requests have been made.
char* get_static_buffer(int size);

// Copies; they return the text's length.
int WToMbStr(const char* source, char* destination);
int MbToWStr(const char* source, char* destination);
// Copy at most n characters; destination[n] is always a NUL, so it needs n + 1
// bytes. WnToMbStr returns the result's length, MbnToWStr returns n.
int WnToMbStr(const char* source, char* destination, int n);
int MbnToWStr(const char* source, char* destination, int n);

// The converted text in a buffer of the ring.
char* WToMbOneStr(const char* text);
char* MbToWOneStr(const char* text);
char* WnToMbOneStr(const char* text, int n);

int external_ascii_to_wide_str(const char* source, char* destination);
int wide_to_external_ascii(const char* source, char* destination);
char* wide_to_external_ascii_one(const char* text);

// Append the source, converted, to the destination (at most n characters for the
// n forms); a null source leaves the destination as it is. They return it.
char* WMbstrcat(char* destination, const char* source);
char* WMbstrncat(char* destination, const char* source, int n);
char* MbWstrcat(char* destination, const char* source);
char* MbWstrncat(char* destination, const char* source, int n);

int WMbstrcmp(const char* a, const char* b);
int WMbstrncmp(const char* a, const char* b, int n);

// The first occurrence of the character in the text, or null.
char* MbWstrchr(const char* text, int c);
int MbCharLen(const char* text);
// The position n characters further on.
char* MbCharPos(char* position, int n);

// Multibyte properties; in a single-byte build there are no wide characters and
// every character is one byte.
int Wnum_wide_chars(const char* text);
int HasWideChars_n(const char* text, int n);
int MBnum_wide_chars_n(const char* text, int n);
int is_external_ascii_multi_byte();
int MBeuc2sjis_str(const char* source, char* destination);
int MBsjis2euc_str(const char* source, char* destination);
int MBstrWchr(const char* text);
