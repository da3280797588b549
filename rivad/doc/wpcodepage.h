// Code-page tables: which byte of a target character set stands for which internal
// character. Filled from a small text file of "byte:character:name" lines, or with
// the built-in default (the printable ASCII and Latin-1 characters as themselves).
// The table is process-wide; plain-text import and export convert through it.
#pragma once

#include <cstdint>
#include <cstdio>

struct WpCharMapEntry {
  int32_t code;        // the byte written for the entry
  int32_t mapped;      // the internal character it stands for; 63 ("?") for none
  const char* name;    // a name of the character, or none
};
constexpr int WP_CODE_PAGE_SIZE = 256;
constexpr int32_t WP_CODE_NONE = 63;

extern WpCharMapEntry WpCharMapper[WP_CODE_PAGE_SIZE];
extern FILE* CodeFP;

// Fills the table from the file at path, or with the default when path is null; a
// path that does not open gives a message on standard error and the default.
WpCharMapEntry* WpReadCodePageFile(const char* path);
// Parses CodeFP into the table, one line per entry from entry 0, up to the end of
// the file or its first empty line; entries after the last line keep their values.
void ReadCodePage();
// One whole line of CodeFP without its newline, of which the first size - 1
// characters are kept; the number kept, 0 for an empty line or at the end of the file.
int ReadLine(char* buffer, int size);
WpCharMapEntry* ReadDefaultCodePage();
