// The font table and text measuring for layout. Layout measures in the target
// metrics at 1000 dots per inch, so widths come out in mils; the 300-dpi base fonts
// of the older layout are converted as (w * 10 + 2) / 3.
#include "dsfonts.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fmrefs.h"
#include "fmutils.h"
#include "fmwork.h"
#include "fntcach.h"
#include "fontlayer.h"
#include "xfntwrap.h"
#include "kvfont.h"
#include "kvtext.h"
#include "lingu.h"
#include "wplingu.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptext.h"
#include "wpwords.h"

// Set by the host when the linguistic library could not be loaded; ours is linked in.
int RuveNoSpellingLibrary = 0;

namespace {

// The editor's whitespace (WpIsWhitespace), asked for every character of a word
// the lines are broken in, so kept inline.
inline bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// The characters a word's scan stops at: a blank, or the end of the text. One
// look-up a character instead of four comparisons.
struct WordStops {
  bool stop[256] = {};
  constexpr WordStops() { stop[0] = stop[uint8_t(' ')] = stop[uint8_t('\t')] = stop[uint8_t('\n')] = true; }
};
constexpr WordStops kWordStops;
inline bool stopsWord(char c) { return kWordStops.stop[static_cast<unsigned char>(c)]; }

constexpr uint16_t kCompared = 0x1FF | WP_TF_HYPHENATE;

bool sameSet(const WpTextAttrs& a, const WpTextAttrs& b) {
  return ((a.textFlags ^ b.textFlags) & kCompared) == 0 && a.position == b.position && a.color == b.color &&
         a.face == b.face && a.size == b.size;
}

FmFontTable* tableOf(WPX* wp) {
  if (!wp->fontTable) {
    FmFreeFontTableHook = FmFreeFontTable;
    FmReleaseLayoutHook = FmReleaseLayout;
    wp->fontTable = static_cast<FmFontTable*>(FmAlloc(wp, sizeof(FmFontTable)));
    wp->fontTable->count = 1;
  }
  return wp->fontTable;
}

bool is300(const TargetFontMetrics* m) { return m && m->resolution == 300; }

int charWidth(TargetFontMetrics* m, unsigned char c) {
  const XCharStruct* box = targetCharStruct(c, m);
  return box ? box->width : 0;
}

// Character widths straight from the metrics, or from an entry's table of them.
struct MetricWidths {
  TargetFontMetrics* m;
  int operator()(unsigned char c) const { return charWidth(m, c); }
  bool nonNegative() const { return false; }
  int ascii() const { return 0; }
};
struct TableWidths {
  TargetFontMetrics* m;
  const int32_t* table;
  bool noneNegative;
  int asciiWidth;
  int operator()(unsigned char c) const { return table[c]; }
  bool nonNegative() const { return noneNegative; }
  int ascii() const { return asciiWidth; }
};

// How many of the first n characters, from the first, are printable ASCII.
int asciiPrefix(const char* text, int n) {
  int k = 0;
  while (k < n && static_cast<unsigned char>(text[k]) - 32u <= 94u) ++k;
  return k;
}

template <class Widths>
int widthOf(const char* text, int length, TargetFontMetrics* m, Widths widths) {
  if (!m || length < 1) return 0;
  int w = 0;
  for (int i = 0; i < length; ++i) w += widths(static_cast<unsigned char>(text[i]));
  return is300(m) ? FmMilsOf300(w) : w;
}

// A break goes before the first of a run of spaces and after a hyphen that breaks,
// and after the last character when all fit.
// The widths are summed up to the first character that does not fit without
// looking at what the characters are; the break is then found walking back from
// there, over the last word or so, and its run is the sum less what lies past it.
template <bool HyphenBreaks, class Widths>
[[gnu::always_inline]] inline int fitLoop(const char* text, int length, int width, int* breakCount, int* breakRun, Widths widths) {
  int run = 0, i = 0;
  // Characters of one width: as many as fit, and the one that does not, are
  // counted when all of them have it; the scan goes on from the first other.
  bool ended = false;
  if (const int w = widths.ascii(); w > 0 && run <= width) {
    const int room = (width - run) / w;
    const int want = std::min(length - i, room + 1), same = asciiPrefix(text + i, want);
    const int fits = std::min(same, room);
    i += fits;
    run += fits * w;
    ended = same == want;
  }
  if (!ended && widths.nonNegative()) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    for (; i + 8 <= length; i += 8) {
      const int next = run + widths(t[i]) + widths(t[i + 1]) + widths(t[i + 2]) + widths(t[i + 3]) +
                       widths(t[i + 4]) + widths(t[i + 5]) + widths(t[i + 6]) + widths(t[i + 7]);
      if (next > width) break;
      run = next;
    }
    for (; i + 4 <= length; i += 4) {
      const int next = run + widths(t[i]) + widths(t[i + 1]) + widths(t[i + 2]) + widths(t[i + 3]);
      if (next > width) break;
      run = next;
    }
  }
  for (; !ended && i < length; ++i) {
    const int next = run + widths(static_cast<unsigned char>(text[i]));
    if (next > width) break;
    run = next;
  }
  if (i == length) {
    *breakCount = length;
    *breakRun = run;
    return length;
  }
  // The last break at or before i: the first space of a run, or just after a
  // hyphen; the text's start else.
  int k = i, at = run;
  for (;; --k) {
    if (k == 0) break;
    if (text[k] == ' ' && text[k - 1] != ' ') break;
    if (HyphenBreaks && text[k - 1] == '-') break;
    at -= widths(static_cast<unsigned char>(text[k - 1]));
  }
  *breakCount = k;
  *breakRun = at;
  return i;
}

