// fromwp6: the conversion kit's input module for WordPerfect 6 documents (plain
// or wrapped in a compound file). It checks the file, reads the prefix packets
// into packet, font and style lists, and walks the document area code by code,
// writing the intermediate stream. Format codes only change the reader state
// (pgData); the state is written when the next paragraph starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "fromwp6_file.h"
#include "kvbytes.h"
#include "vdlist.h"

// The module's body: the framework calls it once (nested calls read box and
// graphics text). Returns ErrType.
int Iwp6ReadInput();

// ---- Record writers and number readers ----
void Iwp6sPutControl(int code, int n, const uint8_t* bytes);
void Iwp6sPutBControl(int code, int value);
void Iwp6sPutExtBControl(int code2, int value);
void Iwp6sPutIControl(int code, unsigned value);
void Iwp6sPutSIControl(int code, int value);
void Iwp6sPutLControl(int code, uint32_t value);
void Iwp6sPutSLControl(int code, int32_t value);
void Iwp6sPutSControl(int code, const char* text);
void Iwp6sPutExtSControl(int code2, const char* text);
void Iwp6sPutBSControl(int code, int value, const char* text);
void Iwp6sPutXYControl(int code, uint32_t x, uint32_t y);
void Iwp6sPutSgnXYControl(int code, int32_t x, int32_t y);
void Iwp6sPutExtSgnXYControl(int code2, int32_t x, int32_t y);
int32_t Iwp6sReadDosSInt();
int32_t Iwp6sReadDosUInt();
int32_t Iwp6sReadDosSLong();
uint32_t Iwp6sReadDosULong();
double Iwp6sReadFixedPoint();
double Iwp6sReadChDataField(int flag, int precision);
int Iwp6sGetMonochrome(long red, long green, long blue, int wide);

// What the graphics reader knows of the picture being placed: the frame in
// WPG units, flips, rotation, the transformation matrix (x' = a x + c y + e,
// y' = b x + d y + f), the scale factors and the page offsets.
struct Wp6GraphicsState {
  int32_t frameWidth, frameHeight;
  bool flipHorizontal, flipVertical;
  double rotation;  // degrees
  bool transform;
  double a, b, c, d, e, f;
  int32_t scaleX, scaleY, offsetX, offsetY;
};
extern Wp6GraphicsState wp6Graphic;

struct Wp6Point {
  int32_t x, y;
};
// Converts a WPG point in place to the stream's graphic units; mode 1 places
// it on the page, any other mode only scales it.
void Iwp6sTranslateVectorPoint(Wp6Point* point, int mode);
void Iwp6sWriteVectorPoint(int32_t x, int32_t y);
void Iwp6sWriteGraphSize(uint32_t width, uint32_t height);

// ---- Reader state ----
inline constexpr int kWp6MaxTabs = 40;
inline constexpr int kWp6Levels = 8;
inline constexpr int kWp6LevelText = 37;  // 36 characters and the terminator
inline constexpr int kWp6SaveDepth = 8;
inline constexpr int kWp6FontSaveDepth = 24;

struct Wp6Tab {
  int32_t position, used, type, leader;
};

// Where a text read from elsewhere in the file ends. A slot is armed while its
// position is not 0 (the file's signature is never a text end); the code is the
// byte found there.
struct Wp6Stop {
  int code;
  long position;
  long resume;  // the header/footer and note slots: where the document text goes on
};

// Attribute state bits (first attribute set) and the bold/italic bits of the
// code and font sets.
enum Wp6AttrBits : uint32_t {
  WP6A_BOLD = 0x01, WP6A_ITALIC = 0x02, WP6A_SHADOW = 0x04, WP6A_OUTLINE = 0x08, WP6A_UNDERLINE = 0x10,
  WP6A_DBLUNDER = 0x20, WP6A_STRIKE = 0x40, WP6A_SUPER = 0x80, WP6A_SUB = 0x100,
};

