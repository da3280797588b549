// The records every part of the spreadsheet module shares: the task's spreadsheet
// context (SSX) with its object table, the document record (SSDoc), the sheet store's
// cell and sheet records, coordinates and ranges, views, windows and the attribute
// pool's tables. Engine routines, the file code, the commands, printing, the macro
// surface and the user interface all take an SSX first and reach the rest through it.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>

// ---- limits of the sheet store -------------------------------------------------
// Files, formulas and the grid all assume these: columns A..ZZ, 32767 rows, 256 user
// sheets and four internal ones.
constexpr int SS_LAST_COL = 701;
constexpr int SS_LAST_ROW = 32766;
constexpr int SS_LAST_SHEET = 255;
constexpr int SS_SHEET_TABLE = 260;        // sheet numbers 0..259
constexpr int SS_CHART_SHEET = 256;        // formulas of chart data
constexpr int SS_RT_SHEET = 257;           // one row per real-time item
constexpr int SS_SPARE_SHEET = 258;
constexpr int SS_SORT_SHEET = 259;         // sort scratch: never registered or computed
constexpr int SS_NUM_COLS = SS_LAST_COL + 1;

// ---- object types (low 5 bits of a type word) ----------------------------------
enum : uint16_t {
  SS_TYPE_CELL = 1,
  SS_TYPE_STRING = 2,
  SS_TYPE_FORM = 3,
  SS_TYPE_ARRAY = 4,
  SS_TYPE_GRAPH = 5,
  SS_TYPE_NAME = 6,
  SS_TYPE_NMBAGGAGE = 7,
  SS_TYPE_VIEW = 8,
  SS_TYPE_PAGE_BRK = 9,
  SS_TYPE_DB = 16,
  SS_TYPE_MASK = 0x1F,
  SS_TYPE_POOLED = 0x8000,  // memory came from a host pool
};

// ---- cell kinds ----------------------------------------------------------------
enum : uint16_t {
  SS_KIND_FORM_NUM = 100,
  SS_KIND_FORM_TEXT = 101,
  SS_KIND_FORM_OBS = 103,
  SS_KIND_FORM_LAST = 117,
  SS_KIND_MOVE_MARK = 119,
  SS_KIND_NUMBER = 200,
  SS_KIND_TEXT = 201,
  SS_KIND_FILE_TEXT = 202,
  SS_KIND_FILE_TEXT2 = 203,
  SS_KIND_BLANK = 204,
  SS_KIND_NA = 205,
  SS_KIND_ERROR = 206,
  SS_KIND_MOVE_FORM = 207,
  SS_KIND_CLEAR = 997,
  SS_KIND_DELETE = 998,
  SS_KIND_REMOVE = 999,
};

// Marks a formula put in automatic mode that has not been computed yet.
constexpr double SS_NOT_COMPUTED = -2.0000000001e+307;

// ---- coordinates and ranges ----------------------------------------------------
struct Coord {
  int32_t row;
  int16_t col;
  int16_t sheet;
};

struct Rng {
  int32_t row1, row2;
  int16_t col1, sheet1, col2, sheet2;
};

// ---- the cell record -----------------------------------------------------------
// First flag byte: the high byte of sheetWord.
enum : uint8_t {
  CELL_F_NEW = 1 << 2,
  CELL_F_OBS = 1 << 3,
  CELL_F_INLINE_BKP = 1 << 4,
  CELL_F_MOVED = 1 << 5,
  CELL_F_ARRAY_OUT = 1 << 6,
  CELL_F_IN_PROGRESS = 1 << 7,
};
// Second flag byte.
enum : uint8_t {
  CELL_F2_LISTS = 0x03,
  CELL_F2_WHATIF = 1 << 2,
  CELL_F2_WAIT_CALC = 1 << 3,
};

struct CellObj {
  double value;
  uint32_t content;
  uint32_t backPtrs;
  uint16_t attr;
  uint16_t arrayNum;
  uint16_t kind;
  uint16_t rtWord;
  uint16_t row;
  uint16_t colWord;    // column in bits 0..9
  uint16_t sheetWord;  // sheet in bits 0..9; the high byte is the first flag byte
  uint8_t changed;     // bits 0..3 changed kinds 0..3; 4..7 real-time and timer marks
  uint8_t flags2;

  int col() const { return colWord & 0x3FF; }
  int sheet() const { return sheetWord & 0x3FF; }
  uint8_t flags() const { return uint8_t(sheetWord >> 8); }
  void setCol(int c) { colWord = uint16_t((colWord & ~0x3FF) | (c & 0x3FF)); }
  void setSheet(int s) { sheetWord = uint16_t((sheetWord & ~0x3FF) | (s & 0x3FF)); }
  void setFlag(uint8_t f) { sheetWord = uint16_t(sheetWord | (f << 8)); }
  void clearFlag(uint8_t f) { sheetWord = uint16_t(sheetWord & ~(f << 8)); }
  bool hasFlag(uint8_t f) const { return (flags() & f) != 0; }
};

