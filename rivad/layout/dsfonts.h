// Fonts for layout: the per-document font table that turns a text-attribute set
// into a small index (AttrDex) with the set's target (printer) metrics and screen
// font, and the measuring of text in mils: heights, widths, how many characters fit
// a width, and the fitting of a text bead into a line with hyphenation.
#pragma once

typedef struct _GdkFont GdkFont;

#include <string>
#include <string_view>
#include <unordered_map>

#include "fmtypes.h"

struct TargetFontMetrics;
// Hyphenation points found so far in one language and method: the word to its
// points (no text: the word has none), looked up by the characters themselves.
struct FmWordHash {
  using is_transparent = void;
  size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
struct FmHyphenMemo {
  int language = 0, method = 0;
  std::unordered_map<std::string, std::string, FmWordHash, std::equal_to<>> points;
};

struct FmSpareArrays {
  static constexpr int kMax = 128;
  void* blocks[kMax];
  size_t sizes[kMax];  // each block's usable bytes
  int32_t count;
};

struct FmFontTable {
  int32_t count;  // entries + 1; index 0 is never used
  WpTextAttrs* attrs;
  void** screenFonts;
  int32_t* generations;
  TargetFontMetrics** metrics;
  // Each entry's character widths in its metrics' units, taken once: the line
  // formatter measures every character of the document at least once.
  int32_t (*widths)[256];
  // Whether no width of an entry's table is below 0: fitting then sums a few
  // characters at a time, a sum that fits telling that each of its prefixes fits.
  uint8_t* widthsNonNegative;
  // The one width all printable ASCII characters (32 to 126) have in an entry, as
  // in a typewriter face, or 0: fitting a run of them then counts instead of sums.
  int32_t* asciiWidth;
  // Each entry's font height and ascent in mils (FmFontHeight), taken once: asked
  // for every gob.
  int32_t (*heights)[2];
  FmHyphenMemo* hyphenMemo;
  // The gob arrays of cleaned lines and the line arrays of cleaned urects, kept for
  // those laid next: every line makes one and a justified line grows it, and a
  // urect grows its array line by line, page after page. Freed with the table.
  FmSpareArrays spareGobArrays, spareLineArrays;
  FmGobChunk* gobChunk;   // the chunk lines' gob arrays are cut from (fmutils)
  FmGobChunk* textChunk;  // the chunk gobs' texts are cut from (fmutils)
};
// The stored copy of a set carries this style bit.
constexpr uint16_t WP_TF_INTABLE = 1u << 9;
// The document hyphenation method that turns hyphenation off.
constexpr int WP_HYPH_OFF = 1;

void FmFreeFontTable(WPX* wp);
const char* DsGetFontNamePtr(WPX* wp, const char* face);
int WpFindAttsInTable(WPX* wp, const WpTextAttrs* attrs);
// Told of each entry the table gains (a remote client keeps a copy of the table).
extern void (*FmAttrsAddedHook)(WPX* wp, int dex);
// An entry's attributes and metrics, asked for every gob laid out.
inline const WpTextAttrs* FmAttrsOfDex(WPX* wp, int dex) {
  const FmFontTable* t = wp->fontTable;
  return t && dex >= 1 && dex < t->count ? &t->attrs[dex] : nullptr;
}
inline TargetFontMetrics* DsTargetMetricsFromDex(WPX* wp, int dex) {
  const FmFontTable* t = wp->fontTable;
  return t && dex >= 1 && dex < t->count ? t->metrics[dex] : nullptr;
}
TargetFontMetrics* DsTargetMetricsFromAttrs(WPX* wp, const WpTextAttrs* attrs);
void* DsGetFontFromAttrs(WPX* wp, const WpTextAttrs* attrs);
void* DsGetFontFromAttrDex(WPX* wp, int dex);
void DsUpdateFontsInTable(WPX* wp);

int FmChooseAttrsForBead(WPX* wp, int bead, WpTextAttrs* out, int* dex);
int FmAttrsForFormatterEvalFields(WPX* wp, int bead, WpTextAttrs* out, int* dex);
// Forgets the indexes cached in the beads of a range (their attributes changed).
void FmForgetBeadAttrDex(WPX* wp, int first, int last);

// A font's height and ascent in mils; 0 without metrics.
int FmMetricsFontHeight(const TargetFontMetrics* metrics, int* ascent);
// The height of an entry (dex at least 1) or else of the attributes' font.
inline int FmFontHeight(WPX* wp, const WpTextAttrs* attrs, int dex, int* ascent) {
  if (dex < 1) return FmMetricsFontHeight(DsTargetMetricsFromAttrs(wp, attrs), ascent);
  const FmFontTable* t = wp->fontTable;
  const bool in = t && dex < t->count;
  if (ascent) *ascent = in ? t->heights[dex][1] : 0;
  return in ? t->heights[dex][0] : 0;
}
int FmBeadFontHeight(WPX* wp, int bead, int* ascent);
int TmWidthOfString(WPX* wp, const char* text, int length, TargetFontMetrics* metrics);
int FmWidthOfString(WPX* wp, const char* text, int length, int dex);
int FmBeadWStrWidth(WPX* wp, const char* text, int bead);
int FmBeadWCharsWidth(WPX* wp, const char* text, int length, int bead);
// An entry's character widths, for measuring many pieces of one text in one pass:
// a string's width, as FmWidthOfString gives it, is FmMilsOfUnits of its
// characters' units summed. Without metrics there is no table and every width is 0.
struct FmCharUnits {
  const int32_t* table;
  bool in300;
};
FmCharUnits FmCharUnitsOf(WPX* wp, int dex);
// Units of the 300-dpi base fonts in mils.
inline int FmMilsOf300(int v) { return (v * 10 + 2) / 3; }
// Inline: justification measures every piece it cuts by it.
inline int FmMilsOfUnits(const FmCharUnits& units, int sum) {
  if (!units.table) return 0;
  return units.in300 ? FmMilsOf300(sum) : sum;
}
int TmHowManyCharsFitWidth(WPX* wp, const char* text, int length, int width, TargetFontMetrics* metrics,
                           int hyphenBreaks, int* breakCount, int* breakWidth);
int FmHowManyCharsFitWidth(WPX* wp, const char* text, int length, int width, int dex, int* breakCount,
                           int* breakWidth);
// The characters of text (the rest of the bead from loc) placed in width: a new
// task-heap string, with the count placed and whether a hyphen was added, and
// when asked the string's width in the bead's face (FmWidthOfString's answer).
char* FmBeadTextFitWidth(WPX* wp, const char* text, int width, WpLoc loc, int wordAlone, int mayHyphenate,
                         int* count, int* hyphenated, int* fittedWidth = nullptr);
// The same in the bead's attributes and index, as FmChooseAttrsForBead gave them,
// as a gob's text (FmAllocGobText) with room for justification's pieces.
char* FmBeadTextFitWidthIn(WPX* wp, const char* text, int width, WpLoc loc, int wordAlone, int mayHyphenate,
                           int* count, int* hyphenated, int* fittedWidth, const WpTextAttrs& attrs, int dex);
int WpIs21BaseSet(WPX* wp, const char* face, int size);

// Screen measures of the X font of an index, in pixels; 0 without a screen font.
int DsFontHeight(WPX* wp, int dex, int* ascent);
int DsBeadFontHeight(WPX* wp, int bead, int* ascent);
void DsFontLRBearings(WPX* wp, int dex, int* left, int* right);
int DsWidthOfString(WPX* wp, const char* text, int length, int dex);
// The font a character of the suite's set (the euro sign 128, the trade mark sign
// 153) of the index's text is drawn in when its screen font has no glyph for it
// (kvFallbackFont); null when its own serves or none does.
GdkFont* DsFallbackOfDex(WPX* wp, int dex, unsigned char ch);
// Whether any character of the text is drawn from such a fallback.
bool DsTextHasFallback(WPX* wp, const char* text, int length, int dex);
int DsBeadCharsWidth(WPX* wp, const char* text, int length, int bead);
int DsBeadStrWidth(WPX* wp, const char* text, int bead);
// The same in mils, rounded up.
int DsMilWidthOfWString(WPX* wp, const char* text, int length, int dex);
int DsBeadWCharsMilWidth(WPX* wp, const char* text, int length, int bead);
// The character offset nearest a pixel position from the text's start.
int DsTextOffsetFromXOffset(WPX* wp, const char* text, int length, int x, int dex);
// Whether a character separates words (the separator set of line breaking).
bool FmIsWordSeparator(WPX* wp, int c);
// The word holding range->start, as WpGetWordBoundaries finds it without stopping
// at punctuation; only a word that reaches its text bead's edge is looked for
// across beads.
void FmWordBoundaries(WPX* wp, WpRange* range);
