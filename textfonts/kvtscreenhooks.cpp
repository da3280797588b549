// The engine's graphics contexts and the table of its screen functions, with the
// behaviour of a program that has no display.
#include "kvtscreenhooks.h"

// The contexts start null. The display-less functions below ignore the context they are given, so
// they can be called before any exists.
GdkGC* kvTextGC = nullptr;
GdkGC* kvTextStencilGC = nullptr;
GdkGC* kvLiftGC = nullptr;
GdkGC* kvInactiveTextCursorGC = nullptr;
GdkGC* kvTextCursorGC = nullptr;

namespace {

void* noFont(Display*, const char*) { return nullptr; }
void noFontToFree(Display*, void*) {}
XFontStruct* noXFont(void*) { return nullptr; }
XFontStruct* noFallback(void*, unsigned) { return nullptr; }
// Answered as made, so the cache keeps the empty entry and does not ask again.
int noLetterform(const char*, void** letterform, int* size, void*) {
  *letterform = nullptr;
  *size = 0;
  return 1;
}
int noLetterformToFree(void**) { return 0; }
void noPixmap(Display*, GdkPixmap*) {}
void noImage(GdkImage*) {}
void noClip(Kvtext*, GdkGC*, const int32_t*, const int32_t*) {}
void noUnclip(GdkGC*, const int32_t*) {}
void noLine(Display*, GdkDrawable*, GdkGC*, int, int, int, int) {}
void noPolygon(Display*, GdkDrawable*, GdkGC*, GdkPoint*, int, int, int) {}
int noRuling(Kvtext*, void*, GdkDrawable*, TxAttr*, int, int, Point, Point, int) { return 0; }
void noLift(void*, GdkDrawable*, Kvtext*) {}
void noFieldExtension(Kvtext*, void*, GdkDrawable*, const int32_t*) {}
int noGlyphs(Display*, void*, GdkDrawable*, GdkGC*, Kvtext*, TxAttr*, int, int, const Point*) { return 0; }

// The entries are matched to the struct's fields by position. The last two fields share one type,
// as do some others, so a wrong order there would still compile.
constexpr KvtScreenHooks kNoScreen{noFont,   noFontToFree,     noXFont,  noFallback,  noLetterform,
                                   noLetterformToFree, noPixmap, noImage,  noClip,   noUnclip,
                                   noLine,   noPolygon,        noRuling, noLift,   noFieldExtension,
                                   noGlyphs, noGlyphs};

// Starts as a copy of a constant, so the table is usable even from the initialisers of other
// files.
KvtScreenHooks installed = kNoScreen;

// A null entry is replaced by the display-less function, so no slot is ever null and callers can
// call through the table without a test.
template <typename F>
void take(F& slot, F given, F fallback) {
  slot = given ? given : fallback;
}

}  // namespace

// The reference is to the live table: one that is kept sees functions installed later.
const KvtScreenHooks& kvtScreen() { return installed; }

const KvtScreenHooks& kvtNoScreenHooks() { return kNoScreen; }

// Replaces the whole table. A null field goes back to the display-less function, not to the one
// installed before, and passing kvtNoScreenHooks() undoes an installation. A field added to the
// struct needs a line here too, or what is given for it never takes effect.
void kvtSetScreenHooks(const KvtScreenHooks& h) {
  take(installed.loadQueryFontTrapped, h.loadQueryFontTrapped, kNoScreen.loadQueryFontTrapped);
  take(installed.freeFont, h.freeFont, kNoScreen.freeFont);
  take(installed.screenXFont, h.screenXFont, kNoScreen.screenXFont);
  take(installed.fallbackXFont, h.fallbackXFont, kNoScreen.fallbackXFont);
  take(installed.getLetterform, h.getLetterform, kNoScreen.getLetterform);
  take(installed.freeLetterform, h.freeLetterform, kNoScreen.freeLetterform);
  take(installed.freePixmap, h.freePixmap, kNoScreen.freePixmap);
  take(installed.destroyImage, h.destroyImage, kNoScreen.destroyImage);
  take(installed.setClip, h.setClip, kNoScreen.setClip);
  take(installed.unSetClip, h.unSetClip, kNoScreen.unSetClip);
  take(installed.drawLine, h.drawLine, kNoScreen.drawLine);
  take(installed.fillPolygon, h.fillPolygon, kNoScreen.fillPolygon);
  take(installed.drawRuling, h.drawRuling, kNoScreen.drawRuling);
  take(installed.liftOld, h.liftOld, kNoScreen.liftOld);
  take(installed.extendFieldBounder, h.extendFieldBounder, kNoScreen.extendFieldBounder);
  take(installed.qDrawText, h.qDrawText, kNoScreen.qDrawText);
  take(installed.drawLetterforms, h.drawLetterforms, kNoScreen.drawLetterforms);
}
