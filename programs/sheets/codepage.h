// Character sets and keyword lists of the spreadsheet programs: the mapping of the
// DOS and Macintosh code pages that spreadsheet files use into the spreadsheet's
// ISO 8859-1 characters, the byte-translation tables of "native.tbl", and the
// keyword lists kept in one string (separator first, then entries of a code
// character, the keyword and the separator; the list ends at an entry whose code
// character is the separator).
#pragma once

#include "ssfmthost.h"

#include <string>

// The directory of the filters (-fd), where "native.tbl" is looked for after the
// current directory.
extern std::string RuveCorvexDir;

constexpr int CP_MACINTOSH = 0x8000;

// The 128-entry table (characters 0x80 to 0xFF) of code page 437, 850, 863 or
// 0x8000, giving the ISO 8859-1 character of the same glyph or 0; null for others.
const unsigned char* GetCodePageTable(int codePage);
// The character mapped: below 0x80 and for code page 1252 unchanged, else by the
// page's table (unchanged without one; 0 when the table has no character for it).
int Lookup8BitChar(int c, int codePage);
// Maps every character in place; one without a mapping becomes "?" and makes the
// result false.
bool Cvt8BitChars(char* text, int codePage);

// Translates the bytes through table (mode without bit 0) / 2 of "native.tbl", the
// reverse half when bit 0 is set; copies them unchanged without the file or the
// table. Returns 0.
int ut_convert(const char* source, int length, int mode, char* destination);
// Copies the input into the output (created 0660 when missing, else truncated)
// through ut_convert in blocks of 32768 bytes; 1 for the same name, 0 at a clean end,
// -1 on a failure.
int ut_file_convert(const char* input, const char* output, int mode);
// Forgets the loaded "native.tbl" (for tests that write one).
void ut_reset();

// Keywords are compared with the engine's Astrncmp (numcmp.h).
// ListCk, the code of a keyword in such a list, is the host's (ssfmthost.h).
// The keyword of the entry with the code character into out (lower case for
// case < 0, upper for case > 0); its length, or 0 with an empty out.
int ListExtract(int code, const char* list, int letterCase, std::string* out);
