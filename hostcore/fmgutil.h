// Small text, path and memory operations that the host lends to the font manager
// library. The library is loaded into the host and calls these by their C names.
#pragma once

#include <cstddef>

extern "C" {

// Allocates (ptr null), resizes or frees (size 0) a block; a failure is reported
// through the memory-error reporter with the caller's place and returns null.
void* fmu_realloc(void* ptr, size_t size, const char* file, int line);
// The memory-error reporter: prints "%s(%d) ... %s" with the place and the text.
void fmu_memory_error(const char* file, int line, const char* text);
// A new copy of a text (null on failure).
char* fmu_strdup(const char* text);
// 0 when equal regardless of case; the second form compares n characters at most.
int fmu_strcasecmp(const char* a, const char* b);
int fmu_strncasecmp(const char* a, const char* b, size_t n);
// Copies at most size - 1 characters and terminates.
void fmu_strlcpy(char* to, const char* from, size_t size);
// Lowers every letter of a text in place.
void fmu_lower(char* text);
// The first occurrence of needle in text, or null.
const char* fmu_strstr(const char* text, const char* needle);
// Splits a path into its directory (with its trailing "/"), base name and
// extension ("." included); each output is optional and holds size bytes.
void fmu_path_split(const char* path, char* dir, char* base, char* ext, size_t size);
// Joins directory, name and extension (each may be null), with a "/" between the
// directory and the name when missing.
void fmu_path_join(char* out, size_t size, const char* dir, const char* name, const char* ext);
// Expands "$NAME", "${NAME}" and a leading "~" in place; true when the result is
// a usable (non-empty, absolute or relative) path that fits the buffer.
bool fmu_expand(char* path, size_t size);
// The full path of name found in a directory of PATH; its length, 0 when not found.
size_t fmu_find_in_path(const char* name, char* out, size_t size);
// Splits an XLFD into its 14 fields; fields holds 14 outputs of size bytes, each
// optional (null). False for a malformed name.
bool fmu_xlfd_parse(const char* name, char* const* fields, size_t size);
// Builds an XLFD from base (or from empty fields when null) with each non-null
// entry of fields (14 of them, or fields null) put in place; false on failure.
bool fmu_xlfd_format(char* out, size_t size, const char* base, const char* const* fields);
// The XLFD check of font list entries: with mode 1, true for a name that cannot
// be catalogued (one the XLFD parser refuses); otherwise true for a well-formed
// name.
bool fmu_xlfd_check(const char* name, int mode);
// Given a directory in buf, replaces it with the path of a file name not yet
// used in that directory; true on success.
bool fmu_temp_name(char* buf, size_t size);
// The standard spelling of a weight or setwidth word (any case), null when the
// word is not known.
const char* fmu_std_weight(const char* word);
const char* fmu_std_setwidth(const char* word);
// The address of the host of a display or server name ("host:0", "tcp/host:7100",
// ":1", or null for this machine) as numeric text, followed by ":" and the display
// or port when the name has one. This machine, under any of its names or its
// loopback address, gives one text. False when the host cannot be resolved.
bool fmu_inet_address(const char* name, char* out, size_t size);
// The files of a directory whose names match the wildcard pattern (fnmatch), as
// full paths, or as names when names_only; sorted, ended by null. Null when the
// directory cannot be read. Freed with fmu_free_list.
char** fmu_list_files(const char* dir, const char* pattern, bool names_only);
void fmu_free_list(char** list);

// Told that the fonts changed: the host reads its font information again. The
// stand-in records the calls.
void InitFontInfo(void);
int fmu_init_font_info_calls(void);

}
