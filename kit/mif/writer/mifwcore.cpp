// tofr5's writer: reads the stream, writes the body of the main text flow to a
// temporary file while it notes the formats and fonts the document uses, and
// assembles the MIF file in MIF's order at the end (catalogs, document, pages,
// flows). Frames are noted in the text and written with the anchored frames
// at the end (mifwgraph.cpp).
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mifwcolor.h"
#include "mifwgraph.h"
#include "mifwout.h"
#include "mifwriter.h"
#include "vdfontnames.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdscan.h"
#include "vdstream.h"
#include "vdunits.h"
#include "vif.h"
#include "vifrec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mifw {

namespace {

constexpr size_t kTagMax = 119;       // printable characters of a format tag
constexpr size_t kTagArea = 120;      // the tag's characters, its "_" included
constexpr size_t kMaxPgfFormats = 1000;
constexpr size_t kFamilyMax = 63;

int FrameVer = 553;
// 1 while the earlier generation of MIF (versions 1.00 to 3.00 and on) is
// written: no character formats, and statements gated by the version.
int Earlier = 0;

// Whether the version is one of the first generation's before 2.00, whose
// special spaces, hyphens and tabs have codes of their own.
bool Below2() { return Earlier && FrameVer < 200; }
const char* Before2(const char* code, const char* early) { return Below2() ? early : code; }

int glImageEmbed = 0, glTocList = 1;
int DefUnits = 2, FontUnits = 4, LineUnits = 7, PageUnits = 2, TabUnits = 2, IndUnits = 2;
int InPara = 0, InString = 0, InPLine = 0, InDQuote = 0, firstFlow = 1, Finishing = 0;
int SkippedGroups = 0;  // groups of kinds this writer does not put out

struct Font {
  // The fields that change most often come first: fonts that differ mostly
  // differ there, and the byte compare stops early.
  int size = 1200;  // hundredths of a point
  int weight = 0, angle = 0, underline = 0, strike = 0, script = 0, changeBar = 0;
  int psIndex = 0;  // the family's plain face in PostScriptNames
  char family[kFamilyMax + 1] = "Times";
  char color[kColorTagMax + 4] = "Black";  // rounded up: the record has no padding
  char tag[kTagArea + 8] = "";  // the character format's name; rounded up like the colour
  // The names are kept zero-filled behind their end, so that the bytes compare:
  // a name whose first sixteen bytes are the other's and hold its end (nearly
  // every name) is the other's, and its zeros behind the end are not compared.
  // The five blocks are compared together: fonts compared are mostly equal.
  bool operator==(const Font& o) const {
#if defined(__SSE2__)
    return _mm_movemask_epi8(sameBlocks(o)) == 0xFFFF && restSame(o);
#else
    return memcmp(this, &o, sizeof o) == 0;
#endif
  }
  using Name = char[kColorTagMax + 4];
#if defined(__SSE2__)
  static __m128i load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  // The lanes in which the five blocks are all the same as o's.
  __m128i sameBlocks(const Font& o) const {
    const char *a = reinterpret_cast<const char*>(this), *b = reinterpret_cast<const char*>(&o);
    auto same = [&](const char* x, const char* y) { return _mm_cmpeq_epi8(load16(x), load16(y)); };
    return _mm_and_si128(_mm_and_si128(same(a, b), same(a + 16, b + 16)),
                         _mm_and_si128(_mm_and_si128(same(family, o.family), same(color, o.color)), same(tag, o.tag)));
  }
  // Of a font whose five blocks are o's, whether the names' rest is too.
  bool restSame(const Font& o) const {
    return restSame(family, o.family, sizeof family) && restSame(color, o.color, sizeof color) &&
           restSame(tag, o.tag, sizeof tag);
  }
  // Whether every name ends in its first sixteen bytes.
  bool shortNames() const {
    const __m128i zero = _mm_setzero_si128();
    auto ends = [&](const char* n) { return _mm_movemask_epi8(_mm_cmpeq_epi8(load16(n), zero)) != 0; };
    return ends(family) && ends(color) && ends(tag);
  }
  // Of two names whose first sixteen bytes are the same, the rest.
  static bool restSame(const char* a, const char* b, size_t size) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(load16(a), _mm_setzero_si128())) != 0 ||
           memcmp(a + 16, b + 16, size - 16) == 0;
  }
#endif
  // What *this = o does. A name that ends in its first sixteen bytes here and
  // in o has only zeros behind them in both, and only those bytes are copied.
  void assign(const Font& o) {
#if defined(__SSE2__)
    memcpy(this, &o, 32);
    copyName(family, o.family, sizeof family);
    copyName(color, o.color, sizeof color);
    copyName(tag, o.tag, sizeof tag);
#else
    *this = o;
#endif
  }
#if defined(__SSE2__)
  static void copyName(char* dst, const char* src, size_t size) {
    const __m128i s = load16(src), zero = _mm_setzero_si128();
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(s, zero)) && _mm_movemask_epi8(_mm_cmpeq_epi8(load16(dst), zero)))
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
    else
      memcpy(dst, src, size);
  }
#endif
  static void setName(char* dst, size_t size, const char* name) {
    memset(dst, 0, size);
    if (size) memcpy(dst, name, strnlen(name, size - 1));
  }
};
static_assert(std::has_unique_object_representations_v<Font>, "fonts compare byte by byte");
static_assert(offsetof(Font, family) == 32, "the fields before the names are two blocks of sixteen bytes");
Font FntDefault, FntCurr, FntPend;
// Moves on whenever the pending or current font may have changed (after every
// record); the fonts are compared again only then.
unsigned FontGen = 1, FontGenSeen = 0;

constexpr int kTabStops = 39;  // MIF's paragraphs take no more

struct Pgf {
  char tag[kTagArea + 1] = "Vd_Body";
  int lind = 0, find = 0, rind = 0, align = 0;
  int spBefore = 0, spAfter = 0, leading = 0;  // twips
  int withPrev = 0, withNext = 0;
  int placement = 0, lineSpacing = 1, blockSize = 1, hyphenate = 0, hyphenMax = 0;
  int ntabs = 0;
  int cellAlign = 2, cellAlignSet = 0;  // "Top", "Bottom", "Middle"
  // The indents as the records give them: block left, first line, the lines
  // after the first (hang). The text's lines start at the larger of hang and
  // block left, its first line at the larger of first line and block left.
  int hang = 0;
  int leftIndent() const { return std::max(hang, lind); }
  int firstIndent() const { return std::max(find, lind); }
  // The record's indents derived back from those it states (after a format
  // is called): a left indent beyond the first line's is a hanging indent.
  void resetIndents() {
    const int l = leftIndent(), f = firstIndent();
    if (l > f) lind = f, hang = l, find = 0;
    else if (l < f) lind = l, find = f, hang = 0;
    else lind = l > 0 ? l : 0, find = hang = 0;
  }
  int tabX[kTabStops] = {};
  uint8_t tabType[kTabStops] = {};
  uint8_t tabLeader[kTabStops] = {};  // the fill character before the stop, 0 none
  Font font;
};
int InTabDef = 0;
Pgf PgfDefault, PgfPend;
// The paragraph formats: those defined by the stream and those called. Only
// used ones reach the catalog; a used one keeps its definition.
struct PgfEntry {
  Pgf pgf;
  bool used;
};
std::vector<PgfEntry> pgfLL;
int InFormat = 0;
int preFmtPgfPlace = 0;
Font FntBeforeFormat;
int LineSpaceSize = 0;  // twips from one line to the next, 0 while not given

struct Page {
  int width = 8500, height = 11000, lmargin = 1000, tmargin = 1000, rmargin = 1000, bmargin = 500;
  int columns = 1, gap = -1;  // the body page's columns; the gap 250 while none is given
} PagCurr;
int currPcols = 0;  // the columns the text stands in now
// The stream's column text: the column the text continues in (0 outside column
// text), whether the last change began column text, whether a change waits for
// the next paragraph, and the columns' type (0 for columns that snake).
int ColumnNumber = 0, newColumns = 0, ColumnChange = 0, ColumnType = 0;
// Page numbering and sides: the first page's number, the number style (index
// into "Arabic", "UCRoman", "LCRoman", "UCAlpha", "LCAlpha"), two-sided with
// the first page left or right, and where change bars stand.
int PageSizeSet = 0;  // the first paragraph fixes the page's margins
// The body page takes margins of half an inch once the stream states its own;
// how much further in the stream's margins lie (LMX, RMX) goes into the
// paragraphs' indents. LeftMargin and RightMargin are the records' values,
// both from the page's left edge; RightInd the right indent the stream gave.
constexpr int kDocMargin = 500;
int LMX = 0, RMX = 0, LeftMargin = 0, RightMargin = 0, RightInd = 0;
// The paragraph being written holds a page reference, whose own words ("on
// page" and the like) the text drops; and where its alignment to the right
// margin goes (0 none).
int pgfHasPgRef = 0, LeaderPos = 0, AlignFillCh = 0;
int DocFirstPage = 1, DocPageNumStyle = 0, DocTwoSided = 0, DocFirstLeft = 0, DocChangeBar = 0;

// Footnotes: the number of each and where its contents start in the stream; the
// contents are read again when the notes flow is written.
constexpr int kMaxFootnotes = 200;
struct FNoteEntry {
  int number;
  long position;
};
FNoteEntry FNoteList[kMaxFootnotes];
int FNotes = 0;
int InFootnote = 0;  // a stored footnote's contents are being read again
int curFtnNum = 1, curFtnRef = 0, ftnStartNum = 0, ftnNumStyle = -1;
Pgf PgfNotes;
Font FntNotes;

const char* const AlignNames[] = {"Left", "Right", "Center", "LeftRight"};
const char* const WeightNames[] = {"Regular", "Bold"};
const char* const AngleNames[] = {"Regular", "Oblique", "Italic"};

// The families MIF knows, and the PostScript faces of each: plain, bold,
// slanted, bold slanted; the last three families have one face.
const char* const FnameList[] = {"Times",    "Helvetica",    "Courier",      "AvantGarde", "Bookman", "NewCenturySchlbk",
                                 "Palatino", "ZapfChancery", "ZapfDingbats", "Symbol",     "Script"};
const char* const PostScriptNames[] = {
    "Times-Roman",      "Times-Bold",            "Times-Italic",            "Times-BoldItalic",
    "Helvetica",        "Helvetica-Bold",        "Helvetica-Oblique",       "Helvetica-BoldOblique",
    "Helvetica-Narrow", "Helvetica-Narrow-Bold", "Helvetica-Narrow-Oblique", "Helvetica-Narrow-BoldOblique",
    "Courier",          "Courier-Bold",          "Courier-Oblique",         "Courier-BoldOblique",
    "AvantGarde-Book",  "AvantGarde-Demi",       "AvantGarde-BookOblique",  "AvantGarde-DemiOblique",
    "Bookman-Light",    "Bookman-Demi",          "Bookman-LightItalic",     "Bookman-DemiItalic",
    "NewCenturySchlbk", "NewCenturySchlbk-Bold", "NewCenturySchlbk-Italic", "NewCenturySchlbk-BoldItalic",
    "Palatino",         "Palatino-Bold",         "Palatino-Italic",         "Palatino-BoldItalic",
    "ZapfChancery",     "ZapfDingbats",          "Symbol"};
// The plain face of each family.
const int FamilyFaces[] = {0, 4, 12, 16, 20, 24, 28, 32, 33, 34, 32};


int AssignFont(const char* name) {
  if (!*name) return 0;
  return VdFontNameFamily(name);
}

// The family of a font name: its own name among the first eight, then the
// parts of names that give a family away, then the table of other names.
int FontFamily(const char* name) {
  for (int i = 0; i < 8; i++)
    if (!strcmp(name, FnameList[i])) return i;
  auto has = [name](const char* part) { return strstr(name, part) != nullptr; };
  if (has("tim") || has("Tim")) return 0;
  if (has("helv") || has("Helv")) return 1;
  if (has("cour") || has("Cour")) return 2;
  if (has("Garde")) return 3;
  if (has("ookman")) return 4;
  if (has("entury")) return 5;
  if (has("ook")) return 4;
  if (has("alatino")) return 6;
  if (has("apf")) return has("ingbat") ? 8 : 7;
  if (has("Shelley")) return 7;
  if (has("ymbol")) return 9;
  return AssignFont(name);
}

// Slanted faces take their family's slant: oblique for the sans serifs and
// Courier, italic for the others.
int AngleOf(const Font& f) {
  if (!f.angle) return 0;
  return f.psIndex >= 4 && f.psIndex < 20 ? 1 : 2;
}

const char* PostScriptName(const Font& f) {
  if (f.psIndex >= 32) return PostScriptNames[f.psIndex % 35];
  return PostScriptNames[f.psIndex + (f.angle ? 2 : 0) + (f.weight ? 1 : 0)];
}

