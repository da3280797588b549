// Font installation: copying a font file and the files that accompany it from a
// source directory (a CD-ROM, say) into a catalogue's font directory and
// entering it in the catalogue; the safe one-file copy and the carriage-return
// fix for text files that it offers.
#pragma once

#include "fmgobjects.h"

// Null on success, else an error text (one buffer per function, overwritten by
// its next failure).
const char* fmg_copy_font(const char* dir, const char* file, const char* xlfd, FmgCatalogue* cat, bool* installed);
const char* fmg_copy_file(const char* from, const char* to, bool* same);
const char* fmg_fix_ASCII_file(const char* path);