// ---- generic array (zArray) header ---------------------------------------------
struct zArrayHdr {
  int16_t idFlag;
  int16_t sorted;
  int32_t count;
  int32_t elSize;
  int32_t freed;     // magnitude: elements marked freed; negative while listed
  uint32_t flags;    // a row keeps its four changed bits in the low byte
  int32_t room;      // elements the memory holds (growth is amortized)
};

// ---- object table --------------------------------------------------------------
constexpr int OM_SETTINGS_WORDS = 16;
constexpr int OM_ID_LIMIT_WORD = 4;   // the fifth word, in units of 1024 ids

struct OMTable {
  int heap;                 // task heap handle
  void** items;
  uint16_t* types;
  uint32_t live;
  int32_t nextId;
  int32_t freeHead;
  int32_t idLimit;
  int32_t settings[OM_SETTINGS_WORDS];
  int32_t room;             // entries allocated in items and types
};

// ---- attribute pool records ----------------------------------------------------
struct FontRecord {
  uint8_t face, size, style, zero;   // style: bold bits 0..1, italic 2..3, underline 4..6
};
struct StyleRecord {
  uint8_t code, prec, zero1, zero2;
};
struct BorderSide {
  uint8_t type, pad1, color, pad3;
};
struct ShadeRecord {
  uint8_t pattern, fg, bg, zero;
};
struct BorderRecord {
  BorderSide side[4];   // top, bottom, left, right
  ShadeRecord shade;
};
enum : uint8_t {
  ATTR_OWN_FONT = 1 << 0,
  ATTR_OWN_STYLE = 1 << 1,
  ATTR_OWN_BORDER = 1 << 2,
  ATTR_OWN_ALIGN = 1 << 3,
  ATTR_OWN_PROT = 1 << 4,
  ATTR_OWN_VISIB = 1 << 5,
  ATTR_OWN_COLOR = 1 << 6,
  ATTR_DEFAULT_REC = 1 << 7,
};
struct AttrRecord {
  uint16_t font, style, border, base;
  uint8_t color, align, settings, own;
};
enum : uint8_t {
  ASET_FONT = 1 << 0,
  ASET_BORDER = 1 << 1,
  ASET_STYLE = 1 << 2,
  ASET_COLOR = 1 << 3,
  ASET_ALIGN = 1 << 4,
  ASET_VISIB = 1 << 5,
  ASET_PROT = 1 << 6,
};
struct AttrSet {
  FontRecord font;
  StyleRecord style;
  BorderRecord border;
  uint8_t color, align, settings, given;
};

// One interning table of the pool.
struct AttrNode;
constexpr int ATTR_BUCKETS = 1009;
struct AttrTable {
  void* pool;
  AttrNode** buckets;
  void** records;     // record address by index
  int32_t count;
  int32_t room;
  int32_t recSize;
  void** fontSlots;   // font table only: the display's loaded font per index
};
struct AttrPool {
  AttrTable attrs, borders, fonts, styles;
};

// ---- document number symbols -----------------------------------------------------
// The host's 84-byte symbol record, passed through as it stands.
constexpr int NUMSYM_SIZE = 84;
enum {
  NUMSYM_FILLED = 0,
  NUMSYM_DECIMAL = 8,
  NUMSYM_GROUP = 9,
  NUMSYM_CUR_PLACE = 10,
  NUMSYM_CURRENCY = 11,     // text, up to byte 16
  NUMSYM_CUR_SETTING = 17,
  NUMSYM_AM = 44,
  NUMSYM_PM = 49,
  NUMSYM_TIMESEP = 54,
};
struct NumberSymbols {
  unsigned char bytes[NUMSYM_SIZE];
};

// ---- sheets --------------------------------------------------------------------
enum : uint32_t { PLATE_LOCKED = 1 << 2 };
struct PlateFormats;   // the sheet's row and column formats (rowcol.h)
struct PlateInfo {
  char* name;
  char* password;
  int32_t nCells;
  int16_t maxCol, maxRow;
  int16_t maxCol2, maxRow2;
  uint32_t flags;
  PlateFormats* formats;   // made when the sheet's first row or column format is set
  struct GridMap* gridMap; // made when the first range a formula reads is entered
  int32_t nObjs;           // objects placed on the sheet, in stacking order (task heap)
  struct SSObj** objs;
};

// The document's typeface table: entry 0 is the default face; at most 256 names,
// each owned on the task heap.
constexpr int SS_MAX_FACES = 256;
struct TypefaceTable {
  int32_t count;
  int32_t room;
  char** names;
};