// The earlier generation's tags keep "." to "Z" and "a" to "z"; every other
// character becomes the next of "1", "2", ... (79 kept at most).
void EarlierNameForm(char* dst, const char* src) {
  size_t n = 0, kept = 0;
  int replaced = 0;
  for (; *src && kept < 79 && n < kTagArea; src++) {
    unsigned char c = static_cast<unsigned char>(*src);
    if ((c >= '.' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      dst[n++] = char(c);
      kept++;
    } else {
      dst[n++] = char('1' + replaced++ % 74);  // stays within "1" to "z"
    }
  }
  dst[n] = 0;
}

void NameForm(char* dst, const char* src) {
  if (Earlier) return EarlierNameForm(dst, src);
  size_t n = 0, printable = 0;
  for (; *src && printable < kTagMax && n < kTagArea; src++) {
    unsigned char c = static_cast<unsigned char>(*src);
    if (c >= 32 && c <= 126) {
      dst[n++] = char(c);
      printable++;
    } else {
      dst[n++] = '_';
    }
  }
  dst[n] = 0;
}

// The catalog entry of a tag: mode 2 defines it (an entry already used keeps
// its definition), mode 1 calls it and marks it used. A tag not yet known is
// added with the pending record. Returns the entry's record.
const Pgf& RetrievePgfDef(const char* tag, int mode) {
  for (PgfEntry& e : pgfLL) {
    if (strcmp(e.pgf.tag, tag) != 0) continue;
    if (mode == 2 && !e.used) e.pgf = PgfPend;
    if (mode == 1) e.used = true;
    return e.pgf;
  }
  if (pgfLL.size() >= kMaxPgfFormats) return PgfPend;
  pgfLL.push_back({PgfPend, mode == 1});
  snprintf(pgfLL.back().pgf.tag, sizeof pgfLL.back().pgf.tag, "%s", tag);
  return pgfLL.back().pgf;
}

// Leading is what the line spacing leaves above the type.
void SetLeading(Pgf& pgf, const Font& f) {
  int typeSize = (f.size + 2) / 5;
  pgf.leading = LineSpaceSize > typeSize ? LineSpaceSize - typeSize : 0;
}

void StartPara();
void WriteEmptyStradPara();
void LookAheadANumber();
void LookAheadParagraph();
long DropPageWord();
int32_t TextWidth();
void CloseHidden();
// The table writer's state the paragraphs read: in a cell or title, and the
// cell's vertical alignment (4 top, 5 bottom, 6 middle).
int InTbl = 0, InCell = 0, InTitle = 0, NestedTbl = 0, CurTable = -1, cellVertAlign = 6;
int InHofFlow = 0;         // a header's or footer's contents are read again
int inHyperLink = 0;  // a jump's text is shown in blue
void DescribeFontDiff();
void CloseMarker();
void PutOutIndexTokens();
int InMarker = 0;  // an index marker's text is open

void StartPLine() {
  if (InPLine) return;
  StartCommand("ParaLine");
  InPLine = 1;
}

void StartString() {
  if (InString) return;
  StartStringStatement();
  InString = 1;
}

void EndString() {
  if (!InString) return;
  EndStringStatement();
  InString = 0;
}

// Character formats: a font record holding the fields its definition set.
enum FontField : unsigned {
  kFFamily = 1, kFWeight = 2, kFAngle = 4, kFSize = 8, kFUnder = 16, kFStrike = 32,
  kFColor = 64, kFScript = 128, kFChangeBar = 256, kFVar = 512, kFAll = 1023,
};
struct CharFmt {
  Font font;
  unsigned set;
  bool used;
};
std::vector<CharFmt> fntLL;
constexpr size_t kMaxCharFormats = 1000;
int InCFormat = 0;
unsigned CFmtSet = 0;         // the fields the open definition set
char charFmtInit[sizeof(Font::tag)];  // a format called and not yet applied

CharFmt* RetrieveFntDef(const char* tag) {
  for (CharFmt& c : fntLL)
    if (!strcmp(c.font.tag, tag)) return &c;
  return nullptr;
}

// The fields a format set, laid over a font.
void ApplyCharFormat(const CharFmt& c, Font& f) {
  const Font& s = c.font;
  if (c.set & kFFamily) memcpy(f.family, s.family, sizeof f.family), f.psIndex = s.psIndex;
  if (c.set & kFWeight) f.weight = s.weight;
  if (c.set & kFAngle) f.angle = s.angle;
  if (c.set & kFSize) f.size = s.size;
  if (c.set & kFUnder) f.underline = s.underline;
  if (c.set & kFStrike) f.strike = s.strike;
  if (c.set & kFColor) memcpy(f.color, s.color, sizeof f.color);
  if (c.set & kFScript) f.script = s.script;
  if (c.set & kFChangeBar) f.changeBar = s.changeBar;
}

// The font statements of f for the fields in mask: all of them (ref null), or
// those in which f differs from ref.
void PutFontFields(const Font& f, const Font* ref, unsigned mask = kFAll) {
  auto diff = [&](unsigned field, bool same) { return (mask & field) && (!ref || !same); };
  const bool familyWritten = diff(kFFamily, ref && !strcmp(f.family, ref->family));
  const bool weightWritten = diff(kFWeight, ref && f.weight == ref->weight);
  const bool angleWritten = diff(kFAngle, ref && f.angle == ref->angle);
  if (familyWritten) {
    PutNamedArg("FFamily", f.family);
  }
  // The narrow faces name no variation of their own.
  if ((mask & kFVar) && (!ref || familyWritten || f.psIndex == 8)) {
    PutNamedArg("FVar", f.psIndex == 8 ? "" : "Regular");
  }
  if (weightWritten) {
    PutNamedArg("FWeight", !f.weight && f.psIndex == 20 ? "SemiBold" : WeightNames[f.weight ? 1 : 0]);
  }
  if (angleWritten) {
    PutNamedArg("FAngle", AngleNames[AngleOf(f)]);
  }
  if ((mask & kFFamily) &&
      (familyWritten || weightWritten || angleWritten || diff(kFFamily, ref && f.psIndex == ref->psIndex))) {
    PutNamedArg("FPostScriptName", PostScriptName(f));
  }
  if (diff(kFSize, ref && f.size == ref->size)) {
    PutPtsArg("FSize", f.size);
  }
  if (diff(kFUnder, ref && f.underline == ref->underline)) {
    PutArgText("FUnderlining", f.underline == 2 ? " FDouble" : f.underline ? " FSingle" : " FNoUnderlining");
  }
  if (diff(kFStrike, ref && f.strike == ref->strike)) {
    StartCommand("FStrike");
    PutOutCh(' ');
    PutYesNo(f.strike ? 1 : 0);
    EndCommand();
  }
  if (diff(kFColor, ref && !strcmp(f.color, ref->color))) {
    PutNamedArg("FColor", f.color);
  }
  if (diff(kFScript, ref && f.script == ref->script)) {
    PutArgText("FPosition", f.script == 1 || f.script == 2 ? " FSuperscript" : f.script == 3 ? " FSubscript" : " FNormal");
  }
  if (diff(kFChangeBar, ref && f.changeBar == ref->changeBar)) {
    StartCommand("FChangeBar");
    PutOutCh(' ');
    PutYesNo(f.changeBar ? 1 : 0);
    EndCommand();
  }
}

void PutFTag(const char* tag) {
  PutNamedArg("FTag", tag);
}

// The Font statements of font changes, by the fonts on either side.
struct FontPair {
  struct Of {
    const Font &from, &to;
  };
  Font from, to;
#if defined(__SSE2__)
  // Every name of both ends in its first sixteen bytes: a pair whose blocks
  // are these is this one, as the bytes behind a name's end are zeros.
  bool shortNames = false;
  bool operator==(const Of& o) const {
    return _mm_movemask_epi8(_mm_and_si128(from.sameBlocks(o.from), to.sameBlocks(o.to))) == 0xFFFF &&
           (shortNames || (from.restSame(o.from) && to.restSame(o.to)));
  }
  FontPair& operator=(const Of& o) {
    from = o.from, to = o.to;
    shortNames = from.shortNames() && to.shortNames();
    return *this;
  }
#else
  bool operator==(const Of& o) const { return from == o.from && to == o.to; }
  FontPair& operator=(const Of& o) { return from = o.from, to = o.to, *this; }
#endif
};
LinesKept<FontPair, 1024> gFontDiffs;

[[gnu::always_inline]] inline uint32_t FontHash(const Font& f) {
  // The fields and the first eight bytes of each name, a word each, shifted
  // apart, added and mixed once.
  // Each word is read on its own: gathered in an array first, they would go
  // through the stack.
  auto word = [](const void* p) {
    uint64_t w;
    memcpy(&w, p, 8);
    return w;
  };
  const char* const fields = reinterpret_cast<const char*>(&f);
  const uint64_t h = (word(fields) ^ word(fields + 8) << 1) + (word(fields + 16) ^ word(fields + 24) << 3) +
                     (word(f.family) ^ word(f.color) << 5) + (word(f.tag) << 7);
  return uint32_t((h * 0x9E3779B97F4A7C15u) >> 32);
}

// The Font statement that sets the font apart from ref, on a line of its own.
void PutFontDiff(const Font& f, const Font& ref) {
  gFontDiffs.put(FontPair::Of{ref, f}, (FontHash(ref) * 0x9E3779B1u ^ FontHash(f)) + uint32_t(CommandLevel), [&] {
    StartCommand("Font");
    PutFTag("");
    PutFontFields(f, &ref);
    EndCommand();
  });
}

void DescribeFontDiff() {
  EndString();
  if (!inHyperLink) {
    PutFontDiff(FntPend, FntCurr);
    FntCurr.assign(FntPend);
    return;
  }
  Font ref = FntCurr;
  memcpy(ref.color, FntPend.color, sizeof ref.color);  // the link stays blue
  PutFontDiff(FntPend, ref);
  memcpy(ref.color, FntCurr.color, sizeof ref.color);
  FntCurr = FntPend;
  memcpy(FntCurr.color, ref.color, sizeof ref.color);
}

// A called character format: its tag, and the fields in which the pending font
// differs from the format laid over the font in force.
void DescribeCFmtDiff(const CharFmt& c) {
  EndString();
  StartCommand("Font");
  PutFTag(c.font.tag);
  Font ref = FntCurr;
  ApplyCharFormat(c, ref);
  PutFontFields(FntPend, &ref, kFAll & ~kFVar);
  EndCommand();
  FntCurr = FntPend;
}

// A character format called and not yet applied is stated before the text.
int StartCharFmt() {
  if (!charFmtInit[0]) return 0;
  if (const CharFmt* c = RetrieveFntDef(charFmtInit)) DescribeCFmtDiff(*c);
  else DescribeFontDiff();
  charFmtInit[0] = 0;
  return 1;
}

// Whether the pending font differs from the one in force; a link shown in
// blue keeps its colour.
bool FontChanged() {
  if (!inHyperLink) return !(FntPend == FntCurr);
  Font f = FntPend;
  memcpy(f.color, FntCurr.color, sizeof f.color);
  return !(f == FntCurr);
}

// The paragraph, its line and the font in force for what the text holds next;
// the text's own string is opened by StartText.
void StartLine() {
  if (InMarker) CloseMarker();
  if (!InPara) StartPara();
  StartPLine();
  if (FontGen != FontGenSeen) {
    if (!StartCharFmt() && FontChanged()) DescribeFontDiff();
    FontGenSeen = FontGen;
  }
}

void StartText() {
  StartLine();
  StartString();
}

// The line ready for a statement of its own (a variable, a reference, a
// marker): the text's string, if one is open, is closed.
void StartInLine() {
  StartLine();
  EndString();
}

void EndCFormatDef();

void SetFontTag(Font& f, const char* name) {
  char tag[kTagArea + 1];
  NameForm(tag, name);
  Font::setName(f.tag, sizeof f.tag, tag);
}

void BeginCFormatDef(const char* name) {
  EndCFormatDef();
  InCFormat = 1;
  CFmtSet = 0;
  FntPend = FntDefault;
  SetFontTag(FntPend, name);
}

void EndCFormatDef() {
  if (!InCFormat) return;
  InCFormat = 0;
  if (CharFmt* known = RetrieveFntDef(FntPend.tag)) {
    known->font = FntPend, known->set = CFmtSet;
  } else if (fntLL.size() < kMaxCharFormats) {
    fntLL.push_back({FntPend, CFmtSet, false});
  }
  FntPend = FntDefault;
}

void UtilizeCFormat(const char* name) {
  SetFontTag(FntPend, name);
  snprintf(charFmtInit, sizeof charFmtInit, "%s", FntPend.tag);
  if (CharFmt* c = RetrieveFntDef(charFmtInit)) {
    c->used = true;
    ApplyCharFormat(*c, FntPend);
  } else {
    charFmtInit[0] = 0;
  }
}

// The end of a run in a character format: the text after it has none.
void EndCharFormatRun() {
  if (InPLine) StartCharFmt();
  charFmtInit[0] = 0;
  memset(FntPend.tag, 0, sizeof FntPend.tag);
}

// The catalog of the character formats called, each with the fields it sets.
void PutCharFormats() {
  if (std::none_of(fntLL.begin(), fntLL.end(), [](const CharFmt& c) { return c.used; })) return;
  StartCommand("FontCatalog");
  for (const CharFmt& c : fntLL) {
    if (!c.used) continue;
    StartCommand("Font");
    if (c.font.tag[0]) PutFTag(c.font.tag);
    PutFontFields(c.font, nullptr, c.set);
    EndCommand();
  }
  EndCommand();
  PutLineEnd(1);
}

void PutPgfTag(const char* tag) {
  PutNamedArg("PgfTag", tag);
}

const char* const TabTypeNames[] = {"Left", "Right", "Center", "Left", "Decimal", "Left"};

int TabFillCh = 0;        // the fill of the stops being defined
uint8_t LastTSLeader = ' ';  // the leader the last stop written stated

void PutTabStops(const Pgf& pgf) {
  if (pgf.ntabs == 0) return;
  PutNumArg("PgfNumTabs", pgf.ntabs);
  for (int i = 0; i < pgf.ntabs; i++) {
    StartCommand("TabStop");
    PutThousArg("TSX", pgf.tabX[i]);
    StartCommand("TSType");
    PutOutCh(' ');
    PutOutString(TabTypeNames[pgf.tabType[i] % 6]);
    EndCommand();
    // A leader stays in force for the stops that follow until another is
    // stated; a stop without one states the thin space.
    const uint8_t leader = pgf.tabLeader[i];
    const bool blank = leader == 0 || leader == ' ';
    if (!blank || LastTSLeader != ' ') {
      StartCommand("TSLeaderStr");
      if (blank) {
        PutOutString(" `\\x12 '");
      } else {
        const char text[2] = {char(leader), 0};
        PutStringArg(text);
      }
      EndCommand();
      LastTSLeader = blank ? ' ' : leader;
    }
    EndCommand();
  }
}

// A tab in the text: a tab character, before 2.00 a tab code in the string.
void PutTab() {
  StartText();
  if (Below2()) return PutOutString("\\x09 ");
  EndString();
  PutArgText("Char", " Tab");
}

// A tab record: inside a tab definition a stop of the pending paragraph (the
// first 39 kept), in the text a tab character.
void SetTab(int code) {
  int32_t x = SetThousValue(TabUnits);
  if (InTabDef) {
    if (PgfPend.ntabs < kTabStops && x > 0) {
      PgfPend.tabX[PgfPend.ntabs] = x;
      PgfPend.tabLeader[PgfPend.ntabs] = uint8_t(TabFillCh >= 32 && TabFillCh <= 126 ? TabFillCh : 0);
      PgfPend.tabType[PgfPend.ntabs++] = uint8_t(code == TABALIGN ? 4 : code - TABLEFT);
    }
    return;
  }
  if (x > 0) PutTab();
}

const char* const PlacementNames[] = {"Anywhere", "ColumnTop", "PageTop", "LPageTop", "RPageTop"};
const char* const LineSpacingNames[] = {"Fixed", "Proportional", "Floating"};

// Autonumbers. A stream is defined once with the prefix, suffix, style and
// start of each of its levels; a use names the stream and a level, and its
// paragraph carries MIF's number format (a series label and one building block
// per level shown) and the number as counted here.
constexpr int kAnumLevels = 12;  // levels a definition fills
constexpr int kAnumCounted = 9;  // levels a stream counts
constexpr size_t kAnumNameMax = 80, kAnumAffixMax = 61;
struct AnumLevel {
  int symbol = 0, start = 1, next = 0, display = 2;
  char prefix[kAnumAffixMax + 1] = "", suffix[kAnumAffixMax + 1] = "";
};
struct AnumWork {
  char name[kAnumNameMax + 1] = "";
  AnumLevel level[kAnumLevels];
  int current = 0;
} tmpAnum;
struct AnumStream {
  AnumWork def;
  char label[kAnumCounted];
  int value[kAnumCounted];  // the value last shown
  bool used[kAnumCounted];
};
std::vector<AnumStream> frAnumLL;
int InAnumDef = 0, InAnumUse = 0, AnumLevelGiven = 0;
int UndefinedAnumUses = 0;  // uses of streams never defined, which number nothing
char anNameID = 'A';  // the next series label
long AnumTakenUntil = -1;  // a use read ahead for its paragraph ends here
// The number the next paragraph carries: its format and its text.
struct PendingNumber {
  bool set = false;
  std::string format, text;
} AnumPending;

AnumStream* OfrAnumSearch(const char* name) {
  for (AnumStream& a : frAnumLL)
    if (!strcmp(a.def.name, name)) return &a;
  return nullptr;
}

// Series labels are letters in order, "A" to "Z" then "a" to "z"; after them
// the stream's first label serves.
char NextSeriesLabel(char fallback) {
  if (anNameID == 0) return fallback;
  const char c = anNameID;
  anNameID = c == 'Z' ? 'a' : c == 'z' ? 0 : char(c + 1);
  return c;
}

const char StyleLetters[] = {'n', 'R', 'r', 'A', 'a', 'n'};

// A value in a level's style: decimal, roman numerals or letters (after "z"
// the letters go on "aa", "ab", ...).
std::string AnumValueText(char style, int v) {
  if (v < 1 && style != 'n') v = 1;
  if (style == 'R' || style == 'r') {
    static const std::pair<int, const char*> kRoman[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                         {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                         {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                         {1, "I"}};
    std::string out;
    for (const auto& [n, text] : kRoman)
      for (; v >= n && out.size() < 200; v -= n) out += text;
    if (style == 'r')
      for (char& c : out) c = char(c - 'A' + 'a');
    return out;
  }
  if (style == 'A' || style == 'a') {
    std::string out;
    for (int64_t n = v; n > 0 && out.size() < 16; n = (n - 1) / 26) out += char(style + (n - 1) % 26);
    std::reverse(out.begin(), out.end());
    return out;
  }
  return std::to_string(v);
}

void EndAnumDef() {
  InAnumDef = 0;
  const int last = std::clamp(tmpAnum.current, 0, kAnumLevels - 1);
  for (int l = last + 1; l < kAnumLevels; l++) {
    AnumLevel& d = tmpAnum.level[l];
    const AnumLevel& s = tmpAnum.level[last];
    d.symbol = s.symbol, d.display = s.display;
    memcpy(d.prefix, s.prefix, sizeof d.prefix);
    memcpy(d.suffix, s.suffix, sizeof d.suffix);
  }
  if (OfrAnumSearch(tmpAnum.name)) return;
  AnumStream a{};
  a.def = tmpAnum;
  a.label[0] = NextSeriesLabel('A');
  const char second = a.def.level[1].display == 1 ? a.label[0] : NextSeriesLabel(a.label[0]);
  for (int l = 1; l < kAnumCounted; l++) a.label[l] = second;
  frAnumLL.push_back(a);
}

// The end of a use: the stream's level is counted and the next paragraph gets
// its format and text. A use of a stream never defined numbers nothing.
void EndAnumUse() {
  InAnumUse = 0;
  AnumStream* a = OfrAnumSearch(tmpAnum.name);
  if (!a) {
    UndefinedAnumUses++;
    return;
  }
  const int level = std::clamp(AnumLevelGiven, 0, kAnumCounted - 1);
  const int next = tmpAnum.level[level].next;
  const AnumLevel* lv = a->def.level;
  const bool showAll = lv[level].display == 1;
  int& value = a->value[level];
  const bool first = !a->used[level];
  value = next > 0 ? next : first ? lv[level].start : value + 1;
  a->used[level] = true;
  for (int l = level + 1; l < kAnumCounted; l++) a->used[l] = false, a->value[l] = 0;
  std::string format = std::string(1, a->label[level]) + ":", text;
  auto escaped = [](const char* affix) {
    std::string out;
    for (const char* c = affix; *c; c++) out += *c == '<' ? std::string("\\\\<") : std::string(1, *c);
    return out;
  };
  for (int l = showAll ? 0 : level; l <= level; l++) {
    const char style = StyleLetters[lv[l].symbol >= 0 && lv[l].symbol <= 5 ? lv[l].symbol : 0];
    format.append(escaped(lv[l].prefix)).append(1, '<').append(1, style);
    if (l == level && (next > 0 || first)) format.append(1, '=').append(std::to_string(value));
    else if (l == level) format.append(1, '+');
    format.append(1, '>').append(escaped(lv[l].suffix));
    text.append(lv[l].prefix).append(AnumValueText(style, l == level ? value : std::max(a->value[l], 1)));
    text.append(lv[l].suffix);
  }
  AnumPending = {true, format, text};
}

void PutAutoNumLines() {
  if (!AnumPending.set || (Earlier && FrameVer < 200)) return PutKeyword("PgfAutoNum", "No");
  PutKeyword("PgfAutoNum", "Yes");
  PutNamedArg("PgfNumFormat", AnumPending.format.c_str());
  PutNamedArg("PgfNumString", AnumPending.text.c_str());
  AnumPending = {};
}

// The autonumber records.
void ProcANum(int code) {
  const int b = BControl;
  AnumLevel& l = tmpAnum.level[std::clamp(tmpAnum.current, 0, kAnumLevels - 1)];
  auto copy = [](char* dst, size_t size, const char* src) { snprintf(dst, size, "%s", src); };
  switch (code) {
    case ANUMDEF:
      if (VifIsZeroRecord()) {
        if (InAnumDef) EndAnumDef();
      } else if (OfrAnumSearch(SControl)) {
        SkipControl();  // a stream is defined once
      } else {
        tmpAnum = AnumWork{};
        copy(tmpAnum.name, sizeof tmpAnum.name, SControl);
        InAnumDef = 1;
      }
      break;
    case ANUMBER:
      if (VifIsZeroRecord()) {
        if (InAnumUse) EndAnumUse();
      } else if (Itell() <= AnumTakenUntil) {
        SkipControl();  // read ahead for its paragraph already
      } else if (!InAnumDef) {
        copy(tmpAnum.name, sizeof tmpAnum.name, SControl);
        for (AnumLevel& x : tmpAnum.level) x.next = 0;
        AnumLevelGiven = 0;
        InAnumUse = 1;
      }
      break;
    case ANUMLEV:
      // Levels beyond the twelfth are dropped.
      if (b >= 1 && b <= kAnumLevels) tmpAnum.current = AnumLevelGiven = b - 1;
      break;
    case ANUMSYM:
      if (InAnumDef) l.symbol = b;
      break;
    case ANUMPRE:
      if (InAnumDef) copy(l.prefix, sizeof l.prefix, SControl);
      break;
    case ANUMSUF:
      if (InAnumDef) copy(l.suffix, sizeof l.suffix, SControl);
      break;
    case ANUMDIS:
      if (InAnumDef) l.display = b;
      break;
    case ANUMSET:
      if (InAnumDef) l.start = std::max(1, int(int16_t(IControl)));
      else if (InAnumUse) l.next = std::max(1, int(int16_t(IControl)));
      break;
    default: break;
  }
}

// A body paragraph while the text stands in one column of a page of several
// spans all of them; the earlier generation has no such style.
bool Straddles() { return !Earlier && !InTbl && !InCell && !InHofFlow && PagCurr.columns > 1 && currPcols == 1; }

// The stops' three tables lie one after the other: one compare takes them all.
constexpr size_t kTabTables = offsetof(Pgf, tabLeader) + sizeof(Pgf::tabLeader) - offsetof(Pgf, tabX);
static_assert(offsetof(Pgf, tabType) == offsetof(Pgf, tabX) + sizeof(Pgf::tabX) &&
                  offsetof(Pgf, tabLeader) == offsetof(Pgf, tabType) + sizeof(Pgf::tabType),
              "the stops' tables follow each other");
bool SameTabs(const Pgf& p, const Pgf& q) { return p.ntabs == q.ntabs && !memcmp(p.tabX, q.tabX, kTabTables); }

// A paragraph format's statements in MIF's order: all of them (ref null, the
// catalog), or only those in which the record differs from ref (a paragraph's
// overrides); the autonumber and placement style are always stated.
void PutPgfFields(const Pgf& p, const Pgf* ref) {
  auto diff = [&](int a, int b) { return !ref || a != b; };
  const std::pair<const char*, int> inds[] = {
      {"PgfLIndent", p.leftIndent()}, {"PgfFIndent", p.firstIndent()}, {"PgfRIndent", p.rind}};
  const int refInds[] = {ref ? ref->leftIndent() : 0, ref ? ref->firstIndent() : 0, ref ? ref->rind : 0};
  for (size_t i = 0; i < 3; i++) {
    if (!diff(inds[i].second, refInds[i])) continue;
    StartCommand(inds[i].first);
    PutOutThous(inds[i].second);
    EndCommand();
  }
  if (diff(p.align, ref ? ref->align : 0)) PutKeyword("PgfAlignment", AlignNames[p.align & 3]);
  if (diff(p.placement, ref ? ref->placement : 0)) PutKeyword("PgfPlacement", PlacementNames[p.placement % 5]);
  const std::pair<const char*, int> spaces[] = {{"PgfSpBefore", p.spBefore}, {"PgfSpAfter", p.spAfter}};
  const int refSpaces[] = {ref ? ref->spBefore : 0, ref ? ref->spAfter : 0};
  for (size_t i = 0; i < 2; i++) {
    if (!diff(spaces[i].second, refSpaces[i])) continue;
    StartCommand(spaces[i].first);
    PutOutTwips(spaces[i].second);
    EndCommand();
  }
  if (diff(p.withPrev, ref ? ref->withPrev : 0)) PutKeyword("PgfWithPrev", p.withPrev ? "Yes" : "No");
  if (diff(p.withNext, ref ? ref->withNext : 0)) PutKeyword("PgfWithNext", p.withNext ? "Yes" : "No");
  if (diff(p.blockSize, ref ? ref->blockSize : 0)) {
    PutNumArg("PgfBlockSize", p.blockSize);
  }
  if (ref) PutAutoNumLines();
  else PutKeyword("PgfAutoNum", "No");
  if (diff(p.lineSpacing, ref ? ref->lineSpacing : 0))
    PutKeyword("PgfLineSpacing", LineSpacingNames[p.lineSpacing % 3]);
  if (diff(p.leading, ref ? ref->leading : 0)) {
    PutTwipsArg("PgfLeading", p.leading);
  }
  if (diff(p.hyphenate != 0, ref ? ref->hyphenate != 0 : 0)) {
    PutKeyword("PgfHyphenate", p.hyphenate ? "Yes" : "No");
    if (p.hyphenate && p.hyphenMax) {
      PutNumArg("HyphenMaxLines", p.hyphenMax);
    }
  }
  static const char* const kCellAligns[] = {"Top", "Bottom", "Middle"};
  if (!Earlier && (ref ? p.cellAlignSet : 1))
    PutKeyword("PgfCellAlignment", p.cellAlignSet ? kCellAligns[p.cellAlign % 3] : "Middle");
  PutKeyword("PgfPlacementStyle", Straddles() ? "StraddleNormalOnly" : "Normal");
  if (!ref || !SameTabs(p, *ref)) {
    if (p.ntabs == 0) {
      PutNumArg("PgfNumTabs", 0);
    }
    PutTabStops(p);
  }
}

// What a paragraph's Pgf statement is made from when its tab stops are those of
// its format and it starts no autonumber: the fields PutPgfFields compares, of
// the paragraph and of its format, and whether it straddles.
struct PgfDiff {
  struct Fields {
    int ind[3], align, placement, spBefore, spAfter, withPrev, withNext, blockSize, lineSpacing, leading, hyphenate,
        hyphenMax, cellAlign, cellAlignSet;
    explicit Fields(const Pgf& p)
        : ind{p.leftIndent(), p.firstIndent(), p.rind}, align(p.align), placement(p.placement), spBefore(p.spBefore),
          spAfter(p.spAfter), withPrev(p.withPrev), withNext(p.withNext), blockSize(p.blockSize),
          lineSpacing(p.lineSpacing), leading(p.leading), hyphenate(p.hyphenate), hyphenMax(p.hyphenMax),
          cellAlign(p.cellAlign), cellAlignSet(p.cellAlignSet) {}
    Fields() = default;
    // The fields are compared and hashed as the bytes they are, eight at a time.
    bool operator==(const Fields& o) const { return memcmp(this, &o, sizeof o) == 0; }
    uint32_t hash() const {
      const char* b = reinterpret_cast<const char*>(this);
      uint64_t h = uint32_t(cellAlignSet);
      for (size_t at = 0; at + 8 <= sizeof *this; at += 8) {
        uint64_t w;
        memcpy(&w, b + at, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
      }
      return uint32_t(h >> 32);
    }
  };
  static_assert(std::has_unique_object_representations_v<Fields>, "fields compare byte by byte");
  Fields p, form;
  bool straddles = false;
  bool operator==(const PgfDiff& o) const { return p == o.p && form == o.form && straddles == o.straddles; }
};
// A paragraph's opening statements are made from its Pgf statement's fields
// and its tag.
struct ParaHead {
  struct Of {
    const PgfDiff& pgf;
    const char* tag;
  };
  PgfDiff pgf;
  char tag[kTagArea + 1] = "";
  bool operator==(const Of& o) const { return pgf == o.pgf && !strcmp(tag, o.tag); }
  ParaHead& operator=(const Of& o) {
    pgf = o.pgf;
    snprintf(tag, sizeof tag, "%s", o.tag);
    return *this;
  }
  // The tag's first eight bytes up to its end: the rest of the tag's area may
  // hold anything.
  static uint32_t tagHash(const char* tag) {
    uint64_t w;
    memcpy(&w, tag, 8);
    const uint64_t zeros = (w - 0x0101010101010101u) & ~w & 0x8080808080808080u;
    if (zeros) w &= (zeros & -zeros) - 1;
    return uint32_t((w * 0x9E3779B97F4A7C15u) >> 32);
  }
};
static_assert(sizeof(Pgf::tag) == sizeof(ParaHead::tag), "a paragraph's tag fits the key whole");
LinesKept<ParaHead, 64> gParaHeads;

// A paragraph's opening: the Para statement, its tag, the Pgf statement that
// sets it apart from its format, and its first line's statement left open.
void PutParaHead(const Pgf& p, const Pgf& form) {
  auto make = [&] {
    StartCommand("Para");
    PutPgfTag(p.tag);
    StartCommand("Pgf");
    PutPgfFields(p, &form);
    EndCommand();
    if (!InPLine) StartCommand("ParaLine");
  };
  if (InPLine || AnumPending.set || !SameTabs(p, form)) return make();
  const PgfDiff key{PgfDiff::Fields(p), PgfDiff::Fields(form), Straddles()};
  // The format is the tag's (the key holds its fields all the same).
  gParaHeads.put(ParaHead::Of{key, p.tag},
                 ((uint32_t(CommandLevel) * 31 + key.p.hash()) * 31 + key.straddles) * 31 + ParaHead::tagHash(p.tag),
                 make);
}

// Page headers and footers: where the first contents of each kind start in the
// stream. Kinds 1 and 2 are the header and footer of every page, 3 and 4 of
// left pages, 5 and 6 of right pages, 7 and 8 of the first page.
struct HofRecord {
  int present;
  long position;
};
HofRecord HOF_Record[9];
int hofsNotInMargins = 0;  // the headers and footers take the whole margin
constexpr int kHofHeight = 750;
// The text flows of headers and footers: the rectangle each starts in and where
// its contents are; written after the main flow.
struct TFlow {
  int id;
  long position;
  int rect;         // a text rectangle's flow in a frame, ended by its callout's end
  int hofKind = 0;  // the header's or footer's kind whose flow this is
};
std::vector<TFlow> tflowLL;
int CurHofKind = 0;  // of the header or footer flow being written
int TextRectNum = 2000;
int docTFlowID = 0;  // the first paragraph of the flow being written names its rectangle
int InRectFlow = 0;  // a frame's text rectangle is written

// Only the first contents of a kind count; those of every page stand for the
// left and right pages that have none of their own. The contents are read
// again when the master pages' flows are written.
void StoreHofCont(int kind) {
  if (kind >= 1 && kind <= 8 && !HOF_Record[kind].present) {
    const long at = Itell();
    if (kind <= 2)
      for (int other : {kind + 2, kind + 4})
        if (!HOF_Record[other].present) HOF_Record[other] = {1, at};
    HOF_Record[kind] = {1, at};
    GraphNoteFramesOfGroup(HOFCONT, kind % 2 == 1 ? 2 : 4);
  }
  SkipControl();
}

// The pending paragraph's stops before an alignment to the right margin added
// one to them, given back once its Pgf statement is written.
struct TabStops {
  int n;
  int x[kTabStops];
  uint8_t type[kTabStops], leader[kTabStops];
  void save(const Pgf& p) {
    n = p.ntabs;
    memcpy(x, p.tabX, sizeof x), memcpy(type, p.tabType, sizeof type), memcpy(leader, p.tabLeader, sizeof leader);
  }
  void restore(Pgf& p) const {
    p.ntabs = n;
    memcpy(p.tabX, x, sizeof x), memcpy(p.tabType, type, sizeof type), memcpy(p.tabLeader, leader, sizeof leader);
  }
} StopsBeforeLeader;

// Space that empty lines leave before the next paragraph, in twips; a format
// called that no paragraph has carried yet.
int ExtraSpace = 0, NewForm = 0;

void StartPara() {
  // A paragraph at the top of the flow or of a page or column takes no space
  // from empty lines before it, nor a space before of its own.
  const int spBefore = PgfPend.spBefore;
  if (firstFlow || PgfPend.placement != 0) ExtraSpace = 0;
  if (PgfPend.placement != 0) PgfPend.spBefore = 0;
  if (ExtraSpace > 0) PgfPend.spBefore += ExtraSpace;
  ExtraSpace = 0;
  NewForm = 0;
  PageSizeSet = 1;
  // In a cell the paragraph takes the cell's alignment and stays within the
  // cell; a title has no space around it.
  if (InCell || InTitle) {
    if (InTitle) PgfPend.spBefore = PgfPend.spAfter = 0;
    PgfPend.cellAlign = cellVertAlign - 4, PgfPend.cellAlignSet = 1;
    PgfPend.lind = std::min(PgfPend.lind, 2500);
    PgfPend.find = std::min(PgfPend.find, 2500);
    PgfPend.hang = std::min(PgfPend.hang, 2500);
    PgfPend.rind = 0;
  } else {
    PgfPend.cellAlignSet = 0;
  }
  LookAheadANumber();
  LookAheadParagraph();
  SetLeading(PgfPend, FntPend);
  const Pgf& form = RetrievePgfDef(PgfPend.tag, 1);
  // Columns that stand side by side (a column type): the text going back to the
  // first column while it stands in several ends the run of columns above with
  // an empty paragraph over all of them; going on to a later column while it
  // stands in one starts the paragraph at a column's top.
  const bool bodyText = !InCell && !InTitle && !InHofFlow && !InRectFlow;
  if (!Earlier && bodyText && ColumnChange && !newColumns && ColumnNumber != 0 && ColumnType != 0) {
    if (ColumnNumber == 1 && currPcols >= 2) WriteEmptyStradPara();
    else if (ColumnNumber >= 2 && currPcols == 1 && ColumnNumber <= PagCurr.columns) PgfPend.placement = 1;
  }
  ColumnChange = 0;
  PutParaHead(PgfPend, form);
  // A stop the paragraph's alignment to the right margin adds is its own.
  if (LeaderPos) StopsBeforeLeader.restore(PgfPend);
  // The format's font is the paragraph's; the running font is stated against it.
  FntCurr.assign(form.font);
  PgfPend.placement = 0;  // a break is carried by one paragraph only
  PgfPend.spBefore = spBefore;
  InPara = InPLine = 1;
  if (docTFlowID) {
    PutNumArg("TextRectID", docTFlowID);
    docTFlowID = 0;
  } else if (firstFlow && !InHofFlow) {
    PutNumArg("TextRectID", 1);
    firstFlow = 0;
  }
  PutOutIndexTokens();
  FontGen++;
}

// An empty paragraph over all columns, with no space around it, which MIF ends
// the columns above with: the paragraph that follows begins the next run.
void WriteEmptyStradPara() {
  StartCommand("Para");
  PutPgfTag(PgfPend.tag);
  StartCommand("Pgf");
  PutTwipsArg("PgfSpBefore", 0);
  PutTwipsArg("PgfSpAfter", 0);
  PutKeyword("PgfPlacementStyle", "StraddleNormalOnly");
  EndCommand();
  StartCommand("ParaLine");
  StartString();
  PutOutCh(' ');
  EndString();
  EndCommand();
  EndCommand();
}

void EndPara() {
  pgfHasPgRef = LeaderPos = 0;
  if (!InPara) return;
  CloseMarker();
  // The string, the line and the paragraph closed in one run.
  EndCommands((InString != 0) + (InPLine != 0) + 1, InString ? "'" : "");
  InString = InPLine = InPara = InDQuote = 0;
}

// A paragraph end in the text. Without a paragraph it is an empty line, whose
// height goes before the next paragraph; after a format call that no text
// followed it is a paragraph of one blank.
void EndTextPara() {
  if (InPara) return EndPara();
  if (!NewForm) {
    ExtraSpace += LineSpaceSize;
    return;
  }
  StartText();
  PutOutCh(' ');
  EndPara();
}

void PutHardReturn() {
  StartText();
  PutOutString("\\x09 ");
  EndString();
  EndCommand();
  InPLine = 0;
  StartPLine();
  StartString();
}

void PutHex(int code) {
  StartText();
  static const char kHex[] = "0123456789abcdef";
  const uint8_t b[] = {'\\', 'x', uint8_t(kHex[(code >> 4) & 15]), uint8_t(kHex[code & 15]), ' '};
  PutOutRun(b, sizeof b);
}

// The named characters MIF writes as themselves.
struct CharLit {
  const char* name;
  int code;
};
constexpr CharLit CharLits[] = {
    {"acute", 39},       {"ampersand", 38},    {"angleleft", 60},       {"angleright", 62},
    {"asteriskmath", 42}, {"backslash", 92},   {"bar", 124},            {"barbroken", 124},
    {"braceleft", 123},  {"braceright", 125},  {"bracketleft", 91},     {"bracketright", 93},
    {"circumflex", 94},  {"colon", 58},        {"comma", 44},           {"dollar", 36},
    {"equal", 61},       {"exclam", 33},       {"fraction", 47},        {"grave", 96},
    {"greater", 62},     {"less", 60},         {"logicaland", 38},      {"logicalor", 124},
    {"minus", 45},       {"minute", 39},       {"multiply", 120},       {"number", 35},
    {"numbersign", 35},  {"parenleft", 40},    {"parenright", 41},      {"percent", 37},
    {"period", 46},      {"plus", 43},         {"question", 63},        {"quotesingle", 39},
    {"quotesinglleft", 96}, {"quotesinglright", 39}, {"quotedbl", 34},  {"quotedblleft", 34},
    {"quotedblright", 34}, {"second", 34},     {"semicolon", 59},       {"similar", 126},
    {"slash", 47},       {"space", 32},        {"tilde", 126},          {"tint1", 95},
    {"tint2", 95},       {"tint3", 95},        {"black", 95},           {"underscore", 95},
};

// A character of a symbol font: the font changes for it and back after it.
void PutFontChar(const char* family, int code) {
  Font saved = FntPend;
  Font::setName(FntPend.family, sizeof FntPend.family, family);
  FntPend.weight = FntPend.angle = 0;
  FontGen++;
  PutHex(code);
  FntPend = saved;
  FontGen++;
}

template <size_t N>
int GlyphIndex(const std::array<std::string_view, N>& table, std::string_view name) {
  for (size_t i = 0; i < N; i++)
    if (table[i] == name) return int(i);
  return -1;
}

// What a glyph name of two or more characters is written as, found in the
// glyph tables in their order.
struct SpecGlyph {
  enum Kind : uint8_t { kSymbol, kZapf, kHex, kChar, kFraction, kSuper, kSub, kNothing, kUnknown } kind;
  int code;
};

// The names no table holds: families of bullets and signs by their first
// letters, box drawing as lines, circled digits, one raised or lowered
// character, and fractions.
SpecGlyph resolveComposed(const char* name) {
  auto starts = [](const char*& n, const char* prefix) {
    const size_t len = strlen(prefix);
    if (strncmp(n, prefix, len) != 0) return false;
    n += len;
    return true;
  };
  const char* n = name;
  if (starts(n, "bullet") || starts(n, "square") || starts(n, "black")) return {SpecGlyph::kHex, 165};
  if (starts(n, "copyright")) return {SpecGlyph::kHex, 169};
  if (starts(n, "register")) return {SpecGlyph::kHex, 168};
  if (starts(n, "trademark")) return {SpecGlyph::kHex, 170};
  if (starts(n, "triangle")) return {SpecGlyph::kZapf, 115};
  constexpr SpecGlyph kVertical{SpecGlyph::kSymbol, 189}, kHorizontal{SpecGlyph::kHex, 208};
  constexpr SpecGlyph kNone{SpecGlyph::kNothing, 0};
  if (starts(n, "line")) {
    starts(n, "dbl");
    return starts(n, "hor") ? kHorizontal : starts(n, "vert") ? kVertical : kNone;
  }
  if (starts(n, "tee")) {
    starts(n, "dbl");
    if (starts(n, "left") || starts(n, "right") || starts(n, "up")) return kVertical;
    return starts(n, "down") ? kHorizontal : kNone;
  }
  if (starts(n, "corner")) {
    starts(n, "dbl");
    return starts(n, "top") ? SpecGlyph{SpecGlyph::kHex, 17} : starts(n, "bot") ? kVertical : kNone;
  }
  if (starts(n, "cross")) return kVertical;
  if (name[0] == 'p' && name[1] == 's' && name[2] >= '0' && name[2] <= '9') return {SpecGlyph::kZapf, name[2] + 143};
  if (strlen(name) == 4 && !strncmp(name, "sup", 3)) return {SpecGlyph::kSuper, static_cast<unsigned char>(name[3])};
  if (strlen(name) == 4 && !strncmp(name, "sub", 3)) return {SpecGlyph::kSub, static_cast<unsigned char>(name[3])};
  if (!strncmp(name, "frac", 4) && strlen(name) == 6) return {SpecGlyph::kFraction, 0};
  return {SpecGlyph::kUnknown, 0};
}

SpecGlyph resolveSpec(const char* name) {
  std::string_view n = !strcmp(name, "bulletopen") ? "circleshadow" : !strcmp(name, "squareopen") ? "squareshadow" : name;
  if (int i = GlyphIndex(CharSymList, n); i >= 0) return {SpecGlyph::kSymbol, i + kCharSymListFirst};
  if (n == "arrowblackright") n = "arrowright";
  else if (n == "ballot") n = "squareshadowdrop";
  if (int i = GlyphIndex(CharSymHList, n); i >= 0) return {SpecGlyph::kSymbol, i + kCharSymHListFirst};
  if (int i = GlyphIndex(CharHList, n); i >= 0) return {SpecGlyph::kHex, i + kCharHListFirst};
  if (int i = GlyphIndex(CharZapfList, n); i >= 0) return {SpecGlyph::kZapf, i + kCharZapfListFirst};
  if (int i = GlyphIndex(CharZapfHList, n); i >= 0) return {SpecGlyph::kZapf, i + kCharZapfHListFirst};
  for (const CharLit& l : CharLits)
    if (!strcmp(l.name, name)) return {strchr("<>`'\"\\", l.code) ? SpecGlyph::kHex : SpecGlyph::kChar, l.code};
  return resolveComposed(name);
}

void PutSpecString(const char* name) {
  if (!name || !*name) return;
  if (!name[1]) return PutHex(static_cast<unsigned char>(name[0]));
  // A document uses few glyph names, many times: each is looked up once (up to
  // a bound, so that a stream of ever new names does not fill memory).
  static std::unordered_map<std::string, SpecGlyph> known;
  SpecGlyph g;
  if (auto it = known.find(name); it != known.end()) {
    g = it->second;
  } else {
    g = resolveSpec(name);
    if (known.size() < 4096) known.emplace(name, g);
  }
  switch (g.kind) {
    case SpecGlyph::kSymbol: return PutFontChar("Symbol", g.code);
    case SpecGlyph::kZapf: return PutFontChar("ZapfDingbats", g.code);
    case SpecGlyph::kHex: return PutHex(g.code);
    case SpecGlyph::kChar:
      StartText();
      PutOutCh(g.code);
      return;
    case SpecGlyph::kFraction:
      StartText();
      PutTextChar(name[4]);
      PutOutCh('/');
      PutTextChar(name[5]);
      return;
    case SpecGlyph::kSuper:
    case SpecGlyph::kSub: {
      const int script = FntPend.script;
      FntPend.script = g.kind == SpecGlyph::kSuper ? 2 : 3;
      FontGen++;
      StartText();
      PutTextChar(g.code);
      FntPend.script = script;
      FontGen++;
      return;
    }
    case SpecGlyph::kNothing: return;
    case SpecGlyph::kUnknown:
      StartText();
      PutOutCh('?');
      return;
  }
}

// One text byte; 0 when it is the 0 that starts a record (pushed back).
int WriteTextChar(int c) {
  switch (c) {
    case 0: IRead--; return 0;
    case 1: StartText(); PutOutString(Before2("\\x12 ", "\\x04 ")); break;
    case 2: StartText(); PutOutString(Before2("\\x13 ", "\\x04 ")); break;
    case 3: StartText(); PutOutString(Before2("\\x14 ", "\\x04 \\x04 ")); break;
    case 4: StartText(); PutOutString("\\xd2 "); InDQuote = 1; break;
    case 10: PutHardReturn(); break;
    case 11: StartText(); PutOutString("\\xd0 "); break;
    case 12: StartText(); PutOutString("\\xd1 "); break;
    case 13: EndTextPara(); break;
    case 29: StartText(); PutOutString(Before2("\\x04 ", "\\x06 ")); break;
    case 30: StartText(); PutOutString(Before2("\\x15 ", "\\x2d ")); break;
    case 31: StartText(); PutOutString(Before2("\\x11 ", "\\x04 ")); break;
    case 32:
      StartText();
      PutOutCh(' ');
      if (Column > 65 - CommandLevel) EndString();  // the next text opens a new string
      break;
    case '"':
      StartText();
      if (LastChOut >= '0' && LastChOut <= '9') {
        PutOutCh('"');
      } else if (InDQuote) {
        PutOutString("\\xd3 ");
        InDQuote = 0;
      } else {
        PutOutCh('"');
      }
      break;
    case '\'': StartText(); PutOutString("\\xd5 "); break;
    case '<': StartText(); PutOutString("\\x3c "); break;
    case '>': StartText(); PutOutString("\\x3e "); break;
    case '\\': StartText(); PutOutString("\\x5c "); break;
    case '`': StartText(); PutOutString("\\xd4 "); break;
    default:
      if (c >= 33 && c <= 126) {
        StartText();
        PutOutCh(c);
      }
  }
  return 1;
}

void ProcessText() {
  while (!Done && ErrType == 0) {
    if (pgfHasPgRef && IRead >= 0 && IRead <= ILast && strchr("oOtsS", InBuf[IRead]) && InBuf[IRead] != 0 &&
        DropPageWord() > 0)
      continue;
    // The body's lines go to the work file's buffer in one pass over their text;
    // out of a quotation a double quote goes as it is there, as it would below.
    // A run that stops at a record's 0 ends the text there, as the 0 read
    // next would.
    // Right after StartText the paragraph, its line and the string are open,
    // no marker is and the font is stated, whatever way it went: then only
    // what it leaves as it found it is tested.
    enum class Run { none, taken, atRecord };
    auto bodyRun = [](bool textStarted) {
      if (!(OutToTemp && CommandLevel >= 2 && CommandLevel <= 64 && IRead >= 0 &&
            (textStarted || (InString && InPara && InPLine && FontGen == FontGenSeen && !InMarker))))
        return Run::none;
      const long end = std::min(ILimit, ILast + 1);
      if (end > IRead) IRead += long(PutStringRuns(InBuf + IRead, size_t(end - IRead), 65, !InDQuote));
      return IRead < end && InBuf[IRead] == 0 ? Run::atRecord : Run::taken;
    };
    // A character that goes out as it is, in a paragraph begun, opens the
    // string and sets the font as any text does, and then goes with its run.
    if (InPara && !pgfHasPgRef && IRead >= 0 && IRead < ILimit && IRead <= ILast &&
        VdInRun<0x21, 0x7E, '"', '\'', '<', '>', '\\', '`'>(InBuf[IRead])) {
      StartText();
      if (const Run run = bodyRun(true); run != Run::none) {
        if (run == Run::atRecord) return;
        continue;
      }
      PutOutCh(InBuf[IRead++]);
    } else if (!WriteTextChar(GetIn())) {
      break;
    }
    if (pgfHasPgRef) continue;  // byte by byte while the words may come
    // After a character has opened the string and set the font, the
    // characters MIF takes into a string as they are go out as one run.
    if (!InString || IRead < 0) continue;
    if (const Run run = bodyRun(false); run != Run::none) {
      if (run == Run::atRecord) return;
      continue;
    }
    // Spaces go with the run while a space's StartText would do nothing and
    // the line has room for it (the space that passes the line's end closes
    // the string, and a changed font is written at the next text).
    for (;;) {
      const long room = InPara && InPLine && FontGen == FontGenSeen ? 65 - CommandLevel - Column : 0;
      // The first blank past the room ends the run at the latest: the run is
      // looked for no further.
      const long end = std::min(ILimit, ILast + 1);
      const uint8_t* p = InBuf + IRead;
      size_t n = end > IRead ? size_t(end - IRead) : 0;
      const size_t from = size_t(std::clamp<long>(room, 0, long(n)));
      if (const void* space = memchr(p + from, ' ', n - from)) n = size_t(static_cast<const uint8_t*>(space) - p);
      n = VdRunLength<0x20, 0x7E, '"', '\'', '<', '>', '\\', '`'>(p, n);
      PutOutRun(p, n);
      IRead += long(n);
      // A blank that passes the line's end with a character after it that goes
      // out as it is: the blank ends the string and the character opens the
      // next, here in one step, and the run goes on.
      if (ErrType || !(room > 0 && !InMarker && IRead + 1 < end && InBuf[IRead] == ' ' && Column + 1 > 65 - CommandLevel &&
            VdInRun<0x21, 0x7E, '"', '\'', '<', '>', '\\', '`'>(InBuf[IRead + 1])))
        break;
      PutOutCh(' ');
      PutStringBreak();
      PutOutCh(InBuf[IRead + 1]);
      IRead += 2;
    }
  }
}

void ProcUnicode() {
  long ch;
  while ((ch = VdReadUnicode()) > 0) {
    if (ch < 127) {
      WriteTextChar(int(ch));
    } else {
      std::string_view n = ch <= 255 ? VdGlyphName(CharWWinList, kCharWWinListFirst, int(ch)) : std::string_view{};
      PutSpecString(n.empty() ? "unknown-glyph" : std::string(n).c_str());
    }
  }
}

void SkipGroup() {
  SkipControl();
  SkippedGroups++;
}

void PutOutFace(const char* name) {
  if (!strcmp(name, "samefont")) return;
  if (strlen(name) < 2) name = "Times";
  const int family = FontFamily(name);
  Font::setName(FntPend.family, sizeof FntPend.family, family < 0 ? name : FnameList[family]);
  FntPend.psIndex = family < 0 ? 0 : family == 1 && strstr(name, "arrow") ? 8 : FamilyFaces[family];
}

// Sizes come in hundredths of a point (unit 4) or as a pitch (unit 6, tenths of
// characters per inch, read as the size of the font of that pitch); other
// units are unknown.
void PutOutSize(int v) {
  if (FontUnits == 6 && v != 0) v = ((12000 / v + 5) / 10) * 100;
  else if (FontUnits != 4) return;
  if (Earlier && FrameVer <= 300 && v < 400) v = 400;
  else if (v <= 199 && !Earlier) v = 200;
  else if (v <= 299) v = 300;
  else if (v <= 399) v = 400;
  else if (v > 7200) v = 7200;
  FntPend.size = v;
}

// Merge fields become MIF's document variables; the first field of each kind
// fixes the format of its variable.
int dateForm = 0, timeForm = 0, dateSep = 0, timeSep = 0;
int dateLong = 0, dateShort = 0, dateSeparator = 0, timeLong = 0, timeLgSep = 0, timeShort = 0, timeShSep = 0;

void PutVariable(const char* name) {
  StartInLine();
  StartCommand("Variable");
  PutNamedArg("VariableName", name);
  EndCommand();
}

void fix(int& field, int value) {
  if (field == 0) field = value;
}

void PutOutMerge(int type) {
  if (Earlier) {
    if (FrameVer < 300) return;  // the first versions have no variables
    if (type > 3) type = 4;
  }
  switch (type) {
    case 0: return PutVariable("Current Page #");
    case 4: return PutVariable("Page Count");
    case 1:
      if ((dateForm >= 1 && dateForm <= 4) || (dateForm >= 11 && dateForm <= 14)) {
        fix(dateLong, dateForm);
        return PutVariable("Current Date (Long)");
      }
      if (dateForm >= 5 && dateForm <= 10) {
        if (dateShort == 0) dateShort = dateForm, dateSeparator = dateSep;
      } else if (dateShort == 0) {
        dateShort = 6, dateSeparator = '/';
      }
      return PutVariable("Current Date (Short)");
    case 2:
      if (timeForm == 1 || timeForm == 2) {
        if (timeLong == 0) timeLong = timeForm, timeLgSep = timeSep;
        return PutVariable("Modification Date (Long)");
      }
      if (timeShort == 0) timeShort = timeForm >= 3 && timeForm <= 6 ? timeForm : 4, timeShSep = timeSep;
      return PutVariable("Modification Date (Short)");
    case 3:
      PutVariable("Current Date (Long)");
      return PutVariable("Modification Date (Short)");
    default: return;
  }
}

void PutVarFormat(const char* name, const char* comment, const std::string& def) {
  StartCommand("VariableFormat");
  if (comment) PutOutString(comment);
  PutNamedArg("VariableName", name);
  PutNamedArg("VariableDef", def.c_str());
  EndCommand();
}

void PutOutVarDefs() {
  if (timeShort == 0) timeShort = 4;
  if (timeLong == 0) timeLong = 2;
  if (dateShort == 0) dateShort = 6;
  if (dateLong == 0) dateLong = 3;
  auto sep = [](int c) { return c > 0 && c < 256 ? std::string(1, char(c)) : std::string(); };
  std::string longDate;
  switch (dateLong) {
    case 1: longDate = "<$dayname>, <$monthname> <$daynum> <$year>"; break;
    case 2: longDate = "<$dayname>, <$monthname> <$daynum>"; break;
    case 13: longDate = "<$monthname>, <$shortyear>"; break;
    case 4: longDate = "<$shortmonthname> <$daynum01>, <$year>"; break;
    case 14: longDate = "<$shortmonthname>-<$shortyear>"; break;
    case 11: longDate = "<$daynum> <$monthname>, <$year>"; break;
    case 12: longDate = "<$daynum>-<$shortmonthname>-<$shortyear>"; break;
    default: longDate = "<$monthname> <$daynum>, <$year>";
  }
  const std::string d = sep(dateSeparator);
  std::string shortDate;
  switch (dateShort) {
    case 5: shortDate = "<$monthnum>" + d + "<$daynum>" + d + "<$year>"; break;
    case 7: shortDate = "<$daynum>" + d + "<$monthnum>" + d + "<$year>"; break;
    case 8: shortDate = "<$daynum>" + d + "<$monthnum>" + d + "<$shortyear>"; break;
    case 9: shortDate = "<$year>" + d + "<$monthnum>" + d + "<$daynum>"; break;
    case 10: shortDate = "<$shortyear>" + d + "<$monthnum>" + d + "<$daynum>"; break;
    default: shortDate = "<$monthnum>" + d + "<$daynum>" + d + "<$shortyear>";
  }
  const std::string tl = sep(timeLgSep), ts = sep(timeShSep);
  if (timeLong != 1 && timeLong != 2) timeLong = 2;
  std::string time24 = "<$hour24>" + tl + "<$minute00>" + (timeLong == 1 ? tl + "<$second00>" : "");
  if (timeShort < 3 || timeShort > 6) timeShort = 4;
  std::string time12 = "<$hour>" + ts + "<$minute00>" + (timeShort == 3 || timeShort == 5 ? ts + "<$second00>" : "") +
                       (timeShort == 3 || timeShort == 4 ? " " : "") + "<$ampm>";
  StartCommand("VariableFormats");
  PutVarFormat("Current Page #", nullptr, "<$curpagenum>");
  PutVarFormat("Current Date (Long)", "  #Modified to be Text Date Variable", longDate);
  PutVarFormat("Current Date (Short)", "  #Modified to be Numeric Date Variable", shortDate);
  PutVarFormat("Modification Date (Long)", "  #Modified to be 24 Hr. Time Variable", time24);
  PutVarFormat("Modification Date (Short)", "  #Modified to be 12 Hr Time Variable", time12);
  PutVarFormat("Page Count", nullptr, "<$lastpagenum>");
  EndCommand();
}

void PutFootRef() {
  StartInLine();
  PutNumArg("FNote", curFtnNum);
  curFtnRef = curFtnNum++;
}

void ProcessControl();
void BeginFormat();
void EndFormat();
void UseFormat();

// A number that the paragraph about to start carries comes in its first
// records: they are read ahead (up to its text) so that its format can say so.
void LookAheadANumber() {
  if (frAnumLL.empty()) return;
  const long back = Itell();
  const int done = Done;
  SavedRecord saved;
  while (!Done && ErrType == 0) {
    if (GetIn() != 0 || Done || !VdReadRecord()) break;
    const int code = CCode1;
    if (code == PARSTART || code == VDUNICOD || code == TBLOBJ || code == FRAMETYP || code == SPECIALC) break;
    if (code == ANUMBER && !VifIsZeroRecord()) {
      ProcANum(ANUMBER);
      while (InAnumUse && !Done && ErrType == 0 && GetIn() == 0 && VdReadRecord())
        if (CCode1 == ANUMBER || CCode1 == ANUMLEV || CCode1 == ANUMSET) ProcANum(CCode1);
      InAnumUse = 0;
      AnumTakenUntil = Itell();
      break;
    }
  }
  if (Iseek(back) == 0) Done = done;
  saved.restore();
}

// A right stop at pos with the fill character (0 none) for an alignment to the
// right margin: no stop lies between the one before it (at from) and it.
void PutLeaderStop(int32_t from, int32_t pos, int fill) {
  Pgf& p = PgfPend;
  int n = 0;
  for (int i = 0; i < p.ntabs; i++) {
    if (p.tabX[i] > from && p.tabX[i] <= pos) continue;
    p.tabX[n] = p.tabX[i], p.tabType[n] = p.tabType[i], p.tabLeader[n] = p.tabLeader[i], n++;
  }
  p.ntabs = n;
  if (p.ntabs >= kTabStops) return;
  int at = 0;
  while (at < p.ntabs && p.tabX[at] < pos) at++;
  for (int i = p.ntabs; i > at; i--)
    p.tabX[i] = p.tabX[i - 1], p.tabType[i] = p.tabType[i - 1], p.tabLeader[i] = p.tabLeader[i - 1];
  p.tabX[at] = pos, p.tabType[at] = 1, p.tabLeader[at] = uint8_t(fill >= 33 && fill <= 126 ? fill : 0);
  p.ntabs++;
}

// What the paragraph about to start holds further on, up to its end: a page
// reference, and alignments to the right margin (with the leader character
// the stream gave before them), which need a right stop in its format.
// The records the paragraph look-ahead acts on; any other record lying whole in
// the buffer is stepped over by its length, unread.
constexpr std::array<bool, 256> kLookAheadCodes = [] {
  std::array<bool, 256> t{};
  for (int c : {PARSTART, FORMCALL, PAGBREAK, COLCONT, VDUNICOD, X_REF, ALEADER, ALIGNTYP, TABALIGN, TABCOMMA,
                FRAMETYP, TBLOBJ, FTNCONT, HOFCONT, TABDEF, FORMDEF, PROGBLK})
    t[size_t(c)] = true;
  for (int c = TABLEFT; c <= TABSPECL; c++) t[size_t(c)] = true;
  return t;
}();
// Where the pass over the text stops: those records and the extended ones.
constexpr std::array<bool, 256> kLookAheadStops = [] {
  std::array<bool, 256> t = kLookAheadCodes;
  t[VIF_EXTENDED] = true;
  return t;
}();

void LookAheadParagraph() {
  pgfHasPgRef = LeaderPos = 0;
  const long back = Itell();
  const int done = Done;
  // The record in hand is saved only once a record is read: most paragraphs
  // hold none the look-ahead reads, and its room is not even cleared for them.
  const int unicodeIn = VdUnicodeIn;
  alignas(SavedRecord) unsigned char savedRoom[sizeof(SavedRecord)];
  SavedRecord* saved = nullptr;
  int fill = AlignFillCh;
  int32_t lastTab = 0;
  while (VdUnicodeIn && VdReadUnicode() > 0) {  // the rest of a run the paragraph starts in
  }
  while (!Done && ErrType == 0) {
    // Text bytes other than the paragraph's end are passed over in runs, and
    // the records it does not act on that lie whole in the buffer with them,
    // by their length: what the loop below does with them, without its checks.
    if (!Done && IRead >= 0 && IRead < ILimit) {
      const long held = IDone ? ILast : ILast + 1;
      IRead += long(
          ParaLookAheadSpan(InBuf + IRead, size_t(ILimit - IRead), size_t(held - IRead), kLookAheadStops.data()));
    }
    const int c = GetIn();
    if (Done || c == 13) break;
    if (c != 0) continue;
    if (VifRecordHeld() && !kLookAheadCodes[InBuf[IRead]]) {
      IRead += 2 + InBuf[IRead + 1];
      continue;
    }
    if (!saved) saved = new (savedRoom) SavedRecord, saved->unicodeIn = unicodeIn;
    if (!VdReadRecord()) break;
    const int code = CCode1;
    if (code == PARSTART || code == FORMCALL || code == PAGBREAK || code == COLCONT) break;
    if (code == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (code == X_REF && BControl == 13) {
      pgfHasPgRef = 1;
    } else if (code == ALEADER) {
      fill = BControl;
    } else if (code == ALIGNTYP && (BControl == 7 || BControl == 1) && !LeaderPos && !InTbl) {
      LeaderPos = std::max(1, TextWidth() - PgfPend.rind);
      StopsBeforeLeader.save(PgfPend);
      PutLeaderStop(lastTab, LeaderPos, BControl == 7 ? fill : 0);
    } else if ((code >= TABLEFT && code <= TABSPECL) || code == TABALIGN || code == TABCOMMA) {
      lastTab = std::max(lastTab, SetThousValue(TabUnits));
    } else if ((code == FRAMETYP || code == TBLOBJ || code == FTNCONT || code == HOFCONT || code == TABDEF ||
                code == FORMDEF || code == PROGBLK) && !VifIsZeroRecord()) {
      SkipControl();
    }
  }
  if (Iseek(back) == 0) Done = done;
  if (saved) saved->restore();
  else VdUnicodeIn = unicodeIn;
}

// The words before a page reference ("on page", "see page", ...) are the
// reference's own: at such words the text keeps what comes before "page" and
// drops "page" with one blank after it. Returns the bytes taken (0 none).
long DropPageWord() {
  static const char* const kWords[] = {"on page", "On page", "to page", "see page", "See page"};
  const long have = std::min(ILimit, ILast + 1) - IRead;
  for (const char* w : kWords) {
    const long n = long(strlen(w));
    if (have < n + 1 || memcmp(InBuf + IRead, w, size_t(n)) != 0) continue;
    pgfHasPgRef = 0;
    const long p = n - 4;  // "page" starts here
    StartText();
    PutOutRun(InBuf + IRead, size_t(p));
    IRead += n;
    if (IRead <= ILast && InBuf[IRead] == ' ') IRead++;
    return n;
  }
  return 0;
}

// Index entries: a group of INDEXTOK records (levels, cross-references, a sort
// text) closed by one of kind 0 becomes a Marker of type 2. A group met between
// paragraphs is read again at the start of the next one.
constexpr int kMaxIndexGroups = 24;
long IndexTokenPos[kMaxIndexGroups];
int IndexTokens = 0, StoringIndexToken = 0, MarkerLevels = 0;

// Closes the index marker's text and the marker (also one whose group never
// closed before text or the paragraph's end).
void CloseMarker() {
  if (!InMarker) return;
  PutOutCh('\'');
  EndCommand();
  EndCommand();
  InMarker = 0;
}

void PutMarkerText(const char* s) {
  for (; *s; s++) PutTextChar(static_cast<unsigned char>(*s));
}

void PutIndexToken() {
  const int kind = BControl;
  const char* text = SControl + 1;
  if (StoringIndexToken) {
    if (kind == 0) StoringIndexToken = 0;
    return;
  }
  if (!InMarker) {
    if (!InPara) {
      if (IndexTokens < kMaxIndexGroups) IndexTokenPos[IndexTokens++] = Itell() - 3 - Control[1];
      StoringIndexToken = kind != 0;
      return;
    }
    StartPLine();
    EndString();
    StartCommand("Marker");
    PutNumArg("MType", 2);
    StartCommand("MText");
    PutOutString(" `");
    InMarker = 1;
    MarkerLevels = 0;
  }
  switch (kind) {
    case 1:
      if (MarkerLevels++) PutOutCh(':');
      PutMarkerText(text);
      break;
    case 3:
      PutOutString(", see also ");
      PutMarkerText(text);
      PutOutString("<$nopage\\>");
      break;
    case 4:
      PutOutCh('[');
      PutMarkerText(text);
      PutOutCh(']');
      break;
    case 0: CloseMarker(); break;
    default: break;
  }
}

// The groups stored between paragraphs, read again where they lie in the stream.
void PutOutIndexTokens() {
  if (IndexTokens == 0) return;
  const long back = Itell();
  const int done = Done;
  SavedRecord saved;
  const int n = IndexTokens;
  IndexTokens = 0;
  for (int i = 0; i < n && ErrType == 0; i++) {
    if (Iseek(IndexTokenPos[i]) != 0) break;
    Done = 0;
    while (!Done && ErrType == 0 && GetIn() == 0 && VdReadRecord()) {
      if (CCode1 == VDUNICOD) {
        while (VdReadUnicode() > 0) {
        }
        continue;
      }
      if (CCode1 != INDEXTOK) break;
      PutIndexToken();
      if (!InMarker) break;
    }
  }
  CloseMarker();
  if (Iseek(back) == 0) Done = done;
  saved.restore();
}

// Reads the stream from the current position until the end or a group's end
// record sets Done.
void ReadLoop() {
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done) break;
    if (c == 0) {
      if (!VdReadRecord()) break;
      ProcessControl();
      FontGen++;
    } else if (c == 13) {
      EndTextPara();
    } else {
      IRead--;
      ProcessText();
    }
  }
}

// A stored group read again with its flag set, up to its end record; its last
// paragraph and the statement holding it are closed.
void ReadGroupText(int& flag) {
  flag = 1;
  ReadLoop();
  CloseHidden();
  flag = 0;
  EndPara();
  EndCommand();
}

// The notes flow: every stored footnote's contents read again from the stream.
void PutOutNotes() {
  StartCommand("Notes");
  for (int i = 0; i < FNotes && ErrType == 0; i++) {
    PgfPend = PgfNotes;
    FntPend = FntNotes;
    FontGen++;
    StartCommand("FNote");
    PutNumArg("ID", FNoteList[i].number);
    if (Iseek(FNoteList[i].position) != 0) break;
    Done = 0;
    ReadGroupText(InFootnote);
  }
  Done = 0;
  EndCommand();
}

int InTocList = 0;  // the table of contents is being written

// Cross-references and hypertext links. A cross-reference names its target
// (a marker where the target is) and becomes an XRef in the text, its shown
// text following; a link becomes a cross-reference to its target, a jump a
// hypertext marker in blue.
constexpr size_t kLinkMax = 1023;
std::string xrefTarget, xrefText;
int xrefRole = 1, xrefOtherDoc = 0, xrefKind = 13, xrefOpen = 0;
std::string hypTarget, hypText;
int hypTxtType = 1, hypKind = 12, inHypTxt = 0;
Font::Name hypSavedColor;

// Whether the record's string is text (a value record's string is its byte).
bool HasText() { return static_cast<unsigned char>(SControl[0]) >= 32; }
std::string RecordText() { return std::string(SControl, strnlen(SControl, kLinkMax)); }

void PutQuoted(const char* statement, const std::string& text) {
  StartCommand(statement);
  PutStringArg(text.c_str());
  EndCommand();
}

void PutMarker(int type, const char* typeName, const std::string& text) {
  StartCommand("Marker");
  PutNumArg("MType", type);
  if (typeName) PutQuoted("MTypeName", typeName);
  PutQuoted("MText", text);
  EndCommand();
}

void PutXRefEnd() {
  StartCommand("XRefEnd");
  EndCommand();
}

// A file name as MIF's device-independent path: "<c\>" before each component,
// "<v\>" before a volume, "<r\>" for the root.
std::string Ofr5ParsePathname(const std::string& path) {
  if (path.find_first_of("\\/:") == std::string::npos) return "<c>" + path;
  std::string out, rest = path;
  if (size_t colon = rest.find(':'); colon != std::string::npos) {
    out += "<v>" + rest.substr(0, colon) + ":";
    rest = rest.substr(colon + 1);
  }
  if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) out += "<r>";
  size_t at = 0;
  while (at <= rest.size()) {
    const size_t end = std::min(rest.find_first_of("\\/", at), rest.size());
    if (end > at) out += "<c>" + rest.substr(at, end - at);
    at = end + 1;
  }
  return out;
}

// The group up to the end record of code is passed over.
void SkipToEnd(int code) {
  while (!Done && ErrType == 0) {
    if (GetIn() != 0) {
      VifPassText();
      continue;
    }
    if (Done || !VdReadRecord()) break;
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (CCode1 == code && VifIsZeroRecord()) {
      break;
    }
  }
}

void Ofr5WriteXref(bool content) {
  if (InString) EndString();
  if (!content && HasText() && !xrefOpen) {
    xrefTarget = RecordText(), xrefText.clear();
    xrefRole = 1, xrefKind = 13, xrefOtherDoc = 0, xrefOpen = 1;
    return;
  }
  if (!xrefOpen) return;
  if (content) {
    if (xrefRole == 1) return;
    if (xrefKind == 17 || xrefKind == 18) {
      xrefOpen = 0;
      return SkipToEnd(X_REF);
    }
    StartInLine();
    StartCommand("XRef");
    PutQuoted("XRefName", xrefOtherDoc && xrefText.empty() ? "Full Filename"
                          : InTocList                      ? "TOC Page"
                          : xrefKind == 12                 ? "Heading & Page"
                                                           : "Page");
    const bool own = !xrefText.empty() || xrefOtherDoc;
    PutQuoted("XRefSrcText", own ? xrefText : xrefTarget);
    PutQuoted("XRefSrcFile", own ? Ofr5ParsePathname(xrefTarget) : "");
    EndCommand();
    return;
  }
  const int b = BControl;
  if (VifIsZeroRecord()) {
    if (xrefRole == 2 || xrefRole == 3) StartInLine(), PutXRefEnd();
    xrefOpen = 0;
  } else if (strlen(SControl) >= 2) {
    xrefText = RecordText();
  } else if (b == 1) {
    xrefRole = 1;
    StartInLine();
    PutMarker(9, nullptr, xrefTarget);
  } else if (b == 2 || b == 3) {
    xrefRole = b;
  } else if (b == 4) {
    xrefOtherDoc = 1;
  } else if (b >= 6 && b <= 18) {
    xrefKind = b;
  }
}

// A jump's target as the command of its hypertext marker: a web address as a
// message to the browser, anything else as a MIF file to open.
std::string JumpCommand(const std::string& target, const std::string& text) {
  std::string t = target;
  std::replace(t.begin(), t.end(), '\\', '/');
  auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
  if (has("http") || has("www.") || has("ftp:") || has(".htm") || has(".com") || has(".org") || has(".edu")) {
    if (t.size() >= 2 && t[0] == '/' && t[1] != '/') t = "/" + t;
    if (!has("ftp:") && !has("http:")) t = (t[0] == '/' ? "http:" : "http://") + t;
    return "message URL " + t;
  }
  if (size_t dot = t.find('.'); dot != std::string::npos) t = t.substr(0, dot + 1) + "mif";
  return "openlink " + t + ":" + (text.empty() ? "firstpage" : text);
}

// A link of kinds 10 and 11 shows the first printable characters of its
// content as they are (a Unicode run through the text writer, a content of
// nothing but its end a blank); the rest of the content is passed over.
void PutLinkContentDirectly() {
  std::string shown;
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c >= 32 && c <= 126 && shown.size() < kLinkMax) {
      shown += char(c);
      continue;
    }
    IRead--;
    break;
  }
  if (!shown.empty()) {
    StartText();
    for (char c : shown) PutTextChar(static_cast<unsigned char>(c));
    EndString();
  } else if (!Done && GetIn() == 0 && VdReadRecord()) {
    if (CCode1 == VDUNICOD) {
      ProcUnicode();
      EndString();
    } else if (CCode1 == HYPTCONT && VifIsZeroRecord()) {
      StartText();
      PutOutCh(' ');
      EndString();
      return;
    }
  }
  SkipToEnd(HYPTCONT);
}

