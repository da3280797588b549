// The Excel filter's per-call state, its record, function and token tables, and the
// record handlers that the record loop dispatches to. One state is made for each
// conversion and handed to every handler; the tables it owns live until the
// conversion ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <array>
#include <string>
#include <vector>

#include "oleaccess.h"
#include "xlsdump.h"

struct XlsFilterState;
class KvByteReader;

// A record handler: the body, its length and the state. The loop ignores the result.
typedef int (*XlsRecHandler)(const unsigned char* body, int length, XlsFilterState* st);
// A function-argument translator of the formula translation: the argument count to
// use, -1 when it wrote the call itself, -2 for an unsupported call.
typedef int (*XlsArgTranslator)(int count, XlsFilterState* st);

// One row of the record table, by reduced record number.
struct XLSRecInfo {
  const char* name = "unused";
  const char* progress = nullptr;
  XlsRecHandler biff8 = nullptr, biff5 = nullptr, biff34 = nullptr;
};
constexpr int XLS_RECORD_ROWS = 448;

// One row of the Excel function table, by built-in function number.
struct XlsFnDef {
  const char* name;
  int16_t args;      // -1: a variable count
  int16_t variable;  // -1 for a variable count, else 0
  uint32_t support;  // 0: the spreadsheet has no such function
  XlsArgTranslator translator;
};
constexpr int XLS_FUNCTION_ROWS = 368;

// One row of the formula-token length table, by token code 0x00..0x7D.
struct XlsPtgLen {
  const char* name;
  int16_t len5;  // BIFF2-5 operand bytes; -1: the handler tells
  int16_t len8;  // BIFF8
};
constexpr int XLS_PTG_ROWS = 126;

// A cell format of an XF record. 111 means no colour.
struct XlsCellFormat {
  uint16_t font = 0, format = 0, protection = 0;
  uint8_t wrap = 0, halign = 0, valign = 0;
  uint8_t pattern = 0, patternFg = 111, patternBg = 111;
  uint8_t topStyle = 0, topColor = 111, leftStyle = 0, leftColor = 111;
  uint8_t bottomStyle = 0, bottomColor = 111, rightStyle = 0, rightColor = 111;
};
constexpr uint16_t XLS_FONT_GIVEN = 0x0800, XLS_BORDERS_GIVEN = 0x2000, XLS_PATTERN_GIVEN = 0x4000;

struct XlsFontEntry {
  uint16_t height = 0, attributes = 0, color = 0, weight = 0, escapement = 0;
  uint8_t underline = 0;
  std::string name;
};

// A supporting book of a BIFF8 workbook: this one (no name) or another by its name.
struct XlsSupBook {
  std::string name;
  std::vector<std::string> sheetNames;
  bool addIn = false;
};
// A BIFF8 EXTERNSHEET entry: its book and the first and last sheet in it.
struct XlsExternSheet {
  uint16_t book = 0, first = 0, last = 0;
};

// A shared formula by its anchor, an array formula by its range, a data table by
// its anchor; shared formulas and tables are referred to by their formula id.
struct XlsSharedFormula {
  int row, column, sheet, id;
  std::vector<unsigned char> tokens;
};
struct XlsArrayFormula {
  int firstColumn, firstRow, lastColumn, lastRow, sheet;
};
struct XlsTableEntry {
  int row, column, id;
};

// A defined name by its NAME record's number: its text (a sheet-local name with the
// sheet's number after it), the name the dump knows it by when its own text is no
// range name of the spreadsheet (empty otherwise), its definition's tokens and its
// sheet (0 for the workbook).
struct XlsDefinedName {
  std::string name;
  std::vector<unsigned char> tokens;
  int sheet = 0;
  std::string display;
  bool builtin = false, hidden = false;
  const std::string& dumpName() const { return display.empty() ? name : display; }
};

struct XlsColumnEntry {
  uint16_t first = 0, last = 0, format = 0, options = 0, width = 0;
};
struct XlsRowEntry {
  uint16_t row = 0, height = 0, options = 0, format = 0;
};

