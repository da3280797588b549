// Local font files opened through the rasterizer kit: the one open local font,
// its glyph cache filled by the kit's callbacks, its XLFD, the single-user lock
// on the kit, and the XLFD of a font file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fontfile.h"

struct FsvFont;

inline constexpr int kFmgGlyphKind = 8;
inline constexpr int kFmgLocalFontKind = 9;

// A character's metrics and image: a depth-1 pixmap, or its bitmap as data
// (rows of (width + 7) / 8 bytes, most significant bit first).
struct FmgGlyph {
  int kind = kFmgGlyphKind;
  unsigned code = 0;
  int lbearing = 0;
  int rbearing = 0;
  int width = 0;  // the advance
  int ascent = 0;
  int descent = 0;
  unsigned long pixmap = 0;
  std::vector<unsigned char> bits;
  int bytes_per_row = 0;
  bool measured = false;
  FmgGlyph* next = nullptr;
};

// Frees a glyph cache with its pixmaps.
void fmg_free_glyphs(FmgGlyph* glyphs);

struct LocalFont {
  int kind = kFmgLocalFontKind;
  std::string path;
  std::string xlfd;  // formed on first request
  int type = 0;      // 1 TrueType, 2 Type 1, 3 Speedo
  int size = 0;
  FmgGlyph* glyphs = nullptr;
  FsvFont* kit = nullptr;
  const uint32_t* encode = nullptr;  // Type 1: code to glyph
  std::vector<unsigned char> data;
  size_t read_pos = 0;
  std::string registry;
  std::string encoding;
};

// Opens the font file at a size (one at a time); null with lf_error_message set.
LocalFont* lf_open(const char* path, int size);
void lf_close(LocalFont* font);
int lf_height(const LocalFont* font);
// The font's XLFD in lower case, or null.
const char* lf_xlfd_name(LocalFont* font);
// The glyph of a character code with its pixmap, or with its bitmap as data.
FmgGlyph* lf_get_character(LocalFont* font, unsigned code);
FmgGlyph* lf_get_character_data(LocalFont* font, unsigned code);
const char* lf_error_message();

// Takes (true) or releases the kit for one user; taking fails while another
// holds it, and closes the local font a sample held.
bool sample_request_lf(bool take);
// The XLFD of a font file (lower case) and its type; null on success, else an
// error text (one buffer, overwritten by the next failure).
const char* fmg_get_xlfd(const char* path, int* type, char* xlfd, size_t size);
