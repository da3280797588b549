// Attribute conversion: Word character, paragraph, border and shading properties
// into the Dedir document's attribute records.
#include "w6attr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "w6chp.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6write.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

constexpr uint8_t kDopRMView = 0x08;  // DOP flag byte 7

// The mask bit goes up even when the flag is switched off, so that an explicit "not bold" is
// recorded as a setting and differs from a property nobody stated.
void setTextFlag(WpTextGroup* t, uint32_t mask, uint16_t bit, bool on) {
  t->textMask = static_cast<uint16_t>(t->textMask | mask);
  t->v.textFlags = static_cast<uint16_t>(on ? t->v.textFlags | bit : t->v.textFlags & ~bit);
}

// Replaces a multi-bit field. The value is shifted first and then cut to the field, so an
// oversized value cannot spill into neighbouring bits.
void setTextField(WpTextGroup* t, uint32_t mask, uint16_t field, int shift, unsigned value) {
  t->textMask = static_cast<uint16_t>(t->textMask | mask);
  t->v.textFlags = static_cast<uint16_t>((t->v.textFlags & ~field) | ((value << shift) & field));
}

}  // namespace

// Twips (1440 to the inch) to thousandths of an inch, with halves rounded away from zero: 100
// twips are 69.4 and give 69, 720 give 500. The negative case mirrors the positive one, so
// W6Mils(-x) equals -W6Mils(x). The product is formed in 64 bits because twips * 1000 can exceed
// 32.
int32_t W6Mils(int32_t twips) {
  const int64_t scaled = int64_t{twips} * 1000;
  return static_cast<int32_t>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

// An index outside the table falls back to entry 0, so the colour table has to hold at least one
// entry.
const char* WpGetColor(FilterGlobal* g, int ico) {
  if (ico < 0 || ico >= static_cast<int>(g->colours.size())) ico = 0;
  return WpColorName(g->doc, g->colours[static_cast<size_t>(ico)].name.c_str());
}

// Red sits in the low byte, then green, then blue. Only an exact match counts and the first of
// several equal entries wins. A result of 0 means either entry 0 or no match.
int W8GetColorIndex(FilterGlobal* g, uint32_t rgb) {
  const int r = rgb & 0xFF, gr = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  for (size_t i = 0; i < g->colours.size(); ++i)
    if (g->colours[i].red == r && g->colours[i].green == gr && g->colours[i].blue == b) return static_cast<int>(i);
  return 0;
}

// Lays the overlay's stated properties over the base. The result is built in a local copy and
// written last, so out may be the same object as base or overlay.
void MergeChp(const CHP* base, const CHP* overlay, CHP* out) {
  if (!base) {
    *out = *overlay;
    return;
  }
  CHP o = *base;
  const CHP& v = *overlay;
  // Copies a property only if the overlay's mask says it was stated, and then copies its off state
  // too: a bold base under an overlay with the bold mask set and the bold flag clear ends up not
  // bold.
  auto take = [&](uint8_t setMask, uint8_t& setOut, uint8_t setIn, uint8_t& flags, uint8_t from, uint8_t bit) {
    if (setIn & setMask) {
      flags = static_cast<uint8_t>((flags & ~bit) | (from & bit));
      setOut = static_cast<uint8_t>(setOut | setMask);
    }
  };
  take(CHPM_BOLD, o.mask1, v.mask1, o.flags1, v.flags1, CHP_BOLD);
  take(CHPM_ITALIC, o.mask1, v.mask1, o.flags1, v.flags1, CHP_ITALIC);
  take(CHPM_SMALLCAPS, o.mask1, v.mask1, o.flags1, v.flags1, CHP_SMALLCAPS);
  take(CHPM_CAPS, o.mask1, v.mask1, o.flags1, v.flags1, CHP_CAPS);
  take(CHPM_VANISH, o.mask1, v.mask1, o.flags1, v.flags1, CHP_VANISH);
  take(CHPM_STRIKE, o.mask1, v.mask1, o.flags2, v.flags2, CHP_STRIKE);
  take(CHPM_EMBOSS, o.mask1, v.mask1, o.flags3, v.flags3, CHP_EMBOSS);
  take(CHPM_IMPRINT, o.mask1, v.mask1, o.flags3, v.flags3, CHP_IMPRINT);
  take(CHPM_DSTRIKE, o.mask2, v.mask2, o.flags3, v.flags3, CHP_DSTRIKE);
  // These flags are not guarded by a mask bit here, so they are only added: an overlay can switch
  // them on, but a clear bit leaves the base's in place.
  o.flags1 = static_cast<uint8_t>(o.flags1 | (v.flags1 & (CHP_RMARKDEL | 0x08 | CHP_FLDVANISH)));
  o.flags2 = static_cast<uint8_t>(o.flags2 | (v.flags2 & (CHP_RMARK | CHP_SPEC | CHP_OBJ | 0x10 | 0x20 | 0x40 | CHP_OLE2)));
  if (v.ftc) o.ftc = v.ftc;
  // Zero stands for "no size given". The mask bit is taken along only if the overlay has it, so a
  // size can be copied without being marked as stated.
  if (v.hps) {
    o.hps = v.hps;
    o.mask2 |= v.mask2 & CHPM_HPS;
  }
  if (v.dxaSpace) o.dxaSpace = v.dxaSpace;
  // The colour word packs several fields. A field that is zero in the overlay leaves the base's
  // alone, otherwise it replaces it whole: base 0x0600 (ico 6) under overlay 0x0200 (ico 2) gives
  // 0x0200.
  auto field = [&](uint32_t bits, uint8_t set) {
    if (v.colour & bits) {
      o.colour = (o.colour & ~bits) | (v.colour & bits);
      o.mask2 |= v.mask2 & set;
    }
  };
  field(0x7u, CHPM_ISS);
  o.colour |= v.colour & 0x40u;
  field(0x1Fu << 8, CHPM_ICO);
  field(0xFu << 13, CHPM_KUL);
  if (v.hpsPos) {
    o.hpsPos = v.hpsPos;
    o.mask2 |= v.mask2 & CHPM_HPSPOS;
  }
  // For the remaining members zero means "not given", so an overlay cannot reset one of them to
  // zero.
  auto later = [](auto& to, auto from) {
    if (from) to = from;
  };
  later(o.lid, v.lid);
  later(o.fcPic, v.fcPic);
  later(o.ibstRMark, v.ibstRMark);
  later(o.istd, v.istd);
  later(o.ftcSym, v.ftcSym);
  later(o.chSym, v.chSym);
  later(o.chsByte, v.chsByte);
  later(o.condHyphen, v.condHyphen);
  later(o.chs, v.chs);
  later(o.w480B, v.w480B);
  // Here 0xFFFF marks an unset font, since 0 is a usable font index. Each of the three slots is
  // merged on its own.
  for (int i = 0; i < 3; ++i)
    if (v.rgftc[i] != 0xFFFF) o.rgftc[i] = v.rgftc[i];
  *out = o;
}

// Returns a malloc'ed copy that the caller has to release with free(), also when the font is not
// found and the name falls back to Times.
char* GetFontface(FilterGlobal* g, int ftc) {
  const FontEntry* f = GetFont(g, ftc);
  const char* name = f ? f->name.c_str() : XLT("Times");
  return strdup(name);
}

// Half points to whole points. An odd size loses its half: 21 gives 10.
int W6GetFontsize(int hps) { return hps / 2; }

// Writes the character properties into t, either from a finished CHP or from one built here out of
// chpx. Properties that are not stated leave both mask and value in t as they were. Several
// sources can write the same target, so the order of the steps decides which one wins.
void OutTextAttr(FilterGlobal* g, const CHP* given, const W6Chpx* chpx, WpTextGroup* t) {
  CHP built;
  if (!given) W6ConstructChp(g, &built, chpx, nullptr, nullptr);
  const CHP& c = given ? *given : built;
  // The revision flags show up as strikeout or underline only while this document setting is on.
  const bool rmView = g->dop.flags06b & kDopRMView;
  if (c.mask1 & CHPM_BOLD) setTextFlag(t, WP_TM_BOLD, WP_TF_BOLD, c.flags1 & CHP_BOLD);
  if (c.mask1 & CHPM_ITALIC) setTextFlag(t, WP_TM_ITALIC, WP_TF_ITALIC, c.flags1 & CHP_ITALIC);
  if ((c.flags1 & CHP_RMARKDEL) && rmView) setTextFlag(t, WP_TM_STRIKE, WP_TF_STRIKE, true);
  // Comes after the CHP_RMARKDEL strike so that the run's own setting wins, even when it says
  // "off". CHP_DSTRIKE follows and can only switch the strike on, because the target has one
  // strike flag for both kinds.
  if (c.mask1 & CHPM_STRIKE) setTextFlag(t, WP_TM_STRIKE, WP_TF_STRIKE, c.flags2 & CHP_STRIKE);
  if (c.flags3 & CHP_DSTRIKE) setTextFlag(t, WP_TM_STRIKE, WP_TF_STRIKE, true);
  if (c.mask1 & CHPM_VANISH) setTextFlag(t, WP_TM_HIDDEN, WP_TF_HIDDEN, c.flags1 & CHP_VANISH);
  if (c.mask1 & CHPM_SMALLCAPS)
    setTextField(t, WP_TM_CAPS, WP_TF_CAPS, 4, (c.flags1 & CHP_SMALLCAPS) ? 2 : 0);
  else if (c.mask1 & CHPM_CAPS)
    setTextField(t, WP_TM_CAPS, WP_TF_CAPS, 4, (c.flags1 & CHP_CAPS) ? 1 : 0);
  // Only a provisional underline: the run's own underline kind below overwrites it when stated.
  if ((c.flags2 & CHP_RMARK) && rmView) setTextField(t, WP_TM_UNDERLINE, WP_TF_UNDERLINE, 6, 1);
  if (c.mask2 & CHPM_KUL) {
    // Kinds 2 and 3 trade places between the two formats. Any kind from 4 up becomes the plain
    // value 1 instead of being lost.
    static constexpr unsigned kinds[] = {0, 1, 3, 2};
    const unsigned kul = chpKul(c);
    setTextField(t, WP_TM_UNDERLINE, WP_TF_UNDERLINE, 6, kul < 4 ? kinds[kul] : 1);
  }
  const bool hasPos = c.mask2 & CHPM_HPSPOS;
  if (c.mask2 & CHPM_ISS) {
    const unsigned iss = chpIss(c);
    if (iss <= 2) {
      t->textMask |= WP_TM_POSITION;
      // Without an explicit offset, iss 1 and 2 get a fixed shift of 3 and -3. hpsPos is in half
      // points, hence the division by 2.
      t->v.position = static_cast<int16_t>(iss == 0 ? 0 : hasPos ? c.hpsPos / 2 : iss == 1 ? 3 : -3);
    }
  }
  // An explicit offset has the last word, also over the zero that iss 0 has just stored, and it
  // counts when iss is not stated at all.
  if (hasPos) {
    t->textMask |= WP_TM_POSITION;
    t->v.position = static_cast<int16_t>(c.hpsPos / 2);
  }
  if (c.mask2 & CHPM_ICO) {
    unsigned ico = chpIco(c);
    // Colour 8 is replaced by 16 for embossed or imprinted text, but only if the effect is both
    // switched on and marked as stated.
    if (ico == 8 && (((c.flags3 & CHP_EMBOSS) && (c.mask1 & CHPM_EMBOSS)) ||
                     ((c.flags3 & CHP_IMPRINT) && (c.mask1 & CHPM_IMPRINT))))
      ico = 16;
    t->textMask |= WP_TM_COLOR;
    t->v.color = WpGetColor(g, static_cast<int>(ico));
  }
  if (c.mask2 & CHPM_HPS) {
    t->textMask |= WP_TM_SIZE;
    t->v.size = static_cast<int16_t>(W6GetFontsize(c.hps));
  }
  // -1 means no font was found, and the face in t then stays untouched. Zero cannot serve for
  // this, since rgftc may hold font 0.
  int font = -1;
  switch (GetWordVersion(g)) {
    case 0:
    case 1:
      // Versions 0 and 1 normally use the single ftc, where 0 counts as not given. Far East
      // documents look through the three slots instead, slot 1 first.
      if (g->isFarEast) {
        for (int i : {1, 0, 2})
          if (c.rgftc[i] != 0xFFFF) {
            font = c.rgftc[i];
            break;
          }
      } else if (c.ftc) {
        font = c.ftc;
      }
      break;
    case 2:
      // Version 2 has its fonts in the three slots; the first one that is set wins, starting with
      // slot 0.
      for (int i : {0, 1, 2})
        if (c.rgftc[i] != 0xFFFF) {
          font = c.rgftc[i];
          break;
        }
      break;
    default: break;
  }
  if (font >= 0) {
    char* face = GetFontface(g, font);
    t->textMask |= WP_TM_FACE;
    // What gets stored is the string WpFontName returns, not face, which GetFontface handed over
    // and which is freed on the next line.
    t->v.face = WpFontName(g->doc, face);
    std::free(face);
  }
}

// ---------------------------------------------------------------------------
// Borders and shading.

void get_gray_name(int ipat, int* perMille, const char** name) {
  // The tables are indexed by pattern number, low from 2 and high from 35, so the order of entries
  // matters and must not be sorted: the last two, 975 and 970, belong to patterns 61 and 62.
  // Pattern 4 gives low[2], 200 per mille; pattern 38 gives high[3], 150.
  static const struct {
    int pm;
    const char* name;
  } low[] = {{50, "Black Shd 5"},  {100, "Black Shd 10"}, {200, "Black Shd 20"}, {250, "Black Shd 25"},
             {300, "Black Shd 30"}, {400, "Black Shd 40"}, {500, "Black Shd 50"}, {600, "Black Shd 60"},
             {700, "Black Shd 70"}, {750, "Black Shd 75"}, {800, "Black Shd 80"}, {900, "Black Shd 90"}},
    high[] = {{25, "Black Shd 2.5"},   {75, "Black Shd 7.5"},   {125, "Black Shd 12.5"}, {150, "Black Shd 15"},
              {175, "Black Shd 17.5"}, {225, "Black Shd 22.5"}, {275, "Black Shd 27.5"}, {325, "Black Shd 32.5"},
              {350, "Black Shd 35"},   {375, "Black Shd 37.5"}, {425, "Black Shd 42.5"}, {450, "Black Shd 45"},
              {475, "Black Shd 47.5"}, {525, "Black Shd 52.5"}, {550, "Black Shd 55"},   {575, "Black Shd 57.5"},
              {625, "Black Shd 62.5"}, {650, "Black Shd 65"},   {675, "Black Shd 67.5"}, {725, "Black Shd 72.5"},
              {775, "Black Shd 77.5"}, {825, "Black Shd 82.5"}, {850, "Black Shd 85"},   {875, "Black Shd 87.5"},
              {925, "Black Shd 92.5"}, {950, "Black Shd 95"},   {975, "Black Shd 97.5"}, {970, "Black Shd 97"}};
  *perMille = -1;
  *name = "";
  // Patterns 0 and 1 have a tint of 0 but no name. A pattern in neither table keeps the -1 set
  // above, which tells it apart from a real 0.
  if (ipat == 0 || ipat == 1) {
    *perMille = 0;
  } else if (ipat >= 2 && ipat <= 13) {
    *perMille = low[ipat - 2].pm;
    *name = low[ipat - 2].name;
  } else if (ipat >= 35 && ipat <= 62) {
    *perMille = high[ipat - 35].pm;
    *name = high[ipat - 35].name;
  }
}

void get_shading_value(int ipat, int* pattern) {
  // Direct lookup by pattern number. Several patterns share a target, for instance 14 and 20 both
  // give 8, and a number outside 0 to 25 gives 6.
  static constexpr int table[26] = {0, 6, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 8, 7, 11, 10, 9, 12, 8, 7, 11, 10, 9, 12};
  *pattern = ipat >= 0 && ipat < 26 ? table[ipat] : 6;
}

// Gives the text colour 8 when the shading behind it is 80 percent or more; a perMille of 0 is how
// OutShading asks for the same outside the gray case. textIndex is a position in textBeadIndexes,
// not a bead number, and a negative one means there is no text to adjust.
void UpdateTextColorBasedOnShading(FilterGlobal* g, int perMille, int textIndex) {
  if (textIndex < 0 || (perMille != 0 && perMille < 800)) return;
  if (textIndex >= static_cast<int>(g->textBeadIndexes.size())) return;
  EdBead* b = GetBeadP(g, g->textBeadIndexes[static_cast<size_t>(textIndex)]);
  if (!b || b->beadClass != ED_TEXT) return;
  WpTextRec* r = static_cast<EdTextBead*>(b)->attrs;
  // A colour the text already states is kept.
  if (!r || (r->text.textMask & WP_TM_COLOR)) return;
  r->text.v.color = WpGetColor(g, 8);
  r->text.textMask |= WP_TM_COLOR;
}

void OutBorders(FilterGlobal* g, unsigned mask, const BRC* top, const BRC* left, const BRC* right, const BRC* bottom,
                const BRC* between, const BRC* insideH, const BRC* insideV, WpBorderGroup* set) {
  // Points per width unit: eighths of a point in version 2, three quarters before. Width 8 in
  // version 2 is 20 twips and 14 mils; width 1 in the older ones is 15 twips and 10 mils.
  const double f = GetWordVersion(g) == 2 ? 0.125 : 0.75;
  // The order of the table matters. Between and inside-horizontal borders share the line
  // WP_BORDER_HORIZ, so the latter wins if both are present.
  struct Side {
    unsigned bit;
    const BRC* brc;
    int line;
    bool horizontalSpace;
  } sides[] = {{W6_BM_TOP, top, WP_BORDER_TOP, false},          {W6_BM_LEFT, left, WP_BORDER_LEFT, true},
               {W6_BM_RIGHT, right, WP_BORDER_RIGHT, true},     {W6_BM_BOTTOM, bottom, WP_BORDER_BOTTOM, false},
               {W6_BM_BETWEEN, between, WP_BORDER_HORIZ, false}, {W6_BM_INSIDEH, insideH, WP_BORDER_HORIZ, false},
               {W6_BM_INSIDEV, insideV, WP_BORDER_VERT, true}};
  for (const Side& s : sides) {
    // A border of zero width counts as absent: neither its line nor its mask bit is touched.
    if (!(mask & s.bit) || !s.brc || !s.brc->width) continue;
    WpBorderLine& line = set->v.lines[s.line];
    line.width = static_cast<int16_t>(W6Mils(static_cast<int32_t>(s.brc->width * 20 * f)));
    line.lineFlags = s.brc->type == 3 ? 1 : 0;
    line.color = WpGetColor(g, s.brc->ico);
    set->borderMask |= 1u << s.line;
    // The low five bits are the distance in points. The target has one margin for each direction,
    // so the last side with a nonzero distance sets it: left 4 and right 6 give 120 twips, 83
    // mils, for both.
    if (const int space = s.brc->space & 31) {
      if (s.horizontalSpace) {
        set->v.horizontalMargin = static_cast<int16_t>(W6Mils(space * 20));
        set->borderMask |= WP_BM_HMARGIN;
      } else {
        set->v.verticalMargin = static_cast<int16_t>(W6Mils(space * 20));
        set->borderMask |= WP_BM_VMARGIN;
      }
    }
    if (s.brc->space & 0x20) {
      set->v.dropShadow = 1;
      set->borderMask |= WP_BM_DROPSHADOW;
    }
  }
}

void OutShading(FilterGlobal* g, int textIndex, const uint16_t* shd, WpBorderGroup* set) {
  if (!shd || !*shd) return;
  // The word holds 5 bits of foreground, 5 of background and 6 of pattern: 0x1000 is pattern 4
  // with both colours 0. A word of 0 means no shading and has been turned away above.
  const int icoFore = *shd & 31, icoBack = (*shd >> 5) & 31, ipat = *shd >> 10;
  set->borderMask |= WP_BM_SHADING;
  set->v.fgColor = WpGetColor(g, icoFore);
  // A background of 0 is treated as colour 8, which matches the test below, where 0 and 8 count as
  // the same background.
  set->v.bgColor = WpGetColor(g, icoBack ? icoBack : 8);
  // A percentage pattern in foreground 0 or 1 on such a background becomes a named gray. Other
  // combinations go through the pattern table further down.
  if (icoFore < 2 && (icoBack == 0 || icoBack == 8) && ((ipat >= 2 && ipat <= 13) || (ipat >= 35 && ipat <= 62))) {
    int perMille;
    const char* name;
    get_gray_name(ipat, &perMille, &name);
    // Has to run before the colour bead is inserted, while the recorded text bead indexes still
    // fit the bead array.
    UpdateTextColorBasedOnShading(g, perMille, textIndex);
    set->v.shadingStyle = 6;
    WPX* wp = g->doc;
    set->v.fgColor = WpColorName(wp, name);
    // The gray is defined once per document; later uses only refer to it by name.
    if (EdFindColorBead(wp, set->v.fgColor)) return;
    auto* bead = static_cast<EdColorBead*>(EDBeadAlloc(wp, ED_COLOR));
    // The per mille value is scaled to 0..255: pattern 4 has 200, which gives 51.
    bead->def = WpColorDef{set->v.fgColor, 0, 0, 0, perMille * 255 / 1000};
    // The definition belongs before the end of the styles. Slot 0 can stand for "not found"
    // because the search starts at bead 1; the bead is then added without a slot.
    int slot = 0;
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i] && wp->beads[i]->beadClass == ED_STYLE_END) {
        slot = i;
        break;
      }
    if (!slot) {
      AddBeadP(g, bead);
      return;
    }
    InsertBeadP(g, slot, bead);
    // The insertion moves later beads up by one, so the recorded text bead indexes must follow or
    // they would point at the wrong beads. Testing only the first one relies on all text beads
    // lying behind the end of the styles.
    if (!g->textBeadIndexes.empty() && g->textBeadIndexes.front() > slot)
      for (int32_t& i : g->textBeadIndexes) ++i;
    return;
  }
  int pattern;
  get_shading_value(ipat, &pattern);
  set->v.shadingStyle = pattern;
  // With a pattern the foreground decides, without one the background. An index of 0 or 1 there
  // leads to text in colour 8.
  if ((ipat && icoFore < 2) || (!ipat && icoBack < 2)) UpdateTextColorBasedOnShading(g, 0, textIndex);
}

