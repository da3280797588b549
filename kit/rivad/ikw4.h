// The Dedir-format reader fromkv4: its state and the functions its files share.
// A Dedir document keeps a paragraph's properties after its text, so the reader
// reads in three passes (prefix, logging, flow) and constantly looks ahead and
// seeks back through the framework's buffered input; this header holds the
// reader state word, the records it fills and the scanners every part uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vdio.h"
#include "vdlist.h"

// Reader state word (kw4State), by bit.
enum Kw4StateBit : uint32_t {
  KWS_PARA_KNOWN = 1u << 0,     // the current paragraph's start was written
  KWS_TEXT_KNOWN = 1u << 1,     // the next text statement's properties are known
  KWS_FLD_CODE = 1u << 2,       // inside a field's code
  KWS_FLD_VALUE = 1u << 3,      // inside a field's value
  KWS_TEXT_PROPS = 1u << 4,     // character properties of a text statement are read
  KWS_PREFIX = 1u << 8,         // the prefix is being read
  KWS_SETUP = 1u << 9,          // the stream head was written
  KWS_SECT_KNOWN = 1u << 10,    // the current section's properties are known
  KWS_IN_FTN = 1u << 11,        // a footnote body is being read
  KWS_IN_HOF = 1u << 12,        // a header or footer body is being read
  KWS_LAYOUT = 1u << 13,        // the section's page layout is still to be written
  KWS_IN_LINK = 1u << 14,
  KWS_IN_TABLE = 1u << 15,
  KWS_HEAD_ROWS = 1u << 16,     // the rows written so far are heading rows
  KWS_INSET_CELL = 1u << 17,    // the open cell holds an embedded graphic
  KWS_IN_GRAPHIC = 1u << 18,
  KWS_WRITING_STYLE = 1u << 25,
  KWS_ANUM_VALUE = 1u << 26,    // inside the value of an autonumber field
  KWS_BORDER_JOIN = 1u << 27,   // the bottom border joins the next paragraph
  KWS_IN_HYPER = 1u << 28,
  KWS_IN_XREF = 1u << 29,
  KWS_PARA_TEXT = 1u << 30,     // text was written since the paragraph started
};
extern uint32_t kw4State;
inline bool kwIs(uint32_t bits) { return (kw4State & bits) != 0; }
inline void kwSet(uint32_t bits) { kw4State |= bits; }
inline void kwClear(uint32_t bits) { kw4State &= ~bits; }

// Every name and quoted string is cut to this many characters.
inline constexpr int kKw4NameMax = 79;
inline constexpr int kKw4StrSize = 81;
extern char NameBuf[kKw4StrSize];

// Bounds of the tables filled from the document.
inline constexpr int kKw4MaxTabs = 40;
inline constexpr int kKw4MaxCols = 40;        // table grid and cells of one row
inline constexpr int kKw4MaxSectCols = 20;
inline constexpr int kKw4MaxColors = 256;
inline constexpr int kKw4MaxLevels = 12;      // autonumber series levels
inline constexpr int kKw4FieldNest = 6;
inline constexpr int kKw4StylePrescan = 1500;
inline constexpr int kKw4SectPrescan = 249;

// List link identifiers.
enum Kw4ListId : int {
  KWL_GLOSSARY = 1, KWL_STYLE = 2, KWL_SERIES = 4, KWL_OBJECT = 8, KWL_HOF = 16,
  KWL_FTN = 32, KWL_STATE = 64,
};

struct Kw4Tab {
  uint8_t kind;   // TABLEFT, TABRIGHT, TABCENTR or TABDECIM
  int32_t pos;
  uint8_t align;  // alignment character of a decimal tab
  uint8_t fill;
};

struct Kw4Border {
  int32_t width;
  uint8_t dbl;
  char color[kKw4StrSize];
};
enum Kw4Side : int { KW_LEFT = 0, KW_RIGHT, KW_TOP, KW_BOTTOM, KW_HORIZ, KW_VERT };

