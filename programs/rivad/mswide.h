// msworddoc's 16-bit text routines, handed to the Word filter through the callback
// table (units 0 to 65535, one byte widening to one unit). The string routines
// carry names of their own so that they do not shadow the C library's.
#pragma once

#include <cstdint>

using MswChar = char16_t;

// Up to count bytes, each widened, stopping after a zero; the number before the
// zero. Without out, the byte length of the text.
int sbstowcs(MswChar* out, const char* bytes, int count);
// Up to count units to bytes, stopping after a zero; a unit of 256 or more sets
// errno to EILSEQ and gives -1. Without out, the length of the text.
int wcstosbs(char* out, const MswChar* wide, int count);
int MswWcslen(const MswChar* s);
MswChar* MswWcscpy(MswChar* out, const MswChar* s);
MswChar* MswWcscat(MswChar* out, const MswChar* s);
// -1, 0 or 1 by the first unit that differs.
int MswWcscmp(const MswChar* a, const MswChar* b);
// The first unit c in s (the terminator counts when c is 0), else null.
const MswChar* MswWcschr(const MswChar* s, MswChar c);
// Up to count units, the rest of count filled with zeros.
MswChar* MswWcsncpy(MswChar* out, const MswChar* s, int count);
// Code page 0 or 1252 only (else 0). A target size of 0 asks for the size needed;
// otherwise at most the target size is converted, and the count comes back, plus 1
// when the terminating zero was copied. WideCharToMultiByte clears *usedDefault
// and gives -1 when a unit of 256 or more stops it.
int WideCharToMultiByte(int codePage, int flags, const MswChar* source, int sourceLength, char* target,
                        int targetSize, const char* defaultChar, int* usedDefault);
int MultiByteToWideChar(int codePage, int flags, const char* source, int sourceLength, MswChar* target,
                        int targetSize);
