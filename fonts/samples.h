// Font samples for the host's font dialogs: a depth-1 pixmap with a text drawn
// in one font, opened through the font server that serves its directory, through
// the X server by its XLFD, or from its file through the rasterizer kit when it
// belongs to an embedded service; the column formatter for list lines and the
// library's icon.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "fmgobjects.h"
#include "localfont.h"

inline constexpr int kFmgSampleKind = 5;
inline constexpr int kFmgXsFontKind = 10;
inline constexpr int kFmgFsFontKind = 11;
inline constexpr int kFmgFormatKind = 13;

// Sample flag bits.
inline constexpr unsigned kSampleXlfd = 1u << 0;
inline constexpr unsigned kSampleLocal = 1u << 1;
inline constexpr unsigned kSampleFontServer = 1u << 2;

struct FsFont;
struct XsFont;

struct FmgSample {
  int kind = kFmgSampleKind;
  unsigned flags = 0;
  int width = 0;
  int height = 0;
  GC gc = nullptr;
  unsigned long pixmap = 0;
  std::string name;
  FmgFontFile* file = nullptr;
  int size = 0;
  FsFont* fs = nullptr;
  XsFont* xs = nullptr;
  LocalFont* local = nullptr;
};

FmgSample* sample_create(int width, int height);
bool sample_data(FmgSample* sample, unsigned* flags, int* width, int* height, unsigned long* pixmap);
bool sample_font(FmgSample* sample, const char* name, FmgFontFile* file, int size);
bool sample_text(FmgSample* sample, const char* text);
void sample_destroy(FmgSample* sample);
// Closes the local font a sample holds, when one does (the kit is taken for
// another purpose).
void sample_release_local();
// The error text of the last failed open of a sample's font.
const char* sample_error_message();

// Fonts of a font server.
FsFont* fs_open(const char* xlfd, FmgFontFile* file, int size);
FmgGlyph* fs_get_character(FsFont* font, unsigned code);
int fs_height(const FsFont* font);
void fs_close(FsFont* font);
const char* fs_error_message();
void fs_clear_error_message();

// Fonts of the X server.
XsFont* xs_open(const char* xlfd, int size);
FmgGlyph* xs_get_character(XsFont* font, unsigned code);
int xs_height(const XsFont* font);
void xs_close(XsFont* font);

// Column formats of list lines: texts padded with blanks to pixel stops.
struct FmgFormat {
  int kind = kFmgFormatKind;
  XFontStruct* font = nullptr;
  int stops = 0;
  int stop[9] = {};
};
FmgFormat* format_init(XFontStruct* font, int count, const int* widths);
void format_entry(FmgFormat* format, char* out, size_t size, const std::vector<const char*>& texts);
void format_destroy(FmgFormat* format);

// The library's 48 x 48 icon bitmap (made on the first call).
unsigned long fmg_icon();
