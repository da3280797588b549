// Writing cell formats as attribute strings. The keywords are the untranslated ones,
// so that files and clipboard data read the same whatever the user's language.
#include "attrtext.h"

#include <cstdio>

#include "ofruntime.h"
#include "typeface.h"

namespace {

// Short local names for the two number styles that impexpstr treats apart from the rest.
constexpr int STYLE_DATE = SS_STYLE_DATE, STYLE_NONE = SS_STYLE_NONE;

// Same order as the four border sides, so the index of a side is also the index of its letter.
constexpr char kSideLetters[4] = {'T', 'B', 'L', 'R'};

}  // namespace

// Writes the shade first and the sides after it, leaving out default colours (253 for foreground
// and lines, 254 for background). Pattern 3 with a top line of type 1 and a left line of type 2,
// all in default colours, gives "SH3,T1,L2".
void GetBorderStr(SSX* ctx, const BorderSide sides[4], const ShadeRecord* shade, std::string& out) {
  out.clear();
  std::string word;
  if (shade->pattern != 0) {
    out = "SH" + std::to_string(shade->pattern);
    if (shade->fg != 253) {
      getColorStr(ctx, shade->fg, word, true);
      out += word;
    }
    if (shade->bg != 254) {
      getColorStr(ctx, shade->bg, word, false);
      out += word;
    }
  }
  bool anySide = false;
  for (int i = 0; i < 4; ++i) anySide = anySide || sides[i].type != 0;
  if (anySide) {
    if (shade->pattern != 0) out += ',';
    for (int i = 0; i < 4; ++i) {
      if (sides[i].type == 0) continue;
      out += kSideLetters[i];
      out += char('0' + sides[i].type % 10);
      if (sides[i].color != 253) {
        getColorStr(ctx, sides[i].color, word, true);
        out += word;
      }
      out += ',';
    }
  }
  // Each side written leaves a comma behind it, so the last one has to go.
  if (!out.empty() && out.back() == ',') out.pop_back();
}

void impexpstr(SSX* ctx, double revision, std::string& out, CellAttrs* a) {
  out.clear();
  if (revision < 0) tempAbort("impexpstr - was passed negative revison");
  // 0 and 3 both write nothing here, and likewise for the hidden setting.
  const bool prot = a->protect != 0 && a->protect != 3;
  const bool hidden = a->hidden != 0 && a->hidden != 3;
  if (prot) out += 'P';
  if (hidden) out += 'I';
  if (prot || hidden) out += ' ';
  out += '(';
  if (a->cellKind == 201) out += '\'';
  // The range check also guards the index into the style table; a style outside it writes no
  // number format at all.
  if (a->numStyle >= 0 && a->numStyle <= 14) {
    out += ZUSAstlStrings[a->numStyle];
    if (a->numStyle == STYLE_DATE) {
      if (a->precision < 1) a->precision = 1;
      out += std::to_string(a->precision);
    } else if (a->numStyle != STYLE_NONE) {
      // The mask keeps the index within 0 to 15.
      out += ZUSAnumStrings[a->precision & 15];
    }
  }
  bool aligned = false;
  if (a->hAlign != 0 && a->hAlign != 7) {
    out += ',' + std::to_string(a->hAlign);
    aligned = true;
  }
  if (a->vAlign != 0 && a->vAlign != 7) {
    out += ',';
    // Anything other than 1 or 2 that gets here is written as "VB".
    out += a->vAlign == 1 ? "VT" : a->vAlign == 2 ? "VC" : "VB";
    aligned = true;
  }
  // Both bars are written even when the sections around them are empty. A protected, unhidden set
  // with horizontal alignment 2 and nothing else to write gives "P (,2||) ".
  out += '|';
  if (ssHasAttrs(ctx, a) || a->color != 255 || a->wrap != 3) {
    std::string font;
    make_attr_str(ctx, font, &a->font, a->color, a->wrap);
    // Only here must "no wrap" be said: with an alignment present a reader already
    // takes a missing "WT" as no wrap.
    if (a->wrap == 0 && !aligned) font += font.empty() ? "WTO" : ",WTO";
    out += font;
  }
  out += '|';
  const BorderRecord& b = a->borders;
  bool anySide = false;
  for (const BorderSide& s : b.side) anySide = anySide || s.type != 0;
  if (anySide || b.shade.pattern != 0) {
    std::string border;
    GetBorderStr(ctx, b.side, &b.shade, border);
    out += border;
  }
  out += ") ";
}