template <class Widths>
[[gnu::always_inline]] inline int howManyFit(const char* text, int length, int width, TargetFontMetrics* m, int hyphenBreaks, int* breakCount,
               int* breakWidth, Widths widths) {
  *breakCount = *breakWidth = 0;
  if (!m || length < 1) return 0;
  if (is300(m)) width = width * 3 / 10;
  int at = 0;
  const int fit = hyphenBreaks ? fitLoop<true>(text, length, width, breakCount, &at, widths)
                               : fitLoop<false>(text, length, width, breakCount, &at, widths);
  *breakWidth = is300(m) ? FmMilsOf300(at) : at;
  return fit;
}

// The metrics of an entry with its width table; the metrics are null without one.
// Asked for by every measure, so kept inline.
[[gnu::always_inline]] inline TableWidths dexWidths(WPX* wp, int dex) {
  FmFontTable* t = wp->fontTable;
  if (!t || dex < 1 || dex >= t->count || !t->metrics[dex]) return {nullptr, nullptr, false, 0};
  return {t->metrics[dex], t->widths[dex], t->widthsNonNegative[dex] != 0, t->asciiWidth[dex]};
}

uint32_t* dexSlot(WPX* wp, int bead) { return FmBeadAttrDexSlot(wp, bead); }

int zoomOf(WPX* wp) { return wp->zoom > 0 ? wp->zoom : 100; }

const char* const k21Faces[] = {"Times",     "Bookman",   "New Century Schoolbook", "Zapf Chancery",
                                "Palatino",  "Courier",   "Helvetica",              "Helvetica Narrow",
                                "Avant Garde", "Symbol", "Zapf Dingbats"};
const int k21Sizes[] = {6, 8, 10, 12, 14, 18, 24, 36};

}  // namespace

const char* const* Wp21BasicTypefaceNames = k21Faces;
const int* Wp21BasicSizes = k21Sizes;

void FmFreeFontTable(WPX* wp) {
  FmFontTable* t = wp->fontTable;
  if (!t) return;
  FmForgetTextAttrs(wp);
  FmFree(wp, t->attrs);
  FmFree(wp, t->screenFonts);
  FmFree(wp, t->generations);
  FmFree(wp, t->metrics);
  FmFree(wp, t->widths);
  FmFree(wp, t->widthsNonNegative);
  FmFree(wp, t->asciiWidth);
  FmFree(wp, t->heights);
  delete t->hyphenMemo;
  FmLetGoGobChunk(wp);
  for (const FmSpareArrays* spares : {&t->spareGobArrays, &t->spareLineArrays})
    for (int i = 0; i < spares->count; ++i) FmFree(wp, spares->blocks[i]);
  FmFree(wp, t);
  wp->fontTable = nullptr;
}

const char* DsGetFontNamePtr(WPX* wp, const char* face) { return WpFontName(wp, face); }

int WpIs21BaseSet(WPX*, const char* face, int size) {
  if (!face || size == 0) return 0;
  if (std::find(std::begin(k21Sizes), std::end(k21Sizes), size) == std::end(k21Sizes)) return 0;
  for (const char* f : k21Faces)
    if (std::strcmp(f, face) == 0) return 1;
  return 0;
}

TargetFontMetrics* DsTargetMetricsFromAttrs(WPX* wp, const WpTextAttrs* a) {
  if (!a || !a->face || a->size <= 0) return nullptr;
  const int bold = a->textFlags & WP_TF_BOLD ? 1 : 0, italic = a->textFlags & WP_TF_ITALIC ? 1 : 0;
  TargetFontMetrics* m = nullptr;
  const int ok = wp->emulate21 && WpIs21BaseSet(wp, a->face, a->size)
                     ? kvGetTargetFontMetrics300(a->face, bold, italic, a->size * 10000, &m)
                     : kvGetTargetFontMetrics(a->face, bold, italic, a->size * 10000, &m);
  return ok ? m : nullptr;
}

void* DsGetFontFromAttrs(WPX* wp, const WpTextAttrs* a) {
  if (!a || !a->face || a->size <= 0) return nullptr;
  char* name = nullptr;
  int owned = 0;
  const double size = double(a->size) * zoomOf(wp) / 100.0;
  char* err = kvtDirectScreenfont(a->face, size, a->textFlags & WP_TF_BOLD ? 1 : 0, a->textFlags & WP_TF_ITALIC ? 1 : 0,
                                  &name, &owned, nullptr);
  if (err) {
    freeErrString(err);
    return nullptr;
  }
  if (!name) return nullptr;
  ScreenMetrics* sm = nullptr;
  err = kvGetScreenMetrics(name, nullptr, &sm);
  if (owned) kvtFreeXLFD(name);
  if (err) {
    freeErrString(err);
    return nullptr;
  }
  return sm;
}

