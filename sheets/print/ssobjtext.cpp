// Zoomed text measures and button labels. The screen shows cell texts at the
// document's zoom, so their extents are those of the font scaled by it; a button's
// label is measured in the document's first typeface.
#include "ssobjtext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "attrpool.h"
#include "docpos.h"
#include "objtable.h"
#include "prtlayout.h"
#include "ssobj.h"
#include "sstextmetrics.h"
#include "ssunits.h"

namespace {

int zoomOf(const SSX* ctx) { return ctx->doc && ctx->doc->zoom > 0 ? ctx->doc->zoom : 100; }

// The font record at the zoom, its size truncated as the screen's fonts are chosen.
FontRecord zoomed(SSX* ctx, const FontRecord& font) {
  FontRecord f = font;
  const int points = ssPrtFont(ctx, font).size;
  f.size = uint8_t(std::clamp(int(std::trunc(zoomOf(ctx) / 100.0 * points)), 1, 255));
  return f;
}

const char* firstFace(SSX* ctx) {
  const TypefaceTable& t = ctx->doc->faceTable;
  return t.count > 0 && t.names && t.names[0] ? t.names[0] : "Helvetica";
}

}  // namespace

// The screen's text is the font's at the zoomed size; a font record holds sizes up
// to 255 points.
int32_t SSImgTextWidth(SSX* ctx, const FontRecord& font, const char* text, int length) {
  return SSNonZoomImgTextWidth(ctx, zoomed(ctx, font), text, length);
}

int32_t SSImgTextHeight(SSX* ctx, const FontRecord& font, int32_t* ascent, int32_t* descent) {
  return SSNonZoomImgTextHeight(ctx, zoomed(ctx, font), ascent, descent);
}

int ssGetNonFontAttrValues(SSX* ctx, const char* text, int size, bool symbolFace, ButtonLabel* out) {
  out->face = symbolFace ? "Zapf Dingbats" : firstFace(ctx);
  out->bold = 1;
  out->italic = 0;
  const int n = text ? int(std::strlen(text)) : 0;
  out->width = SSxmiltopix(ctx, int32_t(ImgTextWidth(out->face, size, out->bold, out->italic, text ? text : "", n)));
  int ascent = 0;
  out->height = SSymiltopix(ctx, SSImgTextHeight(out->face, size, out->bold, out->italic, &ascent));
  out->ascent = SSymiltopix(ctx, ascent);
  const int u = SS_GET_DEF_ULINE(ctx);
  out->underline = (u == 1 ? 1 : 0) | (u == 2 ? 2 : 0);
  return out->underline;
}

void ssInitButtonText(SSX* ctx, SSObj* obj) {
  // The column headings' font: the document's first typeface at 10 points.
  const FontRecord heading{0, 10, 0, 0};
  obj->textWidth = SSxmiltopix(ctx, SSImgTextWidth(ctx, heading, "0", 1));
  int32_t ascent = 0, descent = 0;
  SSImgTextHeight(ctx, heading, &ascent, &descent);
  obj->textHeight = SSymiltopix(ctx, ascent + descent);
  obj->srcX = obj->srcY = 0;
}

void ssAutoSetButtonDim(SSX* ctx, SSObj* obj, const char* title) {
  ssInitButtonText(ctx, obj);
  // A new button is never printed (a loaded one keeps the flag its file gives, so
  // that it is saved as it was read; printing passes buttons over either way).
  obj->flags[1] &= uint8_t(~OBJ_F2_PRINT);
  int width = 0, height = 0;
  if (title && *title) {
    ButtonLabel label;
    const uint32_t view = ssMainViewOfSheet(ctx, ssObjSheet(obj));
    const ViewObj* v = view && ObjType(ctx, view) == SS_TYPE_VIEW ? static_cast<const ViewObj*>(ObjPtr(ctx, view)) : nullptr;
    const int points = v && v->defRowHeight > 0 ? v->defRowHeight : 12;
    ssGetNonFontAttrValues(ctx, title, points, false, &label);
    width = label.width;
    height = label.height;
  }
  obj->srcWidth = SSxpixtomil(ctx, width + 30);
  obj->srcHeight = SSypixtomil(ctx, height + 20);
}