// The relative-range record that the reference tokens of a name definition fill.
struct XlsRelRange {
  int16_t topRow = 0, bottomRow = 0, bottomCol = 0, topCol = 0, topSheet = 0, topColAbs = 0, topRowAbs = 0,
          topSheetAbs = 0, bottomSheet = 0, bottomColAbs = 0, bottomRowAbs = 0, bottomSheetAbs = 0;
};

// Out of memory inside a conversion: the entry catches it, reports, closes the
// dump and returns 1; the host process goes on.
struct XlsOutOfMemory {};

struct XlsFilterState {
  // The new file the dump goes to, put in the target's place at a good end.
  KvSafeWriter output;
  // Version flags.
  uint16_t biff3 = 0, biff4 = 0, biff5 = 0, biff8 = 0;
  uint16_t chartSheet = 0, doubleByteWarned = 0, oleSizeSeen = 0, paletteWritten = 0;
  uint16_t sharedFormula = 0, tableFlag = 0, date1904 = 0, sheetProtected = 0, gridLines = 1;
  uint16_t lastAnswer = 0, firstXF = 1, builtinFormats = 23, defaultRowHeight = 12;
  uint16_t paletteSize = 0, blackIndex = 0, activeSheet = 0, codePage = 437;
  uint16_t typefacesWritten = 0;
  uint16_t manualCalc = 0;  // CALCMODE: the workbook recalculates on command
  // OLESIZE: the cells shown when the workbook is embedded (first and last row,
  // first and last column), named "OLE_VIEW" on the active sheet when the globals
  // end and the workbook holds no chart sheet.
  uint16_t oleRows[2] = {0, 0}, oleColumns[2] = {0, 0};
  int32_t arrayKind = 0;
  bool inArrayFormula = false;  // the tokens walked are an array formula's (one cell or more)
  int32_t defaultAlign = 0, defaultSize = 0;
  std::string defaultStyle;
  int32_t externSheetPresent = 1, externSheetCount = 0, externCount = 0;
  int32_t formulaId = 500;
  int32_t sheet = -1;  // current sheet index
  int32_t sheetCount = 0;
  int32_t windowHeight = 4690, windowWidth = 9630;
  int32_t dimensions[4] = {0, 0, 0, 0};  // first column, first row, last column + 1, last row + 1
  int32_t zoom = 100;
  uint32_t streamSize = 1, lastProgressPosition = 0;
  std::string lastProgress;
  std::vector<std::string> sheetNames;  // sheet number n is element n - 1
  OleHandle* stream = nullptr;
  FILE* out = nullptr;
  bool inSheet = false;       // between a sheet's BOF and its EOF
  // Charts: how many were imported, and the place the last chart OBJ record gave
  // its substream (columns and rows with their offsets: left, top, right, bottom).
  bool chartReported = false;
  int32_t chartCount = 0;
  bool chartAnchorPending = false;
  int32_t chartCells[4] = {};
  double chartOffsets[4] = {};
  // Sheet drawings: the picture store's records joined, and the drawing of the
  // last MSODRAWING record, waiting for the OBJ record that tells what it is.
  std::vector<uint8_t> drawingGroup;
  // The picture store's graphics documents (by picture number less one), made at
  // the first drawing after it.
  std::vector<std::string> pictureStore;
  bool pictureStoreConverted = false;
  std::vector<uint8_t> pendingDrawing;
  bool drawingPending = false;
  int lastDrawingSheet = -1;
  std::vector<std::vector<std::string>> externSheets;  // by EXTERNSHEET number, from 1
  std::vector<XlsSupBook> supBooks;
  // The EXTERNNAME records of each SUPBOOK in order, the names that name tokens
  // count from 1.
  std::vector<std::vector<std::string>> externNames8;
  std::vector<XlsExternSheet> externSheets8;
  bool stopped = false;       // a handler ended the record loop (FILEPASS)
  bool refused = false;       // the workbook is not converted: the entry returns 1