int WpFindAttsInTable(WPX* wp, const WpTextAttrs* a) {
  FmFontTable* t = tableOf(wp);
  for (int i = 1; i < t->count; ++i)
    if (sameSet(t->attrs[i], *a)) return i;
  const int n = t->count + 1;
  t->attrs = static_cast<WpTextAttrs*>(FmResize(wp, t->attrs, size_t(n) * sizeof(WpTextAttrs)));
  t->screenFonts = static_cast<void**>(FmResize(wp, t->screenFonts, size_t(n) * sizeof(void*)));
  t->generations = static_cast<int32_t*>(FmResize(wp, t->generations, size_t(n) * sizeof(int32_t)));
  t->metrics = static_cast<TargetFontMetrics**>(FmResize(wp, t->metrics, size_t(n) * sizeof(void*)));
  t->widths = static_cast<int32_t(*)[256]>(FmResize(wp, t->widths, size_t(n) * sizeof(*t->widths)));
  t->widthsNonNegative = static_cast<uint8_t*>(FmResize(wp, t->widthsNonNegative, size_t(n)));
  t->asciiWidth = static_cast<int32_t*>(FmResize(wp, t->asciiWidth, size_t(n) * sizeof(int32_t)));
  t->heights = static_cast<int32_t(*)[2]>(FmResize(wp, t->heights, size_t(n) * sizeof(*t->heights)));
  const int dex = t->count;
  if (dex == 1) {
    t->attrs[0] = {};
    t->screenFonts[0] = nullptr;
    t->generations[0] = 0;
    t->metrics[0] = nullptr;
    t->widthsNonNegative[0] = 0;
    t->asciiWidth[0] = 0;
    t->heights[0][0] = t->heights[0][1] = 0;
  }
  t->attrs[dex] = *a;
  t->attrs[dex].textFlags |= WP_TF_INTABLE;
  t->screenFonts[dex] = DsGetFontFromAttrs(wp, a);
  t->generations[dex] = kickOutCounterValue(2);
  t->metrics[dex] = DsTargetMetricsFromAttrs(wp, a);
  t->widthsNonNegative[dex] = 1;
  for (int c = 0; c < 256; ++c) {
    t->widths[dex][c] = t->metrics[dex] ? charWidth(t->metrics[dex], uint8_t(c)) : 0;
    if (t->widths[dex][c] < 0) t->widthsNonNegative[dex] = 0;
  }
  t->heights[dex][0] = FmMetricsFontHeight(t->metrics[dex], &t->heights[dex][1]);
  const int32_t* w = t->widths[dex];
  t->asciiWidth[dex] = std::all_of(w + 33, w + 127, [&](int32_t v) { return v == w[32]; }) && w[32] > 0 ? w[32] : 0;
  t->count = n;
  if (FmAttrsAddedHook) FmAttrsAddedHook(wp, dex);
  return dex;
}

void (*FmAttrsAddedHook)(WPX* wp, int dex) = nullptr;

void* DsGetFontFromAttrDex(WPX* wp, int dex) {
  FmFontTable* t = wp->fontTable;
  if (!t || dex < 1 || dex >= t->count) return nullptr;
  const int now = kickOutCounterValue(2);
  if (t->generations[dex] != now) {
    t->screenFonts[dex] = DsGetFontFromAttrs(wp, &t->attrs[dex]);
    t->generations[dex] = now;
  }
  return t->screenFonts[dex];
}

void DsUpdateFontsInTable(WPX* wp) {
  FmFontTable* t = wp->fontTable;
  if (!t) return;
  for (int i = 1; i < t->count; ++i) {
    t->screenFonts[i] = DsGetFontFromAttrs(wp, &t->attrs[i]);
    t->generations[i] = kickOutCounterValue(2);
  }
}

int FmChooseAttrsForBead(WPX* wp, int bead, WpTextAttrs* out, int* dex) {
  int b = bead;
  if (!WpBeadClassHasTextAttrs(wp, WpClassOf(wp, b))) b = WpFindVerySafeParaBeadOfPara(wp, b);
  if (b < 1 || b >= wp->numBeads) {
    *out = {};
    if (dex) *dex = 0;
    return 0;
  }
  uint32_t* slot = dexSlot(wp, b);
  const WpTextAttrs* cached = slot ? FmAttrsOfDex(wp, int(*slot)) : nullptr;
  if (cached) {
    *out = *cached;
    if (dex) *dex = int(*slot);
    return b;
  }
  const int d = FmResolveBeadTextAttrs(wp, b, out);
  if (slot) *slot = uint32_t(d);
  if (dex) *dex = d;
  return b;
}

int FmAttrsForFormatterEvalFields(WPX* wp, int bead, WpTextAttrs* out, int* dex) {
  if (WpClassOf(wp, bead) != ED_FIELD_START) return FmChooseAttrsForBead(wp, bead, out, dex);
  const int split = WpGetFieldSplit(wp, bead), end = WpGetFieldEnd(wp, bead);
  auto firstSetText = [&](int from, int to) {
    for (int i = from; i > 0 && i < to; ++i)
      if (WpClassOf(wp, i) == ED_TEXT && WpBead<EdTextBead>(wp, i)->attrs &&
          WpBead<EdTextBead>(wp, i)->attrs->text.textMask != 0)
        return i;
    return 0;
  };
  int b = split && end ? firstSetText(split + 1, end) : 0;
  if (!b && split) b = firstSetText(bead + 1, split);
  return FmChooseAttrsForBead(wp, b ? b : bead, out, dex);
}

