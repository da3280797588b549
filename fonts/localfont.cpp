/*
 * Keeps one font file open at a time, held whole in memory, and turns its characters into cached
 * glyphs. lf_open makes the font current before it calls the kit, because the kit fetches the
 * file's bytes through callbacks that know only current_font. A glyph request names the glyph in
 * making and runs the kit, whose bitmap callbacks then fill in metrics and bits and, when a pixmap
 * is wanted, convert them. sample_request_lf is a separate flag that users take around lf_open;
 * taking it closes the font that a sample still holds.
 */
#include "localfont.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "fontkit.h"
#include "samples.h"

namespace {

// Set from the start of lf_open until lf_close; while it is set, another lf_open is refused.
LocalFont* current_font = nullptr;
FmgGlyph* making = nullptr;  // the glyph the kit is making
// False only while Glyph makes a glyph as data, so that its bits survive the end of the bitmap.
bool pixmaps_on = true;
// Independent of current_font: a sample gives the kit back while its font stays open.
bool local_avail = true;
bool kit_ready = false;
char error_message[3000];

// The result is the shared buffer itself, so it holds only until the next call; longer texts are
// cut to fit.
const char* Say(const char* format, const char* subject) {
  std::snprintf(error_message, sizeof error_message, format, subject);
  return error_message;
}

// A 16.16 value to the nearest integer, halves away from zero.
int Round16(int32_t v) { return int(std::lround(double(v) / 65536.0)); }

bool IsLocal(const LocalFont* f) { return f && f->kind == kFmgLocalFontKind; }

// Makes a depth-1 pixmap of the glyph's bitmap; the bitmap goes.
void ToPixmap(FmgGlyph* g) {
  // Without a display or without ink the function leaves the glyph as it is, with pixmap 0.
  Display* display = fmg_display();
  const int w = g->rbearing - g->lbearing, h = g->ascent + g->descent;
  if (!display || w <= 0 || h <= 0 || g->bits.empty()) return;
  const Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), unsigned(w), unsigned(h), 1);
  // The image borrows the glyph's bytes. A pad of 8 matches rows rounded up to whole bytes.
  XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 1, XYBitmap, 0,
                               reinterpret_cast<char*>(g->bits.data()), unsigned(w), unsigned(h), 8, g->bytes_per_row);
  if (!image) {
    XFreePixmap(display, pixmap);
    return;
  }
  // XCreateImage presets the display's own orders, but the bits are stored with the leftmost pixel
  // in 0x80, so both are overridden before the image is sent.
  image->byte_order = MSBFirst;
  image->bitmap_bit_order = MSBFirst;
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  // One bits take the foreground and zero bits the background. A new GC has these as 0 and 1,
  // which would invert the glyph.
  XSetForeground(display, gc, 1);
  XSetBackground(display, gc, 0);
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, unsigned(w), unsigned(h));
  XFreeGC(display, gc);
  // XDestroyImage would otherwise free memory that belongs to the vector.
  image->data = nullptr;  // the bits are the glyph's
  XDestroyImage(image);
  g->pixmap = pixmap;
  g->bits.clear();
  g->bits.shrink_to_fit();
  g->bytes_per_row = 0;
}

// Finds or adds the cache entry, then has the kit fill it when the wanted form is absent. The
// entry comes back even if the kit has no such character or the font has no kit (Speedo); its
// metrics are then all 0 and it has no image.
FmgGlyph* Glyph(LocalFont* font, unsigned code, bool as_data) {
  if (!IsLocal(font)) return nullptr;
  FmgGlyph* g = font->glyphs;
  while (g && g->code != code) g = g->next;
  if (!g) {
    g = new FmgGlyph;
    g->code = code;
    g->next = font->glyphs;
    font->glyphs = g;
  }
  const bool done = as_data ? !g->bits.empty() : (g->measured && g->pixmap);
  if (done || !font->kit) return g;
  const bool type1 = font->type == 2;
  // Type 1 codes pass through the font's encoding table of 256 entries: code 65 asks for
  // encode[65], while code 300 falls to 0. TrueType codes go to the kit unchanged.
  const uint32_t which = type1 ? (code < 256 && font->encode ? font->encode[code] : 0) : code;
  if (!fsv_fi_char_exists(font->kit, which)) return g;
  // Both variables must be set before the call, since the callbacks receive no glyph and do
  // nothing while making is null.
  making = g;
  pixmaps_on = !as_data;
  fsv_fi_make_char(font->kit, which, type1);
  making = nullptr;
  pixmaps_on = true;
  return g;
}

}  // namespace

