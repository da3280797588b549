/*
 * Draws sample texts into an offscreen depth-1 pixmap, using fonts from a font server, the X
 * server or a local file. sample_font only records the choice; the first sample_text after it
 * opens the font, which then stays open for further texts. Each source caches its glyphs as
 * pixmaps, and sample_text lays them out by copying them side by side. Only one sample can hold a
 * local font, and another user of the kit may close it between two texts. Separate helpers pad
 * list lines to column stops and build the icon.
 */
#include "samples.h"

#include <X11/Xutil.h>
#include <X11/fonts/FSlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fmgconfig.h"
#include "fmgfs.h"
#include "fmgutil.h"

// A font opened on a server connection borrowed from its service. The type decides between
// two-byte and one-byte character requests, and format is the bitmap layout that every glyph
// request repeats.
struct FsFont {
  int kind = kFmgFsFontKind;
  FSServer* server = nullptr;
  std::string label;
  int type = 0;
  std::string xlfd;
  Font fid = 0;
  FSXFontInfoHeader info{};
  FSBitmapFormat format = 0;
  unsigned first = 0;
  unsigned last = 0;
  int height = 0;
  FmgGlyph* glyphs = nullptr;
};

// first and last join the two bytes of a character as byte1 * 256 + byte2.
struct XsFont {
  int kind = kFmgXsFontKind;
  XFontStruct* font = nullptr;
  unsigned first = 0;
  unsigned last = 0;
  int height = 0;
  FmgGlyph* glyphs = nullptr;
};