// ---------------------------------------------------------------------------
// Heights and widths.

int FmMetricsFontHeight(const TargetFontMetrics* m, int* ascent) {
  if (!m || !m->scaled || !m->scaled->font) {
    if (ascent) *ascent = 0;
    return 0;
  }
  int a = m->scaled->font->ascent, d = m->scaled->font->descent;
  if (is300(m)) {
    a = FmMilsOf300(a);
    d = FmMilsOf300(d);
  }
  if (ascent) *ascent = a;
  return a + d;
}

int FmBeadFontHeight(WPX* wp, int bead, int* ascent) {
  WpTextAttrs a;
  int dex = 0;
  FmChooseAttrsForBead(wp, bead, &a, &dex);
  return FmFontHeight(wp, &a, dex, ascent);
}

int TmWidthOfString(WPX*, const char* text, int length, TargetFontMetrics* m) {
  return widthOf(text, length, m, MetricWidths{m});
}

int FmWidthOfString(WPX* wp, const char* text, int length, int dex) {
  const TableWidths w = dexWidths(wp, dex);
  return widthOf(text, length, w.m, w);
}

FmCharUnits FmCharUnitsOf(WPX* wp, int dex) {
  const TableWidths w = dexWidths(wp, dex);
  return {w.m ? w.table : nullptr, is300(w.m)};
}

int FmBeadWCharsWidth(WPX* wp, const char* text, int length, int bead) {
  WpTextAttrs a;
  int dex = 0;
  FmChooseAttrsForBead(wp, bead, &a, &dex);
  return FmWidthOfString(wp, text, length, dex);
}

int FmBeadWStrWidth(WPX* wp, const char* text, int bead) {
  return FmBeadWCharsWidth(wp, text, int(std::strlen(text)), bead);
}

int TmHowManyCharsFitWidth(WPX*, const char* text, int length, int width, TargetFontMetrics* m, int hyphenBreaks,
                           int* breakCount, int* breakWidth) {
  return howManyFit(text, length, width, m, hyphenBreaks, breakCount, breakWidth, MetricWidths{m});
}

namespace {

// How much of text fits in an entry's widths, its attributes telling whether a
// hyphen breaks; inline for the fitting that has the widths at hand.
inline int fitInEntry(WPX* wp, int dex, const TableWidths& w, const char* text, int length, int width, int* breakCount,
                      int* breakWidth) {
  const WpTextAttrs* a = FmAttrsOfDex(wp, dex);
  const int hyphenBreaks = a && (a->textFlags & WP_TF_HYPHENATE) ? 1 : 0;
  return howManyFit(text, length, width, w.m, hyphenBreaks, breakCount, breakWidth, w);
}

}  // namespace

int FmHowManyCharsFitWidth(WPX* wp, const char* text, int length, int width, int dex, int* breakCount,
                           int* breakWidth) {
  return fitInEntry(wp, dex, dexWidths(wp, dex), text, length, width, breakCount, breakWidth);
}

namespace {

// As FmHowManyCharsFitWidth into a narrower width, taking up the scan at the break
// that an earlier scan into a wider one found, when it lies within the narrower
// width too. No break lies past it up to the wider fit, so the narrower fit, which
// ends within the wider one, breaks there too: only the characters after it are
// measured, once.
int fitFromBreak(WPX* wp, const char* text, int length, int width, int dex, const TableWidths& w, int brk, int brkW,
                 int* breakCount, int* breakWidth) {
  if (!w.m || is300(w.m) || length < 1 || brk < 0 || brk > length || brkW > width)
    return fitInEntry(wp, dex, w, text, length, width, breakCount, breakWidth);
  int i = brk, run = brkW;
  for (; i < length; ++i) {
    const int next = run + w(static_cast<unsigned char>(text[i]));
    if (next > width) break;
    run = next;
  }
  *breakCount = i == length ? length : brk;
  *breakWidth = i == length ? run : brkW;
  return i;
}

}  // namespace

namespace {

constexpr char kSeparatorChars[] = ".,!?\"'`</\\:;@#$%^&*()[]{}-=+";

// The characters that separate words, blanks among them; the macro editor takes
// '@', '#' and '$' into its words.
struct Separators {
  bool sep[256] = {};
  constexpr Separators() {
    for (const char* p = kSeparatorChars; *p; ++p) sep[uint8_t(*p)] = true;
    sep[uint8_t(' ')] = sep[uint8_t('\t')] = sep[uint8_t('\n')] = true;
  }
};
constexpr Separators kSeparators;

// Asked for the characters at both ends of every word hyphenated, so kept inline.
inline bool isSeparator(WPX* wp, int c) {
  if (c < 0 || c > 255) return isBlank(c) || std::strchr(kSeparatorChars, c);
  if (!kSeparators.sep[c]) return false;
  return !(wp->macroEditor && (c == '@' || c == '#' || c == '$'));
}

}  // namespace

