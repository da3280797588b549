// The Dedir-format writer's shared state and its statement writer: the keyword
// table, the statement syntax with its line folding at 77 columns, the escaping of
// text characters, and the writer functions that the callback files share. The
// callbacks themselves (tokv4.h) turn output-manager events into statements.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "om.h"
#include "vdscan.h"

// Statement numbers of kwStatements.
enum Kw4Stmt : int {
  KW_CE = 0, KW_COLOR = 1, KW_COLUMN_BREAK = 2, KW_DEDIR = 3, KW_GLOBALS = 4,
  KW_END_DOCUMENT = 5, KW_VARIABLE = 6, KW_S_F = 7, KW_E_F = 8, KW_FV = 9,
  KW_START_FLOW = 10, KW_WP400 = 11, KW_END_FLOW = 12, KW_START_FOOTNOTE = 13,
  KW_END_FOOTNOTE = 14, KW_S_G = 15, KW_E_G = 16, KW_GRAPHICS = 17, KW_START_HDRFTR = 18,
  KW_END_HDRFTR = 19, KW_MARKER = 20, KW_OBJECT = 21, KW_PAGE_BREAK = 22, KW_P = 23,
  KW_PICTURE = 24, KW_RS = 25, KW_SECTION = 26, KW_SERIES = 27, KW_START_EVAL = 28,
  KW_END_EVAL = 29, KW_STYLE = 30, KW_START_STYLES = 31, KW_END_STYLES = 32, KW_T = 33,
  KW_START_VARS = 34, KW_V = 35, KW_END_VARS = 36, KW_START_DATA = 37,
  KW_START_DATA_ASCII = 38, KW_START_DATA_BINARY = 39, KW_END_DATA = 40, KW_EMPTY = 41,
};
inline constexpr int kKw4StmtCount = 42;
extern const std::array<std::string_view, kKw4StmtCount> kwStatements;

// A line holds at most this many characters before its continuation backslash.
inline constexpr int kKw4LineMax = 77;

// Output channels of the writer.
enum Kw4Channel : int {
  KW_CH_TARGET = 0, KW_CH_GRAPHIC = 1, KW_CH_BODY = 2, KW_CH_GRAPHICS_DONE = 3,
  KW_CH_SCRATCH = 5, KW_CH_FOOTNOTES = 6, KW_CH_HOFS = 7,
};

// Header/footer slots, by the bit of each slot.
inline constexpr int kKw4HofSlots = 6;
inline constexpr int kKw4HofLogMax = 60;

struct Kw4HofLogEntry {
  std::string name;  // quoted
  long height;
};

// A paragraph style of the document: the format as first used, under its target name.
struct Kw4Style {
  OmParaFormat format;
};

// Autonumber stream definition as the writer keeps it.
struct Kw4Anum {
  std::string name;
  OmAnumDef def;
  int16_t counter[8];
  bool used[8];
  int format[8];
  int pendingSet[8];  // start value to apply at the next number, -1 none
};

