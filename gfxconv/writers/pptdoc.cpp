// The document side of the PowerPoint writer: containers of the document, masters,
// slides and notes, their atoms, colours, headers and footers, and the texts with
// their style runs and the master text styles.
#include <algorithm>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "pptwrite.h"
#include "setpxval.h"
#include "xlt.h"

namespace ppt {

namespace {

// The roles of the eight ColorSchemeAtom colours, in order.
constexpr int kSchemeRoles[8] = {4, 1, 10, 0, 3, 11, 12, 13};

// Looks only in the first colour map and returns null for a missing map or a number outside it.
// rgbValue then gives 0, black, and colorNone gives false, so both accept the -1 that schemeOf can
// leave.
const NamedColor* colorEntry(const GE* ge, int color) {
  if (!ge->cmaps || ge->cmapCount < 1 || color < 0 || color >= ge->cmaps[0].count) return nullptr;
  return &ge->cmaps[0].entries[color];
}

}  // namespace

Writer::Writer(GE* g, CvtState* c) : ge(g), cvt(c) {}

Writer::~Writer() {
  // Disposes of just the pictures marked as made; the others in the list are left alone. It uses
  // ge, which must therefore outlive the writer.
  for (FillEntry& e : images)
    if (e.made && e.picture) disposeThing(ge, e.picture, 1);
}

const Scheme& Writer::defaults() {
  // Made once on first use, which also lets schemePosition match against it. Reading byRole
  // through kSchemeRoles gives the colours 2, 1, 6, 1, 5, 17, 7, 12.
  if (!defaultSchemeMade) {
    defaultSchemeMade = true;
    const int byRole[14] = {1, 1, 0, 5, 2, 0, 0, 0, 0, 0, 6, 17, 7, 12};
    for (int i = 0; i < 8; i++) defaultScheme.colors[i] = byRole[kSchemeRoles[i]];
  }
  return defaultScheme;
}

Scheme Writer::schemeOf(const ColorScheme& s) const {
  Scheme out{};
  for (int i = 0; i < 8; i++) {
    int color = -1;
    getCSchemeColor(ge, &s, kSchemeRoles[i], &color);
    out.colors[i] = color;
  }
  return out;
}

bool Writer::ownScheme(const Page& p) const { return (p.pageFlags & 0x08) != 0; }
bool Writer::templateScheme() const { return ge->tmpl && ownScheme(ge->tmpl->masters[0]); }

Scheme Writer::masterListScheme() {
  if (templateScheme()) return schemeOf(ge->tmpl->masters[0].scheme);
  if (ge->pageCount > 0 && ownScheme(ge->pages[0]) && ge->curPage >= 0 && ge->curPage < ge->pageCount)
    return schemeOf(ge->pages[ge->curPage].scheme);
  return defaults();
}

Scheme Writer::slideScheme() {
  if (currentSlide >= 0 && currentSlide < ge->pageCount && ownScheme(ge->pages[currentSlide]))
    return schemeOf(ge->pages[currentSlide].scheme);
  return masterListScheme();
}

// Returns the index of the colour in the scheme in force, or -1. The slide's own scheme goes
// before the template's, and useDefault passes over both. The default scheme is considered only
// after defaults() has made it, so the result depends on that call.
int Writer::schemePosition(int color, bool useDefault) {
  const Scheme* s = nullptr;
  Scheme own{};
  if (!useDefault && currentSlide >= 0 && currentSlide < ge->pageCount && ownScheme(ge->pages[currentSlide])) {
    own = schemeOf(ge->pages[currentSlide].scheme);
    s = &own;
  } else if (!useDefault && templateScheme()) {
    own = schemeOf(ge->tmpl->masters[0].scheme);
    s = &own;
  } else if (defaultSchemeMade) {
    s = &defaultScheme;
  }
  if (!s) return -1;
  // The first match wins: in the default scheme colour 1 stands at positions 1 and 3, and 1 is
  // returned.
  for (int i = 0; i < 8; i++)
    if (s->colors[i] == color) return i;
  return -1;
}

uint32_t Writer::rgbValue(int color) const {
  const NamedColor* e = colorEntry(ge, color);
  if (!e) return 0;
  int r = 0, g = 0, b = 0;
  cmyk2rgb(e->cyan, e->magenta, e->yellow, e->black, &r, &g, &b);
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

bool Writer::colorNone(int color) const {
  const NamedColor* e = colorEntry(ge, color);
  return e && (e->key & 0x80000000u);
}

uint32_t Writer::shapeColor(int color, bool useDefault) {
  const int pos = schemePosition(color, useDefault);
  // 0x8000000 marks a scheme reference, so position 2 is 0x08000002; anything else is a plain RGB
  // value.
  return pos >= 0 ? 0x8000000u + uint32_t(pos) : rgbValue(color);
}

void Writer::textColor(int color, uint8_t out[4], bool useDefault) {
  // The fourth byte tells the two forms apart: a position from 0 to 7 with zeros before it, or
  // 0xFE after an RGB value. A colour that is none is replaced by the background's foreground, and
  // since the position was looked up earlier, the replacement goes out as RGB.
  const int pos = schemePosition(color, useDefault);
  if (pos >= 0) {
    out[0] = out[1] = out[2] = 0;
    out[3] = uint8_t(pos);
    return;
  }
  if (colorNone(color)) {
    int32_t back[4];
    backgroundAttr(currentSlide, back);
    color = back[2];
  }
  const uint32_t v = rgbValue(color);
  out[0] = uint8_t(v), out[1] = uint8_t(v >> 8), out[2] = uint8_t(v >> 16), out[3] = 0xFE;
}

// --- Fills ---------------------------------------------------------------------------

bool Writer::noFill(int kind, int id, int fg, int bg) const {
  // In kind 5 the id is the share of foreground in thousandths, so 0 shows only the background
  // colour and 1000 only the foreground; the one that shows decides.
  return (kind == 0 && id == 0) || (kind == 5 && id == 0 && colorNone(bg)) || (kind == 5 && id == 1000 && colorNone(fg));
}

bool Writer::transparentFill(int kind, int id, int fg, int bg) const {
  return kind == 5 && id >= 1 && id <= 999 && (colorNone(fg) || colorNone(bg));
}

bool Writer::solidFill(int kind, int id, int fg, int bg) const {
  // Kind 0 with id 0 passes noFill too when the background has a colour, so the order in which a
  // caller asks matters.
  return (((kind == 0 && id == 5) || (kind == 5 && id == 1000)) && !colorNone(fg)) ||
         ((kind == 0 || kind == 5) && id == 0 && !colorNone(bg));
}

bool Writer::patternFill(int kind, int id, int fg, int bg) const {
  if (kind == 0) return id >= 6 && id <= 29;
  // Tiles up to 12 by 12 count as patterns and imageFill takes the rest: 12 by 12 is a pattern, 13
  // by 8 an image. The index is checked before fills is read.
  if (kind == 1) return id >= 0 && id < ge->fillCount && ge->fills[id].width <= 12 && ge->fills[id].height <= 12;
  if (kind == 2 || kind == 3 || kind == 4 || kind == 6) return true;
  return kind == 5 && id >= 1 && id <= 999 && !colorNone(fg) && !colorNone(bg);
}

bool Writer::imageFill(int kind, int id, int, int) const {
  return kind == 1 && id >= 0 && id < ge->fillCount && (ge->fills[id].width > 12 || ge->fills[id].height > 12);
}

void Writer::fillColor(int kind, int id, int* fg, int* bg) const {
  if (kind == 5 && id == 0) {
    *fg = *bg;
    return;
  }
  // The foreground is settled first, while *bg still has its incoming value. With both none it
  // becomes 1, and the background becomes 2 unless the page has bit 0x04 and a colour that is not
  // none in word 3.
  if (colorNone(*fg)) *fg = colorNone(*bg) ? 1 : *bg;
  if (colorNone(*bg)) {
    int back = 2;
    if (currentSlide >= 0 && currentSlide < ge->pageCount && (ge->pages[currentSlide].pageFlags & 0x04))
      back = ge->pages[currentSlide].backgroundWords[3];
    *bg = colorNone(back) ? 2 : back;
  }
}

void Writer::backgroundAttr(int page, int32_t out[4]) const {
  const int32_t start[4] = {0, 0, 2, 1};  // id, kind, foreground, background
  std::memcpy(out, start, sizeof start);
  auto usable = [&](const int32_t* f) {
    const int id = f[0], kind = f[1];
    if (kind == 0 && id == 0) return false;
    if (kind == 5 && id == 0 && colorNone(f[3])) return false;
    if (kind == 5 && id == 1000 && colorNone(f[2])) return false;
    return true;
  };
  if (ge->tmpl && !(ge->tmpl->masters[0].pageFlags & 0x02) && usable(ge->tmpl->masters[0].backgroundWords))
    std::memcpy(out, ge->tmpl->masters[0].backgroundWords, sizeof start);
  // The template's background stands unless the page overrides it: bit 0x02 resets to the start
  // values, and bit 0x04 takes the page's own words, or the start values if those are unusable.
  // With 0x02 set, 0x04 is not looked at. A page out of range keeps the template's.
  if (page >= 0 && page < ge->pageCount) {
    const Page& p = ge->pages[page];
    if (p.pageFlags & 0x02) std::memcpy(out, start, sizeof start);
    else if (p.pageFlags & 0x04) std::memcpy(out, usable(p.backgroundWords) ? p.backgroundWords : start, sizeof start);
  }
}

// --- Default text attributes and their property values -------------------------------

namespace {

void allSet(ThingAttr& a) {
  std::memset(&a, 0, sizeof a);
  for (int i = 0; i < 6; i++) a.set[i] = 0xFF;
  a.set[6] = 0x07;
}

// setDefaultAttrs fills this by position in brace lists, so a field moved or inserted here shifts
// the numbers of those lists.
struct DefaultStyle {
  int fillFg, fillBg, lineFg, lineBg, font, size, bold, indent, left, third, bulletKind, bulletColor, bulletFont,
      bulletChar, before, lineSpacing, just;
};

void setDefault(ThingAttr& a, const DefaultStyle& d) {
  allSet(a);
  int32_t* w = a.w;
  w[TA_FILL_PAT] = 1000, w[TA_FILL_TYPE] = 5, w[TA_FILL_FG] = d.fillFg, w[TA_FILL_BG] = d.fillBg;
  w[TA_LINE_PAT] = 1000, w[TA_LINE_TYPE] = 5, w[TA_LINE_FG] = d.lineFg, w[TA_LINE_BG] = d.lineBg;
  w[TA_LINE_JOIN] = 7;
  w[TA_THICKNESS] = 1;
  w[TA_SHADOW_COLOR] = 11, w[TA_SHADOW_X] = 15, w[TA_SHADOW_Y] = 15;
  w[TA_FONT] = d.font, w[TA_SIZE] = d.size, w[TA_BOLD] = d.bold, w[TA_SCALE] = 10000;
  w[TA_PARA0] = d.indent, w[TA_PARA0 + 1] = d.left, w[TA_PARA0 + 2] = d.third;
  w[TA_PARA0 + 3] = d.bulletKind, w[TA_PARA0 + 4] = 1000, w[TA_PARA0 + 5] = d.bulletColor;
  w[TA_PARA0 + 6] = d.bulletFont, w[TA_PARA0 + 7] = d.bulletChar;
  w[TA_VSPACE0] = d.before, w[TA_VSPACE2] = d.lineSpacing;
  w[TA_HOR_JUST] = d.just;
  w[TA_L_SPACE] = d.lineSpacing, w[TA_FLD_XSCALE] = 10000, w[TA_FLD_YSCALE] = 10000;
}

constexpr int kBulletKind = TA_PARA0 + 3, kBulletSize = TA_PARA0 + 4, kBulletColor = TA_PARA0 + 5,
              kBulletFont = TA_PARA0 + 6, kBulletChar = TA_PARA0 + 7, kIndent = TA_PARA0, kLeft = TA_PARA0 + 1;

bool on(const ThingAttr& a, int word) { return taIsSet(a, word); }

int16_t spacing(GE* ge, const ThingAttr& a, int word) {
  if (!on(a, word) || a.w[word] <= 0) return 0;
  // The minus sign marks an absolute distance in master units, eight to the point, after cutting
  // to whole points: 10 points gives -80. Unset, zero and negative words give 0.
  return int16_t(-8 * int(grDotsToPoints(ge, a.w[word])));
}

}  // namespace

void Writer::setDefaultAttrs() {
  int roleFill = 1, roleLine = 1;
  if (templateScheme()) {
    getCSchemeColor(ge, &ge->tmpl->masters[0].scheme, 1, &roleFill);
    getCSchemeColor(ge, &ge->tmpl->masters[0].scheme, 2, &roleLine);
  }
  if (ge->tmpl) {
    titleStyle[0] = ge->tmpl->titleAttr[0];
    for (int i = 0; i < 5; i++) bodyStyle[i] = ge->tmpl->slideAttr[1 + i];
  } else {
    setDefault(titleStyle[0], {7, 7, 21, 21, 2, 440000, 1, 0, 0, 0, 0, 1, 3, 0x6F, 0, 611, 1});
    for (int i = 0; i < 5; i++)
      setDefault(bodyStyle[i], {20, 20, 21, 21, 2, 320000, 0, 250, 0, 250, 1, 0, 4, 0x2022, 56, 444, 0});
  }
  // Notes: the Template's notes levels; without one every level is body level 0
  // at 2 points.
  for (int i = 0; i < 5; i++) {
    if (ge->tmpl) {
      notesStyle[i] = ge->tmpl->notesAttr[1 + i];
    } else {
      notesStyle[i] = bodyStyle[0];
      notesStyle[i].w[TA_SIZE] = 20000;
    }
  }
  for (ThingAttr& o : otherStyle)
    setDefault(o, {roleFill, 2, roleLine, 21, 0, 240000, 0, 0, 0, 0, 0, 1, 3, 0x6F, 0, 611, 0});
  for (int i = 0; i < 6; i++) {
    taSet(titleStyle[i], TA_FILL_PAT, 1000);
    taSet(titleStyle[i], TA_FILL_TYPE, 5);
  }
}

uint16_t Writer::paraValue(const ThingAttr& a, uint32_t mask) {
  switch (mask) {
    case 0x1: {
      // The bits are 1 for a bullet, 2 for its font, 4 for its colour and 8 for its size. The
      // default body has kind 1, font 4 and size 1000, giving 1 + 2 + 8 = 11.
      int v = 0;
      if (on(a, kBulletKind) && a.w[kBulletKind] > 0) v += 1;
      if (on(a, kBulletFont) && a.w[kBulletFont] > 0) v += 2;
      if (on(a, kBulletKind) && a.w[kBulletKind] == 2) v += 4;
      if (on(a, kBulletSize) && a.w[kBulletSize] > 0) v += 8;
      return uint16_t(v);
    }
    case 0x10: return uint16_t(on(a, kBulletFont) && a.w[kBulletFont] > 0 ? a.w[kBulletFont] : 0);
    case 0x40: return uint16_t(on(a, kBulletSize) ? a.w[kBulletSize] / 10 : 0);
    case 0x80: return uint16_t(on(a, kBulletChar) ? a.w[kBulletChar] : 0);
    case 0x800: return uint16_t(on(a, TA_HOR_JUST) && a.w[TA_HOR_JUST] >= 0 && a.w[TA_HOR_JUST] <= 3 ? a.w[TA_HOR_JUST] : 0);
    case 0x1000: return uint16_t(spacing(ge, a, TA_VSPACE2));
    case 0x2000: return uint16_t(spacing(ge, a, TA_VSPACE0));
    case 0x4000: return uint16_t(spacing(ge, a, TA_VSPACE1));
    // Indents in master units, held to what the record's 16 bits hold.
    case 0x100: return uint16_t(on(a, kLeft) ? roundHalfIn(std::min(std::abs(double(a.w[kLeft])) / 1000.0 * 576, 65535.0)) : 0);
    case 0x400: {
      // The field is the sum of both words, so both must be set. Indent 250 with left 0 gives 250
      // / 1000 * 576 = 144; a negative sum gives 0.
      if (!on(a, kIndent) || !on(a, kLeft)) return 0;
      const double v = (double(a.w[kIndent]) + a.w[kLeft]) / 1000.0 * 576;
      return uint16_t(v <= 0 ? 0 : roundHalfIn(std::min(v, 65535.0)));
    }
    case 0x8000: return 576;
    case 0x40000: return 2;
    default: return 0;
  }
}

uint16_t Writer::charValue(const ThingAttr& a, uint32_t mask) {
  switch (mask) {
    case 0xFFFF: {
      int v = 0;
      if (on(a, TA_BOLD) && a.w[TA_BOLD]) v |= 1;
      if (on(a, TA_ITALICS) && a.w[TA_ITALICS]) v |= 2;
      if (on(a, TA_UNDERLINE) && a.w[TA_UNDERLINE]) v |= 4;
      if (on(a, TA_THRU) && a.w[TA_THRU]) v |= 0x100;
      if (on(a, TA_SHADOW_TYPE)) {
        const int s = a.w[TA_SHADOW_TYPE];
        if (s == 1 || s == 2) v |= 0x10;
        if (s == 3 || s == 4) v |= 0x200;
      }
      return uint16_t(v);
    }
    case 0x10000: return uint16_t(on(a, TA_FONT) && a.w[TA_FONT] > 0 ? a.w[TA_FONT] : 0);
    case 0x20000: return uint16_t(on(a, TA_SIZE) ? a.w[TA_SIZE] / 10000 : 0);
    case 0x200000:
    case 0x400000:
    case 0x800000: return 0xFFFF;
    case 0x80000: {
      // The offset relative to the size with its sign turned round, in integer steps: 80 at 20
      // points gives 80 / 20 * 75 / 10 = 30, so -30, held to 100 either way. The test on size
      // avoids a division by zero.
      const int size = a.w[TA_SIZE] / 10000;
      if (!a.w[TA_SUBSUP] || size <= 0) return 0;
      int v = -(a.w[TA_SUBSUP] / size * 75 / 10);
      v = std::max(-100, std::min(100, v));
      return uint16_t(int16_t(v));
    }
    default: return 0;
  }
}

void Writer::masks(const ThingAttr& base, const ThingAttr& a, uint32_t* pf, uint32_t* cf, bool useDefault) {
  // A word set only in the record is written and one set only in the base is not, which leaves the
  // base in force. When both are set the encoded values decide, so sizes 320000 and 325000, both
  // 32, do not differ.
  auto differs = [&](int word, uint32_t mask, bool para) {
    const bool bs = on(base, word), as = on(a, word);
    if (as && !bs) return true;
    if (bs && !as) return false;
    return (para ? paraValue(base, mask) != paraValue(a, mask) : charValue(base, mask) != charValue(a, mask));
  };
  *pf = 0;
  const std::pair<int, uint32_t> paras[] = {{kBulletKind, 0x1}, {kBulletFont, 0x10}, {kBulletSize, 0x40},
                                            {kBulletChar, 0x80}, {TA_HOR_JUST, 0x800}, {kLeft, 0x100},
                                            {kIndent, 0x400}, {TA_VSPACE2, 0x1000}, {TA_VSPACE0, 0x2000},
                                            {TA_VSPACE1, 0x4000}};
  for (auto [word, mask] : paras)
    if (differs(word, mask, true)) *pf |= mask;
  // The bullet colour.
  const bool baseColor = on(base, kBulletColor) || (on(base, kBulletKind) && base.w[kBulletKind] == 2);
  const bool recColor = on(a, kBulletColor) || (on(a, kBulletKind) && a.w[kBulletKind] == 2);
  if (recColor && !baseColor) *pf |= 0x20;
  else if (recColor && baseColor) {
    // Compared as written bytes, so two colour numbers that resolve to the same scheme position or
    // RGB value add nothing. useDefault must be the one later given to writePara and writeChar.
    uint8_t x[4], y[4];
    textColor(base.w[kBulletColor], x, useDefault);
    textColor(a.w[kBulletColor], y, useDefault);
    if (std::memcmp(x, y, 4) != 0) *pf |= 0x20;
  }
  *cf = 0;
  if (charValue(base, 0xFFFF) != charValue(a, 0xFFFF)) *cf |= 0xFFFF;
  if (differs(TA_FONT, 0x10000, false)) *cf |= 0x10000;
  if (differs(TA_SIZE, 0x20000, false)) *cf |= 0x20000;
  if (differs(TA_SUBSUP, 0x80000, false)) *cf |= 0x80000;
  const bool bf = on(base, TA_FILL_FG), af = on(a, TA_FILL_FG);
  if (af && !bf) *cf |= 0x40000;
  else if (af && bf) {
    if (base.w[TA_FILL_PAT] != a.w[TA_FILL_PAT] || base.w[TA_FILL_TYPE] != a.w[TA_FILL_TYPE]) {
      *cf |= 0x40000;
    } else {
      uint8_t x[4], y[4];
      textColor(base.w[TA_FILL_FG], x, useDefault);
      textColor(a.w[TA_FILL_FG], y, useDefault);
      if (std::memcmp(x, y, 4) != 0) *cf |= 0x40000;
    }
  }
}

void Writer::writePara(Bytes& b, const ThingAttr& a, uint32_t mask, bool useDefault) {
  put32(b, mask);
  // The order of these loops is the order of the fields in the record, not that of the mask bits:
  // character 0x80 comes before font 0x10, and left margin 0x100 after spacing 0x4000. Sorting
  // them would make a reader take one field for another.
  for (uint32_t m : {0x1u, 0x80u, 0x10u, 0x40u}) {
    if (mask & m) put16(b, paraValue(a, m));
  }
  // The four bytes are written whenever the bit is set, as zeros when the bullet has no colour of
  // its own, so that the fields after them stay in place.
  if (mask & 0x20) {
    uint8_t c[4] = {0, 0, 0, 0};
    if (on(a, kBulletKind) && on(a, kBulletColor) && a.w[kBulletKind] == 2) textColor(a.w[kBulletColor], c, useDefault);
    for (uint8_t v : c) put8(b, v);
  }
  for (uint32_t m : {0x800u, 0x1000u, 0x2000u, 0x4000u, 0x100u, 0x400u, 0x8000u})
    if (mask & m) put16(b, paraValue(a, m));
  if (mask & 0x100000) put16(b, 0);  // no tab stops
  if (mask & 0x10000) put16(b, 0);
  if (mask & 0xE0000) put16(b, (mask & 0x40000) ? 2 : 0);
  if (mask & 0x200000) put16(b, 0);
}

void Writer::writeChar(Bytes& b, const ThingAttr& a, uint32_t mask, bool useDefault, bool slide) {
  put32(b, mask);
  if ((mask & 0xFFFF) == 0xFFFF) put16(b, charValue(a, 0xFFFF));
  for (uint32_t m : {0x10000u, 0x200000u, 0x400000u, 0x800000u, 0x20000u})
    if (mask & m) put16(b, charValue(a, m));
  if ((mask & 0x40000) && on(a, TA_FILL_FG)) {
    int fg = a.w[TA_FILL_FG], bg = a.w[TA_FILL_BG];
    // Text outside slides gets its none colours replaced first. A foreground that is still none
    // falls to the test below, which takes the background's foreground for a pattern fill and the
    // fill's own background colour otherwise.
    if (!slide) fillColor(a.w[TA_FILL_TYPE], a.w[TA_FILL_PAT], &fg, &bg);
    if (colorNone(fg)) {
      if (patternFill(a.w[TA_FILL_TYPE], a.w[TA_FILL_PAT], fg, bg)) {
        int32_t back[4];
        backgroundAttr(currentSlide, back);
        fg = back[2];
      } else {
        fg = a.w[TA_FILL_BG];
      }
    }
    uint8_t c[4];
    textColor(fg, c, useDefault);
    for (uint8_t v : c) put8(b, v);
  }
  if (mask & 0x80000) put16(b, charValue(a, 0x80000));
}

// The level is found from the left margin alone: the first of the template's five body levels with
// the same value. With margins 0, 500 and 1000 a run at 1000 is level 2. No template, no margin or
// no match gives 0, so the result can index a five-entry style array.
int Writer::demotion(const thing* run) const {
  if (!ge->tmpl || !on(run->attr, kLeft) || run->attr.w[kLeft] == 0) return 0;
  for (int k = 0; k < 5; k++)
    if (ge->tmpl->slideAttr[1 + k].w[kLeft] == run->attr.w[kLeft]) return k;
  return 0;
}

// --- Texts ---------------------------------------------------------------------------

namespace {

TextboxData* boxOf(thing* t) {
  return t && (t->kind == TEXTBOX || t->kind == STXTBOX || t->kind == TEXT) && t->kind != TEXT
             ? static_cast<TextboxData*>(t->data)
             : nullptr;
}

const TextData* runText(const thing* run) {
  return run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
}

// The indent tabs of a run: at its start or right after a newline in it.
int runLength(const thing* run, bool dropAllTabs) {
  const TextData* d = runText(run);
  if (!d || !d->chars) return 0;
  int n = 0;
  bool lineStart = true;  // tabs that follow one another at a line's start all go
  for (int i = 0; i < d->length; i++) {
    const uint8_t c = uint8_t(d->chars[i]);
    if (c == '\t' && (dropAllTabs || lineStart)) continue;
    n++;
    lineStart = c == '\n';
  }
  return n;
}

bool startsWithNewline(const thing* run) {
  const TextData* d = runText(run);
  return d && d->length > 0 && uint8_t(d->chars[0]) == '\n';
}

std::vector<thing*> runsOf(thing* text) {
  std::vector<thing*> runs;
  if (TextboxData* box = boxOf(text))
    for (int i = 0; i < box->childCount; i++) runs.push_back(box->children[i]);
  return runs;
}

}  // namespace

std::string textBytes(thing* text, bool notes, bool keepNewlines) {
  std::string s;
  // The document keeps no keep-tabs setting for a text: a tab that starts a line
  // is always an indent marker.
  for (thing* run : runsOf(text)) {
    const TextData* d = runText(run);
    if (!d || !d->chars) continue;
    for (int i = 0; i < d->length; i++) {
      const char c = char(uint8_t(d->chars[i]));
      const bool lineStart = s.empty() || s.back() == '\n';
      // Notes lose every tab, other texts only those at a line's start. lineStart looks at the
      // text gathered so far, across runs.
      if (c == '\t' && (notes || lineStart)) continue;
      s += c;
    }
  }
  // At most two leading newlines go, so three before "Abc" leave one. For texts that are not body,
  // styleRuns subtracts these newlines from its run lengths, so the two must be changed together.
  if (!keepNewlines && !s.empty() && s[0] == '\n') {
    s.erase(0, 1);
    if (!s.empty() && s[0] == '\n') s.erase(0, 1);
  }
  return s;
}

Bytes styleRuns(Writer& w, thing* text, const std::string& bytes, bool title, bool body, bool useDefault, bool slide,
                bool notes) {
  const std::vector<thing*> runs = runsOf(text);
  std::vector<int> lengths;
  for (size_t i = 0; i < runs.size(); i++) {
    int n = runLength(runs[i], false);
    // In a body text the newline that opens a run is counted to the run before it. "One" followed
    // by a run of newline and "Two" gives 3 + 1 = 4 and 4 - 1 + 1 = 4, eight in all for seven
    // bytes and the end.
    if (body) {
      if (startsWithNewline(runs[i])) n--;
      if (i + 1 < runs.size() && startsWithNewline(runs[i + 1])) n++;
    } else if (i == 0) {
      if (startsWithNewline(runs[0])) {
        n--;
        const TextData* d = runText(runs[0]);
        if (d && d->length >= 2 && uint8_t(d->chars[1]) == '\n') n--;
      }
    } else if (i == 1) {
      const TextData* d = runText(runs[0]);
      if (startsWithNewline(runs[0]) && d && d->length == 1 && startsWithNewline(runs[1])) n--;
    }
    // The last run also covers the text's end, one position past the last byte.
    if (i + 1 == runs.size()) n++;
    lengths.push_back(n);
  }
  const ThingAttr* bases = notes ? w.notesStyle : title ? w.titleStyle : slide ? w.bodyStyle : w.otherStyle;
  Bytes b;
  // Paragraph runs cover whole paragraphs, each to its break (or the text's end),
  // with the words of the run that holds the paragraph's first character and the
  // line spacing of its largest run. Cut at the character runs, a paragraph held
  // several spacings and LibreOffice set a 32-point line by a small run's, over the
  // line above.
  std::vector<size_t> owner;  // the run of each character, the text's end included
  for (size_t i = 0; i < runs.size(); i++)
    for (int k = 0; runs[i] && k < lengths[i]; k++) owner.push_back(i);
  // Cut, or padded with the last run, to one entry per byte plus the end, so that owner[start] and
  // owner[k] below are valid for every position in bytes.
  if (!owner.empty()) owner.resize(bytes.size() + 1, owner.back());
  for (size_t start = 0; start < owner.size();) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') end++;
    thing* first = runs[owner[start]];
    // A copy, because the line spacing raised below must not change the run in the document.
    ThingAttr a = first->attr;
    for (size_t k = start; k < end; k++) {
      const ThingAttr& r = runs[owner[k]]->attr;
      if (on(r, TA_VSPACE2) && (!on(a, TA_VSPACE2) || r.w[TA_VSPACE2] > a.w[TA_VSPACE2])) taSet(a, TA_VSPACE2, r.w[TA_VSPACE2]);
    }
    const int level = w.demotion(first);
    uint32_t pf, cf;
    w.masks(bases[level], a, &pf, &cf, useDefault);
    // The count takes in the break or the text's end. For "One", a break and "Two" the paragraphs
    // count 4 and 4, and an empty paragraph still counts 1.
    put32(b, uint32_t(end - start + 1));
    put16(b, uint32_t(level));
    w.writePara(b, a, pf, useDefault);
    start = end + 1;
  }
  // Character runs follow all the paragraph runs. Each is measured against the level of its own
  // run, not that of the paragraph; runs whose count fell to zero write nothing.
  for (size_t i = 0; i < runs.size(); i++) {
    if (lengths[i] <= 0 || !runs[i]) continue;
    uint32_t pf, cf;
    w.masks(bases[w.demotion(runs[i])], runs[i]->attr, &pf, &cf, useDefault);
    put32(b, uint32_t(lengths[i]));
    w.writeChar(b, runs[i]->attr, cf, useDefault, slide);
  }
  return b;
}

namespace {

void crForLf(std::string& s) {
  for (char& c : s)
    if (c == '\n') c = '\r';
}

}  // namespace

// The text atoms of a text in a slide list or a client text box: no bytes and no
// runs for an empty text.
int textAtoms(Writer& w, Rec* parent, thing* text, bool title, bool body, bool useDefault, bool slide,
              bool keepNewlines, bool notes) {
  std::string s = textBytes(text, notes, keepNewlines);
  if (s.empty()) return 0;
  // textBytes looks for newlines, so the change to carriage returns has to wait until it is done;
  // styleRuns accepts either as a paragraph's end.
  crForLf(s);
  atom(parent, 4008, 0, 0, Bytes(s.begin(), s.end()));
  atom(parent, 4001, 0, 0, styleRuns(w, text, s, title, body, useDefault, slide, notes));
  return int(s.size());
}

}  // namespace ppt