// The mask selects borders only. Shading is controlled by shd alone, where null means leave it
// out.
void OutBordersAndShading(FilterGlobal* g, unsigned mask, const BRC* top, const BRC* left, const BRC* right,
                          const BRC* bottom, const BRC* between, const BRC* insideH, const BRC* insideV,
                          const uint16_t* shd, int textIndex, WpBorderGroup* set) {
  OutBorders(g, mask, top, left, right, bottom, between, insideH, insideV, set);
  OutShading(g, textIndex, shd, set);
}

// ---------------------------------------------------------------------------
// Paragraph attributes, frames and tabs.

EdStyleBead* GetStyleByName(FilterGlobal* g, const char* name) {
  if (!name) return nullptr;
  WPX* wp = g->doc;
  // Style names are interned, one pointer for each name, so the loop can compare pointers instead
  // of characters.
  const char* interned = WpStyleName(wp, name);
  for (int i = 1; i < wp->numBeads; ++i) {
    EdBead* b = wp->beads[i];
    if (!b) continue;
    // Styles come before this bead, so the search need not run through the document's text.
    if (b->beadClass == ED_STYLE_END) break;
    if (b->beadClass == ED_STYLE && static_cast<EdStyleBead*>(b)->attrs->styleName == interned)
      return static_cast<EdStyleBead*>(b);
  }
  return nullptr;
}