  std::vector<XlsCellFormat> cellFormats;
  // The style texts of cell formats already written, by format index and text
  // flag, with the date flag each gives; valid while `styleCacheKey` still
  // describes the tables they were made from.
  struct StyleText {
    std::string text;
    int date = 0;
    bool made = false;
  };
  std::vector<StyleText> styleCache[2];
  std::array<size_t, 7> styleCacheKey{};
  std::vector<XlsFontEntry> fonts;
  std::vector<std::string> formatStrings;
  std::vector<uint16_t> formatIndexes;  // the index each FORMAT record gave
  std::vector<std::string> typefaces;
  std::vector<XlsColumnEntry> columns;
  std::vector<XlsRowEntry> rows;
  std::vector<std::string> sst;
  uint8_t colorNameCounters[32] = {};

  // Running totals of the pieces of the current record body, and the next one the
  // SST decoder looks at.
  std::vector<uint32_t> pieceEnds;
  int32_t nextPiece = 0;

  XlsRelRange relRange;
  int16_t externSheetIndex = 0;
  std::string systemDir, displayName;

  std::vector<XLSRecInfo> records;
  std::vector<XlsFnDef> functions;
  std::vector<XlsPtgLen> ptgLengths;

  // Page-setup defaults (thousandths of an inch where a length).
  struct PageSetup {
    int16_t landscape = 0, paperWidth = 8500, paperHeight = 11000, paperType = 1, printHeaders = 1;
    int16_t hcenter = 0, vcenter = 0, topMargin = 1000, bottomMargin = 1000, leftMargin = 750, rightMargin = 750;
    int16_t doubleSided = 0, printGrid = 0, fitToPage = 0, fitWidth = 1, fitHeight = 1, draft = 0, noColor = 0;
    int16_t scale = 100, firstPage = -1, quality = 600, pageOrder = 0;
  } page;
  std::string printArea;
  // The host's answers for functions and names the suite lacks, by sheet and name:
  // 1 keep the last value, 2 a problem text.
  std::map<std::string, int> nameAnswers;
  std::vector<XlsDefinedName> definedNames;
  // The defined names whose definitions are being translated in place, outermost
  // first, and how many such translations the formula being walked has made.
  std::vector<int> namesExpanding;
  int nameExpansions = 0;
  int32_t nameCount = 0;  // NAME records handled; 0 until the names are read ahead
  std::vector<std::pair<std::string, std::string>> renames;  // {old, new}
  // The names the dump knows the defined names by, each with the next number to try
  // after it when a new name would repeat it.
  std::map<std::string, int> dumpNames;
  std::vector<XlsSharedFormula> sharedFormulas;
  std::vector<XlsArrayFormula> arrayFormulas;
  std::vector<XlsTableEntry> tables;
  int32_t walkDepth = 0;
  // Column widths of DEFCOLWIDTH and STANDARDWIDTH (0 when not given).
  int32_t defaultColumnWidth = 0, standardColumnWidth = 0;
  // The sheet's window as its records give it, written by its view section.
  struct View {
    std::string cursor, topLeft, rowBreaks, columnBreaks;
    bool frozen = false;
    std::vector<std::string> titleRows, titleColumns;
  } view;
  XlsHdrFtr hdrFtr;  // the sheet's header and footer lines  // nested formula walks (names, shared formulas)
};

// Allocation wrappers: zero-filled; a failure goes to XLS_malloc_error.
void* XLS_malloc(size_t size);
void XLS_free(void* block);
void* XLS_realloc(void* block, size_t size);

// Start-up values and tables.
int init_globals(XlsFilterState* st);
void InitPageSetup(XlsFilterState* st);
void XLSInitStructs(XlsFilterState* st);
void Init_FNDEFXLS(XlsFilterState* st);
void Init_PTG_LEN(XlsFilterState* st);
int FNDEFXLS_LOOKUP(int number, XlsFnDef* row, XlsFilterState* st);
void PTG_LEN(int code, int16_t* len5, int16_t* len8, XlsFilterState* st);
int XlsIsKvAddIn(const char* name);
int XLSToKvAlign(int code);
int XlsToKvPatternMap(int code);
int Xls_8_ToKvPatternMap(int code);
int XlsToKvLineStyleMap(int code);
void strtoupr(char* text);