// The document's colour table: cell attributes name a colour by its index, so the
// entries keep the order they were added in. At most 254 entries, since indexes 253
// and 254 of the attributes also mean the default fore- and background colours.
constexpr int SS_MAX_COLORS = 254;
struct SSColorDef {
  char* name;          // owned on the task heap; may hold blanks ("Grey 95")
  int32_t value;       // the entry's stored 31-bit value
  uint8_t cmyk[4];     // cyan, magenta, yellow, black
  uint8_t flag;        // one bit
};
struct SSColorTable {
  int32_t count;
  SSColorDef* entries;
};

// ---- views ---------------------------------------------------------------------
constexpr int VIEW_WORK_SIZE = 2048;
constexpr int VIEW_TITLES = 10;   // title rows and title columns a view keeps, each
struct RowHeightEntry {   // 6 bytes in the row-height list, kept in row order
  int16_t row;
  int16_t height;
  int16_t flag;
};
// An object's rectangle in one view's document space (its name owned).
struct ObjPosEntry {
  char* name;
  int32_t x, y, width, height;
};
struct ViewObj {
  Coord topLeft;
  Coord current;
  int16_t defColWidth;
  int16_t defRowHeight;
  uint8_t colWidths[SS_NUM_COLS];
  int16_t sheet;
  uint32_t rowHeights;     // zArray of RowHeightEntry
  // Title rows and columns, sorted, without repeats; held in the record, so a copy of
  // the view carries its own lists and freeing it needs nothing more.
  int32_t titleRows[VIEW_TITLES];
  int16_t titleCols[VIEW_TITLES];
  int16_t nTitleRows, nTitleCols;
  uint32_t name;           // string id
  uint32_t pageBreaks;     // id list
  uint32_t dispFlags;
  int32_t nRowSpans, nColSpans;
  void* work;              // display work area
  int32_t dispChanged;     // the view must be redrawn
  uint32_t* docPosTable;   // document positions of row and column groups (sheets/print)
  uint8_t viewFlags;       // bit 0 row groups stale, bit 1 column groups stale, bit 2 layout changed
  int32_t* docPosOffsets;  // each row's (column's) place inside its group, with the table
  ObjPosEntry* objPos;   // the sheet's objects placed in this view (sheets/print)
  int32_t nObjPos;
  int16_t* posTables[2];   // the display's per-view position tables, owned
  int32_t nPos[2];
  char** entries;          // the display's text entries, each text owned
  int32_t nEntries;
  // Automatic page ends for the display, rows [0] and columns [1]: entry i is the last
  // row (column) of page i; none means one page. Owned on the task heap.
  int16_t* autoEnds[2];
  int16_t nAutoEnds[2];
  // Spans follow the record: nRowSpans row pairs, then nColSpans column pairs.
  int32_t spans[];
};

// ---- windows -------------------------------------------------------------------
constexpr int WIN_EDIT_LINES = 2;
// A window's two text editors, the edit line and the in-cell editor, which always
// hold the same text, cursor and highlight (sheets/ui/ssedline.h). Texts are the
// host's internal form; positions count bytes.
constexpr int SS_EDIT_TEXT = 1100, SS_EDIT_MAX = 1096, SS_EDIT_LINES_MAX = 202;
enum : uint8_t {
  EDIT_F_INCELL = 1 << 0, EDIT_F_HIDE_REQ = 1 << 1, EDIT_F_HIDDEN = 1 << 2, EDIT_F_SHOWN = 1 << 6,
};
struct SSEditLine {
  void* widget;
  char text[SS_EDIT_TEXT];
  int32_t originX, originY;
  int32_t textLeft, textRight, textTop;
  int32_t addrWidth, cancelX, acceptX, cancelWidth, acceptWidth;
  int32_t height, width;
  int32_t fontSize;
  void* gc;
  void *textFont, *descFont, *symbolFont;
  int32_t lineHeight, minWidth, addrHeight, addrTextX, buttonHeight;
  int32_t lines;
  int16_t lineLengths[SS_EDIT_LINES_MAX];
  int16_t cursor;
  unsigned long textColor, bgColor;
  int16_t cursorShown;
  int32_t cursorX, cursorY;
  void* window;
  int16_t addrLength;
  int32_t textXOffset;
  int16_t maxLength;
  int32_t anchor, dragEnd;
  int16_t buttonDown, dragging, wordMode;
  int16_t highlighted;
  int32_t hlStart, hlEnd;
  void* pointer;
  uint8_t flags;        // EDIT_F_*; bits 3-5 the in-cell text's underline kind
  uint16_t moreFlags;   // bit 3: text drawing off
};
struct SSWin {
  // toolkit objects the window keeps across a reset
  void* widgets[8];
  SSEditLine editLines[WIN_EDIT_LINES];
  void* buf4096;          // work buffers, kept across a reset so they are not lost
  void* buf88;
  // everything below is reset by ssInitWinVars
  SSEditLine* activeEdit;
  int16_t showEditLine, showInCellEditLine;
  int16_t repositionEdit;
  int16_t editFontSize;
  Coord topLeft;
  Coord openCell;
  Coord lastTopLeft;
  int32_t lastScrollX, lastScrollY;
  int16_t curSheet;
  int32_t counters[2];
  int32_t cachedPos[2];
  int16_t displayOn;
  uint32_t view;          // the window's view id
  uint32_t markList;      // zArray of 16-byte marks (windows after the first)
  uint32_t arrayRanges;   // zArray of Rng: the array-formula work list
  char** viewStrs;        // the names of the saved views, by registry index
  int32_t nViewStrs;
  int16_t entryAccepted;  // the last typed entry was stored
  int16_t editCursor;     // the edit line's cursor after a refused entry
  void* docBuf;           // given by makeSS
  void* winRecord;
  int16_t noHeadings;     // no row and column headings
  int16_t noTabs;         // no sheet tabs
  int32_t widthMils, heightMils, xMils, yMils;   // size and place on the screen
  uint32_t savedMarks;    // zArray of 16-byte marks: the selection a command saved
  int32_t pageNums[2];    // the cursor's row page and column page, as last shown
  // Where the scrolling area lies in the view's document space and in the window,
  // and the window's shown objects, topmost last (sheets/print).
  int32_t docLocX, docLocY;
  int32_t areaX, areaY, titleColW, titleRowH;
  int32_t workRect[4];
  struct WinObjEntry* objList;
  int32_t nObjList;
  // The remote display client's view of the window (sheets/ui/ssjava.h): the remote
  // window id (0 while no client shows the window; the host window id in the upper 16
  // bits once set up), the uid of the owning context and the window's report record.
  int32_t remoteId;
  int32_t remoteOwner;
  struct SSJVReport* report;
};