namespace {

// Lets sample_release_local reset the sample's own pointer when the font is closed from outside.
FmgSample* local_sample = nullptr;  // the sample holding the local font
std::string fs_error;
FsFont* fs_working = nullptr;  // the font the error handler reports on
std::string sample_error;

bool IsSample(const FmgSample* s) { return s && s->kind == kFmgSampleKind; }

// The name with its pixel-size field set to size when it reads as 0.
std::string WithSize(const char* xlfd, int size) {
  // Field 6, counted from 0, is the pixel size. With size 12,
  // "-misc-fixed-medium-r-normal--0-0-75-75-c-0-iso8859-1" gets 12 in place of its first 0. A "*"
  // or an empty field also reads as 0; a name that does not parse or has a size already is
  // returned unchanged.
  char pixel[64] = "";
  char* fields[14] = {};
  fields[6] = pixel;
  if (!fmu_xlfd_parse(xlfd, fields, sizeof pixel) || std::atoi(pixel) != 0) return xlfd;
  char sized[32];
  std::snprintf(sized, sizeof sized, "%d", size);
  const char* put[14] = {};
  put[6] = sized;
  char out[1000];
  return fmu_xlfd_format(out, sizeof out, xlfd, put) ? out : xlfd;
}

// A new entry is unmeasured, which is how the callers know that they still have to fetch it.
FmgGlyph* CacheEntry(FmgGlyph** cache, unsigned code) {
  for (FmgGlyph* g = *cache; g; g = g->next)
    if (g->code == code) return g;
  auto* g = new FmgGlyph;
  g->code = code;
  g->next = *cache;
  *cache = g;
  return g;
}

// The contents of a new pixmap are undefined, so it is cleared first. The GC is left with
// foreground 1 and is the caller's to free.
unsigned long NewPixmap(Display* display, int w, int h, GC* gc) {
  const Pixmap p = XCreatePixmap(display, DefaultRootWindow(display), unsigned(w), unsigned(h), 1);
  *gc = XCreateGC(display, p, 0, nullptr);
  XSetForeground(display, *gc, 0);
  XFillRectangle(display, p, *gc, 0, 0, unsigned(w), unsigned(h));
  XSetForeground(display, *gc, 1);
  return p;
}

int FsErrorHandler(FSServer* server, FSErrorEvent* event) {
  // Set only during fs_get_character, so errors at other times leave fs_error untouched.
  if (!fs_working) return 0;
  char text[1000] = "";
  FSGetErrorText(server, event->error_code, text, sizeof text - 1);
  fs_error = "Error on " + fs_working->label + "\n" + text + "\n" + fs_working->xlfd;
  return 0;
}

void CloseFont(FmgSample* s) {
  if (s->xs) xs_close(s->xs);
  if (s->fs) fs_close(s->fs);
  if (s->local) {
    lf_close(s->local);
    // Otherwise sample_release_local would later close a font that is gone.
    if (local_sample == s) local_sample = nullptr;
  }
  s->xs = nullptr;
  s->fs = nullptr;
  s->local = nullptr;
}

// Leaves the GC in OR mode, so that a glyph's box copied over its neighbour adds ink without
// erasing any.
void Clear(FmgSample* s) {
  Display* display = fmg_display();
  if (!display) return;
  XSetFunction(display, s->gc, GXclear);
  XFillRectangle(display, s->pixmap, s->gc, 0, 0, unsigned(s->width), unsigned(s->height));
  XSetFunction(display, s->gc, GXor);
}

int Hex(char c) {
  // Returns -1 for anything else, the terminating zero included, so a chain of tests stops before
  // it reads past the end of a text.
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// ---- samples ---------------------------------------------------------------------

FmgSample* sample_create(int width, int height) {
  Display* display = fmg_display();
  if (width < 1 || height < 1 || !display) return nullptr;
  auto* s = new FmgSample;
  s->width = width;
  s->height = height;
  s->pixmap = NewPixmap(display, width, height, &s->gc);
  if (!s->pixmap) {
    delete s;
    return nullptr;
  }
  return s;
}

bool sample_data(FmgSample* sample, unsigned* flags, int* width, int* height, unsigned long* pixmap) {
  if (!IsSample(sample)) return false;
  if (flags) *flags = sample->flags;
  if (width) *width = sample->width;
  if (height) *height = sample->height;
  if (pixmap) *pixmap = sample->pixmap;
  return true;
}

// Drops the old font and image in every case. On false the sample has no name and sample_text
// refuses it; sample_destroy passes a null name to get this effect.
bool sample_font(FmgSample* sample, const char* name, FmgFontFile* file, int size) {
  if (!IsSample(sample)) return false;
  Clear(sample);
  CloseFont(sample);
  sample->flags &= ~(kSampleXlfd | kSampleLocal | kSampleFontServer);
  sample->name.clear();
  if (!name || !*name) return false;
  std::string font_name = name;
  // A font of an embedded service is drawn from its file.
  if (file && file->kind == kFmgFontFileKind && file->family && file->family->catalogue) {
    const FmgElement* fpe = file->family->catalogue->element;
    // The first owner of type 4 to 7 decides, and the file's path then replaces the given name:
    // directory "/usr/fonts" and file "a.ttf" give "/usr/fonts/a.ttf".
    for (int i = 0; fpe && i < fpe->owner_count; ++i)
      if (fpe->owners[i] && fpe->owners[i]->type >= 4 && fpe->owners[i]->type <= 7) {
        font_name = fpe->path + (fpe->path.empty() || fpe->path.back() != '/' ? "/" : "") + file->file;
        break;
      }
  }
  // The first character selects the source: a path is local and an XLFD goes to a server.
  if (font_name[0] == '/')
    sample->flags |= kSampleLocal;
  else if (font_name[0] == '-')
    sample->flags |= kSampleXlfd;
  else
    return false;
  sample->name = font_name;
  // Only the pointer is kept; it is used again when the first text opens the font.
  sample->file = file;
  sample->size = size;
  return true;
}

// Returns true once a font is open, even if some characters have no glyph.
bool sample_text(FmgSample* sample, const char* text) {
  if (!IsSample(sample) || sample->name.empty()) return false;
  Display* display = fmg_display();
  if (!display) return false;
  // A font that is still open is used again. None is open after sample_font, after a failed try or
  // after sample_release_local.
  if (!sample->xs && !sample->fs && !sample->local) {
    if (sample->flags & kSampleXlfd) {
      // The font server goes first; fs_open fails at once when no connected server owns the file,
      // and the X server is then asked for the same name.
      if ((sample->fs = fs_open(sample->name.c_str(), sample->file, sample->size))) {
        sample->flags = (sample->flags | kSampleFontServer) & ~kSampleXlfd;
      } else if (!(sample->xs = xs_open(sample->name.c_str(), sample->size))) {
        sample_error = !fs_error.empty() ? fs_error : "Unable to open font:\n" + sample->name;
      }
    } else if (sample->flags & kSampleLocal) {
      // The kit is taken only while the font opens: another use of it later
      // closes this sample's font, which the next text opens again.
      sample_release_local();
      if (sample_request_lf(true)) {
        if ((sample->local = lf_open(sample->name.c_str(), sample->size)))
          local_sample = sample;
        else
          sample_error = lf_error_message();
        sample_request_lf(false);
      }
    }
  }
  // Also wipes the old picture when no font could be opened.
  Clear(sample);
  if (!sample->xs && !sample->fs && !sample->local) return false;
  const int height = sample->xs ? xs_height(sample->xs) : sample->fs ? fs_height(sample->fs) : lf_height(sample->local);
  // y is the baseline, so the first line starts one font height down.
  int x = 0, y = height;
  bool line_start = true;
  for (const char* p = text ? text : ""; *p;) {
    unsigned code = static_cast<unsigned char>(*p);
    // A backslash with four hex digits stands for one character: \0041 gives 0x41, the letter A,
    // and p moves on by 5. With fewer digits the backslash is an ordinary character.
    if (*p == '\\' && Hex(p[1]) >= 0 && Hex(p[2]) >= 0 && Hex(p[3]) >= 0 && Hex(p[4]) >= 0) {
      code = unsigned(Hex(p[1]) << 12 | Hex(p[2]) << 8 | Hex(p[3]) << 4 | Hex(p[4]));
      p += 5;
    } else {
      ++p;
      // Only a literal newline breaks the line; the escape \000A is looked up as a character.
      if (code == '\n') {
        x = 0;
        y += height;
        line_start = true;
        continue;
      }
    }
    FmgGlyph* g = sample->xs   ? xs_get_character(sample->xs, code)
                  : sample->fs ? fs_get_character(sample->fs, code)
                               : lf_get_character(sample->local, code);
    if (!g) continue;
    // A glyph at the start of a line is never wrapped, so one wider than the sample is drawn cut
    // off instead of moving down again. Lines below the bottom edge are clipped by the X server.
    if (x + g->width > sample->width && !line_start) {
      x = 0;
      y += height;
      line_start = true;
    }
    if (line_start) {
      // Puts the left edge of the ink at column 3: with lbearing -2, x becomes 5 and the copy
      // lands at 5 - 2 = 3.
      x = 3 - g->lbearing;
      line_start = false;
    }
    const int w = g->rbearing - g->lbearing, h = g->ascent + g->descent;
    if (g->pixmap && w > 0 && h > 0)
      XCopyArea(display, g->pixmap, sample->pixmap, sample->gc, 0, 0, unsigned(w), unsigned(h), x + g->lbearing,
                y - g->ascent);
    x += g->width;
  }
  XFlush(display);
  return true;
}

void sample_destroy(FmgSample* sample) {
  if (!IsSample(sample)) return;
  // Closes the font while the sample is still valid, and clears local_sample if it points here.
  sample_font(sample, nullptr, nullptr, 0);
  if (Display* display = fmg_display()) {
    XFreePixmap(display, sample->pixmap);
    XFreeGC(display, sample->gc);
  }
  sample->kind = 0;
  delete sample;
}

// Name, flags and picture stay, so the next sample_text opens the same file again.
void sample_release_local() {
  if (FmgSample* s = local_sample) {
    lf_close(s->local);
    s->local = nullptr;
    local_sample = nullptr;
  }
}

const char* sample_error_message() { return sample_error.c_str(); }

// ---- fonts of a font server -----------------------------------------------------

FsFont* fs_open(const char* xlfd, FmgFontFile* file, int size) {
  fs_error.clear();
  if (!xlfd || !*xlfd || !file || size < 1) return nullptr;
  FmgService* owner = nullptr;
  if (file->family && file->family->catalogue && file->family->catalogue->element) {
    // Picks the first owner of type 2 or 3 that has a connection; without one the font is not a
    // font server's.
    const FmgElement* fpe = file->family->catalogue->element;
    for (int i = 0; i < fpe->owner_count && !owner; ++i)
      if (fpe->owners[i] && (fpe->owners[i]->type == 2 || fpe->owners[i]->type == 3) && fpe->owners[i]->server)
        owner = fpe->owners[i];
  }
  if (!owner) return nullptr;
  // The handler applies to the whole process, not just to this connection.
  FSSetErrorHandler(FsErrorHandler);
  auto* font = new FsFont;
  font->server = owner->server;
  font->label = owner->label;
  font->type = owner->type;
  font->xlfd = WithSize(xlfd, size);
  // The bitmaps are asked for as the display lays them out.
  Display* display = fmg_display();
  FSBitmapFormat format = 0;
  if (display) {
    const int unit = BitmapUnit(display), pad = BitmapPad(display);
    // Unit and pad follow the display, since fs_get_character hands the image to Xlib with the
    // display's pad and orders. A display with 32-bit unit and pad and both orders least
    // significant first gives 0x2200; 8-bit values add nothing.
    format |= unit == 64 ? 0x3000 : unit == 32 ? 0x2000 : unit == 16 ? 0x1000 : 0;
    if (BitmapBitOrder(display) == MSBFirst) format |= 0x2;
    if (ImageByteOrder(display) == MSBFirst) format |= 0x1;
    format |= pad == 64 ? 0x300 : pad == 32 ? 0x200 : pad == 16 ? 0x100 : 0;
  }
  font->format = format;
  int count = 0;
  // Asks first whether the server knows a match; the open is tried only if it lists at least one.
  char** names = FSListFonts(font->server, font->xlfd.c_str(), 5, &count);
  bool ok = names && count > 0;
  if (names) FSFreeFontNames(names);
  Font other = 0;
  if (ok) ok = (font->fid = FSOpenBitmapFont(font->server, format, 0x1f, font->xlfd.c_str(), &other)) != 0;
  FSPropInfo props{};
  FSPropOffset* offsets = nullptr;
  unsigned char* prop_data = nullptr;
  if (ok) ok = FSQueryXInfo(font->server, font->fid, &font->info, &props, &offsets, &prop_data) != 0;
  // The properties are not used, but the query allocates them and they have to be freed.
  if (offsets) FSFree(reinterpret_cast<char*>(offsets));
  if (prop_data) FSFree(reinterpret_cast<char*>(prop_data));
  if (!ok) {
    // Copes with a half-opened font: the server font is closed only if fid was set.
    fs_close(font);
    return nullptr;
  }
  font->first = unsigned(font->info.char_range.min_char.high) * 256 + font->info.char_range.min_char.low;
  font->last = unsigned(font->info.char_range.max_char.high) * 256 + font->info.char_range.max_char.low;
  font->height = font->info.font_ascent + font->info.font_descent;
  return font;
}

// Returns null when the server gives no answer. The cache entry then stays unmeasured, so the next
// request for the code asks the server again.
FmgGlyph* fs_get_character(FsFont* font, unsigned code) {
  if (!font || font->kind != kFmgFsFontKind) return nullptr;
  FmgGlyph* g = CacheEntry(&font->glyphs, code);
  if (g->measured) return g;
  // Lets FsErrorHandler name this font if one of the requests below fails.
  fs_working = font;
  fs_error.clear();
  FSOffset* offsets = nullptr;
  unsigned char* bits = nullptr;
  FSXCharInfo* extents = nullptr;
  int got = 0;
  if (font->type == 2) {
    const FSChar2b c = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xff)};
    got = FSQueryXBitmaps16(font->server, font->fid, font->format, 0, &c, 1, &offsets, &bits) &&
          FSQueryXExtents16(font->server, font->fid, 0, &c, 1, &extents);
  } else {
    // One-byte requests drop the high byte, so code 0x141 asks for 0x41.
    const unsigned char c = static_cast<unsigned char>(code & 0xff);
    got = FSQueryXBitmaps8(font->server, font->fid, font->format, 0, &c, 1, &offsets, &bits) &&
          FSQueryXExtents8(font->server, font->fid, 0, &c, 1, &extents);
  }
  fs_working = nullptr;
  FmgGlyph* result = nullptr;
  if (got && extents && offsets) {
    const FSXCharInfo& e = extents[0];
    g->lbearing = e.left;
    g->rbearing = e.right;
    // A reply without an advance takes the font's widest one, so that the text still moves on.
    g->width = e.width ? e.width : font->info.max_bounds.width;
    g->ascent = e.ascent;
    g->descent = e.descent;
    g->measured = true;
    const int w = g->rbearing - g->lbearing, h = g->ascent + g->descent;
    Display* display = fmg_display();
    const int pad = display ? BitmapPad(display) / 8 : 1;
    // Rounds the row up to whole pad units, in bytes. With a 32-bit pad, 10 pixels take 4 bytes
    // and 33 pixels take 8.
    const int row = (w + pad * 8 - 1) / (pad * 8) * pad;
    // The image is taken only when the server's reply holds all of it.
    if (display && w >= 2 && h >= 1 && bits && int64_t(row) * h <= int64_t(offsets[0].length)) {
      XImage* image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 1, XYBitmap, 0,
                                   reinterpret_cast<char*>(bits + offsets[0].position), unsigned(w), unsigned(h),
                                   BitmapPad(display), row);
      if (image) {
        GC gc;
        g->pixmap = NewPixmap(display, w, h, &gc);
        XPutImage(display, g->pixmap, gc, image, 0, 0, 0, 0, unsigned(w), unsigned(h));
        XFreeGC(display, gc);
        // The bits belong to the server's reply, which is freed below, so XDestroyImage must not
        // free them.
        image->data = nullptr;
        XDestroyImage(image);
      }
    }
    result = g;
  }
  // Runs whether or not the requests succeeded, as one of them may have left its part behind.
  if (offsets) FSFree(reinterpret_cast<char*>(offsets));
  if (bits) FSFree(reinterpret_cast<char*>(bits));
  if (extents) FSFree(reinterpret_cast<char*>(extents));
  return result;
}

