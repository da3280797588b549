// The WordPerfect 5 writer towp5: it reads the intermediate stream itself, hands
// every record to its own dispatcher and writes WordPerfect 5.0 or 5.1 codes into
// a body stream; the prefix (file header, packet index blocks, style packets) is
// built in a header stream, and both are joined into the target at the end.
// Formatting is kept in triples of records: Curr (what the output has), Pend
// (what the records asked for) and Default; codes are written only where Pend
// and Curr differ. All lengths are WordPerfect units of 1/1200 inch.
#pragma once

#include <cstdint>
#include <cstdio>

inline constexpr int kWp5MaxTabs = 40;
inline constexpr int kWp5MaxFormats = 200;
inline constexpr int kWp5MaxStates = 10;
inline constexpr int kWp5IndexMax = 1000;
inline constexpr int kWp5Columns = 24;

struct Wp5Font {
  char name[80];      // family name, one of FnameList
  int32_t size;       // 1/7200 inch, 400 to 7200
  int32_t style;      // 0 plain, 1 italic, 2 bold, 3 bold italic, 4 shadow, 5 outline
  uint8_t underline;  // 0 none, 1 single, 2 double
  uint8_t strikeout;
  uint8_t redline;
  uint8_t script;     // 0 none, 2 superscript, 3 subscript
};

struct Wp5TabStop {
  int32_t pos;
  int16_t type;         // 0x70 left, 0x71 right, 0x72 centred, 0x74 decimal
  uint8_t decimalChar;
  uint8_t fill;         // '.' is a dot leader
};

struct Wp5Format {
  char name[21];
  char styleName[15];
  Wp5Font font;
  int32_t leftIndentPos, rightIndent, firstIndentPos, hangIndentPos, leftIndent, unused1, firstIndent, hangIndent;
  int32_t firstLinePos, otherLinesPos, rightIndentPos, rightMarginAdd;
  int32_t lineSpacing, spaceBefore, spaceAfter;
  int16_t align;  // 0 left, 1 right, 2 centred, 3 justified, 7 right with leader
  int16_t unused2;
  uint8_t unused3[4];
  int16_t tabCount;
  Wp5TabStop tabs[kWp5MaxTabs];
};

struct Wp5Page {
  int32_t width, height, topMargin, bottomMargin, leftMargin, rightMargin, unused;
};

// Document-wide facts that nested text keeps apart from the text around it.
struct Wp5Document {
  int32_t cellPos;  // position of the current table cell (tables)
};

// The context of the open table: column grid, outer lines and the current row's
// lines and spans. Border words: bits 0-2 top, 3-5 left, 8-10 bottom, 11-13
// right (line values 0 none, 1 single, 2 double, 3 dashed, 4 dotted, 5 thick,
// 6 extra thick); bit 14 marks a shaded cell.
inline constexpr int kWp5TableColumns = 32;
struct Wp5TableContext {
  int32_t headerRows;
  int32_t rowCount;
  uint8_t tableFill;
  int32_t rowHeight;
  int32_t columnCount;
  int32_t currentColumn;
  int32_t fullRow;
  uint8_t coveredCells;
  uint16_t columnWidths[kWp5TableColumns];
  uint8_t columnCodes[kWp5TableColumns];
  uint16_t columnAttributes[kWp5TableColumns];
  uint16_t tableBorders;
  uint16_t cellBorders[kWp5TableColumns];
  uint8_t cellSpan[kWp5TableColumns];
};

struct Wp5State {
  int32_t charPosWidth, digitWidth, lineHeight, lineSpacing, linePos, lineEnd, pageLineEnd, outdent;
  int32_t savedLeftIndent, justifyOn, alignOpen, indentOpen, leftIndentChanged, rightMarginPos, bottomMarginPos;
  int32_t atParaStart, paraOpen, firstPara, textWritten, describeAll;
  uint8_t lastChar;
  uint8_t alignChar, thousandsChar, tabFill, leaderChar, underlineMode, column, columnAlign;
  uint8_t pendingTabType, pendingTabChar;
  int32_t tabTolerance, pendingTabPos, rightTabPos, columnLeft, columnWidth, formatChanged, restoreTabs;
  int32_t savedTabCount;
  Wp5TabStop savedTabs[kWp5MaxTabs];
  // Snapshot areas filled by SaveState.
  Wp5Document document;
  Wp5Page pageCurr, pagePend;
  Wp5Format formatCurr, formatPend;
  Wp5Font fontCurr, fontPend;
};