// ---- the document record ---------------------------------------------------------
constexpr int SS_REGISTRIES = 13;
enum {
  REG_PREDICT, REG_RAND, REG_TODAY, REG_NOW, REG_INDIRECT, REG_OFFSET, REG_ROW,
  REG_COLUMN, REG_SHEET, REG_REFERENCE, REG_MACRO, REG_ON_DEMAND, REG_ALWAYS,
};
enum {
  CB_DOUBLE_CLICK, CB_BEFORE_CHANGE, CB_AFTER_CHANGE, CB_USER, CB_CELL_LOAD, CB_COUNT,
};
// First calculation flag byte.
enum : uint8_t {
  CALC1_CHARTS_STALE = 1 << 1,
  CALC1_CHART_PREF = 1 << 2,
  CALC1_BIT3 = 1 << 3,
  CALC1_PAGE_BREAKS = 1 << 4,
  CALC1_MINIMAL = 1 << 5,
  CALC1_BACKGROUND = 1 << 6,
  CALC1_ON_DISPLAY = 1 << 7,
};
enum : uint8_t {
  CALC2_RT_INSERT = 1 << 0,
  CALC2_TYPE_CONV = 1 << 2,
  CALC2_RT_NO_AUTO = 1 << 3,
  CALC2_NO_LINK_UPDATE = 1 << 4,      // links to other documents are not updated on open
  CALC2_NO_AUTO_OD = 1 << 5,          // on-demand links are not started on open
  CALC2_NO_AUTO_RT_INSERT = 1 << 6,   // real-time insert links are not started on open
};
enum : uint8_t {
  CALC3_VISIBLE_ONLY = 1 << 0,
  CALC3_OPTIMAL = 1 << 2,
  CALC3_BEFORE_SAVE = 1 << 3,
  CALC3_OPTION14 = 1 << 4,
};

// The callback macros a file names, in the order their lines are written. Double
// click and cell load are the document's own callbacks; the others have no call of
// their own yet and are kept so that a load and a save give them back.
enum { FCB_SELECT, FCB_CELL_LOAD, FCB_DOUBLE_CLICK, FCB_CR, FCB_UI_CELL_LOAD, FCB_COUNT };
// A hook of the document: an event name and the macro text it runs (each at most
// SS_HOOK_TEXT characters), owned on the task heap.
constexpr int SS_HOOK_TEXT = 1025;
struct SSHook {
  char* event;
  char* macro;
};
struct SSHookList {
  int32_t count;
  SSHook* entries;
};

