// The toolkit's screen functions put in force for the rest of the engine.
#include "kvtscreenhooks.h"
#include "kvutils.h"
#include "xfntwrap.h"

namespace {

void* loadFont(Display* display, const char* name) { return KVLoadQueryFontTrapped(display, name); }
XFontStruct* fallbackFont(void* font, unsigned ch) {
  GdkFont* fallback = kvFallbackFont(font, ch);
  return fallback ? kvScreenXFont(fallback) : nullptr;
}

}  // namespace

void kvtInstallScreenHooks() {
  kvtSetScreenHooks({loadFont, KVFreeFont, kvScreenXFont, fallbackFont, getLetterform, freeLetterform, kvFreePixmap,
                     kvDestroyImage, txtSetClip, kvUnSetClip, kvDrawLine, kvFillPolygon, drawRuling, liftOld,
                     extendFieldBounder, qDrawText, drawLetterforms});
}
