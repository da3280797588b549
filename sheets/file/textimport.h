// Plain-text data into a sheet: data files (lines to columns or rows, fields split
// by the module's delimiter setting), delimited imports with text qualifiers and
// run modes, and fixed-column imports. Every piece of text is stored through the
// ordinary cell entry, so it becomes a number, date, formula or text as if typed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ssx.h"

// How ReadDataFile splits a line: 0 or 1 any white space but line ends, 8 or 127
// any white space, 300 grid tokens, any other value the character with that code.
extern int16_t SSAsciiDelimiter;

// Reads a data file from the range's first corner: mode 0 each line into one cell,
// lines to successive columns; 1 lines to successive rows; 2 lines split into
// fields. On return the range's last row and column are the last that got data.
// In mode 2 with the quote setting a quoted field goes on over line breaks; when
// the file ends inside one, its lines are read one by one and the status line says
// where it began.
void ReadDataFile(SSX* ctx, const char* path, int mode, Rng* range);
// The data-file command: file types 9 (mode 0), 10 (mode 1), 11 (mode 2) and 12
// (mode 2, comma separated).
void SSReadDataFile(SSX* ctx, const char* path, int fileType, Rng* range);
// One grid token of a blank-separated row; the position after it, or null at the
// end. token holds 4096 bytes.
const char* GetGridToken(SSX* ctx, const char* pos, char* token, int* isNumber);
bool isdelimiter(SSX* ctx, int c);

// Run modes of ImportDelimited. In run modes 0 and 1 a field that a qualifier
// opens at its start goes on over line breaks (its line breaks are replaced like
// other control characters); when the file ends inside one, its lines are read
// one by one and the status line says where it began.
enum { SS_RUN_EACH = 0, SS_RUN_COLLAPSE = 1, SS_RUN_TWO_OR_MORE = 2 };
void ImportDelimited(SSX* ctx, const char* path, int firstLine, int lineLimit, const char* delimiters,
                     const char* qualifiers, int runMode);
// Fields cut at the 0-based character positions. A file that cannot be opened
// is reported (message 20567) and nothing is imported.
void ImportColumns(SSX* ctx, const char* path, int firstLine, int unused, const int* positions, int count);

// The next line of the file with its line end (LF, CR or CR LF kept as read); an
// empty text at the end. The caller frees it.
char* get_import_line(SSX* ctx, FILE* file);
bool is_delimiter(int c, const char* delimiters);
bool is_textqualifier(int c, const char* qualifiers);
// Removes the qualifier characters (a doubled one inside the text stands for one)
// and replaces control characters; 1 when a qualifier was removed.
int strip_char(char* text, int qualifier, int replacement);
// A copy with the text mark in front when the text begins with a double quote or
// an apostrophe. The caller frees it.
char* escape_initial_quotes(SSX* ctx, const char* text);
void ASCII_Load_Cell(SSX* ctx, int row, int col, char* field, int trimmed, const char* qualifiers, int replacement);
bool is_column(int position, const int* positions, int count);

// The macro functions: [path, file type, start range text]; [path, first line,
// line limit, delimiters, qualifiers, run mode]; [path, first line, unused,
// column positions...]. Each returns null.
uintptr_t SSKelAsciiImport(SSX* ctx, uintptr_t args);
uintptr_t SSKelDelimImport(SSX* ctx, uintptr_t args);
uintptr_t SSKelColImport(SSX* ctx, uintptr_t args);