namespace {

// Accepts a null bead, which lets callers pass the result of a failed lookup straight in.
bool styleSets(const EdStyleBead* b, uint32_t bit) { return b && (b->attrs->para.paraMask & bit); }
bool isNormal(FilterGlobal* g, const EdStyleBead* b) {
  return b->attrs->styleName == WpStyleName(g->doc, "Normal");
}

// Walks up the parent chain (a chain that loops ends after as many steps as there
// are beads).
template <class Stop>
EdStyleBead* climb(FilterGlobal* g, const char* name, Stop stop) {
  // The named style is itself tested first, then its ancestors. A missing parent makes
  // GetStyleByName return null, which ends the walk.
  EdStyleBead* b = GetStyleByName(g, name);
  for (int guard = g->doc->numBeads; b && guard > 0; --guard) {
    if (stop(b)) return b;
    b = GetStyleByName(g, b->attrs->parentName);
  }
  return nullptr;
}

}  // namespace

// Takes the nearest style that states a left indent. Normal ends the search even if it states
// none, and its stored value is used. An unknown style gives 0.
int32_t GetLeftIndentFromStyle(FilterGlobal* g, const char* name) {
  EdStyleBead* b = climb(g, name, [g](EdStyleBead* s) { return styleSets(s, WP_PM_LEFTINDENT) || isNormal(g, s); });
  return b ? b->attrs->para.v.leftIndent : 0;
}

