// The Word for Windows readers of the conversion kit: fromww6 (Word 6.0 and 7.0,
// plain or inside a compound file) and fromww (Word 2.0), one reader under a
// generation setting. The work stream is held in memory; every value is read
// little-endian, field by field, and every position is checked against it in
// 64-bit arithmetic before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ww {

enum class Gen { Word6, Word2 };

// Character properties as the reader resolves them.
struct Chp {
  bool bold = false, italic = false, strike = false, smallCaps = false, caps = false;
  bool hidden = false, fldVanish = false, special = false, object = false, data = false;
  bool mac = false;  // the Macintosh character set
  int font = 0;
  int symbol = 0;     // character of a symbol sprm
  int symbolFont = -1;
  int hps = 20;       // half points
  int iss = 0;        // 1 superscript, 2 subscript
  int ico = 0;        // colour index
  int kul = 0;        // underline kind
  long picture = -1;  // picture position (kept, not converted)
};

struct Tab {
  int pos;
  uint8_t desc;  // bits 0-2 kind, bits 3-5 leader
};

// A table row definition: cell boundaries and cell borders.
struct TableDef {
  int cells = 0;
  int bound[33] = {};
  uint8_t merge[32] = {};       // 1 first merged, 2 merged
  uint16_t brc[32][4] = {};     // top, left, bottom, right
  uint16_t shd[32] = {};        // cell shading: foreground, background and pattern
  int height = 0;               // row height in thousandths of an inch, 0 none
  bool header = false;          // a heading row
};

// A paragraph's properties: one is copied from its style for every paragraph,
// so the fixed ones are kept together and copied as one block; the row
// definition, most of their bytes, only when either paragraph holds one.
struct PapFixed {
  int istd = 0;
  int jc = 0;
  int lvl = 0;
  int dxaRight = 0, dxaLeft = 0, dxaLeft1 = 0;
  int dyaLine = 240;
  int dyaBefore = 0, dyaAfter = 0;
  bool inTable = false, rowEnd = false;
  int pattern = 0, fill = 0, back = 0;
  uint16_t brc[6] = {};  // top, left, bottom, right, between, bar
  bool borders = false;
  bool hasTableDef = false;
  int dxaAbs = 0, dyaAbs = 0;  // a positioned paragraph's offsets (0: not positioned)
  int pcVert = 0, pcHorz = 0;  // their references: margin, page, text or column
  bool wrap = false;
  bool hasAnld = false;
  uint8_t anld[52] = {};  // the paragraph's number: format, text before and after, start
};

struct Pap : PapFixed {
  std::vector<Tab> tabs;

  Pap() = default;
  Pap(const Pap&) = default;
  Pap& operator=(const Pap& o) {
    if (this == &o) return *this;
    static_cast<PapFixed&>(*this) = o;
    if (o.tableSet_) table_ = o.table_;
    tableSet_ = o.tableSet_;
    tabs = o.tabs;
    return *this;
  }
  const TableDef& table() const { return tableSet_ ? table_ : kNoTable; }
  // The row definition to change: from then on it is copied with the rest.
  TableDef& tableToSet() {
    if (!tableSet_) table_ = TableDef{}, tableSet_ = true;
    return table_;
  }

 private:
  static inline const TableDef kNoTable{};
  TableDef table_;
  bool tableSet_ = false;  // false: the definition is TableDef{}, whatever table_ holds
};

struct Sep {
  int bkc = 2;
  bool titlePage = false;
  int columns = 1;
  int dxaColumns = 720;
  int pgnStart = 0;
  bool endNote = false;
  int grpfIhdt = 0;
  int orientation = 12;
  int xaPage = 12240, yaPage = 15840;
  int dxaLeft = 1800, dxaRight = 1800, dyaTop = 1440, dyaBottom = 1440;
  int gutter = 0;
  std::vector<uint8_t> olst;  // the outline numbering of sprm 133, when given
};

struct Style {
  std::string name;
  int base = 0;  // -1 none
  bool defined = false;
  bool paragraph = false;
  std::vector<uint8_t> papx;  // paragraph sprms
  std::vector<uint8_t> chpx;  // character sprms
  Pap pap;
  Chp chp;
};

// One story of the document: its character positions.
enum class Story { Main, Footnote, Header, Endnote };

// The body of ReadInput for a generation: returns the error type.
int ReadWord(Gen gen);

// ---- Inside the reader ----
struct Range {
  int64_t fc = 0, lcb = 0;
};

// Little-endian reads from the work stream; 0 where the stream ends.
uint8_t U8(int64_t at);
uint16_t U16(int64_t at);
uint32_t U32(int64_t at);
int16_t S16(int64_t at);
bool Within(int64_t at, int64_t length);  // [at, at + length) lies in the stream
int64_t StreamSize();
const uint8_t* StreamData();