enum Wp6Mode : uint32_t {
  WP6M_HEADER = 0x0001, WP6M_FOOTER = 0x0002, WP6M_NOTE = 0x0004, WP6M_COLUMNS = 0x0008,
  WP6M_GRAPHIC = 0x0010, WP6M_TABLE = 0x0020, WP6M_STYLEDEF = 0x0100, WP6M_STYLEFORMDEF = 0x0200,
  WP6M_BOXTEXT = 0x0400, WP6M_CAPTION = 0x0800, WP6M_XREFPENDING = 0x1000, WP6M_INXREF = 0x2000,
  WP6M_ENDNOTE = 0x4000,
};

// One side of a border: the line style, its thicknesses (first line, space,
// second line of a double line; WordPerfect units), colour and VIF line type.
struct Wp6BorderSide {
  int32_t lineStyleId, lineStyleSet;
  int32_t thick1, thick2, thick3;
  uint32_t colour;
  uint8_t lineType, linePattern, lineShade, lineProp;
  int32_t insideSpace, outsideSpace;
};

// The look of a box frame, a table cell or an object border, read from its
// border style, line style and fill style packets and its overrides.
struct Wp6BorderRecord {
  uint32_t overrideFlags, nestedFlags;
  int32_t borderStyleId;
  uint8_t borderFlags;
  int32_t fillStyleId, fillStyleSet;
  uint32_t fillFlags;
  uint8_t fillMono;
  uint32_t fillFore, fillBack;
  uint8_t fillPattern, fillExtPattern;
  Wp6BorderSide side[5];  // left, right, top, bottom, a fifth line that is never written
  int32_t shadowType, shadowWidth;
  uint8_t shadowPattern, shadowMono;
  uint32_t shadowColour;
  uint8_t kind, borderBits;
  int32_t cornerX, cornerY;
  int32_t boxWidth, boxHeight;
};
enum Wp6BorderOwner { WP6B_BOX = 223, WP6B_TABLE = 42, WP6B_PARA = 3, WP6B_PAGE = 4, WP6B_COLUMN = 5 };
enum Wp6Side { WP6S_LEFT, WP6S_RIGHT, WP6S_TOP, WP6S_BOTTOM, WP6S_FIFTH };

struct Wp6ColPos {
  int32_t left, width;
};

struct Wp6State {
  int32_t minorVersion;
  uint32_t modeFlags;
  int32_t paraPending;
  int32_t pageNumber, noteNumber;
  // numbering
  char anumStreamName[8];
  uint8_t levelMethod[kWp6Levels];
  char levelPrefix[kWp6Levels][kWp6LevelText];
  char levelSuffix[kWp6Levels][kWp6LevelText];
  int32_t levelStart[kWp6Levels], levelNext[kWp6Levels], levelLast[kWp6Levels], levelShowOne[kWp6Levels];
  uint8_t paraNumLevel;
  int32_t anumDefWritten;
  // character columns and line position
  int32_t cpLeftMargin, cpLeft, cpCurrent, cpRight, cpRightMargin, curIndentPos;
  int32_t charWidthWpu, charWidthTwips;
  bool charWidthFromPrefix;
  // page
  int32_t pageHeight, pageWidth, topMargin, bottomMargin, actualLeft, leftMargin, leftAdjust, rightMargin,
      rightAdjust;
  // paragraph
  uint8_t hyphenate, indentFlags;
  int32_t leftIndent, rightIndent, firstIndent, hangIndent;
  // tabs
  uint8_t tabKind, defaultTabs;
  Wp6Tab tabs[kWp6MaxTabs];
  uint8_t tabsRelative;
  int32_t tabOrigin;
  // line
  int32_t lineHeight, lineSpacing, normalLeading, leadingAdjust, paraSpacing, paraSpacingDiff, autoLineHeight;
  // font
  uint8_t sizeAttr;
  int32_t fontSize, fontSizeReq;
  uint8_t fontFlags, smallCaps, sizeBoost, colourPattern;
  uint32_t colour, keptColour;
  int redlineOn;
  char fontName[58];
  const char* fontNamePtr;
  // alignment
  uint8_t alignment, initAlignment, alignmentReq, alignChar, leaderChar;
  // attributes: state bits, bold/italic by code, by font
  uint32_t attrs[3];
  // lists
  VdLList* packets;
  VdLList* fonts;
  VdLList* styles;
  long fontNamePool, fontDescPool;
  int32_t fontCount;
  const char* defaultStyleName;
  struct Wp6Style* curStyle;
  int32_t boxNum;
  // columns
  uint8_t colType;
  Wp6ColPos* colBuf;
  int32_t colsLeftMarg, colsRightMarg, colGutter, colIndex, layoutColCount;
  bool colFirstRound;
  // stops
  Wp6Stop subDoc, graphicsText, hdrFtr, paraNumText, boxNumText, note;
  long stopPos;
  int stopCode;
  long paraNumTextFrom;  // where the number text that the paragraph-number stop repeats began
  bool inOnStyle, inOffStyle, inHiddenText, wp6Table;
  Wp6BorderRecord* objBorderRecord;  // the paragraph, page or column border in force
  // dates
  int dateFmt, dateSep, vifMerge;
  // tables of contents
  bool tocOpen;
  char tocNames[26][36];
  int tocCount;
};
extern Wp6State pgData;