void Ofr5WriteHyperTxt(bool content) {
  if (InString) EndString();
  if (!content && HasText() && !inHypTxt) {
    hypTarget = RecordText(), hypText.clear();
    hypTxtType = 1, hypKind = 12, inHypTxt = 1;
    return;
  }
  if (!inHypTxt) return;
  if (content) {
    if (hypTxtType == 3) {
      memcpy(hypSavedColor, FntCurr.color, sizeof hypSavedColor);
      StartInLine();
      StartCommand("Font");
      PutFTag("");
      PutQuoted("FColor", "Blue");
      PutPtsArg("FSize", FntPend.size);
      EndCommand();
      Font::setName(FntCurr.color, sizeof FntCurr.color, "Blue");
      PutMarker(8, "Hypertext", JumpCommand(hypTarget, hypText));
      inHyperLink = 1;
      return;
    }
    const bool atStart = !InPara || !InPLine;
    StartText();
    for (const char* w = atStart ? "On " : "on "; *w; w++) WriteTextChar(*w);
    EndString();
    StartCommand("XRef");
    PutQuoted("XRefName", "See Heading & Page");
    PutQuoted("XRefSrcText", hypText.empty() ? hypTarget : hypText);
    PutQuoted("XRefSrcFile", hypText.empty() ? "" : Ofr5ParsePathname(hypTarget));
    EndCommand();
    if (hypText.empty()) PutXRefEnd(), inHypTxt = 0;
    if (hypKind == 10 || hypKind == 11) PutLinkContentDirectly();
    return;
  }
  const int b = BControl;
  if (VifIsZeroRecord()) {
    if (hypTxtType == 2 || hypTxtType == 3) {
      StartInLine();
      if (!hypText.empty() || hypTxtType == 2) PutXRefEnd();
      if (inHyperLink) {
        StartCommand("Font");
        PutFTag("");
        PutQuoted("FColor", hypSavedColor);
        PutPtsArg("FSize", FntPend.size);
        EndCommand();
        memcpy(FntCurr.color, hypSavedColor, sizeof hypSavedColor);
      }
      StartString();
      PutOutCh(' ');
      EndString();
    }
    inHypTxt = inHyperLink = 0;
  } else if (strlen(SControl) >= 2) {
    hypText = RecordText();
  } else if (b == 1) {
    StartInLine();
    PutMarker(9, "Cross-Ref", hypTarget);
    PutXRefEnd();
    PutMarker(8, "Hypertext", "newlink " + hypTarget);
    hypTxtType = 1;
  } else if (b == 2 || b == 3) {
    hypTxtType = b;
  } else if (b >= 10 && b <= 12) {
    hypKind = b;
  }
}