int fs_height(const FsFont* font) { return font && font->kind == kFmgFsFontKind ? font->height : 0; }

// Leaves the server connection open, since it belongs to the service.
void fs_close(FsFont* font) {
  if (!font || font->kind != kFmgFsFontKind) return;
  if (font->fid) FSCloseFont(font->server, font->fid);
  fmg_free_glyphs(font->glyphs);
  font->kind = 0;
  delete font;
}

const char* fs_error_message() { return fs_error.c_str(); }
void fs_clear_error_message() { fs_error.clear(); }

// ---- fonts of the X server ------------------------------------------------------

XsFont* xs_open(const char* xlfd, int size) {
  Display* display = fmg_display();
  if (!xlfd || !*xlfd || size < 1 || !display) return nullptr;
  XFontStruct* loaded = XLoadQueryFont(display, WithSize(xlfd, size).c_str());
  if (!loaded) return nullptr;
  auto* font = new XsFont;
  font->font = loaded;
  font->first = loaded->min_byte1 * 256 + loaded->min_char_or_byte2;
  font->last = loaded->max_byte1 * 256 + loaded->max_char_or_byte2;
  font->height = loaded->max_bounds.ascent + loaded->max_bounds.descent;
  return font;
}

FmgGlyph* xs_get_character(XsFont* font, unsigned code) {
  Display* display = fmg_display();
  if (!font || font->kind != kFmgXsFontKind || !display) return nullptr;
  FmgGlyph* g = CacheEntry(&font->glyphs, code);
  if (g->measured) return g;
  const XFontStruct* f = font->font;
  // The minimum bounds serve as the fallback: fonts without per_char have the same metrics for
  // every character, and codes outside the font also get them.
  const XCharStruct* metrics = &f->min_bounds;
  const unsigned byte1 = code >> 8, byte2 = code & 0xff;
  // The code range alone is not enough. If rows and columns both run from 0x21 to 0x7e, code
  // 0x2210 lies between first and last, yet its column 0x10 would index outside the intended row.
  if (f->per_char && code >= font->first && code <= font->last && byte1 >= f->min_byte1 && byte1 <= f->max_byte1 &&
      byte2 >= f->min_char_or_byte2 && byte2 <= f->max_char_or_byte2) {
    const unsigned columns = f->max_char_or_byte2 - f->min_char_or_byte2 + 1;
    // The table holds one row per byte1. With those ranges there are 94 columns, and code 0x2223
    // is entry 1 * 94 + 2 = 96.
    const XCharStruct* entry = &f->per_char[(byte1 - f->min_byte1) * columns + (byte2 - f->min_char_or_byte2)];
    // An entry of zero width is treated as an absent character.
    if (entry->width != 0) metrics = entry;
  }
  g->lbearing = metrics->lbearing;
  g->rbearing = metrics->rbearing;
  g->width = metrics->width;
  g->ascent = metrics->ascent;
  g->descent = metrics->descent;
  g->measured = true;
  const int w = g->rbearing - g->lbearing, h = g->ascent + g->descent;
  if (w > 0 && h > 0) {
    GC gc;
    g->pixmap = NewPixmap(display, w, h, &gc);
    XSetFont(display, gc, f->fid);
    const XChar2b c = {static_cast<unsigned char>(byte1), static_cast<unsigned char>(byte2)};
    // Moves the origin so that the ink box fills the pixmap: with lbearing -1 and ascent 9 the
    // character is drawn at (1, 9).
    XDrawString16(display, g->pixmap, gc, -g->lbearing, g->ascent, &c, 1);
    XFreeGC(display, gc);
  }
  return g;
}