// The record loop over the state's stream, for version 3, 4, 5 or 8: 0 when it read
// up to the last sheet's EOF (or a FILEPASS ended it), 1 when the stream ended or
// broke off before that.
int XLSToKv(int version, XlsFilterState* st);
// The version word of the stream's first record, its substream type into *type;
// 0 for a stream too short for one record or whose first record is over 4,096 bytes.
int GetXL5BOF(OleHandle* stream, int* type, XlsFilterState* st);
// The record number with its version bit (0x200, else 0x400, else 0x800) removed.
int XlsReduceRecord(int number);
// Runs a record handler on a body: a body too short for the fields its handler
// reads is passed over (1), as the record loop passes over any record it ignores.
int XlsRunHandler(XlsRecHandler handler, const unsigned char* body, int length, XlsFilterState* st);

// Reports (the host's OleReportError, OleLogString, OleReportStatus).
int FATAL_ERROR(int code, const char* text);
[[noreturn]] void XLS_malloc_error(XlsFilterState* st);
int ErrorMessage(const char* text, const void* unused, int row, int column, int sheet);
void XlsReportStatus(uint32_t position, int second, const char* text);
void XlsLog(const char* text);
int Error_If_Invalid(int row, int column, int sheet);
int XLS_Invalid_Coord(int row, int column, int sheet);
int UnsupportedFunc(char* text, size_t capacity, int column, int row, int sheet, XlsFilterState* st);
// Asks the host what to do with a drawing object the filter cannot convert: a
// placeholder object (0), a warning cell below the sheet's data (1) or nothing (2).
int UnsupportedObject(const char* name, int firstColumn, double firstX, int firstRow, double firstY, int lastColumn,
                      double lastX, int lastRow, double lastY, int sheet, XlsFilterState* st);
int round_int(double x);
int do_col_width(double width);
int isop(const char* text);
void cntlcToPipe(char* text);
int ReadRecHeader_5(OleHandle* stream, uint16_t* length, unsigned char* raw, XlsFilterState* st);

// Strings.
// A number as printf's "%.15g" writes it.
std::string XlsNumberText(double value);
std::string xls_8_decode_unicode(const unsigned char* bytes, size_t available, size_t* consumed,
                                 XlsFilterState* st);
std::string xls_8_decode_SST_unicode(const unsigned char* bytes, size_t offset, size_t available,
                                     size_t* consumed, XlsFilterState* st);
// Appends the suite's form of a 16-bit character (a "?" and one report per
// conversion for one it has no character for).
void XlsAppendUnicode(std::string* out, unsigned code, XlsFilterState* st);

// Formats, fonts, colours.
int XLS_Palette_Defined(XlsFilterState* st);
int XLS_Typefaces_Defined(XlsFilterState* st);
void WritePalette(const unsigned char* entries, XlsFilterState* st);
void GetUniqueColor(int red, int green, int blue, std::string* name, XlsFilterState* st);
void XLSRGBtoCMYK(int red, int green, int blue, int* c, int* m, int* y, int* k);
int XlsToKvColor(int index, XlsFilterState* st);
int XLSFormatString(const char* format, int* decimals);
std::string Xls_5_GetNumFmt(int index, XlsFilterState* st);
int XlsGetCellFont(int index, XlsFontEntry* out, XlsFilterState* st);
int XlsGetFontIdx(const char* name, XlsFilterState* st);
int XlsGetFontSize(int height);
int Xls_Style(const XlsCellFormat& f, int textFlag, std::string* out, int* dateFlag, XlsFilterState* st);
int Xls_Font(const XlsCellFormat& f, std::string* out, int force, XlsFilterState* st);
void XlsBorder(const XlsCellFormat& f, std::string* out, XlsFilterState* st);
void XlsProtection(const XlsCellFormat& f, std::string* out, XlsFilterState* st);
void Xls_Format(const XlsCellFormat& f, int textFlag, std::string* out, int* dateFlag, XlsFilterState* st);
void XlsDumpStyle(int format, int textFlag, std::string* out, int row, int column, int* dateFlag,
                  XlsFilterState* st);