void PutXrefFormats() {
  StartCommand("XRefFormats");
  const std::pair<const char*, const char*> formats[] = {
      {"Page", "page\\x11 <$pagenum\\>\\x11 "},     {"See Heading & Page", "page <$pagenum\\>, see "},
      {"Heading & Page", "<$paranum\\>"},          {"Full Filename", " <$fullfilename\\>\\x11 "},
      {"TOC Page", "\\t<$pagenum\\>"}};
  for (const auto& [name, def] : formats) {
    StartCommand("XRefFormat");
    PutQuoted("XRefName", name);
    StartCommand("XRefDef");
    PutOutString(" `");
    PutOutString(def);
    PutOutCh('\'');
    EndCommand();
    EndCommand();
  }
  EndCommand();
}

int32_t TextWidth() { return PagCurr.width - PagCurr.lmargin - PagCurr.rmargin; }

// The table of contents. Each marked entry is a cross-reference target in
// the text ("TOC%04d"); at the end the main flow begins with a title and a
// paragraph per entry: its text read again, a right tab and its page number.
struct TocEntry {
  long position;
  int level;
  char name[16];
  Font font;
};
std::vector<TocEntry> tocLL;
int inTOC = 0, tocCount = 0;

// The cross-reference writer called as a record of code with a string or a
// value would call it.
void CallXref(const char* text, int value, bool content) {
  SavedRecord saved;
  memset(Control, 0, sizeof Control);
  Control[0] = CCode1 = X_REF;
  if (text) {
    const size_t n = std::min(strlen(text), size_t(kVifControlSize - 3));
    Control[1] = uint8_t(n);
    memcpy(Control + 2, text, n);
  } else {
    Control[1] = 1;
    Control[2] = uint8_t(value);
  }
  CCode2 = 0;
  BControl = Control[2];
  IControl = BControl;
  LControl = BControl;
  SControl = reinterpret_cast<const char*>(Control + 2);
  Ofr5WriteXref(content);
  saved.restore();
}

