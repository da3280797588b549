// The font rasterizer kit: checks and loads TrueType and Type 1 fonts, scales
// them and makes characters, delivering each glyph's metrics and bitmap rows
// through callbacks that the program using the kit defines. It reads the font's
// bytes through callbacks too: Type 1 fonts byte by byte or in runs, TrueType
// fonts in fragments.
#pragma once

#include <cstddef>
#include <cstdint>

// The kit's handle of a loaded font.
struct FsvFont;

inline constexpr int kFsvTrueType = 1;
inline constexpr int kFsvType1 = 2;
inline constexpr int kFsvSpeedo = 3;

// Sets up the TrueType part once per process.
void fsv_tt_initialize();
// Prepares the kit for fonts of one kind.
void fsv_fi_reset(int kind);
// Checks the start of a Type 1 font (read through fsv_get_byte); null when it
// is one, else the reason.
const char* fsv_t1_verify();
// Loads the Type 1 font of size bytes (read through t1_get_bytes); null on failure.
FsvFont* fsv_tr_load_font(size_t size);
// Checks and loads a TrueType font of size bytes (read through the fragments).
const char* fsv_tt_verify(size_t size);
FsvFont* fsv_tt_load_font(size_t size);
// Scales both axes to a size in pixels.
bool fsv_fi_set_specs(FsvFont* font, double x_scale, double y_scale);
// A Type 1 font's encoding vector: the glyph of each character code 0 to 255.
const uint32_t* fsv_tr_get_encode(FsvFont* font);
// Whether the character exists: a character code (TrueType) or a glyph (Type 1).
bool fsv_fi_char_exists(FsvFont* font, uint32_t code);
// Makes the character or glyph; its metrics and bitmap arrive through the
// fsv_sp_... callbacks. False when it cannot be made.
bool fsv_fi_make_char(FsvFont* font, uint32_t code, bool is_glyph);
void fsv_tt_release_font(FsvFont* font);
void fsv_tr_unload_font(FsvFont* font);

// ---- what the program using the kit defines ----------------------------------------
// A glyph's metrics (advances and origin in 16.16 pixels, the origin of its
// bitmap's bottom-left corner from the pen) and bitmap size; then its set pixels
// row by row (row 0 at the top) as runs [first, end); then its end.
void fsv_sp_open_bitmap(int32_t x_advance, int32_t y_advance, int32_t x_origin, int32_t y_origin, int width,
                        int height);
void fsv_sp_set_bitmap_bits(int row, int first, int end);
void fsv_sp_close_bitmap();
void fsv_sp_report_error(int code);
// The font's bytes: the next byte (Type 1 start), a run from an offset, and
// TrueType fragments handed out and taken back.
bool fsv_get_byte(unsigned char* byte);
size_t t1_get_bytes(unsigned char* buffer, size_t offset, size_t count);
const unsigned char* fsv_tt_get_font_fragment(size_t offset, size_t length);
void fsv_tt_release_font_fragment(const unsigned char* fragment);

// The kit calls the functions above through this table, which the program using
// the kit fills in before it loads a font, so that the kit names nothing of the
// program. Until then the kit reads no bytes (a font is empty or too short) and
// delivers and reports nothing.
struct FsvClient {
  void (*open_bitmap)(int32_t x_advance, int32_t y_advance, int32_t x_origin, int32_t y_origin, int width,
                      int height);
  void (*set_bitmap_bits)(int row, int first, int end);
  void (*close_bitmap)();
  void (*report_error)(int code);
  bool (*get_byte)(unsigned char* byte);
  size_t (*t1_get_bytes)(unsigned char* buffer, size_t offset, size_t count);
  const unsigned char* (*tt_get_font_fragment)(size_t offset, size_t length);
  void (*tt_release_font_fragment)(const unsigned char* fragment);
};
extern FsvClient fsv_client;

// Outline output, which this kit never produces (it delivers bitmaps).
void fsv_sp_open_outline();
void fsv_sp_start_new_char();
void fsv_sp_start_contour();
void fsv_sp_curve_to();
void fsv_sp_line_to();
void fsv_sp_close_contour();
void fsv_sp_close_outline();
void* fsv_sp_load_char_data();