int XlsPrintCell(int format, int column, int row, double value, XlsFilterState* st);
// A serial date of Excel as the spreadsheet counts it (the 1904 system moved, the
// missing 29 February 1900 taken out).
double XlsDateSerial(double value, XlsFilterState* st);
int XlsModifyFontList(XlsFilterState* st);
void XlsWriteTypefaces(XlsFilterState* st);

// Formulas.
int XlsParseExpression(const unsigned char* tokens, int length, int row, int column, int reset, int relative,
                       struct RangeRecord* arrayRange, int* arrayFlag, XlsFilterState* st);

// Excel's union of references (the parts of "(A1:B2,C3)"), as the walker carries it
// until a function whose arguments are lists of values takes each part as one of
// them: each part after a 0x01 byte, the whole ended by a 0x02 byte. False, and no
// parts, for any other operand.
bool XlsUnionParts(const std::string& operand, std::vector<std::string>* parts);
std::string XlsUnionOf(const std::vector<std::string>& parts);
// The formula of an error constant by its workbook code: NA() for #N/A, else the
// hidden XLERR of the code, which keeps the kind that ERROR() would fold into one.
std::string XlsErrorConstant(int code);

// Function calls: one call of the function number with its argument count leaves
// its text on the operand stack; 0 translated, 1 unsupported, 14 operand underflow.
int PTGfunc(int number, int count, int row, int column, XlsFilterState* st);
// Rewrites the operand at the depth as (x)+(delta); 14 when the stack is shorter.
int IncArgFromTop(int depth, int delta);
// Gives the function rows their argument translators.
void XlsAttachTranslators(std::vector<XlsFnDef>* rows);
void XlsSetExtNameResponse(const char* name, int sheet, int answer, XlsFilterState* st);
// The stored answer of the name on the sheet, 0 when none.
int XlsGetExtNameResponse(const char* name, int sheet, XlsFilterState* st);
int Xls_DiffArg1(int, XlsFilterState*);
int Xls_DiffArg2(int, XlsFilterState*);
int Xls_DiffArg3(int, XlsFilterState*);
int Xls_DiffArg3Only(int, XlsFilterState*);
int Xls_DiffArg23(int, XlsFilterState*);
int Xls_FIND(int, XlsFilterState*);
int Xls_SEARCH(int, XlsFilterState*);
int Xls_DataBaseFunc(int, XlsFilterState*);
int Xls_TransArgs21(int, XlsFilterState*);
int Xls_TransArgs312(int, XlsFilterState*);
int Xls_INDEX(int, XlsFilterState*);
int Xls_DOLLAR(int, XlsFilterState*);
int Xls_OR(int, XlsFilterState*);
int Xls_NOT(int, XlsFilterState*);
int Xls_SUMPRODUCT(int, XlsFilterState*);
int Xls_LOG(int, XlsFilterState*);
int xls_CvtSTRING(int, XlsFilterState*);
int Xls_DateFunc(int, XlsFilterState*);
int Xls_INT(int, XlsFilterState*);
int Xls_TRUNC(int, XlsFilterState*);
int Xls_IRR(int, XlsFilterState*);
int Xls_AND(int, XlsFilterState*);
int Xls_IF(int, XlsFilterState*);
int Xls_ISERROR(int, XlsFilterState*);
int Xls_MOD(int, XlsFilterState*);
int Xls_SIGN(int, XlsFilterState*);
int Xls_CONCATENATE(int, XlsFilterState*);
int Xls_DATE(int, XlsFilterState*);
int Xls_PV(int, XlsFilterState*);
int Xls_FV(int, XlsFilterState*);
int Xls_PMT(int, XlsFilterState*);
int Xls_TextArg(int, XlsFilterState*);
int Xls_MID(int, XlsFilterState*);
int Xls_ISNA(int, XlsFilterState*);
int Xls_Unchanged(int, XlsFilterState*);
int XlsAddOne(int, XlsFilterState*);

