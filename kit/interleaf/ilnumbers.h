// Number helpers of the Interleaf modules that other readers share: the width of
// a number in a numbering style, and big-endian values of picture side files.
#pragma once

#include <cstdint>
#include <cstdio>

// Characters a number takes: style 0 arabic (its digits), 1 and 2 roman (the
// numeral's length), 3 and 4 letters (1 below 27, else 2); styles above 4 count 1.
int GetSymSize(int style, int value);

// A roman numeral of value (1 to 3999; others give an empty text) in capitals or
// small letters into out (16 bytes at least).
void IlRoman(int value, bool capitals, char* out);

// Writes value to the side file as four bytes, most significant first; false on a
// short write.
bool PutImageHeadVal(FILE* file, uint32_t value);