// Header and footer record: five page records.
constexpr int HF_PAGES = 5;
constexpr int HF_LINES = 3;   // lines of a header or footer
constexpr int HF_PARTS = 3;   // left, centre and right part of a line
struct SSHfPart {
  char* text;                 // owned on the task heap; null when the part is empty
  uint8_t bold, italic, strike, wordsOnly;
  uint8_t underline;          // 0 none, 1 single, 2 double
  int16_t pointSize;
  int16_t face;               // typeface table index
  int16_t color;              // colour table index
};
struct SSHfPage {
  int16_t headerLines, footerLines;
  int32_t headerMargin, footerMargin;
  SSHfPart header[HF_LINES][HF_PARTS];
  SSHfPart footer[HF_LINES][HF_PARTS];
};
struct SSHdrsFtrs {
  uint8_t flags;
  SSHfPage pages[HF_PAGES];
};
// Print set-up record.
enum : uint8_t {
  PAGE_FIT = 1 << 0,
  PAGE_LANDSCAPE = 1 << 1,
  PAGE_HCENTRE = 1 << 2,
  PAGE_VCENTRE = 1 << 3,
  PAGE_HEADERS = 1 << 4,
  PAGE_DOUBLE = 1 << 5,
  PAGE_NO_AUTO_BREAKS = 1 << 6,   // the display computes no automatic page breaks
  PAGE_NOT_BEYOND = 1 << 7,
};
struct SSPageSetup {
  int32_t left, right, top, bottom;
  int32_t width, height;
  int16_t pagesWide, pagesTall;
  uint16_t scalePercent;   // a fixed print scale, 1..500, used with scaleByPercent
  uint8_t scaleByPercent;
  uint8_t paper;
  uint8_t flags;
  uint8_t grid;
  int16_t formatCode;   // 1 English, 11 other languages
};

struct HyperlinkRec {
  Rng rng;
  uint32_t address;   // string id
};

struct SSDoc {
  char* callbacks[CB_COUNT];
  double revision;
  int16_t calcDepth;
  uint32_t sheets[SS_SHEET_TABLE];
  uint32_t views;
  uint32_t tempViews;
  uint32_t names;
  uint32_t evalTemps, evalValues, evalStyles;
  uint32_t charts;
  uint32_t freedArrays;
  uint32_t registries[SS_REGISTRIES];
  uint32_t gotoList;
  uint32_t strHash;
  uint32_t rtHash;
  uint32_t formHash;
  uint32_t goalRegistry;
  uint32_t numSymbols;
  uint32_t arrayRanges;
  uint32_t hyperlinks;
  uint32_t databases;
  int32_t chartSetup;
  int32_t nextLinkId;
  int32_t zoom;
  int16_t valueTop;
  int16_t calcStyle;
  int32_t calcInterval;
  int16_t calcMode;
  int16_t iterations;
  int16_t maxSheet;
  int32_t maxRow;
  int16_t maxCol;
  int32_t objExtent[4];
  int16_t modified;
  int16_t numAlign, textAlign;
  int32_t gotoPos;
  int32_t clipState;
  int32_t undoState;       // the open or last undo step's code; 0 = nothing to undo
  int16_t pointSize;
  int16_t gridStyle;
  int32_t fgColor, bgColor;
  Rng clipRange;
  char selObjName[1026];   // the selected object, empty when none
  int32_t clipFlags;
  int32_t linkState;
  SSPageSetup page;
  SSHdrsFtrs hdrsFtrs;
  SSColorTable colorMap;
  TypefaceTable faceTable;
  void* customStyles;
  char** comments;        // structured comments: "key" and "value" pairs
  int32_t nComments;
  SSHookList hooks;
  char* selectCallback;      // the select, Return-key and user-interface cell-load
  char* crCallback;          // callbacks of the file (see FCB_*), task heap
  char* uiCellLoadCallback;
  // The lines of placed objects and charts as a load read them, written back in
  // their place by a save; their own records are made by the drawing and chart
  // subsystems, which this document does not hold. Task heap.
  char** keptObjectLines;
  int32_t nKeptObjectLines;
  uint32_t rtContribRegistry;
  int32_t nPlates;
  PlateInfo* plates;
  int32_t winWord;
  uint8_t calcFlags[3];
  int16_t numLinks;          // external links made since the document was opened or localized
  char filePath[1026];       // the document's file, empty until it is opened or saved under a name
};

// ---- the spreadsheet context -----------------------------------------------------
constexpr int SS_STRUCT_STRS = 19;
constexpr int SS_STRUCT_STR_SIZE = 64;
enum {
  SSSTR_MESSAGE, SSSTR_UNDO_FILE, SSSTR_LABEL0, SSSTR_LABEL1, SSSTR_LABEL2, SSSTR_LABEL3,
  SSSTR_LABEL4, SSSTR_TITLE,
};
constexpr int WHATIF_LEVELS = 10;
constexpr int RNG_HASH_BUCKETS = 253;

struct SSX {
  int32_t uid;
  OMTable om;
  int32_t task;
  SSDoc* doc;
  AttrPool attrPool;
  uint16_t defaultAttr;        // attribute index new cells get
  void* cellPool;
  void* listPool;
  NumberSymbols* symbols;      // the document's current symbols
  int32_t tableReady;          // set by ssInitBoom
  int32_t version;             // the suite's document version

  // puts
  int32_t putStatus;
  int32_t putLock;
  int32_t changedKind;         // kind SSTouchRng sets
  Coord lastPut;               // the coordinate of the last put
  int32_t didPut;              // a cell was put since the flag was last cleared
  int32_t recalcNeeded;        // a cell was stored that must be (re)calculated