int xs_height(const XsFont* font) { return font && font->kind == kFmgXsFontKind ? font->height : 0; }

void xs_close(XsFont* font) {
  if (!font || font->kind != kFmgXsFontKind) return;
  // Releases the server's font and the client's structure together.
  if (Display* display = fmg_display()) XFreeFont(display, font->font);
  fmg_free_glyphs(font->glyphs);
  font->kind = 0;
  delete font;
}

// ---- list lines -----------------------------------------------------------------

FmgFormat* format_init(XFontStruct* font, int count, const int* widths) {
  if (!font || count < 2 || !widths) return nullptr;
  auto* format = new FmgFormat;
  // The font is borrowed and must outlive the format; format_destroy does not free it.
  format->font = font;
  // The last column needs no stop, and at most 9 are kept: 4 columns give 3 stops, 12 give 9.
  format->stops = count - 1 > 9 ? 9 : count - 1;
  // Column widths count characters of the font.
  const int unit = font->max_bounds.width > 0 ? font->max_bounds.width : 1;
  int sum = 0;
  for (int i = 0; i < format->stops; ++i) {
    sum += widths[i];
    // Stops are pixel positions from the start of the line: widths 10 and 5 with a unit of 8 give
    // 80 and 120.
    format->stop[i] = sum * unit;
  }
  return format;
}

