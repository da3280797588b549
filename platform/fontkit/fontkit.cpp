/*
 * Turns TrueType and Type 1 fonts into one-bit glyph bitmaps with FreeType, exchanging font bytes,
 * pixels and error codes with its user through the fsv_client table. Both loaders gather the
 * font's bytes into a vector and hand it to Open, which builds the face and picks its charmap; a
 * size is then set and characters are made one at a time. The fonts share one FreeType library,
 * created at first need. A loaded font belongs to the caller until a release call takes it back.
 */
#include "fontkit.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

struct FsvFont {
  int kind = 0;
  std::vector<unsigned char> data;  // FreeType reads the face from this copy
  FT_Face face = nullptr;
  uint32_t encode[256] = {};
};

namespace {

FT_Library library = nullptr;
int currentKind = 0;

// Error codes the kit reports through fsv_sp_report_error.
constexpr int kNoLibrary = 1001;
constexpr int kNoGlyph = 12;
constexpr int kBadScale = 2001;

FsvFont* Open(std::vector<unsigned char> data, int kind) {
  if (!library && FT_Init_FreeType(&library) != 0) {
    fsv_client.report_error(kNoLibrary);
    return nullptr;
  }
  auto* font = new FsvFont;
  font->kind = kind;
  font->data = std::move(data);
  // FreeType does not copy the bytes of a memory face, so it gets the vector inside the font,
  // which lives as long as the face does.
  if (FT_New_Memory_Face(library, font->data.data(), FT_Long(font->data.size()), 0, &font->face) != 0) {
    delete font;
    return nullptr;
  }
  if (kind == kFsvType1) {
    // Type 1 fonts carry their own encoding; the kit's vector maps codes to glyphs.
    if (FT_Select_Charmap(font->face, FT_ENCODING_ADOBE_CUSTOM) != 0 &&
        FT_Select_Charmap(font->face, FT_ENCODING_ADOBE_STANDARD) != 0)
      FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
    // A code the font lacks gets glyph 0, which fsv_fi_make_char refuses.
    for (uint32_t code = 0; code < 256; ++code) font->encode[code] = FT_Get_Char_Index(font->face, code);
  } else if (FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) != 0 && font->face->num_charmaps > 0) {
    FT_Set_Charmap(font->face, font->face->charmaps[0]);
  }
  return font;
}

// The face goes first because it still refers to the bytes that deleting the font frees.
void Close(FsvFont* font) {
  if (!font) return;
  if (font->face) FT_Done_Face(font->face);
  delete font;
}

}  // namespace

FsvClient fsv_client = {
    [](int32_t, int32_t, int32_t, int32_t, int, int) {},
    [](int, int, int) {},
    [] {},
    [](int) {},
    [](unsigned char*) { return false; },
    [](unsigned char*, size_t, size_t) { return size_t(0); },
    [](size_t, size_t) -> const unsigned char* { return nullptr; },
    [](const unsigned char*) {},
};

void fsv_tt_initialize() {
  if (!library && FT_Init_FreeType(&library) != 0) fsv_client.report_error(kNoLibrary);
}

void fsv_fi_reset(int kind) { currentKind = kind; }

const char* fsv_t1_verify() {
  unsigned char first = 0, second = 0;
  if (!fsv_client.get_byte(&first) || !fsv_client.get_byte(&second)) return "Type 1 font file is empty";
  if (first == 0x80 && second == 0x01) return nullptr;
  if (first == '%' && second == '!') return nullptr;
  return "Not a Type 1 font file";
}

FsvFont* fsv_tr_load_font(size_t size) {
  std::vector<unsigned char> data(size);
  size_t got = 0;
  // The callback may deliver less than asked: for 1000 bytes, runs of 600 and 400 bring got to
  // 600, then 1000. A run of 0 ends the font early, and the vector shrinks to what arrived.
  while (got < size) {
    const size_t n = fsv_client.t1_get_bytes(data.data() + got, got, size - got);
    if (n == 0) break;
    got += n;
  }
  data.resize(got);
  return Open(std::move(data), kFsvType1);
}