  // typed entry (LoadCell)
  int32_t arrayEntry;          // an array formula is being entered over arraySel
  Rng arraySel;
  int32_t macroPut;            // a macro built-in stores cells: the document's callbacks run
  int32_t protectOverride;     // a macro or the undo replay may store into protected cells
  int32_t quiet;               // limit messages are not shown
  int32_t rowFitPending;       // rowFit holds rows whose height must follow wrapped text
  Rng rowFit;

  // windows
  SSWin* wins;
  int16_t nWins;
  int16_t curWinIndex;
  SSWin* curWin;
  uint32_t viewOverride;       // a view the view operations work on instead of the window's, 0 when none
  int32_t macroPrinting;       // a macro is printing the document: a narrowed view keeps its page breaks
  struct PrintState* print;    // the state of a running print path (sheets/print), null outside one
  struct PreviewState* preview;  // the open print preview (sheets/print), null when none
  struct InsetState* inset;      // what rendering the sheet as an inset keeps between calls (sheets/print)
  uint8_t printFlags;          // bit 0 printing, bit 1 the job prints temporary range views, bit 2 an inset context
  char* errorTitle;            // the pending macro-error title and text a print path leaves (task heap)
  char* errorText;
  void* winInfo;               // 48 bytes, holding the two edit-line switches
  int16_t docColWidth;
  int16_t stdRowHeight;
  int16_t highestSheet;
  int32_t platesStale;         // sheet tabs must be redrawn
  int32_t noDisplay;

  // text buffers
  char* structStrs[SS_STRUCT_STRS];
  int32_t haveStructStrs;

  // globals set by SSInitGlobals
  int16_t charWidthUnit, rowHeightUnit;
  int32_t readingNative;
  Rng highlight[2];
  int32_t macroError;
  char macroErrorText[1026];   // the subject of the pending macro error, empty when none
  int32_t dbError;            // the error of the last database command's selection, 0 when none
  int32_t updateLinks;
  int32_t undoFd;
  int32_t undoCounters[2];
  int32_t partialLoad;
  int32_t recording;
  int32_t clip[2][4];
  int32_t dispSetup[5];
  int32_t pointerMode;
  int32_t timerId;
  unsigned long fgPixel, bgPixel;
  int32_t accessMode;
  int32_t autoResize;
  double one[3];               // one[0] is the evaluator's TRUE
  double falseVal, emptyVal;
  int32_t autoSaveTimer, linkPollTimer, intervalTimer;
  const char* badNameChars;
  void* deferredPaste;
  uint32_t calcList;
  uint32_t calcMemList;
  // cells to compute: the calculation list (natural order of obsolescence) and the
  // screen list (obsolete cells the display paints), nodes from listPool
  struct CalcQueue {
    struct CalcNode* head;
    struct CalcNode* tail;
  } calcQueue, screenQueue;
  int32_t obsCount;            // cells whose obsolete bit is set
  int32_t obsExist;            // a cell was made obsolete (read by the display)
  int32_t obsAcyclic;          // the obsolete cells are known to hold no circle (calcorder.h)
  int32_t obsWalk;             // a marking walk that keeps obsAcyclic runs
  // A recalculation's record of ranges it found with no obsolete cell, so that the
  // many formulas reading one table walk it once. cellEpoch moves on whenever a cell
  // may become obsolete or change other than by its own computation; a record of an
  // older epoch says nothing.
  uint32_t cellEpoch;
  int32_t rangeMemoOn;
  struct RangeMemo {
    Rng rng;
    uint32_t epoch;
  } rangeMemo[16];
  int32_t hiddenReads;         // a formula read its own cell, which no dependency records
  int32_t rtReset;             // real-time items are being reset: their changes count as new
  int32_t calcPos;
  uint32_t whatIf[WHATIF_LEVELS];   // what-if save levels: arrays of saved cells, newest last

  // separators
  char argSep;

  // range grid
  void** rngHash;
  void** nameHash;
  int32_t rngBlocks, unusedRngs;   // range blocks made, and those without dependents
  int32_t nameBlocks, unusedNames;
  int32_t redefCount;              // rises by 2 at every redefinition of a name's block
  int32_t gridHold;                // while set no range is entered in a grid map
  uint64_t markPass;               // numbers the dependents markings, each its own

  // evaluation: the cell being computed and the first calculation error record,
  // which explains to the cell help why the help cell got its state
  uint32_t evalCell;
  Coord evalCoord;
  struct {
    int32_t recorded;
    uint32_t helpCell;
    int32_t kind;
    int32_t func;
    int32_t row;
    int16_t col, sheet;
  } calcErr;
  // The macro-call error detail the cell help shows (explanation kind 36): a task KEL
  // array of the calling cell's coordinate, the macro's name and two texts of the call.
  uintptr_t macroErrDetail;
  // Timed work of the built-ins: the instant every NOW of a background pass yields (a
  // serial date-time while the pass runs, else not above 0), the flag CVX_GRAPH raises
  // after refreshing a chart group (the chart drawing reads and clears it), and the
  // to-do list of the cells' time-function timers (sheets/ui/celltimers.h).
  double recalcTime;
  int32_t chartUpdated;
  void* cellTimers;

