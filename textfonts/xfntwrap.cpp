// Screen fonts through the toolkit's (deprecated) X core font calls.
#include "xfntwrap.h"

#include <X11/Xatom.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kvfont.h"

GdkFont* KVLoadQueryFont(Display* display, const char* name) {
  if (!display || !Dpy || !name) return nullptr;
  return gdk_font_load(name);
}

GdkFont* KVLoadQueryFontTrapped(Display* display, const char* name) {
  if (!display || !Dpy || !name) return nullptr;
  gdk_error_trap_push();
  GdkFont* font = KVLoadQueryFont(display, name);
  gdk_flush();
  gdk_error_trap_pop();
  return font;
}

void KVFreeFont(Display*, void* font) {
  if (font) gdk_font_unref(static_cast<GdkFont*>(font));
}

XFontStruct* kvScreenXFont(void* font) {
  if (!font) return nullptr;
  return static_cast<XFontStruct*>(gdk_x11_font_get_xfont(static_cast<GdkFont*>(font)));
}

namespace {

// Whether the font has a glyph for the code (row byte1, column byte2): a code the
// font lacks has all-zero metrics.
bool hasGlyph(const XFontStruct* f, unsigned byte1, unsigned byte2) {
  if (byte1 < f->min_byte1 || byte1 > f->max_byte1 || byte2 < f->min_char_or_byte2 || byte2 > f->max_char_or_byte2)
    return false;
  if (!f->per_char) return true;
  const unsigned columns = f->max_char_or_byte2 - f->min_char_or_byte2 + 1;
  const XCharStruct& c = f->per_char[(byte1 - f->min_byte1) * columns + (byte2 - f->min_char_or_byte2)];
  return c.width || c.ascent || c.descent || c.lbearing || c.rbearing;
}

GdkFont* findFallback(XFontStruct* xf, unsigned ch, unsigned code) {
  if (xf->min_byte1 || xf->max_byte1 || hasGlyph(xf, 0, ch)) return nullptr;
  unsigned long atom = 0;
  if (!XGetFontProperty(xf, XA_FONT, &atom) || !atom) return nullptr;
  char* full = XGetAtomName(Dpy, atom);
  if (!full) return nullptr;
  std::string name = full;
  XFree(full);
  // The last two fields of the name are its registry and encoding.
  const size_t encoding = name.rfind('-');
  const size_t registry = encoding == std::string::npos || encoding == 0 ? std::string::npos : name.rfind('-', encoding - 1);
  if (registry == std::string::npos) return nullptr;
  // The same name in the Unicode registry; for a font the server scaled, whose
  // average width the Unicode font does not share, any average width.
  const size_t width = name.rfind('-', registry - 1);
  std::vector<std::string> names = {name.substr(0, registry) + "-iso10646-1"};
  if (width != std::string::npos) names.push_back(name.substr(0, width) + "-*-iso10646-1");
  for (const std::string& n : names) {
    GdkFont* unicode = KVLoadQueryFontTrapped(Dpy, n.c_str());
    if (unicode && hasGlyph(kvScreenXFont(unicode), code >> 8, code & 255)) return unicode;
    if (unicode) KVFreeFont(Dpy, unicode);
  }
  return nullptr;
}

}  // namespace

namespace {

// The text in pieces: runs the font draws itself (font, bytes, count) and single
// characters of a fallback (its font and the two bytes of the code point).
template <typename Piece>
void eachPiece(GdkFont* font, const char* text, int length, Piece piece) {
  int from = 0;
  for (int i = 0; i < length; i++) {
    const unsigned ch = static_cast<unsigned char>(text[i]);
    GdkFont* fallback = kvUnicodeOfSuiteChar(ch) ? kvFallbackFont(font, ch) : nullptr;
    if (!fallback) continue;
    if (i > from) piece(font, text + from, i - from);
    const unsigned code = kvUnicodeOfSuiteChar(ch);
    const char code16[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 255)};
    piece(fallback, code16, 2);
    from = i + 1;
  }
  if (length > from) piece(font, text + from, length - from);
}

}  // namespace

void kvDrawSuiteText(GdkDrawable* drawable, GdkFont* font, GdkGC* gc, int x, int y, const char* text, int length) {
  eachPiece(font, text, length, [&](GdkFont* f, const char* bytes, int n) {
    gdk_draw_text(drawable, f, gc, x, y, bytes, n);
    x += gdk_text_width(f, bytes, n);
  });
}

int kvSuiteTextWidth(GdkFont* font, const char* text, int length) {
  int width = 0;
  eachPiece(font, text, length, [&](GdkFont* f, const char* bytes, int n) { width += gdk_text_width(f, bytes, n); });
  return width;
}

GdkFont* kvFallbackFont(void* font, unsigned ch) {
  const unsigned code = kvUnicodeOfSuiteChar(ch);
  XFontStruct* xf = code ? kvScreenXFont(font) : nullptr;
  if (!xf || !Dpy) return nullptr;
  // By the server's font and the character: a text's font is asked for at every
  // draw and measure.
  static std::map<std::pair<Font, unsigned>, GdkFont*> known;
  auto it = known.find({xf->fid, ch});
  if (it == known.end()) it = known.emplace(std::make_pair(xf->fid, ch), findFallback(xf, ch, code)).first;
  return it->second;
}