bool FmIsWordSeparator(WPX* wp, int c) { return isSeparator(wp, c); }

void FmWordBoundaries(WPX* wp, WpRange* range) {
  const WpLoc at = range->start;
  if (at.bead < 1 || at.bead >= wp->numBeads || WpClassOf(wp, at.bead) != ED_TEXT || at.offset < 0) {
    WpGetWordBoundaries(wp, range, 0);
    return;
  }
  const char* t = EdBeadText(WpBead<EdTextBead>(wp, at.bead));
  // The lines of a urect ask again for the word they were broken in.
  int ks = 0, ke = 0;
  if (FmKnownWord(wp, at.bead, t, at.offset, &ks, &ke)) {
    *range = {{at.bead, ks}, {at.bead, ke}};
    return;
  }
  if (!FmTextKnownPast(wp, at.bead, t, at.offset) && strnlen(t, size_t(at.offset) + 1) <= size_t(at.offset)) {
    WpGetWordBoundaries(wp, range, 0);
    return;
  }
  auto space = [](char c) { return isBlank(static_cast<unsigned char>(c)); };
  if (space(t[at.offset])) {
    range->end = {at.bead, at.offset + 1};
    return;
  }
  int e = at.offset + 1, s = at.offset;
  while (!stopsWord(t[e])) ++e;
  while (s > 0 && !stopsWord(t[s - 1])) --s;
  // A word at the bead's edge goes on into the next visible bead (or comes from the
  // one before) unless that bead bounds words, or is a text bead with a blank at
  // that edge.
  auto bounds = [&](int b, bool last) {
    if (!b || WpWordBoundaryBead(wp, b)) return true;
    if (WpClassOf(wp, b) != ED_TEXT) return false;
    const char* o = EdBeadText(WpBead<EdTextBead>(wp, b));
    const size_t n = std::strlen(o);
    return n > 0 && isBlank(static_cast<unsigned char>(o[last ? n - 1 : 0]));
  };
  if ((!t[e] && !bounds(WpNextVisibleBead(wp, at.bead), false)) ||
      (s == 0 && !bounds(WpPrevVisibleBead(wp, at.bead), true))) {
    WpGetWordBoundaries(wp, range, 0);
    // A word that turns out to end within the bead all the same is the one found
    // again from any of its characters.
    if (range->start.bead == at.bead && range->end.bead == at.bead && range->start.offset <= at.offset &&
        at.offset < range->end.offset)
      FmRememberWord(wp, at.bead, t, range->start.offset, range->end.offset);
    return;
  }
  FmRememberWord(wp, at.bead, t, s, e);
  *range = {{at.bead, s}, {at.bead, e}};
}

// ---------------------------------------------------------------------------
// Fitting a text bead into the width left on a line.

namespace {

constexpr int kMaxHyphenWord = 32;

inline int docHyphMethod(WPX* wp) {
  const EdDocumentStartBead* d = FmDocStartBead(wp);
  return d ? d->hyphMethod : 0;
}

FmHyphenMemo& memoOf(WPX* wp) {
  FmFontTable* t = tableOf(wp);
  if (!t->hyphenMemo) t->hyphenMemo = new FmHyphenMemo;
  return *t->hyphenMemo;
}

struct Fit {
  WPX* wp;
  const char* text;
  int usable;
  int width;
  WpLoc loc;
  int dex;
  WpParaAttrs para;
};

// The hyphenation points of the word text[ws, we] (inclusive), one per character,
// realigned to the word; false when the word gets none.
bool hyphenPoints(WPX* wp, const char* word, int length, unsigned char* out) {
  if (length <= 0 || length > kMaxHyphenWord) return false;
  int from = 0, to = length;
  while (from < to && isSeparator(wp, static_cast<unsigned char>(word[from]))) ++from;
  while (to > from && isSeparator(wp, static_cast<unsigned char>(word[to - 1]))) --to;
  for (int i = 0; i < length; ++i) out[i] = 0;
  if (to - from < 2) return false;
  const int language = FmDocLanguage(wp);
  const std::string_view stripped(word + from, size_t(to - from));
  int method = docHyphMethod(wp);
  if (method == 0) method = 2;
  // A word's points hang on its language and the method alone, and a document
  // asks for the same words again and again: each is looked up once per layout.
  FmHyphenMemo& memo = memoOf(wp);
  if (memo.language != language || memo.method != method) {
    memo.points.clear();
    memo.language = language;
    memo.method = method;
  }
  auto found = memo.points.find(stripped);
  if (found == memo.points.end()) {
    int n = 0;
    unsigned char* points = nullptr;
    std::string got;
    const char** dicts = nullptr;
    WpGetDictsAndLanguage(wp, &dicts, nullptr);
    const std::string w(stripped);
    if (SpHyphenateWord(w.c_str(), language, dicts, 1, method, &n, &points) == 0 && n != 0 && points)
      got.assign(reinterpret_cast<const char*>(points), size_t(to - from));
    found = memo.points.emplace(w, std::move(got)).first;
  }
  if (found->second.empty()) return false;
  std::memcpy(out + from, found->second.data(), size_t(to - from));
  return true;
}

}  // namespace