// The writer's state (one conversion per process; Kw4Reset restores the start).
struct Kw4State {
  // Statement writer.
  int lineIndex = 0;          // kwLineIndex
  bool inTextProps = false;   // kwInTextProps
  bool inParaProps = false;   // kwInParaProps
  bool inSectionProps = false;
  bool inDocDefine = false;
  char version[16] = "420/320";
  int progVer = 420;
  bool grExternal = false;
  long hdrMargin = 250, ftrMargin = 250;
  bool hdrTbl = false, hdrGraph = false, ftrTbl = false, ftrGraph = false;
  // Paragraphs and sections.
  bool inPara = false, paraStmnt = false, skipPgBreak = false, pageDefined = false;
  bool inPage = false, newSectStmnt = false, sectionOpen = false;
  int32_t sectionStartsAtOpen = 0;  // om.sectionStarts when the open section began
  OmParaFormat paraFmt{};      // the pending paragraph's format
  OmPage pagePrev{}, pageHanded{};
  int colsPrevCount = 1;
  long colsPrevStart = 0, colsPrevEnd = 0, colsPrevGutter = 0;
  long lastSpaceBefore = -1, lastLineSpacing = -1;
  OmIndents lastIndents{};
  bool lastIndentsSet = false;
  long maxFrameHeight = 0;
  long hdrHeight = 0, ftrHeight = 0;
  uint8_t formatNameCounter = 0;
  std::vector<Kw4Style> styles;  // first entry "kvNormal"
  // Text.
  int textCount = 0;          // kwTextCount; text statement open while > 0 or textOpen
  bool textOpen = false;
  int fontAttr = 0, paraFontAttr = 0, prevFontAttr = 0;
  bool changedBar = false;
  bool paraHasText = false;  // the pending paragraph has a text statement
  int symbolFont = 0;
  // Saved states.
  struct Saved {
    int paraFontAttr;
    bool textOpen;
    bool paraStmnt;
    bool pageSaved;  // the page handed to the section logic, kept outside graphics and tables
    OmPage page;
  };
  Saved saved[12]{};
  int stateIndex = 0;
  // Headers and footers.
  std::array<std::string, kKw4HofSlots> currHof, pendHof, prevHof;
  uint8_t curKwHof = 0, pendKwHof = 0, prevKwHof = 0, savedCurKwHof = 0;
  std::vector<Kw4HofLogEntry> hofLog;
  int hofId = 1;
  bool inHof = false;
  std::string hofName;
  int hofPrevChannel = KW_CH_BODY;
  uint8_t hofSlots = 0;
  bool hofParaStmnt = false;
  // Footnotes.
  bool inFootnote = false;
  int ftnPrevChannel = KW_CH_BODY;
  bool ftnParaStmnt = false;
  // The calling paragraph, whose statement follows the footnote's body.
  OmParaFormat ftnParaFmt{};
  bool ftnInPara = false, ftnParaHasText = false;
  bool ftnFirstPara = false;  // the body's first paragraph has not started yet
  // Autonumbers.
  std::vector<Kw4Anum> anums;
  int anumCounter = 1;
  // Tables.
  long tblIndent = 0;
  bool tableEnded = false;  // a table ended and nothing has followed it yet
  const char* tblJustify = "justifyLeft";
  bool rowIsFirst = false;
  long cellWidth = 0;
  int cellAlign = 0;
  std::string tShade, tTopBdr, tLeftBdr, tBottomBdr, tRightBdr;
  bool tblParaStmnt = false;
  // Graphics.
  int grObjId = 0;
  int graphicsProduced = 0;
  int grPrevChannel = KW_CH_BODY;
  bool inGraphic = false;
  std::vector<std::string> links;  // paths of linked files of the open graphic
  int linkId = 0;                  // running inset number of linked files
  bool paraIsGr = false;           // the paragraph statement being written is a graphic's
  bool clearParaAtRestore = false; // a graphic paragraph was written inside the frame's state
  bool framePending = false;       // a positioned frame ended in the paragraph still open
  bool paraDoneByGraphic = false;  // the open paragraph's statement was the graphic's
  long grWidth = 0, grHeight = 0;  // the open frame's size as placed (scaled)
  long grFrameRoom = 50;           // added to that size in its paragraph's frame items
  int grAnchor = 0;                // the open frame's anchor: 0 none, 1 in line, 2 paragraph, 3 page
  OmPage grPage{};                 // the page the frame stands on (the frame's call-outs reuse om.page)
  // The clock; tests set a fixed one.
  time_t (*clock)() = nullptr;
  // The byte sink; tests capture the output through it.
  void (*sink)(int) = nullptr;
};
extern Kw4State kw;

void Kw4Reset();