// The token handlers read their token's operand bytes, which `op` is confined to.
// Shared formulas, array formulas and data tables: the anchor's formula is read
// ahead from the record after it, the stream put back.
int PTG_xl4_exp(const KvByteReader& op, struct RangeRecord* range, int* arrayFlag, int row, int column,
                XlsFilterState* st);
int PTG_xl5_exp(const KvByteReader& op, struct RangeRecord* range, int* arrayFlag, int row, int column,
                XlsFilterState* st);
int PTGtbl(const KvByteReader& op, int row, int column, XlsFilterState* st);
int XlsGetSharedFormulaId(int row, int column, int sheet, XlsFilterState* st);
int IsPartOfArrayFormula(int row, int column, int sheet, XlsFilterState* st);
int XlsGetTableId(int row, int column, XlsFilterState* st);
// The string result of a formula cell from the STRING record after it; empty when
// there is none.
std::string XLSGetFormulaString(XlsFilterState* st);

// Sheet settings and the view section written at a sheet's end.
int xls_ROW(const unsigned char*, int, XlsFilterState*);
int xls_COLINFO(const unsigned char*, int, XlsFilterState*);
int xls_DEFCOLWIDTH(const unsigned char*, int, XlsFilterState*);
int xls_STANDARDWIDTH(const unsigned char*, int, XlsFilterState*);
int xls_DEFAULTROWHEIGHT(const unsigned char*, int, XlsFilterState*);
int xls_WINDOW2(const unsigned char*, int, XlsFilterState*);
int xls_PANE(const unsigned char*, int, XlsFilterState*);
int xls_SELECTION(const unsigned char*, int, XlsFilterState*);
int xls_8_MERGEDCELLS(const unsigned char*, int, XlsFilterState*);
int xls_HORIZONTALPAGEBREAKS(const unsigned char*, int, XlsFilterState*);
int xls_VERTICALPAGEBREAKS(const unsigned char*, int, XlsFilterState*);
void XlsSetRowAsHidden(int row, XlsFilterState* st);
void XlsSetColAsHidden(int column, XlsFilterState* st);
void XLS_5_WriteViewInfo(XlsFilterState* st);
int xls_HEADER(const unsigned char*, int, XlsFilterState*);
int xls_FOOTER(const unsigned char*, int, XlsFilterState*);
int xls_WINDOW1(const unsigned char*, int, XlsFilterState*);
int xls_OLESIZE(const unsigned char*, int, XlsFilterState*);
// The named range "OLE_VIEW": the cells shown when the workbook is embedded.
void XlsWriteOleView(XlsFilterState* st, int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow);
int xls_LEFTMARGIN(const unsigned char*, int, XlsFilterState*);
int xls_RIGHTMARGIN(const unsigned char*, int, XlsFilterState*);
int xls_TOPMARGIN(const unsigned char*, int, XlsFilterState*);
int xls_BOTTOMMARGIN(const unsigned char*, int, XlsFilterState*);
int xls_HCENTER(const unsigned char*, int, XlsFilterState*);
int xls_VCENTER(const unsigned char*, int, XlsFilterState*);
int xls_PRINTGRIDLINES(const unsigned char*, int, XlsFilterState*);
int xls_PRINTHEADERS(const unsigned char*, int, XlsFilterState*);
int xls_WSBOOL(const unsigned char*, int, XlsFilterState*);
int xls_SETUP(const unsigned char*, int, XlsFilterState*);
int xls_SCL(const unsigned char*, int, XlsFilterState*);
int xls_CALCMODE(const unsigned char*, int, XlsFilterState*);
// The page-setup block of the view from the state's page-setup fields.
int DumpPageSetup(XlsFilterState* st);
// Parses a header (0) or footer (1) text of Excel's codes into the sheet's lines.
void XlsFillHdrFtr(const std::string& text, int footer, XlsFilterState* st);