void Ofr5hfToCMark() {
  const uint16_t v = IControl;
  if (v == 0) {
    if (!inTOC) return;
    inTOC = 0;
    if (InTocList) Done = 1;
    else CallXref(nullptr, 0, false);
    return;
  }
  if (InTocList) return;  // an entry read again marks nothing
  if (inTOC) {
    tocLL.back().position = Itell();
    if (v & 0x8000) tocLL.back().level = v & 15;
    return;
  }
  if (Finishing) return;
  inTOC = 1;
  TocEntry e{Itell(), 0, "", FntPend};
  snprintf(e.name, sizeof e.name, "TOC%04d", ++tocCount % 10000);
  tocLL.push_back(e);
  StartInLine();
  CallXref(e.name, 0, false);
  for (int code : {1, 8, 29, 32}) CallXref(nullptr, code, false);
  CallXref(nullptr, 1, true);
}

void WriteTOCtitle() {
  PgfPend = PgfDefault;
  PgfPend.align = 2;
  PgfPend.spAfter = 720;
  NewForm = 1;
  FntPend = FntDefault;
  FntPend.size = 1800;
  FontGen++;
  firstFlow = 1;  // the title starts the flow
  for (const char* c = "TABLE OF CONTENTS"; *c; c++) WriteTextChar(*c);
  EndPara();
}

void WriteTOClistPara(const TocEntry& e) {
  if (Iseek(e.position) != 0) return;
  Done = 0;
  PgfPend = PgfDefault;
  PgfPend.lind = e.level > 1 ? (e.level - 1) * 500 : 0;  // half an inch a level below the first
  PgfPend.find = PgfPend.rind = PgfPend.hang = 0;
  PgfPend.ntabs = 1;
  PgfPend.tabX[0] = TextWidth();
  PgfPend.tabType[0] = 1;  // right, dotted
  PgfPend.tabLeader[0] = '.';
  PgfPend.spAfter = 200;
  FntPend = e.font;
  FontGen++;
  StartPara();
  InTocList = 1;
  inTOC = 1;
  ReadLoop();
  CloseHidden();
  Done = 0;
  CallXref(e.name, 0, false);
  for (int code : {2, 8}) CallXref(nullptr, code, false);
  CallXref(nullptr, 1, true);
  CallXref(nullptr, 0, false);
  InTocList = inTOC = 0;
  EndPara();
}

void Ofr5hfCreateTOClist() {
  if (tocLL.empty() || !glTocList) return;
  WriteTOCtitle();
  for (const TocEntry& e : tocLL) {
    if (ErrType) return;
    WriteTOClistPara(e);
  }
  firstFlow = 0;
}

void PutPageTextRect(int id);

// Hidden text and HTML tags leave the body for a hidden text flow kept in a
// side file: a marker "+N" where the piece stood, and in the flow a
// paragraph in the condition "Comment" or "vdHTML" between the markers "-N"
// and "=N".
FILE* conditFP = nullptr;
char conditFile[kVdPathMax];
int conditNum = 6000, conditStarted = 0, conditRectNamed = 0, useComments = 0, useHTML = 0, InHidden = 0;
constexpr int kConditTRectID = 6000;
// What the body's paragraph was while the output goes to the side file.
struct BodyState {
  FILE* temp;
  int outToTemp, level, column, inPara, inPLine, inString, inDQuote, firstFlow;
  Font fntCurr;
} HiddenBody;

void PutHiddenMarker(char sign, int n) {
  StartCommand("Marker");
  PutNumArg("MType", 10);
  char text[16];
  snprintf(text, sizeof text, "%c%d", sign, n);
  PutQuoted("MText", text);
  if (sign != '+') PutQuoted("MCurrPage", "HIDDEN");
  EndCommand();
}

// Output to the side file at the hidden flow's nesting, the body's paragraph
// set aside; the file and its flow's opening are made the first time. False
// when the file cannot be made.
bool ToSideFile() {
  if (!conditFP) {
    conditFP = CreateTempFile(conditFile);
    if (!conditFP) return ReportError(VD_ERR_OPEN_DST), false;
  }
  HiddenBody = {TempFile, OutToTemp, CommandLevel, Column, InPara, InPLine, InString, InDQuote, firstFlow, FntCurr};
  UseTempFile(conditFP);
  SetOutTemp();
  CommandLevel = 0;
  Column = 0;
  if (!conditStarted) {
    StartCommand("TextFlow");
    PutQuoted("TFTag", "HIDDEN");
    StartCommand("Notes");
    EndCommand();
    conditStarted = 1;
  } else {
    CommandLevel = 1;
  }
  InPara = InPLine = InString = InDQuote = 0;
  return true;
}

void BackToBody() {
  UseTempFile(HiddenBody.temp);
  if (!HiddenBody.outToTemp) SetOutStd();
  CommandLevel = HiddenBody.level, Column = HiddenBody.column;
  InPara = HiddenBody.inPara, InPLine = HiddenBody.inPLine, InString = HiddenBody.inString;
  InDQuote = HiddenBody.inDQuote, firstFlow = HiddenBody.firstFlow;
  FntCurr = HiddenBody.fntCurr;
  FontGen++;
}

// The hidden flow's paragraph for one piece, open in its line after "-N".
void StartHiddenPara(const char* condition, bool endCond) {
  StartCommand("Para");
  PutPgfTag(PgfPend.tag);
  if (endCond) PutKeyword("PgfEndCond", "Yes");
  StartCommand("ParaLine");
  if (!conditRectNamed) {
    PutNumArg("TextRectID", kConditTRectID);
    conditRectNamed = 1;
  }
  InPara = InPLine = 1;
  FntCurr = FntDefault;
  FontGen++;
  if (condition) {
    StartCommand("Conditional");
    PutQuoted("InCondition", condition);
    EndCommand();
    PutHiddenMarker('-', conditNum);
  }
}

void Ofr5WriteCondition(int code) {
  if (VifIsZeroRecord()) return;
  std::string tag;
  if (code == HTML_TAG) {
    if (!HasText()) return;
    tag = std::string(SControl, strnlen(SControl, 256));
  }
  StartInLine();
  PutHiddenMarker('+', ++conditNum);
  if (!ToSideFile()) return;
  StartHiddenPara(code == HTML_TAG ? "vdHTML" : "Comment", true);
  if (code == HTML_TAG) {
    StartString();
    for (char c : tag) PutTextChar(static_cast<unsigned char>(c));
    EndString();
    PutHiddenMarker('=', conditNum);
    EndCommand();  // ParaLine
    EndCommand();  // Para
    BackToBody();
    useHTML = 1;
    return;
  }
  InHidden = 1;
  useComments = 1;
}

void Ofr5WriteHideBlock() {
  if (!VifIsZeroRecord()) {
    if (InHidden) return;  // a hidden block inside one goes with it
    return Ofr5WriteCondition(HIDE_BLK);
  }
  CloseHidden();
}

// The end of a hidden block; also of one whose group never closed before the
// end of the stream or of the cell, note or flow that holds it.
void CloseHidden() {
  if (!InHidden) return;
  StartInLine();
  PutHiddenMarker('=', conditNum);
  EndPara();
  BackToBody();
  InHidden = 0;
}

// The hidden page, when hidden text or HTML tags were moved: the rectangle of
// the hidden flow; the flow gets its last paragraph, the unconditional one.
void PutHiddenPage() {
  if (!useComments && !useHTML) return;
  StartCommand("Page");
  PutKeyword("PageType", "HiddenPage");
  PutQuoted("PageTag", "HIDDEN");
  PutPageTextRect(kConditTRectID);
  EndCommand();
  if (!ToSideFile()) return;
  StartHiddenPara(nullptr, false);
  StartCommand("Unconditional");
  EndCommand();
  EndCommand();  // ParaLine
  EndCommand();  // Para
  BackToBody();
}

void Ofr5WriteConditionCat() {
  if (!useComments && !useHTML) return;
  StartCommand("ConditionCatalog");
  const struct {
    bool used;
    const char *tag, *style, *color;
  } conditions[] = {{useComments != 0, "Comment", "CUnderline", "Red"},
                    {useHTML != 0, "vdHTML", "CAsIs", "htmlColor"}};
  for (const auto& c : conditions) {
    if (!c.used) continue;
    StartCommand("Condition");
    PutQuoted("CTag", c.tag);
    PutKeyword("CState", "CHidden");
    PutKeyword("CStyle", c.style);
    PutQuoted("CColor", c.color);
    EndCommand();
  }
  EndCommand();
  PutLineEnd(1);
}

// Tables. MIF keeps every table in the Tbls statement and marks its place in
// the text with ATbl: a table is registered where it stands (its tag, its
// indents fitted to the text width, its position in the stream) and written at
// the end from the stream, its cells' contents through the text writer.
struct TableRec {
  char tag[kTagArea + 16];
  long position, end;  // end: past its closing record, 0 while unknown
  int lind, rind, align, spBefore, spAfter, titlePlacement;
  Font font;
  char pgfTag[kTagArea + 1];
  // The table's bytes as the first pass met them, for the pass that writes it
  // (null: read back from the source).
  const uint8_t* copy;
  long copyLen;
  bool inFrame;  // in a frame's text rectangle: referred to where its flow is written
  int hofKind;   // in a header's or footer's contents: referred to in that kind's flow
  bool inNote;   // in a footnote's contents: referred to in the notes flow
};
std::vector<TableRec> TableList;
// The tables' copies, in blocks that stay where they are while more are added.
// A table longer than kTableCopyMost is read back from the source instead.
constexpr long kTableCopyMost = 16384;
constexpr long kTableCopyBlock = 1 << 16;
struct TableCopies {
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  long used = kTableCopyBlock;  // in the last block