// A paragraph record: the current paragraph (curPara), every style and the scratch
// records of the look-ahead share it.
struct Kw4Para {
  VdLink link;
  uint8_t defined;
  int32_t stmtPos;
  char parent[kKw4StrSize];
  char name[kKw4StrSize];
  char face[kKw4StrSize];
  char color[kKw4StrSize];
  int32_t size;
  uint8_t bold, italic, strike, underline;
  int32_t position;  // 0 normal, 1 superscript, 3 subscript
  uint8_t caps, hidden, hyphenate, just, indentToLevel;
  int32_t firstIndent, leftIndent, rightIndent;
  int32_t lineSpacing, spaceBefore, spaceAfter;
  int32_t level, hyphZone, hyphMinFrag;
  int32_t tabCount;
  Kw4Tab tabs[kKw4MaxTabs];
  Kw4Border borders[6];
  int32_t shading;
  char shadeFg[kKw4StrSize], shadeBg[kKw4StrSize];
  uint8_t dropShadow;
  int32_t hMargin, vMargin;
  uint8_t pageBreak, keepWith, block;
  char glossary[kKw4StrSize];
  uint8_t framed, jumpOver, wrap;
  int32_t frameTop, frameBottom, frameLeft, frameRight, frameMargin;
  int32_t frameHeight, frameWidth, xpos, xref;
  uint8_t xtype, inout, ytype;
  int32_t ypos, yref;
  uint8_t changed;
};
extern Kw4Para curPara;

// Header/footer slots of a section, in this order.
enum Kw4HofSlot : int {
  KWH_ODD_HDR = 0, KWH_EVEN_HDR, KWH_FIRST_HDR, KWH_LAST_HDR,
  KWH_ODD_FTR, KWH_EVEN_FTR, KWH_FIRST_FTR, KWH_LAST_FTR, KWH_SLOTS,
};
struct Kw4Hof {
  uint8_t pending;
  uint8_t state;   // 0 no body, 1 body found and not written, 2 written or settled
  int32_t kind;    // 0 Normal, 1 UseGlossary, 2 None, 3 Inherit, 4 taken over
  int32_t pos;
  char name[kKw4StrSize];
  int32_t prevPos;
};

// The section record, kept from section to section.
struct Kw4Page {
  int32_t width, height, left, right, inner, outer, top, bottom, binding;
  int32_t columns, curColumn;
  uint8_t colOpen;
  int32_t gutter;
  uint8_t nextColumn;
  int32_t colWidth[kKw4MaxSectCols];
  uint8_t orient;  // 12 portrait, 13 landscape
  char pnSep[kKw4StrSize];
  int32_t pnFormat;
  uint8_t sectStart;  // 0 continuous, 1 next or odd page, 2 even page
  Kw4Hof hof[KWH_SLOTS];
};
extern Kw4Page curPg;

// A named body logged by the second pass (header/footer, footnote, glossary).
struct Kw4Body {
  VdLink link;
  char name[kKw4StrSize];
  long pos;
};

// Lists.
extern VdLList* stylesLL;
extern VdLList* seriesLL;
extern VdLList* glossaryLL;
extern VdLList* hofLL;
extern VdLList* ftnLL;
extern VdLList* objLL;
extern VdLList* stateLL;

// Document positions (0 = none).
extern long docDataStart, propPrevPos, textPropPos, paraPropPos, hofPrevPos;
// Whether the flow's end statement was read: a source that ends before it is cut.
extern bool flowEnded;
// Whether the document ends with its end line: after a cut, the pictures and
// notes that stand after the flow may be gone with no statement to say so.
extern bool documentEnds;

// Keyword tables.
enum Kw4DocCmd : int {
  KWC_T = 0, KWC_P, KWC_SECTION, KWC_S_F, KWC_E_F, KWC_FV, KWC_CE, KWC_RS, KWC_PAGE_BREAK,
  KWC_COLUMN_BREAK, KWC_END_DOCUMENT, KWC_VARIABLE, KWC_START_FOOTNOTE, KWC_END_FOOTNOTE,
  KWC_GRAPHICS, KWC_START_HDRFTR, KWC_END_HDRFTR, KWC_MARKER, KWC_OBJECT, KWC_PICTURE,
  KWC_SERIES, KWC_START_EVAL, KWC_END_EVAL, KWC_START_VARS, KWC_V, KWC_END_VARS,
  KWC_START_DATA, KWC_END_DATA, KWC_WP400, KWC_END_FLOW, KWC_ASC, KWC_TEXT, KWC_PARA,
  KWC_START_FIELD, KWC_END_FIELD, KWC_FIELD_VALUE, KWC_CELL_END, KWC_ROW_START,
  KWC_COUNT
};
extern const char* const DocCommandList[KWC_COUNT];
// The statement kinds that have two spellings, folded onto the short one.
int Ikw4DocCommand(int number);

