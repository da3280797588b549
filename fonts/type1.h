// Type 1 font files: conversion between the segmented binary form and the text
// form, printer download jobs, and the font's name, metric file and download
// directory.
#pragma once

#include <cstddef>
#include <cstdio>

// Converts source to target: mode 0 text form, 1 binary form, 2 download job.
// Null on success, else an error text (one buffer, overwritten by the next).
const char* type1_convert(const char* source, const char* target, int mode);
// Writes the font data in text form; with a name, as a job that loads the font
// into a printer. True when every segment was valid.
bool type1_to_ASCII(const unsigned char* data, size_t size, FILE* out, const char* fontname);
// Writes the text-form data (changed in place) in binary form; true when every
// segment was written.
bool type1_to_binary(unsigned char* data, size_t size, FILE* out);
// True for a line of hexadecimal data (not all zeros), up to CR, LF or the end.
bool line_is_binary(const char* line, const char* end);
// The byte that two hexadecimal digits give.
unsigned char hex_to_binary(char high, char low);
// The font's name (with its leading "/") into out; false (out empty) when none.
bool type1_fontname(const char* path, char* out, size_t size);
// The font's metric file beside it into out; false (out empty) when none.
bool type1_metrics(const char* path, char* out, size_t size);
// A file name not yet used for metrics in directory, from the font's base name.
int type1_unique_name(const char* directory, const char* path, char* out, size_t size);
// Fills an empty buffer with the configured download directory; true when not empty.
bool loadtype1_home(char* buffer, size_t size);
// True when a file can be created in directory (which ends in "/").
bool loadtype1_permissions(const char* directory);
// The directory for downloaded fonts into out (when not null): null when usable,
// else the error text.
const char* loadtype1_fontdir(char* out, size_t size, bool write_access, bool* no_directory);
// Forgets the download directory found.
void loadtype1_reset();