// ---- Lists (packets, fonts, styles) ----
struct Wp6Packet {
  VdLink link;
  uint32_t type;
  uint8_t flags;
  uint32_t offset, size;
  VdLList* children;
};

struct Wp6FontDesc {
  uint32_t nameOffset;
  uint8_t weight;
  char face[59];
  char style[59];
};

struct Wp6Font {
  VdLink link;
  uint32_t packetId;
  uint8_t kind;
  uint32_t sequence, key, size;
  Wp6FontDesc desc;
};

struct Wp6Style {
  VdLink link;
  uint16_t packetId, firstId;
  char onName[13];
  char offName[17];
  long resumePos;
  int32_t defWritten, dropText, applied;
};

void Iwp6_ProcessIndices(int n);
Wp6Packet* Iwp6_AddPacket(uint32_t type, uint8_t flags, uint32_t offset, uint32_t size, VdLList** list);
Wp6Packet* Iwp6_RetrievePacketByID(int id, VdLList* list);
void Iwp6_FreePackets(VdLList* list);
Wp6Font* Iwp6_AddFont(uint8_t kind, uint32_t key, uint32_t size, const Wp6FontDesc* desc);
Wp6Font* Iwp6_RetrieveFontByPID(uint32_t packetId);
void Iwp6_FreeFonts();
void Iwp6_SaveFont();
void Iwp6_RestoreFont();
void Iwp6_WriteFontName(const Wp6FontDesc* desc);
void Iwp6_WriteVifFontName(const char* name);
void Iwp6_WriteVifFontNameAttr(int boldBefore, int italicBefore, int flagsNow);
int Iwp6_FontIgnoresSoftBold(const char* name);
void Iwp6_ConvertFont(Wp6FontDesc* desc);
Wp6Style* Iwp6_AddStyleToLIST(int packetId, int firstId, const char* name);
Wp6Style* Iwp6_RetrieveStyleByPID(int packetId);
void Iwp6_FreeStyles();
void Iwp6_WriteDefaultStyle();
void Iwp6_CloseStyleDefinition();
void Iwp6_WriteInitialFont();

// ---- State, save stacks ----
void Iwp6sInitPgDescriptors();
void Iwp6sCancelAttributes();
void Iwp6sKillIndents();
void Iwp6sSaveIndents();
void Iwp6sRestoreIndents();
void Iwp6sSaveAttributes();
void Iwp6sRestoreAttributes();
void Iwp6sSaveAlignment();
void Iwp6sRestoreAlignment();
void Iwp6sSaveMargins();
void Iwp6sRestoreMargins();
void Iwp6sSaveTabs();
void Iwp6sRestoreTabs();
void Iwp6sSaveFont2();
void Iwp6sRestoreFont2();
void Iwp6sSaveDocDescriptors();
void Iwp6sRestoreDocDescriptors();
void Iwp6sResetSaveStacks();