  uint8_t* take(long n) {
    if (used + n > kTableCopyBlock) {
      blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(size_t(kTableCopyBlock)));
      used = 0;
    }
    uint8_t* p = blocks.back().get() + used;
    used += n;
    return p;
  }
  void giveBack(long n) { used -= n; }
  void clear() { *this = TableCopies{}; }
} TableCopy;
constexpr int kTableIdBase = 4000;
constexpr int kMaxTableCols = 40;    // widths the look-ahead keeps
constexpr int kMaxColWidths = 200;   // widths of one table's columns
constexpr size_t kMaxRules = 1000;
constexpr int kMaxRowCells = 40;     // cells of a row whose breaks are kept

struct Rule {
  char name[kTagArea + 1];
  int width, pattern, lines, noRule;
  char color[kColorTagMax + 1];
};
std::vector<Rule> TblRuleList;
// A table's borders (rule indexes, -1 none: left, top, right, bottom) and the
// format values met in it outside its cells.
struct TblBorderRec {
  int table;
  int side[4];
};
struct TblFormRec {
  int table, align, spBefore, spAfter;
};
std::vector<TblBorderRec> TblBorder;
std::vector<TblFormRec> TblForm;

// The second pass's state.

// Reads a table group from just after its opening record to its end, nested
// tables included, handing each record but Unicode runs to f with the nesting
// depth (1 for the table's own records) until f returns false.
template <class F>
void ForEachTableRecord(F f) {
  int depth = 1;
  while (depth > 0 && !Done && ErrType == 0) {
    if (GetIn() != 0) {
      VifPassText();
      continue;
    }
    if (Done || !VdReadRecord()) break;
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
      continue;
    }
    if (CCode1 == TBLOBJ) depth += VifIsZeroRecord() ? -1 : 1;
    if (!f(depth)) break;
  }
}

// Skips a table group; its records stay unread by the dispatcher.
void SkipTable() {
  ForEachTableRecord([](int) { return true; });
}

// Registers the table whose TBLOBJ record has just been read: the look-ahead
// up to its first row or cell finds its column widths, spacing and title
// placement; the indents give up what the columns need beyond the text width.
void AddTblList() {
  GraphNoteFramesOfGroup(TBLOBJ, 1);  // the cells' frames take their IDs in the table's place
  TableRec t{};
  const int n = int(TableList.size());
  // A record without a name (its value byte only) gives the tag of its number.
  if (static_cast<unsigned char>(SControl[0]) >= 32) {
    char name[kTagArea + 1];
    NameForm(name, SControl);
    snprintf(t.tag, sizeof t.tag, "%s%d", name, n);
  } else {
    snprintf(t.tag, sizeof t.tag, "table.%d", n);
  }
  t.position = Itell();
  t.lind = PgfPend.leftIndent(), t.rind = PgfPend.rind;
  t.align = PgfPend.align == 3 ? 2 : PgfPend.align;
  t.font = FntPend;
  memcpy(t.pgfTag, PgfPend.tag, sizeof t.pgfTag);
  int32_t widths[kMaxTableCols] = {};
  int col = 0;
  while (!Done && ErrType == 0) {
    if (GetIn() != 0) {
      VifPassText();
      continue;
    }
    if (Done || !VdReadRecord()) break;
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
      continue;
    }
    if (CCode1 == TBLOBJ || CCode1 == TBLROW || CCode1 == TBLCELL) break;
    if (CCode1 == TBLPROP && BControl >= 16 && BControl <= 18) {
      t.titlePlacement = BControl;
      break;
    }
    switch (CCode1) {
      case TBLCOL:
        if (int16_t(IControl) >= 1 && int16_t(IControl) <= kMaxTableCols) {
          col = int16_t(IControl) - 1;
          if (col == 0) memset(widths, 0, sizeof widths);
        }
        break;
      case TBLWIDE: widths[col] = SetThousValue(DefUnits); break;
      case LBLKIND: t.lind = SetThousValue(IndUnits) + LMX; break;
      case BEGBLSPC: t.spBefore = int16_t(IControl); break;
      case ENDBLSPC: t.spAfter = int16_t(IControl); break;
      default: break;
    }
  }
  int64_t sum = 0;
  for (int32_t w : widths) sum += w;
  int64_t excess = t.lind + sum + t.rind - TextWidth();
  if (excess > 0) {
    const int64_t fromRight = std::min<int64_t>(excess, std::max(t.rind, 0));
    t.rind -= int(fromRight);
    t.lind = int(std::max<int64_t>(0, t.lind - (excess - fromRight)));
  }
  Iseek(t.position);
  Done = 0;
  TableList.push_back(t);
}

// The reference to table n in the text.
void PutATbl(int n) {
  if (!InPara) StartPara();
  StartPLine();
  EndString();
  PutNumArg("ATbl", kTableIdBase + n);
}

// The table just registered skipped, its bytes kept for the pass that writes it.
void KeepTable() {
  const int n = int(TableList.size()) - 1;
  SkipTable();
  TableRec& t = TableList[size_t(n)];
  t.end = Itell();
  const long len = t.end - t.position;
  if (Done || ErrType || len > kTableCopyMost) return;
  uint8_t* copy = TableCopy.take(len);
  if (VdCopyHeld(t.position, len, copy)) {
    t.copy = copy, t.copyLen = len;
  } else {
    TableCopy.giveBack(len);
  }
}

// The table's place in the text, and the table skipped there.
void PutTableRef() {
  PutATbl(int(TableList.size()) - 1);
  KeepTable();
}

// A table of a flow written after the tables (a frame's text rectangle, a header
// or footer, a note): registered beforehand, with the paragraph and font a flow
// begins with, for the flow to name it.
void AddFlowTable(bool inFrame, int hofKind, bool inNote = false) {
  const Pgf pgf = PgfPend;
  const Font fnt = FntPend;
  PgfPend = PgfDefault, FntPend = FntDefault;
  AddTblList();
  TableList.back().inFrame = inFrame;
  TableList.back().hofKind = hofKind;
  TableList.back().inNote = inNote;
  PgfPend = pgf, FntPend = fnt;
  KeepTable();
}

// In a text rectangle's or a header's or footer's flow, the reference to a table
// registered for it, and the table passed over; false for a table that was not.
bool PutFlowTableRef() {
  const long at = Itell();
  for (size_t n = 0; n < TableList.size(); n++) {
    const TableRec& t = TableList[n];
    const bool ours = InRectFlow ? t.inFrame : InFootnote ? t.inNote : CurHofKind != 0 && t.hofKind == CurHofKind;
    if (t.position == at && ours) {
      PutATbl(int(n));
      SkipTable();
      return true;
    }
  }
  return false;
}

// The tables of the headers' and footers' contents, registered for each kind's
// flow before the tables are written (the flows come after them): the contents
// of every page's header stand for the left and right pages' own, so each flow
// has tables of its own. Frames in the contents keep theirs.
void AddHofTables() {
  const long back = Itell();
  for (int kind = 3; kind <= 8; kind++) {
    if (!HOF_Record[kind].present || Iseek(HOF_Record[kind].position) != 0) continue;
    Done = 0;
    while (!Done && ErrType == 0) {
      if (GetIn() != 0) {
        VifPassText();
        continue;
      }
      if (Done || !VdReadRecord()) break;
      const bool zero = VifIsZeroRecord();
      if (CCode1 == VDUNICOD) {
        while (VdReadUnicode() > 0) {
        }
      } else if (CCode1 == HOFCONT && zero) {
        break;
      } else if ((CCode1 == FRAMETYP || CCode1 == HOFCONT || CCode1 == FTNCONT) && !zero) {
        SkipControl();
      } else if (CCode1 == TBLOBJ && !zero) {
        AddFlowTable(false, kind);
      }
    }
  }
  Iseek(back);
  Done = 0;
}

// A footnote's contents passed over where the note is stored: its tables are
// registered in their place among the others, for the notes flow (written after
// the tables) to name them. Frames inside it keep theirs; a note inside it is
// read there, and its end ends the note, so what follows that end is never met.
void AddNoteTables() {
  int depth = 0;
  bool met = true;  // the notes flow reads this far
  while (!Done && ErrType == 0) {
    if (GetIn() != 0) continue;
    if (Done || !VdReadRecord()) break;
    const bool zero = VifIsZeroRecord();
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (CCode1 == FTNCONT) {
      // A note's contents end at a record of no value or a value below 1.
      if (!zero && int16_t(IControl) > 0) depth++;
      else if (depth-- == 0) break;
      else met = false;
    } else if (CCode1 == FRAMETYP && !zero) {
      SkipControl();
    } else if (CCode1 == TBLOBJ && !zero && met) {
      AddFlowTable(false, 0, true);
    }
  }
}

// Basic and extended fill patterns of the stream as MIF fills.
int GetPattern(int v) {
  switch (v) {
    case 13: return 7;
    case 14: return 6;
    case 15: return 5;
    case 16: return 4;
    case 17: return 0;
    case 18: return 3;
    case 19: return 2;
    case 20: return 1;
    default: return 15;
  }
}

// The MIF fill of an extended pattern; patterns 1 to 12 are shades of the fill
// colour (their percentage in shade).
int GetXPattern(int v, int* shade) {
  static const int kShades[] = {90, 80, 70, 60, 50, 40, 30, 25, 20, 15, 10, 5};
  *shade = 0;
  if (v >= 1 && v <= 12) *shade = kShades[v - 1];
  switch (v) {
    case 0: return 0;
    case 13: return 15;
    case 18:
    case 19: return 11;
    case 20:
    case 21: return 10;
    case 22: return 8;
    case 23: return 13;
    case 24: return 9;
    case 25: return 14;
    default: return v >= 1 && v <= 12 ? 0 : 12;
  }
}

// A rule that equals an earlier one takes its name; a new one is named
// "rule.%d" when the stream gave it none. Returns its index, -1 when the list
// is full (the rule is then still written by name).
int AddRule(Rule& r) {
  for (size_t i = 0; i < TblRuleList.size(); i++) {
    const Rule& o = TblRuleList[i];
    if (o.width == r.width && o.pattern == r.pattern && o.lines == r.lines && o.noRule == r.noRule &&
        !strcmp(o.color, r.color)) {
      memcpy(r.name, o.name, sizeof r.name);
      return int(i);
    }
  }
  if (!r.name[0]) snprintf(r.name, sizeof r.name, "rule.%zu", TblRuleList.size());
  if (TblRuleList.size() >= kMaxRules) return -1;
  TblRuleList.push_back(r);
  return int(TblRuleList.size()) - 1;
}

// A cell's or a title's paragraphs: the text writer from the current position
// up to the end of the cell or title, in the table's paragraph format and font.
void ReadTblText(const char* statement, int& flag) {
  Done = 0;
  StartCommand(statement);
  PgfPend = PgfDefault;
  Font::setName(PgfPend.tag, sizeof PgfPend.tag, TableList[size_t(CurTable)].pgfTag);
  PgfPend.lind = PgfPend.find = PgfPend.rind = PgfPend.hang = 0;
  FntPend = TableList[size_t(CurTable)].font;
  ExtraSpace = 0;
  FontGen++;
  NestedTbl = 0;
  ReadGroupText(flag);
  Done = 0;
}

void DoCellCont(long cellPos) {
  if (Iseek(cellPos) == 0) ReadTblText("CellContent", InCell);
}

const char* const TblAlignNames[] = {"Left", "Right", "Center", "Center"};

// Heading rows without a body property: whether the heading holds only the
// first row (two or more rows follow), read ahead to the table's end.
bool HeadingOfOneRow(bool inRow) {
  const long back = Itell();
  int rows = 0;
  bool body = false;
  ForEachTableRecord([&](int depth) {
    if (depth != 1) return true;
    if (CCode1 == TBLPROP && BControl == 7) return !(body = true);
    if (CCode1 == TBLROW && !VifIsZeroRecord()) rows++;
    return true;
  });
  Iseek(back);
  Done = 0;
  return !body && rows >= 2 && !(inRow && rows == 2);
}

// Extra rows for the cells of a row that were broken: each holds what follows
// a break up to the cell's end or its next break, the other cells empty; more
// rows follow while a cell breaks again.
void PutBrokenCellRows(long (&pos)[kMaxRowCells], int cells) {
  const long back = Itell();
  cells = std::min(cells, kMaxRowCells);
  while (ErrType == 0 && std::any_of(pos, pos + cells, [](long p) { return p != 0; })) {
    StartCommand("Row");
    for (int c = 0; c < cells; c++) {
      StartCommand("Cell");
      if (pos[c] && Iseek(pos[c]) == 0) {
        ReadTblText("CellContent", InCell);
        pos[c] = CCode1 == CELBREAK ? Itell() : 0;
      } else {
        pos[c] = 0;
        StartCommand("CellContent");
        StartCommand("Para");
        StartCommand("ParaLine");
        EndCommand();
        EndCommand();
        EndCommand();
      }
      EndCommand();
    }
    EndCommand();
  }
  Iseek(back);
  Done = 0;
}

// The second pass over one table.
void ReadTableInput(int n) {
  TableRec& t = TableList[size_t(n)];
  CurTable = n;
  StartCommand("Tbl");
  PutNumArg("TblID", kTableIdBase + n);
  StartCommand("TblFormat");
  PutNamedArg("TblTag", t.tag);
  PutThousArg("TblLIndent", t.lind);
  PutThousArg("TblRIndent", t.rind);
  PutKeyword("TblAlignment", TblAlignNames[t.align & 3]);
  PutKeyword("TblTitlePlacement", t.titlePlacement == 16 || t.titlePlacement == 17 ? "InHeader"
                                  : t.titlePlacement == 18                          ? "InFooter"
                                                                                    : "None");
  PutThousArg("TblSpBefore", t.spBefore);
  PutThousArg("TblSpAfter", t.spAfter);
  StartCommand("TblCellMargins");
  for (int i = 0; i < 4; i++) PutOutThous(40);
  EndCommand();
  int formatOpen = 1, inColumn = 0, colCheck = 0, nCols = 0, inRow = 0, rowOpen = 0, cellOpen = 0;
  int part = 0;  // 0 none, 1 heading, 2 body, 3 footing
  int headingRows = -1;  // rows the heading holds when only its first is heading
  int rowsInPart = 0, cellHasColumns = 0, fixedRow = 0, rowCells = 0, cellBroken = 0, headingRuled = 0;
  long breakPos[kMaxRowCells] = {};  // where each broken cell of the row goes on
  int32_t colWidths[kMaxColWidths] = {};
  long cellPos = 0;
  int inRule = 0, inFill = 0, fillPattern = 15, fillX = 13, fillShade = 0, hasFillColor = 0;
  int fillR = 0, fillG = 0, fillB = 0;
  Rule rule{};
  int ruleSide = 0;
  auto closeFormat = [&] {
    if (formatOpen) EndCommand(), formatOpen = 0;
  };
  auto putColumns = [&] {
    closeFormat();
    PutNumArg("TblNumColumns", nCols);
    for (int i = 0; i < nCols && i < kMaxColWidths; i++) PutThousArg("TblColumnWidth", colWidths[i]);
    colCheck = 0;
  };
  auto closePart = [&] {
    EndPara();
    if (part) EndCommand(), part = 0;
  };
  auto openPart = [&](int p) {
    closeFormat();
    if (colCheck) putColumns();
    closePart();
    StartCommand(p == 1 ? "TblH" : p == 2 ? "TblBody" : "TblF");
    part = p;
    rowsInPart = 0;
  };
  if (IseekFor(t.position, t.end, t.copy, t.position, t.copy ? t.copyLen : 0) != 0) return;
  Done = 0;
  // Text belongs to the cells and is written with them; a nested table is
  // written as the text of its cells inside the cell.
  ForEachTableRecord([&](int depth) {
    const int code = CCode1;
    if (colCheck && !(code == TBLCOL && !VifIsZeroRecord())) putColumns();
    if (code == TBLOBJ || depth > 1 || (cellBroken && code != TBLCELL)) return true;
    const bool zero = VifIsZeroRecord();
    const int v = int16_t(IControl);
    switch (code) {
      case FRAMETYP:
      case GROUPTYP:
        if (!zero) SkipControl();
        break;
      case TBLCOL:
        if (!zero) {
          closeFormat();
          inColumn = 1;
          colCheck = 0;
          if (v >= 1 && v <= kMaxColWidths) nCols = std::max(nCols, v);
        } else {
          inColumn = 0;
          colCheck = 1;
        }
        break;
      case TBLWIDE:
        if (inColumn && nCols >= 1 && nCols <= kMaxColWidths) colWidths[nCols - 1] = SetThousValue(DefUnits);
        break;
      case TBLROW:
        if (!zero) {
          if (!part) openPart(2);
          else if (part == 1 && headingRows == 1 && rowsInPart == 1) openPart(2);
          StartCommand("Row");
          rowOpen = inRow = 1;
          fixedRow = 0;
          rowsInPart++;
          rowCells = 0;
          memset(breakPos, 0, sizeof breakPos);
        } else if (rowOpen) {
          EndCommand();
          rowOpen = inRow = 0;
          PutBrokenCellRows(breakPos, rowCells);
        }
        break;
      case CELBREAK:
        // The cell's contents go on in an extra row from here; its records up
        // to its end belong to that row.
        if (Earlier || !cellOpen || zero) break;  // the earlier generation breaks no cells
        if (rowCells < kMaxRowCells && !breakPos[rowCells]) breakPos[rowCells] = Itell();
        cellBroken = 1;
        break;
      case TBLHIGH:
        if (inRow && !cellOpen && fixedRow) {
          PutThousArg("RowMinHeight", SetThousValue(DefUnits));
          PutThousArg("RowMaxHeight", SetThousValue(DefUnits));
        } else if (inRow && !cellOpen) {
          PutThousArg("RowHeight", SetThousValue(DefUnits));
        }
        break;
      case TBLCELL:
        if (!zero) {
          if (!rowOpen) break;
          StartCommand("Cell");
          cellVertAlign = 6;  // middle unless the cell says otherwise
          cellOpen = 1;
          cellHasColumns = cellBroken = 0;
          cellPos = Itell();
        } else if (cellOpen) {
          DoCellCont(cellPos);
          EndCommand();
          cellOpen = cellBroken = 0;
          rowCells++;
        }
        break;
      case STRADCOL:
      case HORSTRAD:
        if (cellOpen && !cellHasColumns && v >= 2) {
          PutNumArg("CellColumns", v);
          cellHasColumns = 1;
        }
        break;
      case VERSTRAD:
        if (cellOpen && v > 1) PutNumArg("CellRows", v);
        break;
      case TBLFILL:
        if (!cellOpen) break;
        if (!zero) {
          inFill = 1, fillPattern = 15, fillX = 13, fillShade = 0, hasFillColor = 0;
        } else if (inFill) {
          if (hasFillColor) {
            char tag[kColorTagMax + 1];
            RetrieveColorTag(tag, fillR, fillG, fillB, fillShade ? fillShade : 100);
            PutNamedArg("CellColor", tag);
          }
          int shade = 0;
          PutNumArg("CellFill", fillX == 13 ? fillPattern : GetXPattern(fillX, &shade));
          inFill = 0;
        }
        break;
      case PATTERN:
        if (inRule) rule.pattern = GetPattern(v);
        else if (inFill) fillPattern = GetPattern(v);
        break;
      case COLOR:
        if (inFill && !hasFillColor && (uint32_t(LControl) & VIFCOLOR_FILL)) {
          IdentifyRgbColor(uint32_t(LControl), &fillR, &fillG, &fillB);
          hasFillColor = 1;
        } else if (inRule) {
          int r = 0, g = 0, bl = 0;
          IdentifyRgbColor(uint32_t(LControl), &r, &g, &bl);
          RetrieveColorTag(rule.color, r, g, bl, 100);
        }
        break;
      case TBLRULE:
        if (!zero) {
          rule = Rule{};
          if (static_cast<unsigned char>(SControl[0]) >= 32) NameForm(rule.name, SControl);
          snprintf(rule.color, sizeof rule.color, "Black");
          inRule = 1;
          ruleSide = 0;
        } else if (inRule) {
          inRule = 0;
          const int index = AddRule(rule);
          static const char* const kCellRulings[] = {"CellTRuling", "CellLRuling", "CellBRuling", "CellRRuling"};
          if (ruleSide < 2 || ruleSide > 5) break;
          if (cellOpen) {
            // Below a heading ruled at its bottom, the body's first default top
            // ruling would double it.
            const bool top = ruleSide == 2, bottom = ruleSide == 4;
            if (part == 1 && bottom && strcmp(rule.name, "rule.0") != 0 && !rule.noRule) headingRuled = 1;
            if (part == 2 && top && headingRuled && !strcmp(rule.name, "rule.0")) break;
            PutNamedArg(kCellRulings[ruleSide - 2], rule.name);
          } else if (index >= 0) {
            if (TblBorder.empty() || TblBorder.back().table != n) TblBorder.push_back({n, {-1, -1, -1, -1}});
            static const int kSlot[] = {1, 0, 3, 2};  // top, left, bottom, right into left, top, right, bottom
            TblBorder.back().side[kSlot[ruleSide - 2]] = index;
          }
        }
        break;
      case RULETYPE:
        if (!inRule) break;
        if (v >= 2 && v <= 5) ruleSide = v;
        else if (v == 6) rule.noRule = 1;
        else if (v == 7 || v == 8) rule.lines = v - 6;
        break;
      case RULEDRAW:
        if (inRule) rule.width = std::clamp(v * 5 / 3, 0, 5000);
        break;
      case TBLPROP:
        if (cellOpen || inColumn) break;
        switch (BControl) {
          case 0: closePart(); break;
          case 4: fixedRow = inRow; break;
          case 16:
            if (colCheck) putColumns();
            closeFormat();
            StartCommand("TblTitle");
            ReadTblText("TblTitleContent", InTitle);
            EndCommand();
            break;
          case 17:
          case 18: PutKeyword("TblTitlePlacement", BControl == 17 ? "InHeader" : "InFooter"); break;
          case 5:
          case 6:
            headingRows = HeadingOfOneRow(inRow) ? 1 : -1;
            openPart(1);
            break;
          case 7: openPart(2); break;
          case 8:
          case 9: openPart(3); break;
          case 10:
          case 11: PutKeyword("TblNumByColumn", BControl == 10 ? "Yes" : "No"); break;
          default: break;
        }
        break;
      case ALIGNTYP:
        if (cellOpen && v >= 4 && v <= 6) cellVertAlign = v;
        if (!cellOpen && !inRow && (v == 1 || v == 2)) {
          if (TblForm.empty() || TblForm.back().table != n) TblForm.push_back({n, 0, 0, 0});
          TblForm.back().align = v;
        }
        break;
      case BEGBLSPC:
      case ENDBLSPC:
        if (!cellOpen && !inRow && v != 0) {
          if (TblForm.empty() || TblForm.back().table != n) TblForm.push_back({n, 0, 0, 0});
          (code == BEGBLSPC ? TblForm.back().spBefore : TblForm.back().spAfter) = v;
        }
        break;
      default: break;
    }
    return true;
  });
  if (cellOpen) EndCommand();
  if (rowOpen) EndCommand();
  if (colCheck) putColumns();
  closeFormat();
  closePart();
  EndCommand();  // Tbl
  CurTable = -1;
}