// Adds blanks until the line's pixel width reaches each stop, then appends the next text, which
// keeps columns aligned in proportional fonts. Missing or null texts count as empty.
void format_entry(FmgFormat* format, char* out, size_t size, const std::vector<const char*>& texts) {
  if (!format || format->kind != kFmgFormatKind || !out || size < 1) return;
  std::string line = texts.empty() || !texts[0] ? "" : texts[0];
  for (int i = 0; i < format->stops; ++i) {
    // The size test ends the padding once the line would fill out, even if blanks had no width.
    while (XTextWidth(format->font, line.c_str(), int(line.size())) < format->stop[i] && line.size() + 1 < size)
      line += ' ';
    const size_t at = size_t(i) + 1;
    line += at < texts.size() && texts[at] ? texts[at] : "";
    line += ' ';
  }
  fmu_strlcpy(out, line.c_str(), size);
}

void format_destroy(FmgFormat* format) {
  if (!format || format->kind != kFmgFormatKind) return;
  format->kind = 0;
  delete format;
}

// ---- the icon -------------------------------------------------------------------

unsigned long fmg_icon() {
  static unsigned long icon = 0;
  // Made once and shared by all callers; without a display nothing is stored, so a later call
  // tries again.
  if (icon) return icon;
  Display* display = fmg_display();
  if (!display) return 0;
  // A framed letter F, 48 x 48, rows of 6 bytes with the least significant bit first.
  static unsigned char icon_bits[288];
  // Pixel (14, 10) is bit 6 of byte 10 * 6 + 1 = 61, the bit order that XCreateBitmapFromData
  // expects.
  auto set = [](int x, int y) { icon_bits[y * 6 + x / 8] |= static_cast<unsigned char>(1u << (x % 8)); };
  for (int i = 0; i < 48; ++i) set(i, 0), set(i, 47), set(0, i), set(47, i);
  // The stem covers columns 14 to 19 and rows 10 to 37; the loops below add the top bar and the
  // shorter middle bar, overlapping it.
  for (int y = 10; y < 38; ++y)
    for (int x = 14; x < 20; ++x) set(x, y);
  for (int x = 14; x < 34; ++x)
    for (int y = 10; y < 15; ++y) set(x, y);
  for (int x = 14; x < 30; ++x)
    for (int y = 22; y < 26; ++y) set(x, y);
  icon = XCreateBitmapFromData(display, DefaultRootWindow(display), reinterpret_cast<char*>(icon_bits), 48, 48);
  return icon;
}
