// The stand-in host's font set-up, as the suite's host does it before the first text
// is measured: display, dialog font and widget pixels, then the font layer, whose
// measuring it then offers to the spreadsheet.
#include "kvfontsetup.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include "fontlayer.h"
#include "kvtext.h"
#include "kvtextmeasure.h"
#include "kvtscreenhooks.h"

namespace {

// Text measuring over the printer metrics at 1000 dots per inch, whose units are
// mils. Sizes are asked of the font layer in ten-thousandths of a point.
TargetFontMetrics* metricsOf(const char* face, int size, int bold, int italic) {
  TargetFontMetrics* tfm = nullptr;
  if (!face || size <= 0 || !kvGetTargetFontMetrics(face, bold ? 1 : 0, italic ? 1 : 0, size * 10000, &tfm)) return nullptr;
  return tfm;
}

long textWidth(const char* face, int size, int bold, int italic, const char* text, int length) {
  TargetFontMetrics* tfm = metricsOf(face, size, bold, italic);
  if (!tfm || !text) return 0;
  long width = 0;
  for (int i = 0; i < length && text[i]; ++i)
    if (const XCharStruct* box = targetCharStruct(static_cast<unsigned char>(text[i]), tfm)) width += box->width;
  return width;
}

}  // namespace

const char* const kvDefaultSansSerifFont = "Helvetica";

int KvHostFontSetup() {
  // Once set up, the font layer stays for the process: another module's set-up (a
  // graphic or a Dedir document opened from a sheet) would free the font cache whose
  // fonts the windows already shown draw with.
  static int ready = 0;
  if (ready == 1) return ready;
  KvTextMeasurer = {textWidth, ImgTextHeight};
  // Text in the module's windows is drawn with the toolkit's screen functions.
  kvtInstallScreenHooks();
  if (!Dpy && gdk_init_check(nullptr, nullptr)) {
    Dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    KvDlgMainFont = gdk_font_load("fixed");
    const int screen = DefaultScreen(Dpy);
    WidgetBlackpixel = BlackPixel(Dpy, screen);
    WidgetWhitepixel = WhitePixel(Dpy, screen);
  }
  int flag = 0;
  ready = kvtInitFonts(&flag);
  return ready;
}

GdkFont* KvScreenFont(const char* face, int pointSize, int bold) {
  static const int layer = KvHostFontSetup();
  if (layer != 1 || !Dpy) return nullptr;
  int scalable = 0;
  void* font = nullptr;
  // A face the server lacks comes back as the dialog font.
  if (!getKvFontStruct(face, pointSize, bold, 0, &scalable, &font) || !font || font == KvDlgMainFont) return nullptr;
  return static_cast<GdkFont*>(font);
}

int KvScreenFontLoads(const char* face, int pointSize, int bold) { return KvScreenFont(face, pointSize, bold) != nullptr; }