// The writer's whole state; Owp5Reset puts back the start values.
struct Owp5Globals {
  // Options and stream context.
  int ProgVer = 50;
  int WpgExternal = 0;
  int DefUnits = 0, FontUnits = 0, LineUnits = 0, PageUnits = 0, TabUnits = 0, IndUnits = 0, GraphUnits = 0,
      TintUnits = 0;
  int wp5Support = 0;
  int Initialized = 0, InTable = 0, InBox = 0, InHeader = 0, InFooter = 0, StartingFootnote = 0, InMicrodoc = 0,
      StartingMicrodoc = 0, InFormat = 0, ParaAfterFormat = 0, cellIsAligned = 0;
  // Output streams.
  int OutToTemp = 1;
  FILE* TempFile = nullptr;
  FILE* WpfFile = nullptr;
  long Column = 0;
  uint8_t WpfHead[16] = {0xFF, 0x57, 0x50, 0x43, 0x4C, 0, 0, 0, 0x01, 0x0A, 0, 0, 0, 0, 0, 0};
  uint8_t WpfHIdx[50] = {0xFB, 0xFF, 0x05, 0, 0x32, 0, 0, 0, 0, 0,
                         0x06, 0, 0x08, 0, 0, 0, 0x42, 0, 0, 0,
                         0x08, 0, 0x02, 0, 0, 0, 0x4A, 0, 0, 0};
  uint8_t WpfHDef[8] = {0x08, 0x00, 0x7C, 0x00, 0x78, 0x00, 0x00, 0x00};
  int NextWpfIndex = 2;
  int32_t CurrIndexPos = 16, LastPackPos = 66, HeaderLen = 74, GraphicSize = 2;
  // Writer state and its stack.
  Wp5State StateCurr{};
  Wp5State StateList[kWp5MaxStates]{};
  int StatesSaved = 0;
  Wp5Document Document{};
  Wp5Page PageCurr{}, PagePend{};
  Wp5Format FormatCurr{}, FormatPend{};
  Wp5Font FontCurr{}, FontPend{};
  // Formats.
  Wp5Format FormatList[kWp5MaxFormats]{};
  int FormatsDefined = 0;
  uint8_t NewFormIndex = 0;
  int formID = 0;
  int FormatDescribed = 0, DescribingFormat = 0;
  long LastSpacePtr = -1;  // stream offset of the last space of a box-text line
  int32_t LastSpacePos = 0;
  // Tabs and fonts.
  uint8_t Tab1Array[100]{}, Tab2Array[100]{};
  uint8_t* TabOldArray = nullptr;
  uint8_t* TabSetArray = nullptr;
  uint8_t* TabNextArray = nullptr;
  int FirstTabs = 1;
  int InTabDef = 0;
  uint8_t FontNumMap[256]{};
  int NewFaceNum = 0;
  uint8_t FontNumPend = 0;
  // Headers, footers, footnotes, columns, index, boxes.
  uint8_t currentHdr = 0xFF, currentFtr = 0xFF, previousHdr = 0xFF, previousFtr = 0xFF;
  int headerA = 0, headerB = 0, footerA = 0, footerB = 0;
  uint8_t hofUseValue = 0xFF;
  int hfType = 0;
  uint8_t suppressCode = 0;
  long occurPosition = 0, startPosition = 0;
  int InFootnote = 0;
  long FootStartPos = 0;
  int32_t newsCol[kWp5Columns][2]{};
  uint8_t colCount = 0;
  int InIndex = 0;
  uint8_t IndexText[kWp5IndexMax]{};
  int IndexPos = 0, SecondIndex = 0, IndexOverflow = 0;
  int NextUserBox = 0, UserOptsSet = 0;
  // Tables.
  Wp5TableContext* wp5Table = nullptr;
  int32_t tblLeftEdge = 0, currentLMargin = 0, currentRMargin = 0;
  // User-box templates: the box head, its tail and the box options code.
  uint8_t WpfBoxStart[121] = {0xDA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'V',
                              'E', 'R', 'D', 'A', 'N', 'E'};
  uint8_t WpfBoxEnd[4] = {0, 0, 0, 0xDA};
  uint8_t WpfBoxOpts[132] = {0xD2, 0, 128};
};
extern Owp5Globals g5;

extern const Wp5State StateDefault;
extern const Wp5Page PageDefault;
extern Wp5Format FormatDefault;
extern const Wp5Font FontDefault;
extern const char* const FnameList[10];

void Owp5Reset();

// Main loop, record dispatch and text (wp5main.cpp). The program's ReadInput.
int Owp5ReadInput();
// Ends the writing of a box text's tables as text (at the end of the box text).
void Owp5EndBoxTables();
void InitVd();
void EndVd();
void InitText();
void EndText();
void ProcessText();
void WriteTextChar(int c);
void ProcessControl();
void ProcessBS();
int32_t CharAdvance(int c);  // line-position advance of a printable byte
void PutBackIn();            // the byte GetIn returned last is read again

