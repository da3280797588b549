// The font manager's configuration file (a system file and the user's own copy
// of changed entries), its option bits, its display connection and its small
// shared helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

// Loads the system file (path, or the usual places when null or empty) and the
// user's file; true when loaded (at once when already loaded).
bool config_open(const char* path);
// Forgets both texts, so that the next read loads the files again.
void config_close();
// With a key: the value's length, copied into buf (the user's value first, then
// the system's, then the default). Without a key: the section's key names, each
// ended by a NUL, the list by a second NUL; the characters stored.
size_t config_read(const char* section, const char* key, const char* dflt, char* buf, size_t size);
// Changes the user's text (value null or empty removes the entry; key null
// removes the section's entries); section null saves the user's file.
bool config_write(const char* section, const char* key, const char* value);
// The start of the first entry line of the section (and key) in text, or null.
const char* config_find_section(const char* text, const char* section, const char* key);
// Like config_read, on one text only.
size_t config_file_read(const char* text, const char* section, const char* key, char* buf, size_t size);

bool option_get(int bit);
bool option_set(int bit, bool on);

// The library's display connection, opened on first use from DISPLAY.
Display* fmg_display();
// Writes "FMG: " and the formatted text to standard error.
void fmg_problem(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shortens a path for display to max characters as "/..." and its last
// components; null when it already fits.
char* fmg_compress(char* path, size_t max);

// Reads a whole file; false when it does not open or cannot be read.
bool fmg_read_file(const char* path, std::vector<unsigned char>* data);

// The name of the configuration file, of the variable naming its directory and
// of its default directory.
inline constexpr const char* kFmgConfigName = "fontfm.cfg";
inline constexpr const char* kFmgConfigHomeVar = "FONTFMHOME";
inline constexpr const char* kFmgConfigDefaultDir = "/usr/RuziZizeve";