// Record handlers.
int xls_5_BOF(const unsigned char*, int, XlsFilterState*);
int xls_8_BOF(const unsigned char*, int, XlsFilterState*);
int xls_5_EOF(const unsigned char*, int, XlsFilterState*);
int xls_5_BOUNDSHEET(const unsigned char*, int, XlsFilterState*);
int xls_8_BOUNDSHEET(const unsigned char*, int, XlsFilterState*);
int xls_TEMPLATE(const unsigned char*, int, XlsFilterState*);
int xls_FILEPASSWORD(const unsigned char*, int, XlsFilterState*);
int xls_DIMENSIONS(const unsigned char*, int, XlsFilterState*);
int xls_8_DIMENSIONS(const unsigned char*, int, XlsFilterState*);
int xls_PROTECT(const unsigned char*, int, XlsFilterState*);
int xls_1904(const unsigned char*, int, XlsFilterState*);
int xls_BLANK(const unsigned char*, int, XlsFilterState*);
int xls_NUMBER(const unsigned char*, int, XlsFilterState*);
int xls_LABEL(const unsigned char*, int, XlsFilterState*);
int xls_BOOLERR(const unsigned char*, int, XlsFilterState*);
int xls_5_RK(const unsigned char*, int, XlsFilterState*);
int xls_5_MULRK(const unsigned char*, int, XlsFilterState*);
int xls_5_MULBLANK(const unsigned char*, int, XlsFilterState*);
int xls_5_FORMULA(const unsigned char*, int, XlsFilterState*);
int xls_FORMULA(const unsigned char*, int, XlsFilterState*);
int xls_8_SST(const unsigned char*, int, XlsFilterState*);
int xls_8_LABELSST(const unsigned char*, int, XlsFilterState*);
int xls_5_FONT(const unsigned char*, int, XlsFilterState*);
int xls_8_FONT(const unsigned char*, int, XlsFilterState*);
int xls_FMT(const unsigned char*, int, XlsFilterState*);
int xls_5_FMT(const unsigned char*, int, XlsFilterState*);
int xls_8_FMT(const unsigned char*, int, XlsFilterState*);
int xls_XF(const unsigned char*, int, XlsFilterState*);
int xls_5_XF(const unsigned char*, int, XlsFilterState*);
int xls_8_XF(const unsigned char*, int, XlsFilterState*);
int xls_PALETTE(const unsigned char*, int, XlsFilterState*);
// A printf-style text of the reports and labels.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
  const int n = std::snprintf(nullptr, 0, fmt, args...);
  std::string s(size_t(n > 0 ? n : 0), '\0');
  std::snprintf(s.data(), s.size() + 1, fmt, args...);
  return s;
}

int xls_8_MSODRAWINGGROUP(const unsigned char* body, int length, XlsFilterState* st);
int xls_8_MSODRAWING(const unsigned char* body, int length, XlsFilterState* st);
// A BIFF8 object: 0 handled, 1 skipped or not importable (reported).
int xls_8_OBJ(const unsigned char* body, int length, XlsFilterState* st);
// The chart substream that follows at the stream's position (the record after its
// BOF), read up to its EOF and written into the dump at the place given; a place
// without rows or columns skips the chart. The filter library reads charts so
// (XlsChartReader, set by XlsEnableDrawings); without a reader they are passed over.
using XlsChartReaderFn = void (*)(int, double, int, double, int, double, int, double, int, XlsFilterState*);
extern XlsChartReaderFn XlsChartReader;
void XLS_ChartToKvBG(int leftCol, double leftOff, int topRow, double topOff, int rightCol, double rightOff,
                     int bottomRow, double bottomOff, int sheet, XlsFilterState* st);