char* FmBeadTextFitWidth(WPX* wp, const char* text, int width, WpLoc loc, int wordAlone, int mayHyphenate, int* count,
                         int* hyphenated, int* fittedWidth) {
  WpTextAttrs attrs;
  int dex = 0;
  FmChooseAttrsForBead(wp, loc.bead, &attrs, &dex);
  char* fitted = FmBeadTextFitWidthIn(wp, text, width, loc, wordAlone, mayHyphenate, count, hyphenated, fittedWidth,
                                      attrs, dex);
  char* own = FmStrdup(wp, fitted);
  FmFreeGobText(wp, fitted);
  return own;
}

namespace {

// Whether a word of the text may be hyphenated, as the document and the text's
// attributes tell (a word alone on its line aside).
inline bool mayHyphenateIn(WPX* wp, int mayHyphenate, const WpTextAttrs& attrs) {
  return !wp->macroEditor && !RuveNoSpellingLibrary && mayHyphenate && (attrs.textFlags & WP_TF_HYPHENATE) &&
         docHyphMethod(wp) != WP_HYPH_OFF;
}

// What a fit leaves to decide: a text that fits whole but for the word at its end,
// one that may be hyphenated, one without a break. The count placed, the fit as
// the spaces after the break go by it, the hyphenation point's special kind, and
// whether a hyphen is added.
struct Placed {
  int count, fit, special;
  bool hyphen;
};

[[gnu::noinline]] Placed placeRest(WPX* wp, const char* text, int width, WpLoc loc, int wordAlone, int mayHyphenate,
                                   const WpTextAttrs& attrs, int dex, TableWidths& widths, int usable, int fit, int brk,
                                   int brkW) {
  // The paragraph's hyphenation settings, only when a word may be hyphenated.
  auto paraAttrs = [&] { return FmBeadParaHyphenation(wp, loc.bead); };
  const bool allFit = fit == usable;
  bool decided = false;  // the count stays the fit
  bool placed = false, forced = false;
  int special = 0, placedCount = 0;
  int* const count = &placedCount;  // the count placed, answered in the result
  int ws = 0, we = usable - 1;  // the word's first and last character in text
  bool wordStartsHere = true, multiBead = false;

  if (allFit && (usable == 0 || text[usable - 1] == ' ' || text[usable - 1] == '-')) decided = true;
  // The word at the end of the fit: what decides a text that fits whole, and what
  // a text that does not may hyphenate; a text broken at a blank without
  // hyphenating never needs it.
  WpLoc last{};
  bool wordFound = decided || usable <= 0;
  auto findWord = [&] {
    if (wordFound) return;
    wordFound = true;
    const int at = std::clamp(allFit ? fit - 1 : fit, 0, usable - 1);
    WpRange word{{loc.bead, loc.offset + at}, {}};
    FmWordBoundaries(wp, &word);
    // The end moves back onto the word's last character.
    last = word.end.offset > 0 ? WpLoc{word.end.bead, word.end.offset - 1} : word.end;
    wordStartsHere = word.start.bead == loc.bead && word.start.offset >= loc.offset;
    ws = wordStartsHere ? word.start.offset - loc.offset : 0;
    we = last.bead == loc.bead ? std::min(last.offset - loc.offset, usable - 1) : usable - 1;
    multiBead = word.start.bead != last.bead;
  };
  if (allFit && !decided) {
    findWord();
    if (last.bead == loc.bead) decided = true;
    if (!decided && multiBead) {
      // The word goes on in the next beads: it stays whole on this line when it fits.
      int w = widthOf(text, usable, widths.m, widths);
      for (int b = loc.bead + 1; b <= last.bead && b < wp->numBeads && w <= width; ++b) {
        if (WpClassOf(wp, b) != ED_TEXT) continue;
        const char* t = EdBeadText(WpBead<EdTextBead>(wp, b));
        const int n = b == last.bead ? last.offset + 1 : int(std::strlen(t));
        w += FmBeadWCharsWidth(wp, t, std::min(n, kMaxHyphenWord), b);
      }
      // Measuring those beads may have grown the table the widths are in.
      widths = dexWidths(wp, dex);
      if (w <= width) {
        decided = true;
      } else if (ws > 0) {
        // Break before the word: back over the spaces in front of it.
        fit = ws;
        brk = ws;
        while (brk > 0 && text[brk - 1] == ' ') --brk;
        decided = true;
        fit = brk;
      } else {
        decided = !wordAlone;
        fit = 0;
        brk = 0;
      }
    }
  }

  // The hyphen's width, measured only for a line that may take one.
  int hyphenWidth = -1;
  auto hyphenW = [&] { return hyphenWidth >= 0 ? hyphenWidth : (hyphenWidth = widthOf("-", 1, widths.m, widths)); };
  bool tryHyph = !decided && ((!wp->macroEditor && !RuveNoSpellingLibrary && wordAlone && brk == 0) ||
                               mayHyphenateIn(wp, mayHyphenate, attrs));
  int fitH = 0;
  if (tryHyph) {
    if (fit == brk || (fit > 0 && text[fit - 1] == ' ')) tryHyph = false;
    if (tryHyph) findWord();
    if (tryHyph && (!wordAlone || brk > 0) && wordStartsHere && width - brkW <= paraAttrs().zone)
      tryHyph = false;
    if (tryHyph && width - hyphenW() < 1) tryHyph = false;
    if (tryHyph) {
      int b2 = 0, w2 = 0;
      fitH = fitFromBreak(wp, text, usable, width - hyphenW(), dex, widths, brk, brkW, &b2, &w2);
      if (b2 < brk || (fitH > 0 && text[fitH - 1] == ' ')) tryHyph = false;
    }
  }
  const int wordLen = we - ws + 1;
  if (tryHyph && !multiBead && wordLen > 0 && wordLen <= kMaxHyphenWord) {
    unsigned char points[kMaxHyphenWord];
    if (hyphenPoints(wp, text + ws, wordLen, points)) {
      const int minFrag = std::max(paraAttrs().minFrag, 1);
      if (wordLen >= 2 * minFrag || (wordAlone && brk == 0)) {
        for (int i = 0; i < minFrag - 1 && i < wordLen; ++i) points[i] = points[wordLen - 1 - i] = 0;
        // The last point within the fit of the most preferred kind: of 5, else of 4.
        int best = -1;
        for (int i = std::min(fitH - 1 - ws, wordLen - 1); i >= 0; --i) {
          const int pref = WpHyphen.pub_sahypref(points[i]);
          if (pref == 5) {
            best = i;
            break;
          }
          if (pref == 4 && best < 0) best = i;
        }
        if (best >= 0) {
          *count = ws + best + 1;
          placed = true;
          special = WpHyphen.pub_sahyspcl(points[best]);
        }
      }
    }
  }
  if (!placed) {
    if (decided) {
      *count = fit;
    } else if (brk > 0) {
      *count = brk;
    } else if (!wordAlone) {
      *count = 0;
    } else {
      // A word alone on its line without a point breaks where it fits with a hyphen.
      findWord();
      if (!fitH) {
        int b2, w2;
        fitH = fitInEntry(wp, dex, widths, text, usable, std::max(width - hyphenW(), 0), &b2, &w2);
      }
      *count = std::max(1, std::min(fitH, usable));
      if (*count > usable) *count = usable;
      forced = !wp->macroEditor && !(text[*count - 1] == ' ') && we - ws > 0 && *count < usable;
    }
  }
  return {*count, fit, special, placed || forced};
}

}  // namespace