// Properties: parsed once before the walk.
bool LoadFonts(const Range& r);
bool LoadStyles(const Range& r);
void DefineStyles();
// The document's fonts by number as its font table names them, with what the
// writers ask of a name, found once when the name is set (SetFont).
struct Font {
  std::string name;
  bool fixedPitch = false;  // a "Line..." or "Cour..." font: wider tab columns
  bool symbol = false;      // a "Symbol", "Wing..." or "Zapf..." font: its characters are symbols
  // Its name's record as a run writes it, made when the name is set: none
  // (length 0) for a name too long for it.
  uint8_t record[48] = {};
  uint8_t recordLength = 0;
};
// Font numbers are 16-bit: a table names at most this many, every one kept.
inline constexpr int kMaxFonts = 65536;
extern std::vector<Font> Fonts;
extern const Font kNoFont;
void SetFont(int ftc, std::string name);
inline const Font& FontAt(int ftc) { return ftc >= 0 && size_t(ftc) < Fonts.size() ? Fonts[size_t(ftc)] : kNoFont; }
inline const std::string& FontName(int ftc) { return FontAt(ftc).name; }
int DefaultFont();
// The style sheet by style number (filled by LoadStyles).
extern std::vector<Style> Styles;
inline const Style* StyleAt(int istd) {
  return istd >= 0 && istd < int(Styles.size()) ? &Styles[size_t(istd)] : nullptr;
}

// Applying sprms (a grpprl of n bytes) on top of a starting record.
void ApplyChpSprms(Chp& chp, const Chp& style, const uint8_t* p, int64_t n);
void ApplyPapSprms(Pap& pap, const uint8_t* p, int64_t n, bool inStyle);
void ApplySepSprms(Sep& sep, const uint8_t* p, int64_t n);

// Writers.
// A run's look: its character properties, and its records as the state the run
// before left asks for them (the hidden block and the underline hang on it),
// made again only when that state is another than the one they were made for;
// the italic bit of the first attribute record, which hangs on the run before
// too, is set in them as they go out.
struct ChpLook {
  Chp chp;
  int size = 0;         // the FONTSIZE value, 0 none
  int tabColWid = 0;    // the tab column width that size gives in its font
  int underKind = 0;    // the UNDERSCR kind, 0 none
  bool hidden = false;  // the run is hidden (or a field's hidden part)
  bool plain = true;    // its printable bytes may go out as spans (see PlainChp)
  bool symbolic = false;  // its font is a symbol font (Word 6): bytes go out as special characters
  uint8_t boldAttr = 0;  // bold's bit in the attribute records' value
  bool superscript = false, subscript = false;
  unsigned state = ~0u;  // the state made is for (none yet)
  size_t madeLength = 0;
  size_t attrAt = 0;  // the value byte of the first attribute record
  // At most a font name's record, the size's and eight more of up to seven
  // bytes, and the last one's store of eight.
  uint8_t made[304];
};
// Whether a run of these properties writes its printable bytes as they are: not
// capitals, special characters or an HTML tag's hidden magenta text.
inline bool PlainChp(const Chp& c) { return !c.caps && !c.special && !(c.hidden && c.ico == 5); }
void MakeChpLook(const Chp& chp, ChpLook& look);
void WriteChpLook(ChpLook& look);
void WriteChp(const Chp& chp);
void WritePap(const Pap& pap, bool inStyle);
// The tab stops in effect were set back (a story's end restores those of the
// paragraph it lies in): the next paragraph writes its own stops, for the ones
// written last need not be those in effect.
void TabsSetBack();
void WritePtSize(int hps);
void WriteTab();
void PutSpecialChar(int code);
void PutSpecialC(const char* name);
// A character's name in the Windows list, else in the DOS list, as SPECIALC;
// false when neither names it.
bool PutCharName(int code);
void ResetWriters();

// Fields: at a field begin (cp of the 19), converts the field and returns the cp
// after its end.
int64_t ProcessField(int64_t cp, int64_t end, Story story);
void ResetFields();
// The outline numbering (stream "LevelNum"), defined once; a paragraph's number.
void DefineOutline(const std::vector<uint8_t>& olst);
// A section's outline numbering with the levels the styles number put over it
// (the section's own when no style numbers a level).
std::vector<uint8_t> OutlineWithStyles(const std::vector<uint8_t>& olst);
bool PutOutlineNumber(int level);
// A numbered (level 10) or bulleted (level 11) paragraph's number or bullet.
bool PutParaNumber(const Pap& pap);

// Current character run's font, for the special-character writer.
extern int CurFont;
extern int CurPtSize;  // hundredths of a point
extern Gen Generation;
extern bool InStyleDefs;
extern bool StylesWritten;

}  // namespace ww