// ---- Paragraphs, pages, columns, notes, headers and footers ----
void Iwp6sInitParagraph();
void Iwp6sWriteHardCR();
void Iwp6sWriteSoftCR(int mode);
void Iwp6sWriteHardPage();
void Iwp6sWriteSoftPage();
void Iwp6sWriteNormalChar(int c);
void Iwp6sWriteLineSpacing();
void Iwp6sWriteMargin(int code, int32_t value);
void Iwp6sWriteTabSettings();
int32_t Iwp6sGetNextTab();
int32_t Iwp6sGetPrevTab();
void Iwp6sSetDefaultTabs(int32_t from, int32_t step);
void Iwp6sUpdateFont();
void Iwp6sFontAttribOn(int number, int byCode);
void Iwp6sFontAttribOff(int number, int byCode);
void Iwp6sStartAttr(int number);
void Iwp6sEndAttr(int number);
void Iwp6sDefineColumns(const uint8_t* fn, int size);
void Iwp6sBeginColumnLayout();
void Iwp6sGetNextColumn(int mode);
void Iwp6sEndColumnLayout();
bool Iwp6sStartHdrFtr(int sub, const uint8_t* fn, int size, long end);
void Iwp6sEndHdrFtr();
void Iwp6sStartFootnote(int sub, const uint8_t* fn, int size, long end);
void Iwp6sEndFootnote();
void Iwp6sIndentOrNot();
void Iwp6sStartTableOfCont(const uint8_t* fn, int size, int level);
void Iwp6sEndTableOfCont();
void Iwp6sReadWordString(char* buffer, int size, int n);
void Iwp6sSkipAhead(int code, int sub, int sub2, long start);

// ---- Tabs, characters, sizes, dates, links ----
void Iwp6aWriteExtChar(int number, int set);
void Iwp6aWriteSpecialChar(const char* name);
void Iwp6aAdvanceCP(int c);
void Iwp6aSetChWidth();
// The font size that a requested size gives under the size attribute in force.
int32_t Iwp6aSizeFor(int64_t requested);
// The size a font size is written as: at the picture's scale inside its text,
// at 80 % rounded up to 100 in small capitals.
int64_t Iwp6aWrittenSize(int64_t size);
void Iwp6aAdjustSizes();
void Iwp6aRestorePermAlign();
void Iwp6aSetTabs(const uint8_t* fn, int size);
void Iwp6aWriteTab(int type, int flags);
int32_t Iwp6aWriteTabInd(int32_t position, int mode);
void Iwp6aSetActualMargin();
void Iwp6aSetDateDefault(const char* language);
void Iwp6aProcessDateFmt();
void Iwp6aWriteDateCode();
void Iwp6ProcBookmark(int packetId);
void Iwp6ProcXRefTag(int packetId);
void Iwp6ProcXRef(int sub, const uint8_t* fn, int size);
void Iwp6XRefContents();
void Iwp6ProcHyperText(int sub, int id1, int id2);
// The glyph name of an extended character, or null when the set has none for it.
const char* Iwp6aCharName(int number, int set);
void Iwp6aLinkName(char* name, size_t size);

// ---- Numbering ----
int Iwp6sMethodCode(int method);
int Iwp6sDefineParaOutline(const uint16_t* ids, int idCount);
void Iwp6sReadAnumLevStyle(int styleId, int level);
void Iwp6sReadLevNumString(int level);
void Iwp6sInitAutoNumDef(int method, int level);
void Iwp6sWriteAutoNumDef();
void Iwp6sWriteAutoNumLevelDef(int level);
void Iwp6sSetAutoNumberValues(const uint8_t* data, int avail);
void Iwp6sWriteAutoNumber(int level);
void Iwp6sWriteAutoNumberVal(int code, int sub);
int Iwp6sGetANumLength(int symbol, long value);
void Iwp6sWritePageNumMode(int method, const char* text);