void fmg_free_glyphs(FmgGlyph* glyphs) {
  Display* display = fmg_display();
  while (FmgGlyph* g = glyphs) {
    glyphs = g->next;
    if (g->pixmap && display) XFreePixmap(display, g->pixmap);
    g->kind = 0;
    delete g;
  }
}

LocalFont* lf_open(const char* path, int size) {
  if (!path || !*path || size < 1) return nullptr;
  // The callbacks have no font argument, so two open fonts could not be told apart.
  if (current_font) {
    Say("%s", "Internal Error: Font engine is in use.");
    return nullptr;
  }
  char base[1024] = "", ext[1024] = "";
  fmu_path_split(path, nullptr, base, ext, sizeof base);
  const std::string subject = std::string(base) + ext;
  if (!kit_ready) {
    fsv_tt_initialize();
    kit_ready = true;
  }
  auto* font = new LocalFont;
  // Must precede the kit calls below: they get at most a size, and read the contents through
  // current_font.
  current_font = font;
  font->path = path;
  font->size = size;
  font->type = lf_type(path, nullptr);
  const char* failure = nullptr;
  if (font->type == 0) {
    failure = Say("File has an unknown format: %s", subject.c_str());
  } else if (!fmg_read_file(path, &font->data)) {
    failure = Say("Could not open the file:\n%s", path);
  } else if (font->type == 2) {
    fsv_fi_reset(kFsvType1);
    // A null result accepts the file; otherwise it is the text of the refusal.
    if (const char* rejected = fsv_t1_verify()) {
      failure = Say("%s", rejected);
    } else if (!(font->kit = fsv_tr_load_font(font->data.size())) ||
               !fsv_fi_set_specs(font->kit, double(size), double(size))) {
      failure = Say("Could not load Type 1 file: %s", subject.c_str());
    } else {
      font->encode = fsv_tr_get_encode(font->kit);
      t1_encoding(font->data.data(), font->data.size(), &font->registry, &font->encoding);
    }
  } else if (font->type == 1) {
    fsv_fi_reset(kFsvTrueType);
    TtTable head;
    // Here a nonzero result of the check means refusal, and a file without a "head" table is
    // turned down before the kit loads it.
    if (fsv_tt_verify(font->data.size()) || !tt_get_table(font->data.data(), font->data.size(), "head", &head) ||
        !(font->kit = fsv_tt_load_font(font->data.size()))) {
      failure = Say("Could not load TrueType file: %s", subject.c_str());
    } else {
      // A character map cut short is a damaged font, whatever the kit made of it.
      if (!tt_encoding(font->data.data(), font->data.size(), &font->registry, &font->encoding) ||
          !fsv_fi_set_specs(font->kit, double(size), double(size)))
        failure = Say("Could not load TrueType file: %s", subject.c_str());
    }
  } else {
    // Speedo: only the header is read; the kit makes no glyphs of it.
    fsv_fi_reset(kFsvSpeedo);
    speedo_encoding(path, font->data.data(), font->data.size(), &font->registry, &font->encoding);
  }
  if (failure) {
    // Also releases a kit font that loaded before a later step failed, and clears current_font so
    // that the next open can proceed.
    lf_close(font);
    return nullptr;
  }
  return font;
}