void PutOutTables() {
  if (TableList.empty()) return;
  StartCommand("Tbls");
  InTbl = 1;
  for (size_t i = 0; i < TableList.size() && ErrType == 0; i++) ReadTableInput(int(i));
  InTbl = 0;
  EndCommand();
}

void PutOutRuleCat() {
  if (TblRuleList.empty()) return;
  StartCommand("RulingCatalog");
  for (const Rule& r : TblRuleList) {
    StartCommand("Ruling");
    PutNamedArg("RulingTag", r.name);
    PutThousArg("RulingPenWidth", r.width);
    PutNamedArg("RulingColor", r.color);
    PutNumArg("RulingPen", r.pattern);
    PutNumArg("RulingLines", r.noRule ? 0 : r.lines);
    EndCommand();
  }
  EndCommand();
}

void PutOutTblCat() {
  if (TblBorder.empty() && TblForm.empty()) return;
  StartCommand("TblCatalog");
  for (size_t n = 0; n < TableList.size(); n++) {
    StartCommand("TblFormat");
    PutNamedArg("TblTag", TableList[n].tag);
    static const char* const kSides[] = {"TblLRuling", "TblTRuling", "TblRRuling", "TblBRuling"};
    for (const TblBorderRec& b : TblBorder) {
      if (b.table != int(n)) continue;
      for (int i : {0, 3, 2, 1})
        if (b.side[i] >= 0) PutNamedArg(kSides[i], TblRuleList[size_t(b.side[i])].name);
    }
    for (const TblFormRec& f : TblForm) {
      if (f.table != int(n)) continue;
      PutKeyword("TblAlignment", TblAlignNames[f.align & 3]);
      if (f.spBefore) PutThousArg("TblSpBefore", f.spBefore);
      if (f.spAfter) PutThousArg("TblSpAfter", f.spAfter);
    }
    EndCommand();
  }
  EndCommand();
}

// The font fields a record sets, noted while a character format is defined.
unsigned FontFieldsOf(int code) {
  switch (code) {
    case FONTNAME: return kFFamily;
    case FONTSIZE: return kFSize;
    case FONTATTR: return kFWeight | kFAngle;
    case SUPERSUB: return kFScript;
    case UNDERSCR: return kFUnder;
    case STRIKOUT: return kFStrike;
    case COLOR: return kFColor;
    case MARKINS: return kFChangeBar;
    default: return 0;
  }
}

void ProcessExtended() {
  switch (CCode2) {
    case CFMTDEF:
      if (VifIsZeroRecord()) EndCFormatDef();
      else BeginCFormatDef(SControl);
      break;
    case CFMTCALL:
      if (VifIsZeroRecord()) EndCharFormatRun();
      else UtilizeCFormat(SControl);
      break;
    default: break;
  }
}

// A frame in the text: its place is an AFrame reference, its records are
// written with the anchored frames at the end. Tables, headers and footers
// number their frames where they stand in the text, footnotes where they are
// stored and the text rectangles of frames where the rectangle is written.
// A frame's records are the anchored frame's, but the paragraph formats and
// autonumber streams it defines serve the whole document: they are taken as
// the text would take them. The earlier generation passes over all of it.
void SkipFrame() {
  if (Earlier) return (void)SkipControl();
  int depth = 0;
  bool inText = false;  // in the text of the frame's own text rectangle
  while (!Done && ErrType == 0) {
    const int c = GetIn();
    if (Done) break;
    if (c != 0) continue;
    if (!VdReadRecord()) break;
    const int code = CCode1;
    if (code == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (code == FRAMETYP) {
      if (!VifIsZeroRecord()) depth++;
      else if (depth-- == 0) break;
    } else if (code == CALLOUT && depth == 0) {
      inText = !VifIsZeroRecord();
    } else if (code == TBLOBJ && inText && depth == 0 && !VifIsZeroRecord() && !Finishing && !InCell && !InHofFlow) {
      // In the frame's place among the tables: its flow is written after them.
      AddFlowTable(true, 0);
    } else if (InFormat || code == FORMDEF || code == ANUMDEF || (InAnumDef && code > ANUMDEF && code <= ANUMDIS)) {
      ProcessControl();
    }
  }
}

void PutFrameRef() {
  const int id = InTocList ? 0 : GraphNoteFrame(Itell(), InCell ? 1 : InHofFlow ? 2 : 8,
                                                   // a body paragraph over all of a page's columns
                                                   !InCell && !InHofFlow && PagCurr.columns > 1 && currPcols == 1);
  if (id == 0) SkippedGroups++;
  if (id > 0) {
    StartInLine();
    PutNumArg("AFrame", id);
  }
  SkipFrame();
}

void ProcessControl() {
  if (CCode1 == VIF_EXTENDED && CCode2 == SUPPORT) GraphSupport(LControl);
  if (CCode1 == VIF_EXTENDED) {
    if (!Earlier) ProcessExtended();  // the earlier generation has no character formats
    return;
  }
  int b = BControl;
  if (InCFormat) CFmtSet |= FontFieldsOf(CCode1);
  switch (CCode1) {
    case DEFUNITS: DefUnits = FontUnits = LineUnits = PageUnits = TabUnits = IndUnits = b; break;
    case FONTUNIT: FontUnits = b; break;
    case LINEUNIT: LineUnits = b; break;
    case PAGEUNIT: PageUnits = b; break;
    case TABSUNIT: TabUnits = b; break;
    case INDTUNIT: IndUnits = b; break;
    case COLSUNIT:
      ColTwips = SetTwipsValue(DefUnits);
      TabColSize = SetThousValue(DefUnits);
      break;
    case FONTATTR:
      if (b <= 3) FntPend.weight = b >= 2, FntPend.angle = b & 1;
      break;
    case FONTNAME: PutOutFace(SControl); break;
    case FONTSIZE: PutOutSize(int16_t(IControl)); break;
    case VDUNICOD: ProcUnicode(); break;
    case SPEC_UNI: StartText(); PutOutCh('?'); break;
    case COLOR:
      if (uint32_t(LControl) & VIFCOLOR_TEXT) {
        int red = 0, green = 0, blue = 0;
        IdentifyRgbColor(uint32_t(LControl), &red, &green, &blue);
        char tag[kColorTagMax + 1];
        RetrieveColorTag(tag, red, green, blue, 100);
        Font::setName(FntPend.color, sizeof FntPend.color, tag);
      }
      break;
    case SUPERSUB:
      if (b <= 3) FntPend.script = b;
      break;
    case UNDERSCR: FntPend.underline = b == 4 ? 0 : b; break;
    case STRIKOUT: FntPend.strike = b != 0; break;
    case MARKINS: FntPend.changeBar = b != 0; break;
    // Indents are the stream's from its margins: the extra margin is added.
    case LBLKIND: PgfPend.lind = SetThousValue(IndUnits) + LMX; break;
    case RBLKIND:
      RightInd = SetThousValue(IndUnits);
      PgfPend.rind = RMX + RightInd;
      break;
    case PARAIND: PgfPend.find = SetThousValue(IndUnits) + LMX; break;
    case HANGIND: PgfPend.hang = SetThousValue(IndUnits) + LMX; break;
    case LTXTIND:
      if (SetThousValue(TabUnits) > 0) PutTab();
      break;
    case MERGTYPE: PutOutMerge(b); break;
    case DATEFORM: dateForm = b; break;
    case TIMEFORM: timeForm = b; break;
    case DATESEP: dateSep = b; break;
    case TIMESEP: timeSep = b; break;
    case TABLEFT:
    case TABRIGHT:
    case TABCENTR:
    case TABJUST:
    case TABDECIM:
    case TABSPECL:
    case TABALIGN: SetTab(CCode1); break;
    case TABDEF: InTabDef = !VifIsZeroRecord(); break;
    case TABFILL: TabFillCh = b; break;
    case TABCLR:
      if (!InTabDef) PgfPend.ntabs = 0;
      break;
    case ALEADER: AlignFillCh = b; break;
    case ALIGNTYP:
      if ((b == 7 || (b == 1 && InPara)) && LeaderPos) PutTab();  // to the right margin's stop
      else if (b <= 3) PgfPend.align = b;
      else if (b <= 6) PgfPend.cellAlign = b - 4, PgfPend.cellAlignSet = 1;
      break;
    case PAGEWIDE: PagCurr.width = SetThousValue(PageUnits); break;
    // The page's columns are the most the text asks for, or fewer asked later.
    case PCOLUMN:
      if (InTbl) break;
      if (PagCurr.columns == 1 ? b > 1 : b >= 2 && b <= PagCurr.columns) PagCurr.columns = b;
      currPcols = b;
      break;
    case COLDEF: ColumnNumber = b > 0 ? b - 1 : 0; break;
    case COLCONT:
      newColumns = ColumnNumber == 0;
      ColumnNumber = b;
      ColumnChange = 1;
      break;
    case COLALIGN: ColumnType = b; break;
    case COLCLR: ColumnNumber = 0; break;
    case PGUTTER:
      if (InTbl) break;
      if (currPcols == PagCurr.columns || PagCurr.gap < 0) PagCurr.gap = std::max(0, SetThousValue(PageUnits));
      break;
    case LMARGIN:
      if (InTbl) break;
      LeftMargin = SetThousValue(PageUnits);
      if (!PageSizeSet) {
        PagCurr.lmargin = kDocMargin;
        LMX = LeftMargin - kDocMargin;
      } else {
        LMX = std::max(0, LeftMargin - PagCurr.lmargin);
      }
      break;
    case RMARGIN: {
      if (InTbl) break;
      RightMargin = SetThousValue(PageUnits);
      if (RightMargin > PagCurr.width || RightMargin < LeftMargin + 1000) RightMargin = PagCurr.width - 1000;
      const int32_t margin = PagCurr.width - RightMargin;
      if (!PageSizeSet) {
        PagCurr.rmargin = kDocMargin;
        RMX = margin - kDocMargin;
      } else {
        RMX = std::max(0, margin - PagCurr.rmargin);
      }
      PgfPend.rind = RMX + RightInd;
      break;
    }
    case PAGEHIGH: PagCurr.height = SetThousValue(PageUnits); break;
    // The top and bottom margins hold until the first paragraph; the bottom
    // one is given from the top edge.
    case TMARGIN:
      if (!PageSizeSet && !InTbl) PagCurr.tmargin = std::max(0, SetThousValue(PageUnits));
      break;
    case BMARGIN:
      if (!PageSizeSet && !InTbl) {
        const int32_t v = SetThousValue(PageUnits);
        PagCurr.bmargin = v > PagCurr.height ? 500 : v < PagCurr.height / 2 ? std::max(0, v) : PagCurr.height - v;
      }
      break;
    case PNUMFORM:
      if (VifArgLength() == 1 && b <= 4) DocPageNumStyle = b;
      break;
    case FIRSTPG:
      if (VifArgLength() == 1) DocTwoSided = b == 1 || b == 2, DocFirstLeft = b == 2;
      else DocFirstPage = std::max(1, int(int16_t(IControl)));
      break;
    case SPECIALC: PutSpecString(SControl); break;
    case PARSTART: EndPara(); StartPara(); break;
    case INDEXTOK: PutIndexToken(); break;
    case X_REF:
    case XREFCONT:
    case HYPERTXT:
    case HYPTCONT: {
      // The earlier generation has none of them; a content record counts at its start.
      const bool content = CCode1 == XREFCONT || CCode1 == HYPTCONT;
      if (Earlier || (content && b != 1)) break;
      if (CCode1 <= XREFCONT) Ofr5WriteXref(content);
      else Ofr5WriteHyperTxt(content);
      break;
    }
    case ANUMDEF:
    case ANUMBER:
    case ANUMLEV:
    case ANUMSYM:
    case ANUMPRE:
    case ANUMSUF:
    case ANUMDIS:
    case ANUMSET: ProcANum(CCode1); break;
    case PAGSOFT:
      if (InString) PutOutCh(' ');
      break;
    case FORMDEF:
      if (VifIsZeroRecord()) EndFormat();
      else EndFormat(), BeginFormat();
      break;
    case FORMCALL: UseFormat(); break;
    case NORMLSPC: LineSpaceSize = SetTwipsValue(LineUnits); break;
    case IMMEDSPC:
      if (!InPara) ExtraSpace += SetTwipsValue(LineUnits);
      break;
    case BEGBLSPC: PgfPend.spBefore = SetTwipsValue(LineUnits); break;
    case ENDBLSPC: PgfPend.spAfter = SetTwipsValue(LineUnits); break;
    case PAGEPROP:
      if (b == 3 || b == 4) PgfPend.withNext = b == 4;
      else if (b == 27 || b == 28 || b == 29) PgfPend.withPrev = b == 29;
      if (b == 27) hofsNotInMargins = 1;
      if (b == 17 || b == 18) DocChangeBar = b == 17 ? 1 : 0;
      break;
    case WIDOWLIM:
    case ORPHNLIM: PgfPend.blockSize = b ? b : 1; break;
    case HYPHMODE: PgfPend.hyphenate = b; break;
    case HYPHMAX: PgfPend.hyphenMax = b; break;
    case PAGBREAK:
      if (PgfPend.placement != 0) StartText(), EndPara();
      PgfPend.placement = b == 0 ? 2 : b == 1 ? 4 : b == 2 ? 3 : b == 3 ? 1 : 0;
      break;
    case FRAMETYP:
      if (!VifIsZeroRecord()) PutFrameRef();
      break;
    case CALLOUT:
      if (InRectFlow && VifIsZeroRecord()) Done = 1;  // the text rectangle's text ends
      break;
    case ANUMVAL:
    case PROGBLK:
    case GROUPTYP:
    case TBLDEF:
    case TOC_LIST:
      if (!VifIsZeroRecord()) SkipGroup();
      break;
    case HIDE_BLK:
      if (Earlier) {
        if (!VifIsZeroRecord()) SkipControl();
      } else if (InTbl && !InCell && !InTitle) {
        if (!VifIsZeroRecord()) SkipControl();
      } else {
        Ofr5WriteHideBlock();
      }
      break;
    case HTML_TAG:
      if (!Earlier) Ofr5WriteCondition(HTML_TAG);
      break;
    case TOC_MARK:
      if (!Earlier) Ofr5hfToCMark();
      break;
    case TBLOBJ:
      if (InCell) {
        NestedTbl += VifIsZeroRecord() ? (NestedTbl > 0 ? -1 : 0) : 1;
      } else if (!VifIsZeroRecord() && !Finishing) {
        AddTblList();
        PutTableRef();
      } else if (!VifIsZeroRecord() && !PutFlowTableRef()) {
        // Met once the tables are written (in a note, a header or footer): left
        // out, and said.
        SkipTable();
        SkippedGroups++;
      }
      break;
    case TBLPROP:
      if (InTitle && VifIsZeroRecord()) Done = 1;
      break;
    case CELBREAK:
      if (!Earlier && InCell && NestedTbl == 0 && !VifIsZeroRecord()) Done = 1;  // the rest goes to an extra row
      break;
    case TBLCELL:
      // The end of a cell's contents read again; a nested table's cells are
      // paragraphs of the outer cell.
      if (InCell && VifIsZeroRecord()) {
        if (NestedTbl == 0) Done = 1;
        else EndPara();
      }
      break;
    case HOFCONT:
      if (VifIsZeroRecord()) {
        if (InHofFlow) Done = 1;
      } else if (InHofFlow) {
        SkipControl();  // a header inside a header is not one
      } else {
        StoreHofCont(b);
      }
      break;
    case FTNREFER:
      if (Below2() || InHofFlow) break;  // no footnotes before 2.00, nor in headers
      if (ftnStartNum == 0) {
        ftnStartNum = int(LControl) > 0 ? int(LControl) : 1;
        curFtnNum = 10000;
      }
      PutFootRef();
      break;
    case FTNCONT:
      if (Below2()) {
        // The contents become a blank in the text.
        if (!VifIsZeroRecord() && int16_t(IControl) > 0) SkipControl(), WriteTextChar(' ');
      } else if (InHofFlow) {
        if (!VifIsZeroRecord() && int16_t(IControl) > 0) SkipControl();
      } else if (VifIsZeroRecord() || int16_t(IControl) <= 0) {
        // The end of contents read again; the end of contents left in the
        // running text (the store was full) ends nothing.
        if (InFootnote) Done = 1;
      } else if (InFootnote) {
        // a note inside a note: its contents stay where they are
      } else if (FNotes < kMaxFootnotes) {
        if (FNotes == 0) PgfNotes = PgfPend, FntNotes = FntPend;
        FNoteList[FNotes++] = {curFtnRef, Itell()};
        GraphNoteFramesOfGroup(FTNCONT, 8);  // the notes flow comes after the AFrames
        if (Earlier || Finishing || InCell) SkipControl();
        else AddNoteTables();
      }  // beyond the store the contents stay in the running text
      break;
    case FTNNUMB:
      if (ftnNumStyle == -1) ftnNumStyle = b == 3 || b == 4 ? 5 : 0;
      break;
    default: break;
  }
}

void PutPgfCatalog() {
  StartCommand(Below2() ? "Catalog" : "PgfCatalog");
  if (std::none_of(pgfLL.begin(), pgfLL.end(), [](const PgfEntry& e) { return e.used; })) pgfLL.front().used = true;
  for (const PgfEntry& e : pgfLL) {
    if (!e.used) continue;
    StartCommand("Pgf");
    PutPgfTag(e.pgf.tag);
    StartCommand(Below2() ? "Font" : "PgfFont");
    PutFontFields(e.pgf.font, nullptr);
    EndCommand();
    PutPgfFields(e.pgf, nullptr);
    EndCommand();
  }
  EndCommand();
}

// A definition fills the pending records from defaults; the running text's
// font and a pending page break are set aside meanwhile.
void BeginFormat() {
  if (!strncmp(SControl, "Normal, default division", 23)) {
    SkipControl();
    return;
  }
  InFormat = 1;
  preFmtPgfPlace = PgfPend.placement;
  FntBeforeFormat = FntPend;
  PgfPend = PgfDefault;
  FntPend = FntDefault;
  NameForm(PgfPend.tag, SControl);
}

void EndFormat() {
  if (!InFormat) return;
  InFormat = 0;
  PgfPend.font = FntPend;
  SetLeading(PgfPend, FntPend);
  RetrievePgfDef(PgfPend.tag, 2);
  PgfPend = PgfDefault;
  PgfPend.placement = preFmtPgfPlace;
  FntPend = FntBeforeFormat;
  FontGen++;
}

// A call: the format's record becomes the pending paragraph's, its font the
// running font; a pending page break stays.
void UseFormat() {
  int placement = PgfPend.placement;
  PgfPend = PgfDefault;
  NameForm(PgfPend.tag, SControl);
  PgfPend.font = FntPend;  // a format never defined takes the running font
  PgfPend = RetrievePgfDef(PgfPend.tag, 1);
  PgfPend.placement = placement;
  PgfPend.resetIndents();
  FntPend = PgfPend.font;
  NewForm = 1;
  FontGen++;
}

// The document's page layout, page numbering, change bars and footnote
// settings.
void PutDocument() {
  static const char* const kNumStyles[] = {"Arabic", "UCRoman", "LCRoman", "UCAlpha", "LCAlpha", "Custom"};
  static const char* const kChangeBarPlaces[] = {"LeftOfCol", "RightOfCol", "NearestEdge", "FurthestEdge"};
  StartCommand("Document");
  StartCommand("DPageSize");
  PutOutThous(PagCurr.width);
  PutOutThous(PagCurr.height);
  EndCommand();
  StartCommand("DMargins");
  PutOutThous(PagCurr.lmargin);
  // A page without margins still states a top margin of a thousandth.
  PutOutThous(!PagCurr.lmargin && !PagCurr.tmargin && !PagCurr.bmargin && !PagCurr.rmargin ? 1 : PagCurr.tmargin);
  PutOutThous(PagCurr.rmargin);
  PutOutThous(PagCurr.bmargin);
  EndCommand();
  PutNumArg("DColumns", 1);
  PutThousArg("DColumnGap", 250);
  PutNumArg("DStartPage", DocFirstPage);
  PutKeyword("DPageNumStyle", kNumStyles[DocPageNumStyle % 5]);
  PutKeyword("DTwoSides", DocTwoSided ? "Yes" : "No");
  if (DocTwoSided) PutKeyword("DParity", DocFirstLeft ? "FirstLeft" : "FirstRight");
  PutKeyword("DChBarPosition", kChangeBarPlaces[DocChangeBar & 3]);
  if (!Earlier) {
    const int style = ftnNumStyle < 0 ? 0 : ftnNumStyle;
    PutQuoted("DFNoteTag", "Footnote");
    PutKeyword("DFNoteRestart", "PerFlow");
    PutNumArg("FNoteStartNum", ftnStartNum > 0 ? ftnStartNum : 1);
    PutKeyword("DFNoteNumStyle", kNumStyles[style % 6]);
    if (style == 5) PutQuoted("DFNoteLabels", "*");
    PutQuoted("DFNoteNumberPrefix", "");
    PutQuoted("DFNoteNumberSuffix", ".  ");
    PutQuoted("DTblFNoteTag", "TableFootnote");
    PutKeyword("DTblFNoteNumStyle", kNumStyles[style % 6]);
    PutQuoted("DTblFNoteLabels", "*");
    PutQuoted("DTblFNoteNumberPrefix", "");
    PutQuoted("DTblFNoteNumberSuffix", ".  ");
    PutKeyword("DShowAllConditions", "No");
    PutKeyword("DDisplayOverrides", "Yes");
  }
  EndCommand();
}

void PutShapeRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // The first generation's rectangles before 4.00 are bounding rectangles.
  StartCommand(Earlier && FrameVer < 400 ? "BRect" : "ShapeRect");
  PutOutThous(x);
  PutOutThous(y);
  PutOutThous(w);
  PutOutThous(h);
  EndCommand();
}