  // The argument cursor of the built-in call under way; every call saves the enclosing
  // call's cursor and puts it back, so calls nest (sheets/engine/callframe.h).
  struct ArgDesc {
    int16_t next, start;             // stack index of the next item; of the frame's flag
    Rng rng;                         // the range argument in hand
    int32_t rngRow;                  // position within it
    int16_t rngCol, rngSheet;
    int16_t rngActive;
    uintptr_t array;                 // the array argument in hand (borrowed)
    int32_t arrRows;                 // its size: 0 for a level it lacks
    int16_t arrCols, arrPlanes;
    int32_t arrRow;                  // position within it; -1 for a level it lacks
    int16_t arrCol, arrPlane;
    int16_t arrActive;
    Coord argCell;                   // the cell the last value came from, -1s when none
    int16_t blankMode;               // 0 empty reads 0; 1 skip (and texts); 2 status 7; 3 skip
    int16_t colOrder;                // 1 walks down each column first
    int32_t flatten;                 // 0 reports the begin (37) and end (38) of a range
    int32_t expandArrays;            // 1 walks an array argument like a range
    int16_t firstValue;              // with expandArrays 0: the array's first element
    int16_t perfectPlane;            // an array argument must be rectangular
    uint32_t argStrings;             // id array of shared strings made in this call
    int32_t trapStatus;              // status a floating-point trap reports; 0 means 40
    int32_t refResult;               // the built-in's result is a reference
    int32_t func;                    // function index of the call
  } arg;
  struct CalcMem {                   // task-heap blocks freed when the call returns
    int32_t count, room;
    void** blocks;
    uintptr_t scratchKel;            // one KEL value freed with them
  } calcMem;
  struct EvalState {                 // the evaluator's fields (sheets/engine/evaluate.h)
    Coord calcCoord;                 // the formula cell that started computing last
    uint32_t calcCellId;
    int32_t circFound;
    uint32_t circCell;
    Rng arrayRange;                  // the array formula being computed
    int32_t arrayMode;
    uint32_t ifPositions;            // id list of stack positions of open IFs
    int64_t computed;                // results stored
    int32_t repaint;                 // a visible cell changed
    int32_t whatIfDepth;             // nesting of goal seeking and what-if tables
    int32_t whatIfLevel;             // the save level in use, -1 when none
    jmp_buf* whatIfJmp;              // armed by goal seeking and what-if tables
    int32_t depthHit;                // the recursion limit was reached below a built-in
    int32_t rtActive;                // real-time items were reset (read by their built-ins)
  } eval;

  // faults and floating point
  int32_t fpTrap;
  int32_t mathErr;
  jmp_buf evalJmp;

  // generic arrays
  unsigned char* ffBytes;      // 50 bytes of 0xFF, made on first use
  int32_t undoReplay;
  uint32_t deferredFree;       // id list of releases deferred by the undo replay

  // undo journal (sheets/commands/undo.h)
  char* undoPath;              // the journal file, made on first use
  int32_t undoRecording;       // notes are written only while set
  int32_t undoSuppressed;      // set around sub-steps that must not be journalled
  unsigned char* undoBuf;      // notes waiting to be written
  int32_t undoBuffered;        // bytes in undoBuf
  int64_t undoLength;          // bytes written to the file in this step
  int32_t overPut[2];          // a protected cell was overwritten; the second flag

  // shared strings: the text index over the hash and the array constants of
  // formulas (shared.cpp)
  void* sharedIndex;

  // dump support
  uint32_t* shrinkTable;       // two words per attribute index

  // formulas
  int32_t fileFlag;            // a document is being read or written: English names
  int32_t loadingDoc;          // a document is being read
  int32_t noRegister;          // registration of formula references is suspended
  int16_t parseSheet;          // base sheet of the formula being compiled
  int32_t formErrPos;          // where the last formula entry failed (the edit cursor)
  struct ParseState* parse;    // the compilation under way, null between compilations

  // An error a running macro gets instead of a shown message: its text, and whether
  // one is waiting for the macro to read it.
  char errText[128];
  int32_t errPending;

  // Real time: the requests waiting for the timer to hand them to the engine (a task
  // KEL array of request arrays, null when none wait), the switch that lets
  // contributions go out while automatic contributions are off, and the mark of a
  // task started in the background ("-d") to bring a linked document up to date.
  uintptr_t rtPending;
  int32_t rtContribOverride;
  int32_t backgroundTask;