int32_t GetRelFirstIndentFromStyle(FilterGlobal* g, const char* name) {
  if (!name) return 0;
  EdStyleBead* b = climb(g, name, [g](EdStyleBead* s) { return styleSets(s, WP_PM_FIRSTINDENT) || isNormal(g, s); });
  // First-line indents are stored from the margin, so the left indent that applies to the style
  // found is subtracted: first 250 with left 500 gives -250.
  return b ? b->attrs->para.v.firstIndent - GetLeftIndentFromStyle(g, b->attrs->styleName) : 0;
}

// 0xFFFF is the mark convertPara puts on a record with tabs of its own. Such a list already
// contains the inherited tabs, so the nearest marked style is enough.
EdStyleBead* GetParentTabsBead(FilterGlobal* g, const char* name) {
  return climb(g, name, [](EdStyleBead* s) { return s->attrs->localTabs == static_cast<int16_t>(0xFFFF); });
}

namespace {

// The parent's tabs with the new ones merged in by position; a clearing tab takes
// away the inherited one of its position.
std::vector<WpTabStop> mergeTabs(const EdStyleBead* parent, const std::vector<WpTabStop>& added) {
  if (!parent) return added;
  const WpStyleRec* p = parent->attrs;
  // The list is copied because the parent's record must stay unchanged. A negative tab count is
  // read as none.
  std::vector<WpTabStop> out(WpRecTabs(p), WpRecTabs(p) + std::max<int>(0, p->numTabs));
  for (const WpTabStop& t : added) {
    // With the list in ascending order, the first tab at or past the position is both the only
    // possible match and the place to insert. Parent 500, 1000, 1500 with 1000 cleared and 1250
    // added becomes 500, 1250, 1500.
    auto at = std::find_if(out.begin(), out.end(), [&t](const WpTabStop& o) { return o.position >= t.position; });
    if (at != out.end() && at->position == t.position) {
      if (t.tabKind & WP_TAB_DELETED) out.erase(at);
      else *at = t;
    } else {
      out.insert(at, t);
    }
  }
  return out;
}

// Lets convertPara resize either record type through one name. The caller has to go on with the
// returned pointer, not the one passed in.
template <class R>
R* resizeForTabs(WPX* wp, R* rec, int n);
template <>
WpParaRec* resizeForTabs(WPX* wp, WpParaRec* rec, int n) {
  return edNormalizePooledParaAttrsSize(wp, rec, n);
}
template <>
WpStyleRec* resizeForTabs(WPX* wp, WpStyleRec* rec, int n) {
  return edNormalizePooledStyleAttrsSize(wp, rec, n);
}

void frameAttrs(const PAP& p, WpFrameGroup& fr) {
  uint32_t& bits = fr.v.frameBits;
  // width is the unshifted mask of the field, so 3 means two bits and 7 means three.
  auto put = [&bits](int shift, uint32_t width, uint32_t value) {
    bits = (bits & ~(width << shift)) | ((value & width) << shift);
  };
  put(5, 3, 2);  // column relative
  put(9, 3, 2);  // paragraph relative
  put(2, 7, 0);
  // Stays false if the paragraph states no frame property. The function then returns with the
  // defaults above written but the frame type unchanged.
  bool any = false;
  if (papSet(p, PAPM_WR)) {
    any = true;
    if (p.wr == 1) put(0, 3, 1);
    if (p.wr == 2) put(0, 3, 0);
  }
  if (papSet(p, PAPM_DXAABS)) {
    any = true;
    // Only positive values are distances. Zero and the negative values are alignment codes, so
    // they go into the frame bits and xpos is left alone; an unlisted one gives 0.
    if (p.dxaAbs > 0) {
      fr.v.xpos = W6Mils(p.dxaAbs);
    } else {
      const int kind = p.dxaAbs == -4 ? 1 : p.dxaAbs == -8 ? 2 : p.dxaAbs == -12 ? 4 : p.dxaAbs == -16 ? 3 : 0;
      put(2, 7, static_cast<uint32_t>(kind));
    }
  }
  if (papSet(p, PAPM_PCHORZ)) {
    any = true;
    // One byte holds both reference points, horizontal in bits 6 and 7, vertical in bits 4 and 5:
    // 0x60 means horizontal 1 and vertical 2.
    const int pc = (p.pc >> 6) & 3;
    put(5, 3, pc == 1 ? 1 : pc == 2 ? 0 : 2);
  }
  if (papSet(p, PAPM_DXAWIDTH) && p.dxaWidth) {
    any = true;
    bits |= 1u << 11;
    fr.v.width = W6Mils(p.dxaWidth);
  }
  if (papSet(p, PAPM_DYAABS)) {
    any = true;
    // The cast brings back the sign of a 16-bit value, so that 0xFFF8 is seen as -8, an alignment
    // code, and not as a large distance.
    const int16_t y = static_cast<int16_t>(p.dyaAbs);
    if (y > 0) fr.v.ypos = W6Mils(y);
    else put(7, 3, y == -8 ? 1 : y == -12 ? 2 : 0);
  }
  if (papSet(p, PAPM_PCVERT)) {
    any = true;
    const int pc = (p.pc >> 4) & 3;
    put(9, 3, pc == 0 ? 1 : pc == 1 ? 0 : 2);
  }
  if (papSet(p, PAPM_HEIGHT)) {
    any = true;
    const int h = p.height & 0x7FFF;
    // The top bit is a mode and not part of the height: 0x85A0 is mode 2 with 1440 twips, 1000
    // mils.
    put(12, 3, h == 0 ? 0 : (p.height & 0x8000) ? 2 : 1);
    if (h) fr.v.height = W6Mils(h);
  }
  if (papSet(p, PAPM_DXAFROMTEXT)) {
    any = true;
    fr.v.leftFrameMargin = fr.v.rightFrameMargin = W6Mils(p.dxaFromText);
  }
  if (papSet(p, PAPM_DYAFROMTEXT)) {
    any = true;
    fr.v.topFrameMargin = fr.v.bottomFrameMargin = W6Mils(p.dyaFromText);
  }
  if (!any) return;
  fr.frameType = 2;
  // Frame properties that are stated but all zero give type 1. convertPara merges the style's
  // frame only into type 2, so such a paragraph does not pick up its style's frame again.
  if (!p.wr && !p.dxaFromText && !p.dyaFromText && !p.dxaWidth && !p.height && !((p.pc >> 4) & 3) &&
      !((p.pc >> 6) & 3) && !p.dxaAbs && !p.dyaAbs)
    fr.frameType = 1;
}

// A paragraph's frame takes from its style's every attribute it leaves at its default.
void W6MergeFrameAttrs(WpFrameGroup& fr, const WpFrameGroup& style) {
  uint32_t& b = fr.v.frameBits;
  const uint32_t s = style.v.frameBits;
  // The defaults passed here must agree with those frameAttrs writes first, which is why the two
  // reference fields use 2. A value equal to its default cannot be told from one not stated, so
  // the style's is taken.
  auto keep = [&](int shift, uint32_t width, uint32_t def) {
    if (((b >> shift) & width) == def) b = (b & ~(width << shift)) | (s & (width << shift));
  };
  keep(0, 3, 0);
  keep(2, 7, 0);
  keep(5, 3, 2);
  keep(7, 3, 0);
  keep(9, 3, 2);
  keep(11, 1, 0);
  keep(12, 3, 0);
  auto value = [](int32_t& v, int32_t from) {
    if (!v) v = from;
  };
  value(fr.v.xpos, style.v.xpos);
  value(fr.v.ypos, style.v.ypos);
  value(fr.v.width, style.v.width);
  value(fr.v.height, style.v.height);
  value(fr.v.leftFrameMargin, style.v.leftFrameMargin);
  value(fr.v.rightFrameMargin, style.v.rightFrameMargin);
  value(fr.v.topFrameMargin, style.v.topFrameMargin);
  value(fr.v.bottomFrameMargin, style.v.bottomFrameMargin);
}

// Shared by paragraph and style records; paragraph tells which. recp is both input and output,
// since fitting the tabs can replace the record.
template <class R>
void convertPara(FilterGlobal* g, const PAP& p, bool paragraph, const char* styleName, const char* parentName,
                 R** recp) {
  R* r = *recp;
  WpParaGroup& pg = r->para;
  auto flag = [&pg](uint32_t mask, uint16_t bit, bool on) {
    pg.paraMask |= mask;
    pg.v.paraFlags = static_cast<uint16_t>(on ? pg.v.paraFlags | bit : pg.v.paraFlags & ~bit);
  };
  const bool list = paragraph && papSet(p, PAPM_ILFO) && p.ilfo > 0;
  if (!paragraph && papSet(p, PAPM_NLVLANM)) {
    // This level counts from 1 and the target from 0, so 3 becomes 2. A value outside 1 to 9
    // stores 0 without marking the level as set.
    const bool ok = p.nLvlAnm >= 1 && p.nLvlAnm <= 9;
    pg.v.level = static_cast<int16_t>(ok ? p.nLvlAnm - 1 : 0);
    if (ok) pg.paraMask |= WP_PM_LEVEL;
  }
  // Runs after the step above, so this level wins. It is marked as set only if ilfo names an
  // existing list entry, from 1 to lfoCount.
  if (papSet(p, PAPM_ILVL)) {
    pg.v.level = static_cast<int16_t>(p.ilvl < 10 ? p.ilvl : 0);
    if (papSet(p, PAPM_ILFO) && p.ilfo >= 1 && p.ilfo <= g->lfoCount) pg.paraMask |= WP_PM_LEVEL;
  }
  if (papSet(p, PAPM_PAGEBREAK)) flag(WP_PM_PAGEBREAK, WP_PF_PAGEBREAK, p.fPageBreakBefore);
  if (papSet(p, PAPM_KEEP)) flag(WP_PM_BLOCK, WP_PF_BLOCK, p.fKeep);
  if (papSet(p, PAPM_KEEPFOLLOW)) flag(WP_PM_KEEPWITH, WP_PF_KEEPWITH, p.fKeepFollow);
  if (papSet(p, PAPM_JC)) {
    pg.paraMask |= WP_PM_JUSTIFY;
    // Word's left, centre, right, full as the Dedir justification values.
    static constexpr uint16_t just[] = {0, 2, 1, 3};
    if (p.jc < 4) pg.v.paraFlags = static_cast<uint16_t>((pg.v.paraFlags & ~WP_PF_JUSTIFY) | (just[p.jc] << 3));
  }
  // Relative values are resolved against the next level up: a paragraph's own style, or a style's
  // parent.
  const char* relFrom = paragraph ? styleName : parentName;
  // A new left indent also forces a new first-line indent, because that one is stored from the
  // margin and would otherwise stay behind.
  if (papSet(p, PAPM_DXALEFT)) {
    pg.paraMask |= WP_PM_LEFTINDENT | WP_PM_FIRSTINDENT;
    pg.v.leftIndent = W6Mils(p.dxaLeft);
    // Left 720 with first line -360 gives 500 and 250 mils. Without a first-line value a list item
    // hangs by 250 mils, and other paragraphs keep the offset their style has.
    if (papSet(p, PAPM_DXALEFT1))
      pg.v.firstIndent = W6Mils(p.dxaLeft + p.dxaLeft1);
    else if (list)
      pg.v.firstIndent = pg.v.leftIndent - 250;
    else
      pg.v.firstIndent = pg.v.leftIndent + GetRelFirstIndentFromStyle(g, relFrom);
  } else {
    // Null for a style record, so the steps below that read from style apply to paragraphs only.
    EdStyleBead* style = paragraph ? GetStyleByName(g, styleName) : nullptr;
    if (list) {
      pg.paraMask |= WP_PM_LEFTINDENT;
      // A list paragraph without its own left indent takes its style's, with 750 mils standing in
      // for a zero. If the style states none, the value already in the record stays.
      if (styleSets(style, WP_PM_LEFTINDENT)) {
        const int32_t li = style->attrs->para.v.leftIndent;
        pg.v.leftIndent = li ? li : 750;
      }
    }
    if (papSet(p, PAPM_DXALEFT1)) {
      pg.paraMask |= WP_PM_FIRSTINDENT;
      // Only the offset is stated, so the inherited left indent is added: 500 with -360 twips
      // gives 250.
      pg.v.firstIndent = GetLeftIndentFromStyle(g, relFrom) + W6Mils(p.dxaLeft1);
    } else if (!(pg.paraMask & WP_PM_FIRSTINDENT)) {
      // A list paragraph without a first-line indent of its own keeps its style's
      // (a heading of an outline list starts at the margin, as Word shows it).
      if (styleSets(style, WP_PM_FIRSTINDENT) && style->attrs->para.v.firstIndent > 0) {
        pg.paraMask |= WP_PM_FIRSTINDENT;
        pg.v.firstIndent = style->attrs->para.v.firstIndent;
      }
    }
  }
  if (papSet(p, PAPM_DXARIGHT)) {
    pg.paraMask |= WP_PM_RIGHTINDENT;
    pg.v.rightIndent += W6Mils(p.dxaRight);
  }
  if (papSet(p, PAPM_DYABEFORE)) {
    pg.paraMask |= WP_PM_PRESPACING;
    pg.v.preParaSpacing = W6Mils(p.dyaBefore);
  }
  if (papSet(p, PAPM_DYAAFTER)) {
    pg.paraMask |= WP_PM_POSTSPACING;
    pg.v.postParaSpacing = W6Mils(p.dyaAfter);
  }
  if (papSet(p, PAPM_LSPD)) {
    pg.paraMask |= WP_PM_LINESPACING | WP_PM_LINEGROUP;
    pg.v.lineSpacingSep = 0;
    // The sign is tested first: a negative value is a height given as its absolute amount,
    // whatever the multiple flag says. Modes 5 and 4 store mils, while mode 6 stores thousandths
    // of a line, where 240 is one line and 360 gives 1500.
    if (p.dyaLine < 0) {
      pg.v.lineSpacingMode2 = 5;
      pg.v.lineSpacingCountHeight = W6Mils(-p.dyaLine);
    } else if (!p.fMultLinespace) {
      pg.v.lineSpacingMode2 = 4;
      pg.v.lineSpacingCountHeight = W6Mils(p.dyaLine);
    } else {
      pg.v.lineSpacingMode2 = 6;
      pg.v.lineSpacingCountHeight = p.dyaLine * 1000 / 240;
    }
  } else if (!(pg.paraMask & WP_PM_LINEGROUP)) {
    // Fills in single spacing but leaves the mask alone, so it does not count as stated.
    pg.v.lineSpacingMode2 = 6;
    pg.v.lineSpacingCountHeight = 1000;
  }
  if (p.itbdMac > 0) {
    std::vector<WpTabStop> tabs;
    for (int i = 0; i < p.itbdMac && i < PAP_MAX_TABS; ++i) {
      WpTabStop t{};
      t.position = W6Mils(p.rgdxaTab[i]);
      const uint8_t d = p.rgtbd[i];
      if (d & 0x80) {
        t.tabKind = WP_TAB_DELETED;
      } else {
        static constexpr uint8_t kinds[] = {0, 2, 1, 3, 0, 0, 0, 0};
        // Bits 0 to 2 hold the alignment and the next three the leader: 0x0B is alignment 3, a
        // decimal tab, with leader 1, dots.
        t.tabKind = kinds[d & 7];
        if ((d & 7) == 3) t.decimalChar = '.';
        static constexpr char leaders[] = {0, '.', '-', '_'};
        const int tlc = (d >> 3) & 7;
        if (tlc >= 1 && tlc <= 3) t.leader[0] = leaders[tlc];
      }
      tabs.push_back(t);
    }
    std::vector<WpTabStop> merged = mergeTabs(GetParentTabsBead(g, relFrom), tabs);
    // The record may be a different one from here on. pg and flag still refer to the old one, so
    // the code below reaches everything through r.
    r = resizeForTabs(g->doc, r, static_cast<int>(merged.size()));
    r->localTabs = static_cast<int16_t>(0xFFFF);
    r->numTabs = static_cast<int16_t>(merged.size());
    // The test avoids handing memcpy the possibly null data pointer of an empty vector, as when
    // the inherited tabs have all been cleared.
    if (!merged.empty()) std::memcpy(WpRecTabs(r), merged.data(), merged.size() * sizeof(WpTabStop));
  }
  WpFrameGroup& fr = r->frame;
  frameAttrs(p, fr);
  if (paragraph && fr.frameType == 2)
    if (EdStyleBead* style = GetStyleByName(g, styleName); style && style->attrs->frame.frameType == 2)
      W6MergeFrameAttrs(fr, style->attrs->frame);
  // A frame with a vertical alignment cannot stay relative to the paragraph, so the reference
  // becomes 1. This comes after the merge because either part may have come from the style.
  if (fr.frameType == 2 && ((fr.v.frameBits >> 7) & 3) != 0 && ((fr.v.frameBits >> 9) & 3) == 2)
    fr.v.frameBits = (fr.v.frameBits & ~(3u << 9)) | (1u << 9);
  const unsigned borderBits[] = {papSet(p, PAPM_BRCTOP), papSet(p, PAPM_BRCLEFT), papSet(p, PAPM_BRCBOTTOM),
                                 papSet(p, PAPM_BRCRIGHT), papSet(p, PAPM_BRCBETWEEN), papSet(p, PAPM_SHD)};
  // One stated border or shading is enough to hand over all five borders; OutBorders skips those
  // without width. Text index 0 lets shading recolour the first recorded text bead, and -1 turns
  // that off for styles.
  if (std::any_of(std::begin(borderBits), std::end(borderBits), [](unsigned b) { return b != 0; })) {
    OutBordersAndShading(g, W6_BM_TOP | W6_BM_LEFT | W6_BM_RIGHT | W6_BM_BOTTOM | W6_BM_BETWEEN, &p.brcTop,
                         &p.brcLeft, &p.brcRight, &p.brcBottom, &p.brcBetween, nullptr, nullptr,
                         papSet(p, PAPM_SHD) ? &p.shd : nullptr, paragraph ? 0 : -1, &r->border);
    // Must follow the call above, which reads the list and may shift its entries.
    DelTextBeadIndexList(g);
  }
  *recp = r;
}

}  // namespace