void PutPenFill() {
  PutNumArg("Pen", 15);
  PutNumArg("Fill", 15);
}

// The text rectangle of a body or hidden page: the page within its margins.
void PutPageTextRect(int id) {
  StartCommand("TextRect");
  PutNumArg("ID", id);
  PutShapeRect(PagCurr.lmargin, PagCurr.tmargin, PagCurr.width - PagCurr.lmargin - PagCurr.rmargin,
               PagCurr.height - PagCurr.tmargin - PagCurr.bmargin);
  if (!Earlier) {
    PutNumArg("TRNumColumns", PagCurr.columns);
    PutThousArg("TRColumnGap", PagCurr.gap < 0 ? 250 : PagCurr.gap);
  }
  EndCommand();
}

// The height a header's or footer's contents need, in thousandths of an inch:
// a line for every 71 characters and every paragraph start, a frame its height
// (the text beside it when text runs around it), a table 1.2 inches.
int ScanHOF(long position) {
  const long back = Itell();
  const int done = Done;
  int lineHeight = FntPend.size * 10 / 72 + 50;
  int64_t total = lineHeight, wrapped = 0;
  int chars = 0;
  if (Iseek(position) == 0) {
    Done = 0;
    while (!Done && ErrType == 0) {
      const int c = GetIn();
      if (Done) break;
      if (c != 0) {
        if (++chars >= 71) total += lineHeight, chars = 0;
        continue;
      }
      if (!VdReadRecord() || CCode1 == HOFCONT) break;
      if (CCode1 == TBLOBJ) {
        total = 1200;
        break;
      }
      if (CCode1 == PARSTART) total += lineHeight, chars = 0;
      else if (CCode1 == FONTSIZE && FontUnits == 4) lineHeight = int16_t(IControl) * 10 / 72 + 40;
      else if (CCode1 == FRAMETYP && !VifIsZeroRecord()) {
        int frameHeight = 0;
        if (GraphFrameHasWrapping(frameHeight))
          wrapped = std::max<int64_t>(wrapped, int64_t(lineHeight) + frameHeight + 50);
        else
          total += frameHeight - lineHeight / 2;
        SkipControl();
      } else if (CCode1 == VDUNICOD) {
        while (VdReadUnicode() > 0) chars++;
        for (; chars >= 71; chars -= 71) total += lineHeight;
      }
    }
  }
  Iseek(back);
  Done = done;
  return int(std::clamp<int64_t>(std::max(total, wrapped), 0, 1000000));
}

// One header or footer of a master page: its text rectangle, whose flow is
// written after the main flow from the contents in the stream.
void DoHOF(int kind) {
  const HofRecord& r = HOF_Record[kind];
  if (!r.present) return;
  const bool header = kind % 2 == 1;
  const int estimate = ScanHOF(r.position);
  int height = estimate > kHofHeight                  ? std::min(estimate, 2000)
               : estimate >= 301 && estimate <= 499 ? kHofHeight - (kHofHeight - estimate) / 2
                                                    : kHofHeight;
  if (hofsNotInMargins) height = header ? PagCurr.tmargin : PagCurr.bmargin - 50;
  StartCommand("TextRect");
  PutNumArg("ID", TextRectNum);
  PutPenFill();
  PutPtsArg("PenWidth", 100);
  PutShapeRect(400, header ? 150 : PagCurr.height - height - 50, PagCurr.width - 800, height);
  EndCommand();
  tflowLL.push_back({TextRectNum++, r.position, 0, kind});
}

// Three master pages carry the headers and footers (left, right and first
// page), one body page the main text rectangle.
void PutPages() {
  PagCurr.tmargin = std::max(PagCurr.tmargin, 500);
  PagCurr.bmargin = std::max(PagCurr.bmargin, 500);
  const struct {
    const char* type;
    const char* tag;
    int kind;
  } masters[] = {{" LeftMasterPage", "Left", 3}, {" RightMasterPage", "Right", 5}, {" OtherMasterPage", "First", 7}};
  for (const auto& m : masters) {
    StartCommand("Page");
    PutArgText("PageType", m.type);
    PutNamedArg("PageTag", m.tag);
    StartCommand("PageSize");
    PutOutThous(PagCurr.width);
    PutOutThous(PagCurr.height);
    EndCommand();
    const bool sides = m.kind != 7;
    for (int kind : {m.kind, m.kind + 1}) {
      if (sides) PutPenFill();
      DoHOF(kind);
    }
    if (sides) PutPenFill();
    EndCommand();
  }
  StartCommand("Page");
  PutArgText("PageType", " BodyPage");
  StartCommand("PageSize");
  PutOutThous(PagCurr.width);
  PutOutThous(PagCurr.height);
  EndCommand();
  PutNamedArg("PageBackground", "Default");
  PutPageTextRect(1);
  EndCommand();
  for (HofRecord& r : HOF_Record) r.present = 0;
  if (!Earlier) PutHiddenPage();
}

// A flow without text still names the rectangle it starts in.
void PutEmptyFlowPara(int id) {
  StartCommand("Para");
  StartCommand("ParaLine");
  PutNumArg("TextRectID", id);
  EndCommand();
  EndCommand();
}

// The flows of the headers and footers, each read again from its contents in
// the paragraph and font of the document's defaults.
void PutOutTFlows() {
  for (const TFlow& f : tflowLL) {
    if (ErrType) return;
    StartCommand("TextFlow");
    if (Iseek(f.position) != 0) return;
    Done = 0;
    InPara = InString = InPLine = InDQuote = ExtraSpace = NewForm = 0;
    PgfPend = PgfDefault;
    FntPend = FntCurr = FntDefault;
    FontGen++;
    docTFlowID = f.id;
    InHofFlow = 1;
    InRectFlow = f.rect;
    CurHofKind = f.hofKind;
    ReadLoop();
    CloseHidden();
    InHofFlow = InRectFlow = CurHofKind = 0;
    EndPara();
    if (docTFlowID) PutEmptyFlowPara(docTFlowID);  // contents without text
    docTFlowID = 0;
    EndCommand();
  }
  Done = 0;
}

// The hidden flow behind the other flows; its TextFlow is closed behind it.
void CopyConditionFile() {
  if (!conditFP) return;
  FILE* temp = TempFile;
  UseTempFile(conditFP);
  if (fseek(conditFP, 0, SEEK_END) == 0) CopyTemp(0, ftell(conditFP));
  else ReportError(VD_ERR_WRITE);
  UseTempFile(temp);
  DeleteTempFile(conditFP, conditFile);
  conditFP = nullptr;
  if (ErrType) return;
  CommandLevel = 1;
  Column = 0;
  EndCommand();
}

// One document per run; a process that runs the writer again (the fuzz target)
// starts from the same state.
void ResetState() {
  gFontDiffs.forget();
  gParaHeads.forget();
  DefUnits = 2, FontUnits = 4, LineUnits = 7, PageUnits = 2, TabUnits = 2, IndUnits = 2;
  InPara = InString = InPLine = InDQuote = Finishing = SkippedGroups = InFormat = InTabDef = 0;
  firstFlow = 1;
  pgfLL.assign(1, {PgfDefault, false});  // the default format comes first
  InFormat = preFmtPgfPlace = LineSpaceSize = ExtraSpace = NewForm = 0;
  PagCurr = Page{};
  currPcols = 0;
  ColumnNumber = newColumns = ColumnChange = ColumnType = 0;
  ResetColors();
  dateForm = timeForm = dateSep = timeSep = 0;
  dateLong = dateShort = dateSeparator = timeLong = timeLgSep = timeShort = timeShSep = 0;
  FNotes = InFootnote = 0;
  fntLL.clear();
  PageSizeSet = 0;
  LMX = RMX = LeftMargin = RightMargin = RightInd = 0;
  pgfHasPgRef = LeaderPos = AlignFillCh = 0;
  DocFirstPage = 1, DocPageNumStyle = DocTwoSided = DocFirstLeft = DocChangeBar = 0;
  if (conditFP) DeleteTempFile(conditFP, conditFile), conditFP = nullptr;
  HiddenBody = {};
  conditNum = 6000;
  conditStarted = conditRectNamed = useComments = useHTML = InHidden = 0;
  TabFillCh = 0;
  LastTSLeader = ' ';
  tocLL.clear();
  inTOC = tocCount = InTocList = 0;
  xrefOpen = inHypTxt = inHyperLink = 0;
  frAnumLL.clear();
  InAnumDef = InAnumUse = AnumLevelGiven = UndefinedAnumUses = 0;
  anNameID = 'A';
  AnumTakenUntil = -1;
  AnumPending = {};
  TableList.clear();
  TableCopy.clear();
  TblRuleList.clear();
  TblBorder.clear();
  TblForm.clear();
  InTbl = InCell = NestedTbl = 0;
  CurTable = -1;
  for (HofRecord& r : HOF_Record) r = {};
  tflowLL.clear();
  InHofFlow = hofsNotInMargins = docTFlowID = 0;
  TextRectNum = 2000;
  InRectFlow = 0;
  GraphReset();
  IndexTokens = StoringIndexToken = InMarker = 0;
  InCFormat = 0;
  charFmtInit[0] = 0;
  curFtnNum = 1, curFtnRef = 0, ftnStartNum = 0, ftnNumStyle = -1;
  ColTwips = 144;
  TabColSize = 100;
}

void InitFrame() {
  ResetState();
  if (!OpenBodyTemp()) return (void)ReportError(VD_ERR_OPEN_DST);
  const char* opt = ArgC > 4 ? ArgV[4] : nullptr;
  FrameVer = 553;
  EndComments = !Earlier;
  if (Earlier) {
    // The first digit gives the version: "1" 1.00, "2" 2.00, ...; 3.00 without one.
    FrameVer = opt && *opt >= '0' && *opt <= '9' ? (*opt - '0') * 100 : 300;
  } else if (opt && *opt >= '0' && *opt <= '9') {
    long v = 0;
    for (const char* p = opt; *p >= '0' && *p <= '9' && v < 100000; p++) v = v * 10 + (*p - '0');
    if (v <= 9) v *= 10;
    if (v <= 99) v *= 10;
    FrameVer = int(v < 500 ? 500 : v > 556 ? 556 : v);
  }
  glImageEmbed = glTocList = opt && !Earlier ? (strchr(opt, 'i') ? 1 : 0) : 0;
  if (!opt && !Earlier) glTocList = 1;
  Column = 0;
  char head[64];
  snprintf(head, sizeof head, "<MIFFile %d.%02d> # Bramble Verdane %s", FrameVer / 100, FrameVer % 100, kVdVersion);
  SetOutStd();
  PutOutString(head);
  if (Below2()) {
    PutLineEnd(1);
    PutOutString("include(mif_read.m4)");
  }
  ResetEndComment();
  SetOutTemp();
  Column = 0;  // the temporary file starts on a line of its own
  CommandLevel = 1;
  FntCurr = FntPend = FntDefault;
  PgfPend = PgfDefault;
  FontGen++;
}

void EndFrame() {
  if (Finishing || !TempFile) return;
  CloseHidden();
  Finishing = 1;
  EndPara();
  while (CommandLevel > 1) EndCommand();
  const long end = TempSize();
  const int mainFlowEmpty = firstFlow;
  const int level = CommandLevel;
  // The tables are written behind the body; the catalogs of their rulings and
  // formats come before them in the file.
  CommandLevel = 0;
  if (!Earlier) AddHofTables();
  PutOutTables();
  const long tablesEnd = TempSize();
  ReleaseTempReserve();
  SetOutStd();
  CommandLevel = 0;
  PutLineEnd(1);
  if (!Earlier || FrameVer > 300) WriteColorCatalog(useHTML != 0);
  PutLineEnd(1);
  Ofr5WriteConditionCat();
  PutPgfCatalog();
  PutLineEnd(1);
  PutCharFormats();
  PutOutRuleCat();
  PutOutTblCat();
  PutOutVarDefs();
  if (!Earlier) PutXrefFormats();
  PutDocument();
  PutLineEnd(1);
  GraphPutFrames();
  PutLineEnd(1);
  CopyTemp(end, tablesEnd);
  if (ErrType) return;
  PutPages();
  StartCommand("TextFlow");
  firstFlow = 0;
  PutOutNotes();
  firstFlow = mainFlowEmpty;
  EndCommand();
  StartCommand("TextFlow");
  PutNamedArg("TFTag", "A");
  PutArgText("TFAutoConnect", " Yes");
  if (!Earlier) Ofr5hfCreateTOClist();
  if (firstFlow) PutEmptyFlowPara(1);
  CopyTemp(0, end, true);
  if (ErrType) return;
  CommandLevel = level;
  Column = 0;
  EndCommand();
  PutOutTFlows();
  if (ErrType) return;
  CopyConditionFile();
  if (ErrType) return;
  PutOutString("# End of MIFFile");
  PutLineEnd(1);
  CloseTemp();
}

}  // namespace

GraphPage GraphPageNow() {
  GraphPage g;
  g.width = PagCurr.width, g.height = PagCurr.height;
  g.lmargin = PagCurr.lmargin, g.rmargin = PagCurr.rmargin, g.tmargin = PagCurr.tmargin, g.bmargin = PagCurr.bmargin;
  g.columns = PagCurr.columns, g.gutter = PagCurr.gap < 0 ? 250 : PagCurr.gap;
  return g;
}
bool GraphEarlier() { return Earlier != 0; }
int GraphVersion() { return FrameVer; }
bool GraphEmbed() { return glImageEmbed != 0; }
void GraphFontRecord() {
  ProcessControl();
  FontGen++;
}
void GraphPutFont() {
  StartCommand("Font");
  PutFontFields(FntPend, nullptr);
  EndCommand();
}
void GraphCalloutFonts(bool open) {
  static Font savedPend, savedCurr;
  if (open) {
    savedPend = FntPend, savedCurr = FntCurr;
    FntPend = FntCurr = FntDefault;
  } else {
    FntPend = savedPend, FntCurr = savedCurr;
  }
  FontGen++;
}
int GraphAddTextFlow(long position) {
  if (position >= 0) tflowLL.push_back({TextRectNum, position, 1});
  return TextRectNum++;
}

int ReadInput(int generation) {
  Earlier = generation == kEarlierGeneration;
  // The body is read through in one run with the look-ahead close behind: large
  // blocks take it in fewer reads. The far seeks read only what they need.
  VdSetInBlock(kVdInBlockMost);
  InitInBuf(1024);
  // The buffer took its block size: the next source, in this process too, starts
  // with the plain one whichever way this run ends.
  VdSetInBlock(kVdBufSize);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  // The stream is read once through and then again group by group, the groups
  // (tables, frames, notes, flows) apart: each read takes just what it needs.
  VdReadInStraight(true);
  UnicodeFlag(UNI_DELIVER);
  InitFrame();
  ReadLoop();
  Done = 0;
  if (ErrType == 0) EndFrame();
  VdReadInStraight(false);
  // A run that stopped while writing to the hidden flow's side file: the body's
  // file is the one set aside; the side file is deleted below, once.
  if (TempFile && TempFile == conditFP) TempFile = HiddenBody.temp != conditFP ? HiddenBody.temp : nullptr;
  CloseTemp();
  if (conditFP) DeleteTempFile(conditFP, conditFile), conditFP = nullptr;
  // What the MIF does not hold is said at every trace level: the chain's
  // driver runs its modules quiet.
  if (ErrType == 0 && SkippedGroups > 0)
    fprintf(stderr, "%s: %d frame, table, header, footer or note group(s) left out\n", Earlier ? "tofr" : "tofr5",
            SkippedGroups);
  if (ErrType == 0 && UndefinedAnumUses > 0)
    fprintf(stderr, "%s: %d use(s) of an autonumber stream without definition numbered nothing\n",
            Earlier ? "tofr" : "tofr5", UndefinedAnumUses);
  return ErrType;
}

}  // namespace mifw
