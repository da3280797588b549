// Unicode code points to the suite's 8-bit character set, through the table file
// "UnicodeTo8Bit.dat" of the user's or the site's directory, with fixed
// replacements for common punctuation; copies between Unicode and 8-bit texts.
#pragma once

#include <cstdint>

// The user's and the site's directory, set by the host layer at start; the table
// file is looked for in that order, and a null directory is not searched.
extern char* RuveUserDir;
extern char* RuveCustomDir;

// The table's suite code (1..255) for the code point's low 16 bits; 0 when it has
// none or the table could not be loaded. The table is loaded on first use, once.
unsigned char MBunicodeTo8bit_char(unsigned int code);

// Fills a 65536-entry table from a table file: lines "<code point> <code>" in hex;
// empty, "#", malformed and out-of-range lines are ignored and the first line for a
// code point wins. Returns false when the file does not open.
bool KvReadUnicodeTable(const char* path, unsigned char* table);

// The code point as a short text in the suite's set, allocated with KvMalloc for
// the caller. kind: 1 a text character, 2 a symbol-font character, 0 none ("?").
void MBunicode2kv(unsigned int code, char** text, int* kind, int* length);

// The code point a character of the Symbol face stands for (its Greek letters,
// operators, arrows, and the trade mark sign MBunicode2kv gives as kind 2); the
// ASCII character itself where the face draws that; 0 where it has no character.
unsigned KvSymbolFaceUnicode(unsigned char c);

// The suite's 8-bit character a character of the Symbol face stands for in a text
// face: the same character where the face draws it, the Latin-1 one it stands for,
// the middle dot for its bullet (a list's label), the set's own trade mark sign
// (153) for the face's; 0 where the set has none. A
// control character stays itself.
unsigned char KvSymbolFaceInSuiteSet(unsigned char c);

// Converts a UTF-8 text to Shift-JIS. The result is never longer than the source,
// so the destination needs strlen(source) + 1 bytes; characters with no Shift-JIS
// code and malformed bytes become "?". Returns the result's length.
int MButf2sjis(const char* source, char* destination);

// Copy n characters one by one (an 8-bit character is the code point of the same
// number; a code point keeps its low 8 bits). Return n.
int KvUnicodeStrToMbStr(const uint16_t* source, int n, char* destination);
int KvMbStrToUnicodeStr(const char* source, int n, uint16_t* destination);