char* FmBeadTextFitWidthIn(WPX* wp, const char* text, int width, WpLoc loc, int wordAlone, int mayHyphenate,
                           int* count, int* hyphenated, int* fittedWidth, const WpTextAttrs& attrs, int dex) {
  *hyphenated = 0;
  const int usable = FmTextRunLength(wp, loc.bead, text, loc.offset);
  int brk = 0, brkW = 0;
  TableWidths widths = dexWidths(wp, dex);
  // Measures in printer units need no conversion: the scan is taken straight.
  int fit = 0;
  if (widths.m && !is300(widths.m) && usable > 0)
    fit = howManyFit(text, usable, width, widths.m, attrs.textFlags & WP_TF_HYPHENATE, &brk, &brkW, widths);
  else
    fit = fitInEntry(wp, dex, widths, text, usable, width, &brk, &brkW);
  // The width of text[0, brk) as the scan summed it: the fitted text's width is
  // taken on from there instead of measuring its characters again.
  const int knownCount = brk, knownWidth = brkW;
  // Most texts fit whole up to a blank or a hyphen, or break at a blank with no
  // word to hyphenate there: the overflow at the break itself, just after a space,
  // hyphenation off, or a break at a space leaving no more than the paragraph's
  // hyphenation zone (the word after that space starts in this text).
  int special = 0;
  bool addHyphen = false;
  if (fit == usable && (usable == 0 || text[usable - 1] == ' ' || text[usable - 1] == '-')) {
    *count = fit;
  } else if (fit < usable && brk > 0 &&
             (fit == brk || text[fit - 1] == ' ' || !mayHyphenateIn(wp, mayHyphenate, attrs) ||
              (text[brk] == ' ' && width - brkW <= FmBeadParaHyphenation(wp, loc.bead).zone))) {
    *count = brk;
  } else {
    const Placed p =
        placeRest(wp, text, width, loc, wordAlone, mayHyphenate, attrs, dex, widths, usable, fit, brk, brkW);
    *count = p.count;
    fit = p.fit;
    special = p.special;
    addHyphen = p.hyphen;
  }
  // The spaces after the break stay on the line.
  if (FmWrapSpacesSet(wp)) {
    int n = *count, firstFit = fit;
    if (n < usable && text[n] == ' ') {
      ++n;
      if (n < usable && text[n] == ' ' && n + 1 < usable && text[n + 1] != ' ') ++n;
      while (n < usable && n < firstFit && text[n] == ' ') ++n;
    }
    *count = n;
  } else {
    int n = *count;
    while (n < usable && text[n] == ' ') ++n;
    *count = n;
  }
  // The text ends at usable or at the tab or new line there, one past it.
  const int n = std::min(*count + (special == 32 ? 1 : 0), usable + (text[usable] ? 1 : 0));
  // One block for the gob's text and the hyphen it may take, with room for the
  // pieces justification may split it into after it, each with its end mark (a
  // piece ends with a run of spaces, which follows at most every other character);
  // what it holds is all written, so it need not be cleared first.
  char* out = FmAllocGobText(wp, 2 * size_t(n) + 4 + size_t(n + 2) / 2);
  std::memcpy(out, text, size_t(n));
  out[n + 1] = 0;
  int len = n;
  if (special == 16 && len) out[len - 1] = 'k';
  if (addHyphen && special != 112 && len && out[len - 1] != ' ') {
    out[len++] = '-';
    *hyphenated = 1;
  }
  out[len] = 0;
  if (fittedWidth) {
    // Widths in printer units add up character by character; the 300-dpi ones are
    // rounded as a whole, so they are measured afresh, as is a prefix rewritten.
    const TableWidths& w = widths;
    const bool prefixKept = len >= knownCount && !(special == 16 && len - 1 < knownCount);
    *fittedWidth = w.m && !is300(w.m) && prefixKept ? knownWidth + widthOf(out + knownCount, len - knownCount, w.m, w)
                                                    : widthOf(out, len, w.m, w);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Screen measures. Fonts drawn as image text belong to the display, which measures
// them itself; these are the X fonts.

namespace {

XFontStruct* xfontOf(WPX* wp, int dex) {
  auto* sm = static_cast<ScreenMetrics*>(DsGetFontFromAttrDex(wp, dex));
  return sm && sm->font ? static_cast<XFontStruct*>(GDK_FONT_XFONT(static_cast<GdkFont*>(sm->font))) : nullptr;
}

int pixNumOf(WPX* wp) { return wp->pixNum > 0 ? wp->pixNum : 96; }
int milsNumOf(WPX* wp) { return wp->milsNum > 0 ? wp->milsNum : 1000; }

int dexOfBead(WPX* wp, int bead) {
  WpTextAttrs a;
  int dex = 0;
  FmChooseAttrsForBead(wp, bead, &a, &dex);
  return dex;
}

}  // namespace

int DsFontHeight(WPX* wp, int dex, int* ascent) {
  XFontStruct* xf = xfontOf(wp, dex);
  if (ascent) *ascent = xf ? xf->max_bounds.ascent : 0;
  return xf ? xf->max_bounds.ascent + xf->max_bounds.descent : 0;
}

int DsBeadFontHeight(WPX* wp, int bead, int* ascent) { return DsFontHeight(wp, dexOfBead(wp, bead), ascent); }

void DsFontLRBearings(WPX* wp, int dex, int* left, int* right) {
  XFontStruct* xf = xfontOf(wp, dex);
  *left = xf ? xf->max_bounds.lbearing : 0;
  *right = xf ? std::abs(xf->max_bounds.rbearing - xf->max_bounds.width) : 0;
}

int DsWidthOfString(WPX* wp, const char* text, int length, int dex) {
  XFontStruct* xf = xfontOf(wp, dex);
  if (!xf) return 0;
  int w = 0;
  for (int i = 0; i < length; ++i) w += WCharWid(static_cast<unsigned char>(text[i]), xf, nullptr);
  // A character the font has no glyph for is drawn from its fallback, as wide as there.
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (GdkFont* fallback = kvUnicodeOfSuiteChar(c) ? DsFallbackOfDex(wp, dex, c) : nullptr) {
      const unsigned code = kvUnicodeOfSuiteChar(c);
      const char code16[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 255)};
      w += gdk_text_width(fallback, code16, 2) - WCharWid(c, xf, nullptr);
    }
  }
  return w;
}