// With pap and paraRec it fills a paragraph record. Otherwise it builds the properties from papx
// and fills a style record, or does nothing if there is none.
void OutParaAttr(FilterGlobal* g, const PAP* pap, const W6Papx* papx, WpParaRec** paraRec, WpStyleRec** styleRec) {
  if (pap && paraRec) {
    WpParaRec* r = *paraRec;
    const char* styleName = nullptr;
    uint16_t istd = pap->istd;
    // A style number past the end of the style sheet falls back to style 0. The name stays null if
    // that style has no bead, which a beadIndex of 0 indicates.
    if (istd >= g->cstd) istd = 0;
    if (istd < g->styles.size() && g->styles[istd].beadIndex)
      if (EdBead* b = GetBeadP(g, g->styles[istd].beadIndex); b && b->beadClass == ED_STYLE)
        styleName = static_cast<EdStyleBead*>(b)->attrs->styleName;
    // Set before the conversion, since convertPara may replace the record and r would then be out
    // of date.
    r->styleName = styleName;
    convertPara(g, *pap, true, styleName, nullptr, paraRec);
    return;
  }
  if (!styleRec) return;
  PAP built;
  W6ConstructPap(g, &built, papx, nullptr);
  convertPara(g, built, false, (*styleRec)->styleName, (*styleRec)->parentName, styleRec);
}