void lf_close(LocalFont* font) {
  if (!IsLocal(font)) return;
  // The release call depends on the type; Speedo fonts have no kit font and skip it. current_font
  // is still set here, so the bytes stay reachable during the release.
  if (font->kit) font->type == 1 ? fsv_tt_release_font(font->kit) : fsv_tr_unload_font(font->kit);
  fmg_free_glyphs(font->glyphs);
  if (current_font == font) current_font = nullptr;
  font->kind = 0;
  delete font;
}

int lf_height(const LocalFont* font) { return IsLocal(font) ? font->size : 0; }

const char* lf_xlfd_name(LocalFont* font) {
  if (!IsLocal(font)) return nullptr;
  // The name is formed once, and the returned pointer lasts as long as the font. An empty result
  // gives null and is tried again on the next call.
  if (font->xlfd.empty()) {
    const unsigned char* data = font->data.data();
    const size_t size = font->data.size();
    std::string name = font->type == 1   ? get_tt_xlfn(data, size, font->registry, font->encoding)
                       : font->type == 2 ? get_type1_xlfn(font->path.c_str(), data, size, font->registry, font->encoding)
                                         : get_speedo_xlfn(data, size, font->registry, font->encoding);
    fmu_lower(name.data());
    font->xlfd = name;
  }
  return font->xlfd.empty() ? nullptr : font->xlfd.c_str();
}

FmgGlyph* lf_get_character(LocalFont* font, unsigned code) { return Glyph(font, code, false); }
FmgGlyph* lf_get_character_data(LocalFont* font, unsigned code) { return Glyph(font, code, true); }

const char* lf_error_message() { return error_message; }

bool sample_request_lf(bool take) {
  if (!take) {
    local_avail = true;
    return true;
  }
  if (!local_avail) return false;
  local_avail = false;
  // Frees current_font if a sample's font occupies it, so that the taker's lf_open is not refused.
  sample_release_local();
  return true;
}

const char* fmg_get_xlfd(const char* path, int* type, char* xlfd, size_t size) {
  if (!path || !*path || !type || !xlfd || size < 1) return Say("%s", "Internal error in fmg_get_xlfd.");
  // Tried first so that an unreadable file gets its own message instead of the one for an unknown
  // type.
  if (FILE* f = std::fopen(path, "rb"))
    std::fclose(f);
  else
    return Say("Could not open the file:\n%s", path);
  *type = lf_type(path, nullptr);
  if (*type == 0) return Say("%s", "Internal error: Cannot generate XLFD name.");
  if (!sample_request_lf(true)) return Say("%s", "Internal error: Cannot access font generator.");
  const char* failure = nullptr;
  // lf_open demands a size, but the name builders are not given it, so the 10 never reaches the
  // XLFD.
  if (LocalFont* font = lf_open(path, 10)) {
    const char* name = lf_xlfd_name(font);
    if (name)
      fmu_strlcpy(xlfd, name, size);
    else
      failure = Say("File has an unknown format: %s", path);
    // The name belongs to the font and has to be copied out before this.
    lf_close(font);
  } else {
    failure = lf_error_message();
  }
  // Reached on success and failure alike; the returns above all happen before the kit is taken.
  sample_request_lf(false);
  return failure;
}

// ---- the kit's callbacks ---------------------------------------------------------

void fsv_sp_open_bitmap(int32_t x_advance, int32_t, int32_t x_origin, int32_t y_origin, int width, int height) {
  // The origin is the bitmap's lower left corner relative to the baseline. With height 12 and a
  // rounded y origin of -3, ascent is 9 and descent 3, so their sum is the height again.
  FmgGlyph* g = making;
  if (!g) return;
  const int xorg = Round16(x_origin), yorg = Round16(y_origin);
  g->lbearing = xorg;
  g->rbearing = xorg + width;
  g->width = Round16(x_advance);
  g->ascent = height + yorg;
  g->descent = -yorg;
  g->measured = true;
  g->bits.clear();
  g->bytes_per_row = 0;
  if (width > 0 && height > 0) {
    g->bytes_per_row = (width + 7) / 8;
    // The zero fill matters because the next callback only sets bits.
    g->bits.assign(size_t(g->bytes_per_row) * size_t(height), 0);
  }
}