GdkFont* DsFallbackOfDex(WPX* wp, int dex, unsigned char ch) {
  auto* sm = static_cast<ScreenMetrics*>(DsGetFontFromAttrDex(wp, dex));
  return sm && sm->font ? kvFallbackFont(sm->font, ch) : nullptr;
}

bool DsTextHasFallback(WPX* wp, const char* text, int length, int dex) {
  for (int i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (kvUnicodeOfSuiteChar(c) && DsFallbackOfDex(wp, dex, c)) return true;
  }
  return false;
}

int DsBeadCharsWidth(WPX* wp, const char* text, int length, int bead) {
  return DsWidthOfString(wp, text, length, dexOfBead(wp, bead));
}

int DsBeadStrWidth(WPX* wp, const char* text, int bead) {
  return DsBeadCharsWidth(wp, text, int(std::strlen(text)), bead);
}

int DsMilWidthOfWString(WPX* wp, const char* text, int length, int dex) {
  const int px = DsWidthOfString(wp, text, length, dex);
  return (milsNumOf(wp) * px + pixNumOf(wp) - 1) / pixNumOf(wp);
}

int DsBeadWCharsMilWidth(WPX* wp, const char* text, int length, int bead) {
  return DsMilWidthOfWString(wp, text, length, dexOfBead(wp, bead));
}

int DsTextOffsetFromXOffset(WPX* wp, const char* text, int length, int x, int dex) {
  XFontStruct* xf = xfontOf(wp, dex);
  if (!xf) return 0;
  int left = 0;
  for (int i = 0; i < length; ++i) {
    const int w = WCharWid(static_cast<unsigned char>(text[i]), xf, nullptr);
    if (left + w > x) return x <= left + w / 2 ? i : i + 1;
    left += w;
  }
  return length;
}