  // The context as a task holds it (sheets/ui/ssxinit.h, ssthimble.h): made other
  // than as a task's main context; held without the write lock and the lock mode
  // asked of the host; the option texts (task heap; the path is the document's).
  int32_t secondary;
  int32_t readOnly;
  int32_t lockMode;
  char* basePath;
  char* title;
  char* dispName;
  char* iconTitle;
  char* viewText;
  char* dedirPath;             // -w: the Dedir document to write
  const char* startMacro;      // -M: run once the document is open; the task's own argument
  char* localPath;             // -L: where the document with local links goes
  uint32_t docFlags;           // bit 0 the file is named and exists, bit 1 keep the host's title
  int32_t writable;            // the file and its directory may be written
  int32_t groupCode, othersCode;   // 2 read and write, 1 read only, 0 none
  int32_t hasFile;
  int32_t rev2;
  int32_t winState;            // -W, 3 when absent or not positive
  int32_t slot;                // -p, -1 when absent
  int32_t notShownLocally;
  int32_t batch;
  int32_t bgUpdate;            // -d
  int32_t createOnly;          // -c
  int32_t runHook;             // -WP
  int32_t listLinks, listLinksArg;     // -g
  int32_t changeLinks, changeLinksArg; // -s
  int32_t writeLinksLocal;     // -L
  int32_t dumpExternals;       // -m
  int32_t dedirOption;         // -no
  int32_t reload;
  int32_t recalcOnDisplay;
  int32_t savingInBackground;
  int16_t exitCode;
  char* workBuf;               // 10000 bytes per document
  uint32_t scratch[4];         // the display's scratch arrays (CrtTemps)
  int32_t scratchMarks[3];
  int32_t recordEntry;         // the Return key's record-entry mode of the profile
  // The memory image of a load or a dump to memory (ssXUtil 9 and 10).
  char* memData;
  int32_t memLength, memPos;
  int32_t loadFromMem, dumpToMem;
  // Timers of the event loop that the profile arms: enabled, period in milliseconds,
  // due time in seconds.
  int32_t autoSaveOn, linkPollOn;
  int64_t autoSavePeriodMs, linkPollPeriodMs;
  double autoSaveDue, linkPollDue, intervalDue;
  // A built-in run by the macro entry (sheets/macro/kelcall.h): set while one runs;
  // the error it stored to be raised once it returns (code 0 for none, empty texts
  // for none); the host window number the macro addresses, the window index to go
  // back to and the count of calls; each window's host window number (0 for none).
  int32_t inMacro;
  int32_t kelError;
  char kelErrorMsg[1026];
  char kelErrorSubject[1026];
  int32_t kelMacroWin;
  int16_t kelSavedWin;
  int32_t kelCalls;
  int32_t hostWindows[4];
  int32_t rtResetPending;      // a macro asked for the real-time links to be reset later
  // The dialogs' memory of the document in the element order of its macro array: the
  // numbers at 0 to 7, 9 and 15, the texts at 8 and 10 to 14 (by their order).
  double dialogNums[16];
  char dialogTexts[6][256];
  // Placed objects (sheets/print): the object under the pointer, the object that
  // stands for the selected range, the record a drag began from, the zoom the corner
  // button returns to, and the redraw-all-objects and display-update requests.
  struct SSObj* hotObj;
  struct SSObj* rangeObj;
  struct SSObj* dragCopy;
  int32_t savedZoom;
  int32_t zoomToggle;
  int32_t redrawAllObjs;
  int32_t objDisplayUpdate;
  // The remote display client (sheets/ui/ssjava.h, ssjvreport.h): selection notices
  // wanted; the deferred-reload state (0 none, 1 deferring, 2 light, 3 full reload
  // waiting); the state bits a flush waits on (0x2000 a background calculation runs,
  // 0x400000 a command holds the document); the placement of an object waiting for
  // the client's rectangle (state 2), its rectangle and the two texts of the pending
  // placement macro (task heap).
  int32_t jvSelNotify;
  int32_t jvDeferState;
  uint32_t busyBits;
  int32_t jvPlaceState;
  int32_t jvPlaceRect[4];
  char* jvPlaceMacro;
  char* jvPlaceArg;
  // Macro services (sheets/macro): the object the next placement with the mouse makes
  // (task heap, null when none), the record mode and the two words of the KEL object
  // kept with the document (a task-heap block, 0 when none).
  struct SSObj* placing;
  int32_t recMode;
  uintptr_t kelObj;
};

// Faults of the object table (memErr) and the verifier's fault mode.
extern int16_t memErr;
extern int OM2;
void OMcrash(int code);

// Tables kept beside a context (window, editor and macro state by context) forget it
// when the context is freed: a later context may be given the same address and must
// not take over what its predecessor left. SSOnContextFree registers a table's
// forgetting once; SSContextFreed runs them all (ssFreeSSXObj does, before the
// context's memory goes).
void SSOnContextFree(void (*forget)(const SSX* ctx));
void SSContextFreed(const SSX* ctx);