// Sets the pixels from first up to but not including end, clipped to the bitmap. Pixels 3 to 6
// exclusive set 0x10, 0x08 and 0x04 in the row's first byte.
void fsv_sp_set_bitmap_bits(int row, int first, int end) {
  FmgGlyph* g = making;
  if (!g || g->bits.empty() || row < 0 || row >= g->ascent + g->descent) return;
  const int width = g->rbearing - g->lbearing;
  if (first < 0) first = 0;
  if (end > width) end = width;
  unsigned char* line = g->bits.data() + size_t(row) * size_t(g->bytes_per_row);
  for (int x = first; x < end; ++x) line[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
}

void fsv_sp_close_bitmap() {
  if (making && pixmaps_on) ToPixmap(making);
}

void fsv_sp_report_error(int code) {
  // These codes are dropped silently; the others are only printed, and the kit carries on.
  switch (code) {
    case 12:
    case 2001:
    case 4010:
    case 4053:
    case 5126:
      return;
    default:
      std::fprintf(stderr, "FS: Font engine internal error (%d)\n", code);
  }
}

// Past the end it delivers zero bytes and still reports success. The position starts at 0 with
// each font and only advances.
bool fsv_get_byte(unsigned char* byte) {
  LocalFont* f = current_font;
  *byte = f && f->read_pos < f->data.size() ? f->data[f->read_pos] : 0;
  if (f) ++f->read_pos;
  return true;
}

size_t t1_get_bytes(unsigned char* buffer, size_t offset, size_t count) {
  LocalFont* f = current_font;
  if (!f || offset >= f->data.size()) return 0;
  // Reads are cut at the end of the file: of 10 bytes, offset 8 and count 5 give 2.
  const size_t n = std::min(count, f->data.size() - offset);
  std::memcpy(buffer, f->data.data() + offset, n);
  return n;
}

const unsigned char* fsv_tt_get_font_fragment(size_t offset, size_t length) {
  LocalFont* f = current_font;
  // The offset is tested first so that the unsigned subtraction cannot wrap.
  if (!f || offset > f->data.size() || length > f->data.size() - offset) return nullptr;
  return f->data.data() + offset;
}

// Fragments point straight into the font's data, so there is nothing to free.
void fsv_tt_release_font_fragment(const unsigned char*) {}

// Outline output is not used: the kit delivers bitmaps.
void fsv_sp_open_outline() { std::fputs("sp_open_outline: Unimplemented function\n", stderr); }
void fsv_sp_start_new_char() { std::fputs("sp_start_new_char: Unimplemented function\n", stderr); }
void fsv_sp_start_contour() { std::fputs("sp_start_contour: Unimplemented function\n", stderr); }
void fsv_sp_curve_to() { std::fputs("sp_curve_to: Unimplemented function\n", stderr); }
void fsv_sp_line_to() { std::fputs("sp_line_to: Unimplemented function\n", stderr); }
void fsv_sp_close_contour() { std::fputs("sp_close_contour: Unimplemented function\n", stderr); }
void fsv_sp_close_outline() { std::fputs("sp_close_outline: Unimplemented function\n", stderr); }
void* fsv_sp_load_char_data() {
  std::fputs("sp_load_char_data: Unimplemented function\n", stderr);
  return nullptr;
}

// The font kit reads the current font and delivers its glyphs through these.
[[maybe_unused]] const bool kFontKitClientInstalled =
    (fsv_client = {fsv_sp_open_bitmap, fsv_sp_set_bitmap_bits, fsv_sp_close_bitmap, fsv_sp_report_error, fsv_get_byte,
                   t1_get_bytes, fsv_tt_get_font_fragment, fsv_tt_release_font_fragment},
     true);