// ---- Statement writer -----------------------------------------------------------
// The body channel takes most of the output: its bytes are collected in
// kw4Body and written in blocks. No one else writes to that channel, and it is
// flushed before it is measured or copied (Kw4Flush).
inline constexpr size_t kKw4BodyMax = 65536;
extern uint8_t kw4Body[kKw4BodyMax];
extern size_t kw4BodyLen;
void Kw4PutSlow(int byte);
// One byte of output: to the test sink, the body's buffer or the current channel.
inline void Kw4Put(int byte) {
  if (!kw.sink && om.channels.current == KW_CH_BODY && kw4BodyLen + 1 < kKw4BodyMax) {
    kw4Body[kw4BodyLen++] = static_cast<uint8_t>(byte);
    om.lastOutChar = static_cast<uint8_t>(byte);
    return;
  }
  Kw4PutSlow(byte);
}
// Writes out what the body channel holds back.
void Kw4Flush();
void Kw4PutRaw(std::string_view text);  // no escaping, no folding
inline bool Kw4InGraphicText() { return (om.status & kOmGraphicText) != 0; }
void Okw4StartStmnt(int number);
void Okw4AddToStmnt(int kind, const char* text, size_t length);
// True when a property item of n bytes fits, with the blank before it, on the line
// and in the body's buffer: it may then be put there at once.
inline bool Kw4ItemFitsInBody(size_t n) {
  return (kw.inTextProps || kw.inParaProps || kw.inSectionProps) && !kw.sink && om.channels.current == KW_CH_BODY &&
         size_t(kw.lineIndex) + 1 + n <= size_t(kKw4LineMax) && kw4BodyLen + n + 2 < kKw4BodyMax;
}
void Okw4AddItem(std::string_view text);        // kind 1
void Okw4AddQuoted(std::string_view text);      // kind 2
void Okw4EndStmnt();
void Okw4WriteLineEnd(int count, int mode);
void Okw4WriteKwString(const char* text, size_t length);
void Okw4WriteKwCharSlow(int byte);
// The bytes a text writes as they are: printable ASCII other than the quote, the
// backslash and the caret, which are escaped.
struct Kw4PlainBytes {
  bool plain[256] = {};
  constexpr Kw4PlainBytes() {
    for (int b = 32; b < 128; ++b) plain[b] = b != '"' && b != '\\' && b != '^';
  }
};
inline constexpr Kw4PlainBytes kKw4Plain{};
// True while a plain byte can go straight into the body's buffer on the current line.
inline bool Kw4BodyHasRoom() {
  return kw.lineIndex < kKw4LineMax && !kw.sink && om.channels.current == KW_CH_BODY && kw4BodyLen + 1 < kKw4BodyMax;
}
// A plain byte into the body's buffer, counted on the line (Kw4BodyHasRoom holds).
inline void Kw4PutPlain(uint8_t byte) {
  kw4Body[kw4BodyLen++] = byte;
  om.lastOutChar = byte;
  ++kw.lineIndex;
}
// The leading bytes of a text that fit on the line and in the body's buffer and
// that scan(text, most) takes as plain, written as Okw4WriteKwChar would write
// them one by one; the count.
template <class Scan>
inline size_t Kw4PutRun(const uint8_t* text, size_t length, Scan scan) {
  if (!Kw4BodyHasRoom()) return 0;
  size_t most = std::min({length, size_t(kKw4LineMax - kw.lineIndex), kKw4BodyMax - 1 - kw4BodyLen});
  const size_t n = scan(text, most);
  if (n == 0) return 0;
  memcpy(kw4Body + kw4BodyLen, text, n);
  kw4BodyLen += n;
  kw.lineIndex += int(n);
  om.lastOutChar = text[n - 1];
  return n;
}
// The leading plain bytes of a text (Kw4PutRun).
inline size_t Kw4PutPlainRun(const uint8_t* text, size_t length) {
  return Kw4PutRun(text, length, [](const uint8_t* t, size_t most) {
    return VdRunLength<32, 127, '"', '\\', '^'>(t, most);  // the bytes kKw4Plain takes
  });
}
// One text byte, escaped and folded. Most are plain characters in the middle of a
// line of the body: written and counted as they are, with or without escapes.
inline void Okw4WriteKwChar(int byte) {
  byte &= 0xFF;
  if (kKw4Plain.plain[byte] && Kw4BodyHasRoom()) {
    Kw4PutPlain(static_cast<uint8_t>(byte));
    return;
  }
  Okw4WriteKwCharSlow(byte);
}
// A statement of one keyword and no items.
void Okw4WriteStmnt(int number);
// printf-formatted item.
std::string Kw4Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- Colours ------------------------------------------------------------------
void Okw4InitColorTable();
// The colour table's name of the colour (added when new; white is "White").
const char* Okw4ColorName(const uint8_t rgb[3]);