// The description of an object type, translated.
std::string Get_Obj_Des(int type);
// The application that made an embedded object and the storage holding it, from
// the object's picture formula; false when the record has none.
bool Find_Obj_App(const unsigned char* body, int length, std::string* app, std::string* storage);
int xls_5_OBJ(const unsigned char*, int, XlsFilterState*);
int xls_EXTERNCOUNT(const unsigned char*, int, XlsFilterState*);
int xls_EXTERNSHEET(const unsigned char*, int, XlsFilterState*);
int xls_8_EXTERNSHEET(const unsigned char*, int, XlsFilterState*);
int xls_8_SUPBOOK(const unsigned char*, int, XlsFilterState*);
int xls_5_NAME(const unsigned char*, int, XlsFilterState*);
int xls_8_NAME(const unsigned char*, int, XlsFilterState*);
int xls_EXTERNNAME(const unsigned char*, int, XlsFilterState*);
int xls_8_EXTERNNAME(const unsigned char*, int, XlsFilterState*);
// The NAME records from the current one on, read ahead before the first is handled:
// every name gets its final text, and a name the spreadsheet cannot take gets a new
// one with a report. The stream is put back where it was.
void XLS_8_Collect_Names(const unsigned char* body, int length, XlsFilterState* st);
void XLSCollectNames(const unsigned char* body, int length, XlsFilterState* st);
// 1 when the name is no range name of the spreadsheet: shorter than three
// characters, holding a character of Excel's operators, blank or backslash, or
// with a first three characters other than letters and "_".
int BadRange(const char* name);
// The new name: "___" in front when one of the first three characters is neither a
// letter nor "_", then the name with every operator character, blank and backslash
// made "_". Non-zero when it differs from the name.
int IsValidRngName(const char* name, std::string* out);
void rename_range(std::string* text);
// IsValidRngName, the pair kept in the rename list when the name changes. Returns 0.
int RenBadRng(const char* name, std::string* out, XlsFilterState* st);
void Add_Rename(const char* old, const char* renamed, XlsFilterState* st);
// An external name token of BIFF2-5 (0x39, PTGnamex) and of BIFF8 (PTG_namex_8).
int PTGnamex(const KvByteReader& op, int row, int column, XlsFilterState* st);
int PTG_namex_8(const KvByteReader& op, int row, int column, XlsFilterState* st);
// A command-equivalent function token: its arguments taken off, a marker for its
// value, result 1.
int PTGfuncce(const KvByteReader& op, int row, int column, XlsFilterState* st);
// The path of another workbook as a SUPBOOK encodes it: code 1 and a drive letter
// give the drive, 2 and 3 a backslash, 4 the parent folder; other control
// characters and colons are dropped, and a path of codes alone is empty. Returns
// the characters read.
size_t XlsDecodeSupBook(const std::string& encoded, std::string* out);
// The same for a BIFF5 EXTERNSHEET's path (its marker already taken off), which
// keeps colons and other characters and gives "|" for code 3 when pipe is set.
void XlsDecodeExtSheet(const std::string& encoded, std::string* out, int pipe);
// The next record at the stream's position: its reduced number and its body; -1 at
// the end of the stream or for a short body.
int XlsNextRecord(XlsFilterState* st, std::vector<unsigned char>* body);
// The view section of a sheet: a BIFF5 or BIFF8 sheet's as above, a BIFF3 or BIFF4
// worksheet's as its single view "A:".
void XLSWriteViewInfo(XlsFilterState* st);
int xls_EOF(const unsigned char*, int, XlsFilterState*);
// A name token: the name's definition translated in place; "???" and 2 for a name
// the workbook does not define.
int PTGname(const KvByteReader& op, int row, int column, XlsFilterState* st);
int xls_Nothing(const unsigned char*, int, XlsFilterState*);
int xls_Ignored(const unsigned char*, int, XlsFilterState*);

// The entry.
extern "C" int kvxls_main(const char16_t* in, const char16_t* out, const ofShlibFuncInfo* table);
