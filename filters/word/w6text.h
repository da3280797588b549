// Text of a Word run's characters: the cut at special characters, the Macintosh
// character table, 16-bit characters without an 8-bit form, and the run's bytes.
#pragma once

#include <cstdint>

struct FilterGlobal;

// Rewrites 0x0B to 0x0A, 0x91 to 0x60 and 0x92 to 0x27 while scanning the
// zero-terminated text, and returns the first special character (0x0C, 0x0E,
// 0x13, 0x14, 0x15, 0x1F, 0x93 to 0x97), or null at the end.
char* W6FindSpecials(char* text);
// The ISO 8859-1 text (0 to 2 characters, some 3) of a Macintosh byte 0x80-0xFF.
const char* W6MacCharText(unsigned char c);
// True when the file's text is Macintosh text.
bool W6IsMacText(FilterGlobal* g);
// A 16-bit character without an 8-bit form: 0x85 is "..." (flag 1), any other "?".
void undefined2kv(unsigned ch, char* text, int* flag);
// The bytes fc to fcEnd of the current stream, checked against it.
void GetTextString(FilterGlobal* g, int32_t fc, int32_t fcEnd, uint8_t* buffer);
