// Local font files (TrueType, Type 1, Speedo): their kind, the tables and keys
// read from their bytes, and the XLFD names formed from them; display names of
// XLFDs.
#pragma once

#include <cstddef>
#include <string>

// 1 TrueType, 2 Type 1, 3 Speedo, 0 not recognised (or not readable); ext gets
// ".ttf", ".pfa", ".pfb" or ".spd" (at least 5 bytes).
int lf_type(const char* path, char* ext);

// A table of a TrueType file: its bytes inside the file's data.
struct TtTable {
  const unsigned char* data = nullptr;
  size_t size = 0;
};
// The table with the 4-character tag; false when absent, not inside the data, or
// when the table directory is cut short before it.
bool tt_get_table(const unsigned char* font, size_t size, const char* tag, TtTable* out);
// The text of name record id: of platform (-1 any), English only when asked;
// at most 100 characters. Empty when there is none.
std::string tt_get_name(const unsigned char* font, size_t size, int platform, int id, bool english);
// The registry and encoding that the font's character map serves; false (and
// "unknown") when the directory or the map's encoding records are cut short.
bool tt_encoding(const unsigned char* font, size_t size, std::string* registry, std::string* encoding);
// The TrueType XLFD (not yet lowered); empty for a damaged font: a table directory
// cut short, or a table it reads outside the data or too short for its fields.
std::string get_tt_xlfn(const unsigned char* font, size_t size, const std::string& registry,
                        const std::string& encoding);

// The value of a key (such as "/Weight") of a Type 1 font's clear text; a string
// value without its parentheses. Empty when the key is not there.
std::string t1_get_key(const unsigned char* data, size_t size, const char* key);
// The registry and encoding of a Type 1 font by its /Encoding.
void t1_encoding(const unsigned char* data, size_t size, std::string* registry, std::string* encoding);
// The face name of the Windows metric file beside a Type 1 font; empty when none.
std::string get_type1_pfm_face(const char* font_path);
// The face name stored in the bytes of a Windows metric file; empty when none, or
// when it lies outside the file or runs to its end without its NUL.
std::string pfm_face_name(const unsigned char* data, size_t size);
// The FONT property of a bitmap font's bytes: the NUL-terminated text after the
// last "FONT" and NUL. Empty when there is none, or when the end of the data cuts
// that text before its NUL (a damaged font).
std::string pcf_font_name(const unsigned char* data, size_t size);
// A key of the information file beside a Type 1 font; empty when none.
std::string get_type1_inf_field(const char* font_path, const char* key);
// The Type 1 XLFD; empty for a binary font whose first segment is cut short.
std::string get_type1_xlfn(const char* path, const unsigned char* data, size_t size,
                           const std::string& registry, const std::string& encoding);

// The registry ("bics") and encoding of a Speedo font.
void speedo_encoding(const char* path, const unsigned char* data, size_t size, std::string* registry,
                     std::string* encoding);
// The Speedo XLFD from its header; empty when the header is short.
std::string get_speedo_xlfn(const unsigned char* data, size_t size, const std::string& registry,
                            const std::string& encoding);

// The family, setwidth, weight, slant and size words of an XLFD for display,
// each output optional and of size bytes.
void fmg_name_components(const char* xlfd, char* family, char* setwidth, char* weight, char* slant, char* sz,
                         size_t size);
// The display name ("Times Bold Italic") into out; null when the name has no
// size part (a scalable name), out filled either way.
char* fmg_font_name(const char* xlfd, char* out, size_t size);