// ---- Borders and fills ----
inline constexpr int kWp6MaxTableColumns = 255;

struct Wp6TableColumn {
  int32_t width;
  uint8_t just;
  uint32_t attr;
  Wp6BorderRecord cell;  // the sides and fill of the cell being built in this column
  Wp6BorderSide above;   // the bottom side of the last cell closed in this column
  uint8_t colSpan, rowSpan;
  int32_t cellLeftMargin, cellRightMargin;
};

struct Wp6TableFormat {
  uint32_t fmtFlags;  // bit 0: fmtAttr given, bit 3: fmtJust given
  uint32_t fmtAttr;
  uint8_t fmtJust;
};
struct Wp6TablePart {
  Wp6BorderRecord border;
  Wp6TableFormat format;
};
enum Wp6TablePartIndex {
  WP6T_ALL_CELLS, WP6T_LAST_ROW, WP6T_FIRST_COLUMN, WP6T_LAST_COLUMN, WP6T_FIRST_HEADER, WP6T_NEXT_HEADER,
  WP6T_ALT_FILL, WP6T_PARTS
};

// The state of the one open table.
struct Wp6TableState {
  uint32_t tableFlags;
  uint8_t rowState;  // bit 0 header rows open, bit 1 body rows open, bit 2 a cell is open
  int32_t fixedRowHeight, rowsInGroup, rowsStarted, headerRowsLeft, rowsLeft;
  uint8_t vertAlign, cellPropFlag;
  int32_t columnCount, curColumn;
  Wp6TableColumn columns[kWp6MaxTableColumns];
  uint32_t cellAttr;
  uint8_t cellJust;
  Wp6BorderRecord tableBorder;
  Wp6TablePart parts[WP6T_PARTS];
  int32_t headerGroupsLeft;
  uint8_t tableAlign;
  int32_t leftOffset, tableStyleId;
  uint8_t altFillMode, lastRow;
};
// The open table's state; null while no table is open.
extern Wp6TableState* wp6Table;
// Whether the open table cell has had a paragraph start.
extern uint8_t cellHasContents;
void Iwp6tInitializeTable(int idCount, const uint16_t* ids);
void Iwp6tTableStyle(Wp6TableState* table, int styleId);
void Iwp6tDefineColumn();
void Iwp6tEndTable();
// Frees the table state of a table that never ended.
void Iwp6tFreeTable();
// Rows and cells: the input stands at the subgroup byte of the function (or
// after a one-byte code, whose `code` is not 0xD0). The position where the
// walk goes on, or 0 when the input is placed.
long Iwp6tDefineRow(long end, int code);
long Iwp6tDefineCell(long end, int code);
long Iwp6tReadCellDefinition(long end, int sub);
void Iwp6tCombineBorders(Wp6BorderSide* side, const Wp6BorderSide* neighbour);
void Iwp6tInitializeCellBorder(Wp6BorderRecord* cell, int column);
void Iwp6tGetRowData();
void Iwp6tStartRow();
void Iwp6tEndRow();
void Iwp6tStartCell(int mode);
void Iwp6tEndCell();
long Iwp6tGetAllCellData(int rows, long end);
long Iwp6tSkipCellData(long end);
void Iwp6tStartCellAttr(uint32_t bits);
void Iwp6tEndCellAttr(uint32_t* bits);
// Finds, among five start positions from *position on, where n + 1 header-row
// blocks of a table style add up from startLength to targetLength; *position
// becomes that start, or the input position when none fits.
bool Iwp6tCheckHdrStyleLength(long* position, int n, long startLength, long targetLength);
// A decimal-align starting position: written as the decimal tab of a
// decimal-aligned cell.
void Iwp6tSetJustification();
// The border record of the box being read (boxes only).
extern Wp6BorderRecord* borderBuf;
int Iwp6bBorderStylePacket(Wp6BorderRecord* r, int kind);
int Iwp6bBorderLineStylePackets(Wp6BorderRecord* r, int kind);
int Iwp6bFillStylePacket(Wp6BorderRecord* r, int kind);
int Iwp6gaGetVifPattern(int index);
int Iwp6gaGetVifExtPattern(int index);
void Iwp6bObjBorder(int groupCode, int idCount, const uint16_t* ids);
void Iwp6bWriteBorder(int kind);
// True when the object border shows nothing: no side has a line and there is
// no fill or a white one.
bool Iwp6bBorderIsEmpty(const Wp6BorderRecord* r);
// A stream colour value: the role byte (0x81 fill foreground, 0x82 line, 0x88
// fill background) over blue, green and red.
inline uint32_t Iwp6bColour(int role, int red, int green, int blue) {
  return uint32_t(role & 0xFF) << 24 | uint32_t(blue & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(red & 0xFF);
}

// A stretch of the input, its bytes read once and then through the bounded
// reader, low byte first; it is never left. `at` and `end` are file positions.
// A field past the end reads as 0 and marks the stretch as cut; a field or a
// seek past the end marks it as overrun, which ends the loops over its items.
// Where the format leaves trailing fields out for their defaults the 0 stands;
// where a cut would draw a box, border, cell or picture from zeros, the reader
// looks at `cut` and reports the damage. The file's read position is its own:
// the stretch leaves it at its start and neither reads from it nor moves it
// after that.
struct Wp6Stretch {
  Wp6Stretch(long from, long to);
  Wp6Stretch(const Wp6Stretch&) = delete;
  Wp6Stretch& operator=(const Wp6Stretch&) = delete;
  int u8();
  int u16();
  int s16() { return int16_t(uint16_t(u16())); }
  void skip(long n);
  void seek(long to);

  long at, end;
  bool over, cut;

 private:
  long from_;
  std::vector<uint8_t> bytes_;
  KvByteReader in_;
};

// The fields of a border override block by its flag word f (line style IDs
// from ids[*next] on, of count).
void Iwp6bReadBorderFields(Wp6Stretch& in, Wp6BorderRecord* r, uint32_t f, const uint16_t* ids, int count,
                           int* next);
// The shading rule of a fill override: the (extended pattern, pattern) pair.
void Iwp6bOverrideShade(int percent, uint8_t* extPattern, uint8_t* pattern);

// ---- Graphics boxes ----
// What the box frame writer keeps of the graphic in a box: the frame in
// WordPerfect units, the image size and options from the box content, the
// automatic extent, the pen of the line attributes, whether the frame's text
// has begun, and the side files of the run.
struct Wp6GraphicsBox {
  int32_t imageWidth, imageHeight;
  uint8_t flipH, flipV, noFills, whiteFills;
  int32_t frameWidth, frameHeight, autoExtentX, autoExtentY;
  uint8_t framed, lineStyle, penPattern, penMono, penExtPattern;
  int32_t penWidth;
  uint32_t penColour, penBack, penAlpha;
  uint8_t brushMono, brushPattern, brushExtPattern;
  uint32_t brushFore, brushBack, brushAlpha;
  uint8_t wpgMinorVersion, wpgPrecision;
  double imageRotation;
  int32_t fitScaleX, fitScaleY, penScale, scaleX, scaleY, offsetX, offsetY;
  // the characterization of the current object
  uint8_t hasMatrix, filled, arcClockwise, closed, windingRule;
  double rotAngle;
  uint8_t docPalette[256][3], bmpPalette[256][3], bmpPaletteSet;
  uint8_t textStarted;
  char targetPath[1024];
  uint8_t pathFetched;
  int32_t sideFileCount;
  char sideFileName[1100];
};
extern Wp6GraphicsBox wpg2;
void Iwp6bProcessBox(int sub, int idCount, const uint16_t* ids);
void Iwp6bReleaseBoxObjects();
int Iwp6bProcessTextData();
// The box's hypertext link (kind 10 for a text box, 11 for an image); true
// when one was started. The end closes a started link.
bool Iwp6bStartBoxLink(int kind);
void Iwp6bEndBoxLink(bool started);
void Iwp6bProcessSkipBox(int contentKind);
void Iwp6gInitVifGraphic(long dataLength);
void Iwp6gCloseVifGraphic();
void Iwp6gWriteFrameSize(int32_t width, int32_t height);
void Iwp6gWriteAlt(long dataLength);
// Opens the run's next numbered side file "vdimage.N" in the target's
// directory (its name in wpg2.sideFileName); null when none can be created.
FILE* Iwp6gOpenSideFile();
// Runs the main loop over the document text from..end with `mode` set, the
// sub-document or the graphics-text stop armed at its end; the caller's
// position is put back.
void Iwp6bReadStretch(long from, long end, uint32_t mode, bool subDoc);
void Iwp6gWriteBoxNumber(int kindIndex);
void Iwp6gWriteBoxNumDef(int kindIndex);
int Iwp6gBoxNumKind();
void Iwp6gStartTextContent(int mode);
void Iwp6gEndTextContent();
void Iwp6gaWriteLineAttrib(int mode);
// The embedded or linked picture of an image box; 0 when nothing was written.
void Iwp6gProcessGraphicData(int packetId);
void Iwp6gaWriteFillAttrib();
uint32_t Iwp6gScaleValue(uint32_t value);
// Reads a palette record (type 0x0C 8-bit, 0x0D 16-bit) into the graphic's
// palette, or the bitmap's for target 27.
void Iwp6gaReadColorPalette(Wp6Stretch& in, int target, int type);
// A bitmap record of a WPG 2 picture: a graphic object naming the Sun raster
// side file that its pixels are decoded into. `children` records follow `in`.
void Iwp6rReadBitmap(Wp6Stretch& in, long children, long recordEnd);
// Reads a record head (class, type, extension count, size) of a WPG 2 picture.
struct Wp6WpgRecord {
  int type;
  long children, size, data;
};
bool Iwp6gReadRecord(Wp6Stretch& in, Wp6WpgRecord* r);
Wp6Point Iwp6gReadPoint(Wp6Stretch& in);
void Iwp6gCharacterization(Wp6Stretch& in);
// The box record's size, border spacings and content alignment, as the
// picture's fit needs them.
struct Wp6BoxFit {
  int32_t* width;
  int32_t* height;
  uint8_t* autoSize;
  uint8_t contentAlign;
};
Wp6BoxFit Iwp6bCurrentBoxFit();

// ---- Dispatch (used by the numbering and style readers) ----
void Iwp6ProcessByteCode();
void Iwp6ProcessFixLenCode();
void Iwp6ProcessVarLenCode();
void Iwp6ProcessText();
// Reports a variable-length function whose size field is 0 (the run ends).
void Iwp6CorruptCode(int code);
// Reports a document damaged past reading with `text` in the message file; the
// run ends with error 24, which no box placeholder clears.
void Iwp6ReportDamage(const char* text);
// Reports content left out with `text` in the message file; the conversion goes
// on and the run ends with error 24. A text already noted in the run is not
// repeated; different texts are all kept.
void Iwp6ReportLoss(const char* text);
// Position of the function after the one that starts at `start` (its size
// field; 0 when it is 0 or the function leaves the file).
long Iwp6FunctionEnd(long start);
// The position after the first function with this code and subgroup from
// `from` on, or 0 when there is none.
long Iwp6FindFunctionEnd(int code, int sub, long from);
void Iwp6ReArmStop();
long Iwp6FileSize();
// The read position; the end of the file once the input is exhausted (the
// framework keeps its position on the last byte).
long Iwp6Tell();
// The byte at the read position without taking it; -1 at the end of the file.
int Iwp6Peek();
// Puts back the byte just read from position `at`.
void Iwp6Unget(long at);