// File frame, output streams, units and saved state (wp5frame.cpp).
void PutOutCh(int c);
void PutOutShort(int v);
void PutOutZeros(int count);
void PutOutBlock(int count, const uint8_t* bytes);
void PutOutString(const char* s);
inline void SetOutStd() { g5.OutToTemp = 0; }
inline void SetOutTemp() { g5.OutToTemp = 1; }
inline void SetOutHead() { g5.OutToTemp = 2; }
void PutWp5Short(uint8_t* buffer, int v);
void PutWp5Long(uint8_t* buffer, int32_t v);
unsigned GetWp5Short(const uint8_t* buffer);
void PutWp5Header();
void PutWp5Head();
void PutWp5Index();
void WriteIndex(int type);
void UpdateWp5Header();
void CopyStreamToOut(FILE* file);
int32_t SetWpuValue(int unit);
int32_t GetIval();
void GetXYval(int32_t* x, int32_t* y);
void SaveState();
void RestoreState();
long BodyTell();                 // position in the body stream, -1 on failure
int BodySeek(long position);     // 0 when done
void PatchStream(long position, int byte);  // rewrites one byte of the selected stream

// Paragraphs, styles, page layout (wp5para.cpp).
void StartPara();
void EndPara();
void StartText();
void PutHardReturn();
void PutSpace();
void EndPage();
void PutPageProps();
void PutMargin(int sub, int32_t a, int32_t b);
void PutNormalSpace(int32_t d);
void PutLineHeight(int32_t h);
void PutLineSpace(int32_t s);
void PutExtraSpace(int32_t d, int kind);
void PutOutAlign(int v);
void PutParaAlign(int a, int leader);
void PutCentAlign(int flags, int32_t pos);
void PutEndAlign();
void BeginFormat();
void EndFormat();
void UseFormat();
void NameForm(char* target, const char* name);
void PutFormCall();
void DescribeFormat(const Wp5Format& f);
void DescribeFormatDiff();
void PutOutFormats();
void PutUnderlineMode(int m);
void PutAlignSepCh(int c, int s);
void PageRecord(int code, int32_t v);

// Indents, tabs and fonts (wp5tabs.cpp, wp5font.cpp).
int32_t FixTabVal(int32_t v);
void SetIndents();
void SetIndTabs();
void PutParaIndent(const Wp5Format& f);
void PutStartIndent(int kind, int32_t pos);
void PutEndIndent();
void TextIndent(int32_t v);
void StartTabDef();
void EndTabDef();
void ClearTabDef();
void SetTab();
void PutTabDef(int type, int32_t pos);
void PutTabStream(int32_t pos);
void PutTabCode(int flags, int32_t pos);
void EndPendingTab();
void CheckTabUsage();
void DescribeTabs(const Wp5Format& f);
void InitTabArrays();
void PutOutFace(const char* name);
int AssignFont(const char* name);
void PutOutAttr(int v);
void PutOutScript(int v);
void PutOutSize(int v);
void PutWp5Font(const Wp5Font& font);
void DescribeFont(const Wp5Font& font);
void DescribeFontAttrs(const Wp5Font& font);
void DescribeFontDiff();
void StartWp5FontAttr(int n);
void EndWp5FontAttr(int n);
bool SameFont(const Wp5Font& a, const Wp5Font& b);

// Tables (wp5table.cpp).
void Owp5TblSkipDefinition();
void Owp5TblInititizeTable();
void Owp5TblInitializeRow();
void Owp5TblInitializeCell(int mode);
void Owp5TblProcessEnd();
void Owp5TblSetProperty();
uint16_t Owp5tblGetCellPosition();
int32_t Owp5TblCellWidth();  // the widths of the columns the current cell spans
bool Owp5TblHasCell();       // a cell or a full-width row is being written

// Special characters and Unicode (wp5chars.cpp).
void PutSpecString(const char* name);
void PutSymChar(int c);
void PutWp5ExChar(int set, int c);
void OwpProcUnicode();

// Headers, footers, footnotes, columns, borders, colour and fields (wp5notes.cpp).
void HeaderFooter();
void OWp5ProcessHdrFtr(int footer);
void Owp5WriteSuppressPageData(int bits);
void ProcessFootnote();
void StartFootnote();
void EndFootnote();
void PutFootnoteNumber();
void ColumnRecord(int code);
void Owp5DefineColumns(int align, int column);
void Owp5ProcessParagraphBorder();
void Owp5DefineBorder(int side, int style, int32_t thickness);
void SetUserOpts();
void TextColor(uint32_t value);
void Owp5WriteFontColor(int value, const uint8_t* colour, int sub);
void PutMerge(int kind);
void PutIndexTok();
void ProcessAnumber();
