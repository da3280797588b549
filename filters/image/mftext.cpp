// Metafile text: the WMF text records become text things in the selected font,
// sized from the font height, filled in the text colour and justified by the text
// alignment.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "mfwmf.h"
#include "cvtutl2.h"

namespace {

// Up to n characters from parameter byte first on, bounded by the record's end.
std::string recordText(const MfRecord& rec, size_t first, int n) {
  const size_t bytes = rec.params.size();
  const size_t k = first < bytes ? std::min(size_t(std::max(n, 0)), bytes - first) : 0;
  return k ? std::string(reinterpret_cast<const char*>(rec.reader().bytesAt(first, k)), k) : std::string();
}

}  // namespace

namespace {

// The text of both readers: the EMF one takes the low 16 bits of the font height,
// maps without the window origin and moves a text left at the conversion origin to
// its point. Both turn a text by its font's escapement (or orientation).
int drawText(MfReader* r, GE* ge, CvtState* cvt, int64_t x, int64_t y, int count, const char* chars, bool emf) {
  if (count <= 0 || !chars || !chars[0]) return 1;
  const MfDcState* dc = r->cur;
  const MfObject* font =
      dc->font >= 0 && size_t(dc->font) < r->objects.size() ? r->objects[size_t(dc->font)].get() : nullptr;
  if (!font || font->kind != kMfFont) return 1;
  const int h = emf ? std::abs(int(int16_t(font->height & 0xFFFF))) : std::abs(font->height);
  const int vertical = dc->textAlign & 0x18;
  if (vertical != 0x18 && vertical != 0x08) y += dc->winExtY < 0 ? -h : h;
  // The size in points, kept to what the attribute's ten-thousandths hold.
  const double points = 72.0 * std::abs(double(ygemils(r, h))) / 1000.0 + 0.5;
  const int size = points < 1 ? 18 : int(std::min(points, double(INT32_MAX / 10000)));
  ThingAttr& cur = cvt->curAttrs;
  taSet(cur, TA_SIZE, size * 10000);
  taSet(cur, TA_FILL_PAT, 1000);
  taSet(cur, TA_FILL_TYPE, 5);
  taSet(cur, TA_FILL_FG, MfGetColor(r, dc->textColor));
  CvtGetIndexToKvFonts(ge, cvt, font->face.empty() ? nullptr : font->face.c_str());
  ThingAttr attr = cur;
  attr.w[TA_BOLD] = font->weight > 400;
  attr.w[TA_ITALICS] = font->italic != 0;
  attr.w[TA_UNDERLINE] = font->underline != 0;
  attr.w[TA_THRU] = font->strikeOut != 0;
  // Tenths of a degree, within a turn (an EMF's are 32 bits).
  if (font->escapement)
    attr.w[TA_ANGLE] = font->escapement % 3600 * 1000;
  else if (font->orientation)
    attr.w[TA_ANGLE] = font->orientation % 3600 * 1000;
  attr.w[TA_VER_JUST] = 1;
  const int horizontal = dc->textAlign & 6;
  attr.w[TA_HOR_JUST] = horizontal == 6 ? 1 : horizontal == 2 ? 2 : 0;
  if (chars[count - 1] == '\n') count--;
  if (count <= 0) return 1;
  const int64_t ox = emf ? 0 : dc->winOrgX, oy = emf ? 0 : dc->winOrgY;
  const Point at{xgemils(r, x - ox), ygemils(r, y - oy)};
  thing* t = CvtTextWithPntSize(ge, cvt, at, &attr, count, chars, 0, 0);
  if (emf && t && t->extent.left == ge->pageOriginX && t->extent.top == ge->pageOriginY) shiftThing(ge, t, at.x, at.y);
  return 0;
}

}  // namespace

int MfDrawText(MfReader* r, GE* ge, CvtState* cvt, int x, int y, int count, const char* chars, const int*) {
  return drawText(r, ge, cvt, x, y, count, chars, false);
}

int EMfDrawText(MfReader* r, GE* ge, CvtState* cvt, int x, int y, int, int, int count, const char* chars, const int*) {
  return drawText(r, ge, cvt, x, y, count, chars, true);
}

int wmfDoText(MfReader* r, GE* ge, CvtState* cvt, const MfRecord& rec) {
  if (rec.function == 0x0521) {  // TextOut
    if (rec.wordCount() < 3) return 0;
    const int n = rec.word(0);
    int y = rec.word(rec.wordCount() - 2), x = rec.word(rec.wordCount() - 1);
    if (x == 0 && y == 0) {
      x = int(r->cur->curX / (r->base * r->xFactor) + 0.5);
      y = int(r->cur->curY / (r->base * r->yFactor) + 0.5);
    }
    const std::string text = recordText(rec, 2, n);
    MfDrawText(r, ge, cvt, x, y, int(text.size()), text.c_str(), nullptr);
    return 0;
  }
  if (rec.function == 0x0A32) {  // ExtTextOut
    if (rec.wordCount() < 4) return 0;
    const std::string text = recordText(rec, rec.word(3) ? 16 : 8, rec.word(2));
    MfDrawText(r, ge, cvt, rec.word(1), rec.word(0), int(text.size()), text.c_str(), nullptr);
    return 0;
  }
  // DrawText
  // A record without the count is too short for any text.
  int n = rec.wordOr(1);
  if (n < 0) n = (int(rec.size) - 9) * 2;
  if (int64_t(rec.wordCount()) < int64_t(n + 1) / 2 + 6) return 0;
  if (MfSaveDC(r)) return kMfDcStackLimit;
  r->cur->textAlign = 6;
  const std::string text = recordText(rec, 12, n);
  MfDrawText(r, ge, cvt, (rec.word(2) + rec.word(4)) / 2, rec.word(5), int(text.size()), text.c_str(), nullptr);
  return MfRestoreDC(r);
}