// Input layer over the framework's buffer. The end flag (Done) is set only by a
// read past the last byte, so that Itell() is always the next byte's offset.
int Ikw4GetSlow();
int Ikw4PeekSlow();
// Every byte of the document passes these two: their common case is inline.
inline int Ikw4Get() {
  if (!Done && IRead >= 0 && IRead < ILimit) return InBuf[IRead++];
  return Ikw4GetSlow();
}
inline int Ikw4Peek() {
  if (!Done && IRead >= 0 && IRead < ILimit) return InBuf[IRead];
  return Ikw4PeekSlow();
}
// White space as the C library classes it in the C locale.
inline bool Ikw4Space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
void Ikw4Back();            // one byte back (within the buffer's wrap reserve)
int Ikw4Prev(int back);     // the byte `back` places before the read position, or -1
void Ikw4Seek(long pos);
inline bool Ikw4AtEnd() { return Done || ErrType; }  // the end of the input or an error
// Also a read position past the last byte that no read has ended on yet (a peek
// there gives 26 and leaves Done unset).
inline bool Ikw4PastEnd() { return Ikw4AtEnd() || (Ikw4Peek() == 26 && IRead > ILast); }

// Scanners, used by every file of the reader.
int Ikw4GetName(int mode, int skip, int delim);
int Ikw4CheckName(const char* const* table, int count);
void Ikw4GetLitString();
void Ikw4SkipLitString();
void Ikw4EmbeddedLitString();
void Ikw4SkipWhiteSlow();
// Skips white space (and a continuation backslash before a line end); most calls
// stand on a byte that is neither.
inline void Ikw4SkipWhite() {
  if (!Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] > ' ' && InBuf[IRead] != '\\') return;
  Ikw4SkipWhiteSlow();
}
void Ikw4SkipLine();
void Ikw4SkipCommand(int inQuotes);
void Ikw4SkipToClose(int inQuotes);
void Ikw4SkipData();
inline void Ikw4SkipProp() {}
int32_t Ikw4GetInteger();
int32_t Ikw4GetLong();
// A length (thousandths of an inch: a page's size and margins, an indent, a tab,
// a spacing) held to +-kKw4MaxLength, so that margins, indents and a level's
// shift taken together stay within 32 bits whatever a damaged document says.
inline constexpr int32_t kKw4MaxLength = 1 << 22;
int32_t Ikw4GetLength();
// A paragraph's outline level, 0 to kKw4MaxLevel.
inline constexpr int32_t kKw4MaxLevel = 255;
// A text size in points, held to +-kKw4MaxSize (the en space and tab widths
// made from it stay within 32 bits).
inline constexpr int32_t kKw4MaxSize = 32767;
float Ikw4GetFloat();
struct Kw4Esc {
  uint8_t code;
  uint16_t value;
};
void Ikw4ReadEscCode(Kw4Esc* result);
void Ikw4SaveState();
void Ikw4RestoreState();
// Copies at most kKw4NameMax characters and terminates.
void Ikw4CopyName(char* to, const char* from);
// Reads the keyword of the statement whose "<" was just read and returns its
// number in DocCommandList (-1 unknown).
int Ikw4ReadDocKeyword();
// Appends a body of that name, at the read position, to a list of the logging
// pass; error 22 when memory is short.
void Ikw4LogBody(VdLList* list, int id, const char* name);
// At the keyword of a body's start statement: reads its quoted name into name
// ("NULL" when empty) and skips the statement.
void Ikw4ReadBodyName(char* name);
// Reads the next property name of a statement into NameBuf (the colon ends it);
// false at the statement's ">" or the end of the input.
bool Ikw4NextProp();
// Goes to the next statement, skipping lines that are none, and reads its
// keyword: its number in DocCommandList with both spellings folded (-1 unknown),
// or -2 at the end of the input. *first receives the statement's position.
int Ikw4NextStatement(long* first);
// Reports a message through the message file (which fails the conversion).
void Ikw4Message(unsigned long level, const char* text);
// Record writers: a number in the smallest form that holds it.
void Ikw4PutNum(int code, long value);
void Ikw4PutColor(int code, const char* name, uint32_t role);

// Main loop.
int Ikw4CheckFileID();
void Ikw4InitRead();
void Ikw4ProcessLoop();
void Ikw4ProcessCommand();
void Ikw4ProcessExit();

// Prefix: globals, styles, series, colours.
struct Kw4Color {
  char name[kKw4StrSize];
  uint8_t red, green, blue, pattern;
};
extern Kw4Color kw4RgbMap[kKw4MaxColors];
extern int rgbIndex;
extern int32_t docLevIndent;
extern const uint8_t kwAnumSymMap[6];
void Ikw4ProcPrefixCom();
void Ikw4ProcPellumaCom();
void Ikw4ReadGlobals();
void Ikw4ReadStyleDef();
void Ikw4ReadSeriesDef();
void Ikw4ReadColorDef(Kw4Color* table, int* index);
void Ikw4ProcUndefStyles();
void Ikw4WriteStyleDef(Kw4Para* style);
// True when the record took the whole of a defined style (mode 1).
bool Ikw4GetStyle(Kw4Para* record, const char* name, int mode);
void Ikw4GetColor(Kw4Color* result, char* name);
// Changes at every change of the colour table.
extern uint32_t kw4ColorGen;
void Ikw4ResetPrefix();
// The first count entries of the built-in colour table.
void Ikw4DefaultColors(Kw4Color* table, int count);