const char* fsv_tt_verify(size_t size) {
  if (size < 12) return "TrueType font file is too short";
  const unsigned char* head = fsv_client.tt_get_font_fragment(0, 4);
  if (!head) return "TrueType font file is too short";
  const bool ok = head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0;
  fsv_client.tt_release_font_fragment(head);
  return ok ? nullptr : "Not a TrueType font file";
}

FsvFont* fsv_tt_load_font(size_t size) {
  const unsigned char* whole = fsv_client.tt_get_font_fragment(0, size);
  if (!whole) return nullptr;
  std::vector<unsigned char> data(whole, whole + size);
  fsv_client.tt_release_font_fragment(whole);
  return Open(std::move(data), kFsvTrueType);
}

bool fsv_fi_set_specs(FsvFont* font, double x_scale, double y_scale) {
  if (!font || !font->face || x_scale < 1 || y_scale < 1 || x_scale > 4096 || y_scale > 4096) {
    fsv_client.report_error(kBadScale);
    return false;
  }
  // Rounds to the nearest whole pixel: 12.4 becomes 12 and 12.5 becomes 13.
  return FT_Set_Pixel_Sizes(font->face, FT_UInt(x_scale + 0.5), FT_UInt(y_scale + 0.5)) == 0;
}

const uint32_t* fsv_tr_get_encode(FsvFont* font) { return font ? font->encode : nullptr; }

bool fsv_fi_char_exists(FsvFont* font, uint32_t code) {
  if (!font || !font->face) return false;
  // For Type 1 the code is a glyph index: with 200 glyphs, 1 to 199 exist, as 0 stands for a
  // missing glyph.
  if (font->kind == kFsvType1) return code != 0 && code < uint32_t(font->face->num_glyphs);
  return FT_Get_Char_Index(font->face, code) != 0;
}

bool fsv_fi_make_char(FsvFont* font, uint32_t code, bool is_glyph) {
  if (!font || !font->face) return false;
  const FT_UInt glyph = is_glyph ? FT_UInt(code) : FT_Get_Char_Index(font->face, code);
  if (glyph == 0 || FT_Load_Glyph(font->face, glyph, FT_LOAD_TARGET_MONO) != 0 ||
      FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_MONO) != 0) {
    fsv_client.report_error(kNoGlyph);
    return false;
  }
  // An advance of 10 pixels is 640 in 26.6, and 640 * 1024 = 655360 is 10 * 65536. A bitmap 12
  // rows high whose top is 9 above the baseline has its origin at 9 - 12 = -3 pixels.
  const FT_GlyphSlot slot = font->face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  const int width = int(bitmap.width), height = int(bitmap.rows);
  // 26.6 advances become 16.16; the origin is the bitmap's bottom-left corner.
  fsv_client.open_bitmap(int32_t(slot->advance.x * 1024), int32_t(slot->advance.y * 1024),
                     int32_t(slot->bitmap_left) * 65536, int32_t(slot->bitmap_top - height) * 65536, width, height);
  for (int row = 0; row < height; ++row) {
    const unsigned char* bits = bitmap.buffer + long(row) * bitmap.pitch;
    // The highest bit is the leftmost pixel. A row byte of 0x3C skips two clear pixels, passes
    // four set ones and is reported as the run [2, 6).
    for (int x = 0; x < width;) {
      while (x < width && !(bits[x >> 3] & (0x80 >> (x & 7)))) ++x;
      const int first = x;
      while (x < width && (bits[x >> 3] & (0x80 >> (x & 7)))) ++x;
      if (x > first) fsv_client.set_bitmap_bits(row, first, x);
    }
  }
  fsv_client.close_bitmap();
  return true;
}

void fsv_tt_release_font(FsvFont* font) { Close(font); }
void fsv_tr_unload_font(FsvFont* font) { Close(font); }