// ---- Paragraphs, sections, text (shared between the callback files) ----------------
void Okw4WriteParaStmnt(int character);
void Okw4WriteSectionStmnt();
void Okw4WriteBorder();
const Kw4Style* Okw4FormatDstSearch(const char* targetName);
const Kw4Style* Okw4StyleOf(const OmParaFormat& format);
void Okw4StartTextStmnt();
void Okw4EndTextString();
void Okw4EndTextStmnt();
void Okw4InitTextStmnt();
// Closes an open text statement and writes the pending paragraph statement.
void Okw4FlushPara();
int Okw4FontAttrBits(const OmFont& font);
void Okw4SetParaFontAttrs(const OmFont& font);
void Okw4WriteFontAttrItems(int bits, int base, bool forced);
void Okw4WriteFontItems(const OmFont& font, const OmFont& base, bool forced);
// Drops the font items kept for the next statement (the colour table was filled anew).
void Okw4ForgetFontItems();
const char* Okw4FaceName(const OmFont& font);
void Okw4WriteCharInFont(int character, int symbolFont);
void Okw4WriteFormatProps(const OmParaFormat& format, const OmParaFormat* base, bool first);
void Okw4WriteHofSections();
void Okw4PutHofsInMargins(OmPage& page);
bool Okw4PutPageWithinMargins(OmPage& page);
void Okw4HofAdvance();
void Okw4WriteAllAnumDefs();
void Okw4WriteCompletedDoc();

// The frame items that stand in a graphic paragraph's statement in place of its
// justification: wrapping, horizontal and vertical placement, size, line spacing.
void Okw4grWriteParaFrAttrs();

// Writes the linked-file inset of a graphic, or returns false when the link is
// not one the graphics document can name (a placeholder is written instead).
bool Okw4grWriteLinkInset(const OmExtFile& link, OmPoint corner, OmPoint size);
void Okw4grWriteLinks();
// Colour maps of the open graphic beyond its own (map 0): a picture's map of 256
// red, 256 green and 256 blue values is added and becomes the current map (its
// number returned); the picture's object header selects it.
int Okw4grAddColourMap(const uint8_t (&rgb)[768]);
void Okw4grSetColourMap(int index);
// The head of a picture object from its box (first corner, end of the first
// side, end of the second): ".IMG AT " and the object header's attribute lines,
// then the corners as " T_PNTS ", scaled like every object of the graphic.
// Okw4grDropImage forgets the attributes it wrote when its lines are dropped.
void Okw4grStartImage(OmPoint a, OmPoint b, OmPoint c);
void Okw4grDropImage();

// Graphic text attributes, from the text callbacks while graphic text is written
// (the writer's own helpers, not callbacks of the manager): the size in points, a
// character attribute (its record code and value), the stream's alignment and the
// paragraph's line spacing.
void OmgrSetFontSize(long points);
void OmgrSetFontAttr(int code, int value);
void OmgrSetTextAlign(int alignment);
void OmgrSetLineSp(long lineSpacing);
void Okw4grEndTextLine();
// The Bezier form of a spline through the points (each point, then the point plus
// and minus its tangent); closed splines wrap around their first point.
std::vector<OmPoint> Okw4grSplineToBezier(const std::vector<OmPoint>& points, bool closed);

int Okw4ShadingNumber(int pattern, int xpattern);

// The 6-bit encoder of image rows: bytes most significant bit first in groups of
// six, each group written as '0' + group. Put(-1, column) ends a row: the partial
// group (or a blank when nothing is left over and the caller is at column 0),
// then ".".
struct Kw4Bit6 {
  int bits = 0;  // leftover bits: 0, 2 or 4
  int value = 0;
  std::string Put(int byte, int column);
};
// PackBits of one row: literal runs (count n - 1, then n bytes) and repeat runs of
// 3 to 128 equal bytes (count 257 - n, then the byte).
std::vector<uint8_t> Okw4grPackRunLine(const uint8_t* row, size_t length);
// A number in an autonumber format: 0 decimal, 1 and 2 capital and small letter,
// 3 and 4 capital and small Roman; counter 0 is the first number.
std::string Okw4WriteAnumValue(int format, int counter);

// Level-9 message: the conversion fails.
void Okw4Fail(const char* message);

// Text of the local time in the C library's 24-character form.
std::string Kw4CTime(time_t t);
time_t Kw4Now();
// Broken-down time of the US Pacific zone (standard UTC-8, daylight UTC-7 from the
// second Sunday of March 02:00 to the first Sunday of November 02:00), computed
// without touching the process's time zone.
struct tm Kw4PacificTime(time_t t);