struct Kw4Level {
  bool symSet;
  uint8_t sym;
  char leader[kKw4StrSize], trailer[kKw4StrSize], sep[kKw4StrSize];
  int32_t from;
  int32_t start;
  uint8_t display;
};
struct Kw4Series {
  VdLink link;
  char name[kKw4StrSize];
  uint8_t multiLevel;
  char leader[kKw4StrSize], trailer[kKw4StrSize];
  Kw4Level levels[kKw4MaxLevels];
  int32_t curLevel;
};

// Paragraphs.
extern int32_t CharPos, maxPos, prevSpPos, enSpaceSize;
// Frame groups placed by a paragraph's frame so far in the run, and their count
// when the open paragraph started.
extern int32_t kw4PlacedFrames, paraPlacedAtStart;
void Ikw4ReadParaProps(Kw4Para* record);
void Ikw4InitProps(int mode);
void Ikw4ProcessPara();
int Ikw4FindNextPara();
void Ikw4WriteParaStart(Kw4Para* record);
void Ikw4WriteParaProps(Kw4Para* record);
void Ikw4WriteTabs(Kw4Para* record);
void Ikw4WriteBorder(Kw4Para* record, int flags);
void Ikw4WriteParaEnd();
// At a cell end: ends the cell's last paragraph when the cell end closes it.
void Ikw4EndCellPara();
void Ikw4StartFoundPara(uint32_t* copy);
void Ikw4SetEnSpace(int32_t size);
// Forgets the paragraph statements kept from another document.
void Ikw4ResetPara();
extern const uint8_t kwShade2PatMap[23];
extern const uint8_t kwShade2XPatMap[23];

// Text and footnotes.
extern char kwSerSufix[kKw4StrSize];
extern uint8_t tabAlignChar;
void Ikw4ProcessText();
void Ikw4TxtWriteChar(int c);
void Ikw4TxtWriteSpec(int code);
void Ikw4WriteEscCode(int code);
void Ikw4WriteNextTab(Kw4Para* record);
int Ikw4TabFldChars();
void Ikw4EndCurrentTab();
void Ikw4WriteLineFeed();
// The line-wrap estimate of the text writer after a character c.
void Ikw4WrapEstimate(int c);
void Ikw4WriteTextProps(Kw4Para* record);
// The font row the text writer measures with (set by Ikw4WriteTextProps).
int Ikw4FontRow();
void Ikw4SetFontRow(int row);
void Ikw4DefineFtns();
void Ikw4LogFTN();
int Ikw4FldProcFtn();
void Ikw4EndFootnote();
bool Ikw4FtnReplaying();
void Ikw4ResetText();
// Whether the line at the read position starts with a statement whose keyword
// begins with a or b (b may be null); the position stays.
bool Ikw4LineBegins(const char* a, const char* b);
// Puts the read position just before the last ">" before it, so that the
// caller's statement skip lands on the statement that follows.
void Ikw4BackToLastClose();
extern int ftnType;
extern char ftnName[kKw4StrSize];
extern int prevFtnType;

// Fields.
extern int fldType, appType, docType;
void Ikw4FldProcess();
void Ikw4FldSkip();
void Ikw4FldSkipValue();
void Ikw4FldEndXref();
void Ikw4FldEndHyperLink();
void Ikw4ResetFields();
// A string quoted with backslash-quote pairs into buf (size bytes with the NUL).
void Ikw4FldEmbeddedString(char* buf, size_t size);
// Skips lines up to and including the one whose statement begins with FV; false,
// on the field's end line, when the field has no value.
bool Ikw4FldSkipToValue();
extern const char* const FieldPropsList[];
extern const int kKw4FieldPropCount;

// Sections.
extern int kv4HofID, sectionCount;
// The section statement at the read position; with read false (a source cut
// before it) the section takes the page in force.
void Ikw4ProcSectionProps(bool read = true);
void Ikw4IdentifyHof(Kw4Hof* slot);
void Ikw4HofDefaults();
void Ikw4WriteNextHof();
void Ikw4CreateHof(long pos, int code, const char* name);
void Ikw4EndHof();
void Ikw4LogHOF();
void Ikw4ResetSection();

// Tables.
void Ikw4TblInit();
void Ikw4TblStartRow();
void Ikw4TblEndCell();
void Ikw4ResetTable();

// Back to the start values (a test may run several conversions in one process).
void Ikw4ResetAll();
